// Layers kept in a table of a real PostgreSQL server with PostGIS (a cluster
// made for this program in a temporary folder): connecting and its failures,
// a layer copied into a table and opened again with every row as it was, the
// shape PostGIS keeps of each kind, saves that check each row's version and
// put conflicts to the user, rows of other editors read without reopening,
// read-only roles, hostile names, tables other programs made, and a server
// that goes away between two saves.
#include "tests/model/layers/LayerFileMaps.h"
#include "tests/model/polygons/PointListTestSupport.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/model/store/PgSocketSettings.h"
#include "tests/model/store/HeldServer.h"
#include "tests/support/TempFolder.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/objects/MapArc.h"
#include "model/objects/MapLine.h"
#include "model/objects/MapNode.h"
#include "model/objects/MapRectangle.h"
#include "model/objects/MapSpline.h"
#include "model/objects/MapText.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "model/store/PgConnection.h"
#include "model/store/PgGeometry.h"
#include "model/store/PgLayerStore.h"
#include "model/store/PgTableStore.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/testing/RefusingPort.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::shared_ptr<CPgConnection> Connect(const PgConnectionSettings& settings = PgSocketSettings(),
                                       const CString& password = CString())
{
    return std::shared_ptr<CPgConnection>(CPgConnection::Connect(settings, password, 10, nullptr));
}

const std::vector<CMapField> kFields = {CMapField("Name", FIELD_TYPE_STRING, 40), CMapField("Count", FIELD_TYPE_INTEGER, 10),
                                        CMapField("Ratio", FIELD_TYPE_DOUBLE, 12), CMapField("Done", FIELD_TYPE_BOOL, 1),
                                        CMapField("Seen", FIELD_TYPE_DATE, 10)};

CMapPolygon* Ring(std::initializer_list<XY> points)
{
    auto* ring = new CMapPolygon;
    FillPoints(*ring, points);
    return ring;
}

// Objects of every kind a layer keeps in rows, with values, a label and an own style.
void FillLayer(CMapLayer& layer)
{
    std::vector<std::unique_ptr<CMapObject>> objects;
    auto node = std::make_unique<CMapNode>();
    node->SetPosition(500000.123456789012, 5400000.987654321098);
    objects.push_back(std::move(node));
    auto line = std::make_unique<CMapLine>();
    line->SetPoints(CDoublePoint(10, 10), CDoublePoint(20.5, 30.25));
    objects.push_back(std::move(line));
    auto rect = std::make_unique<CMapRectangle>();
    rect->SetBoundary(CDoubleRect(0.0, 0.0, 10.0, 5.0));
    objects.push_back(std::move(rect));
    auto ellipse = std::make_unique<CMapRectangle>(MAP_OBJECT_ELLIPSE);
    ellipse->SetBoundary(CDoubleRect(100.0, 100.0, 300.0, 200.0));
    objects.push_back(std::move(ellipse));
    auto arc = std::make_unique<CMapArc>(MAP_OBJECT_PIE);
    CArcGeometry g;
    g.start = CFloatPoint(20, 50);
    g.end = CFloatPoint(15, 95);
    g.ellipse = CDoubleRect(10.0, 5.0, 20.0, 95.0);
    arc->SetGeometry(g);
    objects.push_back(std::move(arc));
    auto spline = std::make_unique<CMapSpline>();
    spline->SetControlPoints({CFloatPoint(10, 10), CFloatPoint(20, 30), CFloatPoint(15, 95)});
    objects.push_back(std::move(spline));
    auto polyline = std::make_unique<CMapPolyline>();
    FillPoints(*polyline, {{10, 10}, {20, 10}, {20, 95}});
    objects.push_back(std::move(polyline));
    auto holes = std::make_unique<CMapAdvPolygon>();
    FillPoints(*holes, {{0, 0}, {40, 0}, {40, 60}, {0, 60}});
    holes->AddInnerRing(Ring({{10, 10}, {20, 10}, {20, 20}}));
    holes->AddInnerRing(Ring({{25, 25}, {30, 25}, {30, 35}}));
    objects.push_back(std::move(holes));
    auto parts = std::make_unique<CMapPolyPolygon>();
    parts->AddPart(Ring({{0, 0}, {10, 0}, {10, 10}}));
    parts->AddPart(Ring({{20, 20}, {30, 20}, {30, 40}}));
    objects.push_back(std::move(parts));
    auto text = std::make_unique<CMapText>();
    text->PlaceAt(CDoubleRect(7.0, 8.0, 7.0, 8.0), 1.0);
    text->SetText("O'Neil \"quoted\"");
    objects.push_back(std::move(text));

    int i = 0;
    for (std::unique_ptr<CMapObject>& object : objects) {
        CMapObject* o = object.get();
        if (i == 1)
            o->GetLabel()->SetText("label of the line");
        if (i == 6) {
            o->SetUseLayerStyle(FALSE);
            o->GetOwnStyle()->SetPenColor(RGB(1, 2, 3));
        }
        layer.AddObject(o, TRUE);
        o->SetAttributeText(0, i == 0 ? CString("it's \"first\"") : CString());   // an empty value is NULL
        o->SetAttributeText(1, i % 2 ? CString("42") : CString("-7"));
        o->SetAttributeText(2, i == 3 ? CString() : CString("0.1"));
        o->SetAttributeText(3, i % 3 ? CString("T") : CString("F"));
        o->SetAttributeText(4, i == 2 ? CString() : CString(i % 2 ? "2024-02-29" : "0001-01-01"));
        o->SaveChanges();
        // Layers keep nodes and texts; the others are the caller's.
        if (!CMapLayer::IsPointObjectType(o->GetType()))
            object.reset();
        else
            object.release();
        ++i;
    }
}

// Every column of every row of both tables, as text (BLOBs in hex).
std::vector<std::string> Rows(CSQLiteDatabase& db)
{
    std::vector<std::string> rows;
    for (const char* sql : {"select *, typeof(mapeLabelText) from _MapGeoData order by mapeID;",
                            "select * from _MapMetaData order by mapeID;"}) {
        CSQLiteStatement stmt;
        db.Prepare(sql, stmt);
        while (!stmt.IsEmpty() && stmt.Step() == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < stmt.ColumnCount(); ++c) {
                if (stmt.ColumnType(c) == SQLITE_BLOB) {
                    const unsigned char* p = static_cast<const unsigned char*>(stmt.ColumnBlob(c));
                    char hex[3];
                    for (int k = 0; k < stmt.ColumnBytes(c); ++k) {
                        std::snprintf(hex, sizeof hex, "%02x", p[k]);
                        row += hex;
                    }
                } else {
                    row += stmt.ColumnType(c) == SQLITE_NULL ? std::string("NULL") : std::string(stmt.ColumnTextView(c));
                }
                row += "|";
            }
            rows.push_back(row);
        }
    }
    return rows;
}

class TableLayerTest : public ::testing::Test {
protected:
    TableLayerTest() : m_Folder("kvtable") {}

    void SetUp() override
    {
        CThrowawayPgCluster::ForTests();
        path = m_Folder.File("Source.klz");
        ASSERT_TRUE(layerfile::CreateLayerFile(path, "Source", kFields));
        source = layerfile::OpenInNewMap(sourceMap, path, 100, 1.0);
        ASSERT_NE(source, nullptr);
        FillLayer(*source);
    }

    // Copies the source layer into table `table` of the cluster.
    void Export(const CString& table)
    {
        auto connection = Connect();
        CString error;
        ASSERT_TRUE(sourceMap->ExportLayerToTable(source, *connection, "public", table, nullptr, error))
            << error.GetString();
    }

    // A new map with the table opened as its layer, on a connection of its own.
    CMapLayer* OpenTable(std::unique_ptr<CMapModel>& map, const CString& table,
                         std::shared_ptr<CPgConnection> connection = nullptr, CString* notesOut = nullptr)
    {
        map = std::make_unique<CMapModel>();
        CString error, notes;
        CMapLayer* layer = map->OpenTableLayer(connection ? connection : Connect(), "public", table, nullptr, error, notes);
        EXPECT_NE(layer, nullptr) << error.GetString();
        if (notesOut)
            *notesOut = notes;
        return layer;
    }

    static std::string Psql(const std::string& sql) { return CThrowawayPgCluster::ForTests().Psql(sql); }

    // A new map in WGS 84 (or system `epsg`), of one empty layer file.
    void OpenMapInWgs84(std::unique_ptr<CMapModel>& map, int epsg = 4326)
    {
        const CString wgs = m_Folder.File(CString("Wgs") + std::to_string(++m_Maps).c_str() + ".klz");
        {
            CMapLayer probe("Wgs");
            CMapModel creator;
            creator.SetProjection(epsg);
            ASSERT_EQ(creator.CreateLayerDatabase(wgs, &probe), 1);
        }
        ASSERT_NE(layerfile::OpenInNewMap(map, wgs, 100, 1.0), nullptr);
    }

    // The one message of a save of `map` that must fail ("" when it did not, or told otherwise).
    CString RefusedSave(CMapModel& map)
    {
        m_Boxes.Clear();
        const bool saved = map.SaveTableLayers();
        EXPECT_FALSE(saved);
        EXPECT_EQ(m_Boxes.Boxes().size(), 1u);
        return saved || m_Boxes.Boxes().size() != 1 ? CString() : m_Boxes.Boxes()[0].text;
    }

    // Two editors of the source layer copied into `table`: maps A and B, each on a connection of its own.
    void OpenTwoEditors(const CString& table)
    {
        Export(table);
        a = OpenTable(mapA, table);
        b = OpenTable(mapB, table);
        ASSERT_TRUE(a && b);
    }

    // An opening's progress for a read by `reader` that a gate function holds
    // on advisory lock `key` (taken here): once the read waits there,
    // `meanwhile` runs, `ran` is set and the gate opens.
    std::function<bool(long long)> AtTheGate(long long key, CPgConnection& reader, bool& ran,
                                             std::function<void()> meanwhile)
    {
        std::shared_ptr<CPgConnection> gate = Connect();
        gate->Exec("SELECT pg_advisory_lock(" + std::to_string(key) + ")");
        const std::string readerWaits =
            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND pid = " +
            std::to_string(reader.GetBackendPid());
        return [gate, readerWaits, key, &ran, meanwhile](long long) {
            if (ran || gate->Exec(readerWaits).Int64(0, 0) == 0)
                return true;
            ran = true;
            meanwhile();
            gate->Exec("SELECT pg_advisory_unlock(" + std::to_string(key) + ")");
            return true;
        };
    }

    // Object `id` of `layer` given `name` as its first value and saved into the working file.
    static void Rename(CMapLayer* layer, int id, const char* name)
    {
        CMapObject* object = layer->LoadObject(id, TRUE);
        ASSERT_NE(object, nullptr);
        object->SetAttributeText(0, name);
        object->SaveChanges();
        if (!CMapLayer::IsPointObjectType(object->GetType()))
            delete object;
    }

    testsupport::TempFolder m_Folder;
    int m_Maps = 0;
    ModalRecorder m_Boxes;
    CString path;
    std::unique_ptr<CMapModel> sourceMap;
    CMapLayer* source = nullptr;
    std::unique_ptr<CMapModel> mapA, mapB;
    CMapLayer* a = nullptr;
    CMapLayer* b = nullptr;
};

struct ChooserScope {
    explicit ChooserScope(CMapModel::ConflictChooser chooser) { CMapModel::SetConflictChooser(std::move(chooser)); }
    ~ChooserScope() { CMapModel::SetConflictChooser(nullptr); }
};
}

TEST(TableConnection, EachFailureToConnectIsOneClearMessage)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("postgres", "DROP DATABASE IF EXISTS nopostgis; CREATE DATABASE nopostgis;");
    PgConnectionSettings tcp = PgSocketSettings();
    tcp.host = "127.0.0.1";
    PgConnectionSettings missing = PgSocketSettings("no_such_database");
    const RefusingPort nothingThere;
    ASSERT_NE(nothingThere.Port(), 0);
    PgConnectionSettings closed = tcp;
    closed.port = std::to_string(nothingThere.Port()).c_str();
    PgConnectionSettings unknownService;
    unknownService.service = "kv_no_such_service";
    struct Case {
        const char* name;
        PgConnectionSettings settings;
        CString password;
        CPgError::Kind kind;
        const char* says;
    } cases[] = {
        {"wrong password", tcp, "wrong", CPgError::kAuthentication, "user name or the password"},
        {"missing database", missing, "", CPgError::kNoDatabase, "database does not exist"},
        {"no server on the port", closed, "", CPgError::kUnreachable, "Check the address"},
        {"unknown service", unknownService, "", CPgError::kUnreachable, "service is not defined"},
    };
    for (const Case& c : cases) {
        try {
            Connect(c.settings, c.password);
            ADD_FAILURE() << c.name << ": connected";
        } catch (const CPgError& e) {
            EXPECT_EQ(e.GetKind(), c.kind) << c.name << ": " << e.GetMessage().GetString();
            EXPECT_NE(e.GetMessage().Find(c.says), -1) << c.name << ": " << e.GetMessage().GetString();
            // The server's own words stay out of what the user reads.
            EXPECT_EQ(e.GetMessage().Find("FATAL"), -1) << c.name;
        }
    }
    // The right password over TCP connects.
    EXPECT_TRUE(Connect(tcp, CThrowawayPgCluster::kTestPassword)->IsOpen());
    // A database without PostGIS holds no layer.
    auto plain = Connect(PgSocketSettings("nopostgis"));
    try {
        CheckPostgis(*plain);
        ADD_FAILURE() << "no PostGIS passed";
    } catch (const CPgError& e) {
        EXPECT_EQ(e.GetKind(), CPgError::kNoPostgis);
    }
    // Cancel ends the wait at once.
    try {
        CPgConnection::Connect(tcp, CThrowawayPgCluster::kTestPassword, 10, [] { return false; });
        ADD_FAILURE() << "a cancelled connection connected";
    } catch (const CPgError& e) {
        EXPECT_EQ(e.GetKind(), CPgError::kCancelled);
    }
}

TEST_F(TableLayerTest, AnExportedLayerOpensWithEveryRowAsItWas)
{
    Export("survey");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "survey");
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->IsReadOnly());
    EXPECT_EQ(layer->GetObjectCount(), source->GetObjectCount());
    ASSERT_EQ(layer->GetFieldCount(), (int)kFields.size());
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        EXPECT_TRUE(layer->GetField(i).IsEqual(source->GetField(i))) << i;
    // Byte for byte: records, label texts, values and NULLs.
    EXPECT_EQ(Rows(*layer->GetDatabase()), Rows(*source->GetDatabase()));

    // Typed columns, NULL kept, for other programs.
    EXPECT_EQ(Psql("SELECT pg_typeof(\"Count\"), pg_typeof(\"Ratio\"), pg_typeof(\"Done\"), pg_typeof(\"Name\"), "
                   "pg_typeof(\"Seen\") FROM survey LIMIT 1"),
              "bigint|double precision|boolean|text|date");
    EXPECT_EQ(Psql("SELECT \"Name\", \"Count\", \"Ratio\", \"Done\", \"Seen\" - date '2024-02-28' FROM survey "
                   "ORDER BY id LIMIT 2"),
              "it's \"first\"|-7|0.1|f|-738943\n|42|0.1|t|1");
    EXPECT_EQ(Psql("SELECT count(*) FROM survey WHERE \"Seen\" IS NULL"), "1");
    EXPECT_EQ(Psql("SELECT count(*) FROM survey WHERE \"Name\" IS NULL"), "9");
    EXPECT_EQ(Psql("SELECT count(*) FROM survey WHERE \"Ratio\" IS NULL"), "1");
}

// Rows written many to an insert and the rest one by one come out as those
// written one by one: records, texts kept as text, values and NULLs.
TEST_F(TableLayerTest, ATableOfMoreRowsThanOneInsertOpensWithEveryRowAsItWas)
{
    for (int copy = 0; copy < 7; ++copy)
        FillLayer(*source);
    ASSERT_EQ(source->GetObjectCount(), 80);
    Export("eighty");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "eighty");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(Rows(*layer->GetDatabase()), Rows(*source->GetDatabase()));
}

// What GDAL's own tool reads of a table the editor wrote: one feature per
// object, in the map's positions to within 1e-9 and with the layer's values.
TEST_F(TableLayerTest, OgrinfoReadsTheTableWithTheSamePositionsAndValues)
{
    Export("peer");
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    const std::string command = "ogrinfo --config OGR_WKT_PRECISION 17 -ro -q -al 'PG:host=" + cluster.Folder() +
                                " port=" + std::to_string(cluster.Port()) + " dbname=" + CThrowawayPgCluster::kTestDatabase +
                                " user=" + CThrowawayPgCluster::kSuperuser + "' peer 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    // Each feature's "name (type) = value" lines and its geometry's text.
    std::vector<std::map<std::string, std::string>> features;
    std::string output;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe.get())) {
        std::string line(buffer);
        output += line;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        if (features.empty() || line.size() < 3 || line.compare(0, 2, "  ") != 0)
            continue;
        line = line.substr(2);
        const size_t type = line.find(" ("), eq = line.find(") = ");
        if (type != std::string::npos && eq != std::string::npos && type < eq)
            features.back()[line.substr(0, type)] = line.substr(eq + 4);
        else
            features.back()["geometry"] = line;
    }
    ASSERT_EQ((int)features.size(), source->GetObjectCount()) << output;

    // The values FillLayer gave object i, NULL read as ogrinfo shows it.
    for (size_t i = 0; i < features.size(); ++i) {
        std::map<std::string, std::string>& f = features[i];
        EXPECT_EQ(f["Name"], i == 0 ? "it's \"first\"" : "(null)") << i;
        EXPECT_EQ(f["Count"], i % 2 ? "42" : "-7") << i;
        EXPECT_EQ(f["Ratio"], i == 3 ? "(null)" : "0.1") << i;
        EXPECT_EQ(f["Done"], i % 3 ? "1" : "0") << i;
    }
    const auto coordinates = [](const std::string& wkt) {
        std::vector<double> values;
        const size_t open = wkt.find('(');
        std::string numbers = open == std::string::npos ? std::string() : wkt.substr(open);
        for (char& c : numbers)
            if (c == '(' || c == ')' || c == ',')
                c = ' ';
        std::istringstream in(numbers);
        for (double v; in >> v;)
            values.push_back(v);
        return values;
    };
    struct Case {
        size_t feature;
        const char* kind;
        std::vector<double> expected;
    } cases[] = {
        {0, "POINT", {500000.123456789012, 5400000.987654321098}},
        {1, "LINESTRING", {10, 10, 20.5, 30.25}},
        {6, "LINESTRING", {10, 10, 20, 10, 20, 95}},
        {7, "POLYGON", {0, 0, 40, 0, 40, 60, 0, 60, 0, 0, 10, 10, 20, 10, 20, 20, 10, 10, 25, 25, 30, 25, 30, 35, 25, 25}},
    };
    for (const Case& c : cases) {
        const std::string& wkt = features[c.feature]["geometry"];
        EXPECT_EQ(wkt.rfind(c.kind, 0), 0u) << wkt;
        const std::vector<double> got = coordinates(wkt);
        ASSERT_EQ(got.size(), c.expected.size()) << wkt;
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], c.expected[k], 1e-9) << wkt;
    }
}

TEST_F(TableLayerTest, ATableImportedIntoALayerFileKeepsEveryRowAsItWas)
{
    Export("imported");
    const CString file = m_Folder.File("Imported.klz");
    CMapModel map;
    CString error;
    ASSERT_TRUE(map.ImportTableToFile(Connect(), "public", "imported", file, nullptr, error)) << error.GetString();
    EXPECT_EQ(map.GetLayerCount(), 0);
    // The copy holds its saved index, a record per indexed object, though
    // the working file it was copied from is given none at its opening.
    {
        CSQLiteDatabase copy;
        ASSERT_EQ(copy.OpenExisting(file, true), SQLITE_OK);
        EXPECT_EQ(copy.QueryInt64("select length(SelProperty) from _MapProperty where ROWID=2;"),
                  (long long)source->ExactIndexEntries().size() * LayerIndexEntry::kRecordSize);
    }
    std::unique_ptr<CMapModel> reopened;
    CMapLayer* layer = layerfile::OpenInNewMap(reopened, file, 100, 1.0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetStore().GetKind(), LayerStoreKind::File);
    EXPECT_EQ(layer->GetStyle()->ToRecord(), source->GetStyle()->ToRecord());
    ASSERT_EQ(layer->GetFieldCount(), (int)kFields.size());
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        EXPECT_EQ(layer->GetField(i).GetName(), source->GetField(i).GetName()) << i;
    // Byte for byte: records, label texts, values and NULLs.
    EXPECT_EQ(Rows(*layer->GetDatabase()), Rows(*source->GetDatabase()));

    // A table that is not there leaves no file behind.
    const CString missing = m_Folder.File("Missing.klz");
    EXPECT_FALSE(map.ImportTableToFile(Connect(), "public", "no_such_table", missing, nullptr, error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(missing.GetString()));
}

TEST_F(TableLayerTest, TheGeometryColumnHoldsTheShapeUsersSee)
{
    Export("shapes");
    // Kinds by id (the order FillLayer adds them), positions to the last digit.
    EXPECT_EQ(Psql("SELECT string_agg(ST_GeometryType(geom), ',' ORDER BY id) FROM shapes"),
              "ST_Point,ST_LineString,ST_Polygon,ST_Polygon,ST_Polygon,ST_LineString,ST_LineString,ST_Polygon,"
              "ST_MultiPolygon,ST_Point");
    EXPECT_EQ(Psql("SELECT ST_X(geom) = 500000.123456789012 AND ST_Y(geom) = 5400000.987654321098 FROM shapes "
                   "WHERE id = 1"),
              "t");
    EXPECT_EQ(Psql("SELECT ST_NumInteriorRings(geom) FROM shapes WHERE id = 8"), "2");
    EXPECT_EQ(Psql("SELECT ST_AsText(geom) FROM shapes WHERE id = 10"), "POINT(7 8)");
    // The ellipse, densified: its area within a millionth of pi a b, every
    // vertex on the curve.
    EXPECT_EQ(Psql("SELECT abs(ST_Area(geom) - pi() * 100 * 50) < pi() * 5000 * 1e-6 FROM shapes WHERE id = 4"), "t");
    EXPECT_EQ(Psql("SELECT bool_and(abs(((ST_X(p) - 200) / 100) ^ 2 + ((ST_Y(p) - 150) / 50) ^ 2 - 1) < 1e-9) FROM "
                   "(SELECT (ST_DumpPoints(geom)).geom AS p FROM shapes WHERE id = 4) d"),
              "t");
    // The GiST index other programs' box queries use.
    EXPECT_EQ(Psql("SELECT count(*) FROM pg_indexes WHERE tablename = 'shapes' AND indexdef LIKE '%gist%'"), "1");
}

namespace {
// The layer's fields changed as Layer Structure changes them: `removed` taken
// out, `added` appended, the values of the fields left as they were copied.
void ChangeFields(CMapLayer* layer, std::vector<int> removed, const std::vector<CMapField>& added)
{
    const CString oldColumns = layer->GetMetaDataColumns();
    std::vector<CMapField> kept;
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        kept.push_back(layer->GetField(i));
    std::sort(removed.rbegin(), removed.rend());
    for (int index : removed)
        layer->RemoveField(index);
    for (const CMapField& field : added)
        ASSERT_GE(layer->AddField(field), 0) << field.GetName().GetString();
    std::vector<CString> copied{"mapeID"};
    for (const CMapField& field : kept)
        if (layer->HasField(field))
            copied.push_back(field.GetColumnName());
    layer->RebuildMetaDataTable(oldColumns, copied, layer->GetMetaDataColumns());
}

// Object `id`'s value of field `name`, as the layer holds it.
CString ValueOf(CMapLayer* layer, int id, const char* name)
{
    std::unique_ptr<CMapObject> loaded;
    CMapObject* object = layer->LoadObject(id, TRUE);
    if (object && !CMapLayer::IsPointObjectType(object->GetType()))
        loaded.reset(object);
    const int field = layer->FindField(name);
    return object && field >= 0 ? object->GetAttributeText(field) : CString("(none)");
}
}

// A new layer whose place is the database: an empty table made in the map's
// system, opened as an editable database layer whose objects and fields the
// save carries to the table.
TEST_F(TableLayerTest, ANewLayerMadeAsATableIsEditedThere)
{
    CString error;
    CMapLayer* layer = sourceMap->NewTableLayer(Connect(), "public", "fresh", error);
    ASSERT_NE(layer, nullptr) << error.GetString();
    ASSERT_EQ(layer->GetStore().GetKind(), LayerStoreKind::Table);
    EXPECT_FALSE(layer->IsReadOnly());
    EXPECT_EQ(layer->GetObjectCount(), 0);
    EXPECT_EQ(sourceMap->GetLastLayer(), layer);
    EXPECT_EQ(Psql("SELECT srid FROM geometry_columns WHERE f_table_name = 'fresh'"),
              std::to_string(std::max(0, sourceMap->GetProjectionCode())));
    ChangeFields(layer, {}, {CMapField("Owner", FIELD_TYPE_STRING, 30)});
    auto* node = new CMapNode;
    node->SetPosition(3.5, 4.25);
    layer->AddObject(node, TRUE);
    node->SetAttributeText(0, "Ann");
    node->SaveChanges();
    ASSERT_TRUE(sourceMap->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT ST_AsText(geom) || ' ' || \"Owner\" FROM fresh"), "POINT(3.5 4.25) Ann");

    // A name the database holds already: told, nothing added to the map.
    const int layers = sourceMap->GetLayerCount();
    EXPECT_EQ(sourceMap->NewTableLayer(Connect(), "public", "fresh", error), nullptr);
    EXPECT_NE(error.Find("already"), -1) << error.GetString();
    EXPECT_EQ(sourceMap->GetLayerCount(), layers);
}

TEST_F(TableLayerTest, SavesCheckEachRowsVersionAndLeaveConflictsToTheUser)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("versions"));

    Rename(a, 2, "from A");
    ASSERT_TRUE(mapA->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT \"Name\", row_version, edited_by FROM versions WHERE id = 2"), "from A|2|postgres");

    // B changed the same row since it read it: the save stops and asks.
    Rename(b, 2, "from B");
    Rename(b, 3, "B alone");
    std::vector<TableConflict> asked;
    bool cancel = true, mine = false;
    ChooserScope chooser([&](CMapLayer*, const std::vector<TableConflict>& conflicts, std::vector<bool>& keepMine) {
        asked = conflicts;
        std::fill(keepMine.begin(), keepMine.end(), mine);
        return !cancel;
    });
    EXPECT_FALSE(mapB->SaveTableLayers());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].id, 2);
    EXPECT_FALSE(asked[0].deleted);
    EXPECT_EQ(asked[0].editor, "postgres");
    EXPECT_FALSE(asked[0].when.IsEmpty());
    // Cancelled: nothing of B's save was written, not even its other row.
    EXPECT_EQ(Psql("SELECT string_agg(coalesce(\"Name\", '-'), ',' ORDER BY id) FROM versions WHERE id IN (2, 3)"),
              "from A,-");

    // Keep mine: written over A's row, checked against the version read now.
    cancel = false;
    mine = true;
    ASSERT_TRUE(mapB->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(\"Name\" || ':' || row_version, ',' ORDER BY id) FROM versions WHERE id IN (2, 3)"),
              "from B:3,B alone:2");

    // Keep theirs: A's change gives way, its row read again, and A's window told to show it.
    Rename(a, 2, "A again");
    mine = false;
    std::vector<CMapLayer*> told;
    mapA->SetRecordsListener([&told](CMapLayer* layer) { told.push_back(layer); });
    ASSERT_TRUE(mapA->SaveTableLayers());
    EXPECT_EQ(told, std::vector<CMapLayer*>{a});
    EXPECT_EQ(Psql("SELECT \"Name\" || ':' || row_version FROM versions WHERE id = 2"), "from B:3");
    std::unique_ptr<CMapObject> reread(a->LoadObject(2, TRUE));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->GetAttributeText(0), "from B");
}

TEST_F(TableLayerTest, NewAndDeletedObjectsReachTheTableAtTheSave)
{
    Export("edits");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "edits");
    ASSERT_NE(layer, nullptr);
    auto* node = new CMapNode;
    node->SetPosition(1.25, 2.5);
    layer->AddObject(node, TRUE);   // the layer owns it
    // Its id comes from the table's sequence, past every exported id.
    EXPECT_GT(node->GetMapeID(), 10);
    std::unique_ptr<CMapObject> polygon(layer->LoadObject(8, TRUE));
    ASSERT_TRUE(polygon);
    layer->RemoveObject(polygon.get());
    // Not before the save.
    EXPECT_EQ(Psql("SELECT count(*) FROM edits"), "10");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT count(*) FROM edits WHERE id = 8"), "0");
    EXPECT_EQ(Psql("SELECT ST_AsText(geom) FROM edits WHERE id = " + std::to_string(node->GetMapeID())),
              "POINT(1.25 2.5)");
    // A save with nothing changed writes nothing.
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT max(row_version) FROM edits"), "1");
}

namespace {
// The colours of `layer` drawn on a white 100 x 100 surface of map (0, 0) to
// (100, 100) at one unit per pixel, row by row from the top.
std::vector<COLORREF> Drawn(CMapLayer* layer)
{
    CDC dc;
    CBitmap bitmap;
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(100, 100, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
    RECT client{0, 0, 100, 100};
    double originX = 0, originY = 0, zoom = 1;
    layer->Draw(&dc, &client, &originX, &originY, &zoom);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            pixels.push_back(dc.GetPixel(x, y));
    dc.SelectObject(old);
    return pixels;
}

// What of `layer` shows on that surface, and which of its objects the index finds there.
struct LayerView {
    explicit LayerView(CMapLayer* layer)
    {
        const std::vector<COLORREF> pixels = Drawn(layer);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                ink[(size_t)(99 - y)][(size_t)x] = pixels[(size_t)y * 100 + (size_t)x] != RGB(255, 255, 255);
        layer->CollectVisibleIds(CDoubleRect(0.0, 0.0, 100.0, 100.0), 0);
        for (int i = 0; i < g_LayerIdArray.GetSize(); ++i)
            indexed.push_back(g_LayerIdArray[i]);
        g_LayerIdArray.SetSize(0);
    }
    // Inked pixels within map box (l, b) to (r, t).
    int InkIn(int l, int b, int r, int t) const
    {
        int n = 0;
        for (int y = b; y <= t; ++y)
            for (int x = l; x <= r; ++x)
                n += ink[(size_t)y][(size_t)x];
        return n;
    }
    bool Indexed(int id) const { return std::find(indexed.begin(), indexed.end(), id) != indexed.end(); }

    bool ink[100][100] = {};
    std::vector<int> indexed;
};
}

// A save does not write the working file's own index and bounds (filled anew
// at each opening): an object moved before it is still found and drawn at its
// new place after it, lies within the layer's bounds, and is there for the
// next map that opens the table.
TEST_F(TableLayerTest, AMovedObjectIsFoundAndDrawnAtItsNewPlaceAfterTheSave)
{
    Export("moved");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "moved");
    ASSERT_NE(layer, nullptr);
    // The rectangle, (0, 0) to (10, 5), goes where no other object lies.
    ASSERT_EQ(LayerView(layer).InkIn(48, 48, 62, 57), 0);
    std::unique_ptr<CMapObject> rect(layer->LoadObject(3, TRUE));
    ASSERT_TRUE(rect);
    ASSERT_EQ(rect->GetType(), MAP_OBJECT_RECTANGLE);
    double zoom = 1;
    rect->MoveBy(50, -50, &zoom);
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT ST_AsText(ST_Envelope(geom)) FROM moved WHERE id = 3"),
              "POLYGON((50 50,50 55,60 55,60 50,50 50))");

    const auto atNewPlace = [](CMapLayer* shown) {
        const LayerView view(shown);
        EXPECT_TRUE(view.Indexed(3));
        EXPECT_GT(view.InkIn(48, 48, 62, 57), 0);
        const CDoubleRect bounds = shown->GetBounds();
        EXPECT_TRUE(bounds.left <= 50 && bounds.bottom <= 50 && bounds.right >= 60 && bounds.top >= 55)
            << bounds.left << " " << bounds.bottom << " " << bounds.right << " " << bounds.top;
        std::unique_ptr<CMapObject> found(shown->LoadObject(3, TRUE));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetBoundary(), CDoubleRect(50.0, 50.0, 60.0, 55.0));
    };
    atNewPlace(layer);
    // The save after the save still finds it, and writes nothing more.
    ASSERT_TRUE(map->SaveTableLayers());
    atNewPlace(layer);
    EXPECT_EQ(Psql("SELECT row_version FROM moved WHERE id = 3"), "2");

    std::unique_ptr<CMapModel> again;
    CMapLayer* reopened = OpenTable(again, "moved");
    ASSERT_NE(reopened, nullptr);
    atNewPlace(reopened);
}

// The first drawing takes the polygons and polylines from what the opening
// kept of the rows it wrote into the working file: the pixels of a drawing
// read from the file, a row in its own style drawn in it, and a row changed
// before that drawing drawn as it stands.
TEST_F(TableLayerTest, TheFirstDrawingIsTheWorkingFilesAsItStands)
{
    CMapPolygon polygon;   // in the layer's style
    FillPoints(polygon, {{60, 60}, {90, 60}, {90, 90}, {60, 90}});
    source->AddObject(&polygon, TRUE);
    polygon.SaveChanges();
    Export("firstdrawn");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "firstdrawn");
    ASSERT_NE(layer, nullptr);
    EXPECT_GT(layer->GetDrawnRows().Count(), 0u);
    // The polygon goes from y 60..90 to 10..40.
    std::unique_ptr<CMapObject> moved(layer->LoadObject(11, TRUE));
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->GetType(), MAP_OBJECT_POLYGON);
    double zoom = 1;
    moved->MoveBy(0, 50, &zoom);   // a device offset: y grows downwards

    const std::vector<COLORREF> first = Drawn(layer);
    layer->GetDrawnRows().Release();
    EXPECT_EQ(first, Drawn(layer));
    // The polyline in its own style (pen 1, 2, 3).
    EXPECT_GT(std::count(first.begin(), first.end(), RGB(1, 2, 3)), 0);
    // The polygon's left edge, at x 60, where it is and not where it was.
    const auto inkAtX60 = [&first](size_t bottom, size_t top) {
        int ink = 0;
        for (size_t y = 100 - top; y <= 100 - bottom; ++y)
            for (size_t x = 58; x <= 62; ++x)
                ink += first[y * 100 + x] != RGB(255, 255, 255);
        return ink;
    };
    EXPECT_GT(inkAtX60(12, 38), 0);
    EXPECT_EQ(inkAtX60(62, 88), 0);
}

TEST_F(TableLayerTest, OtherEditorsSavesAppearWithoutReopening)
{
    Export("shared");
    std::unique_ptr<CMapModel> mapA, mapB;
    CMapLayer* a = OpenTable(mapA, "shared");
    auto connectionB = Connect();
    CMapLayer* b = OpenTable(mapB, "shared", connectionB);
    ASSERT_TRUE(a && b);
    Rename(a, 3, "seen by B");
    auto* node = new CMapNode;
    node->SetPosition(-5, -6);
    a->AddObject(node, TRUE);
    const int added = node->GetMapeID();
    ASSERT_TRUE(mapA->SaveTableLayers());
    // A statement of B's ends with the notifications A's commit queued for it.
    connectionB->Exec("SELECT 1");
    int told = 0;
    mapB->SetRecordsListener([&told](CMapLayer*) { ++told; });
    EXPECT_EQ(PollUntilRead(*mapB, *connectionB), 2);
    EXPECT_EQ(told, 1);
    std::unique_ptr<CMapObject> changed(b->LoadObject(3, TRUE));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->GetAttributeText(0), "seen by B");
    CMapObject* arrived = b->LoadObject(added, TRUE);
    ASSERT_NE(arrived, nullptr);   // a node: the layer's own
    EXPECT_EQ(arrived->GetBoundary().left, -5.0);
    EXPECT_EQ(b->GetObjectCount(), a->GetObjectCount());
    // Its own save is no news to A.
    EXPECT_EQ(mapA->PollTableLayers(), 0);
}

TEST_F(TableLayerTest, ARoleThatMayOnlyReadOpensTheLayerReadOnly)
{
    Export("viewed");
    Psql("DROP ROLE IF EXISTS viewer; CREATE ROLE viewer LOGIN PASSWORD 'look'; GRANT SELECT ON viewed TO viewer; "
         "GRANT SELECT ON kv_layer_settings TO viewer;");
    PgConnectionSettings settings = PgSocketSettings();
    settings.host = "127.0.0.1";
    settings.user = "viewer";
    std::unique_ptr<CMapModel> map;
    CString notes;
    auto viewer = Connect(settings, "look");
    CMapLayer* layer = OpenTable(map, "viewed", viewer, &notes);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->IsReadOnly());
    EXPECT_FALSE(layer->IsEditable());
    EXPECT_NE(notes.Find("may only read"), -1) << notes.GetString();
    // What she is told again when she tries to edit it.
    EXPECT_NE(layer->ReadOnlyReason().Find("The role viewer may only read"), -1) << layer->ReadOnlyReason().GetString();
    EXPECT_EQ(layer->GetObjectCount(), 10);
    // The editors' saves reach a viewer too.
    Psql("UPDATE viewed SET \"Name\" = 'seen by a viewer' WHERE id = 2");
    viewer->Exec("SELECT 1");
    EXPECT_EQ(PollUntilRead(*map, *viewer), 1);
    std::unique_ptr<CMapObject> changed(layer->LoadObject(2, TRUE));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->GetAttributeText(0), "seen by a viewer");
    // Nothing of a viewer's is left to save: closing it asks nothing.
    EXPECT_FALSE(map->HasUnsavedTableChanges());

    // Shown transformed into a map of another system, it is hers to read alone as well.
    Psql("ALTER TABLE viewed ALTER COLUMN geom TYPE geometry(Geometry, 32633) USING ST_SetSRID(geom, 32633)");
    std::unique_ptr<CMapModel> wgs;
    ASSERT_NO_FATAL_FAILURE(OpenMapInWgs84(wgs));
    CString error;
    CMapLayer* shown = wgs->OpenTableLayer(Connect(settings, "look"), "public", "viewed", nullptr, error, notes);
    ASSERT_NE(shown, nullptr) << error.GetString();
    EXPECT_TRUE(shown->IsReadOnly());
    EXPECT_NE(notes.Find("may only read"), -1) << notes.GetString();
}

// The team set-up the README gives, run as written: editors log in as
// themselves and work as their group, so that each may make layers beside
// the others' and edit them, viewers read them, and each saved row names
// the editor who saved it. The first editor used to own the table of
// settings and the trigger function alone, which refused every other
// editor's new layer.
TEST_F(TableLayerTest, ATeamsEditorsShareTheirLayersAndEachSaveNamesItsEditor)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("postgres", "DROP DATABASE IF EXISTS team; CREATE DATABASE team;");
    cluster.Psql("team", "CREATE EXTENSION postgis;"
                         "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'team_editors') THEN "
                         "CREATE ROLE team_editors; CREATE ROLE team_viewers; "
                         "CREATE ROLE anna LOGIN PASSWORD 'a' IN ROLE team_editors; "
                         "CREATE ROLE bob LOGIN PASSWORD 'b' IN ROLE team_editors; "
                         "CREATE ROLE vera LOGIN PASSWORD 'v' IN ROLE team_viewers; END IF; END $$;"
                         "GRANT USAGE, CREATE ON SCHEMA public TO team_editors;"
                         "GRANT USAGE ON SCHEMA public TO team_viewers;"
                         "ALTER DEFAULT PRIVILEGES FOR ROLE team_editors IN SCHEMA public "
                         "GRANT SELECT ON TABLES TO team_viewers;"
                         "ALTER ROLE anna IN DATABASE team SET role = 'team_editors';"
                         "ALTER ROLE bob IN DATABASE team SET role = 'team_editors';");
    const auto as = [](const char* user, const char* password) {
        PgConnectionSettings settings = PgSocketSettings("team");
        settings.host = "127.0.0.1";
        settings.user = user;
        return Connect(settings, password);
    };
    CString error;
    auto anna = as("anna", "a");
    ASSERT_TRUE(sourceMap->ExportLayerToTable(source, *anna, "public", "plots", nullptr, error)) << error.GetString();
    auto bob = as("bob", "b");
    ASSERT_TRUE(sourceMap->ExportLayerToTable(source, *bob, "public", "paths", nullptr, error)) << error.GetString();

    std::unique_ptr<CMapModel> bobMap;
    CMapLayer* plots = OpenTable(bobMap, "plots", bob);
    ASSERT_NE(plots, nullptr);
    EXPECT_FALSE(plots->IsReadOnly());
    Rename(plots, 2, "by bob");
    EXPECT_TRUE(bobMap->SaveTableLayers());
    EXPECT_EQ(cluster.Psql("team", "SELECT \"Name\", edited_by FROM plots WHERE id = 2"), "by bob|bob");
    // A new row, written through the column's default, names its editor too.
    auto* node = new CMapNode;
    node->SetPosition(1, 2);
    plots->AddObject(node, TRUE);
    node->SaveChanges();
    EXPECT_TRUE(bobMap->SaveTableLayers());
    EXPECT_EQ(cluster.Psql("team", "SELECT edited_by FROM plots ORDER BY id DESC LIMIT 1"), "bob");

    std::unique_ptr<CMapModel> veraMap;
    CString notes;
    CMapLayer* viewed = OpenTable(veraMap, "paths", as("vera", "v"), &notes);
    ASSERT_NE(viewed, nullptr);
    EXPECT_TRUE(viewed->IsReadOnly());
    EXPECT_NE(notes.Find("may only read"), -1) << notes.GetString();
    EXPECT_EQ(viewed->GetObjectCount(), source->GetObjectCount());
}

// A table in a system the server's catalogue does not know, opened in a map
// of another system, is refused at the opening with why, the map as it was:
// it used to fail at the first read with the server's words.
TEST_F(TableLayerTest, ATableOfASystemTheServerCannotTransformIsRefusedWithWhy)
{
    Psql("DELETE FROM spatial_ref_sys WHERE srid = 990001;"
         "INSERT INTO spatial_ref_sys (srid, auth_name, auth_srid, srtext, proj4text) "
         "VALUES (990001, 'none', 990001, '', '');"
         "DROP TABLE IF EXISTS nowhere; CREATE TABLE nowhere (id serial PRIMARY KEY, geom geometry(Point, 990001));"
         "INSERT INTO nowhere (geom) VALUES ('SRID=990001;POINT(1 1)');"
         "DELETE FROM spatial_ref_sys WHERE srid = 990001;");
    std::unique_ptr<CMapModel> map;
    ASSERT_NO_FATAL_FAILURE(OpenMapInWgs84(map));
    CString error, notes;
    EXPECT_EQ(map->OpenTableLayer(Connect(), "public", "nowhere", nullptr, error, notes), nullptr);
    EXPECT_NE(error.Find("coordinate system 990001"), -1) << error.GetString();
    EXPECT_EQ(error.Find("ERROR"), -1) << error.GetString();
    EXPECT_EQ(map->GetLayerCount(), 1);
}

TEST_F(TableLayerTest, ATableNameIsANameNothingMore)
{
    Psql("CREATE TABLE IF NOT EXISTS b (x int)");
    const CString hostile = "a\"; drop table b; --";
    Export(hostile);
    EXPECT_EQ(Psql("SELECT count(*) FROM pg_tables WHERE tablename IN ('b', 'a\"; drop table b; --')"), "2");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, hostile);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetObjectCount(), 10);
}

TEST_F(TableLayerTest, ATableAnotherProgramMadeOpensFromItsGeometry)
{
    Psql("DROP TABLE IF EXISTS parcels; CREATE TABLE parcels (gid serial PRIMARY KEY, owner text, area double precision, "
         "geom geometry(Geometry, 0), surveyed date);"
         "INSERT INTO parcels (owner, area, geom, surveyed) VALUES "
         "('one', 1.5, 'POINT(3.25 4.5)', '2024-02-29'), ('two', NULL, 'LINESTRING(0 0, 1 1, 2 0)', NULL), "
         "('three', 2, 'POLYGON((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 3 2, 3 3, 2 2))', 'infinity'), "
         "('four', 3, 'MULTIPOLYGON(((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 5)))', NULL), "
         "('five', 4, NULL, NULL), ('six', 5, 'GEOMETRYCOLLECTION(POINT(1 1))', NULL), "
         "('seven', 6, 'POINT EMPTY', NULL);");
    std::unique_ptr<CMapModel> map;
    CString notes;
    CMapLayer* layer = OpenTable(map, "parcels", nullptr, &notes);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    EXPECT_EQ(layer->GetObjectCount(), 4);
    // The rows that make no object are named, each with why.
    EXPECT_NE(notes.Find("3 rows"), -1) << notes.GetString();
    EXPECT_NE(notes.Find("id 5: no geometry"), -1) << notes.GetString();
    EXPECT_NE(notes.Find("id 6: a geometry collection"), -1) << notes.GetString();
    CMapObject* point = layer->LoadObject(1, TRUE);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetType(), MAP_OBJECT_NODE);
    EXPECT_EQ(point->GetBoundary().left, 3.25);
    EXPECT_EQ(point->GetAttributeText(0), "one");
    // A date column is a DATE field; a date no field holds stays as the server gave it.
    ASSERT_EQ(layer->GetFieldCount(), 3);
    EXPECT_EQ(layer->GetField(2).GetType(), FIELD_TYPE_DATE);
    EXPECT_EQ(point->GetAttributeText(2), "2024-02-29");
    std::unique_ptr<CMapObject> holes(layer->LoadObject(3, TRUE));
    ASSERT_TRUE(holes);
    EXPECT_EQ(holes->GetType(), MAP_OBJECT_ADVPOLYGON);
    EXPECT_EQ(holes->GetAttributeText(2), "infinity");
    std::unique_ptr<CMapObject> parts(layer->LoadObject(4, TRUE));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->GetType(), MAP_OBJECT_POLYPOLYGON);
}

// A table in another system than the map's is drawn where it lies: read
// through the server's transform into the map's system. A map of its own
// system opens it in that system.
TEST_F(TableLayerTest, ATableOfAnotherSystemIsShownTransformed)
{
    Export("utm");
    Psql("ALTER TABLE utm ALTER COLUMN geom TYPE geometry(Geometry, 32633) USING ST_SetSRID(geom, 32633)");
    std::unique_ptr<CMapModel> map;
    ASSERT_NO_FATAL_FAILURE(OpenMapInWgs84(map));
    ASSERT_EQ(map->GetProjectionCode(), 4326);
    CString error, notes;
    CMapLayer* layer = map->OpenTableLayer(Connect(), "public", "utm", nullptr, error, notes);
    ASSERT_NE(layer, nullptr) << error.GetString();
    EXPECT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    EXPECT_EQ(layer->GetObjectCount(), source->GetObjectCount());
    // The node where PostGIS puts it in degrees, to the last digit, with its values.
    CMapObject* node = layer->LoadObject(1, TRUE);
    ASSERT_NE(node, nullptr);
    std::istringstream degrees(Psql("SELECT ST_X(p) || ' ' || ST_Y(p) FROM (SELECT ST_Transform(geom, 4326) p FROM utm "
                                    "WHERE id = 1) t"));
    double x = 0, y = 0;
    ASSERT_TRUE(degrees >> x >> y);
    EXPECT_DOUBLE_EQ(node->GetBoundary().left, x);
    EXPECT_DOUBLE_EQ(node->GetBoundary().top, y);
    EXPECT_NEAR(x, 15.0, 0.01);   // the zone's meridian: 500 km east
    EXPECT_EQ(node->GetAttributeText(0), "it's \"first\"");

    std::unique_ptr<CMapModel> own;
    CMapLayer* editable = OpenTable(own, "utm");
    ASSERT_NE(editable, nullptr);
    EXPECT_FALSE(editable->IsReadOnly());
    EXPECT_EQ(own->GetProjectionCode(), 32633);
}

// The points of `object` (a line or polygon), or none.
std::vector<XY> PointsOfObject(CMapObject* object)
{
    auto* points = dynamic_cast<CMapPointList*>(object);
    return points ? PointsOf(*points) : std::vector<XY>();
}

// Another program's table in another system than the map's, with heights,
// is edited in the map's system: a vertex moved goes back into the table's
// system by the server and keeps its height, one added takes its height
// interpolated, every vertex not moved keeps its stored bytes, and an object
// whose shape was not changed keeps its shape as stored: no drift through
// two transformations.
TEST_F(TableLayerTest, AnotherProgramsTableInAnotherSystemKeepsEveryVertexNotMoved)
{
    Psql("DROP TABLE IF EXISTS team; CREATE TABLE team (id serial PRIMARY KEY, name text, "
         "geom geometry(LineStringZ, 4326));"
         "INSERT INTO team (name, geom) VALUES "
         "('walk', 'SRID=4326;LINESTRING Z (15.123456789012345 52.123456789012345 101.25, "
         "15.2234567890123 52.2234567890123 102.5, 15.3234567890123 52.3234567890123 103.75)'), "
         "('grown', 'SRID=4326;LINESTRING Z (15.1 52.1 10, 15.2 52.1 20)'), "
         "('renamed', 'SRID=4326;LINESTRING Z (15.01 52.01 1, 15.02 52.02 2)');");
    const auto vertex = [](int id, int n) {
        return Psql("SELECT ST_AsEWKB(ST_PointN(geom, " + std::to_string(n) + ")) FROM team WHERE id = " +
                    std::to_string(id));
    };
    const std::string walkFirst = vertex(1, 1), walkLast = vertex(1, 3), grownFirst = vertex(2, 1),
                      grownLast = vertex(2, 2), renamed = Psql("SELECT ST_AsEWKB(geom) FROM team WHERE id = 3");
    std::unique_ptr<CMapModel> map;
    ASSERT_NO_FATAL_FAILURE(OpenMapInWgs84(map, 32633));
    CString error, notes;
    CMapLayer* layer = map->OpenTableLayer(Connect(), "public", "team", nullptr, error, notes);
    ASSERT_NE(layer, nullptr) << error.GetString();
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();

    XY target;
    {
        std::unique_ptr<CMapObject> walk(layer->LoadObject(1, TRUE));
        const std::vector<XY> read = PointsOfObject(walk.get());
        ASSERT_EQ(read.size(), 3u);
        EXPECT_NEAR(read[1].first, 515000, 5000);   // in metres, east of the zone's meridian
        target = {read[1].first + 10.25, read[1].second - 20.5};
        const double xy[2] = {target.first, target.second};
        dynamic_cast<CMapPointList&>(*walk).SetPoint(1, xy);
        walk->SaveChanges();
        std::unique_ptr<CMapObject> grown(layer->LoadObject(2, TRUE));
        const std::vector<XY> ends = PointsOfObject(grown.get());
        ASSERT_EQ(ends.size(), 2u);
        const double middle[2] = {(ends[0].first + ends[1].first) / 2, (ends[0].second + ends[1].second) / 2};
        dynamic_cast<CMapPointList&>(*grown).InsertPointAt(1, middle);
        grown->SaveChanges();
    }
    Rename(layer, 3, "renamed here");
    ASSERT_TRUE(map->SaveTableLayers());

    EXPECT_EQ(vertex(1, 1), walkFirst);
    EXPECT_EQ(vertex(1, 3), walkLast);
    EXPECT_EQ(vertex(2, 1), grownFirst);
    EXPECT_EQ(vertex(2, 3), grownLast);
    EXPECT_EQ(Psql("SELECT ST_AsEWKB(geom) FROM team WHERE id = 3"), renamed);
    EXPECT_EQ(Psql("SELECT name FROM team WHERE id = 3"), "renamed here");
    // The moved vertex where the map put it, read back as the map reads it, with its height.
    std::istringstream moved(Psql("SELECT ST_X(p) || ' ' || ST_Y(p) || ' ' || ST_Z(p) || ' ' || ST_SRID(p) FROM "
                                  "(SELECT ST_Transform(ST_PointN(geom, 2), 32633) p FROM team WHERE id = 1) t"));
    double x = 0, y = 0, z = 0;
    int srid = 0;
    ASSERT_TRUE(moved >> x >> y >> z >> srid);
    EXPECT_NEAR(x, target.first, 1e-9);
    EXPECT_NEAR(y, target.second, 1e-9);
    EXPECT_EQ(z, 102.5);
    EXPECT_EQ(Psql("SELECT ST_SRID(geom) FROM team WHERE id = 1"), "4326");
    std::istringstream added(Psql("SELECT ST_Z(ST_PointN(geom, 2)) FROM team WHERE id = 2"));
    ASSERT_TRUE(added >> z);
    EXPECT_NEAR(z, 15.0, 1e-9);

    // The vertex moved before is the map's own position, which the server's
    // transforms need not give back to the bit: at the next edit of the line
    // it is still the stored vertex, with its height, not one interpolated.
    const std::string movedBefore = vertex(1, 2);
    {
        std::unique_ptr<CMapObject> walk(layer->LoadObject(1, TRUE));
        const std::vector<XY> read = PointsOfObject(walk.get());
        ASSERT_EQ(read.size(), 3u);
        const double beyond[2] = {read[2].first + 100, read[2].second};
        dynamic_cast<CMapPointList&>(*walk).InsertPointAt(3, beyond);
        walk->SaveChanges();
    }
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(vertex(1, 1), walkFirst);
    EXPECT_EQ(vertex(1, 2), movedBefore);
    EXPECT_EQ(vertex(1, 3), walkLast);
    EXPECT_EQ(Psql("SELECT ST_Z(ST_PointN(geom, 4)) FROM team WHERE id = 1"), "103.75");
}

// This program's table shown transformed is edited in the map's system: an
// object whose shape changed gets its shape and its records in the table's
// system (its style and label kept), so that a map of the table's own
// system reads the very positions its geometry holds; one whose values
// alone changed keeps every record; a new object is written whole in the
// table's system; and an object whose records hold more than its outline
// (an ellipse) cannot have its shape changed from here.
TEST_F(TableLayerTest, ThisProgramsTableShownTransformedIsEditedInTheTablesSystem)
{
    Export("utm_edited");
    Psql("ALTER TABLE utm_edited ALTER COLUMN geom TYPE geometry(Geometry, 32633) USING ST_SetSRID(geom, 32633)");
    const auto records = [](int id) {
        return Psql("SELECT concat_ws('|', kv_kind, kv_label_record, kv_label_text, kv_style_record, kv_boundary, "
                    "kv_geometry_record, kv_attribute, ST_AsEWKB(geom)) FROM utm_edited WHERE id = " +
                    std::to_string(id));
    };
    const auto vertex = [](int id, int n) {
        return Psql("SELECT ST_AsEWKB(ST_PointN(geom, " + std::to_string(n) + ")) FROM utm_edited WHERE id = " +
                    std::to_string(id));
    };
    const std::string line = records(2), ellipse = records(4), style = Psql("SELECT kv_style_record FROM utm_edited "
                                                                               "WHERE id = 7"),
                      first = vertex(7, 1), last = vertex(7, 3);
    {
        std::unique_ptr<CMapModel> map;
        ASSERT_NO_FATAL_FAILURE(OpenMapInWgs84(map));
        CString error, notes;
        CMapLayer* layer = map->OpenTableLayer(Connect(), "public", "utm_edited", nullptr, error, notes);
        ASSERT_NE(layer, nullptr) << error.GetString();
        ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
        std::unique_ptr<CMapObject> shown(layer->LoadObject(4, TRUE));
        ASSERT_TRUE(shown);
        double zoom = 1e6;
        shown->MoveBy(3, 3, &zoom);
        shown->SaveChanges();
        const CString refused = RefusedSave(*map);
        EXPECT_NE(refused.Find("object 4 is an ellipse"), -1) << refused.GetString();
    }
    EXPECT_EQ(records(4), ellipse);

    std::unique_ptr<CMapModel> map;
    ASSERT_NO_FATAL_FAILURE(OpenMapInWgs84(map));
    CString error, notes;
    CMapLayer* layer = map->OpenTableLayer(Connect(), "public", "utm_edited", nullptr, error, notes);
    ASSERT_NE(layer, nullptr) << error.GetString();
    Rename(layer, 2, "values alone");
    XY target;
    {
        std::unique_ptr<CMapObject> polyline(layer->LoadObject(7, TRUE));
        const std::vector<XY> read = PointsOfObject(polyline.get());
        ASSERT_EQ(read.size(), 3u);
        target = {read[1].first + 1e-5, read[1].second - 2e-5};
        const double xy[2] = {target.first, target.second};
        dynamic_cast<CMapPointList&>(*polyline).SetPoint(1, xy);
        polyline->SaveChanges();
    }
    auto* node = new CMapNode;
    node->SetPosition(15.000123, 0.000456);
    layer->AddObject(node, TRUE);
    const int added = node->GetMapeID();
    ASSERT_TRUE(map->SaveTableLayers());

    EXPECT_EQ(Psql("SELECT \"Name\" FROM utm_edited WHERE id = 2"), "values alone");
    EXPECT_EQ(records(2), line);
    EXPECT_EQ(vertex(7, 1), first);
    EXPECT_EQ(vertex(7, 3), last);
    EXPECT_EQ(Psql("SELECT kv_style_record FROM utm_edited WHERE id = 7"), style);
    std::istringstream moved(Psql("SELECT ST_X(p) || ' ' || ST_Y(p) FROM (SELECT ST_Transform(ST_PointN(geom, 2), "
                                  "4326) p FROM utm_edited WHERE id = 7) t"));
    double x = 0, y = 0;
    ASSERT_TRUE(moved >> x >> y);
    EXPECT_NEAR(x, target.first, 1e-9);
    EXPECT_NEAR(y, target.second, 1e-9);
    EXPECT_EQ(Psql("SELECT concat_ws('|', kv_kind, ST_SRID(geom), round(ST_X(geom)), round(ST_Y(geom))) FROM "
                   "utm_edited WHERE id = " + std::to_string(added)),
              "5|32633|500014|50");

    // In the table's own system the records give the positions the geometry holds, and the style it had.
    std::unique_ptr<CMapModel> own;
    CMapLayer* table = OpenTable(own, "utm_edited");
    ASSERT_NE(table, nullptr);
    std::unique_ptr<CMapObject> polyline(table->LoadObject(7, TRUE));
    ASSERT_TRUE(polyline);
    EXPECT_EQ(polyline->GetOwnStyle()->GetPenColor(), RGB(1, 2, 3));
    const std::vector<XY> stored = PointsOfObject(polyline.get());
    ASSERT_EQ(stored.size(), 3u);
    for (int n = 0; n < 3; ++n) {
        std::istringstream point(Psql("SELECT ST_X(p) || ' ' || ST_Y(p) FROM (SELECT ST_PointN(geom, " +
                                      std::to_string(n + 1) + ") p FROM utm_edited WHERE id = 7) t"));
        ASSERT_TRUE(point >> x >> y);
        EXPECT_EQ(stored[(size_t)n].first, x) << n;
        EXPECT_EQ(stored[(size_t)n].second, y) << n;
    }
    CMapObject* shownNode = table->LoadObject(added, TRUE);
    ASSERT_NE(shownNode, nullptr);
    std::istringstream point(Psql("SELECT ST_X(geom) || ' ' || ST_Y(geom) FROM utm_edited WHERE id = " +
                                  std::to_string(added)));
    ASSERT_TRUE(point >> x >> y);
    EXPECT_EQ(shownNode->GetBoundary().left, x);
    EXPECT_EQ(shownNode->GetBoundary().top, y);
}

// A reshaped object of this program's table shown transformed takes its
// label along, its look (the rest of the record) as the table kept it: an
// anchor the map holds goes into the table's system as the shape does; one
// the map puts at the shape's label point is stored unplaced, so that a map
// of the table's own system puts it at the label point too. An object not
// reshaped keeps its label record bit for bit.
TEST_F(TableLayerTest, AReshapedObjectsLabelFollowsItIntoTheTablesSystem)
{
    Export("utm_labels");
    Psql("ALTER TABLE utm_labels ALTER COLUMN geom TYPE geometry(Geometry, 32633) USING ST_SetSRID(geom, 32633); "
         "UPDATE utm_labels SET kv_label_record = (SELECT kv_label_record FROM utm_labels WHERE id = 2) "
         "WHERE id IN (7, 9)");
    const auto label = [](int id) {
        return Psql("SELECT kv_label_record FROM utm_labels WHERE id = " + std::to_string(id));
    };
    const auto look = [](int id) {
        return Psql("SELECT substring(kv_label_record from 17) FROM utm_labels WHERE id = " + std::to_string(id));
    };
    const std::string lineLook = look(2), untouched = label(9);
    ASSERT_NE(lineLook, "");
    CFloatPoint shown;
    {
        std::unique_ptr<CMapModel> map;
        ASSERT_NO_FATAL_FAILURE(OpenMapInWgs84(map));
        CString error, notes;
        CMapLayer* layer = map->OpenTableLayer(Connect(), "public", "utm_labels", nullptr, error, notes);
        ASSERT_NE(layer, nullptr) << error.GetString();
        ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
        double zoom = 1e-6;
        for (int id : {2, 7}) {
            std::unique_ptr<CMapObject> object(layer->LoadObject(id, TRUE));
            ASSERT_TRUE(object);
            object->MoveBy(40, -25, &zoom);
            if (id == 2)
                object->GetLabel()->MoveBy(-30, 12, &zoom);
            object->SaveChanges();
        }
        Rename(layer, 9, "values alone");
        ASSERT_TRUE(map->SaveTableLayers());
        std::unique_ptr<CMapObject> read(layer->LoadObject(2, TRUE));
        ASSERT_TRUE(read);
        shown = read->GetLabel()->GetAnchor();
    }
    EXPECT_EQ(label(9), untouched);
    EXPECT_EQ(look(2), lineLook);
    EXPECT_EQ(look(7), lineLook);
    char sql[200];
    std::snprintf(sql, sizeof sql,
                  "SELECT ST_X(p) || ' ' || ST_Y(p) FROM ST_Transform(ST_SetSRID(ST_MakePoint(%.17g, %.17g), 4326), "
                  "32633) p",
                  shown.x, shown.y);
    std::istringstream back(Psql(sql));
    double x = 0, y = 0;
    ASSERT_TRUE(back >> x >> y);
    std::unique_ptr<CMapModel> own;
    CMapLayer* table = OpenTable(own, "utm_labels");
    ASSERT_NE(table, nullptr);
    std::unique_ptr<CMapObject> line(table->LoadObject(2, TRUE));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetLabel()->GetAnchor().x, x);
    EXPECT_EQ(line->GetLabel()->GetAnchor().y, y);
    EXPECT_EQ(line->GetLabelText(), "label of the line");
    std::unique_ptr<CMapObject> polyline(table->LoadObject(7, TRUE));
    ASSERT_TRUE(polyline);
    EXPECT_EQ(polyline->GetLabel()->GetAnchor().x, polyline->GetLabelPoint().x);
    EXPECT_EQ(polyline->GetLabel()->GetAnchor().y, polyline->GetLabelPoint().y);
}

// A table of this program's shown transformed is read from its geometry as
// another program's is, yet its trigger still tells of every save and its
// rows keep their own versions: others' saves appear, and so do those made
// while the map's connection was gone, compared once it is made anew.
TEST_F(TableLayerTest, ATableShownTransformedFollowsOthersSavesAndThoseMadeWhileAway)
{
    Export("utm_followed");
    Psql("ALTER TABLE utm_followed ALTER COLUMN geom TYPE geometry(Geometry, 32633) USING ST_SetSRID(geom, 32633)");
    std::unique_ptr<CMapModel> map;
    ASSERT_NO_FATAL_FAILURE(OpenMapInWgs84(map));
    auto connection = Connect();
    CString error, notes;
    CMapLayer* layer = map->OpenTableLayer(connection, "public", "utm_followed", nullptr, error, notes);
    ASSERT_NE(layer, nullptr) << error.GetString();

    // Another editor, in the table's own system.
    std::unique_ptr<CMapModel> editorMap;
    CMapLayer* editor = OpenTable(editorMap, "utm_followed");
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(editor->IsReadOnly());
    Rename(editor, 2, "told");
    ASSERT_TRUE(editorMap->SaveTableLayers());
    connection->Exec("SELECT 1");
    EXPECT_EQ(PollUntilRead(*map, *connection), 1);
    EXPECT_EQ(ValueOf(layer, 2, "Name"), "told");

    {
        CPgConnection::WaitScope scope(*connection, [] { return false; });
        EXPECT_THROW(connection->Exec("SELECT 1"), CPgError);
    }
    ASSERT_FALSE(connection->IsOpen());
    Rename(editor, 4, "while away");
    ASSERT_TRUE(editorMap->SaveTableLayers());
    EXPECT_EQ(PollUntilRead(*map, *connection, 10), 1);
    EXPECT_EQ(ValueOf(layer, 4, "Name"), "while away");
    EXPECT_EQ(ValueOf(layer, 2, "Name"), "told");
}

// A table's system is read from its geometry column's declared type, of
// whatever kind and dimensions.
TEST_F(TableLayerTest, ATablesSystemIsTheOneItsColumnDeclares)
{
    const struct {
        const char* type;
        int srid;
    } cases[] = {{"PointZ", 4326}, {"MultiPolygon", 32633}, {"Geometry", 3857}, {"LineStringZM", 2056},
                 {"Point", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Psql("DROP TABLE IF EXISTS declared; CREATE TABLE declared (gid serial PRIMARY KEY, geom geometry(" +
             std::string(c.type) + ", " + std::to_string(c.srid) + "));");
        EXPECT_EQ(CPgTableStore::Open(Connect(), "public", "declared")->GetSrid(), c.srid);
    }
}

// A geometry column of no declared system whose system a check keeps, as
// older PostGIS made them, opens in that system as geometry_columns lists it.
TEST_F(TableLayerTest, ATableWhoseSystemACheckKeepsOpensInIt)
{
    Psql("DROP TABLE IF EXISTS checked; CREATE TABLE checked (gid serial PRIMARY KEY, geom geometry, "
         "CONSTRAINT enforce_srid_geom CHECK (st_srid(geom) = 32633)); "
         "INSERT INTO checked (geom) VALUES (ST_SetSRID(ST_MakePoint(500000, 5000000), 32633));");
    ASSERT_EQ(Psql("SELECT srid FROM geometry_columns WHERE f_table_name = 'checked'"), "32633");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "checked");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(map->GetProjectionCode(), 32633);
    EXPECT_EQ(layer->GetObjectCount(), 1);
}

TEST_F(TableLayerTest, AServerThatWentAwayLosesNothing)
{
    Export("field");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "field");
    ASSERT_NE(layer, nullptr);
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    EXPECT_TRUE(map->TakeTableServerLoss().IsEmpty());
    cluster.Stop();
    // The user is told once that the server went, at the next look for other editors' rows.
    map->PollTableLayers();
    EXPECT_NE(map->TakeTableServerLoss().Find("cannot be reached"), -1);
    map->PollTableLayers();
    EXPECT_TRUE(map->TakeTableServerLoss().IsEmpty());
    // Recorded while the server is down: the ids were reserved ahead.
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        auto* node = new CMapNode;
        node->SetPosition(100 + i, 200);
        layer->AddObject(node, TRUE);
        ids.push_back(node->GetMapeID());
    }
    m_Boxes.Clear();
    EXPECT_FALSE(map->SaveTableLayers());
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
    EXPECT_NE(m_Boxes.Boxes()[0].text.Find("Nothing of them is lost"), -1) << m_Boxes.Boxes()[0].text.GetString();
    cluster.Start();
    m_Boxes.Clear();
    ASSERT_TRUE(map->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes()[0].text.GetString());
    EXPECT_EQ(Psql("SELECT count(*) FROM field WHERE id IN (" + std::to_string(ids[0]) + "," + std::to_string(ids[1]) +
                   "," + std::to_string(ids[2]) + ")"),
              "3");
    // Back, and gone again: told again.
    map->PollTableLayers();
    EXPECT_TRUE(map->TakeTableServerLoss().IsEmpty());
    cluster.Stop();
    map->PollTableLayers();
    EXPECT_FALSE(map->TakeTableServerLoss().IsEmpty());
    cluster.Start();
}

namespace {
// What an opening made of a layer: every index entry in tree order with its
// stored boundary, the nodes and texts, the bounds, and the boxes shown.
struct OpenedLayer {
    std::vector<std::string> entries;
    std::vector<int> points;
    CDoubleRect bounds;
    std::vector<std::string> boxes;
};

OpenedLayer Opened(CMapLayer& layer, const ModalRecorder& recorder)
{
    OpenedLayer opened;
    for (const LayerIndexEntry& e : layer.ExactIndexEntries()) {
        char text[160];
        std::snprintf(text, sizeof text, "%d %.17g %.17g %.17g %.17g", e.id, e.rect.left, e.rect.top, e.rect.right,
                      e.rect.bottom);
        opened.entries.push_back(text);
    }
    for (POSITION pos = layer.GetPointObjects().GetHeadPosition(); pos;)
        opened.points.push_back(layer.GetPointObjects().GetNext(pos)->GetMapeID());
    opened.bounds = layer.GetBounds();
    // The boxes without the layer's name, which is the table's or the file's.
    for (const MessageBoxRequest& box : recorder.Boxes()) {
        std::string text = box.text.GetString();
        const std::string name = layer.GetName().GetString();
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name))
            text.replace(at, name.size(), "<layer>");
        opened.boxes.push_back(text);
    }
    return opened;
}
}

// A table of many rows (several of the server's batches), some of them
// damaged on the server, opens into exactly the layer the opening of its
// working file as a layer file makes: the same entries in the same tree, the
// same nodes and texts, bounds, and damaged rows named and left out.
TEST_F(TableLayerTest, ATableOpensAsItsWorkingFileOpensAsALayerFile)
{
    Export("many");
    // Copies of the shapes of few vertices (the curves' outlines are long),
    // without the table's notifications, which the map does not await here.
    const std::string copies =
        "SET session_replication_role = replica; INSERT INTO many (kv_kind, kv_label_record, kv_label_text, kv_style_record, kv_boundary, "
        "kv_geometry_record, kv_attribute, kv_active_handle, geom, \"Name\", \"Count\", \"Ratio\", \"Done\", \"Seen\") "
        "SELECT kv_kind, kv_label_record, kv_label_text, kv_style_record, kv_boundary, kv_geometry_record, "
        "kv_attribute, kv_active_handle, ST_Translate(geom, k, k), \"Name\", \"Count\", \"Ratio\", \"Done\", \"Seen\" "
        "FROM many, generate_series(1, 2000) AS k WHERE ST_NPoints(geom) < 100 ORDER BY k, id";
    Psql(copies);
    const auto oneOf = [](int kind, int after) {
        return "(SELECT min(id) FROM many WHERE kv_kind = " + std::to_string(kind) + " AND id > " +
               std::to_string(after) + ")";
    };
    // A geometry of no whole position, a boundary of no rectangle's size, a
    // node of no position; and an empty geometry, which a polyline may hold.
    Psql("UPDATE many SET kv_geometry_record = '\\x0102' WHERE id = " + oneOf(MAP_OBJECT_POLYLINE, 4000));
    Psql("UPDATE many SET kv_boundary = '\\x00' WHERE id = " + oneOf(MAP_OBJECT_POLYLINE, 7000));
    Psql("UPDATE many SET kv_geometry_record = '\\x01' WHERE id = " + oneOf(MAP_OBJECT_NODE, 12000));
    Psql("UPDATE many SET kv_geometry_record = '\\x' WHERE id = " + oneOf(MAP_OBJECT_POLYLINE, 11000));
    const int rows = std::stoi(Psql("SELECT count(*) FROM many"));
    ASSERT_GT(rows, 12000);

    m_Boxes.Clear();
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "many");
    ASSERT_NE(layer, nullptr);
    const OpenedLayer table = Opened(*layer, m_Boxes);
    ASSERT_EQ(table.boxes.size(), 1u);
    EXPECT_NE(table.boxes[0].find("3 damaged objects"), std::string::npos) << table.boxes[0];
    EXPECT_EQ(layer->GetObjectCount(), rows - 3);

    // The working file as the fill left it (the opening's writes taken
    // back), opened as any layer file.
    const std::string working = sqlite3_db_filename(layer->GetDatabase()->GetHandle(), "main");
    layer->CloseDatabase();
    const CString copy = m_Folder.File("Working.klz");
    std::filesystem::copy_file(working, copy.GetString());
    m_Boxes.Clear();
    std::unique_ptr<CMapModel> fileMap;
    CMapLayer* file = layerfile::OpenInNewMap(fileMap, copy, 100, 1.0);
    ASSERT_NE(file, nullptr);
    const OpenedLayer asFile = Opened(*file, m_Boxes);
    EXPECT_EQ(table.entries, asFile.entries);
    EXPECT_EQ(table.points, asFile.points);
    EXPECT_TRUE(table.bounds == asFile.bounds);
    EXPECT_EQ(table.boxes, asFile.boxes);
}

// Cancelled between two batches of the server's rows: no layer, and the
// connection stands with no transaction left open, ready for the next.
TEST_F(TableLayerTest, ACancelledOpeningLeavesTheConnectionReady)
{
    Export("cancelled");
    // Copies of the shapes of few vertices.
    Psql("SET session_replication_role = replica; INSERT INTO cancelled (kv_kind, kv_boundary, kv_geometry_record, geom) "
         "SELECT kv_kind, kv_boundary, kv_geometry_record, ST_Translate(geom, k, k) FROM cancelled, "
         "generate_series(1, 3000) AS k WHERE ST_NPoints(geom) < 100");
    const long long rows = std::stoll(Psql("SELECT count(*) FROM cancelled"));
    auto connection = Connect();
    CMapModel map;
    CString error, notes;
    long long seen = 0;
    // Asked while the first batch is awaited too: the cancel comes after it.
    const auto cancel = [&seen](long long done) {
        seen = done;
        return done == 0;
    };
    EXPECT_EQ(map.OpenTableLayer(connection, "public", "cancelled", cancel, error, notes), nullptr);
    EXPECT_NE(error.Find("cancelled"), -1) << error.GetString();
    EXPECT_TRUE(connection->IsOpen());
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, rows);
    EXPECT_EQ(connection->Exec("SELECT count(*) FROM cancelled").Int64(0, 0), rows);
    EXPECT_EQ(connection->Exec("SELECT pg_current_xact_id_if_assigned() IS NULL AND now() = statement_timestamp()")
                  .Bool(0, 0),
              true);
    CMapLayer* layer = map.OpenTableLayer(connection, "public", "cancelled", nullptr, error, notes);
    ASSERT_NE(layer, nullptr) << error.GetString();
    EXPECT_EQ(layer->GetObjectCount(), rows);
}

// Fields added, removed and given another type reach the table at the save
// with the values given after the change, and a new map reads them back with
// their types; a role that may not change the table is refused, and keeps all.
TEST_F(TableLayerTest, FieldChangesReachTheTableAtTheSave)
{
    Export("fields");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "fields");
    ASSERT_NE(layer, nullptr);
    // Ratio goes, Count becomes text, Owner and Checked are new.
    ChangeFields(layer, {1, 2},
                 {CMapField("Count", FIELD_TYPE_STRING, 20), CMapField("Owner", FIELD_TYPE_STRING, 30),
                  CMapField("Checked", FIELD_TYPE_BOOL, 1)});
    // Values given after the change, to a node and to a line.
    for (int id : {1, 2}) {
        CMapObject* object = layer->LoadObject(id, TRUE);
        ASSERT_NE(object, nullptr);
        object->SetAttributeText(layer->FindField("Owner"), id == 1 ? "Ann" : "Bob");
        object->SetAttributeText(layer->FindField("Checked"), "T");
        object->SetAttributeText(layer->FindField("Count"), "twelve");
        object->SaveChanges();
        if (!CMapLayer::IsPointObjectType(object->GetType()))
            delete object;
    }
    ASSERT_TRUE(map->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes()[0].text.GetString());
    EXPECT_EQ(Psql("SELECT string_agg(attname || ':' || format_type(atttypid, atttypmod), ',' ORDER BY attname) FROM "
                   "pg_attribute WHERE attrelid = 'fields'::regclass AND attnum > 0 AND NOT attisdropped AND attname "
                   "IN ('Name', 'Count', 'Ratio', 'Done', 'Seen', 'Owner', 'Checked')"),
              "Checked:boolean,Count:text,Done:boolean,Name:text,Owner:text,Seen:date");
    EXPECT_EQ(Psql("SELECT string_agg(concat_ws('|', \"Owner\", \"Checked\", \"Count\", \"Done\"), ';' ORDER BY id) "
                   "FROM fields WHERE id IN (1, 2, 3)"),
              "Ann|t|twelve|f;Bob|t|twelve|t;t");

    // A new map reads the fields back with their types, in the working file too.
    std::unique_ptr<CMapModel> again;
    CMapLayer* reread = OpenTable(again, "fields");
    ASSERT_NE(reread, nullptr);
    ASSERT_EQ(reread->GetFieldCount(), layer->GetFieldCount());
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        EXPECT_TRUE(reread->GetField(i).IsEqual(layer->GetField(i))) << i;
    CSQLiteStatement declared;
    reread->GetDatabase()->Prepare("select group_concat(name || ':' || type, ',') from "
                                   "pragma_table_info('_MapMetaData') where name in ('Done', 'Checked');",
                                   declared);
    ASSERT_FALSE(declared.IsEmpty());
    ASSERT_EQ(declared.Step(), SQLITE_ROW);
    EXPECT_EQ(declared.ColumnText(0), "Done:BOOL,Checked:BOOL");
    declared.Finalize();
    EXPECT_EQ(ValueOf(reread, 2, "Owner"), "Bob");
    EXPECT_EQ(ValueOf(reread, 1, "Checked"), "T");
    EXPECT_EQ(ValueOf(reread, 3, "Done"), "T");

    // An editor whose role may write rows but not change the table: refused
    // with why, nothing written, the field and the value kept for a later save.
    Psql("DROP ROLE IF EXISTS clerk; CREATE ROLE clerk LOGIN PASSWORD 'pen'; "
         "GRANT SELECT, INSERT, UPDATE, DELETE ON fields, kv_layer_settings TO clerk; "
         "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO clerk;");
    PgConnectionSettings settings = PgSocketSettings();
    settings.host = "127.0.0.1";
    settings.user = "clerk";
    std::unique_ptr<CMapModel> clerkMap;
    CMapLayer* clerk = OpenTable(clerkMap, "fields", Connect(settings, "pen"));
    ASSERT_NE(clerk, nullptr);
    ASSERT_FALSE(clerk->IsReadOnly());
    ChangeFields(clerk, {}, {CMapField("Extra", FIELD_TYPE_STRING, 10)});
    Rename(clerk, 2, "by the clerk");
    m_Boxes.Clear();
    EXPECT_FALSE(clerkMap->SaveTableLayers());
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
    EXPECT_NE(m_Boxes.Boxes()[0].text.Find("may not change the fields"), -1) << m_Boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(Psql("SELECT count(*) FROM pg_attribute WHERE attrelid = 'fields'::regclass AND attname = 'Extra'"), "0");
    EXPECT_EQ(Psql("SELECT coalesce(\"Name\", '-') FROM fields WHERE id = 2"), "-");
    EXPECT_GE(clerk->FindField("Extra"), 0);
    EXPECT_EQ(ValueOf(clerk, 2, "Name"), "by the clerk");
}

// A field given another width, or a type its column holds as well, is
// removed and added again by the layer, empty: its column stays, and its
// values come back from it rather than being emptied there by the next write
// of a row.
TEST_F(TableLayerTest, AFieldWhoseColumnStaysKeepsItsValues)
{
    Export("widened");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "widened");
    ASSERT_NE(layer, nullptr);
    const std::string before =
        Psql("SELECT string_agg(id || ':' || coalesce(\"Name\", '-') || ':' || coalesce(\"Count\"::text, '-'), ' ' "
             "ORDER BY id) FROM widened");
    const CString name = ValueOf(layer, 1, "Name");
    ASSERT_FALSE(name.IsEmpty());
    ChangeFields(layer, {0, 1}, {CMapField("Name", FIELD_TYPE_STRING, 60), CMapField("Count", FIELD_TYPE_SHORT, 6)});
    ASSERT_EQ(ValueOf(layer, 1, "Name"), "");
    // Row 1 written by the save for another change.
    {
        CMapObject* object = layer->LoadObject(1, TRUE);
        ASSERT_NE(object, nullptr);
        object->SetAttributeText(layer->FindField("Done"), "T");
        object->SaveChanges();
        if (!CMapLayer::IsPointObjectType(object->GetType()))
            delete object;
    }
    ASSERT_TRUE(map->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes()[0].text.GetString());
    EXPECT_EQ(Psql("SELECT string_agg(id || ':' || coalesce(\"Name\", '-') || ':' || coalesce(\"Count\"::text, '-'), ' ' "
                   "ORDER BY id) FROM widened"),
              before);
    EXPECT_EQ(Psql("SELECT \"Done\" FROM widened WHERE id = 1"), "t");
    EXPECT_EQ(ValueOf(layer, 1, "Name"), name);
}

TEST(TableGeometry, OutsideBytesAreReadWithinTheirLength)
{
    // Counts that claim more than the bytes hold, and every cut of a sound geometry.
    const unsigned char polygon[] = {1, 3, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    RowFromGeometry row;
    CString why;
    ASSERT_TRUE(EwkbToStoredRow(polygon, sizeof polygon, row, why)) << why.GetString();
    EXPECT_EQ(row.type, MAP_OBJECT_POLYGON);
    EXPECT_EQ(row.geometry.size(), 3u * 16);   // the closing point is dropped
    for (size_t cut = 0; cut < sizeof polygon; ++cut)
        EXPECT_FALSE(EwkbToStoredRow(polygon, (int)cut, row, why)) << cut;
    unsigned char huge[sizeof polygon];
    std::copy(polygon, polygon + sizeof polygon, huge);
    huge[9] = 0xff, huge[10] = 0xff, huge[11] = 0xff, huge[12] = 0x7f;
    EXPECT_FALSE(EwkbToStoredRow(huge, sizeof huge, row, why));
}

namespace {
// The field list the table's settings row holds, by names.
std::string ListedFields(const char* table)
{
    std::unique_ptr<CMapModel> map = std::make_unique<CMapModel>();
    CString error, notes;
    CMapLayer* layer = map->OpenTableLayer(Connect(), "public", table, nullptr, error, notes);
    if (!layer)
        return "(not opened: " + std::string(error.GetString()) + ")";
    std::string names;
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        names += (i ? "," : "") + std::string(layer->GetField(i).GetName().GetString());
    return names;
}
}

// A field another editor removed while this layer still shows it: the save
// stops with one message naming it and what to do, writes nothing and keeps
// every change; once this layer lets the field go, the rest is saved.
TEST_F(TableLayerTest, AFieldAnotherEditorRemovedStopsTheSaveUntilThisLayerLetsItGo)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("dropped"));
    ChangeFields(b, {2}, {});   // Ratio
    ASSERT_TRUE(mapB->SaveTableLayers());

    Rename(a, 2, "from A");
    for (int attempt = 0; attempt < 2; ++attempt) {
        const CString text = RefusedSave(*mapA);
        EXPECT_NE(text.Find("\"Ratio\""), -1) << text.GetString();
        EXPECT_NE(text.Find("Layer Structure"), -1) << text.GetString();
        EXPECT_EQ(text.Find("server can be reached"), -1) << text.GetString();
        EXPECT_EQ(Psql("SELECT coalesce(\"Name\", '-') FROM dropped WHERE id = 2"), "-");
        EXPECT_EQ(ValueOf(a, 2, "Name"), "from A");
    }

    ChangeFields(a, {2}, {});
    ASSERT_TRUE(mapA->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes().back().text.GetString());
    EXPECT_EQ(Psql("SELECT \"Name\" FROM dropped WHERE id = 2"), "from A");
    EXPECT_EQ(ListedFields("dropped"), "Name,Count,Done,Seen");
    // A column dropped by hand, not through an editor, is met alike.
    Psql("ALTER TABLE dropped DROP COLUMN \"Done\"");
    Rename(a, 3, "again");
    const CString text = RefusedSave(*mapA);
    EXPECT_NE(text.Find("\"Done\""), -1) << text.GetString();
}

// A field removed under this layer, by another editor or by hand: each read
// of others' saves would name its column. No change of this map gave it a
// value, so the layer lets it go by itself and says so once, naming it and
// the table, never the server's words; what others saved meanwhile is read
// in at once, and the change made here stays and saves. A column added is
// no matter.
TEST_F(TableLayerTest, AFieldRemovedUnderTheLayerLeavesItAndOthersSavesAreFollowedOn)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("dropped_follow"));
    CPgConnection& connectionA = TableOfStore(a->GetStore())->GetConnection();
    std::vector<CMapLayer*> built;
    mapA->SetFieldsListener([&built](CMapLayer* layer) { built.push_back(layer); });
    Psql("ALTER TABLE dropped_follow ADD COLUMN extra integer");
    Psql("UPDATE dropped_follow SET \"Name\" = 'while added' WHERE id = 2");
    EXPECT_EQ(PollUntilRead(*mapA, connectionA), 1);
    EXPECT_EQ(ValueOf(a, 2, "Name"), "while added");
    EXPECT_TRUE(mapA->TakeTableServerLoss().IsEmpty());

    for (const bool byHand : {false, true}) {
        SCOPED_TRACE(byHand ? "by hand" : "by an editor");
        const char* gone = byHand ? "Done" : "Ratio";
        Rename(a, 4, byHand ? "mine again" : "mine");
        if (byHand) {
            Psql("ALTER TABLE dropped_follow RENAME COLUMN \"Done\" TO \"Finished\"");
        } else {
            ChangeFields(b, {2}, {});   // Ratio
            ASSERT_TRUE(mapB->SaveTableLayers());
        }
        Psql("UPDATE dropped_follow SET \"Name\" = 'meanwhile' WHERE id = 3");
        // The read that fails, the table's fields asked for, and the rows read.
        EXPECT_GE(PollUntilRead(*mapA, connectionA, 10), 1);
        EXPECT_EQ(ValueOf(a, 3, "Name"), "meanwhile");
        EXPECT_EQ(a->FindField(gone), -1);
        EXPECT_EQ(built, std::vector<CMapLayer*>{a});
        built.clear();
        const CString told = mapA->TakeTableServerLoss();
        EXPECT_NE(told.Find("\"" + CString(gone) + "\""), -1) << told.GetString();
        EXPECT_NE(told.Find("public.dropped_follow"), -1) << told.GetString();
        EXPECT_EQ(told.Find("does not exist"), -1) << told.GetString();
        EXPECT_EQ(told.Find("Layer Structure"), -1) << told.GetString();
        EXPECT_TRUE(mapA->TakeTableServerLoss().IsEmpty());
        EXPECT_EQ(ValueOf(a, 4, "Name"), byHand ? "mine again" : "mine");
        // A column renamed by hand is a field under its new name, with its values.
        if (byHand) {
            EXPECT_NE(told.Find("\"Finished\""), -1) << told.GetString();
            EXPECT_EQ(ValueOf(a, 1, "Finished"), "F");
            EXPECT_EQ(ValueOf(a, 2, "Finished"), "T");
        }

        ASSERT_TRUE(mapA->SaveTableLayers())
            << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes().back().text.GetString());
        EXPECT_EQ(Psql("SELECT \"Name\" FROM dropped_follow WHERE id = 4"), byHand ? "mine again" : "mine");
        EXPECT_TRUE(mapA->TakeTableServerLoss().IsEmpty());
        Psql("UPDATE dropped_follow SET \"Name\" = 'x' WHERE id = 3");
        EXPECT_EQ(PollUntilRead(*mapA, connectionA), 1);
        EXPECT_EQ(ValueOf(a, 3, "Name"), "x");
    }
    // The field renamed by hand is listed under its new name since the save; the column of a type no
    // field's column has here is not.
    EXPECT_EQ(ListedFields("dropped_follow"), "Name,Count,Seen,Finished");
    EXPECT_EQ(Psql("SELECT position(encode('Finished', 'hex') in fields) > 0 AND position(encode('Done', 'hex') in "
                   "fields) = 0 FROM kv_layer_settings WHERE table_name = 'dropped_follow'"),
              "t");
}

// Columns of this program's table renamed, dropped and added with psql, the
// settings row's field list left as it was: the layer opens with the
// table's columns as its fields, a renamed column's values under its new
// name and an added one's with its own, a name the layout's columns would
// take read back to its field's name; a column whose type a save would
// change (varchar), that the table computes, or whose name differs from
// another field's (or the working file's own columns) only in case, is not
// shown and left as it is. The opening tells each, and the next save writes the list anew.
TEST_F(TableLayerTest, ColumnsRenamedDroppedOrAddedByHandInTheOwnTableAreTheFieldsAtTheOpening)
{
    Export("by_hand");
    Psql("ALTER TABLE by_hand RENAME COLUMN \"Count\" TO \"Total\"; ALTER TABLE by_hand DROP COLUMN \"Ratio\"; "
         "ALTER TABLE by_hand ADD COLUMN \"Depth\" double precision, ADD COLUMN geom_ text, "
         "ADD COLUMN remark varchar(20), ADD COLUMN twice bigint GENERATED ALWAYS AS (id * 2) STORED, "
         "ADD COLUMN name text, ADD COLUMN \"MapeID\" bigint; "
         "UPDATE by_hand SET \"Depth\" = id + 0.25, geom_ = 'g' || id, remark = 'r' || id;");
    std::unique_ptr<CMapModel> map;
    CString notes;
    CMapLayer* layer = OpenTable(map, "by_hand", nullptr, &notes);
    ASSERT_NE(layer, nullptr);
    std::string names;
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        names += (i ? "," : "") + std::string(layer->GetField(i).GetName().GetString());
    EXPECT_EQ(names, "Name,Done,Seen,Total,Depth,geom");
    for (const char* named :
         {"\"Count\"", "\"Ratio\"", "\"Total\"", "\"remark\"", "\"twice\"", "\"name\"", "\"MapeID\"", "public.by_hand"})
        EXPECT_NE(notes.Find(named), -1) << named << ": " << notes.GetString();
    EXPECT_EQ(ValueOf(layer, 1, "Total"), "-7");
    EXPECT_EQ(ValueOf(layer, 2, "Total"), "42");
    EXPECT_EQ(ValueOf(layer, 3, "Depth").Left(4), "3.25");
    EXPECT_EQ(ValueOf(layer, 3, "geom"), "g3");

    CMapObject* node = layer->LoadObject(1, TRUE);   // a node: the layer's own
    ASSERT_NE(node, nullptr);
    node->SetAttributeText(layer->FindField("Total"), "77");
    node->SetAttributeText(layer->FindField("geom"), "mine");
    node->SaveChanges();
    m_Boxes.Clear();
    ASSERT_TRUE(map->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes().back().text.GetString());
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << m_Boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(Psql("SELECT \"Total\" || ' ' || geom_ || ' ' || remark || ' ' || twice FROM by_hand WHERE id = 1"),
              "77 mine r1 2");
    EXPECT_EQ(Psql("SELECT position(encode('Total', 'hex') in fields) > 0 AND position(encode('Count', 'hex') in "
                   "fields) = 0 AND position(encode('Ratio', 'hex') in fields) = 0 FROM kv_layer_settings WHERE "
                   "table_name = 'by_hand'"),
              "t");
    std::unique_ptr<CMapModel> again;
    CString notesAgain;
    CMapLayer* reopened = OpenTable(again, "by_hand", nullptr, &notesAgain);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(ValueOf(reopened, 1, "Total"), "77");
    EXPECT_EQ(notesAgain.Find("\"Total\""), -1) << notesAgain.GetString();
    EXPECT_NE(notesAgain.Find("\"remark\""), -1) << notesAgain.GetString();
}

// A field removed under this layer while a change of this map gave it a
// value: the field and the value stay, the status line names the field and
// what to do, the save refuses naming it and writes nothing; once the user
// lets the field go, the rest saves and others' saves are read in again.
TEST_F(TableLayerTest, AFieldRemovedUnderAValueGivenHereStaysNamedUntilLetGo)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("dropped_held"));
    CPgConnection& connectionA = TableOfStore(a->GetStore())->GetConnection();
    CMapObject* node = a->LoadObject(1, TRUE);   // a node: the layer's own
    ASSERT_NE(node, nullptr);
    node->SetAttributeText(a->FindField("Count"), "99");
    node->SaveChanges();
    Rename(a, 2, "from A");
    ChangeFields(b, {1}, {});   // Count
    ASSERT_TRUE(mapB->SaveTableLayers());
    Psql("UPDATE dropped_held SET \"Name\" = 'meanwhile' WHERE id = 3");

    EXPECT_EQ(PollUntilRead(*mapA, connectionA, 10), 0);
    EXPECT_EQ(ValueOf(a, 1, "Count"), "99");
    const CString told = mapA->TakeTableServerLoss();
    EXPECT_NE(told.Find("\"Count\""), -1) << told.GetString();
    EXPECT_NE(told.Find("public.dropped_held"), -1) << told.GetString();
    EXPECT_NE(told.Find("Layer Structure"), -1) << told.GetString();
    EXPECT_EQ(told.Find("does not exist"), -1) << told.GetString();
    EXPECT_EQ(PollUntilRead(*mapA, connectionA), 0);
    EXPECT_TRUE(mapA->TakeTableServerLoss().IsEmpty());

    const CString refused = RefusedSave(*mapA);
    EXPECT_NE(refused.Find("\"Count\""), -1) << refused.GetString();
    EXPECT_EQ(Psql("SELECT coalesce(\"Name\", '-') FROM dropped_held WHERE id = 2"), "-");
    EXPECT_EQ(ValueOf(a, 1, "Count"), "99");

    ChangeFields(a, {a->FindField("Count")}, {});
    ASSERT_TRUE(mapA->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes().back().text.GetString());
    EXPECT_EQ(Psql("SELECT \"Name\" FROM dropped_held WHERE id = 2"), "from A");
    EXPECT_GE(PollUntilRead(*mapA, connectionA, 10), 1);
    EXPECT_EQ(ValueOf(a, 3, "Name"), "meanwhile");
}

// A field renamed in Layer Structure (removed, and another added of the
// same type and width) in this program's own table: the user is asked
// whether it is a rename, and a yes renames its column, every value kept,
// a row changed in the same save included; a new opening reads them under
// the new name, and another editor takes them there. A no removes the
// column with its values, as she said.
TEST_F(TableLayerTest, AFieldRenamedInTheOwnTableKeepsItsValuesWhenSaidSo)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("renamed_own"));
    CPgConnection& connectionB = TableOfStore(b->GetStore())->GetConnection();
    const std::string counts = "-7 42 -7 42 -7 42 -7 42 -7 42";
    ChangeFields(a, {1}, {CMapField("Total", FIELD_TYPE_INTEGER, 10)});   // Count
    Rename(a, 3, "changed");
    {
        ModalRecorder yes({IDYES}, IDOK);
        ASSERT_TRUE(mapA->SaveTableLayers()) << (yes.Boxes().empty() ? "" : yes.Boxes().back().text.GetString());
        ASSERT_EQ(yes.Boxes().size(), 1u);
        const CString asked = yes.Boxes()[0].text;
        EXPECT_NE(asked.Find("\"Count\" renamed \"Total\""), -1) << asked.GetString();
        EXPECT_EQ(asked.Find("another program"), -1) << asked.GetString();
    }
    EXPECT_EQ(Psql("SELECT string_agg(coalesce(\"Total\"::text, '-'), ' ' ORDER BY id) FROM renamed_own"), counts);
    EXPECT_EQ(Psql("SELECT \"Name\" FROM renamed_own WHERE id = 3"), "changed");
    EXPECT_EQ(ValueOf(a, 4, "Total"), "42");
    std::unique_ptr<CMapModel> mapC;
    CMapLayer* c = OpenTable(mapC, "renamed_own");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->FindField("Count"), -1);
    EXPECT_EQ(ValueOf(c, 2, "Total"), "42");

    // The other editor, which read "Count", meets the rename at the next
    // row it reads and takes the fields with their values.
    Psql("UPDATE renamed_own SET \"Name\" = 'later' WHERE id = 5");
    EXPECT_GE(PollUntilRead(*mapB, connectionB, 10), 1);
    EXPECT_EQ(b->FindField("Count"), -1);
    EXPECT_EQ(ValueOf(b, 2, "Total"), "42");
    EXPECT_EQ(ValueOf(b, 5, "Name"), "later");

    ChangeFields(a, {a->FindField("Ratio")}, {CMapField("Share", FIELD_TYPE_DOUBLE, 12)});
    {
        ModalRecorder no({IDNO}, IDOK);
        ASSERT_TRUE(mapA->SaveTableLayers()) << (no.Boxes().empty() ? "" : no.Boxes().back().text.GetString());
        EXPECT_EQ(no.Boxes().size(), 1u);
    }
    EXPECT_EQ(Psql("SELECT count(*) FROM renamed_own WHERE \"Share\" IS NOT NULL"), "0");
    EXPECT_EQ(Psql("SELECT count(*) FROM pg_attribute WHERE attrelid = 'renamed_own'::regclass AND attname = "
                   "'Ratio' AND NOT attisdropped"),
              "0");
}

// Two editors that changed the fields of one table from the same reading:
// the second save carries its own change onto the first's, so the table
// keeps both and neither list overwrites the other; a name both gave
// another type stops the save instead.
TEST_F(TableLayerTest, FieldChangesOfTwoEditorsBothReachTheTable)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("twofold"));
    ChangeFields(a, {}, {CMapField("Owner", FIELD_TYPE_STRING, 30)});
    ChangeFields(b, {4}, {CMapField("Checked", FIELD_TYPE_BOOL, 1), CMapField("Tag", FIELD_TYPE_INTEGER, 10)});
    CMapObject* node = a->LoadObject(1, TRUE);   // a node: the layer's own
    ASSERT_NE(node, nullptr);
    node->SetAttributeText(a->FindField("Owner"), "Ann");
    node->SaveChanges();
    node = b->LoadObject(10, TRUE);   // the text, another row
    ASSERT_NE(node, nullptr);
    node->SetAttributeText(b->FindField("Checked"), "T");
    node->SaveChanges();
    Rename(b, 2, "from B");

    ASSERT_TRUE(mapA->SaveTableLayers());
    ASSERT_TRUE(mapB->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes().back().text.GetString());
    EXPECT_EQ(ListedFields("twofold"), "Name,Count,Ratio,Done,Owner,Checked,Tag");
    EXPECT_EQ(Psql("SELECT string_agg(coalesce(\"Owner\", '-') || '|' || coalesce(\"Checked\"::text, '-'), ';' "
                   "ORDER BY id) FROM twofold WHERE id IN (1, 10)"),
              "Ann|-;-|true");
    EXPECT_EQ(Psql("SELECT \"Name\" FROM twofold WHERE id = 2"), "from B");
    EXPECT_EQ(Psql("SELECT count(*) FROM pg_attribute WHERE attrelid = 'twofold'::regclass AND attname = 'Seen' "
                   "AND NOT attisdropped"),
              "0");
    // B saves again with nothing of its fields changed: A's field stays.
    Rename(b, 3, "B again");
    ASSERT_TRUE(mapB->SaveTableLayers());
    EXPECT_EQ(ListedFields("twofold"), "Name,Count,Ratio,Done,Owner,Checked,Tag");
    EXPECT_EQ(Psql("SELECT \"Owner\" FROM twofold WHERE id = 1"), "Ann");

    // A third editor gives Tag as text what B made a number: told, nothing written.
    std::unique_ptr<CMapModel> mapC;
    CMapLayer* c = OpenTable(mapC, "twofold");
    ASSERT_NE(c, nullptr);
    Psql("ALTER TABLE twofold DROP COLUMN \"Tag\"; ALTER TABLE twofold ADD COLUMN \"Label\" bigint");
    ChangeFields(c, {}, {CMapField("Label", FIELD_TYPE_STRING, 10)});
    Rename(c, 4, "from C");
    const CString text = RefusedSave(*mapC);
    EXPECT_NE(text.Find("\"Tag\""), -1) << text.GetString();
    EXPECT_NE(text.Find("\"Label\" of another type"), -1) << text.GetString();
    EXPECT_EQ(Psql("SELECT coalesce(\"Name\", '-') FROM twofold WHERE id = 4"), "-");
}

// A settings row written by hand with a name that is not hex: the table is
// named damaged, at the opening and at a save, and nothing is written.
TEST_F(TableLayerTest, ADamagedFieldListIsToldNotThrownAt)
{
    Export("damaged");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "damaged");
    ASSERT_NE(layer, nullptr);
    Psql("UPDATE kv_layer_settings SET fields = '3,40,4e616d65;4,10,zz' WHERE table_name = 'damaged'");
    Rename(layer, 2, "after the damage");
    EXPECT_NE(RefusedSave(*map).Find("damaged"), -1);
    EXPECT_EQ(Psql("SELECT coalesce(\"Name\", '-') FROM damaged WHERE id = 2"), "-");

    std::unique_ptr<CMapModel> again = std::make_unique<CMapModel>();
    CString error, notes;
    EXPECT_EQ(again->OpenTableLayer(Connect(), "public", "damaged", nullptr, error, notes), nullptr);
    EXPECT_NE(error.Find("damaged"), -1) << error.GetString();
}

// What a database layer holds unsaved is the map's own changes alone, not
// the rows read again from other editors' saves; a layer removed from the
// map keeps them until the map's save writes them, as a layer file does.
TEST_F(TableLayerTest, ARemovedLayerKeepsItsChangesForTheMapsSave)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("removed"));
    Rename(b, 2, "from B");
    ASSERT_TRUE(mapB->SaveTableLayers());
    TableOfStore(a->GetStore())->GetConnection().Exec("SELECT 1");
    ASSERT_EQ(PollUntilRead(*mapA, TableOfStore(a->GetStore())->GetConnection()), 1);
    EXPECT_FALSE(a->HasUnsavedChanges());
    EXPECT_FALSE(mapA->HasUnsavedTableChanges());

    Rename(a, 3, "from A");
    EXPECT_TRUE(a->HasUnsavedChanges());
    mapA->RetireLayer(a);
    EXPECT_EQ(mapA->GetLayerCount(), 0);
    EXPECT_TRUE(mapA->HasUnsavedTableChanges());
    ASSERT_TRUE(mapA->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(\"Name\", ',' ORDER BY id) FROM removed WHERE id IN (2, 3)"), "from B,from A");
    EXPECT_FALSE(mapA->HasUnsavedTableChanges());
}

// A read on a connection other layers share, cancelled while it waits
// (another session holds the table), closes the connection so that the
// server rolls it back; the other layers go on: the connection is made again
// at the next look for others' saves, no loss told, what others saved
// meanwhile read, their saves notified again, and their own changes saved.
TEST_F(TableLayerTest, ACancelledReadOnASharedConnectionLeavesItsOtherLayersFollowingAndSaving)
{
    Export("taken");
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("around"));
    auto shared = Connect();
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "around", shared);
    ASSERT_NE(layer, nullptr);

    auto holder = Connect();
    holder->Begin();
    holder->Exec("LOCK TABLE taken IN ACCESS EXCLUSIVE MODE");
    {
        int waits = 0;
        CPgConnection::WaitScope scope(*shared, [&waits] { return ++waits < 20; });
        CString error, notes;
        EXPECT_EQ(map->OpenTableLayer(shared, "public", "taken", nullptr, error, notes), nullptr);
        EXPECT_NE(error.Find("cancelled"), -1) << error.GetString();
        EXPECT_EQ(waits, 20);
    }
    holder->Rollback();
    EXPECT_FALSE(shared->IsOpen());
    EXPECT_EQ(map->GetLayerCount(), 1);

    // Saved by another editor while no connection listened.
    Rename(b, 2, "while away");
    ASSERT_TRUE(mapB->SaveTableLayers());
    int read = 0;
    do
        read += map->PollTableLayers();
    while (!shared->IsOpen() && shared->IsUsable());
    ASSERT_TRUE(shared->IsOpen());
    read += PollUntilRead(*map, *shared);
    EXPECT_EQ(read, 1);
    EXPECT_TRUE(map->TakeTableServerLoss().IsEmpty());
    EXPECT_EQ(ValueOf(layer, 2, "Name"), "while away");

    // Notified again.
    Rename(b, 3, "notified");
    ASSERT_TRUE(mapB->SaveTableLayers());
    shared->Exec("SELECT 1");
    EXPECT_EQ(PollUntilRead(*map, *shared), 1);
    EXPECT_EQ(ValueOf(layer, 3, "Name"), "notified");

    Rename(layer, 4, "saved after");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT \"Name\" FROM around WHERE id = 4"), "saved after");
}

// The map's look for others' saves while a read holds its connection: the
// opening of a second table on the connection is held by the server in the
// middle of its read (its rows pass a gate the test keeps shut), so that the
// look runs at a known point of the read. It must neither wait for the
// connection nor take what arrived on it: a notification taken then could
// not be read, and the row another editor saved would never be shown.
TEST_F(TableLayerTest, TheLookForOthersSavesLeavesAConnectionAReadHoldsAndSeesThemOnceFree)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("watched"));
    Export("gated_rows");
    Psql("CREATE FUNCTION test_gate(row_id bigint) RETURNS boolean LANGUAGE plpgsql VOLATILE AS $f$ BEGIN "
         "IF row_id = 2 THEN PERFORM pg_advisory_lock_shared(4242); PERFORM pg_advisory_unlock_shared(4242); END IF; "
         "RETURN true; END $f$; "
         "CREATE VIEW gated AS SELECT * FROM gated_rows WHERE test_gate(id); "
         "INSERT INTO kv_layer_settings SELECT 'gated', style, label_field, fields FROM kv_layer_settings "
         "WHERE table_name = 'gated_rows';");
    auto shared = Connect();
    std::unique_ptr<CMapModel> map;
    CMapLayer* watched = OpenTable(map, "watched", shared);
    ASSERT_NE(watched, nullptr);

    // Another editor's save, its notification at hand on the shared connection.
    Rename(b, 2, "saved meanwhile");
    ASSERT_TRUE(mapB->SaveTableLayers());
    shared->Exec("SELECT 1");

    bool looked = false;
    const auto progress = AtTheGate(4242, *shared, looked, [&] {
        EXPECT_TRUE(shared->InUse());
        EXPECT_EQ(map->PollTableLayers(), 0);
        EXPECT_EQ(ValueOf(watched, 2, "Name"), ValueOf(source, 2, "Name"));
    });
    CString error, notes;
    CMapLayer* opened = map->OpenTableLayer(shared, "public", "gated", progress, error, notes);
    ASSERT_NE(opened, nullptr) << error.GetString();
    EXPECT_TRUE(looked);
    // The read went on undisturbed: every row of the table.
    EXPECT_EQ(opened->GetObjectCount(), source->GetObjectCount());
    EXPECT_EQ(ValueOf(opened, 1, "Name"), ValueOf(source, 1, "Name"));

    EXPECT_FALSE(shared->InUse());
    EXPECT_EQ(PollUntilRead(*map, *shared), 1);
    EXPECT_EQ(ValueOf(watched, 2, "Name"), "saved meanwhile");
}

// An editor's save made while the opening reads the rows (after the read's
// snapshot, before its end) is told to the map: it listens before it reads.
TEST_F(TableLayerTest, ASaveMadeWhileTheOpeningReadsTheRowsIsSeenAfterIt)
{
    Export("read_meanwhile");
    // A viewer's read waits at row 2 while the test holds the gate.
    Psql("DROP ROLE IF EXISTS gated_viewer; CREATE ROLE gated_viewer LOGIN PASSWORD 'look'; "
         "GRANT SELECT ON read_meanwhile TO gated_viewer; GRANT SELECT ON kv_layer_settings TO gated_viewer; "
         "CREATE FUNCTION test_gate_meanwhile(row_id bigint) RETURNS boolean LANGUAGE plpgsql VOLATILE AS $f$ BEGIN "
         "IF row_id = 2 THEN PERFORM pg_advisory_lock_shared(4343); PERFORM pg_advisory_unlock_shared(4343); END IF; "
         "RETURN true; END $f$; "
         "ALTER TABLE read_meanwhile ENABLE ROW LEVEL SECURITY; "
         "CREATE POLICY gated ON read_meanwhile USING (test_gate_meanwhile(id));");
    PgConnectionSettings settings = PgSocketSettings();
    settings.host = "127.0.0.1";
    settings.user = "gated_viewer";
    auto viewer = Connect(settings, "look");
    bool saved = false;
    const auto progress = AtTheGate(4343, *viewer, saved, [] {
        Psql("UPDATE read_meanwhile SET \"Name\" = 'saved meanwhile' WHERE id = 3");
    });
    auto map = std::make_unique<CMapModel>();
    CString error, notes;
    CMapLayer* opened = map->OpenTableLayer(viewer, "public", "read_meanwhile", progress, error, notes);
    ASSERT_NE(opened, nullptr) << error.GetString();
    ASSERT_TRUE(saved);
    EXPECT_EQ(opened->GetObjectCount(), source->GetObjectCount());
    // The read's snapshot was taken before the save.
    EXPECT_EQ(ValueOf(opened, 3, "Name"), ValueOf(source, 3, "Name"));
    EXPECT_EQ(PollUntilRead(*map, *viewer), 1);
    EXPECT_EQ(ValueOf(opened, 3, "Name"), "saved meanwhile");
}

// A connection closed at a cancel whose server then stops: the look for
// others' saves tries it once without waiting for it, the loss is told once,
// and the changes made meanwhile are saved once the server is back.
TEST_F(TableLayerTest, AConnectionClosedAtACancelWithItsServerGoneIsToldLostOnceAndSavesLater)
{
    Export("dropped_down");
    auto shared = Connect();
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = OpenTable(map, "dropped_down", shared);
    ASSERT_NE(layer, nullptr);
    {
        CPgConnection::WaitScope scope(*shared, [] { return false; });
        EXPECT_THROW(shared->Exec("SELECT pg_sleep(30)"), CPgError);
    }
    ASSERT_FALSE(shared->IsOpen());
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Stop();
    EXPECT_EQ(map->PollTableLayers(), 0);
    EXPECT_NE(map->TakeTableServerLoss().Find("cannot be reached"), -1);
    map->PollTableLayers();
    EXPECT_TRUE(map->TakeTableServerLoss().IsEmpty());
    Rename(layer, 2, "kept meanwhile");
    EXPECT_NE(RefusedSave(*map).Find("Nothing of them is lost"), -1);
    cluster.Start();
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT \"Name\" FROM dropped_down WHERE id = 2"), "kept meanwhile");
}

namespace {
// A session of its own holding `table` whole until it rolls back.
std::shared_ptr<CPgConnection> LockedWhole(const std::string& table)
{
    auto holder = Connect();
    holder->Begin();
    holder->Exec("LOCK TABLE " + table + " IN ACCESS EXCLUSIVE MODE");
    return holder;
}

// The rows five looks of `map` read in, nothing answering in between.
int Looks(CMapModel& map)
{
    int read = 0;
    for (int look = 0; look < 5; ++look)
        read += map.PollTableLayers();
    return read;
}
}

// The look for others' saves never waits for the server: a table another
// session locked holds the read the look sent, and every look returns with
// nothing read while the user goes on editing; once the lock is gone the
// rows are read in, the edit made meanwhile kept for the save.
TEST_F(TableLayerTest, TheLookForOthersSavesNeverWaitsForALockedTableAndKeepsTheEditMadeMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("locked_look"));
    CPgConnection& connectionA = TableOfStore(a->GetStore())->GetConnection();
    const CString before = ValueOf(a, 2, "Name");
    Rename(b, 2, "from B");
    ASSERT_TRUE(mapB->SaveTableLayers());
    connectionA.Exec("SELECT 1");
    auto holder = LockedWhole("locked_look");
    EXPECT_EQ(Looks(*mapA), 0);
    EXPECT_EQ(ValueOf(a, 2, "Name"), before);
    Rename(a, 3, "mine meanwhile");
    holder->Rollback();

    EXPECT_EQ(PollUntilRead(*mapA, connectionA), 1);
    EXPECT_EQ(ValueOf(a, 2, "Name"), "from B");
    EXPECT_EQ(ValueOf(a, 3, "Name"), "mine meanwhile");
    ASSERT_TRUE(mapA->SaveTableLayers());
    EXPECT_EQ(Psql("SELECT string_agg(\"Name\", ',' ORDER BY id) FROM locked_look WHERE id IN (2, 3)"),
              "from B,mine meanwhile");
}

// After the connection was made anew, the comparison of every row's version
// with the one read (what others saved while none listened) is sent ahead
// too: a locked table holds it, not the map.
TEST_F(TableLayerTest, TheComparisonAfterAReconnectionNeverWaitsForALockedTable)
{
    ASSERT_NO_FATAL_FAILURE(OpenTwoEditors("locked_versions"));
    CPgConnection& connectionA = TableOfStore(a->GetStore())->GetConnection();
    {
        CPgConnection::WaitScope scope(connectionA, [] { return false; });
        EXPECT_THROW(connectionA.Exec("SELECT 1"), CPgError);
    }
    ASSERT_FALSE(connectionA.IsOpen());
    Rename(b, 4, "while away");
    ASSERT_TRUE(mapB->SaveTableLayers());
    auto holder = LockedWhole("locked_versions");
    EXPECT_EQ(Looks(*mapA), 0);
    EXPECT_TRUE(connectionA.IsOpen());
    holder->Rollback();

    EXPECT_EQ(PollUntilRead(*mapA, connectionA), 1);
    EXPECT_EQ(ValueOf(a, 4, "Name"), "while away");
    EXPECT_TRUE(mapA->TakeTableServerLoss().IsEmpty());
}

// New objects take ids reserved ahead: a server that stopped answering
// holds none of them back, nor the refill asked for once half were taken.
// Only an empty reserve waits, in steps whose Cancel gives nothing; the
// server back, the ids go on past every one handed out, and a refill that
// came while nobody waited tops the reserve up again.
TEST_F(TableLayerTest, IdsAreReservedAheadAndOnlyAnEmptyReserveWaitsInStepsThatCancel)
{
    Export("reserve");
    auto connection = Connect();
    std::unique_ptr<CPgTableStore> table = CPgTableStore::Open(connection, "public", "reserve");
    std::vector<long long> ids;
    {
        StoppedBackend hung(connection->GetBackendPid());
        ASSERT_TRUE(hung.Stopped());
        while (table->NewIdAtHand())
            ids.push_back(table->TakeNewId());
        ASSERT_GT(ids.size(), 2u);
        int steps = 0;
        try {
            table->TakeNewId([&steps] { return ++steps < 3; });
            ADD_FAILURE() << "an id from a server that does not answer";
        } catch (const CPgError& e) {
            EXPECT_EQ(e.GetKind(), CPgError::kCancelled);
        }
        EXPECT_EQ(steps, 3);
    }
    const size_t reserve = ids.size();
    for (size_t i = 0; i <= reserve / 2; ++i)
        ids.push_back(table->TakeNewId());
    // The refill sent ahead at the last take, answered before this statement.
    connection->Exec("SELECT 1");
    {
        StoppedBackend hung(connection->GetBackendPid());
        ASSERT_TRUE(hung.Stopped());
        size_t atHand = 0;
        for (; table->NewIdAtHand(); ++atHand)
            ids.push_back(table->TakeNewId());
        EXPECT_EQ(atHand, reserve);
    }
    std::vector<long long> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_GT(sorted.front(), 10);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}
