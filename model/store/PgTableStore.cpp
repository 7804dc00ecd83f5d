// The layer's table on the server: its layout made and read, its rows copied
// into the layer's working file and the working file's changes written back,
// each one checked against the row's version.
#include "model/store/PgTableStore.h"

#include "core/MapField.h"
#include "core/MapFieldValue.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/store/PgCopyFeed.h"
#include "model/store/PgFieldList.h"
#include "model/store/PgFieldMerge.h"
#include "model/store/PgForeignFields.h"
#include "model/store/PgForeignRows.h"
#include "model/store/PgGeometry.h"
#include "model/store/PgNames.h"
#include "model/store/PgOwnColumns.h"
#include "model/store/PgVersionDigest.h"
#include "model/store/RecordedHeights.h"
#include "model/store/WorkingRowLooks.h"
#include "platform/base/Clock.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <utility>

namespace {
using namespace PgLayerColumns;

// Ids reserved ahead from the server's sequence, so that new objects (a
// recording among them) go on while the server cannot be reached: at one
// fix a second, a recording goes on for more than a quarter of an hour on
// what is left when the server went (refilled from half of it).
constexpr int kIdReserve = 2048;
// Rows handed on at a time while a working file is filled.
constexpr int kFetchRows = 5000;
// Rows of the working file written by one insert, at most.
constexpr int kRowsPerInsert = 64;
// The columns of _MapGeoData.
constexpr int kGeoColumns = 9;

const char* const kRecordColumns[] = {kLabelRecord, kLabelText, kStyleRecord, kBoundary,
                                      kGeometryRecord, kKind,      kAttribute,   kActiveHandle};

// Whether a row of id `id` can be an object of a layer; one that cannot is
// refused, named with its id.
bool TakesId(long long id, std::vector<std::pair<long long, CString>>& refused)
{
    if (id > 0 && id <= INT_MAX)
        return true;
    refused.emplace_back(id, "an id beyond the ids of a layer");
    return false;
}

std::string IdArray(const std::vector<long long>& ids)
{
    std::string text = "{";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i)
            text += ',';
        text += std::to_string(ids[i]);
    }
    return text + "}";
}

// A field's value from the working file's text for the server: NULL when empty.
PgParam ServerValue(int type, const CString& text)
{
    if (text.IsEmpty())
        return PgParam::Null();
    if (type == FIELD_TYPE_BOOL)
        return PgParam::Text(text.CompareNoCase("T") == 0 ? "true" : "false");
    return PgParam::Text(std::string(text.GetString(), (size_t)text.GetLength()));
}

std::string Cast(int type)
{
    return "::" + PgColumnType(type);
}

// One run of a kept insert or update, which stays prepared for the next row.
void StepWrite(CSQLiteDatabase& db, CSQLiteStatement& stmt)
{
    if (stmt.Step() != SQLITE_DONE)
        throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
    stmt.Rewind();
}

void Bind(CSQLiteStatement& stmt, int index, const CPgResult& rows, int r, int c)
{
    if (rows.IsNull(r, c))
        return;
    stmt.BindBlob(index, rows.Data(r, c), rows.Length(r, c), SQLITE_STATIC);
}

void WriteSettingsRow(CPgConnection& connection, const CString& schema, const CString& table,
                      const TableLayerSettings& settings)
{
    connection.Exec("INSERT INTO " + QualifiedTable(schema, "kv_layer_settings") +
                        " VALUES ($1, $2, $3, $4) ON CONFLICT (table_name) DO UPDATE "
                        "SET style = EXCLUDED.style, label_field = EXCLUDED.label_field, fields = EXCLUDED.fields",
                    {PgParam::Text(table.GetString()),
                     settings.style.empty() ? PgParam::Null()
                                            : PgParam::Bytes(settings.style.data(), settings.style.size()),
                     PgParam::Text(settings.labelField.GetString()), PgParam::Text(EncodeTableFields(settings.fields))});
}

// A table never analysed has no estimate (and one whose index was built while
// it was empty says 0), which the list showed as "about 0 rows" however many
// it held: such a table is counted, up to a bound that keeps a large one quick.
void CountFewRows(CPgConnection& connection, GeometryTableInfo& t)
{
    constexpr long long kBound = 100000;
    try {
        const CPgResult r = connection.Exec("SELECT count(*) FROM (SELECT 1 FROM " + QualifiedTable(t.schema, t.table) +
                                            " LIMIT " + std::to_string(kBound) + ") t");
        t.estimatedRows = r.Int64(0, 0);
        t.rowsAtLeast = t.estimatedRows >= kBound;
    } catch (const CPgError& e) {
        // A table the role may not read stays listed without a count.
        if (e.GetKind() != CPgError::kPermission && e.GetKind() != CPgError::kNoTable)
            throw;
        t.estimatedRows = -1;
    }
}
}

// One the field cannot hold (a date before year 1 or "infinity" in another
// program's table) is kept as the server gave it, not dropped.
CString FileValueText(const TableField& field, const char* data, int length)
{
    const CString given(data, length);
    // A text is kept whole: cut to the field's width here, it would reach
    // the table cut at the row's next save.
    if (field.type == FIELD_TYPE_STRING)
        return given;
    CMapFieldValue value(CMapField(field.name, field.type, field.width));
    return value.SetValueText(given) ? value.GetValueText() : given;
}

// ---------------------------------------------------------------- catalogue
void CheckPostgis(CPgConnection& connection)
{
    const CPgResult r = connection.Exec("SELECT 1 FROM pg_extension WHERE extname = 'postgis'");
    if (r.Rows() == 0)
        throw CPgError(CPgError::kNoPostgis,
                       "The database has no PostGIS: layers cannot be kept in it. Ask its administrator to run "
                       "CREATE EXTENSION postgis in it.");
}

std::vector<GeometryTableInfo> ListGeometryTables(CPgConnection& connection)
{
    CheckPostgis(connection);
    const CPgResult r = connection.Exec(
        "SELECT g.f_table_schema, g.f_table_name, g.f_geometry_column, g.type, g.srid, "
        "coalesce(c.reltuples, -1)::bigint FROM geometry_columns g "
        "LEFT JOIN pg_namespace n ON n.nspname = g.f_table_schema "
        "LEFT JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = g.f_table_name "
        "ORDER BY 1, 2, 3");
    std::vector<GeometryTableInfo> tables;
    for (int i = 0; i < r.Rows(); ++i) {
        GeometryTableInfo t;
        t.schema = r.Text(i, 0);
        t.table = r.Text(i, 1);
        t.column = r.Text(i, 2);
        t.kind = r.Text(i, 3);
        t.srid = (int)r.Int64(i, 4);
        t.estimatedRows = r.Int64(i, 5);
        if (t.estimatedRows <= 0)
            CountFewRows(connection, t);
        tables.push_back(t);
    }
    return tables;
}

void CreateLayerTable(CPgConnection& connection, const CString& schema, const CString& table, int srid,
                      const TableLayerSettings& settings)
{
    CheckPostgis(connection);
    const std::string q = QualifiedTable(schema, table);
    const CPgResult exists = connection.Exec("SELECT to_regclass($1) IS NOT NULL", {PgParam::Text(q)});
    if (exists.Bool(0, 0))
        throw CPgError(CPgError::kBadTable, "A table named " + table + " is already in the database: choose another name.");
    std::string columns = std::string(kId) + " bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, " + kKind +
                          " smallint NOT NULL, " + kLabelRecord + " bytea, " + kLabelText + " text, " +
                          kStyleRecord + " bytea, " + kBoundary + " bytea, " + kGeometryRecord + " bytea, " +
                          kAttribute + " bigint NOT NULL DEFAULT 0, " + kActiveHandle +
                          " integer NOT NULL DEFAULT -1, " + kGeometry + " geometry(Geometry, " +
                          std::to_string(srid > 0 ? srid : 0) + ")";
    std::vector<std::string> seen;
    for (const TableField& f : settings.fields) {
        if (std::find(seen.begin(), seen.end(), f.column) != seen.end())
            throw CPgError(CPgError::kBadTable, "Two fields of the layer would take the column " +
                                                    CString(f.column.c_str()) + ": rename one first.");
        seen.push_back(f.column);
        columns += ", " + f.column + " " + PgColumnType(f.type);
    }
    columns += std::string(", ") + kVersion + " bigint NOT NULL DEFAULT 1, " + kEditor +
               " text NOT NULL DEFAULT session_user, " + kEdited + " timestamptz NOT NULL DEFAULT now()";
    const std::string settingsTable = QualifiedTable(schema, "kv_layer_settings");
    const std::string notify = QualifiedTable(schema, "kv_layer_notify");
    connection.Exec("CREATE TABLE " + q + " (" + columns + ")");
    connection.Exec("CREATE INDEX ON " + q + " USING gist (" + kGeometry + ")");
    connection.Exec("CREATE TABLE IF NOT EXISTS " + settingsTable +
                    " (table_name text PRIMARY KEY, style bytea, label_field text, fields text NOT NULL)");
    connection.Exec("CREATE OR REPLACE FUNCTION " + notify +
                    "() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                    "IF TG_OP = 'DELETE' THEN PERFORM pg_notify('kv_layer_' || TG_RELID, OLD.id::text); "
                    "ELSE PERFORM pg_notify('kv_layer_' || TG_RELID, NEW.id::text); END IF; RETURN NULL; END $f$");
    connection.Exec("CREATE TRIGGER kv_notify AFTER INSERT OR UPDATE OR DELETE ON " + q +
                    " FOR EACH ROW EXECUTE FUNCTION " + notify + "()");
    WriteSettingsRow(connection, schema, table, settings);
}

// ---------------------------------------------------------------- opening
CPgTableStore::~CPgTableStore()
{
    // Another layer of the connection may follow the same table.
    if (m_Listening)
        m_Connection->Unlisten(m_Channel);
    for (unsigned ticket : {m_IdTicket, m_ReadTicket, m_VersionTicket, m_CountTicket, m_UnderTicket})
        m_Connection->ForgetAhead(ticket);
}

std::unique_ptr<CPgTableStore> CPgTableStore::Open(std::shared_ptr<CPgConnection> connection, const CString& schema,
                                                   const CString& table, int mapSrid, const CString& column)
{
    std::unique_ptr<CPgTableStore> store(new CPgTableStore());
    store->m_ShownSrid = mapSrid;
    store->m_GeometryName = column;
    store->m_Connection = std::move(connection);
    store->m_Schema = schema.IsEmpty() ? CString("public") : schema;
    store->m_Table = table;
    store->m_Qualified = QualifiedTable(store->m_Schema, table);
    store->ReadLayout();
    store->CheckTransform();
    store->ReadPrivileges();
    store->ReserveIds();
    return store;
}

CString CPgTableStore::Describe() const
{
    return m_Schema + "." + m_Table + " on " + m_Connection->GetSettings().Describe();
}

void CPgTableStore::ReadLayout()
{
    CPgConnection& c = *m_Connection;
    CheckPostgis(c);
    const CPgResult oid = c.Exec("SELECT to_regclass($1)::oid::bigint, coalesce((SELECT greatest(reltuples, 0)::bigint "
                                 "FROM pg_class WHERE oid = to_regclass($1)), 0)",
                                 {PgParam::Text(m_Qualified)});
    if (oid.IsNull(0, 0))
        throw CPgError(CPgError::kNoTable, "The table " + m_Schema + "." + m_Table + " is not in the database.");
    m_Oid = oid.Int64(0, 0);
    m_Channel = "kv_layer_" + std::to_string(m_Oid);
    m_EstimatedRows = oid.Int64(0, 1);

    // The table's geometry columns as geometry_columns lists them, asked of
    // the catalogue by the table's oid: the view walks every column of the
    // database, and even planning it loads PostGIS into a new connection's
    // server process, which took tens of milliseconds of each opening (a
    // table of this program's layout is read without PostGIS). Its system
    // is that of the column's type (bits 8 to 28 of its modifier, signed),
    // else the one a check of the table's (older PostGIS tables) keeps,
    // which only the view reads: asked of it only for a table with checks.
    const CPgResult geo = c.Exec(
        "SELECT a.attname, CASE WHEN a.atttypmod < 0 THEN 0 ELSE ((a.atttypmod & 268435200) - "
        "(a.atttypmod & 268435456)) >> 8 END, EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conrelid = a.attrelid "
        "AND k.contype = 'c'), a.atttypmod < 0, a.attnotnull, a.atthasdef, a.attnum FROM pg_attribute a "
        "JOIN pg_class r ON r.oid = a.attrelid JOIN pg_type t ON "
        "t.oid = a.atttypid WHERE a.attrelid = to_regclass($1) AND t.typname = 'geometry' AND a.attnum > 0 AND NOT "
        "a.attisdropped AND r.relkind IN ('r', 'v', 'm', 'f', 'p') AND has_table_privilege(r.oid, 'SELECT') "
        "ORDER BY 1",
        {PgParam::Text(m_Qualified)});
    if (geo.Rows() == 0)
        throw CPgError(CPgError::kBadTable,
                       "The table " + m_Schema + "." + m_Table + " has no geometry column: it is no layer.");
    const bool asked = !m_GeometryName.IsEmpty();
    int g = ChooseGeometryColumn(geo);
    m_GeometryColumn = QuoteIdentifier(geo.Text(g, 0));
    m_Srid = (int)geo.Int64(g, 1);
    if (m_Srid == 0 && geo.Bool(g, 2)) {
        const CPgResult checked = c.Exec("SELECT srid FROM geometry_columns WHERE f_table_schema = $1 AND "
                                         "f_table_name = $2 AND f_geometry_column = $3",
                                         {PgParam::Text(m_Schema.GetString()), PgParam::Text(m_Table.GetString()),
                                          PgParam::Text(geo.Text(g, 0).GetString())});
        if (checked.Rows() == 1)
            m_Srid = (int)checked.Int64(0, 0);
    }

    // PostGIS's own types by name: their full names would load it.
    // With each column whether the table computes it and whether it has a
    // default of its own (TableField).
    const CPgResult cols = c.Exec("SELECT a.attname, CASE WHEN t.typname IN ('geometry', 'geography') THEN t.typname "
                                  "ELSE format_type(a.atttypid, a.atttypmod) END, a.attgenerated <> '' OR "
                                  "a.attidentity = 'a', a.atthasdef OR a.attidentity <> '' OR t.typdefaultbin IS NOT "
                                  "NULL FROM pg_attribute a JOIN pg_type t ON "
                                  "t.oid = a.atttypid WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT "
                                  "a.attisdropped ORDER BY a.attnum",
                                  {PgParam::Text(m_Qualified)});
    std::vector<std::pair<CString, CString>> columns;
    for (int i = 0; i < cols.Rows(); ++i)
        columns.emplace_back(cols.Text(i, 0), cols.Text(i, 1));
    const auto has = [&columns](const char* name) {
        return std::any_of(columns.begin(), columns.end(), [name](const auto& col) { return col.first == name; });
    };
    m_Own = has(kId) && has(kKind) && has(kGeometryRecord) && has(kBoundary) && has(kVersion);
    // This program's objects are its records, whose shapes its own column
    // holds: another geometry column added to its table is not of them.
    if (m_Own && m_GeometryName != kGeometry && has(kGeometry)) {
        if (asked)
            throw CPgError(CPgError::kBadTable, "The table " + m_Schema + "." + m_Table +
                                                    " is a layer of this program, whose objects are in its column " +
                                                    kGeometry + ": open that column.");
        m_GeometryName = kGeometry;
        g = ChooseGeometryColumn(geo);
        m_GeometryColumn = QuoteIdentifier(geo.Text(g, 0));
        m_Srid = (int)geo.Int64(g, 1);
    }
    if (m_Own) {
        m_KeyColumn = QuoteIdentifier(kId);
        const CPgResult s = c.Exec("SELECT style, coalesce(label_field, ''), fields FROM " +
                                       QualifiedTable(m_Schema, "kv_layer_settings") + " WHERE table_name = $1",
                                   {PgParam::Text(m_Table.GetString())}, true);
        if (s.Rows() == 1) {
            if (!s.IsNull(0, 0))
                m_Settings.style.assign((const BYTE*)s.Data(0, 0), (const BYTE*)s.Data(0, 0) + s.Length(0, 0));
            m_Settings.labelField = s.Text(0, 1);
            if (!DecodeTableFields(std::string(s.View(0, 2)), m_Settings.fields))
                throw CPgError(CPgError::kBadTable,
                               "The settings of the table " + m_Table + " are damaged: it cannot be opened.");
        }
        // Columns renamed, dropped or added with another program: the columns decide (PgOwnColumns.h).
        const OwnFieldsNow now = OwnFieldsOf(std::move(m_Settings.fields), cols);
        m_Settings.fields = now.fields;
        m_FieldsNote = OwnFieldsNote(now, m_Schema + "." + m_Table);
        return;
    }
    // Another program's table: its integer primary key names the objects,
    // and its sequence or identity numbers new ones.
    // Its kind and dimensions as geometry_columns lists them (its objects
    // are read through PostGIS anyway).
    const CPgResult kind = c.Exec("SELECT upper(type), coord_dimension FROM geometry_columns WHERE f_table_schema = $1 "
                                  "AND f_table_name = $2 AND f_geometry_column = $3",
                                  {PgParam::Text(m_Schema.GetString()), PgParam::Text(m_Table.GetString()),
                                   PgParam::Text(geo.Text(g, 0).GetString())});
    m_GeometryKind = kind.Rows() == 1 ? kind.Text(0, 0) : CString("GEOMETRY");
    const CString name = m_Schema + "." + m_Table;
    // Heights and measures the column declares: its kind names measures
    // alone (POINTM), its dimensions count both. A save keeps them
    // (KeepsStoredShapes); the kind is the shape's without them.
    const bool measures = m_GeometryKind.Right(1) == "M";
    if (measures)
        m_GeometryKind = m_GeometryKind.Left(m_GeometryKind.GetLength() - 1);
    const long long dimensions = kind.Rows() == 1 ? kind.Int64(0, 1) : 2;
    m_ColumnDims = geo.Bool(g, 3) ? -1 : dimensions >= 4 ? 3 : measures ? 2 : dimensions == 3 ? 1 : 0;
    // Its primary key; without one, a unique index of plain NOT NULL
    // columns (the one of fewest columns) names the rows as well.
    const CPgResult key = c.Exec(
        "WITH k AS (SELECT i.indexrelid, i.indkey, i.indcollation, i.indclass FROM pg_index i WHERE i.indrelid = to_regclass($1) AND "
        "(i.indisprimary OR (i.indisunique AND i.indpred IS NULL AND i.indexprs IS NULL AND i.indimmediate AND "
        "i.indnatts = i.indnkeyatts AND "
        "NOT EXISTS (SELECT 1 FROM pg_attribute n WHERE n.attrelid = i.indrelid AND n.attnum = ANY(i.indkey) AND "
        "NOT n.attnotnull) AND NOT EXISTS (SELECT 1 FROM pg_index p WHERE p.indrelid = i.indrelid AND "
        "p.indisprimary))) ORDER BY i.indisprimary DESC, i.indnatts, i.indexrelid LIMIT 1) "
        "SELECT a.attname, format_type(a.atttypid, a.atttypmod), pg_get_serial_sequence($1, a.attname) IS NOT "
        "NULL, a.attidentity = 'a', " + CPgRowKeys::ByteOrderSql() +
            " FROM k JOIN pg_attribute a ON a.attrelid = to_regclass($1) AND a.attnum = "
        "ANY(k.indkey) ORDER BY array_position(k.indkey::int2[], a.attnum)",
        {PgParam::Text(m_Qualified)});
    CString keyName;
    bool wholeNumber = false;
    if (key.Rows() == 1) {
        const CString type = key.Text(0, 1);
        wholeNumber = type == "integer" || type == "bigint" || type == "smallint";
        if (wholeNumber && key.Bool(0, 2))
            keyName = key.Text(0, 0);
    }
    // Any other key is kept beside the objects, its columns shown as fields.
    if (keyName.IsEmpty() && key.Rows() > 0) {
        std::vector<PgKeyColumn> kept;
        for (int i = 0; i < key.Rows(); ++i)
            kept.push_back({QuoteIdentifier(key.Text(i, 0)), key.Text(i, 1).GetString()});
        m_RowKeys.emplace(std::move(kept), wholeNumber);
        if (key.Rows() == 1 && !key.IsNull(0, 4))
            m_RowKeys->SetByteOrder(key.Text(0, 4).GetString());
    }
    m_KeyColumn = m_RowKeys ? m_RowKeys->KeySql() : keyName.IsEmpty() ? std::string() : QuoteIdentifier(keyName);
    m_KeyName = keyName;
    if (m_KeyColumn.empty())
        m_ForeignReason = "The table " + name +
                          " has no primary key (nor a unique index of columns that are never empty) to tell its rows "
                          "apart: it is shown read-only.";
    m_IdentityAlways = !keyName.IsEmpty() && key.Bool(0, 3);
    const CString geometryName = geo.Text(g, 0);
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& [name, type] = columns[i];
        if (name == geometryName)
            continue;
        TableField f;
        if (ForeignColumnField(name, type, cols.Bool((int)i, 2), cols.Bool((int)i, 3), f))
            m_Settings.fields.push_back(std::move(f));
    }
    DistinctForeignFieldNames(m_Settings.fields);
    // A key no field can hold could be neither shown nor given.
    if (m_RowKeys && m_ForeignReason.IsEmpty())
        for (const PgKeyColumn& k : m_RowKeys->Columns())
            if (std::none_of(m_Settings.fields.begin(), m_Settings.fields.end(),
                             [&k](const TableField& f) { return f.column == k.column; }))
                m_ForeignReason = "The key of the table " + name +
                                  " has a column of a type no field of the map holds: it is shown read-only.";
}

std::string CPgTableStore::KeyName() const
{
    return m_Own ? std::string(kId) : std::string(m_KeyName.GetString());
}

void CPgTableStore::CheckTransform()
{
    if (!IsTransformed())
        return;
    try {
        m_Connection->Exec("SELECT ST_Transform(ST_SetSRID(ST_MakePoint(0, 0), $1::integer), $2::integer)",
                           {PgParam::Text(std::to_string(m_Srid)), PgParam::Text(std::to_string(m_ShownSrid))});
    } catch (const CPgError& e) {
        if (e.GetKind() != CPgError::kOther)
            throw;
        CString why;
        why.Format("The table %s.%s is in the coordinate system %d, which the database cannot transform into the "
                   "map's EPSG:%d: it cannot be shown in this map.",
                   (LPCTSTR)m_Schema, (LPCTSTR)m_Table, m_Srid, m_ShownSrid);
        throw CPgError(CPgError::kBadTable, why);
    }
}

void CPgTableStore::ReadPrivileges()
{
    if (!m_ForeignReason.IsEmpty()) {
        m_ReadOnlyReason = m_ForeignReason;
        return;
    }
    // Shown transformed, a changed shape goes back through the inverse.
    if (IsTransformed() && !TransformsBack()) {
        m_ReadOnlyReason.Format("The table %s.%s is in the coordinate system EPSG:%d, which the database cannot "
                                "transform the map's EPSG:%d back into: it is shown transformed into the map's "
                                "system, read-only.",
                                (LPCTSTR)m_Schema, (LPCTSTR)m_Table, m_Srid, m_ShownSrid);
        return;
    }
    // A key kept beside the objects takes no number of a sequence here.
    const CPgResult r = m_Connection->Exec(
        "SELECT has_table_privilege(to_regclass($1), 'INSERT') AND has_table_privilege(to_regclass($1), 'UPDATE') "
        "AND has_table_privilege(to_regclass($1), 'DELETE') AND ($3::boolean OR "
        "coalesce(has_sequence_privilege(pg_get_serial_sequence($1, $2), 'USAGE'), false))",
        {PgParam::Text(m_Qualified), PgParam::Text(KeyName()), PgParam::Text(m_RowKeys ? "true" : "false")});
    if (!r.Bool(0, 0))
        m_ReadOnlyReason = "The role " + m_Connection->GetUser() + " may only read the table " + m_Schema + "." +
                           m_Table + ": the layer is read-only.";
}

// ---------------------------------------------------------------- reading rows
std::string CPgTableStore::SelectRowsSql(const std::string& where, bool ordered) const
{
    std::string sql = "SELECT ";
    if (!FromGeometry()) {
        sql += std::string(kId);
        for (const char* column : kRecordColumns)
            sql += std::string(", ") + column;
        sql += std::string(", ") + kVersion;
    } else {
        const std::string geometry = IsTransformed() ? "ST_Transform(" + m_GeometryColumn + ", " +
                                                           std::to_string(m_ShownSrid) + ")"
                                                     : m_GeometryColumn;
        // Another program's rows are versioned by their xmin: see PgForeignRows.h.
        // This program's table shown transformed keeps its rows' own versions.
        sql += (m_KeyColumn.empty() ? std::string("row_number() OVER ()") : m_KeyColumn) + ", ST_AsEWKB(" +
               geometry + "), " +
               (m_Own ? std::string(kVersion) : m_KeyColumn.empty() ? "0::bigint" : "xmin::text::bigint");
    }
    for (const TableField& f : m_Settings.fields)
        sql += ", " + f.column + "::text";
    sql += " FROM " + m_Qualified + where;
    if (ordered && !m_KeyColumn.empty())
        sql += " ORDER BY " + m_KeyColumn;
    return sql;
}

void CPgTableStore::PrepareRowWriters(CSQLiteDatabase& db, RowWriters& writers) const
{
    const int metaColumns = 1 + (int)m_Settings.fields.size();
    // "insert or replace into `table` values (?, ...), ..." of `rows` rows.
    const auto insert = [](const char* table, int columns, int rows, CSQLiteStatement& stmt, CSQLiteDatabase& db) {
        std::string row = "(?";
        for (int c = 1; c < columns; ++c)
            row += ",?";
        row += ")";
        std::string sql = std::string("insert or replace into ") + table + " values " + row;
        for (int r = 1; r < rows; ++r)
            sql += "," + row;
        sql += ";";
        db.Prepare(sql.c_str(), stmt);
        if (stmt.IsEmpty())
            throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
    };
    insert("_MapGeoData", kGeoColumns, 1, writers.geo, db);
    insert("_MapMetaData", metaColumns, 1, writers.meta, db);
    // As many rows as SQLite takes parameters for (a layer of many fields).
    const int parameters = sqlite3_limit(db.GetHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    writers.many = FromGeometry() ? 0 : std::min(kRowsPerInsert, parameters / std::max(kGeoColumns, metaColumns));
    if (writers.many < 2)
        return;
    insert("_MapGeoData", kGeoColumns, writers.many, writers.geoMany, db);
    insert("_MapMetaData", metaColumns, writers.many, writers.metaMany, db);
}

void CPgTableStore::BindOwnRow(CSQLiteStatement& geo, int at, const CPgResult& rows, int r)
{
    const long long id = rows.Int64(r, 0);
    geo.BindInt64(at, id);
    for (int c = 1; c <= 5; ++c)
        Bind(geo, at + c, rows, r, c);
    // The label text is text, as a layer file stores it.
    if (!rows.IsNull(r, 2))
        geo.BindText(at + 2, CString(rows.Data(r, 2), rows.Length(r, 2)));
    // A text's geometry record is its text, kept as text as a layer file keeps it.
    if (rows.Int64(r, 6) == 12 && !rows.IsNull(r, 5))
        geo.BindText(at + 5, CString(rows.Data(r, 5), rows.Length(r, 5)));
    geo.BindInt64(at + 6, rows.Int64(r, 6));
    geo.BindInt64(at + 7, rows.Int64(r, 7));
    geo.BindInt64(at + 8, rows.Int64(r, 8));
    Keep(m_Versions, id, rows.Int64(r, 9));
}

void CPgTableStore::BindValues(CSQLiteStatement& meta, int at, long long id, const CPgResult& rows, int r) const
{
    const int firstValue = FromGeometry() ? 3 : 10;
    meta.BindInt64(at, id);
    for (size_t i = 0; i < m_Settings.fields.size(); ++i) {
        const int c = firstValue + (int)i;
        if (rows.IsNull(r, c))
            continue;
        const CString text = FileValueText(m_Settings.fields[i], rows.Data(r, c), rows.Length(r, c));
        if (!text.IsEmpty())
            meta.BindText(at + (int)i + 1, text);
    }
}

void CPgTableStore::StoreRows(CSQLiteDatabase& db, RowWriters& writers, const CPgResult& rows,
                              std::vector<std::pair<long long, CString>>& refused,
                              const std::function<void(const FilledRow&)>& written)
{
    const int count = rows.Rows();
    if (writers.many < 2) {
        for (int r = 0; r < count; ++r)
            StoreRow(db, writers, rows, r, refused, written);
        return;
    }
    // The ids are checked first, so that each insert's rows are whole.
    std::vector<int>& kept = writers.kept;
    kept.clear();
    for (int r = 0; r < count; ++r) {
        if (TakesId(rows.Int64(r, 0), refused))
            kept.push_back(r);
        else
            NoteUnshown(rows, r);
    }
    const size_t many = (size_t)writers.many;
    const int metaColumns = 1 + (int)m_Settings.fields.size();
    size_t i = 0;
    for (; i + many <= kept.size(); i += many) {
        // Reset clears the bindings: a NULL is bound by binding nothing.
        writers.geoMany.Reset();
        writers.metaMany.Reset();
        for (size_t k = 0; k < many; ++k) {
            const int r = kept[i + k];
            BindOwnRow(writers.geoMany, (int)k * kGeoColumns, rows, r);
            BindValues(writers.metaMany, (int)k * metaColumns, rows.Int64(r, 0), rows, r);
        }
        StepWrite(db, writers.geoMany);
        StepWrite(db, writers.metaMany);
    }
    // The batch's last rows, fewer than an insert's, one by one.
    for (; i < kept.size(); ++i)
        StoreRow(db, writers, rows, kept[i], refused, written);
}

bool CPgTableStore::StoreRow(CSQLiteDatabase& db, RowWriters& writers, const CPgResult& rows, int r,
                             std::vector<std::pair<long long, CString>>& refused,
                             const std::function<void(const FilledRow&)>& written)
{
    const long long id = RowId(rows, r);
    if (!TakesId(id, refused)) {
        NoteUnshown(rows, r);
        return false;
    }
    CSQLiteStatement& geo = writers.geo;
    geo.Reset();
    geo.BindInt64(0, id);
    // What a row made from its geometry holds, kept until the row is handed on.
    RowFromGeometry made;
    CDoubleRect::Record boundary{};
    FilledRow filled;
    filled.id = id;
    if (!FromGeometry()) {
        BindOwnRow(geo, 0, rows, r);
    } else {
        CString why;
        if (rows.IsNull(r, 1) || !EwkbToStoredRow(rows.Data(r, 1), rows.Length(r, 1), made, why)) {
            refused.emplace_back(id, rows.IsNull(r, 1) ? CString("no geometry") : why);
            NoteUnshown(rows, r);
            return false;
        }
        boundary = made.boundary.ToRecord();
        geo.BindBlob(4, boundary.data(), CDoubleRect::kRecordSize, SQLITE_TRANSIENT);
        geo.BindBlob(5, made.geometry.data(), (int)made.geometry.size(), SQLITE_TRANSIENT);
        geo.BindInt64(6, made.type);
        geo.BindInt64(7, 0x100000);   // drawn with the layer's style
        geo.BindInt64(8, -1);
        if (Versioned())
            Keep(m_Versions, id, rows.Int64(r, 2));
        filled.type = made.type;
        filled.attribute = 0x100000;
        filled.boundary = FilledRecord{boundary.data(), CDoubleRect::kRecordSize, true};
        filled.geometry = FilledRecord{made.geometry.empty() ? nullptr : made.geometry.data(),
                                       (int)made.geometry.size(), true};
    }
    StepWrite(db, geo);
    if (!m_Unshown.empty())
        Drop(m_Unshown, id);
    if (written && FromGeometry())
        written(filled);

    CSQLiteStatement& meta = writers.meta;
    meta.Reset();
    BindValues(meta, 0, id, rows, r);
    StepWrite(db, meta);
    return true;
}

void CPgTableStore::Keep(std::unordered_map<long long, long long>& held, long long id, long long version)
{
    const auto [at, added] = held.try_emplace(id, version);
    if (!added) {
        if (at->second == version)
            return;
        if (m_Digests)
            m_Digests->Remove(id, at->second);
        if (m_RankDigests)
            m_RankDigests->Remove(RankKey(id), at->second, id);
        at->second = version;
    }
    if (m_Digests)
        m_Digests->Add(id, version);
    if (m_RankDigests)
        m_RankDigests->Add(RankKey(id), version, id);
}

void CPgTableStore::Drop(std::unordered_map<long long, long long>& held, long long id)
{
    const auto at = held.find(id);
    if (at == held.end())
        return;
    if (m_Digests)
        m_Digests->Remove(id, at->second);
    if (m_RankDigests)
        m_RankDigests->Remove(RankKey(id), at->second, id);
    held.erase(at);
}

void CPgTableStore::NoteUnshown(const CPgResult& rows, int r)
{
    if (Versioned())
        Keep(m_Unshown, RowId(rows, r), rows.Int64(r, FromGeometry() ? 2 : 9));
}

long long CPgTableStore::RowId(const CPgResult& rows, int r)
{
    if (!m_RowKeys)
        return rows.Int64(r, 0);
    const std::string_view key = rows.View(r, 0);
    return m_Filling ? m_RowKeys->IdAtOpening(key) : m_RowKeys->IdOf(key);
}

std::optional<long long> CPgTableStore::HeldId(const CPgResult& rows, int r) const
{
    if (!m_RowKeys)
        return rows.Int64(r, 0);
    return m_RowKeys->Find(rows.View(r, 0));
}

long long CPgTableStore::RankRowId(const CPgResult& rows, int r)
{
    if (m_RowKeys)
        return RowId(rows, r);
    const std::string key(rows.View(r, 0));
    return std::strtoll(key.c_str(), nullptr, 10);
}

std::string CPgTableStore::RankKey(long long id) const
{
    if (!m_RowKeys)
        return std::to_string(id);
    const std::string* key = m_RowKeys->KeyOf(id);
    return key ? *key : std::string();
}

std::string CPgTableStore::AmongSql() const
{
    return m_RowKeys ? m_RowKeys->AmongSql(1) : m_KeyColumn + " = ANY($1::bigint[])";
}

std::vector<PgParam> CPgTableStore::AmongParams(const std::vector<long long>& ids) const
{
    return m_RowKeys ? m_RowKeys->ArrayParams(ids) : std::vector<PgParam>{PgParam::Text(IdArray(ids))};
}

std::string CPgTableStore::MatchSql() const
{
    return m_RowKeys ? m_RowKeys->MatchSql(1) : m_KeyColumn + " = $1";
}

std::vector<PgParam> CPgTableStore::MatchParams(long long id) const
{
    if (!m_RowKeys)
        return {PgParam::Int(id)};
    const std::string* key = m_RowKeys->KeyOf(id);
    if (!key)
        throw CPgError(CPgError::kOther, "The object has no row of the table.");
    return m_RowKeys->Params(*key);
}

void CPgTableStore::HandWritten(const CPgResult& rows, const std::function<void(const FilledRow&)>& written)
{
    // A record as the working file's value holds it once StoreRow bound it.
    const auto blob = [&rows](int r, int c) {
        FilledRecord record;
        if (rows.IsNull(r, c))
            return record;
        record.blob = true;
        record.bytes = rows.Length(r, c);
        record.data = record.bytes > 0 ? rows.Data(r, c) : nullptr;
        return record;
    };
    for (int r = 0; r < rows.Rows(); ++r) {
        FilledRow filled;
        filled.id = rows.Int64(r, 0);
        // The rows StoreRow refuses are not written.
        if (filled.id <= 0 || filled.id > INT_MAX)
            continue;
        filled.type = (int)rows.Int64(r, 6);
        filled.attribute = rows.Int64(r, 7);
        filled.label = blob(r, 1);
        filled.property = blob(r, 3);
        filled.boundary = blob(r, 4);
        filled.geometry = blob(r, 5);
        // A text's geometry record is written as text.
        if (filled.type == 12 && filled.geometry.blob) {
            filled.geometry.blob = false;
            filled.geometry.data = rows.Data(r, 5);
        }
        written(filled);
    }
}

void CPgTableStore::Fill(CSQLiteDatabase& db, const std::function<bool(long long)>& progress,
                         std::vector<std::pair<long long, CString>>& refused,
                         const std::function<void(const FilledRow&)>& written)
{
    CPgConnection& c = *m_Connection;
    db.ExecuteChecked("BEGIN TRANSACTION;");
    m_Filling = true;
    try {
        // Kept beside the objects, keys are compared by rank: the digests are
        // cut from a sample the server takes, so that each row read is added
        // to them as it comes, beside its writing, and none waits for them
        // at the end or at the first comparison.
        if (m_RowKeys && Versioned())
            CutRankDigestsFromSample();
        long long done = 0;
        RowWriters writers;
        PrepareRowWriters(db, writers);
        // A version per row: room for them at once, not rehashed as they come.
        constexpr long long kReservedRows = 1 << 22;
        m_Versions.reserve(m_Versions.size() + (size_t)std::clamp(m_EstimatedRows, 0LL, kReservedRows));
        {
            // The server sends the next rows while these are written; the
            // feed is stopped (by its end, or unwinding) before the
            // connection is used here again. One statement reads them all,
            // in one snapshot, as the table keeps them: in id order they
            // came through the key's index, which cost the server half as
            // much again as reading the table itself.
            // The rows of the program's own layout are handed on from a
            // thread of the feed's, beside the writing here and the next
            // reads: what the caller does with them (the opening's checks
            // and the rows kept for drawing) costs a fifth of the fill.
            std::function<void(const CPgResult&)> look;
            if (written && !FromGeometry())
                look = [&written](const CPgResult& rows) { HandWritten(rows, written); };
            const int columns = (FromGeometry() ? 3 : 2 + (int)std::size(kRecordColumns)) + (int)m_Settings.fields.size();
            CPgCopyFeed feed(c, "COPY (" + SelectRowsSql(std::string(), false) + ") TO STDOUT (FORMAT binary)", columns,
                             kFetchRows, 3, std::move(look));
            const auto keepAlive = [&progress, &done] { return !progress || progress(done); };
            for (std::optional<CPgResult> rows = feed.Next(keepAlive); rows; rows = feed.Next(keepAlive)) {
                StoreRows(db, writers, *rows, refused, written);
                done += rows->Rows();
                feed.Recycle(std::move(*rows));
                if (progress && !progress(done))
                    throw CPgError(CPgError::kCancelled, "Opening the table " + m_Table + " was cancelled.");
            }
            if (feed.GivenUp())
                throw CPgError(CPgError::kCancelled, "Opening the table " + m_Table + " was cancelled.");
        }
        if (m_RowKeys)
            m_RowKeys->Write(db);
        // The digests the comparisons by rank need, made while the opening
        // shows its progress rather than at the first comparison, a look of
        // the map's timer that held the window for the time it took.
        DecideSpread();
        if (m_RankDigests)
            m_RankDigests->SetCutRows(m_Versions.size() + m_Unshown.size());
        else if (Versioned() && ByRank())
            CutRankDigests();
        db.ExecuteChecked("COMMIT TRANSACTION;");
    } catch (...) {
        m_Filling = false;
        db.Execute("ROLLBACK TRANSACTION;");
        throw;
    }
    m_Filling = false;
    std::stable_sort(refused.begin(), refused.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// ---------------------------------------------------------------- changes
void CPgTableStore::LoadGeometryFunctionsAhead()
{
    // A table never written from here needs none; the answer is not waited for.
    if (!m_ReadOnlyReason.IsEmpty())
        return;
    m_Connection->ForgetAhead(m_Connection->SendAhead("SELECT postgis_lib_version()", {}));
}

void CPgTableStore::Track(CSQLiteDatabase& db)
{
    db.ExecuteChecked("CREATE TEMP TABLE IF NOT EXISTS kv_changed(mapeID INTEGER PRIMARY KEY);");
    // Another program's table keeps an object's shape and values alone: a
    // change of its style or label changes nothing of its row there (the
    // workspace keeps those), and must neither write the row nor meet
    // another editor's save of it as a conflict.
    const std::string shapeUpdate = m_Own ? "UPDATE" : "UPDATE OF mapeID, mapeBoundary, mapeGeoData, mapeObjectType";
    for (const char* table : {"_MapGeoData", "_MapMetaData"}) {
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            const std::string row = std::string(event) == "DELETE" ? "old" : "new";
            const std::string on =
                std::string(event) == "UPDATE" && std::string(table) == "_MapGeoData" ? shapeUpdate : event;
            std::string sql = std::string("CREATE TEMP TRIGGER IF NOT EXISTS kv_track_") + table + "_" + event +
                              " AFTER " + on + " ON main." + table + " BEGIN INSERT OR IGNORE INTO kv_changed VALUES(" +
                              row + ".mapeID);";
            if (std::string(event) == "UPDATE")
                sql += " INSERT OR IGNORE INTO kv_changed VALUES(old.mapeID);";
            sql += " END;";
            db.ExecuteChecked(sql.c_str());
        }
    }
    TrackValues(db);
}

bool CPgTableStore::HasChanges(CSQLiteDatabase& db) const
{
    return db.QueryInt("select count(*) from temp.kv_changed;") > 0;
}

bool CPgTableStore::SettingsDiffer(const TableLayerSettings& settings) const
{
    const auto same = [](const TableField& a, const TableField& b) {
        return a.name == b.name && a.type == b.type && a.width == b.width;
    };
    const bool fieldsDiffer = !std::equal(settings.fields.begin(), settings.fields.end(), m_Settings.fields.begin(),
                                          m_Settings.fields.end(), same);
    // Another program's table keeps no style (the workspace does).
    if (!m_Own)
        return fieldsDiffer;
    return settings.style != m_Settings.style || settings.labelField != m_Settings.labelField || fieldsDiffer;
}

void CPgTableStore::CarrySettings(const TableLayerSettings& settings)
{
    if (!m_Own) {
        CarryForeignFields(settings);
        return;
    }
    SettleInDoubt();
    CPgConnection& c = *m_Connection;
    // Editors saving one table go one after the other from here to their
    // commit, so that each carries its change onto the other's whole (no
    // privilege is needed for the lock, as a row lock would need one).
    c.Exec("SELECT pg_advisory_xact_lock($1::bigint)", {PgParam::Int((0x6b76LL << 32) | m_Oid)});
    TableLayerSettings theirs = m_Settings;
    const CPgResult row = c.Exec("SELECT style, coalesce(label_field, ''), fields FROM " +
                                     QualifiedTable(m_Schema, "kv_layer_settings") + " WHERE table_name = $1",
                                 {PgParam::Text(m_Table.GetString())}, true);
    if (row.Rows() == 1) {
        theirs.style.clear();
        if (!row.IsNull(0, 0))
            theirs.style.assign((const BYTE*)row.Data(0, 0), (const BYTE*)row.Data(0, 0) + row.Length(0, 0));
        theirs.labelField = row.Text(0, 1);
        if (!DecodeTableFields(std::string(row.View(0, 2)), theirs.fields))
            throw CPgError(CPgError::kBadTable, "The settings of the table " + m_Table + " are damaged.");
    }
    std::map<CString, std::string> columns;
    const CPgResult cols = c.Exec("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute "
                                  "WHERE attrelid = to_regclass($1) AND attnum > 0 AND NOT attisdropped",
                                  {PgParam::Text(m_Qualified)});
    for (int i = 0; i < cols.Rows(); ++i)
        columns[cols.Text(i, 0)] = cols.Text(i, 1).GetString();
    // A field listed whose column was dropped by hand would make no
    // opening: it leaves the list this save writes.
    const std::vector<TableField> listed = theirs.fields;
    theirs.fields.erase(std::remove_if(theirs.fields.begin(), theirs.fields.end(),
                                       [&columns](const TableField& f) {
                                           return columns.find(FieldColumnName(f.name)) == columns.end();
                                       }),
                        theirs.fields.end());

    // A rename the user confirmed keeps the column and its values.
    std::vector<TableField> known = m_Settings.fields;
    const std::vector<FieldRename> renamed =
        TakeOwnRenames(known, theirs.fields, columns, settings.fields, m_ConfirmedRenames);
    const FieldMerge merge = MergeFields(known, settings.fields, theirs.fields, columns);
    if (!merge.problem.IsEmpty())
        throw CPgError(CPgError::kFieldsChanged,
                       "Another editor changed the fields of the table " + m_Schema + "." + m_Table +
                           " since this layer read them: " + merge.problem +
                           " Nothing was saved, and every change of this layer is kept: remove or rename those "
                           "fields in this layer (Layer > Layer Structure...) and save again, or close the layer "
                           "without saving and add it again to take the table's fields.");
    // The style and label field changed here are this editor's; else the table's stay.
    TableLayerSettings written = theirs;
    written.fields = merge.fields;
    if (settings.style != m_Settings.style)
        written.style = settings.style;
    if (settings.labelField != m_Settings.labelField)
        written.labelField = settings.labelField;
    // Without a row (made by hand), one is written only for a change of this editor's.
    const bool rowDiffers = row.Rows() == 1 ? written.style != theirs.style || written.labelField != theirs.labelField ||
                                                  EncodeTableFields(written.fields) != EncodeTableFields(listed)
                                            : SettingsDiffer(settings);
    try {
        for (const FieldRename& r : renamed)
            c.Exec("ALTER TABLE " + m_Qualified + " RENAME COLUMN " + QuoteIdentifier(FieldColumnName(r.from)) +
                   " TO " + QuoteIdentifier(FieldColumnName(r.to)));
        // Removed first: a field given another type keeps its name.
        for (const TableField& f : merge.dropped)
            c.Exec("ALTER TABLE " + m_Qualified + " DROP COLUMN " + f.column);
        for (const TableField& f : merge.added)
            c.Exec("ALTER TABLE " + m_Qualified + " ADD COLUMN " + f.column + " " + PgColumnType(f.type));
        if (rowDiffers)
            WriteSettingsRow(c, m_Schema, m_Table, written);
    } catch (const CPgError& e) {
        if (e.GetKind() != CPgError::kPermission)
            throw;
        throw CPgError(CPgError::kPermission,
                       "The role " + c.GetUser() + " may not change the fields of the table " + m_Schema + "." +
                           m_Table + ": ask its owner to, or change the layer's fields back.",
                       e.GetDetail(), e.GetSqlState());
    }
    m_RefilledFields = merge.unchangedColumns;
    // The layer holds a renamed field empty: its values come back from the column.
    for (const FieldRename& r : renamed)
        for (size_t i = 0; i < settings.fields.size(); ++i)
            if (settings.fields[i].name == r.to)
                m_RefilledFields.push_back(i);
    if (!SettingsDiffer(settings))
        return;
    if (!m_SettingsBefore)
        m_SettingsBefore = m_Settings;
    m_Settings = settings;
    ++m_Layout;
}

namespace {
const char* const kReserveSql = "SELECT nextval(pg_get_serial_sequence($1, $3)) FROM generate_series(1, $2::int)";
}

void CPgTableStore::KeepIds(const CPgResult& r)
{
    // Taken from the back: the smallest first, those kept before first of all.
    std::vector<long long> got;
    for (int i = 0; i < r.Rows(); ++i)
        got.push_back(r.Int64(i, 0));
    std::sort(got.begin(), got.end());
    m_FreeIds.insert(m_FreeIds.begin(), got.rbegin(), got.rend());
}

void CPgTableStore::ReserveIds()
{
    // A key kept beside the objects: new objects' ids are the map's own.
    if (m_RowKeys || !m_ReadOnlyReason.IsEmpty() || m_FreeIds.size() >= (size_t)kIdReserve / 2)
        return;
    KeepIds(m_Connection->Exec(kReserveSql, {PgParam::Text(m_Qualified),
                                             PgParam::Int(kIdReserve - (long long)m_FreeIds.size()),
                                             PgParam::Text(KeyName())}));
}

void CPgTableStore::RefillIdsAhead()
{
    if (m_IdTicket != 0) {
        CPgResult got;
        const CPgConnection::AheadState state = m_Connection->TakeAhead(m_IdTicket, got);
        if (state == CPgConnection::AheadState::Waiting)
            return;
        m_IdTicket = 0;
        if (state == CPgConnection::AheadState::Arrived)
            KeepIds(got);
    }
    if (m_RowKeys || !m_ReadOnlyReason.IsEmpty() || m_FreeIds.size() >= (size_t)kIdReserve / 2)
        return;
    m_IdTicket = m_Connection->SendAhead(kReserveSql, {PgParam::Text(m_Qualified),
                                                       PgParam::Int(kIdReserve - (long long)m_FreeIds.size()),
                                                       PgParam::Text(KeyName())});
}

bool CPgTableStore::NewIdAtHand()
{
    RefillIdsAhead();
    return m_RowKeys || !m_FreeIds.empty() || !m_ReadOnlyReason.IsEmpty();
}

long long CPgTableStore::TakeNewId(const std::function<bool()>& keepAlive)
{
    if (m_RowKeys) {
        if (!m_ReadOnlyReason.IsEmpty())
            throw CPgError(CPgError::kPermission, m_ReadOnlyReason);
        return m_RowKeys->NewId();
    }
    RefillIdsAhead();
    if (m_FreeIds.empty()) {
        if (!m_ReadOnlyReason.IsEmpty())
            throw CPgError(CPgError::kPermission, m_ReadOnlyReason);
        // A read of the connection's own holds it (a save's, an opening's
        // taking messages through): what it waits for is not waited for again.
        if (m_Connection->InUse())
            throw CPgError(CPgError::kOther, "The database server is busy with another request.");
        // The statement waits for the refill ahead first, keeping its ids.
        std::optional<CPgConnection::WaitScope> scope;
        if (keepAlive)
            scope.emplace(*m_Connection, keepAlive);
        ReserveIds();
        RefillIdsAhead();
        if (m_FreeIds.empty())
            throw CPgError(CPgError::kOther, "The server gave no id for a new object.");
    }
    const long long id = m_FreeIds.back();
    m_FreeIds.pop_back();
    RefillIdsAhead();
    return id;
}

void CPgTableStore::PrepareRowReaders(CSQLiteDatabase& db, RowReaders& readers) const
{
    db.Prepare("select * from _MapGeoData where mapeID=?;", readers.geo);
    db.Prepare("select * from _MapMetaData where mapeID=?;", readers.meta);
}

std::vector<PgParam> CPgTableStore::RowParams(RowReaders& readers, long long id, double tolerance, bool& exists)
{
    std::vector<PgParam> params;
    CSQLiteStatement& row = readers.geo;
    if (!row.IsEmpty()) {
        row.Reset();
        row.BindInt64(0, id);
    }
    exists = !row.IsEmpty() && row.Step() == SQLITE_ROW;
    if (!exists)
        return params;
    // The id, the records, the shape, each field and the version the update checks.
    params.reserve(std::size(kRecordColumns) + 3 + m_Settings.fields.size());
    params.push_back(PgParam::Int(id));
    const auto blob = [&row](int c) {
        const void* data = row.ColumnBlob(c);
        return data ? PgParam::Bytes(data, (size_t)row.ColumnBytes(c)) : PgParam::Null();
    };
    // kv_label_record, kv_label_text, kv_style_record, kv_boundary, kv_geometry_record.
    params.push_back(blob(1));
    params.push_back(row.ColumnType(2) == SQLITE_NULL ? PgParam::Null()
                                                      : PgParam::Text(std::string(row.ColumnTextView(2))));
    params.push_back(blob(3));
    params.push_back(blob(4));
    params.push_back(blob(5));
    const int type = row.ColumnInt(6);
    params.push_back(PgParam::Int(type));
    params.push_back(PgParam::Int(row.ColumnInt64(7)));
    params.push_back(PgParam::Int(row.ColumnType(8) == SQLITE_NULL ? -1 : row.ColumnInt64(8)));
    const std::string ewkb = RowShape(row, tolerance);
    params.push_back(ewkb.empty() ? PgParam::Null() : PgParam::Bytes(ewkb.data(), ewkb.size()));
    row.Rewind();
    AppendValues(readers, id, params);
    return params;
}

std::string CPgTableStore::RowShape(CSQLiteStatement& row, double tolerance) const
{
    return StoredRowToEwkb(row.ColumnInt(6), row.ColumnBlob(5), row.ColumnBytes(5), row.ColumnBlob(4),
                           row.ColumnBytes(4), row.ColumnBlob(3), row.ColumnBytes(3), m_Srid, tolerance);
}

void CPgTableStore::AppendValues(RowReaders& readers, long long id, std::vector<PgParam>& params) const
{
    CSQLiteStatement& values = readers.meta;
    if (!values.IsEmpty()) {
        values.Reset();
        values.BindInt64(0, id);
    }
    const bool hasValues = !values.IsEmpty() && values.Step() == SQLITE_ROW;
    if (hasValues && values.ColumnCount() != (int)m_Settings.fields.size() + 1)
        throw CPgError(CPgError::kBadTable, "The fields of the layer " + m_Table +
                                                " were changed: a database layer keeps the fields it was made with.");
    for (size_t i = 0; i < m_Settings.fields.size(); ++i) {
        const int column = (int)i + 1;
        CString text;
        // SQLite gives a REAL as text in 15 digits: the value would reach the
        // table rounded. Seventeen give back the very double.
        if (hasValues && values.ColumnType(column) == SQLITE_FLOAT)
            text.Format("%.17g", values.ColumnDouble(column));
        else if (hasValues && values.ColumnType(column) != SQLITE_NULL)
            text = values.ColumnText(column);
        params.push_back(ServerValue(m_Settings.fields[i].type, text));
    }
    if (!values.IsEmpty())
        values.Rewind();
}

std::string CPgTableStore::StatementName(const char* what) const
{
    // Layers of two geometry columns of one table share the connection: each column's statements are its own.
    return std::string("kv_") + what + "_" + m_Channel + "_" + std::to_string(m_Layout) +
           (m_OtherGeometry.empty() ? std::string() : "_" + std::to_string(m_GeometryAttnum));
}

std::string CPgTableStore::UpdateSql() const
{
    std::string set;
    int n = 1;
    for (const char* column : kRecordColumns) {
        ++n;
        set += std::string(set.empty() ? "" : ", ") + column + " = $" + std::to_string(n);
    }
    ++n;
    set += std::string(", ") + kGeometry + " = ST_GeomFromEWKB($" + std::to_string(n) + ")";
    for (const TableField& f : m_Settings.fields) {
        ++n;
        set += ", " + f.column + " = $" + std::to_string(n) + Cast(f.type);
    }
    return "UPDATE " + m_Qualified + " SET " + set + ", " + kVersion + " = " + kVersion + " + 1, " + kEditor +
           " = session_user, " + kEdited + " = now() WHERE " + kId + " = $1 AND " + kVersion + " = $" +
           std::to_string(n + 1) + " RETURNING " + kVersion;
}

std::string CPgTableStore::InsertSql() const
{
    std::string columns = std::string(kId);
    std::string values = "$1";
    int n = 1;
    for (const char* column : kRecordColumns) {
        ++n;
        columns += std::string(", ") + column;
        values += ", $" + std::to_string(n);
    }
    ++n;
    columns += std::string(", ") + kGeometry;
    values += ", ST_GeomFromEWKB($" + std::to_string(n) + ")";
    for (const TableField& f : m_Settings.fields) {
        ++n;
        columns += ", " + f.column;
        values += ", $" + std::to_string(n) + Cast(f.type);
    }
    return "INSERT INTO " + m_Qualified + " (" + columns + ") VALUES (" + values + ") RETURNING " + kVersion;
}

void CPgTableStore::InsertAllRows(CSQLiteDatabase& db, double tolerance, const std::function<bool(long long)>& progress)
{
    std::vector<long long> ids;
    {
        CSQLiteStatement stmt;
        db.Prepare("select mapeID from _MapGeoData order by mapeID;", stmt);
        while (!stmt.IsEmpty() && stmt.Step() == SQLITE_ROW)
            ids.push_back(stmt.ColumnInt64(0));
    }
    const std::string insert = InsertSql();
    constexpr size_t kChunk = 4096;
    for (size_t first = 0; first < ids.size(); first += kChunk) {
        std::vector<std::vector<PgParam>> rows;
        {
            RowReaders readers;
            PrepareRowReaders(db, readers);
            for (size_t i = first; i < std::min(ids.size(), first + kChunk); ++i) {
                bool exists = false;
                rows.push_back(RowParams(readers, ids[i], tolerance, exists));
            }
        }
        m_Connection->Pipeline(StatementName("insert"), insert, (int)rows.size(),
                               [&rows](int i) { return std::move(rows[(size_t)i]); },
                               [this, &ids, first](int i, const CPgResult& r) {
                                   Keep(m_Versions, ids[first + (size_t)i], r.Int64(0, 0));
                               });
        if (progress && !progress((long long)std::min(ids.size(), first + kChunk)))
            throw CPgError(CPgError::kCancelled, "Copying the layer into the table " + m_Table + " was cancelled.");
    }
    m_Connection->Exec("SELECT setval(pg_get_serial_sequence($1, 'id'), greatest((SELECT max(id) FROM " + m_Qualified +
                           "), 1))",
                       {PgParam::Text(m_Qualified)});
}

std::vector<TableConflict> CPgTableStore::Push(CSQLiteDatabase& db, double tolerance)
{
    std::vector<TableConflict> conflicts;
    m_Written.clear();
    m_WrittenDeleted.clear();
    // Rows a look read ahead and left (changed here) are no answer to a
    // conflict this save meets: those are read anew.
    m_Arrived.reset();
    m_ArrivedIds.clear();
    if (!m_ReadOnlyReason.IsEmpty())
        return conflicts;
    SettleInDoubt();
    WriteTableValues(db, m_SettledValues);
    PutTableValuesOfChangedFields(db);
    // The changed rows by what the save does with them; their values are
    // read as each statement goes out, so that the server works on the first
    // while the later ones are read.
    std::vector<long long> updateIds, insertIds, deleteIds;
    {
        CSQLiteStatement stmt;
        db.Prepare("select k.mapeID, exists(select 1 from main._MapGeoData g where g.mapeID=k.mapeID) "
                   "from temp.kv_changed k order by k.mapeID;",
                   stmt);
        while (!stmt.IsEmpty() && stmt.Step() == SQLITE_ROW) {
            const long long id = stmt.ColumnInt64(0);
            const bool known = m_Versions.count(id) != 0;
            if (stmt.ColumnInt(1) == 0) {
                if (known)
                    deleteIds.push_back(id);
            } else {
                (known ? updateIds : insertIds).push_back(id);
            }
        }
    }
    if (updateIds.empty() && insertIds.empty() && deleteIds.empty()) {
        NoteTransaction();
        return conflicts;
    }

    // The statements and each row's parameters: from the records for this
    // program's tables, read as each statement goes out; from the shape and
    // values for another program's, all checked before anything is sent.
    // Another program's new rows go by the fields that take their column's
    // default, a statement for each such set.
    std::string update, remove;
    std::function<std::vector<PgParam>(int)> updateRow, insertRow;
    struct Inserts {
        std::string name, sql;
        std::vector<bool> defaults;
        std::vector<size_t> rows;   // of insertIds
    };
    std::vector<Inserts> insertGroups;
    RowReaders readers;
    std::vector<std::vector<PgParam>> updates, inserts;
    const ForeignTableLayout layout = m_Own ? ForeignTableLayout{} : ForeignLayout();
    // The version each update and delete of another program's table checks.
    std::vector<long long> checkedVersions, checkedDeletes;
    if (m_Own) {
        update = UpdateSql();
        insertGroups.push_back({StatementName("insert"), InsertSql(), {}, {}});
        for (size_t i = 0; i < insertIds.size(); ++i)
            insertGroups.back().rows.push_back(i);
        remove = "DELETE FROM " + m_Qualified + " WHERE " + kId + " = $1 AND " + kVersion + " = $2";
        PrepareRowReaders(db, readers);
        const auto rowOf = [this, &readers, tolerance](long long id, bool checked) {
            bool exists = false;
            std::vector<PgParam> params = RowParams(readers, id, tolerance, exists);
            if (checked)
                params.push_back(PgParam::Int(m_Versions[id]));
            return params;
        };
        updateRow = [rowOf, &updateIds](int i) { return rowOf(updateIds[(size_t)i], true); };
        insertRow = [rowOf, &insertIds](int i) { return rowOf(insertIds[(size_t)i], false); };
        if (IsTransformed()) {
            // The records a reader of the table takes, in its own system.
            update = ShownUpdateSql();
            updates = ShownRows(db, updateIds, tolerance, false);
            inserts = ShownRows(db, insertIds, tolerance, true);
            for (size_t i = 0; i < updates.size(); ++i)
                updates[i].push_back(PgParam::Int(m_Versions[updateIds[i]]));
            updateRow = [&updates](int i) { return std::move(updates[(size_t)i]); };
            insertRow = [&inserts](int i) { return std::move(inserts[(size_t)i]); };
        }
    } else {
        if (!insertIds.empty() && !m_AddRefusal.IsEmpty())
            throw CPgError(CPgError::kBadTable, m_AddRefusal);
        update = ForeignUpdateSql(layout);
        remove = ForeignDeleteSql(layout);
        updates = ForeignRows(db, updateIds, tolerance);
        inserts = ForeignRows(db, insertIds, tolerance);
        if (KeepsStoredShapes()) {
            // The shape is the first parameter where the key is kept beside the objects.
            const size_t shapeAt = m_RowKeys ? 0 : 1;
            const bool heights = GetDrawnVertexNeeds().heights;
            KeepShapesOf(updateIds, updates, shapeAt, false,
                         heights ? ReadRecordedHeights(db, updateIds) : RecordedHeightsById{});
            KeepShapesOf(insertIds, inserts, shapeAt, true,
                         heights ? ReadRecordedHeights(db, insertIds) : RecordedHeightsById{});
        }
        const std::vector<std::string> changed = ChangedFieldFlags(db, updateIds);
        for (size_t i = 0; i < updates.size(); ++i) {
            checkedVersions.push_back(CheckedVersion(updateIds[i]));
            updates[i].push_back(PgParam::Int(checkedVersions.back()));
            if (m_RowKeys)
                for (PgParam& key : MatchParams(updateIds[i]))
                    updates[i].push_back(std::move(key));
            // A table of no fields has no such parameter.
            if (!m_Settings.fields.empty())
                updates[i].push_back(PgParam::Text(changed[i]));
        }
        // A value typed into a column the table computes would be lost, and
        // a new row without its key could not be written: said, before
        // anything is written.
        for (size_t i = 0; i < inserts.size(); ++i) {
            CString refusal = ForeignComputedRefusal(insertIds[i], layout, inserts[i], m_Schema + "." + m_Table);
            if (refusal.IsEmpty())
                refusal = ForeignMissingKeyRefusal(insertIds[i], layout, inserts[i], m_Schema + "." + m_Table);
            if (!refusal.IsEmpty())
                throw CPgError(CPgError::kBadTable, refusal);
        }
        std::map<std::vector<bool>, size_t> groupOf;
        for (size_t i = 0; i < inserts.size(); ++i) {
            std::vector<bool> defaults = ForeignDefaults(layout, inserts[i]);
            inserts[i] = ForeignStatementRow(layout, std::move(inserts[i]), defaults);
            auto [group, added] = groupOf.emplace(defaults, insertGroups.size());
            if (added) {
                // Named by a number of its own: a statement's name is cut at
                // the server's identifier length.
                const auto shape = m_InsertShapes.emplace(defaults, (int)m_InsertShapes.size()).first;
                insertGroups.push_back({StatementName("insert") + "_" + std::to_string(shape->second),
                                        ForeignInsertSql(layout, defaults), defaults, {}});
            }
            insertGroups[group->second].rows.push_back(i);
        }
        updateRow = [&updates](int i) { return std::move(updates[(size_t)i]); };
        insertRow = [&inserts](int i) { return std::move(inserts[(size_t)i]); };
    }

    for (long long id : deleteIds)
        checkedDeletes.push_back(m_Own ? m_Versions[id] : CheckedVersion(id));
    std::vector<long long> missed;
    // A value typed into a column the table computes, found as the updates return.
    CString computed;
    CPgConnection& c = *m_Connection;
    try {
        c.Pipeline(StatementName("update"), update, (int)updateIds.size(), updateRow,
                   [&](int i, const CPgResult& r) {
                       if (r.Rows() == 1) {
                           m_Written[updateIds[(size_t)i]] = r.Int64(0, 0);
                           if (!m_Own)
                               NoteWrittenRow(updateIds[(size_t)i], checkedVersions[(size_t)i], r.Int64(0, 0));
                           if (m_RowKeys)
                               m_WrittenKeys[updateIds[(size_t)i]] = std::string(r.View(0, r.Columns() - 1));
                           if (!m_Own) {
                               KeepTableValues(layout, updateIds[(size_t)i], r, {});
                               if (computed.IsEmpty())
                                   computed = ForeignComputedChangeRefusal(updateIds[(size_t)i], layout, r,
                                                                           m_Schema + "." + m_Table);
                           }
                       } else {
                           missed.push_back(updateIds[(size_t)i]);
                       }
                   });
        c.Pipeline(StatementName("delete"), remove, (int)deleteIds.size(),
                   [&](int i) {
                       std::vector<PgParam> row = MatchParams(deleteIds[(size_t)i]);
                       row.push_back(PgParam::Int(checkedDeletes[(size_t)i]));
                       return row;
                   },
                   [&](int i, const CPgResult& r) {
                       // A row kept for another geometry column's shape says so by its count.
                       const bool taken = r.Columns() > 0 ? r.Rows() == 1 && r.Int64(0, 0) == 1
                                                          : r.AffectedRows() == 1;
                       if (taken) {
                           m_WrittenDeleted.push_back(deleteIds[(size_t)i]);
                           if (!m_Own)
                               NoteWrittenRow(deleteIds[(size_t)i], checkedDeletes[(size_t)i],
                                              r.Columns() > 1 && !r.IsNull(0, 1) ? r.Int64(0, 1) : -1);
                       } else
                           missed.push_back(-deleteIds[(size_t)i] - 1);
                   });
        for (const Inserts& group : insertGroups)
            c.Pipeline(group.name, group.sql, (int)group.rows.size(),
                       [&](int k) { return insertRow((int)group.rows[(size_t)k]); },
                       [&](int k, const CPgResult& r) {
                           const long long id = insertIds[group.rows[(size_t)k]];
                           m_Written[id] = r.Int64(0, 0);
                           if (m_RowKeys)
                               m_WrittenKeys[id] = std::string(r.View(0, r.Columns() - 1));
                           if (!m_Own)
                               KeepTableValues(layout, id, r, group.defaults);
                       });
    } catch (const CPgError& e) {
        const CString refusal = m_Own ? CString() : ForeignValueRefusal(e.GetSqlState(), m_Schema + "." + m_Table);
        if (refusal.IsEmpty())
            throw;
        throw CPgError(CPgError::kBadTable, refusal, e.GetDetail(), e.GetSqlState());
    }
    if (!computed.IsEmpty())
        throw CPgError(CPgError::kBadTable, computed);

    // A row whose version moved on: who changed it and when, or that it is
    // gone. Another program's table keeps no editor's name nor time: its
    // conflicts say only whether the row was changed or deleted.
    const std::string who = m_Own ? std::string(kEditor) + ", to_char(" + kEdited + ", 'YYYY-MM-DD HH24:MI:SS')"
                                  : std::string("''::text, ''::text");
    for (long long code : missed) {
        const bool deleting = code < 0;
        const long long id = deleting ? -code - 1 : code;
        const CPgResult r = c.Exec("SELECT " + who + " FROM " + m_Qualified + " WHERE " + MatchSql(), MatchParams(id));
        if (r.Rows() == 0 && deleting) {
            m_WrittenDeleted.push_back(id);   // deleted by both: nothing to choose
            continue;
        }
        TableConflict conflict;
        conflict.id = id;
        conflict.deleted = r.Rows() == 0;
        if (!conflict.deleted) {
            conflict.editor = r.Text(0, 0);
            conflict.when = r.Text(0, 1);
        }
        conflicts.push_back(conflict);
    }
    NoteTransaction();
    return conflicts;
}

void CPgTableStore::NoteTransaction()
{
    if (!m_Written.empty() || !m_WrittenDeleted.empty() || m_SettingsBefore)
        m_WrittenXid = m_Connection->Exec("SELECT pg_current_xact_id()::text").Text(0, 0).GetString();
}

void CPgTableStore::SettleInDoubt()
{
    for (auto save = m_InDoubt.begin(); save != m_InDoubt.end();) {
        const CPgResult r = m_Connection->Exec("SELECT pg_xact_status($1::xid8)", {PgParam::Text(save->xid)});
        const CString status = r.Rows() == 1 && !r.IsNull(0, 0) ? r.Text(0, 0) : CString();
        // Still committing (its session not gone yet): asked again at the next save.
        if (status == "in progress") {
            ++save;
            continue;
        }
        if (status == "committed") {
            ++m_SaveEpoch;
            for (const auto& [id, version] : save->written) {
                TakeKey(id, save->keys);
                Keep(m_Versions, id, version);
            }
            for (long long id : save->deleted)
                Drop(m_Versions, id);
            if (save->settings) {
                m_Settings = *save->settings;
                ++m_Layout;
            }
            for (auto& [id, values] : save->values)
                m_SettledValues[id] = std::move(values);
        }
        save = m_InDoubt.erase(save);
    }
}

void CPgTableStore::CommitUnknown()
{
    if (!m_WrittenXid.empty())
        m_InDoubt.push_back({m_WrittenXid, m_Written, m_WrittenDeleted,
                             m_SettingsBefore ? std::optional<TableLayerSettings>(m_Settings) : std::nullopt,
                             m_WrittenValues, m_WrittenKeys});
    RolledBack();
}

void CPgTableStore::Committed(CSQLiteDatabase& db)
{
    ++m_SaveEpoch;
    for (const auto& [id, version] : m_Written) {
        TakeKey(id, m_WrittenKeys);
        Keep(m_Versions, id, version);
    }
    for (long long id : m_WrittenDeleted)
        Drop(m_Versions, id);
    ReadSharedRowsAgain();
    m_WrittenKeys.clear();
    if (m_RowKeys)
        m_RowKeys->Write(db);
    WriteTableValues(db, m_WrittenValues);
    m_Written.clear();
    m_WrittenDeleted.clear();
    m_WrittenXid.clear();
    m_SettingsBefore.reset();
    m_Rewritten.clear();
    db.ExecuteChecked("delete from temp.kv_changed;");
    db.Execute("delete from temp.kv_changed_values;");
    if (!m_GoneNames.empty() && Following()) {
        m_GoneNames.clear();
        m_LookAgain = true;
        m_UnderLooked = false;
    }
    // Without waiting: the ids left serve until the server answers.
    RefillIdsAhead();
}

void CPgTableStore::TakeKey(long long id, const std::unordered_map<long long, std::string>& keys)
{
    const auto at = keys.find(id);
    if (!m_RowKeys || at == keys.end())
        return;
    const std::string* held = m_RowKeys->KeyOf(id);
    if (held && *held == at->second)
        return;
    // A row read under the key before (deleted since, by another) holds it
    // no more: out of the digests while its key still places it.
    const std::optional<long long> other = m_RowKeys->Find(at->second);
    if (other && *other != id) {
        Drop(m_Versions, *other);
        Drop(m_Unshown, *other);
    }
    // Out of the digests under its old key first, into them under its new.
    const auto version = m_Versions.find(id);
    const std::optional<long long> read = version == m_Versions.end() ? std::nullopt
                                                                       : std::optional<long long>(version->second);
    if (read)
        Drop(m_Versions, id);
    m_RowKeys->Set(id, at->second);
    if (read)
        Keep(m_Versions, id, *read);
}

void CPgTableStore::RolledBack()
{
    m_WrittenKeys.clear();
    m_Written.clear();
    m_WrittenValues.clear();
    m_WrittenDeleted.clear();
    m_WrittenXid.clear();
    if (m_SettingsBefore) {
        m_Settings = *std::exchange(m_SettingsBefore, std::nullopt);
        ++m_Layout;
    }
    m_RefilledFields.clear();
    for (const Rewritten& r : std::exchange(m_Rewritten, {}))
        Keep(m_Versions, r.id, r.before);
}

void CPgTableStore::KeepMine(const TableConflict& conflict)
{
    if (conflict.deleted) {
        // Written again as a new row of the same id.
        Drop(m_Versions, conflict.id);
        return;
    }
    const std::string version = m_Own ? std::string(kVersion) : std::string("xmin::text::bigint");
    const CPgResult r =
        m_Connection->Exec("SELECT " + version + " FROM " + m_Qualified + " WHERE " + MatchSql(), MatchParams(conflict.id));
    if (r.Rows() == 1)
        Keep(m_Versions, conflict.id, r.Int64(0, 0));
    else
        Drop(m_Versions, conflict.id);
}

std::vector<long long> CPgTableStore::ReadRowsAgain(CSQLiteDatabase& db, const std::vector<long long>& ids)
{
    std::vector<long long> done;
    if (ids.empty() || m_KeyColumn.empty())
        return done;
    // The rows the look for others' saves read ahead serve when they hold all asked for.
    std::optional<CPgResult> arrived = std::exchange(m_Arrived, std::nullopt);
    const bool ahead = arrived && std::all_of(ids.begin(), ids.end(), [this](long long id) {
        return std::binary_search(m_ArrivedIds.begin(), m_ArrivedIds.end(), id);
    });
    m_ArrivedIds.clear();
    const CPgResult rows =
        ahead ? std::move(*arrived) : m_Connection->Exec(SelectRowsSql(" WHERE " + AmongSql()), AmongParams(ids), true);
    std::vector<long long> asked(ids);
    std::sort(asked.begin(), asked.end());
    std::vector<std::pair<long long, CString>> refused;
    std::vector<long long> found;
    RowWriters writers;
    PrepareRowWriters(db, writers);
    // Another program's rows hold no looks: the objects keep theirs.
    std::optional<CWorkingRowLooks> looks;
    if (!m_Own)
        looks.emplace(db, asked);
    for (int r = 0; r < rows.Rows(); ++r) {
        // Read ahead for more rows than those now let in (one changed here meanwhile stays).
        const long long id = RowId(rows, r);
        if (!std::binary_search(asked.begin(), asked.end(), id))
            continue;
        if (StoreRow(db, writers, rows, r, refused, {}))
            found.push_back(id);
    }
    if (m_RowKeys)
        m_RowKeys->Write(db);
    if (looks)
        looks->PutBack(db);
    CSQLiteStatement forget, forgetValues;
    db.Prepare("delete from temp.kv_changed where mapeID=?;", forget);
    db.Prepare("delete from temp.kv_changed_values where mapeID=?;", forgetValues);
    for (long long id : ids) {
        if (std::find(found.begin(), found.end(), id) == found.end()) {
            const bool unshown = std::any_of(refused.begin(), refused.end(), [id](const auto& r) { return r.first == id; });
            if (!unshown)
                Drop(m_Unshown, id);
            // Gone on the server (or no object can be made of it): gone here too.
            for (const char* sql : {"delete from _MapGeoData where mapeID=?;", "delete from _MapMetaData where mapeID=?;"}) {
                CSQLiteStatement stmt;
                db.Prepare(sql, stmt);
                stmt.BindInt64(0, id);
                db.ExecuteChecked(stmt);
            }
            Drop(m_Versions, id);
        }
        if (!forget.IsEmpty()) {
            forget.Reset();
            forget.BindInt64(0, id);
            forget.Step();
        }
        if (!forgetValues.IsEmpty()) {
            forgetValues.Reset();
            forgetValues.BindInt64(0, id);
            forgetValues.Step();
        }
        done.push_back(id);
    }
    return done;
}

// ---------------------------------------------------------------- notifications
void CPgTableStore::Listen()
{
    if (m_Listening)
        return;
    m_Connection->Listen(m_Channel);
    m_Listening = true;
    m_Followed = m_Connection->GetGeneration();
    // Another program's table has no trigger of ours: its counters are read
    // before its rows, so that whatever is saved after that read moves them.
    if (m_Own || !Versioned() || m_Watch)
        return;
    std::string counts;
    try {
        counts = m_Connection->Exec(CPgChangeWatch::CountsSql(), {PgParam::Int(m_Oid)}).Text(0, 0).GetString();
    } catch (const CPgError& e) {
        // A server that withholds its counters leaves the comparisons at the long interval.
        if (e.GetKind() != CPgError::kPermission && e.GetKind() != CPgError::kOther)
            throw;
    }
    m_Watch.emplace(std::move(counts), GetTickCount());
}

std::string CPgTableStore::VersionColumn() const
{
    return m_Own ? std::string(kVersion) : std::string("xmin::text::bigint");
}

std::vector<long long> CPgTableStore::RowsOfOtherVersions(const CPgResult& rows,
                                                          const std::vector<long long>& chunks)
{
    std::vector<long long> ids;
    std::unordered_map<long long, long long> onServer;
    onServer.reserve((size_t)rows.Rows());
    for (int r = 0; r < rows.Rows(); ++r)
        onServer.emplace(ByRank() ? RankRowId(rows, r) : rows.Int64(r, 0), rows.Int64(r, 1));
    for (const auto& [id, version] : onServer) {
        auto read = m_Versions.find(id);
        if (read == m_Versions.end()) {
            read = m_Unshown.find(id);
            if (read == m_Unshown.end()) {
                ids.push_back(id);
                continue;
            }
        }
        if (read->second != version)
            ids.push_back(id);
    }
    if (m_RankDigests) {
        // Those read of the chunks read that are gone.
        for (long long chunk : chunks)
            for (long long id : m_RankDigests->Members(chunk))
                if (!onServer.count(id))
                    ids.push_back(id);
        return ids;
    }
    // Those read of the chunks read that are gone: each key of a few chunks
    // looked up, rather than every row held.
    const size_t held = m_Versions.size() + m_Unshown.size();
    const long long chunkKeys = 1LL << CVersionDigests::kChunkBits;
    if ((long long)chunks.size() * chunkKeys < (long long)held) {
        for (long long chunk : chunks) {
            const long long first = chunk * chunkKeys;
            for (long long k = 0; k < chunkKeys; ++k) {
                const long long id = first + k;
                if ((m_Versions.count(id) || m_Unshown.count(id)) && !onServer.count(id))
                    ids.push_back(id);
            }
        }
        return ids;
    }
    for (const auto* versions : {&m_Versions, &m_Unshown})
        for (const auto& [id, version] : *versions)
            if (std::binary_search(chunks.begin(), chunks.end(), CVersionDigests::ChunkOf(id)) && !onServer.count(id))
                ids.push_back(id);
    return ids;
}

void CPgTableStore::CompareVersionsAhead()
{
    CPgConnection& connection = *m_Connection;
    if (!m_Listening)
        return;
    // Rows without a key have no version of their own to compare.
    if (!Versioned()) {
        m_Followed = connection.GetGeneration();
        return;
    }
    const DWORD now = GetTickCount();
    if (m_VersionTicket != 0) {
        CPgResult rows;
        const CPgConnection::AheadState state = connection.TakeAhead(m_VersionTicket, rows);
        if (state == CPgConnection::AheadState::Waiting)
            return;
        m_VersionTicket = 0;
        // Failed, sent on a connection since made anew, or before a save of
        // the map's committed (its rows would differ from the versions it
        // wrote): asked again at a later look.
        if (state != CPgConnection::AheadState::Arrived || m_VersionGeneration != connection.GetGeneration() ||
            m_VersionEpoch != m_SaveEpoch) {
            m_CompareChunks.reset();
            if (state == CPgConnection::AheadState::Failed && m_VersionEpoch == m_SaveEpoch && LayoutGone(rows))
                return;
            if (m_Watch)
                m_Watch->CompareLost(now);
            return;
        }
        if (!m_CompareChunks) {
            // The server's digests: the chunks that differ are read next.
            // Those here are made once and kept with each version since.
            if (!ByRank() && !m_Digests) {
                m_Digests.emplace();
                for (const auto* held : {&m_Versions, &m_Unshown})
                    for (const auto& [id, version] : *held)
                        m_Digests->Add(id, version);
            }
            m_CompareChunks = ByRank() ? m_RankDigests->Differing(rows) : m_Digests->Differing(rows);
            m_ChunkRows.reset();
            if (ByRank() && !(m_RowKeys && m_RowKeys->ByteOrder())) {
                m_ChunkRows.emplace();
                for (int r = 0; r < rows.Rows(); ++r)
                    if (std::binary_search(m_CompareChunks->begin(), m_CompareChunks->end(), rows.Int64(r, 0)))
                        (*m_ChunkRows)[rows.Int64(r, 0)] = rows.Int64(r, 1);
            }
        } else {
            const std::vector<long long> other = RowsOfOtherVersions(rows, *m_CompareChunks);
            m_Asking.insert(m_Asking.end(), other.begin(), other.end());
            if (m_ChunkRows) {
                // The rows of the keys held were read: a chunk the server has
                // more rows in holds rows new here, read with the whole table.
                std::unordered_map<long long, long long> found;
                for (int r = 0; r < rows.Rows(); ++r)
                    ++found[m_RankDigests->ChunkOf(std::string(rows.View(r, 0)))];
                std::vector<long long> more;
                for (long long chunk : *m_CompareChunks) {
                    const auto there = m_ChunkRows->find(chunk);
                    if (there != m_ChunkRows->end() && found[chunk] < there->second)
                        more.push_back(chunk);
                }
                m_ChunkRows.reset();
                *m_CompareChunks = std::move(more);
            } else {
                m_CompareChunks->clear();
            }
        }
        if (m_CompareChunks->empty()) {
            m_CompareChunks.reset();
            if (m_Watch)
                m_Watch->CompareCame(now);
            m_Followed = m_VersionGeneration;
            return;
        }
    }
    if (m_CompareChunks) {
        // Sent at this look or, the connection busy, at a later one.
        const std::optional<std::string>& byteOrder = m_RowKeys ? m_RowKeys->ByteOrder() : std::nullopt;
        if (m_ChunkRows) {
            // The rows of the keys held in the chunks, through the key's index.
            std::vector<long long> held;
            for (long long chunk : *m_CompareChunks) {
                const std::vector<long long>& members = m_RankDigests->Members(chunk);
                held.insert(held.end(), members.begin(), members.end());
            }
            m_VersionTicket = connection.SendAhead("SELECT " + RankKeySql() + ", (" + VersionColumn() + ")::bigint FROM " +
                                                       m_Qualified + " WHERE " + AmongSql(),
                                                   AmongParams(held), true);
        } else if (byteOrder) {
            // Each chunk a range of the key's index, rather than the whole table read.
            const PgKeyColumn& key = m_RowKeys->Columns()[0];
            m_VersionTicket = connection.SendAhead(
                CRankDigests::ChunkRangeSql(m_Qualified, key.column, byteOrder->empty() ? key.type : "text",
                                            *byteOrder, RankKeySql(), VersionColumn()),
                m_RankDigests->RangeParams(*m_CompareChunks), true);
        } else {
            m_VersionTicket =
                ByRank() ? connection.SendAhead(CRankDigests::ChunkRowsSql(m_Qualified, RankKeySql(), VersionColumn()),
                                                {m_RankDigests->Boundaries(), PgParam::Text(IdArray(*m_CompareChunks))},
                                                true)
                         : connection.SendAhead(CVersionDigests::ChunkRowsSql(m_Qualified, m_KeyColumn, VersionColumn()),
                                                {PgParam::Text(IdArray(*m_CompareChunks))}, true);
        }
        return;
    }
    if (connection.GetGeneration() == m_Followed && !(m_Watch && m_Watch->CompareDue(now)))
        return;
    DecideSpread();
    if (ByRank()) {
        // Cut where no answer by the old chunks is awaited: the chunks
        // asked for next are those of the digests sent now.
        const size_t held = m_Versions.size() + m_Unshown.size();
        if (!m_RankDigests || m_RankDigests->NeedsCutting(held))
            CutRankDigests();
    }
    m_VersionTicket =
        ByRank() ? connection.SendAhead(CRankDigests::DigestSql(m_Qualified, RankKeySql(), VersionColumn()),
                                        {m_RankDigests->Boundaries()}, true)
                 : connection.SendAhead(CVersionDigests::DigestSql(m_Qualified, m_KeyColumn, VersionColumn()), {},
                                        true);
    if (m_VersionTicket == 0)
        return;
    m_VersionGeneration = connection.GetGeneration();
    m_VersionEpoch = m_SaveEpoch;
    if (m_Watch)
        m_Watch->CompareSent(now);
}

void CPgTableStore::CutRankDigests()
{
    const size_t held = m_Versions.size() + m_Unshown.size();
    std::vector<std::string> sample;
    sample.reserve(held / CRankDigests::kSampleEvery + 1);
    size_t seen = 0;
    for (const auto* versions : {&m_Versions, &m_Unshown})
        for (const auto& [id, version] : *versions)
            if (seen++ % CRankDigests::kSampleEvery == 0)
                sample.push_back(RankKey(id));
    m_RankDigests.reset();
    m_RankDigests.emplace(std::move(sample), held);
    std::string number;
    for (const auto* versions : {&m_Versions, &m_Unshown})
        for (const auto& [id, version] : *versions) {
            // The key held, not a copy of it.
            const std::string* key = m_RowKeys ? m_RowKeys->KeyOf(id) : nullptr;
            if (!m_RowKeys)
                key = &(number = std::to_string(id));
            m_RankDigests->Add(key ? *key : std::string(), version, id);
        }
}

void CPgTableStore::CutRankDigestsFromSample()
{
    std::vector<std::string> sample;
    try {
        const CPgResult r = m_Connection->Exec("SELECT " + m_KeyColumn + " FROM " + m_Qualified +
                                                   " TABLESAMPLE BERNOULLI (" +
                                                   std::to_string(100.0 / CRankDigests::kSampleEvery) + ")",
                                               {}, true);
        sample.reserve((size_t)r.Rows());
        for (int i = 0; i < r.Rows(); ++i)
            sample.emplace_back(r.View(i, 0));
    } catch (const CPgError& e) {
        // A table the server samples no rows of (of another kind): cut after the rows came.
        if (e.GetKind() != CPgError::kOther)
            throw;
        return;
    }
    const size_t rows = sample.size() * CRankDigests::kSampleEvery;
    m_RankDigests.emplace(std::move(sample), rows);
}

void CPgTableStore::DecideSpread()
{
    if (m_Own || m_RowKeys || m_Digests || m_RankDigests)
        return;
    long long low = LLONG_MAX, high = LLONG_MIN;
    for (const auto* versions : {&m_Versions, &m_Unshown})
        for (const auto& [id, version] : *versions) {
            low = std::min(low, id);
            high = std::max(high, id);
        }
    const size_t held = m_Versions.size() + m_Unshown.size();
    // Chunks by value holding on average fewer than a quarter of theirs.
    const long long chunkKeys = 1LL << CVersionDigests::kChunkBits;
    m_Spread = held > 0 && (double)high - (double)low + 1 > 4.0 * (double)held &&
               (double)high - (double)low + 1 > (double)chunkKeys;
}

void CPgTableStore::WatchCountsAhead()
{
    if (!m_Watch)
        return;
    CPgConnection& connection = *m_Connection;
    if (m_CountTicket != 0) {
        CPgResult counts;
        const CPgConnection::AheadState state = connection.TakeAhead(m_CountTicket, counts);
        if (state == CPgConnection::AheadState::Waiting)
            return;
        m_CountTicket = 0;
        // One that failed is read again when due.
        if (state == CPgConnection::AheadState::Arrived && counts.Rows() == 1)
            m_Watch->CountsCame(counts.Text(0, 0).GetString());
    }
    const DWORD now = GetTickCount();
    if (!m_Watch->CountsDue(now))
        return;
    m_CountTicket = connection.SendAhead(CPgChangeWatch::CountsSql(), {PgParam::Int(m_Oid)});
    if (m_CountTicket != 0)
        m_Watch->CountsAsked(now);
}

void CPgTableStore::ReadAhead()
{
    CPgConnection& connection = *m_Connection;
    if (m_ReadTicket != 0) {
        CPgResult rows;
        const CPgConnection::AheadState state = connection.TakeAhead(m_ReadTicket, rows);
        if (state == CPgConnection::AheadState::Waiting)
            return;
        m_ReadTicket = 0;
        // Rows read before a save of the map's committed may be older than
        // what it wrote: read again.
        if (state == CPgConnection::AheadState::Arrived && m_ReadEpoch == m_SaveEpoch) {
            m_Arrived = std::move(rows);
            m_ArrivedIds = std::move(m_ReadIds);
        } else {
            if (state == CPgConnection::AheadState::Failed && m_ReadEpoch == m_SaveEpoch)
                LayoutGone(rows);
            m_Asking.insert(m_Asking.end(), m_ReadIds.begin(), m_ReadIds.end());
        }
        m_ReadIds.clear();
    }
    if (m_Asking.empty() || m_Arrived || !Following())
        return;
    std::sort(m_Asking.begin(), m_Asking.end());
    m_Asking.erase(std::unique(m_Asking.begin(), m_Asking.end()), m_Asking.end());
    m_ReadTicket = connection.SendAhead(SelectRowsSql(" WHERE " + AmongSql()), AmongParams(m_Asking), true);
    if (m_ReadTicket != 0) {
        m_ReadIds = std::exchange(m_Asking, {});
        m_ReadEpoch = m_SaveEpoch;
    }
}

bool CPgTableStore::LayoutGone(const CPgResult& failed)
{
    // 42703: a column named is gone (removed or renamed); 42P01: the table.
    const std::string state = failed.SqlState();
    if (state != "42703" && state != "42P01")
        return false;
    m_GoneLayout = m_Layout;
    m_GoneTold = false;
    // A table gone has no fields to take.
    m_UnderLooked = state == "42P01";
    m_LookAgain = false;
    if (m_UnderTicket != 0)
        m_Connection->ForgetAhead(std::exchange(m_UnderTicket, 0u));
    m_FieldsNow.reset();
    m_CompareChunks.reset();
    // The rows notified meanwhile stay asked for, and what was saved unseen
    // (another program's table notifies nothing) is compared in full, once
    // the fields change and the reads can go on (a connection is never of
    // generation 0).
    m_Followed = 0;
    return true;
}

CString CPgTableStore::TakeFollowNotice()
{
    // The layer's answer to the fields it was shown, once, in place of what follows.
    if (!m_FieldsNotice.IsEmpty()) {
        m_GoneTold = true;
        return std::exchange(m_FieldsNotice, CString());
    }
    // Not while the table's fields are being looked at: the layer may take them.
    if (Following() || m_GoneTold || !m_UnderLooked)
        return CString();
    m_GoneTold = true;
    return "Another editor removed or renamed a field (or the table) of " + Describe() +
           ": the changes others save there are no longer shown. Your changes are kept: remove the field in this "
           "layer (Layer > Layer Structure...) and save, or close the layer and add it again to take the table's "
           "fields.";
}

std::vector<long long> CPgTableStore::TakeChangedByOthers()
{
    // Rows read ahead at the last look and not let in are asked again when notified again.
    m_Arrived.reset();
    m_ArrivedIds.clear();
    CPgConnection& connection = *m_Connection;
    if (connection.InUse())
        return {};
    const std::vector<PgNotification> notified = connection.TakeNotifications(m_Channel);
    m_Asking.insert(m_Asking.end(), m_Deferred.begin(), m_Deferred.end());
    m_Deferred.clear();
    const int self = connection.GetBackendPid();
    for (const PgNotification& n : notified) {
        if (n.backendPid == self)
            continue;
        char* end = nullptr;
        const long long id = std::strtoll(n.payload.c_str(), &end, 10);
        if (end && *end == '\0' && id > 0)
            m_Asking.push_back(id);
    }
    // The reads would name what the table no longer has: none is sent until
    // the layer's fields change; the rows notified are kept, each once.
    if (!Following()) {
        std::sort(m_Asking.begin(), m_Asking.end());
        m_Asking.erase(std::unique(m_Asking.begin(), m_Asking.end()), m_Asking.end());
        return {};
    }
    // Rows are asked for once the connection stands: asking now would wait for it.
    if (!connection.IsOpen())
        return {};
    // Nothing here waits for the server: each statement is sent at one look
    // and its answer taken at a later one, so that a server that does not
    // answer (or a table another session locked) never holds the window.
    CompareVersionsAhead();
    if (m_KeyColumn.empty())
        m_Asking.clear();
    ReadAhead();
    RefillIdsAhead();
    // Last: the rows asked for and the ids go first on the one statement ahead.
    WatchCountsAhead();
    std::vector<long long> ids = m_ArrivedIds;
    return ids;
}

bool CPgTableStore::ForeignColumnField(const CString& name, const CString& type, bool generated, bool defaulted,
                                       TableField& f) const
{
    if (!m_KeyName.IsEmpty() && name == m_KeyName)
        return false;
    f.name = name;
    f.column = QuoteIdentifier(name);
    f.columnType = type.GetString();
    f.generated = generated;
    f.defaulted = defaulted;
    if (ForeignFieldOfColumn(type, f.type, f.width))
        return true;
    // A bytea key is held as its text, \x and hex digits (the connection's
    // bytea_output), which orders as its bytes and casts back to them
    // exactly; no other bytea is a field.
    const bool byteaKey = m_RowKeys && type == "bytea" &&
                          std::any_of(m_RowKeys->Columns().begin(), m_RowKeys->Columns().end(),
                                      [&f](const PgKeyColumn& k) { return k.column == f.column; });
    if (!byteaKey)
        return false;
    f.type = FIELD_TYPE_STRING;
    f.width = 254;
    return true;
}
