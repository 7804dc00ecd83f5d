// One filled figure set of several rings, drawn as a single polypolygon: the
// same fill and outline a path of the rings' closed figures gives, without a
// path figure built point by point.
#include "model/polygons/RingPath.h"

#include "model/polygons/MapPolygon.h"
#include "model/geometry/ObjectDrawScope.h"
#include "platform/gdi/CDC.h"

CFigureSet& EmptiedFigureSet()
{
    static thread_local CFigureSet figures;
    figures.points.clear();
    figures.counts.clear();
    return figures;
}

void AppendCacheFigures(const CDevicePointCache& cache, CFigureSet& figures)
{
    for (int c = 0; c < cache.GetChunkCount(); ++c) {
        const CDevicePointArray* chunk = cache.GetChunk(c);
        if (chunk->GetCount() == 0)
            continue;
        figures.points.insert(figures.points.end(), chunk->GetData(), chunk->GetData() + chunk->GetCount());
        figures.counts.push_back(chunk->GetCount());
    }
}

void FillAndStrokeFigures(CDC* pDC, const POINT* points, const INT* counts, int figures)
{
    if (figures <= 0)
        return;
    const int oldMode = pDC->SetPolyFillMode(ALTERNATE);
    pDC->PolyPolygon(points, counts, figures);
    pDC->SetPolyFillMode(oldMode);
}

void DrawRingsAsOnePath(CDC* pDC, const std::vector<CMapPolygon*>& rings, const CMapStyle* style,
                        const RECT* client, double* originX, double* originY, double* zoom)
{
    CStyleDrawScope selection(pDC, style, true);
    for (CMapPolygon* ring : rings)
        ring->BuildDevicePoints(pDC, client, originX, originY, zoom);
    CFigureSet& figures = EmptiedFigureSet();
    for (CMapPolygon* ring : rings)
        AppendCacheFigures(*ring->GetDeviceCache(), figures);
    FillAndStrokeFigures(pDC, figures);
}
