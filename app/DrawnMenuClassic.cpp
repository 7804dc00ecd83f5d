// The classic drawing styles of drawn menus (DrawnMenu.h): 0 and 1, 4 and 5
// (a flat menu bar over classic popups) and 6 and 7 (shaded). Items lie on the
// menu colour, which 6 and 7 shade from a lighter top to a darker bottom; lit
// items, checks and icons get 3-D edges; grey text is embossed.
#include "app/DrawnMenu.h"

#include "app/MenuColors.h"
#include "app/MenuGlyphs.h"
#include "app/MenuPaint.h"

#include "platform/gdi/CDC.h"

#include <algorithm>

namespace {

COLORREF Sys(int index) { return ::GetSysColor(index); }

struct ClassicLook {
    bool shaded;     // 6 and 7
    COLORREF light;  // the lit side of a 3-D edge
    COLORREF dark;   // its shaded side
};

ClassicLook ClassicLookOf(int style)
{
    if (style == 6 || style == 7) {
        const COLORREF menu = MenuColor(nullptr);
        return {true, LightenColor(60, menu), DarkenColor(60, menu)};
    }
    return {false, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW)};
}

// `color` over `r`: flat, or in the shaded styles from lighter at the top to
// darker at the bottom (flat again in high contrast).
void FillSurface(CDC* dc, const RECT& r, COLORREF color, bool shaded)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (shaded && !CDrawnMenu::Display().highContrast)
        FillGradient(dc, r, LightenColor(30, color), DarkenColor(30, color), false, false);
    else
        dc->FillSolidRect(&r, color);
}

void Sunken(CDC* dc, const RECT& r, const ClassicLook& look) { dc->Draw3dRect(&r, look.dark, look.light); }
void Raised(CDC* dc, const RECT& r, const ClassicLook& look) { dc->Draw3dRect(&r, look.light, look.dark); }

// A label in `color`; grey text of an item that is not lit is embossed: the
// button highlight one pixel down and right, the grey over it.
void DrawClassicLabel(CDC* dc, const CString& text, const RECT& r, bool bold, COLORREF color, bool embossed,
                      UINT align)
{
    if (embossed) {
        RECT under = r;
        ::OffsetRect(&under, 1, 1);
        DrawMenuLabel(dc, text, under, bold, Sys(COLOR_BTNHIGHLIGHT), align);
    }
    DrawMenuLabel(dc, text, r, bold, color, align);
}

} // namespace

void CDrawnMenu::DrawClassicItem(CDC* dc, const CDrawnMenuItemData* record, const RECT& item, UINT state)
{
    const ClassicLook look = ClassicLookOf(GetMenuStyle());
    FillSurface(dc, item, MenuColor(nullptr), look.shaded);
    if (record->m_menuFlags & MF_SEPARATOR) {
        // Etched: a shadow line over a highlight line.
        const int y = (item.top + item.bottom) / 2;
        dc->FillSolidRect(item.left, y - 1, item.right - item.left, 1, Sys(COLOR_BTNSHADOW));
        dc->FillSolidRect(item.left, y, item.right - item.left, 1, Sys(COLOR_BTNHIGHLIGHT));
        return;
    }
    const bool grayed = (state & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool selected = (state & (ODS_SELECTED | ODS_HOTLIGHT)) && !(state & ODS_INACTIVE);
    const bool checked = (state & ODS_CHECKED) != 0;
    const bool hasIcon = record->m_icons && record->m_imageIndex >= 0;
    RECT column = item;
    column.right = std::min<LONG>(item.left + m_iconWidth + 6, item.right);

    if (selected) {
        // The icon column keeps its ground under an icon or a check.
        RECT lit = item;
        if (hasIcon || checked)
            lit.left = column.right;
        FillSurface(dc, lit, Sys(COLOR_HIGHLIGHT), look.shaded);
        if (look.shaded)
            Sunken(dc, lit, look);
    }
    const RECT box{column.left + 1, column.top + 1, column.right - 2, column.bottom - 1};
    if (checked)
        Sunken(dc, box, look);
    else if (selected && hasIcon)
        Raised(dc, box, look);

    if (hasIcon) {
        const SIZE size = record->m_icons->ImageSize();
        int x = column.left + 3;
        if (size.cx < m_iconWidth)
            x += (m_iconWidth - size.cx) / 2;
        const POINT at{x, column.top + (column.bottom - column.top - size.cy) / 2};
        if (grayed)
            record->m_icons->DrawDisabledEffect(dc, record->m_imageIndex, at);
        else
            record->m_icons->Draw(dc, record->m_imageIndex, at);
    } else if (checked) {
        DrawCheckMark(dc, column, state);
    } else if (const char glyph = SystemCommandGlyph((UINT)record->m_commandId);
               glyph && !(record->m_menuFlags & MF_POPUP)) {
        const COLORREF color = grayed ? Sys(COLOR_GRAYTEXT) : selected ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_MENUTEXT);
        DrawMenuGlyph(dc, column, glyph, false, color);
    }

    // The label from the icon column's width and 12 more, the accelerator an icon's
    // width before the right edge.
    const RECT text{item.left + m_iconWidth + 12, item.top, item.right - m_iconWidth, item.bottom};
    const COLORREF color = grayed ? Sys(COLOR_GRAYTEXT) : selected ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_MENUTEXT);
    DrawClassicLabel(dc, record->m_text, text, (state & ODS_DEFAULT) != 0, color, grayed && !selected, DT_LEFT);
}

void CDrawnMenu::DrawClassicBarItem(CDC* dc, const CDrawnMenuItemData* record, const RECT& item, UINT state)
{
    const int style = GetMenuStyle();
    const ClassicLook look = ClassicLookOf(style);
    const bool inactive = (state & ODS_INACTIVE) != 0;
    const bool grayed = (state & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool open = (state & ODS_SELECTED) && !inactive;
    const bool hot = (state & ODS_HOTLIGHT) && !inactive;
    const bool bold = (state & ODS_DEFAULT) != 0;
    const COLORREF ground = MenuBackgroundColor(nullptr);
    if (style == 4 || style == 5) {
        // A flat bar: a lit item is filled, its label centred.
        dc->FillSolidRect(&item, open || hot ? Sys(COLOR_HIGHLIGHT) : ground);
        const COLORREF color = grayed || inactive ? Sys(COLOR_GRAYTEXT)
                               : open || hot       ? Sys(COLOR_HIGHLIGHTTEXT)
                                                   : Sys(COLOR_MENUTEXT);
        DrawMenuLabel(dc, record->m_text, item, bold, color, DT_CENTER);
        return;
    }
    FillSurface(dc, item, ground, look.shaded);
    if (open)
        Sunken(dc, item, look);
    else if (hot)
        Raised(dc, item, look);
    // The label 6 pixels in; pressed in with the open item.
    RECT text = item;
    text.left += 6;
    if (open)
        ::OffsetRect(&text, 1, 1);
    const COLORREF color = grayed || inactive ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_MENUTEXT);
    DrawClassicLabel(dc, record->m_text, text, bold, color, grayed && !open && !hot, DT_LEFT);
}
