// One SQLite connection, owned. Transactions are plain SQL run by the callers.
#pragma once

#include "platform/base/Afx.h"

#include <functional>
#include <memory>

struct sqlite3;
class CSQLiteStatement;

// A connection is for one thread at a time (it has no lock of its own).
class CSQLiteDatabase {
public:
    CSQLiteDatabase() = default;
    virtual ~CSQLiteDatabase();
    CSQLiteDatabase(const CSQLiteDatabase&) = delete;
    CSQLiteDatabase& operator=(const CSQLiteDatabase&) = delete;

    // Opens (creating when absent). SQLITE_ERROR throws CSQLiteException; any
    // other code is returned, SQLITE_OK on success. Open only a closed object.
    int Open(const CString& path);
    // Opens an existing file for reading and writing, never creating one; with
    // `readOnly` for reading only. Codes as Open.
    int OpenExisting(const CString& path, bool readOnly = false);
    void Close();

    // Records this connection in the statement and prepares `sql` into it.
    // Never throws: a failed prepare leaves the statement empty. A statement
    // still held by `statement` is finalized first.
    int Prepare(const char* sql, CSQLiteStatement& statement);
    // Prepares and runs `sql` once; the code of its step.
    int Execute(const char* sql);
    // The first column of the first row of `sql` as a number; 0 without a row.
    int QueryInt(const char* sql);
    long long QueryInt64(const char* sql);
    // For writes that must succeed: a statement that does not run to its end
    // throws CSQLiteException, whatever code SQLite gives.
    void ExecuteChecked(const char* sql);
    void ExecuteChecked(CSQLiteStatement& statement);

    sqlite3* GetHandle() const { return m_db; }

    // What a user is told in place of SQLite's text where SQLite refuses a
    // write because the connection may not write its file (SQLITE_READONLY;
    // the extended code is given): the owner knows why, SQLite does not.
    // Every error of the wrapper and ErrorText carry it. An empty function
    // leaves SQLite's text.
    using ReadOnlyText = std::function<CString(int extendedCode)>;
    void SetReadOnlyText(ReadOnlyText text);
    // The text of the connection's last error (as the wrapper's errors carry it).
    CString ErrorText() const;

    // Tells `listener` of every row this connection inserts, updates or
    // deletes in a table with row ids, with the table's name and the row's id
    // after the change, while the statement runs: it must not use the
    // connection. One listener at a time; an empty function removes it.
    using RowListener = std::function<void(const char* table, long long rowid)>;
    void SetRowListener(RowListener listener) { m_RowListener = std::move(listener); }
    // ChangeMark less the row changes named to the listener (whether one was
    // set or not): it changes only when rows changed that no listener was
    // told of (a rollback, a whole table emptied at once, a table dropped or
    // altered, a closed connection). Commits of other connections show in
    // "PRAGMA data_version" instead.
    long long UnreportedChangeMark() const { return ChangeMark() - m_nReportedRows; }

    // How long every connection opened from now on waits for a file that another
    // connection (of this process or another) holds locked before it reports
    // SQLITE_BUSY: a busy file is in use, not broken.
    static void SetBusyTimeout(int milliseconds);
    static int GetBusyTimeout();

private:
    int OpenWith(const CString& path, int flags);
    // A number that changes whenever this connection may have changed the
    // file's rows: every completed insert, update or delete, every rollback,
    // of a whole transaction (whoever ran it, SQLite included) or to a
    // savepoint, and every table dropped or altered; closing and opening
    // again change it too. It never goes back.
    long long ChangeMark() const;

    sqlite3* m_db = nullptr;
    // Shared with the statements prepared here, which may outlive this object
    // (a process-wide row statement): theirs goes with it.
    std::shared_ptr<const ReadOnlyText> m_pReadOnlyText;
    // Rollbacks seen by the hooks, plus the changes of connections this
    // object closed and one for each close.
    long long m_nRollbacks = 0;
    long long m_nReportedRows = 0;
    RowListener m_RowListener;
};

// Text put into SQL as it is: a literal with its single quotes doubled, and a table or
// column name as a quoted identifier (a keyword or a name holding a quote still works).
CString SqlText(const CString& text);
CString SqlIdentifier(const CString& name);
// A column name as it stands when it is a plain name (letters, digits and
// underscores, not starting with a digit, not a keyword), else quoted as an
// identifier: stored schemas keep their readable form wherever that is safe.
CString SqlColumnName(const CString& name);
// A declared column type as a new definition takes it: as it stands when it
// is plain (words, then perhaps one or two numbers in brackets), else as one
// quoted name, which cannot end the definition early and which SQLite reads
// back unquoted, with the same affinity.
CString SqlTypeName(const CString& declared);

// The values an UPDATE gives a row, column by column: `Set` for its SET
// clause, and `Differs`, for its WHERE, true only for a row that does not
// hold them all already (compared with IS, so NULLs compare too). An UPDATE
// that matches no row writes no page.
class CSqlRowValues {
public:
    // `value` is SQL as it stands: a literal or a parameter (?1, ?2, ...).
    void Add(const char* column, const CString& value);
    const CString& Set() const { return m_strSet; }
    CString Differs() const { return "not (" + m_strSame + ")"; }

private:
    CString m_strSet, m_strSame;
};

// The text of the last error of `db`: `readOnly`'s words where SQLite refused
// a write because the connection may not write its file and the words are
// given, else SQLite's own.
CString SQLiteErrorText(sqlite3* db, const CSQLiteDatabase::ReadOnlyText* readOnly);
