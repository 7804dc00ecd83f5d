// Arcs, chords and pies: the 56-byte geometry, the whole-degree approximation
// used for hit tests, outlines and measures, and drawing that stays defined
// at any zoom (primitives for small device figures, clipped curves beyond).
#include "model/objects/MapArc.h"

#include "core/DeviceClip.h"
#include "core/GeometryTransform.h"
#include "core/Measure.h"
#include "core/SQLiteStatement.h"
#include "core/Settings.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/geometry/StoredGeometry.h"
#include "model/geometry/ObjectDrawScope.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace {
// 180/π and 2π.
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kTwoPi = 6.283185307179586;

// Whole degrees of an angle in radians, truncated towards zero; an angle that
// is not finite (an ellipse or point that is not) counts as 0.
int WholeDegrees(double radians)
{
    const double degrees = radians * kRadiansToDegrees;
    // The cast truncates, so 179.9° gives 179 and -45.7° gives -45; the approximation's last
    // vertex can fall short of the true end by under a degree.
    return std::isfinite(degrees) ? (int)degrees : 0;
}

// Ellipse is not a stored kind: it serves only the whole-ellipse outline a selection draws.
enum class Figure { Arc, Chord, Pie, Ellipse };

Figure FigureOfType(int type)
{
    switch (type) {
    case MAP_OBJECT_CHORD: return Figure::Chord;
    case MAP_OBJECT_PIE: return Figure::Pie;
    // Every type other than chord and pie, MAP_OBJECT_ARC among them, draws as an open arc.
    default: return Figure::Arc;
    }
}

// A device box whose four edges pass this test is handed to the GDI primitives; any other is
// sampled and clipped instead.
bool WithinPrimitiveLimit(double v)
{
    return std::fabs(v) <= kDevicePrimitiveLimit;
}
}

// ---------------------------------------------------------------- record
CArcGeometry::Record CArcGeometry::ToRecord() const
{
    Record r{};
    // The in-memory record always takes the double vertex layout; other layouts are met only when
    // reading a stored row.
    WriteRecord(r.data(), VertexLayout::Double);
    return r;
}

void CArcGeometry::WriteRecord(BYTE* r, VertexLayout layout) const
{
    PutVertexRecord(r + kStartOffset, start, layout);
    PutVertexRecord(r + EndOffset(layout), end, layout);
    ellipse.WriteRecord(r + EllipseOffset(layout));
}

BOOL CArcGeometry::ReadRecord(const void* data, int size, VertexLayout layout)
{
    // The size check comes first, so a short record is refused before any offset is read.
    if (!data || size < RecordSize(layout))
        return FALSE;
    const BYTE* p = static_cast<const BYTE*>(data);
    CDoubleRect rect;
    // The rectangle goes into a local and the members are assigned only after it reads, so a
    // refused record leaves the geometry as it was.
    if (!rect.ReadRecord(p + EllipseOffset(layout), CDoubleRect::kRecordSize))
        return FALSE;
    start = GetVertexRecord(p + kStartOffset, layout);
    end = GetVertexRecord(p + EndOffset(layout), layout);
    ellipse = rect;
    return TRUE;
}

// ---------------------------------------------------------------- geometry
CMapArc::CMapArc(int type)
{
    m_nType = type;
}

void CMapArc::SetGeometry(const CArcGeometry& geometry)
{
    m_Start = geometry.start;
    m_End = geometry.end;
    m_Ellipse = geometry.ellipse;
    // The boundary is the whole ellipse, not just the part the arc covers.
    SetBoundary(m_Ellipse);
}

void CMapArc::GetGeometry(CArcGeometry& geometry) const
{
    geometry.start = m_Start;
    geometry.end = m_End;
    geometry.ellipse = m_Ellipse;
}

void CMapArc::SetEllipseRect(CDoubleRect rect)
{
    m_Ellipse = rect;
    SetBoundary(m_Ellipse);
}

double CMapArc::ParametricAngle(CFloatPoint pt) const
{
    const double cx = (m_Ellipse.left + m_Ellipse.right) / 2, cy = (m_Ellipse.top + m_Ellipse.bottom) / 2;
    const double a = (m_Ellipse.right - m_Ellipse.left) / 2, b = (m_Ellipse.top - m_Ellipse.bottom) / 2;
    // Scaling each axis by the other radius gives the parametric angle: for a=4, b=2 about the
    // origin, (0,2) gives π/2 and (2,2) gives atan2(8,4), about 63.4°, not 45°. The result lies in
    // (-π, π].
    return std::atan2((pt.y - cy) * a, (pt.x - cx) * b);
}

CFloatPoint CMapArc::EllipsePoint(CFloatPoint pt) const
{
    const double cx = (m_Ellipse.left + m_Ellipse.right) / 2, cy = (m_Ellipse.top + m_Ellipse.bottom) / 2;
    const double a = (m_Ellipse.right - m_Ellipse.left) / 2, b = (m_Ellipse.top - m_Ellipse.bottom) / 2;
    const double dx = pt.x - cx, dy = pt.y - cy;
    // The ray from the centre through pt meets the ellipse at t = ab/√(b²dx²+a²dy²): for a=4, b=2,
    // pt (8,0) gives d=256, t=0.5 and the point (4,0).
    const double d = b * b * dx * dx + a * a * dy * dy;
    if (d > 0.0 && std::isfinite(d)) {
        const double t = a * b / std::sqrt(d);
        return CFloatPoint(cx + dx * t, cy + dy * t);
    }
    // The centre has no direction: it stands for angle 0, as its parametric
    // angle atan2(0, 0) does.
    if (dx == 0.0 && dy == 0.0)
        return CFloatPoint(cx + a, cy);
    // A zero d away from the centre, as when both radii are 0, or a non-finite d gives the centre.
    return CFloatPoint(cx, cy);
}

std::vector<CFloatPoint> CMapArc::ArcPoints()
{
    std::vector<CFloatPoint> points;
    const double a = m_Ellipse.Width() * 0.5, b = m_Ellipse.Height() * 0.5;
    const CFloatPoint c = m_Ellipse.GetCentre();
    const int s = WholeDegrees(ParametricAngle(m_Start));
    int e = WholeDegrees(ParametricAngle(m_End));
    // Ends at the same whole degree give a full turn: start 30 and end 30 give vertices 30 to 390,
    // 361 in all. Start 350 and end 10 give 350 to 370, 21 vertices.
    if (s >= e)
        e += 360;
    // The reserve covers every degree inclusive plus the centre a pie adds.
    points.reserve(e - s + 2);
    for (int i = s; i <= e; ++i)
        points.emplace_back(CosDegrees(i) * a + c.x, SinDegrees(i) * b + c.y);
    // The pie's centre comes last, so its ring runs along the arc and back through the centre.
    if (m_nType == MAP_OBJECT_PIE)
        points.push_back(c);
    return points;
}

void CMapArc::GetArcPoints(CArray<CFloatPoint, CFloatPoint&>& points, BOOL clear)
{
    // With clear FALSE the vertices are appended to what the array holds.
    if (clear)
        points.RemoveAll();
    for (CFloatPoint& p : ArcPoints())
        points.Add(p);
}

// ---------------------------------------------------------------- tests on the approximation
BOOL CMapArc::IsNearPoint(CFloatPoint* pt, double* tolerance)
{
    const std::vector<CFloatPoint> v = ArcPoints();
    return PointPolylineDistance(*pt, v.data(), (int)v.size(), IsClosedFigure()) <= *tolerance;
}

// Appends without clearing, then repeats the first vertex to close a closed figure's outline; for
// a pie the closing edge runs from the centre back to the arc's start.
void CMapArc::GetOutlinePoints(CArray<CFloatPoint, CFloatPoint&>& points)
{
    GetArcPoints(points, FALSE);
    if (IsClosedFigure() && points.GetSize() > 0) {
        CFloatPoint first = points[0];
        points.Add(first);
    }
}

BOOL CMapArc::IsWithinDeviceCircle(CPoint centre, double radius)
{
    CMapModel* map = GetMap();
    if (!map)
        return FALSE;
    const double zoom = map->GetZoom();
    const CDoublePoint p = DeviceToMap(centre.x, centre.y, map->GetXOffset(), map->GetYOffset(), zoom);
    CFloatPoint c(p.x, p.y);
    // The device centre and radius are scaled into map units with the map's zoom; without a map
    // the test fails.
    double r = radius * zoom;
    return IsWithinCircle(&c, &r);
}

BOOL CMapArc::IsWithinCircle(CFloatPoint* centre, double* radius)
{
    // Only vertices are compared, by squared distance, and a vertex on the circle counts as
    // inside.
    const double limit = *radius * *radius;
    for (const CFloatPoint& v : ArcPoints()) {
        const double dx = (double)v.x - centre->x, dy = (double)v.y - centre->y;
        if (dx * dx + dy * dy > limit)
            return FALSE;
    }
    return TRUE;
}

BOOL CMapArc::IsInsidePolygon(const CFloatPoint* ring, int count)
{
    // Each approximation vertex must lie inside the ring; the edges between vertices are not
    // tested.
    for (const CFloatPoint& v : ArcPoints()) {
        if (!PointInPolygon(count, ring, v))
            return FALSE;
    }
    return TRUE;
}

BOOL CMapArc::HitTest(int x, int y, double* originX, double* originY, double* zoom)
{
    const CDoublePoint m = DeviceToMap(x, y, *originX, *originY, *zoom);
    const CFloatPoint p(m.x, m.y);
    const std::vector<CFloatPoint> v = ArcPoints();
    switch (m_nType) {
    case MAP_OBJECT_ARC: {
        // The tolerance is half the pen width plus the snap distance, scaled by the zoom into map
        // units; PointNearPolyline takes it squared.
        const double tolerance = (GetStyle()->GetPenWidth() * 0.5 + g_SnapPoints) * *zoom;
        return PointNearPolyline((int)v.size(), v.data(), p, tolerance * tolerance);
    }
    case MAP_OBJECT_CHORD:
    case MAP_OBJECT_PIE:
        // Chords and pies hit anywhere inside the approximation's polygon, a pie's including its
        // centre.
        return PointInPolygon((int)v.size(), v.data(), p);
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------- drawing
namespace {
// A point in the direction `dx`, `dy` (device pixels, y down) from the centre,
// at `reach` from it: a primitive needs only the direction of its end points,
// and the point stays in its coordinate range however far the map point lies.
POINT DirectionPoint(double cx, double cy, double dx, double dy, double reach)
{
    const double length = std::hypot(dx, dy);
    // No direction, or a non-finite one, points right, the angle 0 the centre stands for elsewhere
    // in this file.
    if (!(length > 0.0) || !std::isfinite(length))
        return POINT{(LONG)std::lround(cx + reach), (LONG)std::lround(cy)};
    return POINT{(LONG)std::lround(cx + dx / length * reach), (LONG)std::lround(cy + dy / length * reach)};
}

void DrawDeviceFigure(CDC* pDC, Figure figure, const CDoublePoint& corner1, const CDoublePoint& corner2,
                      double startAngle, double sweep, const CDoublePoint& startDir, const CDoublePoint& endDir,
                      const DeviceClipRect& clip)
{
    // Map y grows upwards and device y downwards, so the corners are sorted into left, right, top
    // and bottom here.
    const double l = std::fmin(corner1.x, corner2.x), r = std::fmax(corner1.x, corner2.x);
    const double t = std::fmin(corner1.y, corner2.y), b = std::fmax(corner1.y, corner2.y);
    // A box with a non-finite edge, or one that misses the clip area, draws nothing.
    if (!std::isfinite(l) || !std::isfinite(r) || !std::isfinite(t) || !std::isfinite(b))
        return;
    if (!clip.MeetsBox(l, t, r, b))
        return;
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    if (WithinPrimitiveLimit(l) && WithinPrimitiveLimit(r) && WithinPrimitiveLimit(t) &&
        WithinPrimitiveLimit(b)) {
        // The edges are truncated to LONG only after every one has passed the limit test.
        const RECT box{(LONG)l, (LONG)t, (LONG)r, (LONG)b};
        // Width plus height plus 2 exceeds the half diagonal, so each end point lies outside the
        // ellipse, where the primitive takes only its direction: a 100×40 box gives reach 142
        // against a half diagonal near 54.
        const double reach = (r - l) + (b - t) + 2;
        const POINT s = DirectionPoint(cx, cy, startDir.x, startDir.y, reach);
        const POINT e = DirectionPoint(cx, cy, endDir.x, endDir.y, reach);
        switch (figure) {
        case Figure::Arc: pDC->Arc(&box, s, e); break;
        case Figure::Chord: pDC->Chord(&box, s, e); break;
        case Figure::Pie: pDC->Pie(&box, s, e); break;
        case Figure::Ellipse: pDC->Ellipse(&box); break;
        }
        return;
    }
    std::vector<CDoublePoint> curve;
    // Beyond the limit only the visible stretch of the curve is sampled, from the start angle
    // through the sweep.
    SampleVisibleEllipseArc(cx, cy, (r - l) / 2, (b - t) / 2, startAngle, sweep, clip, curve);
    if (figure == Figure::Arc) {
        std::vector<std::vector<POINT>> runs;
        // An open arc is cut into runs at the clip edges, one polyline per run.
        ClipDevicePolyline(curve, clip, runs);
        for (const std::vector<POINT>& run : runs)
            pDC->Polyline(run.data(), (int)run.size());
        return;
    }
    if (figure == Figure::Pie)
        curve.emplace_back(cx, cy);
    // Chords, pies and the selection ellipse close into a ring clipped as a polygon; a ring left
    // empty by clipping draws nothing.
    const std::vector<POINT> ring = ClipDeviceRing(curve, clip);
    if (!ring.empty())
        pDC->Polygon(ring.data(), (int)ring.size());
}
}

void CMapArc::DrawFigure(CDC* pDC, const RECT* client, double originX, double originY, double zoom)
{
    const int height = GetViewHeight();
    const CDoublePoint bottomLeft = MapToDeviceXY(m_Ellipse.left, m_Ellipse.bottom, originX, originY, zoom, height);
    const CDoublePoint topRight = MapToDeviceXY(m_Ellipse.right, m_Ellipse.top, originX, originY, zoom, height);
    // Directions from the centre in device pixels (y down), from the map
    // points themselves: their device positions may lie beyond any range.
    const CFloatPoint c = m_Ellipse.GetCentre();
    // The map offsets are divided by the zoom into pixels and y is negated for device space; only
    // their direction is used.
    const CDoublePoint startDir(((double)m_Start.x - c.x) / zoom, -((double)m_Start.y - c.y) / zoom);
    const CDoublePoint endDir(((double)m_End.x - c.x) / zoom, -((double)m_End.y - c.y) / zoom);

    const double from = ParametricAngle(m_Start);
    double sweep = ParametricAngle(m_End) - from;
    // A sweep of zero or less takes a full turn, so ends at one angle draw the whole ellipse, as
    // ArcPoints does: from 170° to -170° gives -340° + 360° = 20°.
    if (!(sweep > 0.0))
        sweep += kTwoPi;
    const Figure figure = FigureOfType(m_nType);
    // The margin grows with the pen width, clamped to 0–256, so that the clip edges stay far
    // enough outside the visible area for the pen not to draw there.
    const int margin = 4 + (int)std::clamp(GetStyle()->GetPenWidth(), 0.0f, 256.0f);
    const DeviceClipRect clip = DeviceClipRect::Around(VisibleDeviceArea(pDC, client), margin);
    DrawDeviceFigure(pDC, figure, bottomLeft, topRight, from, sweep, startDir, endDir, clip);
}

void CMapArc::Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    CStyleDrawScope scope(pDC, GetDrawStyle(), true);
    DrawFigure(pDC, client, *originX, *originY, *zoom);
}

void CMapArc::DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    RECT widened = VisibleDeviceArea(pDC, client);
    InflateRect(&widened, 4, 4);
    // On an editable layer the selection shows the whole ellipse box with a NOTXOR dash-dot pen,
    // which a second drawing erases, then the handles.
    if (IsLayerEditable()) {
        {
            CRopPenScope pen(pDC, PS_DASHDOT, RGB(0, 255, 64), R2_NOTXORPEN);
            const int height = GetViewHeight();
            const CDoublePoint bl = MapToDeviceXY(m_Ellipse.left, m_Ellipse.bottom, *originX, *originY, *zoom, height);
            const CDoublePoint tr = MapToDeviceXY(m_Ellipse.right, m_Ellipse.top, *originX, *originY, *zoom, height);
            const DeviceClipRect clip = DeviceClipRect::Around(widened, 4);
            DrawDeviceFigure(pDC, Figure::Ellipse, bl, tr, 0.0, kTwoPi, CDoublePoint(), CDoublePoint(), clip);
        }
        DrawHandles(pDC, &widened, originX, originY, zoom);
        return;
    }
    // On a layer that cannot be edited the figure is drawn again in the map's style instead of
    // with handles.
    CStyleDrawScope scope(pDC, GetMapStyle(), true);
    DrawFigure(pDC, client, *originX, *originY, *zoom);
}

void CMapArc::DrawTracking(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    CTrackingPenScope scope(pDC);
    DrawFigure(pDC, client, *originX, *originY, *zoom);
}

// ---------------------------------------------------------------- handles and moves
int CMapArc::GetHandleCount()
{
    return 6;
}

CFloatPoint CMapArc::GetHandlePoint(int index)
{
    // Handles 0 to 3 are the box corners counterclockwise from bottom-left; 4 and 5 lie where the
    // rays to the start and end points meet the ellipse, not at the stored points.
    switch (index % 6) {
    case 0: return m_Ellipse.GetBottomLeft();
    case 1: return m_Ellipse.GetBottomRight();
    case 2: return m_Ellipse.GetTopRight();
    case 3: return m_Ellipse.GetTopLeft();
    case 4: return EllipsePoint(m_Start);
    default: return EllipsePoint(m_End);
    }
}

int CMapArc::HitTestHandle(int x, int y, double* originX, double* originY, double* zoom)
{
    // The base test runs first, so a handle it finds wins over the end handles.
    const int handle = CMapObject::HitTestHandle(x, y, originX, originY, zoom);
    if (handle != -1)
        return handle;
    const int height = GetViewHeight();
    for (int i = 4; i <= 5; ++i) {
        const CPoint p = GetHandlePoint(i).ToDevice(*originX, *originY, *zoom, height);
        // An end handle hits within 3 pixels on each axis, a 7×7 square; the long long casts keep
        // the subtractions from overflowing.
        if (std::abs((long long)x - p.x) <= 3 && std::abs((long long)y - p.y) <= 3)
            return i;
    }
    return -1;
}

void CMapArc::MoveBy(int dx, int dy, double* zoom)
{
    const CDoublePoint m = MoveOffset(dx, dy, *zoom);
    // The end points and the ellipse move by the same map offset, so the angles stay unchanged.
    m_Start = CFloatPoint(m_Start.x + m.x, m_Start.y + m.y);
    m_End = CFloatPoint(m_End.x + m.x, m_End.y + m.y);
    m_Ellipse.Offset(m.x, m.y);
    CommitGeometryMove(m_Ellipse);
}

void CMapArc::MoveHandle(CDC* pDC, int handle, int x, int y, double* originX, double* originY, double* zoom)
{
    ChangeTracked(pDC, originX, originY, zoom, [&] {
        if (handle >= 0 && handle <= 3) {
            // A corner drives the base handle numbered twice its own, and the boundary it leaves
            // is read back as the new ellipse.
            CMapObject::MoveHandle(pDC, 2 * handle, x, y, originX, originY, zoom);
            // A corner dragged past the opposite edge turns the ellipse inside
            // out: it is kept normalised (as it is drawn), and the drag goes on
            // with the corner that the dragged one has become.
            CDoubleRect ellipse = m_rcBoundary;
            const bool flipX = ellipse.left > ellipse.right, flipY = ellipse.bottom > ellipse.top;
            if (flipX || flipY) {
                ellipse.Normalize();
                // Dragging corner 0 past both the right and the top edges makes it 1, then 3 - 1 =
                // 2, the top-right corner.
                int corner = handle;
                if (flipX)
                    corner ^= 1;   // bottom-left and bottom-right, top-right and top-left
                if (flipY)
                    corner = 3 - corner;   // bottom-left and top-left, bottom-right and top-right
                SetActiveHandle(corner);
            }
            // A commit is made also when only the boundary was inside out, so the boundary does
            // not stay unnormalised.
            if (ellipse != m_Ellipse || m_rcBoundary != ellipse) {
                m_Ellipse = ellipse;
                CommitGeometryMove(m_Ellipse);
            }
        } else if (handle == 4 || handle == 5) {
            // An end handle takes the map point under the cursor as the start or the end point,
            // then the geometry is marked modified and saved.
            const CDoublePoint m = DeviceToMap(x, y, *originX, *originY, *zoom);
            if (handle == 4)
                SetFirstEndPoint(CFloatPoint(m.x, m.y));
            else
                SetSecondEndPoint(CFloatPoint(m.x, m.y));
            m_dwFlags |= kGeometryModified;
            SaveChanges();
        }
    });
}

int CMapArc::Transform(OGRCoordinateTransformation* ct)
{
    CDoubleRect ellipse = m_Ellipse;
    CFloatPoint ends[2] = {m_Start, m_End};
    // The conversion runs on copies, so a failure of either step returns 0 and leaves the figure
    // unchanged.
    if (!TransformEllipseBox(ct, ellipse) || !TransformPoints(ct, ends, 2))
        return 0;
    TakeConverted(ellipse, ends);
    return 1;
}

void CMapArc::TakeConverted(const CDoubleRect& ellipse, const CFloatPoint (&ends)[2])
{
    m_Start = ends[0];
    m_End = ends[1];
    // SetEllipseRect resets the boundary before UpdateLayerBounds reads it.
    m_dwFlags |= kIndexStale | kGeometryModified;
    SetEllipseRect(ellipse);
    UpdateLayerBounds();
}

int CMapArc::ConvertGeometry(const std::function<int(CFloatPoint&)>& convertPoint,
                             const std::function<int(CDoubleRect&)>& convertRect)
{
    CDoubleRect ellipse = m_Ellipse;
    CFloatPoint ends[2] = {m_Start, m_End};
    // A converted box with a non-finite edge is refused like a failed conversion.
    if (!convertRect(ellipse) || !std::isfinite(ellipse.left) || !std::isfinite(ellipse.right)
        || !std::isfinite(ellipse.bottom) || !std::isfinite(ellipse.top) || !ConvertPoints(ends, 2, convertPoint))
        return 0;
    // A conversion can swap the box's edges, a negative scale for one, so it is normalised before
    // it is taken.
    ellipse.Normalize();
    TakeConverted(ellipse, ends);
    return 1;
}

int CMapArc::LinearToAngular(double* a, double* b, int)
{
    return ConvertGeometry([&](CFloatPoint& p) { return p.LinearToAngular(*a, *b); },
                           [&](CDoubleRect& r) { return r.LinearToAngular(*a, *b); });
}

int CMapArc::AngularToLinear(double* a, double* b)
{
    return ConvertGeometry([&](CFloatPoint& p) { return p.AngularToLinear(*a, *b); },
                           [&](CDoubleRect& r) { return r.AngularToLinear(*a, *b); });
}

int CMapArc::Scale(double* factor)
{
    return ConvertGeometry([&](CFloatPoint& p) { return p.Scale(*factor); },
                           [&](CDoubleRect& r) { return r.Scale(*factor); });
}

CMapObject* CMapArc::Clone(CMapLayer* target)
{
    CMapArc* clone = new CMapArc(m_nType);
    CopyInto(clone, *GetStyle());
    clone->m_Start = m_Start;
    clone->m_End = m_End;
    clone->m_Ellipse = m_Ellipse;
    // The clone's boundary is the ellipse, as SetGeometry would set it.
    clone->m_rcBoundary = m_Ellipse;
    return PlaceClone(clone, target);
}

// ---------------------------------------------------------------- row
void CMapArc::BindGeometryColumn(CSQLiteStatement& stmt, int index) const
{
    CArcGeometry geometry;
    GetGeometry(geometry);
    const CArcGeometry::Record record = geometry.ToRecord();
    // SQLITE_TRANSIENT makes SQLite copy the blob, which is needed because the record is a local
    // that goes away on return.
    stmt.BindBlob(index, record.data(), CArcGeometry::kRecordSize, SQLITE_TRANSIENT);
}

void CMapArc::SaveChanges()
{
    // The geometry is bound as parameter 0 of the statement SaveGeometryColumn runs; the base then
    // saves the rest of the object.
    SaveGeometryColumn([this](CSQLiteStatement& stmt) { BindGeometryColumn(stmt, 0); });
    CMapObject::SaveChanges();
}

void CMapArc::LoadFromRow(CSQLiteStatement* stmt)
{
    CArcGeometry geometry;
    const void* data = stmt->ColumnBlob(5);
    // A NULL column gives size 0, which the checks below refuse.
    const int size = data ? stmt->ColumnBytes(5) : 0;
    // A record its kind cannot hold leaves the figure as it was.
    const VertexLayout layout = GetStoredLayout();
    if (!FindStoredGeometryFault(m_nType, data, size, layout) && geometry.ReadRecord(data, size, layout))
        SetGeometry(geometry);
    // The base part of the row is loaded whether or not the geometry was taken.
    CMapObject::LoadFromRow(stmt);
}

// ---------------------------------------------------------------- measures
double CMapArc::GetLength(OGRSpatialReference* srs)
{
    const std::vector<CFloatPoint> v = ArcPoints();
    // The length runs along the whole-degree approximation, closed for a closed figure, so it can
    // fall short of the true curve.
    return PathLength(v.data(), (int)v.size(), IsClosedFigure(), MeasureReference(srs));
}

double CMapArc::GetArea(OGRSpatialReference* srs)
{
    // An open arc encloses nothing.
    if (m_nType == MAP_OBJECT_ARC)
        return 0.0;
    const std::vector<CFloatPoint> v = ArcPoints();
    // The ring is the approximation's vertices; a pie's includes its centre.
    return RingArea(v.data(), (int)v.size(), MeasureReference(srs));
}
