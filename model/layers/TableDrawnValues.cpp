/*
 * Keeps per-layer drawn-vertex values in the workspace's _TableDrawnVertex table. Reading gives a
 * map by layer name and skips rows whose values are empty. Writing compares the wanted map with
 * the stored one and leaves the table alone when they are equal; otherwise it clears or creates
 * the table and inserts one row per non-empty entry.
 */
#include "model/layers/TableDrawnValues.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"

#include <sqlite3.h>

namespace {
const char* const kCreate = "create table _TableDrawnVertex(LayerName VARCHAR(255), Height TEXT, Measure TEXT);";

// Only a table counts, so an index or view of this name reads as absent.
bool HasTable(CSQLiteDatabase& workspace)
{
    return workspace.QueryInt(
               "select count(*) from sqlite_master where type='table' and name='_TableDrawnVertex';") != 0;
}

void BindGiven(CSQLiteStatement& stmt, int at, const CString& text)
{
    // An empty text is stored as NULL, meaning none given.
    if (text.IsEmpty())
        stmt.BindNull(at);
    else
        stmt.BindText(at, text);
}
}

std::map<CString, DrawnVertexValues> ReadWorkspaceDrawnValues(CSQLiteDatabase& workspace)
{
    std::map<CString, DrawnVertexValues> values;
    if (!HasTable(workspace))
        return values;
    CSQLiteStatement stmt;
    // Rows are read in ROWID order, so if a layer name appears twice the later row wins in the
    // map.
    workspace.Prepare("select LayerName, Height, Measure from _TableDrawnVertex order by ROWID;", stmt);
    // A failed prepare leaves the statement empty and the loop never steps, so an empty map comes
    // back rather than an exception.
    while (!stmt.IsEmpty() && stmt.Step() == SQLITE_ROW) {
        DrawnVertexValues given;
        given.height = stmt.ColumnText(1);
        given.measure = stmt.ColumnText(2);
        if (!given.Empty())
            values[stmt.ColumnText(0)] = given;
    }
    return values;
}

void WriteWorkspaceDrawnValues(CSQLiteDatabase& workspace,
                               const std::vector<std::pair<CString, DrawnVertexValues>>& values)
{
    // Empty entries are dropped here as reading drops them, so the comparison below is like for
    // like; a later duplicate name overrides an earlier one.
    std::map<CString, DrawnVertexValues> wanted;
    for (const auto& [name, given] : values)
        if (!given.Empty())
            wanted[name] = given;
    if (HasTable(workspace)) {
        // Unchanged, nothing is written.
        if (ReadWorkspaceDrawnValues(workspace) == wanted)
            return;
        // The whole table is cleared and then refilled from wanted.
        workspace.ExecuteChecked("delete from _TableDrawnVertex;");
    } else if (wanted.empty()) {
        // With no table and nothing to write, the workspace is left without the table.
        return;
    } else {
        workspace.ExecuteChecked(kCreate);
    }
    CSQLiteStatement insert;
    workspace.Prepare("insert into _TableDrawnVertex values(?, ?, ?);", insert);
    if (insert.IsEmpty())
        throw CSQLiteException(workspace.ErrorText());
    for (const auto& [name, given] : wanted) {
        insert.Reset();
        insert.BindText(0, name);
        BindGiven(insert, 1, given.height);
        BindGiven(insert, 2, given.measure);
        workspace.ExecuteChecked(insert);
    }
}
