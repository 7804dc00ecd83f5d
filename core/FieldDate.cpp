/*
 * Parses dates written YYYY-MM-DD or YYYYMMDD into a FieldDate after checking the calendar, and
 * formats one back in either form.
 */
#include "core/FieldDate.h"

#include <cstdio>

namespace {
bool Digits(std::string_view text, size_t at, size_t count, int& value)
{
    value = 0;
    // The callers check the text length first, so every index read lies within the text.
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

int DaysIn(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}
}

bool ReadFieldDate(std::string_view text, FieldDate& date)
{
    FieldDate d;
    bool read = false;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        read = Digits(text, 0, 4, d.year) && Digits(text, 5, 2, d.month) && Digits(text, 8, 2, d.day);
    else if (text.size() == 8)
        read = Digits(text, 0, 4, d.year) && Digits(text, 4, 2, d.month) && Digits(text, 6, 2, d.day);
    // A day the month lacks fails: 2023-02-29 exceeds 28 and is rejected.
    if (!read || d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(d.year, d.month))
        return false;
    date = d;
    return true;
}

CString IsoDateText(const FieldDate& date)
{
    char text[16];
    // Each value is reduced modulo its field width, so the text fits the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year % 10000, date.month % 100, date.day % 100);
    return text;
}

CString DbfDateText(const FieldDate& date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", date.year % 10000, date.month % 100, date.day % 100);
    return text;
}
