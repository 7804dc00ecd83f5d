// The platform clock: scaled and real waits, file and system times, local
// calendar fields.
#include "platform/base/Afx.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {
// Real milliseconds elapsed on the steady clock since `since`, kept fractional.
double RealMs(const std::chrono::steady_clock::time_point& since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Restores the scale to 1.0 on leaving, so later tests wait in full even if an assertion ends this
// one early.
struct ScaleGuard {
    explicit ScaleGuard(double scale) { AfxSetTestClockScale(scale); }
    ~ScaleGuard() { AfxSetTestClockScale(1.0); }
};
}

TEST(Clock, ScaledWaitsKeepTheTickCountInStep)
{
    // The count neither jumps nor runs back when the scale changes: it moves
    // at most as fast as the faster clock while the change is made.
    const auto change = std::chrono::steady_clock::now();
    const DWORD before = GetTickCount();
    ScaleGuard guard(0.01);
    const DWORD after = GetTickCount();
    // At scale 0.01 the tick count runs 100 times as fast as real time, so the step across the
    // change is bounded by the real milliseconds × 100, plus 2 ms slack.
    EXPECT_LE(after - before, (DWORD)(RealMs(change) * 100 + 2));
    EXPECT_EQ(AfxScaledWait(2000), 20u);   // a hundredth of the wait at full scale
    const auto start = std::chrono::steady_clock::now();
    const DWORD t0 = GetTickCount();
    // At this scale the sleep takes about 20 ms of real time, while the tick count still advances
    // about 2000.
    Sleep(2000);
    const DWORD waited = GetTickCount() - t0;
    const double real = RealMs(start);
    EXPECT_GE(real, 20.0);
    EXPECT_GE(waited, 1990u);
    EXPECT_LE(waited, (DWORD)(real * 100 + 10));
    AfxSetTestClockScale(0);   // refused: the scale stays
    // 1000 × 0.01 = 10 shows the scale is still a hundredth.
    EXPECT_EQ(AfxScaledWait(1000), 10u);
}

TEST(Clock, RealScaleWaitsInFull)
{
    const auto start = std::chrono::steady_clock::now();
    const DWORD t0 = GetTickCount();
    Sleep(30);
    EXPECT_GE(RealMs(start), 30.0);
    // 29 rather than 30 leaves a millisecond for the tick count's rounding.
    EXPECT_GE(GetTickCount() - t0, 29u);
}

TEST(Clock, FileTimesAndSystemTimes)
{
    struct Case {
        SYSTEMTIME st;
        ULONGLONG ticks;
    };
    // FILETIME counts 100 ns intervals since 1601-01-01, so 1601 gives 0. Fields run year, month,
    // day of week, day, hour, minute, second, milliseconds.
    const Case cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0ULL},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
        {{2000, 2, 2, 29, 23, 59, 59, 999}, 125963423999990000ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.st.wYear);
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        // Joins the high and low 32-bit halves into one 64-bit count.
        EXPECT_EQ(((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime, c.ticks);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wDayOfWeek, c.st.wDayOfWeek);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    }
    FILETIME ft;
    // 2001 is no leap year, so 29 February must be refused.
    const SYSTEMTIME feb29{2001, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToFileTime(&feb29, &ft));
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_TRUE(SystemTimeToFileTime(&now, &ft));
}

TEST(Clock, CalendarTimeFieldsAreLocal)
{
    const CTime t(2005, 8, 24, 12, 34, 56);
    EXPECT_EQ(t.GetYear(), 2005);
    EXPECT_EQ(t.GetMonth(), 8);
    EXPECT_EQ(t.GetDay(), 24);
    EXPECT_EQ(t.GetDayOfWeek(), 4);   // a Wednesday
    EXPECT_STREQ(t.Format("%H:%M:%S"), "12:34:56");
    // 25th 14:37:00 minus 24th 12:34:56 gives 1 day, 2 h, 2 min, 4 s.
    const CTimeSpan span = CTime(2005, 8, 25, 14, 37, 0) - t;
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 2);
    EXPECT_EQ(span.GetSeconds(), 4);
    // Time 0 formatted as GMT is the Unix epoch's date, whatever the local zone.
    EXPECT_STREQ(CTime(0).FormatGmt("%Y-%m-%d"), "1970-01-01");
}
