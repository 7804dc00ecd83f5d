// The fixes of a receiver's sentences: which sentences state a fix (their
// status, quality and mode, not their satellites), how the sentences of one
// epoch make one fix with the date of its RMC or ZDA and the height of its
// GGA, and the rule that places a valid fix at a new position, the first too.
#include "gps/nmea/NmeaParser.h"
#include "gps/recording/GpsEpoch.h"
#include "gps/recording/GpsFixValidity.h"
#include "tests/gps/support/NmeaText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using testsupport::Nmea;

namespace {
// Parses `line` (without line end) into `parser`; false when it refuses it.
bool Parse(CNmeaParser& parser, const std::string& line)
{
    parser.SetSentence(CString((line + "\r\n").c_str()));
    return parser.Parse() != 0;
}

// The fixes the assembler makes of `lines`, the rest flushed at the end.
std::vector<CGpsEpochFix> Fixes(const std::vector<std::string>& lines)
{
    CNmeaParser parser;
    CGpsEpochAssembler assembler;
    std::vector<CGpsEpochFix> fixes;
    for (const std::string& line : lines)
        if (Parse(parser, line))
            assembler.Take(parser, line.c_str(), fixes);
    assembler.Flush(fixes);
    return fixes;
}
}

TEST(GpsFixValidity, TheSentenceSaysWhetherItIsAFix)
{
    const struct {
        const char* body;
        bool valid;
        const char* why;
    } cases[] = {
        {"GPRMC,120000,A,4807.038,N,01131.000,E,0.5,90.0,120419,,", true, ""},
        {"GPRMC,120000,V,4807.038,N,01131.000,E,0.5,90.0,120419,,", false, "RMC status V"},
        {"GPRMC,120000,,4807.038,N,01131.000,E,0.5,90.0,120419,,", false, "RMC status empty"},
        {"GNRMC,120000,A,4807.038,N,01131.000,E,0.5,90.0,120419,,,N", false, "RMC mode N"},
        {"GNRMC,120000,A,4807.038,N,01131.000,E,0.5,90.0,120419,,,D,V", true, ""},
        {"GPRMC,214350,V,4023.8600,N,00339.1630,W,10.8,0.0,140605,2.5,W,S", false, "RMC status V"},
        {"GPGGA,120000,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,", false, "GGA fix quality 0"},
        {"GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", true, ""},
        {"GPGGA,130711,5012.790800,N,00806.879600,W,2,,,,,,,", true, ""},   // no satellite count: still a fix
        {"GPGGA,120000,4807.038,N,01131.000,E,8,02,0.9,545.4,M,46.9,M,,", true, ""},
        {"GPGGA,120000,4807.038,N,01131.000,E,9,08,0.9,545.4,M,46.9,M,,", false, "GGA fix quality 9"},
        {"GPGGA,120000,4807.038,N,01131.000,E,,08,0.9,545.4,M,46.9,M,,", false, "GGA fix quality empty"},
        {"GPGLL,4807.038,N,01131.000,E,120000,A,A", true, ""},
        {"GPGLL,4807.038,N,01131.000,E,120000,V,N", false, "GLL status V"},
        {"GPGLL,4807.038,N,01131.000,E,120000,A,N", false, "GLL mode N"},
        {"GPVTG,90.0,T,,M,0.5,N,0.9,K,A", false, ""},
    };
    CNmeaParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_TRUE(Parse(parser, Nmea(c.body, false)));
        CString why = "untouched";
        EXPECT_EQ(IsGpsFixValid(parser, &why), c.valid);
        EXPECT_EQ(why, c.why);
    }
}

TEST(GpsEpoch, TheSentencesOfOneTimeMakeOneFixWithDateAndHeight)
{
    // A receiver of NMEA 2.3: GLL first, then GGA with its height, then RMC
    // with its date, one epoch a second; the clocks written with and without
    // their hundredths.
    const std::vector<std::string> lines = {
        Nmea("GPGLL,5012.7908,N,00806.8796,W,130711,A,D", false),
        Nmea("GPGGA,130711,5012.7908,N,00806.8796,W,2,07,1.1,52.5,M,-33.9,M,,", false),
        Nmea("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", false),
        Nmea("GPRMC,130711.00,A,5012.7908,N,00806.8796,W,0.5,3.0,010611,,A", false),
        Nmea("GPGLL,5012.7914,N,00806.8796,W,130712,A,D", false),
        Nmea("GPGGA,130712,5012.7914,N,00806.8796,W,2,,,,,,,", false),
        Nmea("GPRMC,130712.00,A,5012.7914,N,00806.8796,W,0.5,3.1,010611,,A", false),
    };
    const std::vector<CGpsEpochFix> fixes = Fixes(lines);
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_TRUE(fixes[0].valid);
    EXPECT_EQ(fixes[0].parts, 3);
    EXPECT_EQ(fixes[0].fix.latitudeText, "5012.7908");
    EXPECT_EQ(fixes[0].fix.timeText, "130711");   // the sentence's that gave the position
    EXPECT_EQ(fixes[0].fix.date, "2011-06-01");
    EXPECT_EQ(fixes[0].fix.altitude, "52.5");
    EXPECT_EQ(fixes[0].fix.geoidSeparation, "-33.9");
    EXPECT_EQ(fixes[0].fix.satellites, "7");
    // A GGA that gives no height and no satellites gives none: not 0.
    EXPECT_EQ(fixes[1].fix.altitude, "");
    EXPECT_EQ(fixes[1].fix.geoidSeparation, "");
    EXPECT_EQ(fixes[1].fix.satellites, "");
    EXPECT_EQ(fixes[1].fix.date, "2011-06-01");
}

TEST(GpsEpoch, EpochsEndAtAnotherTimeARepeatedKindOrOnceComplete)
{
    CNmeaParser parser;
    CGpsEpochAssembler assembler;
    std::vector<CGpsEpochFix> done;
    const auto take = [&](const std::string& body) {
        const std::string line = Nmea(body, false);
        ASSERT_TRUE(Parse(parser, line));
        assembler.Take(parser, line.c_str(), done);
    };
    // The first epoch ends only when the next begins: its kinds are not known yet.
    take("GPGGA,100000,4807.000,N,01131.000,E,1,08,0.9,500.0,M,48.0,M,,");
    take("GPRMC,100000,A,4807.000,N,01131.000,E,0.5,90.0,120419,,");
    EXPECT_TRUE(done.empty());
    take("GPGGA,100001,4807.001,N,01131.000,E,1,08,0.9,500.0,M,48.0,M,,");
    ASSERT_EQ(done.size(), 1u);
    // From then on an epoch of GGA and RMC is complete with its RMC.
    take("GPRMC,100001,A,4807.001,N,01131.000,E,0.5,90.0,120419,,");
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].fix.altitude, "500.0");
    EXPECT_EQ(done[1].fix.date, "2019-04-12");
    // A receiver that repeats its clock: a second GGA is the next epoch,
    // and, GGA alone being an epoch now, complete at once.
    take("GPGGA,100002,4807.002,N,01131.000,E,1,08,0.9,500.0,M,48.0,M,,");
    EXPECT_EQ(done.size(), 2u);
    take("GPGGA,100002,4807.003,N,01131.000,E,1,08,0.9,500.0,M,48.0,M,,");
    ASSERT_EQ(done.size(), 4u);
    EXPECT_EQ(done[2].fix.latitudeText, "4807.002");
    EXPECT_EQ(done[3].fix.latitudeText, "4807.003");
    EXPECT_EQ(done[3].fix.date, "") << "an RMC of another epoch gives no date";
    assembler.Flush(done);
    EXPECT_EQ(done.size(), 4u);
}

TEST(GpsEpoch, AZdaGivesTheDateOfItsTimeAndAnInvalidSentenceNothing)
{
    const std::vector<std::string> lines = {
        // ZDA before the position sentences of its second, as the receiver sends it.
        Nmea("GPZDA,193913.00,07,09,2018,00,00", false),
        Nmea("GPGGA,193913.00,4807.000,N,01131.000,E,0,,,,M,,M,,", false),
        Nmea("GPRMC,193913.00,A,4807.001,N,01131.001,E,0.0,0.0,,,", false),
        Nmea("GPZDA,193914.00,31,02,2018,00,00", false),   // no such day
        Nmea("GPGGA,193914.00,4807.002,N,01131.000,E,1,05,,312.0,M,,M,,", false),
        Nmea("GPGGA,193915.00,4807.003,N,01131.000,E,0,00,,312.0,M,,M,,", false),
    };
    const std::vector<CGpsEpochFix> fixes = Fixes(lines);
    ASSERT_EQ(fixes.size(), 3u);
    // The GGA refuses, the RMC states the fix: its position, no height of the refused GGA.
    EXPECT_TRUE(fixes[0].valid);
    EXPECT_EQ(fixes[0].refusal, "");
    EXPECT_EQ(fixes[0].fix.latitudeText, "4807.001");
    EXPECT_EQ(fixes[0].fix.date, "2018-09-07");
    EXPECT_EQ(fixes[0].fix.altitude, "");
    EXPECT_EQ(fixes[1].fix.date, "");
    EXPECT_EQ(fixes[1].fix.altitude, "312.0");
    EXPECT_FALSE(fixes[2].valid);
    EXPECT_EQ(fixes[2].refusal, "GGA fix quality 0");
}

TEST(GpsRecordingRule, PlacesEveryValidFixAtANewPositionTheFirstToo)
{
    const auto fix = [](bool valid, double lat, double lon) {
        CGpsEpochFix f;
        f.valid = valid;
        f.fix.latitude = lat;
        f.fix.longitude = lon;
        return f;
    };
    CGpsRecordingRule rule;
    EXPECT_EQ(rule.Judge(fix(false, 48, 11)), GpsFixOutcome::kRefused);
    EXPECT_EQ(rule.Judge(fix(true, 48, 11)), GpsFixOutcome::kNode);
    EXPECT_EQ(rule.Judge(fix(true, 48, 11)), GpsFixOutcome::kRepeated);
    EXPECT_EQ(rule.Judge(fix(false, 48.1, 11)), GpsFixOutcome::kRefused);
    EXPECT_EQ(rule.Judge(fix(true, 48.1, 11)), GpsFixOutcome::kNode);   // along a meridian
    EXPECT_EQ(rule.Judge(fix(true, 48.1, 11.1)), GpsFixOutcome::kNode);
}

// The DGPS receiver that leaves its satellite count empty: every epoch a fix,
// with the date of its RMC; the moves are nodes.
TEST(GpsEpoch, TheSaabLogMakesAValidFixOfEveryEpoch)
{
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/nmea/saab-r4-ais-hdt.nmea", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    const std::vector<CGpsEpochFix> fixes = Fixes(lines);
    ASSERT_EQ(fixes.size(), 12u);
    CGpsRecordingRule rule;
    int nodes = 0;
    for (const CGpsEpochFix& f : fixes) {
        EXPECT_TRUE(f.valid) << f.refusal.GetString();
        EXPECT_EQ(f.fix.date, "2011-06-01");
        EXPECT_EQ(f.fix.satellites, "");
        EXPECT_EQ(f.parts, 3);
        nodes += rule.Judge(f) == GpsFixOutcome::kNode;
    }
    EXPECT_GT(nodes, 1);
}

TEST(GpsClockKey, OneTimeOfDayWhateverItsTrailingZeros)
{
    EXPECT_EQ(GpsClockKey("130711"), "130711");
    EXPECT_EQ(GpsClockKey("130711.00"), "130711");
    EXPECT_EQ(GpsClockKey("130711.50"), "130711.5");
    EXPECT_EQ(GpsClockKey("250000"), "");
    EXPECT_EQ(GpsClockKey(""), "");
}
