// Polygons: filling and outlining through the device-point cache, the
// containment and hit tests, vertex insertion, measures, and the shapes built
// for measuring rectangles and ellipses. Device arithmetic runs in 64 bits:
// products of device coordinates overflow 32 bits at far zooms.
#include "model/polygons/MapPolygon.h"

#include "core/Measure.h"
#include "model/polygons/ClipPolygon.h"
#include "model/layers/MapModel.h"
#include "model/polygons/MapMultiPart.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/VertexRun.h"
#include "model/geometry/ObjectDrawScope.h"
#include "platform/gdi/CDC.h"

#include <cmath>
#include <cstdint>
#include <memory>

CMapPolygon::CMapPolygon()
{
    m_nType = MAP_OBJECT_POLYGON;
}

BOOL CMapPolygon::GetPointAtDistance(double d, double* x, double* y)
{
    return PointAtDistance(d, x, y);
}

int CMapPolygon::InsertVertex(int x, int y, double* originX, double* originY, double* zoom)
{
    // The device origin and zoom are passed by value, together with the final argument 1.
    return InsertVertexNearEdge(x, y, *originX, *originY, *zoom, 1);
}

void CMapPolygon::Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    DrawCachedPoints(pDC, client, originX, originY, zoom);
}

BOOL CMapPolygon::ContainsXY(double* x, double* y)
{
    // The boundary test comes first, so points outside it are rejected before any geometry is
    // loaded.
    if (!CMapObject::ContainsXY(x, y))
        return FALSE;
    const int attached = AttachGeometry();
    const bool inside = RingHasPointInside(m_pPoints, m_nCount, *x, *y);
    if (attached)
        DetachGeometry();
    return inside;
}

void CMapPolygon::DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    // On an editable layer only the handles are drawn, not the selection style.
    if (IsLayerEditable()) {
        DrawHandles(pDC, client, originX, originY, zoom);
        return;
    }
    CMapStyle* mapStyle = GetMapStyle();
    CStyleDrawScope selection(pDC, mapStyle, true);
    // The device points are rebuilt for the current view before the cached rings are drawn, so the
    // selection matches what is on screen now.
    BuildDevicePoints(pDC, client, originX, originY, zoom);
    m_Cache.DrawAll(pDC, TRUE);
}

BOOL CMapPolygon::HitTest(int x, int y, double*, double*, double*)
{
    // The cached pieces of a clipped polygon are separate rings: inside any one is a hit.
    for (int c = 0; c < m_Cache.GetChunkCount(); ++c) {
        const CDevicePointArray* ring = m_Cache.GetChunk(c);
        if (ring->GetCount() > 0 && DeviceWindingNumber(ring->GetCount(), ring->GetData(), x, y) != 0)
            return TRUE;
    }
    return FALSE;
}

CMapObject* CMapPolygon::Clone(CMapLayer* target)
{
    return CloneInto(new CMapPolygon, target);
}

CFloatPoint CMapPolygon::GetLabelPoint()
{
    const int attached = AttachGeometry();
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < m_nCount; ++i) {
        sx += m_pPoints[i].x;
        sy += m_pPoints[i].y;
    }
    // The label point is the mean of the vertices. An empty polygon gets a default-constructed
    // point.
    const CFloatPoint mean = m_nCount > 0 ? CFloatPoint(sx / m_nCount, sy / m_nCount) : CFloatPoint();
    if (attached)
        DetachGeometry();
    return mean;
}

double CMapPolygon::GetPlanarPerimeter() const
{
    // The planar perimeter needs at least two points; the spherical one below needs at least
    // three.
    return m_nCount < 2 ? 0.0 : ChainLength(false);
}

double CMapPolygon::GetSphericalPerimeter() const
{
    return m_nCount <= 2 ? 0.0 : ChainLength(true);
}

double CMapPolygon::GetPlanarArea() const
{
    return m_nCount < 3 ? 0.0 : PlanarRingArea(m_pPoints, m_nCount);
}

double CMapPolygon::GetSphericalArea() const
{
    return m_nCount < 3 ? 0.0 : SphericalRingArea(m_pPoints, m_nCount);
}

double CMapPolygon::GetLength(OGRSpatialReference* srs)
{
    // MeasuresOnSphere chooses the spherical or the planar measure for the given reference.
    return MeasureVertices([&] { return MeasuresOnSphere(srs) ? GetSphericalPerimeter() : GetPlanarPerimeter(); });
}

double CMapPolygon::GetArea(OGRSpatialReference* srs)
{
    return MeasureVertices([&] { return MeasuresOnSphere(srs) ? GetSphericalArea() : GetPlanarArea(); });
}

void CMapPolygon::DrawTracking(CDC* pDC, const RECT*, double*, double*, double*)
{
    CTrackingPenScope band(pDC);
    // The tracking band draws the cache as it was last built; it is not rebuilt here.
    m_Cache.DrawAll(pDC, TRUE);
}

BOOL CMapPolygon::ContainsFloatPoint(const CFloatPoint* pt)
{
    double x = pt->x, y = pt->y;
    return ContainsXY(&x, &y);
}

BOOL CMapPolygon::ContainsAllPoints(CMapPointList* other)
{
    // Attaching once here means each ContainsFloatPoint call below finds the geometry already
    // loaded. The loop stops at the first point outside, and an empty list gives TRUE.
    const int attached = AttachGeometry();
    BOOL all = TRUE;
    for (int i = 0; i < other->GetPointCount() && all; ++i) {
        const CFloatPoint p = other->GetPoint(i);
        all = ContainsFloatPoint(&p);
    }
    if (attached)
        DetachGeometry();
    return all;
}

void CMapPolygon::DrawCachedOutline(CDC* pDC)
{
    m_Cache.DrawOutlineAll(pDC);
}

CMapPolyPolygon* CMapPolygon::ClipToRectangle(const CDoubleRect* rect)
{
    CClipPolygon ring;
    ring.SetFromObjectNear(this, *rect);
    // The clipped pieces are freed when this method returns. Each piece is copied into a new
    // CMapPolygon, so an empty clip hands back a polypolygon with no parts, and the caller owns
    // the result.
    std::unique_ptr<CMapMultiPart> pieces(ring.ClipToRect(*rect, MAP_OBJECT_POLYGON));
    auto* result = new CMapPolyPolygon;
    if (pieces) {
        for (POSITION pos = pieces->GetHeadPartPosition(); pos;) {
            auto* polygon = new CMapPolygon;
            polygon->CopyFromClipPolygon(static_cast<CClipPolygon*>(pieces->GetNextPart(pos)));
            result->AddPart(polygon);
        }
    }
    return result;
}

BOOL CMapPolygon::ContainsRectangle(const CDoubleRect* rect)
{
    const CFloatPoint corners[4] = {rect->GetBottomLeft(), rect->GetBottomRight(), rect->GetTopRight(),
                                    rect->GetTopLeft()};
    for (const CFloatPoint& corner : corners) {
        // Having all four corners inside is needed, but it is not enough: a concave polygon can
        // reach into the rectangle between its corners. The boundary crossings are tested below
        // for that case.
        if (!ContainsFloatPoint(&corner))
            return FALSE;
    }
    CClipPolygon ring;
    ring.SetFromObject(this, FALSE);
    // Repeating the first vertex closes the ring, so the edge from the last vertex back to the
    // first is tested for crossings as well.
    if (ring.GetPointCount() > 0)
        ring.AddVertex(ring.GetHeadVertex());
    std::unique_ptr<CClipPolygon> crossings(ring.IntersectWithRect(*rect, FALSE));
    // The rectangle is contained only when no part of the polygon's boundary crosses it.
    return !crossings || crossings->GetPointCount() == 0;
}

void CMapPolygon::MakeRectangle(const CDoubleRect* rect)
{
    // The rectangle gets four vertices, starting at the bottom-left and going through the
    // bottom-right and top-right to the top-left, with no repeated closing point.
    RemoveAllPoints();
    AddPoint(rect->GetBottomLeft());
    AddPoint(rect->GetBottomRight());
    AddPoint(rect->GetTopRight());
    AddPoint(rect->GetTopLeft());
    SetGeometryLoaded();
}

void CMapPolygon::MakeEllipse(const CDoubleRect* rect)
{
    constexpr double kPi = 3.141592653589793;
    RemoveAllPoints();
    const CFloatPoint centre = rect->GetCentre();
    const double w = rect->Width(), h = rect->Height();
    for (int k = 1; k <= 64; ++k) {
        // The angles step by π/32, so the 64 points cover one full turn, starting at 2π/32.
        const double a = (k + 1) * kPi / 32;
        const double s = std::sin(a), c = std::cos(a);
        // This is the polar radius of an ellipse with half-axes w/2 and h/2. For example, at an
        // angle where s is 0 and c is 1, r comes to w/2.
        const double r = 1.0 / (2.0 * std::sqrt(s * s / (h * h) + c * c / (w * w)));
        AddDoublePoint(centre.x + r * c, centre.y + r * s);
    }
    SetGeometryLoaded();
}
