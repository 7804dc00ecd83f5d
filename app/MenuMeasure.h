// How owner-drawn menu items are measured. The ten drawing styles share three
// measure routines; these are their exact rules, apart from the text measuring
// itself, which the caller does with the menu font.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

enum class MenuMeasureRoutine { A, B, C };

// Styles 0, 1, 4, 5 measure with A, 6 and 7 with B, 2, 3, 8 and 9 with C.
MenuMeasureRoutine MeasureRoutineOfStyle(int styleId);

// The text that is measured: B and C measure a tab as "nnn".
CString MenuMeasureText(MenuMeasureRoutine routine, const CString& text);

// System commands (0xF000 to 0xF150 with the low four bits cleared) measure as
// tall as the system menu height.
bool IsSystemMenuCommand(UINT id);

struct MenuItemMetrics {
    int textWidth = 0;  // of MenuMeasureText, in the menu font
    int textHeight = 0;
    int iconWidth = 16; // the menu's icon size
    int iconHeight = 15;
    int menuHeight = 19;     // the system's menu height
    int checkMarkWidth = 13; // the system's check-mark width
    bool hasAmpersand = false;
    bool menuBar = false;
    bool separator = false;
    bool systemCommand = false;
};

// Width and height of one item.
SIZE MeasureMenuItem(MenuMeasureRoutine routine, const MenuItemMetrics& item);
