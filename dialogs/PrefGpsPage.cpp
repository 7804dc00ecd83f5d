/*
 * Edits the GPS preferences held in g_GpsPreferences: quality requirement, worst fix, error
 * limits, antenna height and averaging. The constructor copies the globals into members;
 * DoDataExchange validates them; OnOK writes them back. LoadPreferences and SavePreferences move
 * the globals to and from the application profile's "GPS" section, in matching text formats. An
 * averageSeconds of 0 means averaging by a count of fixes, and any positive value means averaging
 * over that many seconds.
 */
#include "dialogs/PrefGpsPage.h"

#include "core/GpsPreferences.h"
#include "platform/base/MessageBox.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/frames/CWinApp.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
const char kSection[] = "GPS";

// A profile value as a finite number not below 0; `fallback` otherwise.
double Metres(const CString& text, double fallback)
{
    // strtod must use up the whole text: "1.5m", "", "-2" and "inf" all give the fallback.
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end && end != text.GetString() && *end == '\0' && std::isfinite(value) && value >= 0 ? value : fallback;
}

CString Number(double value)
{
    CString text;
    // %.6g keeps six significant digits: 1.85 is written "1.85" and 1234567 is written
    // "1.23457e+06", which Metres reads back as 1234570.
    text.Format("%.6g", value);
    return text;
}
}

IMPLEMENT_DYNCREATE(CPrefGpsPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CPrefGpsPage, CPropertyPage)
    ON_BN_CLICKED(IDC_PREF_GPS_REQUIRE, OnChanged)
    ON_BN_CLICKED(IDC_PREF_GPS_BY_SECONDS, OnChanged)
    ON_CBN_SELCHANGE(IDC_PREF_GPS_WORST_FIX, OnChanged)
    ON_EN_CHANGE(IDC_PREF_GPS_MAX_ERROR, OnChanged)
    ON_EN_CHANGE(IDC_PREF_GPS_HDOP_FACTOR, OnChanged)
    ON_EN_CHANGE(IDC_PREF_GPS_ANTENNA, OnChanged)
    ON_EN_CHANGE(IDC_PREF_GPS_AVERAGE_FIXES, OnChanged)
    ON_EN_CHANGE(IDC_PREF_GPS_AVERAGE_SECONDS, OnChanged)
END_MESSAGE_MAP()

CPrefGpsPage::CPrefGpsPage() : CPropertyPage(IDD_PREF_GPS)
{
    const GpsPreferences& p = g_GpsPreferences;
    m_bRequire = p.requireQuality;
    m_nWorstFix = p.worstFix;
    m_dMaxError = p.maxHorizontalError;
    m_dHdopFactor = p.hdopFactor;
    m_strAntenna = p.antennaHeight;
    m_nAverageFixes = p.averageFixes;
    m_bBySeconds = p.averageSeconds > 0;
    // When averaging by fixes, the seconds field still needs a value; 60 is what it shows if the
    // user switches to seconds.
    m_nAverageSeconds = p.averageSeconds > 0 ? p.averageSeconds : 60;
}

void CPrefGpsPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PREF_GPS_REQUIRE, m_bRequire);
    DDX_CBIndex(pDX, IDC_PREF_GPS_WORST_FIX, m_nWorstFix);
    DDX_Text(pDX, IDC_PREF_GPS_MAX_ERROR, m_dMaxError);
    DDV_MinMaxDouble(pDX, m_dMaxError, 0, 1e6);
    DDX_Text(pDX, IDC_PREF_GPS_HDOP_FACTOR, m_dHdopFactor);
    DDV_MinMaxDouble(pDX, m_dHdopFactor, 0, 1e6);
    DDX_Text(pDX, IDC_PREF_GPS_ANTENNA, m_strAntenna);
    // The antenna text is checked only when saving. It is accepted when empty, or when
    // GpsAntennaHeightText returns the trimmed text unchanged. Fail throws, so the fields after it
    // are not read.
    if (pDX->m_bSaveAndValidate) {
        CString antenna = m_strAntenna;
        antenna.Trim();
        if (!antenna.IsEmpty() && GpsAntennaHeightText(antenna) != antenna) {
            AfxMessageBox("Enter the antenna height in metres as a number, for example 1.85.", MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
    }
    DDX_Text(pDX, IDC_PREF_GPS_AVERAGE_FIXES, m_nAverageFixes);
    DDV_MinMaxInt(pDX, m_nAverageFixes, 1, 100000);
    DDX_Check(pDX, IDC_PREF_GPS_BY_SECONDS, m_bBySeconds);
    DDX_Text(pDX, IDC_PREF_GPS_AVERAGE_SECONDS, m_nAverageSeconds);
    DDV_MinMaxInt(pDX, m_nAverageSeconds, 1, 86400);
}

BOOL CPrefGpsPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    EnableControls();
    return TRUE;
}

void CPrefGpsPage::EnableControls()
{
    // The check boxes are read directly, not the members, so enabling follows a click before any
    // UpdateData.
    const BOOL require = IsDlgButtonChecked(IDC_PREF_GPS_REQUIRE) == BST_CHECKED;
    for (int id : {IDC_PREF_GPS_WORST_FIX, IDC_PREF_GPS_MAX_ERROR, IDC_PREF_GPS_HDOP_FACTOR})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(require);
    const BOOL seconds = IsDlgButtonChecked(IDC_PREF_GPS_BY_SECONDS) == BST_CHECKED;
    // Averaging by seconds and averaging by fix count exclude each other: exactly one of the two
    // fields is enabled.
    if (CWnd* w = GetDlgItem(IDC_PREF_GPS_AVERAGE_SECONDS))
        w->EnableWindow(seconds);
    if (CWnd* w = GetDlgItem(IDC_PREF_GPS_AVERAGE_FIXES))
        w->EnableWindow(!seconds);
}

void CPrefGpsPage::OnChanged()
{
    EnableControls();
    SetModified(TRUE);
}

BOOL CPrefGpsPage::OnKillActive()
{
    // Validation runs when the user leaves the page; a failure keeps the page active.
    return UpdateData(TRUE) && CPropertyPage::OnKillActive();
}

void CPrefGpsPage::OnOK()
{
    // A page that was never shown has no window: the constructor's values are written back
    // unchanged, with no validation.
    if (GetSafeHwnd() && !UpdateData(TRUE))
        return;
    GpsPreferences& p = g_GpsPreferences;
    p.requireQuality = m_bRequire;
    // A worst fix of -1 (nothing selected) is stored as 0.
    p.worstFix = m_nWorstFix < 0 ? 0 : m_nWorstFix;
    p.maxHorizontalError = m_dMaxError;
    p.hdopFactor = m_dHdopFactor;
    CString antenna = m_strAntenna;
    antenna.Trim();
    // An empty antenna height is stored as "0".
    p.antennaHeight = antenna.IsEmpty() ? CString("0") : GpsAntennaHeightText(antenna);
    p.averageFixes = m_nAverageFixes;
    // Not averaging by seconds stores 0, the marker the constructor reads as "by fixes".
    p.averageSeconds = m_bBySeconds ? m_nAverageSeconds : 0;
    SetModified(FALSE);
    CPropertyPage::OnOK();
}

void CPrefGpsPage::LoadPreferences(CWinApp& app)
{
    GpsPreferences defaults;
    GpsPreferences& p = g_GpsPreferences;
    const auto text = [&](const char* key, const CString& fallback) { return app.GetProfileString(kSection, key, fallback); };
    // Only the exact text "T" means true; a missing key gives "F".
    p.requireQuality = text("Require Quality", "F") == "T";
    // The value is clamped: "7" gives 4, and text that is not a number gives 0.
    p.worstFix = std::clamp(atoi(text("Worst Fix", "0")), 0, 4);
    // The default is passed both as the text for a missing key and as the fallback for unreadable
    // text, so either case gives the default.
    p.maxHorizontalError = Metres(text("Largest Horizontal Error", Number(defaults.maxHorizontalError)),
                                  defaults.maxHorizontalError);
    p.hdopFactor = Metres(text("HDOP Factor", Number(defaults.hdopFactor)), defaults.hdopFactor);
    p.antennaHeight = GpsAntennaHeightText(text("Antenna Height", defaults.antennaHeight));
    // A missing key gives 30, and "0" is raised to 1.
    p.averageFixes = std::clamp(atoi(text("Average Fixes", "30")), 1, 100000);
    p.averageSeconds = std::clamp(atoi(text("Average Seconds", "0")), 0, 86400);
}

void CPrefGpsPage::SavePreferences(CWinApp& app)
{
    const GpsPreferences& p = g_GpsPreferences;
    CString value;
    // Each value is written in the form LoadPreferences reads: "T"/"F", whole numbers, and
    // Number's %.6g text.
    app.WriteProfileString(kSection, "Require Quality", p.requireQuality ? "T" : "F");
    value.Format("%d", p.worstFix);
    app.WriteProfileString(kSection, "Worst Fix", value);
    app.WriteProfileString(kSection, "Largest Horizontal Error", Number(p.maxHorizontalError));
    app.WriteProfileString(kSection, "HDOP Factor", Number(p.hdopFactor));
    app.WriteProfileString(kSection, "Antenna Height", p.antennaHeight);
    value.Format("%d", p.averageFixes);
    app.WriteProfileString(kSection, "Average Fixes", value);
    value.Format("%d", p.averageSeconds);
    app.WriteProfileString(kSection, "Average Seconds", value);
}
