// Polypolygons: drawing (one filled path when there are holes), hits and
// containment that exclude holes, areas that subtract them, and the row.
#include "model/polygons/MapPolyPolygon.h"

#include "core/SQLiteStatement.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/RingPath.h"

#include <ogr_spatialref.h>

std::vector<CMapPolygon*> CMapPolyPolygon::Rings() const
{
    std::vector<CMapPolygon*> rings;
    // The list is a snapshot of the part pointers in list order. The static_cast relies on every
    // part being a CMapPolygon, which AddRunPart makes sure of for the parts it adds.
    for (POSITION p = GetHeadPartPosition(); p;)
        rings.push_back(static_cast<CMapPolygon*>(GetNextPart(p)));
    return rings;
}

void CMapPolyPolygon::CollectRuns(std::vector<StoredRun>& runs) const
{
    for (CMapPolygon* part : Rings()) {
        const RunSeparator before =
            runs.empty() ? RunSeparator::None : (part->GetRingFlag() ? RunSeparator::Hole : RunSeparator::Part);
        runs.push_back({part, before});
    }
}

BOOL CMapPolyPolygon::DeletePartVertex(CMapObject* part, int local)
{
    return static_cast<CMapPolygon*>(part)->DeletePoint(local);
}

bool CMapPolyPolygon::IsPartAtMinimum(CMapObject* part, int)
{
    // A triangle cannot lose a vertex and still be a polygon, so a part of three points or fewer
    // is at its minimum.
    return part->GetPointCount() <= 3;
}

void CMapPolyPolygon::Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    CMapObject::Draw(pDC, client, originX, originY, zoom);
    if (BuildFlatDevice(client, originX, originY, zoom)) {
        DrawFlatRings(pDC, GetDrawStyle(), false);
        return;
    }
    const int attached = AttachGeometry();
    if (!HasHoles()) {
        DrawEachPart(pDC, client, originX, originY, zoom);
    } else {
        // With holes, all rings go into one path, so the holes are cut out of the fill. Drawn part
        // by part, each hole would be painted over its outer part.
        DrawRingsAsOnePath(pDC, Rings(), GetDrawStyle(), client, originX, originY, zoom);
    }
    if (attached)
        DetachGeometry();
}

void CMapPolyPolygon::DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    if (!IsLayerEditable() && BuildFlatDevice(client, originX, originY, zoom)) {
        DrawFlatRings(pDC, GetMapStyle(), false);
        return;
    }
    const int attached = AttachGeometry();
    // On an editable layer only the handles are drawn, whether or not there are holes.
    if (IsLayerEditable()) {
        DrawHandles(pDC, client, originX, originY, zoom);
    } else if (!HasHoles()) {
        for (CMapPolygon* part : Rings())
            part->DrawSelected(pDC, client, originX, originY, zoom);
    } else {
        DrawRingsAsOnePath(pDC, Rings(), GetMapStyle(), client, originX, originY, zoom);
    }
    if (attached)
        DetachGeometry();
}

BOOL CMapPolyPolygon::HitTest(int x, int y, double* originX, double* originY, double* zoom)
{
    // Flat runs hit through the device points of their last build, as parts
    // through their caches.
    if (IsFlat())
        return HitFlatRings(x, y, false);
    int outer = 0, holes = 0;
    for (CMapPolygon* part : Rings()) {
        if (part->HitTest(x, y, originX, originY, zoom))
            ++(part->GetRingFlag() ? holes : outer);
    }
    // For example, a point inside one outer part and inside one of its holes gives outer 1 and
    // holes 1, so it does not hit.
    return HasHoles() ? holes < outer : outer > 0;
}

CMapObject* CMapPolyPolygon::Clone(CMapLayer* target)
{
    return CloneParts(new CMapPolyPolygon, target, true);
}

CFloatPoint CMapPolyPolygon::GetLabelPoint()
{
    CMapPolygon* largest = nullptr;
    double largestArea = -1.0;
    for (CMapPolygon* part : Rings()) {
        const double area = part->GetArea(nullptr);
        // Holes are candidates too. The strict comparison keeps the first of several parts with
        // equal area, and the start value of -1 lets a zero-area part win when it is the only one.
        if (area > largestArea) {
            largestArea = area;
            largest = part;
        }
    }
    return largest ? largest->GetLabelPoint() : CFloatPoint();
}

double CMapPolyPolygon::GetArea(OGRSpatialReference* srs)
{
    srs = MeasureReference(srs);
    if (IsFlat()) {
        const bool spherical = srs && srs->IsGeographic();
        return MeasureParts([&] {
            return SumFlatParts(
                [&](int run) {
                    const double area = FlatRingArea(run, spherical);
                    // Hole runs count negative, so the combiner below passes each part's total
                    // through unchanged.
                    return Flat().separators[(size_t)run] == RunSeparator::Hole ? -area : area;
                },
                [](double part, int) { return part; });
        });
    }
    return MeasureParts([&] {
        double sum = 0.0;
        for (CMapPolygon* part : Rings())
            sum += part->GetRingFlag() ? -part->GetArea(srs) : part->GetArea(srs);
        return sum;
    });
}

BOOL CMapPolyPolygon::ContainsFloatPoint(const CFloatPoint* pt)
{
    if (!m_rcBoundary.ContainsFloatPoint(*pt))
        return FALSE;
    const int attached = AttachGeometry();
    bool inPart = false, inHole = false;
    if (IsFlat()) {
        // Every run is tested, with no early exit. A point inside any hole run is outside, even
        // when it also lies in an outer run elsewhere.
        for (int run = 0; Flat().present && run < Flat().RunCount(); ++run) {
            if (FlatRingContains(run, *pt))
                (Flat().separators[(size_t)run] == RunSeparator::Hole ? inHole : inPart) = true;
        }
        if (attached)
            DetachGeometry();
        return inPart && !inHole;
    }
    for (CMapPolygon* part : Rings()) {
        if (part->ContainsFloatPoint(pt))
            (part->GetRingFlag() ? inHole : inPart) = true;
    }
    if (attached)
        DetachGeometry();
    return inPart && !inHole;
}

void CMapPolyPolygon::AddRunPart(RunSeparator before)
{
    auto* part = new CMapPolygon;
    // The ring flag mirrors the separator read from the row, which keeps the holes that
    // CollectRuns wrote.
    part->SetRingFlag(before == RunSeparator::Hole);
    AddPart(part);
}

void CMapPolyPolygon::LoadFromRow(CSQLiteStatement* stmt)
{
    LoadPartsFromRow(stmt);
}
