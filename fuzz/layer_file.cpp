// Fuzz target: a layer loader. The input is written as a layer file and opened into a map, the way
// a user opens one; whatever the bytes, opening ends with the layer read, refused or an error. The
// values of the objects read at the opening, written back into a table of the same affinities,
// give every cell back as the file held it (storage class and bytes): an edit of another cell, a
// Delete and its Undo write them so.
#include "fuzz/FuzzTarget.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "platform/testing/FuzzPlatform.h"

#include <sqlite3.h>

#include <fstream>
#include <string>

namespace {
// Whether column `i` of two rows holds the same value of the same storage class.
bool SameCell(CSQLiteStatement& a, CSQLiteStatement& b, int i)
{
    const int type = a.ColumnType(i);
    if (type != b.ColumnType(i))
        return false;
    switch (type) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return a.ColumnInt64(i) == b.ColumnInt64(i);
    case SQLITE_FLOAT: {
        const double x = a.ColumnDouble(i), y = b.ColumnDouble(i);
        return x == y || (x != x && y != y);
    }
    default:
        return a.ColumnBytes(i) == b.ColumnBytes(i) &&
               (a.ColumnBytes(i) == 0 || std::memcmp(a.ColumnBlob(i), b.ColumnBlob(i), (size_t)a.ColumnBytes(i)) == 0);
    }
}

// Each object's values are written into a table of the file's columns' affinities beside its
// row as the file holds it, and the two must agree: a row may hold what its column's affinity
// would not make of it (bytes written by hand), so the file's own cells are written the same way.
void CheckValuesWriteBack(CMapLayer& layer)
{
    CSQLiteDatabase* db = layer.GetDatabase();
    if (!db || db->Execute("create temp table kv_back as select * from _MapMetaData where 0;") != SQLITE_DONE)
        return;
    const int columns = layer.GetFieldCount() + 1;
    CString sql = "insert into temp.kv_back values(?";
    for (int i = 1; i < columns; ++i)
        sql += ",?";
    CSQLiteStatement original, insert, stored, written;
    if (db->Prepare("insert into temp.kv_back select * from _MapMetaData where mapeID=?;", original) == SQLITE_OK &&
        db->Prepare(sql + ");", insert) == SQLITE_OK && !original.IsEmpty() && !insert.IsEmpty()) {
        int checked = 0;
        for (POSITION pos = layer.GetPointObjects().GetHeadPosition(); pos && checked < 64; ++checked) {
            const CMapObject* object = layer.GetPointObjects().GetNext(pos);
            if (object->GetAttributeCount() != columns - 1)
                continue;
            db->Execute("delete from temp.kv_back;");
            original.Reset();
            original.BindInt64(0, object->GetMapeID());
            insert.Reset();
            insert.BindInt64(0, object->GetMapeID());
            int i = 1;
            for (POSITION at = object->GetFirstAttributePosition(); at; ++i)
                object->GetNextAttributeRef(at).BindValue(insert, i);
            if (original.Step() != SQLITE_DONE || sqlite3_changes(db->GetHandle()) != 1 ||
                insert.Step() != SQLITE_DONE ||
                db->Prepare("select * from temp.kv_back order by rowid limit 1;", stored) != SQLITE_OK ||
                db->Prepare("select * from temp.kv_back order by rowid limit 1 offset 1;", written) != SQLITE_OK ||
                stored.Step() != SQLITE_ROW || written.Step() != SQLITE_ROW || stored.ColumnCount() != columns)
                continue;
            for (int c = 1; c < columns; ++c)
                FuzzCheck(SameCell(stored, written, c), "a value read and written back is the cell the file held");
            stored.Finalize();
            written.Finalize();
        }
    }
    stored.Finalize();
    written.Finalize();
    original.Finalize();
    insert.Finalize();
    db->Execute("drop table temp.kv_back;");
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzPlatform();
    const std::string path = FuzzScratchFolder() + "/fuzzed.klz";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), (std::streamsize)size);
    CMapModel map;
    try {
        if (map.OpenLayer(CString(path.c_str()), nullptr) && map.GetLastLayer())
            CheckValuesWriteBack(*map.GetLastLayer());
    } catch (const CSQLiteException&) {
        // A clean error is a fine answer to a damaged file.
    }
    return 0;
}
