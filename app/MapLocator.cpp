// The map locator (MapLocator.h).
#include "app/MapLocator.h"

#include "mapwindow/MUIMap.h"
#include "model/layers/MapModel.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cmath>

// Drawing and clicks both go through Frame, which fits the map model's whole extent into the
// client area as an origin and a number of map units per pixel. OnDraw has the model draw its
// overview in that frame, then outlines the map window's visible part in red with LocatorMarker.
// OnLButtonDown turns the clicked pixel back into map coordinates and pans the map window there.
// Nothing is drawn or panned until SetView has given the locator a map window.
IMPLEMENT_DYNCREATE(CMapLocator, CView)

BEGIN_MESSAGE_MAP(CMapLocator, CView)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

namespace {
// The locator GetLocator returns: null until SetLocator is called, and SetLocator does not delete
// the one it replaces.
CMapLocator* g_pLocator = nullptr;
}

CMapLocator* CMapLocator::GetLocator() { return g_pLocator; }
void CMapLocator::SetLocator(CMapLocator* locator) { g_pLocator = locator; }

// Left and bottom are the view's offset from the locator origin in locator pixels, with y flipped
// against h; the size scales the map window's client size by zoom / z. Example: x0 0, z 10, xOff
// 100 gives left 10; zoom 5 and mw 200 give a width of 100, so right is 110 unless w - 1 is
// smaller.
CRect LocatorMarker(int w, int h, double x0, double y0, double z, double xOff, double yOff, double zoom, int mw, int mh)
{
    const int l = (int)((xOff - x0) / z);
    const int b = (int)((yOff - y0) / z);
    const int rw = (int)((zoom / z) * mw);
    const int rh = (int)((zoom / z) * mh);
    CRect marker;
    marker.left = l <= 2 ? 2 : l;
    marker.bottom = h - b <= 2 ? 2 : h - b;
    marker.right = std::min(marker.left + rw, w - 1);
    marker.top = std::min(marker.bottom - rh, h - 1);
    return marker;
}

CMapLocator::CMapLocator() = default;

BOOL CMapLocator::Create(LPCTSTR title, CWnd* parent)
{
    // COLOR_WINDOW + 1 is how a system colour is given as a class background brush.
    const LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, (HBRUSH)(UINT_PTR)(COLOR_WINDOW + 1));
    CRect client(0, 0, 0, 0);
    // With no parent window the client rectangle stays empty, so the locator's corner goes to 0,
    // 0.
    if (parent && parent->GetSafeHwnd())
        parent->GetClientRect(&client);
    // Style 0 leaves the window hidden, and the zero size is replaced by PreCreateWindow's 300 x
    // 200.
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE, cls, title, 0, client.Width() / 2, client.Height() / 2, 0, 0,
                    parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

BOOL CMapLocator::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.cx = 300;
    cs.cy = 200;
    return CWnd::PreCreateWindow(cs);
}

void CMapLocator::SetView(CMUIMap* map) { m_pMapWnd = map; }

void CMapLocator::InvalidateLocator()
{
    if (m_pMapWnd && GetSafeHwnd())
        Invalidate(TRUE);
}

bool CMapLocator::Frame(LocatorFrame& frame) const
{
    // m_pMapWnd is used without a check, so both callers test it first.
    CDoubleRect extent = m_pMapWnd->GetMapModel()->GetExtent();
    extent.Normalize();
    GetClientRect(&frame.client);
    frame.client.NormalizeRect();
    frame.w = frame.client.Width();
    frame.h = frame.client.Height();
    if (extent.IsEmpty() || frame.w <= 0 || frame.h <= 0)
        return false;
    // The extent is centred in the client area.
    frame.z = std::max(extent.Width() / frame.w, extent.Height() / frame.h);
    frame.x0 = extent.left + (extent.Width() - frame.w * frame.z) / 2;
    frame.y0 = extent.bottom + (extent.Height() - frame.h * frame.z) / 2;
    return true;
}

void CMapLocator::OnDraw(CDC* pDC)
{
    LocatorFrame frame;
    if (!m_pMapWnd || !Frame(frame))
        return;
    const CRect client = frame.client;
    const int w = frame.w, h = frame.h;
    double x0 = frame.x0, y0 = frame.y0, z = frame.z;
    // The origin and scale go in by pointer, and the marker is placed with their values as they
    // are after this call.
    m_pMapWnd->GetMapModel()->DrawLocator(pDC, &client, &x0, &y0, &z);

    // With the null brush both rectangles draw only outlines over the model's picture.
    CBrush* oldBrush = (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(&client);
    CRect mapClient(0, 0, 0, 0);
    // Without a map window handle mapClient stays empty and the marker has no size.
    if (m_pMapWnd->GetSafeHwnd())
        m_pMapWnd->GetClientRect(&mapClient);
    const CRect marker = LocatorMarker(w, h, x0, y0, z, m_pMapWnd->GetXOffset(), m_pMapWnd->GetYOffset(),
                                       m_pMapWnd->GetZoom(), mapClient.Width(), mapClient.Height());
    CPen red(PS_SOLID, 2, RGB(255, 0, 0));
    CPen* oldPen = pDC->SelectObject(&red);
    pDC->Rectangle(&marker);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);
}

// The place under the click is read from the locator's own picture, so that
// what the user points at, above or below the middle, comes to the centre.
void CMapLocator::OnLButtonDown(UINT nFlags, CPoint point)
{
    LocatorFrame frame;
    if (m_pMapWnd && m_pMapWnd->GetSafeHwnd() && Frame(frame)) {
        // The inverse of Frame, with y flipped because pixels count down: with h 200, z 10 and a
        // click at y 50, my is y0 + 1500.
        const double mx = frame.x0 + point.x * frame.z;
        const double my = frame.y0 + (frame.h - point.y) * frame.z;
        const double zoom = m_pMapWnd->GetZoom();
        // The clicked place in the map window's pixels, y flipped against its view height; PanBy
        // gets this point together with the client centre.
        const int tx = (int)std::lround((mx - m_pMapWnd->GetXOffset()) / zoom);
        const int ty = (int)std::lround(m_pMapWnd->GetViewHeight() - (my - m_pMapWnd->GetYOffset()) / zoom);
        CRect mapClient;
        m_pMapWnd->GetClientRect(&mapClient);
        m_pMapWnd->PanBy(tx, ty, (mapClient.left + mapClient.right) / 2, (mapClient.top + mapClient.bottom) / 2, TRUE,
                         TRUE);
        m_pMapWnd->InvalidateMap(nullptr, FALSE);
    }
    CView::OnLButtonDown(nFlags, point);
}

// The default handling of the message, in place of CView's own.
int CMapLocator::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
