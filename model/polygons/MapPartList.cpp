// The operations the stored multi-part kinds share: part by part in list
// order, with indexes counted through the parts, and the one BLOB of all parts
// borrowed, loaded and written by the whole.
#include "model/polygons/MapPartList.h"

#include "core/MapStyle.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"
#include "model/polygons/MapPointList.h"
#include "model/polygons/VertexRun.h"
#include "model/geometry/ObjectDrawScope.h"
#include "model/geometry/StoredGeometry.h"
#include "model/layers/MapModel.h"
#include "core/Measure.h"
#include "platform/gdi/CDC.h"

#include <ogr_spatialref.h>
#include <sqlite3.h>

#include <algorithm>

namespace {
// Column of mapeGeoData in a whole row of _MapGeoData.
constexpr int kGeoDataColumn = 5;
}

CMapPartList::~CMapPartList() = default;

// ---------------------------------------------------------------- numbering
BOOL CMapPartList::DeleteVertex(int index)
{
    POSITION pos;
    int local;
    // The vertices are loaded first so that the edit changes owned vertices and not ones borrowed
    // from the stored row. While the parts are held flat, the vertex is deleted from the flat
    // array and no part objects are made.
    LoadGeometry();
    if (m_bFlat)
        return DeleteFlatVertex(index);
    // Vertex `index` is counted through the parts in list order, each part by its share. For
    // example, with shares of 4 and 6, index 5 is local vertex 1 of the second part.
    CMapObject* part = FindPartOfVertex(index, pos, local);
    if (!part)
        return FALSE;
    // A part that keeps enough vertices after the loss has just the vertex removed. A part already
    // at its minimum is removed whole instead, through the branch below.
    if (!IsPartAtMinimum(part, local)) {
        if (!DeletePartVertex(part, local))
            return FALSE;
        part->InvalidateDevicePoints();
        SetIndexStale();
        UpdateLayerBounds();
        SetGeometryModified();
        return TRUE;
    }
    // The only remaining part is never removed, so a deletion can never leave the whole with no
    // parts; the call fails instead.
    if (GetPartCount() <= 1)
        return FALSE;
    // RemovePartAt hands the part back to the caller without deleting it and recomputes the
    // boundary, so the part is deleted here.
    RemovePartAt(pos);
    delete part;
    SetGeometryModified();
    return TRUE;
}

// ---------------------------------------------------------------- part by part
bool CMapPartList::EveryPart(const std::function<BOOL(CMapObject*)>& test) const
{
    // A whole with no parts never passes, so the "within" tests that use this helper are false for
    // it rather than vacuously true.
    if (GetPartCount() == 0)
        return false;
    for (POSITION p = GetHeadPartPosition(); p;) {
        if (!test(GetNextPart(p)))
            return false;
    }
    return true;
}

BOOL CMapPartList::IsNearPoint(CFloatPoint* pt, double* tolerance)
{
    // Returns TRUE at the first part within tolerance; the parts after it are not asked.
    return WithPartsPresent([&] {
        for (POSITION p = GetHeadPartPosition(); p;) {
            if (GetNextPart(p)->IsNearPoint(pt, tolerance))
                return TRUE;
        }
        return FALSE;
    });
}

void CMapPartList::GetOutlinePoints(CArray<CFloatPoint, CFloatPoint&>& points)
{
    // Every part appends to the same array in list order, so the outline is the parts' points one
    // part after another.
    WithPartsPresent([&] {
        for (POSITION p = GetHeadPartPosition(); p;)
            GetNextPart(p)->GetOutlinePoints(points);
        return 0;
    });
}

BOOL CMapPartList::IsWithinDeviceCircle(CPoint centre, double radius)
{
    // The whole's own test comes first; the parts are consulted only when it fails.
    if (CMapObject::IsWithinDeviceCircle(centre, radius))
        return TRUE;
    // Runs held flat with their device points are tested on those points, as
    // each part tests its own: a row of many parts makes no part object.
    if (m_bFlat && m_Flat.HasDevice()) {
        // Distances are compared squared, so no square root is taken. For example, radius 5 gives
        // a limit of 25: an offset of (3,4) squares to 25 and passes, while (4,4) squares to 32
        // and fails the whole test.
        const double limit = radius * radius;
        for (const POINT& p : m_Flat.device)
            if ((double)SquaredDeviceDistance(p, centre) > limit)
                return FALSE;
        return m_Flat.RunCount() > 0;
    }
    return EveryPart([&](CMapObject* part) { return part->IsWithinDeviceCircle(centre, radius); });
}

BOOL CMapPartList::IsWithinCircle(CFloatPoint* centre, double* radius)
{
    // The short-circuit means the parts are made present only when the whole's own test fails.
    return CMapObject::IsWithinCircle(centre, radius) || WithPartsPresent([&] {
        return EveryPart([&](CMapObject* part) { return part->IsWithinCircle(centre, radius); });
    });
}

void CMapPartList::ReverseDirection(bool reverse)
{
    // Walking the list calls EnsureParts, so a whole still held flat gets its part objects first.
    for (POSITION p = GetHeadPartPosition(); p;)
        GetNextPart(p)->ReverseDirection(reverse);
}

double CMapPartList::GetDistance(CFloatPoint pt)
{
    return WithPartsPresent([&] {
        // The result is -1 when there are no parts; otherwise it is the smallest distance of any
        // part. For example, parts at 3.0 and 1.5 give 1.5.
        double nearest = -1.0;
        for (POSITION p = GetHeadPartPosition(); p;) {
            const double d = GetNextPart(p)->GetDistance(pt);
            if (nearest < 0.0 || d < nearest)
                nearest = d;
        }
        return nearest;
    });
}

int CMapPartList::InsertVertex(int x, int y, double* originX, double* originY, double* zoom)
{
    LoadGeometry();
    bool inserted = false;
    if (m_bFlat) {
        inserted = InsertFlatVertex(x, y, *originX, *originY, *zoom);
    } else {
        // Only the first part that accepts the vertex takes it, and the loop stops there. When no
        // part accepts it, the call returns FALSE and nothing is marked changed.
        for (POSITION p = GetHeadPartPosition(); p && !inserted;)
            inserted = GetNextPart(p)->InsertVertex(x, y, originX, originY, zoom) != 0;
    }
    if (!inserted)
        return FALSE;
    SetIndexStale();
    UpdateLayerBounds();
    SetGeometryModified();
    return TRUE;
}

void CMapPartList::SetLayer(CMapLayer* layer)
{
    // While flat there are no part objects to give the layer to, so only the whole takes it.
    if (m_bFlat) {
        CMapObject::SetLayer(layer);
        return;
    }
    CMapObject::SetLayer(layer);
    for (POSITION p = GetHeadPartPosition(); p;)
        GetNextPart(p)->SetLayer(layer);
}

void CMapPartList::Deselect()
{
    // While flat there are no part objects, so the whole's own version serves and the part list is
    // not walked.
    if (m_bFlat)
        CMapObject::Deselect();
    else
        CMapMultiPart::Deselect();
}

void CMapPartList::SetCacheFlag(BOOL set)
{
    if (m_bFlat)
        CMapObject::SetCacheFlag(set);
    else
        CMapMultiPart::SetCacheFlag(set);
}

void CMapPartList::ShiftDevicePoints(int dx, int dy)
{
    // Flat device points are shifted in place. This is what lets them serve across scrolls until
    // the zoom or the geometry changes.
    if (m_bFlat)
        m_Flat.ShiftDevice(dx, dy);
    else
        CMapMultiPart::ShiftDevicePoints(dx, dy);
}

void CMapPartList::DrawHandles(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    if (m_bFlat) {
        // The parts' squares: one at each device point of the last build, the
        // active handle's at its vertex.
        for (const POINT& p : m_Flat.device)
            pDC->PatBlt(p.x - 3, p.y - 3, 7, 7, DSTINVERT);
        // A negative active handle means that no vertex is marked.
        if (m_nActiveHandle < 0)
            return;
        LoadGeometry();
        // An active handle past the last flat vertex draws nothing.
        if (m_nActiveHandle >= m_Flat.VertexCount())
            return;
        // The view height is passed because device y counts from the bottom of the client area.
        const CPoint p = m_Flat.vertices[(size_t)m_nActiveHandle].ToDevice(*originX, *originY, *zoom, GetViewHeight());
        pDC->PatBlt(p.x - 2, p.y - 2, 5, 5, DSTINVERT);
        return;
    }
    for (POSITION p = GetHeadPartPosition(); p;)
        GetNextPart(p)->DrawHandles(pDC, client, originX, originY, zoom);
}

void CMapPartList::UpdateLayerBounds()
{
    if (m_bFlat) {
        // Runs not present leave the row's boundary as it was read.
        if (!m_Flat.present || m_Flat.vertices.empty() || m_Flat.box == m_rcBoundary)
            return;
        SetBoundary(m_Flat.box);
        CMapObject::UpdateLayerBounds();
        return;
    }
    // A part recomputes its boundary from its vertices, which it would ask
    // the whole for one by one.
    const CDoubleRect bounds = WithPartsPresent([&] {
        // The first part's boundary starts the union, so a default rectangle is never merged in.
        // With no parts, the result is the default rectangle.
        CDoubleRect united;
        bool first = true;
        for (POSITION p = GetHeadPartPosition(); p; first = false) {
            CMapObject* part = GetNextPart(p);
            part->UpdateLayerBounds();
            if (first)
                united = part->GetBoundary();
            else
                united.Union(part->GetBoundary());
        }
        return united;
    });
    // An unchanged boundary leaves the layer's bounds alone.
    if (bounds == m_rcBoundary)
        return;
    SetBoundary(bounds);
    CMapObject::UpdateLayerBounds();
}

int CMapPartList::GetHandleCount()
{
    // While flat there is one handle per flat vertex.
    if (m_bFlat)
        return m_Flat.VertexCount();
    int count = 0;
    for (POSITION p = GetHeadPartPosition(); p;)
        count += GetNextPart(p)->GetHandleCount();
    return count;
}

CFloatPoint CMapPartList::GetHandlePoint(int index)
{
    if (m_bFlat) {
        // AttachGeometry returns 1 only when this call borrowed the vertices, so the detach below
        // undoes only its own borrow.
        const int attached = AttachGeometry();
        const int count = m_Flat.VertexCount();
        // The index wraps into range. For example, with 10 vertices, -1 becomes 9 and 12 becomes
        // 2.
        const CFloatPoint p = count > 0 ? m_Flat.vertices[(size_t)(((index % count) + count) % count)] : CFloatPoint();
        if (attached)
            DetachGeometry();
        return p;
    }
    const int count = GetHandleCount();
    if (count <= 0)
        return CFloatPoint();
    index = ((index % count) + count) % count;
    // Each part's handle count is subtracted until the index falls inside a part. For example,
    // with parts of 4 and 6 handles, index 7 is handle 3 of the second part.
    for (POSITION p = GetHeadPartPosition(); p;) {
        CMapObject* part = GetNextPart(p);
        const int n = part->GetHandleCount();
        if (index < n)
            return part->GetHandlePoint(index);
        index -= n;
    }
    return CFloatPoint();
}

int CMapPartList::HitTestHandle(int x, int y, double* originX, double* originY, double* zoom)
{
    if (m_bFlat) {
        LoadGeometry();
        const int height = GetViewHeight();
        for (int i = 0; i < m_Flat.VertexCount(); ++i) {
            const CPoint p = m_Flat.vertices[(size_t)i].ToDevice(*originX, *originY, *zoom, height);
            // The hit area is a box from 3 below to 3 above each vertex's device point. The first
            // vertex hit wins.
            if (CRect(p.x - 3, p.y - 3, p.x + 3, p.y + 3).PtInRect(CPoint(x, y)))
                return i;
        }
        return -1;
    }
    int before = 0;
    for (POSITION p = GetHeadPartPosition(); p;) {
        CMapObject* part = GetNextPart(p);
        const int hit = part->HitTestHandle(x, y, originX, originY, zoom);
        // A part's local hit is turned into the whole's numbering by adding the handles of the
        // parts before it. For example, a hit at 2 in the second part after a 5-handle part
        // returns 7.
        if (hit != -1)
            return before + hit;
        before += part->GetHandleCount();
    }
    return -1;
}

int CMapPartList::SetActiveHandle(int index)
{
    if (m_bFlat) {
        // The parts take the handle when they are made.
        m_nActiveHandle = index;
        return m_Flat.VertexCount();
    }
    // Each part gets the index relative to its own first handle, which is negative or past the
    // part's count for parts that do not hold it. For example, index 7 with a first part of 5
    // handles gives the first part 7 and the second part 2. The return value is the total handle
    // count.
    m_nActiveHandle = index;
    int before = 0;
    for (POSITION p = GetHeadPartPosition(); p;) {
        CMapObject* part = GetNextPart(p);
        part->SetActiveHandle(index - before);
        before += part->GetHandleCount();
    }
    return before;
}

void CMapPartList::MoveBy(int dx, int dy, double* zoom)
{
    // The vertices are loaded before moving, so that the moved vertices are owned ones.
    LoadGeometry();
    if (m_bFlat) {
        MoveFlatBy(dx, dy, *zoom);
    } else {
        for (POSITION p = GetHeadPartPosition(); p;)
            GetNextPart(p)->MoveBy(dx, dy, zoom);
    }
    // The boundary is offset by the move converted to map units at this zoom, not recomputed from
    // the vertices. The layer's bounds and the row are then updated at once through SaveChanges.
    const CDoublePoint m = MoveOffset(dx, dy, *zoom);
    SetIndexStale();
    SetGeometryModified();
    CDoubleRect moved = m_rcBoundary;
    moved.Offset(m.x, m.y);
    SetBoundary(moved);
    CMapObject::UpdateLayerBounds();
    SaveChanges();
}

void CMapPartList::MoveHandle(CDC* pDC, int handle, int x, int y, double* originX, double* originY, double* zoom)
{
    LoadGeometry();
    if (m_bFlat) {
        if (MoveFlatHandle(pDC, handle, x, y, *originX, *originY, *zoom)) {
            SetGeometryModified();
            UpdateLayerBounds();
        }
        return;
    }
    for (POSITION p = GetHeadPartPosition(); p;) {
        CMapObject* part = GetNextPart(p);
        const int n = part->GetHandleCount();
        // The handle index is counted through the parts as in GetHandlePoint, but without
        // wrapping. A handle outside every part, or a negative one, moves nothing and marks
        // nothing modified.
        if (handle >= 0 && handle < n) {
            part->MoveHandle(pDC, handle, x, y, originX, originY, zoom);
            SetGeometryModified();
            UpdateLayerBounds();
            return;
        }
        handle -= n;
    }
}

void CMapPartList::RefreshDevicePoints()
{
    if (m_bFlat) {
        // Without a map there is no origin or zoom to build device points from, so nothing is
        // refreshed.
        CMapModel* map = GetMap();
        if (!map)
            return;
        double originX = map->GetXOffset(), originY = map->GetYOffset(), zoom = map->GetZoom();
        // When the flat build fails, control falls through to the part loop. Walking the list
        // there makes the part objects.
        if (BuildFlatDevice(map->GetClientRect(), &originX, &originY, &zoom))
            return;
    }
    WithPartsPresent([&] {
        for (POSITION p = GetHeadPartPosition(); p;)
            GetNextPart(p)->RefreshDevicePoints();
        return 0;
    });
}

void CMapPartList::CheckDeviceZoom(double* zoom)
{
    if (m_bFlat) {
        // Device points built at another zoom are dropped, so the next refresh builds them again.
        if (*zoom != m_Flat.deviceZoom)
            m_Flat.DropDevice();
        return;
    }
    for (POSITION p = GetHeadPartPosition(); p;)
        GetNextPart(p)->CheckDeviceZoom(zoom);
}

BOOL CMapPartList::IsInsidePolygon(const CFloatPoint* ring, int count)
{
    // The short-circuit means the parts are made present only when the whole's own test fails.
    return CMapObject::IsInsidePolygon(ring, count) || WithPartsPresent([&] {
        return EveryPart([&](CMapObject* part) { return part->IsInsidePolygon(ring, count); });
    });
}

void CMapPartList::AdjustDeviceHeight(int newHeight)
{
    if (m_bFlat) {
        // Device y counts from the bottom of the client area.
        m_Flat.ShiftDevice(0, newHeight - GetViewHeight());
        return;
    }
    for (POSITION p = GetHeadPartPosition(); p;)
        GetNextPart(p)->AdjustDeviceHeight(newHeight);
}

int CMapPartList::GetPointCount()
{
    if (m_bFlat)
        return m_Flat.VertexCount();
    int count = 0;
    // Each part is counted by PartShare, which is the same share FindPartOfVertex counts by, so
    // vertex numbering and this total agree.
    for (POSITION p = GetHeadPartPosition(); p;)
        count += PartShare(GetNextPart(p));
    return count;
}

int CMapPartList::GetStoredRunCount()
{
    if (m_bFlat)
        return m_Flat.RunCount();
    std::vector<StoredRun> runs;
    // Without flat runs, the count is the number of stored runs that the parts make up.
    CollectRuns(runs);
    return (int)runs.size();
}

double CMapPartList::GetLength(OGRSpatialReference* srs)
{
    // The reference is made geographic-aware here: a geographic reference measures along the
    // sphere.
    srs = MeasureReference(srs);
    if (m_bFlat) {
        const bool spherical = srs && srs->IsGeographic();
        const bool lines = GetType() == MAP_OBJECT_POLYPOLYLINE;
        return MeasureParts([&] {
            // Lines sum each run as an open chain. Polygons sum each part's outer ring perimeter
            // and then add the perimeter of each of its holes.
            return SumFlatParts(
                [&](int run) {
                    if (!lines)
                        return FlatRingPerimeter(run, spherical);
                    const CFlatRuns::Run line = m_Flat.RunPoints(run);
                    return RunChainLength(line.points, line.count, false, spherical);
                },
                [&](double part, int hole) { return part + FlatRingPerimeter(hole, spherical); });
        });
    }
    return MeasureParts([&] {
        double sum = 0.0;
        for (POSITION p = GetHeadPartPosition(); p;)
            sum += GetNextPart(p)->GetLength(srs);
        return sum;
    });
}

BOOL CMapPartList::ContainsPoint(CDoublePoint* pt)
{
    if (!m_bFlat)
        return CMapMultiPart::ContainsPoint(pt);
    bool inPart = false, inHole = false;
    // Flat runs are tested by their bounding boxes. Runs opened by a hole separator count as
    // holes, and all other runs count as parts.
    VisitFlatRuns([&](const CFloatPoint* run, int count, RunSeparator before) {
        if (BoxOfRun(run, count).ContainsPoint(*pt))
            (before == RunSeparator::Hole ? inHole : inPart) = true;
    });
    return inPart && !inHole;
}

bool CMapPartList::VisitFlatRuns(const std::function<void(const CFloatPoint*, int, RunSeparator)>& visit)
{
    if (!m_bFlat)
        return false;
    // The vertices are borrowed only for the walk. The return value is false when the whole is not
    // flat or no vertices could be made present, so the caller can tell that nothing was visited.
    const int attached = AttachGeometry();
    const bool present = m_Flat.present;
    for (int run = 0; present && run < m_Flat.RunCount(); ++run) {
        const CFlatRuns::Run points = m_Flat.RunPoints(run);
        visit(points.points, points.count, m_Flat.separators[(size_t)run]);
    }
    if (attached)
        DetachGeometry();
    return present;
}

double CMapPartList::SumFlatParts(const std::function<double(int)>& ofRun,
                                  const std::function<double(double, int)>& withHole) const
{
    double sum = 0.0;
    if (!m_Flat.present)
        return sum;
    // Runs are grouped into parts: ofRun is applied to the first run of each group, and withHole
    // folds in each following run in order. When no vertices are present, the sum is 0.
    ForEachFlatPart(!RunsAreParts(), [&](int first, int end) {
        double part = ofRun(first);
        for (int hole = first + 1; hole < end; ++hole)
            part = withHole(part, hole);
        sum += part;
        return true;
    });
    return sum;
}

double CMapPartList::FlatRingPerimeter(int run, bool spherical) const
{
    const CFlatRuns::Run ring = m_Flat.RunPoints(run);
    // A ring of two vertices has no perimeter on the sphere.
    if (spherical && ring.count <= 2)
        return 0.0;
    return RunChainLength(ring.points, ring.count, true, spherical);
}

double CMapPartList::FlatRingArea(int run, bool spherical) const
{
    const CFlatRuns::Run ring = m_Flat.RunPoints(run);
    // Fewer than three vertices enclose no area.
    if (ring.count < 3)
        return 0.0;
    return spherical ? SphericalRingArea(ring.points, ring.count) : PlanarRingArea(ring.points, ring.count);
}

bool CMapPartList::FlatRingContains(int run, const CFloatPoint& pt) const
{
    const CFlatRuns::Run ring = m_Flat.RunPoints(run);
    const CDoubleRect box = BoxOfRun(ring.points, ring.count);
    const double x = pt.x, y = pt.y;
    // A quick rejection by the ring's box, widened by kEpsilon on every side, so that a point on
    // the box edge still reaches the full test. Y grows from bottom to top.
    if (!(box.left - kEpsilon <= x && x <= box.right + kEpsilon && box.bottom - kEpsilon <= y
          && y <= box.top + kEpsilon))
        return false;
    return RingHasPointInside(ring.points, ring.count, x, y);
}

void CMapPartList::DrawEachPart(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    for (POSITION p = GetHeadPartPosition(); p;) {
        CMapObject* part = GetNextPart(p);
        // Each part is given the whole's layer-style choice before it is drawn, so all parts
        // follow the whole.
        part->SetUseLayerStyle(UsesLayerStyle());
        part->Draw(pDC, client, originX, originY, zoom);
    }
}

void CMapPartList::DrawTracking(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    // When flat device points can be drawn, no part objects are made. Otherwise the walk below
    // makes them.
    if (m_bFlat && DrawFlatTracking(pDC))
        return;
    for (POSITION p = GetHeadPartPosition(); p;)
        GetNextPart(p)->DrawTracking(pDC, client, originX, originY, zoom);
}

CMapObject* CMapPartList::CloneParts(CMapPartList* clone, CMapLayer* target, bool markLoaded)
{
    if (m_bFlat) {
        const int attached = AttachGeometry();
        // A flat whole with vertices present is copied flat. Otherwise the copy falls through to
        // the part path, which makes the parts.
        if (m_Flat.present) {
            CMapObject* copy = CloneFlat(clone, target, markLoaded);
            if (attached)
                DetachGeometry();
            return copy;
        }
        if (attached)
            DetachGeometry();
    }
    const int attached = AttachGeometry();
    // A stored object whose vertices neither are in memory nor come from its
    // row (damaged since it was read) would be written as a damaged row.
    if (target && m_nMapeID >= 0 && m_pLayer && !IsGeometryLoaded() && !IsGeometryBorrowed() && !HoldsOwnedParts()) {
        delete clone;
        m_pLayer->RefuseDamagedRow(m_nMapeID);
    }
    // Each part's clone goes through AddPart, so it takes the clone's style, layer and parent, and
    // widens the clone's boundary.
    CopyInto(clone, *GetStyle());
    for (POSITION p = GetHeadPartPosition(); p;)
        clone->AddPart(GetNextPart(p)->Clone(nullptr));
    if (attached)
        DetachGeometry();
    // The copy's parts own their vertices, wherever the original's came from.
    clone->m_dwFlags &= ~kGeometryBorrowed;
    if (markLoaded)
        clone->SetGeometryLoaded();
    return PlaceClone(clone, target);
}

// ---------------------------------------------------------------- storage
std::vector<BYTE> CMapPartList::GetGeometryBlob()
{
    // Flat vertices are written in Double layout. Parts are joined from their stored runs.
    if (m_bFlat)
        return m_Flat.Blob(VertexLayout::Double);
    std::vector<StoredRun> runs;
    CollectRuns(runs);
    return JoinStoredRuns(runs);
}

void CMapPartList::BindGeometryColumn(CSQLiteStatement& stmt, int index) const
{
    // The blob is bound with SQLITE_TRANSIENT because it is local. An empty blob is bound with a
    // non-null one-byte pointer and a length of 0.
    const std::vector<BYTE> blob = const_cast<CMapPartList*>(this)->GetGeometryBlob();
    static const BYTE kNone = 0;
    stmt.BindBlob(index, blob.empty() ? &kNone : blob.data(), (int)blob.size(), SQLITE_TRANSIENT);
}

bool CMapPartList::LoadPartsFromRow(CSQLiteStatement* stmt)
{
    const int size = stmt->ColumnBytes(kGeoDataColumn);
    const BYTE* data = static_cast<const BYTE*>(stmt->ColumnBlob(kGeoDataColumn));
    const VertexLayout layout = GetStoredLayout();
    const int vertexSize = VertexRecordSize(layout);
    // A column smaller than one vertex record gives no parts.
    if (!data || size < vertexSize)
        return false;
    // Runs that do not match the kind's layout make no parts: the object
    // keeps its row's state and has no geometry.
    if (FindStoredGeometryFault(GetType(), data, size, layout)) {
        CMapObject::LoadFromRow(stmt);
        return false;
    }
    // The runs are kept flat when the whole is already flat or has no parts yet. Otherwise each
    // run adds a part object behind the existing parts.
    const bool flat = m_bFlat || GetPartCount() == 0;
    const auto addRun = [&](RunSeparator before) {
        if (!flat) {
            AddRunPart(before);
            return;
        }
        m_Flat.separators.push_back(before);
        if (before == RunSeparator::Hole)
            ++m_nFlatHoles;
    };
    if (flat) {
        m_bFlat = true;
        m_Flat = CFlatRuns();
        m_nFlatHoles = 0;
    }
    addRun(RunSeparator::None);
    // The loop steps whole records, so trailing bytes shorter than a record are ignored. For
    // example, a blob with one hole marker and one part marker makes three runs with separators
    // None, Hole and Part, and counts one hole.
    for (int at = 0; at + vertexSize <= size; at += vertexSize) {
        const CFloatPoint p = GetVertexRecord(data + at, layout);
        if (IsHoleSeparator(p))
            addRun(RunSeparator::Hole);
        else if (IsPartSeparator(p))
            addRun(RunSeparator::Part);
    }
    // The row's other columns are read after the runs are set up.
    CMapObject::LoadFromRow(stmt);
    return true;
}

// ---------------------------------------------------------------- flat runs
void CMapPartList::EnsureParts() const
{
    if (!m_bFlat)
        return;
    auto* self = const_cast<CMapPartList*>(this);
    // The flat state is taken out and m_bFlat is cleared before any part is added. From then on,
    // GetPartCount and CollectRuns see the part list rather than the flat count.
    CFlatRuns flat = std::move(m_Flat);
    m_Flat = CFlatRuns();
    m_bFlat = false;
    // Parts added one by one would make the boundary theirs: it stays the row's.
    const CDoubleRect boundary = m_rcBoundary;
    for (const RunSeparator before : flat.separators)
        self->AddRunPart(before);
    // When vertices are present, each run's vertices go to its part in order, with ownership as
    // flat.owned says. Extra parts or runs beyond the shorter list get nothing.
    if (flat.present) {
        std::vector<StoredRun> runs;
        CollectRuns(runs);
        for (size_t r = 0; r < runs.size() && r < flat.ends.size(); ++r) {
            const CFlatRuns::Run points = flat.RunPoints((int)r);
            runs[r].target->TakeStoredPoints(points.points, points.count, flat.owned);
        }
    }
    self->m_rcBoundary = boundary;
    // The active handle is handed on to the new parts, which take it relative to their own
    // numbering.
    self->SetActiveHandle(m_nActiveHandle);
    // Drawn before, the parts are drawn (and hit and given handles) at once.
    if (flat.HasDevice())
        self->RefreshDevicePoints();
}

int CMapPartList::ConvertFlatVertices(const std::function<bool(CFloatPoint*, int)>& convert)
{
    // The return value of -1 tells the caller to convert part by part instead.
    if (!m_bFlat)
        return -1;
    LoadGeometry();
    // Converted as one copy, so that a failure leaves every vertex as it was.
    std::vector<CFloatPoint> vertices = m_Flat.vertices;
    if (!convert(vertices.data(), (int)vertices.size()))
        return 0;
    m_Flat.vertices.swap(vertices);
    // After success, the box is recomputed and the device points are dropped, since every map
    // coordinate may have moved.
    m_Flat.box = BoxOfRun(m_Flat.vertices.data(), (int)m_Flat.vertices.size());
    m_Flat.DropDevice();
    InvalidateDevicePoints();
    SetIndexStale();
    return 1;
}

CMapObject* CMapPartList::CloneFlat(CMapPartList* clone, CMapLayer* target, bool markLoaded)
{
    CopyInto(clone, *GetStyle());
    // The copy owns its vertices and keeps the original's boundary. Device points are not copied,
    // so the copy builds its own.
    clone->m_bFlat = true;
    clone->m_Flat.separators = m_Flat.separators;
    clone->m_Flat.vertices = m_Flat.vertices;
    clone->m_Flat.ends = m_Flat.ends;
    clone->m_Flat.box = m_Flat.box;
    clone->m_Flat.present = clone->m_Flat.owned = true;
    clone->m_nFlatHoles = m_nFlatHoles;
    clone->m_rcBoundary = m_rcBoundary;
    clone->m_dwFlags &= ~kGeometryBorrowed;
    if (markLoaded)
        clone->SetGeometryLoaded();
    return PlaceClone(clone, target);
}

bool CMapPartList::BuildFlatDevice(const RECT* client, double* originX, double* originY, double* zoom)
{
    if (!m_bFlat)
        return false;
    // Points of this zoom are shifted with every scroll: they serve until
    // the geometry changes.
    if (m_Flat.HasDevice() && m_Flat.deviceZoom == *zoom && !AreDevicePointsStale())
        return true;
    // The vertices are borrowed only for the build. Device points are validated only when the
    // build succeeds.
    const int attached = AttachGeometry();
    const bool built = m_Flat.BuildDevice(client, *originX, *originY, *zoom);
    if (attached)
        DetachGeometry();
    if (built)
        ValidateDevicePoints();
    return built;
}

template <class Figures>
void CMapPartList::ForEachFlatFigureSet(bool perPart, const Figures& figures) const
{
    // A build makes one figure per run.
    if (m_Flat.deviceCounts.size() != (size_t)m_Flat.RunCount())
        return;
    size_t start = 0;
    ForEachFlatPart(perPart, [&](int first, int last) {
        // Each call returns the next offset into the device points, and that offset is passed on
        // to the following group.
        start = figures(first, last, start);
        return true;
    });
}

void CMapPartList::DrawFlatRings(CDC* pDC, const CMapStyle* style, bool perPart)
{
    CStyleDrawScope selection(pDC, style, true);
    const int runs = (int)m_Flat.deviceCounts.size();
    // A whole with holes that is not drawn per part fills all its runs as one figure set, starting
    // at device offset 0.
    if (!perPart && FlatHasHoles()) {
        FillFlatFigures(pDC, m_Flat, 0, runs, 0);
        return;
    }
    ForEachFlatFigureSet(perPart, [&](int first, int last, size_t start) {
        // A group where last - first exceeds 1 is filled together. Other groups are drawn as
        // figures.
        return last - first > 1 ? FillFlatFigures(pDC, m_Flat, first, last, start)
                                : DrawFlatFigures(pDC, m_Flat, first, last, start, TRUE);
    });
}

BOOL CMapPartList::HitFlatRings(int x, int y, bool perPart) const
{
    int outer = 0, holes = 0;
    bool hit = false;
    ForEachFlatFigureSet(perPart, [&](int first, int last, size_t start) {
        bool inOuter = false, inHole = false;
        start = m_Flat.ForEachFigure(first, last, start, [&](int f, const POINT* points, INT n) {
            // A nonzero winding number means the point is inside that figure.
            if (n <= 0 || DeviceWindingNumber(n, points, x, y) == 0)
                return;
            const bool isHole = m_Flat.separators[(size_t)f] == RunSeparator::Hole;
            ++(isHole ? holes : outer);
            (isHole ? inHole : inOuter) = true;
        });
        // Per part, a hit needs some group where the point is in an outer ring and in none of that
        // group's holes.
        hit = hit || (inOuter && !inHole);
        return start;
    });
    if (perPart)
        return hit ? TRUE : FALSE;
    // For the whole with holes, the point must be in more outer rings than hole rings. For
    // example, inside one outer ring and its hole gives 1 < 1, a miss; inside the outer ring only
    // is a hit.
    return (FlatHasHoles() ? holes < outer : outer > 0) ? TRUE : FALSE;
}

void CMapPartList::Distribute(const CFloatPoint* records, int count, bool own)
{
    std::vector<StoredRun> runs;
    CollectRuns(runs);
    // The records are split among the parts' runs in order. `own` says whether the parts take
    // ownership of them or only point into them.
    SplitStoredRuns(records, count, runs, own);
}

bool CMapPartList::HoldsOwnedParts() const
{
    // Borrowed points are held by the parts too, but they are not owned, so this returns false.
    if (m_dwFlags & kGeometryBorrowed)
        return false;
    std::vector<StoredRun> runs;
    CollectRuns(runs);
    return std::any_of(runs.begin(), runs.end(), [](const StoredRun& run) { return run.target->GetPoints(); });
}

int CMapPartList::AttachGeometry()
{
    if (m_bFlat) {
        // Nothing is borrowed when the vertices are loaded, already present, or the object has no
        // row.
        if (IsGeometryLoaded() || m_Flat.present || m_nMapeID == -1)
            return 0;
        CStoredRecords records(m_pLayer, m_nMapeID);
        if (!records.Borrow() || !m_Flat.Read(records.GetRecords(), records.GetCount(), false))
            return 0;
        SetGeometryBorrowed(TRUE);
        return 1;
    }
    if (IsGeometryLoaded() || IsGeometryBorrowed() || HoldsOwnedParts())
        return 0;
    // An object without a row of its own borrows through its parent.
    if (m_nMapeID == -1)
        return m_pParent ? m_pParent->AttachGeometry() : 0;
    auto records = std::make_unique<CStoredRecords>(m_pLayer, m_nMapeID);
    // When the row's runs no longer fit the parts, nothing is borrowed.
    if (!records->Borrow() || !FitsParts(records->GetRecords(), records->GetCount()))
        return 0;
    Distribute(records->GetRecords(), records->GetCount(), false);
    // m_pBorrowed keeps the records alive while the parts point into them.
    m_pBorrowed = std::move(records);
    SetGeometryBorrowed(TRUE);
    return 1;
}

void CMapPartList::DetachGeometry()
{
    if (m_bFlat) {
        if (!(m_dwFlags & kGeometryBorrowed))
            return;
        // Owned flat vertices are kept; only borrowed ones are dropped.
        if (!m_Flat.owned)
            m_Flat.Drop();
        SetGeometryBorrowed(FALSE);
        return;
    }
    if (m_nMapeID == -1) {
        if (m_pParent && !IsGeometryLoaded())
            m_pParent->DetachGeometry();
        return;
    }
    if (!(m_dwFlags & kGeometryBorrowed))
        return;
    std::vector<StoredRun> runs;
    CollectRuns(runs);
    // The parts release their points before m_pBorrowed is reset, since those points point into
    // the borrowed records.
    for (const StoredRun& run : runs)
        run.target->ReleaseStoredPoints();
    m_pBorrowed.reset();
    SetGeometryBorrowed(FALSE);
}

void CMapPartList::LoadGeometry()
{
    if (m_bFlat) {
        if (IsGeometryLoaded())
            return;
        if (!m_Flat.present) {
            // With no vertices present and no row, there is nothing to load.
            if (m_nMapeID == -1)
                return;
            CStoredRecords records(m_pLayer, m_nMapeID);
            records.Load();
            // A row damaged since it was read gives none of its vertices.
            if (!m_Flat.Read(records.GetRecords(), records.GetCount(), true))
                return;
        }
        // Vertices already present are kept and marked owned.
        m_Flat.owned = true;
        SetGeometryBorrowed(FALSE);
        SetGeometryLoaded();
        return;
    }
    if (IsGeometryLoaded())
        return;
    if (m_nMapeID == -1) {
        if (m_pParent)
            m_pParent->LoadGeometry();
        return;
    }
    // Parts that already own their points count as loaded without reading the row.
    if (HoldsOwnedParts()) {
        SetGeometryLoaded();
        return;
    }
    std::vector<StoredRun> runs;
    CollectRuns(runs);
    if (m_dwFlags & kGeometryBorrowed) {
        // What is borrowed is the stored row: owning a copy needs no query.
        for (const StoredRun& run : runs)
            run.target->TakeStoredPoints(run.target->GetPoints(), run.target->GetPointCount(), true);
        m_pBorrowed.reset();
        SetGeometryBorrowed(FALSE);
    } else {
        CStoredRecords records(m_pLayer, m_nMapeID);
        records.Load();
        // A row damaged since the parts were read gives none of its vertices.
        if (!FitsParts(records.GetRecords(), records.GetCount()))
            return;
        // The loaded records are split among the parts with ownership.
        SplitStoredRuns(records.GetRecords(), records.GetCount(), runs, true);
    }
    SetGeometryLoaded();
}

bool CMapPartList::FitsParts(const CFloatPoint* records, int count) const
{
    std::vector<StoredRun> runs;
    CollectRuns(runs);
    // Checks that the records split into the runs the parts expect.
    return StoredRunsFit(records, count, runs);
}

void CMapPartList::UnloadGeometry()
{
    if (m_bFlat) {
        // The flat vertices are dropped and the flags cleared, so the next use reads the row
        // again.
        m_Flat.Drop();
        SetGeometryBorrowed(FALSE);
        ClearGeometryLoaded();
        return;
    }
    // The object detaches first, so that borrowed points are released before each part unloads its
    // own.
    DetachGeometry();
    std::vector<StoredRun> runs;
    CollectRuns(runs);
    for (const StoredRun& run : runs)
        run.target->UnloadGeometry();
    ClearGeometryLoaded();
}

void CMapPartList::SaveChanges()
{
    // An object with a negative row id has no row to write.
    if (m_nMapeID < 0)
        return;
    // The geometry column is rewritten only when the vertices are loaded. The rest of the row is
    // saved by the base.
    if (m_dwFlags & kGeometryLoaded) {
        SetGeometryModified();
        SaveGeometryColumn([&](CSQLiteStatement& stmt) { BindGeometryColumn(stmt, 0); });
    }
    CMapObject::SaveChanges();
}
