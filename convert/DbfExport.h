// The .dbf an export writes: one column per field of the layer, typed and as
// wide as GDAL's readers need to take the values back as they were (whole
// numbers as narrow as their values allow, so that a 32-bit value reads as an
// integer), and one record per exported object with the values the layer
// holds for it. The values are read from the layer's attribute table in one
// pass beside the objects, not object by object: whole numbers and texts as
// the layer shows them (CMapFieldValue), fractions as the stored number with
// three decimals, logicals as "T" or "F".
#pragma once

#include "core/MapField.h"
#include "core/MapFieldValue.h"
#include "core/SQLiteStatement.h"

#include <shapefil.h>

#include <string>
#include <vector>

class CMapLayer;

class CDbfExport {
public:
    // Reads the widths the values of `layer` need. Throws CSQLiteException
    // when its attribute table cannot be read.
    explicit CDbfExport(CMapLayer& layer);
    CDbfExport(const CDbfExport&) = delete;
    CDbfExport& operator=(const CDbfExport&) = delete;

    // Adds the columns to the new `dbf`, in field order. A layer without
    // fields gets the column "FID" of the record numbers, as GDAL writes it:
    // a table without columns holds no records, and readers then see no shapes.
    void AddColumns(DBFInfo* dbf);
    // Writes record `record` of `dbf` with the values of object `id`; ids
    // must come in ascending order. An object without a row of values gets
    // the values of empty fields.
    void WriteRecord(DBFInfo* dbf, int record, long long id);
    // Values longer than their column: texts cut, numbers written as '*'.
    int GetCutValues() const { return m_nCut; }

private:
    struct Column {
        CMapFieldValue value;   // the field; made from a stored text when no quicker way gives the same
        DBFFieldType type = FTString;
        int width = 1;
        int decimals = 0;
        int index = -1;    // the .dbf's column, once added
        int offset = 0;    // its first byte in a record
    };
    // The column as wide as the smallest and largest value need, given as
    // columns `low` and `low` + 1 of `range`.
    void WidenFor(Column& column, CSQLiteStatement& range, int low);
    // Steps the values to the row of `id`; false when there is none.
    bool SeekRow(long long id);
    // The column's text for value column `sqlColumn` of the current row (0:
    // no row), its width in characters, into its place in m_Record.
    void FormatColumn(Column& column, int sqlColumn);
    // The layer's text of the value when it takes a CMapFieldValue to make it.
    CString ShownText(Column& column, int sqlColumn);
    // Right-aligned, or '*' throughout when it does not fit.
    void PutNumber(const Column& column, const char* digits, size_t length);
    // Left-aligned, cut to the column without splitting a character.
    void PutText(const Column& column, const char* text, int length);

    std::vector<Column> m_Columns;
    int m_nNumberColumn = -1;   // "FID", for a layer without fields
    CSQLiteStatement m_Rows;
    bool m_bMore = false;
    bool m_bStarted = false;
    int m_nCut = 0;
    // The record being written, whole: shapelib takes it in one call.
    std::string m_Record;
};
