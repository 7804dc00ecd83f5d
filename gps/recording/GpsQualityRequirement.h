// The quality a user requires of the fixes a recording places (Preferences >
// GPS), and how a fix measures against it: its fix quality as the receiver
// coded it, and its horizontal error, from the receiver's own estimate (GST)
// or, where it sends none, from its HDOP times the user's factor. Off by
// default; while it is off nothing is held back.
#pragma once

#include "platform/base/CString.h"

struct CGpsRecordedFix;
struct GpsPreferences;

// The worst fix quality accepted, from the least demanding up.
enum GpsRequiredFix {
    kGpsAnyFix = 0,
    kGpsAutonomousOrBetter = 1,
    kGpsDifferentialOrBetter = 2,
    kGpsRtkFloatOrBetter = 3,
    kGpsRtkFixedOnly = 4,
};

struct GpsQualityRequirement {
    bool on = false;
    int worstFix = kGpsAnyFix;          // GpsRequiredFix
    double maxHorizontalError = 0;      // metres; 0 or less: no limit
    double hdopFactor = 5;              // metres of horizontal error per unit of HDOP
};

// What the status line shows by colour: within the requirement, within twice
// it (an error up to twice the limit, a fix one class below), or beyond.
enum class GpsQualityClass { kWithin, kWithinTwice, kBeyond };

struct GpsQualityVerdict {
    GpsQualityClass grade = GpsQualityClass::kWithin;
    bool fixTooLow = false;             // the fix quality is below the worst accepted
    bool errorTooLarge = false;         // the horizontal error is above the limit, or unknown
    bool haveError = false;
    double horizontalError = 0;         // metres, when haveError
    bool errorFromGst = false;          // the receiver's estimate, not HDOP times the factor
    CString reason;                     // why beyond: "horizontal error 0.12 m above 0.05 m"
};

// The requirement the preferences set.
GpsQualityRequirement GpsRequirementOf(const GpsPreferences& preferences);

// The class of a GGA fix quality on the scale of GpsRequiredFix: 4 RTK fixed,
// 3 RTK float, 2 differential, 1 GPS or PPS, 0 estimated, manual or
// simulated, -1 none given.
int GpsFixClass(const CString& quality);
// The words of a required fix for messages: "RTK fixed", "DGPS or better".
CString GpsRequiredFixWords(int worstFix);

// The horizontal error of a fix in metres: the root of the sum of the squared
// latitude and longitude errors of its GST, else its HDOP times `hdopFactor`;
// false when it has neither.
bool GpsHorizontalError(const CGpsRecordedFix& fix, double hdopFactor, double& metres, bool& fromGst);

// How the fix measures against the requirement; kWithin whenever it is off.
GpsQualityVerdict JudgeGpsQuality(const CGpsRecordedFix& fix, const GpsQualityRequirement& requirement);

// "0.012 m" with as many decimals as a survey needs: millimetres below 10 m.
CString GpsMetresText(double metres);
