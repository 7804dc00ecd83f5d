// Field reading, checksums and field writing of NMEA sentences, and the
// coordinate conversions.
#include "gps/nmea/NmeaSentence.h"

#include "gps/nmea/NmeaDecimal.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A null text reads as 0; "3000000000" gives INT_MAX and "-3000000000" gives INT_MIN.
int NmeaAtoi(const char* text)
{
    // strtoll saturates instead of overflowing; 32 bits are then clamped here.
    const long long v = text ? strtoll(text, nullptr, 10) : 0;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

// Works like strtoul in base 16: it skips leading blanks and one sign, and stops at the first
// non-hex character, so the checksum field "1F\r\n" gives 0x1F.
DWORD NmeaHexValue(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The prefix is skipped only when a hex digit follows it; "0xZ" reads the "0", stops at "x"
    // and gives 0.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && isxdigit((unsigned char)p[2]))
        p += 2;
    unsigned long long v = 0;
    for (; isxdigit((unsigned char)*p); ++p) {
        const int digit = isdigit((unsigned char)*p) ? *p - '0' : (tolower((unsigned char)*p) - 'a' + 10);
        v = v * 16 + (unsigned)digit;
        // Holding v at 2^32 keeps the next v * 16 + 15 far below 2^64, so a long digit run cannot
        // wrap the accumulator.
        if (v > 0xffffffffull)
            v = 0xffffffffull + 1;   // saturated; stays above every checksum
    }
    if (v > 0xffffffffull)
        return 0xffffffffu;
    // A minus sign negates in unsigned arithmetic: "-1" gives 0xFFFFFFFF.
    return negative ? (DWORD)(0u - (DWORD)v) : (DWORD)v;
}

// ---------------------------------------------------------------- fields
void CNmeaSentence::Cut() const
{
    // The index is rebuilt from scratch; -1 marks that no "*" has been seen yet.
    m_Separators.clear();
    m_nDataFields = -1;
    m_bHasZero = false;
    const char* s = m_strText.GetString();
    const int len = m_strText.GetLength();
    // A zero byte only sets m_bHasZero and is no separator. The first "*" fixes m_nDataFields at
    // the count of separators before it, which is also the checksum digits' field number:
    // "$GPRMC,a,b*1F" gives 2.
    const auto take = [&](int i) {
        if (s[i] == 0) {
            m_bHasZero = true;
            return;
        }
        if (s[i] == '*' && m_nDataFields < 0)
            m_nDataFields = (int)m_Separators.size();
        m_Separators.push_back(i);
    };
    int i = 1;
#if defined(__SSE2__)
    // Sixteen characters a step: most of a sentence is neither separator.
    const __m128i comma = _mm_set1_epi8(','), star = _mm_set1_epi8('*'), zero = _mm_setzero_si128();
    // Each ",", "*" or zero byte sets one mask bit; taking the trailing-zero count, then clearing
    // the lowest set bit, visits matches left to right, so m_Separators stays sorted.
    for (; i + 16 <= len; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        unsigned mask = (unsigned)_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, star)), _mm_cmpeq_epi8(v, zero)));
        for (; mask; mask &= mask - 1)
            take(i + __builtin_ctz(mask));
    }
#endif
    for (; i < len; ++i) {
        if (s[i] == ',' || s[i] == '*' || s[i] == 0)
            take(i);
    }
    if (m_nDataFields < 0)
        m_nDataFields = (int)m_Separators.size();
    m_bIndexed = true;
}

// Field k runs from after separator k-1 (field 0 from index 1) to separator k or the text's end:
// in "$GP,1*5A", separators 3 and 5 give field 1 as [4,5) and field 2 as [6,8).
void CNmeaSentence::FieldSpan(int field, int& begin, int& end) const
{
    begin = end = 0;
    Index();
    if (field < 0 || field > (int)m_Separators.size())
        return;
    const int len = m_strText.GetLength();
    const int b = field == 0 ? 1 : m_Separators[(size_t)field - 1] + 1;
    if (b > len)
        return;
    const int e = field < (int)m_Separators.size() ? m_Separators[(size_t)field] : len;
    // A field also ends at a zero byte.
    const void* zero = m_bHasZero ? memchr(m_strText.GetString() + b, 0, (size_t)(e - b)) : nullptr;
    begin = b;
    end = zero ? (int)((const char*)zero - m_strText.GetString()) : e;
}

CString CNmeaSentence::FieldText(int field) const
{
    int b, e;
    FieldSpan(field, b, e);
    return CString(m_strText.GetString() + b, e - b);
}

CString CNmeaSentence::DataFieldText(int field) const
{
    return CString(DataFieldView(field));
}

std::string_view CNmeaSentence::DataFieldView(int field) const
{
    Index();
    // Fields above m_nDataFields lie after the first "*", so the checksum digits read as empty.
    if (field > m_nDataFields)
        return {};
    int b, e;
    FieldSpan(field, b, e);
    return std::string_view(m_strText.GetString() + b, (size_t)(e - b));
}

std::string_view CNmeaSentence::AddressField() const
{
    const char* s = m_strText.GetString();
    const int len = m_strText.GetLength();
    int end = 1;
    // Stops at the first ",", "*" or zero byte; a text of one character or less gives an empty
    // view.
    while (end < len && s[end] != ',' && s[end] != '*' && s[end] != 0)
        ++end;
    return len > 1 ? std::string_view(s + 1, (size_t)(end - 1)) : std::string_view();
}

bool CNmeaSentence::FieldIsLetter(int field, char c) const
{
    Index();
    // This rejects the checksum field; a negative field gets an empty span and fails the length
    // test.
    if (field > m_nDataFields)
        return false;
    int b, e;
    FieldSpan(field, b, e);
    return e - b == 1 && m_strText[b] == c;
}

int CNmeaSentence::ReadFlag(int field) const
{
    return FieldIsLetter(field, 'A') ? 1 : FieldIsLetter(field, 'V') ? 2 : 0;
}

int CNmeaSentence::ReadNorthSouth(int field) const
{
    return FieldIsLetter(field, 'N') ? 1 : FieldIsLetter(field, 'S') ? 2 : 0;
}

int CNmeaSentence::ReadEastWest(int field) const
{
    return FieldIsLetter(field, 'E') ? 1 : FieldIsLetter(field, 'W') ? 2 : 0;
}

int CNmeaSentence::ReadLeftRight(int field) const
{
    return FieldIsLetter(field, 'L') ? 1 : FieldIsLetter(field, 'R') ? 2 : 0;
}

int CNmeaSentence::ReadReference(int field) const
{
    static const char kLetters[] = "BMWRP";
    for (int i = 0; i < 5; ++i)
        if (FieldIsLetter(field, kLetters[i]))
            return i + 1;
    return 0;
}

namespace {
const char kCommModes[] = "demoqswx{|";
const char kTransducers[] = "ACDFHNPRTV";

// Returns the character's own code, e.g. 65 for "A", and 0 unless the field is exactly one listed
// character.
int LetterCode(std::string_view field, const char* letters)
{
    if (field.size() != 1 || !strchr(letters, field[0]))
        return 0;
    return (unsigned char)field[0];
}

int TwoDigits(const char* at)
{
    return NmeaIntegerValue(at, at + 2);
}

long long FloorDiv(long long a, long long b)
{
    // C++ division truncates, so one is subtracted when a remainder is left and the signs differ:
    // FloorDiv(-1, 12) is 0 - 1 = -1 and FloorDiv(-13, 12) is -2.
    return a / b - (a % b != 0 && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long y, long long m, long long d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day ends the counted year.
    y -= m <= 2;
    const long long era = FloorDiv(y, 400);
    const long long yoe = y - era * 400;
    // Day of the year from 1 March: 0 for m = 3, d = 1, and (153*10+2)/5 = 306 for 1 January.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the days in 400 Gregorian years. For 1970-01-01: y = 1969, era = 4, yoe = 369, doy
    // = 306, doe = 134685 + 92 - 3 + 306 = 135080, and 4*146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}
}

long long NmeaUtcSeconds(long long year, long long month, long long day, long long hours, long long minutes,
                         long long seconds)
{
    // Months outside 1..12 carry into the year; days, hours and the rest add up.
    year += FloorDiv(month - 1, 12);
    // Month 13 becomes month 1 of year + 1; month 0 becomes month 12 of year - 1.
    month = month - 1 - FloorDiv(month - 1, 12) * 12 + 1;
    // The day is an offset from the 1st, so day 0 is the last day of the month before and 32
    // January is 1 February.
    return (DaysFromCivil(year, month, 1) + day - 1) * 86400 + hours * 3600 + minutes * 60 + seconds;
}

int CNmeaSentence::ReadCommMode(int field) const
{
    return LetterCode(DataFieldView(field), kCommModes);
}

int CNmeaSentence::ReadTransducerKind(int field) const
{
    return LetterCode(DataFieldView(field), kTransducers);
}

double CNmeaSentence::ReadReal(int field) const
{
    const std::string_view text = DataFieldView(field);
    return NmeaDecimalValue(text.data(), text.data() + text.size());
}

int CNmeaSentence::ReadInt(int field) const
{
    const std::string_view text = DataFieldView(field);
    return NmeaIntegerValue(text.data(), text.data() + text.size());
}

CTime CNmeaSentence::ReadTimeOfDay(int field) const
{
    const CTime now = CTime::GetCurrentTime();
    const std::string_view text = DataFieldView(field);
    // Only the first six characters count, so fractional seconds are dropped; a shorter or absent
    // field gives the current time.
    if (text.size() < 6)
        return now;
    const long long h = TwoDigits(text.data());
    const long long m = TwoDigits(text.data() + 2);
    const long long s = TwoDigits(text.data() + 4);
    // The sentence's clock is UTC: no time zone and no daylight saving apply.
    const long long today = FloorDiv((long long)now.GetTime(), 86400) * 86400;
    long long t = today + h * 3600 + m * 60 + s;
    // A time more than 12 hours from now moves by a day: at 00:05 UTC, "235950" first gives
    // today's 23:59:50, 86090 seconds ahead, so it becomes yesterday's.
    if (t - (long long)now.GetTime() > 43200)
        t -= 86400;
    else if ((long long)now.GetTime() - t > 43200)
        t += 86400;
    return CTime((time_t)t);
}

namespace {
// Whether any of the eight bytes of `word` is `c` (exact: the borrow a lower
// byte may pass up only ever follows a byte that matched).
bool HasByte(uint64_t word, char c)
{
    // XOR turns each byte equal to c into zero; subtracting 1 per byte sets the high bit of a zero
    // byte, and & ~v drops bytes whose own high bit was set.
    const uint64_t v = word ^ (0x0101010101010101ull * (unsigned char)c);
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}
}

BYTE CNmeaSentence::CalcChecksum() const
{
    const char* s = m_strText.GetString();
    const int len = m_strText.GetLength();
    // Many characters a step while none of them ends the sum; XOR does not
    // care in which byte of the word a character stands.
    int i = 1;
    uint64_t words = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i star = _mm_set1_epi8('*'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    __m128i sum = _mm_setzero_si128();
    // A block holding "*", CR or LF ends the loop unsummed, leaving i at its start so the narrower
    // loops below sum it up to the terminator.
    for (; i + 16 <= len; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, star), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, lf))))
            break;
        sum = _mm_xor_si128(sum, v);
    }
    words = (uint64_t)_mm_cvtsi128_si64(sum) ^ (uint64_t)_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum));
#endif
    for (; i + 8 <= len; i += 8) {
        uint64_t w;
        memcpy(&w, s + i, sizeof w);
        if (HasByte(w, '*') || HasByte(w, '\r') || HasByte(w, '\n'))
            break;
        words ^= w;
    }
    // Each shift folds the upper half onto the lower, 64 to 32 to 16 to 8 bits, leaving the XOR of
    // all eight bytes.
    words ^= words >> 32;
    words ^= words >> 16;
    words ^= words >> 8;
    BYTE sum8 = (BYTE)words;
    // Example: "$A,B*" sums 0x41 ^ 0x2C ^ 0x42 = 0x2F and stops at "*".
    for (; i < len && s[i] != '*' && s[i] != '\r' && s[i] != '\n'; ++i)
        sum8 ^= (BYTE)s[i];
    return sum8;
}

int CNmeaSentence::ChecksumMismatch(int field) const
{
    const CString text = FieldText(field);
    if (text.IsEmpty())
        return 0;
    // NmeaHexValue stops at the CR LF the last field keeps, so "2F\r\n" compares as 0x2F; 2 and 1
    // are NMEA_FALSE and NMEA_TRUE.
    return NmeaHexValue(text) == (DWORD)CalcChecksum() ? 2 : 1;
}

namespace {
// The value of a hexadecimal digit of either case, else -1.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = (char)(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}
}

int CNmeaSentence::ChecksumState() const
{
    const char* s = m_strText.GetString();
    const int len = m_strText.GetLength();
    const char* at = (const char*)memchr(s, '*', (size_t)len);
    if (!at)
        return 0;
    const int star = (int)(at - s);
    // Both digits must lie in the text: with the "*" at index 3 of five characters only one fits,
    // so the state is 1.
    if (star + 2 >= len)
        return 1;
    const int high = HexDigit(s[star + 1]), low = HexDigit(s[star + 2]);
    if (high < 0 || low < 0)
        return 1;
    // What may follow the digits: the line end, and blanks some receivers put before it.
    for (int i = star + 3; i < len; ++i)
        if (s[i] != '\r' && s[i] != '\n' && s[i] != ' ' && s[i] != '\t')
            return 1;
    return high * 16 + low == CalcChecksum() ? 2 : 1;
}

int CNmeaSentence::CountDataFields() const
{
    Index();
    return m_nDataFields;
}

// ---------------------------------------------------------------- writers
void CNmeaSentence::AppendChecksum()
{
    // The sum covers the text as it stands; a "*" already in it ends the sum there.
    CString tail;
    // Zero-padded upper-case hex, so 0x0A is "0A"; 13 and 10 are CR and LF.
    tail.Format("*%02X%c%c", CalcChecksum(), 13, 10);
    Append(tail);
}

void CNmeaSentence::AddText(const CString& text)
{
    Append("," + text);
}

void CNmeaSentence::AddInt(int value)
{
    CString field;
    field.Format(",%d", value);
    Append(field);
}

void CNmeaSentence::AddReal(double value)
{
    CString field;
    // Three decimals: 1.5 is written ",1.500".
    field.Format(",%.3f", value);
    Append(field);
}

void CNmeaSentence::AddFlag(int value)
{
    // Values other than 1 or 2 still append a comma, as an empty field; the letter writers below
    // do the same.
    AddText(value == 1 ? "A" : value == 2 ? "V" : "");
}

void CNmeaSentence::AddNorthSouth(int value)
{
    AddText(value == 1 ? "N" : value == 2 ? "S" : "");
}

void CNmeaSentence::AddEastWest(int value)
{
    AddText(value == 1 ? "E" : value == 2 ? "W" : "");
}

void CNmeaSentence::AddCommMode(int mode)
{
    // The range test keeps the code one nonzero byte, so strchr cannot match the list's
    // terminating null.
    AddText(mode > 0 && mode < 256 && strchr(kCommModes, mode) ? CString((char)mode) : CString());
}

void CNmeaSentence::AddTransducerKind(int kind)
{
    AddText(kind > 0 && kind < 256 && strchr(kTransducers, kind) ? CString((char)kind) : CString());
}

void CNmeaSentence::AddTimeOfDay(const CTime& time)
{
    AddText(time.Format("%H%M%S"));
}

void CNmeaSentence::AddPosition(const CNmeaPosition& position)
{
    position.WriteTo(*this);
}

// ---------------------------------------------------------------- coordinates
namespace {
// floor(v) as a 32-bit integer; values beyond the range (and NaN) are clamped.
int WholePart(double v)
{
    if (std::isnan(v))
        return 0;
    const double f = std::floor(v);
    return f >= 2147483647.0 ? INT_MAX : f <= -2147483648.0 ? INT_MIN : (int)f;
}
}

void CNmeaCoordinate::Clear()
{
    m_dValue = 0.0;
    m_nHemisphere = 0;
    m_eValueForm = kPlainValue;
    m_strText.Empty();
}

int CNmeaCoordinate::IsKnown() const
{
    return m_nHemisphere == 1 || m_nHemisphere == 2;
}

void CNmeaCoordinate::CopyFrom(const CNmeaCoordinate& other)
{
    m_dValue = other.m_dValue;
    m_nHemisphere = other.m_nHemisphere;
    m_eValueForm = other.m_eValueForm;
    m_strText = other.m_strText;
}

namespace {
// The whole part (floor, clamped to 32 bits) and the fraction (as modf gives
// it) of a coordinate value. A value as receivers write it is split by one
// conversion: for 0 <= v < 2^31 truncation is the floor, and v minus it is
// exact, as modf's fraction is; the library takes every other value.
void SplitValue(double v, int& whole, double& fraction)
{
    if (v >= 0 && v < 2147483647.0) {
        whole = (int)v;
        fraction = v - whole;
        return;
    }
    whole = WholePart(v);
    double ignored;
    fraction = std::isfinite(v) ? std::modf(v, &ignored) : 0.0;
}
}

double CNmeaCoordinate::DecimalDegrees() const
{
    int i;
    double f;
    SplitValue(m_dValue, i, f);
    // The last two digits of the whole part are minutes, the rest degrees: 4916.45 gives i = 4916,
    // f = 0.45, m = 16, d = 49, and 49 + 16.45/60 is about 49.27417.
    const int m = i % 100;
    const int d = (int)(((long long)i - m) / 100);
    return d + m * 0.016666666666666666 + f * 0.016666666666666666;
}

int CNmeaCoordinate::WholeDegrees() const
{
    return WholePart(DecimalDegrees());
}

double CNmeaCoordinate::Minutes() const
{
    int i;
    double f;
    SplitValue(m_dValue, i, f);
    return i % 100 + f;
}

bool CNmeaCoordinate::IsPlausible(int maxDegrees) const
{
    // maxDegrees * 100 + 60 is a quick bound before the value is split: 9060 for 90.
    if (m_eValueForm != kPlainValue || !std::isfinite(m_dValue) || m_dValue < 0 || m_dValue > maxDegrees * 100.0 + 60)
        return false;
    // With 90, 9000.5 passes the quick bound but is 90.0083 degrees and fails; 4960 fails on its
    // 60 minutes.
    return Minutes() < 60.0 && DecimalDegrees() <= maxDegrees;
}

bool IsNmeaPlainNumber(const CString& text)
{
    int digits = 0, points = 0;
    // A second point fails, so "12.3.4" is no number; "." and an empty text fail for want of a
    // digit.
    for (int i = 0; i < text.GetLength(); ++i) {
        if (isdigit((unsigned char)text[i]))
            ++digits;
        else if (text[i] == '.' && ++points == 1)
            continue;
        else
            return false;
    }
    return digits > 0;
}

bool IsNmeaTimeOfDay(const CString& text)
{
    if (text.GetLength() < 6)
        return false;
    for (int i = 0; i < 6; ++i)
        if (!isdigit((unsigned char)text[i]))
            return false;
    if (text.GetLength() > 6) {
        if (text[6] != '.')
            return false;
        for (int i = 7; i < text.GetLength(); ++i)
            if (!isdigit((unsigned char)text[i]))
                return false;
    }
    // Six digits, checked above.
    auto two = [&](int at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int h = two(0), m = two(2), s = two(4);
    return h < 24 && m < 60 && (s < 60 || (s == 60 && h == 23 && m == 59));
}

CNmeaCoordinate::ValueForm CNmeaCoordinate::FormOf(const CString& text)
{
    return text.IsEmpty() ? kEmptyValue : IsNmeaPlainNumber(text) ? kPlainValue : kMalformedValue;
}

void CNmeaCoordinate::SetValue(double value, const CString& letter, char positive, char negative)
{
    SetValue(value, letter.IsEmpty() ? 0 : letter[0], positive, negative);
}

void CNmeaCoordinate::SetValue(double value, char letter, char positive, char negative)
{
    m_dValue = value;
    // A value set in code is judged on the number alone, and the old text is cleared so it no
    // longer goes with the value.
    m_eValueForm = std::isfinite(value) && value >= 0 ? kPlainValue : kMalformedValue;
    m_strText.Empty();
    m_nHemisphere = letter == positive ? 1 : letter == negative ? 2 : 0;
}

void CNmeaCoordinate::ReadFields(int valueField, int hemisphereField, const CNmeaSentence& sentence, char positive,
                                 char negative)
{
    const std::string_view letter = sentence.DataFieldView(hemisphereField);
    SetValue(sentence.ReadReal(valueField), letter.empty() ? 0 : letter[0], positive, negative);
    // Order matters: SetValue emptied m_strText and judged the form by the number; the field's own
    // text now sets the text and, through FormOf, the form, so an empty field is kEmptyValue
    // whatever ReadReal returned.
    sentence.ReadText(valueField, m_strText);
    m_eValueForm = FormOf(m_strText);
}

void CNmeaCoordinate::WriteValue(CNmeaSentence& sentence, int width, const char* positive,
                                 const char* negative) const
{
    CString value;
    // The width counts the point and both decimals: width 7 writes 916.4 as "0916.40", width 8
    // writes 9.5 as "00009.50".
    value.Format("%0*.2f", width, m_dValue);
    sentence.AddText(value);
    sentence.AddText(m_nHemisphere == 1 ? positive : m_nHemisphere == 2 ? negative : "");
}

void CNmeaLatitude::Set(double value, const CString& letter) { SetValue(value, letter, 'N', 'S'); }

void CNmeaLatitude::Read(int valueField, int hemisphereField, const CNmeaSentence& sentence)
{
    ReadFields(valueField, hemisphereField, sentence, 'N', 'S');
}

void CNmeaLatitude::WriteTo(CNmeaSentence& sentence) const { WriteValue(sentence, 7, "N", "S"); }

void CNmeaLongitude::Set(double value, const CString& letter) { SetValue(value, letter, 'E', 'W'); }

void CNmeaLongitude::Read(int valueField, int hemisphereField, const CNmeaSentence& sentence)
{
    ReadFields(valueField, hemisphereField, sentence, 'E', 'W');
}

void CNmeaLongitude::WriteTo(CNmeaSentence& sentence) const { WriteValue(sentence, 8, "E", "W"); }

void CNmeaPosition::Clear()
{
    m_Latitude.Clear();
    m_Longitude.Clear();
}

int CNmeaPosition::Read(int latField, int nsField, int lonField, int ewField, const CNmeaSentence& sentence)
{
    m_Latitude.Read(latField, nsField, sentence);
    m_Longitude.Read(lonField, ewField, sentence);
    // Depends on the hemispheres only; empty or malformed values still give 1 when both letters
    // are read.
    return m_Latitude.IsKnown() && m_Longitude.IsKnown() ? 1 : 0;
}

CString CNmeaPosition::Describe() const
{
    CString text;
    // WholeDegrees floors DecimalDegrees, so 4916.45 prints as "49 16.45000".
    text.Format("Latitude %d %8.5lf", m_Latitude.WholeDegrees(), m_Latitude.Minutes());
    // Only 1 is tested, so an unset hemisphere prints as South, and below as West.
    text += m_Latitude.m_nHemisphere == 1 ? " North, Longitude " : " South, Longitude ";
    text.AppendFormat("%d %8.5lf", m_Longitude.WholeDegrees(), m_Longitude.Minutes());
    text += m_Longitude.m_nHemisphere == 1 ? " East" : " West";
    return text;
}

void CNmeaPosition::WriteTo(CNmeaSentence& sentence) const
{
    m_Latitude.WriteTo(sentence);
    m_Longitude.WriteTo(sentence);
}

void CNmeaPosition::CopyFrom(const CNmeaPosition& other)
{
    m_Latitude.CopyFrom(other.m_Latitude);
    m_Longitude.CopyFrom(other.m_Longitude);
}
