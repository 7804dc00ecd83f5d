// A workspace with a layer kept in a table of a real PostgreSQL server: the
// table is remembered (connection, no password; schema and table) and opened
// again by a map read afresh; a server that cannot be reached leaves the
// layer listed and unopened with one message, the rest of the map working,
// and a save meanwhile keeps it listed.
#include "tests/mapwindow/workspace/WorkspaceTableSupport.h"
#include "tests/mapwindow/workspace/WorkspaceTestSupport.h"
#include "tests/model/layers/LayerFileMaps.h"
#include "tests/model/store/PgSocketSettings.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "model/objects/MapNode.h"
#include "model/store/PgConnection.h"
#include "model/store/PgTableStore.h"

#include <memory>
#include <string>

using namespace wstest;

namespace {
class WorkspaceTable : public Workspace {
protected:
    void SetUp() override
    {
        CThrowawayPgCluster::ForTests().Psql("DROP TABLE IF EXISTS plots");
        // Two points copied from a layer file into the table "plots".
        const CString source = folder.File("Source.klz");
        ASSERT_TRUE(layerfile::CreateLayerFile(source, "Source", {CMapField("Name", FIELD_TYPE_STRING, 20)}));
        std::unique_ptr<CMapModel> map;
        CMapLayer* layer = layerfile::OpenInNewMap(map, source, 100, 1.0);
        ASSERT_NE(layer, nullptr);
        for (int i = 0; i < 2; ++i) {
            auto* node = new CMapNode;
            node->SetPosition(500000.25 + i, 5400000.125);
            layer->AddObject(node, TRUE);
            node->SetAttributeText(0, i ? "second" : "first");
            node->SaveChanges();
        }
        auto connection = CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr);
        CString error;
        ASSERT_TRUE(map->ExportLayerToTable(layer, *connection, "public", "plots", nullptr, error)) << error.GetString();
        workspace = folder.File("Team.kwz");
    }

    static CMapLayer* OpenTable(CMUIMap& window, const char* table) { return OpenClusterTable(window, table); }

    // The map's layers' names, bottom first.
    static std::vector<std::string> Names(CMUIMap& window)
    {
        std::vector<std::string> names;
        for (int i = 0; i < window.GetMapModel()->GetLayerCount(); ++i)
            names.push_back(window.GetMapModel()->GetLayerAt(i)->GetName().GetString());
        return names;
    }

    CString workspace;
};
}

TEST_F(WorkspaceTable, ADatabaseLayerIsRememberedAndOpensAgainInANewMap)
{
    {
        CMUIMap window;
        Fill(window, {kTwoLayers[0]});
        CMapLayer* table = OpenTable(window, "plots");
        ASSERT_NE(table, nullptr);
        table->SetVisible(0);
        ASSERT_TRUE(window.SaveWorkspace(workspace));
    }
    const PgConnectionSettings s = PgSocketSettings();
    EXPECT_EQ(Reader(workspace).Row("select * from _TableLayer;"),
              (std::vector<std::string>{"plots", "", s.host.GetString(), s.port.GetString(), s.database.GetString(),
                                        s.user.GetString(), "", "public", "plots", "geom"}));

    CMUIMap window;
    boxes.Clear();
    window.LoadWorkspace(workspace);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    ASSERT_EQ(Names(window), (std::vector<std::string>{"Roads", "plots"}));
    CMapLayer* table = window.GetMapModel()->GetLayerAt(1);
    ASSERT_EQ(table->GetStore().GetKind(), LayerStoreKind::Table);
    EXPECT_EQ(table->GetObjectCount(), 2);
    // The map's switches come from the workspace's row.
    EXPECT_FALSE(table->IsVisible());
}

// A table another program made keeps no settings of this program's: its
// layer's style and label field are the workspace's.
TEST_F(WorkspaceTable, AnotherProgramsTableTakesItsStyleAndLabelFromTheWorkspace)
{
    CThrowawayPgCluster::ForTests().Psql("DROP TABLE IF EXISTS wells; CREATE TABLE wells (id serial PRIMARY KEY, "
                                         "name text, depth int, geom geometry(Point, 0)); "
                                         "INSERT INTO wells (name, depth, geom) VALUES ('w', 3, 'POINT(1 2)')");
    {
        CMUIMap window;
        Fill(window, {kTwoLayers[0]});
        CMapLayer* table = OpenTable(window, "wells");
        ASSERT_NE(table, nullptr);
        table->GetStyle()->SetPenColor(RGB(10, 20, 30));
        table->SetLabelFieldName("depth");
        ASSERT_TRUE(window.SaveWorkspace(workspace));
    }
    // Nothing of it went into the database (the settings table is there for "plots").
    EXPECT_EQ(CThrowawayPgCluster::ForTests().Psql("SELECT count(*) FROM kv_layer_settings WHERE table_name = 'wells'"),
              "0");
    CMUIMap window;
    boxes.Clear();
    window.LoadWorkspace(workspace);
    ASSERT_EQ(Names(window), (std::vector<std::string>{"Roads", "wells"}));
    CMapLayer* table = window.GetMapModel()->GetLayerAt(1);
    EXPECT_EQ(table->GetStyle()->GetPenColor(), RGB(10, 20, 30));
    EXPECT_EQ(table->GetLabelField(), "depth");
}

TEST_F(WorkspaceTable, AnUnreachableServerLeavesTheLayerListedAndTheMapWorking)
{
    {
        CMUIMap window;
        Fill(window, {kTwoLayers[0]});
        CString error, notes;
        ASSERT_NE(window.GetMapModel()->OpenTableLayer(
                      std::shared_ptr<CPgConnection>(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr)),
                      "public", "plots", nullptr, error, notes),
                  nullptr)
            << error.GetString();
        ASSERT_TRUE(window.SaveWorkspace(workspace));
    }
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Stop();
    {
        CMUIMap window;
        boxes.Clear();
        window.LoadWorkspace(workspace);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.Find("The database layer plots"), -1) << boxes.Boxes()[0].text.GetString();
        EXPECT_EQ(boxes.Boxes()[0].text.Find("FATAL"), -1);
        EXPECT_EQ(Names(window), (std::vector<std::string>{"Roads"}));
        // The rest of the map goes on and saves; the table stays listed.
        window.GetMapModel()->GetLayerAt(0)->SetVisible(0);
        ASSERT_TRUE(window.GetMapModel()->SaveMapDatabase());
    }
    EXPECT_EQ(Reader(workspace).Row("select LayerName, Visible from _LayerProperty where ROWID=1;"),
              (std::vector<std::string>{"Roads", "0"}));
    EXPECT_EQ(Reader(workspace).Row("select LayerName, TableName from _TableLayer;"),
              (std::vector<std::string>{"plots", "plots"}));
    cluster.Start();
    CMUIMap window;
    boxes.Clear();
    window.LoadWorkspace(workspace);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    EXPECT_EQ(Names(window), (std::vector<std::string>{"Roads", "plots"}));
}

TEST_F(Workspace, AMapWithoutDatabaseLayersWritesNoTableOfThem)
{
    CMUIMap window;
    Fill(window, kTwoLayers);
    const CString workspace = folder.File("Files.kwz");
    ASSERT_TRUE(window.SaveWorkspace(workspace));
    EXPECT_EQ(Reader(workspace).Row("select count(*) from sqlite_master where name='_TableLayer';"),
              (std::vector<std::string>{"0"}));
}
