// The layer rows of a workspace through save and load: order, flags, label
// fields and the editable rule; a save of the open workspace that writes the
// layers the map has now; layer names that would lead out of the folder.
#include "tests/mapwindow/workspace/WorkspaceTestSupport.h"

#include "model/layers/LayerFileCheck.h"
#include "tests/support/WorkClock.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace wstest;

// Walks the model's layers from the first position; GetNextLayer returns the layer at pos and
// advances it, and the loop stops once pos comes back null. A map with no layers gives an empty
// vector.
std::vector<std::string> LayerNames(CMapModel* map)
{
    std::vector<std::string> names;
    for (POSITION pos = map->GetFirstLayerPosition(); pos;)
        names.push_back(map->GetNextLayer(pos)->GetName().GetString());
    return names;
}

TEST_F(Workspace, ThreeLayersKeepOrderFlagsLabelFieldsAndTheEditableRule)
{
    const CString path = folder.File("three.kwz");
    const std::vector<LayerSpec> specs = {
        {"Parcels", 1, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 10.0, 10.0), RGB(1, 2, 3)},
        {"O'Brien's wells", 0, 1, 1, 0, 1, CDoubleRect(2.0, 2.0, 4.0, 4.0), RGB(4, 5, 6)},
        {"Roads", 1, 1, 0, 1, 0, CDoubleRect(-1.0, -1.0, 1.0, 1.0), RGB(7, 8, 9)},
    };
    // Each layer gets its own label field name, and the first two contain an apostrophe and a
    // space so the stored spelling of both can be checked.
    const char* fields[] = {"Owner's name", "Depth", "Street name"};
    {
        CMUIMap window;
        Fill(window, specs);
        for (int i = 0; i < 3; ++i) {
            CMapLayer* layer = window.GetMapModel()->GetLayerAt(i);
            layer->AddField(CMapField("Id", FIELD_TYPE_INTEGER, 8));
            layer->AddField(CMapField(fields[i], FIELD_TYPE_STRING, 30));
            // Index 1 is the string field added on the line above, after "Id".
            layer->SetLabelFieldIndex(1);
        }
        // The window lives in its own scope, so it is destroyed before a fresh window loads the
        // same file.
        ASSERT_TRUE(window.SaveWorkspace(path));
    }

    CMUIMap window;
    window.LoadWorkspace(path);
    CMapModel* map = window.GetMapModel();
    // Spaces in layer names come back as underscores, while apostrophes are kept: "O'Brien's
    // wells" becomes "O'Brien's_wells".
    EXPECT_EQ(LayerNames(map), (std::vector<std::string>{"Parcels", "O'Brien's_wells", "Roads"}));
    // Label field names are stored with the same space-to-underscore change as layer names.
    const char* stored[] = {"Owner's_name", "Depth", "Street_name"};
    // Only the first layer is expected back as editable, whatever each spec holds. This is the
    // editable rule the test name refers to.
    const int editable[] = {1, 0, 0};
    for (int i = 0; i < 3; ++i) {
        CMapLayer* layer = map->GetLayerAt(i);
        SCOPED_TRACE(specs[(size_t)i].name);
        EXPECT_EQ(layer->GetAutoLabel(), specs[(size_t)i].autoLabel);
        EXPECT_EQ(layer->GetOverride(), specs[(size_t)i].override_);
        EXPECT_EQ(layer->IsVisible(), specs[(size_t)i].visible);
        EXPECT_EQ(layer->IsSelectable(), specs[(size_t)i].selectable);
        EXPECT_EQ(layer->IsEditable(), editable[i]);
        // The label field comes back and names the layer's field.
        EXPECT_EQ(std::string(layer->GetLabelField()), stored[i]);
        EXPECT_EQ(layer->GetLabelFieldIndex(), 1);
    }
    EXPECT_EQ(map->GetEditMode(), 3);

    // Saved again, the label fields stay.
    ASSERT_TRUE(map->SaveMapDatabase());
    Reader file(path);
    for (int i = 0; i < 3; ++i) {
        // The saved rows are expected in layer order from ROWID 1, so layer i is read back as
        // ROWID i + 1.
        const std::string sql = "select LabelField from _LayerProperty where ROWID=" + std::to_string(i + 1) + ";";
        EXPECT_EQ(file.Row(sql.c_str()), (std::vector<std::string>{stored[i]}));
    }
    // No message box was shown during the save, the load or the second save.
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Workspace, ASaveWritesTheLayersTheMapHasNow)
{
    const CString path = folder.File("changed.kwz");
    {
        CMUIMap window;
        Fill(window, {{"A", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0},
                      {"B", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0},
                      {"C", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0}});
        ASSERT_TRUE(window.SaveWorkspace(path));
    }
    {
        CMUIMap window;
        window.LoadWorkspace(path);
        CMapModel* map = window.GetMapModel();
        ASSERT_EQ(map->GetLayerCount(), 3);
        CMapLayer* a = map->GetLayerAt(0);
        CMapLayer* b = map->GetLayerAt(1);
        CMapLayer* c = map->GetLayerAt(2);
        map->RemoveLayer(b);
        delete b;
        // With B gone, swapping the first and last layers leaves the order C, A. The layer added
        // below goes after them.
        ASSERT_TRUE(map->SwapLayers(a, c));
        a->SetVisible(0);
        auto* added = new CMapLayer("New one");
        added->AddField(CMapField("Depth", FIELD_TYPE_DOUBLE, 8));
        map->AddLayer(added);
        ASSERT_TRUE(map->SaveMapDatabase());
    }
    // The save also creates a complete layer file for the added layer beside the workspace, named
    // with the underscored spelling.
    EXPECT_EQ(CheckLayerFile(folder.File("New_one.klz")), LayerFileState::Complete);

    CMUIMap window;
    window.LoadWorkspace(path);
    CMapModel* map = window.GetMapModel();
    EXPECT_EQ(LayerNames(map), (std::vector<std::string>{"C", "A", "New_one"}));
    ASSERT_EQ(map->GetLayerCount(), 3);
    // After the swap, index 1 is A, which was hidden before the save.
    EXPECT_EQ(map->GetLayerAt(1)->IsVisible(), 0);
    // "Depth" is the only field of the added layer, so it is found at index 0.
    EXPECT_EQ(map->GetLayerAt(2)->FindField("Depth"), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A workspace whose rows name the same layer file thousands of times (as a
// damaged or hostile file may) opens it once, at once, says so once, and the
// next save writes one row for it.
TEST_F(Workspace, ALayerListedInThousandsOfRowsOpensOnceAndQuickly)
{
    const CString path = folder.File("repeated.kwz");
    {
        CMUIMap window;
        Fill(window, {{"Old roads", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0},
                      {"Wells", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0}});
        ASSERT_TRUE(window.SaveWorkspace(path));
    }
    {
        CSQLiteDatabase db;
        ASSERT_EQ(db.Open(path), SQLITE_OK);
        // 2999 more rows of the first layer, every other one spelt as the
        // layer's file is named.
        db.ExecuteChecked("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2999) "
                          "insert into _LayerProperty select case when i % 2 then 'Old roads' else 'Old_roads' end, "
                          "Property, Boundary, AutoLabel, Editable, Override, Visible, Selectable, LabelField "
                          "from _LayerProperty, n where LayerName = 'Old_roads';");
        // The 2 saved rows plus 2999 inserted ones make 3001. Odd i uses the spaced spelling and
        // even i the underscored one, so both spellings must resolve to the same layer file.
        ASSERT_EQ(db.QueryInt("select count(*) from _LayerProperty;"), 3001);
    }
    // This recorder only sees message boxes shown from here on, which is the load below.
    ModalRecorder boxes;
    {
        CMUIMap window;
        const testwork::WorkStopwatch work;
        window.LoadWorkspace(path);
        EXPECT_LT(work.Seconds(), testwork::Limit(3.0)) << "the rows are not read in linear time";
        CMapModel* map = window.GetMapModel();
        // Every duplicate row is dropped, and the first occurrence keeps its place ahead of
        // "Wells".
        EXPECT_EQ(LayerNames(map), (std::vector<std::string>{"Old_roads", "Wells"}));
        // The thousands of duplicate rows produce a single message, not one per row.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const std::string text = boxes.Boxes()[0].text.GetString();
        EXPECT_NE(text.find("Old_roads is listed more than once"), std::string::npos) << text;
        ASSERT_TRUE(map->SaveMapDatabase());
    }
    Reader reader(path);
    // The save writes one row per layer the map holds, 2, not the 3001 that were read.
    EXPECT_EQ(reader.Row("select count(*) from _LayerProperty;"), (std::vector<std::string>{"2"}));
}

TEST_F(Workspace, LayerNamesThatLeaveTheFolderAreRefused)
{
    // The workspace sits one folder down, so a "../" layer name points at the test folder where
    // evil.klz is made.
    std::filesystem::create_directory(folder.File("ws").GetString());
    const CString path = folder.File("ws/map.kwz");
    {
        CMUIMap window;
        Fill(window, {{"Good", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0}});
        ASSERT_TRUE(window.SaveWorkspace(path));
    }
    // A layer file beside the workspace's folder, and a row that names it.
    const CString outside = folder.File("evil.klz");
    {
        CMapModel map;
        CMapLayer layer("evil");
        ASSERT_EQ(map.CreateLayerDatabase(outside, &layer), 1);
    }
    // The bytes are kept so the test can show that neither the load nor the save below touched the
    // outside file.
    const Bytes before = FileBytes(outside);
    Reader(path).Exec("insert into _LayerProperty (LayerName, AutoLabel, Editable, Override, Visible, Selectable, "
                      "LabelField) values('../evil', 0, 1, 0, 1, 1, '');");
    {
        CMUIMap window;
        window.LoadWorkspace(path);
        // The refused row is left out and the valid layer still loads.
        EXPECT_EQ(LayerNames(window.GetMapModel()), (std::vector<std::string>{"Good"}));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(std::string(boxes.Boxes()[0].text).find("../evil"), std::string::npos);
        // The save runs after the refusal to show that it writes nothing to the outside file
        // either.
        ASSERT_TRUE(window.GetMapModel()->SaveMapDatabase());
    }
    EXPECT_EQ(FileBytes(outside), before);

    // A map whose layer is so named is not saved, and writes nothing anywhere.
    boxes.Clear();
    CMUIMap window;
    Fill(window, {{"../escape", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0}});
    EXPECT_FALSE(window.SaveWorkspace(folder.File("ws/two.kwz")));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(std::string(boxes.Boxes()[0].text).find("../escape"), std::string::npos);
    // Neither the escaped layer file above the folder nor the workspace itself may exist after the
    // refused save.
    EXPECT_FALSE(std::filesystem::exists(folder.File("escape.klz").GetString()));
    EXPECT_FALSE(std::filesystem::exists(folder.File("ws/two.kwz").GetString()));
}

}
