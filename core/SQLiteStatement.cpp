// Prepared statements: zero-based binds, and a step that reports an error
// with the real cause from SQLite.
#include "core/SQLiteStatement.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"

#include <sqlite3.h>

CSQLiteStatement::~CSQLiteStatement()
{
    Finalize();
}

void CSQLiteStatement::Finalize()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

int CSQLiteStatement::Step()
{
    int rc = sqlite3_step(m_stmt);
    // A statement prepared before another connection changed the file's
    // schema (the holder of a shared layer file vacuums it at every save)
    // fails at its first step with SQLITE_SCHEMA: it is prepared again,
    // bindings and all, and stepped again, as SQLite's newer interface does
    // by itself.
    for (int retry = 0; rc == SQLITE_ERROR; ++retry) {
        // Statements come from the legacy prepare, whose step reports every
        // failure as a bare SQLITE_ERROR with the text "SQL logic error"; the
        // reset hands the real cause (a constraint, say) to the connection.
        // The statement has to be reset before any reuse anyway.
        const int cause = sqlite3_reset(m_stmt);
        if (cause != SQLITE_SCHEMA || retry >= kSchemaRetries || !PrepareAgain()) {
            sqlite3* db = m_db ? m_db : sqlite3_db_handle(m_stmt);
            const auto readOnlyText = m_ReadOnlyText.lock();
            throw CSQLiteException(SQLiteErrorText(db, readOnlyText.get()));
        }
        rc = sqlite3_step(m_stmt);
    }
    return rc;
}

bool CSQLiteStatement::PrepareAgain()
{
    sqlite3_stmt* fresh = nullptr;
    const char* sql = sqlite3_sql(m_stmt);
    if (!sql || sqlite3_prepare(sqlite3_db_handle(m_stmt), sql, -1, &fresh, nullptr) != SQLITE_OK || !fresh)
        return false;
    sqlite3_transfer_bindings(m_stmt, fresh);
    sqlite3_finalize(m_stmt);
    m_stmt = fresh;
    return true;
}

int CSQLiteStatement::Execute()
{
    const int rc = Step();
    Finalize();
    return rc;
}

int CSQLiteStatement::BindBlob(int index, const void* data, int size, void (*destructor)(void*))
{
    return sqlite3_bind_blob(m_stmt, index + 1, data, size, destructor);
}

int CSQLiteStatement::BindText(int index, const char* text)
{
    return sqlite3_bind_text(m_stmt, index + 1, text, -1, SQLITE_TRANSIENT);
}

int CSQLiteStatement::BindText(int index, const CString& text)
{
    return sqlite3_bind_text(m_stmt, index + 1, text.GetString(), text.GetLength(), SQLITE_TRANSIENT);
}

int CSQLiteStatement::BindInt64(int index, long long value)
{
    return sqlite3_bind_int64(m_stmt, index + 1, value);
}

int CSQLiteStatement::BindNull(int index)
{
    return sqlite3_bind_null(m_stmt, index + 1);
}

void CSQLiteStatement::Reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

void CSQLiteStatement::Rewind()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

long long CSQLiteStatement::ColumnInt64(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

CString CSQLiteStatement::ColumnDeclType(int i) const
{
    const char* type = m_stmt ? sqlite3_column_decltype(m_stmt, i) : nullptr;
    return type ? CString(type) : CString();
}

const void* CSQLiteStatement::ColumnBlob(int i) const
{
    return sqlite3_column_blob(m_stmt, i);
}

int CSQLiteStatement::ColumnBytes(int i) const
{
    return sqlite3_column_bytes(m_stmt, i);
}

int CSQLiteStatement::ColumnInt(int i) const
{
    return sqlite3_column_int(m_stmt, i);
}

double CSQLiteStatement::ColumnDouble(int i) const
{
    return sqlite3_column_double(m_stmt, i);
}

int CSQLiteStatement::ColumnType(int i) const
{
    return sqlite3_column_type(m_stmt, i);
}

CSQLiteValue CSQLiteStatement::ColumnValue(int i) const
{
    return CSQLiteValue(sqlite3_column_value(m_stmt, i));
}

int CSQLiteValue::Type() const
{
    return sqlite3_value_type(m_value);
}

int CSQLiteValue::Bytes() const
{
    return sqlite3_value_bytes(m_value);
}

const void* CSQLiteValue::Blob() const
{
    return sqlite3_value_blob(m_value);
}

long long CSQLiteValue::Int64() const
{
    return sqlite3_value_int64(m_value);
}

double CSQLiteValue::Double() const
{
    return sqlite3_value_double(m_value);
}

std::string_view CSQLiteValue::TextView() const
{
    const unsigned char* text = sqlite3_value_text(m_value);
    if (!text)
        return {};
    return std::string_view(reinterpret_cast<const char*>(text), (size_t)sqlite3_value_bytes(m_value));
}

int CSQLiteStatement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

CString CSQLiteStatement::ColumnText(int i) const
{
    return CString(ColumnTextView(i));
}

std::string_view CSQLiteStatement::ColumnTextView(int i) const
{
    const unsigned char* text = sqlite3_column_text(m_stmt, i);
    if (!text)
        return {};
    return std::string_view(reinterpret_cast<const char*>(text), (size_t)sqlite3_column_bytes(m_stmt, i));
}

CString CSQLiteStatement::ColumnName(int i) const
{
    return m_stmt ? CString(sqlite3_column_name(m_stmt, i)) : CString();
}
