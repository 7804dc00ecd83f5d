/*
 * Finds an object's values row by walking the id-ordered scan forward and, where the walk passes
 * or lacks that id, by a single mapeID lookup. The lookup statement is prepared on first need and
 * reused.
 */
#include "model/layers/ValueRowScan.h"

#include "core/SQLiteDatabase.h"

#include <sqlite3.h>

CSQLiteStatement* CValueRowScan::Find(CSQLiteDatabase& db, long long id)
{
    // The id of each row the walk passes is read once.
    long long at = more ? walk.ColumnInt64(0) : 0;
    while (more && at < id) {
        more = walk.Step() == SQLITE_ROW;
        if (more)
            at = walk.ColumnInt64(0);
    }
    if (more && at == id)
        return &walk;
    // A failed Prepare leaves m_lookup empty, so every later miss tries to prepare it again and
    // returns null meanwhile.
    if (m_lookup.IsEmpty()) {
        db.Prepare("select * from _MapMetaData where mapeID=?;", m_lookup);
        if (m_lookup.IsEmpty())
            return nullptr;
    } else {
        m_lookup.Reset();
    }
    m_lookup.BindInt64(0, id);
    return m_lookup.Step() == SQLITE_ROW ? &m_lookup : nullptr;
}

void CValueRowScan::Finalize()
{
    walk.Finalize();
    m_lookup.Finalize();
    more = false;
}
