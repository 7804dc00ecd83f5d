// Statements sent in a pipeline, several batches out at once: each result
// handed on in order under its own statement's number, and a failure
// leaving nothing written of the statements behind it, whether the
// pipeline runs inside a transaction or each batch commits by itself.
#include "tests/model/store/PgSocketSettings.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "model/store/PgConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int kRows = 1000;   // four batches

std::unique_ptr<CPgConnection> Connect()
{
    return CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr);
}

void MakeTable()
{
    CThrowawayPgCluster::ForTests().Psql("DROP TABLE IF EXISTS batched; CREATE TABLE batched(id int PRIMARY KEY, "
                                         "v int NOT NULL CHECK (v < 1000000)); INSERT INTO batched SELECT g, 0 FROM "
                                         "generate_series(1, " + std::to_string(kRows) + ") g;");
}

// Sets each row's value to its id plus `by`; the row of id `failing` (none
// for 0) is given a value its table refuses. The statements' numbers and
// values, as they were handed on, go to `taken`.
void SetValues(CPgConnection& c, int by, int failing, std::vector<std::pair<int, long long>>& taken)
{
    c.Pipeline("set_batched_" + std::to_string(by), "UPDATE batched SET v = $2 WHERE id = $1 RETURNING v", kRows,
               [by, failing](int i) {
                   const int id = i + 1;
                   return std::vector<PgParam>{PgParam::Int(id), PgParam::Int(id == failing ? 5000000 : id + by)};
               },
               [&taken](int i, const CPgResult& r) { taken.emplace_back(i, r.Int64(0, 0)); });
}

long long Changed(CPgConnection& c)
{
    return c.Exec("SELECT count(*) FROM batched WHERE v <> 0").Int64(0, 0);
}
}

TEST(Pipeline, EveryResultIsHandedOnInOrderUnderItsStatement)
{
    MakeTable();
    auto c = Connect();
    for (bool inTransaction : {true, false}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "each batch by itself");
        std::vector<std::pair<int, long long>> taken;
        if (inTransaction)
            c->Begin();
        SetValues(*c, inTransaction ? 10 : 20, 0, taken);
        if (inTransaction)
            c->Commit();
        ASSERT_EQ(taken.size(), (size_t)kRows);
        for (int i = 0; i < kRows; ++i) {
            ASSERT_EQ(taken[(size_t)i].first, i);
            ASSERT_EQ(taken[(size_t)i].second, i + 1 + (inTransaction ? 10 : 20));
        }
        EXPECT_EQ(c->Exec("SELECT sum(v) FROM batched").Int64(0, 0), (long long)kRows * (kRows + 1) / 2 +
                                                                        kRows * (inTransaction ? 10 : 20));
    }
}

TEST(Pipeline, AFailedStatementThrowsItsOwnErrorAndNothingBehindItIsWritten)
{
    const struct {
        bool inTransaction;
        int failing;   // the id whose value is refused
        int taken;     // results handed on before it
    } cases[] = {
        {true, 100, 99},     // in the first batch, a second one out behind it
        {true, 300, 299},    // in the second batch, the first read whole
        {true, 1000, 999},   // the last statement
        // Without a transaction each batch commits at its sync: none may
        // have gone out behind the batch that failed.
        {false, 100, 99},
        {false, 300, 299},
    };
    auto c = Connect();
    for (const auto& test : cases) {
        SCOPED_TRACE("row " + std::to_string(test.failing) + (test.inTransaction ? " in a transaction" : ""));
        MakeTable();
        std::vector<std::pair<int, long long>> taken;
        if (test.inTransaction)
            c->Begin();
        try {
            SetValues(*c, 7, test.failing, taken);
            ADD_FAILURE() << "a refused value was written";
        } catch (const CPgError& e) {
            // The refusal itself, not the aborted transaction's refusals of what followed.
            EXPECT_EQ(e.GetSqlState(), "23514");
        }
        if (test.inTransaction)
            c->Rollback();
        ASSERT_EQ(taken.size(), (size_t)test.taken);
        for (int i = 0; i < test.taken; ++i)
            ASSERT_EQ(taken[(size_t)i].first, i);
        ASSERT_TRUE(c->IsOpen());
        // Rolled back in a transaction; alone, the batches before the failing one stay.
        EXPECT_EQ(Changed(*c), test.inTransaction ? 0 : (test.failing - 1) / 256 * 256);
    }
}
