// The checks an old table passes before its objects move, and the words for
// a move that failed all the same.
#include "model/layers/OldTableFault.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"

#include <sqlite3.h>

#include <vector>

namespace {
// The columns every object row has, in their order.
const char* const kObjectColumns[] = {"mapeID",       "mapeLabelProp",  "mapeLabelText",
                                      "mapeProperty", "mapeBoundary",   "mapeGeoData",
                                      "mapeObjectType", "mapeAttribute", "mapeSelHandle"};

// The kind of schema entry named `name` (in any case), empty when none.
CString EntryKind(CSQLiteDatabase& db, const char* name)
{
    CSQLiteStatement stmt;
    // SQLite matches schema names in any case, so collate nocase finds the entry however it is
    // spelled; the first row's type is the answer.
    db.Prepare("select type from sqlite_master where name=? collate nocase;", stmt);
    // A statement that failed to prepare reads as no entry, so the caller sees no fault here.
    if (stmt.IsEmpty())
        return "";
    stmt.BindText(0, name);
    return stmt.Step() == SQLITE_ROW ? CString(stmt.ColumnText(0)) : CString();
}
}

CString FindOldTableFault(CSQLiteDatabase& db, const CString& oldTable)
{
    // The names of the new tables are checked first. An index, view or trigger holding one is a
    // fault even when the old table is fine, while a table of that name is not.
    for (const char* name : {"_MapGeoData", "_MapMetaData"}) {
        const CString kind = EntryKind(db, name);
        if (!kind.IsEmpty() && kind != "table")
            return "the name " + CString(name) + ", which its objects' new table takes, is held by " +
                   (kind == "index" ? "an " : "a ") + kind + ".";
    }
    // Anything other than a table under oldTable, including no entry at all, gives no fault.
    if (EntryKind(db, oldTable) != "table")
        return "";
    CSQLiteStatement stmt;
    db.Prepare("select count(*) from pragma_table_info(?) where name=? collate nocase;", stmt);
    if (stmt.IsEmpty())
        return "";
    std::vector<CString> missing;
    // One statement serves every column: it is rebound, stepped and rewound each time, and a step
    // that yields no row does not count the column as missing.
    for (const char* column : kObjectColumns) {
        stmt.BindText(0, oldTable);
        stmt.BindText(1, column);
        if (stmt.Step() == SQLITE_ROW && stmt.ColumnInt(0) == 0)
            missing.emplace_back(column);
        stmt.Rewind();
    }
    if (missing.empty())
        return "";
    CString list;
    // Joins the names as prose: three give "a, b and c", two give "a and b", one gives just "a".
    for (size_t i = 0; i < missing.size(); ++i)
        list += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
    return "its old table of objects, " + oldTable + ", has no column " + list + ", which " +
           (missing.size() == 1 ? "every object's row has" : "every object's row has each") +
           ": it was not written as a layer file.";
}

CString UpgradeFailureWords(int code)
{
    // Masking to the low byte turns an extended result code into its primary one, so
    // SQLITE_IOERR_WRITE takes the disk case.
    switch (code & 0xFF) {
    case SQLITE_FULL: return "the disk is full.";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN: return "the file or its folder cannot be written.";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "another program is using the file.";
    case SQLITE_IOERR: return "the disk could not read or write it.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "the file is damaged.";
    case SQLITE_NOMEM: return "there was not enough memory.";
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH: return "its old table holds object ids that a layer cannot hold (not whole numbers, or one "
                                 "id twice).";
    // Every other code, SQLITE_ERROR among them, is read as tables laid out otherwise than the
    // version states.
    default: return "its tables are not laid out as a layer file of its version holds them.";
    }
}
