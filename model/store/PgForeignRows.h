// The rows of a table another program made, written back as what it holds:
// its geometry column and its attribute columns, nothing of this program's.
//
// A row is named by the table's single integer key and versioned by its
// xmin (the transaction that wrote it last, which every write of any program
// moves on), so that an update or delete is made only where the row is still
// the one read: no column or trigger is added to the table for it.
//
// The statements' parameters: $1 the key, $2 the shape's extended WKB, then
// one per field (text, NULL for an empty value), and last, for an update or
// a delete, the version read. Each field's value is cast to its column's own
// type; one equal to what the column holds leaves it as it is (so a text
// kept empty is not made NULL, nor a numeric's written digits redone), and a
// column no field maps stays untouched.
#pragma once

#include "platform/base/Afx.h"

#include "model/store/PgTableStore.h"

#include <string>
#include <vector>

struct ForeignTableLayout {
    std::string qualified;   // the table, quoted
    std::string key;         // its key column, quoted
    std::string geometry;    // its geometry column, quoted
    // The column's declared kind, as geometry_columns names it (POINT,
    // MULTIPOLYGON, GEOMETRY, ...).
    CString kind;
    // The key is GENERATED ALWAYS: an insert of the id the sequence gave
    // overrides it.
    bool identityAlways = false;
    std::vector<TableField> fields;
};

// What the user is told of a statement the table refused with `sqlState`,
// when it is a value of hers it refused; empty otherwise.
CString ForeignValueRefusal(const std::string& sqlState, const CString& table);

std::string ForeignUpdateSql(const ForeignTableLayout& layout);
std::string ForeignInsertSql(const ForeignTableLayout& layout);
std::string ForeignDeleteSql(const ForeignTableLayout& layout);

// Why object `id` (of map object type `objectType`, shape `ewkb`, empty for
// none) cannot be written into a geometry column of `kind` of `table`; empty
// when it can (a single shape into a column of multi shapes goes as a
// one-part multi).
CString ForeignShapeRefusal(long long id, int objectType, const std::string& ewkb, const CString& kind,
                            const CString& table);
