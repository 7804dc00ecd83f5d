// Recording a receiver shared through a real gpsd: the daemon serves a
// receiver that the test plays on a pseudo-terminal, the link reads gpsd's
// NMEA, and the recording's journal (its fixes, numbered and judged) must hold
// the same fixes as the receiver's log read directly; gpsd going away mid-recording
// is a lost receiver, and what was recorded stays.
#include "gps/link/GpsReceiverLink.h"
#include "gps/recording/GpsJournalFeed.h"
#include "gps/recording/GpsRecordingJournal.h"
#include "platform/base/Clock.h"
#include "platform/testing/GpsdPeer.h"
#include "platform/testing/SerialPeer.h"
#include "tests/gps/support/NmeaText.h"
#include "tests/gps/support/WaitFor.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
using testsupport::WaitFor;

std::vector<std::string> LogLines(const char* name)
{
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/nmea/" + name, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The fixes of a journal as it reads back, in order: number, outcome, position and time.
std::vector<std::string> JournalFixes(const CString& path)
{
    std::vector<std::string> fixes;
    GpsJournal journal;
    if (!CGpsRecordingJournal::Read(path, journal))
        return fixes;
    for (const auto& connection : journal.connections)
        for (const CGpsEpochFix& f : connection.fixes)
            fixes.push_back(std::to_string(f.fix.sequence) + "," + (char)f.outcome + "," +
                            f.fix.LatitudeAttribute().GetString() + "," + f.fix.LongitudeAttribute().GetString() +
                            "," + f.fix.TimeAttribute().GetString() + "," + f.fix.date.GetString());
    return fixes;
}

class GpsdRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(receiver.IsOpen());
        ASSERT_TRUE(gpsd.IsRunning()) << "gpsd did not start (tools/install-deps.sh installs it)";
        GpsdAddress address;
        CString error;
        ASSERT_TRUE(GpsdAddress::Parse("localhost", std::to_string(gpsd.Port()).c_str(), address, error));
        ASSERT_EQ(link.OpenGpsd(address), 1);
        link.StartReader();
        // As the GPS Data window connects: satellites until the first line
        // comes through gpsd, then the recording starts.
        const std::string satellites = testsupport::Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43");
        CStringArray lines;
        ASSERT_TRUE(WaitFor([&] {
            receiver.Send(satellites);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            link.CopyLines(lines, TRUE);
            return lines.GetSize() > 0;
        }));
        EXPECT_EQ(std::string(lines[0].GetString()), satellites.substr(0, satellites.size() - 2));
        recorded = Feed("Gpsd.klz");
        link.SetLineSink(recorded);
    }
    void TearDown() override
    {
        link.ClosePort();
        for (auto* feed : {recorded.get(), reference.get()}) {
            if (feed) {
                feed->Close();
                CGpsRecordingJournal::Remove(feed->GetPath());
            }
        }
    }
    std::shared_ptr<CGpsJournalFeed> Feed(const char* layer)
    {
        auto feed = std::make_shared<CGpsJournalFeed>();
        CGpsJournalFeed::Start start;
        start.layerFile = folder.File(layer);
        EXPECT_TRUE(feed->Open(start));
        return feed;
    }
    // The fixes the recording of `lines` holds when they come straight from the receiver.
    std::vector<std::string> Direct(const std::vector<std::string>& lines)
    {
        reference = Feed("Direct.klz");
        std::vector<CString> text;
        for (const auto& line : lines)
            text.emplace_back(line.c_str());
        reference->OnLines(text);
        return JournalFixes(reference->GetPath());
    }
    void Play(const std::vector<std::string>& lines)
    {
        for (const auto& line : lines)
            ASSERT_TRUE(receiver.Send(line + "\r\n", 60000));
    }

    testsupport::TempFolder folder{"kvgpsd"};
    SerialPeer receiver;
    GpsdPeer gpsd{receiver.DevicePath()};
    CGpsReceiverLink link;
    std::shared_ptr<CGpsJournalFeed> recorded, reference;
};
}

TEST_F(GpsdRecording, RecordsTheLogsFixesAsTheReceiverSentThem)
{
    const auto log = LogLines("trimble-rtk.nmea");
    const auto expected = Direct(log);
    ASSERT_GT(expected.size(), 50u);
    Play(log);
    const CString path = recorded->GetPath();
    EXPECT_TRUE(WaitFor([&] { return JournalFixes(path).size() >= expected.size(); }));
    EXPECT_EQ(JournalFixes(path), expected);
    EXPECT_FALSE(link.HasLostReceiver());
}

TEST_F(GpsdRecording, GpsdGoingAwayIsALostReceiverAndKeepsTheFixesSoFar)
{
    const auto log = LogLines("trimble-rtk.nmea");
    const std::vector<std::string> half(log.begin(), log.begin() + (std::ptrdiff_t)log.size() / 2);
    const auto expected = Direct(half);
    ASSERT_GT(expected.size(), 20u);
    Play(half);
    const CString path = recorded->GetPath();
    ASSERT_TRUE(WaitFor([&] { return JournalFixes(path).size() >= expected.size(); }));
    gpsd.Stop();
    ASSERT_TRUE(WaitFor([&] { return link.HasLostReceiver() != FALSE; }));
    EXPECT_EQ(link.GetLostReason(), "connection closed");
    recorded->Close();
    EXPECT_EQ(JournalFixes(path), expected);
}

TEST(GpsdLink, AGpsdThatRefusesIsALostReceiverWithItsReason)
{
    GpsdAddress address;
    CString error;
    ASSERT_TRUE(GpsdAddress::Parse("127.0.0.1", std::to_string(GpsdPeer::FreePort()).c_str(), address, error));
    CGpsReceiverLink link;
    ASSERT_EQ(link.OpenGpsd(address), 1);
    link.StartReader();
    ASSERT_TRUE(WaitFor([&] { return link.HasLostReceiver() != FALSE; }));
    EXPECT_EQ(link.GetLostReason(), "Connection refused");
    CString held;
    EXPECT_FALSE(link.IsPortHeldElsewhere(&held));
    link.ClosePort();
}

TEST(GpsdLink, ClosingEndsTheWaitOnASilentGpsdAtOnce)
{
    // gpsd answers the watch with its reports alone: its receiver is silent.
    // On a clock a thousand times slow, a close that waited out the reader's
    // read would take hours instead of returning at once.
    SerialPeer receiver;
    GpsdPeer gpsd{receiver.DevicePath()};
    ASSERT_TRUE(gpsd.IsRunning());
    GpsdAddress address;
    CString error;
    ASSERT_TRUE(GpsdAddress::Parse("localhost", std::to_string(gpsd.Port()).c_str(), address, error));
    AfxSetTestClockScale(1000);
    CGpsReceiverLink link;
    ASSERT_EQ(link.OpenGpsd(address), 1);
    link.StartReader();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the reader connects and waits
    CStringArray lines;
    link.CopyQueue(lines, FALSE);
    EXPECT_EQ(lines.GetSize(), 0) << "gpsd's reports were taken for sentences";
    link.ClosePort();
    EXPECT_FALSE(link.IsReaderRunning());
    AfxSetTestClockScale(1.0);
}
