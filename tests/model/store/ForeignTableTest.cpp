// Tables another program made (made here with psql as that program would),
// edited in a map and saved back as their geometry and columns: moved, added,
// deleted and changed objects read back by psql and ogrinfo, values of every
// kind as they were, the row versions another editor's save moves on, shapes
// a geometry column cannot hold, new rows taking their columns' defaults, and
// tables that cannot be written saying why.
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/model/polygons/PointListTestSupport.h"
#include "tests/model/store/PgSocketSettings.h"

#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/objects/MapLine.h"
#include "model/objects/MapNode.h"
#include "model/objects/MapText.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "model/store/PgConnection.h"
#include "model/store/PgLayerStore.h"
#include "model/store/RecordedHeights.h"
#include "platform/testing/ModalRecorder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class ForeignTableTest : public ::testing::Test {
protected:
    void SetUp() override { CThrowawayPgCluster::ForTests(); }

    static std::string Psql(const std::string& sql) { return CThrowawayPgCluster::ForTests().Psql(sql); }

    // A new map with `table` opened as its layer, on a connection of its own.
    static CMapLayer* Open(std::unique_ptr<CMapModel>& map, const CString& table, CString* notes = nullptr)
    {
        map = std::make_unique<CMapModel>();
        CString error, told;
        CMapLayer* layer = map->OpenTableLayer(
            std::shared_ptr<CPgConnection>(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr)),
            "public", table, nullptr, error, told);
        EXPECT_NE(layer, nullptr) << error.GetString();
        if (notes)
            *notes = told;
        return layer;
    }

    // The one message of a save of `map` that must fail.
    CString RefusedSave(CMapModel& map)
    {
        m_Boxes.Clear();
        EXPECT_FALSE(map.SaveTableLayers());
        EXPECT_EQ(m_Boxes.Boxes().size(), 1u);
        return m_Boxes.Boxes().size() == 1 ? m_Boxes.Boxes()[0].text : CString();
    }

    static void SetValue(CMapLayer* layer, int id, int field, const char* text)
    {
        std::unique_ptr<CMapObject> owned;
        CMapObject* object = layer->LoadObject(id, TRUE);
        ASSERT_NE(object, nullptr) << id;
        if (!CMapLayer::IsPointObjectType(object->GetType()))
            owned.reset(object);
        ASSERT_TRUE(object->SetAttributeText(field, text)) << text;
        object->SaveChanges();
    }

    // Node `id` of `layer` moved by (dx, dy) map units, as the editor's drag moves it.
    static void MoveBy(CMapLayer* layer, int id, int dx, int dy, double zoom)
    {
        CMapObject* node = layer->LoadObject(id, TRUE);
        ASSERT_NE(node, nullptr) << id;
        node->MoveBy(dx, dy, &zoom);
        node->SaveChanges();
    }

    // The first value of node `id` of `layer` (its position in `x`), or
    // "(none)" when the layer has no such object.
    static CString NameOf(CMapLayer* layer, int id, double* x = nullptr)
    {
        CMapObject* node = layer->LoadObject(id, TRUE);   // a node: the layer's
        if (node && x)
            *x = node->GetBoundary().left;
        return node ? node->GetAttributeText(0) : CString("(none)");
    }

    // Looks of `map` as its timer makes them, a moment apart, until `done`
    // (a generous number of looks at most: the server hands in other
    // sessions' counts once they are idle); the rows read in.
    template <class Done>
    static int PollUntil(CMapModel& map, Done done)
    {
        int read = 0;
        for (int look = 0; look < 3000 && !done(); ++look) {
            read += map.PollTableLayers();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(done());
        return read;
    }

    static int FieldOf(CMapLayer* layer, const char* name)
    {
        for (int i = 0; i < layer->GetFieldCount(); ++i)
            if (layer->GetField(i).GetName() == name)
                return i;
        ADD_FAILURE() << "no field " << name;
        return 0;
    }

    // The id of the node of `layer` whose field `field` reads `text`; 0 for none.
    static int IdWhere(CMapLayer* layer, int field, const std::string& text)
    {
        for (int id = 1; id < 100; ++id) {
            CMapObject* node = layer->LoadObject(id, TRUE);   // a node: the layer's
            if (node && node->GetAttributeText(field) == CString(text.c_str()))
                return id;
        }
        return 0;
    }

    // A new node of `layer` at (x, y) with `values` (field, text); its id.
    static int AddNode(CMapLayer* layer, double x, double y, const std::vector<std::pair<int, std::string>>& values)
    {
        auto* node = new CMapNode;
        node->SetPosition(x, y);
        layer->AddObject(node, TRUE);
        for (const auto& [field, text] : values)
            EXPECT_TRUE(node->SetAttributeText(field, text.c_str())) << text;
        node->SaveChanges();
        return (int)node->GetMapeID();
    }

    static void Remove(CMapLayer* layer, int id)
    {
        CMapObject* node = layer->LoadObject(id, TRUE);
        ASSERT_NE(node, nullptr) << id;
        layer->RemoveObject(node);
        delete node;   // a removed node is the caller's
    }

    ModalRecorder m_Boxes;
};

// The cluster's test database as GDAL names it.
std::string PgSource()
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    return "PG:host=" + cluster.Folder() + " port=" + std::to_string(cluster.Port()) +
           " dbname=" + CThrowawayPgCluster::kTestDatabase + " user=" + CThrowawayPgCluster::kSuperuser;
}

// What `command` writes, both streams.
std::string Output(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    std::string output;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

// What ogrinfo reads of the features of `table` matching `where`: the text
// of the last one's geometry, and the whole output in `all`.
std::string OgrGeometry(const std::string& table, const std::string& where, std::string* all = nullptr)
{
    const std::string output = Output("ogrinfo --config OGR_WKT_PRECISION 17 -ro -q -al -where '" + where + "' '" +
                                      PgSource() + "' " + table);
    if (all)
        *all = output;
    std::istringstream lines(output);
    std::string geometry;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  POINT", 0) == 0 || line.rfind("  POLYGON", 0) == 0 || line.rfind("  MULTIPOLYGON", 0) == 0)
            geometry = line.substr(2);
    return geometry;
}
}

// A surveyor's edits reach another program's table as its own columns:
// only the changed rows, each value in its column's type, and what no field
// shows (a bytea, an empty text beside a NULL, a numeric's written digits)
// as it was.
TEST_F(ForeignTableTest, EditsAreSavedBackAsGeometryAndColumns)
{
    Psql("DROP TABLE IF EXISTS parcels; CREATE TABLE parcels (gid serial PRIMARY KEY, owner text, "
         "area numeric, price numeric(30, 10), seen date, ratio double precision, small real, done boolean, "
         "scan bytea, note text DEFAULT repeat('long ', 100), geom geometry(Geometry, 32633));"
         "INSERT INTO parcels (owner, area, price, seen, ratio, small, done, scan, geom) VALUES "
         "('one', 1.50, 12345678901234567890.0123456789, '2024-02-29', 0.1, 0.1, true, '\\x0102', "
         "'POINT(500000.123456789 5400000.987654321)'), "
         "('', 2, NULL, 'infinity', NULL, 2.5, false, '\\x03', 'POLYGON((0 0, 10 0, 10 10, 0 10, 0 0))'), "
         "('three', 3, 1, NULL, 3, 3, NULL, NULL, 'POINT(7 8)');");
    const std::string before = Psql("SELECT xmin FROM parcels WHERE gid = 2");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "parcels");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    ASSERT_EQ(layer->GetObjectCount(), 3);
    // A numeric keeps digits no double holds: it is shown as the server writes it.
    const int price = FieldOf(layer, "price"), owner = FieldOf(layer, "owner"), seen = FieldOf(layer, "seen");
    CMapObject* first = layer->LoadObject(1, TRUE);   // a node: the layer's
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetAttributeText(price), "12345678901234567890.0123456789");

    MoveBy(layer, 1, 2, 5, 0.25);   // by (0.5, -1.25)
    SetValue(layer, 2, owner, "Ann O'Neil");
    SetValue(layer, 1, price, "98765432109876543210.9876543210");
    auto* node = new CMapNode;
    node->SetPosition(1.25, 2.5);
    layer->AddObject(node, TRUE);
    ASSERT_TRUE(node->SetAttributeText(FieldOf(layer, "area"), "0.000000000000000000001"));
    ASSERT_TRUE(node->SetAttributeText(seen, "2025-01-31"));
    node->SaveChanges();
    const long long added = node->GetMapeID();
    CMapObject* third = layer->LoadObject(3, TRUE);
    ASSERT_NE(third, nullptr);
    layer->RemoveObject(third);
    delete third;   // a removed node is the caller's
    ASSERT_TRUE(map->SaveTableLayers());

    // The new row takes the id the key's sequence gave.
    EXPECT_EQ(Psql("SELECT string_agg(gid::text, ',' ORDER BY gid) FROM parcels"), "1,2," + std::to_string(added));
    EXPECT_EQ(Psql("SELECT concat_ws('|', ST_AsText(geom), ST_SRID(geom), owner, area, price, seen, ratio, small, done, "
                   "scan) FROM parcels WHERE gid = 1"),
              "POINT(500000.623456789 5399999.737654321)|32633|one|1.50|98765432109876543210.9876543210|2024-02-29|"
              "0.1|0.1|t|\\x0102");
    EXPECT_EQ(Psql("SELECT concat_ws('|', ST_AsText(geom), owner, area, price IS NULL, seen, ratio IS NULL, small, done, "
                   "scan) FROM parcels WHERE gid = 2"),
              "POLYGON((0 0,10 0,10 10,0 10,0 0))|Ann O'Neil|2|t|infinity|t|2.5|f|\\x03");
    EXPECT_NE(Psql("SELECT xmin FROM parcels WHERE gid = 2"), before);
    // A text longer than a field's width, in a row written, whole.
    EXPECT_EQ(Psql("SELECT length(note) FROM parcels WHERE gid = 2"), "500");
    EXPECT_EQ(Psql("SELECT concat_ws('|', ST_AsText(geom), owner IS NULL, area, seen) FROM parcels WHERE gid = " +
                   std::to_string(added)),
              "POINT(1.25 2.5)|t|0.000000000000000000001|2025-01-31");
    // A peer reads the moved point where the map put it.
    std::istringstream point(OgrGeometry("parcels", "gid = 1").substr(6));
    double x = 0, y = 0;
    char open = 0;
    ASSERT_TRUE(point >> open >> x >> y);
    EXPECT_NEAR(x, 500000.623456789, 1e-9);
    EXPECT_NEAR(y, 5399999.737654321, 1e-9);

    // A save of nothing changed writes nothing; an emptied text goes as NULL,
    // the empty text no edit touched stays empty.
    const std::string saved = Psql("SELECT string_agg(xmin::text, ',' ORDER BY gid) FROM parcels");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(xmin::text, ',' ORDER BY gid) FROM parcels"), saved);
    SetValue(layer, 1, owner, "");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(coalesce(owner, 'NULL'), ',' ORDER BY gid) FROM parcels WHERE gid < 3"),
              "NULL,Ann O'Neil");

    // Opened again, every value as the map left it.
    std::unique_ptr<CMapModel> again;
    CMapLayer* reopened = Open(again, "parcels");
    ASSERT_NE(reopened, nullptr);
    CMapObject* read = reopened->LoadObject(1, TRUE);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetAttributeText(price), "98765432109876543210.9876543210");
    EXPECT_DOUBLE_EQ(read->GetBoundary().left, 500000.623456789);
}

// No column of this program's names who saved a row: its xmin tells that the
// row moved on since it was read, whoever wrote it (another editor of this
// program, or the other program itself), and the user chooses.
TEST_F(ForeignTableTest, ARowSavedByOthersSinceItWasReadIsAConflict)
{
    Psql("DROP TABLE IF EXISTS wells; CREATE TABLE wells (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
         "name text, geom geometry(Point, 0));"
         "INSERT INTO wells (name, geom) VALUES ('a', 'POINT(1 1)'), ('b', 'POINT(2 2)'), ('c', 'POINT(3 3)');");
    std::unique_ptr<CMapModel> mapA, mapB;
    CMapLayer* a = Open(mapA, "wells");
    CMapLayer* b = Open(mapB, "wells");
    ASSERT_TRUE(a && b);
    SetValue(a, 1, 0, "from A");
    ASSERT_TRUE(mapA->SaveTableLayers());
    Psql("UPDATE wells SET name = 'by hand' WHERE id = 3");

    SetValue(b, 1, 0, "from B");
    SetValue(b, 2, 0, "B alone");
    SetValue(b, 3, 0, "B over hand");
    std::vector<TableConflict> asked;
    bool cancel = true;
    CMapModel::SetConflictChooser([&](CMapLayer*, const std::vector<TableConflict>& conflicts,
                                      std::vector<bool>& keepMine) {
        asked = conflicts;
        // Mine for the row A saved, theirs for the one changed by hand.
        for (size_t i = 0; i < conflicts.size(); ++i)
            keepMine[i] = conflicts[i].id == 1;
        return !cancel;
    });
    EXPECT_FALSE(mapB->SaveTableLayers());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].id, 1);
    EXPECT_EQ(asked[1].id, 3);
    EXPECT_FALSE(asked[0].deleted);
    // Who and when are not known: left empty for the dialog to say so, never made up.
    EXPECT_TRUE(asked[0].editor.IsEmpty() && asked[0].when.IsEmpty());
    EXPECT_EQ(Psql("SELECT string_agg(name, ',' ORDER BY id) FROM wells"), "from A,b,by hand");

    cancel = false;
    ASSERT_TRUE(mapB->SaveTableLayers());
    CMapModel::SetConflictChooser(nullptr);
    EXPECT_EQ(Psql("SELECT string_agg(name, ',' ORDER BY id) FROM wells"), "from B,B alone,by hand");
    CMapObject* theirs = b->LoadObject(3, TRUE);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->GetAttributeText(0), "by hand");

    // A row deleted by another program while changed here.
    Psql("DELETE FROM wells WHERE id = 2");
    SetValue(b, 2, 0, "gone?");
    asked.clear();
    CMapModel::SetConflictChooser([&](CMapLayer*, const std::vector<TableConflict>& conflicts, std::vector<bool>&) {
        asked = conflicts;
        return false;
    });
    EXPECT_FALSE(mapB->SaveTableLayers());
    CMapModel::SetConflictChooser(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].deleted);
}

// What an object shows of its own (a style, a label) the table has no
// column for: a change of it alone writes nothing there and meets no other
// editor's save, and the object keeps it when its row is read again with
// the other editor's shape and values.
TEST_F(ForeignTableTest, AnObjectsOwnLookIsNoRowChangeAndOutlivesItsRowReadAgain)
{
    Psql("DROP TABLE IF EXISTS wells; CREATE TABLE wells (id serial PRIMARY KEY, name text, geom geometry(Point, 0));"
         "INSERT INTO wells (name, geom) VALUES ('a', 'POINT(1 1)'), ('b', 'POINT(2 2)');");
    std::unique_ptr<CMapModel> mapA, mapB;
    CMapLayer* a = Open(mapA, "wells");
    CMapLayer* b = Open(mapB, "wells");
    ASSERT_TRUE(a && b);
    const auto giveLook = [b](int id, COLORREF pen, const char* label) {
        CMapObject* well = b->LoadObject(id, TRUE);   // a node: the layer's
        ASSERT_NE(well, nullptr);
        CMapStyle style = *well->GetStyle();
        style.SetPenColor(pen);
        well->SetUseLayerStyle(FALSE);
        well->SetStyle(style);
        well->SaveChanges();
        well->GetLabel()->SetText(label);
        well->GetLabel()->SetAnchor(CFloatPoint(9, 9));
        well->GetLabel()->Save();
    };
    giveLook(2, RGB(1, 2, 3), "b's own");
    EXPECT_FALSE(b->HasUnsavedChanges());
    const std::string versions = Psql("SELECT string_agg(xmin::text, ',' ORDER BY id) FROM wells");
    ASSERT_TRUE(mapB->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(xmin::text, ',' ORDER BY id) FROM wells"), versions);

    // Both change well 1; B, its look given too, takes A's row at the conflict.
    SetValue(a, 1, 0, "from A");
    ASSERT_TRUE(mapA->SaveTableLayers());
    SetValue(b, 1, 0, "from B");
    giveLook(1, RGB(4, 5, 6), "b's too");
    CMapModel::SetConflictChooser([](CMapLayer*, const std::vector<TableConflict>&, std::vector<bool>&) { return true; });
    ASSERT_TRUE(mapB->SaveTableLayers());
    CMapModel::SetConflictChooser(nullptr);
    EXPECT_EQ(Psql("SELECT string_agg(name, ',' ORDER BY id) FROM wells"), "from A,b");
    CMapObject* theirs = b->LoadObject(1, TRUE);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->GetAttributeText(0), "from A");
    EXPECT_FALSE(theirs->UsesLayerStyle());
    EXPECT_EQ(theirs->GetStyle()->GetPenColor(), RGB(4, 5, 6));
    EXPECT_EQ(theirs->GetLabelText(), "b's too");
    EXPECT_EQ(theirs->GetLabel()->GetAnchor().x, 9.0f);
}

// A geometry column keeps its declared kind: a polygon goes into a column of
// multipolygons as a one-part one, and a shape the column cannot hold stops
// the save with one message naming the object, nothing written, every change
// kept for a save once it is mended.
TEST_F(ForeignTableTest, AShapeTheColumnCannotHoldStopsTheSaveWithNothingWritten)
{
    Psql("DROP TABLE IF EXISTS lots, posts;"
         "CREATE TABLE lots (id serial PRIMARY KEY, geom geometry(MultiPolygon, 0));"
         "INSERT INTO lots (geom) VALUES ('MULTIPOLYGON(((0 0, 1 0, 1 1, 0 0)))');"
         "CREATE TABLE posts (id serial PRIMARY KEY, name text, geom geometry(Point, 0));"
         "INSERT INTO posts (name, geom) VALUES ('p', 'POINT(1 1)');");
    std::unique_ptr<CMapModel> map;
    CMapLayer* lots = Open(map, "lots");
    ASSERT_NE(lots, nullptr);
    auto polygon = std::make_unique<CMapPolygon>();
    FillPoints(*polygon, {{10, 10}, {20, 10}, {20, 20}});
    lots->AddObject(polygon.get(), TRUE);
    const long long lot = polygon->GetMapeID();
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT ST_AsText(geom) FROM lots WHERE id = " + std::to_string(lot)),
              "MULTIPOLYGON(((10 10,20 10,20 20,10 10)))");

    std::unique_ptr<CMapModel> other;
    CMapLayer* posts = Open(other, "posts");
    ASSERT_NE(posts, nullptr);
    SetValue(posts, 1, 0, "renamed");
    struct Case {
        const char* what;
        std::unique_ptr<CMapObject> object;
        const char* says;
    } cases[] = {
        {"line", std::make_unique<CMapLine>(), "is a line, and the geometry column of the table public.posts holds points only"},
        {"text", std::make_unique<CMapText>(), "is a text"},
    };
    static_cast<CMapLine*>(cases[0].object.get())->SetPoints(CDoublePoint(0, 0), CDoublePoint(5, 5));
    static_cast<CMapText*>(cases[1].object.get())->PlaceAt(CDoubleRect(7.0, 8.0, 7.0, 8.0), 1.0);
    static_cast<CMapText*>(cases[1].object.get())->SetText("words");
    for (Case& c : cases) {
        CMapObject* object = c.object.get();
        // Each is the case's again once removed below, a text too.
        posts->AddObject(object, TRUE);
        const CString message = RefusedSave(*other);
        EXPECT_NE(message.Find(("object " + std::to_string(object->GetMapeID()) + " ").c_str()), -1)
            << c.what << ": " << message.GetString();
        EXPECT_NE(message.Find(c.says), -1) << c.what << ": " << message.GetString();
        EXPECT_EQ(Psql("SELECT count(*) || ' ' || string_agg(name, ',') FROM posts"), "1 p") << c.what;
        posts->RemoveObject(object);
    }
    ASSERT_TRUE(other->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT count(*) || ' ' || string_agg(name, ',') FROM posts"), "1 renamed");
}

// A table this program cannot write back without losing or guessing opens
// read-only, saying why.
TEST_F(ForeignTableTest, ATableThatCannotBeWrittenSoundlyOpensReadOnlyWithWhy)
{
    struct Case {
        const char* table;
        const char* sql;
        const char* says;
    } cases[] = {
        {"nokey", "CREATE TABLE nokey (n int, geom geometry(Point, 0))",
         "The table public.nokey has no primary key (nor a unique index of columns that are never empty)"},
        // Unique indexes that tell no row apart for sure: of a column that may be empty, of part of the rows.
        {"nullunique", "CREATE TABLE nullunique (n int UNIQUE, geom geometry(Point, 0))", "has no primary key"},
        {"partunique", "CREATE TABLE partunique (n int NOT NULL, geom geometry(Point, 0)); "
                       "CREATE UNIQUE INDEX ON partunique (n) WHERE n > 0",
         "has no primary key"},
        {"geogkey", "CREATE TABLE geogkey (g geography PRIMARY KEY, geom geometry(Point, 0))",
         "has a column of a type no field of the map holds"},
    };
    for (const Case& c : cases) {
        Psql(std::string("DROP TABLE IF EXISTS ") + c.table + "; " + c.sql);
        std::unique_ptr<CMapModel> map;
        CString notes;
        CMapLayer* layer = Open(map, c.table, &notes);
        ASSERT_NE(layer, nullptr) << c.table;
        EXPECT_TRUE(layer->IsReadOnly()) << c.table;
        EXPECT_NE(layer->GetStore().GetReadOnlyReason().Find(c.says), -1)
            << c.table << ": " << layer->GetStore().GetReadOnlyReason().GetString();
    }
    // A plain geometry column whose shapes are flat is written.
    Psql("DROP TABLE IF EXISTS flat; CREATE TABLE flat (id serial PRIMARY KEY, geom geometry); "
         "INSERT INTO flat (geom) VALUES ('POINT(1 1)')");
    std::unique_ptr<CMapModel> map;
    CMapLayer* flat = Open(map, "flat");
    ASSERT_NE(flat, nullptr);
    EXPECT_FALSE(flat->IsReadOnly()) << flat->GetStore().GetReadOnlyReason().GetString();
}

// A table whose shapes keep heights and measures is edited, and keeps them:
// a vertex moved keeps those of the vertex it replaced, one added takes them
// interpolated along its line or ring, an object whose shape was not changed
// keeps its shape as stored, and one that would need made-up heights (a new
// object in a column that keeps them with every vertex) is refused, naming
// it, with every change kept.
TEST_F(ForeignTableTest, HeightsAndMeasuresAreKeptThroughShapeEdits)
{
    Psql("DROP TABLE IF EXISTS levels; CREATE TABLE levels (id serial PRIMARY KEY, name text, "
         "geom geometry(LineStringZM, 32633));"
         "INSERT INTO levels (name, geom) VALUES "
         "('moved', 'LINESTRING ZM (0.1 0.2 10.5 1, 10.3 0.4 20.25 2, 20.7 0.9 30.125 3)'), "
         "('added', 'LINESTRING ZM (0 0 10 0, 10 0 20 10, 20 0 40 20)'), "
         "('renamed', 'LINESTRING ZM (0.1 0.2 1.1 7, 3.3 4.4 5.5 8)');"
         "DROP TABLE IF EXISTS mixed; CREATE TABLE mixed (id serial PRIMARY KEY, geom geometry);"
         "INSERT INTO mixed (geom) VALUES ('POINT Z (1.5 2.5 3.25)'), "
         "('POLYGON Z ((0 0 1, 10 0 2, 10 10 3, 0 10 4, 0 0 1))'), "
         "('POLYGON Z ((0 0 1, 10 0 2, 10 10 3, 0 10 4, 0 0 1))');");
    const std::string renamedShape = Psql("SELECT ST_AsEWKB(geom) FROM levels WHERE id = 3");
    const auto edit = [](CMapLayer* layer, int id, const std::function<void(CMapPointList&)>& change) {
        std::unique_ptr<CMapObject> object(layer->LoadObject(id, TRUE));
        auto* points = dynamic_cast<CMapPointList*>(object.get());
        ASSERT_NE(points, nullptr) << id;
        change(*points);
        object->SaveChanges();
    };
    {
        std::unique_ptr<CMapModel> map;
        CMapLayer* layer = Open(map, "levels");
        ASSERT_NE(layer, nullptr);
        ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
        const double moved[2] = {10.5, 5.25}, added[2] = {12.5, 0};
        edit(layer, 1, [&](CMapPointList& line) { line.SetPoint(1, moved); });
        edit(layer, 2, [&](CMapPointList& line) { line.InsertPointAt(2, added); });
        SetValue(layer, 3, FieldOf(layer, "name"), "renamed here");
        // A new line has no heights to take: refused, and kept.
        auto* line = new CMapPolyline;
        FillPoints(*line, {{1, 1}, {2, 2}});
        layer->AddObject(line, TRUE);
        const int fresh = line->GetMapeID();
        const CString refused = RefusedSave(*map);
        EXPECT_NE(refused.Find(("object " + std::to_string(fresh) + " is new").c_str()), -1) << refused.GetString();
        EXPECT_NE(refused.Find("height"), -1) << refused.GetString();
        EXPECT_EQ(Psql("SELECT count(*) FROM levels WHERE name = 'moved' AND ST_Equals(geom, "
                       "'SRID=32633;LINESTRING(0.1 0.2, 10.3 0.4, 20.7 0.9)')"),
                  "1");
        layer->RemoveObject(line);
        delete line;
        ASSERT_TRUE(map->SaveTableLayers());
    }
    EXPECT_EQ(Psql("SELECT string_agg(ST_AsText(geom), ' | ' ORDER BY id) FROM levels"),
              "LINESTRING ZM (0.1 0.2 10.5 1,10.5 5.25 20.25 2,20.7 0.9 30.125 3) | "
              "LINESTRING ZM (0 0 10 0,10 0 20 10,12.5 0 25 12.5,20 0 40 20) | "
              "LINESTRING ZM (0.1 0.2 1.1 7,3.3 4.4 5.5 8)");
    EXPECT_EQ(Psql("SELECT ST_AsEWKB(geom) FROM levels WHERE id = 3"), renamedShape);
    EXPECT_EQ(Psql("SELECT name FROM levels WHERE id = 3"), "renamed here");

    // A column of no declared dimensions: each shape keeps its own. A ring's
    // first vertex moved keeps its height and closes the ring; one added
    // after the last takes it between the last and the first; a new object
    // is written as given, flat.
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "mixed");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    MoveBy(layer, 1, 2, -4, 1);
    const double first[2] = {1, 1}, closing[2] = {0, 5};
    edit(layer, 2, [&](CMapPointList& ring) { ring.SetPoint(0, first); });
    edit(layer, 3, [&](CMapPointList& ring) { ring.InsertPointAt(4, closing); });
    auto* node = new CMapNode;
    node->SetPosition(7, 8);
    layer->AddObject(node, TRUE);
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(ST_AsText(geom), ' | ' ORDER BY id) FROM mixed"),
              "POINT Z (3.5 6.5 3.25) | POLYGON Z ((1 1 1,10 0 2,10 10 3,0 10 4,1 1 1)) | "
              "POLYGON Z ((0 0 1,10 0 2,10 10 3,0 10 4,0 5 2.5,0 0 1)) | POINT(7 8)");
}

// Heights a receiver gave new objects (kept beside them in the working file
// by the recording) are taken only by a column of heights, and only at the
// very positions they were recorded at: a node moved since, or a column of
// measures, refuses the save naming the object, nothing made up.
TEST_F(ForeignTableTest, HeightsTheReceiverGaveAreTakenOnlyWhereRecorded)
{
    Psql("DROP TABLE IF EXISTS fixes_z; CREATE TABLE fixes_z (id serial PRIMARY KEY, geom geometry(PointZ, 0));"
         "DROP TABLE IF EXISTS fixes_zm; CREATE TABLE fixes_zm (id serial PRIMARY KEY, geom geometry(PointZM, 0));");
    struct Case {
        const char* table;
        bool moved;       // the node moved after it was recorded
        const char* said; // in the refusal; empty: saved
    } const cases[] = {{"fixes_z", false, ""}, {"fixes_z", true, "height"}, {"fixes_zm", false, "measure"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.moved ? " moved" : ""));
        Psql(std::string("TRUNCATE ") + c.table);
        std::unique_ptr<CMapModel> map;
        CMapLayer* layer = Open(map, c.table);
        ASSERT_NE(layer, nullptr);
        const int id = AddNode(layer, 1.25, 2.5, {});
        KeepRecordedHeights(*layer->GetDatabase(), id, {RecordedHeight{1.25, 2.5, "412.3"}});
        if (c.moved)
            MoveBy(layer, id, 2, 5, 0.25);
        if (*c.said) {
            const CString refused = RefusedSave(*map);
            EXPECT_NE(refused.Find(("object " + std::to_string(id) + " is new").c_str()), -1) << refused.GetString();
            EXPECT_NE(refused.Find(c.said), -1) << refused.GetString();
            EXPECT_EQ(Psql(std::string("SELECT count(*) FROM ") + c.table), "0");
            continue;
        }
        ASSERT_TRUE(map->SaveTableLayers());
        EXPECT_EQ(Psql(std::string("SELECT ST_AsText(geom) FROM ") + c.table), "POINT Z (1.25 2.5 412.3)");
    }
}

// Heights kept where the rows are named by a key kept beside the objects:
// the stored shapes are found by that key.
TEST_F(ForeignTableTest, HeightsAreKeptInATableKeyedByUuids)
{
    Psql("DROP TABLE IF EXISTS marks; CREATE TABLE marks (uid uuid PRIMARY KEY DEFAULT gen_random_uuid(), "
         "geom geometry(LineStringZ, 0)); INSERT INTO marks (uid, geom) VALUES "
         "('00000000-0000-0000-0000-00000000000a', 'LINESTRING Z (0 0 5.5, 10 0 7.25)');");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "marks");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    std::unique_ptr<CMapObject> object;
    for (int id = 1; !object && id <= 3; ++id)
        object.reset(layer->LoadObject(id, TRUE));
    auto* line = dynamic_cast<CMapPointList*>(object.get());
    ASSERT_NE(line, nullptr);
    const double moved[2] = {10, 3};
    line->SetPoint(1, moved);
    object->SaveChanges();
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT ST_AsText(geom) FROM marks"), "LINESTRING Z (0 0 5.5,10 3 7.25)");
}

// A layer GDAL made from a shapefile into the database, as a team moving its
// old files to the server would: edited here, read back by GDAL.
TEST_F(ForeignTableTest, ATableGdalMadeFromAShapefileIsEditedAndReadBackByIt)
{
    testsupport::TempFolder folder("kvforeign");
    const std::string json = folder.File("plots.geojson").GetString();
    std::ofstream(json) << R"({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {"name": "north", "count": 3, "area": 0.125},
         "geometry": {"type": "Polygon", "coordinates": [[[0, 0], [40, 0], [40, 30], [0, 0]]]}},
        {"type": "Feature", "properties": {"name": "south", "count": 4, "area": 2.5},
         "geometry": {"type": "Polygon", "coordinates": [[[100, 100], [140, 100], [140, 130], [100, 100]]]}}]})";
    const std::string shp = folder.File("plots.shp").GetString();
    ASSERT_EQ(Output("ogr2ogr -f 'ESRI Shapefile' -a_srs EPSG:32633 '" + shp + "' '" + json + "'"), "");
    Psql("DROP TABLE IF EXISTS shaped");
    ASSERT_EQ(Output("ogr2ogr -f PostgreSQL '" + PgSource() + "' '" + shp + "' -nln shaped -nlt PROMOTE_TO_MULTI"), "");

    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "shaped");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    ASSERT_EQ(layer->GetObjectCount(), 2);
    {
        std::unique_ptr<CMapObject> first(layer->LoadObject(1, TRUE));
        ASSERT_TRUE(first);
        double zoom = 1;
        first->MoveBy(10, -20, &zoom);   // by (10, 20)
        first->SaveChanges();
    }
    SetValue(layer, 2, FieldOf(layer, "name"), "south-east");
    ASSERT_TRUE(map->SaveTableLayers());

    std::string all;
    // The ring as the shapefile keeps it (clockwise), moved.
    EXPECT_EQ(OgrGeometry("shaped", "ogc_fid = 1", &all), "MULTIPOLYGON (((10 20,50 50,50 20,10 20)))") << all;
    EXPECT_NE(all.find("name (String) = north"), std::string::npos) << all;
    EXPECT_NE(all.find("area (Real) = 0.125000000000000"), std::string::npos) << all;
    EXPECT_EQ(OgrGeometry("shaped", "ogc_fid = 2", &all), "MULTIPOLYGON (((100 100,140 130,140 100,100 100)))") << all;
    EXPECT_NE(all.find("name (String) = south-east"), std::string::npos) << all;
    EXPECT_NE(all.find("count (Integer) = 4"), std::string::npos) << all;
    EXPECT_EQ(Psql("SELECT ST_SRID(wkb_geometry) FROM shaped WHERE ogc_fid = 2"), "32633");
}

// A new object's field left empty takes its column's default as any insert
// naming no value would (a DEFAULT, a serial or identity beside the key, a
// domain's), a value typed stays that value, and the columns the table
// computes are never written (a value typed into one is refused, not
// dropped). What the table gave comes back to the map, so that the object's
// next save keeps it rather than writing NULL over it.
TEST_F(ForeignTableTest, NewRowsTakeTheColumnsDefaultsAndComputedColumnsAreNeverWritten)
{
    Psql("DROP TABLE IF EXISTS finds; DROP DOMAIN IF EXISTS find_code; "
         "CREATE DOMAIN find_code AS text DEFAULT 'F-?'; "
         "CREATE TABLE finds (id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, name text, "
         "status text NOT NULL DEFAULT 'new', created timestamptz DEFAULT now(), tally serial, "
         "tag bigint GENERATED ALWAYS AS IDENTITY, code find_code, area double precision, "
         "twice double precision GENERATED ALWAYS AS (area * 2) STORED, geom geometry(Point, 0));"
         "INSERT INTO finds (name, status, created, area, geom) VALUES "
         "('old', 'checked', '2020-01-01 00:00:00+00', 1.5, 'POINT(1 1)');");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "finds");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    const int name = FieldOf(layer, "name"), status = FieldOf(layer, "status"), created = FieldOf(layer, "created"),
              area = FieldOf(layer, "area"), twice = FieldOf(layer, "twice");

    // One object given values, one given none.
    const auto addNode = [layer](double x, const std::vector<std::pair<int, const char*>>& values) {
        auto* node = new CMapNode;
        node->SetPosition(x, 2);
        layer->AddObject(node, TRUE);
        for (const auto& [field, text] : values)
            EXPECT_TRUE(node->SetAttributeText(field, text)) << text;
        node->SaveChanges();
        return std::to_string(node->GetMapeID());
    };
    const std::string typed = addNode(10, {{name, "typed"}, {status, "kept"}, {created, "2024-02-29 10:30:00+00"},
                                           {area, "2.25"}});
    const std::string bare = addNode(20, {});
    // The row the table had: a value changed beside the computed column.
    SetValue(layer, 1, area, "3");
    ASSERT_TRUE(map->SaveTableLayers());

    EXPECT_EQ(Psql("SELECT concat_ws('|', name, status, created AT TIME ZONE 'UTC', tally, tag, code, area, twice) "
                   "FROM finds WHERE id = " + typed),
              "typed|kept|2024-02-29 10:30:00|2|2|F-?|2.25|4.5");
    EXPECT_EQ(Psql("SELECT concat_ws('|', name IS NULL, status, created > now() - interval '1 hour', tally, tag, code, "
                   "area IS NULL, twice IS NULL) FROM finds WHERE id = " + bare),
              "t|new|t|3|3|F-?|t|t");
    EXPECT_EQ(Psql("SELECT concat_ws('|', name, status, area, twice) FROM finds WHERE id = 1"), "old|checked|3|6");

    // The map shows what the table gave, and the next saves keep it.
    const std::string stamp = Psql("SELECT created FROM finds WHERE id = " + bare);
    CMapObject* shown = layer->LoadObject(std::stoi(bare), TRUE);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetAttributeText(status), "new");
    EXPECT_FALSE(shown->GetAttributeText(created).IsEmpty());
    MoveBy(layer, std::stoi(bare), 4, 0, 1);
    SetValue(layer, std::stoi(typed), area, "5");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT concat_ws('|', ST_AsText(geom), status, created) FROM finds WHERE id = " + bare),
              "POINT(24 2)|new|" + stamp);
    EXPECT_EQ(Psql("SELECT twice FROM finds WHERE id = " + typed), "10");
    CMapObject* computed = layer->LoadObject(std::stoi(typed), TRUE);
    ASSERT_NE(computed, nullptr);
    EXPECT_DOUBLE_EQ(std::atof(computed->GetAttributeText(twice)), 10);

    // A value typed into a computed column of a new object is not dropped in silence.
    const std::string forced = addNode(30, {{twice, "7"}});
    const CString message = RefusedSave(*map);
    EXPECT_NE(message.Find(("object " + forced + " has a value in the field twice").c_str()), -1)
        << message.GetString();
    EXPECT_EQ(Psql("SELECT count(*) FROM finds"), "3");
    SetValue(layer, std::stoi(forced), twice, "");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT concat_ws('|', status, twice IS NULL) FROM finds WHERE id = " + forced), "new|t");
    // Nor one typed into the computed column of a row the table held.
    SetValue(layer, 1, twice, "99");
    SetValue(layer, 1, name, "renamed");
    const CString changed = RefusedSave(*map);
    EXPECT_NE(changed.Find("object 1 has a value in the field twice"), -1) << changed.GetString();
    EXPECT_EQ(Psql("SELECT concat_ws('|', name, twice) FROM finds WHERE id = 1"), "old|6");
    SetValue(layer, 1, twice, "6");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT concat_ws('|', name, twice) FROM finds WHERE id = 1"), "renamed|6");
}

// Nothing tells of another program's saves to its table, nor is anything
// added to it for that: the map watches the server's counters of the table's
// rows and compares the rows' versions when they moved. Rows added, changed
// and deleted with psql appear as they are; a row the map holds selected is
// read once let go, one changed here keeps this map's change for the save to
// meet as a conflict, and a row no object is made of stays out.
TEST_F(ForeignTableTest, OthersSavesAppearInAnOpenMapLeavingSelectedAndChangedRowsAlone)
{
    Psql("DROP TABLE IF EXISTS sites; CREATE TABLE sites (id serial PRIMARY KEY, name text, geom geometry(Point, 0));"
         "INSERT INTO sites (name, geom) VALUES ('one', 'POINT(1 1)'), ('two', 'POINT(2 2)'), ('three', 'POINT(3 3)'), "
         "('four', 'POINT(4 4)'), ('five', 'POINT(5 5)');");
    const std::string columns = Psql("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute WHERE "
                                     "attrelid = 'sites'::regclass AND attnum > 0");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "sites");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly());
    CMapObject* held = layer->LoadObject(2, TRUE);
    ASSERT_NE(held, nullptr);
    map->GetSelectedObjects().AddTail(held);
    SetValue(layer, 3, 0, "mine");

    Psql("UPDATE sites SET name = 'theirs', geom = 'POINT(10 10)' WHERE id IN (1, 2, 3); DELETE FROM sites WHERE id = 4;");
    // Past the ids the map reserved.
    const int added = std::stoi(Psql("INSERT INTO sites (name, geom) VALUES ('added', 'POINT(6 6)') RETURNING id"));
    const int shapeless = std::stoi(Psql("INSERT INTO sites (name) VALUES ('no shape') RETURNING id"));
    PollUntil(*map, [&] { return NameOf(layer, 1) == "theirs" && NameOf(layer, added) == "added"; });
    double x = 0;
    EXPECT_EQ(NameOf(layer, 1, &x), "theirs");
    EXPECT_EQ(x, 10.0);
    EXPECT_EQ(NameOf(layer, 4), "(none)");
    EXPECT_EQ(NameOf(layer, shapeless), "(none)");
    EXPECT_EQ(NameOf(layer, 2, &x), "two");
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(NameOf(layer, 3), "mine");
    EXPECT_EQ(layer->GetObjectCount(), 5);

    map->GetSelectedObjects().RemoveAll();
    PollUntil(*map, [&] { return NameOf(layer, 2) == "theirs"; });
    EXPECT_EQ(NameOf(layer, 3), "mine");
    std::vector<TableConflict> asked;
    CMapModel::SetConflictChooser([&](CMapLayer*, const std::vector<TableConflict>& conflicts, std::vector<bool>&) {
        asked = conflicts;
        return false;
    });
    EXPECT_FALSE(map->SaveTableLayers());
    CMapModel::SetConflictChooser(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, 3);
    // The table is as that program left it: no column, no trigger of ours.
    EXPECT_EQ(Psql("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute WHERE "
                   "attrelid = 'sites'::regclass AND attnum > 0"),
              columns);
    EXPECT_EQ(Psql("SELECT count(*) FROM pg_trigger WHERE tgrelid = 'sites'::regclass"), "0");
}

// The map's own save moves the table's counters too, and the comparison that
// follows finds the versions it wrote (the server gave them back): only the
// row another program saved after it is read in.
TEST_F(ForeignTableTest, TheMapsOwnSaveIsNeverReadBackOnlyOthersSavesAre)
{
    Psql("DROP TABLE IF EXISTS posts; CREATE TABLE posts (id serial PRIMARY KEY, name text, geom geometry(Point, 0));"
         "INSERT INTO posts (name, geom) VALUES ('one', 'POINT(1 1)'), ('two', 'POINT(2 2)'), ('three', 'POINT(3 3)');");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "posts");
    ASSERT_NE(layer, nullptr);
    SetValue(layer, 1, 0, "mine");
    auto* node = new CMapNode;
    node->SetPosition(4, 4);
    layer->AddObject(node, TRUE);
    CMapObject* third = layer->LoadObject(3, TRUE);
    ASSERT_NE(third, nullptr);
    layer->RemoveObject(third);
    delete third;
    ASSERT_TRUE(map->SaveTableLayers());
    // Once the server counted the save (the map's connection hands its counts in when idle).
    const std::string counted = "SELECT n_tup_ins || ',' || n_tup_upd || ',' || n_tup_del FROM pg_stat_user_tables "
                                "WHERE relname = 'posts'";
    for (int i = 0; i < 3000 && Psql(counted) != "4,1,1"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Psql(counted), "4,1,1");

    Psql("UPDATE posts SET name = 'theirs' WHERE id = 2");
    EXPECT_EQ(PollUntil(*map, [&] { return NameOf(layer, 2) == "theirs"; }), 1);
    EXPECT_EQ(NameOf(layer, 1), "mine");
    EXPECT_EQ(layer->GetObjectCount(), 3);
}

// Versions the map asked for before its own save committed, and took after
// it, are the rows as they were before it: asked for again, so that the
// save's own rows are not read back either.
TEST_F(ForeignTableTest, VersionsAskedForBeforeTheMapsSaveAreAskedForAgain)
{
    Psql("DROP TABLE IF EXISTS marks; CREATE TABLE marks (id serial PRIMARY KEY, name text, geom geometry(Point, 0));"
         "INSERT INTO marks (name, geom) VALUES ('one', 'POINT(1 1)'), ('two', 'POINT(2 2)');");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "marks");
    ASSERT_NE(layer, nullptr);
    const std::string pid = std::to_string(TableOfStore(layer->GetStore())->GetConnection().GetBackendPid());
    Psql("UPDATE marks SET name = 'theirs' WHERE id = 2");
    // Looks until the versions of the chunk that differs were asked for and
    // answered, the answer not taken yet.
    const std::string last = "SELECT state || ':' || (query LIKE '%unnest%') FROM pg_stat_activity WHERE pid = " + pid;
    int read = 0;
    for (int look = 0; look < 3000; ++look) {
        read += map->PollTableLayers();
        std::string state;
        for (int i = 0; i < 3000 && (state = Psql(last)).rfind("idle:", 0) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (state == "idle:true")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(Psql(last), "idle:true");
    ASSERT_EQ(read, 0);
    SetValue(layer, 1, 0, "mine");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(PollUntil(*map, [&] { return NameOf(layer, 2) == "theirs"; }), 1);
    EXPECT_EQ(NameOf(layer, 1), "mine");
}

// A whole-number key the table numbers no new rows for: its rows are the
// objects of their keys' numbers, and a new object's key is the one the user
// gives in the key's field, or the column's default; one left without stops
// the save naming the object, every change kept. No key is made up here (two
// editors would make up the same).
TEST_F(ForeignTableTest, AWholeNumberKeyWithoutSequenceTakesTheKeyGivenOrItsDefault)
{
    Psql("DROP TABLE IF EXISTS plots, stakes; DROP SEQUENCE IF EXISTS stake_numbers;"
         "CREATE TABLE plots (n int PRIMARY KEY, name text, geom geometry(Point, 0));"
         "INSERT INTO plots VALUES (3, 'three', 'POINT(3 3)'), (7, 'seven', 'POINT(7 7)'), (9, 'nine', 'POINT(9 9)');"
         "CREATE SEQUENCE stake_numbers START 500;"
         "CREATE TABLE stakes (n bigint PRIMARY KEY DEFAULT nextval('stake_numbers'), geom geometry(Point, 0));"
         "INSERT INTO stakes VALUES (1, 'POINT(1 1)');");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "plots");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    const int n = FieldOf(layer, "n"), name = FieldOf(layer, "name");
    ASSERT_EQ(layer->GetObjectCount(), 3);
    EXPECT_EQ(IdWhere(layer, n, "7"), 7);
    SetValue(layer, 7, name, "renamed");
    MoveBy(layer, 3, 4, 0, 1);
    Remove(layer, 9);
    const int added = AddNode(layer, 20, 20, {{name, "new"}});
    const std::string before = "3|three|POINT(3 3),7|seven|POINT(7 7),9|nine|POINT(9 9)";
    const std::string rows = "SELECT string_agg(concat_ws('|', n, name, ST_AsText(geom)), ',' ORDER BY n) FROM plots";
    const CString message = RefusedSave(*map);
    EXPECT_NE(message.Find(("object " + std::to_string(added) + " has no value in the field n").c_str()), -1)
        << message.GetString();
    EXPECT_EQ(Psql(rows), before);

    // A key another row holds: the table refuses it, every change kept.
    SetValue(layer, added, n, "3");
    EXPECT_NE(RefusedSave(*map).Find("refused a value"), -1);
    EXPECT_EQ(Psql(rows), before);
    SetValue(layer, added, n, "12");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql(rows), "3|three|POINT(7 3),7|renamed|POINT(7 7),12|new|POINT(20 20)");
    // The new row is written again by its key.
    MoveBy(layer, added, 1, 0, 1);
    SetValue(layer, added, name, "moved");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT concat_ws('|', name, ST_AsText(geom)) FROM plots WHERE n = 12"), "moved|POINT(21 20)");
    EXPECT_EQ(Psql("SELECT count(*) FROM plots"), "3");

    // A key whose column has a default takes it when left empty; the map
    // shows the key the table gave, and writes the row by it after.
    std::unique_ptr<CMapModel> other;
    CMapLayer* stakes = Open(other, "stakes");
    ASSERT_NE(stakes, nullptr);
    ASSERT_FALSE(stakes->IsReadOnly()) << stakes->GetStore().GetReadOnlyReason().GetString();
    const int stake = AddNode(stakes, 5, 5, {});
    ASSERT_TRUE(other->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(n || ' ' || ST_AsText(geom), ',' ORDER BY n) FROM stakes"),
              "1 POINT(1 1),500 POINT(5 5)");
    EXPECT_EQ(NameOf(stakes, stake), "500");
    MoveBy(stakes, stake, 0, -2, 1);
    ASSERT_TRUE(other->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(n || ' ' || ST_AsText(geom), ',' ORDER BY n) FROM stakes"),
              "1 POINT(1 1),500 POINT(5 7)");
}

// Keys of text and uuids: each row an object of the map's own id, its key
// kept beside it and shown in its field. Whatever a key holds (quotes,
// backslashes, an array's or a statement's syntax) it is bound, so that its
// row alone is written; a new uuid key is the column's default, shown once
// the table gave it, and the row is written by it from then on.
TEST_F(ForeignTableTest, TextAndUuidKeysAreKeptBesideTheObjectsAndBoundWhateverTheyHold)
{
    Psql("DROP TABLE IF EXISTS codes; CREATE TABLE codes (code text PRIMARY KEY, name text, geom geometry(Point, 0));"
         "INSERT INTO codes VALUES ('it''s', 'quote', 'POINT(1 1)'), ('a\"b\\c', 'odd', 'POINT(2 2)'), "
         "('x''); DROP TABLE codes; --', 'sql', 'POINT(3 3)'), ('{1,2}', 'array', 'POINT(4 4)'), "
         "('\xc3\xbc', 'umlaut', 'POINT(5 5)'), ('it', 'prefix', 'POINT(6 6)');");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "codes");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    ASSERT_EQ(layer->GetObjectCount(), 6);
    const int code = FieldOf(layer, "code"), name = FieldOf(layer, "name");
    for (const char* key : {"it's", "a\"b\\c", "x'); DROP TABLE codes; --", "\xc3\xbc"}) {
        const int id = IdWhere(layer, code, key);
        ASSERT_NE(id, 0) << key;
        SetValue(layer, id, name, (std::string(key) + "!").c_str());
    }
    Remove(layer, IdWhere(layer, code, "{1,2}"));
    AddNode(layer, 9, 9, {{code, "new \"one\""}, {name, "added"}});
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(code || '=' || name, '|' ORDER BY code COLLATE \"C\") FROM codes"),
              "a\"b\\c=a\"b\\c!|it=prefix|it's=it's!|new \"one\"=added|x'); DROP TABLE codes; --=x'); DROP TABLE "
              "codes; --!|\xc3\xbc=\xc3\xbc!");

    Psql("DROP TABLE IF EXISTS finds; CREATE TABLE finds (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), name text, "
         "geom geometry(Point, 0)); INSERT INTO finds (name, geom) VALUES ('old', 'POINT(1 1)'), ('gone', 'POINT(2 2)');");
    std::unique_ptr<CMapModel> other;
    CMapLayer* finds = Open(other, "finds");
    ASSERT_NE(finds, nullptr);
    ASSERT_FALSE(finds->IsReadOnly()) << finds->GetStore().GetReadOnlyReason().GetString();
    const int key = FieldOf(finds, "id"), label = FieldOf(finds, "name");
    const int fresh = AddNode(finds, 5, 5, {{label, "fresh"}});
    Remove(finds, IdWhere(finds, label, "gone"));
    ASSERT_TRUE(other->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(name, ',' ORDER BY name) FROM finds"), "fresh,old");
    const std::string given = Psql("SELECT id FROM finds WHERE name = 'fresh'");
    CMapObject* shown = finds->LoadObject(fresh, TRUE);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(shown->GetAttributeText(key).GetString()), given);
    MoveBy(finds, fresh, 1, 0, 1);
    ASSERT_TRUE(other->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT ST_AsText(geom) FROM finds WHERE id = '" + given + "'"), "POINT(6 5)");
    EXPECT_EQ(Psql("SELECT count(*) FROM finds"), "2");
}

// A key of several columns is kept as its columns' values, each bound to its
// column (a value holding the separator of the kept text too). Another
// program's saves to such a table appear in an open map, and a row both
// changed is a conflict for the user, as for any table.
TEST_F(ForeignTableTest, SeveralKeyColumnsAreBoundEachAndOthersSavesAreFollowedAndMetAsConflicts)
{
    Psql("DROP TABLE IF EXISTS samples; CREATE TABLE samples (site text, num int, name text, geom geometry(Point, 0), "
         "PRIMARY KEY (site, num)); INSERT INTO samples VALUES ('A', 1, 'a1', 'POINT(1 1)'), ('A', 2, 'a2', 'POINT(2 2)'), "
         "('B:1', 1, 'b1', 'POINT(3 3)'), ('B', 11, 'b11', 'POINT(4 4)'), ('1:B', 1, 'other', 'POINT(5 5)');");
    std::unique_ptr<CMapModel> mapA, mapB;
    CMapLayer* a = Open(mapA, "samples");
    CMapLayer* b = Open(mapB, "samples");
    ASSERT_TRUE(a && b);
    ASSERT_FALSE(a->IsReadOnly()) << a->GetStore().GetReadOnlyReason().GetString();
    const int site = FieldOf(a, "site"), num = FieldOf(a, "num"), name = FieldOf(a, "name");
    SetValue(a, IdWhere(a, name, "a2"), name, "a2 renamed");
    SetValue(a, IdWhere(a, name, "b1"), name, "b1 renamed");
    Remove(a, IdWhere(a, name, "b11"));
    AddNode(a, 7, 7, {{site, "C"}, {num, "5"}, {name, "c5"}});
    ASSERT_TRUE(mapA->SaveTableLayers());
    const std::string rows = "SELECT string_agg(site || '/' || num || '=' || name, ',' ORDER BY site, num) FROM samples";
    EXPECT_EQ(Psql(rows), "1:B/1=other,A/1=a1,A/2=a2 renamed,B:1/1=b1 renamed,C/5=c5");

    // B follows A's save, and another program's.
    Psql("UPDATE samples SET name = 'by hand' WHERE site = '1:B' AND num = 1");
    PollUntil(*mapB, [&] {
        return IdWhere(b, name, "a2 renamed") && IdWhere(b, name, "c5") && !IdWhere(b, name, "b11") &&
               IdWhere(b, name, "by hand");
    });
    EXPECT_EQ(b->GetObjectCount(), 5);
    const int c5 = IdWhere(b, name, "c5");
    ASSERT_NE(c5, 0);
    EXPECT_EQ(b->LoadObject(c5, TRUE)->GetAttributeText(site), "C");

    // Both change the row A/1: B's save meets A's as a conflict.
    const int a1 = IdWhere(b, name, "a1");
    SetValue(a, IdWhere(a, name, "a1"), name, "from A");
    ASSERT_TRUE(mapA->SaveTableLayers());
    SetValue(b, a1, name, "from B");
    std::vector<TableConflict> asked;
    CMapModel::SetConflictChooser([&](CMapLayer*, const std::vector<TableConflict>& conflicts, std::vector<bool>& mine) {
        asked = conflicts;
        mine.assign(conflicts.size(), true);
        return true;
    });
    EXPECT_TRUE(mapB->SaveTableLayers());
    CMapModel::SetConflictChooser(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, a1);
    EXPECT_EQ(Psql("SELECT name FROM samples WHERE site = 'A' AND num = 1"), "from B");
}

// Without a primary key, a unique index of columns that are never empty
// tells the rows apart as well: the table is edited by it.
TEST_F(ForeignTableTest, AUniqueIndexOfColumnsNeverEmptyServesAsTheKey)
{
    Psql("DROP TABLE IF EXISTS trees; CREATE TABLE trees (tag text NOT NULL, plot int NOT NULL, name text, "
         "geom geometry(Point, 0)); CREATE UNIQUE INDEX ON trees (plot, tag); CREATE INDEX ON trees (name);"
         "INSERT INTO trees VALUES ('oak', 1, 'old', 'POINT(1 1)'), ('oak', 2, 'young', 'POINT(2 2)'), "
         "('elm', 1, 'gone', 'POINT(3 3)');");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "trees");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    const int tag = FieldOf(layer, "tag"), plot = FieldOf(layer, "plot"), name = FieldOf(layer, "name");
    SetValue(layer, IdWhere(layer, name, "young"), name, "grown");
    Remove(layer, IdWhere(layer, name, "gone"));
    AddNode(layer, 4, 4, {{tag, "ash"}, {plot, "2"}, {name, "new"}});
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(tag || '/' || plot || '=' || name, ',' ORDER BY plot, tag) FROM trees"),
              "oak/1=old,ash/2=new,oak/2=grown");
    // A key changed in the map: the row is found by the key read, and by the new one after.
    const int oak = IdWhere(layer, name, "old");
    SetValue(layer, oak, tag, "birch");
    ASSERT_TRUE(map->SaveTableLayers());
    MoveBy(layer, oak, 1, 0, 1);
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(tag || '/' || plot || ' ' || ST_AsText(geom), ',' ORDER BY plot, tag) FROM trees"),
              "birch/1 POINT(2 1),ash/2 POINT(4 4),oak/2 POINT(2 2)");
}

// Keys spread wide (chunks of key values would hold a row each) are compared
// by chunks of the keys held: others' updates, inserts and deletes appear
// all the same, those between the keys held and beyond them.
TEST_F(ForeignTableTest, OthersSavesToATableOfKeysSpreadWideAppear)
{
    Psql("DROP TABLE IF EXISTS wide; CREATE TABLE wide (id bigint GENERATED BY DEFAULT AS IDENTITY (INCREMENT BY "
         "1000000) PRIMARY KEY, name text, geom geometry(Point, 0));"
         "INSERT INTO wide (name, geom) SELECT 'n' || i, ST_MakePoint(i, i) FROM generate_series(1, 2100) i;");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "wide");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetObjectCount(), 2100);
    Psql("UPDATE wide SET name = 'theirs' WHERE id = 1000001; DELETE FROM wide WHERE id = 2000000001;"
         "INSERT INTO wide (id, name, geom) VALUES (1500000, 'between', 'POINT(0 0)'), "
         "(2100000002, 'beyond', 'POINT(0 0)')");
    PollUntil(*map, [&] {
        return NameOf(layer, 1000001) == "theirs" && NameOf(layer, 1500000) == "between" &&
               NameOf(layer, 2100000002) == "beyond" && NameOf(layer, 2000000001) == "(none)";
    });
    EXPECT_EQ(layer->GetObjectCount(), 2101);
    EXPECT_EQ(NameOf(layer, 1), "n1");
}

// Keys of text (of a language's collation, or of C, whose index orders
// them as their bytes), of varchar and uuids, across several chunks of the
// comparisons: others' updates, deletes and inserts (before the first key
// held and after the last) appear all the same, whatever case or letters
// the keys hold.
TEST_F(ForeignTableTest, OthersSavesAppearInTablesOfManyKeysOfEachKind)
{
    struct Case {
        const char* column;
        const char* key;     // of i
        const char* first;   // keys before and after every other
        const char* last;
    };
    const Case cases[] = {
        {"text COLLATE \"en-US-x-icu\"",
         "CASE i % 3 WHEN 0 THEN 'K' || i WHEN 1 THEN 'k' || i ELSE '\xc3\xa4' || i END", "'!'", "'\xf0\x9f\x8c\xb2'"},
        {"text", "CASE i % 3 WHEN 0 THEN 'K' || i WHEN 1 THEN 'k' || i ELSE '\xc3\xa4' || i END", "''",
         "'\xf0\x9f\x8c\xb2'"},
        {"varchar(40) COLLATE \"C\"", "md5(i::text)", "'0'", "'g'"},
        {"uuid", "md5(i::text)::uuid", "'00000000-0000-0000-0000-000000000000'",
         "'ffffffff-ffff-ffff-ffff-ffffffffffff'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.column);
        Psql(std::string("DROP TABLE IF EXISTS manykeys; CREATE TABLE manykeys (key ") + k.column +
             " PRIMARY KEY, name text, geom geometry(Point, 0)); INSERT INTO manykeys SELECT " + k.key +
             ", 'n' || i, ST_MakePoint(i, i) FROM generate_series(1, 3500) i;");
        std::unique_ptr<CMapModel> map;
        CMapLayer* layer = Open(map, "manykeys");
        ASSERT_NE(layer, nullptr);
        ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
        ASSERT_EQ(layer->GetObjectCount(), 3500);
        const int name = FieldOf(layer, "name");
        Psql(std::string("UPDATE manykeys SET name = 'theirs' WHERE name IN ('n1', 'n1800', 'n3500');"
                         "DELETE FROM manykeys WHERE name IN ('n2', 'n2900');"
                         "INSERT INTO manykeys VALUES (") +
             k.first + ", 'first', 'POINT(0 0)'), (" + k.last + ", 'last', 'POINT(0 0)')");
        // The ids of the map's objects go beyond 100 here: each looked up by its name.
        const auto find = [&](const std::string& text) {
            for (int id = 1; id <= 3600; ++id) {
                CMapObject* node = layer->LoadObject(id, TRUE);   // a node: the layer's
                if (node && node->GetAttributeText(name) == CString(text.c_str()))
                    return id;
            }
            return 0;
        };
        PollUntil(*map, [&] { return layer->GetObjectCount() == 3500 && find("first") && find("last"); });
        int theirs = 0;
        for (int id = 1; id <= 3600; ++id) {
            CMapObject* node = layer->LoadObject(id, TRUE);
            theirs += node && node->GetAttributeText(name) == "theirs";
        }
        EXPECT_EQ(theirs, 3);
        EXPECT_EQ(find("n2"), 0);
        EXPECT_EQ(find("n2900"), 0);
        EXPECT_NE(find("n1799"), 0);
    }
}

// A bytea key is held as its text (\x and hex digits), which orders as its
// bytes: its rows are written by it, a new row's key is the one given, and
// others' saves appear, whatever bytes the keys hold (none, zero bytes,
// bytes over 0x7f).
TEST_F(ForeignTableTest, ATableKeyedByByteaIsEditedAndFollowed)
{
    Psql("DROP TABLE IF EXISTS bykey; CREATE TABLE bykey (b bytea PRIMARY KEY, name text, geom geometry(Point, 0));"
         "INSERT INTO bykey VALUES ('\\x', 'empty', 'POINT(1 1)'), ('\\x00', 'zero', 'POINT(2 2)'), "
         "('\\x0000', 'zeros', 'POINT(3 3)'), ('\\x00ff', 'low high', 'POINT(4 4)'), ('\\xff', 'high', 'POINT(5 5)'), "
         "('\\x7f80', 'edge', 'POINT(6 6)'), (decode(repeat('ab', 200), 'hex'), 'long', 'POINT(7 7)');");
    // A server whose sessions write bytea otherwise: the map's own write it as hex all the same.
    const auto output = [](const char* form) {
        Psql(std::string("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET bytea_output = ") + form +
             "', current_database()); END $$");
    };
    output("escape");
    struct Reset {
        std::function<void()> reset;
        ~Reset() { reset(); }
    } reset{[&output] { output("hex"); }};
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "bykey");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    const int key = FieldOf(layer, "b"), name = FieldOf(layer, "name");
    const int lowHigh = IdWhere(layer, key, "\\x00ff");
    ASSERT_NE(lowHigh, 0);
    EXPECT_EQ(layer->LoadObject(lowHigh, TRUE)->GetAttributeText(name), "low high");
    SetValue(layer, lowHigh, name, "renamed");
    SetValue(layer, IdWhere(layer, key, "\\x"), name, "still empty");
    // A key longer than a field's width, kept whole.
    SetValue(layer, IdWhere(layer, name, "long"), name, "long kept");
    MoveBy(layer, IdWhere(layer, key, "\\x00"), 1, 0, 1);
    Remove(layer, IdWhere(layer, key, "\\xff"));
    AddNode(layer, 9, 9, {{key, "\\x00fe00"}, {name, "added"}});
    ASSERT_TRUE(map->SaveTableLayers());
    const std::string rows = "SELECT string_agg(encode(b, 'hex') || '=' || name || ' ' || ST_AsText(geom), ',' ORDER BY b) "
                             "FROM bykey";
    std::string longKey;
    for (int i = 0; i < 200; ++i)
        longKey += "ab";
    EXPECT_EQ(Psql(rows), "=still empty POINT(1 1),00=zero POINT(3 2),0000=zeros POINT(3 3),00fe00=added POINT(9 9),"
                          "00ff=renamed POINT(4 4),7f80=edge POINT(6 6)," + longKey + "=long kept POINT(7 7)");

    // Another program's saves, among keys of zero bytes and beyond 0x7f.
    Psql("UPDATE bykey SET name = 'theirs' WHERE b = '\\x0000'; DELETE FROM bykey WHERE b = '\\x7f80';"
         "INSERT INTO bykey VALUES ('\\x80', 'new', 'POINT(7 7)'), ('\\x0000ff', 'between', 'POINT(8 8)')");
    PollUntil(*map, [&] {
        return IdWhere(layer, name, "theirs") && IdWhere(layer, key, "\\x80") && IdWhere(layer, key, "\\x0000ff") &&
               !IdWhere(layer, key, "\\x7f80");
    });
    EXPECT_EQ(layer->GetObjectCount(), 8);
    EXPECT_EQ(IdWhere(layer, key, "\\x0000"), IdWhere(layer, name, "theirs"));
    // The row added here is written by its key.
    const int added = IdWhere(layer, key, "\\x00fe00");
    ASSERT_NE(added, 0);
    SetValue(layer, added, name, "added again");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT name FROM bykey WHERE b = '\\x00fe00'"), "added again");
    EXPECT_EQ(Psql("SELECT count(*) FROM bykey"), "8");
}
