// Splines: control points stored as a run of position records, the curve evaluated
// anew for every use, drawing and hit tests bounded by what can be seen.
#include "model/objects/MapSpline.h"

#include "core/GeometryTransform.h"
#include "core/Measure.h"
#include "core/SQLiteStatement.h"
#include "core/Settings.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/geometry/ObjectDrawScope.h"
#include "model/geometry/SplineCurve.h"
#include "model/geometry/StoredGeometry.h"
#include "platform/gdi/CDC.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

// Spline objects keep their control points in m_Points and evaluate the curve from them anew at
// each use. CurveSamples gives map-unit samples, in doubles, for the boundary, the outline and the
// length. DeviceCurve samples in device space for drawing and hit tests. Draw, DrawSelected,
// DrawTracking and HitTest all pass that curve through ClipDevicePolyline, so only the runs inside
// a rectangle around the visible area or the clicked pixel reach the device. Rows hold one
// position record per control point, in the file's vertex layout.
CMapSpline::CMapSpline()
{
    m_nType = MAP_OBJECT_SPLINE;
}

// Replaces every control point and recomputes the boundary, but sets no flags: Transform and
// ConvertControlPoints mark the index stale and the geometry modified themselves. An empty list
// leaves the old boundary in place, because RecalcBoundary returns early.
void CMapSpline::SetControlPoints(const std::vector<CFloatPoint>& points)
{
    m_Points.RemoveAll();
    for (CFloatPoint p : points)
        m_Points.Add(p);
    RecalcBoundary();
}

std::vector<CDoublePoint> CMapSpline::CurveSamples() const
{
    std::vector<CDoublePoint> control;
    control.reserve((size_t)m_Points.GetSize());
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i)
        control.emplace_back(m_Points[i].x, m_Points[i].y);
    // In map units the curve keeps the control points' digits: doubles.
    std::vector<CDoublePoint> curve;
    // The sample count is capped at kMaxMapCurvePoints, so the cost of the boundary, the outline
    // and the length stays bounded however far the control points lie apart.
    CSplineCurveT<double>(control, CSplineCurve::kMaxMapCurvePoints).Sample(curve, false);
    return curve;
}

std::vector<CFloatPoint> CMapSpline::GetCurvePoints() const
{
    const std::vector<CDoublePoint> curve = CurveSamples();
    std::vector<CFloatPoint> points;
    points.reserve(curve.size());
    for (const CDoublePoint& p : curve)
        points.emplace_back(p.x, p.y);
    return points;
}

void CMapSpline::RecalcBoundary()
{
    // With no control points there is no curve, and the boundary keeps its last value.
    if (m_Points.IsEmpty())
        return;
    const std::vector<CFloatPoint> curve = GetCurvePoints();
    // Seeding the box with the first sample keeps it to points that lie on the curve; a default
    // rectangle could pull in a corner that is not on the curve.
    CDoubleRect box(curve[0].x, curve[0].y, curve[0].x, curve[0].y);
    for (const CFloatPoint& p : curve)
        box.UnionPoint(p);
    SetBoundary(box);
}

void CMapSpline::GetOutlinePoints(CArray<CFloatPoint, CFloatPoint&>& points)
{
    // The outline is the sampled curve, not the control polygon.
    const std::vector<CFloatPoint> curve = GetCurvePoints();
    points.SetSize((INT_PTR)curve.size());
    for (size_t i = 0; i < curve.size(); ++i)
        points[(INT_PTR)i] = curve[i];
}

// ---------------------------------------------------------------- containment
BOOL CMapSpline::IsWithinDeviceCircle(CPoint centre, double radius)
{
    // An empty spline counts as inside any circle.
    if (m_Points.IsEmpty())
        return TRUE;
    CMapModel* map = GetMap();
    if (!map)
        return FALSE;
    const double zoom = map->GetZoom();
    const CDoublePoint p = DeviceToMap(centre.x, centre.y, map->GetXOffset(), map->GetYOffset(), zoom);
    // The pixel radius becomes map units squared: a 10-pixel radius at zoom 0.5 gives a limit of
    // 25. Only the control points are tested, not the curve samples.
    const double limit = radius * radius * zoom * zoom;
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i) {
        const double dx = m_Points[i].x - p.x, dy = m_Points[i].y - p.y;
        if (dx * dx + dy * dy > limit)
            return FALSE;
    }
    return TRUE;
}

BOOL CMapSpline::IsWithinCircle(CFloatPoint* centre, double* radius)
{
    // The base test accepts first. Otherwise every control point must lie within the radius.
    if (CMapObject::IsWithinCircle(centre, radius))
        return TRUE;
    const double limit = *radius * *radius;
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i) {
        const double dx = (double)m_Points[i].x - centre->x, dy = (double)m_Points[i].y - centre->y;
        if (dx * dx + dy * dy > limit)
            return FALSE;
    }
    return TRUE;
}

BOOL CMapSpline::IsInsidePolygon(const CFloatPoint* ring, int count)
{
    // Every control point must lie in the ring, so a spline with no points passes.
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i) {
        if (!PointInPolygon(count, ring, m_Points[i]))
            return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- device curve
std::vector<CDoublePoint> CMapSpline::DeviceCurve(double originX, double originY, double zoom,
                                                  const DeviceClipRect& clip) const
{
    const int height = GetViewHeight();
    std::vector<CDoublePoint> control;
    bool small = true;
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i) {
        const CDoublePoint d = MapToDeviceXY(m_Points[i].x, m_Points[i].y, originX, originY, zoom, height);
        // One control point that maps to a NaN or an infinity gives an empty curve, so the spline
        // is neither drawn nor hit.
        if (!std::isfinite(d.x) || !std::isfinite(d.y))
            return {};
        // The curve counts as small only while every control point lies within
        // kDevicePrimitiveLimit on both axes.
        small = small && std::fabs(d.x) <= kDevicePrimitiveLimit && std::fabs(d.y) <= kDevicePrimitiveLimit;
        control.push_back(d);
    }
    std::vector<CDoublePoint> curve;
    // Within the device range the curve is sampled as defined, one step per
    // 4 pixels; beyond it that rule would follow the figure's size, so the
    // curve is refined only where it meets the clip.
    if (small)
        CSplineCurve(control).Sample(curve, true);
    else
        CSplineCurveT<double>(control).SampleVisible(clip, curve);
    return curve;
}

void CMapSpline::DrawCurve(CDC* pDC, const RECT* client, double originX, double originY, double zoom)
{
    if (m_Points.GetSize() < 2)
        return;
    // The clip is widened by 4 pixels plus the pen width, so a wide pen whose centre line lies
    // just outside the area still draws its edge. The clamp to 0..256 keeps the int conversion
    // bounded.
    const int margin = 4 + (int)std::clamp(GetStyle()->GetPenWidth(), 0.0f, 256.0f);
    const DeviceClipRect clip = DeviceClipRect::Around(VisibleDeviceArea(pDC, client), margin);
    std::vector<std::vector<POINT>> runs;
    // The curve is split into runs that each lie inside the clip, and each run is drawn as its own
    // polyline.
    ClipDevicePolyline(DeviceCurve(originX, originY, zoom, clip), clip, runs);
    for (const std::vector<POINT>& run : runs)
        pDC->Polyline(run.data(), (int)run.size());
}

void CMapSpline::Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    if (m_Points.GetSize() < 2)
        return;
    CStyleDrawScope scope(pDC, GetDrawStyle(), false);
    DrawCurve(pDC, client, *originX, *originY, *zoom);
}

void CMapSpline::DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    RECT widened = VisibleDeviceArea(pDC, client);
    // Handles and curve are drawn 4 pixels past the visible area, so a handle centred on the edge
    // is drawn whole.
    InflateRect(&widened, 4, 4);
    if (IsLayerEditable()) {
        DrawHandles(pDC, &widened, originX, originY, zoom);
        return;
    }
    CStyleDrawScope scope(pDC, GetMapStyle(), false);
    DrawCurve(pDC, &widened, *originX, *originY, *zoom);
}

void CMapSpline::DrawTracking(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    CTrackingPenScope scope(pDC);
    DrawCurve(pDC, client, *originX, *originY, *zoom);
}

BOOL CMapSpline::HitTest(int x, int y, double* originX, double* originY, double* zoom)
{
    if (m_Points.GetSize() < 2)
        return FALSE;
    // Example: a pen width of 4 with g_SnapPoints of 3 gives a tolerance of 5 and a margin of 7.
    // The curve is then clipped to a 15 by 15 pixel square around the click and tested against 25,
    // the squared tolerance.
    const double tolerance = GetStyle()->GetPenWidth() * 0.5 + g_SnapPoints;
    const RECT around{x, y, x, y};
    const int margin = 2 + (int)std::ceil(std::clamp(tolerance, 0.0, 1.0e6));
    const DeviceClipRect clip = DeviceClipRect::Around(around, margin);
    std::vector<std::vector<POINT>> runs;
    ClipDevicePolyline(DeviceCurve(*originX, *originY, *zoom, clip), clip, runs);
    for (const std::vector<POINT>& run : runs) {
        if (DevicePointNearPolyline((int)run.size(), run.data(), POINT{x, y}, tolerance * tolerance))
            return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------- handles and moves
int CMapSpline::GetHandleCount()
{
    return (int)m_Points.GetSize();
}

CFloatPoint CMapSpline::GetHandlePoint(int index)
{
    const int count = (int)m_Points.GetSize();
    if (count == 0)
        return CFloatPoint();
    // Any index wraps into range, negatives included: with 3 points, index -1 gives 2 and index 4
    // gives 1.
    return m_Points[((index % count) + count) % count];
}

int CMapSpline::HitTestHandle(int x, int y, double* originX, double* originY, double* zoom)
{
    const int height = GetViewHeight();
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i) {
        const CPoint p = m_Points[i].ToDevice(*originX, *originY, *zoom, height);
        // The subtraction is done in long long so that far-off device points cannot overflow. The
        // first point within 3 pixels on both axes wins, and -1 means none.
        if (std::abs((long long)x - p.x) <= 3 && std::abs((long long)y - p.y) <= 3)
            return (int)i;
    }
    return -1;
}

void CMapSpline::MoveBy(int dx, int dy, double* zoom)
{
    const CDoublePoint m = MoveOffset(dx, dy, *zoom);
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i)
        m_Points[i] = CFloatPoint(m_Points[i].x + m.x, m_Points[i].y + m.y);
    CDoubleRect moved = m_rcBoundary;
    // The boundary is offset by the same amount rather than resampled from the moved points.
    moved.Offset(m.x, m.y);
    CommitGeometryMove(moved);
}

void CMapSpline::MoveHandle(CDC* pDC, int handle, int x, int y, double* originX, double* originY, double* zoom)
{
    ChangeTracked(pDC, originX, originY, zoom, [&] {
        // An out-of-range handle, or a drag that lands on the same float position, changes nothing
        // and saves nothing.
        if (handle < 0 || handle >= m_Points.GetSize())
            return;
        const CDoublePoint m = DeviceToMap(x, y, *originX, *originY, *zoom);
        const CFloatPoint moved(m.x, m.y);
        if (m_Points[handle].x == moved.x && m_Points[handle].y == moved.y)
            return;
        m_Points[handle] = moved;
        m_dwFlags |= kIndexStale;
        RecalcBoundary();
        m_dwFlags |= kGeometryModified;
        // Unlike MoveBy, a handle drag writes the row at once.
        SaveChanges();
    });
}

int CMapSpline::Transform(OGRCoordinateTransformation* ct)
{
    // The transform works on a copy, so a failure leaves the control points untouched.
    std::vector<CFloatPoint> points(m_Points.GetData(), m_Points.GetData() + m_Points.GetSize());
    if (!TransformPoints(ct, points.data(), (int)points.size()))
        return 0;
    m_dwFlags |= kIndexStale | kGeometryModified;
    SetControlPoints(points);
    UpdateLayerBounds();
    return 1;
}

// All or none, as in Transform: the converted copy replaces the points only when ConvertPoints
// succeeds.
int CMapSpline::ConvertControlPoints(const std::function<int(CFloatPoint&)>& convert)
{
    std::vector<CFloatPoint> points(m_Points.GetData(), m_Points.GetData() + m_Points.GetSize());
    if (!ConvertPoints(points.data(), (int)points.size(), convert))
        return 0;
    m_dwFlags |= kIndexStale | kGeometryModified;
    SetControlPoints(points);
    UpdateLayerBounds();
    return 1;
}

int CMapSpline::LinearToAngular(double* a, double* b, int)
{
    return ConvertControlPoints([&](CFloatPoint& p) { return p.LinearToAngular(*a, *b); });
}

int CMapSpline::AngularToLinear(double* a, double* b)
{
    return ConvertControlPoints([&](CFloatPoint& p) { return p.AngularToLinear(*a, *b); });
}

int CMapSpline::Scale(double* factor)
{
    return ConvertControlPoints([&](CFloatPoint& p) { return p.Scale(*factor); });
}

CMapObject* CMapSpline::Clone(CMapLayer* target)
{
    CMapSpline* clone = new CMapSpline;
    CopyInto(clone, *GetStyle());
    // A clone of an empty spline keeps the boundary it was made with.
    if (!m_Points.IsEmpty()) {
        clone->m_Points.SetSize(m_Points.GetSize());
        for (INT_PTR i = 0; i < m_Points.GetSize(); ++i)
            clone->m_Points[i] = m_Points[i];
        clone->RecalcBoundary();
    }
    return PlaceClone(clone, target);
}

// ---------------------------------------------------------------- row
std::vector<BYTE> CMapSpline::GeometryRecord(VertexLayout layout) const
{
    const int size = VertexRecordSize(layout);
    // One record per control point: 3 points in the double layout take 3 × 16 = 48 bytes.
    std::vector<BYTE> record((size_t)m_Points.GetSize() * size);
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i)
        PutVertexRecord(record.data() + i * size, m_Points[i], layout);
    return record;
}

void CMapSpline::BindGeometryColumn(CSQLiteStatement& stmt, int index) const
{
    const std::vector<BYTE> record = GeometryRecord();
    // With no control points nothing is bound. SQLITE_TRANSIENT makes SQLite copy the blob, since
    // the vector is freed on return.
    if (!record.empty())
        stmt.BindBlob(index, record.data(), (int)record.size(), SQLITE_TRANSIENT);
}

void CMapSpline::SaveChanges()
{
    SaveGeometryColumn([this](CSQLiteStatement& stmt) { BindGeometryColumn(stmt, 0); });
    CMapObject::SaveChanges();
}

void CMapSpline::LoadFromRow(CSQLiteStatement* stmt)
{
    // The common columns are loaded first. The geometry in column 5 then replaces the control
    // points only if it passes its kind's check.
    CMapObject::LoadFromRow(stmt);
    const BYTE* data = static_cast<const BYTE*>(stmt->ColumnBlob(5));
    const int size = stmt->ColumnBytes(5);
    // A record its kind cannot hold (fewer than two control points among
    // them) keeps the control points as they were.
    const VertexLayout layout = GetStoredLayout();
    if (FindStoredGeometryFault(MAP_OBJECT_SPLINE, data, data ? size : 0, layout))
        return;
    const int pointSize = VertexRecordSize(layout);
    // The point count comes from the byte size. A 48-byte blob in the double layout gives 3
    // points.
    m_Points.SetSize(size / pointSize);
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i)
        m_Points[i] = GetVertexRecord(data + i * pointSize, layout);
    RecalcBoundary();
}

// ---------------------------------------------------------------- measures
double CMapSpline::GetLength(OGRSpatialReference* srs)
{
    // Measured on the samples as computed: a curve that swings beyond the
    // float range still has a length.
    const std::vector<CDoublePoint> curve = CurveSamples();
    // The length is the sum of MapDistance over each pair of consecutive samples, measured in the
    // reference that MeasureReference picks for srs.
    const OGRSpatialReference* reference = MeasureReference(srs);
    double length = 0.0;
    for (size_t i = 1; i < curve.size(); ++i)
        length += MapDistance(curve[i - 1], curve[i], reference);
    return length;
}
