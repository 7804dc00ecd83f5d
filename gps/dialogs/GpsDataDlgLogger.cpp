// The data logger's side of the GPS Data window: finding its port, connecting
// to it as a receiver, downloading its records into the map, and its settings.
#include "gps/dialogs/GpsDataDlg.h"

#include "gps/dialogs/DataloggerDownloadDlg.h"
#include "gps/dialogs/DataloggerSettingsDlg.h"
#include "gps/dialogs/LoggerRecord.h"

#include "platform/base/Profile.h"
#include "platform/controls/CAnimateCtrl.h"
#include "resources/resource.h"

#include <cstdlib>

namespace {
// FindLoggerPort returns this text when no port answers, and the handlers compare the port they
// get with it. The profile never keeps it: an empty entry is stored instead.
const char kNotFound[] = "AUTOTRINE_NOTFOUND";
}

// While it probes, a search animation plays when the template has that control. A remembered port
// is tried alone at 4800 baud, and only lines taken after the first second of listening count as
// an answer. If it is silent, the entry is cleared and not-found is returned at once, so the next
// call searches every port through AutoDetectPort. Whatever that search finds becomes the
// remembered port.
CString CGpsDataDlg::FindLoggerPort()
{
    auto* animation = dynamic_cast<CAnimateCtrl*>(GetDlgItem(IDC_GPS_ANIMATION));
    if (animation) {
        animation->Open(IDR_GPS_SEARCH_ANIMATION);
        animation->Play(0, (UINT)-1, (UINT)-1);
        animation->ShowWindow(SW_SHOW);
    }
    SetStatus("Searching Communication Ports...");
    UpdateWindow();
    // Captured by reference and called on both return paths, so the animation stops and hides
    // whichever way the probe ends.
    auto endAnimation = [&] {
        if (animation) {
            animation->Stop();
            animation->Close();
            animation->ShowWindow(SW_HIDE);
        }
    };

    const CString remembered = AfxGetProfileString("Settings", "AutoSearchCommPort", "");
    if (!remembered.IsEmpty()) {
        bool answered = false;
        if (m_Link.OpenPort(remembered, 4800)) {
            m_Link.StartReader();
            Sleep(1000);
            CStringArray lines;
            m_Link.CopyLines(lines, TRUE);   // what came before is not an answer
            Sleep(1000);
            m_Link.CopyLines(lines, TRUE);
            answered = lines.GetSize() > 0;
            // The probe closes the port whether or not it answered. The caller opens it again with
            // OpenLinkPort.
            m_Link.ClosePort();
        }
        endAnimation();
        if (answered)
            return remembered;
        AfxWriteProfileString("Settings", "AutoSearchCommPort", "");
        return kNotFound;
    }
    const CString found = m_Link.AutoDetectPort();
    endAnimation();
    AfxWriteProfileString("Settings", "AutoSearchCommPort", found == kNotFound ? "" : found.GetString());
    return found;
}

// Connects to the logger as a live receiver. The order is: the port-free check, the search,
// opening at 4800, the wait for a first line, then the layer. Any of these can end the handler
// with the port closed. Clearing m_bDownload makes the timer's polls read the lines as sentences,
// not download records.
void CGpsDataDlg::OnConnectTrine()
{
    CBusyScope busy(*this);
    m_bDownload = FALSE;
    if (!PortIsFree())
        return;
    const CString port = FindLoggerPort();
    SetStatus("Ready");
    if (port == kNotFound) {
        ::MessageBox(GetSafeHwnd(), "The Trine Datalogger could not be auto-detected.", "Trine Datalogger not found",
                     MB_OK);
        return;
    }
    if (!OpenLinkPort(port, 4800, "Could not open COM Port to Trine!!", "COM Port Error"))
        return;
    if (!AwaitReceiver(port) || !ChooseGpsLayer())
        return;
    // While recording, Close Port is the only way out. The window's Close button stays disabled
    // until the port closes.
    EnableItem(IDC_GPS_CLOSE_PORT, TRUE);
    for (int id : {IDC_GPS_TRINE, IDC_GPS_CLOSE, IDC_GPS_TRINE_DOWNLOAD, IDC_GPS_TRINE_SETTINGS})
        EnableItem(id, FALSE);
    // This reset keeps silence from an earlier connection from counting against this one.
    m_nSilentPolls = 0;
    SetTimer(kTimerId, 1000);
    m_bTimerProcessing = TRUE;
    UpdateData(FALSE);
}

// In serial mode the port and rate come from the window's lists. Otherwise the logger's port is
// searched for at 4800.
void CGpsDataDlg::OnDownloadTrineData()
{
    CBusyScope busy(*this);
    m_nRecordCounter = 0;
    m_bTimerProcessing = FALSE;
    if (!PortIsFree())
        return;
    CString port;
    DWORD rate = 4800;
    if (m_nMode == kModeSerial) {
        GetChosenPort(port, rate);
    } else {
        port = FindLoggerPort();
        SetStatus("Ready");
        if (port == kNotFound) {
            ::MessageBox(GetSafeHwnd(), "The Trine Datalogger could not be auto-detected.",
                         "Trine Datalogger not found", MB_OK);
            return;
        }
    }
    if (!OpenLinkPort(port, rate))
        return;
    if (!AwaitReceiver(port))
        return;
    Sleep(1000);
    SetStatus("Receiver connected to " + port);

    const int count = m_Link.GetRecordCount("");
    // Counting the records waits on the device and dispatches messages. A close request that
    // arrived meanwhile ends the download before any dialog or layer appears.
    if (m_bCloseWhenIdle) {
        m_Link.ClosePort();   // the window is to close: no dialog, no layer
        return;
    }
    CDataloggerDownloadDlg choose(this, count);
    // The flag is checked again after the modal dialog, because a close request may arrive while
    // it is open.
    if (choose.DoModal() != IDOK || m_bCloseWhenIdle) {
        m_Link.ClosePort();
        SetStatus("Ready");
        return;
    }
    // With false, the fixes come from the logger's records. When no layer is given, ChooseGpsLayer
    // has already closed the port.
    if (!ChooseGpsLayer(false))
        return;
    for (int id : {IDC_GPS_TRINE, IDC_GPS_OPEN_PORT, IDC_GPS_TRINE_DOWNLOAD, IDC_GPS_CLOSE, IDC_GPS_TRINE_SETTINGS})
        EnableItem(id, FALSE);
    EnableItem(IDC_GPS_CLOSE_PORT, TRUE);

    // A negative count closes the port and reports failure. Otherwise m_bDownload sends each
    // poll's lines to ProcessRecords.
    m_nTotalRecords = m_Link.TriggerDownload(choose.GetRequest());
    if (m_nTotalRecords < 0) {
        OnClosePort();
        AfxMessageBox("Unable to find records! Try again...", MB_OK);
    } else {
        m_bDownload = TRUE;
        SetTimer(kTimerId, 1000);
        m_bTimerProcessing = TRUE;
    }
    SetStatus("Receiver connected to " + port);
    UpdateData(FALSE);
}

// The first non-empty line ends a download whose total is 0. Lines that parse as records update
// the display, and those marked placed become nodes through the feed. When the counter reaches the
// total, the port closes and the rest of that poll's lines are ignored. For example, with a total
// of 3, the third parsed record ends the download.
void CGpsDataDlg::ProcessRecords(CStringArray& lines)
{
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        if (lines[i].IsEmpty())
            continue;
        // A download of exactly one record is a download, not "no records".
        if (m_nTotalRecords == 0) {
            OnClosePort();
            AfxMessageBox("No recordes found.....", MB_OK);
            m_bDownload = FALSE;
            return;
        }
        if (m_nTotalRecords < 0)
            continue;
        LoggerRecord record;
        if (!ReadLoggerRecord(lines[i], record))
            continue;   // the receiver's own sentences, arriving meanwhile
        ++m_nRecordCounter;
        m_strLatitude.Format("%.4f", record.fix.latitude);
        m_strLongitude.Format("%.4f", record.fix.longitude);
        m_strUtcTime = record.clock;
        m_strDate = record.date;
        m_dSpeedKmh = record.speedKmh;
        m_dTrueCourse = record.course;
        m_dAltitude = record.altitude;
        m_strLocalTime = CTime::GetCurrentTime().Format("%H:%M:%S");
        // The feed turns the record's fix into a recorded fix, and RecordFix places it. Records
        // not marked placed only update the display.
        if (record.placed && m_bConnected && m_pFeed) {
            RecordFix(m_pFeed->AppendRecorded(record.fix));
            ShowCounts();
        }
        UpdateData(FALSE);
        CString status;
        status.Format("Total Record: %d \tRecord Number: %d", m_nTotalRecords, m_nRecordCounter);
        SetStatus(status);
        UpdateData(FALSE);
        if (m_nRecordCounter == m_nTotalRecords) {
            OnClosePort();
            AfxMessageBox("Download Complete", MB_OK);
            m_bDownload = FALSE;
            return;
        }
    }
}

// The logger's settings are read and shown, with 0 meaning that criterion is off. They are written
// back only when needed. This is refused while a connection records, so the recording's port is
// not taken.
void CGpsDataDlg::OnDataloggerSettings()
{
    CBusyScope busy(*this);
    // The port that records is not taken from under the recording.
    if (m_bConnected || !PortIsFree())
        return;
    const CString port = FindLoggerPort();
    if (port == kNotFound) {
        ::MessageBox(GetSafeHwnd(), "The Trine Datalogger could not be auto-detected.", "Trine Datalogger not found",
                     MB_OK);
        SetStatus("Ready");
        return;
    }
    SetStatus("Receiver connected to " + port);
    if (!OpenLinkPort(port, 4800, "Could not open COM Port to Trine!!", "COM Port Error"))
        return;
    m_Link.StartReader();
    CDataloggerSettingsDlg settings;
    int elapse = 0, movement = 0;
    const bool read = m_Link.ReadLoggerSettings(elapse, movement) != 0;
    if (read) {
        settings.m_bDisableElapse = elapse == 0;
        if (elapse)
            settings.m_strElapse.Format("%d", elapse);
        settings.m_bDisableMovement = movement == 0;
        if (movement)
            settings.m_strMovement.Format("%d", movement);
    } else {
        ::MessageBox(GetSafeHwnd(),
                     "Current data accumulation settings could not be obtained from the datalogger. Make sure your "
                     "GPS device has a datalogger and it is enabled and try again!\r\n\r\nYou may still attempt to "
                     "set the datalogger in the next dialog.",
                     "Datalogger settings not found", MB_OK | MB_ICONINFORMATION);
    }
    // The close flag is checked before and after the modal dialog, so a close request skips or
    // discards the user's choices.
    if (!m_bCloseWhenIdle && settings.DoModal() == IDOK && !m_bCloseWhenIdle) {
        const int newElapse = settings.m_bDisableElapse ? 0 : atoi(settings.m_strElapse);
        const int newMovement = settings.m_bDisableMovement ? 0 : atoi(settings.m_strMovement);
        if (settings.m_bErase)
            m_Link.EraseLogger();
        // New values are written when the old ones could not be read or have changed. For example,
        // read 10 and 0, then the user sets 5 and leaves movement off: WriteLoggerSettings gets 5
        // and 0. The erase, if asked for, runs before this write.
        if (!read || newElapse != elapse || newMovement != movement) {
            if (!m_Link.WriteLoggerSettings(newElapse, newMovement))
                ::MessageBox(GetSafeHwnd(), "There was an error setting the datalogger's data accumulator.",
                             "Error: Datalogger", MB_OK | MB_ICONHAND);
        }
    }
    // The port is closed on every path past the opening, including a cancelled dialog.
    m_Link.ClosePort();
    SetStatus("Ready");
    UpdateData(FALSE);
}
