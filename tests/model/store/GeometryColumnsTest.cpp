// Tables of several geometry columns (made here with psql as another program
// would): each column listed and opened as a layer of its own, a save of
// one never writing the others, two layers of one table saving one row in
// one transaction without undoing each other, and rows that the other
// columns ask for (a shape they must hold, a shape a deleted object leaves).
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/model/polygons/PointListTestSupport.h"
#include "tests/model/store/PgSocketSettings.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyline.h"
#include "model/store/PgConnection.h"
#include "model/store/PgLayerStore.h"
#include "model/store/PgTableStore.h"
#include "platform/testing/ModalRecorder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two geometry columns and two attributes; row 3 has no area, row 4 no centre line.
const char* const kRoads =
    "DROP TABLE IF EXISTS roads; CREATE TABLE roads (gid serial PRIMARY KEY, name text, surface text, "
    "centerline geometry(LineString, 0), area geometry(Polygon, 0));"
    "INSERT INTO roads (name, surface, centerline, area) VALUES "
    "('one', 'tar', 'LINESTRING(0 0, 10 0)', 'POLYGON((0 -1, 10 -1, 10 1, 0 1, 0 -1))'), "
    "('two', 'sand', 'LINESTRING(0 5, 10 5)', 'POLYGON((0 4, 10 4, 10 6, 0 6, 0 4))'), "
    "('three', NULL, 'LINESTRING(0 9, 10 9)', NULL), "
    "('four', NULL, NULL, 'POLYGON((20 20, 30 20, 30 30, 20 20))');";

class GeometryColumnsTest : public ::testing::Test {
protected:
    void SetUp() override { CThrowawayPgCluster::ForTests(); }

    static std::string Psql(const std::string& sql) { return CThrowawayPgCluster::ForTests().Psql(sql); }

    static std::shared_ptr<CPgConnection> Connect()
    {
        return std::shared_ptr<CPgConnection>(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    }

    // `column` of `table` opened as a layer of `map` on `connection`.
    static CMapLayer* Open(CMapModel& map, const std::shared_ptr<CPgConnection>& connection, const CString& table,
                           const CString& column, CString* error = nullptr)
    {
        CString failed, notes;
        CMapLayer* layer = map.OpenTableLayer(connection, "public", table, nullptr, failed, notes, nullptr, column);
        if (error)
            *error = failed;
        else
            EXPECT_NE(layer, nullptr) << failed.GetString();
        return layer;
    }

    // Runs `change` on object `id` of `layer` and keeps it.
    template <class Change>
    static void Edit(CMapLayer* layer, int id, Change change)
    {
        CMapObject* object = layer->LoadObject(id, TRUE);
        ASSERT_NE(object, nullptr) << id;
        std::unique_ptr<CMapObject> owned(CMapLayer::IsPointObjectType(object->GetType()) ? nullptr : object);
        change(*object);
        object->SaveChanges();
    }

    static void SetValue(CMapLayer* layer, int id, int field, const char* text)
    {
        Edit(layer, id, [&](CMapObject& o) { ASSERT_TRUE(o.SetAttributeText(field, text)) << text; });
    }

    static void Shift(CMapLayer* layer, int id, int dx)
    {
        Edit(layer, id, [dx](CMapObject& o) {
            double zoom = 1;
            o.MoveBy(dx, 0, &zoom);
        });
    }

    static CString ValueOf(CMapLayer* layer, int id, int field)
    {
        CMapObject* object = layer->LoadObject(id, TRUE);
        if (!object)
            return "(none)";
        std::unique_ptr<CMapObject> owned(CMapLayer::IsPointObjectType(object->GetType()) ? nullptr : object);
        return object->GetAttributeText(field);
    }

    static int FieldOf(CMapLayer* layer, const char* name)
    {
        for (int i = 0; i < layer->GetFieldCount(); ++i)
            if (layer->GetField(i).GetName() == name)
                return i;
        ADD_FAILURE() << "no field " << name;
        return 0;
    }

    template <class Done>
    static void PollUntil(CMapModel& map, Done done)
    {
        for (int look = 0; look < 3000 && !done(); ++look) {
            map.PollTableLayers();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(done());
    }

    ModalRecorder m_Boxes;
};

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
} // namespace

// Listed once by its first column, a table opened that column whichever
// line was meant: each column is a line, and the line's column the layer.
TEST_F(GeometryColumnsTest, EachGeometryColumnIsListedAndOpenedAsALayerOfItsOwn)
{
    Psql(kRoads);
    const auto connection = Connect();
    std::vector<CString> columns;
    for (const GeometryTableInfo& t : ListGeometryTables(*connection))
        if (t.table == "roads")
            columns.push_back(t.column + " " + t.kind);
    EXPECT_EQ(columns, (std::vector<CString>{"area POLYGON", "centerline LINESTRING"}));

    CMapModel map;
    CMapLayer* lines = Open(map, connection, "roads", "centerline");
    CMapLayer* areas = Open(map, connection, "roads", "area");
    ASSERT_TRUE(lines && areas);
    // Named as layers are, without spaces.
    EXPECT_EQ(lines->GetName(), "roads_(centerline)");
    EXPECT_EQ(areas->GetName(), "roads_(area)");
    // Each shows the rows its column holds a shape of; neither column is a field.
    EXPECT_EQ(lines->GetObjectCount(), 3);
    EXPECT_EQ(areas->GetObjectCount(), 3);
    EXPECT_EQ(ValueOf(lines, 3, 0), "three");
    EXPECT_EQ(ValueOf(areas, 3, 0), "(none)");
    EXPECT_EQ(ValueOf(lines, 4, 0), "(none)");
    for (CMapLayer* layer : {lines, areas}) {
        ASSERT_EQ(layer->GetFieldCount(), 2);
        EXPECT_EQ(layer->GetField(0).GetName(), "name");
        EXPECT_EQ(layer->GetField(1).GetName(), "surface");
    }
    EXPECT_EQ(TableOfStore(lines->GetStore())->GetGeometryColumnName(), "centerline");

    // No column named: the first by name, as before; a column gone is said.
    CMapModel older;
    CMapLayer* first = Open(older, connection, "roads", CString());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TableOfStore(first->GetStore())->GetGeometryColumnName(), "area");
    CString error;
    EXPECT_EQ(Open(older, connection, "roads", "axis", &error), nullptr);
    EXPECT_NE(error.Find("no geometry column axis"), -1) << error.GetString();
    // Copied into a layer file, the column chosen is the one copied.
    testsupport::TempFolder folder("geometrycolumns");
    const CString copy = folder.File("areas.klz");
    CString notes;
    ASSERT_TRUE(older.ImportTableToFile(connection, "public", "roads", copy, nullptr, error, &notes, "centerline"))
        << error.GetString();
    EXPECT_NE(notes.Find("id 4: no geometry"), -1) << notes.GetString();
    ASSERT_TRUE(older.OpenLayer(copy, nullptr));
    EXPECT_EQ(older.GetLastLayer()->GetObjectCount(), 3);
    EXPECT_EQ(ValueOf(older.GetLastLayer(), 3, 0), "three");
    // A table of one column keeps its plain name.
    Psql("DROP TABLE IF EXISTS wells; CREATE TABLE wells (id serial PRIMARY KEY, geom geometry(Point, 0));");
    CMapLayer* wells = Open(older, connection, "wells", CString());
    ASSERT_NE(wells, nullptr);
    EXPECT_EQ(wells->GetName(), "wells");

    // This program's table given another geometry column by hand: its
    // objects stay those of its own column, the other is no layer of it.
    Psql("DROP TABLE IF EXISTS own_sites");
    ASSERT_NE(older.NewTableLayer(connection, "public", "own_sites", error), nullptr) << error.GetString();
    Psql("ALTER TABLE own_sites ADD COLUMN a_extra geometry(Point, 0)");
    CMapLayer* own = Open(older, connection, "own_sites", CString());
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(TableOfStore(own->GetStore())->IsOwnLayout());
    EXPECT_EQ(TableOfStore(own->GetStore())->GetGeometryColumnName(), "geom");
    EXPECT_EQ(Open(older, connection, "own_sites", "a_extra", &error), nullptr);
    EXPECT_NE(error.Find("layer of this program"), -1) << error.GetString();
}

// A layer's save writes its column and the values changed, nothing of the
// other column: a row changed keeps the other shape bit for bit, a new row
// leaves it NULL, and a deleted object whose row holds another shape
// leaves that shape in its row.
TEST_F(GeometryColumnsTest, ALayerWritesOnlyItsOwnColumn)
{
    Psql(kRoads);
    const std::string areasBefore = Psql("SELECT string_agg(gid || ':' || coalesce(md5(ST_AsEWKB(area)), 'NULL'), ',' "
                                         "ORDER BY gid) FROM roads");
    CMapModel map;
    CMapLayer* lines = Open(map, Connect(), "roads", "centerline");
    ASSERT_NE(lines, nullptr);
    ASSERT_FALSE(lines->IsReadOnly()) << lines->GetStore().GetReadOnlyReason().GetString();
    Shift(lines, 1, 3);
    SetValue(lines, 2, FieldOf(lines, "name"), "two renamed");
    // Row 2 holds an area: only its centre line goes. Row 3 holds none: it goes.
    for (int id : {2, 3}) {
        CMapObject* object = lines->LoadObject(id, TRUE);
        ASSERT_NE(object, nullptr);
        lines->RemoveObject(object);
        delete object;
    }
    ASSERT_TRUE(map.SaveTableLayers());

    EXPECT_EQ(Psql("SELECT string_agg(gid || ':' || coalesce(md5(ST_AsEWKB(area)), 'NULL'), ',' ORDER BY gid) "
                   "FROM roads"),
              areasBefore.substr(0, areasBefore.find(",3:")) + areasBefore.substr(areasBefore.find(",4:")));
    EXPECT_EQ(Psql("SELECT string_agg(concat_ws('|', gid, name, surface, coalesce(ST_AsText(centerline), 'NULL')), "
                   "',' ORDER BY gid) FROM roads"),
              "1|one|tar|LINESTRING(3 0,13 0),2|two|sand|NULL,4|four|NULL");
    // A peer reads both columns of the row as the map left them.
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    const std::string ogr = Output("ogrinfo -ro -q -al -where 'gid = 1' 'PG:host=" + cluster.Folder() +
                                   " port=" + std::to_string(cluster.Port()) + " dbname=" +
                                   CThrowawayPgCluster::kTestDatabase + " user=" + CThrowawayPgCluster::kSuperuser +
                                   "' roads");
    EXPECT_NE(ogr.find("LINESTRING (3 0,13 0)"), std::string::npos) << ogr;
    EXPECT_NE(ogr.find("POLYGON ((0 -1,10 -1,10 1,0 1,0 -1))"), std::string::npos) << ogr;

    // A new line: its row's area is left to the column's default (none).
    auto* line = new CMapPolyline;
    FillPoints(*line, {{1, 1}, {2, 2}});
    lines->AddObject(line, TRUE);
    const int fresh = line->GetMapeID();
    delete line;   // a line added is the caller's
    ASSERT_TRUE(map.SaveTableLayers());
    EXPECT_EQ(Psql("SELECT concat_ws('|', ST_AsText(centerline), area IS NULL) FROM roads WHERE gid = " +
                   std::to_string(fresh)),
              "LINESTRING(1 1,2 2)|t");

    // A row of values written anew whole (as a replaced object's is) gives
    // every value, an emptied one too.
    CSQLiteDatabase* file = lines->GetDatabase();
    ASSERT_NE(file, nullptr);
    file->ExecuteChecked("delete from _MapMetaData where mapeID = 1;");
    file->ExecuteChecked("insert into _MapMetaData(mapeID, surface) values (1, 'paved');");
    ASSERT_TRUE(map.SaveTableLayers());
    EXPECT_EQ(Psql("SELECT concat_ws('|', coalesce(name, 'NULL'), surface) FROM roads WHERE gid = 1"), "NULL|paved");
}

// Both layers of one table on the map's one connection, a row changed in
// each: one transaction writes both shapes and both values, neither
// layer's copy of the other's value written back over it, and both show
// the row as saved. The table's changes by others reach both, and a row
// another editor changed is a conflict as in a table of one column.
TEST_F(GeometryColumnsTest, TwoLayersOfOneTableSaveOneRowTogether)
{
    Psql(kRoads);
    const auto connection = Connect();
    CMapModel map;
    CMapLayer* lines = Open(map, connection, "roads", "centerline");
    CMapLayer* areas = Open(map, connection, "roads", "area");
    ASSERT_TRUE(lines && areas);
    const int name = FieldOf(lines, "name"), surface = FieldOf(lines, "surface");
    Shift(lines, 1, 2);
    SetValue(lines, 1, name, "north road");
    Shift(areas, 1, 5);
    SetValue(areas, 1, surface, "gravel");
    // Each layer in turn first: the one saved second holds the other's value unchanged.
    SetValue(areas, 2, name, "from areas");
    SetValue(lines, 2, surface, "from lines");
    ASSERT_TRUE(map.SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes()[0].text.GetString());

    EXPECT_EQ(Psql("SELECT string_agg(concat_ws('|', name, surface, ST_AsText(centerline), ST_AsText(area)), ',' "
                   "ORDER BY gid) FROM roads WHERE gid < 3"),
              "north road|gravel|LINESTRING(2 0,12 0)|POLYGON((5 -1,15 -1,15 1,5 1,5 -1)),"
              "from areas|from lines|LINESTRING(0 5,10 5)|POLYGON((0 4,10 4,10 6,0 6,0 4))");
    // Both layers show the row as saved, each value once the other's is read.
    PollUntil(map, [&] {
        return ValueOf(lines, 1, surface) == "gravel" && ValueOf(areas, 1, name) == "north road" &&
               ValueOf(lines, 2, name) == "from areas" && ValueOf(areas, 2, surface) == "from lines";
    });
    EXPECT_FALSE(lines->HasUnsavedChanges());
    EXPECT_FALSE(areas->HasUnsavedChanges());
    // Nothing left to save: a second save writes nothing.
    const std::string versions = Psql("SELECT string_agg(xmin::text, ',' ORDER BY gid) FROM roads");
    ASSERT_TRUE(map.SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(xmin::text, ',' ORDER BY gid) FROM roads"), versions);

    // Each layer saved alone (as closing the map asks of each): the second
    // meets the first's save of the row as its map's own, no conflict.
    SetValue(lines, 2, name, "lines alone");
    SetValue(areas, 2, surface, "areas alone");
    CMapModel::SetConflictChooser([](CMapLayer*, const std::vector<TableConflict>&, std::vector<bool>&) {
        ADD_FAILURE() << "a conflict with the map's own save";
        return false;
    });
    for (CMapLayer* layer : {lines, areas}) {
        const std::vector<CMapLayer*> one{layer};
        ASSERT_TRUE(map.SaveTableLayers(&one));
    }
    CMapModel::SetConflictChooser(nullptr);
    EXPECT_EQ(Psql("SELECT concat_ws('|', name, surface) FROM roads WHERE gid = 2"), "lines alone|areas alone");
    PollUntil(map, [&] {
        return ValueOf(lines, 2, surface) == "areas alone" && ValueOf(areas, 2, name) == "lines alone";
    });

    // Another editor's save is followed in both.
    Psql("UPDATE roads SET name = 'theirs' WHERE gid = 2");
    PollUntil(map, [&] { return ValueOf(lines, 2, name) == "theirs" && ValueOf(areas, 2, name) == "theirs"; });

    // And a change of theirs not yet read is met as a conflict, whichever layer saves it.
    Psql("UPDATE roads SET surface = 'by hand' WHERE gid = 1");
    SetValue(areas, 1, name, "mine");
    std::vector<TableConflict> asked;
    CMapModel::SetConflictChooser([&](CMapLayer*, const std::vector<TableConflict>& conflicts, std::vector<bool>&) {
        asked = conflicts;
        return false;
    });
    EXPECT_FALSE(map.SaveTableLayers());
    CMapModel::SetConflictChooser(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, 1);
    EXPECT_EQ(Psql("SELECT concat_ws('|', name, surface) FROM roads WHERE gid = 1"), "north road|by hand");
}

// Another geometry column that must hold a shape (NOT NULL, no default)
// would refuse every row this layer adds: the add is refused at once,
// saying why, and nothing is written.
TEST_F(GeometryColumnsTest, AddingIsRefusedWhereAnotherColumnMustHoldAShape)
{
    Psql("DROP TABLE IF EXISTS sites; CREATE TABLE sites (id serial PRIMARY KEY, name text, "
         "spot geometry(Point, 0), outline geometry(Polygon, 0) NOT NULL);"
         "INSERT INTO sites (name, spot, outline) VALUES ('a', 'POINT(1 1)', 'POLYGON((0 0, 2 0, 2 2, 0 0))');");
    CMapModel map;
    CMapLayer* spots = Open(map, Connect(), "sites", "spot");
    ASSERT_NE(spots, nullptr);
    auto* node = new CMapNode;
    node->SetPosition(5, 5);
    try {
        spots->AddObject(node, TRUE);
        ADD_FAILURE() << "a new spot was taken";
    } catch (const CSQLiteException& e) {
        delete node;
        EXPECT_NE(e.GetMessage().Find("geometry column outline"), -1) << e.GetMessage().GetString();
    }
    EXPECT_EQ(spots->GetObjectCount(), 1);
    // A row that came into the working file by other means is refused at the save, nothing written.
    CSQLiteDatabase* file = spots->GetDatabase();
    ASSERT_NE(file, nullptr);
    file->ExecuteChecked("insert into _MapGeoData select 99, mapeLabelProp, mapeLabelText, mapeProperty, "
                         "mapeBoundary, mapeGeoData, mapeObjectType, mapeAttribute, mapeSelHandle from _MapGeoData "
                         "where mapeID = 1;");
    file->ExecuteChecked("insert into _MapMetaData(mapeID) values (99);");
    m_Boxes.Clear();
    EXPECT_FALSE(map.SaveTableLayers());
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
    EXPECT_NE(m_Boxes.Boxes()[0].text.Find("geometry column outline"), -1) << m_Boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(Psql("SELECT count(*) FROM sites"), "1");
    file->ExecuteChecked("delete from _MapGeoData where mapeID = 99;");
    file->ExecuteChecked("delete from _MapMetaData where mapeID = 99;");
    // The rows it has are edited and saved as in any table.
    SetValue(spots, 1, 0, "b");
    ASSERT_TRUE(map.SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(concat_ws('|', name, ST_AsText(outline)), ',') FROM sites"),
              "b|POLYGON((0 0,2 0,2 2,0 0))");
}
