// The GPS Data window recording a receiver played over a pseudo-terminal into
// a real map window: the bytes sent on connect, nodes with their attributes at
// the fixes' own coordinates (the first fix of a connection too), the track on
// Close Port, on closing the window and at a save in the middle, the fixes
// refused by their own sentences, the 30 real receiver logs, the journal given
// back after a kill, the view following the position; and the same receiver
// shared through a real gpsd, reconnected when it comes back.
#include "convert/GpxFiles.h"
#include "convert/ShapeConverter.h"
#include "core/GpsPreferences.h"
#include "gps/dialogs/GpsAverageDlg.h"
#include "gps/dialogs/GpsDataDlg.h"
#include "gps/dialogs/GpsLog.h"
#include "gps/dialogs/GpsRecovery.h"
#include "gps/recording/GpsQualityRequirement.h"
#include "gps/recording/GpsRecordingJournal.h"
#include "gps/nmea/NmeaParser.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyline.h"
#include "model/store/PgConnection.h"
#include "model/store/PgLayerStore.h"
#include "model/store/PgTableStore.h"
#include "platform/controls/CComboBox.h"
#include "platform/testing/GpsdPeer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/testing/SerialPeer.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "platform/wnd/WndTestInput.h"
#include "resources/resource.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/dialogs/database/ProgressWatch.h"
#include "tests/gps/support/DaylightSavingZone.h"
#include "tests/gps/support/NmeaText.h"
#include "tests/model/layers/LayerFileMaps.h"
#include "tests/model/store/HeldServer.h"
#include "tests/model/store/PgSocketSettings.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using gpstest::Fix;
using gpstest::FixesOf;
using gpstest::ReadFile;
using gpstest::RealLogs;
using testsupport::Nmea;

namespace {

// The fixes of a journal, of all its connections, in order.
std::vector<CGpsEpochFix> JournalFixes(const CString& path)
{
    GpsJournal journal;
    std::vector<CGpsEpochFix> fixes;
    if (CGpsRecordingJournal::Read(path, journal))
        for (const auto& connection : journal.connections)
            fixes.insert(fixes.end(), connection.fixes.begin(), connection.fixes.end());
    return fixes;
}

// A GGA sentence at signed decimal degrees.
std::string Gga(double lat, double lon, int satellites, const char* talker = "GP", const char* time = "123519")
{
    char body[200];
    snprintf(body, sizeof body, "%sGGA,%s,%s,%s,1,%02d,0.9,545.4,M,46.9,M,,", talker, time,
             testsupport::Latitude(lat).c_str(), testsupport::Longitude(lon).c_str(), satellites);
    return Nmea(body);
}

// A GGA sentence of a fix at `altitude` metres above mean sea level, as
// written (empty: the receiver gave none).
std::string GgaAt(double lat, double lon, const char* time, const char* altitude)
{
    char body[200];
    snprintf(body, sizeof body, "GPGGA,%s,%s,%s,1,08,0.9,%s,M,46.9,M,,", time, testsupport::Latitude(lat).c_str(),
             testsupport::Longitude(lon).c_str(), altitude);
    return Nmea(body);
}

class GpsRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxSetTestClockScale(0.02);
        ASSERT_TRUE(peer.IsOpen());
        peer.MapAs("COM5");
        const CString path = folder.File("map.kwz");
        ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(path));
        ASSERT_NO_FATAL_FAILURE(gpstest::ShowInHost(host, map, path));
        ASSERT_NE(map.GetActiveLayer(), nullptr);
        AfxTestProcessEvents();
    }
    void TearDown() override
    {
        dlg.reset();
        map.DestroyWindow();
        host.DestroyWindow();
        AfxSetTestClockScale(1.0);
    }

    CMapLayer* Layer() { return map.GetMapModel()->GetLayerAt(0); }

    // Opens the window (the one made, when there is one) on COM5 at `rate`
    // after the receiver has said `first`, keeping the map's layer; true when
    // it connected.
    bool Connect(const std::string& first, int rateIndex = 2)
    {
        if (!dlg)
            dlg = std::make_unique<CGpsDataDlg>(&map, CGpsDataDlg::kModeSerial);
        if (!dlg->GetSafeHwnd()) {
            EXPECT_TRUE(dlg->Create());
        }
        dynamic_cast<CComboBox*>(dlg->GetDlgItem(IDC_GPS_PORT))->SetCurSel(4);
        dynamic_cast<CComboBox*>(dlg->GetDlgItem(IDC_GPS_BAUD_RATE))->SetCurSel(rateIndex);
        EXPECT_TRUE(peer.Send(first));
        // The window gives the receiver 800 ms for its first line: 200 ms here,
        // room for the reader thread to start on a loaded machine.
        AfxSetTestClockScale(0.25);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_OPEN_PORT, BN_CLICKED), 0);
        AfxSetTestClockScale(0.02);
        if (dlg->IsConnected()) {
            // Its once-a-second poll at the test's pace again.
            dlg->KillTimer(CGpsDataDlg::kTimerId);
            dlg->SetTimer(CGpsDataDlg::kTimerId, 1000, nullptr);
        }
        return dlg->IsConnected();
    }
    // Lets the window poll until the receiver's lines have all been handled.
    void Poll(int ms = 100) { AfxTestRunFor(ms); }
    // Lets the window poll until the layer holds `count` nodes (the lines it
    // was sent are handled), with a ceiling generous for a loaded machine.
    // A count never reached is a failure, not a 30-second wait that passes.
    void PollUntilNodes(size_t count)
    {
        for (int i = 0; i < 3000 && Nodes().size() < count; ++i)
            Poll(10);
        EXPECT_GE(Nodes().size(), count) << "the layer never held the nodes waited for";
    }
    // Records all of `log`, sent at once after a line of satellites, until
    // the layer holds its `nodes`, and closes the port.
    void RecordWhole(const std::string& log, size_t nodes)
    {
        ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
        ASSERT_TRUE(peer.Send(log, 20000));
        PollUntilNodes(nodes);
        ClosePort();
    }
    void ClosePort()
    {
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_CLOSE_PORT, BN_CLICKED), 0);
        AfxTestProcessEvents();
    }
    std::vector<CMapObject*> Nodes() { return gpstest::PointObjects(Layer()); }
    // The polylines of the layer, read back from its file.
    std::vector<std::unique_ptr<CMapObject>> Tracks(CMapLayer* layer)
    {
        std::vector<std::unique_ptr<CMapObject>> tracks;
        for (long long id = 0; id <= layer->GetMaxID(); ++id) {
            std::unique_ptr<CMapObject> o(layer->ReadObject((int)id, FALSE, TRUE));
            if (o && o->GetType() == MAP_OBJECT_POLYLINE)
                tracks.push_back(std::move(o));
        }
        return tracks;
    }
    CString Attribute(CMapObject* o, const char* name) { return gpstest::Attribute(o, name); }
    // The program ends without saving the recording: the layer file keeps what
    // it had, and the journal stays as the end left it (a copy stands in for
    // the file of another process). `again` then opens the map in a window.
    void EndUnsavedAndOpenAgain(const CString& journal, CMUIMap& again)
    {
        const std::string kept = ReadFile(std::string(journal));
        ClosePort();
        dlg.reset();
        layerfile::LetFilesGo(*map.GetMapModel());   // unsaved: rolled back
        map.DestroyWindow();
        CGpsRecordingJournal::Remove(journal);
        std::ofstream(std::string(journal), std::ios::binary) << kept;
        ASSERT_TRUE(again.Create(CRect(0, 0, 400, 300), &host, 201, WS_CHILD | WS_VISIBLE));
        again.LoadWorkspace(folder.File("map.kwz"));
    }

    testsupport::TempFolder folder{"kvgps"};
    SerialPeer peer;
    ModalRecorder boxes{{IDNO}, IDNO};
    CWnd host;
    CMUIMap map;
    std::unique_ptr<CGpsDataDlg> dlg;
};
}

TEST_F(GpsRecording, ConnectWritesTheInitialisationAndRecordsSouthWestFixes)
{
    // The line that shows the receiver is there is its first fix: recorded
    // once the layer is chosen, not dropped with the wait for it.
    const Fix fixes[] = {{-27.2, -153.05}, {-27.2001, -153.0499}, {-27.2003, -153.0497}, {-27.2006, -153.0494}};
    ASSERT_TRUE(Connect(Gga(fixes[0].lat, fixes[0].lon, 8, "GN", "101112")));
    EXPECT_EQ(peer.Received(30, 1000), "$PSRF201,1*39\r\n$PSRF201,4*3C\r\n");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Do you want new layer?");
    EXPECT_GE(Layer()->FindField("LATITUDE"), 0);

    // The first fix centres the map and is a node as every later one, at its fix.
    for (size_t i = 1; i < std::size(fixes); ++i)
        ASSERT_TRUE(peer.Send(Gga(fixes[i].lat, fixes[i].lon, 8, "GN", "101112")));
    PollUntilNodes(4);
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 4u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto* node = dynamic_cast<CMapNode*>(nodes[i]);
        ASSERT_NE(node, nullptr);
        CDoublePoint expected;
        CGpsFixTransform(*map.GetMapModel()).ToMap(fixes[i].lon, fixes[i].lat, expected);
        // At the fix itself, not at a pixel of the view: float storage only.
        EXPECT_NEAR(node->GetPosition().x, expected.x, std::fabs(expected.x) * 1e-7);
        EXPECT_NEAR(node->GetPosition().y, expected.y, std::fabs(expected.y) * 1e-7);
        EXPECT_EQ(atof(Attribute(node, "LATITUDE")), fixes[i].lat);
        EXPECT_EQ(atof(Attribute(node, "LONGITUDE")), fixes[i].lon);
        EXPECT_EQ(Attribute(node, "SATELLITEVIEW"), "8");
        EXPECT_EQ(Attribute(node, "TIME"), "10:11:12");
        EXPECT_EQ(Attribute(node, "ALTITUDE"), "545.400000");
        EXPECT_EQ(Attribute(node, "GEOIDSEPARATION"), "46.900000");
        EXPECT_EQ(Attribute(node, "DATE"), "") << "a GGA has no date";
        EXPECT_EQ(atoi(Attribute(node, "FIX")), (int)i + 1);
        EXPECT_EQ(node->GetStyle()->GetSymbolChar(), '.');
    }
    EXPECT_EQ(map.GetSelectionCount(), 0);

    // Close Port: the track joins the layer with one vertex per node.
    ClosePort();
    EXPECT_FALSE(dlg->IsConnected());
    EXPECT_FALSE(dlg->GetLink().IsReaderRunning());
    auto tracks = Tracks(Layer());
    ASSERT_EQ(tracks.size(), 1u);
    auto* track = dynamic_cast<CMapPolyline*>(tracks[0].get());
    ASSERT_NE(track, nullptr);
    track->LoadGeometry();
    ASSERT_EQ(track->GetPointCount(), 4);
    EXPECT_NEAR(track->GetPoints()[3].x, nodes[3]->GetBoundary().left, 1e-6);

    // The layer file holds both when opened again in another map.
    ASSERT_TRUE(map.SaveWorkspace(folder.File("map.kwz")));
    ASSERT_TRUE(map.GetMapModel()->SaveMapDatabase());
    layerfile::LetFilesGo(*map.GetMapModel());
    CMUIMap reader;
    reader.LoadWorkspace(folder.File("map.kwz"));
    CMapLayer* reopened = reader.GetMapModel()->GetLayerAt(0);
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->GetPointObjects().GetCount(), 4);
    EXPECT_EQ(Tracks(reopened).size(), 1u);
    CMapObject* first = reopened->GetPointObjects().GetHead();
    EXPECT_EQ(atof(first->GetAttributeText(reopened->FindField("LONGITUDE"))), fixes[0].lon);
}

// Epochs the receiver says are no fix are refused, counted and told; a fix
// without a satellite count, or with three satellites, is a fix all the same.
TEST_F(GpsRecording, FixesTheirSentencesRefuseAreCountedNotPlaced)
{
    std::vector<CString> lines;
    dlg = std::make_unique<CGpsDataDlg>(&map, CGpsDataDlg::kModeSerial);
    dlg->SetStatusLineSink([&](const CString& line) { lines.push_back(line); });
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    const std::string lat = testsupport::Latitude(48.1), lon = testsupport::Longitude(11.5);
    const struct {
        std::string sentence;
        bool placed;
    } epochs[] = {
        {Nmea("GPRMC,100000,V," + testsupport::Latitude(48.2) + "," + lon + ",0.5,90.0,120419,,"), false},
        {Nmea("GPGGA,100001," + testsupport::Latitude(48.3) + "," + lon + ",0,00,,545.4,M,46.9,M,,"), false},
        {Nmea("GNRMC,100002,A," + testsupport::Latitude(48.4) + "," + lon + ",0.5,90.0,120419,,,N"), false},
        {Nmea("GPGLL," + testsupport::Latitude(48.5) + "," + lon + ",100003,V,A"), false},
        {Nmea("GPGGA,100004," + lat + "," + lon + ",2,,,,,,,,"), true},   // DGPS, satellites left empty
        {Nmea("GPGGA,100005," + testsupport::Latitude(48.1001) + "," + lon + ",1,03,2.0,545.4,M,46.9,M,,"), true},
        {Nmea("GPGGA,100006," + testsupport::Latitude(48.6) + "," + lon + ",0,00,,545.4,M,46.9,M,,"), false},
    };
    for (const auto& e : epochs)
        ASSERT_TRUE(peer.Send(e.sentence));
    PollUntilNodes(2);
    ClosePort();
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(Attribute(nodes[0], "LATITUDE"), "48.100000");
    // Neither satellites nor heights given: none recorded, not 0.
    EXPECT_EQ(Attribute(nodes[0], "SATELLITEVIEW"), "");
    EXPECT_EQ(Attribute(nodes[0], "ALTITUDE"), "");
    EXPECT_EQ(Attribute(nodes[0], "GEOIDSEPARATION"), "");
    EXPECT_EQ(Attribute(nodes[1], "SATELLITEVIEW"), "3");
    EXPECT_EQ(Attribute(nodes[1], "ALTITUDE"), "545.400000");
    EXPECT_EQ(dlg->GetCounts().nodes, 2);
    EXPECT_EQ(dlg->GetCounts().refused, 5);
    CString told;
    dlg->GetDlgItemText(IDC_GPS_RECORDED, told);
    EXPECT_EQ(told, "Recorded into \"Track\": 2 nodes; 5 fixes refused (the last: GGA fix quality 0)");
    // The main window's status line said so while it ran, and let go at the end.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Recording GPS into \"Track\": 2 nodes; 5 fixes refused");
    EXPECT_EQ(lines.back(), "");
    // The journal keeps the refused fixes with the reason.
    GpsJournal journal;
    ASSERT_TRUE(CGpsRecordingJournal::Read(CGpsRecordingJournal::PathFor(Layer()->GetFilePath()), journal));
    ASSERT_EQ(journal.connections.size(), 1u);
    ASSERT_EQ(journal.connections[0].fixes.size(), std::size(epochs));
    for (size_t i = 0; i < std::size(epochs); ++i)
        EXPECT_EQ(journal.connections[0].fixes[i].outcome == GpsFixOutcome::kNode, epochs[i].placed) << i;
    EXPECT_EQ(journal.connections[0].fixes[0].refusal, "RMC status V");
    EXPECT_EQ(journal.connections[0].fixes[2].refusal, "RMC mode N");
    EXPECT_EQ(journal.connections[0].fixes[3].refusal, "GLL status V");
}

TEST_F(GpsRecording, ClosingTheWindowWhileRecordingKeepsTheTrack)
{
    ASSERT_TRUE(Connect(Gga(10, 20, 6)));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(peer.Send(Gga(10 + i * 1e-4, 20 + i * 1e-4, 6)));
    PollUntilNodes(4);
    ASSERT_EQ(Nodes().size(), 4u);
    dlg->SendMessage(WM_CLOSE, 0, 0);
    AfxTestProcessEvents();
    EXPECT_EQ(dlg->GetSafeHwnd(), nullptr);
    EXPECT_FALSE(dlg->GetLink().IsReaderRunning());
    EXPECT_EQ(Tracks(Layer()).size(), 1u);
}

TEST_F(GpsRecording, FailuresToConnect)
{
    // No line from the receiver: told, and the port is closed again.
    dlg = std::make_unique<CGpsDataDlg>(&map, CGpsDataDlg::kModeSerial);
    ASSERT_TRUE(dlg->Create());
    dynamic_cast<CComboBox*>(dlg->GetDlgItem(IDC_GPS_PORT))->SetCurSel(4);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_OPEN_PORT, BN_CLICKED), 0);
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(boxes.Boxes().back().text, "Receiver is not connected to COM5");
    EXPECT_FALSE(CGpsReceiverLink::GetPort().IsOpen());

    // A port that does not exist.
    dynamic_cast<CComboBox*>(dlg->GetDlgItem(IDC_GPS_PORT))->SetCurSel(31);
    AfxWriteProfileString("Serial Ports", "COM32", "/nonexistent/tty");
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_OPEN_PORT, BN_CLICKED), 0);
    EXPECT_EQ(boxes.Boxes().back().text, "Could not open COM Port!!");
    EXPECT_EQ(boxes.Boxes().back().caption, "Error");
    EXPECT_FALSE(dlg->IsConnected());
}

// A receiver that speaks once a second, its port opened 0.15 s after a burst
// that nobody heard: its next burst comes 0.85 s after the opening, longer
// than four waits of 200 ms, and it is a healthy receiver all the same.
TEST_F(GpsRecording, AOnceASecondReceiverOpenedJustAfterItsBurstConnects)
{
    dlg = std::make_unique<CGpsDataDlg>(&map, CGpsDataDlg::kModeSerial);
    ASSERT_TRUE(dlg->Create());
    dynamic_cast<CComboBox*>(dlg->GetDlgItem(IDC_GPS_PORT))->SetCurSel(4);
    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        // Quiet until the program speaks to it, right after its port opened.
        peer.Received(8, 5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(850));
        for (int i = 0; i < 4 && !stop; ++i) {
            peer.Send(Gga(10 + i * 1e-4, 20 + i * 1e-4, 6));
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
    });
    AfxSetTestClockScale(1.0);   // the receiver keeps real time
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_OPEN_PORT, BN_CLICKED), 0);
    AfxSetTestClockScale(0.02);
    stop = true;
    receiver.join();
    EXPECT_TRUE(dlg->IsConnected());
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(box.text.Find("Receiver is not connected"), -1) << box.text.GetString();
}

// The fixes to record reach the journal as the reader receives them, before
// the window's next poll: a program killed between two polls loses none.
TEST_F(GpsRecording, FixesReachTheJournalBeforeTheWindowPolls)
{
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    const CString journal = CGpsRecordingJournal::PathFor(Layer()->GetFilePath());
    // The window does not poll from here on (no timer message is handled).
    for (int i = 0; i <= 10; ++i)
        ASSERT_TRUE(peer.Send(Gga(10 + i * 1e-4, 20 + i * 1e-4, 6, "GP", "101011")));
    std::vector<CGpsEpochFix> written;
    for (int i = 0; i < 500 && written.size() < 11; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        written = JournalFixes(journal);
    }
    ASSERT_EQ(written.size(), 11u) << "the first fix is one";
    EXPECT_TRUE(Nodes().empty()) << "the window has not polled yet";
    EXPECT_NEAR(written.back().fix.latitude, 10 + 10 * 1e-4, 1e-9);
    // The window's poll then records the same fixes as nodes, with their numbers.
    PollUntilNodes(11);
    ASSERT_EQ(Nodes().size(), 11u);
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(Attribute(Nodes()[i], "LATITUDE"), written[i].fix.LatitudeAttribute());
        EXPECT_EQ(atoll(Attribute(Nodes()[i], "FIX")), written[i].fix.sequence);
    }
}

// Close Port records what the receiver sent before it, polled or not: the
// last second's fixes are not dropped, and the layer and the journal agree.
TEST_F(GpsRecording, ClosePortRecordsTheFixesNotYetPolled)
{
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    const CString journal = CGpsRecordingJournal::PathFor(Layer()->GetFilePath());
    for (int i = 0; i <= 5; ++i)
        ASSERT_TRUE(peer.Send(Gga(10 + i * 1e-4, 20, 6)));
    // Received (the reader gave them to the journal), not yet polled.
    std::vector<CGpsEpochFix> written;
    for (int i = 0; i < 500 && written.size() < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        written = JournalFixes(journal);
    }
    ASSERT_EQ(written.size(), 6u);
    ASSERT_TRUE(Nodes().empty());
    ClosePort();
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(Attribute(nodes.back(), "LATITUDE"), "10.000500");
    auto tracks = Tracks(Layer());
    ASSERT_EQ(tracks.size(), 1u);
    dynamic_cast<CMapPolyline*>(tracks[0].get())->LoadGeometry();
    EXPECT_EQ(dynamic_cast<CMapPolyline*>(tracks[0].get())->GetPointCount(), 6);
}

// ---------------------------------------------------------------- real receivers
TEST(RealReceiverLogs, AreAllThere)
{
    // CI has no shared folder: the logs come with the sources, and their absence is a failure.
    EXPECT_GE(RealLogs().size(), 30u);
}

class RealLogReplay : public GpsRecording, public ::testing::WithParamInterface<bool> {};

TEST_P(RealLogReplay, EveryLogRecordsItsOwnFixes)
{
    const bool paced = GetParam();
    const auto logs = RealLogs();
    ASSERT_GE(logs.size(), 30u);
    for (const auto& path : logs) {
        SCOPED_TRACE(path.filename().string());
        const std::string log = ReadFile(path);
        const std::vector<Fix> fixes = FixesOf(log);
        const size_t before = Nodes().size();

        // The first bytes wait in the terminal so that the connection finds a line.
        const size_t head = std::min<size_t>(log.size(), 600);
        if (!Connect(log.substr(0, head))) {
            // A log whose opening holds no complete line within the first bytes.
            ADD_FAILURE() << "did not connect";
            continue;
        }
        std::atomic<bool> sent{false};
        std::thread sender([&] {
            if (!paced) {
                peer.Send(log.substr(head), 20000);
            } else {
                // One epoch at a time: a new GGA/RMC time starts the next second.
                size_t pos = head;
                while (pos < log.size()) {
                    size_t end = std::min(log.size(), pos + 400);
                    end = log.find('\n', end);
                    end = end == std::string::npos ? log.size() : end + 1;
                    peer.Send(log.substr(pos, end - pos), 20000);
                    pos = end;
                    // Enough for the reader to take each piece by itself.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            sent = true;
        });
        for (int i = 0; i < 3000 && !sent; ++i)
            Poll(10);
        sender.join();
        Poll(200);
        ClosePort();
        ASSERT_FALSE(dlg->GetLink().IsReaderRunning());

        // Every node lies at a fix the log states.
        const auto nodes = Nodes();
        for (size_t i = before; i < nodes.size(); ++i) {
            const CFloatPoint p = dynamic_cast<CMapNode*>(nodes[i])->GetPosition();
            bool found = false;
            for (const Fix& f : fixes) {
                CDoublePoint m;
                if (CGpsFixTransform(*map.GetMapModel()).ToMap(f.lon, f.lat, m) &&
                    std::fabs(m.x - p.x) <= 1e-4 * std::max(1.0, std::fabs(m.x)) &&
                    std::fabs(m.y - p.y) <= 1e-4 * std::max(1.0, std::fabs(m.y))) {
                    found = true;
                    break;
                }
            }
            EXPECT_TRUE(found) << "node at " << p.x << ", " << p.y;
        }
        dlg.reset();
        peer.ClearReceived();
    }
    // The moving receivers among them leave nodes behind.
    EXPECT_GT(Nodes().size(), 50u);
}

INSTANTIATE_TEST_SUITE_P(FullSpeedAndRecordedPace, RealLogReplay, ::testing::Values(false, true));

// ---------------------------------------------------------------- in the field
namespace {
CString Status(CGpsDataDlg& dlg)
{
    CString text;
    dlg.GetDlgItemText(IDC_GPS_STATUS, text);
    return text;
}

}

TEST_F(GpsRecording, ANewerReceiversModeFieldsRecordEveryFix)
{
    // NMEA 2.3 and later: RMC and GLL end in a mode letter, GGA has one more field.
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    std::string fixes;
    for (int i = 1; i <= 9; ++i) {
        const std::string lat = testsupport::Latitude(47.5 + i * 1e-4), lon = testsupport::Longitude(8.5 + i * 1e-4);
        char clock[16]; // room for any int
        snprintf(clock, sizeof clock, "1010%02d", 10 + i);
        if (i % 3 == 1)
            fixes += Nmea(std::string("GNGGA,") + clock + "," + lat + "," + lon + ",1,09,0.9,400.0,M,48.0,M,,,0");
        else if (i % 3 == 2)
            fixes += Nmea(std::string("GNRMC,") + clock + ",A," + lat + "," + lon + ",0.5,90.0,240524,,,A,V");
        else
            fixes += Nmea(std::string("GNGLL,") + lat + "," + lon + "," + clock + ",A,A");
    }
    ASSERT_TRUE(peer.Send(fixes));
    // Each sentence its own epoch: the last one is complete when the port closes.
    PollUntilNodes(8);
    ClosePort();
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 9u);
    EXPECT_NEAR(atof(Attribute(nodes[0], "LATITUDE")), 47.5001, 1e-6);
    EXPECT_EQ(Attribute(nodes[1], "DATE"), "2024-05-24");   // of the RMC
    EXPECT_NEAR(atof(Attribute(nodes[8], "LATITUDE")), 47.5009, 1e-6);
    EXPECT_EQ(Attribute(nodes[8], "TIME"), "10:10:19");   // of the GLL
}

TEST_F(GpsRecording, AnUnpluggedReceiverIsReportedAndItsRecordingKept)
{
    ASSERT_TRUE(Connect(Gga(10, 20, 6)));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(peer.Send(Gga(10 + i * 1e-4, 20 + i * 1e-4, 6)));
    PollUntilNodes(5);
    ASSERT_EQ(Nodes().size(), 5u);
    peer.HangUp();
    for (int i = 0; i < 300 && dlg->IsConnected(); ++i)
        Poll(10);
    EXPECT_FALSE(dlg->IsConnected());
    EXPECT_EQ(Status(*dlg), "Receiver lost on COM5: the recording so far is kept. Open the port again to go on.");
    EXPECT_EQ(Nodes().size(), 5u);
    EXPECT_EQ(Tracks(Layer()).size(), 1u);
    EXPECT_TRUE(dlg->GetDlgItem(IDC_GPS_OPEN_PORT)->IsWindowEnabled());
    EXPECT_FALSE(dlg->GetLink().IsReaderRunning());
}

TEST_F(GpsRecording, ASilentReceiverIsShownAsSilentUntilItSpeaksAgain)
{
    ASSERT_TRUE(Connect(Gga(10, 20, 6)));
    for (int i = 0; i < 6; ++i)
        dlg->SendMessage(WM_TIMER, CGpsDataDlg::kTimerId, 0);
    EXPECT_EQ(Status(*dlg), "No data from the receiver on COM5");
    ASSERT_TRUE(peer.Send(Gga(10, 20, 6)));
    for (int i = 0; i < 300 && Status(*dlg) != "Receiver connected to COM5"; ++i)
        Poll(10);
    EXPECT_EQ(Status(*dlg), "Receiver connected to COM5");
    EXPECT_TRUE(dlg->IsConnected());
}

TEST_F(GpsRecording, ASecondWindowIsToldThePortIsInUse)
{
    ASSERT_TRUE(Connect(Gga(10, 20, 6)));
    CGpsDataDlg second(&map, CGpsDataDlg::kModeSerial);
    ASSERT_TRUE(second.Create());
    dynamic_cast<CComboBox*>(second.GetDlgItem(IDC_GPS_PORT))->SetCurSel(4);
    const size_t asked = boxes.Boxes().size();
    second.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_OPEN_PORT, BN_CLICKED), 0);
    EXPECT_FALSE(second.IsConnected());
    ASSERT_EQ(boxes.Boxes().size(), asked + 1);
    EXPECT_EQ(boxes.Boxes().back().text, "COM5 is in use by another GPS Data window. Close its port first.");
    // The first keeps its port and its fixes.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(peer.Send(Gga(10 + i * 1e-4, 20 + i * 1e-4, 6)));
    PollUntilNodes(3);
    EXPECT_TRUE(dlg->IsConnected());
    EXPECT_EQ(Nodes().size(), 3u);
    second.DestroyWindow();
}

TEST_F(GpsRecording, DataloggerSettingsAreOffWhileThePortRecords)
{
    ASSERT_TRUE(Connect(Gga(10, 20, 6)));
    EXPECT_FALSE(dlg->GetDlgItem(IDC_GPS_TRINE_SETTINGS)->IsWindowEnabled());
    ClosePort();
    EXPECT_TRUE(dlg->GetDlgItem(IDC_GPS_TRINE_SETTINGS)->IsWindowEnabled());
}

// The sentence's clock is UTC: in a zone whose daylight saving starts at 02:00
// today, a fix at 02:30 UTC keeps 02:30. The date is the receiver's: none
// while only GGA (which has no date) came, the RMC's once one came.
TEST_F(GpsRecording, TimesAreRecordedInUtcAndTheDateIsTheReceivers)
{
    std::optional<testsupport::DaylightSavingZone> zone(std::in_place);
    ASSERT_TRUE(Connect(Gga(10, 20, 6, "GP", "023000")));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(peer.Send(Gga(10 + i * 1e-4, 20 + i * 1e-4, 6, "GP", "023000")));
    PollUntilNodes(3);
    CString shown, date;
    dlg->GetDlgItemText(IDC_GPS_UTC_TIME, shown);
    dlg->GetDlgItemText(IDC_GPS_DATE, date);
    EXPECT_EQ(shown, "02:30:00");
    EXPECT_EQ(date, "") << "a date the receiver did not give";
    ASSERT_TRUE(peer.Send(Nmea("GPRMC,023001.50,A," + testsupport::Latitude(10.0003) + "," +
                               testsupport::Longitude(20.0003) + ",0.5,90.0,120419,,,A")));
    for (int i = 0; i < 300 && date.IsEmpty(); ++i) {
        Poll(10);
        dlg->GetDlgItemText(IDC_GPS_DATE, date);
    }
    // An RMC alone is an epoch of another kind: complete when the port closes.
    ClosePort();
    const auto nodes = Nodes();
    zone.reset();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(Attribute(nodes[1], "TIME"), "02:30:00");
    EXPECT_EQ(Attribute(nodes[1], "DATE"), "");
    EXPECT_EQ(Attribute(nodes[3], "TIME"), "02:30:01.50");
    EXPECT_EQ(Attribute(nodes[3], "DATE"), "2019-04-12");
    EXPECT_EQ(date, "12/04/2019");
    // The day is a date the layer sorts and queries as one.
    const int day = Layer()->FindField("Date");
    ASSERT_GE(day, 0);
    EXPECT_EQ(Layer()->GetField(day).GetType(), FIELD_TYPE_DATE);
}

// Ten fixes a second due north, each 1.8 cm on from the last, a tenth of a
// pixel at the recording's first zoom: every fix is a node, the first (which
// centres the map) too, whatever the zoom and although the longitude never
// changes, with the receiver's digits and the tenth of its second.
TEST_F(GpsRecording, AWalkDueNorthRecordsEveryFixWhateverTheZoom)
{
    const auto fix = [](int i) {
        char body[160];
        snprintf(body, sizeof body, "GNGGA,1200%02d.%d0,4807.%05d,N,01131.00000,E,1,09,0.9,500.0,M,48.0,M,,",
                 i / 10, i % 10, 100 + i);
        return Nmea(body);
    };
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    std::string walk;
    for (int i = 0; i < 100; ++i)
        walk += fix(i) + Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43");
    ASSERT_TRUE(peer.Send(walk, 20000));
    PollUntilNodes(100);
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 100u);
    // 4807.00101: 7.00101 / 60 = 0.1166835 exactly; 4807.00199 recurs.
    EXPECT_EQ(Attribute(nodes[1], "LATITUDE"), "48.1166835");
    EXPECT_EQ(Attribute(nodes.back(), "LATITUDE"), "48.116699833333");
    EXPECT_EQ(Attribute(nodes.back(), "LONGITUDE"), "11.516666666667");
    EXPECT_EQ(Attribute(nodes.front(), "TIME"), "12:00:00.00");
    EXPECT_EQ(Attribute(nodes[1], "TIME"), "12:00:00.10");
    EXPECT_EQ(Attribute(nodes.back(), "TIME"), "12:00:09.90");
    for (size_t i = 1; i < nodes.size(); ++i)
        EXPECT_GT(dynamic_cast<CMapNode*>(nodes[i])->GetPosition().y,
                  dynamic_cast<CMapNode*>(nodes[i - 1])->GetPosition().y) << i;
    ClosePort();
    auto tracks = Tracks(Layer());
    ASSERT_EQ(tracks.size(), 1u);
    dynamic_cast<CMapPolyline*>(tracks[0].get())->LoadGeometry();
    EXPECT_EQ(dynamic_cast<CMapPolyline*>(tracks[0].get())->GetPointCount(), 100);
}

// A centimetre receiver standing nearly still: its positions change in one
// coordinate at a time, by a few millimetres. Every fix at a new position is
// a node (the first, which centres the map, too), at the fix's own degrees,
// with its date and height, and the journal holds the same fixes.
TEST_F(GpsRecording, ACentimetreReceiversLogRecordsEveryDistinctFix)
{
    const std::string log = ReadFile(std::filesystem::path(KV_TEST_DATA_DIR) / "nmea" / "ublox-zed-f9p-4gnss.nmea");
    std::vector<Fix> moves;   // the log's fixes that differ from the one before
    for (const Fix& f : FixesOf(log))
        if (moves.empty() || f.lat != moves.back().lat || f.lon != moves.back().lon)
            moves.push_back(f);
    ASSERT_GT(moves.size(), 20u);
    // Satellites only until the window has connected; then the whole log.
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    ASSERT_TRUE(peer.Send(log, 20000));
    PollUntilNodes(moves.size());
    Poll(200);
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), moves.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The degrees of the written minutes to far better than a millimetre.
        EXPECT_NEAR(atof(Attribute(nodes[i], "LATITUDE")), moves[i].lat, 1e-10) << i;
        EXPECT_NEAR(atof(Attribute(nodes[i], "LONGITUDE")), moves[i].lon, 1e-10) << i;
        EXPECT_EQ(Attribute(nodes[i], "DATE"), "2019-04-12") << i;
        EXPECT_NE(Attribute(nodes[i], "ALTITUDE"), "") << i;
    }
    std::vector<CGpsEpochFix> journal;
    for (const CGpsEpochFix& f : JournalFixes(CGpsRecordingJournal::PathFor(Layer()->GetFilePath())))
        if (f.outcome == GpsFixOutcome::kNode)
            journal.push_back(f);
    ASSERT_EQ(journal.size(), nodes.size());
    for (size_t i = 0; i < journal.size(); ++i)
        EXPECT_NEAR(journal[i].fix.latitude, moves[i].lat, 1e-12) << i;
}

// A recording lives in the layer's open transaction until the map is saved:
// its journal beside the layer keeps it through a crash, and the map offers it
// back when it is opened again.
TEST_F(GpsRecording, ARecordingTheProgramDidNotLiveToSaveIsOfferedBack)
{
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    // Due south, the tenths of the second written.
    for (int i = 0; i <= 6; ++i)
        ASSERT_TRUE(peer.Send(Gga(-27.2 - i * 1e-4, -153.05, 8, "GN", "101011.25")));
    PollUntilNodes(7);
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 7u);
    const CString journal = CGpsRecordingJournal::PathFor(Layer()->GetFilePath());
    const std::vector<CGpsEpochFix> written = JournalFixes(journal);
    ASSERT_EQ(written.size(), 7u);
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_NEAR(written[i].fix.latitude, atof(Attribute(nodes[i], "LATITUDE")), 1e-9);
        EXPECT_NEAR(written[i].fix.longitude, atof(Attribute(nodes[i], "LONGITUDE")), 1e-9);
    }
    std::vector<CFloatPoint> recorded;
    std::vector<std::array<CString, 3>> attributes;
    for (CMapObject* n : nodes) {
        recorded.push_back(dynamic_cast<CMapNode*>(n)->GetPosition());
        attributes.push_back({Attribute(n, "LATITUDE"), Attribute(n, "LONGITUDE"), Attribute(n, "TIME")});
    }

    CMUIMap again;
    ASSERT_NO_FATAL_FAILURE(EndUnsavedAndOpenAgain(journal, again));
    CMapLayer* layer = again.GetMapModel()->GetLayerAt(0);
    ASSERT_EQ(layer->GetPointObjects().GetCount(), 0);
    {
        ModalRecorder yes({IDYES});
        EXPECT_EQ(OfferGpsRecordings(again), 1);
        ASSERT_EQ(yes.Boxes().size(), 1u);
        EXPECT_NE(yes.Boxes()[0].text.Find("\"Track\" was not saved before the program ended: 7 positions."), -1);
    }
    const auto back = gpstest::PointObjects(layer);
    ASSERT_EQ(back.size(), 7u);
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(dynamic_cast<CMapNode*>(back[i])->GetPosition().x, recorded[i].x);
        EXPECT_EQ(dynamic_cast<CMapNode*>(back[i])->GetPosition().y, recorded[i].y);
        // The recording given back says what the live one said, digit for digit.
        EXPECT_EQ(Attribute(back[i], "LATITUDE"), attributes[i][0]);
        EXPECT_EQ(Attribute(back[i], "LONGITUDE"), attributes[i][1]);
        EXPECT_EQ(Attribute(back[i], "TIME"), attributes[i][2]);
        EXPECT_EQ(Attribute(back[i], "TIME"), "10:10:11.25");
        EXPECT_EQ(Attribute(back[i], "SATELLITEVIEW"), "8");
    }
    EXPECT_EQ(Tracks(layer).size(), 1u);
    EXPECT_TRUE(again.IsModified());

    // Saved, the journal is done with; a journal whose fixes the layer holds
    // is dropped without a question.
    ASSERT_TRUE(again.GetMapModel()->SaveMapDatabase());
    {
        ModalRecorder none;
        EXPECT_EQ(OfferGpsRecordings(again), 0);
        EXPECT_TRUE(none.Boxes().empty());
    }
    DropGpsRecordingJournals(*again.GetMapModel());
    EXPECT_FALSE(std::filesystem::exists(std::string(journal)));
    again.DestroyWindow();
}

TEST_F(GpsRecording, ARecordingGivenUpIsNotOfferedAgain)
{
    ASSERT_TRUE(Connect(Gga(50, 5, 8)));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(peer.Send(Gga(50 + i * 1e-4, 5 + i * 1e-4, 8)));
    PollUntilNodes(3);
    const CString journal = CGpsRecordingJournal::PathFor(Layer()->GetFilePath());
    CMUIMap again;
    ASSERT_NO_FATAL_FAILURE(EndUnsavedAndOpenAgain(journal, again));
    {
        ModalRecorder no({IDNO});
        EXPECT_EQ(OfferGpsRecordings(again), 1);
    }
    EXPECT_EQ(again.GetMapModel()->GetLayerAt(0)->GetPointObjects().GetCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::string(journal)));
    ModalRecorder none;
    EXPECT_EQ(OfferGpsRecordings(again), 0);
    again.DestroyWindow();
}

// The window never waits for the receiver: whether it is silent or sends ten
// fixes a second, the reader holds the link's lock only to hand lines over,
// never across a read (the platform counts every wait of a worker under a
// lock), so each poll of the window takes the lines at once.
TEST_F(GpsRecording, TheWindowNeverWaitsForASilentOrA10HzReceiver)
{
    ASSERT_TRUE(Connect(Gga(10, 20, 6)));
    const unsigned long long before = AfxWorkerWaitsUnderLock();
    for (int i = 0; i < 20; ++i)   // silent
        Poll(10);
    std::atomic<bool> done{false};
    std::thread tenHertz([&] {
        for (int i = 0; i < 30; ++i) {
            peer.Send(Gga(10 + i * 1e-4, 20 + i * 1e-4, 6));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        done = true;
    });
    for (int i = 0; i < 3000 && !done; ++i)
        Poll(10);
    tenHertz.join();
    PollUntilNodes(30);
    EXPECT_EQ(AfxWorkerWaitsUnderLock() - before, 0u);
    EXPECT_EQ(Nodes().size(), 30u);
}

// ---------------------------------------------------------------- through gpsd
namespace {
// The receiver behind gpsd: gpsd passes on only what comes once the window
// watches, so it keeps saying where it stands (no new position: no node) until
// the test has it move.
class StandingReceiver {
public:
    explicit StandingReceiver(SerialPeer& peer)
        : m_thread([this, &peer] {
              while (!m_stop) {
                  peer.Send(Gga(10, 20, 6));
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~StandingReceiver() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Chooses gpsd in the window's port list, at `host` and `port`, and presses Open Port.
void OpenGpsd(CGpsDataDlg& dlg, const char* host, const CString& port)
{
    auto* ports = dynamic_cast<CComboBox*>(dlg.GetDlgItem(IDC_GPS_PORT));
    ports->SetCurSel(ports->GetCount() - 1);
    CString chosen;
    ports->GetLBText(ports->GetCurSel(), chosen);
    EXPECT_EQ(chosen, "gpsd");
    dlg.SetDlgItemText(IDC_GPS_GPSD_HOST, host);
    dlg.SetDlgItemText(IDC_GPS_GPSD_PORT, port);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_OPEN_PORT, BN_CLICKED), 0);
}
}

TEST_F(GpsRecording, ThroughGpsdTheWindowRecordsAndTellsGpsdGoingAway)
{
    GpsdPeer gpsd(peer.DevicePath());
    ASSERT_TRUE(gpsd.IsRunning()) << "gpsd did not start (tools/install-deps.sh installs it)";
    CString port;
    port.Format("%u", (unsigned)gpsd.Port());
    dlg = std::make_unique<CGpsDataDlg>(&map, CGpsDataDlg::kModeSerial);
    ASSERT_TRUE(dlg->Create());
    EXPECT_EQ(Status(*dlg), "Ready");
    const unsigned long long before = AfxWorkerWaitsUnderLock();
    StandingReceiver standing(peer);
    AfxSetTestClockScale(1.0);   // the first line's wait, as the program has it
    OpenGpsd(*dlg, "localhost", port);
    AfxSetTestClockScale(0.02);
    standing.Stop();
    ASSERT_TRUE(dlg->IsConnected()) << (boxes.Boxes().empty() ? "" : boxes.Boxes().back().text.GetString());
    EXPECT_EQ(Status(*dlg), "Receiver connected to gpsd localhost:" + port);
    EXPECT_FALSE(dlg->GetDlgItem(IDC_GPS_GPSD_PORT)->IsWindowEnabled());
    dlg->KillTimer(CGpsDataDlg::kTimerId);
    dlg->SetTimer(CGpsDataDlg::kTimerId, 1000, nullptr);

    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(peer.Send(Gga(10 + i * 1e-4, 20 + i * 1e-4, 6)));
    PollUntilNodes(5);
    // The standing receiver's position is a node when its sentence came once
    // the recording had begun; the moves are the nodes after it.
    const size_t standingNodes = Nodes().size() - 5;
    ASSERT_LE(standingNodes, 1u);
    EXPECT_NEAR(atof(Attribute(Nodes().back(), "LATITUDE")), 10.0005, 1e-9);

    gpsd.Stop();
    for (int i = 0; i < 3000 && dlg->IsConnected(); ++i)
        Poll(10);
    EXPECT_FALSE(dlg->IsConnected());
    EXPECT_EQ(Status(*dlg), "Receiver lost on gpsd localhost:" + port +
                                ": the recording so far is kept. Open the port again to go on.");
    EXPECT_EQ(Nodes().size(), 5u + standingNodes);
    EXPECT_EQ(Tracks(Layer()).size(), 1u);
    EXPECT_TRUE(dlg->GetDlgItem(IDC_GPS_GPSD_PORT)->IsWindowEnabled());
    EXPECT_FALSE(dlg->GetLink().IsReaderRunning());
    EXPECT_EQ(AfxWorkerWaitsUnderLock() - before, 0u);
}

TEST_F(GpsRecording, AGpsdAddressThatCannotBeOneOrIsRefusedIsTold)
{
    dlg = std::make_unique<CGpsDataDlg>(&map, CGpsDataDlg::kModeSerial);
    ASSERT_TRUE(dlg->Create());
    const struct {
        const char* host;
        CString port;
        const char* told;
    } cases[] = {
        {"localhost", "0", "\"0\" is not a port: enter a number from 1 to 65535 (gpsd listens on 2947)."},
        {"localhost", "gps", "\"gps\" is not a port: enter a number from 1 to 65535 (gpsd listens on 2947)."},
        {"", "2947", "Enter the name or address of the computer where gpsd runs (localhost for this one)."},
        {"gps box", "2947",
         "\"gps box\" is not a host name or address: use letters, digits, dots, hyphens and colons."},
    };
    for (const auto& c : cases) {
        const size_t told = boxes.Boxes().size();
        OpenGpsd(*dlg, c.host, c.port);
        ASSERT_EQ(boxes.Boxes().size(), told + 1) << c.host << ":" << c.port;
        EXPECT_EQ(boxes.Boxes().back().text, c.told);
        EXPECT_EQ(boxes.Boxes().back().caption, "Error");
        EXPECT_FALSE(dlg->IsConnected());
        EXPECT_FALSE(dlg->GetLink().IsReaderRunning());
    }
    // Nothing listens there: told at once, with the reason.
    CString port;
    port.Format("%u", (unsigned)GpsdPeer::FreePort());
    OpenGpsd(*dlg, "127.0.0.1", port);
    EXPECT_FALSE(dlg->IsConnected());
    EXPECT_EQ(boxes.Boxes().back().text, "Receiver is not connected to gpsd 127.0.0.1:" + port + " (Connection refused)");
    EXPECT_EQ(Status(*dlg), "Ready");
}

// ---------------------------------------------------------------- a save in the middle, a kill, the peers
namespace {
// One value that `sql` reads from the SQLite file `path`, as another program reads it.
long long FileCount(const CString& path, const char* sql)
{
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

const char kNodes[] = "select count(*) from _MapGeoData where mapeObjectType = 5";
const char kDistinctNodes[] =
    "select count(*) from (select distinct m.Time, m.Latitude, m.Longitude from _MapGeoData g "
    "join _MapMetaData m on m.mapeID = g.mapeID where g.mapeObjectType = 5)";
const char kTracks[] = "select count(*) from _MapGeoData where mapeObjectType = 7";

// A GGA of a walk north-east, the `i`th second after 12:00.
std::string Step(int i)
{
    char clock[16];
    snprintf(clock, sizeof clock, "12%02d%02d", i / 60, i % 60);
    return Gga(48.1 + i * 1e-5, 11.5 + i * 1e-5, 9, "GN", clock);
}

// A polyline's vertex count; -1 for an object that is none.
int VertexCount(CMapObject* object)
{
    auto* track = dynamic_cast<CMapPolyline*>(object);
    if (!track)
        return -1;
    track->LoadGeometry();
    return track->GetPointCount();
}

// What a node keeps of its fix, every recorded field.
std::vector<std::string> Recorded(CMapObject* node)
{
    std::vector<std::string> values;
    for (const char* name : {"LATITUDE", "LONGITUDE", "SATELLITEVIEW", "TIME", "DATE", "ALTITUDE", "GEOIDSEPARATION",
                             "FIX"})
        values.push_back(gpstest::Attribute(node, name).GetString());
    return values;
}
}

// Record, save at fix 20, record on, killed at fix 35: the saved layer holds
// the track of the first 20; the offer brings back the 15 that followed,
// nothing twice, and they extend that track.
TEST_F(GpsRecording, ASaveInTheMiddleKeepsTheTrackAndRecoveryAddsOnlyWhatFollowed)
{
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(peer.Send(Step(i)));
    PollUntilNodes(20);
    // Save, as the document's Save does it.
    dlg->StoreTrackSoFar();
    ASSERT_TRUE(map.SaveWorkspace(folder.File("map.kwz")));
    ASSERT_TRUE(map.GetMapModel()->SaveMapDatabase());
    DropGpsRecordingJournals(*map.GetMapModel());
    const CString layerFile = Layer()->GetFilePath();
    const CString journal = CGpsRecordingJournal::PathFor(layerFile);
    EXPECT_TRUE(std::filesystem::exists(std::string(journal))) << "the recording runs on into its journal";
    for (int i = 20; i < 35; ++i)
        ASSERT_TRUE(peer.Send(Step(i)));
    PollUntilNodes(35);

    CMUIMap again;
    ASSERT_NO_FATAL_FAILURE(EndUnsavedAndOpenAgain(journal, again));
    EXPECT_EQ(FileCount(layerFile, kNodes), 20);
    EXPECT_EQ(FileCount(layerFile, kTracks), 1);
    CMapLayer* layer = again.GetMapModel()->GetLayerAt(0);
    ASSERT_EQ(Tracks(layer).size(), 1u);
    EXPECT_EQ(VertexCount(Tracks(layer)[0].get()), 20);
    {
        ModalRecorder yes({IDYES});
        EXPECT_EQ(OfferGpsRecordings(again), 1);
        ASSERT_EQ(yes.Boxes().size(), 1u);
        EXPECT_NE(yes.Boxes()[0].text.Find("was not saved before the program ended: 15 positions."), -1);
    }
    ASSERT_TRUE(again.GetMapModel()->SaveMapDatabase());
    EXPECT_EQ(FileCount(layerFile, kNodes), 35);
    EXPECT_EQ(FileCount(layerFile, kDistinctNodes), 35);
    EXPECT_EQ(FileCount(layerFile, kTracks), 1);
    auto tracks = Tracks(layer);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(VertexCount(tracks[0].get()), 35);
    auto* track = dynamic_cast<CMapPolyline*>(tracks[0].get());
    const auto nodes = gpstest::PointObjects(layer);
    ASSERT_EQ(nodes.size(), 35u);
    EXPECT_NEAR(track->GetPoints()[34].y, nodes[34]->GetBoundary().top, 1e-6);
    EXPECT_EQ(Attribute(nodes[34], "FIX"), "35");
    again.DestroyWindow();
}

// The same sentences give the same nodes, every field of them, whether they
// were recorded live, given back from the journal after a kill, or drawn from
// the log file: the DGPS receiver without a satellite count, and a receiver
// with heights and dates.
class SameNodes : public GpsRecording, public ::testing::WithParamInterface<const char*> {};

TEST_P(SameNodes, FromTheLiveRecordingItsJournalAndTheLogImport)
{
    const std::filesystem::path path = std::filesystem::path(KV_TEST_DATA_DIR) / "nmea" / GetParam();
    const std::string log = ReadFile(path);
    const size_t expected = gpstest::PlacedFixesOf(log).size();
    ASSERT_GT(expected, 1u);
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    ASSERT_TRUE(peer.Send(log, 20000));
    PollUntilNodes(expected);
    const CString journal = CGpsRecordingJournal::PathFor(Layer()->GetFilePath());
    std::vector<std::vector<std::string>> live;
    for (CMapObject* node : Nodes())
        live.push_back(Recorded(node));
    ASSERT_EQ(live.size(), expected);

    CMUIMap again;
    ASSERT_NO_FATAL_FAILURE(EndUnsavedAndOpenAgain(journal, again));
    {
        ModalRecorder yes({IDYES});
        EXPECT_EQ(OfferGpsRecordings(again), 1);
    }
    std::vector<std::vector<std::string>> recovered;
    for (CMapObject* node : gpstest::PointObjects(again.GetMapModel()->GetLayerAt(0)))
        recovered.push_back(Recorded(node));
    EXPECT_EQ(recovered, live);
    again.DestroyWindow();

    // The log drawn into a map of its own.
    const std::string other = folder.Path() + "/import";
    std::filesystem::create_directories(other);
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace((other + "/map.kwz").c_str()));
    CMUIMap importer;
    ASSERT_TRUE(importer.Create(CRect(0, 0, 400, 300), &host, 202, WS_CHILD | WS_VISIBLE));
    importer.LoadWorkspace((other + "/map.kwz").c_str());
    CMapLayer* target = importer.GetMapModel()->GetLayerAt(0);
    const GpsLogImportResult result = ImportGpsLog(importer, target, path.c_str());
    EXPECT_EQ(result.nodes, (int)expected);
    std::vector<std::vector<std::string>> imported;
    for (CMapObject* node : gpstest::PointObjects(target))
        imported.push_back(Recorded(node));
    EXPECT_EQ(imported, live);
    importer.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Receivers, SameNodes, ::testing::Values("saab-r4-ais-hdt.nmea", "sirf2-haicom305n.nmea"));

// ---------------------------------------------------------------- following, speed, the port remembered
TEST_F(GpsRecording, TheViewFollowsThePositionUntilTheUserPansOrZooms)
{
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    EXPECT_TRUE(dlg->IsFollowing());
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_GPS_FOLLOW), BST_CHECKED);
    CMapModel* model = map.GetMapModel();
    // Where a fix lies in the window, in pixels from its left and bottom.
    const auto inWindow = [&](double lat, double lon) {
        CDoublePoint at;
        CGpsFixTransform(*model).ToMap(lon, lat, at);
        return CDoublePoint((at.x - model->GetXOffset()) / model->GetZoom(),
                            (at.y - model->GetYOffset()) / model->GetZoom());
    };
    // Due east, a sixth of the window's width a fix at the first scale.
    const auto east = [](int i) { return Gga(48.1, 11.5 + i * 1.1e-4, 9, "GN", "120000"); };
    // The first epoch is complete when the second begins.
    ASSERT_TRUE(peer.Send(east(0) + east(1)));
    PollUntilNodes(2);
    const double firstOffset = model->GetXOffset();
    for (int i = 2; i <= 12; ++i) {
        ASSERT_TRUE(peer.Send(east(i)));
        PollUntilNodes((size_t)i + 1);
        const CDoublePoint p = inWindow(48.1, 11.5 + i * 1.1e-4);
        EXPECT_GE(p.x, 0) << i;
        EXPECT_LE(p.x, 400) << i;
    }
    EXPECT_GT(model->GetXOffset(), firstOffset) << "the view never panned";

    // The user pans (Shift and the wheel): following stops until asked again.
    AfxTestWheel(map.GetSafeHwnd(), 200, 150, 120, MK_SHIFT);
    AfxTestProcessEvents();
    const double userOffset = model->GetXOffset();
    for (int i = 13; i <= 24; ++i)
        ASSERT_TRUE(peer.Send(east(i)));
    PollUntilNodes(25);
    EXPECT_FALSE(dlg->IsFollowing());
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_GPS_FOLLOW), BST_UNCHECKED);
    EXPECT_EQ(model->GetXOffset(), userOffset);
    EXPECT_GT(inWindow(48.1, 11.5 + 24 * 1.1e-4).x, 400) << "the position has left the window";

    // Asked again (the window's check box): the view centres on the position at once.
    dlg->CheckDlgButton(IDC_GPS_FOLLOW, BST_CHECKED);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_FOLLOW, BN_CLICKED), 0);
    EXPECT_TRUE(dlg->IsFollowing());
    EXPECT_NEAR(inWindow(48.1, 11.5 + 24 * 1.1e-4).x, 200, 1);

    // A zoom (Ctrl and the wheel) stops it too.
    AfxTestWheel(map.GetSafeHwnd(), 200, 150, 120, MK_CONTROL);
    AfxTestProcessEvents();
    ASSERT_TRUE(peer.Send(east(25)));
    PollUntilNodes(26);
    EXPECT_FALSE(dlg->IsFollowing());
}

// An RMC gives the speed in knots; the window shows it in km/h as well.
TEST_F(GpsRecording, TheSpeedIsShownInBothUnitsWhicheverSentenceGaveIt)
{
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    const auto shown = [&](int id) {
        CString text;
        dlg->GetDlgItemText(id, text);
        return atof(text);
    };
    ASSERT_TRUE(peer.Send(Nmea("GPRMC,120000,A," + testsupport::Latitude(48.1) + "," + testsupport::Longitude(11.5) +
                               ",2.72,90.0,120419,,")));
    for (int i = 0; i < 300 && shown(IDC_GPS_SPEED_KNOTS) == 0; ++i)
        Poll(10);
    EXPECT_DOUBLE_EQ(shown(IDC_GPS_SPEED_KNOTS), 2.72);
    EXPECT_NEAR(shown(IDC_GPS_SPEED_KMH), 2.72 * 1.852, 1e-4);
    // A VTG with km/h alone.
    ASSERT_TRUE(peer.Send(Nmea("GPVTG,90.0,T,,M,,N,10.0,K")));
    for (int i = 0; i < 300 && shown(IDC_GPS_SPEED_KMH) != 10.0; ++i)
        Poll(10);
    EXPECT_DOUBLE_EQ(shown(IDC_GPS_SPEED_KMH), 10.0);
    EXPECT_NEAR(shown(IDC_GPS_SPEED_KNOTS), 10.0 / 1.852, 1e-4);
}

TEST_F(GpsRecording, TheWindowRemembersThePortChosenLast)
{
    ASSERT_TRUE(Connect(Gga(10, 20, 6), 3));   // COM5 at 9600
    ClosePort();
    dlg->DestroyWindow();
    dlg.reset();
    CGpsDataDlg next(&map, CGpsDataDlg::kModeSerial);
    ASSERT_TRUE(next.Create());
    CString port, rate;
    next.GetDlgItemText(IDC_GPS_PORT, port);
    next.GetDlgItemText(IDC_GPS_BAUD_RATE, rate);
    EXPECT_EQ(port, "COM5");
    EXPECT_EQ(rate, "9600");
    next.DestroyWindow();
}

// gpsd goes and comes back: with "Reconnect to gpsd" checked the recording
// waits, says so, connects again by itself and goes on into the same track.
TEST_F(GpsRecording, AGpsdThatComesBackIsReconnectedWhenAskedFor)
{
    GpsdPeer gpsd(peer.DevicePath());
    ASSERT_TRUE(gpsd.IsRunning());
    CString port;
    port.Format("%u", (unsigned)gpsd.Port());
    dlg = std::make_unique<CGpsDataDlg>(&map, CGpsDataDlg::kModeSerial);
    ASSERT_TRUE(dlg->Create());
    dlg->CheckDlgButton(IDC_GPS_RECONNECT, BST_CHECKED);
    {
        StandingReceiver standing(peer);
        AfxSetTestClockScale(1.0);
        OpenGpsd(*dlg, "localhost", port);
        AfxSetTestClockScale(0.02);
    }
    ASSERT_TRUE(dlg->IsConnected());
    dlg->KillTimer(CGpsDataDlg::kTimerId);
    dlg->SetTimer(CGpsDataDlg::kTimerId, 1000, nullptr);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(peer.Send(Gga(10 + i * 1e-4, 20 + i * 1e-4, 6, "GP", "100000")));
    PollUntilNodes(3);
    const size_t before = Nodes().size();

    gpsd.Stop();
    for (int i = 0; i < 3000 && Status(*dlg).Find("connecting again") < 0; ++i)
        Poll(10);
    EXPECT_TRUE(dlg->IsConnected()) << "the recording waits for gpsd";
    EXPECT_NE(Status(*dlg).Find("Receiver lost on gpsd localhost:" + port), -1) << Status(*dlg).GetString();
    // It tries, and tries again later, while gpsd is away.
    for (int i = 0; i < 3000 && Status(*dlg).Find("tried 2 times") < 0; ++i)
        Poll(10);
    EXPECT_NE(Status(*dlg).Find("tried 2 times"), -1) << Status(*dlg).GetString();

    ASSERT_TRUE(gpsd.Restart());
    {
        StandingReceiver standing(peer);
        for (int i = 0; i < 5000 && Status(*dlg) != "Receiver connected to gpsd localhost:" + port + " again"; ++i)
            Poll(10);
    }
    EXPECT_EQ(Status(*dlg), "Receiver connected to gpsd localhost:" + port + " again");
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(peer.Send(Gga(11 + i * 1e-4, 21 + i * 1e-4, 6, "GP", "100100")));
    PollUntilNodes(before + 3);
    EXPECT_NEAR(atof(Attribute(Nodes().back(), "LATITUDE")), 11.0003, 1e-9);
    ClosePort();
    auto tracks = Tracks(Layer());
    ASSERT_EQ(tracks.size(), 1u) << "one recording, one track";
    EXPECT_EQ(VertexCount(tracks[0].get()), (int)Nodes().size());
}

// ---------------------------------------------------------------- the export of a recording
namespace {
// What `command` prints; empty when it fails.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        if (pclose(pipe) != 0)
            out.clear();
    }
    return out;
}

// The value after "name (Type) = " on each of ogrinfo's lines that has one, in order.
std::vector<std::string> OgrValues(const std::string& listing, const std::string& field)
{
    std::vector<std::string> values;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("  " + field + " (");
        const size_t eq = line.find(") = ");
        if (at == 0 && eq != std::string::npos)
            values.push_back(line.substr(eq + 4));
    }
    return values;
}

// The field `index` of a sentence `body` (without "$" and checksum) of `log`
// whose address ends in `mnemonic` and whose time field is `clock`; empty for none.
std::string SentenceField(const std::string& log, const char* mnemonic, const std::string& clock, size_t index)
{
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 7 || line[0] != '$' || line.compare(3, 3, mnemonic) != 0)
            continue;
        std::vector<std::string> f;
        std::stringstream fields(line.substr(1, line.find('*') - 1));
        for (std::string field; std::getline(fields, field, ',');)
            f.push_back(field);
        if (f.size() > index && f[1] == clock)
            return f[index];
    }
    return std::string();
}
}

// A recorded layer exported to GPX: every point has its time (the node's date
// and UTC time) and its elevation (the GGA's height above mean sea level), as
// OGR and GPSBabel read them back, equal to what the sentences said.
TEST_F(GpsRecording, TheGpxExportOfARecordingHasEveryPointsTimeAndHeight)
{
    const std::string log = ReadFile(std::filesystem::path(KV_TEST_DATA_DIR) / "nmea" / "ublox-zed-f9p-4gnss.nmea");
    const size_t expected = gpstest::PlacedFixesOf(log).size();
    ASSERT_NO_FATAL_FAILURE(RecordWhole(log, expected));
    ASSERT_TRUE(map.SaveWorkspace(folder.File("map.kwz")));
    ASSERT_TRUE(map.GetMapModel()->SaveMapDatabase());
    // The receiver's own words for each node: time, date (RMC ddmmyy) and height.
    struct Said {
        std::string time, ele;
    };
    std::vector<Said> said;
    for (CMapObject* node : Nodes()) {
        std::string clock = Attribute(node, "TIME").GetString();
        clock.erase(std::remove(clock.begin(), clock.end(), ':'), clock.end());
        const std::string date = SentenceField(log, "RMC", clock, 9);
        ASSERT_EQ(date.size(), 6u) << clock;
        // ogrinfo's form: 2019/04/12 00:39:56+00, with milliseconds where there are any.
        std::string time = "20" + date.substr(4, 2) + "/" + date.substr(2, 2) + "/" + date.substr(0, 2) + " " +
                           clock.substr(0, 2) + ":" + clock.substr(2, 2) + ":" + clock.substr(4, 2);
        if (clock.size() > 7 && std::stoi(clock.substr(7)) != 0)
            time += "." + (clock.substr(7) + "000").substr(0, 3);
        said.push_back({time + "+00", SentenceField(log, "GGA", clock, 9)});
    }

    const std::string gpx = folder.Path() + "/recorded.gpx";
    GpxExportCounts counts;
    {
        ModalRecorder closing;
        ASSERT_EQ(ExportLayerFileToGpxFile(map.GetMapModel(), Layer()->GetFilePath(), gpx.c_str(), &counts),
                  GpxExportResult::kWritten);
        ASSERT_EQ(closing.Boxes().size(), 1u);
        EXPECT_EQ(closing.Boxes()[0].text.Find("no date and time"), -1) << closing.Boxes()[0].text.GetString();
    }
    EXPECT_EQ(counts.timesWithoutDate, 0);
    for (const char* layer : {"waypoints", "track_points"}) {
        SCOPED_TRACE(layer);
        const std::string listing = Output("ogrinfo -ro -al -q '" + gpx + "' " + layer);
        const std::vector<std::string> times = OgrValues(listing, "time"), eles = OgrValues(listing, "ele");
        ASSERT_EQ(times.size(), said.size());
        ASSERT_EQ(eles.size(), said.size());
        for (size_t i = 0; i < said.size(); ++i) {
            EXPECT_EQ(times[i], said[i].time) << i;
            EXPECT_EQ(std::stod(eles[i]), std::stod(said[i].ele)) << i;
        }
    }
    // GPSBabel: its table of the waypoints, with the fix's quality among its columns.
    std::string table = Output("gpsbabel -i gpx -f '" + gpx + "' -o unicsv -F -");
    table.erase(std::remove(table.begin(), table.end(), '\r'), table.end());
    std::istringstream rows(table);
    const auto cellsOf = [](const std::string& line) {
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            f.push_back(cell);
        return f;
    };
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "No,Latitude,Longitude,Name,Altitude,FIX,HDOP,VDOP,PDOP,Satellites,Date,Time");
    const std::vector<std::string> header = cellsOf(row);
    const auto column = [&](const char* name) {
        return (size_t)(std::find(header.begin(), header.end(), name) - header.begin());
    };
    size_t i = 0;
    for (; std::getline(rows, row) && i < said.size(); ++i) {
        const std::vector<std::string> f = cellsOf(row);
        ASSERT_EQ(f.size(), header.size()) << row;
        EXPECT_EQ(std::stod(f[column("Altitude")]), std::stod(said[i].ele)) << i;
        EXPECT_EQ(f[column("Date")] + " " + f[column("Time")] + "+00", said[i].time) << i;
    }
    EXPECT_EQ(i, said.size());
}

// ---------------------------------------------------------------- the required quality
// A 10 Hz RTK receiver saying its own errors (GST) while RTK fixed within 5 cm
// is required: the fixes within become nodes, exactly those, and the others
// are counted in the words the window and the Close Port message use.
TEST_F(GpsRecording, AtTenHertzExactlyTheFixesWithinTheRequiredQualityBecomeNodes)
{
    struct Restore {
        GpsPreferences kept = g_GpsPreferences;
        ~Restore() { g_GpsPreferences = kept; }
    } restore;
    g_GpsPreferences.requireQuality = TRUE;
    g_GpsPreferences.worstFix = kGpsRtkFixedOnly;
    g_GpsPreferences.maxHorizontalError = 0.05;

    std::vector<std::string> epochs;
    std::vector<double> within;
    int heldForError = 0, heldForFix = 0;
    for (int i = 0; i < 60; ++i) {
        char time[32];
        snprintf(time, sizeof time, "1200%02d.%d", i / 10, i % 10);
        const double lat = 10 + i * 1e-4, lon = 20 + i * 1e-4;
        // Every seventh RTK float with centimetres, every fifth else RTK fixed with a decimetre.
        const bool fl = i % 7 == 3, far = !fl && i % 5 == 1;
        const char* latError = far ? "0.100" : "0.020";
        const char* lonError = far ? "0.080" : "0.030";   // 0.128 m or 0.036 m
        if (fl)
            ++heldForFix;
        else if (far)
            ++heldForError;
        else
            within.push_back(lat);
        char gga[200], gst[120];
        snprintf(gga, sizeof gga, "GPGGA,%s,%s,%s,%d,14,0.6,545.4,M,46.9,M,1.0,0012", time,
                 testsupport::Latitude(lat).c_str(), testsupport::Longitude(lon).c_str(), fl ? 5 : 4);
        snprintf(gst, sizeof gst, "GPGST,%s,0.5,0.02,0.01,45.0,%s,%s,0.040", time, latError, lonError);
        epochs.push_back(Nmea(gga) + Nmea(gst));
    }
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    std::atomic<bool> done{false};
    std::thread tenHertz([&] {
        for (size_t i = 0; i < epochs.size(); ++i) {
            peer.Send(epochs[i]);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        done = true;
    });
    for (int i = 0; i < 3000 && !done; ++i)
        Poll(10);
    tenHertz.join();
    PollUntilNodes(within.size());
    CString recorded;
    dlg->GetDlgItemText(IDC_GPS_RECORDED, recorded);
    boxes.Clear();
    ClosePort();

    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), within.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_NEAR(atof(Attribute(nodes[i], "LATITUDE")), within[i], 1e-7) << i;
    CString forError, forFix;
    forError.Format("%d fixes were not recorded: their horizontal error was above 0.050 m", heldForError);
    forFix.Format("%d fixes were not recorded: their fix was not RTK fixed", heldForFix);
    EXPECT_NE(recorded.Find(forError), -1) << recorded.GetString();
    EXPECT_NE(recorded.Find(forFix), -1) << recorded.GetString();
    // Close Port tells the total once more.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    CString total;
    total.Format("%d fixes of this recording were not placed as nodes", heldForError + heldForFix);
    const CString& told = boxes.Boxes()[0].text;
    EXPECT_NE(told.Find(total), -1) << told.GetString();
    EXPECT_NE(told.Find(forError), -1) << told.GetString();
    EXPECT_NE(told.Find(forFix), -1) << told.GetString();
}

namespace {
// ogrinfo's listing of a layer: each feature's "name (Type) = value" lines as
// (value, type) in the order of the file's fields.
std::vector<std::vector<std::pair<std::string, std::string>>> OgrFeatures(const std::string& listing)
{
    std::vector<std::vector<std::pair<std::string, std::string>>> features;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
            continue;
        }
        const size_t open = line.find(" ("), eq = line.find(") = ");
        if (!features.empty() && line.rfind("  ", 0) == 0 && open != std::string::npos && eq != std::string::npos)
            features.back().emplace_back(line.substr(eq + 4), line.substr(open + 2, eq - open - 2));
    }
    return features;
}
}

// A recording of a receiver that says its errors (GST), exported to a
// shapefile: ogrinfo reads every quality column back equal to what the
// receiver's sentences of the node's time said, null where it said nothing
// (no corrections, no averaging).
TEST_F(GpsRecording, TheShapefileExportOfARecordingKeepsEveryQualityColumn)
{
    const std::string log = ReadFile(std::filesystem::path(KV_TEST_DATA_DIR) / "nmea" / "ublox-zed-f9p-4gnss.nmea");
    const size_t expected = gpstest::PlacedFixesOf(log).size();
    ASSERT_NO_FATAL_FAILURE(RecordWhole(log, expected));
    ASSERT_TRUE(map.GetMapModel()->SaveMapDatabase());

    const CString shp = folder.File("recorded.shp");
    {
        ModalRecorder closing;
        CShapeConverter converter(nullptr, FALSE);
        converter.SetLayer(Layer());
        converter.Export(shp);
        ASSERT_EQ(converter.GetExportCounts().written, (int)expected);
    }
    const auto features = OgrFeatures(Output("ogrinfo -ro -al -q '" + std::string(shp) + "'"));
    const std::vector<CMapObject*> nodes = Nodes();
    ASSERT_EQ(features.size(), nodes.size());
    // The sentence and field each column comes from; the rest is compared with the node's own value.
    const std::map<std::string, std::pair<const char*, size_t>> said = {
        {"FixQuality", {"GGA", 6}},    {"SatellitesUsed", {"GGA", 7}}, {"HDOP", {"GGA", 8}},
        {"Altitude", {"GGA", 9}},      {"DgpsAge", {"GGA", 13}},       {"DgpsStation", {"GGA", 14}},
        {"LatitudeError", {"GST", 6}}, {"LongitudeError", {"GST", 7}}, {"AltitudeError", {"GST", 8}},
    };
    int nulls = 0, fromSentences = 0;
    for (size_t n = 0; n < nodes.size(); ++n) {
        ASSERT_EQ(features[n].size(), (size_t)Layer()->GetFieldCount()) << n;
        std::string clock = Attribute(nodes[n], "TIME").GetString();
        clock.erase(std::remove(clock.begin(), clock.end(), ':'), clock.end());
        for (int i = 0; i < Layer()->GetFieldCount(); ++i) {
            const std::string name = Layer()->GetField(i).GetName().GetString();
            const auto& [value, type] = features[n][(size_t)i];
            const auto from = said.find(name);
            const std::string expect = from != said.end()
                                           ? SentenceField(log, from->second.first, clock, from->second.second)
                                           : std::string(Attribute(nodes[n], name.c_str()).GetString());
            fromSentences += from != said.end() && !expect.empty();
            SCOPED_TRACE(name + " of node " + std::to_string(n) + " at " + clock);
            if (expect.empty()) {
                EXPECT_EQ(value, "(null)");
                ++nulls;
            } else if (type == "Real" || type == "Integer" || type == "Integer64") {
                EXPECT_EQ(std::stod(value), std::stod(expect));
            } else if (type == "Date") {
                EXPECT_EQ(value, expect.substr(0, 4) + "/" + expect.substr(5, 2) + "/" + expect.substr(8, 2));
            } else {
                EXPECT_EQ(value, expect);
            }
        }
    }
    // The log has errors for every fix and no corrections: both kinds were met.
    EXPECT_GT(fromSentences, 0);
    EXPECT_GT(nulls, 0);
}

// Record Averaged Node cancelled in its progress window: no node is placed,
// the fixes it took stay in the journal as taken for averaging, and the next
// fix is a node again.
TEST_F(GpsRecording, CancellingAnAveragedNodePlacesNothing)
{
    // Two fixes, so that the second, complete with its one sentence as the first was, is a node at once.
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    ASSERT_TRUE(peer.Send(Gga(10, 20, 6, "GP", "100000") + Gga(10.5, 20, 6, "GP", "100001")));
    PollUntilNodes(2);
    ASSERT_TRUE(dlg->StartAveraging());
    CGpsAverageDlg* progress = dlg->GetAverageDlg();
    ASSERT_TRUE(progress && progress->IsWindowVisible());
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(peer.Send(Gga(10.5 + i * 1e-6, 20, 6, "GP", ("10000" + std::to_string(i + 1)).c_str())));
    for (int i = 0; i < 3000 && progress->GetText().Find("5 of ") != 0; ++i)
        Poll(10);
    ASSERT_EQ(progress->GetText().Find("5 of 30 fixes"), 0) << progress->GetText().GetString();
    progress->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)progress->GetDlgItem(IDCANCEL)->m_hWnd);
    Poll();
    EXPECT_FALSE(dlg->IsAveraging());
    EXPECT_EQ(dlg->GetAverageDlg(), nullptr) << "the progress window stayed";
    EXPECT_EQ(Nodes().size(), 2u) << "a cancelled average placed a node";

    ASSERT_TRUE(peer.Send(Gga(11, 21, 6, "GP", "100010")));
    PollUntilNodes(3);
    EXPECT_EQ(Nodes().size(), 3u);
    std::string outcomes;
    for (const CGpsEpochFix& fix : JournalFixes(CGpsRecordingJournal::PathFor(Layer()->GetFilePath())))
        outcomes += (char)fix.outcome;
    EXPECT_EQ(outcomes, "NNAAAAAN");
    ClosePort();
}

// Recording into a database layer whose server stopped answering once the
// ids it reserved ahead were spent: no fix waits for the server (no progress
// window, the recording goes on), each waits for its id in the journal; the
// server back, they are placed in the order they came, and saved.
TEST_F(GpsRecording, FixesIntoADatabaseLayerWhoseServerStoppedWaitForIdsWithoutHoldingTheRecording)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS walked;");
    std::shared_ptr<CPgConnection> connection(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    CString error;
    CMapLayer* table = map.GetMapModel()->NewTableLayer(connection, "public", "walked", error);
    ASSERT_NE(table, nullptr) << error.GetString();
    // The recording goes into the map's active layer: the table's.
    Layer()->SetEditable(table == Layer() ? 1 : 0);
    table->SetEditable(1);
    ASSERT_EQ(map.GetActiveLayer(), table);
    CPgTableStore& store = static_cast<CPgLayerStore&>(table->GetStore()).GetTable();
    const Fix fixes[] = {{47.1, 8.5}, {47.1001, 8.5001}, {47.1002, 8.5002}, {47.1003, 8.5003}, {47.1004, 8.5004}};
    const auto send = [&](size_t i) {
        const std::string time = "1235" + std::to_string(10 + i);
        return peer.Send(Gga(fixes[i].lat, fixes[i].lon, 8, "GP", time.c_str()));
    };
    ASSERT_TRUE(Connect(Gga(fixes[0].lat, fixes[0].lon, 8, "GP", "123510")));
    ASSERT_TRUE(send(1));
    for (int i = 0; i < 3000 && gpstest::PointObjects(table).size() < 2; ++i)
        Poll(10);
    ASSERT_EQ(gpstest::PointObjects(table).size(), 2u);
    {
        StoppedBackend hung(connection->GetBackendPid());
        ASSERT_TRUE(hung.Stopped());
        while (store.NewIdAtHand())
            store.TakeNewId();
        ProgressWatch watch;
        for (size_t i = 2; i < std::size(fixes); ++i)
            ASSERT_TRUE(send(i));
        for (int i = 0; i < 3000 && dlg->GetFixesWaitingForIds() < 3; ++i)
            Poll(10);
        EXPECT_EQ(dlg->GetFixesWaitingForIds(), 3);
        EXPECT_EQ(gpstest::PointObjects(table).size(), 2u);
        EXPECT_TRUE(watch.Shown("").empty()) << watch.Shown("")[0];
        EXPECT_TRUE(dlg->IsConnected());
    }
    for (int i = 0; i < 3000 && dlg->GetFixesWaitingForIds() > 0; ++i)
        Poll(10);
    EXPECT_EQ(dlg->GetFixesWaitingForIds(), 0);
    ClosePort();
    const std::vector<CMapObject*> nodes = gpstest::PointObjects(table);
    ASSERT_EQ(nodes.size(), std::size(fixes));
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(atof(Attribute(nodes[i], "LATITUDE")), fixes[i].lat);
        EXPECT_EQ(atoi(Attribute(nodes[i], "FIX")), (int)i + 1);
        if (i > 0) {
            EXPECT_GT(nodes[i]->GetMapeID(), nodes[i - 1]->GetMapeID());
        }
    }
    ASSERT_TRUE(map.GetMapModel()->SaveTableLayers());
    EXPECT_EQ(cluster.Psql("SELECT string_agg(\"Latitude\"::float8::text, ',' ORDER BY id) FROM walked WHERE kv_kind = 5"),
              "47.1,47.1001,47.1002,47.1003,47.1004");
}

// A table another program made keeps its columns: the recording adds no field
// to it, the fixes and their track reach it at the save, and its column named
// as a recorded field takes that field's values.
TEST_F(GpsRecording, FixesIntoAnotherProgramsTableReachItsOwnColumns)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS trail; CREATE TABLE trail (gid serial PRIMARY KEY, \"Latitude\" text, "
                 "note text, geom geometry(Geometry, 0));");
    std::shared_ptr<CPgConnection> connection(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    CString error, notes;
    CMapLayer* table = map.GetMapModel()->OpenTableLayer(connection, "public", "trail", nullptr, error, notes);
    ASSERT_NE(table, nullptr) << error.GetString();
    ASSERT_FALSE(table->IsReadOnly()) << table->GetStore().GetReadOnlyReason().GetString();
    Layer()->SetEditable(table == Layer() ? 1 : 0);
    table->SetEditable(1);
    ASSERT_EQ(map.GetActiveLayer(), table);
    ASSERT_TRUE(Connect(Gga(47.1, 8.5, 8, "GP", "123510")));
    ASSERT_TRUE(peer.Send(Gga(47.1001, 8.5001, 8, "GP", "123511")));
    for (int i = 0; i < 3000 && gpstest::PointObjects(table).size() < 2; ++i)
        Poll(10);
    ClosePort();
    ASSERT_EQ(gpstest::PointObjects(table).size(), 2u);
    EXPECT_EQ(table->GetFieldCount(), 2);
    boxes.Clear();
    ASSERT_TRUE(map.GetMapModel()->SaveTableLayers()) << (boxes.Boxes().empty() ? "" : boxes.Boxes().back().text.GetString());
    EXPECT_EQ(cluster.Psql("SELECT string_agg(\"Latitude\"::float8::text, ',' ORDER BY gid) FROM trail "
                           "WHERE ST_GeometryType(geom) = 'ST_Point'"),
              "47.1,47.1001");
    EXPECT_EQ(cluster.Psql("SELECT ST_NPoints(geom) FROM trail WHERE ST_GeometryType(geom) = 'ST_LineString'"), "2");
}

// A table keyed by uuids the table gives: the recording's objects take ids
// of the map's own without waiting for the server, and each fix and the
// track reach the table at the save with a key of its default.
TEST_F(GpsRecording, FixesIntoAnotherProgramsTableKeyedByUuidsTakeTheKeysItGives)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS uuid_trail; CREATE TABLE uuid_trail (uid uuid PRIMARY KEY DEFAULT "
                 "gen_random_uuid(), \"Latitude\" text, geom geometry(Geometry, 0));");
    std::shared_ptr<CPgConnection> connection(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    CString error, notes;
    CMapLayer* table = map.GetMapModel()->OpenTableLayer(connection, "public", "uuid_trail", nullptr, error, notes);
    ASSERT_NE(table, nullptr) << error.GetString();
    ASSERT_FALSE(table->IsReadOnly()) << table->GetStore().GetReadOnlyReason().GetString();
    Layer()->SetEditable(table == Layer() ? 1 : 0);
    table->SetEditable(1);
    ASSERT_EQ(map.GetActiveLayer(), table);
    ASSERT_TRUE(Connect(Gga(47.1, 8.5, 8, "GP", "123510")));
    ASSERT_TRUE(peer.Send(Gga(47.1001, 8.5001, 8, "GP", "123511")));
    for (int i = 0; i < 3000 && gpstest::PointObjects(table).size() < 2; ++i)
        Poll(10);
    ClosePort();
    ASSERT_EQ(gpstest::PointObjects(table).size(), 2u);
    boxes.Clear();
    ASSERT_TRUE(map.GetMapModel()->SaveTableLayers()) << (boxes.Boxes().empty() ? "" : boxes.Boxes().back().text.GetString());
    EXPECT_EQ(cluster.Psql("SELECT string_agg(\"Latitude\"::float8::text, ',' ORDER BY \"Latitude\") FROM uuid_trail "
                           "WHERE ST_GeometryType(geom) = 'ST_Point'"),
              "47.1,47.1001");
    EXPECT_EQ(cluster.Psql("SELECT count(DISTINCT uid) || ' ' || count(*) FILTER (WHERE ST_GeometryType(geom) = "
                           "'ST_LineString' AND ST_NPoints(geom) = 2) FROM uuid_trail"),
              "3 1");
    // Each object shows the key its row was given.
    for (CMapObject* node : gpstest::PointObjects(table))
        EXPECT_EQ(cluster.Psql("SELECT count(*) FROM uuid_trail WHERE uid::text = '" +
                               std::string(Attribute(node, "uid").GetString()) + "'"),
                  "1");
}

// Another program's table that keeps a height with every point takes a
// recorded node's with it: the ground mark's (the receiver's altitude above
// mean sea level less the antenna's height), the very double of its digits,
// whether the column declares points (which take no track: the nodes hold
// its positions) or any kind with heights. A node whose fix gave no
// altitude has none to take: the save is refused naming it, and nothing is
// written or lost.
TEST_F(GpsRecording, FixesIntoAnotherProgramsTableOfHeightsKeepTheGroundHeight)
{
    struct Restore {
        GpsPreferences kept = g_GpsPreferences;
        ~Restore() { g_GpsPreferences = kept; }
    } restore;
    g_GpsPreferences.antennaHeight = "1.85";
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    std::shared_ptr<CPgConnection> connection(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    int clock = 10;
    const auto time = [&clock] { return "1235" + std::to_string(clock++); };
    for (const char* kind : {"PointZ", "GeometryZ"}) {
        SCOPED_TRACE(kind);
        std::string name = std::string("levelled_") + kind;
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return (char)std::tolower(c); });
        cluster.Psql("DROP TABLE IF EXISTS " + name + "; CREATE TABLE " + name +
                     " (gid serial PRIMARY KEY, note text, geom geometry(" + kind + ", 0));");
        CString error, notes;
        CMapLayer* table = map.GetMapModel()->OpenTableLayer(connection, "public", name.c_str(), nullptr, error, notes);
        ASSERT_NE(table, nullptr) << error.GetString();
        ASSERT_FALSE(table->IsReadOnly()) << table->GetStore().GetReadOnlyReason().GetString();
        for (int i = 0; i < map.GetMapModel()->GetLayerCount(); ++i)
            map.GetMapModel()->GetLayerAt(i)->SetEditable(0);
        table->SetEditable(1);
        ASSERT_EQ(map.GetActiveLayer(), table);
        ASSERT_TRUE(Connect(GgaAt(47.1, 8.5, time().c_str(), "545.4")));
        ASSERT_TRUE(peer.Send(GgaAt(47.1001, 8.5001, time().c_str(), "1234.567")));
        ASSERT_TRUE(peer.Send(GgaAt(47.1002, 8.5002, time().c_str(), "")));
        for (int i = 0; i < 3000 && gpstest::PointObjects(table).size() < 3; ++i)
            Poll(10);
        ClosePort();
        const std::vector<CMapObject*> nodes = gpstest::PointObjects(table);
        ASSERT_EQ(nodes.size(), 3u);
        // A column of points takes no track; the other's is another test's
        // (through a fix without a height, it is refused as well).
        const std::vector<std::unique_ptr<CMapObject>> tracks = Tracks(table);
        EXPECT_EQ(tracks.size(), std::string(kind) == "PointZ" ? 0u : 1u);
        for (const std::unique_ptr<CMapObject>& track : tracks) {
            std::unique_ptr<CMapObject> held(table->LoadObject(track->GetMapeID(), TRUE));
            ASSERT_NE(held, nullptr);
            table->RemoveObject(held.get());
        }

        boxes.Clear();
        EXPECT_FALSE(map.GetMapModel()->SaveTableLayers());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const CString refused = boxes.Boxes()[0].text;
        const int without = nodes[2]->GetMapeID();
        EXPECT_NE(refused.Find(("object " + std::to_string(without) + " is new").c_str()), -1)
            << refused.GetString();
        EXPECT_NE(refused.Find("height"), -1) << refused.GetString();
        EXPECT_NE(refused.Find("Every change of the map is kept"), -1) << refused.GetString();
        EXPECT_EQ(cluster.Psql("SELECT count(*) FROM " + name), "0");
        EXPECT_EQ(gpstest::PointObjects(table).size(), 3u);

        std::unique_ptr<CMapObject> unlevelled(table->LoadObject(without, TRUE));
        ASSERT_NE(unlevelled, nullptr);
        table->RemoveObject(unlevelled.get());   // a removed node is the caller's
        boxes.Clear();
        ASSERT_TRUE(map.GetMapModel()->SaveTableLayers())
            << (boxes.Boxes().empty() ? "" : boxes.Boxes().back().text.GetString());
        // float8's text is the shortest that reads back as the same double.
        EXPECT_EQ(cluster.Psql("SELECT string_agg(ST_Z(geom)::text || ' ' || GeometryType(geom), ',' ORDER BY gid) "
                               "FROM " + name),
                  "543.55 POINT,1232.717 POINT");
    }
}

// A track into another program's table that keeps heights takes at each
// vertex the height of the fix whose node lies there: saved in the middle
// of the recording, and grown since, its new vertices take their fixes'
// heights, not heights worked out from the vertices before them.
TEST_F(GpsRecording, ATrackIntoAnotherProgramsTableOfHeightsTakesItsFixesHeights)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    cluster.Psql("DROP TABLE IF EXISTS walked_z; CREATE TABLE walked_z (gid serial PRIMARY KEY, "
                 "geom geometry(GeometryZ, 0));");
    std::shared_ptr<CPgConnection> connection(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    CString error, notes;
    CMapLayer* table = map.GetMapModel()->OpenTableLayer(connection, "public", "walked_z", nullptr, error, notes);
    ASSERT_NE(table, nullptr) << error.GetString();
    ASSERT_FALSE(table->IsReadOnly()) << table->GetStore().GetReadOnlyReason().GetString();
    Layer()->SetEditable(table == Layer() ? 1 : 0);
    table->SetEditable(1);
    ASSERT_EQ(map.GetActiveLayer(), table);
    const auto heights = [&cluster](const char* kind) {
        return cluster.Psql("SELECT string_agg(ST_Z(p.geom)::text, ',' ORDER BY w.gid, p.path) FROM walked_z w, "
                            "ST_DumpPoints(w.geom) p WHERE GeometryType(w.geom) = '" + std::string(kind) + "'");
    };
    const auto save = [this] {
        boxes.Clear();
        EXPECT_TRUE(map.GetMapModel()->SaveTableLayers())
            << (boxes.Boxes().empty() ? "" : boxes.Boxes().back().text.GetString());
    };
    ASSERT_TRUE(Connect(GgaAt(47.1, 8.5, "123510", "545.4")));
    ASSERT_TRUE(peer.Send(GgaAt(47.1001, 8.5001, "123511", "1234.567")));
    for (int i = 0; i < 3000 && gpstest::PointObjects(table).size() < 2; ++i)
        Poll(10);
    ASSERT_EQ(gpstest::PointObjects(table).size(), 2u);
    dlg->StoreTrackSoFar();
    save();
    EXPECT_EQ(heights("LINESTRING"), "545.4,1234.567");

    ASSERT_TRUE(peer.Send(GgaAt(47.1002, 8.5002, "123512", "600.25")));
    for (int i = 0; i < 3000 && gpstest::PointObjects(table).size() < 3; ++i)
        Poll(10);
    ClosePort();
    save();
    EXPECT_EQ(heights("LINESTRING"), "545.4,1234.567,600.25");
    EXPECT_EQ(heights("POINT"), "545.4,1234.567,600.25");
}

// A table keyed by uuids gives its rows the map's ids anew at each opening
// (its rows come as the table keeps them, which others' saves reorder):
// recorded into it, saved in the middle, recorded on and killed, the map
// opened again offers back what followed the save, which extends the track
// saved (found by the fix it starts at, not the id the journal names), and
// no second track is made.
TEST_F(GpsRecording, ARecordingIntoATableKeyedByUuidsIsGivenBackOntoTheTrackItSaved)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    // Its column of the fixes' numbers tells what a save wrote.
    cluster.Psql("DROP TABLE IF EXISTS uuid_walk; CREATE TABLE uuid_walk (uid uuid PRIMARY KEY DEFAULT "
                 "gen_random_uuid(), \"Fix\" bigint, note text, geom geometry(Geometry, 0));");
    std::shared_ptr<CPgConnection> connection(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    CString error, notes;
    CMapLayer* table = map.GetMapModel()->OpenTableLayer(connection, "public", "uuid_walk", nullptr, error, notes);
    ASSERT_NE(table, nullptr) << error.GetString();
    Layer()->SetEditable(table == Layer() ? 1 : 0);
    table->SetEditable(1);
    ASSERT_EQ(map.GetActiveLayer(), table);
    const auto pollUntil = [&](CMapLayer* layer, size_t count) {
        for (int i = 0; i < 3000 && gpstest::PointObjects(layer).size() < count; ++i)
            Poll(10);
        ASSERT_EQ(gpstest::PointObjects(layer).size(), count);
    };
    ASSERT_TRUE(Connect(Nmea("GPGSV,1,1,04,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43")));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(peer.Send(Step(i)));
    ASSERT_NO_FATAL_FAILURE(pollUntil(table, 20));
    dlg->StoreTrackSoFar();
    ASSERT_TRUE(map.SaveWorkspace(folder.File("map.kwz")));
    ASSERT_TRUE(map.GetMapModel()->SaveMapDatabase());
    DropGpsRecordingJournals(*map.GetMapModel());
    const CString journal = CGpsRecordingJournal::PathFor(CGpsRecordingJournal::LayerFileOf(*table));
    ASSERT_TRUE(std::filesystem::exists(std::string(journal))) << "the recording runs on into its journal";
    for (int i = 20; i < 35; ++i)
        ASSERT_TRUE(peer.Send(Step(i)));
    ASSERT_NO_FATAL_FAILURE(pollUntil(table, 35));
    const std::string counts = "SELECT count(*) FILTER (WHERE ST_GeometryType(geom) = 'ST_Point') || ' ' || "
                               "string_agg(ST_NPoints(geom)::text, ',') FILTER (WHERE ST_GeometryType(geom) = "
                               "'ST_LineString') FROM uuid_walk";
    ASSERT_EQ(cluster.Psql(counts), "20 20");
    // Another program's save moves the nodes' rows behind the track's.
    cluster.Psql("UPDATE uuid_walk SET note = 'seen' WHERE ST_GeometryType(geom) = 'ST_Point'");

    CMUIMap again;
    ASSERT_NO_FATAL_FAILURE(EndUnsavedAndOpenAgain(journal, again));
    CMapLayer* layer = nullptr;
    for (int i = 0; i < again.GetMapModel()->GetLayerCount(); ++i)
        if (again.GetMapModel()->GetLayerAt(i)->GetName() == "uuid_walk")
            layer = again.GetMapModel()->GetLayerAt(i);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(Tracks(layer).size(), 1u);
    {
        ModalRecorder yes({IDYES});
        EXPECT_EQ(OfferGpsRecordings(again), 1);
        ASSERT_EQ(yes.Boxes().size(), 1u);
        EXPECT_NE(yes.Boxes()[0].text.Find("15 positions"), -1) << yes.Boxes()[0].text.GetString();
    }
    ASSERT_EQ(Tracks(layer).size(), 1u);
    EXPECT_EQ(VertexCount(Tracks(layer)[0].get()), 35);
    ASSERT_TRUE(again.GetMapModel()->SaveTableLayers());
    EXPECT_EQ(cluster.Psql(counts), "35 35");
    again.DestroyWindow();
}
