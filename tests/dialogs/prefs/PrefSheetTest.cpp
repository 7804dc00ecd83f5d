// The preference sheet as "Preferences..." opens it: its three pages, the
// General page's units, slider and coordinate system, and the New Object page,
// whose defaults reach the next new object and the profile.
#include <gtest/gtest.h>

#include "core/GpsPreferences.h"
#include "core/MapStyle.h"
#include "core/Settings.h"
#include "dialogs/MUIApp.h"
#include "dialogs/PrefSheet.h"
#include "dialogs/WindowFonts.h"
#include "dialogs/controls/TextFont.h"
#include "dialogs/controls/UiColorMessages.h"
#include "model/projections/ProjectionCatalogue.h"
#include "platform/base/Profile.h"
#include "platform/controls/CButton.h"
#include "platform/controls/CComboBox.h"
#include "platform/controls/CSliderCtrl.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/wnd/WindowDC.h"
#include "platform/wnd/WndTestInput.h"
#include "resources/resource.h"
#include "tests/support/TempFolder.h"

#include <cpl_conv.h>
#include <ogr_spatialref.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

// Returns the WKT of an EPSG code, or an empty string if the export gives null. The GDAL-allocated
// text is freed with CPLFree after copying.
std::string Wkt(int epsg)
{
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    char* wkt = nullptr;
    srs.exportToWkt(&wkt);
    std::string text = wkt ? wkt : "";
    CPLFree(wkt);
    return text;
}

// One catalogue record with the code's real definition. For example, Entry(4326, "WGS 84") gives
// "EPSG=4326\nTITLE=WGS 84\n" followed by the WKT and a newline.
std::string Entry(int code, const char* title) { return "EPSG=" + std::to_string(code) + "\nTITLE=" + title + "\n" + Wkt(code) + "\n"; }

// Reads a control's current window text. The id must name an existing child of the page.
CString Text(CWnd& page, int id)
{
    CString s;
    page.GetDlgItem(id)->GetWindowText(s);
    return s;
}

// Sends BN_CLICKED to the page as the button would notify its parent. The button's check state is
// not touched, so tests set the check themselves before calling this.
void Click(CWnd& page, int id)
{
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)page.GetDlgItem(id)->m_hWnd);
}

// Every global the sheet may change, to be given back after each test.
struct SavedSettings {
    // Each field copies its global when the fixture is constructed. m_saved is the fixture's first
    // member, so the copies are taken before SetUp changes anything.
    int code = g_CoordinationSystem, snap = g_SnapPoints, rule = g_RuleColor, distance = g_DistanceUnit,
        area = g_AreaUnit, coord = g_CoordinateUnit, spherical = g_UseSpherical, gridW = g_DefaultGridWidth,
        gridH = g_DefaultGridHeight;
    float zoom = g_ZoomSize;
    BOOL info = g_ShowInfoTool, store = g_StoreWorkspaceAutomatically, save = g_SaveSettingsOnExit;
    int brushStyle = g_NewObjectBrushStyle, brushColor = g_NewObjectBrushColor, bkOpaque = g_NewObjectBkOpaque,
        bkColor = g_NewObjectBkColor, penStyle = g_NewObjectPenStyle, penColor = g_NewObjectPenColor,
        symbolColor = g_NewObjectSymbolColor;
    BYTE penWidth = g_NewObjectPenWidth, symbolStyle = g_NewObjectSymbolFontStyle, symbolSize = g_NewObjectSymbolSize,
         symbolChar = g_NewObjectSymbolChar;
    CString symbolFont = g_NewObjectSymbolFontName;

    // Runs when the fixture is destroyed, after TearDown, and writes every saved value back. The
    // commas chain the assignments as plain comma-operator expressions.
    ~SavedSettings()
    {
        g_CoordinationSystem = code, g_SnapPoints = snap, g_RuleColor = rule, g_DistanceUnit = distance;
        g_AreaUnit = area, g_CoordinateUnit = coord, g_UseSpherical = spherical, g_DefaultGridWidth = gridW;
        g_DefaultGridHeight = gridH, g_ZoomSize = zoom, g_ShowInfoTool = info, g_StoreWorkspaceAutomatically = store;
        g_SaveSettingsOnExit = save, g_NewObjectBrushStyle = brushStyle, g_NewObjectBrushColor = brushColor;
        g_NewObjectBkOpaque = bkOpaque, g_NewObjectBkColor = bkColor, g_NewObjectPenStyle = penStyle;
        g_NewObjectPenColor = penColor, g_NewObjectSymbolColor = symbolColor, g_NewObjectPenWidth = penWidth;
        g_NewObjectSymbolFontStyle = symbolStyle, g_NewObjectSymbolSize = symbolSize;
        g_NewObjectSymbolChar = symbolChar, g_NewObjectSymbolFontName = symbolFont;
    }
};

class PrefSheet : public ::testing::Test {
protected:
    // The temporary folder that holds this fixture's catalogue.
    PrefSheet() : m_folder("kvprefs") {}

    // Writes a two-group catalogue and sets a projected default (32632), zoom 1.5, spherical on
    // and coordinate unit 1. These are the starting values the tests expect.
    void SetUp() override
    {
        const CString path = m_folder.File("Projections.dat");
        // The temporary stream is flushed and closed at the end of the statement, before the sheet
        // reads the catalogue.
        std::ofstream(path.GetString()) << "MAX_GRP=2\nMAX_EPSG=900000\nGROUP=Geographic\nGROUP_ID=1\n"
                                        << Entry(4326, "WGS 84") << "GROUP=UTM\nGROUP_ID=2\n"
                                        << Entry(32632, "WGS 84 / UTM zone 32N");
        // Only the catalogue path is restored in TearDown. m_saved restores the other globals.
        m_savedPath = g_ProjectionCatalogPath;
        g_ProjectionCatalogPath = path;
        g_CoordinationSystem = 32632;
        g_ZoomSize = 1.5f;
        g_UseSpherical = 1;
        g_CoordinateUnit = 1;
        // Fonts are created only where missing, so fonts already set are kept. The ones made here
        // are not deleted and remain for later tests.
        for (CTextFont** font : {&g_MapWindowFont, &g_InfoWindowFont, &g_DataWindowFont, &g_DialogWindowFont,
                                 &g_ReportWindowFont})
            if (!*font)
                *font = new CTextFont("MS Sans Serif", 0, 12);
    }
    void TearDown() override { g_ProjectionCatalogPath = m_savedPath; }

    // "Preferences..." through the application's command, answered by `act`
    // with the sheet on page `page`.
    void RunPreferences(int page, const std::function<int(CPrefSheet&, CWnd&)>& act)
    {
        // The application object whose command handler opens the sheet.
        CMUIApp app;
        DialogAnswerer answers;
        // Runs while the sheet is modal: it switches to the wanted page, then lets act work on it.
        // act's return value is what ends the sheet.
        answers.Then([&](CWnd& w) {
            auto& sheet = dynamic_cast<CPrefSheet&>(w);
            EXPECT_TRUE(sheet.SetActivePage(page));
            return act(sheet, *sheet.GetActivePage());
        });
        // True means the command was handled. The answerer must then have seen exactly one dialog,
        // the sheet with this caption.
        EXPECT_TRUE(app.OnCmdMsg(ID_PREFERENCES, CN_COMMAND, nullptr, nullptr));
        ASSERT_EQ(answers.Dialogs().size(), 1u);
        EXPECT_STREQ(answers.Dialogs()[0].caption, "Preferences...");
    }

    SavedSettings m_saved;
    testsupport::TempFolder m_folder;
    CString m_savedPath;
};

TEST_F(PrefSheet, PagesComeInOrderAndAppliedZoomAndUnitsReachTheGlobals)
{
    // The slider shows zoom × 100, so 1.5 gives 150 and position 275 gives 2.75. Distance index 3
    // is stored as code 4. Spherical and the coordinate unit come back as they went in.
    RunPreferences(0, [](CPrefSheet& sheet, CWnd& page) {
        EXPECT_EQ(sheet.GetPageCount(), 4);
        EXPECT_EQ(sheet.GetPage(0), &sheet.m_GeneralPage);
        EXPECT_EQ(sheet.GetPage(1), &sheet.m_FontPage);
        EXPECT_EQ(sheet.GetPage(2), &sheet.m_NewObjectPage);
        EXPECT_EQ(sheet.GetPage(3), &sheet.m_GpsPage);
        auto* slider = static_cast<CSliderCtrl*>(page.GetDlgItem(IDC_PREF_ZOOM_SIZE));
        EXPECT_EQ(slider->GetPos(), 150);
        // A projected system: both radios enabled, showing the preference.
        EXPECT_TRUE(page.GetDlgItem(IDC_PREF_CARTESIAN)->IsWindowEnabled());
        EXPECT_EQ(static_cast<CButton*>(page.GetDlgItem(IDC_PREF_SPHERICAL))->GetCheck(), BST_CHECKED);
        EXPECT_STREQ(Text(page, IDC_PREF_COORD_UNIT), "meters");
        slider->SetPos(275);
        auto& general = dynamic_cast<CPrefGeneralPage&>(page);
        general.m_distanceUnits.SetCurSel(3); // "Kilometers"
        page.GetDlgItem(IDC_PREF_SNAP_POINTS)->SetWindowText("5");
        return DialogAnswerer::Press(sheet, IDOK);
    });
    EXPECT_FLOAT_EQ(g_ZoomSize, 2.75f);
    EXPECT_EQ(g_DistanceUnit, 4);
    EXPECT_EQ(g_SnapPoints, 5);
    EXPECT_EQ(g_UseSpherical, 1);
    EXPECT_EQ(g_CoordinateUnit, 1);
}

TEST_F(PrefSheet, ApplyWritesTheGlobalsAndCancelAfterItKeepsThem)
{
    g_DefaultGridWidth = 250;
    RunPreferences(0, [](CPrefSheet& sheet, CWnd& page) {
        // Apply writes 400 at once and disables the Apply button. The later Cancel does not take
        // the applied value back.
        page.GetDlgItem(IDC_PREF_GRID_WIDTH)->SetWindowText("400"); // marks the page changed
        sheet.SendMessage(WM_COMMAND, ID_APPLY_NOW, 0);
        EXPECT_EQ(g_DefaultGridWidth, 400);
        EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
        return DialogAnswerer::Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(g_DefaultGridWidth, 400);
}

TEST_F(PrefSheet, ResetAllThenCancelLeavesTheGlobals)
{
    g_SnapPoints = 9;
    g_DistanceUnit = 6;
    RunPreferences(0, [](CPrefSheet& sheet, CWnd& page) {
        // Reset All only refills the page with defaults (snap 2, "Meters"). Cancel then leaves the
        // globals at 9 and 6.
        Click(page, IDC_PREF_RESET_ALL);
        EXPECT_STREQ(Text(page, IDC_PREF_SNAP_POINTS), "2");
        EXPECT_STREQ(Text(page, IDC_PREF_DISTANCE_UNIT), "Meters");
        return DialogAnswerer::Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(g_SnapPoints, 9);
    EXPECT_EQ(g_DistanceUnit, 6);
}

TEST_F(PrefSheet, AGeographicSystemOffersAnglesAndForcesSpherical)
{
    // Under geographic 4326 the coordinate list has 2 angle items. Spherical is checked even
    // though the global was 0, and Cartesian is disabled. Unit 1 is not among the items, so
    // nothing is selected and OK stores -1.
    g_CoordinationSystem = 4326;
    g_UseSpherical = 0;
    g_CoordinateUnit = 1; // metres: no such item now
    RunPreferences(0, [](CPrefSheet& sheet, CWnd& page) {
        auto& general = dynamic_cast<CPrefGeneralPage&>(page);
        EXPECT_EQ(general.m_coordUnits.GetCount(), 2);
        EXPECT_EQ(static_cast<CButton*>(page.GetDlgItem(IDC_PREF_SPHERICAL))->GetCheck(), BST_CHECKED);
        EXPECT_FALSE(page.GetDlgItem(IDC_PREF_CARTESIAN)->IsWindowEnabled());
        return DialogAnswerer::Press(sheet, IDOK);
    });
    EXPECT_EQ(g_UseSpherical, 1);
    EXPECT_EQ(g_CoordinateUnit, -1); // a list without a selection
}

TEST_F(PrefSheet, TheProjectionChosenFillsTheCoordinateUnitsForTheNewSystem)
{
    g_CoordinationSystem = 4326;
    g_CoordinateUnit = 11;
    int asked = -1;
    // Replaces what the Projection button opens. The chooser records the code it was given (4326),
    // answers 32632 with a reference built from the catalogue, and reports IDOK. Because the
    // setting is static and the fixture does not reset it, the test clears it itself after the
    // run.
    CPrefGeneralPage::SetProjectionChooser([&](int& code, OGRSpatialReference** system, CWnd*) -> INT_PTR {
        asked = code;
        code = 32632;
        g_CoordinationSystem = 32632; // the dialog stores the choice itself
        *system = CProjectionCatalogue::CreateSpatialReference(32632);
        return IDOK;
    });
    RunPreferences(0, [](CPrefSheet& sheet, CWnd& page) {
        auto& general = dynamic_cast<CPrefGeneralPage&>(page);
        EXPECT_EQ(general.m_coordUnits.GetCount(), 2); // geographic: angles only
        EXPECT_TRUE(page.GetDlgItem(IDC_PREF_PROJECTION)->IsWindowEnabled());
        // After the chooser returns, the page refills its units for the projected system: 10 items
        // with "meters" selected and Cartesian enabled. OK then stores unit code 1.
        Click(page, IDC_PREF_PROJECTION);
        EXPECT_EQ(general.m_coordUnits.GetCount(), 10); // projected: angles and lengths
        EXPECT_STREQ(Text(page, IDC_PREF_COORD_UNIT), "meters"); // the unit of the new system
        EXPECT_TRUE(page.GetDlgItem(IDC_PREF_CARTESIAN)->IsWindowEnabled());
        return DialogAnswerer::Press(sheet, IDOK);
    });
    CPrefGeneralPage::SetProjectionChooser(nullptr);
    EXPECT_EQ(asked, 4326);
    EXPECT_EQ(g_CoordinationSystem, 32632);
    EXPECT_EQ(g_CoordinateUnit, 1);
}

// Sets the colour on the page's drop-colour button object, then sends the page the selection
// message with the colour in wParam and the id in lParam. A failed ASSERT_NE returns only from
// Pick.
void Pick(CWnd& page, int id, COLORREF color)
{
    auto* button = dynamic_cast<CUiDropColorButton*>(CWnd::FromHandlePermanent(page.GetDlgItem(id)->m_hWnd));
    ASSERT_NE(button, nullptr);
    button->SetColor(color);
    page.SendMessage(WM_UI_COLORSELECTED, (WPARAM)color, (LPARAM)id);
}

TEST_F(PrefSheet, NewObjectDefaultsReachTheNextObjectAndTheProfile)
{
    g_NewObjectPenWidth = 3;
    RunPreferences(2, [](CPrefSheet& sheet, CWnd& page) {
        auto& objects = dynamic_cast<CPrefDefaultPropertyPage&>(page);
        EXPECT_STREQ(Text(page, IDC_PREF_PEN_WIDTH), "3");
        CString none;
        objects.m_dashList.GetLBText(0, none);
        EXPECT_STREQ(none, "None") << "the empty line as this page names it";
        // A width of 0 (one pixel) stays 0 when the field is left.
        objects.m_widthCombo.SetFocus();
        objects.m_widthCombo.SetWindowText("0");
        objects.m_sizeCombo.SetFocus();
        // Lets the focus change be handled before the width text is checked.
        AfxTestProcessEvents();
        EXPECT_STREQ(Text(page, IDC_PREF_PEN_WIDTH), "0");
        // Setting the selection raises no notification by itself, so CBN_SELCHANGE is sent
        // explicitly.
        objects.m_patternList.SetCurSel(6);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PREF_PATTERN, CBN_SELCHANGE),
                         (LPARAM)objects.m_patternList.m_hWnd);
        Pick(page, IDC_PREF_FILL_COLOR, RGB(250, 200, 0));
        // What the user sees: the sample polygon filled with the new colour.
        page.UpdateWindow();
        AfxTestProcessEvents();
        CClientDC dc(&page);
        int yellow = 0;
        const CRect sample = CPrefDefaultPropertyPage::SampleRect();
        // Counts pixels of exactly RGB(250, 200, 0) inside the sample rectangle, in page client
        // coordinates.
        for (int y = sample.top; y < sample.bottom; ++y)
            for (int x = sample.left; x < sample.right; ++x)
                yellow += dc.GetPixel(x, y) == RGB(250, 200, 0) ? 1 : 0;
        EXPECT_GT(yellow, 50);
        return DialogAnswerer::Press(sheet, IDOK);
    });
    EXPECT_EQ(g_NewObjectPenWidth, 0);
    EXPECT_EQ(g_NewObjectBrushStyle, 6);
    EXPECT_EQ(g_NewObjectBrushColor, (int)RGB(250, 200, 0));

    // A default-constructed style takes its pen and brush from the new-object globals.
    const CMapStyle next; // a new object's style
    EXPECT_FLOAT_EQ(next.GetPenWidth(), 0.0f);
    EXPECT_EQ(next.GetBrushStyle(), 6);
    EXPECT_EQ(next.GetBrushColor(), RGB(250, 200, 0));

    // A null key removes the whole "Settings" section, so what is read afterwards was written by
    // this SaveSettings.
    AfxWriteProfileString("Settings", nullptr, nullptr);
    CMUIApp app;
    app.SaveSettings();
    const CString stored = AfxGetProfileString("Settings", "New Object");
    // RGB(250, 200, 0) is 250 + 200 × 256 = 51450, so the stored text starts with brush style 6
    // and then that colour.
    EXPECT_EQ(stored.Find("6,51450,"), 0) << stored.GetString(); // brush style and colour first
    app.LoadSettings();
}

TEST_F(PrefSheet, SizesTypedAndConfirmedWithEnterAreTaken)
{
    g_NewObjectPenWidth = 3;
    g_NewObjectSymbolSize = 12;
    struct Case {
        int combo;
        const char* typed;
    };
    // Each case opens the sheet anew. The first run's width of 7 must survive the second run,
    // which sets the size to 24.
    for (const Case& c : {Case{IDC_PREF_PEN_WIDTH, "7"}, Case{IDC_PREF_SIZE, "24"}}) {
        SCOPED_TRACE(c.typed);
        bool closed = false;
        RunPreferences(2, [&](CPrefSheet& sheet, CWnd& page) {
            auto& objects = dynamic_cast<CPrefDefaultPropertyPage&>(page);
            CFontSizeCombo& combo = c.combo == IDC_PREF_PEN_WIDTH ? objects.m_widthCombo : objects.m_sizeCombo;
            combo.SetFocus();
            AfxTestProcessEvents();
            combo.SetWindowText("");
            // Keys go to whichever window holds the focus, since that may be the combo's edit
            // rather than the combo itself.
            for (const char* p = c.typed; *p; ++p) {
                const char key[2] = {*p, 0};
                AfxTestKeyStroke(CWnd::GetFocus()->GetSafeHwnd(), (UINT)*p, key);
            }
            AfxTestKeyStroke(CWnd::GetFocus()->GetSafeHwnd(), VK_RETURN);
            AfxTestProcessEvents();
            // ContinueModal false after Enter means the sheet has already ended its modal loop.
            // Otherwise Cancel is pressed so the loop can go on.
            closed = !sheet.ContinueModal();
            return closed ? IDOK : DialogAnswerer::Press(sheet, IDCANCEL);
        });
        EXPECT_TRUE(closed) << "Enter closes the sheet";
    }
    EXPECT_EQ(g_NewObjectPenWidth, 7);
    EXPECT_EQ(g_NewObjectSymbolSize, 24);
}

TEST_F(PrefSheet, ALineColourChosenStaysWhenTheSheetIsCancelled)
{
    g_NewObjectPenColor = 0;
    g_NewObjectPenWidth = 1;
    RunPreferences(2, [](CPrefSheet& sheet, CWnd& page) {
        // The colour is picked, a width of 4 is typed, and then Reset All restores the width to
        // "1".
        Pick(page, IDC_PREF_PEN_COLOR, RGB(0, 0, 200));
        page.GetDlgItem(IDC_PREF_PEN_WIDTH)->SetWindowText("4");
        Click(page, IDC_PREF_RESET_ALL); // the width of the default string
        EXPECT_STREQ(Text(page, IDC_PREF_PEN_WIDTH), "1");
        return DialogAnswerer::Press(sheet, IDCANCEL);
    });
    // After Cancel the picked colour is kept in the global, while the width stays 1.
    EXPECT_EQ(g_NewObjectPenColor, (int)RGB(0, 0, 200));
    EXPECT_EQ(g_NewObjectPenWidth, 1);
}

// The GPS page: what the user sets reaches the recording's preferences, the
// profile keeps it and gives it back, and the page shows it when it opens
// again; an antenna height that is no number is refused and changes nothing.
TEST_F(PrefSheet, TheGpsPageStoresTheRequiredQualityAntennaAndAveragingAndReadsThemAgain)
{
    // Restores the GPS preferences on leaving the test, since SavedSettings does not cover them.
    struct Restore {
        GpsPreferences kept = g_GpsPreferences;
        ~Restore() { g_GpsPreferences = kept; }
    } restore;
    // Starts from default preferences, which have the quality requirement off.
    g_GpsPreferences = GpsPreferences();
    RunPreferences(3, [](CPrefSheet& sheet, CWnd& page) {
        // Off by default: its limits cannot be edited until it is on.
        EXPECT_EQ(static_cast<CButton*>(page.GetDlgItem(IDC_PREF_GPS_REQUIRE))->GetCheck(), BST_UNCHECKED);
        EXPECT_FALSE(page.GetDlgItem(IDC_PREF_GPS_MAX_ERROR)->IsWindowEnabled());
        // The check is set first because Click only sends the notification. The page then enables
        // the limit fields.
        static_cast<CButton*>(page.GetDlgItem(IDC_PREF_GPS_REQUIRE))->SetCheck(BST_CHECKED);
        Click(page, IDC_PREF_GPS_REQUIRE);
        EXPECT_TRUE(page.GetDlgItem(IDC_PREF_GPS_MAX_ERROR)->IsWindowEnabled());
        auto* worst = dynamic_cast<CComboBox*>(page.GetDlgItem(IDC_PREF_GPS_WORST_FIX));
        worst->SetCurSel(4);
        // The selection alone sends no notification, so CBN_SELCHANGE is sent to the page.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PREF_GPS_WORST_FIX, CBN_SELCHANGE), (LPARAM)worst->m_hWnd);
        page.GetDlgItem(IDC_PREF_GPS_MAX_ERROR)->SetWindowText("0.05");
        page.GetDlgItem(IDC_PREF_GPS_HDOP_FACTOR)->SetWindowText("4");
        page.GetDlgItem(IDC_PREF_GPS_ANTENNA)->SetWindowText("1.853");
        static_cast<CButton*>(page.GetDlgItem(IDC_PREF_GPS_BY_SECONDS))->SetCheck(BST_CHECKED);
        Click(page, IDC_PREF_GPS_BY_SECONDS);
        page.GetDlgItem(IDC_PREF_GPS_AVERAGE_SECONDS)->SetWindowText("45");
        return DialogAnswerer::Press(sheet, IDOK);
    });
    // The same checks run three times: after OK, after a save and load through the profile, and
    // after a refused edit.
    const auto expectSet = [](const char* when) {
        SCOPED_TRACE(when);
        const GpsPreferences& p = g_GpsPreferences;
        EXPECT_TRUE(p.requireQuality);
        EXPECT_EQ(p.worstFix, 4);
        EXPECT_DOUBLE_EQ(p.maxHorizontalError, 0.05);
        EXPECT_DOUBLE_EQ(p.hdopFactor, 4);
        EXPECT_EQ(p.antennaHeight, "1.853");
        EXPECT_EQ(p.averageSeconds, 45);
    };
    expectSet("applied");

    // Into the profile and back, as a restart does.
    CMUIApp app;
    app.SaveSettings();
    // The largest horizontal error is written to the profile as the text "0.05".
    EXPECT_EQ(AfxGetProfileString("GPS", "Largest Horizontal Error"), "0.05");
    // Resetting to defaults before loading proves the values come back from the profile.
    g_GpsPreferences = GpsPreferences();
    app.LoadSettings();
    expectSet("read again");

    // The recorder is created just before the third run, so it sees only that run's message box.
    ModalRecorder boxes;
    RunPreferences(3, [](CPrefSheet& sheet, CWnd& page) {
        EXPECT_EQ(static_cast<CButton*>(page.GetDlgItem(IDC_PREF_GPS_REQUIRE))->GetCheck(), BST_CHECKED);
        EXPECT_EQ(dynamic_cast<CComboBox*>(page.GetDlgItem(IDC_PREF_GPS_WORST_FIX))->GetCurSel(), 4);
        EXPECT_DOUBLE_EQ(atof(Text(page, IDC_PREF_GPS_MAX_ERROR)), 0.05);
        EXPECT_STREQ(Text(page, IDC_PREF_GPS_ANTENNA), "1.853");
        EXPECT_STREQ(Text(page, IDC_PREF_GPS_AVERAGE_SECONDS), "45");
        EXPECT_FALSE(page.GetDlgItem(IDC_PREF_GPS_AVERAGE_FIXES)->IsWindowEnabled());
        // "1,85 m" is not a number. OK is refused with one box mentioning the antenna height, the
        // sheet stays open, and Cancel leaves the stored values as they were.
        page.GetDlgItem(IDC_PREF_GPS_ANTENNA)->SetWindowText("1,85 m");
        DialogAnswerer::Press(sheet, IDOK);
        EXPECT_TRUE(sheet.ContinueModal()) << "a height that is no number closed the sheet";
        return DialogAnswerer::Press(sheet, IDCANCEL);
    });
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.Find("antenna height"), -1) << boxes.Boxes()[0].text.GetString();
    expectSet("after the refusal");
}

} // namespace
