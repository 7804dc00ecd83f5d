// The SQLite wrapper: steps, binds, errors that carry SQLite's own message,
// and connections and statements that end in any order.
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>


namespace {

class SQLiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture is built again for each test, so every test starts from a new in-memory
        // table holding only the row (1, 'one', NULL).
        ASSERT_EQ(SQLITE_OK, m_db.Open(":memory:"));
        Run("create table t(id integer primary key, name text not null, data blob);");
        Run("insert into t values(1, 'one', NULL);");
    }

    void Run(const char* sql)
    {
        CSQLiteStatement st;
        // The ASSERTs inside this void helper only leave the helper; the calling test goes on.
        ASSERT_EQ(SQLITE_OK, m_db.Prepare(sql, st));
        ASSERT_EQ(SQLITE_DONE, st.Execute());
    }

    int OpenStatements() const
    {
        // sqlite3_next_stmt walks every statement still prepared on the connection. A count above
        // zero shows a statement that was never finalized.
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(m_db.GetHandle(), nullptr); s;
             s = sqlite3_next_stmt(m_db.GetHandle(), s))
            ++n;
        return n;
    }

    CSQLiteDatabase m_db;
};

TEST_F(SQLiteTest, QueryStepsRowsThenDoneAndUpdateReturnsDone)
{
    CSQLiteStatement st;
    ASSERT_EQ(SQLITE_OK, m_db.Prepare("insert into t values(2, 'two', NULL);", st));
    // Stepping an insert returns SQLITE_DONE directly. Finalize lets the same object be prepared
    // again.
    EXPECT_EQ(SQLITE_DONE, st.Step());
    st.Finalize();

    ASSERT_EQ(SQLITE_OK, m_db.Prepare("select id, name from t order by id;", st));
    EXPECT_EQ(SQLITE_ROW, st.Step());
    EXPECT_EQ(1, st.ColumnInt(0));
    EXPECT_EQ(SQLITE_ROW, st.Step());
    EXPECT_EQ("two", st.ColumnText(1));
    EXPECT_EQ(SQLITE_DONE, st.Step());
    // After DONE the statement is still prepared, so the column count and names can still be read.
    EXPECT_EQ(2, st.ColumnCount());
    EXPECT_EQ("name", st.ColumnName(1));
}

// The legacy prepare makes step report a constraint as a bare SQLITE_ERROR;
// the exception must still carry the real cause.
TEST_F(SQLiteTest, ConstraintViolationOnStepThrowsWithSQLitesMessage)
{
    struct Case {
        const char* sql;
        const char* message;
    };
    // The expected texts are SQLite's own messages, not the bare SQLITE_ERROR that the comment
    // above describes.
    const Case cases[] = {
        {"insert into t values(1, 'again', NULL);", "UNIQUE constraint failed: t.id"},
        {"insert into t values(5, NULL, NULL);", "NOT NULL constraint failed: t.name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        CSQLiteStatement st;
        ASSERT_EQ(SQLITE_OK, m_db.Prepare(c.sql, st));
        try {
            st.Step();
            FAIL() << "no exception";
        } catch (const CSQLiteException& e) {
            EXPECT_EQ(c.message, e.GetMessage());
        }
    }
}

TEST_F(SQLiteTest, ExecuteThatThrowsLeavesTheStatementHeld)
{
    CSQLiteStatement st;
    ASSERT_EQ(SQLITE_OK, m_db.Prepare("insert into t values(1, 'again', NULL);", st));
    // A throwing Execute does not finalize the statement. It stays held until Finalize, after
    // which none remain open on the connection.
    EXPECT_THROW(st.Execute(), CSQLiteException);
    EXPECT_FALSE(st.IsEmpty());
    st.Finalize();
    EXPECT_TRUE(st.IsEmpty());
    EXPECT_EQ(0, OpenStatements());
}

TEST_F(SQLiteTest, SyntaxErrorReturnsCodeAndStepOnFailedPrepareReturnsMisuse)
{
    CSQLiteStatement st;
    int rc = SQLITE_OK;
    // Prepare reports a syntax error by its return code without throwing, and leaves the statement
    // empty.
    EXPECT_NO_THROW(rc = m_db.Prepare("selec id from t;", st));
    EXPECT_EQ(SQLITE_ERROR, rc);
    EXPECT_TRUE(st.IsEmpty());
    EXPECT_STREQ("near \"selec\": syntax error", sqlite3_errmsg(m_db.GetHandle()));
    int step = 0;
    EXPECT_NO_THROW(step = st.Step());
    // Stepping an empty statement returns 21, the value of SQLITE_MISUSE, without throwing.
    EXPECT_EQ(21, step);
}

TEST_F(SQLiteTest, BindIndexesAreZeroBasedAndNullReadsEmpty)
{
    const unsigned char bytes[] = {0, 1, 2, 0xFF};
    CSQLiteStatement st;
    ASSERT_EQ(SQLITE_OK, m_db.Prepare("insert into t values(3, ?, ?);", st));
    // Index 0 binds the first `?`; SQLite's own bind functions count from 1. SQLITE_TRANSIENT
    // makes SQLite copy the bytes.
    EXPECT_EQ(SQLITE_OK, st.BindText(0, "three"));
    EXPECT_EQ(SQLITE_OK, st.BindBlob(1, bytes, sizeof bytes, SQLITE_TRANSIENT));
    EXPECT_EQ(SQLITE_DONE, st.Execute());

    ASSERT_EQ(SQLITE_OK, m_db.Prepare("select name, data from t where id = 3;", st));
    ASSERT_EQ(SQLITE_ROW, st.Step());
    EXPECT_EQ("three", st.ColumnText(0));
    ASSERT_EQ((int)sizeof bytes, st.ColumnBytes(1));
    EXPECT_EQ(0, std::memcmp(bytes, st.ColumnBlob(1), sizeof bytes));
    EXPECT_EQ(SQLITE_BLOB, st.ColumnType(1));
    st.Finalize();

    ASSERT_EQ(SQLITE_OK, m_db.Prepare("select data, 2.5 from t where id = 1;", st));
    ASSERT_EQ(SQLITE_ROW, st.Step());
    EXPECT_EQ(SQLITE_NULL, st.ColumnType(0));
    // A NULL column reads as empty text and as a null blob pointer.
    EXPECT_EQ("", st.ColumnText(0));
    EXPECT_EQ(nullptr, st.ColumnBlob(0));
    EXPECT_DOUBLE_EQ(2.5, st.ColumnDouble(1));
}

TEST_F(SQLiteTest, PreparingOverAHeldStatementDoesNotLeakIt)
{
    CSQLiteStatement st;
    ASSERT_EQ(SQLITE_OK, m_db.Prepare("select id from t;", st));
    // Preparing into a statement that is already held finalizes the old one: only one remains
    // open, and it runs the new SQL.
    ASSERT_EQ(SQLITE_OK, m_db.Prepare("select name from t;", st));
    EXPECT_EQ(1, OpenStatements());
    ASSERT_EQ(SQLITE_ROW, st.Step());
    EXPECT_EQ("one", st.ColumnText(0));
}

// What a cache of rows relies on: every change of a row is either named to
// the row listener or moves the unreported mark, and the mark never comes back
// to a value it had, also across closing and opening again.
TEST_F(SQLiteTest, EveryRowChangeIsNamedOrMovesTheUnreportedMark)
{
    std::vector<std::pair<std::string, long long>> named;
    // The listener records each (table, rowid) it is told of. `marks` keeps every mark seen so
    // far, to check that none comes back.
    m_db.SetRowListener([&](const char* table, long long rowid) { named.emplace_back(table, rowid); });
    std::vector<long long> marks{m_db.UnreportedChangeMark()};
    // If the mark moved, it must be a value never seen before; otherwise it must equal the last
    // one. Either way it joins the history.
    const auto expectMark = [&](bool moved, const char* step) {
        const long long mark = m_db.UnreportedChangeMark();
        if (moved)
            EXPECT_EQ(std::count(marks.begin(), marks.end(), mark), 0) << step;
        else
            EXPECT_EQ(mark, marks.back()) << step;
        marks.push_back(mark);
    };
    const std::vector<std::pair<std::string, long long>> none;
    struct Step {
        const char* sql;
        std::vector<std::pair<std::string, long long>> rows;   // named to the listener
        bool moved;                                             // the mark moves
    };
    // Ordinary inserts, updates and deletes name their rows and leave the mark alone. Rollbacks,
    // emptying a table, altering it and dropping a table move the mark instead. Creating a table
    // does neither.
    const Step steps[] = {
        {"insert into t values(2, 'two', NULL), (3, 'three', x'00');", {{"t", 2}, {"t", 3}}, false},
        {"update t set name = 'second' where id = 2;", {{"t", 2}}, false},
        {"delete from t where id = 3;", {{"t", 3}}, false},
        {"begin;", {}, false},
        {"insert into t values(4, 'four', NULL);", {{"t", 4}}, false},
        {"savepoint inner_step;", {}, false},
        {"update t set data = x'01' where id = 1;", {{"t", 1}}, false},
        // Undoing rows already named to the listener is told by the mark.
        {"rollback to inner_step;", {}, true},
        {"release inner_step;", {}, false},
        {"rollback;", {}, true},
        // A table emptied at once names no row.
        {"delete from t;", {}, true},
        {"insert into t values(5, 'five', NULL);", {{"t", 5}}, false},
        {"create table u(x);", {}, false},
        {"alter table t add column note text;", {}, true},
        {"drop table u;", {}, true},
    };
    for (const Step& step : steps) {
        named.clear();
        m_db.ExecuteChecked(step.sql);
        EXPECT_EQ(named, step.rows) << step.sql;
        expectMark(step.moved, step.sql);
    }
    // An automatic rollback (here, of a constraint that aborts the whole
    // transaction) moves the mark too.
    m_db.ExecuteChecked("begin;");
    // The mark is recorded after this insert, so the rollback that follows must produce a value
    // different from it too.
    m_db.ExecuteChecked("insert into t(id, name) values(7, 'seven');");
    marks.push_back(m_db.UnreportedChangeMark());
    EXPECT_THROW(m_db.ExecuteChecked("insert or rollback into t(id, name) values(7, 'again');"), CSQLiteException);
    // A nonzero autocommit shows that the whole transaction ended, not just the statement.
    EXPECT_NE(sqlite3_get_autocommit(m_db.GetHandle()), 0);
    expectMark(true, "insert or rollback");

    // A connection opened again on the same object never repeats a mark.
    m_db.Close();
    // Closing moves the mark to a new value.
    expectMark(true, "close");
    ASSERT_EQ(SQLITE_OK, m_db.Open(":memory:"));
    // After the reopen, the mark appears exactly once in the history, as the value set at close.
    // An ordinary insert then leaves it there while the listener still names the row.
    EXPECT_EQ(std::count(marks.begin(), marks.end(), m_db.UnreportedChangeMark()), 1);
    m_db.ExecuteChecked("create table t(id integer primary key);");
    m_db.ExecuteChecked("insert into t values(1);");
    EXPECT_EQ(named.back(), std::make_pair(std::string("t"), 1LL));
    EXPECT_EQ(m_db.UnreportedChangeMark(), marks.back());
}

TEST(SQLiteLifetime, EmptyObjectsFinalizeAndCloseSafely)
{
    // Finalizing twice and closing twice do nothing. An empty statement reports an empty column
    // name.
    CSQLiteStatement st;
    st.Finalize();
    st.Finalize();
    EXPECT_TRUE(st.IsEmpty());
    EXPECT_EQ("", st.ColumnName(0));
    CSQLiteDatabase db;
    db.Close();
    db.Close();
    EXPECT_EQ(nullptr, db.GetHandle());
    // Preparing on a closed connection returns SQLITE_MISUSE and leaves the statement empty.
    EXPECT_EQ(SQLITE_MISUSE, db.Prepare("select 1;", st));
    EXPECT_TRUE(st.IsEmpty());
}

TEST(SQLiteLifetime, FailedOpenReturnsCodeAndHoldsNoConnection)
{
    CSQLiteDatabase db;
    int rc = SQLITE_OK;
    // The path lies under a folder that does not exist. Open returns SQLITE_CANTOPEN instead of
    // throwing, and keeps no handle.
    EXPECT_NO_THROW(rc = db.Open("/nonexistent-folder/sub/x.db"));
    EXPECT_EQ(SQLITE_CANTOPEN, rc);
    EXPECT_EQ(nullptr, db.GetHandle());
}

// Another connection changing the file's schema (a vacuum, a new table)
// does not fail statements prepared before it: they are prepared again with
// their bindings, kept ones and new ones alike.
TEST(SQLiteSchema, StatementsPreparedBeforeAnotherConnectionChangedTheSchemaStillStep)
{
    const testsupport::TempFolder folder("kv_sqlite_");
    const CString path = folder.File("schema.db");
    CSQLiteDatabase holder, reader;
    // The holder writes, while the reader is opened read-only on the same file.
    ASSERT_EQ(SQLITE_OK, holder.Open(path));
    holder.ExecuteChecked("create table t(id integer primary key, name text);");
    holder.ExecuteChecked("insert into t values(1, 'one'), (2, 'two');");
    ASSERT_EQ(SQLITE_OK, reader.OpenExisting(path, true));
    CSQLiteStatement kept;
    ASSERT_EQ(SQLITE_OK, reader.Prepare("select name from t where id = ?;", kept));
    // Index 0 binds the first `?`. Rewind keeps the binding, so each later step still selects id
    // 2.
    kept.BindInt64(0, 2);
    ASSERT_EQ(SQLITE_ROW, kept.Step());
    kept.Rewind();
    // After each change by the other connection, and a vacuum after it, a new statement and the
    // kept one both must step.
    for (const char* change : {"vacuum;", "create table u(x);", "create index byName on t(name);"}) {
        holder.ExecuteChecked(change);
        CSQLiteStatement fresh;
        ASSERT_EQ(SQLITE_OK, reader.Prepare("select count(*) from t;", fresh));
        ASSERT_EQ(SQLITE_ROW, fresh.Step()) << change;
        EXPECT_EQ(fresh.ColumnInt(0), 2);
        fresh.Finalize();
        holder.ExecuteChecked("vacuum;");
        ASSERT_EQ(SQLITE_ROW, kept.Step()) << change;
        EXPECT_EQ(kept.ColumnText(0), "two") << "the binding survives";
        kept.Rewind();
    }
    // A statement whose table is gone still fails, with SQLite's reason.
    CSQLiteStatement gone;
    // The statement is prepared while u still exists. Dropping the table from the holder then
    // makes its step throw with SQLite's "no such table".
    ASSERT_EQ(SQLITE_OK, reader.Prepare("select x from u;", gone));
    holder.ExecuteChecked("drop table u;");
    try {
        gone.Step();
        ADD_FAILURE() << "a statement of a dropped table stepped";
    } catch (const CSQLiteException& e) {
        EXPECT_NE(std::string(e.GetMessage().GetString()).find("no such table"), std::string::npos)
            << e.GetMessage().GetString();
    }
}

// A process-wide row statement can outlive the layer database it came from.
TEST(SQLiteLifetime, StatementOutlivingItsDatabaseStillFinalizesAndFileReopens)
{
    const testsupport::TempFolder folder("kv_sqlite_");
    const CString path = folder.File("lifetime.db");
    CSQLiteStatement st;
    {
        CSQLiteDatabase db;
        // Close clears the handle even though `st` is still prepared on it; `st` is finalized only
        // afterwards.
        ASSERT_EQ(SQLITE_OK, db.Open(path));
        CSQLiteStatement create;
        ASSERT_EQ(SQLITE_OK, db.Prepare("create table x(a int);", create));
        EXPECT_EQ(SQLITE_DONE, create.Execute());
        ASSERT_EQ(SQLITE_OK, db.Prepare("select count(*) from sqlite_master;", st));
        ASSERT_EQ(SQLITE_ROW, st.Step());
        db.Close();
        EXPECT_EQ(nullptr, db.GetHandle());
    }
    st.Finalize();

    CSQLiteDatabase again;
    ASSERT_EQ(SQLITE_OK, again.Open(path));
    // The same statement object then takes a statement on the new connection.
    ASSERT_EQ(SQLITE_OK, again.Prepare("insert into x values(8);", st));
    EXPECT_EQ(SQLITE_DONE, st.Execute());
    again.Close();
}

// A write a connection may not make carries its owner's words, with the
// extended code, from a kept statement and from ExecuteChecked alike; other
// errors keep SQLite's text, and a statement whose connection object went
// never asks for words that went with it.
TEST(SQLiteReadOnly, ARefusedWriteCarriesTheOwnersWordsOtherErrorsSQLitesOwn)
{
    const testsupport::TempFolder folder("kv_sqlite_");
    const CString path = folder.File("readonly.db");
    {
        CSQLiteDatabase db;
        ASSERT_EQ(SQLITE_OK, db.Open(path));
        // The database closes at the end of this scope, so the read-only connection below is the
        // only one open.
        db.ExecuteChecked("create table x(a int not null);");
    }
    // The helper returns the message of the thrown CSQLiteException, or a marker string when
    // nothing is thrown.
    const auto thrown = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const CSQLiteException& e) {
            return std::string(e.GetMessage().GetString());
        }
        return std::string("<nothing thrown>");
    };
    CSQLiteStatement outliving;
    {
        CSQLiteDatabase db;
        ASSERT_EQ(SQLITE_OK, db.OpenExisting(path, true));
        // Before any owner text is set, the refused write carries SQLite's own message.
        EXPECT_EQ(thrown([&] { db.ExecuteChecked("insert into x values(1);"); }),
                  "attempt to write a readonly database");
        // The callback turns the code into text. Here it gets SQLITE_READONLY, for ExecuteChecked
        // and for a kept statement alike.
        db.SetReadOnlyText([](int code) { return "refused (" + std::to_string(code) + ")"; });
        const std::string refused = "refused (" + std::to_string(SQLITE_READONLY) + ")";
        EXPECT_EQ(thrown([&] { db.ExecuteChecked("insert into x values(1);"); }), refused);
        CSQLiteStatement kept;
        ASSERT_EQ(SQLITE_OK, db.Prepare("insert into x values(2);", kept));
        EXPECT_EQ(thrown([&] { kept.Step(); }), refused);
        // ErrorText gives the same owner words after the kept statement fails.
        EXPECT_EQ(db.ErrorText(), refused.c_str());
        EXPECT_EQ(thrown([&] { db.ExecuteChecked("select * from missing;"); }), "no such table: missing");
        // This statement stays alive after the connection object is destroyed at the end of the
        // scope.
        ASSERT_EQ(SQLITE_OK, db.Prepare("insert into x values(3);", outliving));
    }
    // Stepping it may throw or not; either way the result must not contain the owner's words.
    EXPECT_EQ(thrown([&] { outliving.Step(); }).find("refused"), std::string::npos);
    outliving.Finalize();
}

}
