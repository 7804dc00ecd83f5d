// A layer file of version 211 made from one the program wrote: every position
// record narrowed to two floats in place, as the program before double
// positions wrote them, and the version set back. The positions must be floats
// exactly for the file to hold what the objects held.
#pragma once

#include "core/MapStyle.h"
#include "core/ObjectTypes.h"
#include "platform/base/CString.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace oldlayer {

inline void AppendNarrowed(std::vector<BYTE>& out, const BYTE* data, int size)
{
    int at = 0;
    for (; at + 8 <= size; at += 8) {
        BYTE b[4];
        MapRecord::PutFloat(b, (float)MapRecord::GetDouble(data + at));
        out.insert(out.end(), b, b + 4);
    }
    out.insert(out.end(), data + at, data + size);
}

inline void AppendBytes(std::vector<BYTE>& out, const BYTE* data, int size)
{
    if (size > 0)
        out.insert(out.end(), data, data + size);
}

// narrow(column, type, value): column 0 geometry, 1 label, 2 property.
inline void Narrow(sqlite3_context* context, int, sqlite3_value** argv)
{
    const int column = sqlite3_value_int(argv[0]), type = sqlite3_value_int(argv[1]);
    sqlite3_value* value = argv[2];
    if (sqlite3_value_type(value) != SQLITE_BLOB) {
        sqlite3_result_value(context, value);
        return;
    }
    const BYTE* data = static_cast<const BYTE*>(sqlite3_value_blob(value));
    const int size = sqlite3_value_bytes(value);
    std::vector<BYTE> out;
    const bool arc = type == MAP_OBJECT_ARC || type == MAP_OBJECT_CHORD || type == MAP_OBJECT_PIE;
    if (column == 0) {
        const int head = arc ? std::min(32, size) : size;
        AppendNarrowed(out, data, head);
        AppendBytes(out, data + head, size - head);
    } else if (column == 1) {
        AppendNarrowed(out, data, std::min(16, size));
        AppendBytes(out, data + 16, size - 16);
    } else if (type == MAP_OBJECT_TEXT && size >= 300) {
        AppendBytes(out, data, 284);
        AppendNarrowed(out, data + 284, 16);
        AppendBytes(out, data + 300, size - 300);
    } else if (type == MAP_OBJECT_IMAGE && size >= 292) {
        AppendBytes(out, data, 292);
        for (int at = 292; at + 24 <= size; at += 24) {
            AppendBytes(out, data + at, 8);
            AppendNarrowed(out, data + at + 8, 16);
        }
    } else {
        sqlite3_result_value(context, value);
        return;
    }
    sqlite3_result_blob(context, out.data(), (int)out.size(), SQLITE_TRANSIENT);
}

// True when the file at `path` (closed by every other connection) now is a
// file of version 211.
inline bool MakeVersion211(const CString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path, &db) != SQLITE_OK)
        return false;
    sqlite3_create_function(db, "narrow", 3, SQLITE_UTF8, nullptr, Narrow, nullptr, nullptr);
    const int rc = sqlite3_exec(
        db,
        "begin;"
        "update _MapGeoData set mapeGeoData=narrow(0, mapeObjectType, mapeGeoData) "
        "where mapeObjectType in (3,4,5,6,7,8,9,10,11,14,15,16);"
        "update _MapGeoData set mapeLabelProp=narrow(1, mapeObjectType, mapeLabelProp);"
        "update _MapGeoData set mapeProperty=narrow(2, mapeObjectType, mapeProperty) where mapeObjectType in (12,13);"
        "update _MapProperty set MapEVersion=211 where ROWID=1;"
        "commit;",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

}
