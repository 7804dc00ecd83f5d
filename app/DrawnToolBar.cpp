/*
 * A toolbar that paints itself in the drawn-menu styles that CDrawnMenu::GetMenuStyle reports,
 * reading the style afresh on every paint. Resource bitmaps become two image lists: the normal
 * images and a copy tinted grey toward the bar face. Non-client painting sends WM_ERASEBKGND to
 * fill the bar's whole window area, then adds the gripper. OnPaint replaces the control's own
 * painting by sending the NM_CUSTOMDRAW stages to the parent one after another, in a fixed order.
 * Through MFC reflection these reach OnCustomDraw, which draws each button's background and then
 * its image.
 */
#include "app/DrawnToolBar.h"

#include "app/DrawnMenu.h"
#include "app/MenuColors.h"
#include "app/MenuPaint.h"

#include "platform/base/ResourceBitmaps.h"
#include "platform/frames/CDockBar.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/WindowDC.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <initializer_list>
#include <vector>

IMPLEMENT_DYNAMIC(CDrawnToolBar, CToolBar)

namespace {

// The host is a current desktop: the code of "XP and later", on which the bar
// faces are not the menu colour.
constexpr int kOperatingSystemCode = 7;
// The frame and the gradient ends of the hot, pressed and checked button boxes of styles 8 and 9.
constexpr COLORREF kBoxFrame = RGB(4, 2, 132);
constexpr COLORREF kCheckedFill = RGB(255, 238, 194);
constexpr COLORREF kBoxLightTop = RGB(250, 239, 219);
constexpr COLORREF kBoxLightBottom = RGB(255, 212, 151);
constexpr COLORREF kBoxDarkTop = RGB(242, 151, 107);
constexpr COLORREF kBoxDarkBottom = RGB(249, 202, 163);
// kTintGrey is the weight out of 256 that TintGray gives a pixel's grey; kTintLighten is how far
// the bar face is lightened to make the tint.
constexpr int kTintGrey = 110;
constexpr int kTintLighten = 115;

COLORREF Sys(int index) { return ::GetSysColor(index); }

// Read on every call, so a style change shows at the next paint without rebuilding anything.
int Style() { return CDrawnMenu::GetMenuStyle(); }
bool StyleIn(int style, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), style) != ids.end();
}

// Bitmap bits hold 0x00RRGGBB while COLORREF holds 0x00BBGGRR, so red and blue swap places; for
// example, pixel 0x00FF0000 becomes RGB(255, 0, 0). ToPixel writes a zero top byte.
COLORREF FromPixel(DWORD p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
DWORD ToPixel(COLORREF c) { return ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c); }


// Empty or inverted bounds are skipped, so callers can pass computed edges (such as a middle equal
// to the top) without checking them.
void Gradient(CDC* dc, int left, int top, int right, int bottom, COLORREF first, COLORREF second, bool horizontal)
{
    if (right <= left || bottom <= top)
        return;
    FillGradient(dc, CRect(left, top, right, bottom), first, second, horizontal, false);
}

// Three pixels at each corner of `r` in `color`, so that the body looks
// rounded.
void RoundBarCorners(CDC* dc, const CRect& r, COLORREF color)
{
    // At least 2 by 2, so all three pixels of each corner fall inside `r`.
    if (r.Width() < 2 || r.Height() < 2)
        return;
    // rr and b are the last column and row inside `r`, whose right and bottom edges are exclusive.
    const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    const POINT corners[][3] = {{{l, t}, {l + 1, t}, {l, t + 1}},
                                {{rr, t}, {rr - 1, t}, {rr, t + 1}},
                                {{l, b}, {l + 1, b}, {l, b - 1}},
                                {{rr, b}, {rr - 1, b}, {rr, b - 1}}};
    for (const auto& corner : corners)
        for (const POINT& p : corner)
            dc->SetPixelV(p.x, p.y, color);
}

// The frame's menu background brush, none when its menu has none.
HBRUSH MenuBackgroundBrushOf(CWnd* frame)
{
    // Null when there is no frame, the frame has no menu, or GetMenuInfo fails.
    HMENU menu = frame ? ::GetMenu(frame->GetSafeHwnd()) : nullptr;
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_BACKGROUND;
    return menu && ::GetMenuInfo(menu, &info) ? info.hbrBack : nullptr;
}

} // namespace

// ---------------------------------------------------------------- colours

COLORREF BarFaceColor23()
{
    // kOperatingSystemCode is fixed at 7, so this returns the button face colour, not MenuColor.
    return kOperatingSystemCode == 2 || kOperatingSystemCode == 5 ? MenuColor(nullptr) : Sys(COLOR_BTNFACE);
}

COLORREF BarFaceColor89()
{
    return kOperatingSystemCode == 2 || kOperatingSystemCode == 5 ? MenuColor(nullptr) : RGB(214, 211, 206);
}

// A bar colour that matches one of the three known colours exactly gets their hand-picked shades;
// any other colour gets four shades derived from it, from lightest to darkest.
ToolBarShades ToolBarShadesOf(COLORREF bar)
{
    // The shades of the three bar colours of the host's colour schemes, chosen by
    // eye.
    struct Known {
        COLORREF bar;
        ToolBarShades shades;
    };
    static constexpr Known kKnown[] = {
        {RGB(218, 218, 170), {RGB(244, 247, 222), RGB(209, 222, 172), RGB(183, 198, 145), RGB(96, 128, 88)}},
        {RGB(215, 215, 229), {RGB(243, 244, 250), RGB(225, 226, 236), RGB(153, 151, 181), RGB(124, 124, 148)}},
        {RGB(163, 194, 245), {RGB(221, 236, 254), RGB(196, 219, 249), RGB(129, 169, 226), RGB(59, 97, 156)}},
    };
    for (const Known& k : kKnown)
        if (k.bar == bar)
            return k.shades;
    return {LightenColor(140, bar), LightenColor(115, bar), DarkenColor(40, bar), DarkenColor(110, bar)};
}

// The pixel's average grey, weighted n/256, blended with each tint channel weighted (255 - n)/256.
// For example, with n = 110, a grey of 200 and a tint channel of 240: (200*110 + 240*145) / 256 =
// 221.
COLORREF TintGray(COLORREF pixel, int n, COLORREF tint)
{
    const int grey = (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel)) / 3;
    auto channel = [&](int t) { return std::clamp((grey * n + t * (255 - n)) / 256, 0, 255); };
    return RGB(channel(GetRValue(tint)), channel(GetGValue(tint)), channel(GetBValue(tint)));
}

// Rewrites the bitmap's pixels in place, and only for 32-bit bitmaps. A short read or write
// returns FALSE.
BOOL TintBitmapGray(CBitmap& bitmap, int n, COLORREF tint)
{
    BITMAP bm{};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
        bm.bmBitsPixel != 32)
        return FALSE;
    // Rows of 32-bit pixels need no padding, so width times height DWORDs cover every bit.
    std::vector<DWORD> pixels((size_t)bm.bmWidth * (size_t)bm.bmHeight);
    const DWORD bytes = (DWORD)(pixels.size() * sizeof(DWORD));
    if (bitmap.GetBitmapBits(bytes, pixels.data()) != bytes)
        return FALSE;
    for (DWORD& p : pixels)
        p = ToPixel(TintGray(FromPixel(p), n, tint));
    return bitmap.SetBitmapBits(bytes, pixels.data()) == bytes;
}

// ---------------------------------------------------------------- the bar

BEGIN_MESSAGE_MAP(CDrawnToolBar, CToolBar)
ON_WM_NCPAINT()
ON_WM_ERASEBKGND()
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CDrawnToolBar::CDrawnToolBar() = default;

// The control holds a pointer to m_normalImages, which is destroyed along with this object, so the
// pointer is cleared first.
CDrawnToolBar::~CDrawnToolBar()
{
    // The control must not keep a list that goes with this object.
    if (GetImageList() == &m_normalImages)
        SetImageList(nullptr);
}

// Returns the base load's result whatever happens to the images; if the images fail to load, the
// previous lists stay.
BOOL CDrawnToolBar::LoadToolBar(UINT nIDResource)
{
    const BOOL loaded = CToolBar::LoadToolBar(nIDResource);
    LoadToolBarImages(nIDResource, kMaskFromTopLeft);
    return loaded;
}

// Only integer resource IDs are accepted; a string name returns FALSE.
BOOL CDrawnToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
    if (!lpszResourceName || !IS_INTRESOURCE(lpszResourceName))
        return FALSE;
    return LoadToolBar((UINT)(UINT_PTR)lpszResourceName);
}

BOOL CDrawnToolBar::LoadToolBarImages(UINT nIDBitmap, COLORREF crMask)
{
    const ResourceBitmap* resource = FindResourceBitmap(nIDBitmap);
    if (!resource || !resource->pixels || resource->width <= 0 || resource->height <= 0)
        return FALSE;
    CBitmap bitmap;
    if (!bitmap.CreateBitmap(resource->width, resource->height, 1, 32, resource->pixels))
        return FALSE;
    // kMaskFromTopLeft takes the mask from the bitmap's first pixel, converted with FromPixel.
    const COLORREF mask = crMask == kMaskFromTopLeft ? FromPixel(resource->pixels[0]) : crMask;
    const CSize size = GetImageSize();
    CImageList normal;
    // The list's images take the toolbar's button image size, and Add cuts the bitmap strip into
    // images of that width, copying the pixels.
    if (!normal.Create(size.cx, size.cy, ILC_COLORDDB | ILC_MASK, 0, 10) || normal.Add(&bitmap, mask) < 0)
        return FALSE;
    const int style = Style();
    const COLORREF tint = LightenColor(kTintLighten, style == 8 || style == 9 ? BarFaceColor89() : BarFaceColor23());
    // The tint is applied to `bitmap` only after `normal` has copied it, so the normal list keeps
    // the original colours.
    CImageList gray;
    // The mask colour goes through the same tint as the pixels, so that it still
    // finds them when the mask is not the top-left pixel.
    if (!TintBitmapGray(bitmap, kTintGrey, tint) || !gray.Create(size.cx, size.cy, ILC_COLORDDB | ILC_MASK, 0, 10) ||
        gray.Add(&bitmap, TintGray(mask, kTintGrey, tint)) < 0)
        return FALSE;
    // Only now, with both lists made, are the previous ones replaced.
    m_normalImages.DeleteImageList();
    // Detach hands each handle over, so the local lists do not destroy the handles when they go
    // out of scope.
    m_normalImages.Attach(normal.Detach());
    m_grayImages.DeleteImageList();
    m_grayImages.Attach(gray.Detach());
    SetImageList(&m_normalImages);
    // Loading can run before the window exists; the repaint is then skipped.
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Styles 2 and 3 take a shadow colour derived from their bar face. Styles 7 and 8 also get 3-1-3-1
// borders and a shadow derived from the 8-and-9 face. CLR_DEFAULT leaves the highlight colour at
// its default.
int CDrawnToolBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CToolBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    const int style = Style();
    if (style == 2 || style == 3) {
        const COLORSCHEME scheme{sizeof(COLORSCHEME), CLR_DEFAULT, ShadowColor(BarFaceColor23())};
        SetColorScheme(&scheme);
    } else if (style == 7 || style == 8) {
        SetBorders(3, 1, 3, 1);
        const COLORSCHEME scheme{sizeof(COLORSCHEME), CLR_DEFAULT, ShadowColor(BarFaceColor89())};
        SetColorScheme(&scheme);
    }
    return 0;
}

void CDrawnToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle)
{
    // Styles 6 and above give a floating bar no border and a docked one 3-1-3-1 borders, set
    // before the base class handles the change.
    if (Style() >= 6) {
        if (dwNewStyle & CBRS_FLOATING)
            SetBorders(0, 0, 0, 0);
        else
            SetBorders(3, 1, 3, 1);
    }
    CToolBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
}

// Docked means not floating and attached to a dock bar.
bool CDrawnToolBar::IsDocked() const { return !IsFloating() && m_pDockBar != nullptr; }

// True when the keyboard focus is the top-level window of the dock site (or the parent) or lies
// inside it. Without a top-level parent, the site itself is used.
bool CDrawnToolBar::IsFrameActive() const
{
    CWnd* site = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParent();
    CWnd* top = site ? site->GetTopLevelParent() : nullptr;
    if (!top && site)
        top = site;
    HWND focus = ::GetFocus();
    return top && focus && (focus == top->GetSafeHwnd() || ::IsChild(top->GetSafeHwnd(), focus));
}

// ---------------------------------------------------------------- non-client
// area and background

void CDrawnToolBar::ForEachShownButton(const std::function<void(UINT, const CRect&)>& visit) const
{
    // Visits the buttons in index order, passing each one's style and item rectangle and skipping
    // hidden buttons.
    for (int i = 0; i < GetCount(); ++i) {
        UINT id, btnStyle;
        int image;
        GetButtonInfo(i, id, btnStyle, image);
        if (btnStyle & TBBS_HIDDEN)
            continue;
        CRect r;
        GetItemRect(i, &r);
        visit(btnStyle, r);
    }
}

// Clips out the client area so that only the border band is painted. Styles outside 2, 3 and 6 to
// 9 get their border lines first, and painting is then clipped within them.
void CDrawnToolBar::OnNcPaint()
{
    CWindowDC dc(this);
    CRect window, client;
    GetNonClientRects(window, client);
    dc.ExcludeClipRect(&client);
    CRect inside = window;
    if (!StyleIn(Style(), {2, 3, 6, 7, 8, 9}))
        DrawBorders(&dc,
                    inside); // leaves `inside` within the border lines, which stay
    dc.IntersectClipRect(&inside);
    const bool floating = IsFloating() != FALSE;
    CPoint origin;
    // Shifting the window origin by minus the client offset makes client coordinates land at the
    // right place in the window DC. OnEraseBkgnd, which fills the window rectangle in client
    // coordinates, then covers the border band too.
    if (!floating)
        origin = dc.SetWindowOrg(-client.left, -client.top);
    SendMessage(WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
    if (!floating)
        dc.SetWindowOrg(origin);
    // The gripper is drawn in window coordinates, after the origin is restored.
    DrawGripper(&dc, window);
}

BOOL CDrawnToolBar::OnEraseBkgnd(CDC* pDC)
{
    CRect area;
    // A docked bar fills its window rectangle in client coordinates, which reaches past the client
    // area into the border; a floating bar fills only its client area.
    if (IsFloating()) {
        GetClientRect(&area);
    } else {
        GetWindowRect(&area);
        ScreenToClient(&area);
    }
    const int style = Style();
    if (style == 2 || style == 3) {
        pDC->FillSolidRect(&area, MixColors86(BarFaceColor23(), Sys(COLOR_WINDOW)));
        return TRUE;
    }
    if (!StyleIn(style, {6, 7, 8, 9})) {
        pDC->FillSolidRect(&area, Sys(COLOR_3DLIGHT));
        return TRUE;
    }
    ToolBarShades shades;
    COLORREF topLine = CLR_INVALID;
    // Styles 8 and 9 take their shades from the bar face. Styles 6 and 7 derive theirs from the
    // menu colour and add a light line along the top.
    if (style >= 8) {
        shades = ToolBarShadesOf(BarFaceColor89());
    } else {
        const COLORREF b = MenuColor(nullptr);
        shades = {LightenColor(60, b), b, DarkenColor(60, b), DarkenColor(150, b)};
        topLine = LightenColor(125, b);
    }
    const bool floating = IsFloating() != FALSE;
    const bool docked = IsDocked();
    if (docked)
        DrawDockBackground(pDC, area);
    const int left = area.left + m_cxLeftBorder, right = area.right - m_cxRightBorder;
    // Bars along the top or bottom, and floating bars, shade from top to bottom in two halves. For
    // example, with a top of 0 and a height of 30, the middle is 15: a docked bar shades 2 to 15
    // and 15 to 28, leaving room for the dark line at 27.
    if (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM) || floating) {
        const int middle = area.top + area.Height() / 2;
        Gradient(pDC, left, area.top + 2, right, middle, shades.light, shades.middle, false);
        Gradient(pDC, left, middle, right, docked ? area.bottom - 2 : area.bottom, shades.middle, shades.dark, false);
        if (floating) {
            // Each row of buttons is shaded on its own; a wrapping separator fills
            // the gap to its row.
            int rowTop = INT_MIN, rowBottom = INT_MIN;
            // Consecutive buttons with the same top and bottom belong to one row, which is shaded
            // only once. A wrapping separator shades from the previous row's bottom, or from its
            // own top when it comes first, from dark to light.
            ForEachShownButton([&](UINT btnStyle, const CRect& r) {
                if (r.top == rowTop && r.bottom == rowBottom)
                    return;
                if ((btnStyle & TBBS_SEPARATOR) && (btnStyle & TBBS_WRAPPED)) {
                    Gradient(pDC, left, rowBottom == INT_MIN ? r.top : rowBottom, right, r.bottom, shades.dark,
                             shades.light, false);
                } else {
                    const int half = r.top + r.Height() / 2;
                    Gradient(pDC, left, r.top, right, half, shades.light, shades.middle, false);
                    Gradient(pDC, left, half, right, r.bottom, shades.middle, shades.dark, false);
                }
                rowTop = r.top;
                rowBottom = r.bottom;
            });
        }
        if (docked) {
            // The darkest line runs across the inner width, three pixels above the bottom.
            pDC->FillSolidRect(left, area.bottom - 3, right - left, 1, shades.darkest);
            if (topLine != CLR_INVALID)
                pDC->FillSolidRect(left, area.top + m_cyTopBorder, right - left, 1, topLine);
        }
    } else {
        // A vertical bar gets a darkest column at its right edge and a left-to-right gradient in
        // two halves.
        if (!floating)
            pDC->FillSolidRect(area.right - 1, area.top + m_cxRightBorder, 1, area.Height() - 2 * m_cxRightBorder,
                               shades.darkest);
        const int middle = area.left + area.Width() / 2;
        Gradient(pDC, left - 1, area.top, middle, area.bottom, shades.light, shades.middle, true);
        Gradient(pDC, middle, area.top, right, area.bottom, shades.middle, shades.dark, true);
        if (docked && topLine != CLR_INVALID)
            pDC->FillSolidRect(left - 1, area.top, 1, area.Height(), topLine);
    }
    return TRUE;
}

// Fills only docked bars in styles 2, 3 and 6 to 9. It uses the frame menu's background brush when
// there is one, otherwise a solid colour for the style.
void CDrawnToolBar::DrawDockBackground(CDC* pDC, const CRect& area)
{
    const int style = Style();
    if (!IsDocked() || !StyleIn(style, {2, 3, 6, 7, 8, 9}))
        return;
    // The frame that owns the dock bar, or the dock site when the dock bar has none.
    CWnd* frame = m_pDockBar ? AfxGetParentFrame(m_pDockBar) : nullptr;
    if (!frame)
        frame = m_pDockSite;
    CBrush solid;
    CBrush* brush = nullptr;
    if (HBRUSH menuBrush = MenuBackgroundBrushOf(frame)) {
        brush = CBrush::FromHandle(menuBrush);
    } else {
        const COLORREF color = (style == 2 || style == 3)   ? BarFaceColor23()
                               : (style == 7 || style == 8) ? BarFaceColor89()
                                                            : Sys(COLOR_3DLIGHT);
        solid.CreateSolidBrush(color);
        brush = &solid;
    }
    // The pattern starts at the frame's left edge, as the menu bar's does.
    CPoint frameLeft(0, 0);
    // The brush origin is in device units. The frame's left edge is turned from screen to client
    // coordinates and then through LPtoDP, which accounts for the window origin that OnNcPaint
    // shifts. The pattern then starts at the frame's left edge, where the menu bar's pattern
    // starts.
    if (frame) {
        CRect frameRect;
        frame->GetWindowRect(&frameRect);
        frameLeft.x = frameRect.left;
        ScreenToClient(&frameLeft);
        pDC->LPtoDP(&frameLeft);
    }
    const CPoint old = pDC->SetBrushOrg(frameLeft.x, 0);
    pDC->FillRect(&area, brush);
    pDC->SetBrushOrg(old);
}

void CDrawnToolBar::DrawGripper(CDC* pDC, const CRect& rect)
{
    // Only a docked bar that has a gripper draws one: CBRS_GRIPPER must be set and CBRS_FLOATING
    // clear.
    if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) != CBRS_GRIPPER)
        return;
    const int style = Style();
    const bool horz = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    const int x0 = rect.left + m_cxLeftBorder, y0 = rect.top + m_cyTopBorder;
    // The marks stop 8 pixels before the far end of the bar.
    const int end = horz ? rect.bottom - 8 : rect.right - 8;
    auto dots = [&](COLORREF dark, COLORREF white, bool twoTone) {
        // Marks every 4 pixels, each 2 by 2; two-tone marks put white one pixel down and to the
        // right, under the dark one. For example, with y0 = 0 and a bottom of 30, `end` is 22 and
        // the marks fall at 5, 9, 13, 17 and 21.
        for (int at = (horz ? y0 : x0) + 5; at < end; at += 4) {
            const int x = horz ? x0 + 4 : at, y = horz ? at : y0 + 4;
            if (twoTone)
                pDC->FillSolidRect(x + 1, y + 1, 2, 2, white);
            pDC->FillSolidRect(x, y, 2, 2, dark);
        }
    };
    const CRect body(rect.left + m_cxLeftBorder, rect.top + 2, rect.right - m_cxRightBorder, rect.bottom - 2);
    if (style == 2 || style == 3) {
        const COLORREF pen = ShadowColor(BarFaceColor23());
        // Styles 2 and 3 draw short lines every 2 pixels in the scheme's shadow colour instead of
        // dots.
        for (int at = (horz ? y0 : x0) + 4; at < end; at += 2) {
            if (horz)
                pDC->FillSolidRect(x0 + 4, at, 3, 1, pen);
            else
                pDC->FillSolidRect(at, y0 + 4, 1, 3, pen);
        }
        return;
    }
    const COLORREF darkDot = DarkenColor(10, Sys(COLOR_ACTIVECAPTION));
    // Horizontal 6 and 7 and vertical 6 and 9 draw plain dots and round the corners in 3DLIGHT.
    // Horizontal 8 and 9 and vertical 7 and 8 draw two-tone dots with bar-face corners. All other
    // cases use the base gripper.
    if ((horz && (style == 6 || style == 7)) || (!horz && (style == 6 || style == 9))) {
        dots(DarkenColor(100, MenuColor(nullptr)), 0, false);
        RoundBarCorners(pDC, body, Sys(COLOR_3DLIGHT));
    } else if ((horz && (style == 8 || style == 9)) || (!horz && (style == 7 || style == 8))) {
        dots(darkDot, RGB(255, 255, 255), true);
        RoundBarCorners(pDC, body, BarFaceColor89());
    } else {
        CToolBar::DrawGripper(pDC, rect);
    }
}

// ---------------------------------------------------------------- buttons

UINT CDrawnToolBar::ItemState(int nIndex, bool frameActive, int underCursor) const
{
    // A button is hot only in an active frame with the cursor over it, and pressed then adds
    // CDIS_SELECTED. A pressed button that is not under the cursor shows as hot alone.
    const UINT style = GetButtonStyle(nIndex);
    UINT state = 0;
    if (style & TBBS_CHECKED)
        state |= CDIS_CHECKED;
    if (style & TBBS_DISABLED)
        state |= CDIS_DISABLED;
    if (style & TBBS_INDETERMINATE)
        state |= CDIS_INDETERMINATE;
    const bool pressed = (style & TBBS_PRESSED) != 0;
    if (frameActive && underCursor == nIndex)
        state |= CDIS_HOT | (pressed ? CDIS_SELECTED : 0);
    else if (pressed)
        state |= CDIS_HOT;
    return state;
}

// One NMTBCUSTOMDRAW record is reused for every stage: the pre-paint and erase stages, then the
// separators drawn directly, then each button's pre- and post-paint, then post-paint. The replies
// are not read, so this code fixes the order, not the CDRF flags.
void CDrawnToolBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const bool active = IsFrameActive();
    NMTBCUSTOMDRAW record{};
    record.nmcd.hdr.hwndFrom = m_hWnd;
    record.nmcd.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    record.nmcd.hdr.code = (UINT)NM_CUSTOMDRAW;
    record.nmcd.hdc = dc.GetSafeHdc();
    record.nmcd.rc = client;
    HWND parent = ::GetParent(m_hWnd);
    auto send = [&](DWORD stage) {
        record.nmcd.dwDrawStage = stage;
        if (parent)
            ::SendMessage(parent, WM_NOTIFY, record.nmcd.hdr.idFrom, (LPARAM)&record);
    };
    send(CDDS_PREPAINT);
    send(CDDS_PREERASE);
    send(CDDS_POSTERASE);
    DrawSeparators(&dc, client);

    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // The index under the cursor, which ItemState compares with each button's index.
    const int under = HitTest(cursor);
    for (int i = 0; i < GetCount(); ++i) {
        UINT id, style;
        int image;
        GetButtonInfo(i, id, style, image);
        // Separators are left to DrawSeparators, and buttons with id 0 are skipped.
        if ((style & (TBBS_HIDDEN | TBBS_SEPARATOR)) || id == 0)
            continue;
        CRect r;
        GetItemRect(i, &r);
        record.nmcd.rc = r;
        record.nmcd.dwItemSpec = id;
        record.nmcd.uItemState = ItemState(i, active, under);
        // The index travels in lItemlParam, so OnCustomDraw can find the button without searching.
        record.nmcd.lItemlParam = i;
        send(CDDS_ITEMPREPAINT);
        send(CDDS_ITEMPOSTPAINT);
    }
    record.nmcd.rc = client;
    record.nmcd.dwItemSpec = 0;
    record.nmcd.uItemState = 0;
    record.nmcd.lItemlParam = 0;
    send(CDDS_POSTPAINT);
}

// Every stage answers with CDRF_SKIPDEFAULT. An item is drawn only when lItemlParam is a valid
// index whose command id matches dwItemSpec: first its background, then its image.
void CDrawnToolBar::OnCustomDraw(NMHDR* pNotify, LRESULT* pResult)
{
    auto* record = reinterpret_cast<NMTBCUSTOMDRAW*>(pNotify);
    switch (record->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT | CDRF_SKIPDEFAULT;
        return;
    case CDDS_POSTPAINT:
    case CDDS_ITEMPOSTPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW | CDRF_SKIPDEFAULT;
        return;
    case CDDS_ITEMPREPAINT: {
        CDC* dc = CDC::FromHandle(record->nmcd.hdc);
        const int index = (int)record->nmcd.lItemlParam;
        if (dc && index >= 0 && index < GetCount() && GetItemID(index) == record->nmcd.dwItemSpec) {
            const CRect rect(record->nmcd.rc);
            DrawButtonBackground(dc, rect, record->nmcd.uItemState);
            DrawButtonImage(dc, index, rect, record->nmcd.uItemState);
        }
        *pResult = CDRF_SKIPDEFAULT;
        return;
    }
    default:
        *pResult = 0;
    }
}

void CDrawnToolBar::DrawSeparators(CDC* pDC, const CRect& client)
{
    const int style = Style();
    COLORREF light = Sys(COLOR_3DLIGHT), dark = Sys(COLOR_3DDKSHADOW);
    if (style == 2 || style == 3) {
        light = dark = DarkenColor(40, BarFaceColor23());
    } else if (style == 6 || style == 9) {
        light = LightenColor(150, Sys(COLOR_3DDKSHADOW));
    } else if (style == 7 || style == 8) {
        light = LightenColor(140, BarFaceColor89());
        dark = DarkenColor(40, BarFaceColor89());
    }
    // Two pixels thick when the two tones differ, one when they match, as in styles 2 and 3.
    const int thick = light != dark ? 2 : 1;
    const bool floating = IsFloating() != FALSE;
    const bool horz = floating || (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    CRect previous(0, 0, 0, 0);
    ForEachShownButton([&](UINT btnStyle, const CRect& r) {
        if (btnStyle & TBBS_SEPARATOR) {
            if (floating && (btnStyle & TBBS_WRAPPED)) {
                // A horizontal line midway between the previous button's bottom and the
                // separator's bottom. For example, with a previous bottom of 22, a separator
                // bottom of 30 and a thickness of 2, y = 22 + (8 - 2) / 2 = 25.
                const int y = previous.bottom + (r.bottom - previous.bottom - thick) / 2;
                pDC->Draw3dRect(r.left + 4, y, client.right - 2 - (r.left + 4), thick, dark, light);
            } else if (horz) {
                // On a horizontal bar, a vertical line is centred in the separator, 3 pixels short
                // at the top and bottom.
                pDC->Draw3dRect(r.left + (r.Width() - thick) / 2, r.top + 3, thick, r.Height() - 6, dark, light);
            } else {
                const int y = previous.bottom + (r.bottom - previous.bottom - thick) / 2;
                pDC->Draw3dRect(r.left + 3, y, previous.right - 3 - (r.left + 3), thick, dark, light);
            }
        }
        previous = r;
    });
}

// A frame in kBoxFrame with a top-to-bottom gradient inside it, in darker colours for a pressed
// button.
void CDrawnToolBar::DrawButtonBox(CDC* pDC, const CRect& rect, bool dark)
{
    FrameInColour(pDC, rect, kBoxFrame);
    CRect inside = rect;
    inside.DeflateRect(1, 1);
    Gradient(pDC, inside.left, inside.top, inside.right, inside.bottom, dark ? kBoxDarkTop : kBoxLightTop,
             dark ? kBoxDarkBottom : kBoxLightBottom, false);
}

void CDrawnToolBar::DrawButtonBackground(CDC* pDC, const CRect& rect, UINT state)
{
    const int style = Style();
    // These are exact matches. For example, CDIS_HOT | CDIS_CHECKED is neither hot nor pressed but
    // checked, so styles 8 and 9 draw it with the checked fill.
    const bool hot = state == CDIS_HOT;
    const bool pressed = state == (CDIS_HOT | CDIS_SELECTED);
    // A disabled button stays grey even while checked: its command is not there to choose.
    const bool checked = (state & (CDIS_CHECKED | CDIS_DISABLED)) == CDIS_CHECKED;
    if (style == 8 || style == 9) {
        if (hot || pressed) {
            DrawButtonBox(pDC, rect, pressed);
        } else if (checked) {
            pDC->FillSolidRect(&rect, kCheckedFill);
            FrameInColour(pDC, rect, kBoxFrame);
        }
    } else if (style == 2 || style == 3) {
        // Styles 2 and 3 test the bits, not exact states, so any hot or checked button is
        // highlighted, even a disabled one.
        if (state & (CDIS_HOT | CDIS_CHECKED)) {
            pDC->FillSolidRect(&rect, HighlightBlendColor());
            FrameInColour(pDC, rect, Sys(COLOR_HIGHLIGHT));
        }
    } else if (style == 6 || style == 7) {
        const COLORREF h = Sys(COLOR_HIGHLIGHT);
        if (!hot && !pressed && !checked)
            return;
        if (hot)
            Gradient(pDC, rect.left, rect.top, rect.right, rect.bottom, LightenColor(60, h), h, false);
        else if (pressed)
            Gradient(pDC, rect.left, rect.top, rect.right, rect.bottom, h, DarkenColor(60, h), false);
        else
            pDC->FillSolidRect(&rect, LightenColor(60, h));
        FrameInColour(pDC, rect, DarkenColor(60, h));
    } else {
        if (hot)
            pDC->Draw3dRect(&rect, Sys(COLOR_HIGHLIGHTTEXT), Sys(COLOR_BTNSHADOW));
        else if (pressed || checked)
            pDC->Draw3dRect(&rect, Sys(COLOR_BTNSHADOW), Sys(COLOR_HIGHLIGHTTEXT));
    }
}

void CDrawnToolBar::DrawButtonImage(CDC* pDC, int nIndex, const CRect& rect, UINT state)
{
    UINT id, style;
    int image;
    GetButtonInfo(nIndex, id, style, image);
    if (image < 0)
        return;
    const bool disabled = (state & CDIS_DISABLED) != 0;
    CImageList* list = GetImageList();
    // Before any images were loaded the control's list stands in for both of
    // ours.
    CImageList* normal = list ? list : (m_normalImages.GetSafeHandle() ? &m_normalImages : nullptr);
    CImageList* gray = m_grayImages.GetSafeHandle() ? &m_grayImages : normal;
    CPoint at(rect.left + 3, rect.top + 3);
    const int drawStyle = Style();
    // In styles 2, 3 and 9, a hot button that is not pressed casts a one-colour shadow one pixel
    // down and right of its resting place, in SchemeShadow's colour, while the image rises one
    // pixel up and left. A pressed button sinks one pixel down and right.
    if ((drawStyle == 2 || drawStyle == 3 || drawStyle == 9) && (state & CDIS_HOT) && !(state & CDIS_SELECTED)) {
        if (CImageList* shadow = disabled ? gray : normal)
            shadow->DrawMono(pDC, image, CPoint(rect.left + 4, rect.top + 4), SchemeShadow());
        at = CPoint(rect.left + 2, rect.top + 2);
    } else if (state & CDIS_SELECTED) {
        at = CPoint(rect.left + 4, rect.top + 4);
    }
    // With the control's list, a disabled image is drawn through DrawDisabled; without it, our
    // grey list is used as it is.
    if (list) {
        if (disabled)
            list->DrawDisabled(pDC, image, at);
        else
            list->Draw(pDC, image, at, ILD_TRANSPARENT);
    } else if (CImageList* own = disabled ? gray : normal) {
        own->Draw(pDC, image, at, ILD_TRANSPARENT);
    }
}
