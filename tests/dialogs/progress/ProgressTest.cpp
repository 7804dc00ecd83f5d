// The progress window and the tiled progress indicator: captions and
// percentages (a range of zero width among them), the modal chain, Escape, the
// remembered position, the status text and the bar as the user sees it.
#include <gtest/gtest.h>

#include "dialogs/controls/ProgressStatusText.h"
#include "dialogs/controls/ProgressWindow.h"
#include "dialogs/controls/StatusBarProgress.h"
#include "platform/base/Profile.h"
#include "platform/controls/CStatic.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"
#include "platform/wnd/WndTestInput.h"

namespace {

// Returns a window's current text.
CString Caption(CWnd& w)
{
    CString text;
    w.GetWindowText(text);
    return text;
}

class ProgressWindow : public ::testing::Test {
protected:
    // Clears the stored window position, so an earlier test's X and Y cannot move the windows
    // here.
    void SetUp() override { AfxWriteProfileString("Settings", nullptr, nullptr); }
};

TEST_F(ProgressWindow, CaptionCarriesThePercentFromTheFirstStep)
{
    CProgressWindow progress(nullptr, "Progress", TRUE);
    ASSERT_TRUE(progress.m_hWnd);
    progress.SetRange(0, 200, 1);
    progress.SetPos(0);
    EXPECT_STREQ(Caption(progress), "Progress [0%]");
    progress.SetPos(1); // 0.5 % rounds half up
    EXPECT_STREQ(Caption(progress), "Progress [1%]");
    // From position 1, 199 steps of 1 reach 200, the top of the range.
    for (int i = 0; i < 199; ++i)
        progress.StepIt();
    EXPECT_STREQ(Caption(progress), "Progress [100%]");
    EXPECT_EQ(progress.GetPos(), 200);
}

TEST_F(ProgressWindow, ARangeOfZeroWidthShowsNoProgress)
{
    CProgressWindow progress(nullptr, "Progress...", FALSE);
    // Lower equals upper, so there is no width to divide by. The caption stays at 0% even after a
    // step.
    progress.SetRange(5, 5, 1);
    progress.StepIt();
    EXPECT_STREQ(Caption(progress), "Progress... [0%]");
    // The text is formatted printf-style into the label control, and the caption keeps its
    // percent.
    progress.SetText("Loading %s...", "data");
    EXPECT_STREQ(Caption(*progress.GetDlgItem(CProgressWindow::ID_LABEL)), "Loading data...");
}

TEST_F(ProgressWindow, ModalDisablesTheOwnerUntilDestroyedAndEscapeCancels)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                               nullptr, nullptr));
    {
        CProgressWindow progress(&owner, "Progress", TRUE);
        // Beginning the modal state disables the owner and leaves the progress window enabled.
        ASSERT_TRUE(progress.BeginModal());
        EXPECT_TRUE(progress.IsModal());
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_TRUE(progress.IsWindowEnabled());
        progress.SetRange(0, 10, 1);
        progress.StepIt();
        EXPECT_TRUE(progress.IsWindowVisible());

        // 27 is Escape, posted as a character so the pump below delivers it.
        progress.PostMessage(WM_CHAR, 27, 0);
        progress.PumpMessages(TRUE);
        EXPECT_TRUE(progress.IsCancelled());
        EXPECT_FALSE(progress.m_hWnd && progress.IsWindowVisible());
        EXPECT_FALSE(owner.IsWindowEnabled()); // until the window is destroyed
        progress.PumpMessages(TRUE);           // stops at once once cancelled
    }
    // Leaving the scope destroys the window, which is what enables the owner again.
    EXPECT_TRUE(owner.IsWindowEnabled());
    // The window it held has the keyboard again.
    EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);

    // A click on Cancel cancels as Escape does.
    {
        CProgressWindow progress(&owner, "Progress", TRUE);
        ASSERT_TRUE(progress.BeginModal());
        progress.SetRange(0, 10, 1);
        progress.StepIt();
        CWnd* cancel = progress.GetDlgItem(CProgressWindow::ID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        CRect r;
        cancel->GetClientRect(&r);
        // A press and release at the centre of the button, in its client coordinates, as a real
        // click would send them.
        AfxTestMouse(cancel->m_hWnd, WM_LBUTTONDOWN, r.CenterPoint().x, r.CenterPoint().y, MK_LBUTTON);
        AfxTestMouse(cancel->m_hWnd, WM_LBUTTONUP, r.CenterPoint().x, r.CenterPoint().y, 0);
        progress.PumpMessages(TRUE);
        EXPECT_TRUE(progress.IsCancelled());
    }
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
    owner.DestroyWindow();
}

TEST_F(ProgressWindow, PositionIsRememberedAndOffScreenCentres)
{
    CRect first;
    {
        // The window's top-left corner is read from X and Y at construction.
        AfxWriteProfileInt("Settings", "X", 40);
        AfxWriteProfileInt("Settings", "Y", 30);
        CProgressWindow progress(nullptr, "Progress", TRUE);
        progress.GetWindowRect(&first);
        EXPECT_EQ(first.TopLeft(), CPoint(40, 30));
        // The moved position is written back to X and Y when the window is destroyed at the end of
        // this scope.
        progress.MoveWindow(55, 66, first.Width(), first.Height());
    }
    EXPECT_EQ((int)AfxGetProfileInt("Settings", "X", -1), 55);
    EXPECT_EQ((int)AfxGetProfileInt("Settings", "Y", -1), 66);

    // An X beyond the screen's width makes the window centre itself. The check allows 2 px for
    // rounding.
    AfxWriteProfileInt("Settings", "X", GetSystemMetrics(SM_CXSCREEN) + 5);
    CProgressWindow progress(nullptr, "Progress", TRUE);
    CRect r;
    progress.GetWindowRect(&r);
    EXPECT_NEAR(r.CenterPoint().x, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
}

// Six pixels a character, so widths are easy to follow.
int Width6(const CString& s) { return 6 * s.GetLength(); }

// Builds a SYSTEMTIME for the given moment.
SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME st{};
    st.wYear = (WORD)year;
    st.wMonth = (WORD)month;
    st.wDay = (WORD)day;
    st.wHour = (WORD)hour;
    st.wMinute = (WORD)minute;
    st.wSecond = (WORD)second;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    // The round trip through FILETIME sets wDayOfWeek, which the time line prints for a start on
    // another day.
    FileTimeToSystemTime(&ft, &st); // fills the weekday
    return st;
}

TEST(ProgressStatusText, PercentFollowsALabelCutToFit)
{
    ProgressTextState s;
    s.position = 45;
    // With 1 the percent follows in parentheses; with -1 it follows after a blank.
    EXPECT_STREQ(ProgressStatusText("Reading", 1, s, 200, Width6), "Reading (45%)");
    EXPECT_STREQ(ProgressStatusText("Reading", -1, s, 200, Width6), "Reading 45%");
    // 108 px (less two blanks of margin) beside " (45%)" and half of "...": ten characters stay.
    EXPECT_STREQ(ProgressStatusText("Reading records", 1, s, 120, Width6), "Reading re... (45%)");
    // An empty label gives a single blank, not empty text.
    EXPECT_STREQ(ProgressStatusText("", 0, s, 120, Width6), " ");

    s.lower = s.upper = 10; // no width: no division, no progress
    s.position = 10;
    EXPECT_STREQ(ProgressStatusText("x", 1, s, 200, Width6), "x (0%)");
}

TEST(ProgressStatusText, LabelsTooShortToCutStayWhole)
{
    CString label = "ab";
    // "ab" takes 12 px against 6 of room, yet is too short to cut. It stays whole, and the call
    // answers -2.
    EXPECT_EQ(FitProgressLabel(label, 6, 0, Width6), -2);
    EXPECT_STREQ(label, "ab");
    label = "abc...";
    // With room to spare, the trailing "..." is dropped and the call answers 0.
    EXPECT_EQ(FitProgressLabel(label, 100, 0, Width6), 0);
    EXPECT_STREQ(label, "abc");
}

TEST(ProgressStatusText, TimeLineShowsElapsedRemainingAndFinish)
{
    ProgressTextState s;
    s.lower = 0;
    s.upper = 100;
    s.start = 0;
    s.position = 50;
    s.startTime = At(2026, 5, 4, 10, 0, 0);
    s.now = At(2026, 5, 5, 12, 3, 4); // 1 day, 2:03:04 later
    const CString line = ProgressTimeLine(s, 2);
    // The start lies on another day: its date and weekday (Monday is 2) come first.
    EXPECT_STREQ(line, " (2026/05/04/02 10:00:00 - 1:02:03:04 - 50% / 50% - 1:02:03:04 - 2026/05/06/04 14:06:08)");

    s.position = 0; // nothing done yet: nothing remains to be estimated, the finish is now
    s.startTime = At(2026, 5, 5, 12, 0, 0);
    // The start lies on the same day, so no date is shown, and 3 minutes 4 seconds elapsed read as
    // 00:03:04.
    EXPECT_STREQ(ProgressTimeLine(s, -2), " 12:00:00 - 00:03:04 - 0% / 100% - 00:00:00 - 12:03:04");
}

class TiledProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 200 by 22 px target is wider than it is tall, so a bar on it runs across. The status
        // control holds "Ready" so tests can see it taken over and restored.
        ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                      200, nullptr, nullptr));
        ASSERT_TRUE(m_target.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 32), &m_parent, 1));
        ASSERT_TRUE(m_status.Create("Ready", WS_CHILD | WS_VISIBLE, CRect(10, 100, 390, 120), &m_parent, 2));
    }

    COLORREF PixelAt(CWnd& w, int x, int y)
    {
        // Flushes the pending paint before the pixel is read, so the check sees what the user
        // would see.
        w.UpdateWindow();
        AfxTestProcessEvents();
        CClientDC dc(&w);
        return dc.GetPixel(x, y);
    }

    CWnd m_parent;
    CStatic m_target;
    CStatic m_status;
};

TEST_F(TiledProgress, FullBarEndsInTheMarkerTile)
{
    CStatusBarProgress bar(&m_target, 10);
    ASSERT_TRUE(bar.m_hWnd);
    EXPECT_FALSE(bar.IsVertical());
    // 25 lies above the range of 10, so the position is clamped to 10.
    EXPECT_EQ(bar.SetPos(25, TRUE), 0); // clamped to the range
    EXPECT_EQ(bar.GetPos(FALSE), 10);
    // The second form answers a scaled position, 25600 at the top of this range.
    EXPECT_EQ(bar.GetPos(TRUE), 25600);
    EXPECT_EQ(bar.GetUpperMarker(), bar.GetBarEnd());
    const CSize tile = bar.GetTileSize();
    const int mid = tile.cy / 2;
    // Half a tile past the bar's end, in the middle row, lies inside the marker tile.
    EXPECT_EQ(PixelAt(bar, bar.GetBarEnd() + tile.cx / 2, mid), CStatusBarProgress::BuiltInTileColor(5));
    // Five tiles in plus 2 px falls inside the sixth tile, well short of the end.
    EXPECT_EQ(PixelAt(bar, tile.cx * 5 + 2, mid), CStatusBarProgress::BuiltInTileColor(4)); // filled

    bar.SetPos(0, TRUE);
    EXPECT_EQ(PixelAt(bar, tile.cx * 5 + 2, mid), CStatusBarProgress::BuiltInTileColor(7)); // empty again
}

TEST_F(TiledProgress, StepsDrawnOneByOneEndLikeTheWholeBar)
{
    CStatusBarProgress bar(&m_target, 10);
    const CSize tile = bar.GetTileSize();
    // The first paint draws the whole bar. The steps after it repaint only what changed, and the
    // end state must match a whole paint.
    PixelAt(bar, 0, 0); // the first, whole paint
    for (int i = 0; i < 10; ++i) {
        bar.StepIt(TRUE);
        PixelAt(bar, 0, 0); // each step paints only what changed
    }
    const int mid = tile.cy / 2;
    EXPECT_EQ(PixelAt(bar, bar.GetBarEnd() + tile.cx / 2, mid), CStatusBarProgress::BuiltInTileColor(5));
    // Filled all along; the middle tile of each step stays where it was drawn.
    for (int x = tile.cx * 2; x < bar.GetBarEnd() - tile.cx * 2; x += tile.cx) {
        const COLORREF c = PixelAt(bar, x + 2, mid);
        EXPECT_TRUE(c == CStatusBarProgress::BuiltInTileColor(4) || c == CStatusBarProgress::BuiltInTileColor(3)) << x;
    }
    bar.SetPos(0, TRUE); // and back: empty behind the marker
    for (int x = tile.cx * 3; x < bar.GetBarEnd() - tile.cx; x += tile.cx)
        EXPECT_EQ(PixelAt(bar, x + 2, mid), CStatusBarProgress::BuiltInTileColor(7)) << x;
}

TEST_F(TiledProgress, StartHoldsThePositionAndAZeroRangeIsHarmless)
{
    CStatusBarProgress bar(&m_target, 100);
    bar.SetPos(40, FALSE);
    // Rescaling maps position 40 of 100 to 4 of 10.
    bar.SetRange(0, 10, 1, TRUE, TRUE); // rescaled: position 4
    EXPECT_EQ(bar.GetPos(FALSE), 4);
    bar.SetRange(7, 7, 1, FALSE, TRUE);
    // The step answers 4, the position before the zero-width range. The position then sits at 7,
    // the lower bound, with a scaled value of 0.
    EXPECT_EQ(bar.StepIt(TRUE), 4);
    EXPECT_EQ(bar.GetPos(FALSE), 7);
    EXPECT_EQ(bar.GetPos(TRUE), 0);
    // Widening the range again after no width must not divide by zero or leave a negative
    // position.
    bar.SetRange(0, 10, 1, TRUE, TRUE); // from a range of no width
    bar.Show();
    EXPECT_GE(bar.GetPos(FALSE), 0);
}

TEST_F(TiledProgress, StatusTextTakesTheTextWindowAndGivesItBack)
{
    {
        // While the bar lives, its text replaces the status window's. One of four steps reads as
        // "Counting 25%".
        CStatusBarProgress bar(&m_target, 4, nullptr, FALSE, &m_status, "Counting", -1);
        bar.SetPos(1, TRUE);
        EXPECT_STREQ(Caption(m_status), "Counting 25%");
    }
    // Destroying the bar puts "Ready" back.
    EXPECT_STREQ(Caption(m_status), "Ready");
}

TEST_F(TiledProgress, ATallTargetRunsDownwards)
{
    CStatic tall;
    // At 22 by 180 px, the target is taller than it is wide, so the bar runs downwards.
    ASSERT_TRUE(tall.Create("", WS_CHILD | WS_VISIBLE, CRect(250, 10, 272, 190), &m_parent, 3));
    CStatusBarProgress bar(&tall, 2);
    EXPECT_TRUE(bar.IsVertical());
    bar.SetPos(2, TRUE);
    const CSize tile = bar.GetTileSize();
    // The marker tile now lies half a tile below the bar's end, in the middle column.
    EXPECT_EQ(PixelAt(bar, tile.cx / 2, bar.GetBarEnd() + tile.cy / 2), CStatusBarProgress::BuiltInTileColor(5));
}

} // namespace
