// Point-list objects in device pixels: building the device-point cache for a
// view, the vertex handles, the rubber band of a dragged vertex and the device
// tests. Device coordinates far beyond the 16-bit range never reach a chunk:
// such an object is cut to a window around the client area first.
#include "model/polygons/MapPointList.h"

#include "core/MapStyle.h"
#include "core/Measure.h"
#include "model/polygons/ClipPolygon.h"
#include "model/layers/MapModel.h"
#include "model/polygons/MapMultiPart.h"
#include "model/geometry/ObjectDrawScope.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// The clipping window reaches this far beyond the client area, so that small
// scrolls reuse the pieces.
constexpr int kWindowMarginX = 500;
constexpr int kWindowMarginY = 400;

bool CoversClient(const CInt64Rect& r, const RECT& client)
{
    return r.left <= client.left && r.right >= client.right && std::min(r.top, r.bottom) <= client.top
        && std::max(r.top, r.bottom) >= client.bottom;
}

// One buffer for the thread's builds, so that its room serves the next one.
DevicePointBuffer& EmptiedThinningBuffer()
{
    static thread_local DevicePointBuffer kept;
    kept.clear();
    return kept;
}

// Fills a free chunk of `cache` with the device points `thin(kept)` appends
// to an emptied buffer, the chunk's array made once at the size it ends with.
template <class Thin> void AppendThinned(CDevicePointCache& cache, const Thin& thin)
{
    DevicePointBuffer& kept = EmptiedThinningBuffer();
    thin(kept);
    CDevicePointArray* chunk = cache.TakeFreeChunk((int)kept.size());
    for (const POINT& p : kept)
        chunk->Append(p);
    chunk->Shrink();
}

// The same for `count` map points (ThinVertices).
void AppendThinned(CDevicePointCache& cache, const CFloatPoint* points, int count, double originX, double originY,
                   double zoom, int height)
{
    AppendThinned(cache, [&](DevicePointBuffer& kept) {
        AppendThinnedVertices(kept, points, count, originX, originY, zoom, height);
    });
}
}

void CMapPointList::BuildDevicePoints(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    CDevicePointCache& cache = m_Cache;
    const int height = client->bottom - client->top;
    const double z = *zoom;
    // The built cache is reused only when it is filled, not stale and made at this very zoom, and
    // when clipped only while its window still covers the client area; for example, a window of
    // -500..1300 across covers a client of 0..800.
    if (cache.IsFilled() && !AreDevicePointsStale() && z == cache.GetZoom()) {
        if (!cache.IsClipped() || CoversClient(cache.GetDeviceRect(), *client))
            return;
    }

    // The boundary in device pixels at this zoom; when any extent reaches kDeviceLimit the object
    // is clipped to a window instead of converting every vertex.
    CDoubleRect device = m_rcBoundary.ToDeviceFloatRect(*originX, *originY, z, height);
    if (device.ExceedsLimit(kDeviceLimit)) {
        // Only what lies in the window is kept, in device pixels well inside
        // the range of the graphics system.
        RECT window{client->left - kWindowMarginX, client->top - kWindowMarginY, client->right + kWindowMarginX,
                    client->bottom + kWindowMarginY};
        if (pDC && pDC->GetMapMode() != MM_TEXT) {
            window.top = client->top + kWindowMarginY;
            window.bottom = client->bottom - kWindowMarginY;
        }
        CInt64Rect covered;
        covered.left = window.left;
        covered.right = window.right;
        covered.top = window.top;
        covered.bottom = window.bottom;
        // The cache records the window, zoom and clipped state, and is emptied, before the pieces
        // are appended.
        cache.SetDeviceRect(covered);
        cache.SetZoom(z);
        cache.SetClipped(TRUE);
        cache.EmptyChunks();
        // Device pixels back to map units, with y counted from the bottom: with height 600 and
        // window top -400, y becomes (600 + 400) * z + originY, the larger map y, so Normalize
        // puts the corners in order.
        CDoubleRect mapWindow(window.left * z + *originX, (height - window.bottom) * z + *originY,
                              window.right * z + *originX, (height - window.top) * z + *originY);
        mapWindow.Normalize();
        CClipPolygon polygon;
        polygon.SetFromObjectNear(this, mapWindow);
        // An object with nothing in the window draws nothing: no piece is kept.
        std::unique_ptr<CMapObject> pieces(
            polygon.ClipToRect(mapWindow, IsClosedRing() ? MAP_OBJECT_POLYGON : MAP_OBJECT_POLYLINE));
        // Pieces are appended only when clipping gives a multi-part result; any other result
        // leaves the cache without chunks.
        if (auto* parts = dynamic_cast<CMapMultiPart*>(pieces.get())) {
            for (POSITION pos = parts->GetHeadPartPosition(); pos;) {
                auto* piece = static_cast<CClipPolygon*>(parts->GetNextPart(pos));
                std::vector<CFloatPoint> vertices;
                vertices.reserve((size_t)piece->GetPointCount());
                for (POSITION v = piece->GetHeadPosition(); v;) {
                    const CClipVertex p = piece->GetNext(v);
                    vertices.emplace_back(p.x, p.y);
                }
                // A piece without vertices takes no chunk.
                if (vertices.empty())
                    continue;
                AppendThinned(cache, vertices.data(), (int)vertices.size(), *originX, *originY, z, height);
            }
        }
        // Marked valid even when no piece was kept, so a window with nothing in it counts as built
        // and the early return above can reuse it.
        ValidateDevicePoints();
        return;
    }

    cache.EmptyChunks();
    // The covered rectangle of a build that keeps every vertex.
    const auto finish = [&] {
        device.Normalize();
        cache.SetDeviceRect(CInt64Rect(device));
        cache.SetZoom(z);
        cache.SetClipped(FALSE);
        ValidateDevicePoints();
    };
    // An object of a drawing loop's row is drawn once: its device points come
    // straight from the stored bytes, with no copy of the vertices between.
    int size = 0;
    // Taken only when no vertices are present and the boundary is set, since the device rectangle
    // used by finish comes from that boundary.
    if (const BYTE* stored = !m_pPoints && !m_rcBoundary.IsNull() ? StoredVerticesOfLoopRow(size) : nullptr) {
        const VertexLayout layout = GetStoredLayout();
        // The remainder of a partial record is dropped: 20 bytes of 8-byte records give 2
        // vertices.
        const int count = size / VertexRecordSize(layout);
        if (count >= 1) {
            AppendThinned(cache, [&](DevicePointBuffer& kept) {
                AppendThinnedStored(kept, stored, count, layout, *originX, *originY, z, height);
            });
            finish();
        }
        return;
    }
    // AttachGeometry returns 1 only when it started a borrow, so only then is it ended below; a
    // geometry already present is left as it was.
    const int attached = AttachGeometry();
    if (!m_pPoints)
        return;
    // With no boundary yet, the device rectangle is taken again after UpdateLayerBounds, so that
    // finish records it from the updated boundary.
    if (m_rcBoundary.IsNull()) {
        UpdateLayerBounds();
        device = m_rcBoundary.ToDeviceFloatRect(*originX, *originY, z, height);
    }
    if (m_nCount >= 1) {
        AppendThinned(cache, m_pPoints, m_nCount, *originX, *originY, z, height);
        finish();
    }
    if (attached)
        DetachGeometry();
}

// Builds with the map's own offset, zoom and client rectangle and no DC, so the mapping-mode check
// is skipped; without a map nothing happens.
void CMapPointList::RefreshDevicePoints()
{
    CMapModel* map = GetMap();
    if (!map)
        return;
    double originX = map->GetXOffset(), originY = map->GetYOffset(), zoom = map->GetZoom();
    BuildDevicePoints(nullptr, map->GetClientRect(), &originX, &originY, &zoom);
}

// Any change of zoom, compared exactly, empties the chunks and records the new zoom, so the next
// build converts again.
void CMapPointList::CheckDeviceZoom(double* zoom)
{
    if (*zoom == m_Cache.GetZoom())
        return;
    m_Cache.EmptyChunks();
    m_Cache.SetZoom(*zoom);
}

// Since y counts up from the bottom, a client area grown from 600 to 650 pixels moves every cached
// point down by 50.
void CMapPointList::AdjustDeviceHeight(int newHeight)
{
    // Device y counts from the bottom of the client area.
    m_Cache.Shift(0, newHeight - GetViewHeight());
}

void CMapPointList::ShiftDevicePoints(int dx, int dy)
{
    m_Cache.Shift(dx, dy);
}

// Within when the base test says so, else only when every cached point lies within the radius; an
// empty cache passes. With radius 10, a point at offset (6, 8) has squared distance 100, which is
// not above 100.
BOOL CMapPointList::IsWithinDeviceCircle(CPoint centre, double radius)
{
    if (CMapObject::IsWithinDeviceCircle(centre, radius))
        return TRUE;
    const double limit = radius * radius;
    for (int c = 0; c < m_Cache.GetChunkCount(); ++c) {
        const CDevicePointArray* chunk = m_Cache.GetChunk(c);
        for (int i = 0; i < chunk->GetCount(); ++i) {
            if ((double)SquaredDeviceDistance(chunk->GetAt(i), centre) > limit)
                return FALSE;
        }
    }
    return TRUE;
}

void CMapPointList::DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    if (IsLayerEditable())
        DrawHandles(pDC, client, originX, originY, zoom);
}

// Each cached point gets a 7x7 inverted square; inverting the same pixels again restores them. The
// active handle gets a 5x5 square at its vertex's own position, which needs the owned vertices.
void CMapPointList::DrawHandles(CDC* pDC, const RECT*, double* originX, double* originY, double* zoom)
{
    for (int c = 0; c < m_Cache.GetChunkCount(); ++c) {
        const CDevicePointArray* chunk = m_Cache.GetChunk(c);
        for (int i = 0; i < chunk->GetCount(); ++i) {
            const POINT p = chunk->GetAt(i);
            pDC->PatBlt(p.x - 3, p.y - 3, 7, 7, DSTINVERT);
        }
    }
    if (m_nActiveHandle < 0)
        return;
    LoadGeometry();
    if (m_nActiveHandle >= m_nCount)
        return;
    const CFloatPoint v = m_pPoints[m_nActiveHandle];
    const CPoint p = v.ToDevice(*originX, *originY, *zoom, GetViewHeight());
    pDC->PatBlt(p.x - 2, p.y - 2, 5, 5, DSTINVERT);
}

// The first vertex whose box holds (x, y); PtInRect excludes the right and bottom edges, so for a
// vertex at x = 100 the hits run from 97 to 102.
int CMapPointList::HitTestHandle(int x, int y, double* originX, double* originY, double* zoom)
{
    LoadGeometry();
    const int height = GetViewHeight();
    for (int i = 0; i < m_nCount; ++i) {
        const CPoint p = m_pPoints[i].ToDevice(*originX, *originY, *zoom, height);
        if (CRect(p.x - 3, p.y - 3, p.x + 3, p.y + 3).PtInRect(CPoint(x, y)))
            return i;
    }
    return -1;
}

void CMapPointList::MoveHandle(CDC* pDC, int index, int x, int y, double* originX, double* originY, double* zoom)
{
    // Invalidated first so that the next build converts the moved vertex again.
    InvalidateDevicePoints();
    CTrackingPenScope band(pDC);
    LoadGeometry();
    if (index < 0 || index >= m_nCount)
        return;
    const int height = GetViewHeight();
    const bool closed = IsClosedRing();
    const POINT to{x, y};
    DragVertexBand(
        pDC, index, m_nCount, closed, to, [&](int i) { return m_pPoints[i].ToDevice(*originX, *originY, *zoom, height); },
        [&](POINT at, POINT& prev, POINT& next) {
            for (int c = 0; c < m_Cache.GetChunkCount(); ++c) {
                CDevicePointArray* chunk = m_Cache.GetChunk(c);
                if (MoveDevicePointIn(chunk->GetData(), chunk->GetCount(), closed, at, to, prev, next))
                    return true;
            }
            return false;
        },
        [&] {
            // Device to map as in BuildDevicePoints: with height 600, y = 100 and zoom 2, the map
            // y is 500 * 2 + originY = 1000 + originY.
            const double xy[2] = {x * *zoom + *originX, (height - y) * *zoom + *originY};
            SetPoint(index, xy);
        });
}

// Only the first point at `at` moves; its neighbours are read after the move. For an open run a
// missing neighbour is `at` itself: with n = 3 and i = 0, prev is `at` and next is points[1].
bool MoveDevicePointIn(POINT* points, int n, bool closed, POINT at, POINT to, POINT& prev, POINT& next)
{
    for (int i = 0; i < n; ++i) {
        if (points[i].x != at.x || points[i].y != at.y)
            continue;
        points[i] = to;
        next = i + 1 < n ? points[i + 1] : (closed ? points[0] : at);
        prev = i > 0 ? points[i - 1] : (closed ? points[n - 1] : at);
        return true;
    }
    return false;
}

void DragVertexBand(CDC* pDC, int index, int count, bool closed, POINT to, const std::function<CPoint(int)>& device,
                    const std::function<bool(POINT at, POINT& prev, POINT& next)>& moveDevicePoint,
                    const std::function<void()>& moveVertex)
{
    const CPoint p = device(index);
    POINT prev = p, next = p;
    const bool found = moveDevicePoint(p, prev, next);
    // Falls back when no cached point matched, or when both neighbours coincide, as in a two-point
    // ring or a single point.
    if (!found || (prev.x == next.x && prev.y == next.y)) {
        // The neighbours from the vertices themselves.
        if (index > 0)
            prev = device(index - 1);
        else if (closed)
            prev = device(count - 1);
        if (index + 1 < count)
            next = device(index + 1);
        else if (closed)
            next = device(0);
    }
    // A neighbour equal to the vertex, as at an open line's end, gets no edge.
    const bool hasPrev = prev.x != p.x || prev.y != p.y;
    const bool hasNext = next.x != p.x || next.y != p.y;
    // Drawn again in NOTXOR, the old rubber band disappears.
    if (hasPrev) {
        pDC->MoveTo(prev);
        pDC->LineTo(p);
    }
    if (hasNext) {
        pDC->MoveTo(next);
        pDC->LineTo(p);
    }
    // The vertex moves between erasing the old edges and drawing the new ones.
    moveVertex();
    if (hasPrev) {
        pDC->MoveTo(prev);
        pDC->LineTo(to.x, to.y);
    }
    if (hasNext) {
        pDC->MoveTo(next);
        pDC->LineTo(to.x, to.y);
    }
}

BOOL CMapPointList::HitTestDeviceRect(int x, int y, double* originX, double* originY, double* zoom,
                                      CFloatPoint* corner, int margin)
{
    // The vertices are tested only when the base test passes; a hit then needs some vertex within
    // `margin` on both axes.
    if (!CMapObject::HitTestDeviceRect(x, y, originX, originY, zoom, corner, margin))
        return FALSE;
    const int attached = AttachGeometry();
    const int height = GetViewHeight();
    BOOL hit = FALSE;
    for (int i = 0; i < m_nCount && !hit; ++i) {
        const CPoint p = m_pPoints[i].ToDevice(*originX, *originY, *zoom, height);
        // The differences are taken in 64 bits; with margin 3, a vertex at (10, 10) is hit by a
        // click at (13, 7).
        hit = std::llabs((long long)p.x - x) <= margin && std::llabs((long long)p.y - y) <= margin;
    }
    if (attached)
        DetachGeometry();
    return hit;
}
