// Files committed together: databases enlisted with their open transactions
// and whole files staged beside them become new together, and a commit cut
// off before its journal is written leaves them all old, as SQLite reads them.
#include "core/FileSetCommit.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

int g_killAt = -1;

void KillAt(int step)
{
    if (step == g_killAt)
        raise(SIGKILL);
}

class FileSetCommitTest : public ::testing::Test {
protected:
    // A database of one row holding `value`.
    void Make(const CString& path, int value)
    {
        CSQLiteDatabase db;
        ASSERT_EQ(db.Open(path), SQLITE_OK);
        db.ExecuteChecked("create table t(v integer);");
        db.ExecuteChecked(("insert into t values(" + std::to_string(value) + ");").c_str());
    }

    // The value as a new connection reads it: SQLite plays back a hot journal.
    static int Value(const CString& path)
    {
        CSQLiteDatabase db;
        if (db.OpenExisting(path) != SQLITE_OK)
            return -1;
        return db.QueryInt("select v from t;");
    }

    // Sets every database of the set to `value` inside its open transaction
    // and stages a whole new file holding it; then commits, killed at `step`.
    int CommitInChild(int value, int step)
    {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            int status = 1;
            try {
                CSQLiteDatabase a, b;
                a.OpenExisting(A);
                b.OpenExisting(B);
                CFileSetCommit files(anchor);
                for (CSQLiteDatabase* db : {&a, &b}) {
                    db->ExecuteChecked("BEGIN IMMEDIATE TRANSACTION;");
                    db->ExecuteChecked(("update t set v=" + std::to_string(value) + ";").c_str());
                    if (!CFileSetCommit::CanEnlist(*db))
                        _exit(3);
                    files.Enlist(*db);
                }
                // A staged file a killed commit left is never read.
                std::filesystem::remove((C + ".part").GetString());
                Make(files.Stage(C), value);
                g_killAt = step;
                SetFileSetCommitProbe(KillAt);
                files.Commit();
                status = 0;
            } catch (...) {
                status = 2;
            }
            _exit(status);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string State()
    {
        RecoverFileSet(anchor);
        return std::to_string(Value(A)) + " " + std::to_string(Value(B)) + " " + std::to_string(Value(C));
    }

    void SetUp() override
    {
        Make(A, 1);
        Make(B, 1);
        Make(C, 1);
    }

    testsupport::TempFolder folder{"kv_fileset_"};
    const CString A = folder.File("a.klz"), B = folder.File("b.klz"), C = folder.File("c.klz");
    const CString anchor = folder.File("set.kwz");
};

TEST_F(FileSetCommitTest, ACommitKilledAtEveryStepLeavesAllTheFilesOldOrAllNew)
{
    // Steps: 0 the databases committed, 1 the journal written, 2 the file
    // moved, 3 and 4 the rollback journals removed, 5 the journal removed.
    for (int step = 0; step <= 5; ++step) {
        EXPECT_EQ(CommitInChild(step + 2, step), -1) << "step " << step;
        const std::string value = std::to_string(step == 0 ? step + 1 : step + 2);
        EXPECT_EQ(State(), value + " " + value + " " + value) << "step " << step;
        for (const CString& path : {A, B, C})
            EXPECT_FALSE(std::filesystem::exists((path + "-journal").GetString())) << "step " << step;
    }
    // Without a kill the set commits, and nothing is left beside it.
    EXPECT_EQ(CommitInChild(9, -1), 0);
    EXPECT_FALSE(std::filesystem::exists((anchor + ".journal").GetString()));
    EXPECT_EQ(State(), "9 9 9");
}

TEST_F(FileSetCommitTest, ADatabaseThatCannotCommitLeavesNoFileMovedAndLosesNoCommittedWrite)
{
    CSQLiteDatabase::SetBusyTimeout(0);
    CSQLiteDatabase a, b, reader;
    ASSERT_EQ(a.OpenExisting(A), SQLITE_OK);
    ASSERT_EQ(b.OpenExisting(B), SQLITE_OK);
    ASSERT_EQ(reader.OpenExisting(B), SQLITE_OK);
    CSQLiteDatabase::SetBusyTimeout(2000);
    // A reader inside its transaction keeps b from committing.
    reader.ExecuteChecked("BEGIN;");
    ASSERT_EQ(reader.QueryInt("select v from t;"), 1);
    {
        CFileSetCommit files(anchor);
        for (CSQLiteDatabase* db : {&a, &b}) {
            db->ExecuteChecked("BEGIN IMMEDIATE TRANSACTION;");
            db->ExecuteChecked("update t set v=5;");
            files.Enlist(*db);
        }
        Make(files.Stage(C), 5);
        EXPECT_THROW(files.Commit(), CSQLiteException);
    }
    reader.ExecuteChecked("COMMIT;");
    // a's commit stands, with no journal left to play it back; b keeps its
    // open transaction for a later save; the staged file is gone.
    EXPECT_FALSE(std::filesystem::exists((A + "-journal").GetString()));
    EXPECT_EQ(Value(A), 5);
    EXPECT_EQ(Value(C), 1);
    EXPECT_FALSE(std::filesystem::exists((C + ".part").GetString()));
    EXPECT_FALSE(std::filesystem::exists((anchor + ".journal").GetString()));
    ASSERT_FALSE(sqlite3_get_autocommit(b.GetHandle()));
    b.ExecuteChecked("COMMIT;");
    EXPECT_EQ(Value(B), 5);
}

TEST_F(FileSetCommitTest, OnlyAWritableDatabaseInRollbackJournalModeCanBeEnlisted)
{
    CSQLiteDatabase rollback, readOnly, wal;
    ASSERT_EQ(rollback.OpenExisting(A), SQLITE_OK);
    ASSERT_EQ(readOnly.OpenExisting(B, true), SQLITE_OK);
    ASSERT_EQ(wal.OpenExisting(C), SQLITE_OK);
    wal.QueryInt("PRAGMA journal_mode=WAL;");
    EXPECT_TRUE(CFileSetCommit::CanEnlist(rollback));
    EXPECT_FALSE(CFileSetCommit::CanEnlist(readOnly));
    EXPECT_FALSE(CFileSetCommit::CanEnlist(wal));
}

}
