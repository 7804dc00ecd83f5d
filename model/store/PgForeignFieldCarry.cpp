// The field changes of another program's table carried into its columns at
// the save (PgForeignFields.h), in the save's transaction; and the values of
// changed fields put back into the working file, for either kind of table.
#include "model/store/PgForeignFields.h"
#include "model/store/PgForeignRows.h"
#include "model/store/PgNames.h"
#include "model/store/PgTableStore.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {
// The server's refusal of a change of a column that another object of the
// database (a view, a rule, a constraint) depends on.
bool DependedOn(const CPgError& e)
{
    return e.GetSqlState() == "2BP01" || e.GetSqlState() == "0A000";
}

CString Listed(const std::vector<TableField>& fields)
{
    CString list;
    for (const TableField& f : fields)
        list += (list.IsEmpty() ? "\"" : ", \"") + f.name + "\"";
    return list;
}
} // namespace

std::vector<CString> CPgTableStore::FieldDropsToConfirm(const TableLayerSettings& settings) const
{
    if (m_Own || !m_ReadOnlyReason.IsEmpty())
        return {};
    std::vector<CString> removed = RemovedForeignFields(m_Settings.fields, settings.fields);
    // A column already gone from the table is no drop to confirm.
    if (!Following())
        removed.erase(std::remove_if(removed.begin(), removed.end(),
                                     [this](const CString& name) {
                                         return std::find(m_GoneNames.begin(), m_GoneNames.end(), name) !=
                                                m_GoneNames.end();
                                     }),
                      removed.end());
    return removed;
}

std::vector<FieldRename> CPgTableStore::FieldRenamesToConfirm(const TableLayerSettings& settings) const
{
    // This program's tables too: a field removed and another added would
    // otherwise drop the column with its values.
    if (!m_ReadOnlyReason.IsEmpty())
        return {};
    return ForeignRenameCandidates(m_Settings.fields, settings.fields);
}

void CPgTableStore::CarryForeignFields(const TableLayerSettings& settings)
{
    // Fields unchanged here are checked still where a column they name was
    // found gone, so that the save says which instead of the server's words.
    const bool differ = SettingsDiffer(settings);
    if (!differ && Following())
        return;
    SettleInDoubt();
    CPgConnection& c = *m_Connection;
    const CString table = m_Schema + "." + m_Table;
    // Editors of this program saving the table go one after the other from
    // here, as for this program's tables.
    c.Exec("SELECT pg_advisory_xact_lock($1::bigint)", {PgParam::Int((0x6b76LL << 32) | m_Oid)});
    const CPgResult cols = c.Exec("SELECT a.attname, CASE WHEN t.typname IN ('geometry', 'geography') THEN t.typname "
                                  "ELSE format_type(a.atttypid, a.atttypmod) END, a.attgenerated <> '' OR "
                                  "a.attidentity = 'a', a.atthasdef OR a.attidentity <> '' OR t.typdefaultbin IS NOT "
                                  "NULL FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid WHERE a.attrelid = "
                                  "to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped",
                                  {PgParam::Text(m_Qualified)});
    ForeignColumns columns;
    for (int i = 0; i < cols.Rows(); ++i) {
        ForeignColumn& column = columns[cols.Text(i, 0)];
        column.type = cols.Text(i, 1).GetString();
        column.generated = cols.Bool(i, 2);
        column.defaulted = cols.Bool(i, 3);
        int type = 0, width = 0;
        column.shown = cols.Text(i, 0) != m_KeyName && QuoteIdentifier(cols.Text(i, 0)) != m_GeometryColumn &&
                       ForeignFieldOfColumn(cols.Text(i, 1), type, width);
        column.key = m_RowKeys && std::any_of(m_RowKeys->Columns().begin(), m_RowKeys->Columns().end(),
                                              [&](const PgKeyColumn& k) { return k.column == QuoteIdentifier(cols.Text(i, 0)); });
    }
    const ForeignFieldPlan plan = PlanForeignFields(m_Settings.fields, settings.fields, columns, m_ConfirmedRenames);
    const CString keep = " Nothing was saved, and every change of this layer is kept: change those fields in this "
                         "layer (Layer > Layer Structure...) and save again, or close the layer without saving.";
    if (!plan.problem.IsEmpty())
        throw CPgError(CPgError::kFieldsChanged,
                       "The fields of the layer cannot be carried into the table " + table +
                           ", made by another program: " + plan.problem + keep);
    if (!differ)
        return;
    std::vector<TableField> unconfirmed;
    for (const TableField& f : plan.dropped)
        if (std::find(m_ConfirmedDrops.begin(), m_ConfirmedDrops.end(), f.name) == m_ConfirmedDrops.end())
            unconfirmed.push_back(f);
    if (!unconfirmed.empty())
        throw CPgError(CPgError::kFieldsChanged,
                       "The column" + CString(unconfirmed.size() == 1 ? " " : "s ") + Listed(unconfirmed) +
                           " of the table " + table + ", made by another program, " +
                           (unconfirmed.size() == 1 ? "is" : "are") +
                           " removed only once the removal is confirmed." + keep);
    // Nobody writes the table from the checks of a retype to the commit, so
    // that no value comes that the check did not see.
    if (!plan.retyped.empty()) {
        c.Exec("LOCK TABLE " + m_Qualified + " IN ACCESS EXCLUSIVE MODE");
        for (const ForeignFieldPlan::Retype& r : plan.retyped) {
            const CString refusal = RetypeRefusal(plan.fields[r.index], r.from);
            if (!refusal.IsEmpty())
                throw CPgError(CPgError::kFieldsChanged, refusal + keep);
        }
    }
    try {
        for (const ForeignFieldPlan::Rename& r : plan.renamed) {
            c.Exec("ALTER TABLE " + m_Qualified + " RENAME COLUMN " + QuoteIdentifier(r.from) + " TO " +
                   plan.fields[r.index].column);
            m_RefilledFields.push_back(r.index);
        }
        for (const TableField& f : plan.dropped)
            c.Exec("ALTER TABLE " + m_Qualified + " DROP COLUMN " + f.column);
        for (const TableField& f : plan.added)
            c.Exec("ALTER TABLE " + m_Qualified + " ADD COLUMN " + f.column + " " + f.columnType);
        if (!plan.retyped.empty())
            Retype(plan);
    } catch (const CPgError& e) {
        if (e.GetKind() == CPgError::kPermission)
            throw CPgError(CPgError::kPermission,
                           "The role " + c.GetUser() + " may not change the fields of the table " + table +
                               ": ask its owner to, or change the layer's fields back.",
                           e.GetDetail(), e.GetSqlState());
        if (DependedOn(e))
            throw CPgError(CPgError::kFieldsChanged,
                           "The columns of the table " + table +
                               " cannot be changed as the layer's fields were: another object of the database (a "
                               "view, a rule or a constraint) depends on them." + keep,
                           e.GetDetail(), e.GetSqlState());
        throw;
    }
    m_RefilledFields.insert(m_RefilledFields.end(), plan.unchangedColumns.begin(), plan.unchangedColumns.end());
    if (!m_SettingsBefore)
        m_SettingsBefore = m_Settings;
    m_Settings.fields = plan.fields;
    ++m_Layout;
}

CString CPgTableStore::RetypeRefusal(const TableField& f, const std::string& from)
{
    CPgConnection& c = *m_Connection;
    // Each value given the new type and back reads as it did: the digits
    // written, a text's whole length. One the server refuses to convert, or
    // cannot compare, fails the check alike.
    const std::string converted = "(" + f.column + "::" + f.columnType + ")::" + from + "::text";
    std::optional<CString> lost;
    c.Exec("SAVEPOINT kv_retype");
    try {
        const CPgResult r = c.Exec("SELECT " + f.column + "::text FROM " + m_Qualified + " WHERE " + f.column +
                                   " IS NOT NULL AND " + converted + " IS DISTINCT FROM " + f.column +
                                   "::text LIMIT 1");
        if (r.Rows() == 1)
            lost = r.Text(0, 0);
    } catch (const CPgError& e) {
        if (e.GetKind() == CPgError::kUnreachable || e.GetKind() == CPgError::kCancelled)
            throw;
        c.Exec("ROLLBACK TO SAVEPOINT kv_retype");
        lost = CString();
    }
    c.Exec("RELEASE SAVEPOINT kv_retype");
    if (!lost)
        return CString();
    CString example;
    if (!lost->IsEmpty())
        example = " (such as \"" + (lost->GetLength() > 40 ? lost->Left(40) + "..." : *lost) + "\")";
    return "The field \"" + f.name + "\" cannot be given the type " + CString(f.columnType.c_str()) +
           " in the table " + m_Schema + "." + m_Table + ": not every value its column holds would be kept" +
           example + ".";
}

void CPgTableStore::Retype(const ForeignFieldPlan& plan)
{
    CPgConnection& c = *m_Connection;
    const std::string versions = "SELECT " + HeldKeySql() + ", xmin::text::bigint FROM " + m_Qualified;
    const CPgResult before = c.Exec(versions);
    for (const ForeignFieldPlan::Retype& r : plan.retyped) {
        const TableField& f = plan.fields[r.index];
        c.Exec("ALTER TABLE " + m_Qualified + " ALTER COLUMN " + f.column + " TYPE " + f.columnType + " USING " +
               f.column + "::" + f.columnType);
        m_RefilledFields.push_back(r.index);
    }
    // A retype that rewrote the table gave every row this transaction's
    // version: the rows nobody else changed since read take it, so that
    // neither this save nor the next meets them as conflicts; the others
    // keep the version read, and stay others' changes.
    const CPgResult after = c.Exec(versions);
    std::unordered_map<long long, long long> was;
    for (int i = 0; i < before.Rows(); ++i)
        if (const std::optional<long long> id = HeldId(before, i))
            was[*id] = before.Int64(i, 1);
    for (int i = 0; i < after.Rows(); ++i) {
        const std::optional<long long> heldId = HeldId(after, i);
        if (!heldId)
            continue;   // a row this map does not hold is not its to version
        const long long id = *heldId, version = after.Int64(i, 1);
        const auto held = m_Versions.find(id);
        const auto read = was.find(id);
        if (held == m_Versions.end() || read == was.end() || read->second != held->second || version == held->second)
            continue;
        m_Rewritten.push_back({id, held->second, version});
        Keep(m_Versions, id, version);
    }
}

void CPgTableStore::PutTableValuesOfChangedFields(CSQLiteDatabase& db)
{
    for (const Rewritten& r : m_Rewritten)
        m_Written[r.id] = r.version;
    if (m_RefilledFields.empty())
        return;
    const std::vector<size_t> fields = std::exchange(m_RefilledFields, {});
    // The file's value columns by position: the first is the id.
    std::vector<CString> names;
    {
        CSQLiteStatement columns;
        db.Prepare("select * from _MapMetaData limit 0;", columns);
        for (int c = 1; !columns.IsEmpty() && c < columns.ColumnCount(); ++c)
            names.push_back(columns.ColumnName(c));
    }
    // The values come from the table: no row is changed by them.
    db.ExecuteChecked("CREATE TEMP TABLE IF NOT EXISTS kv_changed_before(mapeID INTEGER PRIMARY KEY);");
    db.ExecuteChecked("DELETE FROM temp.kv_changed_before;");
    db.ExecuteChecked("INSERT INTO temp.kv_changed_before SELECT mapeID FROM temp.kv_changed;");
    for (size_t field : fields) {
        if (field >= names.size() || field >= m_Settings.fields.size())
            continue;
        const TableField& f = m_Settings.fields[field];
        const CPgResult values = m_Connection->Exec("SELECT " + HeldKeySql() + ", " + f.column + "::text FROM " +
                                                    m_Qualified + " WHERE " + f.column + " IS NOT NULL");
        CString quoted = names[field];
        quoted.Replace("\"", "\"\"");
        // A value given here since the field came (empty then) is the user's.
        CSQLiteStatement set;
        db.Prepare("update _MapMetaData set \"" + quoted + "\"=? where mapeID=? and \"" + quoted + "\" is null;", set);
        if (set.IsEmpty())
            throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
        for (int i = 0; i < values.Rows(); ++i) {
            const std::optional<long long> id = HeldId(values, i);
            if (!id)
                continue;
            set.Reset();
            set.BindText(0, FileValueText(f, values.Data(i, 1), values.Length(i, 1)));
            set.BindInt64(1, *id);
            if (set.Step() != SQLITE_DONE)
                throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
            if (sqlite3_changes(db.GetHandle()) > 0)
                m_ValuesFromTable.push_back(*id);
        }
    }
    db.ExecuteChecked("DELETE FROM temp.kv_changed WHERE mapeID NOT IN (SELECT mapeID FROM temp.kv_changed_before);");
}
