// GPS Device > Corrections...: the caster (NTRIP 1.0 or 2.0) whose corrections
// go to the receiver, its mount point chosen from the caster's source table,
// the user name and the password, which is kept for the session only unless
// the user asks for it to be remembered. The client (NtripClient.h) is the
// process's one: it writes to whatever receiver the port has open, sends that
// receiver's last GGA, and goes on while the dialog is closed; the GPS Data
// window shows its bytes and their age and tells its messages once.
#pragma once

#include "gps/link/NtripClient.h"

#include "platform/dialogs/CDialog.h"

#include <memory>
#include <vector>

class CComboBox;

// The process's client, or null.
std::shared_ptr<CNtripClient> GetGpsCorrections();
// Starts a client for `settings` in place of the one running.
void StartGpsCorrections(const NtripSettings& settings);
void StopGpsCorrections();
// "Corrections from host:2101/MOUNT: 12345 bytes, the last 1 s ago"; empty without a client.
CString DescribeGpsCorrections();
// The client's message not yet told; empty when there is none new.
CString TakeGpsCorrectionsMessage();

class CGpsCorrectionsDlg : public CDialog {
public:
    explicit CGpsCorrectionsDlg(CWnd* parent = nullptr);

    // The settings the dialog shows, from the profile and the session.
    static NtripSettings RememberedSettings();
    const std::vector<NtripStream>& GetStreams() const { return m_Streams; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnConnect();
    afx_msg void OnDisconnect();
    afx_msg void OnList();
    afx_msg void OnMountChosen();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The dialog's settings; false (the user told) when the host or port is none.
    bool ReadSettings(NtripSettings& settings, bool needMount);
    void Remember(const NtripSettings& settings);
    void ShowStatus();

    std::vector<NtripStream> m_Streams;
};

// Runs the dialog modally.
void RunGpsCorrectionsDialog(CWnd* parent);
