// Polypolylines: each part drawn, hit and measured as a polyline.
#include "model/polygons/MapPolyPolyline.h"

#include "core/Measure.h"
#include "core/Settings.h"
#include "model/geometry/ObjectDrawScope.h"
#include "model/polygons/MapPolyline.h"
#include "platform/gdi/CDC.h"

void CMapPolyPolyline::CollectRuns(std::vector<StoredRun>& runs) const
{
    for (POSITION p = GetHeadPartPosition(); p;) {
        auto* part = static_cast<CMapPolyline*>(GetNextPart(p));
        // A polyline has no holes, so only None, for the first part, or Part separators are
        // written.
        runs.push_back({part, runs.empty() ? RunSeparator::None : RunSeparator::Part});
    }
}

BOOL CMapPolyPolyline::DeletePartVertex(CMapObject* part, int local)
{
    return static_cast<CMapPolyline*>(part)->DeletePoint(local);
}

bool CMapPolyPolyline::IsPartAtMinimum(CMapObject* part, int)
{
    // A line needs two points, so a part with two points or fewer cannot lose a vertex.
    return part->GetPointCount() <= 2;
}

void CMapPolyPolyline::Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    CMapObject::Draw(pDC, client, originX, originY, zoom);
    if (BuildFlatDevice(client, originX, originY, zoom)) {
        CStyleDrawScope selection(pDC, GetDrawStyle(), false);
        // Every figure of the flat device points is drawn under the object's style in one call,
        // from figure 0 to the end.
        DrawFlatFigures(pDC, Flat(), 0, (int)Flat().deviceCounts.size(), 0, FALSE);
        return;
    }
    const int attached = AttachGeometry();
    DrawEachPart(pDC, client, originX, originY, zoom);
    if (attached)
        DetachGeometry();
}

void CMapPolyPolyline::DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    // The geometry is attached before the branch is chosen, so each of the three ways of drawing
    // sees loaded points.
    const int attached = AttachGeometry();
    if (IsLayerEditable()) {
        DrawHandles(pDC, client, originX, originY, zoom);
    } else if (BuildFlatDevice(client, originX, originY, zoom)) {
        CSelectedLineScope line(pDC, *this);
        Flat().ForEachFigure([&](int, const POINT* figure, INT n) { line.DrawEdges(figure, n); });
    } else {
        for (POSITION p = GetHeadPartPosition(); p;)
            GetNextPart(p)->DrawSelected(pDC, client, originX, originY, zoom);
    }
    if (attached)
        DetachGeometry();
}

BOOL CMapPolyPolyline::HitTest(int x, int y, double* originX, double* originY, double* zoom)
{
    // Flat runs hit through the device points of their last build; without
    // them the parts' own test measures in map units.
    if (IsFlat() && Flat().HasDevice()) {
        const POINT p{x, y};
        // The snap distance is passed squared; for example, a g_SnapPoints of 4 passes 16.
        const double snap = (double)g_SnapPoints * g_SnapPoints;
        bool hit = false;
        Flat().ForEachFigure([&](int, const POINT* figure, INT n) {
            // Once a figure has hit, later figures are not tested. Empty figures are skipped.
            hit = hit || (n > 0 && DevicePointNearPolyline(n, figure, p, snap));
        });
        return hit ? TRUE : FALSE;
    }
    for (POSITION p = GetHeadPartPosition(); p;) {
        if (GetNextPart(p)->HitTest(x, y, originX, originY, zoom))
            return TRUE;
    }
    return FALSE;
}

CMapObject* CMapPolyPolyline::Clone(CMapLayer* target)
{
    // The third argument is true only when m_nMapeID is zero or more.
    return CloneParts(new CMapPolyPolyline, target, m_nMapeID >= 0);
}

void CMapPolyPolyline::AddRunPart(RunSeparator before)
{
    // A hole separator adds no part, so a polyline never gains a hole part.
    if (before != RunSeparator::Hole)
        AddPart(new CMapPolyline);
}

void CMapPolyPolyline::LoadFromRow(CSQLiteStatement* stmt)
{
    LoadPartsFromRow(stmt);
}
