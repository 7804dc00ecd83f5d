// CControlBar (CControlBar.h): bar windows, their layout in the frame, docking and floating, and
// idle command updates.
#include "platform/frames/CControlBar.h"

#include "platform/frames/CDockBar.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/frames/FrameInternal.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/HandlerLifetime.h"
#include "platform/wnd/WindowDC.h"

#include <algorithm>

namespace {
// Each CBRS_BORDER_* side is drawn as two one-pixel lines, shadow then highlight (DrawBorders),
// and CalcInsideRect reserves the same 2 pixels, so the painting and the non-client insets stay in
// step.
constexpr int kBorderLine = 2; // CBRS_BORDER_* lines
// Space kept at the leading edge of a docked bar with CBRS_GRIPPER: left of a horizontal bar, top
// of a vertical one. DrawGripper's 3-pixel stripe lies inside it.
constexpr int kGripper = 8;    // the gripper's stripe, gaps included
} // namespace

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

// Unregister clears each pointer before it uses it, so when OnDestroy has already run, this call
// finds nothing left to remove.
CControlBar::~CControlBar() { Unregister(); }

// The class is registered once, on the first call, and the static name is returned from then on.
LPCTSTR CControlBar::BarClassName()
{
    // Bars repaint whole on every size change: their items are laid out on the width.
    static const LPCTSTR name = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                                    ::LoadCursor(nullptr, IDC_ARROW),
                                                    (HBRUSH)(UINT_PTR)(COLOR_BTNFACE + 1));
    return name;
}

BOOL CControlBar::CreateBar(LPCTSTR lpszClassName, DWORD dwStyle, CWnd* pParentWnd, UINT nID, LPCTSTR lpszTitle)
{
    // Without a parent window, no window is made and the bar style is left unchanged.
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    // The bar bits and the window bits are split apart. For example, WS_VISIBLE | CBRS_TOP gives
    // m_dwStyle = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM and the window style WS_VISIBLE | WS_CHILD.
    m_dwStyle = dwStyle & CBRS_ALL;
    const DWORD windowStyle = (dwStyle & ~(DWORD)CBRS_ALL) | WS_CHILD;
    return CWnd::CreateEx(0, lpszClassName ? lpszClassName : BarClassName(), lpszTitle, windowStyle,
                          CRect(0, 0, 0, 0), pParentWnd, nID);
}

int CControlBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A bar belongs to the frame it is created in, however it was created: the frame
    // lays it out, and its commands go there.
    CWnd* parent = GetParent();
    // The parent itself when it is a frame, else the nearest frame above it. With no frame at all,
    // the parent becomes the owner and the bar has no dock site.
    CFrameWnd* site = dynamic_cast<CFrameWnd*>(parent);
    if (!site)
        site = AfxGetParentFrame(this);
    SetOwner(site ? static_cast<CWnd*>(site) : parent);
    m_pDockSite = site;
    if (site)
        site->AddControlBar(this);
    // Bars, like the controls they stand for, have the GUI font from the start.
    if (!::SendMessage(m_hWnd, WM_GETFONT, 0, 0))
        ::SendMessage(m_hWnd, WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), FALSE);
    return 0;
}

void CControlBar::Unregister()
{
    if (m_pDockBar) {
        CDockBar* dock = m_pDockBar;
        m_pDockBar = nullptr;
        dock->RemoveControlBar(this);
    }
    if (m_pDockSite) {
        CFrameWnd* site = m_pDockSite;
        m_pDockSite = nullptr;
        site->RemoveControlBar(this);
    }
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    // Negative borders are stored as 0: SetBorders(-3, 2, 6, 2) keeps a left border of 0.
    m_cxLeftBorder = std::max(0, cxLeft);
    m_cyTopBorder = std::max(0, cyTop);
    m_cxRightBorder = std::max(0, cxRight);
    m_cyBottomBorder = std::max(0, cyBottom);
    RecalcNonClient();
}

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    dwStyle &= CBRS_ALL;
    // The comparison is made after masking, so a call that changes only non-bar bits sends no
    // notification and recomputes no frame.
    if (dwStyle == m_dwStyle)
        return;
    const DWORD old = m_dwStyle;
    m_dwStyle = dwStyle;
    OnBarStyleChange(old, dwStyle);
    // Done here rather than in OnBarStyleChange, which derived bars replace.
    RecalcNonClient();
}

void CControlBar::RecalcNonClient()
{
    // SWP_FRAMECHANGED makes the window ask WM_NCCALCSIZE again, so OnNcCalcSize applies the new
    // insets. Before the window exists, there is nothing to recompute.
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

BOOL CControlBar::IsHorzBar() const
{
    // Horizontal when aligned top or bottom, when floating, or when no side alignment is set.
    // CBRS_ALIGN_LEFT alone gives vertical; CBRS_NOALIGN gives horizontal.
    return (m_dwStyle & (CBRS_ORIENT_HORZ | CBRS_FLOATING)) || !(m_dwStyle & CBRS_ORIENT_VERT);
}

void CControlBar::OnBarStyleChange(DWORD, DWORD)
{
    if (m_hWnd)
        Invalidate();
}

void CControlBar::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

BOOL CControlBar::IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE) != 0; }

CFrameWnd* CControlBar::GetDockingFrame() const
{
    // While floating, the frame is the dock bar's parent when that parent is a frame. In every
    // other case it is the dock site.
    if (IsFloating() && m_pDockBar)
        if (CFrameWnd* floating = dynamic_cast<CFrameWnd*>(m_pDockBar->GetParent()))
            return floating;
    return m_pDockSite;
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The base has no items, so it stretches the full length along its orientation and is 0
    // across. (TRUE, TRUE) gives (32767, 0); OnSizeParent then cuts this down to the room left in
    // the frame.
    return CSize(bStretch && bHorz ? 32767 : 0, bStretch && !bHorz ? 32767 : 0);
}

CSize CControlBar::CalcDynamicLayout(int, DWORD nMode)
{
    // nLength is ignored. Only the stretch and orientation bits reach CalcFixedLayout.
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const
{
    if (m_dwStyle & CBRS_BORDER_LEFT)
        rect.left += kBorderLine;
    if (m_dwStyle & CBRS_BORDER_TOP)
        rect.top += kBorderLine;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        rect.right -= kBorderLine;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        rect.bottom -= kBorderLine;
    // The gripper space applies only to a docked bar: CBRS_GRIPPER set and CBRS_FLOATING clear.
    if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) == CBRS_GRIPPER) {
        if (bHorz)
            rect.left += kGripper;
        else
            rect.top += kGripper;
    }
    // The borders come after the lines and the gripper. For CBRS_TOP | CBRS_GRIPPER, horizontal,
    // with the default borders, a zero rect becomes (14, 2, -6, -4): the right and bottom come out
    // negative, as OnNcCalcSize expects.
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
}

void CControlBar::RepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect)
{
    // A layout with no hDWP is only being measured, so no window is moved.
    if (!lpLayout || !lpLayout->hDWP || !hWnd)
        return;
    CRect current;
    ::GetWindowRect(hWnd, &current);
    HWND parent = ::GetParent(hWnd);
    // Only the top-left corner is mapped to the parent's client coordinates; the size carries over
    // unchanged.
    POINT tl{current.left, current.top};
    ::ScreenToClient(parent, &tl);
    current.OffsetRect(tl.x - current.left, tl.y - current.top);
    // An unchanged rectangle is not set again, which spares a move and a repaint.
    if (current == CRect(lpRect))
        return;
    ::SetWindowPos(hWnd, nullptr, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    AFX_SIZEPARENTPARAMS* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const DWORD style = GetStyle();
    // Hidden bars, and bars with no CBRS_ALIGN_* side, take no part of the frame.
    if (!layout || !(style & WS_VISIBLE) || !(m_dwStyle & CBRS_ALIGN_ANY))
        return 0;
    CRect rect(layout->rect);
    const CSize avail = rect.Size();
    DWORD mode = layout->bStretch ? LM_STRETCH : 0;
    // A floating, dynamic bar is measured as a row at its last width. A docked bar is measured
    // along its docking direction.
    if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING))
        mode |= LM_HORZ | LM_MRUWIDTH;
    else if (m_dwStyle & CBRS_ORIENT_HORZ)
        mode |= LM_HORZ | LM_HORZDOCK;
    else
        mode |= LM_VERTDOCK;
    CSize size = CalcDynamicLayout(-1, mode);
    // The wanted size is clamped to the room that is left: a stretched base bar asking for 32767
    // in an 800-pixel-wide rect gets 800.
    size.cx = std::max(0, std::min((int)size.cx, (int)avail.cx));
    size.cy = std::max(0, std::min((int)size.cy, (int)avail.cy));
    // Each bar cuts its strip from the edge of the remaining layout->rect, so bars handled earlier
    // sit nearer the frame's edge. For example, with the rect at (0,0,800,600), a bottom bar
    // 800x20 is placed at (0,580,800,600), and the rect left over ends at 580.
    if (m_dwStyle & CBRS_ORIENT_HORZ) {
        // Horizontal bars stack their heights, while the width needed is the widest of them.
        layout->sizeTotal.cy += size.cy;
        layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
        if (m_dwStyle & CBRS_ALIGN_TOP) {
            layout->rect.top += size.cy;
        } else {
            rect.top = rect.bottom - size.cy;
            layout->rect.bottom -= size.cy;
        }
        rect.bottom = rect.top + size.cy;
        rect.right = rect.left + size.cx;
    } else {
        // The same for vertical bars: widths add up, and the height is the tallest.
        layout->sizeTotal.cx += size.cx;
        layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
        if (m_dwStyle & CBRS_ALIGN_LEFT) {
            layout->rect.left += size.cx;
        } else {
            rect.left = rect.right - size.cx;
            layout->rect.right -= size.cx;
        }
        rect.right = rect.left + size.cx;
        rect.bottom = rect.top + size.cy;
    }
    RepositionWindow(layout, m_hWnd, &rect);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Hidden bars skip the command update altogether.
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    // The owner is the frame chosen in OnCreate, unless it was changed since. wParam is passed on
    // as bDisableIfNoHndler.
    CFrameWnd* target = dynamic_cast<CFrameWnd*>(GetOwner());
    if (!target)
        target = AfxGetParentFrame(this);
    if (target)
        OnUpdateCmdUI(target, (BOOL)wParam);
    return 0;
}

void CControlBar::DrawBorders(CDC* pDC, CRect& rect)
{
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // Top and bottom lines span the full width first. Left and right then cover only the height
    // left between them, so no corner pixel is drawn twice.
    if (m_dwStyle & CBRS_BORDER_TOP) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, light);
        rect.top += kBorderLine;
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        // The shadow is on the outer line and the highlight on the inner one; at the bottom the
        // outer line is rect.bottom - 1, so the shadow sits at bottom - 2.
        pDC->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, light);
        rect.bottom -= kBorderLine;
    }
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), shadow);
        pDC->FillSolidRect(rect.left + 1, rect.top, 1, rect.Height(), light);
        rect.left += kBorderLine;
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        pDC->FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), shadow);
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), light);
        rect.right -= kBorderLine;
    }
}

void CControlBar::DrawGripper(CDC* pDC, const CRect& rect)
{
    // The same docked-gripper test as CalcInsideRect, so the stripe is drawn only where its space
    // was reserved.
    if ((m_dwStyle & (CBRS_GRIPPER | CBRS_FLOATING)) != CBRS_GRIPPER)
        return;
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // A 3-pixel stripe 2 pixels in from the leading edge of the rect, which in EraseNonClient
    // already lies inside the border lines. It spans the bar minus the top/bottom (or left/right)
    // borders.
    if (IsHorzBar())
        pDC->Draw3dRect(rect.left + 2, rect.top + m_cyTopBorder, 3, rect.Height() - m_cyTopBorder - m_cyBottomBorder,
                        light, shadow);
    else
        pDC->Draw3dRect(rect.left + m_cxLeftBorder, rect.top + 2, rect.Width() - m_cxLeftBorder - m_cxRightBorder, 3,
                        light, shadow);
}

void CControlBar::DoPaint(CDC*) {}

void CControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    if (!lpncsp)
        return;
    // Starting from a zero rect turns CalcInsideRect into plain insets: positive left and top,
    // negative right and bottom. All four can therefore simply be added.
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, IsHorzBar());
    // Not clamped: the insets must come out right even for a window still smaller than them.
    RECT& r = lpncsp->rgrc[0];
    r.left += inside.left;
    r.top += inside.top;
    r.right += inside.right;
    r.bottom += inside.bottom;
}

void CControlBar::GetNonClientRects(CRect& window, CRect& client) const
{
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    // This must run before the next line, which moves window to the origin and would leave nothing
    // to subtract here.
    client.OffsetRect(-window.left, -window.top);
    window.OffsetRect(-window.left, -window.top);
}

void CControlBar::EraseNonClient()
{
    CWindowDC dc(this);
    CRect window, client;
    GetNonClientRects(window, client);
    // Excluding the client area keeps the fill off the items painted in WM_PAINT.
    dc.ExcludeClipRect(&client);
    dc.FillSolidRect(&window, ::GetSysColor(COLOR_BTNFACE));
    // DrawBorders shrinks window past the border lines, so the gripper is drawn inside them.
    DrawBorders(&dc, window);
    DrawGripper(&dc, window);
}

void CControlBar::OnNcPaint() { EraseNonClient(); }

// Borders and gripper answer as client area, so a click on them goes to the bar itself and not to
// any frame sizing or moving.
LRESULT CControlBar::OnNcHitTest(CPoint) { return HTCLIENT; }

void CControlBar::OnPaint()
{
    // CPaintDC validates the update region even though the base DoPaint draws nothing, which stops
    // WM_PAINT from repeating.
    CPaintDC dc(this);
    DoPaint(&dc);
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CControlBar::OnDestroy()
{
    // The frame and the dock bar drop the bar while its window still exists, before the base
    // destroy handling runs.
    Unregister();
    CWnd::OnDestroy();
}

void CControlBar::PostNcDestroy()
{
    // Only auto-delete bars are freed, and only later when idle, not while the window's messages
    // are still being handled.
    if (m_bAutoDelete)
        AfxDeleteWhenIdle(this);
}
