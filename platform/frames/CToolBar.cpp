// CToolBar (CToolBar.h): buttons from a bitmap strip and a toolbar resource, their layout, clicks
// and command updates.
#include "platform/frames/CToolBar.h"

#include "platform/controls/CImageList.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/frames/FrameInternal.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/WindowDC.h"
#include "platform/base/ResourceBitmaps.h"
#include "platform/base/ResourceStrings.h"
#include "platform/base/ResourceToolbars.h"
#include "platform/wnd/WndInternal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// A separator's width is stored in its iImage field, starting at 8 pixels.
constexpr int kSeparatorWidth = 8;
// Compared against pixels with red in bits 16 to 23, the layout ToPixel produces, not COLORREF
// order.
constexpr DWORD kMaskColor = 0xC0C0C0; // the button face of toolbar bitmaps

// Maps the command-update calls onto button styles, whose high word is the button state; SetText
// does nothing since buttons carry no text.
class CToolCmdUI : public CCmdUI {
public:
    CToolBar* bar = nullptr;

    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        UINT style = bar->GetButtonStyle((int)m_nIndex) & ~TBBS_DISABLED;
        if (!bOn)
            style = (style | TBBS_DISABLED) & ~TBBS_PRESSED; // a disabled button never stays pressed
        bar->SetButtonStyle((int)m_nIndex, style);
    }
    void SetCheck(int nCheck) override
    {
        // Both check bits are cleared first, so 0 leaves neither, 1 sets checked and 2 sets
        // indeterminate; TBBS_CHECKBOX is always added.
        UINT style = bar->GetButtonStyle((int)m_nIndex) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (nCheck == 1)
            style |= TBBS_CHECKED;
        else if (nCheck == 2)
            style |= TBBS_INDETERMINATE;
        bar->SetButtonStyle((int)m_nIndex, style | TBBS_CHECKBOX);
    }
    void SetText(LPCTSTR) override {}
};

BYTE Luminance(DWORD rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Weighted 30/59/11 percent: white gives 255, pure red (255, 0, 0) gives 76.
    return (BYTE)((r * 30 + g * 59 + b * 11) / 100);
}

// Moves a COLORREF's red from the low byte to bits 16 to 23, matching the strip's pixel layout.
DWORD ToPixel(COLORREF c) { return ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c); }

CBitmap* NewBitmap(int width, int height, const std::vector<DWORD>& pixels)
{
    auto* bitmap = new CBitmap;
    if (!bitmap->CreateBitmap(width, height, 1, 32, pixels.data())) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

// Draws `image` where `mask` is black and leaves the destination where it is white.
void DrawMasked(CDC* pDC, int x, int y, int cx, int cy, CBitmap* image, CBitmap* mask, int srcX)
{
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return;
    CBitmap* old = mem.SelectObject(mask);
    // The mask is ANDed first, blacking the destination where the image shows and keeping it where
    // the mask is white; the image, black on face pixels, is then ORed in, so the order of the two
    // blits matters.
    pDC->BitBlt(x, y, cx, cy, &mem, srcX, 0, SRCAND);
    mem.SelectObject(image);
    pDC->BitBlt(x, y, cx, cy, &mem, srcX, 0, SRCPAINT);
    mem.SelectObject(old);
}
} // namespace

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
    ON_WM_CAPTURECHANGED()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CToolBar::CToolBar() = default;

// The derived bitmaps go first, then the strip handle, which the bar owns once SetBitmap has taken
// it.
CToolBar::~CToolBar()
{
    ReleaseImages();
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The current borders are passed back in (left, top, right, bottom) so CreateEx's SetBorders
    // keeps them.
    return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder),
                    nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    SetBorders(&rcBorders);
    // The control style is read when drawing buttons, where TBSTYLE_FLAT drops the raised edge of
    // buttons at rest.
    m_dwCtrlStyle = dwCtrlStyle;
    return CreateBar(nullptr, dwStyle, pParentWnd, nID);
}

// ---------------------------------------------------------------- buttons

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // A negative count fails; a null array with a positive count makes every button a separator.
    if (nIDCount < 0)
        return FALSE;
    std::vector<Button> buttons((size_t)nIDCount);
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        Button& b = buttons[(size_t)i];
        b.nID = lpIDArray ? lpIDArray[i] : 0;
        // Image indices count only real buttons: ids {A, separator, B} get iImage 0, 8 (the
        // separator's width) and 1.
        if (!lpIDArray || b.nID == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
            b.iImage = kSeparatorWidth;
        } else {
            b.iImage = image++;
        }
    }
    m_buttons = std::move(buttons);
    m_nCount = nIDCount;
    // Capture and hot indices are reset because the old indices may no longer name the same
    // button.
    m_iButtonCapture = -1;
    m_iHotButton = -1;
    if (m_hWnd)
        Invalidate();
    if (m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
    return TRUE;
}

int CToolBar::CommandToIndex(UINT nIDFind) const { return frame::ItemIndexOfID(m_buttons, nIDFind); }

UINT CToolBar::GetItemID(int nIndex) const { return frame::ItemIDAt(m_buttons, nIndex); }

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    if (nIndex < 0 || nIndex >= (int)m_buttons.size())
        return 0;
    const Button& b = m_buttons[(size_t)nIndex];
    // The high word is the state with TBSTATE_ENABLED flipped, so the bit reads as disabled; an
    // enabled button with no other state gives a high word of 0.
    return (UINT)MAKELONG(b.fsStyle, b.fsState ^ TBSTATE_ENABLED);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= (int)m_buttons.size())
        return;
    Button& b = m_buttons[(size_t)nIndex];
    const BYTE style = (BYTE)LOWORD(nStyle);
    // Reverses GetButtonStyle's packing, flipping the enabled bit back.
    const BYTE state = (BYTE)(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    if (b.fsStyle == style && b.fsState == state)
        return;
    // Only turning a separator on or off or hiding or showing a button moves the others; other
    // changes repaint one button.
    const bool relayout = ((b.fsStyle ^ style) & TBSTYLE_SEP) || ((b.fsState ^ state) & TBSTATE_HIDDEN);
    b.fsStyle = style;
    b.fsState = state;
    if (relayout) {
        if (m_hWnd)
            Invalidate();
        if (m_pDockSite)
            m_pDockSite->DelayRecalcLayout();
    } else {
        InvalidateButton(nIndex);
    }
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    if (nIndex < 0 || nIndex >= (int)m_buttons.size()) {
        nID = 0;
        nStyle = 0;
        iImage = 0;
        return;
    }
    nID = m_buttons[(size_t)nIndex].nID;
    nStyle = GetButtonStyle(nIndex);
    iImage = m_buttons[(size_t)nIndex].iImage;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    if (nIndex < 0 || nIndex >= (int)m_buttons.size())
        return;
    Button& b = m_buttons[(size_t)nIndex];
    // The layout changes when a button becomes or stops being a separator, or a separator's width
    // (iImage) changes; the whole bar is repainted in every case.
    const bool relayout = (b.fsStyle & TBSTYLE_SEP) != (LOWORD(nStyle) & TBSTYLE_SEP) ||
                          ((b.fsStyle & TBSTYLE_SEP) && b.iImage != iImage);
    b.nID = nID;
    b.iImage = iImage;
    b.fsStyle = (BYTE)LOWORD(nStyle);
    b.fsState = (BYTE)(HIWORD(nStyle) ^ TBSTATE_ENABLED);
    if (m_hWnd)
        Invalidate();
    if (relayout && m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
}

// ---------------------------------------------------------------- images and sizes

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    const CSize oldImage = m_sizeImage;
    m_sizeImage = CSize(std::max(0, (int)sizeImage.cx), std::max(0, (int)sizeImage.cy));
    // A button is at least 7 pixels wider and 6 taller than its image: a 16 by 15 image needs at
    // least 23 by 21.
    m_sizeButton = CSize(std::max((int)sizeButton.cx, (int)m_sizeImage.cx + 7),
                         std::max((int)sizeButton.cy, (int)m_sizeImage.cy + 6));
    // The strip list is cut at the image size, so it is rebuilt only if it exists and that size
    // changed.
    if (m_sizeImage != oldImage && m_stripList)
        BuildStripList();
    if (m_hWnd)
        Invalidate();
    if (m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
}

void CToolBar::SetHeight(int cyHeight)
{
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, TRUE);
    // The inside rectangle's negative height turns cyHeight into a button height without the
    // borders; it never drops below the image height plus 6.
    m_sizeButton.cy = std::max((int)m_sizeImage.cy + 6, cyHeight + inside.Height());
    if (m_hWnd)
        Invalidate();
    if (m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
}

void CToolBar::ReleaseImages()
{
    // The active list is cleared only if it is the strip list, so it cannot point at the list
    // freed next; a list set through SetImageList stays.
    if (m_pImageList && m_pImageList == m_stripList.get())
        m_pImageList = nullptr;
    m_stripList.reset();
    delete m_pImages;
    delete m_pMask;
    delete m_pShadow;
    m_pImages = m_pMask = m_pShadow = nullptr;
}

BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    // Setting the same handle again rebuilds nothing, and avoids deleting the handle being set; it
    // returns TRUE only for a non-null handle.
    if (hbmImageWell == m_hbmImageWell)
        return hbmImageWell != nullptr;
    ReleaseImages();
    // The bar owns its strip handle, so the previous one is deleted here.
    if (m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
    m_hbmImageWell = hbmImageWell;
    BuildImages();
    if (m_hWnd)
        Invalidate();
    return m_hbmImageWell != nullptr;
}

// The strip is split once into what painting needs: the image with its button-face
// pixels black, a mask white where the face shows through, and for disabled
// buttons a shadow of the image's dark pixels with a mask of its own.
void CToolBar::BuildImages()
{
    CBitmap* source = m_hbmImageWell ? CBitmap::FromHandle(m_hbmImageWell) : nullptr;
    BITMAP bm{};
    // With no strip or an empty one the derived bitmaps stay released, and drawing from the strip
    // list then shows no images.
    if (!source || !source->GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return;
    const int width = bm.bmWidth, height = bm.bmHeight;
    // Read the strip as 32-bit pixels whatever its depth.
    std::vector<DWORD> pixels((size_t)width * (size_t)height);
    {
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        CDC src, dst;
        src.CreateCompatibleDC(&screen);
        dst.CreateCompatibleDC(&screen);
        CBitmap copy;
        // Blitting into a 32-bit copy makes GetBitmapBits yield one DWORD per pixel whatever the
        // source's depth; the screen DC is released before the read.
        copy.CreateBitmap(width, height, 1, 32, nullptr);
        CBitmap* oldSrc = src.SelectObject(source);
        CBitmap* oldDst = dst.SelectObject(&copy);
        dst.BitBlt(0, 0, width, height, &src, 0, 0, SRCCOPY);
        src.SelectObject(oldSrc);
        dst.SelectObject(oldDst);
        ::ReleaseDC(nullptr, screen.Detach());
        copy.GetBitmapBits((DWORD)(pixels.size() * sizeof(DWORD)), pixels.data());
    }
    const DWORD shadow = ToPixel(::GetSysColor(COLOR_BTNSHADOW));
    std::vector<DWORD> image(pixels.size()), mask(pixels.size()), dim(pixels.size()), dimMask(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The top byte is dropped before comparing with the face colour.
        const DWORD p = pixels[i] & 0xFFFFFF;
        const bool face = p == kMaskColor;
        image[i] = face ? 0 : p;
        mask[i] = face ? 0xFFFFFF : 0;
        // Only dark, non-face pixels survive into the disabled image: a dark blue 0x000080 has
        // luminance 14 and becomes shadow, while white (255) vanishes.
        const bool dark = !face && Luminance(p) < 0xC0;
        dim[i] = dark ? shadow : 0;
        dimMask[i] = dark ? 0 : 0xFFFFFF;
    }
    // The disabled image: its shadow (dim) with its own mask, kept side by side in one bitmap pair.
    std::vector<DWORD> shadowPair((size_t)width * 2 * (size_t)height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each row of the pair is twice the width: the dim image fills the left half and its
            // mask starts at x + width, so with width 48 pixel (5, 1) goes to 101 and its mask bit
            // to 149.
            shadowPair[(size_t)y * (size_t)width * 2 + (size_t)x] = dim[(size_t)y * (size_t)width + (size_t)x];
            shadowPair[(size_t)y * (size_t)width * 2 + (size_t)width + (size_t)x] =
                dimMask[(size_t)y * (size_t)width + (size_t)x];
        }
    m_pImages = NewBitmap(width, height, image);
    m_pMask = NewBitmap(width, height, mask);
    m_pShadow = NewBitmap(width * 2, height, shadowPair);
    // A failure on any of the three releases all of them, so painting never sees a partial set.
    if (!m_pImages || !m_pMask || !m_pShadow) {
        ReleaseImages();
        return;
    }
    BuildStripList();
}

// The control's own image list: the strip cut at the image size, its face colour transparent.
void CToolBar::BuildStripList()
{
    // The strip list becomes the active list again only if there was none or the strip list was
    // active; a list the caller set stays active.
    const bool current = !m_pImageList || m_pImageList == m_stripList.get();
    if (m_pImageList == m_stripList.get())
        m_pImageList = nullptr;
    m_stripList.reset();
    CBitmap* source = m_hbmImageWell ? CBitmap::FromHandle(m_hbmImageWell) : nullptr;
    if (!source || m_sizeImage.cx <= 0 || m_sizeImage.cy <= 0)
        return;
    auto list = std::make_unique<CImageList>();
    // The colour key RGB(0xC0, 0xC0, 0xC0) is the same face colour as kMaskColor, in COLORREF
    // order.
    if (!list->Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR32 | ILC_MASK, 0, 10) ||
        list->Add(source, (COLORREF)RGB(0xC0, 0xC0, 0xC0)) < 0)
        return;
    m_stripList = std::move(list);
    if (current)
        m_pImageList = m_stripList.get();
}

// The bar only stores the pointer; nothing here deletes a list passed in, and the previous one is
// handed back.
CImageList* CToolBar::SetImageList(CImageList* pList)
{
    CImageList* previous = m_pImageList;
    m_pImageList = pList;
    if (m_hWnd && previous != pList)
        Invalidate();
    return previous;
}

void CToolBar::SetColorScheme(const COLORSCHEME* lpcs)
{
    // CLR_DEFAULT in either field means the system colour, as resolved by SchemeHighlight and
    // SchemeShadow.
    m_colorScheme = COLORSCHEME{sizeof(COLORSCHEME), CLR_DEFAULT, CLR_DEFAULT};
    if (lpcs) {
        m_colorScheme.clrBtnHighlight = lpcs->clrBtnHighlight;
        m_colorScheme.clrBtnShadow = lpcs->clrBtnShadow;
    }
    if (m_hWnd)
        Invalidate();
}

BOOL CToolBar::GetColorScheme(COLORSCHEME* lpcs) const
{
    if (!lpcs)
        return FALSE;
    *lpcs = m_colorScheme;
    return TRUE;
}

COLORREF CToolBar::SchemeHighlight() const
{
    return m_colorScheme.clrBtnHighlight == CLR_DEFAULT ? ::GetSysColor(COLOR_BTNHIGHLIGHT)
                                                        : m_colorScheme.clrBtnHighlight;
}

COLORREF CToolBar::SchemeShadow() const
{
    return m_colorScheme.clrBtnShadow == CLR_DEFAULT ? ::GetSysColor(COLOR_BTNSHADOW) : m_colorScheme.clrBtnShadow;
}

BOOL CToolBar::LoadBitmap(UINT nIDResource)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(nIDResource))
        return FALSE;
    // Detach hands the handle over, so the temporary CBitmap does not delete it and the bar owns
    // it from here.
    return SetBitmap((HBITMAP)bitmap.Detach());
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    // Both a toolbar resource and a bitmap resource under the same id are needed.
    const ResourceToolbar* toolbar = FindResourceToolbar(nIDResource);
    const ResourceBitmap* bitmap = FindResourceBitmap(nIDResource);
    if (!toolbar || !bitmap)
        return FALSE;
    return LoadToolBar(*toolbar, *bitmap);
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
    // Only integer resource ids are accepted; a string name fails.
    if (!lpszResourceName || !IS_INTRESOURCE(lpszResourceName))
        return FALSE;
    return LoadToolBar((UINT)(UINT_PTR)lpszResourceName);
}

BOOL CToolBar::LoadToolBar(const ResourceToolbar& toolbar, const ResourceBitmap& bitmap)
{
    if (toolbar.count < 0 || (toolbar.count > 0 && !toolbar.ids) || !bitmap.pixels || bitmap.width <= 0 ||
        bitmap.height <= 0)
        return FALSE;
    CBitmap strip;
    if (!strip.CreateBitmap(bitmap.width, bitmap.height, 1, 32, bitmap.pixels))
        return FALSE;
    std::vector<UINT> ids(toolbar.ids, toolbar.ids + toolbar.count);
    if (!SetButtons(ids.data(), toolbar.count))
        return FALSE;
    // Sizes are set before the bitmap so the strip list, built inside SetBitmap, is cut at the new
    // image size; a 16 by 15 image gives 23 by 22 buttons.
    SetSizes(CSize(toolbar.imageWidth + 7, toolbar.imageHeight + 7), CSize(toolbar.imageWidth, toolbar.imageHeight));
    return SetBitmap((HBITMAP)strip.Detach());
}

// ---------------------------------------------------------------- layout

BOOL CToolBar::IsHorzLayout() const { return IsHorzBar(); }

void CToolBar::LayoutButtons(std::vector<CRect>& rects) const
{
    // The borders and the gripper are the non-client area: buttons start at the client's origin.
    const bool horz = IsHorzLayout();
    // Every button gets a rectangle; a hidden one gets a zero-size one at the current position and
    // takes no room.
    rects.assign(m_buttons.size(), CRect(0, 0, 0, 0));
    int x = 0, y = 0;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        if (b.fsState & TBSTATE_HIDDEN) {
            rects[i] = CRect(x, y, x, y);
            continue;
        }
        const bool separator = (b.fsStyle & TBSTYLE_SEP) != 0;
        if (horz) {
            // A separator's extent along the row is its iImage; a button's is the button size.
            const int w = separator ? b.iImage : m_sizeButton.cx;
            rects[i] = CRect(x, y, x + w, y + m_sizeButton.cy);
            x += w;
        } else {
            const int h = separator ? b.iImage : m_sizeButton.cy;
            rects[i] = CRect(x, y, x + m_sizeButton.cx, y + h);
            y += h;
        }
    }
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    *lpRect = RECT{0, 0, 0, 0};
    if (nIndex < 0 || nIndex >= (int)m_buttons.size())
        return;
    std::vector<CRect> rects;
    LayoutButtons(rects);
    *lpRect = rects[(size_t)nIndex];
}

int CToolBar::HitTest(CPoint point) const
{
    std::vector<CRect> rects;
    LayoutButtons(rects);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        // Separators and hidden buttons never count as hit.
        if ((b.fsStyle & TBSTYLE_SEP) || (b.fsState & TBSTATE_HIDDEN))
            continue;
        if (rects[i].PtInRect(point))
            return (int)i;
    }
    return -1;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, bHorz);
    int length = 0;
    for (const Button& b : m_buttons) {
        if (b.fsState & TBSTATE_HIDDEN)
            continue;
        if (b.fsStyle & TBSTYLE_SEP)
            length += b.iImage;
        else
            length += bHorz ? m_sizeButton.cx : m_sizeButton.cy;
    }
    // The insets of an empty rectangle are its negative size.
    if (bHorz)
        return CSize(bStretch ? 32767 : length - inside.Width(), m_sizeButton.cy - inside.Height());
    // A vertical bar is one button wide plus the insets and as long as its buttons; three 23-pixel
    // buttons and an 8-pixel separator give 77 pixels before the insets.
    return CSize(m_sizeButton.cx - inside.Width(), bStretch ? 32767 : length - inside.Height());
}

CSize CToolBar::CalcDynamicLayout(int, DWORD nMode)
{
    const BOOL stretch = (nMode & LM_STRETCH) != 0;
    // Docked modes fix the orientation; a floating bar is horizontal when LM_HORZ or LM_MRUWIDTH
    // is asked, else vertical. The length argument is ignored.
    if (nMode & LM_HORZDOCK)
        return CalcFixedLayout(stretch, TRUE);
    if (nMode & LM_VERTDOCK)
        return CalcFixedLayout(stretch, FALSE);
    return CalcFixedLayout(stretch, (nMode & (LM_HORZ | LM_MRUWIDTH)) != 0);
}

// ---------------------------------------------------------------- updating

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.bar = this;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)m_buttons.size();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // Separators carry no command and get no update.
        if (m_buttons[i].fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nIndex = (UINT)i;
        state.m_nID = m_buttons[i].nID;
        // The bar's own update handlers come before the owner's.
        if (CCmdTarget::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        // bDisableIfNoHndler is passed through unchanged to DoUpdate.
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// ---------------------------------------------------------------- painting

void CToolBar::InvalidateButton(int nIndex) { frame::InvalidateItem(this, nIndex); }

void CToolBar::DrawButton(CDC* pDC, int nIndex, const CRect& rect)
{
    const Button& b = m_buttons[(size_t)nIndex];
    const COLORREF shadow = SchemeShadow();
    const COLORREF light = SchemeHighlight();
    if (b.fsStyle & TBSTYLE_SEP) {
        if (IsHorzLayout()) {
            // The separator line is a shadow column then a highlight column at the middle, 2
            // pixels short at each end: an 8-pixel separator at x 40 draws at 43 and 44.
            const int x = rect.left + rect.Width() / 2 - 1;
            pDC->FillSolidRect(x, rect.top + 2, 1, rect.Height() - 4, shadow);
            pDC->FillSolidRect(x + 1, rect.top + 2, 1, rect.Height() - 4, light);
        } else {
            const int y = rect.top + rect.Height() / 2 - 1;
            pDC->FillSolidRect(rect.left + 2, y, rect.Width() - 4, 1, shadow);
            pDC->FillSolidRect(rect.left + 2, y + 1, rect.Width() - 4, 1, light);
        }
        return;
    }
    const bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
    const bool pressed = (b.fsState & TBSTATE_PRESSED) != 0;
    const bool checked = (b.fsState & (TBSTATE_CHECKED | TBSTATE_INDETERMINATE)) != 0;
    if (checked && !pressed) {
        const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
        // A checked button at rest is filled with the average of face and highlight: 192 and 255
        // give 223 per channel.
        const COLORREF between = RGB((GetRValue(face) + GetRValue(light)) / 2, (GetGValue(face) + GetGValue(light)) / 2,
                                     (GetBValue(face) + GetBValue(light)) / 2);
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        pDC->FillSolidRect(&inner, between);
    }
    // Pressed or checked buttons get sunken edges; at rest a flat bar draws no edge.
    if (pressed || checked)
        pDC->Draw3dRect(&rect, shadow, light);
    else if (!(m_dwCtrlStyle & TBSTYLE_FLAT))
        pDC->Draw3dRect(&rect, light, shadow);

    // No list or a negative image index means the button draws no image.
    if (!m_pImageList || b.iImage < 0)
        return;
    // A list from SetImageList draws itself; the strip list is drawn from the bitmaps BuildImages
    // prepared.
    if (m_pImageList != m_stripList.get()) {
        // The image is centred, and shifted one pixel down and right while pressed or checked: a
        // 23-pixel button and a 16-pixel image give an offset of 3, or 4 when pressed.
        int x = rect.left + (rect.Width() - m_sizeImage.cx) / 2;
        int y = rect.top + (rect.Height() - m_sizeImage.cy) / 2;
        if (pressed || checked) {
            ++x;
            ++y;
        }
        if (enabled)
            m_pImageList->Draw(pDC, b.iImage, CPoint(x, y), ILD_TRANSPARENT);
        else
            m_pImageList->DrawDisabled(pDC, b.iImage, CPoint(x, y));
        return;
    }
    if (!m_pImages)
        return;
    BITMAP bm{};
    m_pImages->GetBitmap(&bm);
    const int srcX = b.iImage * m_sizeImage.cx;
    // An index past the end of the strip draws nothing: in a 48-pixel strip of 16-pixel images,
    // iImage 3 starts at 48 and is skipped.
    if (srcX + m_sizeImage.cx > bm.bmWidth)
        return;
    int x = rect.left + (rect.Width() - m_sizeImage.cx) / 2;
    int y = rect.top + (rect.Height() - m_sizeImage.cy) / 2;
    if (pressed || checked) {
        ++x;
        ++y;
    }
    if (enabled) {
        DrawMasked(pDC, x, y, m_sizeImage.cx, m_sizeImage.cy, m_pImages, m_pMask, srcX);
    } else {
        // The shadow bitmap holds the dimmed images, then their mask, side by side.
        CDC mem;
        if (!mem.CreateCompatibleDC(pDC))
            return;
        CBitmap* old = mem.SelectObject(m_pShadow);
        // bm.bmWidth is the strip's width, so the mask half of the shadow pair starts there; it is
        // ANDed first, then the dim image is ORed in.
        pDC->BitBlt(x, y, m_sizeImage.cx, m_sizeImage.cy, &mem, bm.bmWidth + srcX, 0, SRCAND);
        pDC->BitBlt(x, y, m_sizeImage.cx, m_sizeImage.cy, &mem, srcX, 0, SRCPAINT);
        mem.SelectObject(old);
    }
}

void CToolBar::DoPaint(CDC* pDC)
{
    CControlBar::DoPaint(pDC);
    std::vector<CRect> rects;
    LayoutButtons(rects);
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (!(m_buttons[i].fsState & TBSTATE_HIDDEN) && !rects[i].IsRectEmpty())
            DrawButton(pDC, (int)i, rects[i]);
}

// ---------------------------------------------------------------- mouse

void CToolBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Any pending or shown tip goes away on a click.
    HideTip();
    const int index = HitTest(point);
    // Clicks off the buttons or on a disabled one go to the base bar.
    if (index < 0 || !(m_buttons[(size_t)index].fsState & TBSTATE_ENABLED)) {
        CControlBar::OnLButtonDown(nFlags, point);
        return;
    }
    m_iButtonCapture = index;
    // Capture keeps the mouse messages coming when the pointer leaves the bar, so the release is
    // always seen.
    SetCapture();
    m_buttons[(size_t)index].fsState |= TBSTATE_PRESSED;
    InvalidateButton(index);
}

// A double click acts as a second press.
void CToolBar::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void CToolBar::OnMouseMove(UINT nFlags, CPoint point)
{
    // The hot button follows the pointer even while a button is held.
    SetHotItem(HitTest(point));
    if (m_iButtonCapture < 0 || m_iButtonCapture >= (int)m_buttons.size()) {
        TrackTip(point);
        CControlBar::OnMouseMove(nFlags, point);
        return;
    }
    Button& b = m_buttons[(size_t)m_iButtonCapture];
    const bool over = HitTest(point) == m_iButtonCapture;
    // The pressed look follows whether the pointer is over the held button: dragging off raises
    // it, dragging back presses it again.
    if (over != ((b.fsState & TBSTATE_PRESSED) != 0)) {
        b.fsState ^= TBSTATE_PRESSED;
        InvalidateButton(m_iButtonCapture);
    }
}

void CToolBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    const int index = m_iButtonCapture;
    if (index < 0 || index >= (int)m_buttons.size()) {
        CControlBar::OnLButtonUp(nFlags, point);
        return;
    }
    // The index is cleared before ReleaseCapture, so the capture-changed handler it triggers finds
    // nothing held and leaves the button alone.
    m_iButtonCapture = -1;
    ::ReleaseCapture();
    Button& b = m_buttons[(size_t)index];
    b.fsState &= ~TBSTATE_PRESSED;
    // A click counts only when released over the same, still enabled button.
    const bool clicked = HitTest(point) == index && (b.fsState & TBSTATE_ENABLED);
    if (clicked && (b.fsStyle & TBSTYLE_CHECK)) {
        // The test needs every TBSTYLE_CHECKGROUP bit, not just one.
        if ((b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
            // The run of check-group buttons around this one is the group: only this one stays checked.
            auto inGroup = [this](int i) {
                const Button& o = m_buttons[(size_t)i];
                return !(o.fsStyle & TBSTYLE_SEP) && (o.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
            };
            int first = index, last = index;
            // The group is the run of adjacent check-group buttons: in separator, G, G, G,
            // separator, clicking index 2 gives first 1 and last 3.
            while (first > 0 && inGroup(first - 1))
                --first;
            while (last + 1 < (int)m_buttons.size() && inGroup(last + 1))
                ++last;
            for (int i = first; i <= last; ++i)
                if (i != index && (m_buttons[(size_t)i].fsState & TBSTATE_CHECKED)) {
                    m_buttons[(size_t)i].fsState &= ~TBSTATE_CHECKED;
                    InvalidateButton(i);
                }
            // A group button stays checked on a second click; only a plain check button toggles.
            b.fsState |= TBSTATE_CHECKED;
        } else {
            b.fsState ^= TBSTATE_CHECKED;
        }
    }
    InvalidateButton(index);
    // The command goes out only after the button's state and repaint are settled.
    if (clicked)
        SendCommand(index);
}

void CToolBar::SendCommand(int nIndex)
{
    const UINT id = m_buttons[(size_t)nIndex].nID;
    CWnd* owner = GetOwner();
    // The owner gets WM_COMMAND with the button's id, BN_CLICKED as the notification and the bar's
    // window as the sender.
    if (owner && owner->GetSafeHwnd())
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)m_hWnd);
}

// ---------------------------------------------------------------- tool tips

namespace {
// The tip appears after 500 ms over a button; the hot button is polled every 100 ms.
constexpr UINT_PTR kTipTimer = 0xE001;
constexpr UINT kTipDelayMs = 500;
constexpr UINT_PTR kHotTimer = 0xE002;
constexpr UINT kHotCheckMs = 100;

// The tip of a command: its string resource's text after the first newline.
std::string TipOf(UINT id)
{
    // The tip is the text between the first and second newline: "Open a file\nOpen" gives "Open",
    // and a text with no newline gives none.
    const char* text = FindResourceString(id);
    const char* newline = text ? std::strchr(text, '\n') : nullptr;
    if (!newline)
        return std::string();
    std::string tip = newline + 1;
    tip = tip.substr(0, tip.find('\n'));
    return tip;
}
} // namespace

void CToolBar::TrackTip(CPoint point)
{
    // Without CBRS_TOOLTIPS the index is -1, which hides any tip.
    const int index = (m_dwStyle & CBRS_TOOLTIPS) ? HitTest(point) : -1;
    // Staying over the same button leaves the running timer alone.
    if (index == m_iTipButton)
        return;
    HideTip();
    // Only a button with tip text becomes the tip button and starts the delay.
    if (index >= 0 && !TipOf(m_buttons[(size_t)index].nID).empty()) {
        m_iTipButton = index;
        SetTimer(kTipTimer, kTipDelayMs, nullptr);
    }
}

void CToolBar::HideTip()
{
    // The timer and tip are touched only when a tip button is set.
    if (m_iTipButton >= 0) {
        KillTimer(kTipTimer);
        wnd::HideToolTip();
    }
    m_iTipButton = -1;
}

void CToolBar::SetHotItem(int nIndex)
{
    if (nIndex == m_iHotButton)
        return;
    const int old = m_iHotButton;
    m_iHotButton = nIndex;
    if (old >= 0)
        InvalidateButton(old);
    if (nIndex >= 0)
        InvalidateButton(nIndex);
    if (!m_hWnd)
        return;
    // The polling timer starts when the pointer enters a button from nowhere and stops once no
    // button is hot.
    if (nIndex >= 0 && old < 0)
        SetTimer(kHotTimer, kHotCheckMs, nullptr);
    else if (nIndex < 0)
        KillTimer(kHotTimer);
}

void CToolBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kHotTimer) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        // Polling finds the pointer gone from every button as -1, which clears the hot button and
        // stops the timer.
        SetHotItem(HitTest(cursor));
        return;
    }
    if (nIDEvent != kTipTimer) {
        CControlBar::OnTimer(nIDEvent);
        return;
    }
    // The tip timer fires once per wait.
    KillTimer(kTipTimer);
    const int index = m_iTipButton;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // The tip shows only if the pointer is still over the same button and no button is held.
    if (index < 0 || index >= (int)m_buttons.size() || HitTest(cursor) != index || m_iButtonCapture >= 0)
        return;
    std::vector<CRect> rects;
    LayoutButtons(rects);
    const std::string tip = TipOf(m_buttons[(size_t)index].nID);
    wnd::ShowToolTip(m_hWnd, rects[(size_t)index], tip.c_str());
}

void CToolBar::OnCancelMode()
{
    // Capture is released only when a button holds it; the release clears the pressed state
    // through the capture-changed handler.
    if (m_iButtonCapture >= 0 && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    CControlBar::OnCancelMode();
}

void CToolBar::OnCaptureChanged(CWnd* pWnd)
{
    const int index = m_iButtonCapture;
    // Losing capture to another window abandons the press: the button is raised and no command is
    // sent.
    if (index >= 0 && index < (int)m_buttons.size() && pWnd != this) {
        m_iButtonCapture = -1;
        m_buttons[(size_t)index].fsState &= ~TBSTATE_PRESSED;
        InvalidateButton(index);
    }
    CControlBar::OnCaptureChanged(pWnd);
}
