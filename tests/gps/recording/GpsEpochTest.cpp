// The fixes of a receiver's sentences: which sentences state a fix (their
// status, quality and mode, not their satellites), how the sentences of one
// epoch make one fix with the date of its RMC or ZDA and the height of its
// GGA, and the rule that places a valid fix at a new position, the first too.
#include "gps/nmea/NmeaParser.h"
#include "gps/recording/GpsEpoch.h"
#include "gps/recording/GpsFixValidity.h"
#include "tests/gps/support/NmeaText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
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
        else
            assembler.TakeUnparsed(parser.m_Sentence, line.c_str(), fixes);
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
    EXPECT_EQ(fixes[0].parts, 4);   // the GSA among them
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

// What the receiver said of each fix's quality comes from the GGA, GSA and
// GST of that fix's epoch only, in whatever order the receiver sends them;
// what it did not say is empty, never 0.
TEST(GpsEpoch, TheQualityIsThatOfTheSentencesOfTheSameEpoch)
{
    struct Quality {
        const char *quality, *hdop, *pdop, *vdop, *latError, *lonError, *altError, *age, *station;
    };
    const struct {
        const char* what;
        std::vector<const char*> bodies;
        std::vector<Quality> fixes;
    } cases[] = {
        {"u-blox order: RMC, GGA, one GSA per system, GLL, GST",
         {"GNRMC,003956.00,A,4552.65403,S,17030.00668,E,0.025,,120419,,,A,V",
          "GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,",
          "GNGSA,A,3,13,16,21,15,10,29,27,20,,,,,1.05,0.64,0.83,1", "GNGSA,A,3,82,66,81,,,,,,,,,,1.10,0.70,0.90,2",
          "GNGLL,4552.65403,S,17030.00668,E,003956.00,A,A", "GNGST,003956.00,235111,,,,2.3,3.5,4.0",
          "GNRMC,003957.00,A,4552.65403,S,17030.00673,E,0.061,,120419,,,A,V",
          "GNGGA,003957.00,4552.65403,S,17030.00673,E,4,12,,14.2,M,1.8,M,1.0,0133",
          "GNGLL,4552.65403,S,17030.00673,E,003957.00,A,A"},
         {{"1", "0.64", "1.05", "0.83", "2.3", "3.5", "4.0", "", ""},
          // No GSA and no GST of its own second: none of the first's.
          {"4", "", "", "", "", "", "", "1.0", "133"}}},
        {"PolaRx order: GST before the positions, GSA after them; a VDOP left empty",
         {"GPGST,112257.00,0.387,317.719,3.872,1.791,317.563,10.659,180.746",
          "GPGGA,112257.00,3844.24011,N,00908.43828,W,1,03,10.5,,,,,,",
          "GPRMC,112257.00,A,3844.24011,N,00908.43828,W,0.1,339.1,220312,5.6,E,A",
          "GPGSA,A,2,10,13,23,,,,,,,,,,10.5,10.5,",
          "GPGST,112258.00,0.223,320.494,3.861,1.782,320.339,10.685,182.631",
          "GPGGA,112258.00,3844.23988,N,00908.43825,W,2,03,10.5,,,,,,",
          "GPRMC,112258.00,A,3844.23988,N,00908.43825,W,0.0,,220312,5.6,E,A",
          "GPGSA,A,2,10,13,23,,,,,,,,,,10.6,10.5,"},
         {{"1", "10.5", "10.5", "", "317.563", "10.659", "180.746", "", ""},
          {"2", "10.5", "10.6", "", "320.339", "10.685", "182.631", "", ""}}},
        {"a GSA before any position, a GSA that says no fix, a GST of a second without a position",
         {"GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", "GPGST,100000.00,1,,,,9.9,9.9,9.9",
          "GPGGA,100001,4807.000,N,01131.000,E,1,08,0.9,500.0,M,48.0,M,,", "GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9",
          "GPRMC,100001,A,4807.000,N,01131.000,E,0.5,90.0,120419,,"},
         {{"1", "0.9", "", "", "", "", "", "", ""}}},
        {"a GGA of GPS and one of GLONASS at one time are one epoch, the first GGA's",
         {"GPGGA,020935.000,4404.1351,N,12118.8556,W,1,08,0.9,1123.9,M,-19.6,M,,0000",
          "GLGGA,020935.000,4404.1351,N,12118.8556,W,1,02,0.8,1123.9,M,-19.6,M,,0000",
          "GNGSA,A,3,15,17,30,28,01,19,24,11,,,,,1.8,0.9,1.5", "GNGSA,A,3,73,82,,,,,,,,,,,1.8,0.9,1.5",
          "GNRMC,020935.000,A,4404.1351,N,12118.8556,W,0.04,359.11,050219,,,A"},
         {{"1", "0.9", "1.8", "1.5", "", "", "", "", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        for (const char* body : c.bodies)
            lines.push_back(Nmea(body, false));
        const std::vector<CGpsEpochFix> fixes = Fixes(lines);
        ASSERT_EQ(fixes.size(), c.fixes.size());
        for (size_t i = 0; i < fixes.size(); ++i) {
            SCOPED_TRACE(i);
            const CGpsRecordedFix& f = fixes[i].fix;
            const Quality& q = c.fixes[i];
            EXPECT_TRUE(fixes[i].valid);
            EXPECT_EQ(f.quality, q.quality);
            EXPECT_EQ(f.hdop, q.hdop);
            EXPECT_EQ(f.pdop, q.pdop);
            EXPECT_EQ(f.vdop, q.vdop);
            EXPECT_EQ(f.latitudeError, q.latError);
            EXPECT_EQ(f.longitudeError, q.lonError);
            EXPECT_EQ(f.altitudeError, q.altError);
            EXPECT_EQ(f.dgpsAge, q.age);
            EXPECT_EQ(f.dgpsStation, q.station);
        }
    }
}

TEST(GpsEpoch, AGstWithAWrongChecksumOrNoTimeIsNoGst)
{
    CNmeaSentence s;
    GpsGstQuality gst;
    s.SetText(Nmea("GPGST,112257.00,0.387,317.719,3.872,1.791,317.563,10.659,180.746").c_str());
    EXPECT_TRUE(ReadGpsGst(s, gst));
    EXPECT_EQ(gst.clock, "112257");
    std::string wrong = Nmea("GPGST,112257.00,0.387,317.719,3.872,1.791,317.563,10.659,180.746");
    wrong[wrong.size() - 3] ^= 1;
    s.SetText(wrong.c_str());
    EXPECT_FALSE(ReadGpsGst(s, gst));
    s.SetText(Nmea("GPGST,,0.387,317.719,3.872,1.791,317.563,10.659,180.746").c_str());
    EXPECT_FALSE(ReadGpsGst(s, gst));
    s.SetText(Nmea("GPGSA,112257.00,0.387,317.719,3.872,1.791,317.563,10.659,180.746").c_str());
    EXPECT_FALSE(ReadGpsGst(s, gst));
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

namespace {
std::vector<std::string> LogLines(const std::string& name)
{
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/nmea/" + name + ".nmea", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The comma-separated fields of a sentence, its checksum cut off.
std::vector<std::string> Fields(std::string line)
{
    line = line.substr(0, line.find('*'));
    std::vector<std::string> fields;
    for (size_t from = 0;;) {
        const size_t comma = line.find(',', from);
        fields.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            return fields;
        from = comma + 1;
    }
}

// A number's value as text, so that "0133" and "133", "0.90" and "0.9" are one; empty stays empty.
std::string Value(const std::string& text)
{
    if (text.empty())
        return text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10g", std::strtod(text.c_str(), nullptr));
    return buffer;
}
}

// Read independently of the assembler: each GGA's own fields, and the errors of
// the GST of its time (hhmmss.ss as written), empty where the log has none.
TEST(GpsEpoch, EveryFixOfTheRealLogsKeepsTheGgaAndGstOfItsOwnTime)
{
    for (const char* log : {"ublox-zed-f9p-4gnss", "ublox-neo-m9n-4gnss", "septentrio-polarx2", "trimble-rtk"}) {
        SCOPED_TRACE(log);
        const std::vector<std::string> lines = LogLines(log);
        std::map<std::string, std::vector<std::string>> ggaAt, gstAt;
        std::vector<std::string> times;
        for (const std::string& line : lines) {
            if (line.size() < 7 || line[0] != '$')
                continue;
            const std::vector<std::string> f = Fields(line);
            const std::string kind = line.substr(3, 3);
            if (kind == "GGA" && f.size() >= 15 && !f[1].empty() && !ggaAt.count(Value(f[1]))) {
                ggaAt[Value(f[1])] = f;
                times.push_back(Value(f[1]));
            }
            if (kind == "GST" && f.size() >= 9 && !f[1].empty())
                gstAt[Value(f[1])] = f;
        }
        ASSERT_GE(ggaAt.size(), 5u);
        const std::vector<CGpsEpochFix> fixes = Fixes(lines);
        int compared = 0, withGst = 0;
        for (const CGpsEpochFix& fix : fixes) {
            const std::string time = Value(std::string(fix.fix.timeText.GetString()));
            const auto gga = ggaAt.find(time);
            if (gga == ggaAt.end())
                continue;
            SCOPED_TRACE(time);
            const std::vector<std::string>& g = gga->second;
            const CGpsRecordedFix& q = fix.fix;
            EXPECT_EQ(std::string(q.quality.GetString()), g[6]);
            EXPECT_EQ(Value(q.satellites.GetString()), Value(g[7]));
            EXPECT_EQ(Value(q.hdop.GetString()), Value(g[8]));
            EXPECT_EQ(Value(q.altitude.GetString()), Value(g[9]));
            EXPECT_EQ(Value(q.dgpsAge.GetString()), Value(g[13]));
            EXPECT_EQ(Value(q.dgpsStation.GetString()), Value(g[14]));
            const auto gst = gstAt.find(time);
            const std::vector<std::string> none(9);
            const std::vector<std::string>& e = gst == gstAt.end() ? none : gst->second;
            EXPECT_EQ(Value(q.latitudeError.GetString()), Value(e[6]));
            EXPECT_EQ(Value(q.longitudeError.GetString()), Value(e[7]));
            EXPECT_EQ(Value(q.altitudeError.GetString()), Value(e[8]));
            withGst += gst != gstAt.end();
            ++compared;
        }
        // Every epoch with a GGA made a fix that was compared.
        EXPECT_EQ(compared, (int)ggaAt.size());
        if (std::string(log) != "trimble-rtk") {
            EXPECT_GT(withGst, 0);
        }
    }
}
