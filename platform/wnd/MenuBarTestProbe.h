// Test support for a window's menu bar: its pixels as the screen shows them, where
// its items lie, and the pointer over or clicking an item, so that tests of any
// folder can check owner-drawn menu bars without touching Qt. Positions are the
// menu's item positions.
#pragma once

#include "platform/wnd/MenuTestProbe.h"

// Paints the bar as it shows now; false when the window shows none.
bool AfxTestGrabMenuBar(HWND hwnd, MenuSnapshot& out);
// The bar's pixels as the screen shows them after its last paint, without painting
// it again; false when the window shows none or the screen cannot be read.
bool AfxTestScreenMenuBar(HWND hwnd, MenuSnapshot& out);
// The rectangle of the item at `position` in the bar's coordinates (the snapshot's);
// empty when the bar does not show it.
RECT AfxTestMenuBarItemRect(HWND hwnd, int position);
// The pointer moves onto the middle of that item (-1: off the bar); false when there is none.
bool AfxTestHoverMenuBarItem(HWND hwnd, int position);
// A left click in the middle of that item (a popup opens); false when there is none.
bool AfxTestClickMenuBarItem(HWND hwnd, int position);
