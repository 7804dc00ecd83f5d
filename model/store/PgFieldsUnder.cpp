// The fields of a table that another editor (or psql) changed under an open
// layer: the columns gone named by comparing the fields read with the
// catalogue, and the table's fields taken by the layer where no change of
// the user's holds a value in a column gone. Also which values of the working
// file a change not saved gave, which that decision needs.
#include "model/store/PgFieldList.h"
#include "model/store/PgForeignFields.h"
#include "model/store/PgForeignRows.h"
#include "model/store/PgNames.h"
#include "model/store/PgOwnColumns.h"
#include "model/store/PgTableStore.h"

#include "core/MapField.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {
CString NameList(const std::vector<CString>& names)
{
    CString list;
    for (const CString& name : names)
        list += (list.IsEmpty() ? "\"" : ", \"") + name + "\"";
    return list;
}

std::string LiteralText(const CString& text)
{
    std::string quoted = "'";
    for (const char* p = text.GetString(); *p; ++p)
        quoted += *p == '\'' ? std::string("''") : std::string(1, *p);
    return quoted + "'";
}

std::string FileColumnSql(const CString& name)
{
    std::string quoted = "\"";
    for (const char* p = name.GetString(); *p; ++p)
        quoted += *p == '"' ? std::string("\"\"") : std::string(1, *p);
    return quoted + "\"";
}

const TableField* Named(const std::vector<TableField>& fields, const CString& name)
{
    const auto at = std::find_if(fields.begin(), fields.end(), [&name](const TableField& f) { return f.name == name; });
    return at == fields.end() ? nullptr : &*at;
}
} // namespace

void CPgTableStore::TrackValues(CSQLiteDatabase& db)
{
    // By the file's column name: a field's values are held apart from its
    // row's other changes, so that a column gone under the layer is let go
    // only where no change of the user's gave it a value.
    db.ExecuteChecked("CREATE TEMP TABLE IF NOT EXISTS kv_changed_values(mapeID INTEGER, col TEXT, "
                      "PRIMARY KEY(mapeID, col));");
    db.ExecuteChecked("DROP TRIGGER IF EXISTS temp.kv_values_insert;");
    db.ExecuteChecked("DROP TRIGGER IF EXISTS temp.kv_values_update;");
    const std::vector<CString> names = WorkingValueColumns(db);
    if (names.empty())
        return;
    std::string inserted = "CREATE TEMP TRIGGER kv_values_insert AFTER INSERT ON main._MapMetaData BEGIN";
    std::string updated = "CREATE TEMP TRIGGER kv_values_update AFTER UPDATE ON main._MapMetaData BEGIN";
    for (const CString& name : names) {
        const std::string column = FileColumnSql(name), text = LiteralText(name);
        // A row written anew gives every value, an empty one too (a save
        // writes only the values changes gave).
        inserted += " INSERT OR IGNORE INTO kv_changed_values VALUES (new.mapeID, " + text + ");";
        updated += " INSERT OR IGNORE INTO kv_changed_values SELECT new.mapeID, " + text + " WHERE old." + column +
                   " IS NOT new." + column + ";";
    }
    db.ExecuteChecked((inserted + " END;").c_str());
    db.ExecuteChecked((updated + " END;").c_str());
}

bool CPgTableStore::HoldsChangedValue(CSQLiteDatabase& db, const CString& column) const
{
    // Not followed (a layer that may not be written): nothing of the user's.
    if (db.QueryInt("select count(*) from sqlite_temp_master where type = 'table' and name = 'kv_changed_values';") == 0)
        return false;
    const std::string value = "m." + FileColumnSql(column);
    const std::string sql = "select exists(select 1 from temp.kv_changed_values v join main._MapMetaData m on "
                            "m.mapeID = v.mapeID where v.col = ? and " + value + " is not null and " + value +
                            " <> '');";
    CSQLiteStatement held;
    db.Prepare(sql.c_str(), held);
    // A question the file cannot answer keeps the field: nothing is lost.
    if (held.IsEmpty())
        return true;
    held.BindText(0, column);
    return held.Step() != SQLITE_ROW || held.ColumnInt(0) != 0;
}

std::string CPgTableStore::FieldsNowSql() const
{
    // With this program's layout, beside each column the field list of the
    // settings row, which names the fields an opening reads.
    return "SELECT a.attname, CASE WHEN t.typname IN ('geometry', 'geography') THEN t.typname ELSE "
           "format_type(a.atttypid, a.atttypmod) END, a.attgenerated <> '' OR a.attidentity = 'a', a.atthasdef OR "
           "a.attidentity <> '' OR t.typdefaultbin IS NOT NULL" +
           (m_Own ? ", (SELECT fields FROM " + QualifiedTable(m_Schema, "kv_layer_settings") +
                        " WHERE table_name = $2)"
                  : std::string()) +
           " FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid WHERE a.attrelid = to_regclass($1) AND "
           "a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";
}

std::vector<TableField> CPgTableStore::FieldsNowOf(const CPgResult& cols, std::set<CString>& columns) const
{
    for (int i = 0; i < cols.Rows(); ++i)
        columns.insert(cols.Text(i, 0));
    std::vector<TableField> fields;
    if (m_Own) {
        // The fields its settings row lists that still have their column,
        // and the columns no listed field names (renamed or added with
        // another program), as an opening takes them. A damaged list, none.
        std::vector<TableField> listed;
        if (cols.Rows() > 0 && !cols.IsNull(0, 4) && !DecodeTableFields(std::string(cols.View(0, 4)), listed)) {
            columns.clear();
            return fields;
        }
        return OwnFieldsOf(std::move(listed), cols).fields;
    }
    for (int i = 0; i < cols.Rows(); ++i) {
        const CString name = cols.Text(i, 0);
        if (QuoteIdentifier(name) == m_GeometryColumn)
            continue;
        TableField f;
        if (ForeignColumnField(name, cols.Text(i, 1), cols.Bool(i, 2), cols.Bool(i, 3), f))
            fields.push_back(std::move(f));
    }
    DistinctForeignFieldNames(fields);
    return fields;
}

std::optional<FieldsUnder> CPgTableStore::LookAtFieldsUnder()
{
    if ((Following() && !m_LookAgain) || m_UnderLooked)
        return std::nullopt;
    // Nothing here waits for the server (a table another session holds
    // locked, a server that does not answer): each statement is sent at one
    // look and its answer taken at a later one, as for others' saves.
    CPgConnection& c = *m_Connection;
    if (c.InUse() || !c.IsOpen())
        return std::nullopt;
    if (m_UnderTicket == 0) {
        if (!m_FieldsNow) {
            std::vector<PgParam> params{PgParam::Text(m_Qualified)};
            if (m_Own)
                params.push_back(PgParam::Text(m_Table.GetString()));
            m_UnderTicket = c.SendAhead(FieldsNowSql(), params);
        }
        return std::nullopt;
    }
    CPgResult r;
    const CPgConnection::AheadState state = c.TakeAhead(m_UnderTicket, r);
    if (state == CPgConnection::AheadState::Waiting)
        return std::nullopt;
    m_UnderTicket = 0;
    if (state == CPgConnection::AheadState::Failed) {
        // Asked again once the connection stands anew; told as it is meanwhile.
        m_FieldsNow.reset();
        m_UnderLooked = c.IsOpen();
        return std::nullopt;
    }
    if (!m_FieldsNow) {
        std::set<CString> columns;
        std::vector<TableField> now = FieldsNowOf(r, columns);
        m_GoneNames.clear();
        for (const TableField& f : m_Settings.fields)
            if (!columns.empty() && !columns.count(m_Own ? FieldColumnName(f.name) : f.name))
                m_GoneNames.push_back(f.name);
        // A table gone, or only its key or geometry column, leaves no field
        // to take: told as it is. Once the layer let its fields gone go,
        // those that came meanwhile are taken too.
        const bool came = std::any_of(now.begin(), now.end(),
                                      [this](const TableField& f) { return !Named(m_Settings.fields, f.name); });
        if (m_GoneNames.empty() && !(m_LookAgain && came)) {
            m_UnderLooked = true;
            m_LookAgain = false;
            return std::nullopt;
        }
        m_FieldsNow = std::move(now);
        // The values of the fields that came, read before the layer takes
        // them: without, a row's next save would empty them in the table.
        std::string values, any;
        for (const TableField& f : *m_FieldsNow)
            if (!Named(m_Settings.fields, f.name)) {
                values += ", " + f.column + "::text";
                any += (any.empty() ? "" : " OR ") + f.column + " IS NOT NULL";
            }
        if (values.empty()) {
            m_ComeValues.reset();
            return FieldsFound();
        }
        m_UnderTicket = c.SendAhead("SELECT " + HeldKeySql() + values + " FROM " + m_Qualified + " WHERE " + any, {});
        // Not sent now (another statement ahead): the fields are read again at a later look.
        if (m_UnderTicket == 0)
            m_FieldsNow.reset();
        return std::nullopt;
    }
    m_ComeValues = std::move(r);
    return FieldsFound();
}

FieldsUnder CPgTableStore::FieldsFound()
{
    m_UnderLooked = true;
    FieldsUnder under;
    for (const TableField& f : m_Settings.fields)
        if (std::find(m_GoneNames.begin(), m_GoneNames.end(), f.name) != m_GoneNames.end())
            under.gone.emplace_back(f.name, f.type, f.width);
    for (const TableField& f : *m_FieldsNow) {
        under.fields.emplace_back(f.name, f.type, f.width);
        if (!Named(m_Settings.fields, f.name))
            under.came.push_back(f.name);
    }
    return under;
}

void CPgTableStore::FieldsUnderTaken(CSQLiteDatabase& db)
{
    if (!m_FieldsNow)
        return;
    const std::optional<CPgResult> values = std::exchange(m_ComeValues, std::nullopt);
    std::vector<CString> came;
    for (const TableField& f : *m_FieldsNow)
        if (!Named(m_Settings.fields, f.name)) {
            came.push_back(f.name);
            if (values)
                FillField(db, f, CMapField(f.name, f.type, f.width).GetColumnName(), *values, (int)came.size());
        }
    m_Settings.fields = std::move(*m_FieldsNow);
    m_FieldsNow.reset();
    // New statements for the fields now: others' saves are read again, and
    // what they saved meanwhile is compared in full (LayoutGone). Rows read
    // ahead before name the fields as they were, their values in other
    // places: such an answer is not trusted, as one sent before a save.
    ++m_Layout;
    ++m_SaveEpoch;
    m_Arrived.reset();
    m_ArrivedIds.clear();
    const bool one = m_GoneNames.size() == 1;
    if (m_GoneNames.empty())
        m_FieldsNotice = "The layer now also has the field" + CString(came.size() == 1 ? " " : "s ") +
                         NameList(came) + " of the table " + Describe() + ", as the table holds " +
                         (came.size() == 1 ? "it." : "them.");
    else
        m_FieldsNotice = "Another editor removed or renamed the field" + CString(one ? " " : "s ") +
                         NameList(m_GoneNames) + " of the table " + Describe() +
                         ": the layer now has the table's fields" +
                         (came.empty() ? CString() : ", with " + NameList(came) + " as the table holds") +
                         ", and shows the changes others save again.";
    m_GoneNames.clear();
    m_LookAgain = false;
}

void CPgTableStore::FieldsUnderKept(const std::vector<CString>& held)
{
    m_LookAgain = false;
    m_FieldsNow.reset();
    m_ComeValues.reset();
    const bool one = held.size() == 1;
    m_FieldsNotice = "Another editor removed or renamed the field" + CString(one ? " " : "s ") + NameList(held) +
                     " of the table " + Describe() + ", which " + (one ? "holds" : "hold") +
                     " changes of this layer not saved: they are kept, but the changes others save are no longer "
                     "shown and the layer cannot be saved while it has " + (one ? "that field" : "those fields") +
                     ". Copy the values you need into another field, then remove " + (one ? "it" : "them") +
                     " in this layer (Layer > Layer Structure...) and save.";
}

void CPgTableStore::FillField(CSQLiteDatabase& db, const TableField& f, const CString& fileColumn,
                              const CPgResult& values, int at)
{
    // The values come from the table: no row is changed by them, and a
    // value given here since the field came (empty then) is the user's.
    CSQLiteStatement set, forget;
    db.Prepare(("update main._MapMetaData set " + FileColumnSql(fileColumn) + "=? where mapeID=? and " +
                FileColumnSql(fileColumn) + " is null;")
                   .c_str(),
               set);
    if (set.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
    db.Prepare("delete from temp.kv_changed_values where mapeID=? and col=?;", forget);
    db.ExecuteChecked("CREATE TEMP TABLE IF NOT EXISTS kv_changed_before(mapeID INTEGER PRIMARY KEY);");
    db.ExecuteChecked("DELETE FROM temp.kv_changed_before;");
    db.ExecuteChecked("INSERT INTO temp.kv_changed_before SELECT mapeID FROM temp.kv_changed;");
    for (int i = 0; i < values.Rows(); ++i) {
        const std::optional<long long> id = HeldId(values, i);
        if (!id || values.IsNull(i, at))
            continue;
        set.Reset();
        set.BindText(0, FileValueText(f, values.Data(i, at), values.Length(i, at)));
        set.BindInt64(1, *id);
        if (set.Step() != SQLITE_DONE)
            throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
        if (sqlite3_changes(db.GetHandle()) > 0 && !forget.IsEmpty()) {
            forget.Reset();
            forget.BindInt64(0, *id);
            forget.BindText(1, fileColumn);
            forget.Step();
        }
    }
    db.ExecuteChecked("DELETE FROM temp.kv_changed WHERE mapeID NOT IN (SELECT mapeID FROM temp.kv_changed_before);");
}
