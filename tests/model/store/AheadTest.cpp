// Statements sent ahead, one at a time per connection: once the server
// answered one, the next goes out, whether the first one's taker let it go
// or still waits to take its answer, which stays for it.
#include "tests/model/store/PgSocketSettings.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "model/store/PgConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {
std::unique_ptr<CPgConnection> Connect()
{
    return CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr);
}

// Sends `sql` ahead once the one before it is answered; 0 if it never went.
unsigned SendOnceFree(CPgConnection& c, const char* sql)
{
    for (int i = 0; i < 1000; ++i) {
        if (const unsigned ticket = c.SendAhead(sql, {}))
            return ticket;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}
}

TEST(Ahead, TheNextStatementGoesOnceTheOneBeforeIsAnswered)
{
    auto c = Connect();
    for (bool forgotten : {true, false}) {
        SCOPED_TRACE(forgotten ? "the first let go" : "the first kept for its taker");
        const unsigned first = c->SendAhead("SELECT 41", {});
        ASSERT_NE(first, 0u);
        if (forgotten)
            c->ForgetAhead(first);
        // Nothing else reads the connection meanwhile: no statement, no look of the map's timer.
        const unsigned next = SendOnceFree(*c, "SELECT 42");
        ASSERT_NE(next, 0u) << "a statement answered long ago held the connection";
        CPgResult result;
        if (!forgotten) {
            ASSERT_EQ(c->TakeAhead(first, result), CPgConnection::AheadState::Arrived);
            EXPECT_EQ(result.Int64(0, 0), 41);
        }
        CPgConnection::AheadState state = CPgConnection::AheadState::Waiting;
        for (int i = 0; i < 1000 && state == CPgConnection::AheadState::Waiting; ++i) {
            state = c->TakeAhead(next, result);
            if (state == CPgConnection::AheadState::Waiting)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(state, CPgConnection::AheadState::Arrived);
        EXPECT_EQ(result.Int64(0, 0), 42);
    }
}
