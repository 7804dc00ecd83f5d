// The height and measure a user gives a database layer for the vertices she
// draws are kept by the workspace beside the layer, as typed: a program
// started anew on the workspace writes them with a point added by hand, a
// server that cannot be reached loses neither, and a map that gave none
// writes no entry.
#include "tests/mapwindow/workspace/WorkspaceTableSupport.h"
#include "tests/mapwindow/workspace/WorkspaceTestSupport.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "model/layers/MapLayer.h"
#include "model/objects/MapNode.h"
#include "model/store/DrawnVertexValues.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace wstest;

namespace {
// The workspace a run of this program started by the test opens.
const char* const kWorkspaceVariable = "KV_DRAWN_WORKSPACE";

class WorkspaceDrawnValues : public Workspace {
protected:
    static std::string Psql(const std::string& sql) { return CThrowawayPgCluster::ForTests().Psql(sql); }

    // A map of the table `levels` (PointZM) whose layer was given `given`,
    // saved as the workspace `name` of the test's folder.
    void GiveAndSave(const DrawnVertexValues& given, const char* name = "Levels.kwz")
    {
        Psql("DROP TABLE IF EXISTS levels; CREATE TABLE levels (id serial PRIMARY KEY, geom geometry(PointZM, 0));");
        workspace = folder.File(name);
        CMUIMap window;
        CMapLayer* layer = OpenClusterTable(window, "levels");
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->GetStore().GetDrawnVertexNeeds().heights);
        ASSERT_TRUE(layer->GetStore().GetDrawnVertexNeeds().measures);
        layer->GetStore().SetDrawnVertexValues(given);
        ASSERT_TRUE(window.SaveWorkspace(workspace));
    }

    CString workspace;
};

// Run by the test below in a process of its own (disabled otherwise): opens
// the workspace, adds a node by hand at (3, 4) and saves the map.
TEST_F(WorkspaceDrawnValues, DISABLED_ANewProgramAddsANodeAndSaves)
{
    const char* path = std::getenv(kWorkspaceVariable);
    ASSERT_NE(path, nullptr);
    CMUIMap window;
    window.LoadWorkspace(path);
    ASSERT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    ASSERT_EQ(window.GetMapModel()->GetLayerCount(), 1);
    CMapLayer* layer = window.GetMapModel()->GetLayerAt(0);
    auto* node = new CMapNode;
    node->SetPosition(3, 4);
    layer->AddObject(node, TRUE);
    node->SaveChanges();
    ASSERT_TRUE(window.GetMapModel()->SaveMapDatabase());
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
}

TEST_F(WorkspaceDrawnValues, AProgramStartedAnewOnTheWorkspaceWritesTheValuesGiven)
{
    GiveAndSave({"123.456", "-0.5"});
    EXPECT_EQ(Reader(workspace).Row("select LayerName, Height, Measure from _TableDrawnVertex;"),
              (std::vector<std::string>{"levels", "123.456", "-0.5"}));

    const std::string output = folder.File("run.txt").GetString();
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = std::string(kWorkspaceVariable) + "='" + workspace.GetString() + "' '" + program +
                                "' --gtest_also_run_disabled_tests "
                                "--gtest_filter=WorkspaceDrawnValues.DISABLED_ANewProgramAddsANodeAndSaves > '" +
                                output + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ostringstream run;
    run << std::ifstream(output).rdbuf();
    ASSERT_EQ(status, 0) << run.str();
    EXPECT_EQ(Psql("SELECT ST_X(geom) || ' ' || ST_Y(geom) || ' ' || ST_Z(geom)::text || ' ' || ST_M(geom)::text "
                   "FROM levels"),
              "3 4 123.456 -0.5");
}

// Saved while the layer's server is away, the map keeps the values read for
// the layer it could not open; a map that gave none writes no entry.
TEST_F(WorkspaceDrawnValues, AServerAwayLosesNoValueAndNoneGivenWritesNoEntry)
{
    GiveAndSave({"", "12"});
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Stop();
    {
        CMUIMap window;
        window.LoadWorkspace(workspace);
        ASSERT_EQ(window.GetMapModel()->GetLayerCount(), 0);
        Fill(window, {kTwoLayers[0]});
        ASSERT_TRUE(window.GetMapModel()->SaveMapDatabase());
    }
    cluster.Start();
    EXPECT_EQ(Reader(workspace).Row("select LayerName, Height is null, Measure from _TableDrawnVertex;"),
              (std::vector<std::string>{"levels", "1", "12"}));

    GiveAndSave({}, "Plain.kwz");
    EXPECT_EQ(Reader(workspace).Row("select count(*) from sqlite_master where name='_TableDrawnVertex';"),
              (std::vector<std::string>{"0"}));
}
} // namespace
