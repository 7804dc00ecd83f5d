/*
 * Matches the field list kept for this program's own table against the columns the catalogue
 * reports. OwnFieldsOf keeps the listed fields whose column exists and records the rest as gone.
 * It then turns each unlisted column into a field through OwnColumnField when its type maps both
 * ways and its folded working-file column is free; any other column is listed as untaken.
 * FieldNameOf undoes FieldColumnName so that a column leads back to the one field name that writes
 * it. OwnFieldsNote turns these lists into the message shown at the opening.
 */
#include "model/store/PgOwnColumns.h"

#include "model/store/PgFieldMerge.h"
#include "model/store/PgForeignFields.h"
#include "model/store/PgNames.h"

#include "core/MapField.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>

namespace {
// Compares exact text, so only the layout's lower-case names and columns starting with lower-case
// kv_ are caught here; a column like ID is refused later, by FieldNameOf.
bool LayoutColumn(const CString& name)
{
    using namespace PgLayerColumns;
    for (const char* column : {kId, kGeometry, kVersion, kEditor, kEdited})
        if (name == column)
            return true;
    return std::strncmp(name.GetString(), "kv_", 3) == 0;
}

// The field name whose column is `column`; empty for none. FieldColumnName
// puts "f_" before a name starting with "kv_" and "_" after one of the
// layout's names: those are taken off again, the plain name tried last.
CString FieldNameOf(const CString& column)
{
    std::vector<CString> candidates;
    if (column.GetLength() > 2 && column.Left(2) == "f_")
        candidates.push_back(column.Mid(2));
    if (column.GetLength() > 1 && column.Right(1) == "_")
        candidates.push_back(column.Left(column.GetLength() - 1));
    candidates.push_back(column);
    // Examples: f_kv_a gives kv_a, and id_ gives id; for name_, the candidate name maps to itself
    // rather than to name_, so name_ itself is the field name.
    for (const CString& name : candidates)
        if (FieldColumnName(name) == column)
            return name;
    return CString();
}

CString NameList(const std::vector<CString>& names)
{
    CString list;
    for (const CString& name : names)
        list += (list.IsEmpty() ? "\"" : ", \"") + name + "\"";
    return list;
}

CString Plural(size_t count, const char* one, const char* many)
{
    return count == 1 ? one : many;
}
} // namespace

bool OwnColumnField(const CString& name, const CString& type, bool generated, TableField& f)
{
    if (LayoutColumn(name) || generated)
        return false;
    const CString fieldName = FieldNameOf(name);
    if (fieldName.IsEmpty())
        return false;
    int fieldType = 0, width = 0;
    // ForeignFieldOfColumn must accept the declared type, and PgColumnType of the resulting field
    // type must give back the same text, so a type whose values a save would convert is refused.
    if (!ForeignFieldOfColumn(type, fieldType, width) || PgColumnType(fieldType) != type.GetString())
        return false;
    f = TableField();
    f.name = fieldName;
    f.type = fieldType;
    f.width = width;
    // The column is kept quoted, ready to be put into statements.
    f.column = QuoteIdentifier(name);
    return true;
}

OwnFieldsNow OwnFieldsOf(std::vector<TableField> listed, const CPgResult& cols)
{
    OwnFieldsNow now;
    const auto hasColumn = [&cols](const CString& column) {
        for (int i = 0; i < cols.Rows(); ++i)
            if (cols.Text(i, 0) == column)
                return true;
        return false;
    };
    for (TableField& f : listed) {
        // A listed field's column is looked up under FieldColumnName; each lookup scans the whole
        // of cols.
        if (hasColumn(FieldColumnName(f.name)))
            now.fields.push_back(std::move(f));
        else
            now.gone.push_back(f.name);
    }
    // The working file's columns of the fields: a column "name" beside a
    // field "Name" (or one the working file's own columns take) would make
    // no working file.
    std::set<CString> working;
    for (const TableField& f : now.fields)
        working.insert(FoldedWorkingColumn(f));
    // kept marks the end of the listed fields, so the check below compares only against them; a
    // clash with a field taken in this loop is caught by the working set instead.
    const size_t kept = now.fields.size();
    for (int i = 0; i < cols.Rows(); ++i) {
        const CString column = cols.Text(i, 0);
        if (LayoutColumn(column))
            continue;
        const auto listedEnd = now.fields.begin() + (std::ptrdiff_t)kept;
        const bool listedField = std::any_of(now.fields.begin(), listedEnd, [&column](const TableField& f) {
            return FieldColumnName(f.name) == column;
        });
        if (listedField)
            continue;
        TableField f;
        // The conditions are checked in order, so the fold is only inserted into working once the
        // column has passed the first two; a failed insert (its second is false) leaves it
        // untaken.
        if (OwnColumnField(column, cols.Text(i, 1), cols.Bool(i, 2), f) &&
            !CMapField::IsObjectTableColumn(CMapField(f.name, f.type, f.width).GetColumnName()) &&
            working.insert(FoldedWorkingColumn(f)).second) {
            now.taken.push_back(f.name);
            now.fields.push_back(std::move(f));
        } else {
            // untaken keeps the column's own name, not a field name.
            now.untaken.push_back(column);
        }
    }
    return now;
}

CString OwnFieldsNote(const OwnFieldsNow& now, const CString& table)
{
    // Gone fields come first and mention any taken ones inside the same sentence. Example: gone
    // {A}, nothing taken, gives "The table T no longer has the column of the field "A" (removed or
    // renamed with another program): the layer shows the table's columns." The untaken sentence
    // follows after a space.
    CString note;
    if (!now.gone.empty())
        note += "The table " + table + " no longer has the column" + Plural(now.gone.size(), " of the field ", "s of the fields ") +
                NameList(now.gone) + " (removed or renamed with another program): the layer shows the table's columns" +
                (now.taken.empty() ? CString(".") : ", with " + NameList(now.taken) + " as the table holds " +
                                                        Plural(now.taken.size(), "it.", "them."));
    else if (!now.taken.empty())
        note += "The layer also has the field" + Plural(now.taken.size(), " ", "s ") + NameList(now.taken) +
                " of the table " + table + ", added with another program, as the table holds " +
                Plural(now.taken.size(), "it.", "them.");
    if (!now.untaken.empty())
        note += CString(note.IsEmpty() ? "" : " ") + "The column" + Plural(now.untaken.size(), " ", "s ") +
                NameList(now.untaken) + " of the table " + table + Plural(now.untaken.size(), " is", " are") +
                " not shown as a field (a field's column of this program's tables is bigint, double precision, "
                "boolean, date or text, not computed by the table, and named apart from the other fields' in "
                "more than upper and lower case): the layer never writes " +
                Plural(now.untaken.size(), "it", "them") + ", and its values stay in the table as they are.";
    return note;
}
