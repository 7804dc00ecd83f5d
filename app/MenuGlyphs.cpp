#include "app/MenuGlyphs.h"

#include "platform/gdi/CDC.h"

namespace {

// A square of `size` pixels at (x, y).
void Dot(CDC* dc, int x, int y, int size, COLORREF color) { dc->FillSolidRect(x, y, size, size, color); }

} // namespace

void DrawMenuGlyph(CDC* dc, const RECT& r, char glyph, bool bold, COLORREF color)
{
    const RECT in{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    if (in.right <= in.left || in.bottom <= in.top)
        return;
    const int cx = (in.left + in.right) / 2;
    const int cy = (in.top + in.bottom) / 2;
    const int heavy = bold ? 1 : 0;
    switch (glyph) {
    case kGlyphCheck:
        // A short stroke down to the right, a long one up to the right, 3 pixels
        // thick (4 when bold).
        for (int k = 0; k < 3 + heavy; ++k) {
            for (int i = 0; i <= 2; ++i)
                dc->SetPixelV(cx - 3 + i, cy - 1 + i + k, color);
            for (int i = 1; i <= 4; ++i)
                dc->SetPixelV(cx - 1 + i, cy + 1 - i + k, color);
        }
        break;
    case kGlyphBullet: {
        // A round dot: a 6 x 6 square without its corners (8 x 8 when bold).
        const int d = 6 + 2 * heavy;
        const int x = cx - d / 2, y = cy - d / 2;
        dc->FillSolidRect(x + 1, y, d - 2, d, color);
        dc->FillSolidRect(x, y + 1, d, d - 2, color);
        break;
    }
    case kGlyphMinimize:
        dc->FillSolidRect(cx - 3, cy + 2, 6, 2, color);
        break;
    case kGlyphMaximize:
        dc->FillSolidRect(cx - 4, cy - 4, 9, 2, color);
        dc->FillSolidRect(cx - 4, cy - 2, 1, 6, color);
        dc->FillSolidRect(cx + 4, cy - 2, 1, 6, color);
        dc->FillSolidRect(cx - 4, cy + 4, 9, 1, color);
        break;
    case kGlyphRestore:
        // The front window at the lower left, the one behind it up and right.
        dc->FillSolidRect(cx - 2, cy - 4, 7, 2, color);
        dc->FillSolidRect(cx + 4, cy - 2, 1, 4, color);
        dc->FillSolidRect(cx + 2, cy + 1, 2, 1, color);
        dc->FillSolidRect(cx - 4, cy - 1, 7, 2, color);
        dc->FillSolidRect(cx - 4, cy + 1, 1, 4, color);
        dc->FillSolidRect(cx + 2, cy + 1, 1, 4, color);
        dc->FillSolidRect(cx - 4, cy + 4, 7, 1, color);
        break;
    case kGlyphClose:
        for (int i = -3; i <= 3; ++i) {
            Dot(dc, cx + i, cy + i, 1 + heavy, color);
            Dot(dc, cx + i + 1, cy + i, 1, color);
            Dot(dc, cx - i, cy + i, 1 + heavy, color);
            Dot(dc, cx - i + 1, cy + i, 1, color);
        }
        break;
    default:
        break;
    }
}

char SystemCommandGlyph(UINT id)
{
    switch (id & ~0xFu) {
    case 0xF020: return kGlyphMinimize;
    case 0xF030: return kGlyphMaximize;
    case 0xF060: return kGlyphClose;
    case 0xF120: return kGlyphRestore;
    default: return 0;
    }
}
