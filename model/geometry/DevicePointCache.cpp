// Device-point chunks and their cache: growing, reusing and drawing chunks.
// Chunk arrays are reused between builds and reallocated only to grow.
#include "model/geometry/DevicePointCache.h"

#include "core/DoublePoint.h"
#include "core/EllipseOutline.h"
#include "core/MapStyle.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------- one chunk
void CDevicePointArray::DrawOutline(CDC* pDC) const
{
    // An empty chunk draws nothing; a chunk never reserved has no m_Points[0] to move to.
    if (m_nCount == 0)
        return;
    pDC->MoveTo(m_Points[0]);
    for (int i = 1; i < m_nCount; ++i)
        pDC->LineTo(m_Points[(size_t)i]);
}

void CDevicePointArray::Draw(CDC* pDC, BOOL closed) const
{
    DrawDevicePoints(pDC, m_Points.data(), m_nCount, closed);
}

void DrawDevicePoints(CDC* pDC, const POINT* points, int count, BOOL closed)
{
    if (count == 0)
        return;
    // Below kPathThreshold (16000) points, one Polygon or Polyline call draws them. From 16000 on,
    // the same lines are built as a path and then stroked; a closed path is also filled.
    if (count < CDevicePointArray::kPathThreshold) {
        if (closed)
            pDC->Polygon(points, count);
        else
            pDC->Polyline(points, count);
        return;
    }
    pDC->BeginPath();
    pDC->MoveTo(points[0]);
    for (int i = 1; i < count; ++i)
        pDC->LineTo(points[i]);
    // The path is built from LineTo calls only, so a closed figure needs its line back to the
    // first point before EndPath. Polygon closes itself.
    if (closed)
        pDC->LineTo(points[0]);
    pDC->EndPath();
    if (closed)
        pDC->StrokeAndFillPath();
    else
        pDC->StrokePath();
}

namespace {
// One loop per source of vertices (each stored layout, memory), so that the
// per-vertex read, `vertexAt(i)`, is the source's own.
template <class VertexAt>
POINT* Thin(const VertexAt& vertexAt, int count, double originX, double originY, double zoom, int height, POINT* out)
{
    // The i > 0 test keeps the first vertex whatever lastX and lastY start at. Example with zoom 2
    // and equal y: x 0, 1.5, 3 keeps 0 and 3, because 1.5 lies within 2 of 0 and 3 lies 3 beyond
    // it.
    double lastX = 0.0, lastY = 0.0;
    for (int i = 0; i < count; ++i) {
        const CFloatPoint v = vertexAt(i);
        if (i > 0 && std::fabs(v.x - lastX) <= zoom && std::fabs(v.y - lastY) <= zoom)
            continue;
        *out++ = MapToDevicePoint(v.x, v.y, originX, originY, zoom, height);
        // Distance is measured from the last vertex kept, not the last one read. A drift of many
        // small steps is therefore drawn once it passes one zoom step.
        lastX = v.x;
        lastY = v.y;
    }
    return out;
}

template <VertexLayout Layout> auto StoredVertexAt(const BYTE* stored)
{
    // The layout is a template argument, so each instantiation has its own record size and
    // decoding. Record i starts at i times that size.
    return [stored](int i) { return GetVertexRecord(stored + (size_t)i * VertexRecordSize(Layout), Layout); };
}
}

int ThinStoredVertices(const BYTE* stored, int count, VertexLayout layout, double originX, double originY,
                       double zoom, int height, POINT* out)
{
    // Only VertexLayout::Double selects the double records; any other layout is read as Float.
    const POINT* end =
        layout == VertexLayout::Double
            ? Thin(StoredVertexAt<VertexLayout::Double>(stored), count, originX, originY, zoom, height, out)
            : Thin(StoredVertexAt<VertexLayout::Float>(stored), count, originX, originY, zoom, height, out);
    // The pointer difference is the number written, never more than count.
    return (int)(end - out);
}

int ThinVertices(const CFloatPoint* vertices, int count, double originX, double originY, double zoom, int height,
                 POINT* out)
{
    const auto at = [vertices](int i) -> const CFloatPoint& { return vertices[i]; };
    return (int)(Thin(at, count, originX, originY, zoom, height, out) - out);
}

namespace {
// Room for every vertex first, left unwritten: the buffer grows to the
// longest list and no point is appended one by one. `thin(at)` writes the
// points from `at` and returns how many.
template <class ThinInto> int AppendThinned(DevicePointBuffer& out, int count, const ThinInto& thin)
{
    const size_t start = out.size();
    // With a negative count the buffer does not grow, and the thinning loop runs zero times.
    out.resize(start + (size_t)std::max(count, 0));
    const int written = thin(out.data() + start);
    // Example: a buffer of 4 with count 10 and 6 points kept grows to 14 and is cut to 10. Its
    // capacity stays for the next append.
    out.resize(start + (size_t)written);
    return written;
}
}

int AppendThinnedStored(DevicePointBuffer& out, const BYTE* stored, int count, VertexLayout layout, double originX,
                        double originY, double zoom, int height)
{
    return AppendThinned(out, count, [&](POINT* at) {
        return ThinStoredVertices(stored, count, layout, originX, originY, zoom, height, at);
    });
}

int AppendThinnedVertices(DevicePointBuffer& out, const CFloatPoint* vertices, int count, double originX,
                          double originY, double zoom, int height)
{
    return AppendThinned(out, count,
                         [&](POINT* at) { return ThinVertices(vertices, count, originX, originY, zoom, height, at); });
}

void CDevicePointArray::Reserve(int n)
{
    // The count is reset even when the array is kept, so Reserve also empties the chunk.
    m_nCount = 0;
    if (n <= GetCapacity())
        return;
    // The old points are discarded, not copied, and size becomes n, which GetCapacity reports.
    m_Points.assign((size_t)n, POINT{0, 0});
    m_Points.shrink_to_fit();
}

void CDevicePointArray::Free()
{
    std::vector<POINT>().swap(m_Points);
    m_nCount = 0;
}

void CDevicePointArray::Append(POINT p)
{
    // Doubling from an empty array gives 1 through max, so sizes run 0, 1, 2, 4, 8.
    if (m_nCount >= GetCapacity())
        m_Points.resize(std::max<size_t>(1, 2 * m_Points.size()));
    m_Points[(size_t)m_nCount++] = p;
}

void CDevicePointArray::Shrink()
{
    // A full chunk is already exact; otherwise the array is cut to the points held.
    if (m_nCount == GetCapacity())
        return;
    m_Points.resize((size_t)m_nCount);
    m_Points.shrink_to_fit();
}

void CDevicePointArray::Offset(int dx, int dy)
{
    for (int i = 0; i < m_nCount; ++i) {
        m_Points[(size_t)i].x += dx;
        m_Points[(size_t)i].y += dy;
    }
}

// ---------------------------------------------------------------- the cache
void CDevicePointCache::DrawOutlineAll(CDC* pDC) const
{
    for (int i = 0; i < GetChunkCount(); ++i)
        GetChunk(i)->DrawOutline(pDC);
}

void CDevicePointCache::DrawAll(CDC* pDC, BOOL closed) const
{
    for (int i = 0; i < GetChunkCount(); ++i)
        GetChunk(i)->Draw(pDC, closed);
}

void CDevicePointCache::EmptyChunks()
{
    for (int i = 0; i < GetChunkCount(); ++i)
        GetChunk(i)->Empty();
    // All chunks are now free, so the next TakeFreeChunk search starts at the first.
    m_nFreeFrom = 0;
}

CDevicePointArray* CDevicePointCache::TakeFreeChunk(int n)
{
    // The search skips the chunks before m_nFreeFrom, which were filled or taken since
    // EmptyChunks.
    for (int i = m_nFreeFrom; i < GetChunkCount(); ++i) {
        CDevicePointArray* chunk = GetChunk(i);
        if (chunk->GetCount() == 0) {
            // A chunk taken and left empty is taken again by the next call.
            m_nFreeFrom = i;
            chunk->Reserve(n);
            return chunk;
        }
    }
    // No free chunk exists, so a new one is added. Its index is the old chunk count, which becomes
    // the resume point.
    m_nFreeFrom = GetChunkCount();
    // The first chunk ever taken is the member m_First; every later new chunk is allocated in
    // m_More.
    CDevicePointArray* chunk = &m_First;
    if (m_bFirstMade) {
        m_More.push_back(std::make_unique<CDevicePointArray>());
        chunk = m_More.back().get();
    }
    m_bFirstMade = true;
    chunk->Reserve(n);
    return chunk;
}

int CDevicePointCache::GetPointCount() const
{
    int count = 0;
    for (int i = 0; i < GetChunkCount(); ++i)
        count += GetChunk(i)->GetCount();
    return count;
}

void CDevicePointCache::Shift(int dx, int dy)
{
    // The covered rectangle moves by the same whole pixels as every point, so the two stay
    // consistent.
    m_rcDevice.left += dx;
    m_rcDevice.right += dx;
    m_rcDevice.top += dy;
    m_rcDevice.bottom += dy;
    for (int i = 0; i < GetChunkCount(); ++i)
        GetChunk(i)->Offset(dx, dy);
}

// ---------------------------------------------------------------- ellipse outline
void ClipEllipse(const RECT& visible, const CDoubleRect& ellipse, CDevicePointArray& out)
{
    // The overload taking a vector computes the outline. Reserve then sets the count to 0 with
    // room for every point, so Append never reallocates.
    std::vector<POINT> outline;
    ClipEllipse(visible, ellipse, outline);
    out.Reserve((int)outline.size());
    for (const POINT& p : outline)
        out.Append(p);
}
