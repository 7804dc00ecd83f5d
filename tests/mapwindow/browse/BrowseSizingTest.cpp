// The Browse Data bar's sizes in a frame, driven by the mouse: docked at the
// bottom its top edge is a raised sizing edge that the mouse drags within the
// minimum and the frame's free height; two bars in a row share the row and the
// edge between them moves length from one to the other; a double click floats
// the bar (its far edges then size it) and docks it again; dragged by its
// client area it floats or docks by a side of the frame.
#include "mapwindow/BrowseDataBar.h"

#include "platform/frames/CDockBar.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"
#include "platform/wnd/WndTestInput.h"

#include <gtest/gtest.h>

namespace {

// A docked bar of a fixed length, as a toolbar is.
class FixedBar : public CControlBar {
public:
    explicit FixedBar(int length) : m_length(length) {}
    BOOL Create(CWnd* parent) { return CreateBar(nullptr, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, parent, 0xE850); }
    CSize CalcFixedLayout(BOOL, BOOL bHorz) override { return bHorz ? CSize(m_length, 28) : CSize(28, m_length); }
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}

private:
    int m_length;
};

class SizingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(20, 20, 820, 620)));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        Dock(bar);
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        AfxTestProcessEvents();
    }
    void TearDown() override
    {
        bar.DestroyWindow();
        other.DestroyWindow();
        frame->DestroyWindow();
    }
    // As the editor's frames make it: hidden, then docked at the bottom and shown.
    void Dock(CBrowseDataBar& b, LPCRECT where = nullptr)
    {
        ASSERT_TRUE(b.Create("Browse Data", frame, 55006, 0x50002800));
        b.SetBarStyle(b.GetBarStyle() | CBRS_SIZE_DYNAMIC);
        b.EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(&b, AFX_IDW_DOCKBAR_BOTTOM, where);
        frame->ShowControlBar(&b, TRUE, FALSE);
    }
    CRect Window(CWnd& w)
    {
        CRect r;
        w.GetWindowRect(&r);
        return r;
    }
    // The offset of the window's top-left from its client origin.
    CPoint WindowOrigin(CWnd& w)
    {
        CPoint origin(0, 0);
        w.ClientToScreen(&origin);
        const CRect r = Window(w);
        return CPoint(r.left - origin.x, r.top - origin.y);
    }
    // Screen points of a window point and of a client point of `w`.
    CPoint AtWindow(CWnd& w, int x, int y) { return Window(w).TopLeft() + CPoint(x, y); }
    static CPoint AtClient(CWnd& w, int x, int y)
    {
        CPoint p(x, y);
        w.ClientToScreen(&p);
        return p;
    }
    // A drag with the left button from window point `from` by (dx, dy) on the
    // screen, in steps; the bar moves and grows meanwhile.
    void Drag(CBrowseDataBar& b, CPoint from, int dx, int dy) { DragFrom(b, AtWindow(b, from.x, from.y), dx, dy); }
    void DragFrom(CBrowseDataBar& b, CPoint start, int dx, int dy)
    {
        const auto at = [&](UINT message, int step, UINT keys) {
            CPoint client(start.x + dx * step / 4, start.y + dy * step / 4);
            b.ScreenToClient(&client);
            AfxTestMouse(b.m_hWnd, message, client.x, client.y, keys);
            AfxTestProcessEvents();
        };
        at(WM_LBUTTONDOWN, 0, MK_LBUTTON);
        for (int step = 1; step <= 4; ++step)
            at(WM_MOUSEMOVE, step, MK_LBUTTON);
        at(WM_LBUTTONUP, 4, 0);
    }

    // A double click in the bar's client area where no child lies (between QBE and the condition).
    static void DoubleClickBeside(CBrowseDataBar& b)
    {
        AfxTestMouse(b.m_hWnd, WM_LBUTTONDOWN, 72, 2, MK_LBUTTON);
        AfxTestMouse(b.m_hWnd, WM_LBUTTONUP, 72, 2);
        AfxTestMouse(b.m_hWnd, WM_LBUTTONDBLCLK, 72, 2, MK_LBUTTON);
        AfxTestMouse(b.m_hWnd, WM_LBUTTONUP, 72, 2);
        AfxTestProcessEvents();
    }

    CFrameWnd* frame = nullptr;
    CBrowseDataBar bar;
    CBrowseDataBar other;
};

TEST_F(SizingTest, DockedAtTheBottomItsTopEdgeSizesIt)
{
    CRect client;
    frame->GetClientRect(&client);
    const CRect window = Window(bar);
    EXPECT_EQ(window.Width(), client.Width());
    EXPECT_EQ(window.Height(), 200);
    EXPECT_EQ(bar.GetSizingEdges(), (DWORD)CBrowseDataBar::kEdgeTop);
    // The client area inside the insets, the docked margins and the edge.
    CRect inside;
    bar.GetClientRect(&inside);
    EXPECT_EQ(inside.Width(), window.Width() - 3 - 3 - 2 - 2);
    EXPECT_EQ(inside.Height(), window.Height() - 5 - 3 - 2 - CBrowseDataBar::kEdgeWidth);
    EXPECT_EQ(bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + 100, window.top + 2)), HTTOP);
    EXPECT_EQ(bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + 100, window.top + 30)), HTCLIENT);

    // Up by 60: 60 pixels deeper.
    Drag(bar, CPoint(100, 2), 0, -60);
    EXPECT_EQ(bar.GetHorzSize().cy, 260);
    EXPECT_EQ(Window(bar).Height(), 260);
    EXPECT_EQ(Window(bar).bottom, window.bottom);
    // Down far: the minimum.
    Drag(bar, CPoint(100, 2), 0, 400);
    EXPECT_EQ(bar.GetHorzSize().cy, CBrowseDataBar::kMinHorz.cy);
    // Up far: no more than the frame's free height less 2 pixels.
    const int before = bar.GetHorzSize().cy;
    CRect free;
    frame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CFrameWnd::reposQuery, &free);
    Drag(bar, CPoint(100, 2), 0, -2000);
    EXPECT_EQ(bar.GetHorzSize().cy, before + free.Height() - 2);
}

// Without full-window dragging a halftone bar follows the mouse and the size
// changes once, on release.
TEST_F(SizingTest, WithoutFullWindowDragTheSizeChangesOnRelease)
{
    ::SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
    CBrowseDataBar tracked;
    Dock(tracked);
    ::SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
    frame->RecalcLayout();
    AfxTestProcessEvents();
    const int before = tracked.GetHorzSize().cy;
    const CPoint start = AtWindow(tracked, 100, 2);
    CPoint client = start;
    tracked.ScreenToClient(&client);
    AfxTestMouse(tracked.m_hWnd, WM_LBUTTONDOWN, client.x, client.y, MK_LBUTTON);
    AfxTestMouse(tracked.m_hWnd, WM_MOUSEMOVE, client.x, client.y - 40, MK_LBUTTON);
    AfxTestProcessEvents();
    EXPECT_EQ(tracked.GetHorzSize().cy, before);   // only the halftone bar moved
    AfxTestMouse(tracked.m_hWnd, WM_LBUTTONUP, client.x, client.y - 40);
    AfxTestProcessEvents();
    EXPECT_EQ(tracked.GetHorzSize().cy, before + 40);
    tracked.DestroyWindow();
}

TEST_F(SizingTest, TheEdgeIsDrawnRaised)
{
    bar.SendMessage(WM_NCPAINT, 1, 0);
    AfxTestProcessEvents();
    // The edge's outer line is light, its inner shadow dark.
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    bool lit = false, shaded = false;
    CWindowDC dc(&bar);
    for (int y = 0; y < CBrowseDataBar::kEdgeWidth; ++y) {
        const COLORREF c = dc.GetPixel(100, y);
        lit = lit || c == light;
        shaded = shaded || (c != light && c != face);
    }
    EXPECT_TRUE(lit);
    EXPECT_TRUE(shaded);
}

TEST_F(SizingTest, TwoBarsShareARowAndTheEdgeBetweenThemMovesLength)
{
    CDockBar* dock = dynamic_cast<CDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM));
    ASSERT_NE(dock, nullptr);
    // Into the same row, to the right of the first bar.
    const CRect first = Window(bar);
    const CRect where(first.left + 500, first.top + 50, first.left + 600, first.top + 100);
    Dock(other, &where);
    frame->RecalcLayout();
    AfxTestProcessEvents();
    ASSERT_EQ(dock->GetRowOf(&other), dock->GetRowOf(&bar));
    EXPECT_EQ(bar.GetSizingEdges(), (DWORD)(CBrowseDataBar::kEdgeTop | CBrowseDataBar::kEdgeRight));
    EXPECT_EQ(other.GetSizingEdges(), (DWORD)(CBrowseDataBar::kEdgeTop | CBrowseDataBar::kEdgeLeft));
    CRect client;
    frame->GetClientRect(&client);
    const int row = client.Width();
    // The first had the whole row; what the second needs is taken from both, a
    // pixel each in turn. Neighbours overlap by two pixels.
    const int overlap = CBrowseDataBar::kRowOverlap;
    EXPECT_EQ(bar.GetHorzSize().cx + other.GetHorzSize().cx, row + overlap);
    // It came at 200 pixels; the 198 that the row lacks came half from each.
    EXPECT_EQ(other.GetHorzSize().cx, 200 - (200 - overlap) / 2);
    EXPECT_EQ(Window(other).left, Window(bar).right - overlap);
    EXPECT_EQ(Window(other).right, Window(bar).left + row);

    // The edge between them, 40 pixels to the right: the first grows, the second gives.
    const int a = bar.GetHorzSize().cx, b = other.GetHorzSize().cx;
    Drag(bar, CPoint(Window(bar).Width() - 2, 50), 40, 0);
    EXPECT_EQ(bar.GetHorzSize().cx, a + 40);
    EXPECT_EQ(other.GetHorzSize().cx, b - 40);
    // Far to the right: the second stops at its minimum length.
    Drag(bar, CPoint(Window(bar).Width() - 2, 50), 2000, 0);
    EXPECT_EQ(other.GetHorzSize().cx, CBrowseDataBar::kMinHorz.cx);
    EXPECT_EQ(bar.GetHorzSize().cx, row + overlap - CBrowseDataBar::kMinHorz.cx);
    // The top edge of one sizes both.
    Drag(other, CPoint(10, 2), 0, -30);
    EXPECT_EQ(bar.GetHorzSize().cy, 230);
    EXPECT_EQ(other.GetHorzSize().cy, 230);
}

TEST_F(SizingTest, ADoubleClickFloatsTheBarAndDocksItAgain)
{
    DoubleClickBeside(bar);
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(bar.GetSizingEdges(), (DWORD)(CBrowseDataBar::kEdgeRight | CBrowseDataBar::kEdgeBottom));
    CFrameWnd* floating = bar.GetDockingFrame();
    ASSERT_NE(floating, nullptr);
    ASSERT_NE(floating, frame);
    CString caption;
    floating->GetWindowText(caption);
    EXPECT_EQ(caption, "Browse Data");
    EXPECT_EQ(Window(bar).Width(), bar.GetFloatSize().cx);

    // Its right edge widens it and its window; its bottom edge stops at the minimum.
    const int wide = Window(bar).Width();
    Drag(bar, CPoint(wide - 2, 60), 50, 0);
    EXPECT_EQ(bar.GetFloatSize().cx, wide + 50);
    EXPECT_EQ(Window(bar).Width(), wide + 50);
    CRect inside;
    floating->GetClientRect(&inside);
    EXPECT_EQ(inside.Width(), wide + 50);
    Drag(bar, CPoint(60, Window(bar).Height() - 2), 0, -1000);
    EXPECT_EQ(bar.GetFloatSize().cy, CBrowseDataBar::kMinFloat.cy);
    EXPECT_EQ(Window(bar).Height(), CBrowseDataBar::kMinFloat.cy);

    DoubleClickBeside(bar);
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.GetSizingEdges(), (DWORD)CBrowseDataBar::kEdgeTop);
    CRect client;
    frame->GetClientRect(&client);
    CPoint bottom(0, client.bottom);
    frame->ClientToScreen(&bottom);
    EXPECT_EQ(Window(bar).bottom, bottom.y);
}

// Floating, the window's own border sizes the bar: a size the window manager
// gives the window becomes the bar's floating size, never below its minimum.
TEST_F(SizingTest, TheFloatingWindowsBorderSizesIt)
{
    DoubleClickBeside(bar);
    ASSERT_TRUE(bar.IsFloating());
    CFrameWnd* floating = bar.GetDockingFrame();
    ASSERT_NE(floating, nullptr);
    const CRect before = Window(*floating);
    const CSize size = bar.GetFloatSize();
    floating->SetWindowPos(nullptr, 0, 0, before.Width() + 80, before.Height() + 40, SWP_NOMOVE | SWP_NOZORDER);
    AfxTestProcessEvents();
    EXPECT_EQ(bar.GetFloatSize(), CSize(size.cx + 80, size.cy + 40));
    EXPECT_EQ(Window(bar).Size(), CSize(size.cx + 80, size.cy + 40));
    EXPECT_EQ(Window(*floating).Size(), CSize(before.Width() + 80, before.Height() + 40));

    // Smaller than the minimum: the bar stops there and the window wraps it.
    floating->SetWindowPos(nullptr, 0, 0, 12, 12, SWP_NOMOVE | SWP_NOZORDER);
    AfxTestProcessEvents();
    EXPECT_EQ(bar.GetFloatSize(), CBrowseDataBar::kMinFloat);
    CRect inside;
    floating->GetClientRect(&inside);
    EXPECT_EQ(inside.Size(), CBrowseDataBar::kMinFloat);
    // Docked again it has its docked size, and floats again at the size it had.
    DoubleClickBeside(bar);
    EXPECT_FALSE(bar.IsFloating());
    DoubleClickBeside(bar);
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(Window(bar).Size(), CBrowseDataBar::kMinFloat);
}

// A row whose bars no longer fit at their least lengths breaks: before the
// bar that does not fit when it lies after the Browse Data bar, after it when
// it lies before; when the Browse Data bar itself does not fit, it shrinks to
// its minimum length.
TEST_F(SizingTest, ARowThatNoLongerFitsBreaks)
{
    CDockBar* dock = dynamic_cast<CDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM));
    ASSERT_NE(dock, nullptr);
    CRect client;
    frame->GetClientRect(&client);
    const int row = client.Width();
    const auto dropBeside = [&](CControlBar& b, CControlBar& neighbour) {
        const CRect n = Window(neighbour);
        const CRect where(n.right - 10, n.top + 10, n.right + 90, n.top + 30);
        frame->DockControlBar(&b, AFX_IDW_DOCKBAR_BOTTOM, &where);
        frame->RecalcLayout();
        AfxTestProcessEvents();
    };

    // After the Browse Data bar: the wide bar goes to a row of its own.
    FixedBar wide(row - 20);
    ASSERT_TRUE(wide.Create(frame));
    wide.EnableDocking(CBRS_ALIGN_ANY);
    dropBeside(wide, bar);
    EXPECT_EQ(dock->GetRowCount(), 2);
    EXPECT_NE(dock->GetRowOf(&wide), dock->GetRowOf(&bar));
    EXPECT_EQ(bar.GetHorzSize().cx, row);
    EXPECT_EQ(Window(bar).Width(), row);

    // The Browse Data bar after the wide bar, which leaves it less than its
    // minimum: it shrinks to its minimum and stays in that row.
    dropBeside(bar, wide);
    ASSERT_EQ(dock->GetRowOf(&bar), dock->GetRowOf(&wide));
    EXPECT_EQ(bar.GetHorzSize().cx, CBrowseDataBar::kMinHorz.cx);

    // Two bars before it of which the second does not fit: the row breaks
    // after that one and the Browse Data bar takes a row of its own.
    FixedBar half(row / 2);
    ASSERT_TRUE(half.Create(frame));
    half.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&half, AFX_IDW_DOCKBAR_BOTTOM);
    frame->RecalcLayout();
    AfxTestProcessEvents();
    dropBeside(wide, half);
    ASSERT_EQ(dock->GetRowOf(&wide), dock->GetRowOf(&half));
    dropBeside(bar, wide);
    EXPECT_EQ(dock->GetRowOf(&wide), dock->GetRowOf(&half));
    EXPECT_NE(dock->GetRowOf(&bar), dock->GetRowOf(&wide));
    EXPECT_EQ(dock->GetRow(dock->GetRowOf(&bar)).size(), 1u);
    EXPECT_EQ(bar.GetHorzSize().cx, row);
    wide.DestroyWindow();
    half.DestroyWindow();
}

// Dragged by its own client area: dropped amid the frame it floats there,
// dropped by the frame's top side it docks at the top.
TEST_F(SizingTest, DraggedByItsClientAreaItFloatsOrDocksBySide)
{
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    const CPoint middle = client.CenterPoint();
    CPoint grip = AtClient(bar, 72, 2);   // beside QBE, on no child
    DragFrom(bar, grip, middle.x - grip.x, middle.y - grip.y);
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(Window(bar).Width(), bar.GetFloatSize().cx);
    // Held where it was grabbed: the window moved as far as the mouse.
    grip = AtClient(bar, 72, 2);
    EXPECT_LE(std::abs(grip.x - middle.x), 8);
    EXPECT_LE(std::abs(grip.y - middle.y), 30);

    DragFrom(bar, grip, 0, client.top + 5 - grip.y);
    ASSERT_FALSE(bar.IsFloating());
    EXPECT_NE(bar.GetBarStyle() & CBRS_ALIGN_TOP, 0u);
    EXPECT_EQ(bar.GetSizingEdges(), (DWORD)CBrowseDataBar::kEdgeBottom);
    EXPECT_EQ(Window(bar).top, client.top);
    EXPECT_EQ(Window(bar).Width(), client.Width());

    // A press and release without moving leaves it where it is.
    DragFrom(bar, AtClient(bar, 72, 2), 0, 0);
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_NE(bar.GetBarStyle() & CBRS_ALIGN_TOP, 0u);
}

} // namespace
