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

static_assert(CMapLabel::RecordSize(VertexLayout::Float) == 124 && CMapLabel::RecordSize(VertexLayout::Double) == 132
                  && TextRecordSize(VertexLayout::Float) == 292 && TextRecordSize(VertexLayout::Double) == 300
                  && ArcRecordSize(VertexLayout::Float) == 56 && LineRecordSize(VertexLayout::Double) == 32,
              "the refusals name the sizes");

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
    int fitting = 0, others = 0, neither = 0;
    const char* firstRecord = nullptr;
    long long firstSize = 0;
    // A value that is no BLOB, or an empty one, is no record.
    const auto weigh = [&](const char* record, long long size, int statedSize, int otherSize) {
        if (size <= 0)
            return;
        if (size == statedSize) {
            ++fitting;
        } else if (size == otherSize) {
            if (others++ == 0) {
                firstRecord = record;
                firstSize = size;
            }
        } else {
            ++neither;
        }
    };
    if (const int statedSize = FixedGeometrySize(type, stated))
        weigh(type == MAP_OBJECT_NODE ? "position record" : "geometry record", geometry, statedSize,
              FixedGeometrySize(type, other));
    weigh("label record", label, CMapLabel::RecordSize(stated), CMapLabel::RecordSize(other));
    if (type == MAP_OBJECT_TEXT)
        weigh("text record", property, TextRecordSize(stated), TextRecordSize(other));
    if (fitting + others + neither == 0)
        return;
    if (others == 0 && neither == 0)
        ++evidence.agreeing;
    else if (fitting == 0 && neither == 0)
        ++evidence.disagreeing;
    else
        ++evidence.standing;
    if (others > 0 && evidence.withOther++ == 0)
        evidence.firstDisagreeing.Format("the %s of id %lld has a %s of %lld bytes", KindName(type), id, firstRecord,
                                         firstSize);
}

const char* FindOtherLayoutRecord(int type, long long geometry, long long label, long long property,
                                  VertexLayout layout)
{
    const bool floats = layout == VertexLayout::Float;
    const VertexLayout other = Other(layout);
    if (const int otherSize = FixedGeometrySize(type, other); otherSize && geometry == otherSize) {
        if (type == MAP_OBJECT_NODE)
            return floats ? "its position record is 16 bytes long, as only a file of double positions writes it"
                          : "its position record is 8 bytes long, as only a file of float positions writes it";
        if (type == MAP_OBJECT_LINE)
            return floats ? "its line record is 32 bytes long, as only a file of double positions writes it"
                          : "its line record is 16 bytes long, as only a file of float positions writes it";
        return floats ? "its arc record is 72 bytes long, as only a file of double positions writes it"
                      : "its arc record is 56 bytes long, as only a file of float positions writes it";
    }
    if (label == CMapLabel::RecordSize(other))
        return floats ? "its label record is 132 bytes long, as only a file of double positions writes it"
                      : "its label record is 124 bytes long, as only a file of float positions writes it";
    if (type == MAP_OBJECT_TEXT && property == TextRecordSize(other))
        return floats ? "its text record is 300 bytes long, as only a file of double positions writes it"
                      : "its text record is 292 bytes long, as only a file of float positions writes it";
    return nullptr;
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
