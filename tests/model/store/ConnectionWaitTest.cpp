// Statements that wait for the server in steps, as the progress window's
// Cancel needs them: results, failures and prepared statements as a plain
// wait gives them, and a statement held by another session's lock given up
// when the keep-alive says so, the connection closed and opened again; the
// same for the pipeline of a save, whose given-up writes the server drops.
#include "tests/model/store/PgSocketSettings.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "model/store/PgConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CPgConnection> Connect()
{
    return CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr);
}
}

TEST(ConnectionWait, StatementsWaitedForInStepsGiveWhatAPlainWaitGives)
{
    CThrowawayPgCluster::ForTests().Psql("DROP TABLE IF EXISTS steps; CREATE TABLE steps(v bigint); "
                                 "INSERT INTO steps SELECT generate_series(1, 3);");
    auto connection = Connect();
    int waits = 0;
    CPgConnection::WaitScope scope(*connection, [&waits]() {
        ++waits;
        return true;
    });
    EXPECT_EQ(connection->Exec("SELECT sum(v) FROM steps").Int64(0, 0), 6);
    const CPgResult bound = connection->Exec("SELECT v FROM steps WHERE v > $1 ORDER BY v", {PgParam::Int(1)}, true);
    ASSERT_EQ(bound.Rows(), 2);
    EXPECT_EQ(bound.Int64(1, 0), 3);
    for (long long v : {2LL, 3LL})
        EXPECT_EQ(connection->ExecPrepared("one", "SELECT count(*) FROM steps WHERE v >= $1", {PgParam::Int(v)})
                      .Int64(0, 0),
                  4 - v);
    // Of several statements in one text, the last's result; a failure is classified as ever.
    EXPECT_EQ(connection->Exec("SELECT 1; SELECT 2").Int64(0, 0), 2);
    try {
        connection->Exec("SELECT * FROM no_such_table");
        ADD_FAILURE() << "a missing table was read";
    } catch (const CPgError& e) {
        EXPECT_EQ(e.GetKind(), CPgError::kNoTable);
    }
    EXPECT_TRUE(connection->IsOpen());
    EXPECT_GT(waits, 0);
}

TEST(ConnectionWait, AStatementHeldByALockIsGivenUpAndTheConnectionOpensAgain)
{
    CThrowawayPgCluster::ForTests().Psql("DROP TABLE IF EXISTS held; CREATE TABLE held(v int);");
    auto holder = Connect();
    holder->Begin();
    holder->Exec("LOCK TABLE held IN ACCESS EXCLUSIVE MODE");

    auto reader = Connect();
    int waits = 0;
    bool cancelled = false;
    {
        // The statement waits for the lock; the user cancels after many waits.
        CPgConnection::WaitScope scope(*reader, [&waits]() { return ++waits < 40; });
        try {
            reader->Exec("SELECT count(*) FROM held");
        } catch (const CPgError& e) {
            cancelled = e.GetKind() == CPgError::kCancelled;
        }
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(waits, 40);
    EXPECT_FALSE(reader->IsOpen());
    holder->Commit();
    ASSERT_TRUE(reader->Reconnect());
    EXPECT_EQ(reader->Exec("SELECT count(*) FROM held").Int64(0, 0), 0);
}

TEST(ConnectionWait, APipelineWaitsInStepsAndOneHeldByARowLockIsGivenUpWithNothingWritten)
{
    CThrowawayPgCluster::ForTests().Psql("DROP TABLE IF EXISTS piped; CREATE TABLE piped(id int PRIMARY KEY, v int); "
                                         "INSERT INTO piped SELECT g, 0 FROM generate_series(1, 600) g;");
    // Adds `by` to each row's value, more rows than one batch sends.
    const auto bump = [](CPgConnection& c, int by, std::vector<long long>& got) {
        c.Pipeline("bump", "UPDATE piped SET v = v + $2 WHERE id = $1 RETURNING v", 600,
                   [by](int i) { return std::vector<PgParam>{PgParam::Int(i + 1), PgParam::Int(by + i)}; },
                   [&got](int, const CPgResult& r) { got.push_back(r.Int64(0, 0)); });
    };
    auto writer = Connect();
    {
        int waits = 0;
        CPgConnection::WaitScope scope(*writer, [&waits]() {
            ++waits;
            return true;
        });
        std::vector<long long> got;
        writer->Begin();
        bump(*writer, 0, got);
        writer->Commit();
        ASSERT_EQ(got.size(), 600u);
        EXPECT_EQ(got[0], 0);
        EXPECT_EQ(got[599], 599);
        EXPECT_GT(waits, 0);
    }

    // Another session holds a row in the second batch: the pipeline waits for
    // it until the keep-alive gives up.
    auto holder = Connect();
    holder->Begin();
    holder->Exec("SELECT v FROM piped WHERE id = 300 FOR UPDATE");
    int waits = 0;
    bool cancelled = false;
    std::vector<long long> got;
    {
        CPgConnection::WaitScope scope(*writer, [&waits]() { return ++waits < 40; });
        try {
            writer->Begin();
            bump(*writer, 1000, got);
            ADD_FAILURE() << "a held row was written";
        } catch (const CPgError& e) {
            cancelled = e.GetKind() == CPgError::kCancelled;
        }
        writer->Rollback();   // closed: nothing to wait for
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(waits, 40);
    // The first batch was read whole; nothing from the held row on.
    EXPECT_GE(got.size(), 256u);
    EXPECT_LT(got.size(), 300u);
    EXPECT_FALSE(writer->IsOpen());
    EXPECT_FALSE(writer->TakeLoss()) << "a wait the user gave up is no lost server";
    holder->Rollback();
    EXPECT_EQ(holder->Exec("SELECT count(*) FROM piped WHERE v >= 1000").Int64(0, 0), 0);

    // Opened again, the same statements write every row.
    ASSERT_TRUE(writer->Reconnect());
    got.clear();
    writer->Begin();
    bump(*writer, 1000, got);
    writer->Commit();
    EXPECT_EQ(got.size(), 600u);
    EXPECT_EQ(holder->Exec("SELECT count(*) FROM piped WHERE v >= 1000").Int64(0, 0), 600);
}
