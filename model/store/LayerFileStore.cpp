#include "model/store/LayerFileStore.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace {
// Without the wrapper's error: a file being opened may be no database at
// all, which its opening, not the store, tells the user.
int SchemaVersion(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(db, "pragma schema_version;", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}
}

CString CLayerFileStore::Describe() const
{
    return m_Path.IsEmpty() ? CString("a layer file not saved yet") : m_Path;
}

void CLayerFileStore::Track(CSQLiteDatabase& file)
{
    const char* path = sqlite3_db_filename(file.GetHandle(), "main");
    if (path && *path)
        m_Path = path;
    m_ReadOnlyReason = sqlite3_db_readonly(file.GetHandle(), "main") == 1
                           ? CString("The layer file " + m_Path + " cannot be written.")
                           : CString();
    m_ChangesAtTrack = sqlite3_total_changes64(file.GetHandle());
    m_SchemaAtTrack = SchemaVersion(file.GetHandle());
}

bool CLayerFileStore::HasChanges(CSQLiteDatabase& file) const
{
    // Every write runs in the open transaction: a row it changed or a table it
    // altered is what a rollback would take back.
    return sqlite3_total_changes64(file.GetHandle()) != m_ChangesAtTrack ||
           SchemaVersion(file.GetHandle()) != m_SchemaAtTrack;
}

long long CLayerFileStore::TakeNewId(CSQLiteDatabase* file, long long largestKnown, const CString& layerName,
                                     const std::function<bool()>&)
{
    // Ids grow from 1; a file whose ids are all negative still gets positive ones.
    const long long next = std::max(largestKnown + 1, 1LL);
    if (next <= INT_MAX)
        return next;
    if (!file)
        throw CSQLiteException("No object id is free in the layer " + layerName);
    if (file->QueryInt("select count(*) from _MapGeoData where mapeID=1;") == 0)
        return 1;
    CString sql;
    sql.Format("select min(mapeID)+1 from _MapGeoData a where mapeID>0 and mapeID<%d and not exists "
               "(select 1 from _MapGeoData b where b.mapeID=a.mapeID+1);",
               INT_MAX);
    const long long gap = file->QueryInt64(sql);
    if (gap <= 0 || gap > INT_MAX)
        throw CSQLiteException("No object id is free in the layer " + layerName);
    return gap;
}
