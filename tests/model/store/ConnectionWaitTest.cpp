// Statements that wait for the server in steps, as the progress window's
// Cancel needs them: results, failures and prepared statements as a plain
// wait gives them, and a statement held by another session's lock given up
// when the keep-alive says so, the connection closed and opened again.
#include "tests/model/store/PgSocketSettings.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "model/store/PgConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
