// The Projections and Map Property dialogs on a catalogue of the test's own:
// choosing a system, the units it allows, what OK hands to the map, and a
// catalogue of thousands of systems opening at once.
#include "tests/support/WorkClock.h"
#include "core/Settings.h"
#include "dialogs/MapPropertyDlg.h"
#include "dialogs/ProjectionDlg.h"
#include "model/projections/ProjectionCatalogue.h"
#include "platform/controls/CComboBox.h"
#include "platform/controls/CListBox.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/resource.h"
#include "tests/dialogs/layers/LayerDialogsTestSupport.h"

#include <cpl_conv.h>
#include <ogr_spatialref.h>

#include <fstream>

using namespace layertest;

namespace {

// Turns an EPSG code into its WKT text through OGR. A failed import fails the test, and a null
// export gives an empty string. The text GDAL allocates is copied into the std::string before
// CPLFree releases it.
std::string Wkt(int epsg)
{
    OGRSpatialReference srs;
    EXPECT_EQ(srs.importFromEPSG(epsg), OGRERR_NONE);
    char* wkt = nullptr;
    srs.exportToWkt(&wkt);
    std::string text = wkt ? wkt : "";
    CPLFree(wkt);
    return text;
}

// Builds one catalogue record as three lines. For example, Entry(4326, "WGS 84", w) gives
// "EPSG=4326\nTITLE=WGS 84\n" + w + "\n".
std::string Entry(int code, const std::string& title, const std::string& definition)
{
    return "EPSG=" + std::to_string(code) + "\nTITLE=" + title + "\n" + definition + "\n";
}

// Group "Geographic" (1): 4326; group "UTM" (7): 32632, 32633; group "Broken"
// (2): 55, which does not import.
class Projections : public ::testing::Test {
protected:
    // Members initialise in declaration order, so the three globals are copied into the saved
    // fields before the body overwrites them. The destructor gives them back.
    Projections()
        : folder("kvmapprop"), savedPath(g_ProjectionCatalogPath), savedSystem(g_CoordinationSystem),
          savedSpherical(g_UseSpherical)
    {
        // The catalogue lives in the fixture's temporary folder, and binary mode writes each "\n"
        // exactly as given.
        g_ProjectionCatalogPath = folder.File("Projections.dat");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any dialog reads the file. The groups are written in the order Geographic, UTM,
        // Broken, which are the group indices 0, 1 and 2 used by Choose. Entry 55 gets a cut-off
        // definition, so its import fails.
        std::ofstream(g_ProjectionCatalogPath.GetString(), std::ios::binary)
            << "MAX_GRP=7\nMAX_EPSG=900000\nGROUP=Geographic\nGROUP_ID=1\n" + Entry(4326, "WGS 84", Wkt(4326))
                   + "GROUP=UTM\nGROUP_ID=7\n" + Entry(32632, "WGS 84 / UTM zone 32N", Wkt(32632))
                   + Entry(32633, "WGS 84 / UTM zone 33N", Wkt(32633)) + "GROUP=Broken\nGROUP_ID=2\n"
                   + Entry(55, "Broken", "PROJCS[\"broken\"");
        // 32632 becomes the program's default system, which the MapProperty document also takes.
        g_CoordinationSystem = 32632;
    }
    // g_UseSpherical is restored as well because MapProperty tests change it through the dialog's
    // OK.
    ~Projections() override
    {
        g_ProjectionCatalogPath = savedPath;
        g_CoordinationSystem = savedSystem;
        g_UseSpherical = savedSpherical;
    }

    // Selects the group and then the system as the user does, with the keyboard.
    static void Choose(CWnd& dlg, int groupIndex, int systemIndex)
    {
        // Moves the group combo one arrow key at a time, up or down, until the wanted index is
        // selected, so the dialog reacts as it would to a user.
        auto& groups = *static_cast<CComboBox*>(Item(dlg, IDC_PROJECTION_GROUPS));
        groups.SetFocus();
        while (groups.GetCurSel() > groupIndex)
            Key(groups.GetSafeHwnd(), VK_UP);
        while (groups.GetCurSel() < groupIndex)
            Key(groups.GetSafeHwnd(), VK_DOWN);
        auto& list = *static_cast<CListBox*>(Item(dlg, IDC_PROJECTION_LIST));
        list.SetFocus();
        // The list is only moved down, so this relies on the refilled list's selection starting at
        // or above systemIndex.
        while (list.GetCurSel() < systemIndex)
            Key(list.GetSafeHwnd(), VK_DOWN);
    }

    testsupport::TempFolder folder;
    CString savedPath;
    int savedSystem;
    int savedSpherical;
    ModalRecorder boxes;
    DialogAnswerer answers;
};

// Code 32633 arrives preselected: 3 groups, the selected group holding data 7, and its 2 systems
// with 32633 selected. OK on that same system ends as IDCANCEL, leaving slot, code and the global
// default unchanged.
TEST_F(Projections, TheCurrentSystemIsShownAndChoosingItAgainIsACancel)
{
    OGRSpatialReference* slot = nullptr;
    int code = 32633;
    answers.Then([](CWnd& dlg) {
        auto& groups = *static_cast<CComboBox*>(Item(dlg, IDC_PROJECTION_GROUPS));
        auto& list = *static_cast<CListBox*>(Item(dlg, IDC_PROJECTION_LIST));
        EXPECT_EQ(groups.GetCount(), 3);
        EXPECT_EQ((int)groups.GetItemData(groups.GetCurSel()), 7);
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_EQ((int)list.GetItemData(list.GetCurSel()), 32633);
        return ClickButton(dlg, IDOK);
    });
    // The dialog gets the addresses of the slot and the code and writes into them only when a
    // different system is chosen.
    CProjectionDlg dialog(&slot, &code);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(code, 32633);
    EXPECT_EQ(g_CoordinationSystem, 32632);
}

TEST_F(Projections, AChosenSystemFillsTheSlotAndBecomesTheDefault)
{
    OGRSpatialReference* slot = new OGRSpatialReference; // replaced, not leaked
    int code = 32633;
    answers.Then([](CWnd& dlg) {
        // Group 0 is "Geographic" and its row 0 is 4326.
        Choose(dlg, 0, 0);
        return ClickButton(dlg, IDOK);
    });
    CProjectionDlg dialog(&slot, &code);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsGeographic());
    // The stored reference uses longitude/latitude axis order.
    EXPECT_EQ(slot->GetAxisMappingStrategy(), OAMS_TRADITIONAL_GIS_ORDER);
    EXPECT_EQ(code, 4326);
    // The choice also becomes the program's default system.
    EXPECT_EQ(g_CoordinationSystem, 4326);
    delete slot;
}

TEST_F(Projections, ASystemThatDoesNotImportIsRefusedAndTheDialogStays)
{
    OGRSpatialReference* slot = nullptr;
    int code = 4326;
    answers.Then([](CWnd& dlg) {
        // Group 2 is "Broken" and row 0 is code 55, whose truncated WKT cannot be imported.
        Choose(dlg, 2, 0);
        // -1 from ClickButton means the dialog is still open after OK.
        EXPECT_EQ(ClickButton(dlg, IDOK), -1);
        return ClickButton(dlg, IDCANCEL);
    });
    CProjectionDlg dialog(&slot, &code);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Exactly one message box is raised, with this exact text.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "This projection is not supported");
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(code, 4326);
}

TEST_F(Projections, ThousandsOfSystemsOpenAtOnce)
{
    // One group of 6000 systems with definitions of a real size: one query per
    // row would read this 4 MB file 6000 times.
    const std::string definition = Wkt(32632);
    {
        // This overwrites the fixture's catalogue. The block closes the stream before the dialog
        // reads the file.
        std::ofstream out(g_ProjectionCatalogPath.GetString(), std::ios::binary | std::ios::trunc);
        out << "MAX_GRP=1\nMAX_EPSG=900000\nGROUP=Many\nGROUP_ID=1\n";
        // Codes 100000 to 105999 give 6000 rows, so the preselected 105999 is the last row, index
        // 5999.
        for (int code = 100000; code < 106000; ++code)
            out << Entry(code, "System " + std::to_string(code), definition);
    }
    OGRSpatialReference* slot = nullptr;
    int code = 105999;
    // Timing starts before the dialog is constructed, so the measurement covers loading the
    // catalogue and filling the list.
    const testwork::WorkStopwatch work;
    double shownAfter = 0;
    answers.Then([&](CWnd& dlg) {
        // Read the moment the answerer first gets the dialog, that is, once it is shown.
        shownAfter = work.Seconds();
        auto& list = *static_cast<CListBox*>(Item(dlg, IDC_PROJECTION_LIST));
        EXPECT_EQ(list.GetCount(), 6000);
        EXPECT_EQ(list.GetCurSel(), 5999);
        return ClickButton(dlg, IDCANCEL);
    });
    CProjectionDlg dialog(&slot, &code);
    dialog.DoModal();
    // Stores the measured time as a property in the test's result output.
    RecordProperty("open_seconds", std::to_string(shownAfter));
    EXPECT_LT(shownAfter, testwork::Limit(3.0));
}

class MapProperty : public Projections {
protected:
    // The document is made after the catalogue: its map takes 32632.
    std::unique_ptr<FakeDocument> document = std::make_unique<FakeDocument>();
    // The map of the fake document's window, which the dialog edits.
    CMapModel& Map() { return document->window.model; }
};

// Distance code 4 shows as "Kilometers" and area code 8 as "hectare". One Down key moves distance
// to code 5, and Cartesian sets spherical to 0. Since no system was chosen, nothing is
// invalidated, but the document is marked modified.
TEST_F(MapProperty, TheMapsUnitsAreShownAndOkStoresTheChosenOnes)
{
    ASSERT_EQ(Map().GetProjectionCode(), 32632);
    CMapUnits units = Map().GetUnits();
    // The units are set before the dialog opens, so its initial selections come from the map.
    units.SetDistanceUnitCode(4);
    units.SetAreaUnitCode(8);
    Map().SetUnits(units);
    answers.Then([](CWnd& dlg) {
        auto& distance = *static_cast<CComboBox*>(Item(dlg, IDC_DISTANCE_UNIT));
        auto& area = *static_cast<CComboBox*>(Item(dlg, IDC_AREA_UNIT));
        auto& coordinate = *static_cast<CComboBox*>(Item(dlg, IDC_COORDINATE_UNIT));
        CString text;
        distance.GetLBText(distance.GetCurSel(), text);
        EXPECT_EQ(text, "Kilometers");
        area.GetLBText(area.GetCurSel(), text);
        EXPECT_EQ(text, "hectare");
        EXPECT_EQ(coordinate.GetCount(), 10) << "a projected system: angles and lengths";
        distance.SetFocus();
        Key(distance.GetSafeHwnd(), VK_DOWN); // Inches
        TypeInto(dlg, IDC_ROTATE, "30");
        TypeInto(dlg, IDC_X_CENTER, "100");
        Click(dlg, IDC_CARTESIAN);
        return ClickButton(dlg, IDOK);
    });
    CMapPropertyDlg dialog(document.get());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Map().GetUnits().GetDistanceUnitCode(), 5);
    EXPECT_EQ(Map().GetUnits().GetAreaUnitCode(), 8);
    EXPECT_EQ(Map().GetUnits().GetUseSpherical(), 0);
    EXPECT_DOUBLE_EQ(Map().GetRotation(), 30);
    EXPECT_DOUBLE_EQ(Map().GetRotationCentreX(), 100);
    EXPECT_EQ(Map().GetProjectionCode(), 32632) << "no system chosen";
    EXPECT_EQ(document->window.invalidated, 0);
    EXPECT_EQ(document->window.modified, TRUE) << "closing the map asks to save";

    // OK again without a change leaves the map as saved.
    document->window.modified = 0;
    // A second OK with nothing changed must leave modified at 0, so the dialog marks the document
    // only when a value differs.
    answers.Then([](CWnd& dlg) { return ClickButton(dlg, IDOK); });
    CMapPropertyDlg again(document.get());
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(document->window.modified, 0);
}

// Answers are used in order. Clicking IDC_MAP_PROJECTION inside the first answer opens the
// Projections dialog, which the second answer handles. The click returns only after that nested
// dialog ends, so the units already reflect 4326 when checked.
TEST_F(MapProperty, AGeographicSystemLimitsTheUnitsAndReachesTheMapOnOk)
{
    answers.Then([](CWnd& dlg) {
        Click(dlg, IDC_MAP_PROJECTION);
        auto& coordinate = *static_cast<CComboBox*>(Item(dlg, IDC_COORDINATE_UNIT));
        EXPECT_EQ(coordinate.GetCount(), 2);
        CString text;
        coordinate.GetLBText(coordinate.GetCurSel(), text);
        EXPECT_EQ(text, "Degree");
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SPHERICAL), (UINT)BST_CHECKED);
        EXPECT_FALSE(Item(dlg, IDC_CARTESIAN)->IsWindowEnabled());
        return ClickButton(dlg, IDOK);
    });
    answers.Then([](CWnd& projections) {
        Choose(projections, 0, 0);
        return ClickButton(projections, IDOK);
    });
    CMapPropertyDlg dialog(document.get());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // After OK the map holds 4326 with a geographic reference. The coordinate unit is 11 (the
    // "Degree" item), spherical is on, and the map is cleared and invalidated once each.
    EXPECT_EQ(Map().GetProjectionCode(), 4326);
    ASSERT_NE(Map().GetSpatialReference(), nullptr);
    EXPECT_TRUE(Map().GetSpatialReference()->IsGeographic());
    EXPECT_EQ(Map().GetUnits().GetCoordUnitCode(), 11);
    EXPECT_EQ(Map().GetUnits().GetUseSpherical(), 1);
    EXPECT_EQ(g_CoordinationSystem, 4326);
    EXPECT_EQ(document->window.cleared, 1);
    EXPECT_EQ(document->window.invalidated, 1);
}

// A rotation of 400 is refused with one message box. Cancel then drops the system chosen in the
// nested dialog, so the map keeps 32632 and rotation 0, and the dialog's pending reference stays
// null.
TEST_F(MapProperty, CancelDropsAChosenSystemAndARotationOutOfRangeIsRefused)
{
    answers.Then([](CWnd& dlg) {
        Click(dlg, IDC_MAP_PROJECTION);
        TypeInto(dlg, IDC_ROTATE, "400");
        EXPECT_EQ(ClickButton(dlg, IDOK), -1) << "the range check keeps the dialog open";
        return ClickButton(dlg, IDCANCEL);
    });
    answers.Then([](CWnd& projections) {
        Choose(projections, 0, 0);
        return ClickButton(projections, IDOK);
    });
    CMapPropertyDlg dialog(document.get());
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(Map().GetProjectionCode(), 32632);
    EXPECT_DOUBLE_EQ(Map().GetRotation(), 0);
    EXPECT_EQ(dialog.m_pSpatialReference, nullptr);
}

TEST_F(MapProperty, AMapWithoutASystemKeepsItsCoordinateUnit)
{
    // With no default system, the document rebuilt on the next line gets a map without a spatial
    // reference. The fixture's document was made while 32632 was the default.
    g_CoordinationSystem = -1;
    document = std::make_unique<FakeDocument>();
    ASSERT_EQ(Map().GetSpatialReference(), nullptr);
    CMapUnits units = Map().GetUnits();
    units.SetCoordUnitCode(1);
    Map().SetUnits(units);
    answers.Then([](CWnd& dlg) {
        // With no system the coordinate combo is empty, and OK then keeps the map's unit code 1.
        EXPECT_EQ(static_cast<CComboBox*>(Item(dlg, IDC_COORDINATE_UNIT))->GetCount(), 0);
        return ClickButton(dlg, IDOK);
    });
    CMapPropertyDlg dialog(document.get());
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Map().GetUnits().GetCoordUnitCode(), 1) << "an empty list stores no -1";
}

} // namespace
