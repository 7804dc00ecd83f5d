// Running a typed condition as one read-only statement (ConditionQuery.h).
#include "mapwindow/browse/ConditionQuery.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"

#include <cctype>
#include <sqlite3.h>

namespace browse {

bool IsSingleReadOnlyStatement(CSQLiteDatabase& db, const CString& sql, CString& error)
{
    sqlite3* handle = db.GetHandle();
    if (!handle) {
        error = "The layer file is not open.";
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The length includes the terminating NUL, and `tail` is set to the first character after the
    // first statement. That is what the loop below inspects.
    const int rc = sqlite3_prepare_v2(handle, sql.GetString(), sql.GetLength() + 1, &stmt, &tail);
    if (rc != SQLITE_OK || !stmt) {
        error = sqlite3_errmsg(handle);
        sqlite3_finalize(stmt);
        // SQLite reports OK with no statement when the text holds only blanks or comments.
        // SQLite's message is then replaced with ours.
        if (rc == SQLITE_OK)
            error = "The condition is empty.";
        return false;
    }
    // The read-only flag is taken before finalizing, since it needs the statement.
    const bool readOnly = sqlite3_stmt_readonly(stmt) != 0;
    sqlite3_finalize(stmt);
    // Whatever follows the first statement must be blanks or semicolons only.
    for (const char* p = tail; p && *p; ++p)
        if (!std::isspace((unsigned char)*p) && *p != ';') {
            error = "The condition holds more than one statement.";
            return false;
        }
    // The statement count is checked before writes, so text that has both faults is reported as
    // more than one statement.
    if (!readOnly) {
        error = "The condition would change the layer file.";
        return false;
    }
    return true;
}

ConditionResult SelectIdsWhere(CSQLiteDatabase& db, const CString& condition)
{
    ConditionResult result;
    CString sql;
    // The condition is pasted into the text, not bound as a value. The check below is what holds
    // it to one read-only statement.
    sql.Format("Select mapeID from _MapMetaData where %s", condition.GetString());
    if (!IsSingleReadOnlyStatement(db, sql, result.error))
        return result;
    CSQLiteStatement stmt;
    if (db.Prepare(sql.GetString(), stmt) != SQLITE_OK || stmt.IsEmpty()) {
        result.error = sqlite3_errmsg(db.GetHandle());
        return result;
    }
    try {
        int rc = SQLITE_ROW;
        // Stepping stops at the first code other than ROW. Any code other than DONE is a failed
        // step, and the ids gathered so far are dropped.
        while ((rc = stmt.Step()) == SQLITE_ROW)
            result.ids.push_back(stmt.ColumnInt(0));
        if (rc != SQLITE_DONE) {
            result.error = sqlite3_errmsg(db.GetHandle());
            result.ids.clear();
            return result;
        }
    } catch (const CSQLiteException& e) {
        result.error = e.GetMessage();
        result.ids.clear();
        return result;
    }
    // `ok` is set only here, after every row was read.
    result.ok = true;
    return result;
}

} // namespace browse
