// Polygons with holes: the outer ring's polygon behaviour followed by the
// same operation on each inner ring, one BLOB for all rings, and drawing as
// one filled path so that the holes stay empty.
#include "model/polygons/MapAdvPolygon.h"

#include "core/MapStyle.h"
#include "core/Measure.h"
#include "core/SQLiteStatement.h"
#include "model/geometry/StoredGeometry.h"
#include "model/layers/MapLayer.h"
#include "model/geometry/ObjectDrawScope.h"
#include "model/layers/MapModel.h"
#include "model/polygons/RingPath.h"
#include "model/polygons/VertexRun.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// The index of the geometry blob in the row statement LoadFromRow reads.
constexpr int kGeoDataColumn = 5;
}

CMapAdvPolygon::CMapAdvPolygon()
{
    m_nType = MAP_OBJECT_ADVPOLYGON;
    m_Rings.SetParent(this);
}

CMapAdvPolygon::~CMapAdvPolygon()
{
    // The rings' borrows end before the outer ring's statement goes.
    for (POSITION p = m_Rings.GetHeadPartPosition(); p;)
        static_cast<CMapPolygon*>(m_Rings.GetNextPart(p))->ReleaseStoredPoints();
}

void CMapAdvPolygon::EnsureRings() const
{
    if (!m_Packed.active)
        return;
    // m_Packed is emptied before any ring is added, because AddInnerRing calls EnsureRings again,
    // which must then return at once.
    PackedHoles packed = std::move(m_Packed);
    m_Packed = PackedHoles();
    auto* self = const_cast<CMapAdvPolygon*>(this);
    // One ring object is made per hole separator. Vertices are handed over only when present,
    // owned as the packed runs were.
    for (int h = 0; h < packed.runs.RunCount(); ++h) {
        auto* ring = new CMapPolygon;
        self->AddInnerRing(ring);
        if (packed.runs.present) {
            const CFlatRuns::Run points = packed.runs.RunPoints(h);
            ring->TakeStoredPoints(points.points, points.count, packed.runs.owned);
        }
    }
    // Each ring's active handle is the whole's handle minus the vertices before it. For example,
    // with an outer ring of 5, handle 7, and rings of 3 and 4, the first ring gets 2 and the
    // second gets -1.
    int before = m_nCount;
    for (POSITION p = m_Rings.GetHeadPartPosition(); p;) {
        CMapObject* ring = m_Rings.GetNextPart(p);
        ring->SetActiveHandle(m_nActiveHandle - before);
        before += ring->GetPointCount();
    }
}

std::vector<CMapPolygon*> CMapAdvPolygon::Rings() const
{
    // Packed holes become ring objects here, so every caller of Rings gets them as objects from
    // then on.
    EnsureRings();
    std::vector<CMapPolygon*> rings;
    for (POSITION p = GetFirstInnerRingPosition(); p;)
        rings.push_back(GetNextInnerRing(p));
    return rings;
}

// ---------------------------------------------------------------- the rings
bool CMapAdvPolygon::EveryRing(const std::function<BOOL(CMapPolygon*)>& test) const
{
    for (CMapPolygon* ring : Rings()) {
        if (!test(ring))
            return false;
    }
    return true;
}

void CMapAdvPolygon::AddInnerRing(CMapPolygon* ring)
{
    EnsureRings();
    // The first ring added gives the collection the outer ring's style, layer and parent.
    if (!m_Rings.GetLayer()) {
        m_Rings.SetStyle(*GetStyle());
        m_Rings.SetLayer(m_pLayer);
        m_Rings.SetParent(this);
    }
    m_Rings.AddPart(ring);
    // An empty ring (one per separator as a row is read) changes no bounds;
    // one with vertices widens them by its own box: recomputing them from
    // every ring would make building a polygon of many holes quadratic.
    if (ring->GetPointCount() == 0)
        return;
    // With no outer vertices there is no box to widen, so the bounds are recomputed in full.
    if (m_nCount == 0) {
        UpdateLayerBounds();
        return;
    }
    ring->UpdateLayerBounds();
    CDoubleRect bounds = m_rcBoundary;
    bounds.Union(ring->GetBoundary());
    // When the ring lies inside the current bounds, the layer is not updated.
    if (bounds == m_rcBoundary)
        return;
    SetBoundary(bounds);
    CMapObject::UpdateLayerBounds();
}

void CMapAdvPolygon::RemoveInnerRingAt(POSITION pos)
{
    m_Rings.RemovePartAt(pos);
    // Taking a ring out may shrink the bounds, so they are recomputed from every ring.
    UpdateLayerBounds();
}

void CMapAdvPolygon::SetInnerRings(CMapPolyPolygon* rings)
{
    EnsureRings();
    m_Rings.MergeParts(rings);
    UpdateLayerBounds();
}

CMapPolygon* CMapAdvPolygon::FindRingOfVertex(int index, POSITION& pos, int& local) const
{
    pos = nullptr;
    local = -1;
    EnsureRings();
    // Indices below the outer ring's count belong to no ring: the result is null with pos null and
    // local -1.
    if (index < m_nCount)
        return nullptr;
    index -= m_nCount;
    for (POSITION p = GetFirstInnerRingPosition(); p;) {
        const POSITION here = p;
        CMapPolygon* ring = GetNextInnerRing(p);
        if (index < ring->GetPointCount()) {
            pos = here;
            local = index;
            return ring;
        }
        // Indices run over the rings in order. For example, with an outer ring of 5 and rings of 3
        // and 4, index 9 is local 1 of the second ring.
        index -= ring->GetPointCount();
    }
    return nullptr;
}

int CMapAdvPolygon::GetTotalPointCount()
{
    if (m_Packed.active)
        return m_nCount + (m_Packed.runs.present ? (int)m_Packed.runs.vertices.size() : 0);
    int count = m_nCount;
    for (CMapPolygon* ring : Rings())
        count += ring->GetPointCount();
    return count;
}

int CMapAdvPolygon::GetTotalHandleCount()
{
    // Packed holes give one handle per vertex.
    if (m_Packed.active)
        return GetTotalPointCount();
    int count = m_nCount;
    for (CMapPolygon* ring : Rings())
        count += ring->GetHandleCount();
    return count;
}

void CMapAdvPolygon::AppendHandlePoints(std::vector<CFloatPoint>& points)
{
    for (int i = 0; i < m_nCount; ++i)
        points.push_back(CMapPolygon::GetHandlePoint(i));
    // The handles follow the same order as the indices FindRingOfVertex resolves: the outer ring's
    // first, then each ring's.
    for (CMapPolygon* ring : Rings()) {
        const int count = ring->GetHandleCount();
        for (int i = 0; i < count; ++i)
            points.push_back(ring->GetHandlePoint(i));
    }
}

BOOL CMapAdvPolygon::DeleteVertex(int index)
{
    LoadGeometry();
    if (index >= 0 && index < m_nCount) {
        // The outer ring keeps at least three vertices, so a deletion from a ring of three is
        // refused.
        if (m_nCount <= 3)
            return FALSE;
        DeletePoint(index);
        InvalidateDevicePoints();
        UpdateLayerBounds();
        return TRUE;
    }
    POSITION pos;
    int local;
    CMapPolygon* ring = FindRingOfVertex(index, pos, local);
    if (!ring)
        return FALSE;
    // A ring of three or fewer vertices is taken out whole and deleted, never left with fewer.
    if (ring->GetPointCount() <= 3) {
        RemoveInnerRingAt(pos);
        delete ring;
    } else {
        ring->DeletePoint(local);
        ring->InvalidateDevicePoints();
        UpdateLayerBounds();
    }
    SetGeometryModified();
    return TRUE;
}

// ---------------------------------------------------------------- flags reaching the rings
void CMapAdvPolygon::Deselect()
{
    CMapPolygon::Deselect();
    m_Rings.Deselect();
}

void CMapAdvPolygon::SetCacheFlag(BOOL set)
{
    CMapPolygon::SetCacheFlag(set);
    m_Rings.SetCacheFlag(set);
}

void CMapAdvPolygon::MarkRings(BOOL set)
{
    CMapPolygon::MarkRings(set);
    for (CMapPolygon* ring : Rings())
        ring->MarkRings(set);
}

void CMapAdvPolygon::ShiftDevicePoints(int dx, int dy)
{
    CMapPolygon::ShiftDevicePoints(dx, dy);
    // Packed holes are shifted as well, so cached drawing and HitTest keep matching the scroll.
    m_Packed.runs.ShiftDevice(dx, dy);
    m_Rings.ShiftDevicePoints(dx, dy);
}

// ---------------------------------------------------------------- outer, then each ring
BOOL CMapAdvPolygon::IsNearPoint(CFloatPoint* pt, double* tolerance)
{
    if (CMapPolygon::IsNearPoint(pt, tolerance))
        return TRUE;
    for (CMapPolygon* ring : Rings()) {
        if (ring->IsNearPoint(pt, tolerance))
            return TRUE;
    }
    return FALSE;
}

BOOL CMapAdvPolygon::IsWithinDeviceCircle(CPoint centre, double radius)
{
    // The test holds if the object-level test passes, or if the outer ring and every ring each
    // pass.
    return CMapObject::IsWithinDeviceCircle(centre, radius)
        || (CMapPolygon::IsWithinDeviceCircle(centre, radius)
            && EveryRing([&](CMapPolygon* ring) { return ring->IsWithinDeviceCircle(centre, radius); }));
}

BOOL CMapAdvPolygon::IsWithinCircle(CFloatPoint* centre, double* radius)
{
    return CMapObject::IsWithinCircle(centre, radius)
        || (CMapPolygon::IsWithinCircle(centre, radius)
            && EveryRing([&](CMapPolygon* ring) { return ring->IsWithinCircle(centre, radius); }));
}

void CMapAdvPolygon::ReverseDirection(bool reverse)
{
    CMapPolygon::ReverseDirection(reverse);
    for (CMapPolygon* ring : Rings())
        ring->ReverseDirection(reverse);
}

double CMapAdvPolygon::GetDistance(CFloatPoint pt)
{
    double nearest = CMapPolygon::GetDistance(pt);
    for (CMapPolygon* ring : Rings()) {
        const double d = ring->GetDistance(pt);
        if (d < nearest)
            nearest = d;
    }
    return nearest;
}

int CMapAdvPolygon::InsertVertex(int x, int y, double* originX, double* originY, double* zoom)
{
    LoadGeometry();
    // The vertex goes to the outer ring if it takes it, otherwise to the first ring that does. The
    // loop stops after an insertion.
    bool inserted = CMapPolygon::InsertVertex(x, y, originX, originY, zoom) != 0;
    for (CMapPolygon* ring : Rings()) {
        if (inserted)
            break;
        inserted = ring->InsertVertex(x, y, originX, originY, zoom) != 0;
    }
    if (inserted)
        SetGeometryModified();
    return inserted ? TRUE : FALSE;
}

void CMapAdvPolygon::Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    // Without rings, this is plain polygon drawing.
    if (GetInnerRingCount() == 0) {
        CMapPolygon::Draw(pDC, client, originX, originY, zoom);
        return;
    }
    CMapObject::Draw(pDC, client, originX, originY, zoom);
    // Nothing is drawn over the figures afterwards: filling the outer ring
    // again would paint over the holes.
    DrawWithHoles(pDC, GetDrawStyle(), client, originX, originY, zoom);
}

void CMapAdvPolygon::DrawWithHoles(CDC* pDC, const CMapStyle* style, const RECT* client, double* originX,
                                   double* originY, double* zoom)
{
    const auto drawCached = [&] {
        CFigureSet& figures = EmptiedFigureSet();
        AppendCacheFigures(m_Cache, figures);
        const CFlatRuns& holes = m_Packed.runs;
        figures.points.insert(figures.points.end(), holes.device.begin(), holes.device.end());
        figures.counts.insert(figures.counts.end(), holes.deviceCounts.begin(), holes.deviceCounts.end());
        FillAndStrokeFigures(pDC, figures);
    };
    // Device points still those of this zoom (scrolls shift them): drawn
    // again without reading the row, as a polygon's cached points are.
    if (m_Packed.active && !m_Packed.runs.deviceCounts.empty() && m_Packed.runs.deviceZoom == *zoom && m_Cache.IsFilled()
        && !m_Cache.IsClipped() && !AreDevicePointsStale() && m_Cache.GetZoom() == *zoom) {
        CStyleDrawScope selection(pDC, style, true);
        drawCached();
        return;
    }
    // The row's geometry is borrowed here only if nothing else had attached it, and is released
    // only in that case.
    const int attached = AttachGeometry();
    // The cached path needs packed vertices whose device points can be built. Otherwise Rings()
    // below turns the packed holes into ring objects for good.
    if (m_Packed.active && m_Packed.runs.present && BuildPackedDevicePoints(client, *originX, *originY, *zoom)) {
        CStyleDrawScope selection(pDC, style, true);
        BuildDevicePoints(pDC, client, originX, originY, zoom);
        drawCached();
    } else {
        std::vector<CMapPolygon*> rings = Rings();
        // The outer ring leads the list, so the holes are drawn inside it as one path.
        rings.insert(rings.begin(), this);
        DrawRingsAsOnePath(pDC, rings, style, client, originX, originY, zoom);
    }
    if (attached)
        DetachGeometry();
}

bool CMapAdvPolygon::BuildPackedDevicePoints(const RECT* client, double originX, double originY, double zoom)
{
    return m_Packed.runs.BuildDevice(client, originX, originY, zoom);
}

void CMapAdvPolygon::SetLayer(CMapLayer* layer)
{
    CMapPolygon::SetLayer(layer);
    m_Rings.SetLayer(layer);
}

void CMapAdvPolygon::DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    if (GetInnerRingCount() == 0) {
        CMapPolygon::DrawSelected(pDC, client, originX, originY, zoom);
        return;
    }
    // On an editable layer the selection shows as handles alone.
    if (IsLayerEditable()) {
        DrawHandles(pDC, client, originX, originY, zoom);
        return;
    }
    DrawWithHoles(pDC, GetMapStyle(), client, originX, originY, zoom);
}

BOOL CMapAdvPolygon::HitTest(int x, int y, double* originX, double* originY, double* zoom)
{
    if (!CMapPolygon::HitTest(x, y, originX, originY, zoom))
        return FALSE;
    // A point inside any hole figure of the last build is no hit. With no build yet, there are no
    // figures and the outer ring's hit stands.
    if (m_Packed.active) {
        // The holes' device points of the last build, as a ring's cached ones.
        const POINT* figure = m_Packed.runs.device.data();
        for (const INT n : m_Packed.runs.deviceCounts) {
            if (n > 0 && DeviceWindingNumber(n, figure, x, y) != 0)
                return FALSE;
            figure += n;
        }
        return TRUE;
    }
    for (CMapPolygon* ring : Rings()) {
        // A hit on a ring means the point lies in that hole.
        if (ring->HitTest(x, y, originX, originY, zoom))
            return FALSE;
    }
    return TRUE;
}

void CMapAdvPolygon::DrawHandles(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    CMapPolygon::DrawHandles(pDC, client, originX, originY, zoom);
    // A handle past the outer ring's vertices becomes the local handle of the ring that holds it.
    if (m_nActiveHandle >= m_nCount) {
        POSITION pos;
        int local;
        if (CMapPolygon* ring = FindRingOfVertex(m_nActiveHandle, pos, local))
            ring->SetActiveHandle(local);
    }
    // A ring's device points are built here when it has none for this view:
    // rings made from the row's packed holes have none yet, and a move leaves
    // the rings' points stale (the whole's shift reached them before their own).
    for (CMapPolygon* ring : Rings()) {
        ring->BuildDevicePoints(pDC, client, originX, originY, zoom);
        ring->DrawHandles(pDC, client, originX, originY, zoom);
    }
    DetachGeometry();
}

void CMapAdvPolygon::UpdateLayerBounds()
{
    // The bounds are the outer ring's box, widened by the packed box or by each ring's refreshed
    // boundary.
    CDoubleRect bounds = BoxOfRun(m_pPoints, m_nCount);
    if (m_Packed.active) {
        if (m_Packed.runs.present && !m_Packed.runs.vertices.empty())
            bounds.Union(m_Packed.runs.box);
    } else {
        for (CMapPolygon* ring : Rings()) {
            ring->UpdateLayerBounds();
            if (ring->GetPointCount() > 0)
                bounds.Union(ring->GetBoundary());
        }
    }
    if (bounds == m_rcBoundary)
        return;
    SetBoundary(bounds);
    CMapObject::UpdateLayerBounds();
}

CMapObject* CMapAdvPolygon::Clone(CMapLayer* target)
{
    const int attached = AttachGeometry();
    // A stored outer ring without vertices is a row damaged since it was
    // read: the clone would be written as a damaged row.
    if (target && m_nMapeID >= 0 && m_pLayer && m_nCount == 0) {
        if (attached)
            DetachGeometry();
        m_pLayer->RefuseDamagedRow(m_nMapeID);
    }
    auto* clone = new CMapAdvPolygon;
    CloneInto(clone, nullptr);
    // Clones of the rings gather in a local collection and are merged into the clone.
    CMapPolyPolygon rings;
    for (CMapPolygon* ring : Rings())
        rings.AddPart(ring->Clone(nullptr));
    clone->SetInnerRings(&rings);
    if (attached)
        DetachGeometry();
    // The clone takes the bounds as they are rather than recomputing them.
    clone->m_rcBoundary = m_rcBoundary;
    clone->SetGeometryLoaded();
    return PlaceClone(clone, target);
}

CFloatPoint CMapAdvPolygon::GetHandlePoint(int index)
{
    const int count = GetTotalHandleCount();
    if (count <= 0)
        return CFloatPoint();
    // The index wraps over all handles, negative ones too. With 10 handles, -1 becomes 9 and 12
    // becomes 2.
    index = ((index % count) + count) % count;
    if (index < m_nCount)
        return CMapPolygon::GetHandlePoint(index);
    POSITION pos;
    int local;
    CMapPolygon* ring = FindRingOfVertex(index, pos, local);
    return ring ? ring->GetHandlePoint(local) : CFloatPoint();
}

int CMapAdvPolygon::HitTestHandle(int x, int y, double* originX, double* originY, double* zoom)
{
    const int outer = CMapPolygon::HitTestHandle(x, y, originX, originY, zoom);
    if (outer != -1)
        return outer;
    int before = m_nCount;
    for (CMapPolygon* ring : Rings()) {
        const int hit = ring->HitTestHandle(x, y, originX, originY, zoom);
        if (hit != -1)
            return before + hit;
        before += ring->GetPointCount();
    }
    return -1;
}

int CMapAdvPolygon::SetActiveHandle(int index)
{
    const int count = GetTotalHandleCount();
    // An index past the last handle is refused with -1, and the active handle does not change.
    if (index >= count)
        return -1;
    // Any handle below the first is none: the rings' shares are counted
    // from it, and INT_MIN would overflow.
    if (index < 0)
        index = -1;
    m_nActiveHandle = index;
    // Packed holes take the handle when their ring objects are made.
    if (m_Packed.active)
        return count;
    // The handle is spread over the rings as EnsureRings spreads it.
    int before = m_nCount;
    for (CMapPolygon* ring : Rings()) {
        ring->SetActiveHandle(index - before);
        before += ring->GetPointCount();
    }
    return count;
}

void CMapAdvPolygon::MoveBy(int dx, int dy, double* zoom)
{
    LoadGeometry();
    CDoubleRect moved = m_rcBoundary;
    // The new bounds are the old ones shifted by the device move times the zoom, with y negated,
    // taken before anything moves.
    moved.Offset(dx * *zoom, -dy * *zoom);
    CMapPolygon::MoveBy(dx, dy, zoom);
    // Rings() makes objects of any packed holes first, so they move with the outer ring.
    for (CMapPolygon* ring : Rings()) {
        ring->MoveBy(dx, dy, zoom);
        // The outer ring's move shifted the rings' device points already.
        ring->InvalidateDevicePoints();
    }
    SetIndexStale();
    SetBoundary(moved);
    CMapObject::UpdateLayerBounds();
    SaveChanges();
}

void CMapAdvPolygon::MoveHandle(CDC* pDC, int handle, int x, int y, double* originX, double* originY, double* zoom)
{
    LoadGeometry();
    if (handle >= 0 && handle < m_nCount) {
        CMapPolygon::MoveHandle(pDC, handle, x, y, originX, originY, zoom);
    } else {
        POSITION pos;
        int local;
        CMapPolygon* ring = FindRingOfVertex(handle, pos, local);
        if (!ring)
            return;
        ring->MoveHandle(pDC, local, x, y, originX, originY, zoom);
    }
    SetGeometryModified();
    UpdateLayerBounds();
}

void CMapAdvPolygon::GatherVertices(std::vector<CFloatPoint>& vertices)
{
    // GatherVertices and ScatterVertices must walk the same order, outer ring then each ring,
    // because `at` indexes the shared list.
    CMapPolygon::GatherVertices(vertices);
    for (CMapPolygon* ring : Rings())
        ring->GatherVertices(vertices);
}

void CMapAdvPolygon::ScatterVertices(const std::vector<CFloatPoint>& vertices, size_t& at)
{
    CMapPolygon::ScatterVertices(vertices, at);
    for (CMapPolygon* ring : Rings())
        ring->ScatterVertices(vertices, at);
}

void CMapAdvPolygon::RefreshDevicePoints()
{
    // The holes' device points too: a hit inside a hole is no hit.
    CMapPolygon::RefreshDevicePoints();
    if (m_Packed.active) {
        CMapModel* map = GetMap();
        if (!map)
            return;
        const int attached = AttachGeometry();
        const bool built =
            BuildPackedDevicePoints(map->GetClientRect(), map->GetXOffset(), map->GetYOffset(), map->GetZoom());
        if (attached)
            DetachGeometry();
        // If the packed points cannot be built, for example beyond the device range, the code
        // falls through: ring objects are made and each is refreshed.
        if (built || !m_Packed.active)
            return;
    }
    for (CMapPolygon* ring : Rings())
        ring->RefreshDevicePoints();
}

void CMapAdvPolygon::CheckDeviceZoom(double* zoom)
{
    CMapPolygon::CheckDeviceZoom(zoom);
    if (m_Packed.active) {
        // Packed device points of another zoom are dropped, and the cached draw is skipped until
        // the next build.
        if (*zoom != m_Packed.runs.deviceZoom)
            m_Packed.runs.DropDevice();
        return;
    }
    for (CMapPolygon* ring : Rings())
        ring->CheckDeviceZoom(zoom);
}

BOOL CMapAdvPolygon::IsInsidePolygon(const CFloatPoint* ring, int count)
{
    return CMapObject::IsInsidePolygon(ring, count)
        || (CMapPolygon::IsInsidePolygon(ring, count)
            && EveryRing([&](CMapPolygon* inner) { return inner->IsInsidePolygon(ring, count); }));
}

void CMapAdvPolygon::AdjustDeviceHeight(int newHeight)
{
    // Device y counts from the bottom of the client area.
    m_Packed.runs.ShiftDevice(0, newHeight - GetViewHeight());
    CMapPolygon::AdjustDeviceHeight(newHeight);
    m_Rings.AdjustDeviceHeight(newHeight);
}

double CMapAdvPolygon::GetLength(OGRSpatialReference* srs)
{
    srs = MeasureReference(srs);
    return MeasureVertices([&] {
        double sum = CMapPolygon::GetLength(srs);
        for (CMapPolygon* ring : Rings())
            sum += ring->GetLength(srs);
        return sum;
    });
}

double CMapAdvPolygon::GetArea(OGRSpatialReference* srs)
{
    srs = MeasureReference(srs);
    return MeasureVertices([&] {
        double area = CMapPolygon::GetArea(srs);
        // The holes' areas are subtracted from the outer ring's. Lengths above add every ring.
        for (CMapPolygon* ring : Rings())
            area -= ring->GetArea(srs);
        return area;
    });
}

void CMapAdvPolygon::DrawTracking(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    CMapPolygon::DrawTracking(pDC, client, originX, originY, zoom);
    for (CMapPolygon* ring : Rings())
        ring->DrawTracking(pDC, client, originX, originY, zoom);
}

BOOL CMapAdvPolygon::ContainsFloatPoint(const CFloatPoint* pt)
{
    const int attached = AttachGeometry();
    BOOL inside = CMapPolygon::ContainsFloatPoint(pt);
    for (CMapPolygon* ring : Rings()) {
        if (!inside)
            break;
        // A point counts as inside only if it lies in the outer ring and in no hole.
        inside = !ring->ContainsFloatPoint(pt);
    }
    if (attached)
        DetachGeometry();
    return inside;
}

// ---------------------------------------------------------------- storage
void CMapAdvPolygon::CollectRuns(std::vector<StoredRun>& runs, RunSeparator beforeOuter, bool withOuter)
{
    // The outer run is null when only the holes are collected, for splitting. Each hole follows
    // after a Hole separator.
    runs.push_back({withOuter ? this : nullptr, beforeOuter});
    for (CMapPolygon* ring : Rings())
        runs.push_back({ring, RunSeparator::Hole});
}

std::vector<BYTE> CMapAdvPolygon::GetGeometryBlob()
{
    if (m_Packed.active) {
        // The outer vertices come first with no separator, then the holes' Blob, which has a Hole
        // record before each.
        constexpr VertexLayout kLayout = VertexLayout::Double;
        constexpr size_t kSize = (size_t)VertexRecordSize(kLayout);
        std::vector<BYTE> blob((size_t)m_nCount * kSize);
        BYTE* at = blob.data();
        for (int i = 0; i < m_nCount; ++i, at += kSize)
            PutVertexRecord(at, m_pPoints[i], kLayout);
        const std::vector<BYTE> holes = m_Packed.runs.Blob(kLayout);
        blob.insert(blob.end(), holes.begin(), holes.end());
        return blob;
    }
    std::vector<StoredRun> runs;
    CollectRuns(runs, RunSeparator::None, true);
    return JoinStoredRuns(runs);
}

void CMapAdvPolygon::BindGeometryColumn(CSQLiteStatement& stmt, int index) const
{
    const std::vector<BYTE> blob = const_cast<CMapAdvPolygon*>(this)->GetGeometryBlob();
    // The one-byte kNone gives the bind a non-null pointer when the blob is empty.
    static const BYTE kNone = 0;
    stmt.BindBlob(index, blob.empty() ? &kNone : blob.data(), (int)blob.size(), SQLITE_TRANSIENT);
}

bool CMapAdvPolygon::SplitRecords(bool own)
{
    // Packed holes were split as the row was taken (TakeBlob).
    if (m_Packed.active)
        return m_Packed.runs.present;
    std::vector<StoredRun> runs;
    CollectRuns(runs, RunSeparator::None, false);
    // A row changed since the rings were made from it (another number of
    // holes, say) would leave rings empty or run several holes into one.
    if (!StoredRunsFit(m_pPoints, m_nCount, runs))
        return false;
    // Each ring takes its run of the records. The outer ring is then cut to its first run.
    SplitStoredRuns(m_pPoints, m_nCount, runs, own);
    m_nCount = FirstRunLength(m_pPoints, m_nCount);
    return true;
}

void CMapAdvPolygon::TakeBlob(const void* data, int size, bool own)
{
    // Objects not yet stored, or not packed, read the blob as a plain polygon.
    if (!m_Packed.active || m_nMapeID == -1) {
        CMapPolygon::TakeBlob(data, size, own);
        return;
    }
    const VertexLayout layout = GetStoredLayout();
    const int vertexSize = VertexRecordSize(layout);
    const BYTE* bytes = static_cast<const BYTE*>(data);
    const int count = bytes && size > 0 ? size / vertexSize : 0;
    int outer = 0;
    // The outer ring is the run of records before the first separator.
    while (outer < count && !IsRunSeparator(GetVertexRecord(bytes + (size_t)outer * vertexSize, layout)))
        ++outer;
    // The outer ring takes only its own records, not the holes after them.
    CMapPolygon::TakeBlob(data, outer * vertexSize, own);
    // The outer ring ends at a hole separator, after which the holes read
    // must follow, each of at least one vertex, with no other separator.
    const bool holes = m_nCount == outer && outer > 0 && outer < count
        && IsHoleSeparator(GetVertexRecord(bytes + (size_t)outer * vertexSize, layout))
        && m_Packed.runs.ReadStored(bytes + (size_t)(outer + 1) * vertexSize, count - outer - 1, layout, own);
    // On any failure, neither the outer ring nor the holes keep vertices, so nothing half-read
    // remains.
    if (!holes) {
        CMapPolygon::TakeBlob(nullptr, 0, own);
        m_Packed.runs.Drop();
    }
}

int CMapAdvPolygon::AttachGeometry()
{
    if (m_nMapeID == -1)
        return CMapPolygon::AttachGeometry();
    const int attached = CMapPolygon::AttachGeometry();
    // A row whose runs no longer fit the rings is released again and reported as not attached.
    if (attached && !SplitRecords(false)) {
        CMapPolygon::DetachGeometry();
        return 0;
    }
    return attached;
}

void CMapAdvPolygon::DetachGeometry()
{
    // Packed holes that do not own their vertices are dropped with the borrow. Ring objects
    // release the stored points they point into.
    if (m_nMapeID != -1 && (m_dwFlags & kGeometryBorrowed) && m_Packed.active && !m_Packed.runs.owned) {
        m_Packed.runs.Drop();
    }
    if (m_nMapeID != -1 && (m_dwFlags & kGeometryBorrowed)) {
        for (POSITION p = m_Rings.GetHeadPartPosition(); p;)
            static_cast<CMapPolygon*>(m_Rings.GetNextPart(p))->ReleaseStoredPoints();
    }
    CMapPolygon::DetachGeometry();
}

void CMapAdvPolygon::LoadGeometry()
{
    if (m_nMapeID == -1 || IsGeometryLoaded()) {
        CMapPolygon::LoadGeometry();
        return;
    }
    if (m_pPoints && !(m_dwFlags & kGeometryBorrowed)) {
        // Owned already (built in memory, say): the row must not replace it.
        SetGeometryLoaded();
        return;
    }
    if (m_dwFlags & kGeometryBorrowed) {
        // The outer ring's own copy; the rings hold theirs already.
        CMapPolygon::LoadGeometry();
        // Packed vertices already sit in their own vector. Marking them owned keeps them past
        // DetachGeometry.
        if (m_Packed.active) {
            m_Packed.runs.owned = true;
            return;
        }
        for (CMapPolygon* ring : Rings())
            ring->TakeStoredPoints(ring->GetPoints(), ring->GetPointCount(), true);
        return;
    }
    CMapPolygon::LoadGeometry();
    // A row that no longer holds the rings as they were read gives none of
    // its vertices: nothing is loaded, so nothing stale is saved or cloned.
    if (!SplitRecords(true) || m_nCount == 0) {
        CMapPolygon::UnloadGeometry();
        ClearGeometryLoaded();
    }
}

void CMapAdvPolygon::UnloadGeometry()
{
    if (m_Packed.active) {
        // Packed vertices go, but their separators stay, so a later read knows how many holes to
        // expect.
        m_Packed.runs.Drop();
    }
    for (POSITION p = m_Rings.GetHeadPartPosition(); p;)
        m_Rings.GetNextPart(p)->UnloadGeometry();
    CMapPolygon::UnloadGeometry();
    ClearGeometryLoaded();
}

void CMapAdvPolygon::SaveChanges()
{
    // An object without a stored row has nothing to write.
    if (m_nMapeID < 0)
        return;
    if (IsGeometryLoaded()) {
        SetGeometryModified();
        // The geometry is written only while loaded, bound as the statement's first parameter.
        SaveGeometryColumn([&](CSQLiteStatement& stmt) { BindGeometryColumn(stmt, 0); });
    }
    CMapObject::SaveChanges();
}

void CMapAdvPolygon::LoadFromRow(CSQLiteStatement* stmt)
{
    const int size = stmt->ColumnBytes(kGeoDataColumn);
    const BYTE* data = static_cast<const BYTE*>(stmt->ColumnBlob(kGeoDataColumn));
    const VertexLayout layout = GetStoredLayout();
    const int vertexSize = VertexRecordSize(layout);
    // A blob that is absent, or smaller than one record, makes no rings.
    if (!data || size < vertexSize)
        return;
    // Runs that do not match the layout make no rings, and the outer ring
    // takes nothing (AttachGeometry and LoadGeometry check again).
    if (FindStoredGeometryFault(MAP_OBJECT_ADVPOLYGON, data, size, layout)) {
        CMapObject::LoadFromRow(stmt);
        return;
    }
    int holes = 0;
    // Holes are counted by testing every whole record for a hole separator.
    for (int at = 0; at + vertexSize <= size; at += vertexSize) {
        if (IsHoleSeparator(GetVertexRecord(data + at, layout)))
            ++holes;
    }
    // A row with holes and no ring objects keeps its holes packed, one Hole separator each. Once
    // active, the row's holes are appended to the separators.
    if (m_Packed.active || (holes > 0 && m_Rings.GetPartCount() == 0)) {
        m_Packed.active = true;
        m_Packed.runs.separators.insert(m_Packed.runs.separators.end(), (size_t)holes, RunSeparator::Hole);
    } else {
        for (int h = 0; h < holes; ++h)
            AddInnerRing(new CMapPolygon);
    }
    CMapObject::LoadFromRow(stmt);
}
