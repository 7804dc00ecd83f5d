// The GPS Data window: connecting, the once-a-second poll of the line queue,
// the display, and the recording of fixes into the map.
#include "gps/dialogs/GpsDataDlg.h"

#include "gps/dialogs/GpsAverageDlg.h"
#include "gps/dialogs/GpsCorrections.h"
#include "gps/recording/GpsLayerRecording.h"
#include "gps/nmea/NmeaFix.h"
#include "gps/nmea/NmeaParser.h"

#include "core/DoublePoint.h"
#include "core/MapField.h"
#include "core/MapStyle.h"
#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapObject.h"
#include "model/polygons/MapPolyline.h"
#include "model/layers/MapWindowLink.h"
#include "platform/controls/CComboBox.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/frames/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/CWinThread.h"
#include "platform/wnd/WindowDC.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

double NmeaToDegrees(double raw)
{
    CNmeaLatitude value;
    value.m_dValue = raw;
    return value.DecimalDegrees();
}

BEGIN_MESSAGE_MAP(CGpsDataDlg, CDialog)
    ON_BN_CLICKED(IDC_GPS_OPEN_PORT, OnOpenPort)
    ON_BN_CLICKED(IDC_GPS_CLOSE_PORT, OnClosePort)
    ON_BN_CLICKED(IDC_GPS_CLOSE, OnCloseButton)
    ON_BN_CLICKED(IDC_GPS_TRINE, OnConnectTrine)
    ON_BN_CLICKED(IDC_GPS_TRINE_DOWNLOAD, OnDownloadTrineData)
    ON_BN_CLICKED(IDC_GPS_TRINE_SETTINGS, OnDataloggerSettings)
    ON_BN_CLICKED(IDC_GPS_FOLLOW, OnFollow)
    ON_MESSAGE(kTellCorrectionsMessage, OnTellCorrections)
    ON_WM_TIMER()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CGpsDataDlg::CGpsDataDlg(CMapWindowLink* map, int mode) : CDialog(IDD_GPS_DATA, nullptr), m_pMap(map), m_nMode(mode)
{
}

namespace {
// Polls in a row without a line after which a connected receiver counts as silent.
constexpr int kSilentPolls = 5;
// How long a receiver has for its first line after the port opens, looked at
// every few tens of milliseconds: longer than the quiet second of a receiver
// that speaks once a second, so that opening just after its burst still finds it.
constexpr DWORD kFirstLineWaitMs = 2500;
constexpr DWORD kFirstLinePollMs = 50;
// The entry of the port list that stands for a receiver shared through gpsd.
const char kGpsdChoice[] = "gpsd";
}

CGpsDataDlg::~CGpsDataDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
    m_Link.ClosePort();
}

CGpsDataDlg::CBusyScope::~CBusyScope()
{
    // The close asked for while the handler waited, now that nothing of the
    // window is on the stack any more.
    if (--m_dlg.m_nBusy == 0 && m_dlg.m_bCloseWhenIdle && m_dlg.GetSafeHwnd())
        m_dlg.PostMessage(WM_CLOSE);
}

void CGpsDataDlg::CloseWhenIdle()
{
    m_bCloseWhenIdle = TRUE;
    m_Link.AbandonExchanges();
    if (!IsBusy() && GetSafeHwnd())
        PostMessage(WM_CLOSE);
}

BOOL CGpsDataDlg::Create()
{
    // Owned by the main window, as a dialog without a parent is: it stays in
    // front of it when the main window comes forward (after the new layer's
    // file dialog, at a click on the map), so that what the window says
    // during a recording ("Receiver lost on COM1") is seen.
    return CDialog::Create(IDD_GPS_DATA, AfxGetMainWnd());
}

void CGpsDataDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GPS_UTC_TIME, m_strUtcTime);
    DDX_Text(pDX, IDC_GPS_LOCAL_TIME, m_strLocalTime);
    DDX_Text(pDX, IDC_GPS_DATE, m_strDate);
    DDX_Text(pDX, IDC_GPS_LATITUDE, m_strLatitude);
    DDX_Text(pDX, IDC_GPS_LONGITUDE, m_strLongitude);
    DDX_Text(pDX, IDC_GPS_ALTITUDE, m_dAltitude);
    DDX_Text(pDX, IDC_GPS_SPEED_KNOTS, m_dSpeedKnots);
    DDX_Text(pDX, IDC_GPS_SPEED_KMH, m_dSpeedKmh);
    DDX_Text(pDX, IDC_GPS_TRUE_COURSE, m_dTrueCourse);
    DDX_Text(pDX, IDC_GPS_VARIATION, m_strVariation);
    DDX_Text(pDX, IDC_GPS_STATION, m_nStation);
    DDX_Text(pDX, IDC_GPS_SATELLITES, m_nSatellites);
    DDX_Text(pDX, IDC_GPS_STATUS, m_strStatus);
}

void CGpsDataDlg::ShowItem(int id, BOOL show)
{
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CGpsDataDlg::EnableItem(int id, BOOL enable)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(enable);
}

BOOL CGpsDataDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWinApp* app = AfxGetApp())
        SetIcon(app->LoadIcon(IDR_MAINFRAME), TRUE);
    if (m_nMode == kModeSerial) {
        if (auto* port = dynamic_cast<CComboBox*>(GetDlgItem(IDC_GPS_PORT)))
            port->SetCurSel(0);
        if (auto* rate = dynamic_cast<CComboBox*>(GetDlgItem(IDC_GPS_BAUD_RATE)))
            rate->SetCurSel(2);
        ShowItem(IDC_GPS_TRINE, FALSE);
        RestoreChosenPort();
    } else {
        for (int id : {IDC_GPS_OPEN_PORT, IDC_GPS_PORT, IDC_GPS_BAUD_RATE, IDC_GPS_BAUD_LABEL, IDC_GPS_GPSD_HOST,
                       IDC_GPS_GPSD_PORT, IDC_GPS_GPSD_HOST_LABEL, IDC_GPS_GPSD_PORT_LABEL, IDC_GPS_RECONNECT})
            ShowItem(id, FALSE);
        ShowItem(IDC_GPS_TRINE, TRUE);
    }
    EnableItem(IDC_GPS_CLOSE_PORT, FALSE);
    ShowItem(IDC_GPS_ANIMATION, FALSE);
    CheckDlgButton(IDC_GPS_FOLLOW, m_bFollow ? BST_CHECKED : BST_UNCHECKED);
    UpdateWindow();
    return TRUE;
}

void CGpsDataDlg::SetStatus(const CString& text)
{
    m_strStatus = text;
    SetDlgItemText(IDC_GPS_STATUS, text);
}

// ---------------------------------------------------------------- connecting
void CGpsDataDlg::GetChosenPort(CString& port, DWORD& rate)
{
    CString rateText;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_GPS_PORT)); combo && combo->GetCurSel() >= 0)
        combo->GetLBText(combo->GetCurSel(), port);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_GPS_BAUD_RATE)); combo && combo->GetCurSel() >= 0)
        combo->GetLBText(combo->GetCurSel(), rateText);
    rate = (DWORD)strtoul(rateText, nullptr, 10);
}

bool CGpsDataDlg::PortIsFree()
{
    CString held;
    if (!m_Link.IsPortHeldElsewhere(&held))
        return true;
    ::MessageBox(GetSafeHwnd(), held + " is in use by another GPS Data window. Close its port first.", "Error",
                 MB_OK | MB_ICONEXCLAMATION);
    SetStatus("Ready");
    return false;
}

bool CGpsDataDlg::OpenLinkPort(const CString& port, DWORD rate, const char* failure, const char* caption)
{
    if (!PortIsFree())
        return false;
    m_Link.ResumeExchanges();
    if (m_Link.OpenPort(port, rate)) {
        m_strPort = port;
        return true;
    }
    ::MessageBox(GetSafeHwnd(), failure, caption, MB_OK);
    SetStatus("Ready");
    return false;
}

bool CGpsDataDlg::OpenLinkGpsd()
{
    CString hostText, portText, error;
    GetDlgItemText(IDC_GPS_GPSD_HOST, hostText);
    GetDlgItemText(IDC_GPS_GPSD_PORT, portText);
    GpsdAddress address;
    if (!GpsdAddress::Parse(hostText, portText, address, error)) {
        ::MessageBox(GetSafeHwnd(), error, "Error", MB_OK | MB_ICONEXCLAMATION);
        SetStatus("Ready");
        return false;
    }
    if (!PortIsFree())
        return false;
    m_Link.ResumeExchanges();
    m_Link.OpenGpsd(address);
    m_strPort = address.DisplayName();
    m_strGpsdHost = hostText;
    m_strGpsdPort = portText;
    return true;
}

void CGpsDataDlg::OnOpenPort()
{
    CBusyScope busy(*this);
    m_bDownload = FALSE;
    CString port;
    DWORD rate = 0;
    GetChosenPort(port, rate);
    if (port == kGpsdChoice ? !OpenLinkGpsd() : !OpenLinkPort(port, rate))
        return;
    if (!AwaitReceiver(m_strPort))
        return;
    RememberChosenPort();
    if (!ChooseGpsLayer())
        return;
    EnableItem(IDC_GPS_CLOSE_PORT, TRUE);
    for (int id : {IDC_GPS_OPEN_PORT, IDC_GPS_PORT, IDC_GPS_BAUD_RATE, IDC_GPS_CLOSE, IDC_GPS_TRINE_DOWNLOAD,
                   IDC_GPS_TRINE_SETTINGS, IDC_GPS_GPSD_HOST, IDC_GPS_GPSD_PORT})
        EnableItem(id, FALSE);
    SetStatus("Receiver connected to " + m_strPort);
    m_nSilentPolls = 0;
    SetTimer(kTimerId, 1000);
    m_bTimerProcessing = TRUE;
    UpdateData(FALSE);
}

bool CGpsDataDlg::AwaitReceiver(const CString& port)
{
    m_Link.StartReader();
    m_Link.SendSirfInit();
    bool connected = false;
    for (DWORD waited = 0; waited < kFirstLineWaitMs && !connected && !m_Link.HasLostReceiver();
         waited += kFirstLinePollMs) {
        Sleep(kFirstLinePollMs);
        // The lines that show the receiver is there stay queued: they may
        // hold its first fix, which the recording takes once it starts.
        CStringArray lines;
        m_Link.CopyLines(lines, FALSE);
        connected = lines.GetSize() > 0;
    }
    if (!connected) {
        // gpsd says why it could not be reached ("Connection refused").
        const CString reason = m_Link.GetLostReason();
        m_Link.ClosePort();
        AfxMessageBox("Receiver is not connected to " + port + (reason.IsEmpty() ? CString() : " (" + reason + ")"),
                      MB_OK);
        SetStatus("Ready");
        return false;
    }
    SetStatus("Receiver connected to " + port);
    UpdateData(FALSE);
    return true;
}

bool CGpsDataDlg::ChooseGpsLayer(bool live)
{
    if (!m_pMap->GetActiveMapLayer() || AfxMessageBox("Do you want new layer?", MB_YESNO) == IDYES) {
        if (!CreateTrackLayer()) {
            m_Link.ClosePort();
            SetStatus("Ready");
            return false;
        }
    }
    m_pGpsLayer = m_pMap->GetActiveMapLayer();
    if (!m_pGpsLayer) {
        m_Link.ClosePort();
        SetStatus("Ready");
        return false;
    }
    PrepareGpsLayer();
    m_pMap->NotifyParent(MAPA_LAYER_BUILT, m_pGpsLayer, 0);
    StartRecording(live);
    return true;
}

int CGpsDataDlg::CreateTrackLayer()
{
    return m_pMap->CreateNamedLayer() ? 1 : 0;
}

void CGpsDataDlg::OfferQualityFields()
{
    if (GetGpsLayerFieldOffer(*m_pGpsLayer) != GpsLayerFieldOffer::kAsk)
        return;
    const CString question =
        "The nodes of the layer \"" + m_pGpsLayer->GetName() +
        "\" were recorded before each node kept the quality of its fix.\r\n\r\nAdd the fields of the quality "
        "(fix type, satellites used, dilutions of precision, error estimates, corrections, antenna height and "
        "averaging) to the layer? Its earlier nodes keep them empty.\r\n\r\nNo records as before, and the layer "
        "is not asked again.";
    const CString error = AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES
                              ? AddGpsQualityFields(m_pGpsLayer)
                              : DeclineGpsQualityFields(*m_pGpsLayer);
    if (!error.IsEmpty())
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
}

void CGpsDataDlg::PrepareGpsLayer()
{
    OfferQualityFields();
    const CString error = PrepareGpsLayerFields(m_pGpsLayer);
    if (!error.IsEmpty())
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------- the poll
void CGpsDataDlg::OnTimer(UINT_PTR id)
{
    // The messages this handler dispatches may hold further timer messages:
    // those are not handled inside it (the next poll takes their lines).
    if (m_bInTimer)
        return;
    CBusyScope busy(*this);
    m_bInTimer = TRUE;
    // Those waiting for ids are placed once ids came, fixes or none.
    if (id == kTimerId && PlaceFixesWaitingForIds(false) && !m_bTimerProcessing && !m_bConnected)
        KillTimer(kTimerId);
    if (id == kTimerId && m_bTimerProcessing) {
        const BOOL lost = m_Link.HasLostReceiver();
        if (m_pFeed && m_pGpsLayer)
            m_pFeed->FollowLayer(CGpsRecordingJournal::LayerFileOf(*m_pGpsLayer),
                                 CGpsRecordingJournal::MapFileOf(*m_pMap->GetMapModel()));
        CStringArray lines;
        m_Link.CopyLines(lines, TRUE);
        ProcessLines(lines);
        if (m_bReconnecting) {
            PollReconnecting(lines.GetSize() > 0);
        } else if (lost && m_bConnected) {
            if (!StartReconnecting())
                OnReceiverLost();
        } else if (m_bConnected && !m_bDownload) {
            if (lines.GetSize() > 0) {
                if (m_nSilentPolls >= kSilentPolls)
                    SetStatus("Receiver connected to " + m_strPort);
                m_nSilentPolls = 0;
            } else if (++m_nSilentPolls == kSilentPolls) {
                SetStatus("No data from the receiver on " + m_strPort);
            }
        }
    }
    // The caster's corrections: what came, and once what went wrong. The
    // message box waits for the poll to end, so that the recording goes on under it.
    SetDlgItemText(IDC_GPS_CORRECTIONS, DescribeGpsCorrections());
    if (GetGpsCorrections())
        PostMessage(kTellCorrectionsMessage);
    PumpMessages();
    m_bInTimer = FALSE;
}

LRESULT CGpsDataDlg::OnTellCorrections(WPARAM, LPARAM)
{
    const CString message = TakeGpsCorrectionsMessage();
    if (!message.IsEmpty())
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

void CGpsDataDlg::OnReceiverLost()
{
    // The lines the reader queued before it ended have been processed: the
    // recording ends with every fix it had.
    OnClosePort();
    SetStatus("Receiver lost on " + m_strPort + ": the recording so far is kept. Open the port again to go on.");
    UpdateData(FALSE);
}

void CGpsDataDlg::ShowFix(const CNmeaFix& fix, const CTime& time)
{
    m_strLatitude.Format("%.4f  %s", std::fabs(fix.latitude), fix.latitude < 0 ? "S" : "N");
    m_strLongitude.Format("%.4f %s", std::fabs(fix.longitude), fix.longitude < 0 ? "W" : "E");
    // The sentence's clock is UTC. Its date is the computer's where the
    // sentence has none (GGA, GLL): the date box waits for an RMC.
    m_strUtcTime = time.FormatGmt("%H:%M:%S");
}

void CGpsDataDlg::TakeDate(const CString& dateField)
{
    m_strDate.Empty();
    if (dateField.GetLength() != 6)
        return;
    for (int i = 0; i < 6; ++i)
        if (!isdigit((unsigned char)dateField[i]))
            return;
    const int day = atoi(dateField.Mid(0, 2)), month = atoi(dateField.Mid(2, 2)), year = atoi(dateField.Mid(4, 2));
    if (day < 1 || day > 31 || month < 1 || month > 12)
        return;
    // Two digits of the year: GPS began in 1980.
    m_strDate.Format("%02d/%02d/%d", day, month, year < 80 ? 2000 + year : 1900 + year);
}

namespace {
// A speed field as written; false for an empty field or one that is no number.
bool SpeedOf(const CString& field, double& speed)
{
    if (!IsNmeaPlainNumber(field))
        return false;
    speed = atof(field);
    return true;
}
constexpr double kKmhPerKnot = 1.852;
}

void CGpsDataDlg::ShowSpeed(const CString& knots, const CString& kmh)
{
    double k = 0, h = 0;
    const bool haveKnots = SpeedOf(knots, k), haveKmh = SpeedOf(kmh, h);
    if (!haveKnots && !haveKmh)
        return;
    m_dSpeedKnots = haveKnots ? k : h / kKmhPerKnot;
    m_dSpeedKmh = haveKmh ? h : k * kKmhPerKnot;
}

void CGpsDataDlg::ProcessLines(CStringArray& lines)
{
    // Closing the port from within (a download's end) does not process again.
    const bool outer = !m_bProcessingLines;
    m_bProcessingLines = true;
    struct Done {
        CGpsDataDlg& dlg;
        bool outer;
        ~Done()
        {
            if (outer)
                dlg.m_bProcessingLines = false;
        }
    } done{*this, outer};
    if (m_bDownload)
        return ProcessRecords(lines);
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        if (lines[i].IsEmpty())
            continue;
        const CString line = lines[i] + "\r\n";
        m_strLocalTime = CTime::GetCurrentTime().Format("%H:%M:%S");
        CNmeaParser parser;
        parser.SetSentence(line);
        if (!parser.Parse())
            continue;
        const CString& mnemonic = parser.ParsedMnemonic;
        // A position or a time that cannot be is shown as none. What is
        // recorded the feed decides, from the same lines.
        CNmeaFix fix;
        const bool known = NmeaFixOf(parser, fix) == NmeaFixKind::kFix;
        const CNmeaSentence& sentence = parser.m_Sentence;
        if (mnemonic == "GGA") {
            if (known) {
                ShowFix(fix, parser.GGA.m_Time);
                m_dAltitude = parser.GGA.m_Altitude;
                m_nSatellites = (short)std::clamp(parser.GGA.m_SatellitesUsed, -32768, 32767);
                m_nStation = parser.GGA.m_DgpsStation;
            }
        } else if (mnemonic == "GLL") {
            if (known)
                ShowFix(fix, parser.GLL.m_Time);
        } else if (mnemonic == "RMC") {
            if (known) {
                ShowFix(fix, parser.RMC.m_Time);
                TakeDate(parser.RMC.m_DateText);
                ShowSpeed(sentence.DataFieldText(7), CString());
                m_dTrueCourse = parser.RMC.m_CourseTrue;
                const int side = parser.RMC.m_VariationSide;
                if (side == 0)
                    m_strVariation = "UNKNOWN";
                else if (side == 1 || side == 2)
                    m_strVariation.Format("%f %s", parser.RMC.m_Variation, side == 1 ? "E" : "W");
                else
                    m_strVariation = "N/A";
            }
        } else if (mnemonic == "VTG") {
            ShowSpeed(sentence.DataFieldText(5), sentence.DataFieldText(7));
            m_dTrueCourse = parser.VTG.m_CourseTrue;
            m_strVariation.Format("%f", parser.VTG.m_CourseMagnetic);
        }
    }
    if (m_bConnected)
        RecordFeedFixes();
    UpdateData(FALSE);
}

// ---------------------------------------------------------------- closing the port
void CGpsDataDlg::OnClosePort()
{
    CBusyScope busy(*this);
    // What the receiver sent before the port closes is recorded as every
    // poll's lines are: closing does not drop the last second's fixes (which
    // the journal has already).
    if (m_bConnected && m_bTimerProcessing && !m_bProcessingLines) {
        CStringArray lines;
        m_Link.CopyLines(lines, TRUE);
        ProcessLines(lines);
    }
    m_Link.ClosePort();
    m_bReconnecting = false;
    KillTimer(kTimerId);
    m_bTimerProcessing = FALSE;
    SetStatus("Ready");
    if (m_bConnected) {
        // The reader is done: the fix it was making is complete.
        if (m_pFeed) {
            m_pFeed->Finish();
            RecordFeedFixes();
        }
        m_bConnected = FALSE;
        FinishTrack();
        // Fixes the end left waiting for ids are placed at the polls that follow.
        if (GetFixesWaitingForIds() > 0)
            SetTimer(kTimerId, 1000);
        if (m_QualitySink)
            m_QualitySink(CString(), -1);
        m_strShownQuality.Empty();
        SetDlgItemText(IDC_GPS_QUALITY, "");
        // The total of what the required quality kept out, once more.
        const int held = m_Counts.heldForFix + m_Counts.heldForError;
        if (held > 0) {
            CString told;
            told.Format("%d fixes of this recording were not placed as nodes because they did not have the required "
                        "quality:\r\n\r\n%s.\r\n\r\nThe recording's journal keeps them until the map is saved.",
                        held, DescribeHeldBack().GetString());
            AfxMessageBox(told, MB_OK | MB_ICONINFORMATION);
        }
    }
    EnableItem(IDC_GPS_CLOSE_PORT, FALSE);
    for (int id : {IDC_GPS_OPEN_PORT, IDC_GPS_PORT, IDC_GPS_BAUD_RATE, IDC_GPS_CLOSE, IDC_GPS_TRINE,
                   IDC_GPS_TRINE_DOWNLOAD, IDC_GPS_TRINE_SETTINGS, IDC_GPS_GPSD_HOST, IDC_GPS_GPSD_PORT,
                   IDC_GPS_RECONNECT})
        EnableItem(id, TRUE);
    ClearDisplay();
    UpdateData(FALSE);
}

void CGpsDataDlg::ClearDisplay()
{
    m_strUtcTime.Empty();
    m_strLocalTime.Empty();
    m_strDate.Empty();
    m_strLatitude.Empty();
    m_strLongitude.Empty();
    m_strVariation.Empty();
    m_dAltitude = m_dSpeedKnots = m_dSpeedKmh = m_dTrueCourse = 0;
    m_nStation = 0;
    m_nSatellites = 0;
}

// ---------------------------------------------------------------- closing
BOOL CGpsDataDlg::DestroyWindow()
{
    // A handler of the window is waiting (and dispatching messages): it ends
    // its wait, and the window closes once it has returned.
    if (IsBusy() && GetSafeHwnd()) {
        CloseWhenIdle();
        return FALSE;
    }
    m_bCloseWhenIdle = FALSE;
    // A recording in progress ends as Close Port ends it: the track is kept.
    if (m_bConnected && GetSafeHwnd())
        OnClosePort();
    m_Link.ClosePort();
    return CDialog::DestroyWindow();
}

void CGpsDataDlg::OnOK()
{
    UpdateData(TRUE);
}

void CGpsDataDlg::OnCancel()
{
    DestroyWindow();
}

void CGpsDataDlg::OnCloseButton()
{
    OnOK();
    DestroyWindow();
}

void CGpsDataDlg::OnClose()
{
    DestroyWindow();
}
