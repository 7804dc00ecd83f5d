// The commands of the document and of the map window that open the layer and
// map dialogs: they are enabled by their hooks and do what follows a dialog's
// answer. The dialogs themselves are stood in for by hooks of the test.
#include "tests/mapwindow/window/MapWindowTestSupport.h"

#include "mapwindow/MUIDoc.h"
#include "mapwindow/MapDialogHooks.h"
#include "model/layers/MapNotify.h"
#include "platform/testing/CmdUIProbe.h"
#include "platform/testing/DialogAnswerer.h"
#include "resources/resource.h"

#include <algorithm>

namespace mwtest {
namespace {

// Fixture for the dialog commands. `saved` is copied from the global hooks when the fixture is
// built, before `SetUp` or the test body can change them. `TearDown` puts that copy back, so hooks
// set by one test cannot reach the next.
class DialogCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host has to exist first, because the map window is created as its child.
        // `Invalidations()` reads the notices this host collects.
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(map().Create(CRect(0, 0, 400, 300), &host, IDC_MAP_WINDOW, WS_CHILD | WS_VISIBLE));
        // Handles the messages that creation queued before the test starts.
        AfxTestProcessEvents();
    }
    void TearDown() override
    {
        // Restores the hooks copied at construction, undoing whatever the test assigned. The map
        // window is destroyed before its parent host.
        MapDialogHooks() = saved;
        map().DestroyWindow();
        host.DestroyWindow();
    }
    CMUIMap& map() { return *doc->GetMapWnd(); }
    // Runs the target's update handler for `id` through the probe and keeps only whether the
    // command would be enabled.
    bool Enabled(CCmdTarget& target, UINT id) { return CmdUIProbe::Update(target, id).enabled; }
    void Command(CCmdTarget& target, UINT id)
    {
        // Sends the command as a menu would, through the target's own command routing. Processing
        // events afterwards lets any notice the command posts reach the host before the test
        // counts it.
        target.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
        AfxTestProcessEvents();
    }
    int Invalidations() const
    {
        // Counts only invalidation notices, so any other notice the host receives leaves the count
        // unchanged.
        return (int)std::count_if(host.notices.begin(), host.notices.end(),
                                  [](const Notice& n) { return n.action == MAPA_MAP_INVALIDATED; });
    }

    CMapDialogHooks saved = MapDialogHooks();
    testsupport::TempFolder folder{"kvdlgcmd"};
    ModalRecorder boxes;
    Host host;
    // Members are destroyed in reverse order, so the document goes before the host window and the
    // saved hooks.
    std::unique_ptr<CMUIDoc> doc = std::make_unique<CMUIDoc>();
};

TEST_F(DialogCommands, ACommandWithoutItsDialogIsOff)
{
    // Empty hooks stand for dialogs that do not exist, and every command, on the document and on
    // the map window, must then be off.
    MapDialogHooks() = CMapDialogHooks();
    for (UINT id : {ID_LAYER_CONTROL, ID_NEW_LAYER, ID_LAYER_STRUCTURE, ID_MAP_OPTION})
        EXPECT_FALSE(Enabled(*doc, id)) << id;
    for (UINT id : {ID_MAP_NEW_LAYER, ID_MAP_LAYER_CONTROL})
        EXPECT_FALSE(Enabled(map(), id)) << id;

    // Each hook answers Cancel, so a command that did run would change nothing.
    MapDialogHooks().renameLayer = [](CString&, CWnd*) -> INT_PTR { return IDCANCEL; };
    MapDialogHooks().layerControl = [](CMUIMap&, CWnd*) -> INT_PTR { return IDCANCEL; };
    MapDialogHooks().layerStructure = [](CMUIMap&, CMapLayer*, CWnd*) -> INT_PTR { return IDCANCEL; };
    MapDialogHooks().mapProperty = [](CMUIDoc&) -> INT_PTR { return IDCANCEL; };
    for (UINT id : {ID_LAYER_CONTROL, ID_NEW_LAYER, ID_LAYER_STRUCTURE, ID_MAP_OPTION})
        EXPECT_TRUE(Enabled(*doc, id)) << id;
    EXPECT_TRUE(Enabled(map(), ID_MAP_NEW_LAYER));
    // The map window's layer control also needs at least one layer in the model.
    EXPECT_FALSE(Enabled(map(), ID_MAP_LAYER_CONTROL)) << "no layer yet";
    map().GetMapModel()->AddLayer(new CMapLayer("Roads"));
    EXPECT_TRUE(Enabled(map(), ID_MAP_LAYER_CONTROL));
}

TEST_F(DialogCommands, NewLayerNamesTheLayerMakesItsFileAndShowsItsStructure)
{
    std::vector<CMapLayer*> shown;
    CString answer = "Roads";
    // The name hook must receive an empty name and writes the test's answer back into it. Setting
    // `answer` empty later turns the hook into the Cancel case.
    MapDialogHooks().renameLayer = [&](CString& name, CWnd*) -> INT_PTR {
        EXPECT_TRUE(name.IsEmpty());
        name = answer;
        return answer.IsEmpty() ? IDCANCEL : IDOK;
    };
    MapDialogHooks().layerStructure = [&](CMUIMap& window, CMapLayer* layer, CWnd*) -> INT_PTR {
        EXPECT_EQ(&window, &map());
        shown.push_back(layer);
        return IDOK;
    };
    {
        DialogAnswerer files;
        files.ThenFile(folder.File("Roads.klz"));
        Command(*doc, ID_NEW_LAYER);
        // The name dialog comes first; exactly one file dialog follows it.
        ASSERT_EQ(files.Dialogs().size(), 1u);
    }
    ASSERT_EQ(map().GetMapModel()->GetLayerCount(), 1);
    CMapLayer* layer = map().GetMapModel()->GetFirstLayer();
    EXPECT_EQ(layer->GetName(), "Roads");
    EXPECT_TRUE(std::filesystem::exists(folder.File("Roads.klz").GetString()));
    EXPECT_EQ(shown, (std::vector<CMapLayer*>{layer}));

    // A cancelled name asks for no file and makes no layer; the map window's
    // own item makes a layer without the structure dialog.
    answer.Empty();
    {
        DialogAnswerer files;
        Command(*doc, ID_NEW_LAYER);
        // No file is queued here, so an empty list proves that no file dialog was opened.
        EXPECT_TRUE(files.Dialogs().empty());
    }
    answer = "Rivers";
    {
        DialogAnswerer files;
        files.ThenFile(folder.File("Rivers.klz"));
        Command(map(), ID_MAP_NEW_LAYER);
    }
    EXPECT_EQ(map().GetMapModel()->GetLayerCount(), 2);
    // The structure hook still ran only once, for the first layer.
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(DialogCommands, LayerControlAndOptionRedrawTheMapOnlyAfterOk)
{
    map().GetMapModel()->AddLayer(new CMapLayer("Roads"));
    int result = IDCANCEL;
    int opened = 0;
    // `result` is captured by reference, so changing it once switches the answer of both hooks.
    MapDialogHooks().layerControl = [&](CMUIMap&, CWnd*) -> INT_PTR { ++opened; return result; };
    MapDialogHooks().mapProperty = [&](CMUIDoc& document) -> INT_PTR {
        EXPECT_EQ(&document, doc.get());
        ++opened;
        return result;
    };
    // Dropping earlier notices, such as those from adding the layer, leaves only the commands' own
    // invalidations to count.
    host.notices.clear();
    Command(*doc, ID_LAYER_CONTROL);
    Command(map(), ID_MAP_LAYER_CONTROL);
    Command(*doc, ID_MAP_OPTION);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(Invalidations(), 0);
    result = IDOK;
    Command(*doc, ID_LAYER_CONTROL);
    Command(map(), ID_MAP_LAYER_CONTROL);
    Command(*doc, ID_MAP_OPTION);
    EXPECT_EQ(Invalidations(), 3);

    // A changed map is to be saved first: Cancel there ends Option.
    map().SetModified(1);
    // The first save question is answered Cancel and the second OK.
    ModalRecorder answers({IDCANCEL, IDOK});
    Command(*doc, ID_MAP_OPTION);
    // After Cancel the dialog was not opened: `opened` stays at 6.
    EXPECT_EQ(opened, 6);
    Command(*doc, ID_MAP_OPTION);
    EXPECT_EQ(opened, 7);
    ASSERT_EQ(answers.Boxes().size(), 2u);
    EXPECT_EQ(answers.Boxes()[0].text, "Save your changes before transforming");
    // Masking with `0xF` keeps only the button group of the box's type flags.
    EXPECT_EQ(answers.Boxes()[0].type & 0xF, (UINT)MB_OKCANCEL);
}

} // namespace
} // namespace mwtest
