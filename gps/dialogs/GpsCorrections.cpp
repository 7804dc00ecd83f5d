// The corrections dialog and the process's NTRIP client.
#include "gps/dialogs/GpsCorrections.h"

#include "gps/link/GpsReceiverLink.h"
#include "gps/link/ReceiverWriteQueue.h"

#include "platform/base/Clock.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Profile.h"
#include "platform/controls/CComboBox.h"
#include "resources/resource.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {
// The profile section that holds every setting this file reads and writes, including the password
// when the user keeps it.
const char kSection[] = "NTRIP";
constexpr UINT_PTR kStatusTimer = 1;

// Every member is read and written only under lock, and client and queue are set and cleared
// together.
struct Corrections {
    std::mutex lock;
    std::shared_ptr<CNtripClient> client;
    std::shared_ptr<CReceiverWriteQueue> queue;   // the client's bytes on their way to the receiver
    // TakeGpsCorrectionsMessage compares this with the status's message number, so each message is
    // returned once however many callers poll.
    unsigned told = 0;          // the client's message number told last
    CString sessionPassword;    // kept for this run only, unless remembered
    // Set by Remember. From then on RememberedSettings offers sessionPassword, even an empty one,
    // instead of the profile's password.
    bool haveSessionPassword = false;
};

Corrections& Shared()
{
    // Allocated once and never deleted, so no destructor runs at exit and the state stays usable
    // for the whole run.
    static Corrections* corrections = new Corrections;
    return *corrections;
}

CString ProfileText(const char* key, const char* fallback = "")
{
    return AfxGetProfileString(kSection, key, fallback);
}
}

// The caller gets its own copy of the pointer, which keeps the client alive even if
// StopGpsCorrections swaps it out meanwhile.
std::shared_ptr<CNtripClient> GetGpsCorrections()
{
    Corrections& c = Shared();
    std::lock_guard lock(c.lock);
    return c.client;
}

void StartGpsCorrections(const NtripSettings& settings)
{
    // The old client's threads have ended before the new one is built.
    StopGpsCorrections();
    auto queue = std::make_shared<CReceiverWriteQueue>(
        [](const BYTE* data, size_t size, size_t& written) {
            DWORD n = 0;
            const BOOL ok = CGpsReceiverLink::WriteSomeToReceiver(data, (DWORD)size, n);
            written = n;
            return ok != FALSE;
        },
        [] { return CGpsReceiverLink::CanWriteToReceiver() != FALSE; });
    // The client pushes its bytes into the queue and asks the link for the receiver's last GGA.
    // The lambda holds its own reference to the queue, so the queue lives as long as the client.
    auto client = std::make_shared<CNtripClient>(
        settings, [queue](const BYTE* data, size_t size) { return queue->Push(data, size); },
        [] { return CGpsReceiverLink::GetLastGga(); });
    // The client is started before it is published, so GetGpsCorrections never hands out a client
    // that has not been started.
    client->Start();
    Corrections& c = Shared();
    std::lock_guard lock(c.lock);
    c.client = client;
    c.queue = queue;
    c.told = 0;
}

void StopGpsCorrections()
{
    std::shared_ptr<CNtripClient> client;
    std::shared_ptr<CReceiverWriteQueue> queue;
    {
        Corrections& c = Shared();
        std::lock_guard lock(c.lock);
        // Swapping leaves the shared pointers null, so from here on GetGpsCorrections returns null
        // even while the old client is still being stopped.
        client.swap(c.client);
        queue.swap(c.queue);
    }
    // Stopped outside the lock: their threads are joined, the client's first
    // since it writes into the queue.
    if (client)
        client->Stop();
    client.reset();
    queue.reset();
}

CString DescribeGpsCorrections()
{
    std::shared_ptr<CNtripClient> client;
    std::shared_ptr<CReceiverWriteQueue> queue;
    {
        // Both pointers are copied under the lock and queried after it is released, so the status
        // calls never run with the shared lock held.
        Corrections& c = Shared();
        std::lock_guard lock(c.lock);
        client = c.client;
        queue = c.queue;
    }
    if (!client)
        return CString();
    const CNtripClient::Status s = client->GetStatus();
    CString text = "Corrections from " + client->GetSettings().Address() + "/" + client->GetSettings().mount + ": ";
    if (s.bytes == 0) {
        text += s.activity;
    } else {
        text.AppendFormat("%llu bytes", s.bytes);
        if (s.lastReceived)
            text.AppendFormat(", the last %lu s ago", (unsigned long)((GetTickCount() - s.lastReceived) / 1000));
        const CReceiverWriteQueue::Status q = queue ? queue->GetStatus() : CReceiverWriteQueue::Status();
        // Counts the bytes the client could not hand over plus those the queue lost. The reason
        // shown depends on whether the receiver is read through gpsd.
        if (s.unwritten + q.lost > 0)
            text += CGpsReceiverLink::IsReadThroughGpsd()
                        ? CString(" (not passed on: a receiver read through gpsd takes none from the program)")
                        : CString(" (not all passed on: no receiver port open)");
        if (q.dropped > 0)
            text.AppendFormat("; %llu bytes of the oldest corrections dropped (%u times): the receiver reads more "
                              "slowly than the caster sends",
                              q.dropped, q.drops);
        if (s.state != CNtripClient::State::kReceiving)
            text += "; " + s.activity;
    }
    return text;
}

CString TakeGpsCorrectionsMessage()
{
    // Fetched before the lock below is taken: GetGpsCorrections locks the same non-recursive
    // mutex, so calling it under the lock would deadlock.
    const std::shared_ptr<CNtripClient> client = GetGpsCorrections();
    if (!client)
        return CString();
    const CNtripClient::Status s = client->GetStatus();
    Corrections& c = Shared();
    std::lock_guard lock(c.lock);
    // An unchanged number means this message was already returned. An empty message leaves told as
    // it was, so nothing is consumed.
    if (s.messageNumber == c.told || s.message.IsEmpty())
        return CString();
    c.told = s.messageNumber;
    return s.message;
}

// ---------------------------------------------------------------- the dialog
BEGIN_MESSAGE_MAP(CGpsCorrectionsDlg, CDialog)
    ON_BN_CLICKED(IDC_NTRIP_CONNECT, OnConnect)
    ON_BN_CLICKED(IDC_NTRIP_DISCONNECT, OnDisconnect)
    ON_BN_CLICKED(IDC_NTRIP_LIST, OnList)
    ON_CBN_SELCHANGE(IDC_NTRIP_MOUNT, OnMountChosen)
    ON_WM_TIMER()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CGpsCorrectionsDlg::CGpsCorrectionsDlg(CWnd* parent) : CDialog(IDD_GPS_CORRECTIONS, parent) {}

NtripSettings CGpsCorrectionsDlg::RememberedSettings()
{
    NtripSettings s;
    s.host = ProfileText("Host");
    // A port outside 1..65535, or text that is no number (strtol gives 0), falls back to 2101, so
    // "70000" and "abc" both give 2101.
    const long port = std::strtol(ProfileText("Port", "2101"), nullptr, 10);
    s.port = port >= 1 && port <= 65535 ? (unsigned short)port : 2101;
    s.mount = ProfileText("Mount Point");
    s.user = ProfileText("User");
    s.version = ProfileText("Version", "2") == "1" ? 1 : 2;
    s.sendPosition = ProfileText("Send Position", "T") == "T";
    Corrections& c = Shared();
    std::lock_guard lock(c.lock);
    s.password = c.haveSessionPassword ? c.sessionPassword : ProfileText("Password");
    return s;
}

BOOL CGpsCorrectionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const std::shared_ptr<CNtripClient> running = GetGpsCorrections();
    // A running client's settings take precedence over the profile, so the dialog shows what is
    // actually connected.
    const NtripSettings s = running ? running->GetSettings() : RememberedSettings();
    SetDlgItemText(IDC_NTRIP_HOST, s.host);
    CString port;
    port.Format("%u", (unsigned)s.port);
    SetDlgItemText(IDC_NTRIP_PORT, port);
    SetDlgItemText(IDC_NTRIP_MOUNT, s.mount);
    SetDlgItemText(IDC_NTRIP_USER, s.user);
    SetDlgItemText(IDC_NTRIP_PASSWORD, s.password);
    CheckDlgButton(IDC_NTRIP_REMEMBER, ProfileText("Remember Password", "F") == "T" ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_NTRIP_SEND_GGA, s.sendPosition ? BST_CHECKED : BST_UNCHECKED);
    if (auto* version = dynamic_cast<CComboBox*>(GetDlgItem(IDC_NTRIP_VERSION)))
        version->SetCurSel(s.version == 1 ? 1 : 0);
    ShowStatus();
    SetTimer(kStatusTimer, 500, nullptr);
    return TRUE;
}

void CGpsCorrectionsDlg::OnDestroy()
{
    KillTimer(kStatusTimer);
    CDialog::OnDestroy();
}

bool CGpsCorrectionsDlg::ReadSettings(NtripSettings& s, bool needMount)
{
    CString port, text;
    GetDlgItemText(IDC_NTRIP_HOST, s.host);
    s.host.Trim();
    GetDlgItemText(IDC_NTRIP_PORT, port);
    GetDlgItemText(IDC_NTRIP_MOUNT, s.mount);
    s.mount.Trim();
    s.mount.TrimLeft('/');
    GetDlgItemText(IDC_NTRIP_USER, s.user);
    GetDlgItemText(IDC_NTRIP_PASSWORD, s.password);
    const auto* version = dynamic_cast<CComboBox*>(GetDlgItem(IDC_NTRIP_VERSION));
    s.version = version && version->GetCurSel() == 1 ? 1 : 2;
    s.sendPosition = IsDlgButtonChecked(IDC_NTRIP_SEND_GGA) == BST_CHECKED;
    // The host as a computer's name or address; the port a number.
    GpsdAddress address;
    CString error;
    // The gpsd address parser checks host and port. Its gpsd wording in the error is replaced with
    // the caster's before the error is shown.
    if (!GpsdAddress::Parse(s.host, port, address, error)) {
        error.Replace("gpsd listens on 2947", "casters listen on 2101");
        error.Replace("where gpsd runs", "of the caster");
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    s.port = address.port;
    bool plain = true;
    // The mount must be printable ASCII with no spaces or slashes, so "RTCM 3" fails on its space.
    // An empty mount passes this loop and is refused only with needMount, so List works without
    // one.
    for (int i = 0; i < s.mount.GetLength(); ++i)
        plain = plain && (unsigned char)s.mount[i] > 0x20 && s.mount[i] != '/' && (unsigned char)s.mount[i] < 0x7F;
    if ((needMount && s.mount.IsEmpty()) || !plain) {
        AfxMessageBox("Enter the mount point of the corrections (List shows those the caster offers).",
                      MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CGpsCorrectionsDlg::Remember(const NtripSettings& s)
{
    AfxWriteProfileString(kSection, "Host", s.host);
    CString port;
    port.Format("%u", (unsigned)s.port);
    AfxWriteProfileString(kSection, "Port", port);
    AfxWriteProfileString(kSection, "Mount Point", s.mount);
    AfxWriteProfileString(kSection, "User", s.user);
    AfxWriteProfileString(kSection, "Version", s.version == 1 ? "1" : "2");
    AfxWriteProfileString(kSection, "Send Position", s.sendPosition ? "T" : "F");
    const bool remember = IsDlgButtonChecked(IDC_NTRIP_REMEMBER) == BST_CHECKED;
    AfxWriteProfileString(kSection, "Remember Password", remember ? "T" : "F");
    // Only what the user chose to keep goes to the profile; else nothing of it stays there.
    AfxWriteProfileString(kSection, "Password", remember ? s.password.GetString() : nullptr);
    Corrections& c = Shared();
    std::lock_guard lock(c.lock);
    // The session keeps the password whether or not it is remembered, so the dialog offers it
    // again for the rest of the run.
    c.sessionPassword = s.password;
    c.haveSessionPassword = true;
}

void CGpsCorrectionsDlg::OnConnect()
{
    NtripSettings s;
    // Nothing is saved or started unless the fields pass. After that the settings are saved before
    // the new client replaces any running one.
    if (!ReadSettings(s, true))
        return;
    Remember(s);
    StartGpsCorrections(s);
    ShowStatus();
}

void CGpsCorrectionsDlg::OnDisconnect()
{
    StopGpsCorrections();
    ShowStatus();
}

void CGpsCorrectionsDlg::OnList()
{
    NtripSettings s;
    if (!ReadSettings(s, false))
        return;
    SetDlgItemText(IDC_NTRIP_STATUS, "Asking " + s.Address() + " for its mount points...");
    // The caster is asked on a thread of its own; this window goes on being drawn.
    std::atomic<bool> done{false};
    std::vector<NtripStream> streams;
    CString error;
    bool listed = false;
    std::thread asking([&] {
        listed = CNtripClient::ListStreams(s, streams, error);
        done = true;
    });
    while (!done) {
        // Messages are dispatched while waiting, so the window may close meanwhile. That is why
        // the HWND is checked before any control is touched.
        PumpMessages();
        Sleep(20);
    }
    asking.join();
    if (!GetSafeHwnd())
        return;
    ShowStatus();
    if (!listed) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_Streams = std::move(streams);
    CString mount;
    // The typed mount is read before ResetContent and put back afterwards, so refilling the list
    // does not lose it.
    GetDlgItemText(IDC_NTRIP_MOUNT, mount);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_NTRIP_MOUNT))) {
        combo->ResetContent();
        for (const NtripStream& stream : m_Streams)
            combo->AddString(stream.mount);
        combo->SetWindowText(mount);
    }
    CString said;
    said.Format("%d mount points listed by %s", (int)m_Streams.size(), s.Address().GetString());
    SetDlgItemText(IDC_NTRIP_STATUS, said);
}

void CGpsCorrectionsDlg::OnMountChosen()
{
    const auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_NTRIP_MOUNT));
    const int chosen = combo ? combo->GetCurSel() : -1;
    // The selection is used as an index into m_Streams. No selection, or one out of range, leaves
    // everything as it was.
    if (chosen < 0 || chosen >= (int)m_Streams.size())
        return;
    // A virtual reference station needs the position: the table says which do.
    const NtripStream& stream = m_Streams[(size_t)chosen];
    CheckDlgButton(IDC_NTRIP_SEND_GGA, stream.wantsPosition ? BST_CHECKED : BST_UNCHECKED);
    CString said = stream.mount + ": " + stream.format;
    if (!stream.identifier.IsEmpty())
        said += ", " + stream.identifier;
    if (!stream.country.IsEmpty())
        said += " (" + stream.country + ")";
    SetDlgItemText(IDC_NTRIP_STATUS, said);
}

void CGpsCorrectionsDlg::ShowStatus()
{
    const CString text = DescribeGpsCorrections();
    SetDlgItemText(IDC_NTRIP_STATUS, text.IsEmpty() ? CString("Not connected") : text);
    const bool running = GetGpsCorrections() != nullptr;
    if (CWnd* w = GetDlgItem(IDC_NTRIP_DISCONNECT))
        w->EnableWindow(running);
}

void CGpsCorrectionsDlg::OnTimer(UINT_PTR id)
{
    if (id != kStatusTimer)
        return;
    ShowStatus();
    // Taking the message marks it as told, so the GPS Data window does not show it a second time.
    const CString message = TakeGpsCorrectionsMessage();
    if (!message.IsEmpty())
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

void CGpsCorrectionsDlg::OnOK()
{
    OnConnect();
}

void RunGpsCorrectionsDialog(CWnd* parent)
{
    // Closing the dialog does not stop the client, which keeps running until StopGpsCorrections is
    // called.
    CGpsCorrectionsDlg dlg(parent);
    dlg.DoModal();
}
