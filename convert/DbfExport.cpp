#include "convert/DbfExport.h"

#include "convert/ShapeFileHooks.h"
#include "core/FieldDate.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// dBASE's widest column.
constexpr int kMaxWidth = 254;
// The widest name of a .dbf column.
constexpr int kMaxNameBytes = 10;
// GDAL's Real column, for a fraction column without values to measure.
constexpr int kRealWidth = 24, kRealDecimals = 15;
// Room for any double in fixed notation: 309 whole digits or 324 decimals.
constexpr size_t kFixedRoom = 400;

int DigitsOf(long long v)
{
    char text[24];
    return (int)(std::to_chars(text, text + sizeof text, v).ptr - text);
}

// The shortest fixed-point text that reads back as `v` exactly.
size_t ShortestFixed(double v, char* out)
{
    return (size_t)(std::to_chars(out, out + kFixedRoom, v, std::chars_format::fixed).ptr - out);
}

// The characters before the point (a sign included), and the decimals.
void MeasureFixed(const char* text, size_t length, int& whole, int& decimals)
{
    const char* point = static_cast<const char*>(std::memchr(text, '.', length));
    whole = point ? (int)(point - text) : (int)length;
    decimals = point ? (int)(length - (size_t)(point - text) - 1) : 0;
}

// The whole number a stored text states, as SQLite would read it back
// (blanks around it allowed); false for any other text.
bool WholeNumberOf(std::string_view text, long long& value)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    return CMapFieldValue::ReadWholeNumber(text.substr(first, text.find_last_not_of(' ') - first + 1), value);
}

// The first `bytes` bytes of a name, not splitting a character.
std::string NamePrefix(const CString& name, int bytes)
{
    return std::string(name.GetString(), (size_t)CString::Utf8FitLength(name.GetString(), name.GetLength(), bytes));
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = (char)std::toupper((unsigned char)c);
    return text;
}

CString SafeColumn(const CMapField& field)
{
    return SqlColumnName(field.GetColumnName());
}

} // namespace

CDbfExport::CDbfExport(CMapLayer& layer)
{
    std::vector<int> ranged;      // the whole-number columns whose widths the values decide
    std::vector<int> fractions;   // the fraction columns, whose widths and decimals they decide
    for (int f = 0; f < layer.GetFieldCount(); ++f) {
        const CMapField& field = layer.GetField(f);
        Column column{CMapFieldValue(field)};
        switch (field.GetType()) {
        case FIELD_TYPE_SHORT:
        case FIELD_TYPE_INTEGER:
            column.type = FTInteger;
            ranged.push_back(f);
            break;
        case FIELD_TYPE_DOUBLE:
            column.type = FTDouble;
            column.width = kRealWidth;
            column.decimals = kRealDecimals;
            fractions.push_back(f);
            break;
        case FIELD_TYPE_BOOL:
            column.type = FTLogical;
            column.width = 1;
            break;
        case FIELD_TYPE_DATE:
            column.type = FTDate;
            column.width = 8;
            break;
        default:
            column.type = FTString;
            column.width = std::clamp(field.GetWidth(), 1, kMaxWidth);
            break;
        }
        m_Columns.push_back(std::move(column));
    }
    CSQLiteDatabase* db = layer.GetDatabase();
    if (!db)
        return;
    // The stored numbers compare as they are; a column that also holds texts
    // (which sort above every number) is read again with each value taken as
    // a number, as the layer takes it.
    const auto query = [db](const CString& aggregates, CSQLiteStatement& stmt) {
        if (db->Prepare("select " + aggregates + " from _MapMetaData", stmt) != SQLITE_OK || stmt.IsEmpty()
            || stmt.Step() != SQLITE_ROW)
            throw CSQLiteException(sqlite3_errmsg(db->GetHandle()));
    };
    CString plain;
    for (int f : ranged) {
        const CString name = SafeColumn(layer.GetField(f));
        plain.AppendFormat("%smin(%s),max(%s)", plain.IsEmpty() ? "" : ",", name.GetString(), name.GetString());
    }
    CSQLiteStatement ranges;
    if (!ranged.empty())
        query(plain, ranges);
    for (size_t k = 0; k < ranged.size(); ++k) {
        Column& column = m_Columns[(size_t)ranged[k]];
        CSQLiteStatement* stmt = &ranges;
        int low = 2 * (int)k;
        CSQLiteStatement cast;
        if (ranges.ColumnType(low + 1) == SQLITE_TEXT || ranges.ColumnType(low + 1) == SQLITE_BLOB) {
            const CString name = SafeColumn(column.value.GetField());
            CString aggregates;
            aggregates.Format("min(cast(%s as integer)),max(cast(%s as integer))", name.GetString(), name.GetString());
            query(aggregates, cast);
            stmt = &cast;
            low = 0;
        }
        WidenFor(column, *stmt, low);
    }
    if (!fractions.empty())
        MeasureFractions(*db, fractions);
    // The values in id order, column i + 1 holding field i, as the layer reads them.
    if (db->Prepare("select * from _MapMetaData order by mapeID", m_Rows) != SQLITE_OK || m_Rows.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(db->GetHandle()));
}

void CDbfExport::WidenFor(Column& column, CSQLiteStatement& range, int low)
{
    const int high = low + 1;
    if (range.ColumnType(low) == SQLITE_NULL) {
        column.width = 1;
        return;
    }
    const long long lowest = range.ColumnInt64(low), highest = range.ColumnInt64(high);
    column.width = std::max(DigitsOf(lowest), DigitsOf(highest));
}

void CDbfExport::MeasureFractions(CSQLiteDatabase& db, const std::vector<int>& columns)
{
    CString names;
    for (int f : columns)
        names += (names.IsEmpty() ? "" : ",") + SafeColumn(m_Columns[(size_t)f].value.GetField());
    CSQLiteStatement stmt;
    if (db.Prepare("select " + names + " from _MapMetaData", stmt) != SQLITE_OK || stmt.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(db.GetHandle()));
    std::vector<int> whole(columns.size(), 0), decimals(columns.size(), 0);
    std::vector<bool> any(columns.size(), false);
    char digits[kFixedRoom];
    while (stmt.Step() == SQLITE_ROW) {
        for (size_t k = 0; k < columns.size(); ++k) {
            double v = 0;
            if (!FractionOf(m_Columns[(size_t)columns[k]], stmt, (int)k, v) || !std::isfinite(v))
                continue;
            int w = 0, d = 0;
            MeasureFixed(digits, ShortestFixed(v, digits), w, d);
            any[k] = true;
            whole[k] = std::max(whole[k], w);
            decimals[k] = std::max(decimals[k], d);
        }
    }
    for (size_t k = 0; k < columns.size(); ++k) {
        if (!any[k])
            continue;   // GDAL's Real column
        Column& column = m_Columns[(size_t)columns[k]];
        // At least one decimal: a column without any reads as whole numbers.
        column.decimals = std::clamp(decimals[k], 1, std::max(1, kMaxWidth - whole[k] - 1));
        column.width = std::min(whole[k] + 1 + column.decimals, kMaxWidth);
    }
}

void CDbfExport::AddColumns(DBFInfo* dbf)
{
    // Names compare without case, as readers of a .dbf take them.
    std::vector<std::string> used;
    const auto taken = [&used](const std::string& name) {
        return std::find(used.begin(), used.end(), Upper(name)) != used.end();
    };
    for (Column& column : m_Columns) {
        const CString name = column.value.GetField().GetName();
        std::string written = NamePrefix(name, kMaxNameBytes);
        for (int n = 1; taken(written) && n < 100000; ++n) {
            std::string suffix(1, '_');
            suffix += std::to_string(n);
            written = NamePrefix(name, kMaxNameBytes - (int)suffix.size()) + suffix;
        }
        column.index = DBFAddField(dbf, written.c_str(), column.type, column.width, column.decimals);
        if (column.index < 0) {
            // The record has no room for it: told in the closing message, not
            // taken for a failed write.
            TakeShapeLibError();
            m_Missing.push_back(name);
            continue;
        }
        used.push_back(Upper(written));
        if (written != name.GetString())
            m_Renamed.push_back({name, CString(written.c_str())});
    }
    if (m_Columns.empty())
        m_nNumberColumn = DBFAddField(dbf, "FID", FTInteger, 9, 0);
    // A record is its deletion mark (a blank: not deleted), then the columns.
    m_Record.assign((size_t)std::max(dbf->nRecordLength, 1), ' ');
    for (Column& column : m_Columns) {
        if (column.index >= 0)
            column.offset = dbf->panFieldOffset[column.index];
    }
}

std::vector<CDbfExport::NotFitting> CDbfExport::GetNotFitting() const
{
    std::vector<NotFitting> list;
    for (const Column& column : m_Columns) {
        if (!column.notFitting.empty())
            list.push_back({column.value.GetField().GetName(), column.type == FTString, column.width,
                            column.notFitting});
    }
    return list;
}

bool CDbfExport::SeekRow(long long id)
{
    if (m_Rows.IsEmpty())
        return false;
    if (!m_bStarted) {
        m_bStarted = true;
        m_bMore = m_Rows.Step() == SQLITE_ROW;
    }
    while (m_bMore && m_Rows.ColumnInt64(0) < id)
        m_bMore = m_Rows.Step() == SQLITE_ROW;
    return m_bMore && m_Rows.ColumnInt64(0) == id;
}

void CDbfExport::WriteRecord(DBFInfo* dbf, int record, long long id)
{
    if (m_nNumberColumn >= 0) {
        DBFWriteIntegerAttribute(dbf, record, m_nNumberColumn, record);
        return;
    }
    m_nId = id;
    const bool row = SeekRow(id);
    const int columns = row ? m_Rows.ColumnCount() : 0;
    for (size_t f = 0; f < m_Columns.size(); ++f) {
        Column& column = m_Columns[f];
        if (column.index < 0)
            continue;
        const int sqlColumn = (int)f + 1;
        FormatColumn(column, sqlColumn < columns ? sqlColumn : 0);
    }
    DBFWriteTuple(dbf, record, m_Record.data());
}

CString CDbfExport::ShownText(Column& column, CSQLiteStatement& row, int sqlColumn)
{
    column.value.SetStoredText(row.ColumnText(sqlColumn));
    return column.value.GetValueText();
}

bool CDbfExport::FractionOf(Column& column, CSQLiteStatement& row, int sqlColumn, double& value)
{
    switch (row.ColumnType(sqlColumn)) {
    case SQLITE_NULL: return false;
    case SQLITE_FLOAT:
    case SQLITE_INTEGER: value = row.ColumnDouble(sqlColumn); return true;
    default: {
        // A text as the layer reads it (atof); an empty one is no number.
        const CString shown = ShownText(column, row, sqlColumn);
        if (shown.IsEmpty())
            return false;
        value = std::strtod(shown.GetString(), nullptr);
        return true;
    }
    }
}

void CDbfExport::FormatColumn(Column& column, int sqlColumn)
{
    const int storage = sqlColumn ? m_Rows.ColumnType(sqlColumn) : SQLITE_NULL;
    char digits[kFixedRoom + 32];
    switch (column.type) {
    case FTInteger: {
        if (storage == SQLITE_NULL) {
            PutBlank(column);
            return;
        }
        long long v = 0;
        if (storage == SQLITE_INTEGER)
            v = m_Rows.ColumnInt64(sqlColumn);
        // A value that is no whole number (a text or a fraction another
        // program left there) is written as none and named, not as another.
        else if (!WholeNumberOf(m_Rows.ColumnTextView(sqlColumn), v)) {
            column.notFitting.push_back(m_nId);
            PutBlank(column);
            return;
        }
        PutNumber(column, digits, (size_t)(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
        return;
    }
    case FTDouble: {
        double v = 0;
        if (!sqlColumn || !FractionOf(column, m_Rows, sqlColumn, v)) {
            PutBlank(column);
            return;
        }
        if (!std::isfinite(v)) {
            // No digits stand for an infinity: it is written as no number at all.
            PutNumber(column, digits, sizeof digits);
            return;
        }
        // The stored number's own digits, padded to the column's decimals;
        // rounded to them only where the column could not be wide enough.
        size_t length = ShortestFixed(v, digits);
        int whole = 0, decimals = 0;
        MeasureFixed(digits, length, whole, decimals);
        if (decimals > column.decimals) {
            column.notFitting.push_back(m_nId);
            length = (size_t)(std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed,
                                            column.decimals).ptr - digits);
        } else {
            if (decimals == 0)
                digits[length++] = '.';
            std::memset(digits + length, '0', (size_t)(column.decimals - decimals));
            length += (size_t)(column.decimals - decimals);
        }
        PutNumber(column, digits, length);
        return;
    }
    case FTLogical: {
        // An empty value stays none, not false: a blank, which GDAL reads as
        // null (and shapelib as dBASE's '?', unknown).
        const CString shown = storage != SQLITE_NULL ? ShownText(column, m_Rows, sqlColumn) : CString();
        if (shown.IsEmpty())
            PutBlank(column);
        else
            PutText(column, shown.GetString(), 1);
        return;
    }
    case FTDate: {
        FieldDate date;
        if (storage == SQLITE_NULL) {
            PutBlank(column);
        } else if (ReadFieldDate(m_Rows.ColumnTextView(sqlColumn), date)) {
            const CString text = DbfDateText(date);
            PutText(column, text.GetString(), text.GetLength());
        } else {
            column.notFitting.push_back(m_nId);
            PutBlank(column);
        }
        return;
    }
    default: {
        // The layer's own text, cut to its field's width as the layer cuts it.
        const std::string_view text = sqlColumn ? m_Rows.ColumnTextView(sqlColumn) : std::string_view();
        const int shown =
            CString::Utf8FitLength(text.data(), (int)text.size(), column.value.GetField().GetWidth());
        PutText(column, text.data(), shown);
        return;
    }
    }
}

void CDbfExport::PutNumber(Column& column, const char* digits, size_t length)
{
    char* at = m_Record.data() + column.offset;
    const size_t width = (size_t)column.width;
    if (length > width) {
        if (column.notFitting.empty() || column.notFitting.back() != m_nId)
            column.notFitting.push_back(m_nId);
        std::memset(at, '*', width);
        return;
    }
    std::memset(at, ' ', width - length);
    std::memcpy(at + (width - length), digits, length);
}

void CDbfExport::PutText(Column& column, const char* text, int length)
{
    char* at = m_Record.data() + column.offset;
    int kept = length;
    if (length > column.width) {
        column.notFitting.push_back(m_nId);
        kept = CString::Utf8FitLength(text, length, column.width);
    }
    // An empty value may come without any text at all (an SQL NULL).
    if (kept > 0)
        std::memcpy(at, text, (size_t)kept);
    std::memset(at + kept, ' ', (size_t)(column.width - kept));
}

void CDbfExport::PutBlank(const Column& column)
{
    std::memset(m_Record.data() + column.offset, ' ', (size_t)column.width);
}
