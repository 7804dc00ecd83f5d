// The watch over a table that notifies nothing: its counters read about once
// a second, a comparison of the rows' versions when they moved and at a long
// interval in any case, and a large table's slow comparisons spaced out.
#include "model/store/PgChangeWatch.h"

#include "model/store/PgConnection.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/model/store/PgSocketSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {
constexpr DWORD kSecond = 1000;

// The watch at `start`, its counters read once a second and answered at
// once with `counts`, until a comparison is due; the time it is due then.
DWORD NextCompare(CPgChangeWatch& watch, DWORD start, const std::string& counts, DWORD limit)
{
    for (DWORD now = start; now - start <= limit; now += 250) {
        if (watch.CountsDue(now)) {
            watch.CountsAsked(now);
            watch.CountsCame(counts);
        }
        if (watch.CompareDue(now))
            return now;
    }
    return start - 1;   // never due
}
}

TEST(ChangeWatch, ACompareFollowsMovedCountersOrTheLongInterval)
{
    // Near the end of the tick count's range: its wrap changes nothing.
    for (const DWORD start : {DWORD(5000), DWORD(0xFFFFFFFF - 3 * kSecond)}) {
        CPgChangeWatch watch("1,2,3,16384", start);
        EXPECT_FALSE(watch.CountsDue(start + 999));
        EXPECT_TRUE(watch.CountsDue(start + kSecond));
        // Counters that stay: a comparison only at the long interval.
        EXPECT_EQ(NextCompare(watch, start, "1,2,3,16384", 2 * CPgChangeWatch::kCompareAtLeastEvery) - start,
                  CPgChangeWatch::kCompareAtLeastEvery);
        DWORD now = start + CPgChangeWatch::kCompareAtLeastEvery;
        watch.CompareSent(now);
        // Nothing else is asked while it runs.
        EXPECT_FALSE(watch.CountsDue(now + 5 * kSecond));
        EXPECT_FALSE(watch.CompareDue(now + 5 * kSecond));
        watch.CompareCame(now += 50);
        // A counter that moved (or a TRUNCATE's new file): a comparison at the next look.
        for (const char* moved : {"2,2,3,16384", "1,2,3,16390"}) {
            CPgChangeWatch fresh("1,2,3,16384", now);
            EXPECT_EQ(NextCompare(fresh, now, moved, 10 * kSecond) - now, kSecond) << moved;
        }
        // Counters unread at the start: the first reading asks for a comparison.
        CPgChangeWatch unread("", now);
        EXPECT_EQ(NextCompare(unread, now, "1,2,3,16384", 10 * kSecond) - now, kSecond);
    }
}

TEST(ChangeWatch, ASlowComparisonSpacesOutTheNextAndALostOneIsMadeAgain)
{
    CPgChangeWatch watch("a", 0);
    watch.CountsAsked(kSecond);
    watch.CountsCame("b");
    ASSERT_TRUE(watch.CompareDue(kSecond));
    watch.CompareSent(kSecond);
    watch.CompareCame(kSecond + 5 * kSecond);   // a large table: five seconds
    const DWORD came = 6 * kSecond;
    // Counters moving all the time: the next waits four times as long.
    EXPECT_EQ(NextCompare(watch, came, "c", 60 * kSecond), came + 20 * kSecond);
    watch.CompareSent(came + 20 * kSecond);
    watch.CompareLost(came + 21 * kSecond);
    // Made again, after the pause, however the counters stand.
    EXPECT_FALSE(watch.CompareDue(came + 21 * kSecond + 19 * kSecond));
    EXPECT_TRUE(watch.CompareDue(came + 21 * kSecond + 20 * kSecond));
}

// The counters move with every kind of change another session makes, once
// it handed them in: a row written into a table, a TRUNCATE (which counts
// no deleted row), and a row written into a partitioned table (which counts
// nothing itself: its partitions do).
TEST(ChangeWatch, TheCountersMoveWithEachKindOfChangeOfAnotherSession)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS counted, parted; CREATE TABLE counted (id serial PRIMARY KEY, n int); "
                 "INSERT INTO counted (n) VALUES (1); CREATE TABLE parted (id int PRIMARY KEY, n int) "
                 "PARTITION BY RANGE (id); CREATE TABLE parted_low PARTITION OF parted FOR VALUES FROM (0) TO (100);");
    std::unique_ptr<CPgConnection> c(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    const auto counts = [&c](const char* table) {
        const long long oid = c->Exec("SELECT $1::regclass::oid::bigint", {PgParam::Text(table)}).Int64(0, 0);
        return std::string(c->Exec(CPgChangeWatch::CountsSql(), {PgParam::Int(oid)}).Text(0, 0).GetString());
    };
    const struct {
        const char* table;
        const char* change;
    } cases[] = {
        {"counted", "UPDATE counted SET n = 2"},
        {"counted", "TRUNCATE counted"},
        {"parted", "INSERT INTO parted VALUES (5, 5)"},
    };
    for (const auto& k : cases) {
        const std::string before = counts(k.table);
        cluster.Psql(k.change);
        // The session's counts reach the server as it ends, a moment after psql returned.
        for (int look = 0; look < 3000 && counts(k.table) == before; ++look)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_NE(counts(k.table), before) << k.change;
    }
}
