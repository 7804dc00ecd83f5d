// Times as GPX files and the layers of GPX imports write them.
#include "convert/GpxFiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February (m <= 2) belong to the year before
    // and a leap day falls at the year's end. Traced for 1970-01-01: y = 1969, era = 4, yoe = 369,
    // doy = 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // This is a floor division, so negative years still land in the right 400-year era.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    // The day of the March-based year: 1 March is 0 and the last day of February is 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d)
{
    // This inverts DaysFromCivil: the shift makes day 0 fall on 0000-03-01, the start of an era.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    // This removes the leap days inside the era so that the division by 365 gives the year of the
    // era, 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = (int)(doy - (153 * mp + 2) / 5 + 1);
    // Month index 0 is March, so 0 to 9 map to months 3 to 12 and 10 to 11 map to 1 to 2; those
    // two months then add one to the year.
    m = (int)(mp < 10 ? mp + 3 : mp - 9);
    y = (int)((long long)yoe + era * 400 + (m <= 2));
}

// This reads exactly `count` digits and moves `p` past them. It stops at the first non-digit,
// which includes the terminating '\0', so it never reads past the end of the text.
bool Digits(const char*& p, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
    }
    return true;
}

} // namespace

// A tzFlag above 1 means the zone is known: 100 is UTC and each step is 15 minutes east. For
// example, 104 subtracts 60 minutes and the time is written with "Z". A lower flag writes the
// local time with no zone.
CString FormatGpxTime(int year, int month, int day, int hour, int minute, float second, int tzFlag)
{
    // Whole milliseconds, as GDAL keeps them; the sum is carried into the
    // minutes so that 59.9996 s reads as the next minute, not as "60.000".
    long long ms = std::llround((double)second * 1000.0);
    long long minutes = DaysFromCivil(year, (unsigned)month, (unsigned)day) * 1440 + hour * 60 + minute;
    if (tzFlag > 1)
        minutes -= (tzFlag - 100) * 15;   // the zone's offset, to UTC
    // The whole minutes of the seconds are added here: 59.9996 s rounds to 60000 ms, which adds
    // one minute and leaves 0 ms.
    minutes += ms / 60000;
    ms %= 60000;
    // This is a floor division, so times before 1970 (negative minutes) still get a time of day
    // from 0 to 1439.
    const long long dayNumber = (minutes >= 0 ? minutes : minutes - 1439) / 1440;
    const int inDay = (int)(minutes - dayNumber * 1440);
    int y = 0, m = 0, d = 0;
    CivilFromDays(dayNumber, y, m, d);
    CString text;
    text.Format("%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, inDay / 60, inDay % 60, (int)(ms / 1000));
    // Milliseconds are shown only when they are not zero, and always with three digits: 12.5 s is
    // written as "12.500".
    if (ms % 1000 != 0)
        text.AppendFormat(".%03d", (int)(ms % 1000));
    if (tzFlag > 1)
        text += "Z";
    return text;
}

// This accepts "YYYY-MM-DDThh:mm:ss", an optional fraction, and an optional "Z" or
// "+hh:mm"/"-hh:mm". On false, `time` is left as it was.
bool ParseGpxTime(const CString& text, GpxTime& time)
{
    const char* p = text.GetString();
    GpxTime t;
    int second = 0;
    // Each `*p++` runs only when the test before it succeeded, so `p` never passes the '\0' at
    // which Digits stops.
    if (!Digits(p, 4, t.year) || *p++ != '-' || !Digits(p, 2, t.month) || *p++ != '-' || !Digits(p, 2, t.day)
        || *p++ != 'T' || !Digits(p, 2, t.hour) || *p++ != ':' || !Digits(p, 2, t.minute) || *p++ != ':'
        || !Digits(p, 2, second))
        return false;
    double fraction = 0;
    if (*p == '.') {
        ++p;
        double scale = 0.1;
        // A '.' must be followed by at least one digit.
        if (*p < '0' || *p > '9')
            return false;
        for (; *p >= '0' && *p <= '9'; ++p, scale /= 10)
            fraction += (*p - '0') * scale;
    }
    t.second = (float)(second + fraction);
    // Without a suffix, tzFlag stays as GpxTime starts it.
    if (*p == 'Z') {
        t.tzFlag = 100;
        ++p;
    } else if (*p == '+' || *p == '-') {
        const int sign = *p++ == '-' ? -1 : 1;
        int hours = 0, minutes = 0;
        if (!Digits(p, 2, hours) || *p++ != ':' || !Digits(p, 2, minutes) || minutes % 15 != 0)
            return false;
        // "+05:30" gives 100 + 22 = 122, and "-03:00" gives 88. Offsets that are not whole quarter
        // hours were refused just above.
        t.tzFlag = 100 + sign * (hours * 4 + minutes / 15);
    }
    // Seconds up to 60 pass, which allows a leap second. The day is not checked against its month:
    // 2023-02-31 passes, and FormatGpxTime carries it over to 2023-03-03.
    if (*p != '\0' || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59
        || second > 60)
        return false;
    time = t;
    return true;
}
