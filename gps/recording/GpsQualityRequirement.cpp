// Measuring a fix against the required quality.
#include "gps/recording/GpsQualityRequirement.h"

#include "gps/recording/GpsRecordedFix.h"

#include "core/GpsPreferences.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

GpsQualityRequirement GpsRequirementOf(const GpsPreferences& preferences)
{
    GpsQualityRequirement r;
    r.on = preferences.requireQuality != FALSE;
    // A preference outside 0 to 4 is pinned to the nearest end, so 7 becomes kGpsRtkFixedOnly and
    // -2 becomes kGpsAnyFix.
    r.worstFix = std::clamp(preferences.worstFix, (int)kGpsAnyFix, (int)kGpsRtkFixedOnly);
    // A non-finite limit becomes 0, and JudgeGpsQuality applies no limit at 0 or less.
    r.maxHorizontalError = std::isfinite(preferences.maxHorizontalError) ? preferences.maxHorizontalError : 0;
    // A non-finite factor becomes 0, which stops GpsHorizontalError from falling back to HDOP.
    r.hdopFactor = std::isfinite(preferences.hdopFactor) ? preferences.hdopFactor : 0;
    return r;
}

int GpsFixClass(const CString& quality)
{
    // An empty or multi-character code gives -1, which is below every class, so it fails any
    // requirement above kGpsAnyFix.
    if (quality.GetLength() != 1)
        return -1;
    switch (quality[0]) {
    case '4':
        return kGpsRtkFixedOnly;
    case '5':
        return kGpsRtkFloatOrBetter;
    case '2':
        return kGpsDifferentialOrBetter;
    case '1':
    case '3':
        return kGpsAutonomousOrBetter;
    // Codes '6' to '8' rank with kGpsAnyFix, so they pass only when any fix is accepted.
    case '6':
    case '7':
    case '8':
        return kGpsAnyFix;
    default:
        return -1;
    }
}

CString GpsRequiredFixWords(int worstFix)
{
    switch (worstFix) {
    case kGpsAutonomousOrBetter:
        return "GPS or better";
    case kGpsDifferentialOrBetter:
        return "DGPS or better";
    case kGpsRtkFloatOrBetter:
        return "RTK float or better";
    case kGpsRtkFixedOnly:
        return "RTK fixed";
    default:
        return "any fix";
    }
}

// Either way, `metres` is written before the finiteness test, so a false result from a non-finite
// value still leaves that value behind.
bool GpsHorizontalError(const CGpsRecordedFix& fix, double hdopFactor, double& metres, bool& fromGst)
{
    // GST takes precedence over HDOP only when both its errors are present; for example, errors
    // 0.03 and 0.04 give 0.05 m.
    if (!fix.latitudeError.IsEmpty() && !fix.longitudeError.IsEmpty()) {
        const double lat = std::atof(fix.latitudeError), lon = std::atof(fix.longitudeError);
        metres = std::sqrt(lat * lat + lon * lon);
        fromGst = true;
        return std::isfinite(metres);
    }
    fromGst = false;
    // The test `!(hdopFactor > 0)` also rejects a NaN factor.
    if (fix.hdop.IsEmpty() || !(hdopFactor > 0))
        return false;
    // For example, HDOP "0.9" with factor 5 gives 4.5 m.
    metres = std::atof(fix.hdop) * hdopFactor;
    return std::isfinite(metres);
}

CString GpsMetresText(double metres)
{
    CString text;
    // For example, 4.5 gives "4.500 m" and 12.34 gives "12.3 m".
    text.Format(metres < 10 ? "%.3f m" : "%.1f m", metres);
    return text;
}

GpsQualityVerdict JudgeGpsQuality(const CGpsRecordedFix& fix, const GpsQualityRequirement& requirement)
{
    GpsQualityVerdict v;
    // The error is measured before the on test, so a verdict for a requirement that is off still
    // carries the error for display.
    v.haveError = GpsHorizontalError(fix, requirement.hdopFactor, v.horizontalError, v.errorFromGst);
    if (!requirement.on)
        return v;
    int grade = 0;   // 0 within, 1 within twice, 2 beyond
    // A requirement built in code rather than through GpsRequirementOf gets the same clamp.
    const int worst = std::clamp(requirement.worstFix, (int)kGpsAnyFix, (int)kGpsRtkFixedOnly);
    if (worst > kGpsAnyFix) {
        const int have = GpsFixClass(fix.quality);
        if (have < worst) {
            v.fixTooLow = true;
            // One class short is grade 1 and more is grade 2. With RTK float required (3), DGPS
            // (2) grades 1 and GPS (1) grades 2. A missing code (-1) against GPS or better (1)
            // grades 2.
            grade = have == worst - 1 ? 1 : 2;
            const CString words = GpsFixTypeWords(fix.quality);
            v.reason = (words.IsEmpty() ? CString("no fix quality given") : "fix " + words) + " where " +
                       GpsRequiredFixWords(worst) + " is required";
        }
    }
    if (requirement.maxHorizontalError > 0) {
        const double limit = requirement.maxHorizontalError;
        int errorGrade = 0;
        // An unknown error counts as beyond, not as within.
        if (!v.haveError)
            errorGrade = 2;
        else if (v.horizontalError > 2 * limit)
            errorGrade = 2;
        else if (v.horizontalError > limit)
            errorGrade = 1;
        if (errorGrade > 0) {
            v.errorTooLarge = true;
            const CString why = v.haveError ? "horizontal error " + GpsMetresText(v.horizontalError) + " above " +
                                                  GpsMetresText(limit)
                                            : CString("no horizontal error given");
            // When the fix class also failed, both reasons are joined with "; ".
            v.reason = v.reason.IsEmpty() ? why : v.reason + "; " + why;
        }
        // The verdict takes the worse of the fix grade and the error grade.
        grade = std::max(grade, errorGrade);
    }
    v.grade = grade == 0 ? GpsQualityClass::kWithin : grade == 1 ? GpsQualityClass::kWithinTwice
                                                                 : GpsQualityClass::kBeyond;
    return v;
}
