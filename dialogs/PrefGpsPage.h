// The "GPS" page of the preferences: the quality a recording requires of the
// fixes it places (off by default: a worst accepted fix and a largest
// horizontal error, taken from the receiver's GST or, without one, from its
// HDOP times a factor), the antenna's height above the ground that recorded
// altitudes are corrected by, and how many fixes (or seconds) an averaged
// node takes. Applying the page changes g_GpsPreferences (core/GpsPreferences.h),
// which a running recording takes at its next poll; the profile section
// "GPS" keeps them with the other preferences.
#pragma once

#include "platform/dialogs/CPropertyPage.h"

class CWinApp;

class CPrefGpsPage : public CPropertyPage {
    DECLARE_DYNCREATE(CPrefGpsPage)
public:
    CPrefGpsPage();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnKillActive() override;

    // g_GpsPreferences from and to the profile (CMUIApp's LoadSettings and SaveSettings).
    static void LoadPreferences(CWinApp& app);
    static void SavePreferences(CWinApp& app);

    BOOL m_bRequire = FALSE;
    int m_nWorstFix = 0;
    double m_dMaxError = 0;
    double m_dHdopFactor = 5;
    CString m_strAntenna;
    int m_nAverageFixes = 30;
    BOOL m_bBySeconds = FALSE;
    int m_nAverageSeconds = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChanged();
    DECLARE_MESSAGE_MAP()

private:
    void EnableControls();
};
