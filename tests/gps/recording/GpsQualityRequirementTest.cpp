// The quality a user requires of a recorded fix: the fix's class against the
// worst accepted, its horizontal error from GST or from HDOP times the user's
// factor against the largest accepted, the three classes the status line
// shows, and the rule that holds back what is beyond and nothing while the
// requirement is off.
#include "gps/recording/GpsEpoch.h"
#include "gps/recording/GpsQualityRequirement.h"
#include "gps/recording/GpsRecordedFix.h"

#include <gtest/gtest.h>

namespace {
CGpsRecordedFix Fix(const char* quality, const char* hdop, const char* latError, const char* lonError)
{
    CGpsRecordedFix f;
    f.quality = quality;
    f.hdop = hdop;
    f.latitudeError = latError;
    f.longitudeError = lonError;
    return f;
}
}

TEST(GpsQualityRequirement, ClassesAFixByItsTypeAndHorizontalError)
{
    GpsQualityRequirement rtk;
    rtk.on = true;
    rtk.worstFix = kGpsRtkFixedOnly;
    rtk.maxHorizontalError = 0.05;
    rtk.hdopFactor = 4;
    const struct {
        CGpsRecordedFix fix;
        GpsQualityClass grade;
        const char* reason;
    } cases[] = {
        {Fix("4", "0.6", "0.03", "0.04"), GpsQualityClass::kWithin, ""},                 // 0.05 m: at the limit
        {Fix("4", "0.6", "0.06", "0.08"), GpsQualityClass::kWithinTwice, "horizontal error 0.100 m above 0.050 m"},
        {Fix("4", "0.6", "0.3", "0.4"), GpsQualityClass::kBeyond, "horizontal error 0.500 m above 0.050 m"},
        {Fix("5", "0.6", "0.01", "0.01"), GpsQualityClass::kWithinTwice, "fix RTK float where RTK fixed is required"},
        {Fix("1", "0.6", "0.01", "0.01"), GpsQualityClass::kBeyond, "fix GPS where RTK fixed is required"},
        // No GST: HDOP 0.01 times 4 metres.
        {Fix("4", "0.01", "", ""), GpsQualityClass::kWithin, ""},
        {Fix("4", "0.02", "", ""), GpsQualityClass::kWithinTwice, "horizontal error 0.080 m above 0.050 m"},
        // Neither: the error is not known, so it is not within.
        {Fix("4", "", "", "0.01"), GpsQualityClass::kBeyond, "no horizontal error given"},
        {Fix("", "", "", ""), GpsQualityClass::kBeyond, "no fix quality given where RTK fixed is required; no horizontal error given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const GpsQualityVerdict v = JudgeGpsQuality(c.fix, rtk);
        EXPECT_EQ(v.grade, c.grade);
        EXPECT_EQ(v.reason, c.reason);
    }
    // Off, nothing is beyond; the error is still measured for the status line.
    GpsQualityRequirement off = rtk;
    off.on = false;
    const GpsQualityVerdict v = JudgeGpsQuality(Fix("1", "0.6", "0.3", "0.4"), off);
    EXPECT_EQ(v.grade, GpsQualityClass::kWithin);
    EXPECT_TRUE(v.haveError && v.errorFromGst);
    EXPECT_DOUBLE_EQ(v.horizontalError, 0.5);
}

TEST(GpsRecordingRule, HoldsBackWhatIsBeyondTheRequirementAndTakesAveragedFixes)
{
    const auto fix = [](const char* quality, double lat) {
        CGpsEpochFix f;
        f.valid = true;
        f.fix = Fix(quality, "", "0.01", "0.01");
        f.fix.latitude = lat;
        return f;
    };
    CGpsRecordingRule rule;
    GpsQualityRequirement requirement;
    requirement.worstFix = kGpsRtkFloatOrBetter;
    rule.SetRequirement(requirement);   // not on: nothing held back
    EXPECT_EQ(rule.Judge(fix("1", 1)), GpsFixOutcome::kNode);
    requirement.on = true;
    rule.SetRequirement(requirement);
    CGpsEpochFix held = fix("2", 2);
    rule.JudgeInto(held);
    EXPECT_EQ(held.outcome, GpsFixOutcome::kHeldBack);
    EXPECT_TRUE(held.heldForFix);
    EXPECT_EQ(held.refusal, "fix DGPS where RTK float or better is required");
    EXPECT_EQ(rule.Judge(fix("5", 3)), GpsFixOutcome::kNode);
    rule.SetAveraging(true);
    EXPECT_EQ(rule.Judge(fix("4", 3)), GpsFixOutcome::kAveraged);
    EXPECT_EQ(rule.Judge(fix("1", 3)), GpsFixOutcome::kHeldBack) << "left out of the mean";
    rule.SetAveraging(false);
    EXPECT_EQ(rule.Judge(fix("4", 3)), GpsFixOutcome::kRepeated);
}

TEST(GpsRecordedFix, TheGroundAltitudeIsTheAltitudeLessTheAntennaToTheFinerDecimals)
{
    const struct {
        const char *altitude, *antenna, *ground;
    } cases[] = {
        {"14.2", "1.85", "12.35"}, {"0.5", "1.8", "-1.3"},  {"-31.442", "2", "-33.442"},
        {"278.161", "", "278.161"}, {"", "1.8", ""},       {"12", "0", "12"},
        {"1e3", "1", ""},
    };
    for (const auto& c : cases) {
        CGpsRecordedFix f;
        f.altitude = c.altitude;
        f.antennaHeight = c.antenna;
        EXPECT_EQ(f.GroundAltitude(), c.ground) << c.altitude << " less " << c.antenna;
    }
    EXPECT_EQ(GpsFixTypeWords("4"), "RTK fixed");
    EXPECT_EQ(GpsFixTypeWords("5"), "RTK float");
    EXPECT_EQ(GpsFixTypeWords("0"), "");
    EXPECT_EQ(GpsFixTypeWords("12"), "");
}
