// The fields of a layer's table when another editor may have changed them
// since this editor read them. A save carries this editor's own change of the
// fields (those it added, removed or gave another type since it read them)
// onto the fields the table has now, so that neither editor's change is lost
// and no column is written that is no longer there. Where the two changes
// cannot both hold (a field this layer still shows is gone from the table, or
// both gave one name two types) nothing is carried: the save stops with what
// changed and what to do.
#pragma once

#include "platform/base/Afx.h"

#include "model/store/PgTableStore.h"

#include <map>
#include <string>
#include <vector>

// The column type a field of type code `fieldType` (core/MapField.h) takes.
std::string PgColumnType(int fieldType);

struct FieldMerge {
    // The table's field list after the save: the one it has now with this
    // editor's change carried onto it.
    std::vector<TableField> fields;
    // Columns this editor's change drops and adds.
    std::vector<TableField> dropped;
    std::vector<TableField> added;
    // Fields of `mine` (by index) given another type or width here whose
    // column stays as it is: the layer removed and added them anew, empty,
    // and their values come back from the column.
    std::vector<size_t> unchangedColumns;
    // Why the change cannot be carried, for the user; empty when it can.
    CString problem;
};

// `known`: the fields as this editor read them (at the opening or its last
// save); `mine`: the layer's fields now; `theirs`: the table's field list now;
// `columns`: the table's columns now, each name with its declared type.
FieldMerge MergeFields(const std::vector<TableField>& known, const std::vector<TableField>& mine,
                       const std::vector<TableField>& theirs, const std::map<CString, std::string>& columns);

// Of the renames the user confirmed (`renames`: the layer renames a field by
// removing it and adding another), those the table takes: a field of `known`
// gone from `mine`, one of `mine` that `known` lacks, of one column type,
// the old column there as read and the new name free. `known`, `theirs` and
// `columns` then name the field by its new name, so that MergeFields meets
// it kept and neither drops its column nor adds one empty; the caller
// renames the columns.
std::vector<FieldRename> TakeOwnRenames(std::vector<TableField>& known, std::vector<TableField>& theirs,
                                        std::map<CString, std::string>& columns, const std::vector<TableField>& mine,
                                        const std::vector<FieldRename>& renames);
