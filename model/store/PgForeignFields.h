// The fields of another program's table changed from the map. Its columns
// are that program's too, so a change is carried into them only where it
// keeps what the table holds: a field added becomes a column of its own; a
// field removed drops its column once the user confirmed it (the other
// program may read it); a field given another type changes its column's type
// only where the server converts every value it holds and back unchanged
// (checked before, by the caller). A column the layer does not show (the
// key, the geometry, a bytea) or one the table computes is never added,
// dropped nor retyped from here. Another editor's change since the layer
// read the columns is met as for this program's tables: kept where both
// hold, else the save stops saying what changed.
#pragma once

#include "platform/base/Afx.h"

#include "model/store/PgTableStore.h"

#include <map>
#include <string>
#include <vector>

// A column of the table now, as the catalogue lists it.
struct ForeignColumn {
    std::string type;   // format_type, or "geometry"/"geography"
    bool generated = false;
    bool defaulted = false;
    // A field of the layer may stand for it: not the key nor the geometry
    // column, and of a type a field holds.
    bool shown = true;
    // A column of the key kept beside the objects (PgRowKeys.h): a field
    // stands for it, but it names the rows and is never removed, renamed
    // nor retyped from here.
    bool key = false;
};
using ForeignColumns = std::map<CString, ForeignColumn>;

// The field type code (core/MapField.h) and width a column of `type` is
// read as; false for a column no field holds (bytea, geometry, geography).
bool ForeignFieldOfColumn(const CString& type, int& fieldType, int& width);

// Names the fields of another program's columns so that no two share a
// column of the working copy, whose names ignore case and are made safe
// ("a b" and a_b are one there), nor take one of its own columns: the first
// keeps its name, a later one is given "_2", "_3"... Each keeps its column;
// the names depend only on the columns' order, so an opening and a later
// look at the table's columns name them alike.
void DistinctForeignFieldNames(std::vector<TableField>& fields);

// The working copy's column of the field `f`, in lower case: two fields of
// one such name would be one column there (SQLite folds ASCII letters alone).
CString FoldedWorkingColumn(const TableField& f);

// The column type a field of the map becomes in another program's table:
// one the table reads back as the same field.
std::string ForeignColumnType(int fieldType, int width);

struct ForeignFieldPlan {
    // The layer's fields, in its order, as the table holds them after the
    // change (their columns, column types and whether the table computes
    // them or has a default).
    std::vector<TableField> fields;
    // Columns to add (of `columnType`) and to drop.
    std::vector<TableField> added;
    std::vector<TableField> dropped;
    // Columns to give another type: the field (of `fields`, by `index`) and
    // the type its column has now.
    struct Retype {
        size_t index = 0;
        std::string from;
    };
    std::vector<Retype> retyped;
    // Columns to rename: the field (of `fields`, by `index`) and the name of
    // the column it had.
    struct Rename {
        size_t index = 0;
        CString from;
    };
    std::vector<Rename> renamed;
    // Fields (of `fields`, by index) whose type or width changed while their
    // column stays as it is. The layer changes a field by removing it and
    // adding it anew, empty: the values come back from the column, or the
    // next write of a row would empty it there.
    std::vector<size_t> unchangedColumns;
    // Why the change cannot be carried, for the user (whole sentences);
    // empty when it can.
    CString problem;
};

// `known`: the fields as this layer read them (at the opening or its last
// save); `mine`: the layer's fields now; `columns`: the table's columns now;
// `renames`: the fields of `known` gone from `mine` that are fields of
// `mine` under another name.
ForeignFieldPlan PlanForeignFields(const std::vector<TableField>& known, const std::vector<TableField>& mine,
                                   const ForeignColumns& columns, const std::vector<FieldRename>& renames = {});

// The fields of `known` that `mine` no longer has, by name: the columns a
// save would drop, for the user to confirm.
std::vector<CString> RemovedForeignFields(const std::vector<TableField>& known, const std::vector<TableField>& mine);

// The fields of `known` gone from `mine` that may be fields of `mine`
// renamed, for the user to say: the layer renames a field by removing it
// and adding another (its values gone from the layer), so only a pair no
// other field could make is offered, one removed and one added of the same
// type (and width, for a text). A column the table computes is no candidate.
std::vector<FieldRename> ForeignRenameCandidates(const std::vector<TableField>& known,
                                                 const std::vector<TableField>& mine);
