// The modeless "GPS Data" window: connects a receiver, shows what it reports,
// and records its positions into a layer of the map window that opened it,
// each new fix as a node stored at once and as a vertex of one track that joins
// the layer when the port closes (or the window closes while recording), or
// when the map is saved meanwhile (StoreTrackSoFar).
//
// The fixes come from the recording's feed (GpsJournalFeed.h), which makes
// them from the sentences of each epoch as the reader receives them and judges
// them by the sentences' own validity: every valid fix at a new position is a
// node, the first of a connection too, which also centres the map; the fixes
// refused are counted and the window says why. While recording the view
// follows the position (a pan when it nears the window's edge) until the user
// pans or zooms the map, or switches it off; the status line of the main
// window tells the recording (SetStatusLineSink).
//
// Positions keep their hemisphere and are transformed into the map's system;
// a node lies at its fix, not at the pixel the fix falls on, and every fix at a
// new position is a node whatever the zoom: thinning by pixels is the
// drawing's business, not the recording's. A node's attributes keep the
// receiver's digits and the fraction of its second. Times are UTC; the date
// shown is the receiver's (RMC), none before it gave one. Each
// fix to record also goes to the recording's journal (GpsJournalFeed.h) as the
// reader receives it, so that a recording survives the program's end before
// the map was saved, up to the last moment.
//
// Beside the serial ports the window offers a receiver shared through gpsd
// (host and port, localhost:2947 at first), read and recorded as a serial
// receiver is; gpsd going away is a receiver lost ("Receiver lost on gpsd
// localhost:2947"), unless "Reconnect to gpsd" is checked: the recording then
// waits for gpsd and connects again by itself, after 1, 2, 4 ... up to 32
// polls, saying so. The port chosen last (and gpsd's host and port) is
// remembered in the profile (section "GPS", GpsDataDlgPorts.cpp).
//
// A receiver that is unplugged is reported ("Receiver lost on COMn"), its
// recording kept as Close Port keeps it, and the port can be opened again; one
// that falls silent is reported while it is silent. While a handler waits for
// the receiver or the data logger (its fixed waits dispatch messages), a
// request to close the window ends the wait and closes the window once the
// handler has returned; the view asks IsBusy before it lets its map close.
//
// Each node keeps what the receiver said of its fix's quality (CGpsRecordedFix);
// a layer recorded into before those fields existed is offered them once. With
// a quality required (Preferences > GPS, GpsQualityRequirement.h) a fix beyond
// it is held back: journalled, counted and said ("14 fixes were not recorded:
// their horizontal error was above 0.050 m"), and told once more at Close
// Port. The current fix's quality goes to the main window's status line in
// the colour of its class (SetQualitySink). Record Averaged Node (StartAveraging)
// takes the fixes within the requirement into one node at their mean, with a
// progress window whose Cancel places nothing; the corrections from a caster
// (GpsCorrections.h) are shown with the bytes received and their age.
#pragma once

#include "gps/recording/GpsAveraging.h"
#include "gps/recording/GpsFixTransform.h"
#include "gps/recording/GpsJournalFeed.h"
#include "gps/recording/GpsEpoch.h"
#include "gps/recording/GpsRecordedFix.h"
#include "gps/link/GpsReceiverLink.h"
#include "gps/nmea/NmeaFix.h"

#include "core/DoublePoint.h"
#include "core/DoubleRect.h"
#include "platform/dialogs/CDialog.h"

#include <functional>
#include <memory>

class CGpsAverageDlg;
class CMapLayer;
class CMapPolyline;
class CMapWindowLink;

// Decimal degrees of a raw ddmm.mmmm value, without sign.
double NmeaToDegrees(double raw);

class CGpsDataDlg : public CDialog {
public:
    enum { kModeSerial = 0, kModeBluetooth = 1 };
    static constexpr UINT_PTR kTimerId = 101;
    static constexpr UINT kTellCorrectionsMessage = WM_APP + 0x4751;

    CGpsDataDlg(CMapWindowLink* map, int mode);
    ~CGpsDataDlg() override;

    // The window from template 130, owned by the main window.
    BOOL Create();
    // Finishes a recording (as Close Port does), then destroys the window.
    BOOL DestroyWindow() override;

    // The lines of one poll, in order (public for the data logger's records).
    void ProcessLines(CStringArray& lines);
    // The layer-name dialog, then a new layer; 1 when one was made.
    int CreateTrackLayer();
    // The port on which the data logger answers: the remembered one (profile
    // "Settings", "AutoSearchCommPort") if it still answers, else, when none
    // was remembered, the first that the probe finds; "AUTOTRINE_NOTFOUND".
    CString FindLoggerPort();

    BOOL IsConnected() const { return m_bConnected; }
    // Whether a handler of the window runs (it may be waiting for the device
    // and dispatching messages meanwhile): the window must not be deleted now.
    BOOL IsBusy() const { return m_nBusy > 0; }
    // Ends the wait under way and closes the window once its handler returns.
    void CloseWhenIdle();
    CGpsReceiverLink& GetLink() { return m_Link; }
    CMapLayer* GetGpsLayer() const { return m_pGpsLayer; }
    const CMapPolyline* GetTrack() const { return m_pTrack.get(); }

    // The recording's track joins its layer now, so that a save of the map
    // keeps it with the nodes so far; it goes on growing, and is stored again
    // at the next save and when the recording ends.
    void StoreTrackSoFar();

    // Whether the view follows the position; switching it on centres the
    // view on the last position at once.
    bool IsFollowing() const { return m_bFollow; }
    void SetFollow(bool follow);

    // Told the main window's status-line text of the recording at every poll
    // while one runs, and an empty text when it ends.
    void SetStatusLineSink(std::function<void(const CString&)> sink) { m_StatusLineSink = std::move(sink); }
    // Told the current fix's quality ("RTK fixed, 0.012 m") and its class (-1
    // no requirement, 0 within, 1 within twice, 2 beyond) at every poll that
    // brought a fix, and an empty text when the recording ends.
    void SetQualitySink(std::function<void(const CString&, int)> sink) { m_QualitySink = std::move(sink); }

    // What the recording placed and passed over since it started.
    struct Counts {
        int nodes = 0;
        int refused = 0;      // fixes their sentences say are none
        int repeated = 0;     // fixes at the position of the node before
        CString lastRefusal;  // why the last refused fix was
        int heldForFix = 0;   // held back: a fix quality below the required
        int heldForError = 0; // held back: a horizontal error above the largest accepted (or none)
        int averaged = 0;     // taken into averaged nodes
    };
    // Fixes whose node waits for an id from the recording layer's database server.
    int GetFixesWaitingForIds() const;
    const Counts& GetCounts() const { return m_Counts; }
    // The window's words on the fixes held back; empty for none.
    CString DescribeHeldBack() const;

    // Record Averaged Node: false (and nothing started) when no recording
    // runs or one is being averaged.
    bool StartAveraging();
    bool IsAveraging() const { return m_pAverager != nullptr; }
    // Ends the averaging without placing anything.
    void CancelAveraging();
    CGpsAverageDlg* GetAverageDlg() const { return m_pAverageDlg.get(); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnOpenPort();
    afx_msg void OnClosePort();
    afx_msg void OnCloseButton();
    afx_msg void OnConnectTrine();
    afx_msg void OnDownloadTrineData();
    afx_msg void OnDataloggerSettings();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnClose();
    afx_msg void OnFollow();
    // A message of the corrections' client, told after the poll that found it.
    afx_msg LRESULT OnTellCorrections(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // Marks a handler of the window as running for its scope (IsBusy).
    class CBusyScope {
    public:
        explicit CBusyScope(CGpsDataDlg& dlg) : m_dlg(dlg) { ++m_dlg.m_nBusy; }
        ~CBusyScope();
        CBusyScope(const CBusyScope&) = delete;
        CBusyScope& operator=(const CBusyScope&) = delete;

    private:
        CGpsDataDlg& m_dlg;
    };

    // Shows or enables the control `id`, when the template has it.
    void ShowItem(int id, BOOL show);
    void EnableItem(int id, BOOL enable);
    // The port and the rate chosen in the window's lists; an empty port and
    // rate 0 for a list with nothing chosen.
    void GetChosenPort(CString& port, DWORD& rate);
    // Opens the link; false, the user told and the status back to "Ready",
    // when the port cannot be opened or another GPS Data window holds it.
    bool OpenLinkPort(const CString& port, DWORD rate, const char* failure = "Could not open COM Port!!",
                      const char* caption = "Error");
    // Opens the link on the receiver shared through gpsd at the window's host
    // and port; false, the user told, when they are not a host and a port.
    bool OpenLinkGpsd();
    // Told when another GPS Data window holds the port; true when none does.
    bool PortIsFree();
    // After a receiver was lost: the recording ends as Close Port ends it, and
    // the user is told.
    void OnReceiverLost();
    // After the port opened: the reader, the initialisation lines and up to
    // four polls for a first line; false (port closed, user told) on silence.
    bool AwaitReceiver(const CString& port);
    // Chooses and prepares the GPS layer and starts a track; false (port
    // closed) when the user gave no layer. `live`: the fixes come from the
    // receiver's lines (not the logger's download records).
    bool ChooseGpsLayer(bool live = true);
    // The download branch of ProcessLines.
    void ProcessRecords(CStringArray& lines);
    // Field-update steps of a connection.
    void PrepareGpsLayer();
    void StartRecording(bool live);
    // Places the fixes the feed made since the last poll that it judged nodes,
    // and counts the rest.
    void RecordFeedFixes();
    void RecordFix(const CGpsEpochFix& fix);
    // Asks once whether a layer recorded into before gets the quality's fields.
    void OfferQualityFields();
    // The preferences' requirement and antenna height to the feed (journalled when changed).
    void ApplyPreferences();
    // The quality line of the window and the status line, of the fix shown last.
    void ShowQuality();
    // The averaging's progress, and its node once it has its fixes.
    void AdvanceAveraging();
    void EndAveraging();
    // The corrections' line: bytes received and the age of the last.
    void ShowCorrections();
    // Pans the view to `at` (map units) when following and it nears the edge.
    void Follow(const CDoublePoint& at);
    // The window's line on what was recorded, and the main window's status line.
    void ShowCounts();
    void FinishTrack();
    void ClearDisplay();
    void SetStatus(const CString& text);
    // Shows a parsed position and its time.
    void ShowFix(const CNmeaFix& fix, const CTime& time);
    // The date box from an RMC's date field (ddmmyy); empty for none.
    void TakeDate(const CString& dateField);
    // The speed boxes from the speed in knots or in km/h, whichever the
    // sentence gave (empty fields are none).
    void ShowSpeed(const CString& knots, const CString& kmh);

    // The port chosen last, from and to the profile (GpsDataDlgPorts.cpp).
    void RestoreChosenPort();
    void RememberChosenPort();
    // gpsd lost while reconnecting is asked for: the recording waits and
    // tries again (true); else false.
    bool StartReconnecting();
    // A poll while waiting for gpsd (`gotLines`: the poll took lines): the
    // next try, or the outcome of the one before.
    void PollReconnecting(bool gotLines);

    CMapWindowLink* m_pMap;
    int m_nMode;
    CGpsReceiverLink m_Link;
    BOOL m_bConnected = FALSE;
    BOOL m_bTimerProcessing = FALSE;
    CString m_strPort;             // of the connection: "COM3", "gpsd localhost:2947"
    int m_nBusy = 0;               // handlers running (CBusyScope)
    BOOL m_bCloseWhenIdle = FALSE;
    BOOL m_bInTimer = FALSE;       // the timer's handler runs: a timer message it dispatches is not handled again
    bool m_bProcessingLines = false;   // ProcessLines runs
    int m_nSilentPolls = 0;        // polls in a row that brought no line

    // Display values.
    CString m_strUtcTime, m_strLocalTime, m_strDate, m_strLatitude, m_strLongitude, m_strVariation;
    double m_dAltitude = 0, m_dSpeedKnots = 0, m_dSpeedKmh = 0, m_dTrueCourse = 0;
    int m_nStation = 0;
    short m_nSatellites = 0;
    CString m_strStatus = "Ready";

public:
    // The data logger's download state.
    BOOL m_bDownload = FALSE;
    int m_nTotalRecords = 0;
    int m_nRecordCounter = 0;

private:
    CMapLayer* m_pGpsLayer = nullptr;
    std::unique_ptr<CMapPolyline> m_pTrack;
    std::unique_ptr<CGpsFixTransform> m_pTransform;
    BOOL m_bTrackStarted = FALSE;
    long long m_nTrackFirstFix = 0;   // the number of the track's first fix
    bool m_bTrackStored = false;      // the track is in its layer (StoreTrackSoFar)
    CDoubleRect m_TrackExtent;   // map units
    int m_nClientWidth = 0, m_nClientHeight = 0;
    std::shared_ptr<CGpsJournalFeed> m_pFeed;
    Counts m_Counts;
    // Fixes whose node waits for an id wait with the map
    // (GpsFixesWaitingForIds.h), so that they outlive this window; the
    // recording's number there, and how many of its own it saw placed.
    int m_nRecording = 0;
    int m_nWaitingPlaced = 0;
    // Places those it can, waiting for ids only when `mayWait`, and counts
    // the recording's placed; whether none is left in the recording's layer.
    bool PlaceFixesWaitingForIds(bool mayWait);

    // Following: on until the user's pan or zoom; the view as the window left it.
    bool m_bFollow = true;
    bool m_bHavePosition = false;
    CDoublePoint m_LastPosition;      // map units
    double m_dFollowX = 0, m_dFollowY = 0, m_dFollowZoom = 0;
    std::function<void(const CString&)> m_StatusLineSink;
    std::function<void(const CString&, int)> m_QualitySink;
    GpsQualityRequirement m_Requirement;
    bool m_bHaveQuality = false;      // a fix since the recording started
    CGpsRecordedFix m_LastQuality;    // the fix its quality is shown of
    CString m_strShownQuality;
    int m_nShownGrade = -2;

    // Averaging one node.
    std::unique_ptr<CGpsAverager> m_pAverager;
    std::unique_ptr<CGpsAverageDlg> m_pAverageDlg;
    DWORD m_dwAverageStart = 0;
    int m_nAverageFixes = 0, m_nAverageSeconds = 0;

    // Waiting for gpsd to come back.
    bool m_bReconnecting = false;
    bool m_bTrying = false;           // a connection was tried at the last poll
    int m_nRetryIn = 0;               // polls until the next try
    int m_nRetryDelay = 1;            // polls between tries, doubled up to kMaxRetryDelay
    int m_nAttempt = 0;
    CString m_strGpsdHost, m_strGpsdPort;   // of the connection
};
