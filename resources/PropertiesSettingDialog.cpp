// The "Setting Properties" dialog (129): the style of the objects a shapefile
// import makes, with its sample area at dialog pixels (220, 120) to (400, 200).
#include "platform/base/DialogTemplates.h"
#include "platform/controls/CommCtrl.h"
#include "platform/wnd/Messages.h"
#include "resources/StyleControlItems.h"
#include "resources/resource.h"

#include <vector>

namespace {

// Every item after the style controls is the template's own.
const std::vector<DialogItemTemplate> kItems = [] {
    std::vector<DialogItemTemplate> items = StyleControlItems({.colorButtonText = "Picker", .nodeGroupWidth = 124,
                                                               .fontComboWidth = 82, .fontStyleX = 212, .fontStyleWidth = 50});
    items.insert(items.end(), {
        {"Button", IDC_STATIC, "Samples", 142, 74, 124, 56, WS_VISIBLE | BS_GROUPBOX},
        {"Button", IDC_DRAW_BY_LAYER, "Draw by Layer", 7, 128, 62, 10,
         WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
        {"Button", IDC_DRAW_BY_OBJECTS, "Draw by Objects", 72, 128, 68, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
        {"Button", IDC_PREF_RESET_ALL, "Reset &All", 7, 144, 60, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON},
        {"Button", IDC_SETTING_OK, "OK", 152, 144, 53, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", IDC_SETTING_CANCEL, "Cancel", 213, 144, 53, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    });
    return items;
}();
const DialogTemplate kTemplate = {IDD_PROPERTIES_SETTING, "Setting Properties", 0, 0, 273, 165,
                                  DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                  "MS Sans Serif", 8, kItems};
const DialogTemplateRegistration kRegistration(kTemplate);

} // namespace
