// The page "Drawn vertices" (25440) of a database layer's display sheet: the
// height and the measure given for the vertices drawn by hand.
#include "platform/base/DialogTemplates.h"
#include "platform/controls/CommCtrl.h"
#include "platform/wnd/Messages.h"
#include "resources/resource.h"

namespace {

// The only style constant in this file is for the edits. The labels spell out their styles in
// full.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

// The group box at 7,7, 220 by 120 units, frames every other control, which sit 7 units inside it
// at x 14. A group box takes no input, so it uses IDC_STATIC. The note's SS_LEFT text wraps within
// its 206 by 48 box. The & in each label makes Alt plus that letter move focus to the next
// tab-stop control, the edit beside it.
const DialogItemTemplate kItems[] = {
    {"Button", IDC_STATIC, "Values for vertices drawn by hand", 7, 7, 220, 120, WS_VISIBLE | BS_GROUPBOX},
    {"Static", IDC_DRAWN_NOTE,
     "The table keeps these with every vertex. A vertex drawn, copied or pasted here takes the values below, "
     "unless a GPS receiver recorded its height. Left empty, none is given, and an object drawn here is not "
     "saved until one is.",
     14, 20, 206, 48, WS_VISIBLE | SS_LEFT},
    {"Static", IDC_DRAWN_HEIGHT_LABEL, "&Height for drawn vertices", 14, 76, 100, 8, WS_VISIBLE | SS_LEFT},
    {"Edit", IDC_DRAWN_HEIGHT, "", 118, 74, 100, 13, kEdit},
    {"Static", IDC_DRAWN_MEASURE_LABEL, "&Measure for drawn vertices", 14, 96, 100, 8, WS_VISIBLE | SS_LEFT},
    {"Edit", IDC_DRAWN_MEASURE, "", 118, 94, 100, 13, kEdit},
};
// The page is created with WS_CHILD and no modal frame, so it is made inside another window rather
// than standing alone. It is 234 by 140, which leaves 7 units past the group box on the right and
// 13 below it.
const DialogTemplate kTemplate = {IDD_LAYER_DRAWN_VERTICES, "Drawn vertices", 0, 0, 234, 140,
                                  DS_SETFONT | WS_CHILD | WS_CAPTION, 0, "MS Sans Serif", 8, kItems};
// This registration is handed the page template defined just above.
const DialogTemplateRegistration kRegistration(kTemplate);

} // namespace
