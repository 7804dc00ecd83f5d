// Dates of DATE fields: ISO 8601 calendar dates (YYYY-MM-DD) from 0001-01-01
// to 9999-12-31, the form the field holds, shows and sorts by as text.
#pragma once

#include "platform/base/CString.h"

#include <string_view>

struct FieldDate {
    int year = 0, month = 0, day = 0;
};

// A real calendar date written YYYY-MM-DD or, as a .dbf holds it, YYYYMMDD;
// false for anything else (blanks, a time, a day the month lacks).
bool ReadFieldDate(std::string_view text, FieldDate& date);
// The date as YYYY-MM-DD.
CString IsoDateText(const FieldDate& date);
// The date as a .dbf holds it: YYYYMMDD.
CString DbfDateText(const FieldDate& date);
