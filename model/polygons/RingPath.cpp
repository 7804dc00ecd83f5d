// One filled figure set of several rings, drawn as a single polypolygon: the
// same fill and outline a path of the rings' closed figures gives, without a
// path figure built point by point.
#include "model/polygons/RingPath.h"

#include "model/polygons/MapPolygon.h"
#include "model/geometry/ObjectDrawScope.h"
#include "platform/gdi/CDC.h"

void AppendCacheFigures(const CDevicePointCache& cache, std::vector<POINT>& points, std::vector<INT>& counts)
{
    for (int c = 0; c < cache.GetChunkCount(); ++c) {
        const CDevicePointArray* chunk = cache.GetChunk(c);
        if (chunk->GetCount() == 0)
            continue;
        points.insert(points.end(), chunk->GetData(), chunk->GetData() + chunk->GetCount());
        counts.push_back(chunk->GetCount());
    }
}

void FillAndStrokeFigures(CDC* pDC, const std::vector<POINT>& points, const std::vector<INT>& counts)
{
    if (counts.empty())
        return;
    const int oldMode = pDC->SetPolyFillMode(ALTERNATE);
    pDC->PolyPolygon(points.data(), counts.data(), (int)counts.size());
    pDC->SetPolyFillMode(oldMode);
}

void DrawRingsAsOnePath(CDC* pDC, const std::vector<CMapPolygon*>& rings, const CMapStyle* style,
                        const RECT* client, double* originX, double* originY, double* zoom)
{
    CStyleDrawScope selection(pDC, style, true);
    for (CMapPolygon* ring : rings)
        ring->BuildDevicePoints(pDC, client, originX, originY, zoom);
    static thread_local std::vector<POINT> points;
    static thread_local std::vector<INT> counts;
    points.clear();
    counts.clear();
    for (CMapPolygon* ring : rings)
        AppendCacheFigures(*ring->GetDeviceCache(), points, counts);
    FillAndStrokeFigures(pDC, points, counts);
}
