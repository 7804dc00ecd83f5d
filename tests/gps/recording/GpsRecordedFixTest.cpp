// What a recorded fix keeps of the receiver's text: decimal degrees converted
// from the written minutes without loss, the time with its fraction, and the
// rule that a move in either coordinate is a new position.
#include "gps/nmea/NmeaFix.h"
#include "gps/nmea/NmeaParser.h"
#include "gps/recording/GpsRecordedFix.h"
#include "tests/gps/support/NmeaText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

TEST(GpsDegreesText, ConvertsTheWrittenMinutesWithoutLoss)
{
    struct Case {
        const char* value;
        bool negative;
        const char* degrees;
    };
    const Case cases[] = {
        {"4807.038", false, "48.117300"},         // ends within the digits: exact
        {"4807.0381", false, "48.117301666667"},     // recurs: 12 decimals
        {"4552.65403", true, "-45.877567166667"},    // a survey receiver south of the equator
        {"17030.00668", false, "170.500111333333"},
        {"5959.99999999", false, "59.9999999998333"},   // five past the minutes' eight
        {"4807", false, "48.116666666667"},
        {"0000.0000", true, "0.000000"},          // no sign on nothing
        {"00000.6", true, "-0.010000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GpsDegreesText(c.value, c.negative), c.degrees) << c.value;
    for (const char* bad : {"", "48x7.0", "-4807.0", "4807.0.1", "1e3", "12345678901.5"})
        EXPECT_EQ(GpsDegreesText(bad, false), "") << bad;
}

TEST(GpsClockText, KeepsTheFractionOfTheSecond)
{
    const std::pair<const char*, const char*> cases[] = {
        {"003956.00", "00:39:56.00"}, {"123519", "12:35:19"},   {"101010.125", "10:10:10.125"},
        {"235960.5", "23:59:60.5"},   {"246000", ""},           {"12:35", ""},
        {"", ""},
    };
    for (const auto& [field, clock] : cases)
        EXPECT_EQ(GpsClockText(field), clock) << field;
}

TEST(GpsRecordedFix, AttributesOfAParsedSentence)
{
    CNmeaParser parser;
    parser.SetSentence(testsupport::Nmea("GNGGA,003956.25,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,").c_str());
    ASSERT_TRUE(parser.Parse());
    CNmeaFix fix;
    ASSERT_EQ(NmeaFixOf(parser, fix), NmeaFixKind::kFix);
    const CGpsRecordedFix recorded = CGpsRecordedFix::Of(fix, "12");
    EXPECT_EQ(recorded.LatitudeAttribute(), "-45.877567166667");
    EXPECT_EQ(recorded.LongitudeAttribute(), "170.500111333333");
    EXPECT_EQ(recorded.TimeAttribute(), "00:39:56.25");
    EXPECT_EQ(recorded.satellites, "12");

    // A fix made in code has no text: its degrees keep a double's digits.
    CGpsRecordedFix made;
    made.latitude = -45.87756716666667;
    EXPECT_EQ(made.LatitudeAttribute(), "-45.877567166667");
    EXPECT_EQ(made.TimeAttribute(), "");
}

// Every fix of a centimetre receiver's log: its attribute times 60 gives back
// the sentence's minutes, digit for digit.
TEST(GpsRecordedFix, ARealReceiversMinutesComeBackFromTheDegrees)
{
    std::ifstream in(std::filesystem::path(KV_TEST_DATA_DIR) / "nmea" / "ublox-zed-f9p-4gnss.nmea");
    ASSERT_TRUE(in);
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        CNmeaParser parser;
        parser.SetSentence((line + "\n").c_str());
        CNmeaFix fix;
        if (!parser.Parse() || NmeaFixOf(parser, fix) != NmeaFixKind::kFix)
            continue;
        const CGpsRecordedFix recorded = CGpsRecordedFix::Of(fix, "");
        for (const auto& [text, attribute] : {std::pair{fix.latitudeText, recorded.LatitudeAttribute()},
                                              std::pair{fix.longitudeText, recorded.LongitudeAttribute()}}) {
            const std::string written = text.GetString();
            const size_t decimals = written.size() - written.find('.') - 1;
            const long double degrees = std::fabs(std::strtold(attribute, nullptr));
            const long double whole = std::floor(degrees);
            char minutes[40];
            snprintf(minutes, sizeof minutes, "%.0Lf%0*.*Lf", whole, (int)decimals + 3, (int)decimals,
                     (degrees - whole) * 60);
            EXPECT_EQ(minutes, written) << attribute;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 87);   // 29 epochs of RMC, GGA and GLL
}

TEST(IsNewGpsPosition, EitherCoordinateMoving)
{
    struct Case {
        double lat, lon;
        bool fresh;
    } const cases[] = {
        {48.0001, 11.0, true},    // due north
        {48.0, 11.0001, true},    // due east
        {48.0001, 11.0001, true},
        {48.0, 11.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewGpsPosition(c.lat, c.lon, 48.0, 11.0), c.fresh) << c.lat << " " << c.lon;
}
