// The "GPS" page of the preferences (25230): the quality a recording requires
// of the fixes it places, the antenna's height, and how long a node is averaged.
#include "platform/base/DialogTemplates.h"
#include "platform/controls/CommCtrl.h"
#include "platform/wnd/Messages.h"
#include "resources/resource.h"

namespace {

// Labels carry an "&" access key; pressing it moves focus to the next control in tab order, here
// the edit or combo that follows.
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// Unlike the General page, these edits have no ES_NUMBER, so decimals such as an error in metres
// can be typed.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// Style for both check boxes: the quality requirement and the choice of seconds over fixes.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;

// The worst-fix list runs from the loosest choice to the strictest. In "&times" the ampersand
// marks t as the access key, so the label reads "HDOP times". The seconds check box sits between
// the fixes edit and the seconds edit, so tab order runs fixes, check box, seconds.
const DialogItemTemplate kItems[] = {
    {"Button", IDC_STATIC, "Required quality", 7, 7, 266, 76, WS_VISIBLE | BS_GROUPBOX},
    {"Button", IDC_PREF_GPS_REQUIRE, "&Place only fixes of the required quality", 14, 20, 200, 10, kCheck},
    {"Static", IDC_STATIC, "&Worst accepted fix:", 14, 36, 90, 8, kLabel},
    {"ComboBox", IDC_PREF_GPS_WORST_FIX, nullptr, 110, 34, 120, 80,
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
     "Any fix\nGPS or better\nDGPS or better\nRTK float or better\nRTK fixed only"},
    {"Static", IDC_STATIC, "&Largest horizontal error (m):", 14, 52, 120, 8, kLabel},
    {"Edit", IDC_PREF_GPS_MAX_ERROR, "", 140, 50, 50, 12, kEdit},
    {"Static", IDC_STATIC, "Without GST: HDOP &times (m):", 14, 68, 120, 8, kLabel},
    {"Edit", IDC_PREF_GPS_HDOP_FACTOR, "", 140, 66, 50, 12, kEdit},
    {"Static", IDC_STATIC, "&Antenna height above the ground (m):", 7, 92, 130, 8, kLabel},
    {"Edit", IDC_PREF_GPS_ANTENNA, "", 140, 90, 50, 12, kEdit},
    {"Button", IDC_STATIC, "Averaged node", 7, 108, 266, 40, WS_VISIBLE | BS_GROUPBOX},
    {"Static", IDC_STATIC, "&Fixes:", 14, 123, 40, 8, kLabel},
    {"Edit", IDC_PREF_GPS_AVERAGE_FIXES, "", 56, 121, 40, 12, kEdit},
    {"Button", IDC_PREF_GPS_BY_SECONDS, "or &seconds:", 110, 122, 55, 10, kCheck},
    {"Edit", IDC_PREF_GPS_AVERAGE_SECONDS, "", 168, 121, 40, 12, kEdit},
};
// A 280 x 155 unit child page; both groups are 266 wide, ending at x 273.
const DialogTemplate kTemplate = {IDD_PREF_GPS, "GPS", 0, 0, 280, 155, DS_SETFONT | WS_CHILD | WS_CAPTION, 0,
                                  "MS Sans Serif", 8, kItems};
// Built during static initialisation from the namespace-scope template.
const DialogTemplateRegistration kRegistration(kTemplate);

} // namespace
