// The GPS Data window's port: the one chosen last, remembered in the profile,
// and a receiver shared through gpsd connected again when gpsd comes back.
#include "gps/dialogs/GpsDataDlg.h"

#include "gps/recording/GpsJournalFeed.h"

#include "platform/base/Profile.h"
#include "platform/controls/CComboBox.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstdlib>

namespace {
const char kSection[] = "GPS";
const char kPortEntry[] = "Port";
const char kRateEntry[] = "Baud Rate";
const char kHostEntry[] = "gpsd Host";
const char kGpsdPortEntry[] = "gpsd Port";
// The longest wait between two tries to reach gpsd again, in polls (seconds).
constexpr int kMaxRetryDelay = 32;

// Selects the item whose text is `text`; nothing when there is none.
void Select(CComboBox* combo, const CString& text)
{
    if (!combo || text.IsEmpty())
        return;
    for (int i = 0; i < combo->GetCount(); ++i) {
        CString item;
        combo->GetLBText(i, item);
        if (item == text) {
            combo->SetCurSel(i);
            return;
        }
    }
}
}

void CGpsDataDlg::RestoreChosenPort()
{
    Select(dynamic_cast<CComboBox*>(GetDlgItem(IDC_GPS_PORT)), AfxGetProfileString(kSection, kPortEntry, ""));
    Select(dynamic_cast<CComboBox*>(GetDlgItem(IDC_GPS_BAUD_RATE)), AfxGetProfileString(kSection, kRateEntry, ""));
    const CString host = AfxGetProfileString(kSection, kHostEntry, ""), port = AfxGetProfileString(kSection, kGpsdPortEntry, "");
    if (!host.IsEmpty())
        SetDlgItemText(IDC_GPS_GPSD_HOST, host);
    if (!port.IsEmpty())
        SetDlgItemText(IDC_GPS_GPSD_PORT, port);
}

void CGpsDataDlg::RememberChosenPort()
{
    CString port;
    DWORD rate = 0;
    GetChosenPort(port, rate);
    if (port.IsEmpty())
        return;
    AfxWriteProfileString(kSection, kPortEntry, port);
    if (rate > 0) {
        CString text;
        text.Format("%lu", (unsigned long)rate);
        AfxWriteProfileString(kSection, kRateEntry, text);
    }
    if (!m_strGpsdHost.IsEmpty() && m_strPort.Find("gpsd ") == 0) {
        AfxWriteProfileString(kSection, kHostEntry, m_strGpsdHost);
        AfxWriteProfileString(kSection, kGpsdPortEntry, m_strGpsdPort);
    }
}

// ---------------------------------------------------------------- gpsd coming back
bool CGpsDataDlg::StartReconnecting()
{
    if (m_bDownload || m_strPort.Find("gpsd ") != 0 || IsDlgButtonChecked(IDC_GPS_RECONNECT) != BST_CHECKED)
        return false;
    // What gpsd sent before it went has been taken; the recording goes on
    // with what it sends when it is back.
    m_Link.ClosePort();
    m_bReconnecting = true;
    m_bTrying = false;
    m_nAttempt = 0;
    m_nRetryDelay = 1;
    m_nRetryIn = 0;
    SetStatus("Receiver lost on " + m_strPort + ": connecting again...");
    return true;
}

void CGpsDataDlg::PollReconnecting(bool gotLines)
{
    CString text;
    if (m_bTrying) {
        if (gotLines) {
            m_bReconnecting = m_bTrying = false;
            m_nSilentPolls = 0;
            SetStatus("Receiver connected to " + m_strPort + " again");
            return;
        }
        if (!m_Link.HasLostReceiver()) {
            text.Format("Receiver lost on %s: connected again (try %d), waiting for its sentences...",
                        m_strPort.GetString(), m_nAttempt);
            SetStatus(text);
            return;
        }
        // Not there yet: the next try after twice the wait.
        m_Link.ClosePort();
        m_bTrying = false;
        m_nRetryDelay = std::min(m_nRetryDelay * 2, kMaxRetryDelay);
        m_nRetryIn = m_nRetryDelay;
    }
    if (m_nRetryIn-- > 0) {
        text.Format("Receiver lost on %s: connecting again in %d s (tried %d times)...", m_strPort.GetString(),
                    m_nRetryIn + 1, m_nAttempt);
        SetStatus(text);
        return;
    }
    GpsdAddress address;
    CString error;
    if (!GpsdAddress::Parse(m_strGpsdHost, m_strGpsdPort, address, error) || !m_Link.OpenGpsd(address)) {
        m_nRetryIn = m_nRetryDelay;
        return;
    }
    ++m_nAttempt;
    m_Link.StartReader();
    // The feed goes on with the same connection's fixes.
    if (m_pFeed)
        m_Link.SetLineSink(m_pFeed);
    m_bTrying = true;
    text.Format("Receiver lost on %s: connecting again (try %d)...", m_strPort.GetString(), m_nAttempt);
    SetStatus(text);
}
