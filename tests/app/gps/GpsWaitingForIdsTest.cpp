// A GPS recording into a database layer whose server stopped answering once
// the ids it reserved ahead were spent, in the running program: a receiver on
// a pseudo-terminal, the layer a table of the throwaway cluster, its server
// process stopped (SIGSTOP) and started again. The fixes waiting for ids
// outlive the GPS Data window that recorded them and reach the table with
// their track at a save once the server answers; a map closed while they
// wait keeps their journal, and its next opening offers back exactly those
// the table lacks, or the track whose own id never came (and not one saved
// since and then deleted). Every fix is
// checked in the table with psql.
#include "app/KolvoView.h"
#include "gps/dialogs/GpsDataDlg.h"
#include "gps/recording/GpsFixesWaitingForIds.h"
#include "gps/recording/GpsRecordingJournal.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/store/PgConnection.h"
#include "model/store/PgLayerStore.h"
#include "model/store/PgTableStore.h"
#include "platform/controls/CComboBox.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/testing/SerialPeer.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "resources/resource.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/dialogs/database/ProgressWatch.h"
#include "tests/gps/support/NmeaText.h"
#include "tests/model/store/HeldServer.h"
#include "tests/model/store/PgSocketSettings.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Psql(const std::string& sql)
{
    return CThrowawayPgCluster::ForTests().Psql(sql);
}

// The fixes the receiver gives, a second apart, and their latitudes as the
// table must hold them.
const double kLatitudes[] = {47.1, 47.1001, 47.1002, 47.1003, 47.1004};
constexpr const char* kAllLatitudes = "47.1,47.1001,47.1002,47.1003,47.1004";
// The nodes of the table as TableNodes gives them: latitude and fix number.
constexpr const char* kEveryFix = "47.1/1,47.1001/2,47.1002/3,47.1003/4,47.1004/5";

std::string FixSentence(size_t i)
{
    char body[200];
    snprintf(body, sizeof body, "GPGGA,1235%02d,%s,%s,1,08,0.9,545.4,M,46.9,M,,", (int)(10 + i),
             testsupport::Latitude(kLatitudes[i]).c_str(), testsupport::Longitude(8.5 + 0.0001 * (double)i).c_str());
    return testsupport::Nmea(body);
}

class GpsWaitingForIds : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(peer.IsOpen());
    }

    // The program with a map of a file layer and the empty table "walked",
    // active, saved so that the workspace lists it.
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_NO_FATAL_FAILURE(AddTable());
        Save();
    }
    // The program with the map of a file layer.
    void Launch()
    {
        workspace = folder.File("walk.kwz");
        ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
        frame = StartWithWorkspace(workspace);
        ASSERT_NE(frame, nullptr);
        // The program's start read its profile: the receiver's port after it.
        peer.MapAs("COM5");
    }
    // The empty table "walked" added to the active document's map, the
    // layer recorded into.
    void AddTable()
    {
        Psql("DROP TABLE IF EXISTS walked;");
        ASSERT_NO_FATAL_FAILURE(Take());
        connection = CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr);
        CString error;
        table = map->GetMapModel()->NewTableLayer(connection, "public", "walked", error);
        ASSERT_NE(table, nullptr) << error.GetString();
        for (int i = 0; i < map->GetMapModel()->GetLayerCount(); ++i)
            map->GetMapModel()->GetLayerAt(i)->SetEditable(map->GetMapModel()->GetLayerAt(i) == table ? 1 : 0);
        ASSERT_EQ(map->GetActiveLayer(), table);
        map->WatchTables();
    }
    // Another session holds the table's sequence: no ids come until it ends,
    // while rows given their ids are written.
    std::shared_ptr<CPgConnection> HoldSequence()
    {
        std::shared_ptr<CPgConnection> locker = CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr);
        try {
            locker->Begin();
            const CPgResult sequence = locker->Exec("SELECT pg_get_serial_sequence('public.walked', 'id')");
            // Altered in an open transaction, the sequence gives no value to others until it ends.
            locker->Exec("ALTER SEQUENCE " + std::string(sequence.Text(0, 0).GetString()) + " INCREMENT BY 1");
        } catch (const CPgError& e) {
            ADD_FAILURE() << e.GetMessage().GetString();
        }
        return locker;
    }
    // The active document's map and its table layer.
    void Take()
    {
        CKolvoDoc* doc = apptest::ActiveDocument(frame);
        ASSERT_NE(doc, nullptr);
        map = doc->GetMapWnd();
        table = nullptr;
        for (int i = 0; i < map->GetMapModel()->GetLayerCount(); ++i)
            if (map->GetMapModel()->GetLayerAt(i)->GetName() == "walked")
                table = map->GetMapModel()->GetLayerAt(i);
    }
    void Save()
    {
        ModalRecorder boxes;
        Command(frame, ID_FILE_SAVE);
        for (const auto& box : boxes.Boxes())
            ADD_FAILURE() << "the save told: " << box.text.GetString();
    }

    // GPS Device > Serial Port Conn... opened on COM5 after the receiver
    // said the first fix, recording into the active layer (not a new one).
    void Connect()
    {
        Command(frame, ID_GPS_SERIAL);
        CKolvoDoc* doc = apptest::ActiveDocument(frame);
        POSITION pos = doc->GetFirstViewPosition();
        auto* view = dynamic_cast<CKolvoView*>(doc->GetNextView(pos));
        ASSERT_NE(view, nullptr);
        dlg = view->GetGpsDataDlg();
        ASSERT_NE(dlg, nullptr);
        dynamic_cast<CComboBox*>(dlg->GetDlgItem(IDC_GPS_PORT))->SetCurSel(4);
        dynamic_cast<CComboBox*>(dlg->GetDlgItem(IDC_GPS_BAUD_RATE))->SetCurSel(2);
        ASSERT_TRUE(peer.Send(FixSentence(0)));
        ModalRecorder notANewLayer({IDNO}, IDNO);
        // Time for the reader thread to start and the first line to come.
        AfxSetTestClockScale(0.25);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_OPEN_PORT, BN_CLICKED), 0);
        AfxSetTestClockScale(0.001);
        ASSERT_TRUE(dlg->IsConnected());
    }
    // Lets the program run until `done`, or fails once a generous number of
    // turns went by.
    template <class Done>
    void RunUntil(Done done, const char* what)
    {
        for (int i = 0; i < 3000 && !done(); ++i)
            AfxTestRunFor(10);
        EXPECT_TRUE(done()) << what;
    }
    size_t Nodes() { return gpstest::PointObjects(table).size(); }
    int Waiting() { return CGpsFixesWaitingForIds::CountIn(*map->GetMapModel(), *table); }

    // The GPS window connected and the first two fixes recorded as nodes.
    void RecordTwo()
    {
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_TRUE(peer.Send(FixSentence(1)));
        RunUntil([&] { return Nodes() == 2; }, "the first two fixes are never nodes");
    }
    // The workspace `path` opened again once the table holds the first two
    // fixes: the three it lacks are offered back, taken, and saved with them.
    void OpenAgainAndTakeTheOffer(const CString& path)
    {
        ModalRecorder answers({IDYES}, IDOK);
        {
            DialogAnswerer open;
            open.ThenFile(path);
            Command(frame, ID_FILE_OPEN);
        }
        ASSERT_NO_FATAL_FAILURE(Take());
        ASSERT_NE(table, nullptr);
        RunUntil([&] { return !answers.Boxes().empty(); }, "nothing was offered back");
        ASSERT_FALSE(answers.Boxes().empty());
        EXPECT_NE(answers.Boxes()[0].text.Find(": 3 positions"), -1) << answers.Boxes()[0].text.GetString();
        RunUntil([&] { return Nodes() == 5; }, "the offered fixes are never nodes");
        Save();
        EXPECT_EQ(TableNodes(), kEveryFix);
        EXPECT_EQ(TableTracks(), "5");
        EXPECT_TRUE(Journals().empty());
    }

    // The server process stopped with the reserve of ids spent, and three
    // more fixes, which wait for ids.
    void StopServerAndSendThree(std::optional<StoppedBackend>& hung)
    {
        hung.emplace(connection->GetBackendPid());
        ASSERT_TRUE(hung->Stopped());
        ASSERT_NO_FATAL_FAILURE(SpendIdsAndSendThree());
    }
    // The reserve of ids spent, and three more fixes, which wait for ids
    // while none come.
    void SpendIdsAndSendThree()
    {
        CPgTableStore& store = static_cast<CPgLayerStore&>(table->GetStore()).GetTable();
        while (store.NewIdAtHand())
            store.TakeNewId();
        for (size_t i = 2; i < std::size(kLatitudes); ++i)
            ASSERT_TRUE(peer.Send(FixSentence(i)));
        RunUntil([&] { return Waiting() == 3; }, "three fixes never waited for ids");
    }

    // The recordings' journals beside the workspace.
    std::vector<std::string> Journals()
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(folder.Path())))
            if (entry.path().string().size() > 15 &&
                entry.path().string().compare(entry.path().string().size() - 15, 15, ".recording.nmea") == 0)
                found.push_back(entry.path().filename().string());
        return found;
    }
    // The nodes of the table as "latitude/fix,..." in id order, and its tracks' vertex counts.
    static std::string TableNodes()
    {
        return Psql("SELECT string_agg(\"Latitude\"::float8::text || '/' || \"Fix\", ',' ORDER BY id) FROM walked "
                    "WHERE kv_kind = 5");
    }
    static std::string TableTracks()
    {
        return Psql("SELECT string_agg(ST_NPoints(geom)::text, ',' ORDER BY id) FROM walked WHERE kv_kind = 7");
    }

    testsupport::TempFolder folder{"kvgpswait"};
    SerialPeer peer;
    CString workspace;
    CMainFrame* frame = nullptr;
    CMUIMap* map = nullptr;
    CMapLayer* table = nullptr;
    CGpsDataDlg* dlg = nullptr;
    std::shared_ptr<CPgConnection> connection;
};

}

TEST_F(GpsWaitingForIds, FixesWaitingWhenTheGpsWindowClosesArePlacedWithTheirTrackAndSavedOnceIdsCome)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    {
        // Ids do not come from any connection (a stopped backend would not
        // do: the cancelled wait closes its connection, and the map's next
        // tick connects anew and takes ids at once).
        ASSERT_NO_FATAL_FAILURE(RecordTwo());
        const std::shared_ptr<CPgConnection> locker = HoldSequence();
        ASSERT_NO_FATAL_FAILURE(SpendIdsAndSendThree());
        EXPECT_EQ(dlg->GetFixesWaitingForIds(), 3);
        // The window closes; the end of the recording waits for the ids, and
        // its Cancel is pressed.
        ProgressWatch cancel("Waiting for new object ids from ");
        ModalRecorder told;
        dlg->SendMessage(WM_CLOSE);
        AfxTestProcessEvents();
        ASSERT_EQ(told.Boxes().size(), 1u);
        EXPECT_NE(told.Boxes()[0].text.Find("the wait for new ids from the database server was cancelled"), -1)
            << told.Boxes()[0].text.GetString();
        EXPECT_FALSE(dlg->GetSafeHwnd());
        EXPECT_EQ(Waiting(), 3);
        EXPECT_EQ(CGpsFixesWaitingForIds::Find(*map->GetMapModel())->TracksIn(*table), 1);
        EXPECT_EQ(Nodes(), 2u);
        EXPECT_EQ(Journals().size(), 1u);
        locker->Rollback();
    }
    // Ids come again: the map's ticks place them in the order they came,
    // their track after them, and the save writes every one.
    RunUntil([&] { return Nodes() == 5; }, "the fixes waiting are never placed once the window closed");
    EXPECT_EQ(CGpsFixesWaitingForIds::Find(*map->GetMapModel())->TracksIn(*table), 0);
    Save();
    EXPECT_EQ(Waiting(), 0);
    EXPECT_EQ(TableNodes(), kEveryFix);
    EXPECT_EQ(TableTracks(), "5");
    EXPECT_EQ(Psql("SELECT string_agg(\"Latitude\"::float8::text, ',' ORDER BY id) FROM walked WHERE kv_kind = 5"),
              kAllLatitudes);
    EXPECT_TRUE(Journals().empty()) << "a journal of a recording saved whole stays";
}

TEST_F(GpsWaitingForIds, AMapClosedWhileFixesWaitKeepsTheirJournalAndItsNextOpeningOffersBackExactlyThose)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    {
        std::optional<StoppedBackend> hung;
        ASSERT_NO_FATAL_FAILURE(RecordTwo());
        // A save in the middle: two nodes and the track so far in the table.
        Save();
        ASSERT_EQ(TableNodes(), "47.1/1,47.1001/2");
        ASSERT_NO_FATAL_FAILURE(StopServerAndSendThree(hung));
        // File > Close with the server out: the waits cancelled, the map not saved.
        ProgressWatch cancel("Waiting for new object ids from ");
        ModalRecorder noSave({}, IDNO);   // the cancelled wait is told, the map not saved
        Command(frame, ID_FILE_CLOSE);
        ASSERT_EQ(apptest::ActiveDocument(frame), nullptr);
        EXPECT_EQ(Journals().size(), 1u) << "the journal of fixes still waiting went with the map";
    }
    // Opened again with the server back: the three the table lacks are offered.
    OpenAgainAndTakeTheOffer(workspace);
}

// Ids do not come (HoldSequence). The user cancels the waits for ids; the save
// goes through, says that fixes still wait and keeps their journal; once the
// lock is gone they are placed and the next save writes them.
TEST_F(GpsWaitingForIds, ASaveWhileFixesStillWaitForIdsSaysSoAndKeepsTheirJournalUntilASaveWritesThem)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RecordTwo());
    const std::shared_ptr<CPgConnection> locker = HoldSequence();
    ASSERT_NO_FATAL_FAILURE(SpendIdsAndSendThree());
    {
        ProgressWatch cancel("Waiting for new object ids from ");
        ModalRecorder told;
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_CLOSE_PORT, BN_CLICKED), 0);
        AfxTestProcessEvents();
        Command(frame, ID_FILE_SAVE);
        const auto saved = std::find_if(told.Boxes().begin(), told.Boxes().end(),
                                        [](const auto& box) { return box.text.Find("The map was saved.") == 0; });
        ASSERT_NE(saved, told.Boxes().end()) << "the save did not say that fixes still wait";
        EXPECT_NE(saved->text.Find("3 GPS positions recorded into the layer \"walked\" still wait for ids"), -1)
            << saved->text.GetString();
    }
    EXPECT_EQ(TableNodes(), "47.1/1,47.1001/2");
    EXPECT_EQ(Journals().size(), 1u) << "the journal of fixes still waiting went with the save";
    locker->Rollback();
    RunUntil([&] { return Nodes() == 5; }, "the fixes waiting are never placed once ids come");
    Save();
    EXPECT_EQ(TableNodes(), kEveryFix);
    EXPECT_EQ(TableTracks(), "5");
    EXPECT_TRUE(Journals().empty());
}

// A new map, never saved, records into a table while ids do not come: its
// journal lies beside the layer's working file. The map saved as a workspace
// and closed, the journal is beside the workspace, and opening it offers the
// fixes back.
TEST_F(GpsWaitingForIds, ARecordingIntoANewMapKeepsItsWaitingFixesOnceTheMapIsSavedAndClosed)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    Command(frame, ID_FILE_NEW);
    ASSERT_NO_FATAL_FAILURE(AddTable());
    ASSERT_NO_FATAL_FAILURE(RecordTwo());
    std::shared_ptr<CPgConnection> locker = HoldSequence();
    ASSERT_NO_FATAL_FAILURE(SpendIdsAndSendThree());
    const CString saved = folder.File("new.kwz");
    {
        ProgressWatch cancel("Waiting for new object ids from ");
        ModalRecorder told({}, IDNO);
        dlg->SendMessage(WM_CLOSE);
        AfxTestProcessEvents();
        DialogAnswerer saveAs;
        saveAs.ThenFile(saved);
        Command(frame, ID_FILE_SAVE);
        Command(frame, ID_FILE_CLOSE);
    }
    ASSERT_TRUE(std::filesystem::exists(saved.GetString()));
    EXPECT_EQ(TableNodes(), "47.1/1,47.1001/2");
    EXPECT_EQ(Journals().size(), 1u) << "the journal of fixes still waiting went with the layer's working file";
    locker->Rollback();
    OpenAgainAndTakeTheOffer(saved);
}

// Every fix placed, the recording ends while no id comes for its track: the
// track waits with the map. A save writes the nodes, says the track still
// waits and keeps the journal; the map closed before an id came, its next
// opening offers the track back, made through the saved fixes.
TEST_F(GpsWaitingForIds, ATrackWhoseIdNeverCameBeforeTheMapClosedIsMadeAgainAtItsNextOpening)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RecordTwo());
    {
        const std::shared_ptr<CPgConnection> locker = HoldSequence();
        CPgTableStore& store = static_cast<CPgLayerStore&>(table->GetStore()).GetTable();
        while (store.NewIdAtHand())
            store.TakeNewId();
        ProgressWatch cancel("Waiting for new object ids from ");
        ModalRecorder told({}, IDNO);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_CLOSE_PORT, BN_CLICKED), 0);
        AfxTestProcessEvents();
        ASSERT_EQ(Waiting(), 0);
        ASSERT_EQ(CGpsFixesWaitingForIds::Find(*map->GetMapModel())->TracksIn(*table), 1);
        Command(frame, ID_FILE_SAVE);
        const auto saved = std::find_if(told.Boxes().begin(), told.Boxes().end(),
                                        [](const auto& box) { return box.text.Find("The map was saved.") == 0; });
        ASSERT_NE(saved, told.Boxes().end()) << "the save did not say that the track still waits";
        EXPECT_NE(saved->text.Find("The track of a GPS recording recorded into the layer \"walked\" still waits"), -1)
            << saved->text.GetString();
        EXPECT_EQ(TableNodes(), "47.1/1,47.1001/2");
        EXPECT_EQ(TableTracks(), "");
        EXPECT_EQ(Journals().size(), 1u) << "the journal of the track still waiting went with the save";
        Command(frame, ID_FILE_CLOSE);
        ASSERT_EQ(apptest::ActiveDocument(frame), nullptr);
        EXPECT_EQ(Journals().size(), 1u) << "the journal of the track still waiting went with the map";
        locker->Rollback();
    }
    ModalRecorder answers({IDYES}, IDOK);
    {
        DialogAnswerer open;
        open.ThenFile(workspace);
        Command(frame, ID_FILE_OPEN);
    }
    ASSERT_NO_FATAL_FAILURE(Take());
    ASSERT_NE(table, nullptr);
    RunUntil([&] { return !answers.Boxes().empty(); }, "the track was not offered back");
    ASSERT_FALSE(answers.Boxes().empty());
    EXPECT_NE(answers.Boxes()[0].text.Find("The track of a GPS recording into the layer \"walked\""), -1)
        << answers.Boxes()[0].text.GetString();
    Save();
    EXPECT_EQ(TableNodes(), "47.1/1,47.1001/2");
    EXPECT_EQ(TableTracks(), "2");
    EXPECT_EQ(Psql("SELECT \"Fix\" FROM walked WHERE kv_kind = 7"), "1");
    EXPECT_TRUE(Journals().empty());
}

// A track that waited for its id, stored once ids came and saved while a
// later recording writes on into the same journal, is the user's from that
// save on: deleted and saved, it is not made again when that journal is
// offered back after the program ended.
TEST_F(GpsWaitingForIds, ATrackThatWaitedIsNotMadeAgainOnceSavedAndDeleted)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(RecordTwo());
    {
        const std::shared_ptr<CPgConnection> locker = HoldSequence();
        CPgTableStore& store = static_cast<CPgLayerStore&>(table->GetStore()).GetTable();
        while (store.NewIdAtHand())
            store.TakeNewId();
        ProgressWatch cancel("Waiting for new object ids from ");
        ModalRecorder told({}, IDNO);
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GPS_CLOSE_PORT, BN_CLICKED), 0);
        AfxTestProcessEvents();
        ASSERT_EQ(CGpsFixesWaitingForIds::Find(*map->GetMapModel())->TracksIn(*table), 1);
        locker->Rollback();
    }
    RunUntil([&] { return CGpsFixesWaitingForIds::Find(*map->GetMapModel())->TracksIn(*table) == 0; },
             "the track never got its id");
    // Another recording writes on into the layer's journal, which a save therefore keeps.
    const CString journal = CGpsRecordingJournal::PathFor(CGpsRecordingJournal::LayerFileOf(*table));
    CGpsRecordingJournal next;
    ASSERT_TRUE(next.OpenAt(CGpsRecordingJournal::LayerFileOf(*table),
                            CGpsRecordingJournal::MapFileOf(*map->GetMapModel())));
    Save();
    ASSERT_EQ(TableTracks(), "2");
    ASSERT_TRUE(std::filesystem::exists(std::string(journal)));

    // The user deletes the track and saves.
    const long long trackId = std::stoll(Psql("SELECT id FROM walked WHERE kv_kind = 7"));
    {
        std::unique_ptr<CMapObject> track(table->ReadObject((int)trackId, FALSE, TRUE));
        ASSERT_NE(track, nullptr);
        table->RemoveObject(track.get());
    }
    map->SetModified(1);
    Save();
    ASSERT_EQ(TableTracks(), "");

    // The program ends with the later recording running: its journal stays as it was.
    const std::string kept = gpstest::ReadFile(std::string(journal));
    next.Close();
    {
        ModalRecorder noSave({}, IDNO);
        Command(frame, ID_FILE_CLOSE);
    }
    ASSERT_EQ(apptest::ActiveDocument(frame), nullptr);
    CGpsRecordingJournal::Remove(journal);
    std::ofstream(std::string(journal), std::ios::binary) << kept;

    ModalRecorder answers({}, IDYES);
    {
        DialogAnswerer open;
        open.ThenFile(workspace);
        Command(frame, ID_FILE_OPEN);
    }
    ASSERT_NO_FATAL_FAILURE(Take());
    ASSERT_NE(table, nullptr);
    RunUntil([&] { return Journals().empty() || !answers.Boxes().empty(); }, "the journal was never looked at");
    for (const auto& box : answers.Boxes())
        ADD_FAILURE() << "offered: " << box.text.GetString();
    EXPECT_EQ(TableTracks(), "");
    EXPECT_TRUE(Journals().empty());
}
