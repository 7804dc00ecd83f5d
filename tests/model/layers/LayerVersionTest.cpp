// The versions of layer files and their positions: a file of version 211
// (float positions) reads as it stands, is upgraded in the transaction its
// next save commits, reopens with the same objects, and stays as it was when
// never saved or when the saving process is killed; the current version keeps
// every digit a position has; a file of a later version is refused.
#include "tests/model/layers/LayersTestSupport.h"
#include "tests/model/layers/OldLayerFile.h"

#include "model/objects/MapArc.h"
#include "model/objects/MapLine.h"
#include "model/objects/MapSpline.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Every column of every row that holds positions, by id.
std::map<int, std::string> Rows(const CString& path)
{
    std::map<int, std::string> rows;
    RawFile raw(path);
    const std::vector<std::string> ids = raw.Column("select mapeID from _MapGeoData order by mapeID;");
    for (const std::string& id : ids)
        rows[std::stoi(id)] = raw.Text("select hex(mapeLabelProp) || '|' || hex(mapeProperty) || '|' || "
                                       "hex(mapeBoundary) || '|' || hex(mapeGeoData) from _MapGeoData where mapeID=" +
                                       id + ";");
    return rows;
}

CMapPolygon* Ring(std::initializer_list<CFloatPoint> points)
{
    auto* ring = new CMapPolygon;
    for (const CFloatPoint& p : points)
        ring->AddPoint(p);
    return ring;
}

std::string FileBytes(const CString& path)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LayerVersions : public LayerTest {
protected:
    // One object of each kind that stores positions, at UTM coordinates that
    // floats hold exactly (steps of 0.5 m at these northings), with labels.
    void AddEveryKind()
    {
        layer->SetAutoLabel(1);
        const double e = 391234.5, n = 5828000.5;
        CMapNode* node = AddNode(e, n);
        node->GetLabel()->SetText("well");
        node->GetLabel()->SetAnchor(CFloatPoint(e + 2, n + 1.5));
        layer->RewriteObject(node);

        auto line = std::make_unique<CMapLine>();
        line->SetPoints(CDoublePoint(e, n), CDoublePoint(e + 10.5, n - 4));
        layer->AddObject(line.get(), TRUE);

        auto arc = std::make_unique<CMapArc>(MAP_OBJECT_PIE);
        CArcGeometry g;
        g.ellipse = CDoubleRect(e, n - 20, e + 40, n);
        g.start = CFloatPoint(e + 40, n - 10);
        g.end = CFloatPoint(e + 20, n);
        arc->SetGeometry(g);
        arc->SetBoundary(g.ellipse);
        layer->AddObject(arc.get(), TRUE);

        std::unique_ptr<CMapPolygon> polygon(Ring({{e, n}, {e + 30, n}, {e + 30, n + 30.5}, {e, n + 30.5}}));
        polygon->GetLabel()->SetText("field");
        layer->AddObject(polygon.get(), TRUE);

        auto parts = std::make_unique<CMapPolyPolygon>();
        parts->AddPart(Ring({{e, n}, {e + 5, n}, {e + 5, n + 5}}));
        parts->AddPart(Ring({{e + 10, n}, {e + 15, n}, {e + 15, n + 5}}));
        layer->AddObject(parts.get(), TRUE);

        auto holed = std::make_unique<CMapAdvPolygon>();
        for (const CFloatPoint& p : {CFloatPoint(e, n), CFloatPoint(e + 40, n), CFloatPoint(e + 40, n + 40)})
            holed->AddPoint(p);
        holed->AddInnerRing(Ring({{e + 20, n + 5}, {e + 30, n + 5}, {e + 30, n + 15}}));
        layer->AddObject(holed.get(), TRUE);

        auto spline = std::make_unique<CMapSpline>();
        spline->SetControlPoints({CFloatPoint(e, n), CFloatPoint(e + 20, n + 30), CFloatPoint(e + 40, n)});
        layer->AddObject(spline.get(), TRUE);

        auto* text = new CMapText;
        text->SetText("Gate");
        text->MoveTo(CFloatPoint(e + 3.5, n - 7));
        layer->AddObject(text, TRUE);
    }

    // The file opened into a new layer of `map` as one whose version is not
    // trusted: read-only, in `layout`; the opening's message in `error`.
    CMapLayer* OpenUntrusted(CMapModel& map, VertexLayout layout, CString& error)
    {
        auto* opened = new CMapLayer("Test");
        map.AddLayer(opened);
        EXPECT_EQ(opened->OpenFile(path, &map, error), CMapLayer::kOpened);
        EXPECT_TRUE(opened->IsReadOnly());
        EXPECT_EQ(opened->GetVertexLayout(), layout);
        return opened;
    }

    // Saving and closing `opened` leaves the file's bytes `before`.
    void ExpectSaveLeaves(CMapLayer* opened, const std::string& before)
    {
        opened->SaveProperties();
        opened->CloseDatabase();
        EXPECT_TRUE(FileBytes(path) == before);
    }
};

TEST_F(LayerVersions, AFileOfVersion211ReadsAsItIsAndIsWrittenInTheNewVersionWhenSaved)
{
    AddEveryKind();
    layer->SaveProperties();
    const std::map<int, std::string> written = Rows(path);
    ASSERT_EQ(written.size(), 8u);
    model.reset();
    ASSERT_TRUE(oldlayer::MakeVersion211(path));
    const std::map<int, std::string> old = Rows(path);
    ASSERT_NE(old, written);

    // Opened and closed unsaved: the file stays of version 211, byte for byte in its rows.
    Open();
    EXPECT_EQ(layer->GetVertexLayout(), VertexLayout::Double);
    EXPECT_EQ(layer->GetObjectCount(), 8);
    model.reset();
    {
        RawFile raw(path);
        EXPECT_EQ(raw.Int("select MapEVersion from _MapProperty where ROWID=1;"), 211);
    }
    EXPECT_EQ(Rows(path), old);

    // Read as it stands: every object where it was, label and text anchors too.
    Open();
    const CMapNode* node = nullptr;
    const CMapText* text = nullptr;
    for (POSITION pos = layer->GetPointObjects().GetHeadPosition(); pos;) {
        CMapObject* object = layer->GetPointObjects().GetNext(pos);
        if (object->GetType() == MAP_OBJECT_NODE)
            node = static_cast<const CMapNode*>(object);
        else
            text = static_cast<const CMapText*>(object);
    }
    ASSERT_TRUE(node && text);
    EXPECT_EQ(node->GetPosition(), CFloatPoint(391234.5, 5828000.5));
    EXPECT_EQ(const_cast<CMapNode*>(node)->GetLabel()->GetAnchor(), CFloatPoint(391236.5, 5828002.0));
    EXPECT_EQ(text->GetAnchor(), CFloatPoint(391238.0, 5827993.5));

    // Saved: the new version, whose records are those the program writes.
    layer->SaveProperties();
    model.reset();
    {
        RawFile raw(path);
        EXPECT_EQ(raw.Int("select MapEVersion from _MapProperty where ROWID=1;"), CMapLayer::kVersionCurrent);
    }
    EXPECT_EQ(Rows(path), written);
    Open();
    EXPECT_EQ(layer->GetObjectCount(), 8);
    EXPECT_EQ(layer->GetVertexLayout(), VertexLayout::Double);
}

TEST_F(LayerVersions, PositionsKeepEveryDigitThroughTheFile)
{
    // A surveyor's centimetres, which floats round to half a metre here.
    const CFloatPoint a(391234.5678, 5827999.9012), b(391236.7801, 5828002.1234), c(391231.0023, 5828003.4567);
    CMapNode* node = AddNode(a.x, a.y);
    const int nodeId = node->GetMapeID();
    std::unique_ptr<CMapPolygon> polygon(Ring({a, b, c}));
    layer->AddObject(polygon.get(), TRUE);
    const int polygonId = polygon->GetMapeID();
    SaveAndReopen();

    // Nodes stay loaded in their layer.
    const CMapNode* readNode = nullptr;
    for (POSITION pos = layer->GetPointObjects().GetHeadPosition(); pos;) {
        CMapObject* object = layer->GetPointObjects().GetNext(pos);
        if (object->GetMapeID() == nodeId)
            readNode = static_cast<const CMapNode*>(object);
    }
    ASSERT_NE(readNode, nullptr);
    EXPECT_EQ(readNode->GetPosition(), a);
    std::unique_ptr<CMapObject> read(layer->LoadObject(polygonId, TRUE));
    ASSERT_NE(read, nullptr);
    auto* ring = static_cast<CMapPolygon*>(read.get());
    ring->LoadGeometry();
    ASSERT_EQ(ring->GetPointCount(), 3);
    EXPECT_EQ(ring->GetPoint(0), a);
    EXPECT_EQ(ring->GetPoint(1), b);
    EXPECT_EQ(ring->GetPoint(2), c);
    // The saved index and the bounds hold the boundary exactly too, though
    // the index in memory holds the floats around it.
    CDoubleRect bounds = layer->GetBounds();
    EXPECT_EQ(bounds.left, c.x);
    EXPECT_EQ(bounds.bottom, a.y);
    EXPECT_EQ(bounds.top, c.y);
    model.reset();
    RawFile raw(path);
    const std::string saved = raw.Text("select SelProperty from _MapProperty where ROWID=2;");
    ASSERT_EQ(saved.size(), (size_t)LayerIndexEntry::kRecordSize);
    LayerIndexEntry entry;
    ASSERT_TRUE(entry.ReadRecord(reinterpret_cast<const BYTE*>(saved.data()), (int)saved.size()));
    EXPECT_EQ(entry.id, polygonId);
    EXPECT_EQ(entry.rect, CDoubleRect(c.x, a.y, b.x, c.y));
}

TEST_F(LayerVersions, AFileThatCannotBeUpgradedStaysAsItWasAndOpensReadOnly)
{
    AddEveryKind();
    layer->SaveProperties();
    model.reset();
    ASSERT_TRUE(oldlayer::MakeVersion211(path));
    {
        // A rule of the file's own that refuses every rewrite of a row.
        CSQLiteDatabase db;
        ASSERT_EQ(db.Open(path), SQLITE_OK);
        db.ExecuteChecked("create trigger keep before update on _MapGeoData begin select raise(abort, 'kept'); end;");
    }
    const std::map<int, std::string> old = Rows(path);
    CMapModel map;
    auto* opened = new CMapLayer("Test");
    map.AddLayer(opened);
    CString error;
    ASSERT_EQ(opened->OpenFile(path, &map, error), CMapLayer::kOpened);
    EXPECT_NE(error.Find("could not be upgraded"), -1) << error.GetString();
    EXPECT_TRUE(opened->IsReadOnly());
    EXPECT_EQ(opened->GetVertexLayout(), VertexLayout::Float);
    // Read as it stands all the same.
    EXPECT_EQ(opened->GetObjectCount(), 8);
    opened->SaveProperties();   // nothing to write: read-only
    EXPECT_EQ(Rows(path), old);
    RawFile raw(path);
    EXPECT_EQ(raw.Int("select MapEVersion from _MapProperty where ROWID=1;"), 211);
}

// Two maps share a base layer of version 211: the one that holds it upgrades
// it with its save, and the one that only reads it goes on reading the file in
// the layout it then states.
TEST_F(LayerVersions, AReaderOfA211FileFollowsItsUpgradeByTheHolder)
{
    const CFloatPoint at(391234.5, 5828000.5);
    std::unique_ptr<CMapPolygon> polygon(Ring({at, {at.x + 30, at.y}, {at.x, at.y + 30.5}}));
    layer->AddObject(polygon.get(), TRUE);
    const int id = polygon->GetMapeID();
    layer->SaveProperties();
    model.reset();
    ASSERT_TRUE(oldlayer::MakeVersion211(path));

    Open();   // the holder: upgraded in its transaction
    std::unique_ptr<CMapModel> other;
    CMapLayer* reader = layerfile::OpenInNewMap(other, path, kHeight, 1.0);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->IsReadOnly());
    EXPECT_EQ(reader->GetVertexLayout(), VertexLayout::Float);
    layer->SaveProperties();

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(100, 100, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    RECT client{0, 0, 100, 100};
    double ox = at.x, oy = at.y, zoom = 1;
    reader->Draw(&dc, &client, &ox, &oy, &zoom);
    dc.SelectObject(old);
    EXPECT_EQ(reader->GetVertexLayout(), VertexLayout::Double);
    std::unique_ptr<CMapObject> read(reader->LoadObject(id, TRUE));
    ASSERT_NE(read, nullptr);
    auto* ring = static_cast<CMapPolygon*>(read.get());
    ring->LoadGeometry();
    ASSERT_EQ(ring->GetPointCount(), 3);
    EXPECT_EQ(ring->GetPoint(0), at);
}

TEST_F(LayerVersions, AFileOfALaterVersionIsRefusedAndLeftAsItWas)
{
    AddNode(1, 2);
    layer->SaveProperties();
    model.reset();
    {
        CSQLiteDatabase db;
        ASSERT_EQ(db.Open(path), SQLITE_OK);
        db.ExecuteChecked("update _MapProperty set MapEVersion=213 where ROWID=1;");
    }
    const std::map<int, std::string> before = Rows(path);
    CMapModel map;
    CMapLayer probe("Test");
    CString error;
    EXPECT_EQ(probe.OpenFile(path, &map, error), CMapLayer::kFailed);
    EXPECT_NE(error.Find("version 213"), -1) << error.GetString();
    EXPECT_EQ(Rows(path), before);
}

// A version field that lies, over the records of either layout: a value the
// program knows but the records contradict opens the file read-only, read as
// its records are laid out, and a value that is no version refuses it. Either
// way opening, saving and closing leave the file byte for byte as it was.
TEST_F(LayerVersions, AVersionThatLiesLeavesTheFileByteIdentical)
{
    AddEveryKind();
    layer->SaveProperties();
    model.reset();
    const std::string doubles = std::string(path.GetString()) + ".212", floats = std::string(path.GetString()) + ".211";
    std::filesystem::copy_file(path.GetString(), doubles);
    ASSERT_TRUE(oldlayer::MakeVersion211(path));
    std::filesystem::copy_file(path.GetString(), floats);

    struct Lie {
        const char* file;   // the records' layout
        const char* version;
        bool opens;         // read-only, as the records are laid out
    };
    const Lie lies[] = {
        {"212", "211", true},       {"212", "210", true},        {"212", "200", true},
        {"212", "0", false},        {"212", "-1", false},        {"212", "NULL", false},
        {"212", "'two'", false},    {"212", "2147483648", false},
        {"212", "4294967507", false}, {"212", "212.5", false},   {"212", "X'D4'", false},
        {"211", "212", true},       {"211", "213", false},       {"211", "0", false},
    };
    for (const Lie& lie : lies) {
        SCOPED_TRACE(std::string(lie.file) + " stating " + lie.version);
        std::filesystem::copy_file(std::string(lie.file) == "212" ? doubles : floats, path.GetString(),
                                   std::filesystem::copy_options::overwrite_existing);
        {
            CSQLiteDatabase db;
            ASSERT_EQ(db.Open(path), SQLITE_OK);
            db.ExecuteChecked(("update _MapProperty set MapEVersion=" + std::string(lie.version) + " where ROWID=1;")
                                  .c_str());
        }
        const std::string before = FileBytes(path);
        m_boxes.Clear();
        {
            CMapModel map;
            const BOOL opened = map.OpenLayer(path, nullptr);
            ASSERT_EQ(opened != FALSE, lie.opens);
            ASSERT_EQ(m_boxes.Boxes().size(), 1u);
            const CString message = m_boxes.Boxes()[0].text;
            if (lie.opens) {
                CMapLayer* read = map.GetLastLayer();
                EXPECT_TRUE(read->IsReadOnly());
                EXPECT_NE(message.Find("records disagree"), -1) << message.GetString();
                EXPECT_NE(message.Find("not upgraded"), -1) << message.GetString();
                // Every object, each where it was.
                EXPECT_EQ(read->GetObjectCount(), 8);
                EXPECT_EQ(read->GetVertexLayout(),
                          std::string(lie.file) == "212" ? VertexLayout::Double : VertexLayout::Float);
                const CMapNode* node = nullptr;
                for (POSITION pos = read->GetPointObjects().GetHeadPosition(); pos;) {
                    CMapObject* object = read->GetPointObjects().GetNext(pos);
                    if (object->GetType() == MAP_OBJECT_NODE)
                        node = static_cast<const CMapNode*>(object);
                }
                ASSERT_NE(node, nullptr);
                EXPECT_EQ(node->GetPosition(), CFloatPoint(391234.5, 5828000.5));
                read->SaveProperties();
            } else {
                EXPECT_NE(message.Find("version"), -1) << message.GetString();
            }
        }
        EXPECT_TRUE(FileBytes(path) == before);
        EXPECT_FALSE(std::filesystem::exists(std::string(path.GetString()) + "-journal"));
    }
    std::filesystem::remove(doubles);
    std::filesystem::remove(floats);
}

// One record of the other layout among many of the stated one is a damaged
// record, not a lying version: the file still reads in its stated layout,
// but it is not upgraded and not written.
TEST_F(LayerVersions, ARecordOfTheOtherLayoutKeepsTheFileFromBeingUpgraded)
{
    AddEveryKind();
    CMapNode* second = AddNode(391240.5, 5828010.5);
    const int secondId = second->GetMapeID();
    layer->SaveProperties();
    model.reset();
    ASSERT_TRUE(oldlayer::MakeVersion211(path));
    {
        // The second node's record written as a double one: 16 bytes.
        CSQLiteDatabase db;
        ASSERT_EQ(db.Open(path), SQLITE_OK);
        db.ExecuteChecked(("update _MapGeoData set mapeGeoData=zeroblob(16) where mapeID=" +
                           std::to_string(secondId) + ";").c_str());
    }
    const std::string before = FileBytes(path);
    CMapModel map;
    CString error;
    CMapLayer* opened = OpenUntrusted(map, VertexLayout::Float, error);
    char named[64];
    snprintf(named, sizeof named, "the node of id %d has a position record of 16 bytes", secondId);
    EXPECT_NE(error.Find(named), -1) << error.GetString();
    // The damaged node is refused; the rest reads as it stands.
    EXPECT_EQ(opened->GetObjectCount(), 8);
    ExpectSaveLeaves(opened, before);
}

// A file whose version lies and that has no saved index: the opening that
// would write the rebuilt one learns of the lie in the same pass over the
// rows, before it writes, so the index is built in memory only and the file
// stays as it was.
TEST_F(LayerVersions, AVersionThatLiesKeepsARebuiltIndexOutOfTheFile)
{
    AddEveryKind();
    layer->SaveProperties();
    model.reset();
    {
        CSQLiteDatabase db;
        ASSERT_EQ(db.Open(path), SQLITE_OK);
        db.ExecuteChecked("update _MapProperty set MapEVersion=211 where ROWID=1;");
        db.ExecuteChecked("delete from _MapProperty where ROWID=2;");
    }
    const std::string before = FileBytes(path);
    CMapModel map;
    CString error;
    CMapLayer* opened = OpenUntrusted(map, VertexLayout::Double, error);
    EXPECT_NE(error.Find("records disagree"), -1) << error.GetString();
    // Every object, the indexed ones found through the index built in memory.
    EXPECT_EQ(opened->GetObjectCount(), 8);
    EXPECT_GT(opened->GetIndex().Count(), 0);
    ExpectSaveLeaves(opened, before);
}

// A save that upgrades, cut off by kill -9 at any moment, leaves the old file
// or the new one whole: each opens with every object.
TEST_F(LayerVersions, KillDuringTheUpgradingSaveLeavesTheOldOrTheNewFile)
{
    constexpr int kObjects = 1500;
    for (int i = 0; i < kObjects; ++i) {
        const double e = 391000.5 + i, n = 5828000.5;
        std::unique_ptr<CMapPolygon> polygon(Ring({{e, n}, {e + 0.5, n}, {e + 0.5, n + 0.5}, {e, n + 1}}));
        layer->AddObject(polygon.get(), TRUE);
    }
    layer->SaveProperties();
    const std::map<int, std::string> written = Rows(path);
    model.reset();
    ASSERT_TRUE(oldlayer::MakeVersion211(path));
    const std::map<int, std::string> old = Rows(path);
    const std::string copy = std::string(path.GetString()) + ".211";
    std::filesystem::copy_file(path.GetString(), copy);

    bool sawOld = false, sawNew = false;
    // -1: the save runs to its end.
    for (int delayUs : {0, 2000, 5000, 10000, 20000, 40000, 80000, 160000, 320000, -1}) {
        std::filesystem::copy_file(copy, path.GetString(), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(std::string(path.GetString()) + "-journal");
        const pid_t pid = fork();
        if (pid == 0) {
            CMapModel map;
            if (map.OpenLayer(path, nullptr))
                map.GetLastLayer()->SaveProperties();
            _exit(0);
        }
        if (delayUs >= 0) {
            usleep((useconds_t)delayUs);
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);

        // The next opening plays back whatever journal the kill left.
        Open();
        EXPECT_EQ(layer->GetObjectCount(), kObjects) << delayUs;
        model.reset();
        RawFile raw(path);
        const long long version = raw.Int("select MapEVersion from _MapProperty where ROWID=1;");
        const std::map<int, std::string> rows = Rows(path);
        if (version == 211) {
            EXPECT_EQ(rows, old) << delayUs;
            sawOld = true;
        } else {
            EXPECT_EQ(version, CMapLayer::kVersionCurrent) << delayUs;
            EXPECT_EQ(rows, written) << delayUs;
            sawNew = true;
        }
    }
    // The immediate kill cannot have saved; the save left alone did.
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
    std::filesystem::remove(copy);
}

}
