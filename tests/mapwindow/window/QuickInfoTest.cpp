// The quick-info tip: the description of the object under the resting pointer
// (type, label, perimeter and area in the map's area unit, vertex count, a
// track's times and satellites), and the balloon that shows it after half a
// second and hides when the pointer moves.
#include "tests/mapwindow/window/MapWindowTestSupport.h"

#include "core/MapField.h"
#include "core/MapUnits.h"
#include "core/Settings.h"
#include "mapwindow/MagnifierGeometry.h"
#include "mapwindow/MagnifierWnd.h"
#include "platform/wnd/CMenu.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"

#include <functional>
#include <tuple>
#include <utility>

namespace mwtest {
namespace {

// Maps without a coordinate system: lengths and areas in plain map units.
struct NoCoordinateSystem {
    // Member initializers run before the constructor body, so the value is saved before it is set
    // to -1, and the destructor puts it back.
    int saved = g_CoordinationSystem;
    NoCoordinateSystem() { g_CoordinationSystem = -1; }
    ~NoCoordinateSystem() { g_CoordinationSystem = saved; }
};

// The test's map window without a coordinate system (the guard is made before
// the map), with two layers in memory ("Areas" below "Points"), 10 map units per
// pixel from (0, 0).
class QuickInfo : private NoCoordinateSystem, public MapWindowTest {
protected:
    // As a private base listed first, the guard is built before MapWindowTest, so the map never
    // sees a coordinate system.
    void SetUp() override
    {
        MapWindowTest::SetUp();
        for (const char* name : {"Areas", "Points"})
            map.GetMapModel()->AddLayer(new CMapLayer(name));
        // Layers are indexed in the order they were added: "Areas" is 0 and "Points" is 1.
        points = map.GetMapModel()->GetLayerAt(1);
        map.GetMapModel()->SetZoom(10);
        // The map is repainted and events are drained so that every test starts from a drawn
        // window.
        map.InvalidateMap(nullptr, FALSE);
        AfxTestProcessEvents();
    }
    void TearDown() override
    {
        // The preference is restored from the value saved when the fixture was built, because some
        // tests switch it on.
        g_QuickInfoTool = savedQuickInfo;
        map.ClearSelection(0);
        MapWindowTest::TearDown();
    }
    // The units are copied, changed and set back, so every other unit setting is kept.
    void SetAreaUnit(int code)
    {
        CMapUnits units = map.GetMapModel()->GetUnits();
        units.SetAreaUnitCode(code);
        map.GetMapModel()->SetUnits(units);
    }
    CMapNode* AddNode(double x, double y)
    {
        auto* node = new CMapNode;
        node->SetPosition(x, y);
        points->AddObject(node, TRUE); // the layer keeps nodes
        return node;
    }

    BOOL savedQuickInfo = g_QuickInfoTool;
    CMapLayer* points = nullptr;
};

TEST_F(QuickInfo, AnAreaShowsPerimeterAreaAndPointsInTheMapsAreaUnit)
{
    CMapPolygon square;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}})
        square.AddDoublePoint(x, y);
    // Each side of the square is 100, giving a perimeter of 400 and an area of 10000. In km these
    // show as 0.400 and 0.010.
    SetAreaUnit(MAPUNIT_KM);
    EXPECT_EQ(map.GetQuickInfoText(&square),
              CString("Object Name : Polygon\nPerimeter : 0.400 (km)\nArea : 0.010 (km2)\nPoint(s) : 4"));
    SetAreaUnit(MAPUNIT_HECTARE);
    EXPECT_EQ(map.GetQuickInfoText(&square),
              CString("Object Name : Polygon\nPerimeter : 4.000 (hectare)\nArea : 1.000 (hectare)\nPoint(s) : 4"));
    SetAreaUnit(MAPUNIT_M);
    CMapPolyline line;
    line.AddDoublePoint(0, 0);
    line.AddDoublePoint(30, 40);
    // The 30-40 leg gives a length of 50 by the 3-4-5 triangle. A polyline gets no Area line.
    EXPECT_EQ(map.GetQuickInfoText(&line), CString("Object Name : Polyline\nPerimeter : 50.000 (m)\nPoint(s) : 2"));
}

TEST_F(QuickInfo, ANodeListsItsAttributesAndTextsHaveNone)
{
    for (const char* name : {"Name", "Depth", "Kind"})
        points->AddField(CMapField(name, FIELD_TYPE_STRING, 20));
    CMapNode* node = AddNode(100, 100);
    node->SetAttributeText(0, "Well");
    node->SetAttributeText(1, "12");
    node->SetAttributeText(2, "deep");
    // Each field of the node's layer appears as "name : value", in field order, each line ending
    // with a newline.
    EXPECT_EQ(map.GetQuickInfoText(node), CString("Object Name : Node\nName : Well\nDepth : 12\nKind : deep\n"));
    // A null object gives an empty text.
    EXPECT_EQ(map.GetQuickInfoText(nullptr), CString());
}

TEST_F(QuickInfo, ATrackShowsItsTimesAndMeanSatellitesFromThePointsAtItsVertices)
{
    // Time is field 0 and SatelliteView is field 1, which the SetAttributeText indices below rely
    // on.
    points->AddField(CMapField("Time", FIELD_TYPE_STRING, 20));
    points->AddField(CMapField("SatelliteView", FIELD_TYPE_STRING, 20));
    CMapPolyline track;
    const char* times[] = {"10:00:00", "10:00:05", "10:00:10"};
    const char* satellites[] = {"5", "6", "7"};
    for (int i = 0; i < 3; ++i) {
        // Vertices at x 500, 800 and 1100 give a perimeter of 600. A node carrying the time and
        // satellite count sits under each vertex.
        const double x = 500 + 300.0 * i;
        track.AddDoublePoint(x, 1000);
        CMapNode* node = AddNode(x, 1000);
        node->SetAttributeText(0, times[i]);
        node->SetAttributeText(1, satellites[i]);
    }
    // The start and end times come from the first and last vertices, and the average satellite
    // count is (5 + 6 + 7) / 3 = 6.
    EXPECT_EQ(map.GetQuickInfoText(&track),
              CString("Object Name : Polyline\nPerimeter : 600.000 (m)\nPoint(s) : 3\nStartTime : 10:00:00 "
                      "\nEndTime : 10:00:10\nAvg. Satellite Received : 6"));

    // At y 2500 no node lies under the vertices, so the track lines are left out.
    CMapPolyline bare; // no recorded points under its vertices
    bare.AddDoublePoint(500, 2500);
    bare.AddDoublePoint(800, 2500);
    EXPECT_EQ(map.GetQuickInfoText(&bare), CString("Object Name : Polyline\nPerimeter : 300.000 (m)\nPoint(s) : 2"));
}

TEST_F(QuickInfo, TheTipAppearsAfterHalfASecondAtRestAndHidesOnTheNextMove)
{
    points->AddField(CMapField("Name", FIELD_TYPE_STRING, 20));
    CMapNode* node = AddNode(1000, 1500);
    node->SetAttributeText(0, "Well");
    // Any non-null value switches tips on for the layer; nullptr switches them off, as the loop
    // below uses.
    points->SetShowTips((void*)1);
    g_QuickInfoTool = TRUE;
    map.SetTool(TOOL_SELECT);
    map.InvalidateMap(nullptr, FALSE);
    AfxTestProcessEvents();
    const CPoint at = Device(1000, 1500);
    CBalloonTip& tip = map.GetBalloonTip();
    ASSERT_NE(tip.GetSafeHwnd(), nullptr);

    AfxTestMouse(map.GetSafeHwnd(), WM_MOUSEMOVE, at.x, at.y);
    AfxTestProcessEvents();
    // The text is already set on the first move, while the window stays hidden until the delay has
    // passed.
    EXPECT_EQ(tip.GetText(), CString("Object Name : Node\nName : Well\n"));
    EXPECT_FALSE(tip.IsWindowVisible()) << "not before the delay";
    // 700 ms covers the half-second delay.
    AfxTestRunFor(700);
    EXPECT_TRUE(tip.IsWindowVisible());

    // 40 pixels is 400 map units at this zoom, well away from the node.
    AfxTestMouse(map.GetSafeHwnd(), WM_MOUSEMOVE, at.x + 40, at.y + 40); // off the node
    AfxTestProcessEvents();
    EXPECT_FALSE(tip.IsWindowVisible());
    AfxTestRunFor(700);
    EXPECT_FALSE(tip.IsWindowVisible()) << "no tip for a point the pointer left";

    // Off: the preference, another tool, or a layer that shows no tips.
    for (auto off : {std::function<void()>([] { g_QuickInfoTool = FALSE; }),
                     std::function<void()>([this] { map.SetTool(TOOL_MOVE); }),
                     std::function<void()>([this] { points->SetShowTips(nullptr); })}) {
        // All three conditions are switched on again, so in each pass only the one that off()
        // changes is off.
        g_QuickInfoTool = TRUE;
        map.SetTool(TOOL_SELECT);
        points->SetShowTips((void*)1);
        off();
        AfxTestMouse(map.GetSafeHwnd(), WM_MOUSEMOVE, at.x, at.y);
        AfxTestRunFor(700);
        EXPECT_FALSE(tip.IsWindowVisible());
        // Moving away resets the pointer, so the next pass starts with a fresh move onto the node.
        AfxTestMouse(map.GetSafeHwnd(), WM_MOUSEMOVE, at.x + 40, at.y + 40);
        AfxTestProcessEvents();
    }
}

TEST_F(QuickInfo, TheKeyboardStaysWithTheMapWhileTheTipShowsAndWhenItIsClicked)
{
    // The host's menu bar, which Alt+V opens from the map.
    HMENU bar = ::CreateMenu();
    HMENU view = ::CreatePopupMenu();
    ::AppendMenu(view, MF_STRING, 1, "&Quick Info");
    ::AppendMenu(bar, MF_POPUP, (UINT_PTR)view, "&View");
    ASSERT_TRUE(::SetMenu(host.GetSafeHwnd(), bar));
    CMapNode* node = AddNode(1000, 1500);
    ASSERT_NE(node, nullptr);
    points->SetShowTips((void*)1);
    g_QuickInfoTool = TRUE;
    map.SetTool(TOOL_SELECT);
    map.SetFocus();
    AfxTestProcessEvents();
    const CPoint at = Device(1000, 1500);
    CBalloonTip& tip = map.GetBalloonTip();
    AfxTestMouse(map.GetSafeHwnd(), WM_MOUSEMOVE, at.x, at.y);
    AfxTestRunFor(700);
    ASSERT_TRUE(tip.IsWindowVisible());

    // The first pass checks the focus while the tip shows. The click on the tip at the end of that
    // pass sets up the second pass.
    for (const char* when : {"while the tip shows", "after a click on the tip"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(::GetFocus(), map.GetSafeHwnd());
        ASSERT_TRUE(AfxTestSystemKeyStroke('V', "v", 0, true));
        AfxTestProcessEvents();
        // The Escape key is reported as handled only when a menu is open, so this shows that Alt+V
        // reached the host's menu bar.
        EXPECT_TRUE(AfxTestMenuKey(VK_ESCAPE)) << "Alt+V opened no menu";
        AfxTestCloseMenus();
        AfxTestMouse(tip.GetSafeHwnd(), WM_LBUTTONDOWN, 30, 12, MK_LBUTTON);
        AfxTestMouse(tip.GetSafeHwnd(), WM_LBUTTONUP, 30, 12);
        AfxTestProcessEvents();
    }
    ::SetMenu(host.GetSafeHwnd(), nullptr);
    ::DestroyMenu(bar);
}

}
}

namespace mwtest {
namespace {

TEST_F(MapWindowTest, TheMagnifierStartsOverThePointerAndEndsWithAClickOrAKey)
{
    EXPECT_EQ(map.GetMagnifier(), nullptr);
    map.ShowMagnifier();
    CMagnifierWnd* magnifier = map.GetMagnifier();
    ASSERT_NE(magnifier, nullptr);
    // Default sizes: a 200 pixel window showing a 101 pixel source.
    EXPECT_EQ(magnifier->GetWindowSize(), 200);
    EXPECT_EQ(magnifier->GetSourceSize(), 101);
    EXPECT_EQ(magnifier->IsActive(), 1);
    EXPECT_TRUE(magnifier->IsWindowVisible());
    // While active, the magnifier holds the mouse capture, and the click below releases it.
    EXPECT_EQ(CWnd::GetCapture(), magnifier);

    // Moving clips the square to the map window's rectangle (400 x 300 at its place).
    CRect bounds;
    map.GetWindowRect(&bounds);
    AfxTestMouse(magnifier->GetSafeHwnd(), WM_MOUSEMOVE, 0, 0);
    AfxTestProcessEvents();
    CRect square;
    magnifier->GetWindowRect(&square);
    EXPECT_GE(square.left, bounds.left);
    EXPECT_GE(square.top, bounds.top);
    EXPECT_LE(square.right, bounds.right);
    EXPECT_LE(square.bottom, bounds.bottom);

    AfxTestMouse(magnifier->GetSafeHwnd(), WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    AfxTestProcessEvents();
    EXPECT_EQ(magnifier->IsActive(), 0);
    EXPECT_NE(CWnd::GetCapture(), magnifier);

    // Started again, Escape ends it; the same window serves every start.
    map.ShowMagnifier();
    // A second ShowMagnifier reuses the window that was already made.
    EXPECT_EQ(map.GetMagnifier(), magnifier);
    EXPECT_EQ(magnifier->IsActive(), 1);
    AfxTestKey(magnifier->GetSafeHwnd(), VK_ESCAPE, true);
    AfxTestProcessEvents();
    EXPECT_EQ(magnifier->IsActive(), 0);
}

TEST(Magnifier, SizesAreAtLeastTenAndTheSourceIsOdd)
{
    for (auto [size, source, windowSize, sourceSize] :
         {std::tuple{5, 0, 10, 1}, std::tuple{200, 100, 200, 101}, std::tuple{50, 7, 50, 7}, std::tuple{50, -3, 50, 1}}) {
        CMagnifierWnd magnifier;
        ASSERT_TRUE(magnifier.Create(size, source, nullptr));
        EXPECT_EQ(magnifier.GetWindowSize(), windowSize);
        EXPECT_EQ(magnifier.GetSourceSize(), sourceSize);
        EXPECT_EQ(magnifier.IsActive(), 0);
        // End on a magnifier that was never activated is expected to change nothing.
        magnifier.End(); // not active: nothing
    }
}


// The factor is window size / source size wherever the cursor is: a source cut
// at any edge of the screen maps to a destination cut by the same proportion.
TEST(Magnifier, ACutSourceKeepsTheMagnification)
{
    struct Case {
        CPoint cursor;
        CRect source, destination;
    };
    // Source 101 around the cursor, window 200, screen 800 x 600.
    for (const Case& c : {
             // At (400, 300) the source reaches 50 pixels to each side and fills the whole 200
             // window. At (10, 590) x keeps 61 source pixels, which map to 121 destination pixels
             // (79..200).
             Case{{400, 300}, {350, 250, 451, 351}, {0, 0, 200, 200}},
             Case{{799, 599}, {749, 549, 800, 600}, {0, 0, 101, 101}}, // 51 pixels left: 51 * 200 / 101
             Case{{0, 0}, {0, 0, 51, 51}, {99, 99, 200, 200}},
             Case{{10, 590}, {0, 540, 61, 600}, {79, 0, 200, 119}},
         }) {
        // The arguments are the cursor, source size, window size and screen width and height.
        const MagnifierBlit blit = MagnifierStretch(c.cursor, 101, 200, 800, 600);
        EXPECT_EQ(blit.source, c.source) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(blit.destination, c.destination) << c.cursor.x << "," << c.cursor.y;
        // Only the x factor is checked, against 200 / 101 with a tolerance that allows for the
        // rounding of a cut edge.
        const double fx = (double)blit.destination.Width() / blit.source.Width();
        EXPECT_NEAR(fx, 200.0 / 101.0, 0.02);
    }
}

}
}
