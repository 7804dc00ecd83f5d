// The recording's feed and its journal: the fixes the reader thread makes of
// the receiver's lines, numbered and judged once, written field by field, and
// read back the same; a fix whose sentences came before the program ended
// is read back from them; a journal of the first form stays readable.
#include "gps/recording/GpsJournalFeed.h"
#include "gps/recording/GpsRecordingJournal.h"
#include "tests/gps/support/NmeaText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using testsupport::Nmea;

namespace {
// A GGA fix at the `tick`th tenth of a second after 12:00, `lat` and `lon`
// hundred-thousandths of a minute north and east of 48 07', 11 31', with the
// minutes' five decimals and the tenths written as the receiver writes them.
CString Fix(int tick, int lat, int lon, int quality = 1)
{
    char body[160];
    snprintf(body, sizeof body, "GNGGA,1200%02d.%d0,4807.%05d,N,01131.%05d,E,%d,09,0.9,500.0,M,48.0,M,,",
             tick / 10, tick % 10, lat, lon, quality);
    return Nmea(body, false).c_str();
}

class JournalFeed : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGpsJournalFeed::Start start;
        start.layerFile = folder.File("Track.klz");
        start.lastFix = 40;   // the layer's recordings so far
        ASSERT_TRUE(feed.Open(start));
    }
    void TearDown() override
    {
        feed.Close();
        CGpsRecordingJournal::Remove(feed.GetPath());
    }
    std::vector<CGpsEpochFix> Taken()
    {
        std::vector<CGpsEpochFix> fixes;
        feed.TakeFixes(fixes);
        return fixes;
    }

    testsupport::TempFolder folder{"kvfeed"};
    CGpsJournalFeed feed;
};
}

TEST_F(JournalFeed, AWalkAlongAMeridianAndAParallelKeepsEveryFix)
{
    // Due north at 10 Hz, a fix that does not move, one the receiver says is
    // none, then due east; satellites between the fixes as a receiver sends them.
    std::vector<CString> lines;
    const CString satellites = Nmea("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", false).c_str();
    for (int i = 0; i < 100; ++i)
        lines.insert(lines.end(), {Fix(i, 100 + i, 200), satellites});
    lines.push_back(Fix(100, 199, 200));
    lines.push_back(Fix(101, 300, 300, 0));
    for (int i = 1; i <= 50; ++i)
        lines.insert(lines.end(), {Fix(101 + i, 199, 200 + i), satellites});
    feed.OnLines(lines);
    feed.Finish();
    const std::vector<CGpsEpochFix> fixes = Taken();
    ASSERT_EQ(fixes.size(), 152u);
    // Numbered on from the layer's last; the first fix is a node as every other.
    EXPECT_EQ(fixes.front().fix.sequence, 41);
    EXPECT_EQ(fixes.back().fix.sequence, 192);
    int nodes = 0;
    for (const CGpsEpochFix& f : fixes)
        nodes += f.outcome == GpsFixOutcome::kNode;
    EXPECT_EQ(nodes, 150);
    EXPECT_EQ(fixes[100].outcome, GpsFixOutcome::kRepeated);
    EXPECT_EQ(fixes[101].outcome, GpsFixOutcome::kRefused);
    EXPECT_EQ(fixes[101].refusal, "GGA fix quality 0");

    // The journal holds the same fixes, with the receiver's digits.
    GpsJournal journal;
    ASSERT_TRUE(CGpsRecordingJournal::Read(feed.GetPath(), journal));
    EXPECT_EQ(journal.layerFile, folder.File("Track.klz"));
    ASSERT_EQ(journal.connections.size(), 1u);
    const auto& read = journal.connections[0].fixes;
    ASSERT_EQ(read.size(), fixes.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].fix.sequence, fixes[i].fix.sequence);
        EXPECT_EQ(read[i].outcome, fixes[i].outcome);
        EXPECT_EQ(read[i].fix.LatitudeAttribute(), fixes[i].fix.LatitudeAttribute());
        EXPECT_EQ(read[i].fix.LongitudeAttribute(), fixes[i].fix.LongitudeAttribute());
        EXPECT_EQ(read[i].fix.TimeAttribute(), fixes[i].fix.TimeAttribute());
        // A GGA that states no fix gives no height and no satellites.
        const bool refused = i == 101;
        EXPECT_EQ(read[i].fix.altitude, refused ? "" : "500.0");
        EXPECT_EQ(read[i].fix.geoidSeparation, refused ? "" : "48.0");
        EXPECT_EQ(read[i].fix.satellites, refused ? "" : "9");
    }
    EXPECT_EQ(read[0].fix.TimeAttribute(), "12:00:00.00");
    EXPECT_EQ(read[0].fix.latitudeText, "4807.00100");
    EXPECT_EQ(read[101].refusal, "GGA fix quality 0");
    EXPECT_EQ(journal.lastFix, 192);
}

// The program ends before a fix was complete: its sentences are in the
// journal, and reading it back makes the fix of them, numbered after the last.
TEST_F(JournalFeed, TheSentencesOfAFixUnderWayAreReadBack)
{
    const std::vector<CString> lines = {
        Nmea("GPGGA,100000,4807.000,N,01131.000,E,1,08,0.9,500.0,M,48.0,M,,", false).c_str(),
        Nmea("GPRMC,100000,A,4807.000,N,01131.000,E,0.5,90.0,120419,,", false).c_str(),
        Nmea("GPGGA,100001,4807.001,N,01131.000,E,1,08,0.9,501.5,M,48.0,M,,", false).c_str(),
    };
    feed.OnLines(lines);
    ASSERT_EQ(Taken().size(), 1u);
    // Killed here: no Finish, no Close; another process reads the journal.
    GpsJournal journal;
    ASSERT_TRUE(CGpsRecordingJournal::Read(feed.GetPath(), journal));
    ASSERT_EQ(journal.connections.size(), 1u);
    const auto& fixes = journal.connections[0].fixes;
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[0].fix.sequence, 41);
    EXPECT_EQ(fixes[0].fix.date, "2019-04-12");
    EXPECT_EQ(fixes[1].fix.sequence, 42);
    EXPECT_EQ(fixes[1].outcome, GpsFixOutcome::kNode);
    EXPECT_EQ(fixes[1].fix.altitude, "501.5");
    EXPECT_EQ(journal.lastFix, 42);
    // The feed, told the lines ended, makes the same fix.
    feed.Finish();
    const auto finished = Taken();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].fix.sequence, 42);
}

TEST(GpsRecordingJournalRead, AJournalOfTheFirstFormAndDamagedRecords)
{
    testsupport::TempFolder folder{"kvjournal"};
    const CString path = folder.File("old.recording.nmea");
    {
        std::ofstream out(path.GetString(), std::ios::binary);
        out << "# GPS recording, not yet saved into its map\n# layer: /maps/Track.klz\n# map: /maps/map.kwz\n"
            << Nmea("GPGGA,101011.25,2712.0000,S,15303.0000,W,1,8,,,M,,M,,")
            << Nmea("GPGGA,101012.25,2712.0060,S,15303.0000,W,1,8,,,M,,M,,");
    }
    GpsJournal journal;
    ASSERT_TRUE(CGpsRecordingJournal::Read(path, journal));
    EXPECT_EQ(journal.layerFile, "/maps/Track.klz");
    EXPECT_EQ(journal.mapFile, "/maps/map.kwz");
    ASSERT_EQ(journal.unnumbered.size(), 2u);
    EXPECT_EQ(journal.unnumbered[1].fix.LatitudeAttribute(), "-27.200100");
    EXPECT_EQ(journal.unnumbered[1].outcome, GpsFixOutcome::kNode);
    EXPECT_TRUE(journal.connections.empty());

    // Records that do not hold what the journal writes are passed over; a
    // later layer line (a save moved the layer) counts.
    {
        std::ofstream out(path.GetString(), std::ios::binary | std::ios::app);
        out << "@connection,2\n"
            << "@fix,7,N,0,120000,2019-04-12,4807.000,N,01131.000,E,8,500.0,48.0,\r\n"
            << "@fix,8,N,0,120001,2019-02-30,4807.001,N,01131.000,E,8,500.0,48.0,\r\n"   // no such day
            << "@fix,9,N,0,120002,,9907.001,N,01131.000,E,8,,,\r\n"                     // latitude beyond 90
            << "@fix,10,Q,0,120003,,4807.002,N,01131.000,E,8,,,\r\n"                    // no such outcome
            << "@fix,-1,N,0,120003,,4807.002,N,01131.000,E,8,,,\r\n"
            << "@fix,11,X,99999,120004,,4807.003,N,01131.000,E,,,,RMC status V\r\n"     // too many sentences
            << "@fix,12,X,0,120004,,4807.003,N,01131.000,E,,1e999,,RMC status V\r\n"
            << "@fix,13,X,0,120005,,4807.004,N,01131.000,E,,,,RMC status V\r\n"
            << "@track,7,3\r\n# layer: /maps/new/Track.klz\n";
    }
    ASSERT_TRUE(CGpsRecordingJournal::Read(path, journal));
    EXPECT_EQ(journal.layerFile, "/maps/new/Track.klz");
    ASSERT_EQ(journal.connections.size(), 1u);
    const auto& fixes = journal.connections[0].fixes;
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[0].fix.sequence, 7);
    EXPECT_EQ(fixes[0].fix.date, "2019-04-12");
    EXPECT_EQ(fixes[0].fix.satellites, "8");
    EXPECT_EQ(fixes[1].fix.sequence, 13);
    EXPECT_FALSE(fixes[1].valid);
    EXPECT_EQ(fixes[1].refusal, "RMC status V");
    EXPECT_EQ(journal.connections[0].trackFirstFix, 7);
    EXPECT_EQ(journal.connections[0].trackId, 3);
    EXPECT_EQ(journal.lastFix, 13);
}
