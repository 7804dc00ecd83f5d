// The small pictures menus draw themselves: the check mark and the bullet of
// checked items, the system menu's minimise, maximise, restore and close
// marks. The symbol font the marks would come from is not there on every host,
// so each is drawn from lines, in the middle of its rectangle.
#pragma once

#include "platform/base/WinTypes.h"

class CDC;

// The marks, by the characters of the symbol font that holds them.
enum MenuGlyph : char {
    kGlyphCheck = 'b',
    kGlyphBullet = 'i',
    kGlyphMinimize = '0',
    kGlyphMaximize = '1',
    kGlyphRestore = '2',
    kGlyphClose = 'r',
};

// Draws `glyph` in the middle of `r` shrunk by 2 pixels, in `color`; bold marks
// are a pixel heavier. Unknown characters draw nothing.
void DrawMenuGlyph(CDC* dc, const RECT& r, char glyph, bool bold, COLORREF color);

// The glyph of a system command (its id with the low four bits cleared), 0 for
// commands without one.
char SystemCommandGlyph(UINT id);

// The mark of a checked item: the check, or the bullet when the item has a
// checked bitmap and no unchecked one.
inline char CheckGlyphOf(bool checkedBitmap, bool uncheckedBitmap)
{
    return checkedBitmap && !uncheckedBitmap ? kGlyphBullet : kGlyphCheck;
}
