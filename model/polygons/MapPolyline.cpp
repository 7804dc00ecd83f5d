// Polylines: drawing the open chain through the device-point cache, the hit
// test on the line, vertex insertion and the length.
#include "model/polygons/MapPolyline.h"

#include "core/Measure.h"
#include "core/Settings.h"
#include "model/layers/MapModel.h"
#include "model/geometry/ObjectDrawScope.h"
#include "platform/gdi/CDC.h"

#include <memory>

CMapPolyline::CMapPolyline()
{
    m_nType = MAP_OBJECT_POLYLINE;
}

BOOL CMapPolyline::GetPointAtDistance(double d, double* x, double* y)
{
    return PointAtDistance(d, x, y);
}

int CMapPolyline::InsertVertex(int x, int y, double* originX, double* originY, double* zoom)
{
    return InsertVertexNearEdge(x, y, *originX, *originY, *zoom, 2);
}

void CMapPolyline::Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    DrawCachedPoints(pDC, client, originX, originY, zoom);
}

void CMapPolyline::DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    // On an editable layer the selection shows only the vertex handles, and the line itself is not
    // drawn again.
    if (IsLayerEditable()) {
        DrawHandles(pDC, client, originX, originY, zoom);
        return;
    }
    CSelectedLineScope line(pDC, *this);
    // The cache is rebuilt for this view before drawing. Each chunk is drawn on its own, so no
    // edge joins the last point of one chunk to the first point of the next.
    BuildDevicePoints(pDC, client, originX, originY, zoom);
    for (int c = 0; c < m_Cache.GetChunkCount(); ++c)
        line.DrawEdges(m_Cache.GetChunk(c)->GetData(), m_Cache.GetChunk(c)->GetCount());
}

CSelectedLineScope::CSelectedLineScope(CDC* pDC, const CMapObject& object) : m_pDC(pDC)
{
    object.CreateMapPen(m_Pen);
    // If the pen could not be created, nothing is selected and m_pOldPen stays null, so the line
    // is drawn with whatever pen the DC already holds.
    if (m_Pen.GetSafeHandle())
        m_pOldPen = m_pDC->SelectObject(&m_Pen);
    m_nOldRop = m_pDC->SetROP2(R2_NOTXORPEN);
}

CSelectedLineScope::~CSelectedLineScope()
{
    // When a pen was created but no previous pen came back, the stock NULL_PEN is selected so that
    // m_Pen is out of the DC before DeleteObject runs.
    if (m_pOldPen)
        m_pDC->SelectObject(m_pOldPen);
    else if (m_Pen.GetSafeHandle())
        m_pDC->SelectStockObject(NULL_PEN);
    m_pDC->SetROP2(m_nOldRop);
    m_Pen.DeleteObject();
}

void CSelectedLineScope::DrawEdges(const POINT* points, int count) const
{
    // A chunk of fewer than two points draws nothing.
    for (int i = 1; i < count; ++i) {
        m_pDC->MoveTo(points[i - 1]);
        m_pDC->LineTo(points[i]);
    }
}

BOOL CMapPolyline::HitTest(int x, int y, double* originX, double* originY, double* zoom)
{
    const POINT p{x, y};
    // The snap distance is squared, so a snap of 5 pixels becomes 25 and no square root is needed.
    const double snap = (double)g_SnapPoints * g_SnapPoints;
    bool cached = false;
    for (int c = 0; c < m_Cache.GetChunkCount(); ++c) {
        const CDevicePointArray* chunk = m_Cache.GetChunk(c);
        // Empty chunks do not count as cached.
        if (chunk->GetCount() == 0)
            continue;
        cached = true;
        if (DevicePointNearPolyline(chunk->GetCount(), chunk->GetData(), p, snap))
            return TRUE;
    }
    // Once any chunk held points, the cache alone decides the hit. The map-space test below runs
    // only for an object that has no cached points.
    if (cached)
        return FALSE;
    const CFloatPoint mapPoint = DeviceToMap(x, y, *originX, *originY, *zoom);
    const double e = MapTolerance(*zoom);
    // Detaching only when this call attached keeps a geometry that was already present in memory.
    const int attached = AttachGeometry();
    const BOOL near = PointNearPolyline(m_nCount, m_pPoints, mapPoint, e * e);
    if (attached)
        DetachGeometry();
    return near;
}

CMapObject* CMapPolyline::Clone(CMapLayer* target)
{
    return CloneInto(new CMapPolyline, target);
}

double CMapPolyline::GetPlanarLength() const
{
    // A chain with fewer than two vertices has no edges, so its length is 0.
    return m_nCount < 2 ? 0.0 : ChainLength(false);
}

double CMapPolyline::GetSphericalLength() const
{
    return m_nCount <= 1 ? 0.0 : ChainLength(true);
}

double CMapPolyline::GetLength(OGRSpatialReference* srs)
{
    // The lambda chooses the spherical or the planar sum, depending on whether srs measures on the
    // sphere, and MeasureVertices runs it.
    return MeasureVertices([&] { return MeasuresOnSphere(srs) ? GetSphericalLength() : GetPlanarLength(); });
}

void CMapPolyline::DrawTracking(CDC* pDC, const RECT*, double*, double*, double*)
{
    // The view arguments are ignored, so the cache must already hold device points for the current
    // view.
    CTrackingPenScope band(pDC);
    m_Cache.DrawAll(pDC, FALSE);
}
