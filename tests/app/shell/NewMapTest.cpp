// A map from scratch through the editor's own commands: File > New, a layer
// made with New Layer and its structure typed in, a node drawn in it, the
// workspace saved and opened again; and the layer and map commands enabled
// by the dialogs the application installs.
#include "app/MainFrm.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/controls/CComboBox.h"
#include "platform/dialogs/CDialog.h"
#include "platform/frames/CDocManager.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/WndTestInput.h"
#include "resources/resource.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

using apptest::ActiveDocument;
using apptest::PopupStates;

// Replaces the edit's whole text as typed keys. Lowercase letters are sent as their uppercase
// virtual-key codes with the real character attached. Uppercase letters carry MK_SHIFT. Any other
// character is sent with its own code as the key.
void Type(HWND edit, const char* text)
{
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    // The delete keypress clears the selection made above, so the typing does not append to old
    // text.
    AfxTestKey(edit, VK_DELETE, true);
    AfxTestKey(edit, VK_DELETE, false);
    for (const char* p = text; *p; ++p) {
        const char s[2] = {*p, 0};
        const UINT vk = *p >= 'a' && *p <= 'z' ? (UINT)('A' + (*p - 'a')) : (UINT)*p;
        AfxTestKey(edit, vk, true, s, *p >= 'A' && *p <= 'Z' ? MK_SHIFT : 0);
        AfxTestKey(edit, vk, false);
    }
    // Events are processed once, after all keys, so the edit's content is settled before the
    // caller reads or presses anything.
    AfxTestProcessEvents();
}

// Presses a dialog's button with the mouse; its result, or IDCANCEL when it stayed open.
int Press(CWnd& dialog, int id)
{
    // The mouse goes down and up at the button's centre, so the click lands inside it whatever its
    // size.
    CWnd* button = dialog.GetDlgItem(id);
    CRect rect;
    button->GetClientRect(&rect);
    AfxTestMouse(button->GetSafeHwnd(), WM_LBUTTONDOWN, rect.Width() / 2, rect.Height() / 2, MK_LBUTTON);
    AfxTestMouse(button->GetSafeHwnd(), WM_LBUTTONUP, rect.Width() / 2, rect.Height() / 2, 0);
    AfxTestProcessEvents();
    // The dynamic_cast to a reference throws std::bad_cast if the window is not a CDialog.
    return dynamic_cast<CDialog&>(dialog).ContinueModal() ? IDCANCEL : id;
}

class NewMap : public apptest::AppTest {
protected:
    // Starts the application with only a program name on its command line. The splash dialog is
    // answered with OK. The result is null when the main window is not a CMainFrame.
    CMainFrame* Start()
    {
        char name[] = "mapeditor";
        char* argv[] = {name};
        m_app.SetCommandLine(1, argv);
        DialogAnswerer splash(IDOK);
        EXPECT_TRUE(m_app.StartUp());
        return dynamic_cast<CMainFrame*>(m_app.m_pMainWnd);
    }
    // The popup of the menu bar that holds `id`.
    int PopupOf(CFrameWnd* frame, UINT id)
    {
        CMenu* bar = CMenu::FromHandle(::GetMenu(frame->GetSafeHwnd()));
        // Searches the bar's popups by content, so the test does not depend on menu order. The
        // result is -1 when the frame has no menu or no popup holds the id.
        for (UINT i = 0; bar && i < bar->GetMenuItemCount(); ++i) {
            if (PopupStates(frame, (int)i).count(id))
                return (int)i;
        }
        return -1;
    }

    // Holds the layer and workspace files written by the tests.
    testsupport::TempFolder m_folder{"kv_newmap_"};
};

TEST_F(NewMap, ALayerMadeWithNewLayerIsDrawnInSavedAndOpenedAgain)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    Command(frame, ID_FILE_NEW);
    CKolvoDoc* doc = ActiveDocument(frame);
    ASSERT_NE(doc, nullptr);
    // A new map starts with no layers.
    ASSERT_EQ(doc->GetMapModel()->GetLayerCount(), 0);

    const CString layerFile = m_folder.File("Roads.klz");
    {
        // The message box that comes up during New Layer is answered Yes.
        ModalRecorder boxes({IDYES});
        // The dialogs are answered in the order they open: name, file, then structure.
        DialogAnswerer answers;
        answers.Then([](CWnd& name) {
            Type(name.GetDlgItem(IDC_LAYER_NAME)->GetSafeHwnd(), "Roads");
            return Press(name, IDOK);
        });
        answers.ThenFile(layerFile);
        answers.Then([](CWnd& structure) {
            auto* layers = static_cast<CComboBox*>(structure.GetDlgItem(IDC_LAYER_CHOOSER));
            CString shown;
            layers->GetLBText(layers->GetCurSel(), shown);
            EXPECT_EQ(shown, "Roads");
            Press(structure, IDC_FIELD_ADD);
            Type(structure.GetDlgItem(IDC_FIELD_NAME)->GetSafeHwnd(), "Kind");
            return Press(structure, IDOK);
        });
        Command(frame, ID_NEW_LAYER);
        // Exactly three dialogs opened; the first is the layer-name dialog.
        EXPECT_EQ(answers.Dialogs().size(), 3u);
        EXPECT_EQ(answers.Dialogs()[0].caption, "Add new layer");
    }
    // Checked after the scope closes, once the recorders no longer answer anything.
    ASSERT_EQ(doc->GetMapModel()->GetLayerCount(), 1);
    CMapLayer* layer = doc->GetMapModel()->GetFirstLayer();
    EXPECT_EQ(layer->GetName(), "Roads");
    ASSERT_EQ(layer->GetFieldCount(), 1);
    EXPECT_EQ(layer->GetField(0).GetName(), "Kind");

    // A node drawn with the Node tool, as the user clicks it into the map.
    Command(frame, ID_DRAW_NODE);
    CMUIMap* map = doc->GetMapWnd();
    // A click at (50, 60) with the Node tool active adds one object to the layer.
    AfxTestMouse(map->GetSafeHwnd(), WM_LBUTTONDOWN, 50, 60, MK_LBUTTON);
    AfxTestMouse(map->GetSafeHwnd(), WM_LBUTTONUP, 50, 60, 0);
    AfxTestProcessEvents();
    ASSERT_EQ(layer->GetObjectCount(), 1);

    const CString workspace = m_folder.File("fromscratch.kwz");
    {
        DialogAnswerer answers;
        // A new workspace has no path yet, so Save asks for a file.
        answers.ThenFile(workspace);
        Command(frame, ID_FILE_SAVE);
    }
    ASSERT_TRUE(std::filesystem::exists(workspace.GetString()));
    {
        // The workspace was just saved, so closing is expected to raise no message box.
        ModalRecorder noQuestions;
        Command(frame, ID_FILE_CLOSE);
    }
    ASSERT_EQ(AfxGetDocManager()->GetOpenDocumentCount(), 0);

    // Opened again in a map of its own.
    {
        DialogAnswerer answers;
        answers.ThenFile(workspace);
        Command(frame, ID_FILE_OPEN);
    }
    CKolvoDoc* reopened = ActiveDocument(frame);
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->GetMapModel()->GetLayerCount(), 1);
    CMapLayer* again = reopened->GetMapModel()->GetFirstLayer();
    EXPECT_EQ(again->GetName(), "Roads");
    // The reopened layer still points at the file chosen when it was created.
    EXPECT_EQ(again->GetFilePath(), layerFile);
    ASSERT_EQ(again->GetFieldCount(), 1);
    EXPECT_EQ(again->GetField(0).GetName(), "Kind");
    EXPECT_EQ(again->GetObjectCount(), 1);
}

TEST_F(NewMap, TheLayerAndMapCommandsAreOnWithTheirDialogs)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    Command(frame, ID_FILE_NEW);
    CKolvoDoc* doc = ActiveDocument(frame);
    ASSERT_NE(doc, nullptr);
    // The menus are found by what they hold, not by their position on the bar.
    const int layerMenu = PopupOf(frame, ID_NEW_LAYER);
    ASSERT_GE(layerMenu, 0);
    std::map<UINT, bool> layer = PopupStates(frame, layerMenu);
    // std::map's operator[] yields false for an id that is not present, so a missing item fails
    // just as a disabled one does.
    EXPECT_TRUE(layer[ID_NEW_LAYER]);
    EXPECT_TRUE(layer[ID_LAYER_CONTROL]);
    EXPECT_TRUE(layer[ID_LAYER_STRUCTURE]);
    const int mapMenu = PopupOf(frame, ID_MAP_OPTION);
    ASSERT_GE(mapMenu, 0);
    std::map<UINT, bool> mapItems = PopupStates(frame, mapMenu);
    EXPECT_TRUE(mapItems[ID_MAP_OPTION]);
    EXPECT_TRUE(mapItems[ID_MAP_PROPERTIES]);
    {
        // Properties... shows the map's properties, as Option does.
        DialogAnswerer answers;
        Command(frame, ID_MAP_PROPERTIES);
        ASSERT_EQ(answers.Dialogs().size(), 1u);
        EXPECT_EQ(answers.Dialogs()[0].caption, "Map Property");
    }

    // Option on a changed map asks first; Cancel opens nothing.
    doc->GetMapWnd()->SetModified(1);
    {
        // Cancel on the save question must stop the command before any dialog opens.
        ModalRecorder boxes({IDCANCEL});
        DialogAnswerer answers;
        Command(frame, ID_MAP_OPTION);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Save your changes before transforming");
        EXPECT_TRUE(answers.Dialogs().empty());
    }
    {
        ModalRecorder boxes({IDOK});
        DialogAnswerer answers;
        // Focusing the unit combo and pressing End selects its last entry before OK.
        answers.Then([](CWnd& property) {
            auto* distance = static_cast<CComboBox*>(property.GetDlgItem(IDC_DISTANCE_UNIT));
            distance->SetFocus();
            AfxTestKey(distance->GetSafeHwnd(), VK_END, true);
            AfxTestKey(distance->GetSafeHwnd(), VK_END, false);
            AfxTestProcessEvents();
            return Press(property, IDOK);
        });
        Command(frame, ID_MAP_OPTION);
        ASSERT_EQ(answers.Dialogs().size(), 1u);
        EXPECT_EQ(answers.Dialogs()[0].caption, "Map Property");
    }
    // The last distance unit in the list carries code 8, so the dialog's choice has reached the
    // map model.
    EXPECT_EQ(doc->GetMapModel()->GetUnits().GetDistanceUnitCode(), 8);
}

} // namespace
