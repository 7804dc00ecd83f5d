// The drawn dock bar (DrawnDockBar.h).
#include "app/DrawnDockBar.h"

#include "platform/gdi/CDC.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/WindowDC.h"

IMPLEMENT_DYNAMIC(CDrawnDockBar, CDockBar)

BEGIN_MESSAGE_MAP(CDrawnDockBar, CDockBar)
    ON_WM_ERASEBKGND()
    ON_WM_NCPAINT()
END_MESSAGE_MAP()

CDrawnDockBar::CDrawnDockBar() : CDockBar(FALSE) {}

BOOL CDrawnDockBar::OnEraseBkgnd(CDC* pDC)
{
    // Falls back to the base when there is no DC or parent, the parent's menu gives no info, or
    // that menu has no background brush.
    CWnd* parent = GetParent();
    MENUINFO info;
    info.fMask = MIM_BACKGROUND;
    if (!pDC || !parent || !::GetMenuInfo(::GetMenu(parent->GetSafeHwnd()), &info) || !info.hbrBack)
        return CDockBar::OnEraseBkgnd(pDC);
    CRect own;
    CRect parentRect;
    GetWindowRect(&own);
    parent->GetWindowRect(&parentRect);
    // Example: bar left 110 and parent left 100 give a brush origin of -10, so the pattern starts
    // at the parent's left edge, as the menu bar's does.
    const CPoint old = pDC->SetBrushOrg(parentRect.left - own.left, 0);
    CRect clip;
    pDC->GetClipBox(&clip);
    ::FillRect(pDC->GetSafeHdc(), &clip, info.hbrBack);
    pDC->SetBrushOrg(old);
    return TRUE;
}

void CDrawnDockBar::OnNcPaint()
{
    CWindowDC dc(this);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    CRect window;
    GetWindowRect(&window);
    // The client area, in window coordinates, is cut out, so the erase through WM_ERASEBKGND with
    // this DC and the gripper paint only the border.
    client.OffsetRect(-window.left, -window.top);
    dc.ExcludeClipRect(&client);
    window.OffsetRect(-window.left, -window.top);
    dc.IntersectClipRect(&window);
    SendMessage(WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
    DrawGripper(&dc, window);
}
