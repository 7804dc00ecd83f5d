/*
 * Saves the style, attribute and label columns of _MapGeoData rows by id, then writes them back
 * with one update per row. The constructor must run before the rows are rewritten from the table
 * and PutBack after, as the rewrite replaces these columns.
 */
#include "model/store/WorkingRowLooks.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"

#include <sqlite3.h>

namespace {
// Runs a statement kept for the next row: stepped, not finalized.
void StepDone(CSQLiteDatabase& db, CSQLiteStatement& stmt)
{
    // A row or an error instead of SQLITE_DONE throws.
    if (stmt.Step() != SQLITE_DONE)
        throw CSQLiteException(db.ErrorText());
}

std::optional<std::string> Value(const CSQLiteStatement& stmt, int column)
{
    // NULL stays distinct from an empty value, so PutBack writes NULL back where NULL was.
    if (stmt.ColumnType(column) == SQLITE_NULL)
        return std::nullopt;
    const auto* p = static_cast<const char*>(stmt.ColumnBlob(column));
    // A zero-length value may come back as a null pointer; it becomes an empty string.
    return std::string(p ? p : "", p ? (size_t)stmt.ColumnBytes(column) : 0);
}

void BindValue(CSQLiteStatement& stmt, int index, const std::optional<std::string>& value, bool text)
{
    // An empty, non-null value binds this address with size 0, since a null pointer would bind
    // NULL.
    static const char kEmpty = 0;
    if (!value)
        stmt.BindNull(index);
    else if (text)
        stmt.BindText(index, CString(value->data(), (int)value->size()));
    else
        stmt.BindBlob(index, value->empty() ? &kEmpty : value->data(), (int)value->size(), SQLITE_TRANSIENT);
}
}

CWorkingRowLooks::CWorkingRowLooks(CSQLiteDatabase& file, const std::vector<long long>& ids)
{
    CSQLiteStatement row;
    file.Prepare("select mapeProperty, mapeAttribute, mapeLabelProp, mapeLabelText from _MapGeoData where mapeID=?;",
                 row);
    if (row.IsEmpty())
        throw CSQLiteException(file.ErrorText());
    for (long long id : ids) {
        row.Reset();
        row.BindInt64(0, id);
        // Ids with no row are skipped, so PutBack never touches them.
        if (row.Step() != SQLITE_ROW)
            continue;
        // The label text is text; the records are BLOBs.
        m_Looks.push_back({id, Value(row, 0), Value(row, 2), Value(row, 3), row.ColumnInt64(1)});
    }
}

void CWorkingRowLooks::PutBack(CSQLiteDatabase& file) const
{
    // With nothing taken, no statement is prepared.
    if (m_Looks.empty())
        return;
    CSQLiteStatement update;
    file.Prepare("update _MapGeoData set mapeProperty=?, mapeAttribute=?, mapeLabelProp=?, mapeLabelText=? "
                 "where mapeID=?;",
                 update);
    if (update.IsEmpty())
        throw CSQLiteException(file.ErrorText());
    for (const Look& look : m_Looks) {
        update.Reset();
        BindValue(update, 0, look.property, false);
        update.BindInt64(1, look.attribute);
        BindValue(update, 2, look.labelRecord, false);
        BindValue(update, 3, look.labelText, true);
        update.BindInt64(4, look.id);
        // An id whose row is gone updates nothing and still ends with SQLITE_DONE.
        StepDone(file, update);
    }
}
