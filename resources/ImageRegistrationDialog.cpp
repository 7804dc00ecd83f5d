// The image registration dialog (25217): the control points, the transparent
// colour, contrast and brightness, and the preview framed by the "Image" group
// with its scroll bars; and the dialog of one control point (25218). The
// vertical scroll bar stands clear of the frame drawn around the preview.
#include "platform/base/DialogTemplates.h"
#include "platform/controls/CommCtrl.h"
#include "platform/wnd/Messages.h"
#include "resources/ImageRegistrationResources.h"
#include "resources/resource.h"

namespace {

// Style shared by the New, Edit, Remove, Pick up, Color and Cancel buttons. OK uses
// BS_DEFPUSHBUTTON instead, so pressing Enter in the dialog activates OK.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// Contrast and brightness use the same slider style: horizontal, with ticks placed automatically
// along the top edge.
constexpr DWORD kSlider = WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_TOP;
// ES_AUTOHSCROLL lets a coordinate longer than the 106-unit box be typed, with the text scrolling
// sideways.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// Both templates are modal popups with a caption and a system menu. DS_SETFONT makes the font
// named in each template apply to its controls.
constexpr DWORD kFrame = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// All positions are dialog units. The preview group spans x 109 to 300 and y 84 to 220. The
// vertical bar ends at x 285 + 10 = 295 and y 95 + 109 = 204, just above the horizontal bar's top
// at 205. The horizontal bar ends at x 114 + 170 = 284, just left of the vertical bar. This keeps
// the two bars from overlapping each other.
const DialogItemTemplate kRegistrationItems[] = {
    {"Button", IDC_STATIC, "Control Points ", 7, 7, 293, 74, WS_VISIBLE | BS_GROUPBOX},
    {"SysListView32", IDC_CONTROL_POINTS, nullptr, 13, 19, 238, 52,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    {"Button", IDC_POINT_NEW, "New", 257, 19, 36, 14, kButton},
    {"Button", IDC_POINT_EDIT, "&Edit...", 257, 38, 36, 14, kButton},
    {"Button", IDC_POINT_REMOVE, "&Remove", 257, 57, 36, 14, kButton},
    {"Button", IDC_STATIC, "Transparent ", 7, 84, 96, 52, WS_VISIBLE | BS_GROUPBOX},
    {"Button", IDC_TRANSPARENT_ENABLED, "&Enabled", 13, 100, 40, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {"Button", IDC_PICK_UP, "&Pick up", 58, 99, 39, 14, kButton},
    {"Button", IDC_TRANSPARENT_COLOR, "&Color", 13, 115, 84, 14, kButton},
    {"Static", IDC_STATIC, "Contrast", 9, 143, 27, 8, kLabel},
    {"msctls_trackbar32", IDC_CONTRAST, nullptr, 3, 153, 100, 21, kSlider},
    {"Static", IDC_STATIC, "Brightness", 9, 180, 36, 8, kLabel},
    {"msctls_trackbar32", IDC_BRIGHTNESS, nullptr, 3, 191, 100, 20, kSlider},
    {"Button", IDC_IMAGE_PREVIEW, "Image", 109, 84, 191, 136, WS_VISIBLE | BS_GROUPBOX},
    {"ScrollBar", IDC_IMAGE_VSCROLL, nullptr, 285, 95, 10, 109, WS_VISIBLE | SBS_VERT},
    {"ScrollBar", IDC_IMAGE_HSCROLL, nullptr, 114, 205, 170, 11, WS_VISIBLE | SBS_HORZ},
    {"Button", IDOK, "OK", 197, 224, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Cancel", 250, 224, 50, 14, kButton},
};
// The dialog is 307 x 245 units. OK and Cancel sit at y 224 and end at 238. Cancel's right edge,
// 250 + 50 = 300, lines up with the right edges of the Control Points group (7 + 293) and the
// Image group (109 + 191).
const DialogTemplate kRegistrationTemplate = {IDD_IMAGE_REGISTRATION, "Image Registration", 0, 0, 307, 245,
                                              kFrame, 0, "MS Sans Serif", 8, kRegistrationItems};
// The template and its item array are namespace-scope constants, so they exist for the whole run
// of the program while this object refers to them.
const DialogTemplateRegistration kRegistration(kRegistrationTemplate);

// There are four label and edit rows at y 7, 30, 53 and 76. The edits run from x 56 to 162, the
// same right edge as Cancel (112 + 50).
const DialogItemTemplate kPointItems[] = {
    {"Static", IDC_STATIC, "Image X", 7, 7, 40, 8, kLabel},
    {"Edit", IDC_POINT_IMAGE_X, "", 56, 7, 106, 14, kEdit},
    {"Static", IDC_STATIC, "Image Y", 7, 31, 40, 8, kLabel},
    {"Edit", IDC_POINT_IMAGE_Y, "", 56, 30, 106, 14, kEdit},
    {"Static", IDC_STATIC, "Map X", 7, 55, 40, 8, kLabel},
    {"Edit", IDC_POINT_MAP_X, "", 56, 53, 106, 14, kEdit},
    {"Static", IDC_STATIC, "Map Y", 7, 79, 40, 8, kLabel},
    {"Edit", IDC_POINT_MAP_Y, "", 56, 76, 106, 14, kEdit},
    {"Button", IDOK, "OK", 55, 97, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Cancel", 112, 97, 50, 14, kButton},
};
// A 169 x 118 unit modal whose caption is the plain "Dialog".
const DialogTemplate kPointTemplate = {IDD_CONTROL_POINT, "Dialog", 0, 0, 169, 118, kFrame, 0,
                                       "MS Sans Serif", 8, kPointItems};
const DialogTemplateRegistration kPointRegistration(kPointTemplate);

} // namespace
