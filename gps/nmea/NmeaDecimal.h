// The numbers of NMEA fields, read where they stand in the sentence's text,
// without a copy of the field.
//
// Each gives exactly what the C library gives for the field on its own
// (strtod, and NmeaAtoi's strtoll), whatever the text: a plain number of the
// form receivers write ("4807.038", "-12", ".5", "") is read here, and
// anything else (blanks, exponents, "nan", hexadecimal, very many digits) is
// handed to the library itself, so no value depends on which way it was read.
#pragma once

// strtod's value of the text [begin, end) as if it ended at `end`; 0 for an empty text.
double NmeaDecimalValue(const char* begin, const char* end);
// NmeaAtoi's value of the text [begin, end) as if it ended at `end`; 0 for an empty text.
int NmeaIntegerValue(const char* begin, const char* end);
