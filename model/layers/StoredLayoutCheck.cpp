// The fixed-size records of a layer file weighed against the layout its
// version states. Only the sizes are read (SQLite answers length() and
// typeof() of a BLOB from the record header, without its content), so the
// weighing costs one pass over the rows' headers.
#include "model/layers/StoredLayoutCheck.h"

#include "core/MapLabel.h"
#include "core/ObjectTypes.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "model/geometry/StoredGeometry.h"
#include "model/geometry/StoredWidening.h"

#include <sqlite3.h>

namespace {
// The size of the geometry record of a kind of a fixed size in `layout`, 0
// for the other kinds.
int FixedGeometrySize(int type, VertexLayout layout)
{
    switch (type) {
    case MAP_OBJECT_NODE: return VertexRecordSize(layout);
    case MAP_OBJECT_LINE: return LineRecordSize(layout);
    case MAP_OBJECT_ARC:
    case MAP_OBJECT_CHORD:
    case MAP_OBJECT_PIE: return ArcRecordSize(layout);
    default: return 0;
    }
}

const char* KindName(int type)
{
    switch (type) {
    case MAP_OBJECT_NODE: return "node";
    case MAP_OBJECT_LINE: return "line";
    case MAP_OBJECT_ARC: return "arc";
    case MAP_OBJECT_CHORD: return "chord";
    case MAP_OBJECT_PIE: return "pie";
    case MAP_OBJECT_TEXT: return "text";
    default: return "object";
    }
}

// The text's property record: its anchor closes it (model/objects/MapText.h).
constexpr int TextRecordSize(VertexLayout layout)
{
    return kStoredTextAnchorOffset + VertexRecordSize(layout);
}

constexpr VertexLayout Other(VertexLayout layout)
{
    return layout == VertexLayout::Float ? VertexLayout::Double : VertexLayout::Float;
}

// The columns a weighing reads after the id: the type as an integer, then
// the lengths of the geometry, label and property records (-1 where the
// value is no BLOB). SQLite answers them from the record header, without the
// values' content.
const char* const kStoredLayoutColumns =
    "CAST(mapeObjectType AS INTEGER), "
    "case when typeof(mapeGeoData)='blob' then length(mapeGeoData) else -1 end, "
    "case when typeof(mapeLabelProp)='blob' then length(mapeLabelProp) else -1 end, "
    "case when typeof(mapeProperty)='blob' then length(mapeProperty) else -1 end";
}

void WeighStoredRow(StoredLayoutEvidence& evidence, VertexLayout stated, long long id, int type, long long geometry,
                    long long label, long long property)
{
    const VertexLayout other = Other(stated);
    const auto weigh = [&](const char* record, long long size, int statedSize, int otherSize) {
        if (size == statedSize) {
            ++evidence.agreeing;
        } else if (size == otherSize) {
            if (evidence.disagreeing++ == 0)
                evidence.firstDisagreeing.Format("the %s of id %lld has a %s of %lld bytes", KindName(type), id,
                                                 record, size);
        }
    };
    if (const int statedSize = FixedGeometrySize(type, stated))
        weigh(type == MAP_OBJECT_NODE ? "position record" : "geometry record", geometry, statedSize,
              FixedGeometrySize(type, other));
    weigh("label record", label, CMapLabel::RecordSize(stated), CMapLabel::RecordSize(other));
    if (type == MAP_OBJECT_TEXT)
        weigh("text record", property, TextRecordSize(stated), TextRecordSize(other));
}

StoredLayoutEvidence WeighStoredLayout(CSQLiteDatabase& db, const CString& table, VertexLayout stated)
{
    StoredLayoutEvidence evidence;
    CString sql;
    sql.Format("select mapeID, %s from %s;", kStoredLayoutColumns, SqlIdentifier(table).GetString());
    CSQLiteStatement stmt;
    if (db.Prepare(sql, stmt) != SQLITE_OK || stmt.IsEmpty())
        return evidence;
    while (stmt.Step() == SQLITE_ROW)
        WeighStoredRow(evidence, stated, stmt.ColumnInt64(0), stmt.ColumnInt(1), stmt.ColumnInt64(2),
                       stmt.ColumnInt64(3), stmt.ColumnInt64(4));
    return evidence;
}
