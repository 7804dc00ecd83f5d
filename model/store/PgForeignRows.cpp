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
    // "MULTI" as a prefix covers MULTIPOINT, MULTILINESTRING and MULTIPOLYGON. For example,
    // parameter 2 into a MULTIPOLYGON column gives "ST_Multi(ST_GeomFromEWKB($2))", and into a
    // POLYGON column gives "ST_GeomFromEWKB($2)".
    const std::string shape = "ST_GeomFromEWKB($" + std::to_string(parameter) + ")";
    return layout.kind.Left(5) == "MULTI" ? "ST_Multi(" + shape + ")" : shape;
}

// A field's value cast to its column's own type, from the text bound.
// Built by appending: GCC 12 warns falsely (-Wrestrict) of "$" + a string
// it inlines at -O2.
std::string Parameter(int parameter, const std::string& cast)
{
    // For example, Parameter(3, "text") gives "$3::text".
    std::string typed = "$";
    typed += std::to_string(parameter);
    typed += "::";
    typed += cast;
    return typed;
}

std::string Typed(const TableField& field, int parameter)
{
    // The value is bound as text and the server casts it to the column's type. For example, a
    // bigint field at parameter 4 gives "$4::text::bigint".
    return Parameter(parameter, "text::" + field.columnType);
}

// What a write returns: the row's version, then every field's value as text.
std::string Returning(const ForeignTableLayout& layout)
{
    // The result's column 0 is the row's version and column 1 + i is field i. KeepTableValues and
    // ForeignComputedChangeRefusal count the columns on this order. xmin is cast through text to
    // reach bigint.
    std::string returning = " RETURNING xmin::text::bigint";
    for (const TableField& f : layout.fields)
        returning += ", " + f.column + "::text";
    return returning;
}

// Shared by the insert check, on values given, and the update check, on values changed.
CString ComputedRefusal(long long id, const TableField& field, const CString& table)
{
    CString why;
    why.Format("The object %lld has a value in the field %s, whose column the table %s computes itself: it cannot "
               "be written there. Every change of the map is kept: give the field back its value, or empty it, and "
               "save again.",
               id, (LPCTSTR)field.name, (LPCTSTR)table);
    return why;
}

const char* KindWords(unsigned kind)
{
    // The codes follow the same order as Takes: 1 to 3 are single shapes, and 4 to 6 are the multi
    // shapes of those.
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
    // A multi column also takes a single shape, which ShapeOf wraps, so the words name the shape
    // and not its count.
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
    // GEOMETRY takes any of the six kinds. A MULTI... column also takes the single shape of its
    // kind, because ShapeOf makes it a one-part multi.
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
    // Any other kind (an unknown or empty one) takes no shape, so ForeignShapeRefusal refuses
    // every object for it.
    return false;
}
}

std::string ForeignUpdateSql(const ForeignTableLayout& layout)
{
    // Parameters with no row keys: $1 key, $2 shape, fields, version, changed flags. With row
    // keys: $1 shape, fields, version, the key columns, changed flags. For example, with 3 fields
    // and no keys they are $1 key, $2 shape, $3–$5 fields, $6 version and $7 flags. With a
    // 2-column key they are $1 shape, $2–$4 fields, $5 version, $6–$7 key and $8 flags.
    const int shape = layout.keys ? 1 : 2;
    // No shape given: the row's shape was not changed, and is not written.
    std::string set = layout.geometry + " = CASE WHEN $" + std::to_string(shape) + "::bytea IS NULL THEN " +
                      layout.geometry + " ELSE " + ShapeOf(layout, shape) + " END";
    const int fieldCount = (int)layout.fields.size();
    // The row read: by its key's parameters after the version, or by $1.
    const auto match = [&layout, shape, fieldCount](const std::string& alias) {
        const std::string prefix = alias.empty() ? std::string() : alias + ".";
        // The key's parameters start right after the version, at shape + fieldCount + 2.
        return layout.keys ? layout.keys->MatchSql(shape + fieldCount + 2, alias) : prefix + layout.key + " = $1";
    };
    // Whether each value given for a column the table computes is the one
    // it held (the row before the update, as the statement's snapshot sees it).
    std::string held;
    // The fields changed: the parameter after the version and the key's.
    const std::string changed =
        "$" + std::to_string(shape + fieldCount + 2 + (layout.keys ? (int)layout.keys->Columns().size() : 0)) +
        "::boolean[]";
    // n moves to each field's parameter in turn. After the loop it is shape + fieldCount, so n + 1
    // is the version's parameter.
    int n = shape;
    for (const TableField& f : layout.fields) {
        ++n;
        const std::string p = Parameter(n, "text");
        // The flags array is indexed from 1, as the server indexes arrays. The first field (n =
        // shape + 1) reads element 1.
        const std::string unchanged = "NOT (" + changed + ")[" + std::to_string(n - shape) + "]";
        // A computed column is never set. A subquery added to RETURNING instead yields true when
        // the field was not changed, was given no value, or was given the text the row already
        // holds. ForeignComputedChangeRefusal reads these columns in this order.
        if (f.generated) {
            held += ", (SELECT " + unchanged + " OR " + p + " IS NULL OR kv_old." + f.column +
                    "::text IS NOT DISTINCT FROM (" + Typed(f, n) + ")::text FROM " + layout.qualified +
                    " kv_old WHERE " + match("kv_old") + ")";
            continue;
        }
        // A column keeps its value when its field is not flagged as changed, when it already has
        // the same text, or when it holds '' and the field is empty. The file stores an empty
        // value as NULL, so without that last case an empty text column would become NULL on every
        // update.
        set += ", " + f.column + " = CASE WHEN " + unchanged + " OR " + f.column + "::text IS NOT DISTINCT FROM (" +
               Typed(f, n) + ")::text OR (" + p + " IS NULL AND " + f.column + "::text = '') THEN " + f.column + " ELSE " +
               Typed(f, n) + " END";
    }
    // The xmin test makes the update match no row once another editor has changed the row since it
    // was read. Result columns: version, fields, the computed-column checks, then the key columns.
    return "UPDATE " + layout.qualified + " SET " + set + " WHERE " + match(std::string()) + " AND xmin = $" +
           std::to_string(n + 1) + "::text::xid" + Returning(layout) + held +
           (layout.keys ? ", " + layout.keys->KeySql() : std::string());
}

std::string ForeignInsertSql(const ForeignTableLayout& layout, const std::vector<bool>& defaults)
{
    // Without row keys the program gives the key as $1. With row keys the shape is $1, and the key
    // is written through its fields.
    std::string columns = layout.keys ? layout.geometry : layout.key + ", " + layout.geometry;
    std::string values = layout.keys ? ShapeOf(layout, 1) : "$1, " + ShapeOf(layout, 2);
    int n = layout.keys ? 1 : 2;
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const TableField& f = layout.fields[i];
        // A field that is computed, or defaulted and empty, is left out and its parameter number
        // is not used. ForeignStatementRow drops the same parameters, so the numbers stay
        // consecutive.
        if (f.generated || (i < defaults.size() && defaults[i]))
            continue;
        ++n;
        columns += ", " + f.column;
        values += ", " + Typed(f, n);
    }
    // With identityAlways the statement adds OVERRIDING SYSTEM VALUE, without which a GENERATED
    // ALWAYS identity column refuses a value given for it.
    return "INSERT INTO " + layout.qualified + " (" + columns + ")" +
           (layout.identityAlways ? " OVERRIDING SYSTEM VALUE" : "") + " VALUES (" + values + ")" + Returning(layout) +
           (layout.keys ? ", " + layout.keys->KeySql() : std::string());
}

std::vector<bool> ForeignDefaults(const ForeignTableLayout& layout, const std::vector<PgParam>& row)
{
    std::vector<bool> defaults(layout.fields.size(), false);
    const size_t first = FirstFieldParam(layout);
    // Field i's value is row[i + first]. A defaulted field with no value is left to the table's
    // default. Fields beyond a short row stay false.
    for (size_t i = 0; i < layout.fields.size() && i + first < row.size(); ++i)
        defaults[i] = layout.fields[i].defaulted && !row[i + first].value;
    return defaults;
}

std::vector<PgParam> ForeignStatementRow(const ForeignTableLayout& layout, std::vector<PgParam> row,
                                         const std::vector<bool>& defaults)
{
    std::vector<PgParam> kept;
    kept.reserve(row.size());
    const size_t first = FirstFieldParam(layout);
    for (size_t p = 0; p < row.size(); ++p) {
        // Parameters before `first` (key and shape) always stay. p - first is only used once p >=
        // first.
        const size_t field = p - first;
        const bool left = p >= first && field < layout.fields.size() &&
                          (layout.fields[field].generated || (field < defaults.size() && defaults[field]));
        if (!left)
            kept.push_back(std::move(row[p]));
    }
    return kept;
}

CString ForeignComputedRefusal(long long id, const ForeignTableLayout& layout, const std::vector<PgParam>& row,
                               const CString& table)
{
    const size_t first = FirstFieldParam(layout);
    // The first computed field given a value decides the refusal. An empty result means none was
    // given.
    for (size_t i = 0; i < layout.fields.size() && i + first < row.size(); ++i)
        if (layout.fields[i].generated && row[i + first].value)
            return ComputedRefusal(id, layout.fields[i], table);
    return CString();
}

CString ForeignMissingKeyRefusal(long long id, const ForeignTableLayout& layout, const std::vector<PgParam>& row,
                                 const CString& table)
{
    const size_t first = FirstFieldParam(layout);
    for (size_t i : layout.keyFields) {
        // A key field is skipped when it has a value or its column has a default. The first key
        // field with neither gives the refusal.
        if (i >= layout.fields.size() || i + first >= row.size() || row[i + first].value ||
            layout.fields[i].defaulted)
            continue;
        CString why;
        why.Format("The object %lld has no value in the field %s, which names its row in the table %s (its key, "
                   "which the table gives no default): it cannot be written there. Every change of the map is kept: "
                   "give the field a value no other row has, and save again.",
                   id, (LPCTSTR)layout.fields[i].name, (LPCTSTR)table);
        return why;
    }
    return CString();
}

CString ForeignComputedChangeRefusal(long long id, const ForeignTableLayout& layout, const CPgResult& r,
                                     const CString& table)
{
    // The checks follow the version (column 0) and the fields (1 to fields.size()), one for each
    // computed field in the order ForeignUpdateSql adds them. Only a false check refuses; NULL or
    // a missing column passes.
    int column = 1 + (int)layout.fields.size();
    for (const TableField& f : layout.fields) {
        if (!f.generated)
            continue;
        if (column < r.Columns() && !r.IsNull(0, column) && !r.Bool(0, column))
            return ComputedRefusal(id, f, table);
        ++column;
    }
    return CString();
}

bool ForeignValueFromTable(const ForeignTableLayout& layout, size_t i, const std::vector<bool>& defaults)
{
    // Such a value is the table's to decide. It is read back from the returned row into the file
    // rather than taken from the map.
    return i < layout.fields.size() && (layout.fields[i].generated || (i < defaults.size() && defaults[i]));
}

std::string ForeignDeleteSql(const ForeignTableLayout& layout)
{
    // Parameters are the key's columns then the version, or $1 key and $2 version. A version that
    // no longer matches affects no row.
    const std::string row = layout.keys ? layout.keys->MatchSql(1) + " AND xmin = $" +
                                              std::to_string(layout.keys->Columns().size() + 1) + "::text::xid"
                                        : layout.key + " = $1 AND xmin = $2::text::xid";
    // With no other geometry column, or with a geometry column that cannot be NULL, the row itself
    // is deleted.
    if (layout.otherGeometry.empty() || !layout.geometryNullable)
        return "DELETE FROM " + layout.qualified + " WHERE " + row;
    // The object of this column goes; a shape of another column stays with the row.
    std::string others;
    for (const std::string& column : layout.otherGeometry)
        others += (others.empty() ? "" : " OR ") + column + " IS NOT NULL";
    // Both parts see the same snapshot, so each row is either nulled (another column still has a
    // shape) or deleted, never both. The result is the count of rows hit (0 when the version no
    // longer matches) and the kept row's new version, or NULL when it was deleted.
    return "WITH kv_kept AS (UPDATE " + layout.qualified + " SET " + layout.geometry + " = NULL WHERE " + row +
           " AND (" + others + ") RETURNING xmin::text::bigint AS v), kv_gone AS (DELETE FROM " + layout.qualified +
           " WHERE " + row + " AND NOT (" + others + ") RETURNING 1) SELECT (SELECT count(*) FROM kv_kept) + "
           "(SELECT count(*) FROM kv_gone), (SELECT max(v) FROM kv_kept)";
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
    // Kind 0 is reported as too few points to make a shape.
    const unsigned shape = WkbKind(ewkb.data(), ewkb.size());
    if (shape == 0) {
        why.Format("The object %lld has no shape the table %s can hold (too few points).", id, (LPCTSTR)table);
        return why + kept;
    }
    // An empty result means the column takes the shape.
    if (Takes(kind, shape))
        return CString();
    why.Format("The object %lld is %s, and the geometry column of the table %s holds %s.", id, KindWords(shape),
               (LPCTSTR)table, ColumnWords(kind));
    return why + kept;
}

bool CPgTableStore::TakesLines() const
{
    // An own table takes any shape. Otherwise lines fit a GEOMETRY, LINESTRING or MULTILINESTRING
    // column.
    return m_Own || Takes(m_GeometryKind, 2);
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
        // A statement that failed to prepare is empty, and each object would then fail, so the
        // save stops with SQLite's message.
        if (row.IsEmpty())
            throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
        row.Reset();
        row.BindInt64(0, id);
        if (row.Step() != SQLITE_ROW)
            throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
        const int type = row.ColumnInt(6);
        const std::string ewkb = RowShape(row, tolerance);
        row.Rewind();
        // One object the table cannot hold throws kBadTable with the message meant for the user.
        const CString refusal = ForeignShapeRefusal(id, type, ewkb, m_GeometryKind, m_Schema + "." + m_Table);
        if (!refusal.IsEmpty())
            throw CPgError(CPgError::kBadTable, refusal);
        std::vector<PgParam> params;
        // Without row keys the object's id is the key, $1, ahead of the shape. This matches the
        // parameter order of ForeignInsertSql and ForeignUpdateSql.
        if (!m_RowKeys)
            params.push_back(PgParam::Int(id));
        params.push_back(PgParam::Bytes(ewkb.data(), ewkb.size()));
        AppendValues(readers, id, params);
        rows.push_back(std::move(params));
    }
    return rows;
}

void CPgTableStore::KeepTableValues(const ForeignTableLayout& layout, long long id, const CPgResult& r,
                                    const std::vector<bool>& defaults)
{
    TableValues::mapped_type values;
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        if (!ForeignValueFromTable(layout, i, defaults))
            continue;
        // Field i is column 1 + i of the returned row, after the version. A NULL is kept as no
        // value.
        const int column = 1 + (int)i;
        values.emplace_back(i, r.IsNull(0, column) ? std::nullopt : std::optional<std::string>(r.View(0, column)));
    }
    // Only objects with at least one value from the table are recorded.
    if (!values.empty())
        m_WrittenValues[id] = std::move(values);
}

void CPgTableStore::WriteTableValues(CSQLiteDatabase& db, TableValues& given)
{
    if (given.empty())
        return;
    // The file's value columns by position: the first is the id.
    const std::vector<CString> names = WorkingValueColumns(db);
    // A row of values for each object still in the file (one deleted since is left so).
    CSQLiteStatement row;
    // A values row is made only for an object still in _MapGeoData. "Insert or ignore" leaves an
    // existing row as it is, and the step ends in DONE in both cases.
    db.Prepare("insert or ignore into _MapMetaData(mapeID) select mapeID from _MapGeoData where mapeID=?;", row);
    // One update statement per value column is prepared on first use and reused for every later
    // object.
    std::vector<CSQLiteStatement> setters(names.size());
    for (auto& [id, values] : given) {
        if (row.IsEmpty())
            throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
        row.Reset();
        row.BindInt64(0, id);
        if (row.Step() != SQLITE_DONE)
            throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
        for (const auto& [field, value] : values) {
            // A field index beyond the file's columns or the layer's fields is skipped.
            if (field >= names.size() || field >= m_Settings.fields.size())
                continue;
            CSQLiteStatement& set = setters[field];
            if (set.IsEmpty()) {
                CString quoted = names[field];
                // Double quotes are doubled so that the name stays one quoted identifier.
                quoted.Replace("\"", "\"\"");
                db.Prepare("update _MapMetaData set \"" + quoted + "\"=? where mapeID=?;", set);
                if (set.IsEmpty())
                    throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
            }
            set.Reset();
            // An empty value is NULL, as a read stores it.
            const CString text = value ? FileValueText(m_Settings.fields[field], value->data(), (int)value->size())
                                       : CString();
            if (!text.IsEmpty())
                set.BindText(0, text);
            set.BindInt64(1, id);
            if (set.Step() != SQLITE_DONE)
                throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
        }
        // The ids written here are recorded in m_ValuesFromTable.
        m_ValuesFromTable.push_back(id);
    }
    // Cleared so that a later call does not write the same values again.
    given.clear();
}

ForeignTableLayout CPgTableStore::ForeignLayout() const
{
    ForeignTableLayout layout{m_Qualified, m_KeyColumn, m_GeometryColumn, m_GeometryKind, m_IdentityAlways,
                              m_Settings.fields, m_RowKeys ? &*m_RowKeys : nullptr, {}, m_OtherGeometry,
                              m_GeometryNullable};
    // keyFields lists the index of each field whose column is one of the key's. A key column with
    // no field adds none.
    if (m_RowKeys)
        for (const PgKeyColumn& key : m_RowKeys->Columns())
            for (size_t i = 0; i < layout.fields.size(); ++i)
                if (layout.fields[i].column == key.column)
                    layout.keyFields.push_back(i);
    return layout;
}

CString ForeignValueRefusal(const std::string& sqlState, const CString& table)
{
    // A value its column's type refuses, an empty one where a value is
    // required, a key already taken: the user's to mend, not the server's.
    const std::string kind = sqlState.substr(0, 2);
    // Only SQLSTATE classes 22 (data exception) and 23 (integrity constraint violation) are the
    // user's to mend. Any other state gives an empty result.
    if (kind != "22" && kind != "23")
        return CString();
    return "The table " + table +
           " refused a value of an object: a number, date or time it cannot read, a text longer than its column, "
           "an empty value where one is required, or a value another row holds. Every change of the map is kept: "
           "correct the value and save again.";
}

std::vector<CString> WorkingValueColumns(CSQLiteDatabase& db)
{
    std::vector<CString> names;
    CSQLiteStatement columns;
    // "limit 0" yields the columns without reading rows. If the prepare fails, the list is empty
    // and WriteTableValues skips every value.
    db.Prepare("select * from main._MapMetaData limit 0;", columns);
    for (int c = 1; !columns.IsEmpty() && c < columns.ColumnCount(); ++c)
        names.push_back(columns.ColumnName(c));
    return names;
}
