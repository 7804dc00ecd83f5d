/*
 * Adapts popup-menu windows to a drawing style. A style that draws its own frame (the even ids)
 * strips the platform's border styles when the window is subclassed, narrows the client area,
 * paints a frame around what the platform draws, and adds a shadow copied from the screen saved
 * behind the popup. When the window is given back, the saved styles are restored.
 * CMenuThemeBordered paints blended frame colours and opens the frame where the popup touches its
 * menu-bar item. Per-window state (saved styles, position, screen image, menu) lives in the
 * CPopupMenuRecord found by window handle.
 */
#include "app/MenuTheme.h"

#include "app/DrawnMenu.h"
#include "app/MenuColors.h"
#include "app/MenuPaint.h"
#include "app/PopupMenuSubclass.h"

#include "platform/base/Serial.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/CWnd.h"

#include <algorithm>

namespace {

bool HighContrast() { return CDrawnMenu::Display().highContrast; }

COLORREF Sys(int index) { return ::GetSysColor(index); }


HMENU RecordMenu(HWND hwnd)
{
    const CPopupMenuRecord* record = FindPopupMenuRecord(hwnd);
    return record ? record->menu : nullptr;
}

} // namespace

// Even ids get m_border 1, so DrawsOwnBorder is true only for them; the shadow setting is read at
// once.
CMenuTheme::CMenuTheme(int id) : m_id(id), m_border(id % 2 == 0 ? 1 : 0) { UpdateBorderSizes(); }

void CMenuTheme::UpdateBorderSizes()
{
    BOOL shadows = FALSE;
    ::SystemParametersInfo(SPI_GETDROPSHADOW, 0, &shadows, 0);
    // PlatformShadows tests m_borders[2] == 2, so this line also decides which frame and shadow
    // geometry every other method uses.
    m_borders[2] = shadows ? 2 : 5;
    m_borders[3] = shadows ? 2 : 6;
}

RECT CMenuTheme::ClientInWindow(HWND hwnd)
{
    RECT window{}, client{};
    ::GetWindowRect(hwnd, &window);
    ::GetClientRect(hwnd, &client);
    // The client origin in screen coordinates minus the window's top-left gives the client's
    // offset in window coordinates: a window at (100,50) with its client origin at (102,52) moves
    // the client rectangle by (2,2).
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    ::OffsetRect(&client, origin.x - window.left, origin.y - window.top);
    return client;
}

SIZE CMenuTheme::WindowSize(HWND hwnd)
{
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    return SIZE{window.right - window.left, window.bottom - window.top};
}

void CMenuTheme::FillFrameRing(CDC* dc, const RECT& outer, const RECT& client, COLORREF color)
{
    // Restoring the saved DC state drops the exclusion, so later drawing on the same DC is not
    // clipped.
    const int saved = dc->SaveDC();
    dc->ExcludeClipRect(&client);
    dc->FillSolidRect(&outer, color);
    dc->RestoreDC(saved);
}

void CMenuTheme::OnWindowCreate(HWND hwnd)
{
    if (!DrawsOwnBorder())
        return;
    UpdateBorderSizes();
    // kStylesChanged tells OnWindowDestroy to put back the styles saved in the record.
    if (CPopupMenuRecord* record = FindPopupMenuRecord(hwnd))
        record->flags |= CPopupMenuRecord::kStylesChanged;
    ::SetWindowLongPtr(hwnd, GWL_STYLE, ::GetWindowLongPtr(hwnd, GWL_STYLE) & ~(LONG_PTR)WS_BORDER);
    ::SetWindowLongPtr(hwnd, GWL_EXSTYLE,
                       ::GetWindowLongPtr(hwnd, GWL_EXSTYLE) & ~(LONG_PTR)(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE));
}

void CMenuTheme::OnWindowDestroy(HWND hwnd)
{
    CPopupMenuRecord* record = FindPopupMenuRecord(hwnd);
    if (!record)
        return;
    // The drawn menu is told it closed even when no styles were changed.
    if (auto* menu = dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(record->menu)))
        menu->OnClosePopup();
    if (!(record->flags & CPopupMenuRecord::kStylesChanged))
        return;
    DWORD style = record->style;
    // The window keeps the visibility it has now: bringing back a visible bit saved
    // earlier would show a popup that is closing.
    style = (style & ~(DWORD)WS_VISIBLE) | ((DWORD)::GetWindowLongPtr(hwnd, GWL_STYLE) & WS_VISIBLE);
    ::SetLastError(0);
    // A zero return means failure only when the last error is set, which is why it is cleared
    // first; a previous style of zero is not an error.
    if (!::SetWindowLongPtr(hwnd, GWL_STYLE, (LONG)style) && ::GetLastError())
        ShowLastMenuError();
    ::SetLastError(0);
    if (!::SetWindowLongPtr(hwnd, GWL_EXSTYLE, (LONG)record->exStyle) && ::GetLastError())
        ShowLastMenuError();
}

void CMenuTheme::NcCalcSize(HWND, RECT* rect)
{
    if (!DrawsOwnBorder() || !rect)
        return;
    // Without platform shadows, the rectangle shrinks by 2, 2, 5 and 6; with them, by 2 on every
    // side.
    rect->left += m_borders[0];
    rect->top += m_borders[1];
    rect->right -= m_borders[2];
    rect->bottom -= m_borders[3];
}

void CMenuTheme::WindowPosChanging(HWND, WINDOWPOS* pos)
{
    if (!DrawsOwnBorder() || !pos)
        return;
    // The window grows by 2 in each direction without platform shadows and shrinks by 2 with them;
    // either way it moves up one pixel.
    const int d = PlatformShadows() ? -2 : 2;
    pos->cx += d;
    pos->cy += d;
    pos->y -= 1;
}

BOOL CMenuTheme::GetFrameRect(HWND hwnd, RECT* rect)
{
    if (!rect || !::GetWindowRect(hwnd, rect))
        return FALSE;
    if (!DrawsOwnBorder())
        return TRUE;
    // The frame excludes the shadow band. A window spanning 0 to 200 without platform shadows has
    // a frame from 2 to 193.
    const int outer = PlatformShadows() ? 3 : 7;
    rect->left += 2;
    rect->top += 2;
    rect->right -= outer;
    rect->bottom -= outer;
    return TRUE;
}

RECT CMenuTheme::EraseRect(HWND hwnd) const
{
    RECT r{};
    ::GetClientRect(hwnd, &r);
    r.left -= 2;
    if (DrawsOwnBorder())
        r.right -= 1;
    return r;
}

BOOL CMenuTheme::EraseBackground(HWND hwnd, CDC* dc)
{
    const RECT r = EraseRect(hwnd);
    // A drawn menu fills its own background; any other menu gets its menu colour here.
    if (auto* menu = dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(RecordMenu(hwnd))))
        return menu->EraseBackground(dc, r);
    dc->FillSolidRect(&r, MenuColor(RecordMenu(hwnd)));
    return TRUE;
}

void CMenuTheme::NcPaint(HWND hwnd, CDC* dc, BOOL secondPass)
{
    if (!DrawsOwnBorder())
        return;
    const SIZE s = WindowSize(hwnd);
    // Without platform shadows, the last 4 pixels at the right and bottom are left for
    // DrawMenuShadow.
    const int inset = PlatformShadows() ? 0 : 4;
    const int w = s.cx - inset;
    const int h = s.cy - inset;
    // The second pass runs after the previous procedure has painted inside the frame, so the ring
    // is not refilled there; only the outer line is drawn again.
    if (!secondPass)
        FillFrameRing(dc, RECT{1, 1, w - 1, h - 1}, ClientInWindow(hwnd), MenuColor(RecordMenu(hwnd)));
    FrameInColour(dc, RECT{0, 0, w, h}, HighContrast() ? Sys(COLOR_BTNTEXT) : Sys(COLOR_HIGHLIGHT));
    if (!PlatformShadows() && !HighContrast())
        DrawMenuShadow(hwnd, dc, s.cx, s.cy);
}

void CMenuThemeBordered::NcPaint(HWND hwnd, CDC* dc, BOOL secondPass)
{
    if (!DrawsOwnBorder())
        return;
    const HMENU menu = RecordMenu(hwnd);
    const COLORREF e = MenuColor(menu);
    const COLORREF window = Sys(COLOR_WINDOW);
    COLORREF g = MixColors86(window, e);
    COLORREF l = MenuFewColors() ? Sys(COLOR_BTNFACE) : MixColors86(e, window);
    // When both blends come out as the same device colour, the two frame lines would look alike,
    // so the plain window and menu colours are used instead.
    if (dc->GetNearestColor(g) == dc->GetNearestColor(l)) {
        g = window;
        l = e;
    }
    const SIZE s = WindowSize(hwnd);
    const int inset = PlatformShadows() ? 0 : 4;
    const int w = s.cx - inset;
    const int h = s.cy - inset;
    if (!secondPass)
        FillFrameRing(dc, RECT{1, 1, w - 1, h - 1}, ClientInWindow(hwnd), g);
    if (!HighContrast()) {
        FrameInColour(dc, RECT{1, 1, w - 1, h - 1}, g);
        // A one-pixel vertical line in l along the inner left edge, from y = 2 over h - 4 pixels.
        dc->FillSolidRect(1, 2, 1, h - 4, l);
        FrameInColour(dc, RECT{0, 0, w, h}, DarkenColor(128, e));
    } else {
        FrameInColour(dc, RECT{0, 0, w, h}, Sys(COLOR_BTNTEXT));
    }
    // Unlike the base style, this one draws the shadow even in high contrast, and it joins the
    // frame to the bar item.
    if (!PlatformShadows())
        DrawMenuShadow(hwnd, dc, s.cx, s.cy);
    JoinMenuBarItem(hwnd, dc);
}

BOOL CMenuThemeBordered::EraseBackground(HWND hwnd, CDC* dc)
{
    // A drawn menu fills its own background in this style's colour.
    const HMENU menu = RecordMenu(hwnd);
    // Menus that are not drawn get MenuBackgroundColor here; a missing menu falls back to the base
    // fill.
    if (!menu || dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(menu)))
        return CMenuTheme::EraseBackground(hwnd, dc);
    const RECT r = EraseRect(hwnd);
    dc->FillSolidRect(&r, MenuBackgroundColor(menu));
    return TRUE;
}

void CMenuTheme::DrawMenuShadow(HWND hwnd, CDC* dc, int w, int h)
{
    CPopupMenuRecord* record = FindPopupMenuRecord(hwnd);
    // There is no shadow until CaptureScreenBehind has stored the screen behind the window.
    if (!record || !record->screen)
        return;
    CDC saved;
    saved.CreateCompatibleDC(dc);
    CBitmap* old = saved.SelectObject(record->screen.get());
    // The image was copied from the window's top-left, so window pixel (x,y) reads image pixel
    // (x,y).
    const auto at = [&saved](int x, int y) { return saved.GetPixel(x, y); };
    if (!MenuFewColors()) {
        // The darkening of pixel i of a run of n (columns run down, rows to the right).
        const auto darkening = [](int i, int n, int k) {
            if (i < 4)
                return -1; // copied unchanged
            if (i < 8)
                return 6 * k * (i - 3);
            if (i >= n - 4)
                return 6 * k * (n - i);
            return 30 * k;
        };
        for (int k = 1; k <= 4; ++k) {
            const int x = w - k;
            for (int y = 0; y < h; ++y) {
                const int n = darkening(y, h, k);
                dc->SetPixel(x, y, n < 0 ? at(x, y) : DarkenColor(n, at(x, y)));
            }
            const int y = h - k;
            // The rows stop where the four shadow columns begin, so no corner pixel is darkened
            // twice.
            const int run = w - 4; // rows stop 4 pixels before the right edge
            for (int x2 = 0; x2 < run; ++x2) {
                const int n = darkening(x2, run, k);
                dc->SetPixel(x2, y, n < 0 ? at(x2, y) : DarkenColor(n, at(x2, y)));
            }
        }
    } else {
        // With few colours, the outer two columns and rows show the screen unchanged, the next two
        // are solid button-shadow colour, and their first 4 pixels show the screen.
        for (int k = 1; k <= 2; ++k) {
            for (int y = 0; y < h; ++y)
                dc->SetPixel(w - k, y, at(w - k, y));
            for (int x = 0; x < w; ++x)
                dc->SetPixel(x, h - k, at(x, h - k));
        }
        const COLORREF shadow = Sys(COLOR_BTNSHADOW);
        for (int x = w - 4; x <= w - 3; ++x)
            for (int y = 0; y < h - 2; ++y)
                dc->SetPixel(x, y, y < 4 ? at(x, y) : shadow);
        for (int y = h - 4; y <= h - 3; ++y)
            for (int x = 0; x <= w - 5; ++x)
                dc->SetPixel(x, y, x < 4 ? at(x, y) : shadow);
    }
    // The image's bitmap is taken out of the temporary DC before it is destroyed; the record keeps
    // owning it.
    saved.SelectObject(old);
}

void CMenuTheme::JoinMenuBarItem(HWND hwnd, CDC* dc)
{
    const CPopupMenuRecord* record = FindPopupMenuRecord(hwnd);
    auto* menu = record ? dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(record->menu)) : nullptr;
    auto* parent = menu ? dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(menu->ParentMenu())) : nullptr;
    // Only a popup opened from a menu bar, whose parent is not itself a popup, is joined.
    if (!parent || parent->IsPopup())
        return;
    const SIZE s = WindowSize(hwnd);
    // The popup's rectangle at its recorded position is intersected with the parent's bar-item
    // rectangle.
    const RECT window{record->x, record->y, record->x + s.cx, record->y + s.cy};
    const RECT item = parent->BarItemRect();
    RECT join{};
    if (!::IntersectRect(&join, &window, &item))
        return;
    // A wider-than-tall overlap is trimmed by one pixel at each end horizontally, otherwise
    // vertically: a 60 x 2 join becomes 58 x 2, leaving the frame's corner pixels.
    if (join.right - join.left >= join.bottom - join.top) {
        join.left += 1;
        join.right -= 1;
    } else {
        join.top += 1;
        join.bottom -= 1;
    }
    ::OffsetRect(&join, -record->x, -record->y);
    const COLORREF color =
        MenuFewColors() ? Sys(COLOR_BTNFACE) : MixColors86(MenuBackgroundColor(record->menu), Sys(COLOR_WINDOW));
    dc->FillSolidRect(&join, color);
}
