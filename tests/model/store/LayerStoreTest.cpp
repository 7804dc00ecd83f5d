// A layer's store of either kind, the layer file and a table of a real
// PostgreSQL server, asked only through what every store answers: one set of
// cases run against both. The working file is edited with SQL, as the layer's
// writes reach it, and each case reopens the store anew to see what it kept.
#include "tests/model/layers/LayerFileMaps.h"
#include "tests/model/polygons/PointListTestSupport.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/support/TempFolder.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapLine.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolygon.h"
#include "model/store/LayerFileStore.h"
#include "model/store/PgConnection.h"
#include "model/store/PgLayerStore.h"
#include "model/store/PgTableStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::vector<CMapField> kFields = {CMapField("Name", FIELD_TYPE_STRING, 40),
                                        CMapField("Ratio", FIELD_TYPE_DOUBLE, 12)};

PgConnectionSettings Settings(const char* host, const char* user)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    PgConnectionSettings s;
    s.host = host ? CString(host) : CString(cluster.Folder().c_str());
    s.port = std::to_string(cluster.Port()).c_str();
    s.database = CThrowawayPgCluster::kTestDatabase;
    s.user = user;
    return s;
}

std::shared_ptr<CPgConnection> Connect(const char* host = nullptr, const char* user = CThrowawayPgCluster::kSuperuser,
                                       const CString& password = CString())
{
    return std::shared_ptr<CPgConnection>(CPgConnection::Connect(Settings(host, user), password, 10, nullptr));
}

// Every row of both tables, each value exact (reals to 17 digits, BLOBs in hex).
std::vector<std::string> Rows(CSQLiteDatabase& db)
{
    std::vector<std::string> rows;
    for (const char* table : {"_MapGeoData", "_MapMetaData"}) {
        std::string select;
        CSQLiteStatement columns;
        db.Prepare((std::string("pragma table_info(") + table + ");").c_str(), columns);
        while (!columns.IsEmpty() && columns.Step() == SQLITE_ROW) {
            const std::string c = "\"" + std::string(columns.ColumnTextView(1)) + "\"";
            select += (select.empty() ? "" : "||'|'||") + std::string("case typeof(") + c +
                      ") when 'real' then printf('%!.17g', " + c + ") else quote(" + c + ") end";
        }
        CSQLiteStatement stmt;
        db.Prepare(("select " + select + " from " + table + " order by mapeID;").c_str(), stmt);
        while (!stmt.IsEmpty() && stmt.Step() == SQLITE_ROW)
            rows.push_back(std::string(table) + ":" + std::string(stmt.ColumnTextView(0)));
    }
    return rows;
}

long long LargestId(CSQLiteDatabase& db)
{
    return db.QueryInt64("select max(mapeID) from _MapGeoData;");
}

// A store opened with its working file, as a layer holds them: the file's
// writes run in a transaction the layer keeps open, which the store follows.
struct Opened {
    std::unique_ptr<CLayerStore> store;
    std::unique_ptr<CSQLiteDatabase> file;
};

void BeginWorkingTransaction(Opened& opened)
{
    opened.file->ExecuteChecked("BEGIN IMMEDIATE TRANSACTION;");
    opened.store->Track(*opened.file);
}

class LayerStoreKinds : public ::testing::TestWithParam<LayerStoreKind> {
protected:
    LayerStoreKinds() : m_Folder("kvstore") {}

    void SetUp() override
    {
        m_Path = m_Folder.File("Survey.klz");
        ASSERT_TRUE(layerfile::CreateLayerFile(m_Path, "Survey", kFields));
        std::unique_ptr<CMapModel> map;
        CMapLayer* layer = layerfile::OpenInNewMap(map, m_Path, 100, 1.0);
        ASSERT_NE(layer, nullptr);
        auto* node = new CMapNode;   // the layer's own
        node->SetPosition(500000.123456789012, 5400000.987654321098);
        auto line = std::make_unique<CMapLine>();
        line->SetPoints(CDoublePoint(10, 10), CDoublePoint(20.5, 30.25));
        auto polygon = std::make_unique<CMapPolygon>();
        FillPoints(*polygon, {{0, 0}, {40, 0}, {40, 60}});
        const char* names[] = {"first", "", "O'Neil \"quoted\""};
        CMapObject* objects[] = {node, line.get(), polygon.get()};
        for (int i = 0; i < 3; ++i) {
            layer->AddObject(objects[i], TRUE);
            objects[i]->SetAttributeText(0, names[i]);
            objects[i]->SetAttributeText(1, i == 1 ? CString() : CString("0.1"));
            objects[i]->SaveChanges();
        }
        layer->SaveProperties();
        m_Opened = Rows(*layer->GetDatabase());
        if (GetParam() == LayerStoreKind::Table) {
            static int tables = 0;
            m_Table.Format("store_kind_%d", ++tables);
            auto connection = Connect();
            CString error;
            ASSERT_TRUE(map->ExportLayerToTable(layer, *connection, "public", m_Table, nullptr, error))
                << error.GetString();
        }
        layerfile::LetFilesGo(*map);
    }

    // The store of the layer as this test made it, opened anew on `connection`
    // (the table kind; a new one when null), with its working file.
    Opened Open(std::shared_ptr<CPgConnection> connection = nullptr, bool begin = true)
    {
        Opened opened;
        opened.file = std::make_unique<CSQLiteDatabase>();
        if (GetParam() == LayerStoreKind::File) {
            EXPECT_EQ(opened.file->OpenExisting(m_Path), SQLITE_OK);
            opened.store = std::make_unique<CLayerFileStore>();
        } else {
            std::unique_ptr<CPgTableStore> table = CPgTableStore::Open(connection ? connection : Connect(), "public",
                                                                       m_Table);
            std::string folder = m_Folder.File("workingXXXXXX").GetString();
            EXPECT_NE(mkdtemp(folder.data()), nullptr);
            const CString path = CString(folder.c_str()) + "/Survey.klz";
            EXPECT_TRUE(layerfile::CreateLayerFile(path, "Survey", kFields));
            EXPECT_EQ(opened.file->OpenExisting(path), SQLITE_OK);
            std::vector<std::pair<long long, CString>> refused;
            table->Fill(*opened.file, nullptr, refused);
            EXPECT_TRUE(refused.empty());
            opened.store = std::make_unique<CPgLayerStore>(std::move(table), CString(folder.c_str()));
        }
        if (begin && !opened.store->IsReadOnly())
            BeginWorkingTransaction(opened);
        return opened;
    }

    // The save as the map runs it: the store's steps, then the working file's commit.
    static void Save(Opened& opened)
    {
        CLayerStore& store = *opened.store;
        store.BeginSave();
        EXPECT_TRUE(store.WriteChanges(*opened.file, 0.001).empty());
        store.CommitSave();
        store.SaveCommitted(*opened.file);
        opened.file->ExecuteChecked("COMMIT TRANSACTION;");
        BeginWorkingTransaction(opened);
    }

    static void Execute(CSQLiteDatabase& db, const char* sql, long long id)
    {
        CSQLiteStatement stmt;
        db.Prepare(sql, stmt);
        stmt.BindInt64(0, id);
        db.ExecuteChecked(stmt);
    }

    // A copy of row `from` of both tables as a new object `id`.
    static void CopyRow(CSQLiteDatabase& db, long long from, long long id)
    {
        for (const char* table : {"_MapGeoData", "_MapMetaData"}) {
            db.ExecuteChecked((std::string("create temp table copied as select * from ") + table + " where mapeID=" +
                               std::to_string(from) + ";").c_str());
            Execute(db, "update temp.copied set mapeID=?;", id);
            db.ExecuteChecked((std::string("insert into main.") + table + " select * from temp.copied;").c_str());
            db.ExecuteChecked("drop table temp.copied;");
        }
    }

    testsupport::TempFolder m_Folder;
    CString m_Path;
    CString m_Table;
    std::vector<std::string> m_Opened;   // the rows as the layer file held them
};

std::string KindName(const ::testing::TestParamInfo<LayerStoreKind>& info)
{
    return info.param == LayerStoreKind::File ? "LayerFile" : "PostgresTable";
}
}

TEST_P(LayerStoreKinds, EveryEditSurvivesTheSaveAndAReopening)
{
    Opened opened = Open();
    CLayerStore& store = *opened.store;
    CSQLiteDatabase& file = *opened.file;
    EXPECT_EQ(store.GetKind(), GetParam());
    EXPECT_NE(store.Describe().Find(GetParam() == LayerStoreKind::File ? m_Path : m_Table), -1)
        << store.Describe().GetString();
    EXPECT_EQ(store.GetReadOnlyReason(), "");
    // Opened: every row as the layer file held it, nothing to save.
    EXPECT_EQ(Rows(file), m_Opened);
    EXPECT_FALSE(store.HasChanges(file));

    const long long added = store.TakeNewId(&file, LargestId(file), "Survey", {});
    EXPECT_GT(added, LargestId(file));
    CopyRow(file, 1, added);
    file.ExecuteChecked("update _MapMetaData set Name='changed', Ratio=0.30000000000000004 where mapeID=2;");
    Execute(file, "delete from _MapGeoData where mapeID=?;", 3);
    Execute(file, "delete from _MapMetaData where mapeID=?;", 3);
    EXPECT_TRUE(store.HasChanges(file));

    // A save rolled back keeps every change for the next one.
    store.BeginSave();
    EXPECT_TRUE(store.WriteChanges(file, 0.001).empty());
    store.RollBackSave();
    store.SaveRolledBack();
    EXPECT_TRUE(store.HasChanges(file));

    Save(opened);
    EXPECT_FALSE(store.HasChanges(file));
    // A second object after the first save gets an id of its own.
    const long long second = store.TakeNewId(&file, LargestId(file), "Survey", {});
    EXPECT_NE(second, added);
    CopyRow(file, 2, second);
    Save(opened);
    const std::vector<std::string> saved = Rows(file);
    ASSERT_EQ(saved.size(), m_Opened.size() + 2);   // two added and one deleted, in both tables

    opened.file.reset();
    store.Close();
    Opened again = Open();
    EXPECT_EQ(Rows(*again.file), saved);
    EXPECT_FALSE(again.store->HasChanges(*again.file));
    EXPECT_EQ(again.file->QueryInt("select count(*) from _MapGeoData where mapeID=3;"), 0);
    CSQLiteStatement changed;
    again.file->Prepare("select Name || ':' || printf('%!.17g', Ratio) from _MapMetaData where mapeID=2;", changed);
    ASSERT_EQ(changed.Step(), SQLITE_ROW);
    EXPECT_EQ(changed.ColumnTextView(0), "changed:0.30000000000000004");
}

TEST_P(LayerStoreKinds, AStoreThatMayNotBeWrittenSaysWhy)
{
    Opened opened;
    CString expected;
    if (GetParam() == LayerStoreKind::File) {
        opened.file = std::make_unique<CSQLiteDatabase>();
        ASSERT_EQ(opened.file->OpenExisting(m_Path, true), SQLITE_OK);
        opened.store = std::make_unique<CLayerFileStore>();
        opened.store->Track(*opened.file);
        expected = m_Path;
    } else {
        CThrowawayPgCluster::ForTests().Psql("DROP ROLE IF EXISTS reader; CREATE ROLE reader LOGIN PASSWORD 'read'; GRANT "
                                     "SELECT ON " + std::string(m_Table.GetString()) +
                                     " TO reader; GRANT SELECT ON kv_layer_settings TO reader;");
        opened = Open(Connect("127.0.0.1", "reader", "read"));
        expected = "may only read";
        // No id is handed out for an object that could never be saved.
        EXPECT_THROW(opened.store->TakeNewId(opened.file.get(), 3, "Survey", {}), CSQLiteException);
    }
    EXPECT_TRUE(opened.store->IsReadOnly());
    EXPECT_NE(opened.store->GetReadOnlyReason().Find(expected), -1) << opened.store->GetReadOnlyReason().GetString();
    // What it holds is read all the same.
    EXPECT_EQ(Rows(*opened.file), m_Opened);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, LayerStoreKinds,
                         ::testing::Values(LayerStoreKind::File, LayerStoreKind::Table), KindName);

// The table's working folder lives as long as its store: closing the layer
// leaves nothing behind in the temporary folder.
TEST(PgLayerStore, ClosingRemovesTheWorkingFolder)
{
    testsupport::TempFolder folder("kvstoreclose");
    const CString working = folder.File("working");
    std::filesystem::create_directory(working.GetString());
    CThrowawayPgCluster::ForTests();
    auto connection = Connect();
    TableLayerSettings settings;
    CreateLayerTable(*connection, "public", "store_closed", 0, settings);
    CPgLayerStore store(CPgTableStore::Open(connection, "public", "store_closed"), working);
    EXPECT_TRUE(std::filesystem::exists(working.GetString()));
    store.Close();
    EXPECT_FALSE(std::filesystem::exists(working.GetString()));
}
