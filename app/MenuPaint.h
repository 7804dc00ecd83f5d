// Painting helpers that the drawn menus, the menu bar, the popup frames and the
// drawn toolbars share.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;

// A one-pixel frame along the inside of `r` in `color`.
void FrameInColour(CDC* dc, const RECT& r, COLORREF color);
// The menu font of the system's non-client metrics; weight 700 when `bold`.
LOGFONTA MenuFont(bool bold);
// An item's text in the menu font, transparent, on one line, vertically centred:
// the label (the text before the first tab) aligned by `align` (DT_LEFT or
// DT_CENTER); with DT_LEFT the accelerator (after the last tab) right-aligned too.
void DrawMenuLabel(CDC* dc, const CString& text, RECT r, bool bold, COLORREF color, UINT align);
