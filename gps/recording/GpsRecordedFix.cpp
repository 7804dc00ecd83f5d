// The texts of a recorded fix.
#include "gps/recording/GpsRecordedFix.h"

#include "gps/nmea/NmeaFix.h"
#include "gps/nmea/NmeaSentence.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <string>

namespace {
// Wide enough for the minutes' digits scaled by the degrees' decimals.
__extension__ typedef unsigned __int128 Wide;

constexpr int kMaxMinuteDecimals = 15;

// Under 128 bits no product below overflows: num is less than 1e17, and it is multiplied by at
// most 1e20 times 2.
Wide PowerOfTen(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The string is zero-padded on the left to `width`; a value of 0 gives "0".
std::string Digits(Wide v, int width)
{
    std::string s;
    do {
        s.insert(s.begin(), char('0' + int(v % 10)));
        v /= 10;
    } while (v);
    if ((int)s.size() < width)
        s.insert(0, (size_t)width - s.size(), '0');
    return s;
}

// A value without text (set in code): the decimals of a recurring one.
CString DegreesOfDouble(double degrees)
{
    CString text;
    text.Format("%.12f", degrees);
    return text;
}
}

CString GpsDegreesText(const CString& nmeaValue, bool negative)
{
    if (!IsNmeaPlainNumber(nmeaValue))
        return CString();
    const std::string value = nmeaValue.GetString();
    const size_t dot = value.find('.');
    const std::string whole = value.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : value.substr(dot + 1);
    // Leading zeros aside, more than 9 digits before the point is no position.
    const size_t first = std::min(whole.find_first_not_of('0'), whole.size());
    // Capping the whole part at 9 significant digits keeps std::stoull and the Wide products in
    // range.
    if (whole.size() - first > 9)
        return CString();
    if ((int)fraction.size() > kMaxMinuteDecimals)
        fraction.resize(kMaxMinuteDecimals);
    const unsigned long long w = whole.empty() ? 0 : std::stoull(whole);
    // The last two whole digits are minutes: "4807" gives 48 degrees and 7 minutes.
    const unsigned long long degrees = w / 100, minutes = w % 100;
    const int k = (int)fraction.size();
    // The fraction of a degree is num / den exactly.
    const Wide num = (Wide)minutes * PowerOfTen(k) + (fraction.empty() ? 0 : (Wide)std::stoull(fraction));
    const Wide den = 60 * PowerOfTen(k);
    // This tests whether the fraction terminates within k+2 decimals. For 7038/60000 it does, so 6
    // decimals give "48.117300". For "4820.000" it does not (a third), so 12 decimals give
    // "48.333333333333".
    const bool ends = (num * PowerOfTen(k + 2)) % den == 0;
    const int decimals = ends ? std::max(6, k + 2) : std::max(12, k + 5);
    const Wide scale = PowerOfTen(decimals);
    // Computing (2·num·scale + den) / (2·den) rounds the last decimal half up in integers.
    const Wide scaled = (num * scale * 2 + den) / (den * 2);   // rounded half up
    // When rounding reaches `scale`, the carry moves into the whole degrees.
    const Wide whole_degrees = degrees + scaled / scale;
    const Wide rest = scaled % scale;
    std::string text = Digits(whole_degrees, 1) + "." + Digits(rest, decimals);
    // The sign is left off a value of zero, so no "-0.000000" is written.
    if (negative && (whole_degrees || rest))
        text.insert(text.begin(), '-');
    return text.c_str();
}

CString GpsClockText(const CString& timeField)
{
    if (!IsNmeaTimeOfDay(timeField))
        return CString();
    // Mid(4) keeps the seconds together with any fraction as written.
    return timeField.Mid(0, 2) + ":" + timeField.Mid(2, 2) + ":" + timeField.Mid(4);
}

CString GpsDateOf(int day, int month, int year)
{
    // February is allowed 29 days here, and the leap test below rejects the 29th in common years.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return CString();
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap)
        return CString();
    CString text;
    text.Format("%04d-%02d-%02d", year, month, day);
    return text;
}

CString GpsDateOfRmc(const CString& ddmmyy)
{
    if (ddmmyy.GetLength() != 6)
        return CString();
    for (int i = 0; i < 6; ++i)
        if (ddmmyy[i] < '0' || ddmmyy[i] > '9')
            return CString();
    const int year = atoi(ddmmyy.Mid(4, 2));
    // Two-digit years 80 to 99 map to the 1900s, and the rest map to the 2000s.
    return GpsDateOf(atoi(ddmmyy.Mid(0, 2)), atoi(ddmmyy.Mid(2, 2)), year < 80 ? 2000 + year : 1900 + year);
}

CGpsRecordedFix CGpsRecordedFix::Of(const CNmeaFix& fix, const CString& satellites)
{
    CGpsRecordedFix r;
    r.TakePositionOf(fix);
    r.satellites = satellites;
    return r;
}

void CGpsRecordedFix::TakePositionOf(const CNmeaFix& fix)
{
    latitude = fix.latitude;
    longitude = fix.longitude;
    latitudeText = fix.latitudeText;
    longitudeText = fix.longitudeText;
    timeText = fix.timeText;
}

CString CGpsRecordedFix::LatitudeAttribute() const
{
    // std::signbit also treats -0.0 as south. Empty or unconvertible text falls back to the
    // double, written to 12 decimals.
    const CString text = GpsDegreesText(latitudeText, std::signbit(latitude));
    return text.IsEmpty() ? DegreesOfDouble(latitude) : text;
}

CString CGpsRecordedFix::LongitudeAttribute() const
{
    const CString text = GpsDegreesText(longitudeText, std::signbit(longitude));
    return text.IsEmpty() ? DegreesOfDouble(longitude) : text;
}

CString CGpsRecordedFix::TimeAttribute() const
{
    return GpsClockText(timeText);
}

CString CGpsRecordedFix::GroundAltitude() const
{
    // Without an antenna height the altitude is returned as is, empty included. An empty altitude
    // with a height gives empty, because GpsDecimalDifference rejects it.
    if (antennaHeight.IsEmpty())
        return altitude;
    return GpsDecimalDifference(altitude, antennaHeight);
}

CString GpsFixTypeWords(const CString& quality)
{
    static const char* const kWords[] = {"GPS",       "DGPS",      "PPS",    "RTK fixed",
                                         "RTK float", "estimated", "manual", "simulation"};
    // Only '1' to '8' index the table, with '1' at position 0.
    if (quality.GetLength() != 1 || quality[0] < '1' || quality[0] > '8')
        return CString();
    return kWords[quality[0] - '1'];
}

namespace {
// The decimals of a plain decimal number as written (an optional sign,
// digits, at most one point); -1 for any other text.
int DecimalsOf(const std::string& text)
{
    // Examples: "14.2" gives 1, "5." gives 0, "1.2.3" gives -1 at the second point, and "-" gives
    // -1 because it has no digits.
    size_t i = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    int digits = 0, decimals = -1;
    for (; i < text.size(); ++i) {
        if (text[i] == '.' && decimals < 0)
            decimals = 0;
        else if (text[i] >= '0' && text[i] <= '9')
            ++digits, decimals += decimals >= 0;
        else
            return -1;
    }
    // Numbers of more than 15 digits are rejected to keep the scaled values exact in long double
    // and long long.
    return digits > 0 && digits <= 15 ? std::max(decimals, 0) : -1;
}
}

CString GpsDecimalDifference(const CString& minuend, const CString& subtrahend)
{
    const std::string a = minuend.GetString(), b = subtrahend.GetString();
    const int da = DecimalsOf(a), db = DecimalsOf(b);
    if (da < 0 || db < 0)
        return CString();
    const int decimals = std::max(da, db);
    if (decimals > 9)
        return CString();
    // Whole units of the finer decimal: exact for the digits a receiver and a user write.
    const long double scale = std::pow(10.0L, decimals);
    // For example, "14.2" less "1.85" scales by 100 to 1420 - 185 = 1235.
    const long long difference = std::llround(std::strtold(a.c_str(), nullptr) * scale) -
                                 std::llround(std::strtold(b.c_str(), nullptr) * scale);
    // The magnitude is taken by unsigned negation, so even LLONG_MIN converts without overflow.
    const unsigned long long magnitude = difference < 0 ? 0ULL - (unsigned long long)difference : difference;
    std::string digits = std::to_string(magnitude);
    if (decimals > 0) {
        // Short digits are zero-padded so there is one digit before the point: 5 at 2 decimals
        // becomes "005" and then "0.05".
        if ((int)digits.size() <= decimals)
            digits.insert(0, (size_t)(decimals + 1 - (int)digits.size()), '0');
        digits.insert(digits.size() - (size_t)decimals, ".");
    }
    if (difference < 0)
        digits.insert(0, "-");
    return digits.c_str();
}
