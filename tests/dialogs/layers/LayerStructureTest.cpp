// The layer-name dialog and the layer data structure dialog, driven as the user
// drives them, checked against the layer file.
#include "dialogs/LayerStructureDlg.h"
#include "dialogs/RenameLayerDlg.h"
#include "model/layers/MapNotify.h"
#include "platform/controls/CComboBox.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/testing/EditorProbe.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/resource.h"
#include "tests/dialogs/layers/LayerDialogsTestSupport.h"

#include <filesystem>

using namespace layertest;

namespace {

// The empty old name opens the dialog for a new layer. A first OK with the name edit still empty
// is refused and leaves the dialog open; once a name is typed, OK ends it with that name and the
// database box left unchecked.
TEST(RenameLayerDialog, ANewLayerIsNamedAndOkWaitsForAName)
{
    CString typed;
    DialogAnswerer answers;
    answers.Then([&](CWnd& dlg) {
        CString title;
        dlg.GetWindowText(title);
        EXPECT_EQ(title, "Add new layer");
        // ClickButton gives -1 while the dialog keeps its modal loop, so -1 here means the empty
        // name was turned down.
        EXPECT_EQ(ClickButton(dlg, IDOK), -1) << "OK with no name closed the dialog";
        TypeInto(dlg, IDC_LAYER_NAME, "Roads");
        return ClickButton(dlg, IDOK);
    });
    CRenameLayerDlg dialog("", nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strName, "Roads");
    EXPECT_FALSE(dialog.m_bInDatabase);
}

// For a new layer the in-database box is shown and starts unchecked. Click finds the Button child
// of that id and clicks its middle, which checks the box, and that sets m_bInDatabase.
TEST(RenameLayerDialog, ANewLayerMayBeKeptInADatabaseTable)
{
    DialogAnswerer answers;
    answers.Then([&](CWnd& dlg) {
        EXPECT_TRUE(Item(dlg, IDC_LAYER_IN_DATABASE)->IsWindowVisible());
        // IsDlgButtonChecked returns 0 for an unchecked box, hence the unsigned zero.
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_LAYER_IN_DATABASE), 0u);
        TypeInto(dlg, IDC_LAYER_NAME, "Wells");
        Click(dlg, IDC_LAYER_IN_DATABASE);
        return ClickButton(dlg, IDOK);
    });
    CRenameLayerDlg dialog("", nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strName, "Wells");
    EXPECT_TRUE(dialog.m_bInDatabase);
}

// A non-empty old name opens the rename form: its own title, the edit filled with that name, and
// no in-database box.
TEST(RenameLayerDialog, ARenameShowsTheOldNameAndKeepsTheTitle)
{
    DialogAnswerer answers;
    answers.Then([&](CWnd& dlg) {
        CString title;
        dlg.GetWindowText(title);
        EXPECT_EQ(title, "Rename layer");
        EXPECT_EQ(TextOf(dlg, IDC_LAYER_NAME), "Rivers");
        // A renamed layer keeps its place.
        EXPECT_FALSE(Item(dlg, IDC_LAYER_IN_DATABASE)->IsWindowVisible());
        return ClickButton(dlg, IDCANCEL);
    });
    CRenameLayerDlg dialog("Rivers", nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Each test gets its own temporary folder and a FakeMapWindow. The window's model holds the
// layers, and its notices and modified count record what the dialog told it.
class LayerStructure : public ::testing::Test {
protected:
    LayerStructure() : folder("kvstruct") {}

    // Five fields, two nodes with a value in each.
    CMapLayer* FiveFields()
    {
        // The string widths 10, 8 and 12 differ, so a width cell in the list can be matched to its
        // row; the integer and double fields are given width 0.
        CMapLayer* layer = AddLayerFile(map.model, folder, "Wells",
                                        {CMapField("F0", FIELD_TYPE_STRING, 10), CMapField("F1", FIELD_TYPE_INTEGER, 0),
                                         CMapField("F2", FIELD_TYPE_DOUBLE, 0), CMapField("F3", FIELD_TYPE_STRING, 8),
                                         CMapField("F4", FIELD_TYPE_STRING, 12)});
        // Values are listed in field order: text i goes to field i, so each node has one value per
        // field.
        AddNode(layer, 1, 1, {"a0", "11", "2.5", "a3", "a4"});
        AddNode(layer, 2, 2, {"b0", "12", "3.5", "b3", "b4"});
        return layer;
    }
    // Saves first so the file matches the layer in memory, then lists the columns of _MapMetaData
    // in table order (cid): the mapeID key, then one column per field.
    std::vector<std::string> Columns(CMapLayer* layer)
    {
        layer->SaveProperties();
        RawFile raw(layer->GetFilePath());
        return raw.Column("select name from pragma_table_info('_MapMetaData') order by cid;");
    }
    // column is pasted into the SQL as written, so it must be a bare column name. Rows are ordered
    // by mapeID; the tests expect the first node's value before the second's.
    std::vector<std::string> Values(CMapLayer* layer, const char* column)
    {
        layer->SaveProperties();
        RawFile raw(layer->GetFilePath());
        return raw.Column(std::string("select ") + column + " from _MapMetaData order by mapeID;");
    }

    testsupport::TempFolder folder;
    FakeMapWindow map;
};

// Row 3 is removed before row 1, so the second index still points at F1. The remaining fields F0,
// F2 and F4 must keep both nodes' values in the file.
TEST_F(LayerStructure, RemovingFieldsOneAndThreeKeepsTheOthersValues)
{
    CMapLayer* layer = FiveFields();
    // One queued answer, IDYES, for the save-changes question that OK raises after an edit.
    ModalRecorder boxes({IDYES});
    DialogAnswerer answers;
    answers.Then([&](CWnd& dlg) {
        auto& list = *static_cast<CListCtrl*>(Item(dlg, IDC_FIELD_LIST));
        EXPECT_EQ(list.GetItemCount(), 5);
        // Row 3 is F3 with width 8. Row 1 is the INTEGER field F1, whose width cell stays empty.
        EXPECT_EQ(list.GetItemText(3, 2), "8");
        EXPECT_EQ(list.GetItemText(1, 2), "") << "only STRING fields show a width";
        ClickListItem(dlg, IDC_FIELD_LIST, 3);
        Click(dlg, IDC_FIELD_REMOVE);
        ClickListItem(dlg, IDC_FIELD_LIST, 1);
        Click(dlg, IDC_FIELD_REMOVE);
        EXPECT_EQ(list.GetItemCount(), 3);
        return ClickButton(dlg, IDOK);
    });
    CLayerStructureDlg dialog(&map, layer, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);

    // Exactly one box is expected, so removing a field asks nothing on its own.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Data has been changed. Do you want to save changes?");
    ASSERT_EQ(layer->GetFieldCount(), 3);
    EXPECT_EQ(layer->GetField(1).GetName(), "F2");
    EXPECT_EQ(Columns(layer), (std::vector<std::string>{"mapeID", "F0", "F2", "F4"}));
    EXPECT_EQ(Values(layer, "F0"), (std::vector<std::string>{"a0", "b0"}));
    EXPECT_EQ(Values(layer, "F2"), (std::vector<std::string>{"2.5", "3.5"}));
    EXPECT_EQ(Values(layer, "F4"), (std::vector<std::string>{"a4", "b4"}));
    // A saved structure change sends the window one MAPA_LAYER_BUILT notice for this layer and
    // marks it modified once.
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].action, MAPA_LAYER_BUILT);
    EXPECT_EQ(map.notices[0].object, layer);
    EXPECT_EQ(map.modified, 1);
}

// A new row starts as Field1 with width 20. Typing a name renames the row in the list at once, and
// a change of type updates its type and width cells.
TEST_F(LayerStructure, AnAddedFieldTakesTheNameAndTypeTyped)
{
    CMapLayer* layer = FiveFields();
    ModalRecorder boxes({IDYES});
    DialogAnswerer answers;
    answers.Then([&](CWnd& dlg) {
        Click(dlg, IDC_FIELD_ADD);
        auto& list = *static_cast<CListCtrl*>(Item(dlg, IDC_FIELD_LIST));
        EXPECT_EQ(list.GetItemText(5, 0), "Field1");
        EXPECT_EQ(list.GetItemText(5, 2), "20");
        TypeInto(dlg, IDC_FIELD_NAME, "Depth");
        EXPECT_EQ(list.GetItemText(5, 0), "Depth");
        // SHORT: the width column empties and the width edit is closed.
        auto& type = *static_cast<CComboBox*>(Item(dlg, IDC_FIELD_TYPE));
        type.SetFocus();
        // One step down from the type a new row starts with gives SHORT, which has no width: the
        // width cell empties and the width edit is disabled.
        Key(type.GetSafeHwnd(), VK_DOWN);
        EXPECT_EQ(list.GetItemText(5, 1), "SHORT");
        EXPECT_EQ(list.GetItemText(5, 2), "");
        EXPECT_FALSE(Item(dlg, IDC_FIELD_WIDTH)->IsWindowEnabled());
        Click(dlg, IDC_FIELD_ADD);
        TypeInto(dlg, IDC_FIELD_NAME, "Note");
        // The type of this second new row is left as it started, so its width edit stays open and
        // 30 is taken.
        TypeInto(dlg, IDC_FIELD_WIDTH, "30");
        EXPECT_EQ(list.GetItemText(6, 2), "30");
        // DATE, the last type offered.
        Click(dlg, IDC_FIELD_ADD);
        TypeInto(dlg, IDC_FIELD_NAME, "Seen");
        type.SetFocus();
        for (int i = 0; i < 5; ++i)
            Key(type.GetSafeHwnd(), VK_DOWN);
        EXPECT_EQ(list.GetItemText(7, 1), "DATE");
        EXPECT_FALSE(Item(dlg, IDC_FIELD_WIDTH)->IsWindowEnabled());
        return ClickButton(dlg, IDOK);
    });
    CLayerStructureDlg dialog(&map, layer, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(layer->GetFieldCount(), 8);
    EXPECT_EQ(layer->GetField(5).GetName(), "Depth");
    EXPECT_EQ(layer->GetField(5).GetType(), FIELD_TYPE_SHORT);
    EXPECT_EQ(layer->GetField(6).GetWidth(), 30);
    EXPECT_EQ(layer->GetField(7).GetType(), FIELD_TYPE_DATE);
    // Saved so that the raw file shows the declared SQL type of the new Seen column.
    layer->SaveProperties();
    EXPECT_EQ(RawFile(layer->GetFilePath()).Text("select type from pragma_table_info('_MapMetaData') where name='Seen'"),
              "DATE");
    EXPECT_EQ(Values(layer, "F3"), (std::vector<std::string>{"a3", "b3"}));
    // The new column exists in the file, but the old nodes have no value in it; the test expects
    // RawFile to show these as <null>.
    EXPECT_EQ(Values(layer, "Depth"), (std::vector<std::string>{"<null>", "<null>"}));
}

// An existing field fills the edits when its row is chosen, but all three edits stay disabled.
// Typing therefore changes nothing, the row keeps F0, and OK neither asks anything nor notifies
// the window.
TEST_F(LayerStructure, AFieldTheLayerHasIsShownButNotOfferedForEditing)
{
    CMapLayer* layer = FiveFields();
    ModalRecorder boxes;
    DialogAnswerer answers;
    answers.Then([&](CWnd& dlg) {
        ClickListItem(dlg, IDC_FIELD_LIST, 0);
        EXPECT_EQ(TextOf(dlg, IDC_FIELD_NAME), "F0");
        EXPECT_EQ(TextOf(dlg, IDC_FIELD_WIDTH), "10");
        EXPECT_FALSE(Item(dlg, IDC_FIELD_NAME)->IsWindowEnabled());
        EXPECT_FALSE(Item(dlg, IDC_FIELD_TYPE)->IsWindowEnabled());
        EXPECT_FALSE(Item(dlg, IDC_FIELD_WIDTH)->IsWindowEnabled());
        TypeInto(dlg, IDC_FIELD_NAME, "Renamed");
        auto& list = *static_cast<CListCtrl*>(Item(dlg, IDC_FIELD_LIST));
        EXPECT_EQ(list.GetItemText(0, 0), "F0");
        return ClickButton(dlg, IDOK);
    });
    CLayerStructureDlg dialog(&map, layer, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(boxes.Boxes().empty()) << "nothing was changed, nothing to ask";
    EXPECT_EQ(layer->GetField(0).GetName(), "F0");
    EXPECT_TRUE(map.notices.empty());
}

// Before a field is added or chosen, the name and width fields take nothing and
// look so: grey as the dialog, not white as a field that takes typing (what is
// typed goes to the control that has the keyboard, the layer chooser).
TEST_F(LayerStructure, TheFieldsLookClosedUntilAFieldIsAdded)
{
    CMapLayer* layer = FiveFields();
    ModalRecorder boxes({IDNO});
    DialogAnswerer answers;
    // face is the colour a disabled edit must show, and white is the colour of an enabled edit's
    // empty area.
    const COLORREF face = GetSysColor(COLOR_BTNFACE), white = RGB(255, 255, 255);
    answers.Then([&](CWnd& dlg) {
        for (int id : {IDC_FIELD_NAME, IDC_FIELD_WIDTH}) {
            CWnd* field = Item(dlg, id);
            CRect r;
            field->GetClientRect(&r);
            EXPECT_FALSE(field->IsWindowEnabled());
            EXPECT_EQ(ShownPixel(field->GetSafeHwnd(), r.Width() / 2, r.Height() / 2), face) << "field " << id;
        }
        Click(dlg, IDC_FIELD_ADD);
        for (int id : {IDC_FIELD_NAME, IDC_FIELD_WIDTH}) {
            CWnd* field = Item(dlg, id);
            CRect r;
            field->GetClientRect(&r);
            EXPECT_TRUE(field->IsWindowEnabled());
            // Right of the text the field shows.
            EXPECT_EQ(ShownPixel(field->GetSafeHwnd(), r.Width() - 6, r.Height() / 2), white) << "field " << id;
        }
        return ClickButton(dlg, IDCANCEL);
    });
    CLayerStructureDlg dialog(&map, layer, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// With no layer given, the chooser starts at index 0. Moving the chooser while the new Extra row
// is still pending asks once; the queued IDNO drops the row, and the list then shows the Roads
// layer with its one field.
TEST_F(LayerStructure, SwitchingLayersAsksAndNoDiscardsTheNewField)
{
    CMapLayer* wells = FiveFields();
    CMapLayer* roads = AddLayerFile(map.model, folder, "Roads", {CMapField("Kind", FIELD_TYPE_STRING, 5)});
    ModalRecorder boxes({IDNO});
    DialogAnswerer answers;
    answers.Then([&](CWnd& dlg) {
        auto& layers = *static_cast<CComboBox*>(Item(dlg, IDC_LAYER_CHOOSER));
        EXPECT_EQ(layers.GetCount(), 2);
        EXPECT_EQ(layers.GetCurSel(), 0) << "bottom layer first when none is given";
        Click(dlg, IDC_FIELD_ADD);
        TypeInto(dlg, IDC_FIELD_NAME, "Extra");
        layers.SetFocus();
        Key(layers.GetSafeHwnd(), VK_DOWN);
        auto& list = *static_cast<CListCtrl*>(Item(dlg, IDC_FIELD_LIST));
        EXPECT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(list.GetItemText(0, 0), "Kind");
        return ClickButton(dlg, IDOK);
    });
    // No layer is given, so the dialog picks the first entry in its chooser.
    CLayerStructureDlg dialog(&map, nullptr, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(wells->GetFieldCount(), 5);
    EXPECT_EQ(roads->GetFieldCount(), 1);
}

// Each case adds a field beside an existing one and expects it to be refused. The new name differs
// only by a space where the existing field has an underscore, only by letter case, is mapeID, the
// name of the key column, or is empty. OK leaves the dialog open, and Cancel then ends it.
TEST_F(LayerStructure, FieldsWhoseColumnsWouldCollideAreRefused)
{
    struct Case {
        const char* existing;
        const char* typed;
    };
    const Case cases[] = {{"a_b", "a b"}, {"Name", "NAME"}, {"mapeID_", "mapeID"}, {"Kind", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.existing) + " / '" + c.typed + "'");
        // A fresh window for each case keeps one case's notices and layers out of the next. Each
        // file is named after its existing field, so the cases do not share a file.
        FakeMapWindow window;
        CMapLayer* layer = AddLayerFile(window.model, folder, c.existing, {CMapField(c.existing, FIELD_TYPE_STRING, 5)});
        ModalRecorder boxes({IDYES});
        DialogAnswerer answers;
        answers.Then([&](CWnd& dlg) {
            Click(dlg, IDC_FIELD_ADD);
            TypeInto(dlg, IDC_FIELD_NAME, c.typed);
            EXPECT_EQ(ClickButton(dlg, IDOK), -1) << "the refused fields closed the dialog";
            return ClickButton(dlg, IDCANCEL);
        });
        CLayerStructureDlg dialog(&window, layer, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        // After Cancel the layer still has its single field and the window was told nothing, so
        // the refused row never reached the layer.
        EXPECT_EQ(layer->GetFieldCount(), 1);
        EXPECT_TRUE(window.notices.empty());
        // The layer is taken out of the model before it is deleted, so the model keeps no pointer
        // to freed memory.
        window.model.RemoveLayer(layer);
        delete layer;
    }
}

// A name with a comma or a double quote, and a text width of 0 or less, is refused on OK. After
// the name is changed to Depth and the width to 6, the same pending row is accepted and the
// existing Kind value survives.
TEST_F(LayerStructure, NamesThatWouldBreakTheCopyListAndEmptyTextFieldsAreRefused)
{
    struct Case {
        const char* name;
        const char* width;
    };
    const Case cases[] = {{"Depth,m", "20"}, {"\"Depth", "20"}, {"Note", "0"}, {"Note", "-4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.width);
        FakeMapWindow window;
        CMapLayer* layer = AddLayerFile(window.model, folder, "Refused", {CMapField("Kind", FIELD_TYPE_STRING, 5)});
        AddNode(layer, 1, 1, {"well"});
        // Three boxes are expected. The second must contain the refused name, as checked below.
        ModalRecorder boxes({IDYES, IDOK, IDYES});
        DialogAnswerer answers;
        answers.Then([&](CWnd& dlg) {
            Click(dlg, IDC_FIELD_ADD);
            TypeInto(dlg, IDC_FIELD_NAME, c.name);
            TypeInto(dlg, IDC_FIELD_WIDTH, c.width);
            EXPECT_EQ(ClickButton(dlg, IDOK), -1) << "the refused field closed the dialog";
            // Mended, the same field goes in and the layer keeps its values.
            TypeInto(dlg, IDC_FIELD_NAME, "Depth");
            TypeInto(dlg, IDC_FIELD_WIDTH, "6");
            return ClickButton(dlg, IDOK);
        });
        CLayerStructureDlg dialog(&window, layer, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        ASSERT_EQ(boxes.Boxes().size(), 3u);
        EXPECT_NE(std::string(boxes.Boxes()[1].text.GetString()).find(c.name), std::string::npos);
        ASSERT_EQ(layer->GetFieldCount(), 2);
        EXPECT_EQ(layer->GetField(1).GetName(), "Depth");
        EXPECT_EQ(layer->GetField(1).GetWidth(), 6);
        EXPECT_EQ(Values(layer, "Kind"), (std::vector<std::string>{"well"}));
        window.model.RemoveLayer(layer);
        delete layer;
        // Every case uses the same Refused.klz, and AddLayerFile expects the create call to return
        // 1, so the file is deleted before the next case.
        std::filesystem::remove(folder.File("Refused.klz").GetString());
    }
}

} // namespace
