// The upgrade of a layer file of float positions (version 211 and older) to
// the double layout (core/VertexRecord.h). It runs inside the transaction the
// layer keeps open on its file, so it reaches the file with the layer's next
// save and never without it: a map closed unsaved leaves the file in its old
// version, and a process killed at any point leaves the old file or the new
// one whole (SQLite's journal over the commit, and the file-set journal of
// core/FileSetCommit over a save into other files). The records are rewritten
// in SQL by functions of this connection (model/geometry/StoredWidening.h), in
// a savepoint: a write that fails takes back the upgrade alone.
#include "model/layers/MapLayer.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/MapLabel.h"
#include "core/ObjectTypes.h"
#include "model/geometry/StoredGeometry.h"
#include "model/geometry/StoredWidening.h"

#include <sqlite3.h>

#include <optional>
#include <vector>

namespace {
enum class Column { Geometry, Label, Property };

template <Column C>
bool IsDamagedFixedRecord(int type, int size)
{
    if constexpr (C == Column::Label)
        return size < CMapLabel::RecordSize(VertexLayout::Float);
    if constexpr (C == Column::Geometry) {
        switch (type) {
        case MAP_OBJECT_NODE: return size != VertexRecordSize(VertexLayout::Float);
        case MAP_OBJECT_LINE: return size != LineRecordSize(VertexLayout::Float);
        case MAP_OBJECT_ARC:
        case MAP_OBJECT_CHORD:
        case MAP_OBJECT_PIE: return size != ArcRecordSize(VertexLayout::Float);
        default: return false;
        }
    }
    return false;
}

// kv_widen_geometry(type, value), kv_widen_label(value), kv_widen_property(type, value):
// the value in the double layout; a value that is no BLOB, or a column that
// holds no position for the kind, comes back as it is.
template <Column C>
void WidenFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    sqlite3_value* value = argv[argc - 1];
    if (sqlite3_value_type(value) != SQLITE_BLOB) {
        sqlite3_result_value(context, value);
        return;
    }
    const int size = sqlite3_value_bytes(value);
    const BYTE* data = static_cast<const BYTE*>(sqlite3_value_blob(value));
    const int type = argc > 1 ? sqlite3_value_int(argv[0]) : 0;
    // A record of a kind of fixed size that is not of its float size is
    // damaged, and refused in either layout; widened, it could reach the
    // size of a sound float record (a line of 8 bytes becomes one of 16), and
    // the upgraded file would hold a record that contradicts its version
    // (model/layers/StoredLayoutCheck.h). It stays as it is.
    if (IsDamagedFixedRecord<C>(type, size)) {
        sqlite3_result_value(context, value);
        return;
    }
    std::optional<std::vector<BYTE>> wide;
    if constexpr (C == Column::Geometry)
        wide = WidenStoredGeometry(type, data, size);
    else if constexpr (C == Column::Property)
        wide = WidenStoredProperty(type, data, size);
    else
        wide = WidenStoredLabel(data, size);
    if (!wide) {
        sqlite3_result_value(context, value);
        return;
    }
    // An empty BLOB stays a BLOB, not NULL.
    static const BYTE kNone = 0;
    sqlite3_result_blob(context, wide->empty() ? &kNone : wide->data(), (int)wide->size(), SQLITE_TRANSIENT);
}

struct WidenFunctions {
    sqlite3* db;
    explicit WidenFunctions(sqlite3* handle) : db(handle)
    {
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        sqlite3_create_function(db, "kv_widen_geometry", 2, flags, nullptr, WidenFunction<Column::Geometry>, nullptr,
                                nullptr);
        sqlite3_create_function(db, "kv_widen_label", 1, flags, nullptr, WidenFunction<Column::Label>, nullptr,
                                nullptr);
        sqlite3_create_function(db, "kv_widen_property", 2, flags, nullptr, WidenFunction<Column::Property>, nullptr,
                                nullptr);
    }
    ~WidenFunctions()
    {
        sqlite3_create_function(db, "kv_widen_geometry", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
        sqlite3_create_function(db, "kv_widen_label", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
        sqlite3_create_function(db, "kv_widen_property", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
    }
    WidenFunctions(const WidenFunctions&) = delete;
    WidenFunctions& operator=(const WidenFunctions&) = delete;
};

// Each column is read as the kinds' readers read it: the type as an integer.
constexpr const char* kWidenSql[] = {
    "update _MapGeoData set mapeGeoData=kv_widen_geometry(CAST(mapeObjectType AS INTEGER), mapeGeoData) "
    "where typeof(mapeGeoData)='blob' and CAST(mapeObjectType AS INTEGER) in (3,4,5,6,7,8,9,10,11,14,15,16);",
    "update _MapGeoData set mapeLabelProp=kv_widen_label(mapeLabelProp) where typeof(mapeLabelProp)='blob';",
    "update _MapGeoData set mapeProperty=kv_widen_property(CAST(mapeObjectType AS INTEGER), mapeProperty) "
    "where typeof(mapeProperty)='blob' and CAST(mapeObjectType AS INTEGER) in (12,13);",
};
}

bool CMapLayer::UpgradeVertexLayout()
{
    CSQLiteDatabase* db = m_pDatabase.get();
    if (!db || m_VertexLayout == VertexLayout::Double)
        return true;
    // No statement of the file may stand on a row being rewritten.
    FinalizeStatements();
    const WidenFunctions functions(db->GetHandle());
    try {
        db->ExecuteChecked("SAVEPOINT kv_vertex_upgrade;");
        try {
            for (const char* sql : kWidenSql)
                db->ExecuteChecked(sql);
            CString sql;
            sql.Format("update _MapProperty set MapEVersion=%d where ROWID=1;", kVersionCurrent);
            db->ExecuteChecked(sql);
            db->ExecuteChecked("RELEASE kv_vertex_upgrade;");
        } catch (const CSQLiteException&) {
            db->Execute("ROLLBACK TO kv_vertex_upgrade;");
            db->Execute("RELEASE kv_vertex_upgrade;");
            throw;
        }
    } catch (const CSQLiteException&) {
        // The file stays as it was, and so does the layer: read in floats,
        // and never written, as nothing else could be written in its layout.
        if (!sqlite3_get_autocommit(db->GetHandle()))
            db->Execute("ROLLBACK TRANSACTION;");
        m_bReadOnly = true;
        m_strReadOnlyWhy = "could not be upgraded to the current version, and nothing can be written in its old layout";
        // The connection could still write: the paths that do not ask
        // IsEditable (a clone, a property sheet) would write rows of the new
        // layout into a file of the old one.
        db->Execute("PRAGMA query_only = 1;");
        return false;
    }
    SetVertexLayout(VertexLayout::Double);
    return true;
}

void CMapLayer::SetVertexLayout(VertexLayout layout)
{
    if (layout == m_VertexLayout)
        return;
    m_VertexLayout = layout;
    // Both caches hold rows as they were stored.
    m_Kept.Clear();
    m_DrawnRows.SetVertexLayout(layout);
}
