// Fuzz target: a condition as a user types it or a query file brings it, run by the Browse Data
// bar's Select against a small attribute table. Whatever the text, the table must be unchanged
// afterwards and every id reported must be one of its records.
#include "fuzz/FuzzTarget.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "mapwindow/browse/ConditionQuery.h"

#include <sqlite3.h>

#include <string>

namespace {

// Every row of the table as one text, in id order.
std::string Contents(CSQLiteDatabase& db)
{
    std::string all;
    CSQLiteStatement rows;
    if (db.Prepare("select mapeID, NAME, NUM from _MapMetaData order by mapeID", rows) != SQLITE_OK)
        return "<no table>";
    while (rows.Step() == SQLITE_ROW)
        all += std::to_string(rows.ColumnInt(0)) + "|" + std::string(rows.ColumnTextView(1)) + "|" +
               std::string(rows.ColumnTextView(2)) + "\n";
    const int tables = db.QueryInt("select count(*) from sqlite_master");
    return all + "tables=" + std::to_string(tables);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSQLiteDatabase db;
    if (db.Open(":memory:") != SQLITE_OK)
        return 0;
    db.Execute("create table _MapMetaData (mapeID INTEGER PRIMARY KEY, NAME VARCHAR(20), NUM INT);");
    db.Execute("insert into _MapMetaData values (1,'North Downs',3),(2,'O''Neil',10),(3,'',9),(4,NULL,-1);");
    const std::string before = Contents(db);
    const CString condition(reinterpret_cast<const char*>(data), (int)size);
    try {
        const browse::ConditionResult found = browse::SelectIdsWhere(db, condition);
        if (found.ok)
            for (int id : found.ids)
                FuzzCheck(id >= 1 && id <= 4, "an id that is no record");
        else
            FuzzCheck(found.ids.empty(), "ids from a condition that failed");
    } catch (...) {
        FuzzCheck(false, "a condition threw");
    }
    FuzzCheck(Contents(db) == before, "a condition changed the table");
    return 0;
}
