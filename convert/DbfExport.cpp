#include "convert/DbfExport.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// dBASE's widest column.
constexpr int kMaxWidth = 254;
// Whole numbers below these the layer shows with their stored digits
// (CMapFieldValue's plain decimals); others it converts first.
constexpr long long kPlainInteger = 1000000000;
constexpr long long kPlainShort = 10000;
constexpr int kDoubleDecimals = 3;

long long Clamp32(long long v) { return std::clamp<long long>(v, INT_MIN, INT_MAX); }

int DigitsOf(long long v)
{
    char text[24];
    return (int)(std::to_chars(text, text + sizeof text, v).ptr - text);
}

// The number with `decimals` decimals, as "%.*f" writes it; longer than
// `size` when it does not fit.
size_t FixedDigits(double v, int decimals, char* out, size_t size)
{
    const auto written = std::to_chars(out, out + size, v, std::chars_format::fixed, decimals);
    return written.ec == std::errc() ? (size_t)(written.ptr - out) : size + 1;
}

int FixedWidth(double v)
{
    char text[400];
    return (int)std::min<size_t>(FixedDigits(v, kDoubleDecimals, text, sizeof text), kMaxWidth + 1);
}

CString SafeColumn(const CMapField& field)
{
    CString name = field.GetName();
    CMapLayer::MakeFieldNameSafe(name);
    return SqlColumnName(name);
}

} // namespace

CDbfExport::CDbfExport(CMapLayer& layer)
{
    std::vector<int> ranged;   // the columns whose widths the values decide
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
            column.decimals = kDoubleDecimals;
            column.width = std::clamp(field.GetWidth(), kDoubleDecimals + 2, kMaxWidth);
            ranged.push_back(f);
            break;
        case FIELD_TYPE_BOOL:
            column.type = FTLogical;
            column.width = 1;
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
            const char* type = column.type == FTDouble ? "real" : "integer";
            CString aggregates;
            aggregates.Format("min(cast(%s as %s)),max(cast(%s as %s))", name.GetString(), type, name.GetString(), type);
            query(aggregates, cast);
            stmt = &cast;
            low = 0;
        }
        WidenFor(column, *stmt, low);
    }
    // The values in id order, column i + 1 holding field i, as the layer reads them.
    if (db->Prepare("select * from _MapMetaData order by mapeID", m_Rows) != SQLITE_OK || m_Rows.IsEmpty())
        throw CSQLiteException(sqlite3_errmsg(db->GetHandle()));
}

void CDbfExport::WidenFor(Column& column, CSQLiteStatement& range, int low)
{
    const int high = low + 1;
    if (range.ColumnType(low) == SQLITE_NULL) {
        column.width = std::max(column.width, column.type == FTDouble ? FixedWidth(0) : 1);
        return;
    }
    if (column.type == FTDouble) {
        column.width = std::max({column.width, FixedWidth(range.ColumnDouble(low)), FixedWidth(range.ColumnDouble(high))});
        column.width = std::min(column.width, kMaxWidth);
        return;
    }
    const long long lowest = Clamp32(range.ColumnInt64(low)), highest = Clamp32(range.ColumnInt64(high));
    // A SHORT beyond four digits is shown wrapped to 16 bits.
    const bool wraps =
        column.value.GetField().GetType() == FIELD_TYPE_SHORT && (lowest <= -kPlainShort || highest >= kPlainShort);
    column.width = wraps ? 6 : std::max(DigitsOf(lowest), DigitsOf(highest));
}

void CDbfExport::AddColumns(DBFInfo* dbf)
{
    for (Column& column : m_Columns)
        column.index = DBFAddField(dbf, column.value.GetField().GetName(), column.type, column.width, column.decimals);
    if (m_Columns.empty())
        m_nNumberColumn = DBFAddField(dbf, "FID", FTInteger, 9, 0);
    // A record is its deletion mark (a blank: not deleted), then the columns.
    m_Record.assign((size_t)std::max(dbf->nRecordLength, 1), ' ');
    for (Column& column : m_Columns) {
        if (column.index >= 0)
            column.offset = dbf->panFieldOffset[column.index];
    }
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

CString CDbfExport::ShownText(Column& column, int sqlColumn)
{
    column.value.SetValueText(sqlColumn ? m_Rows.ColumnText(sqlColumn) : CString());
    return column.value.GetValueText();
}

void CDbfExport::FormatColumn(Column& column, int sqlColumn)
{
    const int storage = sqlColumn ? m_Rows.ColumnType(sqlColumn) : SQLITE_NULL;
    const int fieldType = column.value.GetField().GetType();
    char digits[400];
    switch (column.type) {
    case FTInteger: {
        // An empty value shows as 0, as the layer shows it.
        const long long plain = fieldType == FIELD_TYPE_SHORT ? kPlainShort : kPlainInteger;
        const long long v = storage == SQLITE_INTEGER ? m_Rows.ColumnInt64(sqlColumn) : 0;
        if ((storage == SQLITE_INTEGER || storage == SQLITE_NULL) && v > -plain && v < plain) {
            PutNumber(column, digits, (size_t)(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
            return;
        }
        const CString shown = ShownText(column, sqlColumn);
        PutNumber(column, shown.GetString(), (size_t)shown.GetLength());
        return;
    }
    case FTDouble: {
        // The stored number itself; a text as the layer reads it (atof).
        double v = 0;
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
            v = m_Rows.ColumnDouble(sqlColumn);
        else if (storage != SQLITE_NULL)
            v = std::strtod(ShownText(column, sqlColumn).GetString(), nullptr);
        // No digits stand for an infinity: it is written as no number at all.
        const size_t length = std::isfinite(v) ? FixedDigits(v, column.decimals, digits, sizeof digits) : sizeof digits;
        PutNumber(column, digits, length);
        return;
    }
    case FTLogical: {
        const CString shown = ShownText(column, sqlColumn);
        PutText(column, shown.GetString(), shown.GetLength());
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

void CDbfExport::PutNumber(const Column& column, const char* digits, size_t length)
{
    char* at = m_Record.data() + column.offset;
    const size_t width = (size_t)column.width;
    if (length > width) {
        ++m_nCut;
        std::memset(at, '*', width);
        return;
    }
    std::memset(at, ' ', width - length);
    std::memcpy(at + (width - length), digits, length);
}

void CDbfExport::PutText(const Column& column, const char* text, int length)
{
    char* at = m_Record.data() + column.offset;
    int kept = length;
    if (length > column.width) {
        ++m_nCut;
        kept = CString::Utf8FitLength(text, length, column.width);
    }
    // An empty value may come without any text at all (an SQL NULL).
    if (kept > 0)
        std::memcpy(at, text, (size_t)kept);
    std::memset(at + kept, ' ', (size_t)(column.width - kept));
}
