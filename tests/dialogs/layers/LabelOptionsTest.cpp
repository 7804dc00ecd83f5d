// The label options of a Layer Control row: the label field reaching the layer
// at once, the block's colours and switches through Apply, the colours becoming
// the defaults of new styles, the font dialog, and the preview as it is drawn.
#include "core/MapStyle.h"
#include "core/Settings.h"
#include "dialogs/LabelOptionsDlg.h"
#include "dialogs/LayerControlDlg.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/wnd/WindowDC.h"
#include "resources/resource.h"
#include "tests/dialogs/layers/LayerDialogsTestSupport.h"

#include <cstring>

using namespace layertest;

namespace {

class LabelOptions : public ::testing::Test {
protected:
    // Each test gets its own temporary folder and a "Wells" layer with two string fields and two
    // nodes. The row is bound to that layer and starts from a copy of the layer's label block, so
    // the dialogs edit the row and not the layer. The three global colours are saved first because
    // a confirmed label dialog changes them.
    LabelOptions()
        : folder("kvlabel"), savedText(g_DefaultTextColor), savedBack(g_DefaultTextBkColor),
          savedPen(g_NewObjectPenColor)
    {
        layer = AddLayerFile(map.model, folder, "Wells",
                             {CMapField("Name", FIELD_TYPE_STRING, 10), CMapField("Kind", FIELD_TYPE_STRING, 10)});
        // Values go in field order, Name then Kind, so labelling by Kind later gives "deep" and
        // "dry".
        AddNode(layer, 1, 1, {"north", "deep"});
        AddNode(layer, 2, 2, {"south", "dry"});
        row.m_pLayer = layer;
        layer->GetLabelProperties(row.m_LabelProperties);
    }
    ~LabelOptions() override
    {
        // Restoring the globals keeps colours confirmed in one test from becoming the new-style
        // defaults of every later test.
        g_DefaultTextColor = savedText;
        g_DefaultTextBkColor = savedBack;
        g_NewObjectPenColor = savedPen;
    }
    // Drops the picker and moves `steps` cells to the right before taking the cell.
    static COLORREF Pick(CUiDropColorButton& button, int steps)
    {
        // Focus is set first so that VK_DOWN reaches the button and drops its picker. The arrows
        // and Return then go to whichever window holds the focus after the drop.
        button.SetFocus();
        AfxTestProcessEvents();
        AfxTestKeyStroke(button.GetSafeHwnd(), VK_DOWN);
        AfxTestProcessEvents();
        for (int i = 0; i < steps; ++i)
            AfxTestKeyStroke(CWnd::GetFocus()->GetSafeHwnd(), VK_RIGHT);
        AfxTestKeyStroke(CWnd::GetFocus()->GetSafeHwnd(), VK_RETURN);
        AfxTestProcessEvents();
        return button.GetColor();
    }
    std::vector<std::string> LabelTexts()
    {
        // The properties are saved before the file is read raw, or the read would not see the
        // label texts just set. The result has one text per object, in mapeID order.
        layer->SaveProperties();
        RawFile raw(layer->GetFilePath());
        return raw.Column("select mapeLabelText from _MapGeoData order by mapeID;");
    }

    testsupport::TempFolder folder;
    FakeMapWindow map;
    CMapLayer* layer = nullptr;
    CLayerControlRow row;
    DialogAnswerer answers;
    ModalRecorder boxes;
    COLORREF savedText, savedBack;
    int savedPen;
};

TEST_F(LabelOptions, TheFieldReachesTheLayerAtOnceAndTheColoursBecomeDefaults)
{
    COLORREF line = 0, text = 0;
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CLabelOptionsDlg&>(w);
        EXPECT_EQ(dlg.m_cbField.GetCount(), 2);
        EXPECT_EQ(dlg.m_cbField.GetCurSel(), -1) << "no label field yet";
        EXPECT_EQ(TextOf(dlg, IDC_LABEL_OFFSET), "2");
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_LABEL_ROTATE), (UINT)BST_CHECKED);
        dlg.m_cbField.SetFocus();
        Key(dlg.m_cbField.GetSafeHwnd(), VK_DOWN);
        Key(dlg.m_cbField.GetSafeHwnd(), VK_DOWN);
        Click(dlg, IDC_LABEL_LINE);
        line = Pick(dlg.m_btnLine, 3);
        text = Pick(dlg.m_btnForeground, 1);
        return ClickButton(dlg, IDOK);
    });
    CLabelOptionsDlg dialog(&row, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_NE(line, text);
    EXPECT_EQ(layer->GetLabelField(), "Kind");
    EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"deep", "dry"}));
    EXPECT_EQ(row.m_LabelProperties.line, 1);
    EXPECT_EQ(row.m_LabelProperties.lineColor, line);
    EXPECT_EQ(row.m_LabelProperties.textColor, text);
    // Only the frame was switched on; the background stays 0.
    EXPECT_EQ(row.m_LabelProperties.background, 0);
    // Styles made from now on take the confirmed colours.
    CMapStyle style;
    // The global defaults now hold the confirmed colours, so a new style takes the line colour as
    // its pen and the text colour as its text. The fixture destructor undoes this.
    EXPECT_EQ(style.GetPenColor(), line);
    EXPECT_EQ(style.GetTextColor(), text);
}

TEST_F(LabelOptions, TheLayerControlWritesTheBlockOnApply)
{
    answers.Then([&](CWnd& w) {
        auto& control = dynamic_cast<CLayerControlDlg&>(w);
        // The click returns only after the nested options dialog, answered by the second Then, has
        // ended. That is why the flags can be checked right after it.
        Click(control, IDC_LAYER_LABEL);
        EXPECT_EQ(control.GetChangeFlags(), CLayerControlDlg::kChangeLabel);
        MapLabelFontBlock stored;
        layer->GetLabelProperties(stored);
        EXPECT_EQ(stored.background, 0) << "the block waits for Apply";
        return ClickButton(control, IDOK);
    });
    answers.Then([](CWnd& options) {
        Click(options, IDC_LABEL_BACKGROUND);
        return ClickButton(options, IDOK);
    });
    CLayerControlDlg dialog(&map, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    MapLabelFontBlock stored;
    layer->GetLabelProperties(stored);
    EXPECT_EQ(stored.background, 1);
    layer->SaveProperties();
    RawFile raw(layer->GetFilePath());
    // Both objects' rows got a label block written.
    EXPECT_EQ(raw.Column("select count(*) from _MapGeoData where mapeLabelProp is not null;"),
              (std::vector<std::string>{"2"}));
}

TEST_F(LabelOptions, ALayerFileThatRefusesTheWriteIsReportedAndTheDialogStays)
{
    // A temporary trigger aborts every update of _MapGeoData with the text "database is locked",
    // so writing the label field fails.
    layer->GetDatabase()->ExecuteChecked("create temp trigger refuse before update on _MapGeoData "
                                         "begin select raise(abort, 'database is locked'); end;");
    bool stayed = false;
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CLabelOptionsDlg&>(w);
        dlg.m_cbField.SetFocus();
        Key(dlg.m_cbField.GetSafeHwnd(), VK_DOWN);
        // IDOK is sent as a command, not through ClickButton, so the test can read ContinueModal
        // itself. TRUE there means OK was refused and the dialog is still running.
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        stayed = dlg.ContinueModal() != FALSE;
        return ClickButton(dlg, IDCANCEL);
    });
    CLabelOptionsDlg dialog(&row, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(std::string(boxes.Boxes()[0].text.GetString()).find("locked"), std::string::npos);
    EXPECT_EQ(layer->GetLabelField(), "") << "the field the rows were written with";
}

TEST_F(LabelOptions, ThePreviewFramesAndFillsOnlyWhatIsSwitchedOn)
{
    // Two pure colours make a pixel tell the frame from the fill.
    row.m_LabelProperties.lineColor = RGB(255, 0, 0);
    row.m_LabelProperties.backColor = RGB(0, 255, 0);
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CLabelOptionsDlg&>(w);
        AfxTestProcessEvents();
        // The sample's box: its right edge and a spot inside it right of the text.
        CClientDC dc(&dlg);
        LOGFONTA font{};
        // The font is converted to ANSI at height 16 to measure "Sample label". Both points are
        // measured from (240, 100). For example, with an 80 x 18 extent, edge is (319, 109) and
        // inside is (318, 116).
        LogFontWToA(row.m_LabelProperties.font, font);
        font.lfHeight = 16;
        CFont sample;
        sample.CreateFontIndirect(&font);
        CFont* old = dc.SelectObject(&sample);
        const CSize size = dc.GetTextExtent("Sample label");
        dc.SelectObject(old);
        const CPoint edge(240 + size.cx - 1, 100 + size.cy / 2);
        const CPoint inside(240 + size.cx - 2, 100 + size.cy - 2);
        // Point (230, 95) lies left of and above that origin and is taken as the dialog's ground.
        const COLORREF ground = dlg.GetSurfacePixel(230, 95);
        EXPECT_EQ(dlg.GetSurfacePixel(edge.x, edge.y), ground);
        EXPECT_EQ(dlg.GetSurfacePixel(inside.x, inside.y), ground);
        Click(dlg, IDC_LABEL_LINE);
        Click(dlg, IDC_LABEL_BACKGROUND);
        AfxTestProcessEvents();
        EXPECT_EQ(dlg.GetSurfacePixel(edge.x, edge.y), RGB(255, 0, 0));
        EXPECT_EQ(dlg.GetSurfacePixel(inside.x, inside.y), RGB(0, 255, 0));
        return ClickButton(dlg, IDCANCEL);
    });
    CLabelOptionsDlg dialog(&row, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(row.m_LabelProperties.line, 0) << "Cancel leaves the block";
}

TEST_F(LabelOptions, APaintWithAHalfTypedOffsetAsksNothing)
{
    answers.Then([&](CWnd& dlg) {
        // "x" is no number, so the offset is half-typed.
        TypeInto(dlg, IDC_LABEL_OFFSET, "x");
        Click(dlg, IDC_LABEL_LINE); // redraws the preview
        // The repaint must not run a data exchange; a failing exchange would have put up a box.
        dlg.Invalidate();
        AfxTestProcessEvents();
        EXPECT_TRUE(boxes.Boxes().empty()) << "the paint ran a data exchange";
        EXPECT_EQ(ClickButton(dlg, IDOK), -1) << "OK checks the offset";
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        return ClickButton(dlg, IDCANCEL);
    });
    CLabelOptionsDlg dialog(&row, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(LabelOptions, TheFontDialogChangesTheBlockOnlyWhenConfirmed)
{
    // The block is copied so that a cancelled font dialog can be shown to leave it byte for byte.
    const MapLabelFontBlock before = row.m_LabelProperties;
    LOGFONT chosen{};
    chosen.lfHeight = -20;
    chosen.lfWeight = FW_BOLD;
    strcpy(chosen.lfFaceName, "DejaVu Serif");
    answers.Then([&](CWnd& dlg) {
        Click(dlg, IDC_LABEL_FONT); // cancelled
        EXPECT_EQ(std::memcmp(&row.m_LabelProperties.font, &before.font, sizeof(LOGFONTW)), 0);
        EXPECT_EQ(row.m_LabelProperties.textColor, before.textColor);
        Click(dlg, IDC_LABEL_FONT);
        return ClickButton(dlg, IDOK);
    });
    answers.Then([](CWnd&) { return IDCANCEL; });
    answers.ThenFont(chosen, RGB(0, 0, 200));
    CLabelOptionsDlg dialog(&row, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(row.m_LabelProperties.font.lfWeight, FW_BOLD);
    EXPECT_EQ(row.m_LabelProperties.font.lfHeight, -20);
    EXPECT_EQ(GetLogFontFaceName(row.m_LabelProperties.font), "DejaVu Serif");
    EXPECT_EQ(row.m_LabelProperties.textColor, RGB(0, 0, 200));
}

TEST_F(LabelOptions, ALayerWithoutFieldsKeepsItsLabelField)
{
    // "Bare" has no fields, so "Gone" names none of them and the combo stays empty; OK must still
    // keep that name.
    CMapLayer* bare = AddLayerFile(map.model, folder, "Bare");
    bare->SetLabelFieldName("Gone");
    CLayerControlRow bareRow;
    bareRow.m_pLayer = bare;
    answers.Then([](CWnd& w) {
        auto& dlg = dynamic_cast<CLabelOptionsDlg&>(w);
        EXPECT_EQ(dlg.m_cbField.GetCount(), 0);
        return ClickButton(dlg, IDOK);
    });
    CLabelOptionsDlg dialog(&bareRow, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(bare->GetLabelField(), "Gone");
}

} // namespace
