// The "New Object" page of the preferences (25210): fill, line and node groups
// and the sample area at page pixels (220, 120) to (400, 200).
#include "platform/base/DialogTemplates.h"
#include "platform/controls/CommCtrl.h"
#include "platform/wnd/Messages.h"
#include "resources/StyleControlItems.h"
#include "resources/resource.h"

#include <vector>

namespace {

// Every item after the style controls is the template's own.
const std::vector<DialogItemTemplate> kItems = [] {
    std::vector<DialogItemTemplate> items = StyleControlItems({.colorButtonText = "", .nodeGroupWidth = 130,
                                                               .fontComboWidth = 88, .fontStyleX = 214, .fontStyleWidth = 54});
    items.insert(items.end(), {
        {"Button", IDC_PREF_RESET_ALL, "Reset &All", 7, 128, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    });
    return items;
}();
const DialogTemplate kTemplate = {IDD_PREF_NEW_OBJECT, "New Object", 0, 0, 280, 150, DS_SETFONT | WS_CHILD | WS_CAPTION,
                                  0, "MS Sans Serif", 8, kItems};
const DialogTemplateRegistration kRegistration(kTemplate);

} // namespace
