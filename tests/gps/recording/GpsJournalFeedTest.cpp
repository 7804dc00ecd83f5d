// The journal the reader thread feeds: which fixes it keeps (a move in either
// coordinate, past the first fix, which only places the view) and that it
// keeps them as the receiver wrote them.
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
// The GGA lines of a journal, without their checksums.
std::vector<std::string> JournalFixes(const CString& path)
{
    std::vector<std::string> fixes;
    std::ifstream in(path.GetString());
    for (std::string line; std::getline(in, line);)
        if (line.rfind("$GPGGA,", 0) == 0)
            fixes.push_back(line.substr(1, line.find('*') - 1));
    return fixes;
}

// A GGA fix at the `tick`th tenth of a second after 12:00, `lat` and `lon`
// hundred-thousandths of a minute north and east of 48 07', 11 31', with the
// minutes' five decimals and the tenths written as the receiver writes them.
CString Fix(int tick, int lat, int lon)
{
    char body[160];
    snprintf(body, sizeof body, "GNGGA,1200%02d.%d0,4807.%05d,N,01131.%05d,E,1,09,0.9,500.0,M,48.0,M,,", tick / 10,
             tick % 10, lat, lon);
    return Nmea(body, false).c_str();
}

class JournalFeed : public ::testing::Test {
protected:
    void SetUp() override
    {
        CGpsJournalFeed::Start start;
        start.layerFile = folder.File("Track.klz");
        ASSERT_TRUE(feed.Open(start));
    }
    void TearDown() override
    {
        feed.Close();
        CGpsRecordingJournal::Remove(feed.GetPath());
    }

    testsupport::TempFolder folder{"kvfeed"};
    CGpsJournalFeed feed;
};
}

TEST_F(JournalFeed, AWalkAlongAMeridianAndAParallelKeepsEveryFix)
{
    // Due north at 10 Hz, a fix that does not move, then due east; satellites
    // between the fixes as a receiver sends them.
    std::vector<CString> lines;
    const CString satellites = Nmea("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", false).c_str();
    for (int i = 0; i < 100; ++i)
        lines.insert(lines.end(), {Fix(i, 100 + i, 200), satellites});
    lines.push_back(Fix(100, 199, 200));
    for (int i = 1; i <= 50; ++i)
        lines.insert(lines.end(), {Fix(100 + i, 199, 200 + i), satellites});
    feed.OnLines(lines);
    const auto fixes = JournalFixes(feed.GetPath());
    // The first fix places the view; the still one is no new position.
    ASSERT_EQ(fixes.size(), 99u + 50u);
    // As written: the minutes' decimals and the fraction of the second.
    EXPECT_EQ(fixes.front(), "GPGGA,120000.10,4807.00101,N,01131.00200,E,1,9,,,M,,M,,");
    EXPECT_EQ(fixes[98], "GPGGA,120009.90,4807.00199,N,01131.00200,E,1,9,,,M,,M,,");
    EXPECT_EQ(fixes.back(), "GPGGA,120015.00,4807.00199,N,01131.00250,E,1,9,,,M,,M,,");
}
