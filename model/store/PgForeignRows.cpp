// Statements and checks of the rows of a table another program made.
#include "model/store/PgForeignRows.h"

#include "core/ObjectTypes.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/store/PgGeometry.h"

#include <sqlite3.h>

namespace {
// The shape as the column takes it: a single shape into a multi column as a
// one-part multi (ST_Multi leaves a multi as it is).
std::string ShapeOf(const ForeignTableLayout& layout, int parameter)
{
    const std::string shape = "ST_GeomFromEWKB($" + std::to_string(parameter) + ")";
    return layout.kind.Left(5) == "MULTI" ? "ST_Multi(" + shape + ")" : shape;
}

// A field's value cast to its column's own type, from the text bound.
// Built by appending: GCC 12 warns falsely (-Wrestrict) of "$" + a string
// it inlines at -O2.
std::string Parameter(int parameter, const std::string& cast)
{
    std::string typed = "$";
    typed += std::to_string(parameter);
    typed += "::";
    typed += cast;
    return typed;
}

std::string Typed(const TableField& field, int parameter)
{
    return Parameter(parameter, "text::" + field.columnType);
}

const char* KindWords(unsigned kind)
{
    switch (kind) {
    case 1: return "a point";
    case 2: return "a line";
    case 3: return "a polygon";
    case 4: return "several points";
    case 5: return "a line of several parts";
    case 6: return "a polygon of several parts";
    default: return "a shape of another kind";
    }
}

const char* ColumnWords(const CString& kind)
{
    if (kind == "POINT") return "points only";
    if (kind == "MULTIPOINT") return "points only";
    if (kind == "LINESTRING") return "single lines only";
    if (kind == "MULTILINESTRING") return "lines only";
    if (kind == "POLYGON") return "single polygons only";
    if (kind == "MULTIPOLYGON") return "polygons only";
    return "shapes of another kind";
}

// The shape kinds a column of `kind` takes.
bool Takes(const CString& kind, unsigned shape)
{
    if (kind == "GEOMETRY")
        return shape >= 1 && shape <= 6;
    if (kind == "POINT")
        return shape == 1;
    if (kind == "MULTIPOINT")
        return shape == 1 || shape == 4;
    if (kind == "LINESTRING")
        return shape == 2;
    if (kind == "MULTILINESTRING")
        return shape == 2 || shape == 5;
    if (kind == "POLYGON")
        return shape == 3;
    if (kind == "MULTIPOLYGON")
        return shape == 3 || shape == 6;
    return false;
}
}

std::string ForeignUpdateSql(const ForeignTableLayout& layout)
{
    std::string set = layout.geometry + " = " + ShapeOf(layout, 2);
    int n = 2;
    for (const TableField& f : layout.fields) {
        ++n;
        const std::string p = Parameter(n, "text");
        set += ", " + f.column + " = CASE WHEN " + f.column + "::text IS NOT DISTINCT FROM (" + Typed(f, n) +
               ")::text OR (" + p + " IS NULL AND " + f.column + "::text = '') THEN " + f.column + " ELSE " +
               Typed(f, n) + " END";
    }
    return "UPDATE " + layout.qualified + " SET " + set + " WHERE " + layout.key + " = $1 AND xmin = $" +
           std::to_string(n + 1) + "::text::xid RETURNING xmin::text::bigint";
}

std::string ForeignInsertSql(const ForeignTableLayout& layout)
{
    std::string columns = layout.key + ", " + layout.geometry;
    std::string values = "$1, " + ShapeOf(layout, 2);
    int n = 2;
    for (const TableField& f : layout.fields) {
        ++n;
        columns += ", " + f.column;
        values += ", " + Typed(f, n);
    }
    return "INSERT INTO " + layout.qualified + " (" + columns + ")" +
           (layout.identityAlways ? " OVERRIDING SYSTEM VALUE" : "") + " VALUES (" + values +
           ") RETURNING xmin::text::bigint";
}

std::string ForeignDeleteSql(const ForeignTableLayout& layout)
{
    return "DELETE FROM " + layout.qualified + " WHERE " + layout.key + " = $1 AND xmin = $2::text::xid";
}

CString ForeignShapeRefusal(long long id, int objectType, const std::string& ewkb, const CString& kind,
                            const CString& table)
{
    CString why;
    const CString kept = " Every change of the map is kept: delete the object or give it another shape, then save "
                         "again.";
    // A text's words and an image's picture have no column in such a table:
    // written as their point or outline, they would be lost at the next opening.
    if (objectType == MAP_OBJECT_TEXT || objectType == MAP_OBJECT_IMAGE) {
        why.Format("The object %lld is %s, which the table %s, made by another program, cannot keep (only its "
                   "shape would be written).",
                   id, objectType == MAP_OBJECT_TEXT ? "a text" : "an image", (LPCTSTR)table);
        return why + kept;
    }
    const unsigned shape = WkbKind(ewkb.data(), ewkb.size());
    if (shape == 0) {
        why.Format("The object %lld has no shape the table %s can hold (too few points).", id, (LPCTSTR)table);
        return why + kept;
    }
    if (Takes(kind, shape))
        return CString();
    why.Format("The object %lld is %s, and the geometry column of the table %s holds %s.", id, KindWords(shape),
               (LPCTSTR)table, ColumnWords(kind));
    return why + kept;
}

// ---------------------------------------------------------------- the save
std::vector<std::vector<PgParam>> CPgTableStore::ForeignRows(CSQLiteDatabase& db, const std::vector<long long>& ids,
                                                             double tolerance)
{
    std::vector<std::vector<PgParam>> rows;
    rows.reserve(ids.size());
    RowReaders readers;
    PrepareRowReaders(db, readers);
    CSQLiteStatement& row = readers.geo;
    for (long long id : ids) {
        if (row.IsEmpty())
            throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
        row.Reset();
        row.BindInt64(0, id);
        if (row.Step() != SQLITE_ROW)
            throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
        const int type = row.ColumnInt(6);
        const std::string ewkb = RowShape(row, tolerance);
        row.Rewind();
        const CString refusal = ForeignShapeRefusal(id, type, ewkb, m_GeometryKind, m_Schema + "." + m_Table);
        if (!refusal.IsEmpty())
            throw CPgError(CPgError::kBadTable, refusal);
        std::vector<PgParam> params{PgParam::Int(id), PgParam::Bytes(ewkb.data(), ewkb.size())};
        AppendValues(readers, id, params);
        rows.push_back(std::move(params));
    }
    return rows;
}

ForeignTableLayout CPgTableStore::ForeignLayout() const
{
    return ForeignTableLayout{m_Qualified, m_KeyColumn, m_GeometryColumn, m_GeometryKind, m_IdentityAlways,
                              m_Settings.fields};
}

CString ForeignValueRefusal(const std::string& sqlState, const CString& table)
{
    // A value its column's type refuses, an empty one where a value is
    // required, a key already taken: the user's to mend, not the server's.
    const std::string kind = sqlState.substr(0, 2);
    if (kind != "22" && kind != "23")
        return CString();
    return "The table " + table +
           " refused a value of an object: a number, date or time it cannot read, a text longer than its column, "
           "an empty value where one is required, or a value another row holds. Every change of the map is kept: "
           "correct the value and save again.";
}
