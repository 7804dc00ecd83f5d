// Frames with drawn menus: the menu bar painted by its owner in style 9 on the
// gradient ground, hot tracking of menu-bar items on hosts that need it, items added
// later drawn as well, the template's shared menu destroyed once, the dock bar's
// ground, and the map window's context menu.
#include "app/DrawnDockBar.h"
#include "app/DrawnDocTemplate.h"
#include "app/DrawnFrame.h"
#include "app/MenuColors.h"

#include "mapwindow/MapContextMenu.h"
#include "platform/base/ResourceMenus.h"
#include "platform/frames/CDocument.h"
#include "platform/frames/CView.h"
#include "platform/gdi/CDC.h"
#include "platform/testing/SurfaceProbe.h"
#include "platform/wnd/MenuBarTestProbe.h"
#include "platform/wnd/WndTestInput.h"
#include "resources/resource.h"
#include "tests/support/GradientFillStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Command IDs for the test menu; kOpen, kSave and kZoom are in the resource, while kAdded is
// appended only later by a test to check items added after loading.
enum : UINT { kTestMenu = 64950, kOpen = 64951, kSave = 64952, kZoom = 64953, kAdded = 64954 };

// A flat item table: each MF_POPUP entry starts a popup whose items run up to the next kMenuEnd,
// so File holds Open and Save and Tools holds Zoom.
const ResourceMenuItem kItems[] = {
    {MF_POPUP, 0, "&File"},   {MF_STRING, kOpen, "&Open"}, {MF_STRING, kSave, "&Save"}, {kMenuEnd, 0, nullptr},
    {MF_POPUP, 0, "&Tools"},  {MF_STRING, kZoom, "&Zoom"}, {kMenuEnd, 0, nullptr},
};
const ResourceMenu kMenu{kTestMenu, kItems};
// Registers kMenu under kTestMenu; LoadFrame in the fixture and the document template test both
// load the menu by that ID.
const ResourceMenuRegistration kMenuRegistration(kMenu);

// The colour the style-9 ground starts with at the window's left edge; the menu bar and dock bar
// tests both expect it there.
constexpr COLORREF kBarColor = RGB(152, 149, 192);

// A frame that records the menu-bar items it is asked to draw: position and state.
class RecordingFrame : public CDrawnFrameWnd {
public:
    // Pairs of (bar position, itemState) in the order the draws arrive; tests clear the vector
    // before an action and compare the whole sequence, so the order is part of what they check.
    std::vector<std::pair<int, UINT>> drawn;

protected:
    // Records only menu-bar draws: ODT_MENU whose hwndItem is the bar's own handle. It finds the
    // position by comparing itemData with each bar item's data, which is set only on owner-drawn
    // items.
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT draw)
    {
        HMENU bar = ::GetMenu(m_hWnd);
        for (int i = 0; i < ::GetMenuItemCount(bar); ++i)
            if (draw->CtlType == ODT_MENU && draw->hwndItem == reinterpret_cast<HWND>(bar) &&
                ::AfxGetMenuItemData(bar, (UINT)i, MF_BYPOSITION) == draw->itemData)
                drawn.emplace_back(i, draw->itemState);
        // Passing the message on after recording keeps the real painting, which the snapshot test
        // grabs.
        CDrawnFrameWnd::OnDrawItem(id, draw);
    }
    DECLARE_MESSAGE_MAP()
};

// Routes WM_DRAWITEM to the recording override instead of straight to CDrawnFrameWnd.
BEGIN_MESSAGE_MAP(RecordingFrame, CDrawnFrameWnd)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class DrawnFrames : public ::testing::Test {
protected:
    // The menu style is static, so it is set before the frame loads its bar, and the old value is
    // kept for TearDown to restore.
    void SetUp() override
    {
        previousStyle = CDrawnMenu::SetMenuStyle(9);
        frame = new RecordingFrame;
        ASSERT_TRUE(frame->LoadFrame(kTestMenu, WS_OVERLAPPEDWINDOW));
        // A fixed size and position keep the bar's item rectangles and the pixels the tests read
        // the same from run to run.
        frame->SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOZORDER);
        frame->ShowWindow(SW_SHOW);
        // Activation and focus are set and pending events run before any test starts, because the
        // item states drawn depend on where the focus is.
        frame->SetActiveWindow();
        frame->SetFocus();
        AfxTestProcessEvents();
    }
    void TearDown() override
    {
        // The host setting is static and some tests change it; it is put back here so it does not
        // carry over into later tests.
        CDrawnMenu::SetHostForTesting(7, FALSE);
        // Only destroyed if still alive; DestroyWindow also deletes the frame object.
        if (frame->GetSafeHwnd())
            frame->DestroyWindow(); // deletes the frame
        AfxTestProcessEvents();
        CDrawnMenu::SetMenuStyle(previousStyle);
    }
    HWND Hwnd() const { return frame->GetSafeHwnd(); }
    // GetMenuItemRect gives screen coordinates, which is what WM_NCHITTEST expects; for an item
    // from x 8 to 48 the point's x is 28.
    POINT ItemMiddleOnScreen(int position)
    {
        RECT r{};
        EXPECT_TRUE(::GetMenuItemRect(Hwnd(), ::GetMenu(Hwnd()), (UINT)position, &r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Sent rather than posted, so any hot-tracking redraw has happened by the time this returns
    // and `drawn` can be checked straight away. MAKELPARAM puts x in the low word and y in the
    // high word.
    LRESULT HitTest(POINT p) { return frame->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)); }

    int previousStyle = 2;
    RecordingFrame* frame = nullptr;
};

TEST_F(DrawnFrames, TheMenuBarShowsTheGradientGroundAndAHotItemsLavenderBox)
{
    const HMENU bar = ::GetMenu(Hwnd());
    // The bar attached to the window is the frame's own MenuBarMenu object, not a temporary
    // wrapper.
    ASSERT_EQ(bar, frame->MenuBarMenu().GetSafeHmenu());
    // Nonzero item data marks the item as owner-drawn; RecordingFrame relies on the same data to
    // find positions.
    EXPECT_NE(::AfxGetMenuItemData(bar, 0, MF_BYPOSITION), 0u) << "not owner-drawn";
    MENUINFO info;
    info.fMask = MIM_BACKGROUND;
    ASSERT_TRUE(::GetMenuInfo(bar, &info));
    EXPECT_EQ(info.hbrBack, CDrawnMenu::GetBackgroundBrush());
    EXPECT_NE(info.hbrBack, nullptr);

    MenuSnapshot plain;
    ASSERT_TRUE(AfxTestGrabMenuBar(Hwnd(), plain));
    // Middle row of the bar, used to read the hot box's left and right edges.
    const int y = plain.height / 2;
    // The ground runs from the bar colour at the window's left edge towards the lighter end.
    const RECT first = AfxTestMenuBarItemRect(Hwnd(), 0);
    ASSERT_GT(first.right, first.left);
    EXPECT_EQ(plain.At(0, 1), kBarColor);
    const COLORREF far = plain.At(plain.width - 2, 1);
    // At the far right the red channel must exceed 152 + 10 = 162, which a flat fill in the bar
    // colour could not do.
    EXPECT_GT(GetRValue(far), GetRValue(kBarColor) + 10) << "the ground is no gradient";
    // An item that is not hot lies on the same ground as the empty bar: the menu's
    // brush, its pattern from the window's left edge. Far enough right for the
    // ground to differ from the bar colour itself.
    const RECT second = AfxTestMenuBarItemRect(Hwnd(), 1);
    // The marker colour RGB(1,2,3) is painted over by the menu's brush filled from x 0, which
    // reproduces the bar's ground with its pattern anchored at the left edge.
    TestSurface ground(plain.width, plain.height, RGB(1, 2, 3));
    CDC dc;
    ground.AttachTo(dc);
    const RECT all{0, 0, plain.width, plain.height};
    ::FillRect(dc.GetSafeHdc(), &all, info.hbrBack);
    for (const RECT& item : {first, second}) {
        const int x = item.right - 6; // right of the label, left of the 4 pixels a lit item leaves out
        EXPECT_EQ(plain.At(x, 1), ground.GetPixel(x, 1)) << x;
        EXPECT_EQ(plain.At(x, plain.height - 2), ground.GetPixel(x, plain.height - 2)) << x;
    }
    // Guard: if the ground at the second item still equalled the bar colour, the comparison above
    // could not tell the gradient from a flat fill.
    ASSERT_NE(ground.GetPixel(second.right - 6, 1), kBarColor);

    frame->drawn.clear();
    // Hovering item 0 must make the bar ask for an ODS_HOTLIGHT draw through the frame.
    ASSERT_TRUE(AfxTestHoverMenuBarItem(Hwnd(), 0));
    AfxTestProcessEvents();
    MenuSnapshot hot;
    ASSERT_TRUE(AfxTestGrabMenuBar(Hwnd(), hot));
    // The bar asked the frame to paint the item hot.
    EXPECT_NE(std::find(frame->drawn.begin(), frame->drawn.end(), std::pair<int, UINT>(0, ODS_HOTLIGHT)),
              frame->drawn.end());
    // The box: a highlight frame round the item less its right 4 pixels, filled with a
    // gradient from lavender downwards.
    EXPECT_EQ(hot.At(first.left, y), GetSysColor(COLOR_HIGHLIGHT));
    // The box leaves out the item's right 4 pixels, so its last frame column is right-5: for an
    // item with right 60, x 55 is highlight and x 57 is not.
    EXPECT_EQ(hot.At(first.right - 5, y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_NE(hot.At(first.right - 3, y), GetSysColor(COLOR_HIGHLIGHT));
    // Row 0 lies under the frame.
    const int rows = first.bottom - first.top;
    // Row first.top is the frame, so row 1 is the first gradient row and equals step 1 of rows
    // from the top colour to the bottom colour.
    EXPECT_EQ(hot.At(first.left + 2, first.top + 1),
              testsupport::FillStep(RGB(243, 242, 255), RGB(224, 223, 244), 1, rows));
    // Near the bottom the red channel lies between the two end colours: lower than the top, not
    // below the bottom.
    const COLORREF low = hot.At(first.left + 2, first.bottom - 3);
    EXPECT_LT(GetRValue(low), 243);
    EXPECT_GE(GetRValue(low), 224);

    // Position -1 moves the pointer off every item, and the left edge must go back to the plain
    // ground.
    ASSERT_TRUE(AfxTestHoverMenuBarItem(Hwnd(), -1));
    AfxTestProcessEvents();
    MenuSnapshot left;
    ASSERT_TRUE(AfxTestGrabMenuBar(Hwnd(), left));
    EXPECT_EQ(left.At(first.left, y), plain.At(first.left, y));
}

TEST_F(DrawnFrames, ItemsAddedAfterLoadingAreDrawnWhenTheirPopupOpens)
{
    HMENU file = ::GetSubMenu(::GetMenu(Hwnd()), 0);
    ASSERT_TRUE(::AppendMenu(file, MF_STRING, kAdded, "&1 recent.kwz"));
    // Right after AppendMenu the new item is a plain string; only opening the popup converts it.
    EXPECT_FALSE(::GetMenuState(file, kAdded, MF_BYCOMMAND) & MF_OWNERDRAW);
    ASSERT_TRUE(AfxTestClickMenuBarItem(Hwnd(), 0));
    AfxTestProcessEvents();
    EXPECT_TRUE(::GetMenuState(file, kAdded, MF_BYCOMMAND) & MF_OWNERDRAW);
    // The popup's permanent CMenu is a CDrawnMenu whose item list now holds the two loaded items
    // plus the added one.
    auto* drawn = dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(file));
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->ItemCount(), 3);
    EXPECT_EQ(drawn->ItemAt(2)->m_text, "&1 recent.kwz");
    MenuSnapshot popup;
    EXPECT_TRUE(AfxTestGrabOpenMenu(popup));
    // The side bar's gradient starts at the left edge of every item.
    const RECT added = AfxTestOpenMenuItemRect(2);
    // A pixel just inside the left edge is not plain COLOR_MENU, which shows the side bar was
    // drawn for the added item too.
    EXPECT_NE(popup.At(added.left + 1, (added.top + added.bottom) / 2), GetSysColor(COLOR_MENU));
}

TEST_F(DrawnFrames, CurrentHostsLeaveHotTrackingToThePlatform)
{
    const POINT over = ItemMiddleOnScreen(0);
    frame->drawn.clear();
    // With the default host a hit test over an item returns HTMENU, draws nothing, keeps no hot
    // position and starts no timer.
    EXPECT_EQ(HitTest(over), HTMENU);
    EXPECT_TRUE(frame->drawn.empty());
    EXPECT_EQ(frame->HotPosition(), -1);
    EXPECT_EQ(frame->HotTrackingTimer(), 0u);
}

TEST_F(DrawnFrames, HotTrackingRedrawsTheOldItemBeforeTheNewAndStopsOnLeaving)
{
    // With this host setting the bar tracks hot items itself through hit tests.
    CDrawnMenu::SetHostForTesting(7, TRUE); // a remote session tracks
    frame->SetFocus();
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 1));
    // A child holds the focus, so the focus is inside the frame and a hot item is drawn
    // ODS_HOTLIGHT without ODS_INACTIVE.
    child.SetFocus();
    frame->drawn.clear();

    EXPECT_EQ(HitTest(ItemMiddleOnScreen(0)), HTMENU);
    EXPECT_EQ(frame->drawn, (std::vector<std::pair<int, UINT>>{{0, ODS_HOTLIGHT}}));
    EXPECT_EQ(frame->HotPosition(), 0);
    const UINT_PTR timer = frame->HotTrackingTimer();
    // Only checks that a timer was started with an ID in the range the test allows.
    EXPECT_GE(timer, 31u);
    EXPECT_LE(timer, 99u);

    // Still over the same item while it is remembered hot: nothing more is drawn.
    frame->drawn.clear();
    EXPECT_EQ(HitTest(ItemMiddleOnScreen(0)), HTMENU);
    EXPECT_TRUE(frame->drawn.empty());

    EXPECT_EQ(HitTest(ItemMiddleOnScreen(1)), HTMENU);
    // Moving to item 1 redraws item 0 normal before item 1 hot, and the running timer is kept
    // rather than replaced.
    EXPECT_EQ(frame->drawn, (std::vector<std::pair<int, UINT>>{{0, 0}, {1, ODS_HOTLIGHT}}));
    EXPECT_EQ(frame->HotTrackingTimer(), timer);

    // Off the bar: the hot item goes back to normal and the timer stops.
    frame->drawn.clear();
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    // The centre of the client area is HTCLIENT: the hot item is redrawn normal, the hot position
    // is cleared and the timer is stopped.
    EXPECT_EQ(HitTest(client.CenterPoint()), HTCLIENT);
    EXPECT_EQ(frame->drawn, (std::vector<std::pair<int, UINT>>{{1, 0}}));
    EXPECT_EQ(frame->HotPosition(), -1);
    EXPECT_EQ(frame->HotTrackingTimer(), 0u);
    child.DestroyWindow();
}

TEST_F(DrawnFrames, AFrameWithoutTheFocusDrawsInactiveStatesAndAMenuLoopStopsTracking)
{
    CDrawnMenu::SetHostForTesting(3, FALSE);
    frame->SetFocus(); // the frame itself: no child has the focus
    frame->drawn.clear();
    EXPECT_EQ(HitTest(ItemMiddleOnScreen(1)), HTMENU);
    EXPECT_EQ(frame->drawn, (std::vector<std::pair<int, UINT>>{{1, ODS_HOTLIGHT | ODS_INACTIVE}}));

    frame->drawn.clear();
    // Entering a menu loop redraws the remembered hot item normal and stops the timer.
    frame->SendMessage(WM_ENTERMENULOOP, FALSE, 0);
    EXPECT_EQ(frame->drawn, (std::vector<std::pair<int, UINT>>{{1, 0}}));
    EXPECT_EQ(frame->HotTrackingTimer(), 0u);
    frame->drawn.clear();
    // Inside the loop a hit test over an item returns HTMENU but draws nothing.
    EXPECT_EQ(HitTest(ItemMiddleOnScreen(0)), HTMENU);
    EXPECT_TRUE(frame->drawn.empty()) << "tracked inside a menu loop";
    frame->SendMessage(WM_EXITMENULOOP, FALSE, 0);
    EXPECT_EQ(HitTest(ItemMiddleOnScreen(0)), HTMENU);
    // Exactly one draw: the loop entry cleared the hot item, so there is no old item to redraw,
    // only item 0 drawn hot.
    EXPECT_EQ(frame->drawn.size(), 1u);
}

TEST(MenuBarStates, FocusInsideHostAndPlatformDecideTheStates)
{
    // Each case gives the focus flag and host code together with the normal and hot states
    // MenuBarStatesFor must return.
    struct Case {
        bool focus;
        int code;
        UINT normal, hot;
    } cases[] = {
        {true, 3, 0, ODS_HOTLIGHT},
        {false, 2, 0, 0},
        {false, 5, 0, 0},
        {false, 3, ODS_INACTIVE, ODS_HOTLIGHT | ODS_INACTIVE},
        {false, 7, ODS_INACTIVE, ODS_HOTLIGHT | ODS_INACTIVE},
    };
    for (const Case& c : cases) {
        // With the focus inside, code 3 gives plain states. Without it, codes 2 and 5 give no
        // states at all, while codes 3 and 7 add ODS_INACTIVE to both.
        const MenuBarItemStates s = MenuBarStatesFor(c.focus, c.code);
        EXPECT_EQ(s.normal, c.normal) << c.focus << " " << c.code;
        EXPECT_EQ(s.hot, c.hot) << c.focus << " " << c.code;
    }
}

TEST(DrawnTemplate, OwnsTheSharedMenuAndDestroysItOnce)
{
    auto* documents = new CDrawnMultiDocTemplate(kTestMenu, RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CDrawnMDIChildWnd),
                                                 RUNTIME_CLASS(CView));
    // The template's shared menu is loaded from kTestMenu when the template is built.
    const HMENU shared = documents->m_hMenuShared;
    ASSERT_TRUE(::IsMenu(shared));
    // The handle maps permanently to the template's own SharedMenu object, so no temporary CMenu
    // wraps it.
    EXPECT_EQ(CMenu::FromHandlePermanent(shared), &documents->SharedMenu());
    // Items inside the shared menu's popups are owner-drawn, not only the top level.
    EXPECT_TRUE(::GetMenuState(::GetSubMenu(shared, 0), kOpen, MF_BYCOMMAND) & MF_OWNERDRAW);
    delete documents;
    // Deleting the template destroys the handle and removes its permanent map entry, leaving no
    // CMenu pointing at a dead handle.
    EXPECT_FALSE(::IsMenu(shared));
    EXPECT_EQ(CMenu::FromHandlePermanent(shared), nullptr);
}

TEST(DrawnDockBar, WithoutABrushTheBarErasesAsAnyDockBarAndWithOneContinuesTheGround)
{
    const int previous = CDrawnMenu::SetMenuStyle(9);
    auto* frame = new CDrawnFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "dock", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    CDrawnDockBar drawn;
    CDockBar plain;
    ASSERT_TRUE(drawn.Create(frame, CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP));
    ASSERT_TRUE(plain.Create(frame, CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM));
    // Fills a 40×10 surface with the marker colour, has the bar erase onto it through
    // WM_ERASEBKGND, and returns the surface so two bars' results can be compared.
    const auto erase = [](CWnd& bar) {
        TestSurface surface(40, 10, RGB(1, 2, 3));
        CDC dc;
        surface.AttachTo(dc);
        bar.SendMessage(WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
        return surface;
    };
    // The frame has no menu yet, so the drawn dock bar has no brush to use and must erase exactly
    // like CDockBar.
    EXPECT_EQ(erase(drawn), erase(plain)) << "no menu, no brush: erased by default";

    CMenu menu;
    ASSERT_TRUE(menu.CreateMenu());
    frame->SetMenu(&menu);
    MENUINFO info;
    info.fMask = MIM_BACKGROUND;
    // The frame's menu now carries the CDrawnMenu brush, which the drawn dock bar picks up for its
    // ground.
    info.hbrBack = CDrawnMenu::GetBackgroundBrush();
    ASSERT_TRUE(::SetMenuInfo(menu.GetSafeHmenu(), &info));
    const TestSurface ground = erase(drawn);
    CRect own, parent;
    drawn.GetWindowRect(&own);
    frame->GetWindowRect(&parent);
    // The pattern starts at the parent's left edge: the bar colour there.
    EXPECT_EQ(ground.GetPixel(parent.left - own.left, 5), kBarColor);
    // The rightmost column is painted too, so the ground covers the whole surface.
    EXPECT_NE(ground.GetPixel(39, 5), RGB(1, 2, 3));
    // The frame lets go of the menu before the local CMenu is destroyed at the end of the test.
    frame->SetMenu(nullptr);
    drawn.DestroyWindow();
    plain.DestroyWindow();
    frame->DestroyWindow();
    CDrawnMenu::SetMenuStyle(previous);
}

TEST(MapContextMenu, APlainMenuWithoutFactoryAndADrawnOneWithTheApplications)
{
    // The old factory is kept and put back at the end, because the factory is process-wide.
    const MapContextMenuFactory previous = SetMapContextMenuFactory(nullptr);
    std::unique_ptr<CMenu> plain = MakeMapContextMenu(IDR_MAP_CONTEXT_MENU);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<CDrawnMenu*>(plain.get()), nullptr);

    // The factory returns null when LoadMenu fails, which is what makes the unknown ID below give
    // nullptr.
    SetMapContextMenuFactory([](UINT id) -> std::unique_ptr<CMenu> {
        auto menu = std::make_unique<CDrawnMenu>();
        return menu->LoadMenu(id) ? std::move(menu) : nullptr;
    });
    std::unique_ptr<CMenu> drawn = MakeMapContextMenu(IDR_MAP_CONTEXT_MENU);
    ASSERT_NE(drawn, nullptr);
    // The popup's CMenu object is also a CDrawnMenu, so the drawn type reaches the submenus as
    // well.
    auto* popup = dynamic_cast<CDrawnMenu*>(drawn->GetSubMenu(0));
    ASSERT_NE(popup, nullptr);
    ASSERT_GT(popup->GetMenuItemCount(), 0u);
    for (UINT i = 0; i < popup->GetMenuItemCount(); ++i)
        EXPECT_TRUE(popup->GetMenuState(i, MF_BYPOSITION) & MF_OWNERDRAW) << i;
    // Asked with the factory installed: an ID with no menu resource gives nullptr.
    EXPECT_EQ(MakeMapContextMenu(1), nullptr) << "no such resource";
    SetMapContextMenuFactory(previous);
}

} // namespace
