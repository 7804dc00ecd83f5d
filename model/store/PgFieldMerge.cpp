/*
 * Carries this editor's field changes onto the field list a table has now. A column is identified
 * by field name plus the column type PgColumnType gives, so type codes sharing a column type count
 * as one column. TakeOwnRenames is meant to run first: it rewrites `known`, `theirs` and `columns`
 * so a confirmed rename reaches MergeFields as a kept field. MergeFields then drops fields removed
 * here, adds or updates fields kept or added here, and checks each against the declared column
 * types. It collects the columns to drop and add, and a problem text when the changes conflict.
 */
#include "model/store/PgFieldMerge.h"

#include "core/MapField.h"
#include "model/store/PgNames.h"

#include <algorithm>

std::string PgColumnType(int fieldType)
{
    // SHORT and INTEGER both map to bigint, so switching between them keeps the column; any code
    // not listed maps to text.
    switch (fieldType) {
    case FIELD_TYPE_SHORT:
    case FIELD_TYPE_INTEGER:
        return "bigint";
    case FIELD_TYPE_DOUBLE:
        return "double precision";
    case FIELD_TYPE_BOOL:
        return "boolean";
    case FIELD_TYPE_DATE:
        return "date";
    default:
        return "text";
    }
}

namespace {
// One column: the same name of another type is another column.
bool SameColumn(const TableField& a, const TableField& b)
{
    return a.name == b.name && PgColumnType(a.type) == PgColumnType(b.type);
}

std::vector<TableField>::const_iterator FindColumn(const std::vector<TableField>& fields, const TableField& f)
{
    return std::find_if(fields.begin(), fields.end(), [&f](const TableField& g) { return SameColumn(f, g); });
}

bool Has(const std::vector<TableField>& fields, const TableField& f)
{
    return FindColumn(fields, f) != fields.end();
}

// The declared type of the field's column in the table now; empty when it has none.
std::string ColumnType(const std::map<CString, std::string>& columns, const TableField& f)
{
    const auto at = columns.find(FieldColumnName(f.name));
    return at == columns.end() ? std::string() : at->second;
}

CString Quoted(const TableField& f)
{
    return "\"" + f.name + "\"";
}
}

FieldMerge MergeFields(const std::vector<TableField>& known, const std::vector<TableField>& mine,
                       const std::vector<TableField>& theirs, const std::map<CString, std::string>& columns)
{
    FieldMerge merge;
    // Starting from `theirs` keeps fields that other editors added, and widths they changed,
    // unless this editor's change overrides them.
    merge.fields = theirs;
    CString gone, clash;
    const auto note = [](CString& list, const TableField& f) { list += (list.IsEmpty() ? "" : ", ") + Quoted(f); };

    // Removed here since read: its column goes where it still is as read.
    for (const TableField& k : known) {
        if (Has(mine, k))
            continue;
        const auto listed = std::find_if(merge.fields.begin(), merge.fields.end(),
                                         [&k](const TableField& f) { return SameColumn(f, k); });
        if (listed != merge.fields.end())
            merge.fields.erase(listed);
        // Only a column still present with the type as read is dropped; one already removed or
        // retyped by another editor is left as it is.
        if (ColumnType(columns, k) == PgColumnType(k.type))
            merge.dropped.push_back(k);
    }
    // The columns as they are once those are dropped: a field retyped here takes its name anew.
    std::map<CString, std::string> left = columns;
    for (const TableField& d : merge.dropped)
        left.erase(FieldColumnName(d.name));
    for (const TableField& m : mine) {
        const std::string type = ColumnType(left, m);
        const auto listed = std::find_if(merge.fields.begin(), merge.fields.end(),
                                         [&m](const TableField& f) { return f.name == m.name; });
        const bool keptHere = Has(known, m);
        if (keptHere) {
            // Kept here: another editor removed, renamed or retyped its column since.
            if (type != PgColumnType(m.type)) {
                note(gone, m);
                continue;
            }
            const auto read = FindColumn(known, m);
            // The index is the position of `m` within `mine`, taken from the pointer difference.
            if (read->type != m.type || read->width != m.width)
                merge.unchangedColumns.push_back((size_t)(&m - mine.data()));
        } else if (!type.empty() && type != PgColumnType(m.type)) {
            // Added here while another editor gave the name a column of another type.
            note(clash, m);
            continue;
        }
        if (listed == merge.fields.end()) {
            merge.fields.push_back(m);
        } else if (SameColumn(*listed, m)) {
            // A width changed here is this editor's; one changed there stays theirs.
            const auto read = FindColumn(known, m);
            // For example, if the width was read as 10 and is still 10 here while `theirs` has 20,
            // 20 stays; if it is 30 here, 30 wins.
            if (read == known.end() || read->width != m.width)
                *listed = m;
        } else {
            note(clash, m);
            continue;
        }
        // An ADD is needed only where no column of that name remains; a same-typed column that is
        // already there is reused.
        if (type.empty())
            merge.added.push_back(m);
    }
    if (!gone.IsEmpty())
        merge.problem += "the table no longer has the field" + CString(gone.Find(',') >= 0 ? "s " : " ") + gone +
                         " (removed, renamed or given another type)";
    if (!clash.IsEmpty())
        merge.problem += CString(merge.problem.IsEmpty() ? "" : ", and ") + "the table now has " + clash +
                         " of another type than this layer gives";
    if (!merge.problem.IsEmpty())
        merge.problem += ".";
    return merge;
}

std::vector<FieldRename> TakeOwnRenames(std::vector<TableField>& known, std::vector<TableField>& theirs,
                                        std::map<CString, std::string>& columns, const std::vector<TableField>& mine,
                                        const std::vector<FieldRename>& renames)
{
    const auto named = [](auto& fields, const CString& name) {
        return std::find_if(fields.begin(), fields.end(), [&name](const TableField& f) { return f.name == name; });
    };
    const std::vector<TableField>& mineFields = mine;
    std::vector<FieldRename> taken;
    for (const FieldRename& r : renames) {
        const auto was = named(known, r.from);
        const auto now = named(mineFields, r.to);
        // Skipped unless the old name is only in `known`, the new name is only in `mine`, and both
        // have one column type.
        if (was == known.end() || now == mineFields.end() || named(known, r.to) != known.end() ||
            named(mineFields, r.from) != mineFields.end() || PgColumnType(was->type) != PgColumnType(now->type))
            continue;
        const CString from = FieldColumnName(r.from), to = FieldColumnName(r.to);
        const auto column = columns.find(from);
        // The old column must still have the type as read, and no column may already hold the new
        // name.
        if (column == columns.end() || column->second != PgColumnType(was->type) || columns.count(to))
            continue;
        columns[to] = column->second;
        columns.erase(column);
        *was = *now;
        // The entry in `theirs` takes the new name and column but keeps the type and width it has
        // there.
        const auto listed = named(theirs, r.from);
        if (listed != theirs.end()) {
            listed->name = now->name;
            listed->column = now->column;
        }
        taken.push_back(r);
    }
    return taken;
}
