// A fix as it is recorded: the position and time the receiver (or the data
// logger) wrote, kept digit for digit, so that a node's attributes and the
// journal say what the receiver said and not a rounding of it.
#pragma once

#include "platform/base/CString.h"

struct CNmeaFix;

struct CGpsRecordedFix {
    double latitude = 0, longitude = 0;    // signed decimal degrees, south and west negative
    CString latitudeText, longitudeText;   // ddmm.mmmm and dddmm.mmmm as written, without sign;
                                           // empty when the fix was not read from text
    CString timeText;                      // hhmmss with the receiver's fraction; empty for none
    CString satellites;                    // satellites in use as "%i"; empty when unknown
    CString date;                          // the UTC date as "YYYY-MM-DD"; empty when the receiver gave none
    CString altitude;                      // metres above mean sea level, as written; empty for none
    CString geoidSeparation;               // metres of the geoid above the ellipsoid, as written; empty for none
    long long sequence = 0;                // the fix's number in its layer's recordings; 0 for none

    // What the receiver said of the fix's quality, each as written and empty
    // where it said nothing (never 0 for nothing): the GGA's fix quality
    // ("1" to "8"), HDOP, age of the differential corrections in seconds and
    // reference station; the PDOP and VDOP of a GSA of the same epoch; the
    // error estimates in metres (one sigma) of a GST of the same epoch.
    CString quality;
    CString hdop, pdop, vdop;
    CString latitudeError, longitudeError, altitudeError;
    CString dgpsAge, dgpsStation;
    // Metres of the antenna above the ground that the user gave when the fix
    // was recorded; empty when none was given (a data logger's record).
    CString antennaHeight;
    // A node averaged over several fixes (GpsAveraging.h): how many, and
    // their standard deviations in metres east, north and up (empty for none).
    int averagedFixes = 0;
    CString sdEast, sdNorth, sdUp;

    static CGpsRecordedFix Of(const CNmeaFix& fix, const CString& satellites);
    // The position, its texts and the time are `fix`'s; the rest stays.
    void TakePositionOf(const CNmeaFix& fix);

    // The node's "Latitude" and "Longitude": signed decimal degrees converted
    // from the written minutes without loss (GpsDegreesText).
    CString LatitudeAttribute() const;
    CString LongitudeAttribute() const;
    // The node's "Time": "hh:mm:ss" and the fraction of the second as written.
    CString TimeAttribute() const;
    // The altitude of the ground below the antenna: the altitude less the
    // antenna's height, to the decimals of the finer of the two; the altitude
    // itself without a height, empty without an altitude.
    CString GroundAltitude() const;
};

// The words of a GGA fix quality: "GPS", "DGPS", "PPS", "RTK fixed", "RTK
// float", "estimated", "manual", "simulation"; empty for anything else.
CString GpsFixTypeWords(const CString& quality);

// `minuend` less `subtrahend`, two decimal numbers as written, to the
// decimals of the finer of them ("14.2" less "1.85" is "12.35"); empty when
// either is no number.
CString GpsDecimalDifference(const CString& minuend, const CString& subtrahend);

// Decimal degrees of an NMEA "dddmm.mmmm" as written, negative when `negative`.
// The conversion runs on the written digits, not on a binary double: a value
// that ends within two decimals more than the minutes have is written exactly
// (at least 6 decimals), one that recurs (a third of a minute) to 12 decimals
// (0.1 micrometre) or five more than the minutes have, whichever is finer, so
// that times 60 it gives back the written minutes. Empty when the text is no
// plain number. Minutes' decimals beyond 15 (below 2 nanometres) do not count.
CString GpsDegreesText(const CString& nmeaValue, bool negative);

// "hh:mm:ss" and the fraction of a time field as written ("003956.25" gives
// "00:39:56.25"); empty when the field is no time of day.
CString GpsClockText(const CString& timeField);

// "YYYY-MM-DD" of an RMC's date field ddmmyy (a two-digit year from 1980 on:
// GPS began then), or of a ZDA's day, month and four-digit year; empty when
// they are no date of the calendar.
CString GpsDateOfRmc(const CString& ddmmyy);
CString GpsDateOf(int day, int month, int year);

// Whether a fix at (latitude, longitude) is a new position after the last
// recorded one: it differs in either coordinate. A walk along a meridian or a
// parallel moves in one coordinate only and is recorded all the same.
inline bool IsNewGpsPosition(double latitude, double longitude, double lastLatitude, double lastLongitude)
{
    return latitude != lastLatitude || longitude != lastLongitude;
}
