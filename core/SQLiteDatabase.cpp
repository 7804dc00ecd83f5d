// The connection: a failed open holds no connection, and SQLITE_ERROR is thrown
// as a CSQLiteException with SQLite's own text. Maps, layers and workspaces are
// used on the main thread only, so a connection never serves two threads at
// once: it is opened without SQLite's own lock, which every call (each column
// read of every row) would otherwise take and release.
#include "core/SQLiteDatabase.h"

#include "core/HeldJournal.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"

#include <sqlite3.h>

namespace {
int g_busyTimeout = 2000;

// Whether `sql` may change rows without naming them to the row hook: a
// rollback to a savepoint (no rollback hook fires for it), and a table
// dropped or altered (its rows go or change with it).
bool ChangesRowsUnnamed(const char* sql)
{
    if (!sql)
        return false;
    while (*sql == ' ' || *sql == '\t' || *sql == '\n' || *sql == '\r')
        ++sql;
    return sqlite3_strnicmp(sql, "ROLLBACK", 8) == 0 || sqlite3_strnicmp(sql, "DROP", 4) == 0
        || sqlite3_strnicmp(sql, "ALTER", 5) == 0;
}
}

void CSQLiteDatabase::SetBusyTimeout(int milliseconds)
{
    g_busyTimeout = milliseconds;
}

int CSQLiteDatabase::GetBusyTimeout()
{
    return g_busyTimeout;
}

CSQLiteDatabase::~CSQLiteDatabase()
{
    Close();
}

void CSQLiteDatabase::SetReadOnlyText(ReadOnlyText text)
{
    m_pReadOnlyText = text ? std::make_shared<const ReadOnlyText>(std::move(text)) : nullptr;
}

CString CSQLiteDatabase::ErrorText() const
{
    return SQLiteErrorText(m_db, m_pReadOnlyText.get());
}

CString SQLiteErrorText(sqlite3* db, const CSQLiteDatabase::ReadOnlyText* readOnly)
{
    if (!db)
        return CString(sqlite3_errstr(SQLITE_MISUSE));
    const int code = sqlite3_extended_errcode(db);
    if ((code & 0xFF) == SQLITE_READONLY && readOnly && *readOnly)
        return (*readOnly)(code);
    return CString(sqlite3_errmsg(db));
}

int CSQLiteDatabase::Open(const CString& path)
{
    return OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

int CSQLiteDatabase::OpenExisting(const CString& path, bool readOnly)
{
    return OpenWith(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
}

int CSQLiteDatabase::OpenWith(const CString& path, int flags)
{
    sqlite3* db = nullptr;
    // Through the VFS that can hold a journal: a save commits the files of a
    // workspace together (CFileSetCommit).
    const int rc = sqlite3_open_v2(path, &db, flags | SQLITE_OPEN_NOMUTEX, HoldingVfsName());
    if (rc == SQLITE_OK) {
        m_db = db;
        sqlite3_busy_timeout(db, g_busyTimeout);
        // Rollbacks undo rows that the change count has already counted as
        // changed, so they are counted too: whole transactions by the hook
        // (automatic ones included), savepoints by their statement's text,
        // whichever way it reaches the connection; so are tables dropped or
        // altered, by their statements' text.
        sqlite3_rollback_hook(
            db, [](void* self) { ++static_cast<CSQLiteDatabase*>(self)->m_nRollbacks; }, this);
        sqlite3_update_hook(
            db,
            [](void* context, int, const char*, const char* table, sqlite3_int64 rowid) {
                auto* self = static_cast<CSQLiteDatabase*>(context);
                ++self->m_nReportedRows;
                if (self->m_RowListener)
                    self->m_RowListener(table, rowid);
            },
            this);
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* self, void*, void* text) {
                if (ChangesRowsUnnamed(static_cast<const char*>(text)))
                    ++static_cast<CSQLiteDatabase*>(self)->m_nRollbacks;
                return 0;
            },
            this);
        return rc;
    }
    // SQLite hands out a connection even when opening fails; it holds nothing
    // useful, so it is released here rather than kept as if it were open.
    const CString message(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    if (rc == SQLITE_ERROR)
        throw CSQLiteException(message);
    return rc;
}

void CSQLiteDatabase::Close()
{
    if (m_db) {
        // A process-wide row statement may still hold a statement of this
        // connection; the deferred close releases the file once it is
        // finalized instead of failing with SQLITE_BUSY and leaking it.
        m_nRollbacks += (long long)sqlite3_total_changes64(m_db) + 1;
        sqlite3_rollback_hook(m_db, nullptr, nullptr);
        sqlite3_update_hook(m_db, nullptr, nullptr);
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

long long CSQLiteDatabase::ChangeMark() const
{
    return m_db ? (long long)sqlite3_total_changes64(m_db) + m_nRollbacks : m_nRollbacks;
}

int CSQLiteDatabase::Prepare(const char* sql, CSQLiteStatement& statement)
{
    // Preparing over a held statement would lose it, and with it the
    // connection could never be closed.
    statement.Finalize();
    statement.SetDatabase(m_db, m_pReadOnlyText);
    if (!m_db)
        return SQLITE_MISUSE;
    const char* tail = nullptr;
    return sqlite3_prepare(m_db, sql, -1, &statement.m_stmt, &tail);
}

int CSQLiteDatabase::Execute(const char* sql)
{
    CSQLiteStatement stmt;
    Prepare(sql, stmt);
    return stmt.Execute();
}

int CSQLiteDatabase::QueryInt(const char* sql)
{
    CSQLiteStatement stmt;
    Prepare(sql, stmt);
    return stmt.Step() == SQLITE_ROW ? stmt.ColumnInt(0) : 0;
}

long long CSQLiteDatabase::QueryInt64(const char* sql)
{
    CSQLiteStatement stmt;
    Prepare(sql, stmt);
    return stmt.Step() == SQLITE_ROW ? stmt.ColumnInt64(0) : 0;
}

void CSQLiteDatabase::ExecuteChecked(CSQLiteStatement& statement)
{
    if (statement.IsEmpty() || statement.Execute() != SQLITE_DONE)
        throw CSQLiteException(ErrorText());
}

void CSQLiteDatabase::ExecuteChecked(const char* sql)
{
    CSQLiteStatement stmt;
    Prepare(sql, stmt);
    ExecuteChecked(stmt);
}

CString SqlText(const CString& text)
{
    CString quoted(text);
    quoted.Replace("'", "''");
    return "'" + quoted + "'";
}

void CSqlRowValues::Add(const char* column, const CString& value)
{
    const bool first = m_strSet.IsEmpty();
    m_strSet += CString(first ? "" : ", ") + column + "=" + value;
    m_strSame += CString(first ? "" : " and ") + column + " is " + value;
}

CString SqlIdentifier(const CString& name)
{
    CString quoted(name);
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

CString SqlColumnName(const CString& name)
{
    const int length = name.GetLength();
    bool plain = length > 0 && !(name[0] >= '0' && name[0] <= '9');
    for (int i = 0; i < length && plain; ++i) {
        const char c = name[i];
        plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    if (plain && sqlite3_keyword_check(name.GetString(), length) == 0)
        return name;
    return SqlIdentifier(name);
}

namespace {
// Whether a declared column type is a plain one: words, then perhaps one or
// two numbers in brackets.
bool IsPlainSqlType(const char* p)
{
    const auto space = [&p] {
        while (*p == ' ')
            ++p;
    };
    const auto number = [&p] {
        if (*p == '+' || *p == '-')
            ++p;
        const char* digits = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        return p > digits;
    };
    const auto word = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    space();
    if (!word(*p))
        return false;
    while (word(*p) || (*p >= '0' && *p <= '9') || *p == ' ')
        ++p;
    if (*p == '(') {
        ++p;
        space();
        if (!number())
            return false;
        space();
        if (*p == ',') {
            ++p;
            space();
            if (!number())
                return false;
            space();
        }
        if (*p++ != ')')
            return false;
        space();
    }
    return *p == '\0';
}
}

CString SqlTypeName(const CString& declared)
{
    return IsPlainSqlType(declared.GetString()) ? declared : SqlIdentifier(declared);
}
