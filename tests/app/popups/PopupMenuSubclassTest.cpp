// Popup-menu windows subclassed by the menu styles: the frame sizes of each style
// with and without the platform's drop shadows, the pixels of real popups, the
// window given back when the popup hides and taken again when it reopens, and the
// join of a bordered popup with the menu-bar item it opened from.
#include "app/DrawnMenu.h"
#include "app/MenuColors.h"
#include "app/MenuTheme.h"
#include "app/PopupMenuSubclass.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/MenuBarTestProbe.h"
#include "platform/wnd/MenuTestProbe.h"
#include "platform/wnd/WindowDC.h"
#include "platform/wnd/WndHooks.h"
#include "platform/wnd/WndProps.h"
#include "platform/wnd/WndTestInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

enum : UINT { kOpen = 57601, kSave = 57603, kZoom = 55034 };

// Sets the system-wide drop-shadow setting through the pointer argument, as the API takes it, with
// no profile flags, so it is not saved to the user profile but lasts beyond the test; SetUp,
// TearDown and each frame-size case turn it back off.
void SetShadows(bool on) { ::SystemParametersInfo(SPI_SETDROPSHADOW, 0, on ? (PVOID)1 : nullptr, 0); }

// The windows of class "#32768" that the thread's hook saw being made or reused.
std::vector<HWND> g_seen;
HHOOK g_hook = nullptr;
// Thread-local WH_CALLWNDPROC hook: it sees each message sent to this thread's windows before
// their procedure runs. It records a "#32768" window both on WM_CREATE and on message 0x1E2,
// because a reused popup window is not created again and the reuse test finds it only through the
// latter. The 20-character buffer holds that class name; longer names are truncated and so never
// match.
LRESULT Spy(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    char name[20] = {};
    ::GetClassName(cwp->hwnd, name, (int)sizeof(name));
    if ((cwp->message == WM_CREATE || cwp->message == 0x1E2) && std::strcmp(name, "#32768") == 0)
        g_seen.push_back(cwp->hwnd);
    return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

// Test frame that hands owner-drawn measuring to CDrawnMenu and records what the popup tests
// inspect: the bar item remembered when a popup starts, the update rectangle of each client paint,
// and the count of frame paints.
class DrawnFrame : public CWnd {
public:
    // The menu bar's remembered item when a popup was last initialised.
    RECT barItemAtInit{};
    // The update rectangle of each WM_PAINT, and the number of WM_NCPAINT.
    std::vector<RECT> paints;
    int framePaints = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_MEASUREITEM &&
            CDrawnMenu::HandleMeasureItem(this, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)))
            return TRUE;
        if (message == WM_PAINT) {
            // GetUpdateRect is read before the base class's BeginPaint validates the region, so
            // the rectangle is the one that was invalidated.
            RECT update{};
            ::GetUpdateRect(m_hWnd, &update, FALSE);
            paints.push_back(update);
        }
        if (message == WM_NCPAINT)
            ++framePaints;
        if (message == WM_INITMENUPOPUP) {
            // The bar item is read before default handling so the test can tell that the open item
            // had already been drawn when the popup was initialised; a bar not made by CDrawnMenu
            // leaves the last value.
            if (auto* bar = dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(::GetMenu(m_hWnd))))
                barItemAtInit = bar->BarItemRect();
            // AfterInitMenuPopup runs after the default handling, so CDrawnMenu sees the popup as
            // the framework left it; wParam is the popup's handle, the low word of lParam its
            // position and the high word its system-menu flag.
            const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
            CDrawnMenu::AfterInitMenuPopup(this, CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam),
                                           HIWORD(lParam));
            return result;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Builds a bar whose File popup sits at position 0 with two items and whose Tools popup sits at
// position 1 with one item. The bar owns both popups, and the tests find them again with
// GetSubMenu by position and open them with the letters 'f' and 't'.
HMENU MakeBar()
{
    HMENU bar = ::CreateMenu();
    HMENU file = ::CreatePopupMenu();
    ::AppendMenu(file, MF_STRING, kOpen, "&Open...\tCtrl+O");
    ::AppendMenu(file, MF_STRING, kSave, "&Save");
    HMENU tools = ::CreatePopupMenu();
    ::AppendMenu(tools, MF_STRING, kZoom, "&Zoom");
    ::AppendMenu(bar, MF_POPUP, (UINT_PTR)file, "&File");
    ::AppendMenu(bar, MF_POPUP, (UINT_PTR)tools, "&Tools");
    return bar;
}

class PopupWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Style 9 is the default for every test, and the style found is restored in TearDown so
        // other suites see no change.
        previousStyle = CDrawnMenu::SetMenuStyle(9);
        ASSERT_TRUE(PopupMenuHookInstalled());
        SetShadows(false);
        // LoadMenuHandle takes the bar built by MakeBar; a failure stops the test before a frame
        // without a menu is made.
        ASSERT_TRUE(menu.LoadMenuHandle(MakeBar()));
        ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)::GetStockObject(WHITE_BRUSH)),
                                   "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(::SetMenu(frame.GetSafeHwnd(), menu.GetSafeHmenu()));
        // Pending create and paint messages are drained so the frame is fully shown before popups
        // are opened against it.
        AfxTestProcessEvents();
        g_seen.clear();
        // The hook goes in last, after g_seen is cleared, so Window() reports only popup windows
        // that a test itself opens.
        g_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, &Spy, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(g_hook, nullptr);
    }
    void TearDown() override
    {
        ::UnhookWindowsHookEx(g_hook);
        AfxTestCloseMenus();
        ::SetMenu(frame.GetSafeHwnd(), nullptr);
        frame.DestroyWindow();
        AfxTestProcessEvents();
        SetShadows(false);
        CDrawnMenu::SetMenuStyle(previousStyle);
    }
    // Opens a popup of the bar by its letter in `style`: its pixels.
    MenuSnapshot Open(int style, char letter = 'f')
    {
        CDrawnMenu::SetMenuStyle(style);
        // SC_KEYMENU with a letter opens the bar popup with that mnemonic, as the keyboard would;
        // events are then drained so the popup is painted before its pixels are grabbed.
        frame.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, letter);
        AfxTestProcessEvents();
        MenuSnapshot shot;
        EXPECT_TRUE(AfxTestGrabOpenMenu(shot));
        return shot;
    }
    // The last popup window the hook saw, or null if none has been seen since SetUp or the last
    // clear.
    HWND Window() const { return g_seen.empty() ? nullptr : g_seen.back(); }

    int previousStyle = 2;
    CDrawnMenu menu;
    DrawnFrame frame;
};

TEST_F(PopupWindows, Style9KeepsThePlatformsFrameAndFillsTheClientWithTheMenusBackground)
{
    const MenuSnapshot shot = Open(9);
    const HWND hwnd = Window();
    ASSERT_NE(hwnd, nullptr);
    CPopupMenuRecord* record = FindPopupMenuRecord(hwnd);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->menu, ::GetSubMenu(menu.GetSafeHmenu(), 0));
    EXPECT_TRUE(::GetWindowLongPtr(hwnd, GWL_STYLE) & WS_BORDER) << "the platform keeps its frame";
    RECT window{}, client{};
    ::GetWindowRect(hwnd, &window);
    ::GetClientRect(hwnd, &client);
    EXPECT_EQ(window.right - window.left, shot.width);
    // Window width less client width: 6, so the frame spans 3 columns on each side, checked
    // against the window rather than the snapshot.
    EXPECT_EQ(window.right - window.left - client.right, 6) << "3 pixels of frame on each side";
    // The client area behind the items holds the background that erasing painted.
    HDC dc = ::GetDC(hwnd);
    EXPECT_EQ(::GetPixel(dc, client.right / 2, client.bottom - 1), MenuBackgroundColor(record->menu));
    ::ReleaseDC(hwnd, dc);
    // Column 0 belongs to the platform frame, so it must differ from the background painted into
    // the client area.
    EXPECT_NE(shot.At(0, shot.height / 2), MenuBackgroundColor(record->menu)) << "the platform's frame";
}

TEST_F(PopupWindows, Style8WithoutShadowsDrawsItsFrameAndAShadowFromTheScreenBehind)
{
    // Style 9 gives the unchanged window, whose rectangle is the baseline for style 8's growth.
    Open(9);
    RECT plain{};
    ::GetWindowRect(Window(), &plain);
    AfxTestCloseMenus();
    AfxTestProcessEvents();

    const MenuSnapshot shot = Open(8);
    const HWND hwnd = Window();
    CPopupMenuRecord* record = FindPopupMenuRecord(hwnd);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->screen, nullptr) << "the screen behind was captured";
    RECT own{};
    ::GetWindowRect(hwnd, &own);
    const int w = own.right - own.left, h = own.bottom - own.top;
    // Style 8 grows the window by 2 in each direction and moves it up by 1; with a 100 x 80
    // baseline it becomes 102 x 82, one pixel higher.
    EXPECT_EQ(w, plain.right - plain.left + 2);
    EXPECT_EQ(h, plain.bottom - plain.top + 2);
    EXPECT_EQ(own.top, plain.top - 1);
    EXPECT_FALSE(::GetWindowLongPtr(hwnd, GWL_STYLE) & WS_BORDER);
    EXPECT_FALSE(::GetWindowLongPtr(hwnd, GWL_EXSTYLE) & (WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE));

    const COLORREF e = MenuColor(record->menu);
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(shot.At(0, h / 2), DarkenColor(128, e)) << "outer frame";
    // Columns w-4 to w-1 hold the shadow, so w-5 is the last column of the outer frame.
    EXPECT_EQ(shot.At(w - 5, h / 2), DarkenColor(128, e)) << "its right edge, 4 pixels in";
    EXPECT_EQ(shot.At(1, h / 2), MixColors86(e, window)) << "side line";
    EXPECT_EQ(shot.At(2, 1), MixColors86(window, e)) << "inner frame";

    CDC saved;
    saved.CreateCompatibleDC(nullptr);
    // The bitmap captured from the screen behind the popup is selected into a memory DC so its
    // pixels can be compared with the snapshot; the old bitmap is put back afterwards so the
    // CBitmap is not destroyed while still selected.
    CBitmap* old = saved.SelectObject(record->screen.get());
    for (int k = 1; k <= 4; ++k) {
        // Columns: copied at the top, then darkening by 6k steps, then 30k.
        EXPECT_EQ(shot.At(w - k, 2), saved.GetPixel(w - k, 2)) << k;
        // Near the ends of the shadow each step darkens by 12 per column, so k = 4 darkens by 48;
        // in the middle it is 30 per column, so k = 4 gives 120, the outermost shadow column being
        // darkest.
        EXPECT_EQ(shot.At(w - k, 5), DarkenColor(12 * k, saved.GetPixel(w - k, 5))) << k;
        EXPECT_EQ(shot.At(w - k, h / 2), DarkenColor(30 * k, saved.GetPixel(w - k, h / 2))) << k;
        EXPECT_EQ(shot.At(w - k, h - 2), DarkenColor(12 * k, saved.GetPixel(w - k, h - 2))) << k;
        // Rows likewise from the left.
        EXPECT_EQ(shot.At(1, h - k), saved.GetPixel(1, h - k)) << k;
        EXPECT_EQ(shot.At(w / 2, h - k), DarkenColor(30 * k, saved.GetPixel(w / 2, h - k))) << k;
    }
    saved.SelectObject(old);
}

TEST_F(PopupWindows, PlainStylesFrameThePopupInTheHighlightColour)
{
    // Styles 0 and 6 share one frame: column 0 in the highlight colour and column 1 in the menu
    // colour. Each pass closes its menu so the next Open starts a new popup.
    for (const int style : {0, 6}) {
        const MenuSnapshot shot = Open(style);
        const HWND hwnd = Window();
        RECT own{};
        ::GetWindowRect(hwnd, &own);
        const int h = own.bottom - own.top;
        EXPECT_EQ(shot.At(0, h / 2), ::GetSysColor(COLOR_HIGHLIGHT)) << style;
        EXPECT_EQ(shot.At(1, h / 2), MenuColor(FindPopupMenuRecord(hwnd)->menu)) << style << ": the band";
        AfxTestCloseMenus();
        AfxTestProcessEvents();
    }
}

// A menu-bar item's screen rectangle less the 4 pixels of its shadow.
RECT SelectionOf(HWND frame, HMENU bar, int position)
{
    RECT item{};
    EXPECT_TRUE(::GetMenuItemRect(frame, bar, (UINT)position, &item));
    // Only the right edge is trimmed: the 4 shadow columns lie to the right of the item.
    item.right -= 4;
    return item;
}

// Compares every field of two RECTs; it is used only inside EXPECT_TRUE, and so needs no printer
// for RECT.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PopupWindows, ALitMenuBarItemIsRememberedWhereTheScreenShowsIt)
{
    const HWND hwnd = frame.GetSafeHwnd();
    // Pointed at: the hot item, drawn on a DC of the frame in its window coordinates.
    ASSERT_TRUE(AfxTestHoverMenuBarItem(hwnd, 1));
    // Hovering item 1 draws it as hot, and drawing is what updates the rectangle the menu
    // remembers.
    AfxTestProcessEvents();
    EXPECT_TRUE(menu.BarItemRect() == SelectionOf(hwnd, menu.GetSafeHmenu(), 1));

    // Opened by its letter: the open item is drawn before its popup is initialised.
    ASSERT_TRUE(AfxTestHoverMenuBarItem(hwnd, -1));
    AfxTestProcessEvents();
    Open(9, 'f');
    // barItemAtInit equals File's rectangle, which proves the item was drawn before
    // WM_INITMENUPOPUP reached the frame.
    EXPECT_TRUE(frame.barItemAtInit == SelectionOf(hwnd, menu.GetSafeHmenu(), 0));
    EXPECT_TRUE(menu.BarItemRect() == SelectionOf(hwnd, menu.GetSafeHmenu(), 0));

    // Moving the frame moves what is remembered the next time the item is drawn.
    AfxTestCloseMenus();
    AfxTestProcessEvents();
    // After the frame moves to (37, 21), opening Tools must store Tools' new screen rectangle, not
    // a stale one.
    frame.SetWindowPos(nullptr, 37, 21, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    AfxTestProcessEvents();
    Open(9, 't');
    EXPECT_TRUE(menu.BarItemRect() == SelectionOf(hwnd, menu.GetSafeHmenu(), 1));
}

TEST_F(PopupWindows, OpeningAndClosingABarPopupRepaintsItsItemWithRoomForTheShadow)
{
    const HWND hwnd = frame.GetSafeHwnd();
    CDrawnMenu::SetMenuStyle(9);
    const RECT item = SelectionOf(hwnd, menu.GetSafeHmenu(), 1);
    POINT client{0, 0};
    ::ClientToScreen(hwnd, &client);
    // The item plus 10 pixels must reach below the client top, or the expected client-area part
    // below would be empty.
    ASSERT_LT(item.bottom, client.y + 10) << "the item's room reaches into the client area";
    // The part of the grown item below the bar, in client coordinates.
    const RECT expected{item.left - client.x, 0, item.right + 10 - client.x, item.bottom + 10 - client.y};

    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening);
        frame.paints.clear();
        frame.framePaints = 0;
        if (opening)
            frame.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 't');
        else
            AfxTestCloseMenus();
        AfxTestProcessEvents();
        // Opening and closing must both repaint the bar (a frame paint) and invalidate exactly the
        // grown item's client part, once.
        EXPECT_GE(frame.framePaints, 1);
        ASSERT_EQ(frame.paints.size(), 1u);
        const RECT& update = frame.paints[0];
        EXPECT_TRUE(update == expected) << update.left << "," << update.top << "," << update.right << ","
                                        << update.bottom;
    }
}

TEST_F(PopupWindows, Style8JoinsThePopupToTheOpenMenuBarItem)
{
    const HWND hwnd = frame.GetSafeHwnd();
    // By its letter with the platform's shadows: neither a pointer nor a look at the
    // screen behind the popup has drawn the item before the popup's frame is painted.
    for (const int position : {1, 0}) {
        SCOPED_TRACE(position);
        // Shadows are on only for Tools, which is opened by letter; File is opened by a click with
        // shadows off, so both ways of opening and both shadow settings are covered.
        SetShadows(position == 1);
        MenuSnapshot shot;
        if (position == 1) {
            shot = Open(8, 't');
        } else {
            ASSERT_TRUE(AfxTestClickMenuBarItem(hwnd, position));
            AfxTestProcessEvents();
            ASSERT_TRUE(AfxTestGrabOpenMenu(shot));
        }
        const CPopupMenuRecord* record = FindPopupMenuRecord(Window());
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->menu, ::GetSubMenu(menu.GetSafeHmenu(), position));
        RECT own{};
        ::GetWindowRect(Window(), &own);
        const RECT item = SelectionOf(hwnd, menu.GetSafeHmenu(), position);
        ASSERT_TRUE(menu.BarItemRect() == item);
        // The popup's top row lies on the item's bottom row.
        ASSERT_EQ(own.top, item.bottom - 1);
        ASSERT_EQ(own.left, item.left);
        // joinEnd is the exclusive end of the overlap in popup coordinates. For an item 40 wide
        // and a wider popup it is 40: pixels 0 and 39 keep the outer colour and 1 to 38 take the
        // join colour.
        const int joinEnd = (int)(std::min(item.right, own.right) - own.left); // exclusive
        ASSERT_LT(joinEnd + 2, shot.width) << "the popup is no wider than its item";

        const COLORREF join = MixColors86(MenuBackgroundColor(record->menu), ::GetSysColor(COLOR_WINDOW));
        const COLORREF outer = DarkenColor(128, MenuColor(record->menu));
        // The two colours must differ, or the pixel checks below could not tell join from frame.
        ASSERT_NE(join, outer);
        // Under the item the frame is gone, but for a pixel at each end.
        EXPECT_EQ(shot.At(0, 0), outer);
        EXPECT_EQ(shot.At(1, 0), join);
        EXPECT_EQ(shot.At(joinEnd / 2, 0), join);
        EXPECT_EQ(shot.At(joinEnd - 2, 0), join);
        EXPECT_EQ(shot.At(joinEnd - 1, 0), outer);
        // Beside the item, and down the sides, the outer frame stays.
        EXPECT_EQ(shot.At(joinEnd + 1, 0), outer);
        EXPECT_EQ(shot.At((own.right - own.left) - 5, 0), outer);
        EXPECT_EQ(shot.At(0, 1), outer);
        // Row 1 is below the item, so it is not joined.
        EXPECT_NE(shot.At(joinEnd / 2, 1), outer) << "only the top row joins";

        AfxTestCloseMenus();
        AfxTestProcessEvents();
    }
}

TEST_F(PopupWindows, APopupOfAPopupDoesNotJoinTheMenuBarItem)
{
    // A sub-menu of the File popup: its parent is a popup, not the bar.
    HMENU file = ::GetSubMenu(menu.GetSafeHmenu(), 0);
    HMENU more = ::CreatePopupMenu();
    ::AppendMenu(more, MF_STRING, kZoom + 1, "&Wider item of the sub-menu");
    ASSERT_TRUE(::AppendMenu(file, MF_POPUP, (UINT_PTR)more, "&More"));
    // The bar is detached and loaded again so CDrawnMenu takes in the new More item; then it is
    // set on the frame again.
    ASSERT_TRUE(menu.LoadMenuHandle(menu.Detach()));
    ::SetMenu(frame.GetSafeHwnd(), menu.GetSafeHmenu());
    AfxTestProcessEvents();
    Open(8, 'f');
    const COLORREF outer = DarkenColor(128, MenuColor(::GetSubMenu(menu.GetSafeHmenu(), 0)));
    // Position 2 is the appended More item, and clicking it opens the sub-menu popup that Window()
    // then returns.
    ASSERT_TRUE(AfxTestClickOpenMenuItem(2));
    AfxTestProcessEvents();
    MenuSnapshot shot;
    ASSERT_TRUE(AfxTestGrabOpenMenu(shot));
    const CPopupMenuRecord* record = FindPopupMenuRecord(Window());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->menu, more);
    // The whole top row short of the 4 shadow columns keeps the outer colour, with no join gap
    // anywhere.
    for (int x = 0; x < shot.width - 4; ++x)
        ASSERT_EQ(shot.At(x, 0), outer) << x;
}

TEST_F(PopupWindows, AMenuBarItemRedrawnByItsFrameShowsOnTheBar)
{
    const HWND hwnd = frame.GetSafeHwnd();
    // Clearing the hot item first makes sure the highlight seen later comes from RedrawMenuBarItem
    // alone.
    ASSERT_TRUE(AfxTestHoverMenuBarItem(hwnd, -1));
    AfxTestProcessEvents();
    const RECT item = AfxTestMenuBarItemRect(hwnd, 1);
    ASSERT_GT(item.right, item.left);
    const int y = (item.top + item.bottom) / 2;
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    MenuSnapshot before;
    ASSERT_TRUE(AfxTestScreenMenuBar(hwnd, before));
    ASSERT_NE(before.At(item.left, y), highlight);

    // As a frame of an older host tracks items itself: the hot box on the frame's
    // whole-window DC lands on the bar's pixels, and the bar shows them.
    ASSERT_TRUE(CDrawnMenu::RedrawMenuBarItem(&frame, &menu, 1, ODS_HOTLIGHT));
    AfxTestProcessEvents();
    MenuSnapshot shown;
    ASSERT_TRUE(AfxTestScreenMenuBar(hwnd, shown));
    EXPECT_EQ(shown.At(item.left, y), highlight);
    EXPECT_EQ(shown.At(item.right - 5, y), highlight);
    // A pixel 2 to the left of the item must be unchanged, so the drawing stayed inside the item.
    EXPECT_EQ(shown.At(item.left - 2, y), before.At(item.left - 2, y)) << "only the item changed";
    // Drawing with ODS_HOTLIGHT also records the item as the hot one.
    EXPECT_EQ(CDrawnMenu::HotBarItem(), menu.ItemAt(1));

    // Back to normal the same way.
    ASSERT_TRUE(CDrawnMenu::RedrawMenuBarItem(&frame, &menu, 1, 0));
    AfxTestProcessEvents();
    ASSERT_TRUE(AfxTestScreenMenuBar(hwnd, shown));
    EXPECT_EQ(shown.At(item.left, y), before.At(item.left, y));
}

TEST_F(PopupWindows, AReusedWindowIsSubclassedAgainWithTheNewMenu)
{
    Open(8, 'f');
    const HWND first = Window();
    ASSERT_NE(first, nullptr);
    const LONG_PTR own = ::GetWindowLongPtr(first, GWLP_WNDPROC);
    // While open, the popup runs PopupMenuWndProc in place of its own procedure.
    EXPECT_EQ(own, reinterpret_cast<LONG_PTR>(&PopupMenuWndProc));
    AfxTestCloseMenus();
    AfxTestProcessEvents();
    // Hidden: the window has its own procedure and its styles back.
    ASSERT_TRUE(::IsWindow(first));
    EXPECT_EQ(FindPopupMenuRecord(first), nullptr);
    // Once hidden the window survives, but its record, the "OldMenuProc" property and the
    // procedure are gone, and the border styles that style 8 removed are back.
    EXPECT_NE(::GetWindowLongPtr(first, GWLP_WNDPROC), own);
    EXPECT_EQ(::GetProp(first, "OldMenuProc"), nullptr);
    EXPECT_TRUE(::GetWindowLongPtr(first, GWL_STYLE) & WS_BORDER);
    EXPECT_TRUE(::GetWindowLongPtr(first, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);

    g_seen.clear();
    Open(8, 'f');
    // Reopening the same popup yields exactly one hook sighting, of the first window, and a new
    // record for the File popup with the kLate flag set.
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0], first) << "the same window, told with 0x1E2";
    ASSERT_NE(FindPopupMenuRecord(first), nullptr);
    EXPECT_EQ(FindPopupMenuRecord(first)->menu, ::GetSubMenu(menu.GetSafeHmenu(), 0));
    EXPECT_EQ(FindPopupMenuRecord(first)->flags & CPopupMenuRecord::kLate, (DWORD)CPopupMenuRecord::kLate);
}

TEST_F(PopupWindows, WindowsOfOtherClassesAreLeftAlone)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "Other", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    const LONG_PTR proc = ::GetWindowLongPtr(other.GetSafeHwnd(), GWLP_WNDPROC);
    // SubclassPopupMenu refuses a window of another class and leaves its procedure, record and
    // property untouched.
    EXPECT_FALSE(SubclassPopupMenu(other.GetSafeHwnd(), false));
    EXPECT_EQ(FindPopupMenuRecord(other.GetSafeHwnd()), nullptr);
    EXPECT_EQ(::GetWindowLongPtr(other.GetSafeHwnd(), GWLP_WNDPROC), proc);
    EXPECT_EQ(::GetProp(other.GetSafeHwnd(), "OldMenuProc"), nullptr);
    other.DestroyWindow();
}

// ---------------------------------------------------------------- frame sizes

struct FrameCase {
    // Menu style passed to the theme.
    int style;
    // Drop-shadow setting applied before the theme is asked.
    bool shadows;
    RECT client;    // of the window rectangle (0, 0, 100, 80)
    int grow;       // of width and height in WM_WINDOWPOSCHANGING
    int up;         // of y
    RECT frame;     // GetFrameRect of a window at (10, 20) of 100 x 80
};

class FrameSizes : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameSizes, CalcSizePositionAndFrame)
{
    const FrameCase& c = GetParam();
    SetShadows(c.shadows);
    // Styles 2, 3, 8 and 9 use the bordered theme; every other style uses the base theme.
    std::unique_ptr<CMenuTheme> theme = (c.style == 2 || c.style == 3 || c.style == 8 || c.style == 9)
                                            ? std::make_unique<CMenuThemeBordered>(c.style)
                                            : std::make_unique<CMenuTheme>(c.style);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 10, 20, 100, 80, nullptr, nullptr));
    // NcCalcSize turns this window rectangle into the client rectangle in place.
    RECT r{0, 0, 100, 80};
    theme->NcCalcSize(wnd.GetSafeHwnd(), &r);
    EXPECT_EQ(r.left, c.client.left);
    EXPECT_EQ(r.top, c.client.top);
    EXPECT_EQ(r.right, c.client.right);
    EXPECT_EQ(r.bottom, c.client.bottom);
    // WindowPosChanging may change the size and y; it is given the window's own position and size.
    WINDOWPOS pos{wnd.GetSafeHwnd(), nullptr, 10, 20, 100, 80, 0};
    theme->WindowPosChanging(wnd.GetSafeHwnd(), &pos);
    EXPECT_EQ(pos.cx, 100 + c.grow);
    EXPECT_EQ(pos.cy, 80 + c.grow);
    EXPECT_EQ(pos.y, 20 - c.up);
    RECT frame{};
    ASSERT_TRUE(theme->GetFrameRect(wnd.GetSafeHwnd(), &frame));
    EXPECT_EQ(frame.left, c.frame.left);
    EXPECT_EQ(frame.top, c.frame.top);
    EXPECT_EQ(frame.right, c.frame.right);
    EXPECT_EQ(frame.bottom, c.frame.bottom);
    wnd.DestroyWindow();
    // The shadow setting is turned off again because it outlasts the test process.
    SetShadows(false);
}

// Style 8 without shadows matches style 0, and with shadows matches style 6. Without shadows the
// client loses 7 in width and 6 in height, the window grows by 2 and moves up 1, and the frame is
// 91 x 71 from (12, 22); with shadows the window shrinks by 2. Styles 9 and 1 leave all three
// unchanged.
INSTANTIATE_TEST_SUITE_P(Styles, FrameSizes,
                         ::testing::Values(FrameCase{8, false, {2, 2, 95, 74}, 2, 1, {12, 22, 103, 93}},
                                           FrameCase{8, true, {2, 2, 98, 78}, -2, 1, {12, 22, 107, 97}},
                                           FrameCase{0, false, {2, 2, 95, 74}, 2, 1, {12, 22, 103, 93}},
                                           FrameCase{6, true, {2, 2, 98, 78}, -2, 1, {12, 22, 107, 97}},
                                           FrameCase{9, false, {0, 0, 100, 80}, 0, 0, {10, 20, 110, 100}},
                                           FrameCase{1, true, {0, 0, 100, 80}, 0, 0, {10, 20, 110, 100}}));

} // namespace
