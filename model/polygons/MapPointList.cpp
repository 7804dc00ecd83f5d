// Point-list objects: vertex editing, joining, measuring against the vertex
// chain, moving and converting. Every change of the vertices that the
// boundary depends on keeps the boundary their bounding box.
#include "model/polygons/MapPointList.h"

#include "core/GeometryTransform.h"
#include "core/Measure.h"
#include "core/Settings.h"
#include "model/polygons/ClipPolygon.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "model/polygons/VertexRun.h"
#include "model/geometry/ObjectDrawScope.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Exact float equality of both coordinates, with no tolerance, so vertices that differ only in the
// last bit count as distinct. RemoveDuplicatePoints and JoinAtEnds rely on it.
bool SamePoint(const CFloatPoint& a, const CFloatPoint& b)
{
    return a.x == b.x && a.y == b.y;
}
}

CMapPointList::CMapPointList() = default;

CMapPointList::~CMapPointList()
{
    UnloadGeometry();
}

// ---------------------------------------------------------------- the array
void CMapPointList::Reserve(int capacity)
{
    // Only an owned array that is present grows in place. resize keeps its vertices and never
    // shrinks, so a capacity below the current size leaves the array as it is. m_pPoints is
    // re-pointed because resizing may move the buffer.
    if (m_pPoints && m_Borrow == BorrowSource::None) {
        // The vector grows geometrically underneath, so that recording a
        // track point by point costs no copy of the whole array per 20 points.
        if ((size_t)capacity > m_Owned.size())
            m_Owned.resize((size_t)capacity);
        m_pPoints = m_Owned.data();
        return;
    }
    // A borrowed array is copied: the owned one never points into a row.
    const int count = m_pPoints ? m_nCount : 0;
    // The new array holds at least the present count, so a small capacity never drops vertices:
    // capacity 10 with 25 borrowed vertices gives 25 slots.
    std::vector<CFloatPoint> grown((size_t)std::max(capacity, count));
    if (count > 0)
        std::copy(m_pPoints, m_pPoints + count, grown.begin());
    // The borrow ends only after its vertices are copied out. The swap leaves the previous owned
    // vector in `grown`, which is freed on return.
    EndBorrow();
    m_Owned.swap(grown);
    m_pPoints = m_Owned.data();
    // With no array present the count becomes 0, whatever m_nCount held before.
    m_nCount = count;
}

void CMapPointList::GrowIfFull()
{
    // A stored object whose vertices were never fetched fetches them first:
    // an edit on an empty array would save over the stored geometry.
    if (!m_pPoints && m_nMapeID >= 0 && m_pLayer)
        LoadGeometry();
    // An array that is absent or borrowed is copied into an owned one with kGrowBy spare slots. An
    // owned one grows by kGrowBy only once the count has reached GetCapacity().
    const bool owned = m_pPoints && m_Borrow == BorrowSource::None;
    if (!owned)
        Reserve(m_nCount + kGrowBy);
    else if (m_nCount >= GetCapacity())
        Reserve(GetCapacity() + kGrowBy);
}

void CMapPointList::AppendPoint(CFloatPoint pt)
{
    GrowIfFull();
    // Appending marks the array as the object's loaded geometry, as PrependPoint and AppendPoints
    // also do.
    m_dwFlags |= kGeometryLoaded;
    OwnedPoints()[m_nCount++] = pt;
    m_dwFlags |= kIndexStale;
    // The first vertex sets a zero-size box at itself instead of extending the old boundary: a
    // first point (3,4) gives the box (3,4,3,4).
    if (m_nCount == 1)
        SetBoundary(CDoubleRect(pt.x, pt.y, pt.x, pt.y));
    else
        ExtendBoundaryByPoint(pt);
    m_dwFlags |= kGeometryModified;
}

// Shifts the vertices [index, count) up one slot and writes the new one at index. index must lie
// in 0..m_nCount. Unlike AppendPoint it sets no flag and leaves the boundary as it was.
void CMapPointList::InsertPointAt(int index, const double xy[2])
{
    GrowIfFull();
    CFloatPoint* points = OwnedPoints();
    std::memmove(points + index + 1, points + index, sizeof(CFloatPoint) * (size_t)(m_nCount - index));
    points[index] = CFloatPoint(xy[0], xy[1]);
    ++m_nCount;
}

void CMapPointList::PrependPoint(CFloatPoint pt)
{
    GrowIfFull();
    m_dwFlags |= kGeometryLoaded;
    CFloatPoint* points = OwnedPoints();
    // memmove because source and destination overlap. JoinAtEnds prepends one vertex per call, so
    // each call shifts the whole array.
    std::memmove(points + 1, points, sizeof(CFloatPoint) * (size_t)m_nCount);
    points[0] = pt;
    ++m_nCount;
    if (m_nCount == 1)
        SetBoundary(CDoubleRect(pt.x, pt.y, pt.x, pt.y));
    else
        ExtendBoundaryByPoint(pt);
}

BOOL CMapPointList::DeletePoint(int index)
{
    // Loading first makes the index check run against the stored count, not against an array never
    // fetched.
    LoadGeometry();
    if (index < 0 || index >= m_nCount)
        return FALSE;
    CFloatPoint* points = OwnedPoints();
    // Moves the count-index-1 vertices after index down one slot. For the last index nothing
    // moves.
    std::memmove(points + index, points + index + 1, sizeof(CFloatPoint) * (size_t)(m_nCount - index - 1));
    --m_nCount;
    m_dwFlags |= kIndexStale;
    RecomputeBoundary();
    m_dwFlags |= kGeometryModified;
    return TRUE;
}

void CMapPointList::RemoveFirstPoint()
{
    LoadGeometry();
    if (m_nCount == 0)
        return;
    CFloatPoint* points = OwnedPoints();
    std::memmove(points, points + 1, sizeof(CFloatPoint) * (size_t)(m_nCount - 1));
    --m_nCount;
    m_dwFlags |= kIndexStale;
    RecomputeBoundary();
}

void CMapPointList::RemoveLastPoint()
{
    LoadGeometry();
    if (m_nCount == 0)
        return;
    // Dropping the last vertex only lowers the count; no vertex moves.
    --m_nCount;
    m_dwFlags |= kIndexStale;
    RecomputeBoundary();
}

CFloatPoint CMapPointList::GetFirstPoint()
{
    LoadGeometry();
    // An empty list yields a default CFloatPoint rather than failing, so DrawAsClosedLine on an
    // empty list appends that value.
    return m_nCount > 0 ? m_pPoints[0] : CFloatPoint();
}

CFloatPoint CMapPointList::GetLastPoint()
{
    LoadGeometry();
    return m_nCount > 0 ? m_pPoints[m_nCount - 1] : CFloatPoint();
}

void CMapPointList::SetPoint(int index, const double xy[2])
{
    LoadGeometry();
    // No bounds check: index must lie in [0, m_nCount).
    OwnedPoints()[index] = CFloatPoint(xy[0], xy[1]);
    m_dwFlags |= kIndexStale;
    RecomputeBoundary();
}

int CMapPointList::FindPoint(float x, float y)
{
    // AttachGeometry returns nonzero only when it attached something, and only then is the
    // geometry detached. Geometry that was already present stays present after the search. The
    // first exact match wins, and -1 means none.
    const int attached = AttachGeometry();
    int found = -1;
    for (int i = 0; i < m_nCount && found < 0; ++i) {
        if (m_pPoints[i].x == x && m_pPoints[i].y == y)
            found = i;
    }
    if (attached)
        DetachGeometry();
    return found;
}

int CMapPointList::RemoveDuplicatePoints()
{
    LoadGeometry();
    CFloatPoint* points = OwnedPoints();
    for (int i = 0; i < m_nCount - 1; ++i) {
        // A vertex equal to the next one is removed by shifting the rest down. The method returns
        // 0 whatever it removed.
        if (SamePoint(points[i], points[i + 1])) {
            std::memmove(points + i, points + i + 1, sizeof(CFloatPoint) * (size_t)(m_nCount - i - 1));
            --m_nCount;
        }
    }
    return 0;
}

void CMapPointList::AppendPoints(CMapPointList* other)
{
    // The other list is loaded first, and an empty one adds nothing.
    other->LoadGeometry();
    if (other->m_nCount < 1)
        return;
    LoadGeometry();
    const bool wasEmpty = m_nCount == 0;
    // The array is sized to exactly the joint count, with no spare slots.
    if (m_nCount + other->m_nCount > GetCapacity())
        Reserve(m_nCount + other->m_nCount);
    std::copy(other->m_pPoints, other->m_pPoints + other->m_nCount, OwnedPoints() + m_nCount);
    m_nCount += other->m_nCount;
    m_dwFlags |= kGeometryLoaded;
    // An empty list takes the other's boundary as it stands; otherwise the two boxes are united
    // without rescanning any vertex.
    if (wasEmpty)
        m_rcBoundary = other->m_rcBoundary;
    else
        m_rcBoundary.Union(other->m_rcBoundary);
}

void CMapPointList::CopyPointsAndStyle(CMapPointList* source)
{
    // Appends rather than replaces, so vertices already here come before the copied ones.
    AppendPoints(source);
    SetStyle(*source->GetStyle());
}

void CMapPointList::CopyFromClipPolygon(CClipPolygon* source)
{
    RemoveAllPoints();
    // The array is sized once for all the clip vertices plus kGrowBy before the loop adds them.
    Reserve(GetCapacity() + source->GetPointCount() + kGrowBy);
    for (POSITION pos = source->GetHeadPosition(); pos;) {
        const CClipVertex v = source->GetNext(pos);
        AddPoint(CFloatPoint(v.x, v.y));
    }
    SetStyle(*source->GetStyle());
    // The clip polygon's boundary replaces the one built from the added points.
    m_rcBoundary = source->GetBoundary();
}

void CMapPointList::DrawAsClosedLine(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    // A temporary polyline, made on each call, carries the vertices with the first one appended
    // again, so the outline closes even though a polyline draws open.
    CMapPolyline line;
    line.CopyPointsAndStyle(this);
    line.AddPoint(GetFirstPoint());
    line.Draw(pDC, client, originX, originY, zoom);
}

BOOL CMapPointList::JoinAtEnds(CMapPointList* other)
{
    LoadGeometry();
    other->LoadGeometry();
    if (m_nCount < 1 || other->m_nCount < 1)
        return FALSE;
    const CFloatPoint first = m_pPoints[0], last = m_pPoints[m_nCount - 1];
    const CFloatPoint* theirs = other->m_pPoints;
    const int n = other->m_nCount;
    // The shared end vertex is removed here first so it appears once. Matching first to first,
    // their vertices are prepended one by one and end up reversed ahead of ours; matching last to
    // first, they are appended in order. For example, A B C joined with C D gives A B C D.
    if (SamePoint(first, theirs[0])) {
        RemoveFirstPoint();
        for (int i = 0; i < n; ++i)
            PrependPoint(theirs[i]);
    } else if (SamePoint(last, theirs[0])) {
        RemoveLastPoint();
        AppendPoints(other);
    } else if (SamePoint(first, theirs[n - 1])) {
        // Prepending from their last vertex back keeps their order. In the last-to-last case the
        // vertices are added in reverse.
        RemoveFirstPoint();
        for (int i = n - 1; i >= 0; --i)
            PrependPoint(theirs[i]);
    } else if (SamePoint(last, theirs[n - 1])) {
        RemoveLastPoint();
        for (int i = n - 1; i >= 0; --i)
            AddPoint(theirs[i]);
    } else {
        return FALSE;
    }
    return TRUE;
}

void CMapPointList::RecomputeBoundary()
{
    // Every vertex is rescanned. When the box equals the stored one, neither the boundary nor the
    // layer is updated.
    const CDoubleRect box = BoxOfRun(m_pPoints, m_nCount);
    if (box == m_rcBoundary)
        return;
    SetBoundary(box);
    // The qualified call reaches the base's layer update directly; this class's UpdateLayerBounds
    // only runs RecomputeBoundary again.
    CMapObject::UpdateLayerBounds();
}

BOOL CMapPointList::IsSameGeometry(CMapPointList* other)
{
    // Raw bytes: 0.0 and -0.0 differ, as they do in the stored BLOB.
    return m_nCount == other->m_nCount
        && (m_nCount == 0 || std::memcmp(m_pPoints, other->m_pPoints, sizeof(CFloatPoint) * (size_t)m_nCount) == 0);
}

// ---------------------------------------------------------------- virtual operations
BOOL CMapPointList::IsNearPoint(CFloatPoint* pt, double* tolerance)
{
    const int attached = AttachGeometry();
    BOOL near = FALSE;
    // Every edge is tested, and a closed ring adds the edge from last back to first. A closed ring
    // of one vertex tests the degenerate segment from that vertex to itself, which is the distance
    // to the point.
    for (int i = 1; i < m_nCount && !near; ++i)
        near = PointSegmentDistance(*pt, m_pPoints[i - 1], m_pPoints[i]) <= *tolerance;
    if (!near && IsClosedRing() && m_nCount >= 1)
        near = PointSegmentDistance(*pt, m_pPoints[m_nCount - 1], m_pPoints[0]) <= *tolerance;
    if (attached)
        DetachGeometry();
    return near;
}

void CMapPointList::GetOutlinePoints(CArray<CFloatPoint, CFloatPoint&>& points)
{
    const int attached = AttachGeometry();
    // Appends to whatever `points` already holds. A closed ring repeats its first vertex, so a
    // triangle gives 4 points.
    for (int i = 0; i < m_nCount; ++i) {
        CFloatPoint p = m_pPoints[i];
        points.Add(p);
    }
    if (IsClosedRing() && m_nCount > 0) {
        CFloatPoint p = m_pPoints[0];
        points.Add(p);
    }
    if (attached)
        DetachGeometry();
}

BOOL CMapPointList::IsWithinCircle(CFloatPoint* centre, double* radius)
{
    // When the base test answers TRUE, that is the result. Otherwise every vertex must lie within
    // the radius, compared as squares to avoid a root, and an empty list counts as within.
    if (CMapObject::IsWithinCircle(centre, radius))
        return TRUE;
    const int attached = AttachGeometry();
    const double limit = *radius * *radius;
    BOOL within = TRUE;
    for (int i = 0; i < m_nCount && within; ++i) {
        const double dx = (double)m_pPoints[i].x - centre->x, dy = (double)m_pPoints[i].y - centre->y;
        within = dx * dx + dy * dy <= limit;
    }
    if (attached)
        DetachGeometry();
    return within;
}

void CMapPointList::ReverseDirection(bool reverse)
{
    // Does nothing unless asked, for fewer than two vertices, or while no array is present, which
    // leaves an unfetched array unfetched.
    if (!reverse || !m_pPoints || m_nCount < 2)
        return;
    LoadGeometry();
    std::reverse(OwnedPoints(), OwnedPoints() + m_nCount);
}

double CMapPointList::GetDistance(CFloatPoint pt)
{
    // Attaches only when the geometry is not marked loaded.
    const int attached = IsGeometryLoaded() ? 0 : AttachGeometry();
    const double d = PointPolylineDistance(pt, m_pPoints, m_nCount, IsClosedRing());
    if (attached)
        DetachGeometry();
    return d;
}

void CMapPointList::UpdateLayerBounds()
{
    RecomputeBoundary();
}

CMapObject* CMapPointList::CloneInto(CMapPointList* clone, CMapLayer* target)
{
    CopyInto(clone, *GetStyle());
    const int attached = AttachGeometry();
    // The clone gets kGrowBy spare slots beyond the copied vertices.
    clone->Reserve(m_nCount + kGrowBy);
    if (m_nCount > 0)
        std::copy(m_pPoints, m_pPoints + m_nCount, clone->OwnedPoints());
    clone->m_nCount = m_nCount;
    if (attached)
        DetachGeometry();
    // The copy owns its vertices, wherever the original's came from.
    clone->m_dwFlags = (clone->m_dwFlags & ~kGeometryBorrowed) | kGeometryLoaded;
    return PlaceClone(clone, target);
}

CMapObject* CMapPointList::Clone(CMapLayer* target)
{
    // A point list cloned through this method becomes a CMapPolygon.
    return CloneInto(new CMapPolygon, target);
}

CFloatPoint CMapPointList::GetHandlePoint(int index)
{
    if (m_nCount <= 0 || !m_pPoints)
        return CFloatPoint();
    // The index wraps both ways: with 5 vertices, -1 gives vertex 4 and 7 gives vertex 2. No
    // geometry is fetched here.
    return m_pPoints[((index % m_nCount) + m_nCount) % m_nCount];
}

void CMapPointList::MoveBy(int dx, int dy, double* zoom)
{
    // Device y grows downward and map y upward, hence -dy. For example, dx=3 and dy=2 at zoom 0.5
    // move by (1.5, -1).
    const double mx = dx * *zoom, my = -dy * *zoom;
    LoadGeometry();
    CFloatPoint* points = OwnedPoints();
    for (int i = 0; i < m_nCount; ++i) {
        points[i].x = points[i].x + mx;
        points[i].y = points[i].y + my;
    }
    ShiftDevicePoints(dx, dy);
    m_dwFlags |= kIndexStale | kGeometryModified;
    // The boundary is offset rather than rescanned, since every vertex moved by the same amount.
    // SaveChanges then writes the move at once.
    CDoubleRect moved = m_rcBoundary;
    moved.Offset(mx, my);
    SetBoundary(moved);
    CMapObject::UpdateLayerBounds();
    SaveChanges();
}

void CMapPointList::GatherVertices(std::vector<CFloatPoint>& vertices)
{
    LoadGeometry();
    vertices.insert(vertices.end(), m_pPoints, m_pPoints + m_nCount);
}

void CMapPointList::ScatterVertices(const std::vector<CFloatPoint>& vertices, size_t& at)
{
    // Reads m_nCount vertices from `at` and advances it, so one gathered vector can be scattered
    // over several lists in order. The vector must hold at+m_nCount entries.
    std::copy(vertices.begin() + (std::ptrdiff_t)at, vertices.begin() + (std::ptrdiff_t)at + m_nCount, OwnedPoints());
    at += (size_t)m_nCount;
    m_dwFlags |= kIndexStale | kGeometryModified;
    InvalidateDevicePoints();
    RecomputeBoundary();
}

template <class Convert> int CMapPointList::ConvertVertices(const Convert& convert)
{
    std::vector<CFloatPoint> vertices;
    GatherVertices(vertices);
    // A gathered copy is converted. When convert returns false, the object's vertices stay
    // untouched and the result is 0.
    if (!convert(vertices.data(), (int)vertices.size()))
        return 0;
    size_t at = 0;
    ScatterVertices(vertices, at);
    // A composite's boundary covers its rings too.
    UpdateLayerBounds();
    return 1;
}

int CMapPointList::Transform(OGRCoordinateTransformation* ct)
{
    return ConvertVertices([&](CFloatPoint* points, int count) { return TransformPoints(ct, points, count); });
}

int CMapPointList::LinearToAngular(double* a, double* b, int)
{
    return ConvertVertices([&](CFloatPoint* points, int count) {
        return ConvertPoints(points, count, [&](CFloatPoint& p) { return p.LinearToAngular(*a, *b); });
    });
}

int CMapPointList::AngularToLinear(double* a, double* b)
{
    return ConvertVertices([&](CFloatPoint* points, int count) {
        return ConvertPoints(points, count, [&](CFloatPoint& p) { return p.AngularToLinear(*a, *b); });
    });
}

int CMapPointList::Scale(double* factor)
{
    return ConvertVertices([&](CFloatPoint* points, int count) {
        return ConvertPoints(points, count, [&](CFloatPoint& p) { return p.Scale(*factor); });
    });
}

BOOL CMapPointList::IsInsidePolygon(const CFloatPoint* ring, int count)
{
    if (CMapObject::IsInsidePolygon(ring, count))
        return TRUE;
    const int attached = IsGeometryLoaded() ? 0 : AttachGeometry();
    BOOL inside = TRUE;
    // Every vertex must lie in the ring; with no vertices the result is TRUE.
    for (int i = 0; i < m_nCount && inside; ++i)
        inside = PointInPolygon(count, ring, m_pPoints[i]);
    if (attached)
        DetachGeometry();
    return inside;
}

// ---------------------------------------------------------------- helpers of the kinds
CFloatPoint CMapPointList::DeviceToMap(int x, int y, double originX, double originY, double zoom) const
{
    // With view height 600, y=100, zoom 2 and origin (0,0), the map y is 1000.
    return CFloatPoint(x * zoom + originX, (GetViewHeight() - y) * zoom + originY);
}

double CMapPointList::MapTolerance(double zoom) const
{
    // Half the pen width plus g_SnapPoints, in device units, scaled to map units: pen 4, snap 3
    // and zoom 0.5 give 2.5.
    return (GetStyle()->GetPenWidth() * 0.5 + g_SnapPoints) * zoom;
}

bool CMapPointList::MeasuresOnSphere(OGRSpatialReference* srs) const
{
    // Without a reference given, the map's own is used; without either, measuring is planar.
    if (!srs) {
        CMapModel* map = GetMap();
        srs = map ? map->GetSpatialReference() : nullptr;
    }
    return srs && srs->IsGeographic();
}

double CMapPointList::ChainLength(bool spherical) const
{
    return RunChainLength(m_pPoints, m_nCount, IsClosedRing(), spherical);
}

BOOL CMapPointList::PointAtDistance(double d, double* x, double* y) const
{
    if (!m_pPoints || m_nCount == 0)
        return FALSE;
    // Subtracts each edge's planar length until d falls inside one. With edges 3 and 4 and d=5,
    // the point lies 2 along the second edge. A d beyond the total, or an empty list, gives FALSE.
    const int edges = IsClosedRing() ? m_nCount : m_nCount - 1;
    for (int i = 0; i < edges; ++i) {
        const CFloatPoint& a = m_pPoints[i];
        const CFloatPoint& b = m_pPoints[(i + 1) % m_nCount];
        const double length = FloatPointDistance(a, b);
        if (d >= length) {
            d -= length;
            continue;
        }
        return PointAlongSegment(a, b, d, *x, *y) ? TRUE : FALSE;
    }
    return FALSE;
}

int CMapPointList::FindEdgeNear(const CFloatPoint& p, double tolerance) const
{
    return FindRunEdgeNear(m_pPoints, m_nCount, IsClosedRing(), p, tolerance);
}

int CMapPointList::InsertVertexNearEdge(int x, int y, double originX, double originY, double zoom, int minimum)
{
    const CFloatPoint p = DeviceToMap(x, y, originX, originY, zoom);
    const double tolerance = MapTolerance(zoom);
    LoadGeometry();
    // A list below the kind's `minimum` takes no vertex.
    if (m_nCount < minimum)
        return 0;
    const int at = FindEdgeNear(p, tolerance);
    if (at < 0)
        return 0;
    // An index equal to the count means after the last vertex and goes through AddPoint; any other
    // index is inserted before that vertex.
    if (at == m_nCount) {
        AddPoint(p);
    } else {
        const double xy[2] = {p.x, p.y};
        InsertPointAt(at, xy);
    }
    InvalidateDevicePoints();
    return 1;
}

void CMapPointList::DrawCachedPoints(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    // The base drawing goes first. The device points are then rebuilt for this view and drawn,
    // closed or open as the ring is, inside the scope of the draw style.
    CMapObject::Draw(pDC, client, originX, originY, zoom);
    CStyleDrawScope selection(pDC, GetDrawStyle(), IsClosedRing());
    BuildDevicePoints(pDC, client, originX, originY, zoom);
    m_Cache.DrawAll(pDC, IsClosedRing());
}

double CMapPointList::MeasureVertices(const std::function<double()>& measure)
{
    // Attaches only for the time of `measure`, by the same rule as FindPoint.
    const int attached = AttachGeometry();
    const double value = measure();
    if (attached)
        DetachGeometry();
    return value;
}
