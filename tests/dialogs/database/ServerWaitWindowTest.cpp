// The progress window of a wait for a database server when it is to show
// only for a wait worth a Cancel: nothing while the wait is shorter, then the
// window with the last text it was given, whose Cancel ends the wait.
#include "dialogs/database/ServerWaitWindow.h"

#include "platform/base/Clock.h"
#include "tests/dialogs/database/ProgressWatch.h"

#include <gtest/gtest.h>

namespace {
struct ClockScale {
    explicit ClockScale(double scale) { AfxSetTestClockScale(scale); }
    ~ClockScale() { AfxSetTestClockScale(1.0); }
};
}

TEST(ServerWaitWindow, ADelayedWindowShowsOnlyOnceTheWaitLastedItsDelay)
{
    ProgressWatch watch("Saving public.b", ProgressWatch::Cancel);
    CServerWaitWindow wait(nullptr, "Saving", 400);
    {
        // The clock all but stands: no wait lasts the delay.
        ClockScale standing(1e6);
        wait.Begin("Saving public.a ...", 0);
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(wait.Continue(-1));
        wait.Begin("Saving public.b ...", 0);
        EXPECT_TRUE(wait.Continue(-1));
        EXPECT_TRUE(watch.Shown("").empty());
    }
    ClockScale fast(0.001);
    Sleep(400);
    // Up with the latest text, which the watch cancels.
    EXPECT_FALSE(wait.Continue(-1));
    EXPECT_EQ(watch.Shown("Saving public.b").size(), 1u);
    EXPECT_TRUE(watch.Shown("Saving public.a").empty());
    EXPECT_TRUE(watch.AnyOpen());
    wait.Close();
    EXPECT_FALSE(watch.AnyOpen());
}

TEST(ServerWaitWindow, AWindowWithoutDelayShowsAtItsFirstWait)
{
    ProgressWatch watch;
    ClockScale standing(1e6);
    CServerWaitWindow wait(nullptr, "Opening");
    wait.Begin("Reading public.a ...", 0);
    EXPECT_EQ(watch.Shown("Reading public.a").size(), 1u);
    EXPECT_TRUE(wait.Continue(-1));
}
