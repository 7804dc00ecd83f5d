// The .dbf an export writes: one column per field of the layer, typed and as
// wide as GDAL's readers need to take the values back as they were (whole
// numbers as narrow as their values allow, so that a 32-bit value reads as an
// integer), and one record per exported object with the values the layer
// holds for it. The values are read from the layer's attribute table in one
// pass beside the objects, not object by object; each is the text the layer
// shows for it (CMapFieldValue), written as its column's type writes it.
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
        int index = -1;   // the .dbf's column, once added
    };
    // Steps the values to the row of `id`; false when there is none.
    bool SeekRow(long long id);
    // The column's text for value column `sqlColumn` of the current row (0:
    // no row), `width` characters, into m_Text.
    void FormatColumn(Column& column, int sqlColumn);
    // The layer's text of the value when it takes a CMapFieldValue to make it.
    CString ShownText(Column& column, int sqlColumn);
    void PutNumber(const Column& column, const char* digits, size_t length);
    void PutText(const Column& column, const char* text, int length);

    std::vector<Column> m_Columns;
    int m_nNumberColumn = -1;   // "FID", for a layer without fields
    CSQLiteStatement m_Rows;
    bool m_bMore = false;
    bool m_bStarted = false;
    int m_nCut = 0;
    std::string m_Text;
};
