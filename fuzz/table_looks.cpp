// Fuzz target: the objects' own looks a workspace keeps for a table another
// program made (its _TableObjectLook rows, whatever an editor or a damaged
// file left there), put into a working file just filled from the table, the
// way a database layer opens.
// Findings: the looks read do not write and read back the same; the layer
// opened from the rows the fill took differs from the same file opened as any
// layer file (its objects, bounds, or the pixels of its drawing); an object
// is lost by the looks put in; or anything the sanitizers see.
//
// Input: a flags byte (bit 0: the label field is "Name"), then rows until the
// input ends:
//   layer (bit 0: the layer opened, else another), key tag (0: NULL, 1: the
//   next byte as a key, 2: 8 bytes little-endian, 3: a text), then the style
//   record, label record and label text, each a tag (0: NULL) and, when
//   present, a 2-byte little-endian length and its bytes.
#include "fuzz/FuzzLayerView.h"
#include "fuzz/FuzzTarget.h"

#include "core/MapField.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/TableObjectLooks.h"
#include "model/objects/MapLine.h"
#include "model/objects/MapNode.h"
#include "platform/testing/FuzzPlatform.h"

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr size_t kMaxInput = 1 << 15;
constexpr size_t kMostRows = 64;
constexpr int kSide = 64;
const char* const kLayer = "Fuzzed";

class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool AtEnd() const { return m_At >= m_Size; }
    unsigned long long Take(int bytes)
    {
        unsigned long long v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= (unsigned long long)(m_At < m_Size ? m_Data[m_At++] : 0) << (8 * i);
        return v;
    }
    // A column's bytes, or false for NULL.
    bool Column(std::string& bytes)
    {
        bytes.clear();
        if (Take(1) == 0)
            return false;
        const size_t length = std::min<size_t>((size_t)Take(2), m_Size - std::min(m_At, m_Size));
        bytes.assign(reinterpret_cast<const char*>(m_Data) + std::min(m_At, m_Size), length);
        m_At += length;
        return true;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// A working file as a table's fill leaves it: nodes with labels and lines,
// each with a value of the field "Name".
const std::string& FilledWorkingFile()
{
    static const std::string path = [] {
        const std::string made = FuzzScratchFolder() + "/filled.klz";
        CMapModel map;
        {
            CMapLayer probe(kLayer);
            probe.AddField(CMapField("Name", FIELD_TYPE_STRING, 20));
            FuzzCheck(map.CreateLayerDatabase(CString(made.c_str()), &probe) == 1, "no working file");
        }
        FuzzCheck(map.OpenLayer(CString(made.c_str()), nullptr) != FALSE, "the working file does not open");
        CMapLayer* layer = map.GetLastLayer();
        for (int i = 0; i < 6; ++i) {
            CMapObject* object = nullptr;
            if (i % 2 == 0) {
                auto* node = new CMapNode;
                node->SetPosition(8 + 10 * i, 10 + 7 * i);
                object = node;
            } else {
                auto* line = new CMapLine;
                line->SetPoints(CDoublePoint(4 * i, 60), CDoublePoint(60, 4 * i));
                object = line;
            }
            layer->AddObject(object, TRUE);
            object->SetAttributeText(0, i % 3 ? "well" : "");
            object->SaveChanges();
            // The layer keeps its nodes; other objects are indexed, and are the caller's.
            if (i % 2 != 0)
                delete object;
        }
        layer->SaveProperties();
        layer->CloseDatabase();
        return made;
    }();
    return path;
}

void Bind(CSQLiteStatement& insert, int index, bool present, const std::string& bytes, bool text)
{
    static const uint8_t kNone = 0;
    if (!present)
        insert.BindNull(index);
    else if (text)
        insert.BindText(index, CString(bytes.c_str()));
    else
        insert.BindBlob(index, bytes.empty() ? static_cast<const void*>(&kNone) : bytes.data(), (int)bytes.size(),
                       SQLITE_TRANSIENT);
}

void WriteLookRows(CSQLiteDatabase& workspace, CInput& input)
{
    workspace.ExecuteChecked("create table _TableObjectLook(LayerName VARCHAR(255), ObjectKey INTEGER, Style BLOB, "
                             "LabelRecord BLOB, LabelText TEXT);");
    CSQLiteStatement insert;
    workspace.Prepare("insert into _TableObjectLook values(?, ?, ?, ?, ?);", insert);
    FuzzCheck(!insert.IsEmpty(), "the looks' insert does not prepare");
    std::string style, label, text;
    for (size_t n = 0; !input.AtEnd() && n < kMostRows; ++n) {
        insert.Reset();
        insert.BindText(0, (input.Take(1) & 1) ? CString(kLayer) : CString("Other"));
        switch (input.Take(1) % 4) {
        case 0: insert.BindNull(1); break;
        case 1: insert.BindInt64(1, (long long)input.Take(1)); break;
        case 2: insert.BindInt64(1, (long long)input.Take(8)); break;
        default: insert.BindText(1, CString("x")); break;
        }
        const bool hasStyle = input.Column(style), hasLabel = input.Column(label), hasText = input.Column(text);
        Bind(insert, 2, hasStyle, style, false);
        Bind(insert, 3, hasLabel, label, false);
        Bind(insert, 4, hasText, text, true);
        FuzzCheck(insert.Step() == SQLITE_DONE, "a look is not written");
    }
}

bool Same(const TableObjectLooks& a, const TableObjectLooks& b)
{
    return a.layerLabel == b.layerLabel && a.objects == b.objects;
}

// The rows of the working file as the fill hands them to the opening.
void TakeRows(CSQLiteDatabase& file, CMapLayer::CRowsSeen& seen)
{
    CSQLiteStatement rows;
    file.Prepare("select mapeID, mapeObjectType, mapeAttribute, mapeLabelProp, mapeProperty, mapeBoundary, "
                 "mapeGeoData from _MapGeoData order by mapeID;",
                 rows);
    FuzzCheck(!rows.IsEmpty(), "the working file's rows are not read");
    const auto value = [&rows](int column) {
        CMapLayer::CRowsSeen::Value v;
        if (rows.ColumnType(column) == SQLITE_NULL)
            return v;
        // A text's bytes as the statement holds them, as a BLOB's.
        v.blob = rows.ColumnType(column) == SQLITE_BLOB;
        v.data = rows.ColumnBlob(column);
        v.bytes = rows.ColumnBytes(column);
        if (v.bytes == 0 && v.blob)
            v.data = nullptr;
        return v;
    };
    while (rows.Step() == SQLITE_ROW)
        seen.Take(rows.ColumnInt64(0), rows.ColumnInt(1), rows.ColumnInt64(2), value(3), value(4), value(5),
                  value(6));
}

// The layer drawn in its map's view of (0, 0) at a map unit a pixel.
std::vector<COLORREF> Drawn(CMapModel& map, CMapLayer& layer)
{
    ShowFuzzView(map, kSide, 1.0);
    return FuzzLayerPixels(layer, kSide, 1.0);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzPlatform();
    CInput input(data, std::min(size, kMaxInput));
    const bool labelled = (input.Take(1) & 1) != 0;

    std::map<CString, TableObjectLooks> looks;
    {
        CSQLiteDatabase workspace, again;
        FuzzCheck(workspace.Open(CString(":memory:")) == SQLITE_OK && again.Open(CString(":memory:")) == SQLITE_OK,
                  "no workspace");
        WriteLookRows(workspace, input);
        looks = ReadWorkspaceObjectLooks(workspace);
        // What was read is what a save of the map writes and the next opening reads.
        std::vector<std::pair<CString, TableObjectLooks>> kept(looks.begin(), looks.end());
        again.ExecuteChecked("BEGIN TRANSACTION;");
        WriteWorkspaceObjectLooks(again, kept);
        again.ExecuteChecked("COMMIT TRANSACTION;");
        const std::map<CString, TableObjectLooks> reread = ReadWorkspaceObjectLooks(again);
        for (const auto& [name, layer] : looks) {
            const auto found = reread.find(name);
            FuzzCheck(layer.Empty() ? found == reread.end() : found != reread.end() && Same(layer, found->second),
                      "the looks read do not write and read back the same");
        }
    }

    const std::string path = FuzzScratchFolder() + "/Looks.klz";
    const std::string plain = FuzzScratchFolder() + "/LooksPlain.klz";
    FuzzCopyFile(FilledWorkingFile(), path);
    CMapLayer::CRowsSeen seen(VertexLayoutOfVersion(CMapLayer::kVersionCurrent), 6, false);
    {
        CSQLiteDatabase file;
        FuzzCheck(file.Open(CString(path.c_str())) == SQLITE_OK, "the working file does not open");
        TakeRows(file, seen);
        const auto mine = looks.find(kLayer);
        if (mine != looks.end())
            for (long long id : ApplyObjectLooks(file, mine->second, labelled ? CString("Name") : CString()))
                seen.Forget(id);
    }
    FuzzCopyFile(path, plain);

    CMapModel filled, opened;
    auto layer = std::make_unique<CMapLayer>(kLayer);
    CString error;
    FuzzCheck(layer->OpenFile(CString(path.c_str()), &filled, error, &seen) == CMapLayer::kOpened,
              "the working file does not open from its rows taken");
    CMapLayer* fromSeen = layer.get();
    filled.AddLayer(layer.release());
    FuzzCheck(opened.OpenLayer(CString(plain.c_str()), nullptr) != FALSE, "the working file does not open as a file");
    CMapLayer* fromFile = opened.GetLastLayer();
    FuzzCheck(fromSeen->GetObjectCount() == 6 && fromFile->GetObjectCount() == 6, "a look lost an object");
    const CDoubleRect a = fromSeen->GetBounds(), b = fromFile->GetBounds();
    FuzzCheck(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom,
              "the rows taken give other bounds");
    FuzzCheck(Drawn(filled, *fromSeen) == Drawn(opened, *fromFile),
              "the rows taken draw otherwise than the file's");
    return 0;
}
