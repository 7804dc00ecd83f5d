// The fields of this program's own table when its columns and the field list
// of its settings row part: a column renamed, dropped or added with another
// tool (psql's ALTER TABLE). The table's columns are what holds the values,
// so they decide: a listed field whose column is gone leaves the layer, and
// a column no listed field names becomes a field with its values (a renamed
// column keeps them under its new name). The next save of the layer writes
// the list anew.
#pragma once

#include "model/store/PgTableStore.h"

#include <vector>

struct OwnFieldsNow {
    // The listed fields that have their column, in the list's order, then
    // the fields taken from columns not listed, in the table's order.
    std::vector<TableField> fields;
    // Listed fields without a column.
    std::vector<CString> gone;
    // Fields taken from columns not listed.
    std::vector<CString> taken;
    // Columns not listed that no field shows (OwnColumnField, or a name
    // the working file would take for another field's column, as its names
    // ignore case): values the layer never writes, kept in the table as
    // they are.
    std::vector<CString> untaken;
};

// `cols`: the table's columns as the catalogue lists them, name, declared
// type (format_type) and whether the table computes it, first.
OwnFieldsNow OwnFieldsOf(std::vector<TableField> listed, const CPgResult& cols);

// The field that shows column `name` of this program's own table (one not
// listed): false for a column of the layout, one no field name is written
// to (FieldColumnName), one the table computes, and one of a type other
// than those this program gives its fields' columns, whose values a save
// would change on the way (a numeric's digits, a varchar's length).
bool OwnColumnField(const CString& name, const CString& type, bool generated, TableField& f);

// What the user is told at the opening when the fields differ from the
// list (empty when they do not): the fields gone, those taken, and the
// columns not shown.
CString OwnFieldsNote(const OwnFieldsNow& now, const CString& table);
