// Fuzz target: the rows a database table hands over when its layer opens. The
// record columns hold whatever another program wrote; the rows are written
// into a working file and taken by the opening's checks as they are written,
// as the fill of a table does, and the layer opens from what was taken and
// draws its first view from the polygons and polylines kept then.
// Findings: the layer opened from the rows taken differs from the same file
// opened as any layer file (its objects, bounds, layout or the pixels of its
// drawing), a drawing from the kept points differs from the first, or
// anything the sanitizers see.
//
// Input: a header, then rows until the input ends.
//   header: flags (bit 0: a layer style record follows; bit 1: the layer
//           overrides its objects' styles), the view's zoom step (the view
//           shows 2^(step % 16 - 8) map units a pixel from (0, 0)).
//   row:    id step (1 + the byte after the previous id; 255: a 4-byte
//           little-endian id follows), kind (2 bytes, little-endian, as the
//           table's smallint), attribute (8 bytes, little-endian), then the
//           label record, label text, style record, boundary and geometry
//           record, each a tag (0: NULL) and, when present, a 2-byte
//           little-endian length and its bytes.
#include "fuzz/FuzzLayerView.h"
#include "fuzz/FuzzTarget.h"

#include "core/MapStyle.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "platform/testing/FuzzPlatform.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr size_t kMaxInput = 1 << 16;
constexpr size_t kMostRows = 256;
constexpr int kSide = 64;
// The kind code whose geometry record is its text (a layer file keeps it as text).
constexpr int kTextKind = 12;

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
    // A column's value: null for NULL, else its bytes (possibly none).
    const uint8_t* Column(int& length, bool& present)
    {
        present = Take(1) != 0;
        length = 0;
        if (!present)
            return nullptr;
        length = (int)std::min<unsigned long long>(Take(2), m_Size - std::min(m_At, m_Size));
        const uint8_t* at = m_Data + std::min(m_At, m_Size);
        m_At += (size_t)length;
        return at;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// A column as the server gave it; `data` points into the input.
struct Column {
    const uint8_t* data = nullptr;
    int length = 0;
    bool present = false;
};

struct Row {
    long long id = 0;
    int kind = 0;
    long long attribute = 0;
    Column label, labelText, style, boundary, geometry;
};

const std::string& EmptyWorkingFile()
{
    static const std::string path = [] {
        const std::string made = FuzzScratchFolder() + "/empty.klz";
        CMapModel creator;
        CMapLayer probe("Fuzzed");
        FuzzCheck(creator.CreateLayerDatabase(CString(made.c_str()), &probe) == 1, "no empty layer file");
        return made;
    }();
    return path;
}

// A record column bound as the fill binds what the server sent: NULL as
// nothing bound, an empty value as an empty BLOB.
void BindColumn(CSQLiteStatement& insert, int index, const Column& c)
{
    static const uint8_t kNone = 0;
    if (c.present)
        insert.BindBlob(index, c.length ? c.data : &kNone, c.length, SQLITE_STATIC);
}

// A record as the working file holds it once written, as the fill hands it on.
CMapLayer::CRowsSeen::Value SeenValue(const Column& c, bool asText = false)
{
    CMapLayer::CRowsSeen::Value value;
    if (!c.present)
        return value;
    value.blob = !asText;
    value.bytes = c.length;
    value.data = asText || c.length > 0 ? c.data : nullptr;
    return value;
}

void WriteRows(const std::string& path, const std::vector<Row>& rows, CMapLayer::CRowsSeen& seen)
{
    CSQLiteDatabase db;
    FuzzCheck(db.Open(CString(path.c_str())) == SQLITE_OK, "the working file does not open");
    db.ExecuteChecked("PRAGMA synchronous=OFF;");
    db.ExecuteChecked("update _MapProperty set ProjectionType=-1 where ROWID=1;");
    db.ExecuteChecked("BEGIN TRANSACTION;");
    CSQLiteStatement geo, meta;
    db.Prepare("insert or replace into _MapGeoData values (?,?,?,?,?,?,?,?,?);", geo);
    db.Prepare("insert or replace into _MapMetaData values (?);", meta);
    FuzzCheck(!geo.IsEmpty() && !meta.IsEmpty(), "the working file's inserts do not prepare");
    for (const Row& row : rows) {
        geo.Reset();
        geo.BindInt64(0, row.id);
        BindColumn(geo, 1, row.label);
        if (row.labelText.present)
            geo.BindText(2, CString(reinterpret_cast<const char*>(row.labelText.data), row.labelText.length));
        BindColumn(geo, 3, row.style);
        BindColumn(geo, 4, row.boundary);
        BindColumn(geo, 5, row.geometry);
        if (row.kind == kTextKind && row.geometry.present)
            geo.BindText(5, CString(reinterpret_cast<const char*>(row.geometry.data), row.geometry.length));
        geo.BindInt64(6, row.kind);
        geo.BindInt64(7, row.attribute);
        geo.BindInt64(8, -1);
        FuzzCheck(geo.Step() == SQLITE_DONE, "a row is not written");
        meta.Reset();
        meta.BindInt64(0, row.id);
        FuzzCheck(meta.Step() == SQLITE_DONE, "a row's values are not written");
        seen.Take(row.id, row.kind, row.attribute, SeenValue(row.label), SeenValue(row.style), SeenValue(row.boundary),
                  SeenValue(row.geometry, row.kind == kTextKind));
    }
    geo.Finalize();
    meta.Finalize();
    db.ExecuteChecked("COMMIT TRANSACTION;");
}

bool SameBounds(const CDoubleRect& a, const CDoubleRect& b)
{
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return same(a.left, b.left) && same(a.top, b.top) && same(a.right, b.right) && same(a.bottom, b.bottom);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzPlatform();
    CInput input(data, std::min(size, kMaxInput));
    const unsigned flags = (unsigned)input.Take(1);
    const double zoom = std::ldexp(1.0, (int)(input.Take(1) % 16) - 8);
    std::vector<BYTE> layerStyle;
    if (flags & 1)
        for (int i = 0; i < CMapStyle::kRecordSize; ++i)
            layerStyle.push_back((BYTE)input.Take(1));
    // The server's rows in id order, each id a layer can hold, as the fill takes them.
    std::vector<Row> rows;
    long long id = 0;
    while (!input.AtEnd() && rows.size() < kMostRows) {
        Row row;
        const unsigned step = (unsigned)input.Take(1);
        row.id = step == 255 ? (long long)input.Take(4) : id + 1 + step;
        row.kind = (int)(short)(unsigned short)input.Take(2);
        row.attribute = (long long)input.Take(8);
        for (Column* c : {&row.label, &row.labelText, &row.style, &row.boundary, &row.geometry})
            c->data = input.Column(c->length, c->present);
        if (row.id <= id || row.id > INT_MAX)
            break;
        id = row.id;
        rows.push_back(row);
    }

    const std::string path = FuzzScratchFolder() + "/Fuzzed.klz";
    const std::string plain = FuzzScratchFolder() + "/Plain.klz";
    FuzzCopyFile(EmptyWorkingFile(), path);
    CMapLayer::CRowsSeen seen(VertexLayoutOfVersion(CMapLayer::kVersionCurrent), (long long)rows.size(), false);
    WriteRows(path, rows, seen);
    // The same file for an opening of its own that reads every row.
    FuzzCopyFile(path, plain);

    const auto styled = [&](CMapLayer& layer) {
        if (!layerStyle.empty())
            layer.SetStyle(CMapStyle(layerStyle.data(), (int)layerStyle.size()));
        layer.SetOverride((flags & 2) ? 1 : 0);
    };
    CMapModel filled, opened;
    auto layer = std::make_unique<CMapLayer>("Fuzzed");
    styled(*layer);
    CString error;
    FuzzCheck(layer->OpenFile(CString(path.c_str()), &filled, error, &seen) == CMapLayer::kOpened,
              "a working file does not open from its rows taken");
    CMapLayer* fromSeen = layer.get();
    filled.AddLayer(layer.release());
    FuzzCheck(opened.OpenLayer(CString(plain.c_str()), nullptr) != FALSE, "the working file does not open as a file");
    CMapLayer* fromFile = opened.GetLastLayer();
    styled(*fromFile);

    FuzzCheck(fromSeen->GetObjectCount() == fromFile->GetObjectCount(),
              "the rows taken hold other objects than the file's rows");
    FuzzCheck(SameBounds(fromSeen->GetBounds(), fromFile->GetBounds()), "the rows taken give other bounds");
    FuzzCheck(fromSeen->GetVertexLayout() == fromFile->GetVertexLayout() &&
                  fromSeen->IsReadOnly() == fromFile->IsReadOnly(),
              "the rows taken are read in another layout");
    ShowFuzzView(filled, kSide, zoom);
    ShowFuzzView(opened, kSide, zoom);
    const std::vector<COLORREF> expected = FuzzLayerPixels(*fromFile, kSide, zoom);
    FuzzCheck(FuzzLayerPixels(*fromSeen, kSide, zoom) == expected,
              "the rows kept at the opening draw otherwise than the file's");
    FuzzCheck(FuzzLayerPixels(*fromSeen, kSide, zoom) == expected, "the points kept at the first drawing draw otherwise");
    return 0;
}
