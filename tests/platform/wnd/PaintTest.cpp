// Retained surfaces, the update region and WM_PAINT.
#include "WndTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr COLORREF kBackground = RGB(0, 128, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 200, 0);

class PaintTest : public ::testing::Test {
protected:
    // The default window is a visible 100 by 80 popup at (20, 20), erased with a brush of
    // kBackground. Its first paint runs here and the log is cleared afterwards, so each test sees
    // only its own calls.
    void Open(UINT classStyle = CS_DBLCLKS, DWORD style = WS_POPUP | WS_VISIBLE, int cx = 100, int cy = 80)
    {
        ASSERT_TRUE(brush.CreateSolidBrush(kBackground));
        ASSERT_TRUE(wnd.CreatePopup(20, 20, cx, cy, classStyle, (HBRUSH)brush.GetSafeHandle(), style));
        AfxTestProcessEvents();
        log.Clear();
    }
    void TearDown() override
    {
        if (wnd.GetSafeHwnd())
            wnd.DestroyWindow();
    }
    void Fill(int x, int y, int cx, int cy, COLORREF c)
    {
        // A client DC outside WM_PAINT writes the window's surface directly.
        CClientDC dc(&wnd);
        dc.FillSolidRect(x, y, cx, cy, c);
    }

    CallLog log;
    RecordingWnd wnd{log, "W"};
    CBrush brush;
};

TEST_F(PaintTest, NewWindowIsErasedWithTheClassBrushAndPainted)
{
    Open(CS_DBLCLKS, WS_POPUP); // hidden: nothing is painted yet
    EXPECT_EQ(log.Count("W:Paint"), 0);
    wnd.ShowWindow(SW_SHOW);
    AfxTestProcessEvents();
    EXPECT_EQ(log.With("W:EraseBkgnd").size(), 1u);
    // erase=0 records that the erase was already answered; compare the refused erase below.
    EXPECT_EQ(log.With("W:Paint"), (std::vector<std::string>{"W:Paint 0,0,100,80 erase=0"}));
    EXPECT_EQ(wnd.GetSurfacePixel(50, 40), kBackground);
    // x = 100 is one past the 100-pixel-wide client area.
    EXPECT_EQ(wnd.GetSurfacePixel(100, 40), CLR_INVALID);
}

TEST_F(PaintTest, InvalidationsCoalesceIntoOnePaint)
{
    Open();
    CRect a(0, 0, 10, 10), b(50, 40, 60, 70), c(5, 5, 20, 20);
    wnd.InvalidateRect(&a, FALSE);
    wnd.InvalidateRect(&b, TRUE);
    wnd.InvalidateRect(&c, FALSE);
    EXPECT_TRUE(log.lines.empty()); // painting waits for the event loop
    CRect update;
    EXPECT_TRUE(wnd.GetUpdateRect(&update));
    // The bounding box of (0,0,10,10), (50,40,60,70) and (5,5,20,20) is (0,0,60,70). One erase
    // request is enough for the single EraseBkgnd.
    EXPECT_EQ(update, CRect(0, 0, 60, 70));
    AfxTestProcessEvents();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"W:EraseBkgnd", "W:Paint 0,0,60,70 erase=0"}));
    EXPECT_FALSE(wnd.GetUpdateRect(&update));

    log.Clear();
    wnd.Invalidate(FALSE);
    // Validating the whole window cancels the pending invalidation, so no paint follows.
    wnd.ValidateRect(nullptr);
    AfxTestProcessEvents();
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PaintTest, EraseThatIsRefusedIsLeftToThePaint)
{
    Open();
    // Once the erase handler returns FALSE, the paint is told to erase: erase=1.
    wnd.m_eraseResult = FALSE;
    wnd.Invalidate(TRUE);
    AfxTestProcessEvents();
    EXPECT_EQ(log.With("W:Paint"), (std::vector<std::string>{"W:Paint 0,0,100,80 erase=1"}));
}

TEST_F(PaintTest, DrawingOutsidePaintStaysOnTheSurface)
{
    Open();
    Fill(10, 10, 5, 5, kRed);
    EXPECT_EQ(wnd.GetSurfacePixel(12, 12), kRed);
    // (9, 9) lies just outside the red square at 10..14.
    EXPECT_EQ(wnd.GetSurfacePixel(9, 9), kBackground);
    EXPECT_EQ(log.Count("W:Paint"), 0);
    // A paint only covers its update region, even when the handler draws everywhere.
    wnd.m_paintColor = kGreen;
    CRect corner(0, 0, 8, 8);
    wnd.InvalidateRect(&corner, FALSE);
    AfxTestProcessEvents();
    // Only the 8 by 8 corner takes the handler's green; the red square and the rest keep their
    // pixels.
    EXPECT_EQ(wnd.GetSurfacePixel(2, 2), kGreen);
    EXPECT_EQ(wnd.GetSurfacePixel(12, 12), kRed);
    EXPECT_EQ(wnd.GetSurfacePixel(50, 50), kBackground);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnce)
{
    Open();
    wnd.Invalidate(FALSE);
    // UpdateWindow paints at once. The later event loop finds nothing left to paint, so the count
    // stays 1.
    wnd.UpdateWindow();
    EXPECT_EQ(log.With("W:Paint"), (std::vector<std::string>{"W:Paint 0,0,100,80 erase=0"}));
    AfxTestProcessEvents();
    EXPECT_EQ(log.Count("W:Paint"), 1);
}

struct ResizeCase {
    // The log line expected for the paint that follows growing the window.
    UINT classStyle;
    const char* paint;
};

class ResizeTest : public PaintTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeTest, GrowingKeepsTheContentAndRepaintsWhatTheClassAsksFor)
{
    Open(GetParam().classStyle);
    Fill(0, 0, 100, 80, kRed);
    // Width grows from 100 to 130. W:Size is logged at once, and the old pixel at (99, 79) keeps
    // its red.
    wnd.MoveWindow(20, 20, 130, 80);
    EXPECT_EQ(log.With("W:Size"), (std::vector<std::string>{"W:Size 0 130 80"}));
    EXPECT_EQ(wnd.GetSurfacePixel(99, 79), kRed);
    log.Clear();
    AfxTestProcessEvents();
    EXPECT_EQ(log.With("W:Paint"), (std::vector<std::string>{GetParam().paint}));
}

INSTANTIATE_TEST_SUITE_P(ClassStyles, ResizeTest,
                         ::testing::Values(ResizeCase{0, "W:Paint 100,0,130,80 erase=0"},
                                           ResizeCase{CS_HREDRAW, "W:Paint 0,0,130,80 erase=0"}));

TEST_F(PaintTest, ScrollWindowMovesPixelsAndChildrenAndInvalidatesTheUncoveredPart)
{
    Open();
    CallLog childLog;
    RecordingWnd child(childLog, "C");
    // The child, with id 3, covers (40,40)-(60,60) of the client area.
    ASSERT_TRUE(child.CreateChild(&wnd, CRect(40, 40, 60, 60), 3));
    AfxTestProcessEvents();
    log.Clear();
    Fill(0, 0, 10, 10, kRed);
    // Scrolling down by 20 moves the red at (5, 5) to (5, 25) and the child to (40,60)-(60,80).
    // The uncovered band 0..20 is the only part painted.
    wnd.ScrollWindow(0, 20);
    EXPECT_EQ(wnd.GetSurfacePixel(5, 25), kRed);
    CRect r;
    child.GetWindowRect(&r);
    wnd.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(40, 60, 60, 80));
    AfxTestProcessEvents();
    EXPECT_EQ(log.With("W:Paint"), (std::vector<std::string>{"W:Paint 0,0,100,20 erase=0"}));
}

// A repaint erases with the class brush without writing the surface at once: the screen
// gets the colour from the paint event and the surface gets it before anything uses its
// pixels. Each case ends with what the screen shows and the surface both as expected.
struct HeldEraseCase {
    const char* name;
    // Runs after the red squares are drawn; it gets the window and a DC taken before any erase.
    std::function<void(RecordingWnd&, CDC& kept)> steps;
    // Client points and the colour that both the screen and the surface must show there.
    std::vector<std::pair<CPoint, COLORREF>> expected;
};

class HeldEraseTest : public PaintTest, public ::testing::WithParamInterface<HeldEraseCase> {};

void Repaint(RecordingWnd& w, const RECT* r = nullptr)
{
    // The region is invalidated with erase and painted at once; a null rect means the whole client
    // area.
    w.InvalidateRect(r, TRUE);
    w.UpdateWindow();
}

TEST_P(HeldEraseTest, ScreenAndSurfaceShowTheErase)
{
    Open();
    Fill(10, 10, 5, 5, kRed);
    Fill(60, 10, 5, 5, kRed);
    CClientDC kept(&wnd); // a DC taken before the erase, drawn with after it
    GetParam().steps(wnd, kept);
    CClientDC screen(nullptr); // what the windows show now, before their surfaces are read
    for (const auto& [p, colour] : GetParam().expected) {
        // The client area starts at (20, 20) on the screen, so 20 is added to each point.
        EXPECT_EQ(screen.GetPixel(p.x + 20, p.y + 20), colour) << "screen at " << p.x << "," << p.y;
        EXPECT_EQ(wnd.GetSurfacePixel(p.x, p.y), colour) << "surface at " << p.x << "," << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldEraseTest,
    ::testing::Values(
        HeldEraseCase{"WholeWindow", [](RecordingWnd& w, CDC&) { Repaint(w); },
                      {{{12, 12}, kBackground}, {{62, 12}, kBackground}, {{99, 79}, kBackground}}},
        HeldEraseCase{"KeptDCDrawsAfter",
                      [](RecordingWnd& w, CDC& kept) {
                          Repaint(w);
                          // The kept DC was taken before the erase, yet what it draws afterwards
                          // stays above the erased background.
                          kept.FillSolidRect(30, 30, 10, 10, kGreen);
                      },
                      {{{12, 12}, kBackground}, {{35, 35}, kGreen}, {{45, 45}, kBackground}}},
        HeldEraseCase{"PaintDrawsOverPart",
                      [](RecordingWnd& w, CDC&) {
                          w.m_paintColor = kGreen;
                          const CRect corner(0, 0, 8, 8);
                          // The handler's green covers only the corner, so the red square at
                          // 10..14 outside it stays.
                          Repaint(w, &corner);
                      },
                      {{{2, 2}, kGreen}, {{12, 12}, kRed}, {{50, 50}, kBackground}}},
        HeldEraseCase{"SecondColourOverPart",
                      [](RecordingWnd& w, CDC&) {
                          Repaint(w);
                          // Static, so the brush is created once and outlives each call while it
                          // serves as the class brush.
                          static CBrush red;
                          if (!red.GetSafeHandle())
                              red.CreateSolidBrush(kRed);
                          // The corner is erased with red. The class brush is restored afterwards,
                          // and the earlier whole-window erase keeps its own colour.
                          const LONG_PTR old = ::SetClassLongPtr(w.GetSafeHwnd(), GCLP_HBRBACKGROUND,
                                                                 (LONG_PTR)red.GetSafeHandle());
                          const CRect corner(0, 0, 8, 8);
                          Repaint(w, &corner);
                          ::SetClassLongPtr(w.GetSafeHwnd(), GCLP_HBRBACKGROUND, old);
                      },
                      {{{2, 2}, kRed}, {{12, 12}, kBackground}, {{50, 50}, kBackground}}},
        HeldEraseCase{"Resized",
                      [](RecordingWnd& w, CDC&) {
                          Repaint(w);
                          // The strip that growing to 130 adds, at (120, 40), is erased with the
                          // class brush too.
                          w.MoveWindow(20, 20, 130, 80);
                          AfxTestProcessEvents();
                      },
                      {{{12, 12}, kBackground}, {{62, 12}, kBackground}, {{120, 40}, kBackground}}},
        HeldEraseCase{"Scrolled",
                      [](RecordingWnd& w, CDC&) {
                          const CRect left(0, 0, 50, 80);
                          Repaint(w, &left);
                          // After the left half is erased, a scroll of 40 to the left moves the
                          // red at 60..64 to 20..24, and (12, 12) receives erased pixels from (52,
                          // 12).
                          w.ScrollWindow(-40, 0);
                          // Validating the uncovered strip means it is never repainted, so (62,
                          // 12) keeps the red that was there before.
                          w.ValidateRect(nullptr);
                      },
                      {{{12, 12}, kBackground}, {{22, 12}, kRed}, {{62, 12}, kRed}}}),
    [](const ::testing::TestParamInfo<HeldEraseCase>& info) { return std::string(info.param.name); });

class FramedWnd : public CWnd {
public:
    int ncPaints = 0;

protected:
    afx_msg void OnNcPaint()
    {
        ++ncPaints;
        CWnd::OnNcPaint();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FramedWnd, CWnd)
    ON_WM_NCPAINT()
END_MESSAGE_MAP()

TEST(Frames, FrameIsPaintedOnShowAndWindowDCsUseWindowCoordinates)
{
    FramedWnd w;
    // WS_BORDER gives a one-pixel frame around the 60 by 40 window.
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_BORDER, 10, 10, 60, 40, nullptr, nullptr));
    EXPECT_EQ(w.ncPaints, 0); // hidden: the frame waits
    w.ShowWindow(SW_SHOWNA);
    // Showing the window paints the frame at once, before any event processing.
    EXPECT_EQ(w.ncPaints, 1);
    {
        CWindowDC dc(&w);
        // A window DC counts from the frame's corner, so (0, 0) and (59, 39) are both on the
        // border.
        EXPECT_EQ(dc.GetPixel(0, 0), GetSysColor(COLOR_WINDOWFRAME));
        EXPECT_EQ(dc.GetPixel(59, 39), GetSysColor(COLOR_WINDOWFRAME));
        dc.SetPixel(1, 1, kRed);
    }
    // The one-pixel border puts window (1, 1) at client (0, 0).
    EXPECT_EQ(w.GetSurfacePixel(0, 0), kRed); // window (1, 1) is client (0, 0)
    w.MoveWindow(10, 10, 80, 40);
    // Resizing paints the frame again.
    EXPECT_EQ(w.ncPaints, 2);
    EXPECT_EQ(w.GetSurfacePixel(0, 0), kRed); // the client content stays
    w.DestroyWindow();
}

TEST_F(PaintTest, TheScreenDCReadsWhatTheWindowsShow)
{
    Open();
    Fill(0, 0, 10, 10, kRed);
    CClientDC screen(nullptr);
    // The client area starts at (20, 20) on the screen, so screen (25, 25) is client (5, 5),
    // inside the red square.
    EXPECT_EQ(screen.GetPixel(25, 25), kRed); // the window's client area starts at (20, 20)
    EXPECT_EQ(screen.GetPixel(50, 50), kBackground);
    EXPECT_EQ(screen.GetDeviceCaps(HORZRES), GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(PaintTest, DCOfADestroyedWindowDrawsNothing)
{
    Open();
    // Allocated on the heap so the DC outlives the window it was made for.
    CClientDC* dc = new CClientDC(&wnd);
    wnd.DestroyWindow();
    dc->FillSolidRect(0, 0, 10, 10, kRed); // must not touch freed pixels
    delete dc;
    // A destroyed window reports CLR_INVALID for its surface.
    EXPECT_EQ(wnd.GetSurfacePixel(0, 0), CLR_INVALID);
}

} // namespace
