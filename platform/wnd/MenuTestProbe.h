// Test support for the popup menu that is open: its pixels as the screen shows
// them, where its items lie, and mouse clicks on them, so that tests of any folder
// can check owner-drawn menus without touching Qt.
#pragma once

#include "platform/base/WinTypes.h"

#include <vector>

struct MenuSnapshot {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels; // rows top to bottom
    // CLR_INVALID outside the snapshot.
    COLORREF At(int x, int y) const;
};

// Paints the innermost open popup as it shows now; false when none is open.
bool AfxTestGrabOpenMenu(MenuSnapshot& out);
// The rectangle of the item at `position` in the innermost open popup, in the
// popup's coordinates (the snapshot's); empty when there is no such item.
RECT AfxTestOpenMenuItemRect(int position);
// A left click in the middle of that item; false when there is none.
bool AfxTestClickOpenMenuItem(int position);
