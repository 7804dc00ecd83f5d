#include "model/store/PgForeignFields.h"

#include "core/MapField.h"
#include "model/store/PgNames.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {
// The server cuts a longer name to this many bytes, and the column would
// then not be the field's.
constexpr int kLongestName = 63;

const TableField* Named(const std::vector<TableField>& fields, const CString& name)
{
    const auto at = std::find_if(fields.begin(), fields.end(), [&name](const TableField& f) { return f.name == name; });
    return at == fields.end() ? nullptr : &*at;
}

const ForeignColumn* ColumnNamed(const ForeignColumns& columns, const CString& name)
{
    const auto at = columns.find(name);
    return at == columns.end() ? nullptr : &at->second;
}

// The column of `k` as the layer read it is still there, of the same type.
bool AsRead(const ForeignColumns& columns, const TableField& k)
{
    const ForeignColumn* column = ColumnNamed(columns, k.name);
    return column && column->type == k.columnType;
}

void Note(CString& list, const TableField& f)
{
    list += (list.IsEmpty() ? "" : ", ") + CString("\"") + f.name + "\"";
}

// Fields a rename may join: of one type, and of one width where the width
// is the column's (a text's); a number's width is the map's alone, which
// Layer Structure gives a new field as typed.
bool RenameAlike(const TableField& a, const TableField& b)
{
    return a.type == b.type && (a.type != FIELD_TYPE_STRING || a.width == b.width);
}

CString Plural(const CString& list, const char* one, const char* many)
{
    return list.Find(',') >= 0 ? many : one;
}
} // namespace

CString FoldedWorkingColumn(const TableField& f)
{
    CString column = CMapField(f.name, f.type, f.width).GetColumnName();
    return column.MakeLower();
}

void DistinctForeignFieldNames(std::vector<TableField>& fields)
{
    std::set<CString> taken;
    for (TableField& f : fields) {
        const CString name = f.name;
        CString column = FoldedWorkingColumn(f);
        for (int n = 2; CMapField::IsObjectTableColumn(column) || taken.count(column); ++n) {
            f.name.Format("%s_%d", (LPCTSTR)name, n);
            column = FoldedWorkingColumn(f);
        }
        taken.insert(column);
    }
}

bool ForeignFieldOfColumn(const CString& type, int& fieldType, int& width)
{
    width = 20;
    if (type == "smallint")
        fieldType = FIELD_TYPE_SHORT;
    else if (type == "integer" || type == "bigint")
        fieldType = FIELD_TYPE_INTEGER;
    else if (type == "double precision" || type == "real")
        fieldType = FIELD_TYPE_DOUBLE;
    else if (type == "boolean")
        fieldType = FIELD_TYPE_BOOL;
    else if (type == "date") {
        fieldType = FIELD_TYPE_DATE;
        width = 10;
    } else if (type.Left(8) == "geometry" || type.Left(9) == "geography" || type == "bytea")
        return false;
    else {
        // A numeric's digits stay as the server wrote them: a double
        // would cut those beyond its own.
        fieldType = FIELD_TYPE_STRING;
        width = 254;
        int length = 0;
        if (std::sscanf(type.GetString(), "character varying(%d)", &length) == 1 ||
            std::sscanf(type.GetString(), "character(%d)", &length) == 1)
            width = std::clamp(length, 1, 254);
    }
    return true;
}

std::string ForeignColumnType(int fieldType, int width)
{
    switch (fieldType) {
    case FIELD_TYPE_SHORT:
        return "smallint";
    case FIELD_TYPE_INTEGER:
        return "bigint";
    case FIELD_TYPE_DOUBLE:
        return "double precision";
    case FIELD_TYPE_BOOL:
        return "boolean";
    case FIELD_TYPE_DATE:
        return "date";
    default:
        // Its width, so that the table keeps the limit the user gave.
        return "character varying(" + std::to_string(std::clamp(width, 1, 254)) + ")";
    }
}

std::vector<CString> RemovedForeignFields(const std::vector<TableField>& known, const std::vector<TableField>& mine)
{
    std::vector<CString> removed;
    for (const TableField& k : known)
        if (!Named(mine, k.name))
            removed.push_back(k.name);
    return removed;
}

std::vector<FieldRename> ForeignRenameCandidates(const std::vector<TableField>& known,
                                                 const std::vector<TableField>& mine)
{
    std::vector<const TableField*> removed, added;
    for (const TableField& k : known)
        if (!Named(mine, k.name) && !k.generated)
            removed.push_back(&k);
    for (const TableField& m : mine)
        if (!Named(known, m.name))
            added.push_back(&m);
    const auto alike = [](const TableField* a, const TableField* b) { return RenameAlike(*a, *b); };
    std::vector<FieldRename> pairs;
    for (const TableField* r : removed) {
        const auto like = [&](const TableField* f) { return alike(r, f); };
        if (std::count_if(added.begin(), added.end(), like) != 1 ||
            std::count_if(removed.begin(), removed.end(), like) != 1)
            continue;
        pairs.push_back({r->name, (*std::find_if(added.begin(), added.end(), like))->name});
    }
    return pairs;
}

ForeignFieldPlan PlanForeignFields(const std::vector<TableField>& known, const std::vector<TableField>& mine,
                                   const ForeignColumns& columns, const std::vector<FieldRename>& renames)
{
    ForeignFieldPlan plan;
    CString gone, computed, hidden, clash, named, keys;
    const auto isKey = [&columns](const TableField& k) {
        const ForeignColumn* column = ColumnNamed(columns, k.name);
        return column && column->key;
    };
    // A rename stands where its field is gone from `mine` and the new name is not one `known` has.
    const auto renamedTo = [&](const CString& name) -> const TableField* {
        const TableField* m = Named(mine, name);
        for (const FieldRename& r : renames) {
            const TableField* was = Named(known, r.from);
            if (r.to == name && m && was && !Named(known, name) && !Named(mine, r.from) && !was->generated &&
                RenameAlike(*was, *m))
                return was;
        }
        return nullptr;
    };
    const auto renamedFrom = [&](const CString& name) {
        return std::any_of(renames.begin(), renames.end(),
                           [&](const FieldRename& r) { return r.from == name && renamedTo(r.to) == Named(known, name); });
    };

    for (const TableField& k : known) {
        if (Named(mine, k.name) || renamedFrom(k.name))
            continue;
        // Removed here. A column another editor dropped or retyped since stays theirs.
        if (isKey(k))
            Note(keys, k);
        else if (k.generated)
            Note(computed, k);
        else if (AsRead(columns, k))
            plan.dropped.push_back(k);
    }

    for (size_t i = 0; i < mine.size(); ++i) {
        const TableField& m = mine[i];
        TableField f = m;
        f.column = QuoteIdentifier(m.name);
        const ForeignColumn* column = ColumnNamed(columns, m.name);
        if (const TableField* was = renamedTo(m.name)) {
            f.columnType = was->columnType;
            f.generated = was->generated;
            f.defaulted = was->defaulted;
            if (isKey(*was)) {
                Note(keys, *was);
                continue;
            }
            if (!AsRead(columns, *was)) {
                Note(gone, *was);
                continue;
            }
            if (column) {
                Note(column->shown ? clash : hidden, m);
                continue;
            }
            if (m.name.IsEmpty() || m.name.GetLength() > kLongestName) {
                Note(named, m);
                continue;
            }
            plan.renamed.push_back({i, was->name});
        } else if (const TableField* k = Named(known, m.name)) {
            f.columnType = k->columnType;
            f.generated = k->generated;
            f.defaulted = k->defaulted;
            if (!AsRead(columns, *k)) {
                // Another editor removed, renamed or retyped its column since.
                Note(gone, m);
                continue;
            }
            if (k->type != m.type || k->width != m.width) {
                // A width given a text column (of a declared width or none)
                // becomes its declared width, so that the table keeps it:
                // only where every value fits, checked as for any retype.
                // A column of another type read as text (a numeric, a
                // timestamp...) stays as it is, its width the map's own.
                const bool text = k->columnType.rfind("character varying", 0) == 0 || k->columnType == "text";
                const bool textStays = k->type == FIELD_TYPE_STRING && m.type == FIELD_TYPE_STRING && !text;
                const std::string target = ForeignColumnType(m.type, m.width);
                if (!textStays && target != k->columnType) {
                    if (isKey(*k)) {
                        Note(keys, m);
                        continue;
                    }
                    if (k->generated) {
                        Note(computed, m);
                        continue;
                    }
                    f.columnType = target;
                    plan.retyped.push_back({i, k->columnType});
                } else {
                    plan.unchangedColumns.push_back(i);
                }
            }
        } else if (column) {
            // Added here while the table has a column of that name.
            int type = 0, width = 0;
            if (!column->shown || !ForeignFieldOfColumn(column->type.c_str(), type, width)) {
                Note(hidden, m);
                continue;
            }
            if (type != m.type || column->generated) {
                Note(clash, m);
                continue;
            }
            // Another editor added the same field since: it is taken as it is.
            f.columnType = column->type;
            f.defaulted = column->defaulted;
        } else {
            if (m.name.IsEmpty() || m.name.GetLength() > kLongestName) {
                Note(named, m);
                continue;
            }
            f.columnType = ForeignColumnType(m.type, m.width);
            plan.added.push_back(f);
        }
        plan.fields.push_back(f);
    }

    const auto sentence = [&plan](const CString& text) { plan.problem += (plan.problem.IsEmpty() ? "" : " ") + text; };
    if (!gone.IsEmpty())
        sentence("The table no longer has the field" + Plural(gone, " ", "s ") + gone +
                 " as this layer read it (removed, renamed or given another type since).");
    if (!computed.IsEmpty())
        sentence("The table computes the column" + Plural(computed, " ", "s ") + computed +
                 " itself: it is neither removed nor given another type from this map.");
    if (!keys.IsEmpty())
        sentence("The column" + Plural(keys, " ", "s ") + keys + Plural(keys, " names", " name") +
                 " the table's rows:" + Plural(keys, " it is", " they are") +
                 " neither removed, renamed nor given another type from this map.");
    if (!hidden.IsEmpty())
        sentence("The table has a column named " + hidden + " that this layer does not show: give the field" +
                 Plural(hidden, "", "s") + " another name.");
    if (!clash.IsEmpty())
        sentence("The table now has a column " + clash + " of another type than this layer gives.");
    if (!named.IsEmpty())
        sentence("The field name" + Plural(named, " ", "s ") + named + Plural(named, " is", " are") +
                 " empty or longer than a column name may be (63 bytes).");
    return plan;
}
