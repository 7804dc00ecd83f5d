// What the import targets (shapefile, GPX) share: the map they import for and
// the row counts they check the new layer file by.
#pragma once

#include "model/layers/MapModel.h"

#include <ogr_spatialref.h>
#include <sqlite3.h>

// The map the imports write for, made once: in UTM zone 33 north, without layers.
inline CMapModel& FuzzUtmMap()
{
    static CMapModel map;
    if (!map.GetSpatialReference()) {
        auto* utm = new OGRSpatialReference();
        utm->importFromEPSG(32633);
        map.SetSpatialReference(utm, 32633);
    }
    return map;
}

// The single integer `sql` selects, or -1 when it selects none.
inline long long FuzzCount(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}
