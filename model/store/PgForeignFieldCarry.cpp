// The field changes of another program's table carried into its columns at
// the save (PgForeignFields.h), in the save's transaction.
#include "model/store/PgForeignFields.h"
#include "model/store/PgNames.h"
#include "model/store/PgTableStore.h"

#include <algorithm>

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
    return RemovedForeignFields(m_Settings.fields, settings.fields);
}

void CPgTableStore::CarryForeignFields(const TableLayerSettings& settings)
{
    if (!SettingsDiffer(settings))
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
    }
    const ForeignFieldPlan plan = PlanForeignFields(m_Settings.fields, settings.fields, columns);
    const CString keep = " Nothing was saved, and every change of this layer is kept: change those fields in this "
                         "layer (Layer > Layer Structure...) and save again, or close the layer without saving.";
    if (!plan.problem.IsEmpty())
        throw CPgError(CPgError::kFieldsChanged,
                       "The fields of the layer cannot be carried into the table " + table +
                           ", made by another program: " + plan.problem + keep);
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
    if (!plan.retyped.empty()) {
        std::vector<TableField> retyped;
        for (const ForeignFieldPlan::Retype& r : plan.retyped)
            retyped.push_back(plan.fields[r.index]);
        throw CPgError(CPgError::kFieldsChanged, "The field" + CString(retyped.size() == 1 ? " " : "s ") +
                                                     Listed(retyped) + " of the table " + table +
                                                     ", made by another program, cannot be given another type "
                                                     "from this map." + keep);
    }
    try {
        for (const TableField& f : plan.dropped)
            c.Exec("ALTER TABLE " + m_Qualified + " DROP COLUMN " + f.column);
        for (const TableField& f : plan.added)
            c.Exec("ALTER TABLE " + m_Qualified + " ADD COLUMN " + f.column + " " + f.columnType);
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
    if (!m_SettingsBefore)
        m_SettingsBefore = m_Settings;
    m_Settings.fields = plan.fields;
    ++m_Layout;
}
