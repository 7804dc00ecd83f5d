// The rows of a table another program made, written back as what it holds:
// its geometry column and its attribute columns, nothing of this program's.
//
// A row is named by the table's single integer key (or, by a key of
// another kind, through PgRowKeys.h) and versioned by its xmin (the
// transaction that wrote it last, which every write of any program moves
// on), so that an update or delete is made only where the row is still the
// one read: no column or trigger is added to the table for it.
//
// The statements' parameters: $1 the key, $2 the shape's extended WKB (an
// update's NULL where the shape was not changed, which keeps the stored
// one), then one per field written (text, NULL for an empty value), and
// last, for an update or a delete, the version read. A table whose key is
// kept beside the objects (PgRowKeys.h) has no $1: its key columns are
// fields, and a new row's key is the value given or its columns' default;
// an update's or a delete's key columns, as read, are the parameters after
// the version, and an insert and update return the key's text last. Each
// field's value is cast to its column's own type; one equal to what the
// column holds leaves it as it is (so a text kept empty is not made NULL,
// nor a numeric's written digits redone), and a column no field maps stays
// untouched. An update's last parameter (where it has fields) marks the
// fields the map changed (a boolean array): the others are left as the row holds them, so that
// two layers of one table (two geometry columns) saving one row in one
// transaction never write one's stale value over the other's change. A
// delete returns how many rows it took and, for a table of several geometry
// columns, the version of a row it kept. A column the table
// computes is never written, and a new row's field left empty takes its
// column's default where it has one: the insert names neither column, so
// that the server fills them as for any insert. An insert and an update
// return the row's version, then every field's value as the row holds it;
// an update then, for each column the table computes, whether the value
// given is empty or the one it held.
#pragma once

#include "platform/base/Afx.h"

#include "model/store/PgRowKeys.h"
#include "model/store/PgTableStore.h"

#include <string>
#include <vector>

class CSQLiteDatabase;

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
    // A key kept beside the objects; null when the key is the object's id.
    const CPgRowKeys* keys = nullptr;
    // The fields of the key's columns (with keys).
    std::vector<size_t> keyFields;
    // The table's other geometry columns, quoted, and whether this one may
    // be NULL: a row deleted while another holds a shape keeps it, only
    // its shape of this column emptied.
    std::vector<std::string> otherGeometry;
    bool geometryNullable = true;
};

// The parameter of a row's first field (counted from 0).
inline size_t FirstFieldParam(const ForeignTableLayout& layout) { return layout.keys ? 1 : 2; }

// Why new object `id` (`row` as ForeignComputedRefusal takes it) cannot be
// written: a key field left empty whose column has no default. Empty when it can.
CString ForeignMissingKeyRefusal(long long id, const ForeignTableLayout& layout, const std::vector<PgParam>& row,
                                 const CString& table);

// What the user is told of a statement the table refused with `sqlState`,
// when it is a value of hers it refused; empty otherwise.
CString ForeignValueRefusal(const std::string& sqlState, const CString& table);

std::string ForeignUpdateSql(const ForeignTableLayout& layout);
// The insert of a row whose fields marked in `defaults` take their column's default.
std::string ForeignInsertSql(const ForeignTableLayout& layout, const std::vector<bool>& defaults);
std::string ForeignDeleteSql(const ForeignTableLayout& layout);

// Why new object `id` (`row`: the key, the shape, a value per field) cannot
// be written into `table`: a value in a field whose column the table
// computes, which no insert can hold. Empty when it can.
CString ForeignComputedRefusal(long long id, const ForeignTableLayout& layout, const std::vector<PgParam>& row,
                               const CString& table);
// The same of an object's update, from its result `r`: a value in such a
// field other than the one the column held.
CString ForeignComputedChangeRefusal(long long id, const ForeignTableLayout& layout, const CPgResult& r,
                                     const CString& table);

// The fields of a new row (`row`: the key, the shape, a value per field)
// that take their column's default: those left empty whose column has one.
std::vector<bool> ForeignDefaults(const ForeignTableLayout& layout, const std::vector<PgParam>& row);
// `row` as a statement takes it: without the values of the fields it leaves
// out (those the table computes, and `defaults`, empty for none).
std::vector<PgParam> ForeignStatementRow(const ForeignTableLayout& layout, std::vector<PgParam> row,
                                         const std::vector<bool>& defaults);
// Whether the value of field `i` that the table holds after a write goes
// back to the map: one the table computes, or a new row's default.
bool ForeignValueFromTable(const ForeignTableLayout& layout, size_t i, const std::vector<bool>& defaults);

// A field's value as the working file keeps it, from the server's text.
CString FileValueText(const TableField& field, const char* data, int length);

// Why object `id` (of map object type `objectType`, shape `ewkb`, empty for
// none) cannot be written into a geometry column of `kind` of `table`; empty
// when it can (a single shape into a column of multi shapes goes as a
// one-part multi).
CString ForeignShapeRefusal(long long id, int objectType, const std::string& ewkb, const CString& kind,
                            const CString& table);

// The names of the working file's value columns after the id, in the
// table's order (the fields' values by position).
std::vector<CString> WorkingValueColumns(CSQLiteDatabase& db);
