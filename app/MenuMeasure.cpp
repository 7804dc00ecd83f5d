/*
 * Maps a menu style id to one of three measuring routines, then sizes each owner-drawn item from
 * metrics the caller has already measured. The routine decides which text is measured, how wide
 * the item is and how tall; separators and system commands have fixed rules that override the
 * rest.
 */
#include "app/MenuMeasure.h"

#include <algorithm>

MenuMeasureRoutine MeasureRoutineOfStyle(int styleId)
{
    switch (styleId) {
    case 6: case 7: return MenuMeasureRoutine::B;
    case 2: case 3: case 8: case 9: return MenuMeasureRoutine::C;
    default: return MenuMeasureRoutine::A;
    }
}

CString MenuMeasureText(MenuMeasureRoutine routine, const CString& text)
{
    if (routine == MenuMeasureRoutine::A)
        return text;
    CString measured = text;
    measured.Replace("\t", "nnn");
    return measured;
}

bool IsSystemMenuCommand(UINT id)
{
    // Clearing the low four bits folds a command's variants into its base before the range test:
    // 0xF012 becomes 0xF010, which lies inside it.
    const UINT command = id & ~0xFu;
    return command >= 0xF000 && command <= 0xF150;
}

SIZE MeasureMenuItem(MenuMeasureRoutine routine, const MenuItemMetrics& item)
{
    if (item.separator)
        return SIZE{3, 3};
    SIZE size{};
    if (item.menuBar) {
        size.cx = item.textWidth;
        // The cut from a menu-bar item with an ampersand differs by routine: with textWidth 50, C
        // gives 44, and A or B with checkMarkWidth 13 give 50 - 13/2 = 44 by integer division.
        if (item.hasAmpersand)
            size.cx -= routine == MenuMeasureRoutine::C ? 6 : item.checkMarkWidth / 2;
    } else if (routine == MenuMeasureRoutine::C) {
        size.cx = item.iconWidth + item.menuHeight / 2 + item.textWidth + 6;
    } else {
        size.cx = item.textWidth + 2 * item.iconWidth + 2;
    }
    switch (routine) {
    case MenuMeasureRoutine::A:
        size.cy = std::max({item.iconHeight + 4, item.menuHeight, item.textHeight});
        break;
    case MenuMeasureRoutine::B:
        size.cy = std::max({item.iconHeight + 6, item.menuHeight, item.textHeight});
        break;
    // With iconHeight 15 and menuHeight 19, 23 < 19 fails, so the height is 22 unless the text is
    // taller; with menuHeight 24, it is 24.
    case MenuMeasureRoutine::C:
        // Seven, not eight: the icon's box and the item share a pixel.
        size.cy = std::max(item.iconHeight + 8 < item.menuHeight ? item.menuHeight : item.iconHeight + 7,
                           item.textHeight);
        break;
    }
    // This replaces whatever height the routine chose.
    if (item.systemCommand)
        size.cy = item.menuHeight;
    return size;
}
