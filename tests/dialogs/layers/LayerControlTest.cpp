// The Layer Control driven as the user drives it: switches, order, names and
// removals reach the layers, their files, the map and the workspace only
// through Apply or OK, with the map window told what happened.
#include "core/MapLabel.h"
#include "core/Settings.h"
#include "dialogs/LayerControlDlg.h"
#include "dialogs/LayerPropertySheet.h"
#include "dialogs/controls/UiDropColorButton.h"
#include "platform/dialogs/CPropertySheet.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapNotify.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/resource.h"
#include "tests/dialogs/layers/LayerDialogsTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace layertest;

namespace {

class LayerControl : public ::testing::Test {
protected:
    // Every test starts from the same fixture: the layers Base, Roads and Wells in that order,
    // with two nodes on Roads.
    LayerControl() : folder("kvcontrol") {}

    void SetUp() override
    {
        for (const char* name : {"Base", "Roads", "Wells"})
            layers.push_back(AddLayerFile(map.model, folder, name));
        AddNode(layers[1], 1, 1);
        AddNode(layers[1], 5, 5);
        // A workspace with one row per layer.
        auto db = std::make_unique<CSQLiteDatabase>();
        ASSERT_EQ(db->Open(folder.File("Map.kwz")), SQLITE_OK);
        db->ExecuteChecked("create table _LayerProperty(LayerName varchar(255));");
        for (const char* name : {"Base", "Roads", "Wells"})
            db->ExecuteChecked((std::string("insert into _LayerProperty values('") + name + "');").c_str());
        map.model.SetDatabase(db.release());
    }

    std::vector<std::string> LayerOrder()
    {
        std::vector<std::string> names;
        // This walks the model's own list, which changes only when a change is applied, not when
        // the grid does.
        for (POSITION pos = map.model.GetFirstLayerPosition(); pos;)
            names.push_back(map.model.GetNextLayer(pos)->GetName().GetString());
        return names;
    }
    std::vector<std::string> WorkspaceRows()
    {
        std::vector<std::string> rows;
        CSQLiteStatement stmt;
        // Ordering by rowid gives the rows as inserted or as updated in place, so a rename keeps
        // its row's position.
        map.model.GetDatabase()->Prepare("select LayerName from _LayerProperty order by rowid;", stmt);
        while (stmt.Step() == SQLITE_ROW)
            rows.push_back(stmt.ColumnText(0).GetString());
        return rows;
    }
    // Runs the dialog; `act` drives it and returns how it ends.
    int Run(const std::function<int(CLayerControlDlg&)>& act)
    {
        // The answer captures `act` by reference. This is fine because DoModal returns before Run
        // does.
        answers.Then([&](CWnd& w) { return act(dynamic_cast<CLayerControlDlg&>(w)); });
        CLayerControlDlg dialog(&map, nullptr);
        return (int)dialog.DoModal();
    }
    void ClickBox(CLayerControlDlg& dlg, int row, int column)
    {
        CButton* box = dlg.GetGrid().GetCheckBox(row, column);
        ASSERT_NE(box, nullptr);
        ClickAt(box->GetSafeHwnd(), 6, 6);
    }
    void SelectRow(CLayerControlDlg& dlg, int row)
    {
        CWnd* cell = dlg.GetGrid().GetNameCell(row);
        CRect rect;
        // The name cell's screen rectangle is turned into grid client coordinates, and the click
        // lands 3 pixels inside its top-left corner. The ASSERT stops the test if the click did
        // not make that row current.
        cell->GetWindowRect(&rect);
        dlg.GetGrid().ScreenToClient(&rect);
        ClickAt(dlg.GetGrid().GetSafeHwnd(), rect.left + 3, rect.top + 3);
        ASSERT_EQ(dlg.GetGrid().GetCurrentRow(), row);
    }

    testsupport::TempFolder folder;
    FakeMapWindow map;
    std::vector<CMapLayer*> layers;
    DialogAnswerer answers;
};

TEST_F(LayerControl, NothingChangedKeepsApplyOffAndTouchesNothing)
{
    EXPECT_EQ(Run([&](CLayerControlDlg& dlg) {
                  EXPECT_EQ(dlg.GetGrid().GetRowCount(), 3);
                  EXPECT_EQ(dlg.GetGrid().GetCurrentRow(), 2) << "the last layer's row is current";
                  CString name;
                  dlg.GetGrid().GetRowText(0, name);
                  EXPECT_EQ(name, "Base");
                  EXPECT_FALSE(Item(dlg, IDC_LAYER_APPLY)->IsWindowEnabled());
                  // The column picture above the boxes: its signs drawn, its ground left out.
                  AfxTestProcessEvents();
                  // The header picture is drawn at (143, 11). The point two pixels right and three
                  // down is part of a sign, drawn in dark blue. The point one pixel in from the
                  // corner matches (140, 8), outside the picture, so the picture's ground is not
                  // painted.
                  EXPECT_EQ(dlg.GetSurfacePixel(143 + 2, 11 + 3), RGB(0, 0, 0x80));
                  EXPECT_EQ(dlg.GetSurfacePixel(143 + 1, 11 + 1), dlg.GetSurfacePixel(140, 8));
                  dlg.Apply();
                  EXPECT_FALSE(Item(dlg, IDC_LAYER_APPLY)->IsWindowEnabled());
                  return ClickButton(dlg, IDOK);
              }),
              IDOK);
    EXPECT_TRUE(map.notices.empty());
    EXPECT_EQ(map.invalidated, 0);
}

TEST_F(LayerControl, EachSignOfTheHeaderPictureTellsItsColumnInATooltip)
{
    Run([&](CLayerControlDlg& dlg) {
        const HWND hwnd = dlg.GetSafeHwnd();
        const char* titles[] = {"Visible", "Labelling", "Override Properties", "Editable",
                                "Selectable", "Data View", "Show Area"};
        for (int c = 0; c < CLayerControlDlg::kColumns; ++c) {
            SCOPED_TRACE(c);
            // The middle of the column's sign in the picture drawn at (143, 11).
            EXPECT_EQ(AfxTestToolTipAt(hwnd, 143 + 2 + 5 + c * 19, 11 + 8), titles[c]);
        }
        // Away from the picture there is no tip.
        EXPECT_EQ(AfxTestToolTipAt(hwnd, 143 - 20, 11 + 8), "");
        EXPECT_EQ(AfxTestToolTipAt(hwnd, 143 + 8, 11 + 40), "");
        return ClickButton(dlg, IDCANCEL);
    });
}

TEST_F(LayerControl, OneEditableLayerAndTheSwitchesReachTheLayersOnApply)
{
    // Base starts editable; the other two are made not editable, so only the click on Roads makes
    // a layer editable.
    EXPECT_EQ(layers[0]->IsEditable(), 1);
    layers[1]->SetEditable(0);
    layers[2]->SetEditable(0);
    EXPECT_EQ(Run([&](CLayerControlDlg& dlg) {
                  // Column 3 is Editable and column 0 is Visible, matching the tooltip titles
                  // above.
                  ClickBox(dlg, 1, 3); // Roads editable
                  BOOL checked = TRUE;
                  dlg.GetGrid().GetCheck(0, 3, checked);
                  EXPECT_FALSE(checked) << "only one layer is editable";
                  ClickBox(dlg, 2, 0); // Wells hidden
                  EXPECT_TRUE(Item(dlg, IDC_LAYER_APPLY)->IsWindowEnabled());
                  EXPECT_EQ(layers[2]->IsVisible(), 1) << "nothing before Apply";
                  Click(dlg, IDC_LAYER_APPLY);
                  EXPECT_FALSE(Item(dlg, IDC_LAYER_APPLY)->IsWindowEnabled());
                  return ClickButton(dlg, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(layers[0]->IsEditable(), 0);
    EXPECT_EQ(layers[1]->IsEditable(), 1);
    EXPECT_EQ(layers[2]->IsVisible(), 0);
    EXPECT_EQ(layers[2]->IsEditable(), 0);
    // Three rows changed, each told its five switches in column order.
    const std::vector<int> five = {MAPA_LAYER_VISIBLE, MAPA_LAYER_AUTOLABEL, MAPA_LAYER_OVERRIDE, MAPA_LAYER_EDITABLE,
                                   MAPA_LAYER_SELECTABLE};
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), five.begin(), five.end());
    EXPECT_EQ(map.Actions(), expected);
    EXPECT_EQ(map.notices[0].object, layers[0]);
    EXPECT_EQ(map.invalidated, 1);
}

TEST_F(LayerControl, ALayerOnAFileAnotherMapHoldsSaysWhyWhenMadeEditableOrRenamed)
{
    const int savedTimeout = CSQLiteDatabase::GetBusyTimeout();
    // The busy timeout is shortened so that opening a file held by `other` gives up quickly; it is
    // restored right after. `told` records the one box that this open shows.
    CSQLiteDatabase::SetBusyTimeout(50);
    CMapModel other;
    AddLayerFile(other, folder, "Shared");
    ModalRecorder told;
    ASSERT_TRUE(map.model.OpenLayer(folder.File("Shared.klz"), nullptr));
    CSQLiteDatabase::SetBusyTimeout(savedTimeout);
    ASSERT_EQ(told.Boxes().size(), 1u);
    CMapLayer* shared = map.model.GetLastLayer();
    ASSERT_TRUE(shared->IsReadOnly());
    layers[0]->SetEditable(0);
    Run([&](CLayerControlDlg& dlg) {
        // The shared layer was opened last, so it is row 3, the fourth row.
        CButton* box = dlg.GetGrid().GetCheckBox(3, 3);
        EXPECT_NE(box->GetCheck(), BST_CHECKED);
        // Trying to make it editable is told why not, and changes nothing.
        {
            ModalRecorder refused;
            ClickBox(dlg, 3, 3);
            EXPECT_EQ(refused.Boxes().size(), 1u);
            if (!refused.Boxes().empty()) {
                EXPECT_NE(refused.Boxes()[0].text.Find("is in use by another map or program"), -1)
                    << refused.Boxes()[0].text.GetString();
            }
        }
        EXPECT_NE(box->GetCheck(), BST_CHECKED) << "a click changes nothing";
        // Nor is the other map's file renamed from under it.
        SelectRow(dlg, 3);
        {
            ModalRecorder refused;
            Click(dlg, IDC_LAYER_RENAME);
            EXPECT_EQ(refused.Boxes().size(), 1u);
            if (!refused.Boxes().empty()) {
                EXPECT_NE(refused.Boxes()[0].text.Find("is in use by another map or program"), -1);
            }
        }
        // The refusal goes with its layer's row.
        Click(dlg, IDC_LAYER_UP);
        {
            ModalRecorder refused;
            ClickBox(dlg, 2, 3);
            EXPECT_EQ(refused.Boxes().size(), 1u);
        }
        EXPECT_NE(dlg.GetGrid().GetCheckBox(2, 3)->GetCheck(), BST_CHECKED);
        ClickBox(dlg, 0, 0);   // a change, so that OK applies every switch
        return ClickButton(dlg, IDOK);
    });
    EXPECT_FALSE(shared->IsEditable());
}

TEST_F(LayerControl, UpAndDownApplyAsSwapsInTheirOrder)
{
    Run([&](CLayerControlDlg& dlg) {
        // The current row starts at the last row (2), so Down has nowhere to go and leaves no
        // pending change.
        Click(dlg, IDC_LAYER_DOWN); // the last row: nothing
        EXPECT_EQ(dlg.GetChangeFlags(), 0);
        // The first two Ups move Wells from row 2 to row 1 and then to row 0. The third finds it
        // at the top and does nothing.
        Click(dlg, IDC_LAYER_UP);
        Click(dlg, IDC_LAYER_UP);
        Click(dlg, IDC_LAYER_UP); // the first row: nothing
        CString name;
        dlg.GetGrid().GetRowText(0, name);
        EXPECT_EQ(name, "Wells");
        // The grid has moved Wells, but the model's order waits for OK.
        EXPECT_EQ(LayerOrder(), (std::vector<std::string>{"Base", "Roads", "Wells"}));
        return ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(LayerOrder(), (std::vector<std::string>{"Wells", "Base", "Roads"}));
    // Two moves give two order notices; the clicks that did nothing add none.
    EXPECT_EQ(map.Actions(), (std::vector<int>{MAPA_LAYER_ORDER, MAPA_LAYER_ORDER}));
}

TEST_F(LayerControl, AColumnsTitleTipLeavesTheKeysWithTheDialog)
{
    Run([&](CLayerControlDlg& dlg) {
        CLayerGridCtrl& grid = dlg.GetGrid();
        const HWND focus = ::GetFocus();
        // The pointer at the edge of the last row's Labelling box shows the column's title.
        CRect box;
        grid.GetCheckBox(2, 1)->GetWindowRect(&box);
        grid.ScreenToClient(&box);
        // This point is one pixel left of the box, in grid coordinates, where the title tip opens
        // without taking the focus.
        AfxTestMouse(grid.GetSafeHwnd(), WM_MOUSEMOVE, box.left - 1, box.top + 2);
        AfxTestProcessEvents();
        EXPECT_TRUE(grid.GetTitleTip().IsWindowVisible());
        EXPECT_EQ(::GetFocus(), focus);
        // Alt+U is the dialog's Up.
        EXPECT_TRUE(AfxTestSystemKeyStroke('U', "u", 0, true));
        AfxTestProcessEvents();
        CString name;
        grid.GetRowText(1, name);
        // The last row was current, so Up moves Wells from row 2 to row 1.
        EXPECT_EQ(name, "Wells") << "Alt+U did not move the layer up";
        return ClickButton(dlg, IDCANCEL);
    });
}

TEST_F(LayerControl, RemoveAsksAndReachesTheMapOnlyOnOk)
{
    // The recorder answers the boxes in order: No to the first Remove, Yes to the second, and Yes
    // to the Remove in the second run.
    ModalRecorder boxes({IDNO, IDYES, IDYES});
    Run([&](CLayerControlDlg& dlg) {
        SelectRow(dlg, 1);
        Click(dlg, IDC_LAYER_REMOVE);
        EXPECT_EQ(dlg.GetGrid().GetRowCount(), 3) << "No keeps the row";
        Click(dlg, IDC_LAYER_REMOVE);
        EXPECT_EQ(dlg.GetGrid().GetRowCount(), 2);
        return ClickButton(dlg, IDCANCEL);
    });
    EXPECT_EQ(LayerOrder(), (std::vector<std::string>{"Base", "Roads", "Wells"}));
    EXPECT_EQ(boxes.Boxes()[0].text, "Do you really want to remove this layer?");

    // The path is kept before the layer is removed, so its file can still be checked afterwards.
    const CString roadsFile = layers[1]->GetFilePath();
    Run([&](CLayerControlDlg& dlg) {
        SelectRow(dlg, 1);
        Click(dlg, IDC_LAYER_REMOVE);
        return ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(LayerOrder(), (std::vector<std::string>{"Base", "Wells"}));
    // The workspace and the layer's file are written when the map is saved.
    EXPECT_EQ(WorkspaceRows(), (std::vector<std::string>{"Base", "Roads", "Wells"}));
    EXPECT_TRUE(std::filesystem::exists(roadsFile.GetString()));
    ASSERT_EQ(map.notices.size(), 1u);
    EXPECT_EQ(map.notices[0].action, MAPA_LAYER_REMOVED);
    // The notice's value is 1; the row removed here was row 1.
    EXPECT_EQ(map.notices[0].value, 1);
    EXPECT_EQ(map.deselected.size(), 1u);
}

TEST_F(LayerControl, RenameMovesTheFileAndTheWorkspaceRowAndKeepsTheLayersPlace)
{
    const CString oldFile = layers[1]->GetFilePath();
    const int objects = layers[1]->GetObjectCount();
    // The answers are taken in the order the dialogs open: first the Layer Control, then the
    // rename dialog opened by its Rename.
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CLayerControlDlg&>(w);
        SelectRow(dlg, 1);
        Click(dlg, IDC_LAYER_RENAME);
        CString name;
        dlg.GetGrid().GetRowText(1, name);
        EXPECT_EQ(name, "Main_roads") << "the name as the layer keeps it";
        return ClickButton(dlg, IDOK);
    });
    answers.Then([](CWnd& rename) {
        EXPECT_EQ(TextOf(rename, IDC_LAYER_NAME), "Roads");
        TypeInto(rename, IDC_LAYER_NAME, "Main roads");
        return ClickButton(rename, IDOK);
    });
    CLayerControlDlg dialog(&map, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);

    const CString newFile = folder.File("Main_roads.klz");
    EXPECT_FALSE(std::filesystem::exists(oldFile.GetString()));
    EXPECT_TRUE(std::filesystem::exists(newFile.GetString()));
    EXPECT_EQ(layers[1]->GetFilePath(), newFile);
    EXPECT_EQ(layers[1]->GetName(), "Main_roads");
    EXPECT_EQ(LayerOrder(), (std::vector<std::string>{"Base", "Main_roads", "Wells"}));
    // Reopening the renamed file must not load its objects a second time.
    EXPECT_EQ(layers[1]->GetObjectCount(), objects) << "reopening added nothing";
    EXPECT_EQ(layers[1]->GetPointObjects().GetCount(), 2);
    EXPECT_EQ(WorkspaceRows(), (std::vector<std::string>{"Base", "Main_roads", "Wells"}));
    EXPECT_EQ(map.Actions(), (std::vector<int>{MAPA_LAYER_RENAMED}));
    RawFile raw(newFile);
    EXPECT_EQ(raw.Text("select count(*) from _MapGeoData;"), "2");
}

TEST_F(LayerControl, ARenameOntoAnExistingFileOrOntoItsOwnNameChangesNothing)
{
    // A file of the wanted name that is no layer of this map.
    const CString other = folder.File("Lakes.klz");
    { std::ofstream(other.GetString()) << "someone else's"; }
    ModalRecorder boxes;
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CLayerControlDlg&>(w);
        SelectRow(dlg, 1);
        Click(dlg, IDC_LAYER_RENAME);
        // After the refusal no rename is pending, so the second Rename starts clean. The third
        // answer returns the dialog's own prefilled name.
        EXPECT_EQ(dlg.GetChangeFlags(), 0) << "the refused name is not pending";
        Click(dlg, IDC_LAYER_RENAME);
        return ClickButton(dlg, IDOK);
    });
    answers.Then([](CWnd& rename) {
        TypeInto(rename, IDC_LAYER_NAME, "Lakes");
        return ClickButton(rename, IDOK);
    });
    answers.Then([](CWnd& rename) { return ClickButton(rename, IDOK); }); // its own name
    CLayerControlDlg dialog(&map, nullptr);
    dialog.DoModal();
    // Only the refusal of "Lakes" shows a box; the rename to its own name passes silently.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("Lakes.klz"), -1);
    EXPECT_EQ(layers[1]->GetFilePath(), folder.File("Roads.klz"));
    EXPECT_TRUE(std::filesystem::exists(folder.File("Roads.klz").GetString()));
    std::ifstream in(other.GetString());
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "someone else's");
    EXPECT_EQ(WorkspaceRows(), (std::vector<std::string>{"Base", "Roads", "Wells"}));
    EXPECT_TRUE(map.notices.empty());
}

} // namespace

namespace {

TEST_F(LayerControl, ARenameThatFailsAtApplyIsReportedAndTheLayerKeepsItsFile)
{
    const CString target = folder.File("Lakes.klz");
    ModalRecorder boxes;
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CLayerControlDlg&>(w);
        SelectRow(dlg, 1);
        Click(dlg, IDC_LAYER_RENAME);
        // Another program takes the name before Apply.
        std::ofstream(target.GetString()) << "taken";
        // The Layer Control still ends with OK; the failure is reported in a box rather than by
        // keeping the dialog open.
        EXPECT_EQ(ClickButton(dlg, IDOK), IDOK);
        return IDOK;
    });
    answers.Then([](CWnd& rename) {
        TypeInto(rename, IDC_LAYER_NAME, "Lakes");
        return ClickButton(rename, IDOK);
    });
    CLayerControlDlg dialog(&map, nullptr);
    dialog.DoModal();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("cannot be renamed"), -1);
    EXPECT_EQ(layers[1]->GetName(), "Roads");
    EXPECT_EQ(layers[1]->GetFilePath(), folder.File("Roads.klz"));
    EXPECT_NE(layers[1]->GetDatabase(), nullptr) << "the layer works on its old file again";
    EXPECT_EQ(layers[1]->GetPointObjects().GetCount(), 2);
    // Five bytes is exactly "taken", so the other program's file was not overwritten.
    EXPECT_EQ(std::filesystem::file_size(target.GetString()), 5u);
    EXPECT_EQ(WorkspaceRows(), (std::vector<std::string>{"Base", "Roads", "Wells"}));
}

} // namespace

namespace {

TEST_F(LayerControl, FillRandomKeepsTheChoiceInTheRowAndLeavesTheLayerAlone)
{
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CLayerControlDlg&>(w);
        SelectRow(dlg, 0);
        // The answers run in order: the Layer Control, then the fill dialog, whose Add opens the
        // colour dialog that ThenColor answers with RGB(9, 8, 7).
        Click(dlg, IDC_LAYER_FILL_RANDOM);
        CLayerControlRow* row = dlg.GetRow(0);
        EXPECT_EQ(row->m_nFillMode, CLayerControlRow::kFillPredefined);
        EXPECT_EQ(row->m_nColorCount, 1);
        EXPECT_EQ(row->m_pColors[0], RGB(9, 8, 7));
        EXPECT_EQ(dlg.GetChangeFlags(), CLayerControlDlg::kChangeFill);
        return ClickButton(dlg, IDOK);
    });
    answers.Then([](CWnd& fill) {
        Click(fill, IDC_COLOR_ADD);
        return ClickButton(fill, IDOK);
    });
    answers.ThenColor(RGB(9, 8, 7));
    const CMapStyle before = *layers[0]->GetStyle();
    CLayerControlDlg dialog(&map, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The fill choice stays in the row: no notice is sent and the layer's brush is unchanged.
    EXPECT_TRUE(map.notices.empty());
    EXPECT_EQ(layers[0]->GetStyle()->GetBrushColor(), before.GetBrushColor());
}

} // namespace

namespace {

TEST_F(LayerControl, DisplayEditsACopyOfTheStyleThatApplyGivesTheLayer)
{
    // Picking a colour on the Fill page can change the global brush default, so it is saved here
    // and restored at the end.
    const int savedBrush = g_NewObjectBrushColor;
    const COLORREF before = layers[1]->GetStyle()->GetBrushColor();
    COLORREF picked = before;
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CLayerControlDlg&>(w);
        SelectRow(dlg, 1);
        Click(dlg, IDC_LAYER_DISPLAY);
        EXPECT_EQ(dlg.GetChangeFlags(), CLayerControlDlg::kChangeSwitches);
        EXPECT_EQ(layers[1]->GetStyle()->GetBrushColor(), before) << "the layer waits for Apply";
        return ClickButton(dlg, IDOK);
    });
    answers.Then([&](CWnd& w) {
        auto& sheet = dynamic_cast<CLayerPropertySheet&>(w);
        EXPECT_EQ(sheet.GetPageCount(), 3);
        // The sheet opens on its Fill page and has no Apply button of its own.
        EXPECT_EQ(sheet.GetActivePage(), &sheet.m_FillPage);
        EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);
        // FromHandlePermanent finds the C++ object behind the control, and dynamic_cast gives null
        // if that object is no drop colour button.
        auto* fill = dynamic_cast<CUiDropColorButton*>(
            CWnd::FromHandlePermanent(sheet.m_FillPage.GetDlgItem(IDC_STYLE_FILL_COLOR)->GetSafeHwnd()));
        EXPECT_NE(fill, nullptr);
        if (fill) {
            fill->SetFocus();
            AfxTestProcessEvents();
            AfxTestKeyStroke(fill->GetSafeHwnd(), VK_DOWN);
            AfxTestProcessEvents();
            AfxTestKeyStroke(CWnd::GetFocus()->GetSafeHwnd(), VK_RIGHT);
            AfxTestKeyStroke(CWnd::GetFocus()->GetSafeHwnd(), VK_RETURN);
            AfxTestProcessEvents();
            picked = fill->GetColor();
        }
        return DialogAnswerer::Press(sheet, IDOK);
    });
    CLayerControlDlg dialog(&map, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(answers.Dialogs().size(), 2u);
    EXPECT_EQ(answers.Dialogs()[1].caption, "Layer display properties");
    EXPECT_NE(picked, before);
    EXPECT_EQ(layers[1]->GetStyle()->GetBrushColor(), picked);
    // Base started with the same brush colour as Roads, so this equality shows that only Roads
    // received the edited copy.
    EXPECT_EQ(layers[0]->GetStyle()->GetBrushColor(), before);
    g_NewObjectBrushColor = savedBrush;
}

} // namespace

namespace {

// Stored label records of a layer, by object id.
std::vector<CMapLabel::Record> LabelRecords(CMapLayer* layer)
{
    std::vector<CMapLabel::Record> records;
    CSQLiteStatement stmt;
    layer->GetDatabase()->Prepare("select mapeLabelProp from _MapGeoData order by mapeID;", stmt);
    while (stmt.Step() == SQLITE_ROW) {
        CMapLabel::Record record{};
        // A null label block, or one of another size, leaves the record zero-filled, so there is
        // still exactly one record per object.
        if (stmt.ColumnBytes(0) == CMapLabel::kRecordSize)
            std::memcpy(record.data(), stmt.ColumnBlob(0), CMapLabel::kRecordSize);
        records.push_back(record);
    }
    return records;
}

// Gives the first object of `layer` a label placed by hand in a colour of its own.
CMapLabel::Record PlaceOwnLabel(CMapLayer* layer)
{
    CMapLabel label;
    // The anchor, red text and 450 angle all differ from the defaults, so each can be recognised
    // after the labels are rewritten.
    label.SetAnchor(CFloatPoint(3.5f, 4.5f));
    MapLabelFontBlock block = MapLabelFontBlock::Defaults();
    block.textColor = RGB(200, 0, 0);
    block.font.lfOrientation = block.font.lfEscapement = 450;
    label.SetFontBlock(block);
    const CMapLabel::Record record = label.ToRecord();
    CSQLiteStatement stmt;
    layer->GetDatabase()->Prepare(
        "update _MapGeoData set mapeLabelProp=? where mapeID=(select min(mapeID) from _MapGeoData);", stmt);
    stmt.BindBlob(0, record.data(), CMapLabel::kRecordSize, SQLITE_TRANSIENT);
    layer->GetDatabase()->ExecuteChecked(stmt);
    return record;
}

TEST_F(LayerControl, LabelSettingsReachOnlyTheirLayerAndOnlyWhatChanged)
{
    const CMapLabel::Record own = PlaceOwnLabel(layers[1]);
    const std::vector<CMapLabel::Record> before = LabelRecords(layers[1]);
    // Labels of another layer changed, Roads only switched: its records stay as they were.
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CLayerControlDlg&>(w);
        SelectRow(dlg, 0);
        Click(dlg, IDC_LAYER_LABEL);
        // Column 1 is Labelling, so Roads only has a switch changed; Base's label options were the
        // ones edited.
        ClickBox(dlg, 1, 1);
        return ClickButton(dlg, IDOK);
    });
    answers.Then([](CWnd& options) {
        Click(options, IDC_LABEL_BACKGROUND);
        return ClickButton(options, IDOK);
    });
    {
        CLayerControlDlg dialog(&map, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(map.modified, TRUE) << "Apply leaves the map to be saved";
    // The Roads records are compared byte for byte with those read before the run.
    EXPECT_EQ(LabelRecords(layers[1]), before);

    // Now Roads' own labels: the background is switched on for every label, and
    // the hand-placed one keeps its place, colour and angle.
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CLayerControlDlg&>(w);
        SelectRow(dlg, 1);
        Click(dlg, IDC_LAYER_LABEL);
        return ClickButton(dlg, IDOK);
    });
    answers.Then([](CWnd& options) {
        Click(options, IDC_LABEL_BACKGROUND);
        return ClickButton(options, IDOK);
    });
    {
        CLayerControlDlg dialog(&map, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    const std::vector<CMapLabel::Record> after = LabelRecords(layers[1]);
    ASSERT_EQ(after.size(), 2u);
    CMapLabel placed;
    ASSERT_TRUE(placed.ReadRecord(after[0].data(), CMapLabel::kRecordSize, CFloatPoint(0, 0), VertexLayout::Double));
    EXPECT_EQ(placed.GetAnchor().x, 3.5f);
    EXPECT_EQ(placed.GetAnchor().y, 4.5f);
    EXPECT_EQ(placed.GetTextColor(), RGB(200, 0, 0));
    EXPECT_EQ(placed.GetFontBlock().font.lfOrientation, 450);
    EXPECT_EQ(placed.GetBackground(), 1);
    // The stored record differs from the one placed only because the background switch was added
    // to it.
    EXPECT_NE(after[0], own);
    CMapLabel other;
    other.ReadRecord(after[1].data(), CMapLabel::kRecordSize, CFloatPoint(0, 0), VertexLayout::Double);
    EXPECT_EQ(other.GetBackground(), 1);
}

} // namespace
