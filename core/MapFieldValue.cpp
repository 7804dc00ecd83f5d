// Attribute values: texts normalised by the field type, cut to the field width
// without splitting a UTF-8 character, and their SQL and archive forms.
#include "core/MapFieldValue.h"

#include "core/FieldDate.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "core/Utilities.h"

#include "platform/base/CArchive.h"

#include <sqlite3.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
// The first `width` bytes, shortened further so that no UTF-8 sequence is cut
// in two (the 8-bit code page here is UTF-8).
CString CutToWidth(const CString& text, int width)
{
    return text.Left(CString::Utf8FitLength(text.GetString(), text.GetLength(), width));
}

// The digits of a plain decimal number: an optional '-', 1 to `maxDigits`
// digits without a leading zero (a lone 0 aside), then, with `fraction`, an
// optional point and at most six digits. Empty when `text` is not such a number.
struct PlainDecimal {
    bool negative = false;
    std::string_view whole, decimals;
};

bool ReadPlainDecimal(const CString& text, int maxDigits, bool fraction, PlainDecimal& out)
{
    std::string_view rest(text.GetString(), (size_t)text.GetLength());
    const auto digits = [&rest] {
        size_t n = 0;
        while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9')
            ++n;
        const std::string_view run = rest.substr(0, n);
        rest.remove_prefix(n);
        return run;
    };
    out.negative = !rest.empty() && rest.front() == '-';
    if (out.negative)
        rest.remove_prefix(1);
    out.whole = digits();
    if (out.whole.empty() || out.whole.size() > (size_t)maxDigits || (out.whole.size() > 1 && out.whole[0] == '0'))
        return false;
    out.decimals = {};
    if (fraction && !rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
        out.decimals = digits();
        if (out.decimals.size() > 6)
            return false;
    }
    return rest.empty();
}

// Numbers are written as "%d" and "%f" write them; std::to_chars writes the
// same text without the cost of a format string.
CString WriteInteger(long long value)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return CString(buffer, (int)(end - buffer));
}

// Six decimals where they give the number back, as a field has always shown
// it; else the shortest text that does, so that a value of a shapefile, of
// another program or typed by the user keeps every digit (a millionth of a
// metre, or 1e-7, is no zero). Zero has no sign in a field: -0 would read
// back from the file as 0.
CString WriteDouble(double value)
{
    if (value == 0)
        return "0.000000";
    char buffer[DBL_MAX_10_EXP + 32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
    const CString text(buffer, (int)(end - buffer));
    if (!std::isfinite(value) || std::strtod(text, nullptr) == value)
        return text;
    end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return CString(buffer, (int)(end - buffer));
}

// A number as a user writes it, whole; false for one a double cannot hold.
bool ReadReal(const CString& text, double& value)
{
    if (text.IsEmpty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.GetString(), &end);
    return end == text.GetString() + text.GetLength() && std::isfinite(value);
}

// The truth value a text stands for: 'T', 'F', or 0 for none it names.
char TruthOf(CString text)
{
    text.MakeUpper();
    if (text == "T" || text == "TRUE" || text == "Y" || text == "YES")
        return 'T';
    if (text == "F" || text == "FALSE" || text == "N" || text == "NO")
        return 'F';
    return 0;
}

// A stored truth value as it reads: by its first character, T or Y true,
// F or N false; unknown ('?', as dBASE writes it) and blanks are no value.
CString StoredTruthOf(const CString& text)
{
    const size_t first = text.str().find_first_not_of(' ');
    if (first == std::string::npos)
        return CString();
    switch (std::toupper((unsigned char)text[(int)first])) {
    case 'T':
    case 'Y': return "T";
    case '?': return CString();
    default: return "F";
    }
}

bool TakesNoBlanks(int type)
{
    return type != FIELD_TYPE_STRING && type >= FIELD_TYPE_SHORT && type <= FIELD_TYPE_DATE;
}

// Numbers as they are normalised: the stored text of a whole number or a
// fraction kept where it is what reading and writing it gives back (padded
// to six decimals for a double, more where the number needs them) as long as
// it is small enough: |value| < 10^18 fits a (64-bit) INTEGER, and a double
// below 10^9 (2^30) is held to far better than a millionth. Values read back
// from a file nearly always are such texts, so they are not converted twice.
// "-0" is not how an integer is written. A SHORT shows what it holds, as an
// INTEGER does: a file may hold more than 16 bits there, and a wrapped value
// would be another number.
CString Normalise(const CString& text, const CMapField& field)
{
    PlainDecimal plain;
    // An empty value is no value, not 0 nor false: it is stored as NULL and
    // written out as an empty value, so "unknown" never turns into a measurement.
    if (text.IsEmpty() && field.GetType() != FIELD_TYPE_STRING)
        return CString();
    switch (field.GetType()) {
    case FIELD_TYPE_SHORT:
    case FIELD_TYPE_INTEGER:
        if (ReadPlainDecimal(text, 18, false, plain) && !(plain.negative && plain.whole == "0"))
            return text;
        return WriteInteger(std::strtoll(text, nullptr, 10));
    case FIELD_TYPE_DOUBLE:
        if (ReadPlainDecimal(text, 9, true, plain)) {
            const bool zero = plain.whole == "0" && plain.decimals.find_first_not_of('0') == std::string_view::npos;
            std::string written(plain.negative && !zero ? "-" : "");
            written.append(plain.whole).append(1, '.').append(plain.decimals);
            written.append(6 - plain.decimals.size(), '0');
            return CString(std::move(written));
        }
        return WriteDouble(std::atof(text));
    case FIELD_TYPE_STRING:
        return CutToWidth(text, field.GetWidth());
    case FIELD_TYPE_BOOL:
        return StoredTruthOf(text);
    case FIELD_TYPE_DATE: {
        CString trimmed = text;
        trimmed.Trim();
        FieldDate date;
        return ReadFieldDate(trimmed.str(), date) ? IsoDateText(date) : text;
    }
    default:
        return CString();
    }
}

// What a field of `type` takes, for a refusal.
const char* WhatTypeTakes(int type)
{
    switch (type) {
    case FIELD_TYPE_SHORT: return "whole numbers from -32768 to 32767";
    case FIELD_TYPE_INTEGER: return "whole numbers from -9223372036854775808 to 9223372036854775807";
    case FIELD_TYPE_DOUBLE: return "numbers from -1.7976931348623157e308 to 1.7976931348623157e308";
    case FIELD_TYPE_BOOL: return "T, TRUE, Y or YES for true and F, FALSE, N or NO for false";
    case FIELD_TYPE_DATE: return "dates from 0001-01-01 to 9999-12-31, written YYYY-MM-DD or YYYYMMDD";
    default: return "any text";
    }
}
}

CMapFieldValue::CMapFieldValue() : m_field("Field", FIELD_TYPE_STRING, 20) {}

CMapFieldValue::CMapFieldValue(const CMapField& field) : m_field(field) {}

void CMapFieldValue::InitFromField(const CMapField& field)
{
    m_field = field;
    m_value.Empty();
    m_pKept.reset();
    m_bChanged = false;
}

void CMapFieldValue::Serialize(CArchive& ar)
{
    m_field.Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_value;
    } else {
        ar >> m_value;
        m_pKept.reset();
    }
}

CString CMapFieldValue::GetValueText() const
{
    // A kept cell holds SQLite's own rendering of the file's value.
    if (IsKeptAsStored())
        return m_value;
    return Normalise(m_value, m_field);
}

bool CMapFieldValue::AcceptsText(const CString& text) const
{
    CString given = text;
    const int type = m_field.GetType();
    if (TakesNoBlanks(type))
        given.Trim();
    if (given.IsEmpty())
        return true;
    long long whole = 0;
    double real = 0;
    switch (type) {
    case FIELD_TYPE_SHORT: return ReadWholeNumber(given.str(), whole) && whole >= -32768 && whole <= 32767;
    case FIELD_TYPE_INTEGER: return ReadWholeNumber(given.str(), whole);
    case FIELD_TYPE_DOUBLE: return ReadReal(given, real);
    case FIELD_TYPE_BOOL: return TruthOf(given) != 0;
    case FIELD_TYPE_DATE: {
        FieldDate date;
        return ReadFieldDate(given.str(), date);
    }
    default: return true;
    }
}

CString CMapFieldValue::RefusalOf(const CString& text) const
{
    if (AcceptsText(text))
        return CString();
    // A long text is named by its beginning.
    constexpr int kShown = 60;
    const int shown = CString::Utf8FitLength(text.GetString(), text.GetLength(), kShown);
    const CString named = text.Left(shown) + (shown < text.GetLength() ? "..." : "");
    return "\"" + named + "\" does not fit the field " + m_field.GetName() + " (" + m_field.GetTypeName() +
           "), which takes " + WhatTypeTakes(m_field.GetType()) + ", or no value.";
}

bool CMapFieldValue::SetValueText(const CString& text)
{
    if (!AcceptsText(text))
        return false;
    CString given = text;
    const int type = m_field.GetType();
    if (TakesNoBlanks(type))
        given.Trim();
    long long whole = 0;
    if (given.IsEmpty() && type != FIELD_TYPE_STRING)
        m_value.Empty();
    else if ((type == FIELD_TYPE_SHORT || type == FIELD_TYPE_INTEGER) && ReadWholeNumber(given.str(), whole))
        m_value = WriteInteger(whole);
    else if (type == FIELD_TYPE_BOOL)
        m_value = CString(TruthOf(given), 1);
    else if (type >= FIELD_TYPE_SHORT && type <= FIELD_TYPE_DATE)
        m_value = Normalise(given, m_field);
    else
        m_value = text;
    m_pKept.reset();
    m_bChanged = true;
    return true;
}

void CMapFieldValue::SetStoredText(const CString& text)
{
    const int type = m_field.GetType();
    m_value = type >= FIELD_TYPE_SHORT && type <= FIELD_TYPE_DATE ? Normalise(text, m_field) : text;
    m_pKept.reset();
    m_bChanged = false;
}

CString CMapFieldValue::DoubleText(double value) { return WriteDouble(value); }

bool CMapFieldValue::ReadWholeNumber(std::string_view text, long long& value)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9')
            return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

void CMapFieldValue::Keep(CSQLiteStatement& stmt, int column, int type)
{
    auto cell = std::make_shared<KeptCell>();
    cell->type = type;
    if (type == SQLITE_INTEGER)
        cell->integer = stmt.ColumnInt64(column);
    else if (type == SQLITE_FLOAT)
        cell->real = stmt.ColumnDouble(column);
    else if (const void* blob = type == SQLITE_BLOB ? stmt.ColumnBlob(column) : nullptr)
        cell->bytes.assign(static_cast<const char*>(blob), (size_t)stmt.ColumnBytes(column));
    else
        cell->bytes = std::string(stmt.ColumnTextView(column));
    m_value = stmt.ColumnText(column);
    m_pKept = std::move(cell);
}

void CMapFieldValue::SetStoredColumn(CSQLiteStatement& stmt, int column)
{
    m_pKept.reset();
    m_bChanged = false;
    const int type = stmt.ColumnType(column);
    if (type == SQLITE_NULL) {
        m_value.Empty();
        return;
    }
    switch (m_field.GetType()) {
    case FIELD_TYPE_DOUBLE: {
        // A whole number a double holds exactly (a NUMERIC column keeps 12.0 as 12) reads as that double.
        constexpr long long kExactWhole = 1LL << 53;
        const long long whole = type == SQLITE_INTEGER ? stmt.ColumnInt64(column) : 0;
        if ((type != SQLITE_FLOAT && type != SQLITE_INTEGER) || whole > kExactWhole || whole < -kExactWhole) {
            Keep(stmt, column, type);
            return;
        }
        const double value = type == SQLITE_INTEGER ? (double)whole : stmt.ColumnDouble(column);
        if (!std::isfinite(value)) {
            Keep(stmt, column, type);
            return;
        }
        // The text is made once, and so is already normalised.
        if (!DoubleFieldText(value, m_value))
            m_value = WriteDouble(value);
        return;
    }
    case FIELD_TYPE_SHORT:
    case FIELD_TYPE_INTEGER:
        if (type == SQLITE_INTEGER)
            m_value = WriteInteger(stmt.ColumnInt64(column));
        else
            Keep(stmt, column, type);
        return;
    case FIELD_TYPE_STRING: {
        const std::string_view text = type == SQLITE_TEXT ? stmt.ColumnTextView(column) : std::string_view();
        // An empty text would be written back as NULL, a longer one cut.
        if (!text.empty() &&
            CString::Utf8FitLength(text.data(), (int)text.size(), m_field.GetWidth()) == (int)text.size())
            m_value = CString(text);
        else
            Keep(stmt, column, type);
        return;
    }
    case FIELD_TYPE_BOOL: {
        const std::string_view text = type == SQLITE_TEXT ? stmt.ColumnTextView(column) : std::string_view();
        if (text == "T" || text == "F")
            m_value = CString(text);
        else
            Keep(stmt, column, type);
        return;
    }
    case FIELD_TYPE_DATE: {
        const std::string_view text = type == SQLITE_TEXT ? stmt.ColumnTextView(column) : std::string_view();
        FieldDate date;
        if (text.size() == 10 && ReadFieldDate(text, date))
            m_value = CString(text);
        else
            Keep(stmt, column, type);
        return;
    }
    default:
        m_value = stmt.ColumnText(column);
        return;
    }
}

bool CMapFieldValue::DoubleFieldText(double value, CString& text)
{
    // Scaling by a power of two is exact, so the test itself rounds nothing.
    const double scaled = value * 64.0;
    if (!std::isfinite(value) || std::fabs(value) >= 1e9 || scaled != std::trunc(scaled))
        return false;
    // A whole number of 64ths has six decimals exactly (1/64 = 0.015625): the
    // "%f" text is its whole part, a point and 15625 times its 64ths.
    const long long sixtyFourths = (long long)std::fabs(scaled);
    char buffer[32];
    char* p = buffer;
    if (std::signbit(value) && sixtyFourths != 0)
        *p++ = '-';
    p = std::to_chars(p, buffer + sizeof buffer, sixtyFourths / 64).ptr;
    *p++ = '.';
    long millionths = (long)(sixtyFourths % 64) * 15625;
    for (int i = 5; i >= 0; --i, millionths /= 10)
        p[i] = (char)('0' + millionths % 10);
    text = CString(buffer, (int)(p + 6 - buffer));
    return true;
}

CString CMapFieldValue::GetSqlText() const
{
    if (IsKeptAsStored()) {
        CString literal;
        switch (m_pKept->type) {
        case SQLITE_INTEGER: literal.Format("%lld", m_pKept->integer); return literal;
        case SQLITE_FLOAT:
            // 1e999 is how SQL writes an infinity.
            if (std::isnan(m_pKept->real))
                return "NULL";
            if (std::isinf(m_pKept->real))
                return m_pKept->real < 0 ? "-1e999" : "1e999";
            literal.Format("%.17g", m_pKept->real);
            return literal;
        case SQLITE_BLOB: {
            literal = "X'";
            for (unsigned char c : m_pKept->bytes)
                literal.AppendFormat("%02X", c);
            return literal + "'";
        }
        default: return SqlText(CString(m_pKept->bytes));
        }
    }
    const CString value = GetValueText();
    return value.IsEmpty() ? CString("NULL") : SqlText(value);
}

void CMapFieldValue::BindValue(CSQLiteStatement& stmt, int index) const
{
    if (IsKeptAsStored()) {
        sqlite3_stmt* handle = stmt.GetHandle();
        const KeptCell& cell = *m_pKept;
        switch (cell.type) {
        case SQLITE_INTEGER: stmt.BindInt64(index, cell.integer); return;
        case SQLITE_FLOAT: sqlite3_bind_double(handle, index + 1, cell.real); return;
        case SQLITE_BLOB:
            sqlite3_bind_blob64(handle, index + 1, cell.bytes.data(), cell.bytes.size(), SQLITE_TRANSIENT);
            return;
        default:
            sqlite3_bind_text64(handle, index + 1, cell.bytes.data(), cell.bytes.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
            return;
        }
    }
    const CString value = GetValueText();
    if (value.IsEmpty())
        stmt.BindNull(index);
    else
        stmt.BindText(index, value);
}

void CMapFieldValue::BindValue(CSQLiteStatement& stmt, int index, CString& text) const
{
    if (IsKeptAsStored()) {
        BindValue(stmt, index);
        return;
    }
    text = GetValueText();
    if (text.IsEmpty())
        stmt.BindNull(index);
    else
        sqlite3_bind_text(stmt.GetHandle(), index + 1, text.GetString(), text.GetLength(), SQLITE_STATIC);
}
