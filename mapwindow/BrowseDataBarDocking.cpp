// Moving the Browse Data bar (BrowseDataBar.h): a drag from its client area
// docks it by a side of the frame's client area or floats it, and a double
// click toggles between docked and floating.
//
// While dragging, the outline of where the bar would go is inverted on the
// frame; it is drawn again to erase it before every move and at the end.
#include "mapwindow/BrowseDataBar.h"

#include "platform/frames/CDockBar.h"
#include "platform/frames/CFrameWnd.h"

#include <cstdlib>

namespace {
// How near a side of the frame's client area a drop docks there.
constexpr int kDockZone = 32;
constexpr int kOutline = 3;
} // namespace

void CBrowseDataBar::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_pDockSite) {
        CControlBar::OnLButtonDown(flags, point);
        return;
    }
    ClientToScreen(&point);
    m_bDragging = true;
    m_bDragMoved = false;
    m_DragStart = m_DragLast = point;
    GetWindowRect(&m_DragWindow);
    m_DragOutline.SetRectEmpty();
    SetCapture();
}

UINT CBrowseDataBar::DockBarAt(CPoint screen)
{
    CRect client;
    m_pDockSite->GetClientRect(&client);
    m_pDockSite->ClientToScreen(&client);
    if (!client.PtInRect(screen))
        return 0;
    const struct {
        DWORD side;
        UINT id;
        int distance;
    } sides[] = {
        {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP, (int)(screen.y - client.top)},
        {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM, (int)(client.bottom - 1 - screen.y)},
        {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT, (int)(screen.x - client.left)},
        {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT, (int)(client.right - 1 - screen.x)},
    };
    UINT best = 0;
    int nearest = kDockZone;
    for (const auto& side : sides)
        if ((m_dwDockStyle & side.side) && side.distance < nearest &&
            m_pDockSite->GetControlBar(side.id)) {
            nearest = side.distance;
            best = side.id;
        }
    return best;
}

CRect CBrowseDataBar::DragOutline(CPoint screen)
{
    const UINT dock = DockBarAt(screen);
    CRect outline;
    if (dock) {
        // Along the side the bar would take, as thick as it is docked there.
        CRect client;
        m_pDockSite->GetClientRect(&client);
        m_pDockSite->ClientToScreen(&client);
        outline = client;
        switch (dock) {
        case AFX_IDW_DOCKBAR_TOP: outline.bottom = outline.top + m_HorzSize.cy; break;
        case AFX_IDW_DOCKBAR_BOTTOM: outline.top = outline.bottom - m_HorzSize.cy; break;
        case AFX_IDW_DOCKBAR_LEFT: outline.right = outline.left + m_VertSize.cx; break;
        default: outline.left = outline.right - m_VertSize.cx; break;
        }
        return outline;
    }
    // Floating: the floating size, held where it was grabbed.
    outline = CRect(m_DragWindow.TopLeft(), m_FloatSize);
    outline.OffsetRect(screen.x - m_DragStart.x, screen.y - m_DragStart.y);
    return outline;
}

void CBrowseDataBar::DragTo(CPoint screen)
{
    m_DragLast = screen;
    if (!m_bDragMoved) {
        if (std::abs(screen.x - m_DragStart.x) <= ::GetSystemMetrics(SM_CXDRAG) &&
            std::abs(screen.y - m_DragStart.y) <= ::GetSystemMetrics(SM_CYDRAG))
            return;
        m_bDragMoved = true;
    }
    const CRect outline = DragOutline(screen);
    if (outline == m_DragOutline)
        return;
    InvertOnSite(m_DragOutline, kOutline);
    InvertOnSite(outline, kOutline);
    m_DragOutline = outline;
}

void CBrowseDataBar::EndDrag(CPoint screen, bool apply)
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    InvertOnSite(m_DragOutline, kOutline);
    m_DragOutline.SetRectEmpty();
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (!apply || !m_bDragMoved || !m_pDockSite)
        return;
    const UINT dock = DockBarAt(screen);
    if (dock) {
        if (IsDocked())
            m_nDockBarId = (UINT)m_pDockBar->GetDlgCtrlID();
        m_bJustDocked = true;
        const CRect outline = DragOutline(screen);
        m_pDockSite->DockControlBar(this, dock, &outline);
        m_pDockSite->RecalcLayout();
    } else {
        if (IsDocked())
            m_nDockBarId = (UINT)m_pDockBar->GetDlgCtrlID();
        m_pDockSite->FloatControlBar(this, DragOutline(screen).TopLeft());
    }
}

void CBrowseDataBar::OnLButtonDblClk(UINT, CPoint)
{
    ToggleDocking();
}

void CBrowseDataBar::ToggleDocking()
{
    if (!m_pDockSite)
        return;
    if (IsDocked()) {
        m_nDockBarId = (UINT)m_pDockBar->GetDlgCtrlID();
        CRect window;
        GetWindowRect(&window);
        m_pDockSite->FloatControlBar(this, window.TopLeft());
    } else {
        m_bJustDocked = true;
        m_pDockSite->DockControlBar(this, m_nDockBarId ? m_nDockBarId : (UINT)AFX_IDW_DOCKBAR_BOTTOM);
        m_pDockSite->RecalcLayout();
    }
}
