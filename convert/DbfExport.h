// The .dbf an export writes: one column per field of the layer, typed and as
// wide as GDAL's readers need to take the values back as they were, and one
// record per exported object with the values the layer holds for it. The
// values are read from the layer's attribute table in one pass beside the
// objects, not object by object:
//  - whole numbers as narrow as their values allow (a 32-bit value reads as
//    an Integer, a wider one as an Integer64), 64 bits whole;
//  - fractions with every digit of the stored number: as many decimals as
//    the value that needs most, at least one, so that readers take a Real;
//  - texts as wide as their field, up to the 254 characters a column holds;
//  - logicals as "T" or "F", an empty one as a blank (no value);
//  - dates as YYYYMMDD in a date column;
//  - an empty number or date as an empty value, which readers take as null;
//  - a stored value that is no value of its field's type (a text another
//    program left in a number column) as an empty value, named.
// A column's name is the field's, cut to the 10 characters a .dbf column name
// holds and made unique as GDAL makes it ("populati_1"). What did not fit, was
// renamed or has no column is kept for the closing message.
#pragma once

#include "core/MapField.h"
#include "core/MapFieldValue.h"
#include "core/SQLiteStatement.h"

#include <shapefil.h>

#include <string>
#include <vector>

class CMapLayer;
class CSQLiteDatabase;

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

    // A field whose column has another name.
    struct Renamed {
        CString field, column;
    };
    // The objects whose values of one field did not fit its column: texts
    // cut, fractions rounded, numbers written as no number ('*').
    struct NotFitting {
        CString field;
        bool text = false;
        int width = 0;
        std::vector<long long> ids;
    };
    const std::vector<Renamed>& GetRenamed() const { return m_Renamed; }
    std::vector<NotFitting> GetNotFitting() const;
    // Fields the .dbf took no column for (its records are at most 65535 bytes).
    const std::vector<CString>& GetMissingColumns() const { return m_Missing; }

private:
    struct Column {
        CMapFieldValue value;   // the field; made from a stored text when no quicker way gives the same
        DBFFieldType type = FTString;
        int width = 1;
        int decimals = 0;
        int index = -1;    // the .dbf's column, once added
        int offset = 0;    // its first byte in a record
        std::vector<long long> notFitting;   // ids of the objects whose value did not fit
    };
    // The column as wide as the smallest and largest value need, given as
    // columns `low` and `low` + 1 of `range`.
    void WidenFor(Column& column, CSQLiteStatement& range, int low);
    // Width and decimals of the fraction columns `columns`, from every value.
    void MeasureFractions(CSQLiteDatabase& db, const std::vector<int>& columns);
    // Steps the values to the row of `id`; false when there is none.
    bool SeekRow(long long id);
    // The column's text for value column `sqlColumn` of the current row (0:
    // no row), its width in characters, into its place in m_Record.
    void FormatColumn(Column& column, int sqlColumn);
    // The layer's text of value `sqlColumn` of `row` (0: none) when it takes
    // a CMapFieldValue to make it.
    static CString ShownText(Column& column, CSQLiteStatement& row, int sqlColumn);
    // The number a fraction column holds in value `sqlColumn` of `row`;
    // false when it is empty.
    static bool FractionOf(Column& column, CSQLiteStatement& row, int sqlColumn, double& value);
    // Right-aligned, or '*' throughout when it does not fit.
    void PutNumber(Column& column, const char* digits, size_t length);
    // Left-aligned, cut to the column without splitting a character.
    void PutText(Column& column, const char* text, int length);
    void PutBlank(const Column& column);

    std::vector<Column> m_Columns;
    std::vector<Renamed> m_Renamed;
    std::vector<CString> m_Missing;
    int m_nNumberColumn = -1;   // "FID", for a layer without fields
    CSQLiteStatement m_Rows;
    bool m_bMore = false;
    bool m_bStarted = false;
    long long m_nId = 0;        // the object whose record is being written
    // The record being written, whole: shapelib takes it in one call.
    std::string m_Record;
};
