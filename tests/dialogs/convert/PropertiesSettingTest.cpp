// The drawing-properties dialog of the shapefile import: what it starts from,
// what its controls, Reset All, OK, Enter and Cancel hand to the converter
// through the hook it is installed in, and the sample it draws.
#include "dialogs/convert/PropertiesSettingDlg.h"

#include "core/MapStyle.h"
#include "core/Settings.h"
#include "convert/ConvertHooks.h"
#include "convert/ShapeConverter.h"
#include "platform/testing/DialogAnswerer.h"
#include "resources/resource.h"
#include "tests/dialogs/layers/LayerDialogsTestSupport.h"

using namespace layertest;

namespace {

// The "New Object" preference as the tests set it, restored afterwards.
class PropertiesSetting : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallDrawingPropertiesDialog();
        m_saved = {g_NewObjectBrushStyle, g_NewObjectBrushColor, g_NewObjectPenColor, g_NewObjectPenWidth,
                   g_NewObjectSymbolChar, g_NewObjectSymbolSize};
        g_NewObjectBrushStyle = 1;
        g_NewObjectBrushColor = (int)RGB(255, 0, 0);
        g_NewObjectPenColor = (int)RGB(0, 0, 255);
        g_NewObjectPenWidth = 3;
        g_NewObjectSymbolChar = 'A';
        g_NewObjectSymbolSize = 14;
    }
    void TearDown() override
    {
        g_NewObjectBrushStyle = m_saved[0];
        g_NewObjectBrushColor = m_saved[1];
        g_NewObjectPenColor = m_saved[2];
        g_NewObjectPenWidth = (BYTE)m_saved[3];
        g_NewObjectSymbolChar = (BYTE)m_saved[4];
        g_NewObjectSymbolSize = (BYTE)m_saved[5];
        SetDrawingPropertiesDialog(nullptr);
    }

    // Runs the converter's dialog with `answer` and returns the converter.
    std::unique_ptr<CShapeConverter> Run(DialogAnswerer::Answer answer)
    {
        DialogAnswerer answers;
        answers.Then(std::move(answer));
        auto converter = std::make_unique<CShapeConverter>(nullptr, TRUE);
        EXPECT_EQ(answers.Dialogs().size(), 1u);
        return converter;
    }

    std::vector<int> m_saved;
};

void Choose(CWnd& dialog, int id, int item)
{
    CWnd* combo = Item(dialog, id);
    combo->SendMessage(CB_SETCURSEL, (WPARAM)item, 0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo->GetSafeHwnd());
    AfxTestProcessEvents();
}

}

TEST_F(PropertiesSetting, OkUntouchedGivesTheNewObjectStyleShown)
{
    auto converter = Run([](CWnd& dialog) {
        EXPECT_EQ(TextOf(dialog, IDC_PREF_PEN_WIDTH), "3");
        EXPECT_EQ(TextOf(dialog, IDC_PREF_SIZE), "14");
        return ClickButton(dialog, IDC_SETTING_OK);
    });
    const CMapStyle& style = converter->GetStyle();
    EXPECT_EQ(style.GetBrushStyle(), 1);
    EXPECT_EQ(style.GetBrushColor(), RGB(255, 0, 0));
    EXPECT_EQ(style.GetPenColor(), RGB(0, 0, 255));
    EXPECT_EQ(style.GetPenWidth(), 3.0f);
    EXPECT_EQ((BYTE)style.GetSymbolChar(), 'A');
    EXPECT_EQ(std::abs(style.GetSymbolSize()), 14);
    EXPECT_EQ(converter->GetUseLayerStyle(), TRUE);
}

TEST_F(PropertiesSetting, ResetAllSymbolAndDrawingModeReachTheConverter)
{
    auto converter = Run([](CWnd& dialog) {
        Click(dialog, IDC_PREF_RESET_ALL);
        EXPECT_EQ(TextOf(dialog, IDC_PREF_PEN_WIDTH), "1");
        Choose(dialog, IDC_PREF_SYMBOL, 60);
        Click(dialog, IDC_DRAW_BY_OBJECTS);
        return ClickButton(dialog, IDC_SETTING_OK);
    });
    const CMapStyle& style = converter->GetStyle();
    EXPECT_EQ(style.GetPenWidth(), 1.0f);
    EXPECT_EQ(style.GetBrushColor(), RGB(255, 255, 255));
    EXPECT_EQ((BYTE)style.GetSymbolChar(), 60);
    EXPECT_EQ(converter->GetUseLayerStyle(), FALSE);
}

// Enter is the OK of most users: it stores the style shown, the untouched
// "Solid" fill and the pickers' colours too, in either drawing mode.
TEST_F(PropertiesSetting, EnterStoresTheStyleShownAsOkDoes)
{
    for (const int mode : {IDC_DRAW_BY_LAYER, IDC_DRAW_BY_OBJECTS}) {
        auto converter = Run([mode](CWnd& dialog) {
            Click(dialog, mode);
            return DialogAnswerer::Press(dialog, IDOK);
        });
        const CMapStyle& style = converter->GetStyle();
        EXPECT_EQ(style.GetBrushStyle(), MAPBRUSH_SOLID);
        EXPECT_EQ(style.GetBrushColor(), RGB(255, 0, 0));
        EXPECT_EQ(style.GetPenColor(), RGB(0, 0, 255));
        EXPECT_EQ(style.GetPenWidth(), 3.0f);
        EXPECT_EQ(converter->GetUseLayerStyle(), mode == IDC_DRAW_BY_LAYER ? TRUE : FALSE);
    }
    auto converter = Run([](CWnd& dialog) {
        Choose(dialog, IDC_PREF_PATTERN, MAPBRUSH_CROSS);
        return DialogAnswerer::Press(dialog, IDOK);
    });
    EXPECT_EQ(converter->GetStyle().GetBrushStyle(), MAPBRUSH_CROSS);
}

TEST_F(PropertiesSetting, CancelKeepsTheConverterDefaults)
{
    const CMapStyle defaults;
    auto converter = Run([](CWnd& dialog) {
        Choose(dialog, IDC_PREF_SYMBOL, 60);
        return ClickButton(dialog, IDC_SETTING_CANCEL);
    });
    EXPECT_EQ(converter->GetStyle().GetSymbolChar(), defaults.GetSymbolChar());
    EXPECT_EQ(converter->GetUseLayerStyle(), TRUE);
}

TEST_F(PropertiesSetting, TheSampleShowsTheChosenFill)
{
    Run([](CWnd& dialog) {
        AfxTestProcessEvents();
        // The dialog starts with the fill its list shows, "Solid" in red;
        // inside the sample polygon.
        EXPECT_EQ(dialog.GetSurfacePixel(260, 160), RGB(255, 0, 0));
        Choose(dialog, IDC_PREF_PATTERN, MAPBRUSH_HOLLOW);
        EXPECT_NE(dialog.GetSurfacePixel(260, 160), RGB(255, 0, 0));
        Choose(dialog, IDC_PREF_PATTERN, MAPBRUSH_SOLID);
        EXPECT_EQ(dialog.GetSurfacePixel(260, 160), RGB(255, 0, 0));
        // Outside the sample area nothing is drawn.
        EXPECT_NE(dialog.GetSurfacePixel(200, 160), RGB(255, 0, 0));
        return ClickButton(dialog, IDC_SETTING_CANCEL);
    });
}
