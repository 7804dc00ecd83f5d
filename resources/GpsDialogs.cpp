// The GPS Data window (130): port (a serial port, or a receiver shared
// through gpsd at the host and port below, reconnected when asked) and baud
// rate, the receiver's time, position, motion and satellites, the data
// logger's buttons, the status line, what the recording placed, and whether
// the map follows the position; the
// data logger's Download (131) and settings (132) dialogs; the GPS log viewer
// (25402).
#include "platform/base/DialogTemplates.h"
#include "platform/controls/CommCtrl.h"
#include "platform/wnd/Messages.h"
#include "resources/resource.h"

namespace {

// The labels have no tab stop, so Tab passes over them.
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// The value fields lack WS_TABSTOP, so Tab skips them. ES_READONLY still lets their text be
// selected and copied.
constexpr DWORD kValue = WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
// These are plain push buttons. The default buttons in the modal dialogs below spell their style
// out instead.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// With CBS_DROPDOWNLIST the user can only pick from the list, not type. The height given to each
// combo box includes the dropped-down list.
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

// There are 33 newline-separated choices: COM1 to COM32 in order, then "gpsd" last.
const char kPorts[] = "COM1\nCOM2\nCOM3\nCOM4\nCOM5\nCOM6\nCOM7\nCOM8\nCOM9\nCOM10\nCOM11\nCOM12\nCOM13\nCOM14\n"
                      "COM15\nCOM16\nCOM17\nCOM18\nCOM19\nCOM20\nCOM21\nCOM22\nCOM23\nCOM24\nCOM25\nCOM26\n"
                      "COM27\nCOM28\nCOM29\nCOM30\nCOM31\nCOM32\ngpsd";
// There are nine rates, from 1200 to 115200.
const char kRates[] = "1200\n2400\n4800\n9600\n14400\n19200\n38400\n57600\n115200";

// The top row holds the port and baud choices and the buttons. Below it, two columns each hold six
// labelled values 16 units apart (y 30 to 110), the left at x 70 and the right at x 240. The Trine
// button at 228,6 is 124 wide and ends at 352, covering the same area as Open Port (228 to 288)
// and Close Port (292 to 352). The animation's style 0 lacks WS_VISIBLE, so it is created hidden.
// The gpsd fields start as "localhost" and "2947".
const DialogItemTemplate kGpsDataItems[] = {
    {"Static", IDC_STATIC, "Port", 7, 9, 40, 8, kLabel},
    {"ComboBox", IDC_GPS_PORT, nullptr, 50, 7, 60, 120, kCombo, 0, kPorts},
    {"Static", IDC_GPS_BAUD_LABEL, "Baud Rate", 118, 9, 40, 8, kLabel},
    {"ComboBox", IDC_GPS_BAUD_RATE, nullptr, 160, 7, 60, 120, kCombo, 0, kRates},
    {"Button", IDC_GPS_OPEN_PORT, "&Open Port", 228, 6, 60, 14, kButton},
    {"Button", IDC_GPS_CLOSE_PORT, "&Close Port", 292, 6, 60, 14, kButton},
    {"Button", IDC_GPS_TRINE, "Emtac Trine GPS Receiver", 228, 6, 124, 14, kButton},

    {"Static", IDC_STATIC, "UTC Time", 7, 32, 60, 8, kLabel},
    {"Edit", IDC_GPS_UTC_TIME, "", 70, 30, 70, 12, kValue},
    {"Static", IDC_STATIC, "Local Time", 7, 48, 60, 8, kLabel},
    {"Edit", IDC_GPS_LOCAL_TIME, "", 70, 46, 70, 12, kValue},
    {"Static", IDC_STATIC, "Date", 7, 64, 60, 8, kLabel},
    {"Edit", IDC_GPS_DATE, "", 70, 62, 70, 12, kValue},
    {"Static", IDC_STATIC, "Latitude (Deg)", 7, 80, 60, 8, kLabel},
    {"Edit", IDC_GPS_LATITUDE, "", 70, 78, 70, 12, kValue},
    {"Static", IDC_STATIC, "Longitude (Deg)", 7, 96, 60, 8, kLabel},
    {"Edit", IDC_GPS_LONGITUDE, "", 70, 94, 70, 12, kValue},
    {"Static", IDC_STATIC, "Altitude", 7, 112, 60, 8, kLabel},
    {"Edit", IDC_GPS_ALTITUDE, "", 70, 110, 70, 12, kValue},

    {"Static", IDC_STATIC, "Speed(Knots)", 160, 32, 75, 8, kLabel},
    {"Edit", IDC_GPS_SPEED_KNOTS, "", 240, 30, 70, 12, kValue},
    {"Static", IDC_STATIC, "Speed(Km/hr)", 160, 48, 75, 8, kLabel},
    {"Edit", IDC_GPS_SPEED_KMH, "", 240, 46, 70, 12, kValue},
    {"Static", IDC_STATIC, "True Course (Deg)", 160, 64, 75, 8, kLabel},
    {"Edit", IDC_GPS_TRUE_COURSE, "", 240, 62, 70, 12, kValue},
    {"Static", IDC_STATIC, "Mag. Variation(deg)", 160, 80, 75, 8, kLabel},
    {"Edit", IDC_GPS_VARIATION, "", 240, 78, 70, 12, kValue},
    {"Static", IDC_STATIC, "Ref. Station ID", 160, 96, 75, 8, kLabel},
    {"Edit", IDC_GPS_STATION, "", 240, 94, 70, 12, kValue},
    {"Static", IDC_STATIC, "Num Satellites", 160, 112, 75, 8, kLabel},
    {"Edit", IDC_GPS_SATELLITES, "", 240, 110, 70, 12, kValue},

    {"SysAnimate32", IDC_GPS_ANIMATION, nullptr, 320, 30, 32, 32, 0},
    {"Button", IDC_GPS_TRINE_DOWNLOAD, "Download Emtac Trine Data", 7, 132, 110, 14, kButton},
    {"Button", IDC_GPS_TRINE_SETTINGS, "Dataloger Setting", 122, 132, 80, 14, kButton},
    {"Button", IDC_GPS_CLOSE, "Close", 292, 132, 60, 14, kButton},
    {"Static", IDC_GPS_STATUS, "Ready", 7, 152, 345, 8, kLabel},
    {"Static", IDC_GPS_GPSD_HOST_LABEL, "gpsd &Host", 7, 168, 40, 8, kLabel},
    {"Edit", IDC_GPS_GPSD_HOST, "localhost", 50, 166, 110, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {"Static", IDC_GPS_GPSD_PORT_LABEL, "gpsd Por&t", 170, 168, 40, 8, kLabel},
    {"Edit", IDC_GPS_GPSD_PORT, "2947", 212, 166, 40, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {"Button", IDC_GPS_RECONNECT, "&Reconnect to gpsd", 262, 167, 90, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"Static", IDC_GPS_RECORDED, "", 7, 186, 345, 8, kLabel},
    {"Button", IDC_GPS_FOLLOW, "&Follow the position on the map", 7, 200, 140, 10,
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
};
// There is no modal frame but there is a minimize box. The window is 360 by 216; the Follow check
// box ends at y 210, 6 units above the bottom.
const DialogTemplate kGpsData = {IDD_GPS_DATA, "GPS Data", 0, 0, 360, 216,
                                 DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
                                 "MS Sans Serif", 8, kGpsDataItems};
// This registration, like the others below it, is handed the template defined just above it.
const DialogTemplateRegistration kGpsDataRegistration(kGpsData);

// This constant is defined only here because the gpsd fields above spell out the same style. It is
// the editable, tab-stop field, unlike kValue.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// DTS_RIGHTALIGN aligns the dropped-down calendar with the picker's right edge.
constexpr DWORD kPicker = WS_VISIBLE | WS_TABSTOP | DTS_RIGHTALIGN;

// The record count label starts empty. The Type list has five choices. From and To share one row
// of edits; the After and Before pickers take the next two rows, 183 wide, ending at x 233 with
// the buttons.
const DialogItemTemplate kDownloadItems[] = {
    {"Static", IDC_DL_RECORD_COUNT, "", 7, 7, 226, 8, kLabel},
    {"Static", IDC_STATIC, "&Type:", 7, 24, 40, 8, kLabel},
    {"ComboBox", IDC_DL_TYPE, nullptr, 50, 22, 100, 80, kCombo, 0,
     "All\nRecord Number\nBefore Date\nAfter Date\nBetween Dates"},
    {"Static", IDC_STATIC, "&From:", 7, 42, 40, 8, kLabel},
    {"Edit", IDC_DL_FROM, "", 50, 40, 60, 12, kEdit},
    {"Static", IDC_STATIC, "&To:", 120, 42, 20, 8, kLabel},
    {"Edit", IDC_DL_TO, "", 143, 40, 60, 12, kEdit},
    {"Static", IDC_STATIC, "&After:", 7, 60, 40, 8, kLabel},
    {DATETIMEPICK_CLASS, IDC_DL_AFTER, nullptr, 50, 58, 183, 12, kPicker},
    {"Static", IDC_STATIC, "&Before:", 7, 78, 40, 8, kLabel},
    {DATETIMEPICK_CLASS, IDC_DL_BEFORE, nullptr, 50, 76, 183, 12, kPicker},
    {"Button", IDOK, "&OK", 127, 98, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Cancel", 183, 98, 50, 14, kButton},
};
// The dialog is 240 by 118 units. OK and Cancel end at y 112, 6 units above the bottom.
const DialogTemplate kDownload = {IDD_DATALOGGER_DOWNLOAD, "Datalogger Download", 0, 0, 240, 118,
                                  DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                  "MS Sans Serif", 8, kDownloadItems};
const DialogTemplateRegistration kDownloadRegistration(kDownload);

// Auto check boxes toggle their own check mark when clicked.
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;

// The elapse and movement rows each have a label, an edit at x 110 and a Disable check box at x
// 178. Erase is a single check box below them.
const DialogItemTemplate kSettingsItems[] = {
    {"Static", IDC_STATIC, "&Elapse Time (1-65535 sec):", 7, 9, 100, 8, kLabel},
    {"Edit", IDC_DL_ELAPSE, "", 110, 7, 60, 12, kEdit},
    {"Button", IDC_DL_DISABLE_ELAPSE, "Disable", 178, 8, 50, 10, kCheck},
    {"Static", IDC_STATIC, "&Movement (1-65536 m):", 7, 27, 100, 8, kLabel},
    {"Edit", IDC_DL_MOVEMENT, "", 110, 25, 60, 12, kEdit},
    {"Button", IDC_DL_DISABLE_MOVEMENT, "Disable", 178, 26, 50, 10, kCheck},
    {"Button", IDC_DL_ERASE, "E&rase Existing Data", 7, 46, 120, 10, kCheck},
    {"Button", IDOK, "OK", 122, 64, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Cancel", 178, 64, 50, 14, kButton},
};
// The dialog is 235 by 84. Cancel ends at x 228 and y 78, leaving 7 and 6 units of margin.
const DialogTemplate kSettings = {IDD_DATALOGGER_SETTINGS, "Datenlogger Einstellungen", 0, 0, 235, 84,
                                  DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                  "MS Sans Serif", 8, kSettingsItems};
const DialogTemplateRegistration kSettingsRegistration(kSettings);

// LVS_REPORT shows rows in columns. With LVS_OWNERDATA the list view holds no items itself and
// asks its owner for each row's text when it is drawn. The preview fills the left part, 251 by
// 223. OK sits at the left edge and Cancel at the right, ending at 360 + 50 = 410, the list's
// right edge (261 + 149).
const DialogItemTemplate kViewImportItems[] = {
    {"Edit", IDC_VIEW_IMPORT_PREVIEW, "", 7, 7, 251, 223, WS_VISIBLE | WS_BORDER | ES_READONLY},
    {WC_LISTVIEW, IDC_VIEW_IMPORT_LIST, nullptr, 261, 7, 149, 222,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA},
    {"Button", IDOK, "OK", 7, 232, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Cancel", 360, 232, 50, 14, kButton},
};
// The dialog is 417 by 253, leaving 7 units right of the list and the buttons ending at y 246.
const DialogTemplate kViewImport = {IDD_VIEW_DATA_IMPORT, "View Data Import", 0, 0, 417, 253,
                                    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                    "MS Sans Serif", 8, kViewImportItems};
// This registration is handed the import viewer's template defined just above.
const DialogTemplateRegistration kViewImportRegistration(kViewImport);

} // namespace
