// Buttons and statics: clicks by mouse, keyboard and message, automatic check
// states and radio groups, owner drawing through reflection, colours, hit-testing.
#include "ControlTestSupport.h"

#include "platform/controls/CButton.h"
#include "platform/gdi/CDC.h"
#include "platform/controls/CStatic.h"

#include <gtest/gtest.h>

namespace {

// Exact colours that the owner-drawn and coloured controls below fill with; the pixel checks
// compare against these values, so a swatch is told apart by its colour alone.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 200, 0);

// Each test gets a fresh parent window that records what its children send it.
class ButtonTest : public ::testing::Test {
protected:
    ParentWnd parent;

    // Creates a visible child button of the parent, 100 by 24 pixels unless given a rectangle;
    // `id` becomes the control id carried in the parent's WM_COMMAND. The pump lets creation and
    // first painting finish before a test clears the record or reads pixels.
    HWND Make(DWORD style, UINT id, const char* text = "Go", RECT r = {10, 10, 110, 34})
    {
        HWND h = ::CreateWindowEx(0, WC_BUTTON, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, parent.m_hWnd, (HMENU)(UINT_PTR)id, nullptr, nullptr);
        Pump();
        return h;
    }
};

struct ClickCase {
    const char* name;
    DWORD style;
    // Values as BM_GETCHECK returns them: 0 unchecked, 1 checked, 2 indeterminate.
    std::vector<UINT> checks; // the check state after each of three clicks
};

TEST_F(ButtonTest, ClicksNotifyAndAutomaticButtonsChangeState)
{
    // The automatic three-state box cycles 0 to 1 to 2 and back to 0 over the three clicks, and
    // the automatic check box toggles 1, 0, 1. The automatic radio button stays checked, since
    // clicking a checked radio does not uncheck it. The plain styles never change their own state;
    // they only notify.
    const ClickCase cases[] = {
        {"push", BS_PUSHBUTTON, {0, 0, 0}},
        {"check box", BS_CHECKBOX, {0, 0, 0}},
        {"automatic check box", BS_AUTOCHECKBOX, {1, 0, 1}},
        {"automatic three-state", BS_AUTO3STATE, {1, 2, 0}},
        {"radio", BS_RADIOBUTTON, {0, 0, 0}},
        {"automatic radio", BS_AUTORADIOBUTTON | WS_GROUP, {1, 1, 1}},
    };
    // Pre-incremented in the loop, so the first button gets 101, and `id` names the current button
    // when its commands are read.
    UINT id = 100;
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND b = Make(c.style, ++id);
        // Cleared after creation, so only the three clicks below are counted.
        parent.Clear();
        // Mouse, space bar, BM_CLICK: each is one click.
        Click(b, 5, 5);
        EXPECT_EQ(::SendMessage(b, BM_GETCHECK, 0, 0), (LRESULT)c.checks[0]);
        Key(b, VK_SPACE, " ");
        EXPECT_EQ(::SendMessage(b, BM_GETCHECK, 0, 0), (LRESULT)c.checks[1]);
        ::SendMessage(b, BM_CLICK, 0, 0);
        EXPECT_EQ(::SendMessage(b, BM_GETCHECK, 0, 0), (LRESULT)c.checks[2]);
        // Exactly three BN_CLICKED for this id: one per click, and none added by the focus or
        // state changes.
        EXPECT_EQ(parent.Codes(WM_COMMAND, (int)id), (std::vector<UINT>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
        // Every recorded command comes from this case's button, not from a button of an earlier
        // case.
        for (const Event& e : parent.events) {
            if (e.message == WM_COMMAND) {
                EXPECT_EQ(e.from, b);
            }
        }
        ::DestroyWindow(b);
    }
}

// Pressing shows the pushed state and takes the focus; dragging off the button drops the pushed
// look; releasing there sends no click and ends the mouse capture.
TEST_F(ButtonTest, PressShowsPushedAndReleaseOutsideDoesNotClick)
{
    HWND b = Make(BS_PUSHBUTTON, 7);
    parent.Clear();
    AfxTestMouse(b, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Pump();
    EXPECT_TRUE(::SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(::GetFocus(), b);
    // x = 300 lies outside the 100-pixel-wide button.
    AfxTestMouse(b, WM_MOUSEMOVE, 300, 5, MK_LBUTTON);
    Pump();
    EXPECT_FALSE(::SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    AfxTestMouse(b, WM_LBUTTONUP, 300, 5, 0);
    Pump();
    EXPECT_EQ(parent.Count(WM_COMMAND, BN_CLICKED), 0);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ButtonTest, AutomaticRadioUnchecksItsGroupOnly)
{
    // WS_GROUP on r1 starts a group holding r1, r2 and r3; WS_GROUP on `other` starts the next
    // group, so a click on r2 must leave `other` checked.
    HWND r1 = Make(BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 1, "a", {10, 10, 100, 30});
    HWND r2 = Make(BS_AUTORADIOBUTTON, 2, "b", {10, 40, 100, 60});
    HWND r3 = Make(BS_AUTORADIOBUTTON, 3, "c", {10, 70, 100, 90});
    HWND other = Make(BS_AUTORADIOBUTTON | WS_GROUP, 4, "d", {10, 100, 100, 120});
    ::SendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessage(r3, BM_SETCHECK, BST_CHECKED, 0); // a message checks without unchecking the others
    ::SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(::SendMessage(r1, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Both r1 and r3 were checked by message; the click on the automatic r2 unchecks each of them.
    Click(r2, 5, 5);
    EXPECT_EQ(::SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(::SendMessage(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessage(r3, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(::SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Tab enters a radio group at its checked button.
    EXPECT_TRUE(::GetWindowLongPtr(r2, GWL_STYLE) & WS_TABSTOP);
    // r1 was created with WS_TABSTOP, yet the stop has moved to the checked r2.
    EXPECT_FALSE(::GetWindowLongPtr(r1, GWL_STYLE) & WS_TABSTOP);
}

// A radio button's mark is round, a check box's square: the corners of the
// 13-pixel box show the background beside a radio button's ring and the edge
// of a check box; a checked radio button has its dot in the middle.
TEST_F(ButtonTest, RadioButtonsAreRoundAndCheckBoxesSquare)
{
    // Each control is 19 rows high (10 to 29), the height the box below is centred in.
    HWND radio = Make(BS_AUTORADIOBUTTON | WS_GROUP, 1, "r", {10, 10, 110, 29});
    HWND check = Make(BS_AUTOCHECKBOX | WS_GROUP, 2, "c", {10, 40, 110, 59});
    ::SendMessage(radio, BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
    Pump();
    // Taken right of the box, on the top row, where only the background is drawn.
    const COLORREF background = Pixel(radio, 60, 1);
    // The box: 13 pixels from the left edge, centred on the 19 rows.
    const int top = 3, bottom = 15, left = 0, right = 12;
    for (POINT corner : {POINT{left, top}, POINT{right, top}, POINT{left, bottom}, POINT{right, bottom}}) {
        EXPECT_EQ(Pixel(radio, corner.x, corner.y), background) << corner.x << "," << corner.y;
        EXPECT_NE(Pixel(check, corner.x, corner.y), background) << corner.x << "," << corner.y;
    }
    // The ring: shadowed at its left, lit at its right; the dot in the middle.
    EXPECT_EQ(Pixel(radio, left, 9), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(radio, right, 9), GetSysColor(COLOR_BTNHIGHLIGHT));
    // At the centre (6, 9) is the dot in the window-text colour; at (3, 9), between the dot and
    // the ring, is the window colour.
    EXPECT_EQ(Pixel(radio, 6, 9), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(Pixel(radio, 3, 9), GetSysColor(COLOR_WINDOW));
}

// A radio button turns the second click of a double click into BN_DOUBLECLICKED, while a push
// button reports it as a second BN_CLICKED.
TEST_F(ButtonTest, DoubleClickNotifiesRadioAndClicksPushButtonTwice)
{
    HWND radio = Make(BS_AUTORADIOBUTTON, 1, "r", {10, 10, 100, 30});
    HWND push = Make(BS_PUSHBUTTON, 2, "p", {10, 40, 100, 60});
    parent.Clear();
    DoubleClick(radio, 5, 5);
    EXPECT_EQ(parent.Codes(WM_COMMAND, 1), (std::vector<UINT>{BN_CLICKED, BN_DOUBLECLICKED}));
    DoubleClick(push, 5, 5);
    EXPECT_EQ(parent.Codes(WM_COMMAND, 2), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
}

// Two clicks that reach the program together while a window pumps messages itself (a
// timer's handler letting the messages through): the second one lands on the button that
// the first one's command enables, because the window a click goes to is found only when
// the click before it has been handled.
TEST_F(ButtonTest, AClickQueuedBehindAnotherPressesTheButtonTheFirstEnabled)
{
    // Close starts disabled; only Open's command enables it.
    HWND open = Make(BS_PUSHBUTTON, 21, "Open", {10, 10, 110, 34});
    HWND close = Make(BS_PUSHBUTTON, 22, "Close", {10, 50, 110, 74});
    ::EnableWindow(close, FALSE);
    parent.onCommand = [&](int id, UINT code) {
        if (id == 21 && code == BN_CLICKED) {
            ::EnableWindow(open, FALSE);
            ::EnableWindow(close, TRUE);
        }
    };
    parent.Clear();
    POINT a{50, 20}, b{50, 60};
    ::ClientToScreen(parent.m_hWnd, &a);
    ::ClientToScreen(parent.m_hWnd, &b);
    // Both clicks are queued, in screen coordinates, before either is handled.
    AfxTestQueueSystemClick(parent.m_hWnd, a.x, a.y);
    AfxTestQueueSystemClick(parent.m_hWnd, b.x, b.y);
    // Handles one message at a time until the queue is empty; a FALSE from AfxPumpMessage fails
    // the test rather than looping on.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
        ASSERT_TRUE(AfxPumpMessage());
    Pump();
    // One click for each button. Had the second click's target been chosen when it was queued, it
    // would have met Close while it was still disabled, and id 22 would show none.
    EXPECT_EQ(parent.Codes(WM_COMMAND, 21), (std::vector<UINT>{BN_CLICKED}));
    EXPECT_EQ(parent.Codes(WM_COMMAND, 22), (std::vector<UINT>{BN_CLICKED}));
    // The handler captures the local handles by reference, so it is cleared before they go out of
    // scope.
    parent.onCommand = nullptr;
}

// Neither a mouse click nor BM_CLICK has an effect on a disabled button: no notification, and no
// change of check state.
TEST_F(ButtonTest, DisabledButtonIgnoresClicks)
{
    HWND b = Make(BS_AUTOCHECKBOX, 5);
    ::EnableWindow(b, FALSE);
    parent.Clear();
    Click(b, 5, 5);
    ::SendMessage(b, BM_CLICK, 0, 0);
    EXPECT_EQ(parent.Count(WM_COMMAND, BN_CLICKED), 0);
    EXPECT_EQ(::SendMessage(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

// An owner-drawn button that paints itself red, green while pressed.
class SwatchButton : public CButton {
public:
    // A copy of each DRAWITEMSTRUCT received; its hDC is kept as a value and only compared.
    std::vector<DRAWITEMSTRUCT> draws;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        draws.push_back(*dis);
        CDC* dc = CDC::FromHandle(dis->hDC);
        // ODS_SELECTED is set while the button is held down, so pressing turns the swatch green.
        dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? kGreen : kRed);
    }
};

TEST_F(ButtonTest, OwnerDrawnButtonIsDrawnByItsClassOnItsSurface)
{
    SwatchButton b;
    // CRect(10, 10, 70, 40) gives a 60 by 30 button, hence rcItem's right of 60 and bottom of 30
    // below.
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 70, 40), &parent, 42));
    Pump();
    ASSERT_FALSE(b.draws.empty());
    const DRAWITEMSTRUCT& d = b.draws.back();
    EXPECT_EQ(d.CtlType, (UINT)ODT_BUTTON);
    EXPECT_EQ(d.CtlID, 42u);
    EXPECT_EQ(d.hwndItem, b.m_hWnd);
    EXPECT_EQ(d.itemAction, (UINT)ODA_DRAWENTIRE);
    EXPECT_EQ(d.rcItem.right, 60);
    EXPECT_EQ(d.rcItem.bottom, 30);
    // (30, 15) is the middle of the 60 by 30 item.
    EXPECT_EQ(Pixel(b.m_hWnd, 30, 15), kRed);
    // The parent saw the request first, then reflection gave it to the button.
    EXPECT_GE(parent.Count(WM_DRAWITEM, ODT_BUTTON, 42), 1);

    // The press redraws with ODA_SELECT and the selected state; the release redraws red and sends
    // one click. The press also gave the button the focus, which the last drawing's ODS_FOCUS
    // shows.
    AfxTestMouse(b.m_hWnd, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Pump();
    EXPECT_EQ(b.draws.back().itemAction, (UINT)ODA_SELECT);
    EXPECT_TRUE(b.draws.back().itemState & ODS_SELECTED);
    EXPECT_EQ(Pixel(b.m_hWnd, 30, 15), kGreen);
    AfxTestMouse(b.m_hWnd, WM_LBUTTONUP, 5, 5, 0);
    Pump();
    EXPECT_EQ(Pixel(b.m_hWnd, 30, 15), kRed);
    EXPECT_EQ(parent.Count(WM_COMMAND, BN_CLICKED, 42), 1);
    EXPECT_TRUE(b.draws.back().itemState & ODS_FOCUS);
}

// A WM_PAINT whose wParam is a DC makes the button paint into that DC instead of its own surface,
// with exactly one DrawItem call.
TEST_F(ButtonTest, PaintIntoAGivenDCReachesDrawItemWithThatDC)
{
    SwatchButton b;
    ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 70, 40), &parent, 43));
    Pump();
    CClientDC client(&b);
    CDC memory;
    memory.CreateCompatibleDC(&client);
    CBitmap bitmap;
    // The bitmap has the button's 60 by 30 size, so the check at (30, 15) falls inside the item.
    bitmap.CreateCompatibleBitmap(&client, 60, 30);
    CBitmap* old = memory.SelectObject(&bitmap);
    b.draws.clear();
    b.SendMessage(WM_PAINT, (WPARAM)memory.GetSafeHdc(), 0);
    ASSERT_EQ(b.draws.size(), 1u);
    EXPECT_EQ(b.draws[0].hDC, memory.GetSafeHdc());
    EXPECT_EQ(memory.GetPixel(30, 15), kRed);
    // Puts the memory DC's first bitmap back, so `bitmap` is not selected into a DC when it is
    // destroyed.
    memory.SelectObject(old);
}

TEST_F(ButtonTest, GroupBoxLetsClicksThroughToItsParent)
{
    // The group box (200 by 140) covers the static placed at (40, 40).
    HWND group = Make(BS_GROUPBOX, 9, "Group", {10, 10, 210, 150});
    HWND inside = ::CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 40, 40, 20, 20, parent.m_hWnd,
                                   (HMENU)10, nullptr, nullptr);
    Pump();
    // HTTRANSPARENT passes hit-testing on to the window beneath, and DLGC_STATIC has dialog
    // navigation treat the box like a static.
    EXPECT_EQ(::SendMessage(group, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(::SendMessage(group, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    parent.Clear();
    Click(inside, 5, 5);
    // So the click lands on the static beneath, which reports STN_CLICKED.
    EXPECT_EQ(parent.Codes(WM_COMMAND, 10), std::vector<UINT>{STN_CLICKED});
}

TEST_F(ButtonTest, StaticNotifiesOnlyWithSsNotify)
{
    // Without SS_NOTIFY a static is transparent to hit-testing and sends nothing; `loud` is hit
    // and notifies.
    HWND quiet = ::CreateWindowEx(0, WC_STATIC, "quiet", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, parent.m_hWnd,
                                  (HMENU)1, nullptr, nullptr);
    HWND loud = ::CreateWindowEx(0, WC_STATIC, "loud", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 40, 80, 20,
                                 parent.m_hWnd, (HMENU)2, nullptr, nullptr);
    Pump();
    EXPECT_EQ(::SendMessage(quiet, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_NE(::SendMessage(loud, WM_NCHITTEST, 0, MAKELPARAM(0, 0)), HTTRANSPARENT);
    parent.Clear();
    Click(loud, 5, 5);
    DoubleClick(loud, 5, 5);
    // The click gives one STN_CLICKED; the double click gives another STN_CLICKED, then
    // STN_DBLCLK.
    EXPECT_EQ(parent.Codes(WM_COMMAND, 2), (std::vector<UINT>{STN_CLICKED, STN_CLICKED, STN_DBLCLK}));
    EXPECT_EQ(parent.Codes(WM_COMMAND, 1), std::vector<UINT>{});
}

// A static whose colours its class chooses through the reflected WM_CTLCOLOR.
class ColorStatic : public CStatic {
public:
    // Owned by the static, so the handle returned from CtlColor stays valid for every painting.
    CBrush brush{kRed};
protected:
    // Reached through reflection: it sets white text on a red background and returns the red brush
    // for the rest of the surface.
    afx_msg HBRUSH CtlColor(CDC* dc, UINT)
    {
        dc->SetTextColor(RGB(255, 255, 255));
        dc->SetBkColor(kRed);
        return (HBRUSH)brush.GetSafeHandle();
    }
    DECLARE_MESSAGE_MAP()
};

// ON_WM_CTLCOLOR_REFLECT routes the WM_CTLCOLORSTATIC the parent receives back to the static's own
// CtlColor.
BEGIN_MESSAGE_MAP(ColorStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST_F(ButtonTest, StaticTakesItsColoursFromWmCtlColor)
{
    ColorStatic s;
    ASSERT_TRUE(s.Create("Text", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP, CRect(10, 10, 110, 30), &parent, 5));
    // (95, 15) lies right of the short label, where only the brush shows.
    EXPECT_EQ(Pixel(s.m_hWnd, 95, 15), kRed);
    // The parent still receives the request once before it is reflected.
    EXPECT_EQ(parent.Count(WM_CTLCOLORSTATIC, 0, 5), 1);

    // A plain static has no reflected handler, so the brush the parent returns paints it.
    HWND plain = ::CreateWindowEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, parent.m_hWnd, (HMENU)6,
                                  nullptr, nullptr);
    // Set after creation, hence the invalidation below to repaint with it.
    parent.ctlBrush = ::CreateSolidBrush(kGreen);
    ::InvalidateRect(plain, nullptr, TRUE);
    EXPECT_EQ(Pixel(plain, 50, 10), kGreen);
    ::DeleteObject(parent.ctlBrush);
    // Cleared after deletion, so a later painting does not get the deleted brush.
    parent.ctlBrush = nullptr;
}

// An owner-drawn static.
class OwnerStatic : public CStatic {
public:
    // Counts DrawItem calls; each one also checks that the request is for a static.
    int draws = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        EXPECT_EQ(dis->CtlType, (UINT)ODT_STATIC);
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, kGreen);
    }
};

TEST_F(ButtonTest, OwnerDrawnStaticIsDrawnByItsClass)
{
    OwnerStatic s;
    ASSERT_TRUE(s.Create("", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, CRect(10, 10, 50, 30), &parent, 8));
    // Create alone must lead to a drawing: the pixel is read without an explicit repaint.
    EXPECT_EQ(Pixel(s.m_hWnd, 20, 10), kGreen);
    EXPECT_GE(s.draws, 1);
}

} // namespace
