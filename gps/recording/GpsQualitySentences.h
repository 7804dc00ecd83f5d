// What a receiver says of a fix's quality beside its position: the dilutions
// of precision of its GSA sentences and the error estimates of its GST. GSA
// carries no time; GST does. Values are kept as written: a field that is empty
// or no number is none, not 0.
//
// GST is not one of the sentences the parser's catalogue knows; it is read
// here from its fields, with its checksum checked as the parser checks one.
#pragma once

#include "platform/base/CString.h"

#include <string_view>

class CNmeaSentence;

// A non-negative number as written (digits with at most one point); else empty.
CString GpsPlainNumber(std::string_view field);
// A number as written that may carry a sign (a height); else empty.
CString GpsSignedNumber(std::string_view field);

struct GpsGsaQuality {
    CString pdop, hdop, vdop;
};
// The dilutions of a GSA (fields 15 to 17); false, nothing taken, when its fix
// mode says there is no fix ("1"): its dilutions then say nothing.
bool ReadGpsGsa(const CNmeaSentence& gsa, GpsGsaQuality& out);

struct GpsGstQuality {
    CString clock;   // the time of day as GpsClockKey gives it
    CString latitudeError, longitudeError, altitudeError;   // metres, one sigma
};
// Whether the sentence is a GST of any talker with a time of day and a right
// checksum (or none); its time and errors (fields 6 to 8) to `out`.
bool ReadGpsGst(const CNmeaSentence& sentence, GpsGstQuality& out);
