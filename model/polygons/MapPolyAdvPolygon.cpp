// Multi-part polygons with holes: every part is a polygon with holes, drawn,
// hit, measured and stored as one.
#include "model/polygons/MapPolyAdvPolygon.h"

#include "model/polygons/MapAdvPolygon.h"

#include <ogr_spatialref.h>

std::vector<CMapAdvPolygon*> CMapPolyAdvPolygon::Parts() const
{
    std::vector<CMapAdvPolygon*> parts;
    for (POSITION p = GetHeadPartPosition(); p;)
        parts.push_back(static_cast<CMapAdvPolygon*>(GetNextPart(p)));
    return parts;
}

void CMapPolyAdvPolygon::CollectRuns(std::vector<StoredRun>& runs) const
{
    // Each part adds its own runs after the runs of the parts before it. Only the very first run
    // gets no separator; each later part opens with the part separator, and the runs of its holes
    // are added by the part itself.
    for (CMapAdvPolygon* part : Parts())
        part->CollectRuns(runs, runs.empty() ? RunSeparator::None : RunSeparator::Part, true);
}

int CMapPolyAdvPolygon::PartShare(CMapObject* part) const
{
    // A part's share of the numbering is the vertices of all its rings, so a global vertex index
    // walks past whole parts, holes included. For example, a part with a 5-point outer ring and a
    // 4-point hole takes up indices 0 to 8.
    return static_cast<CMapAdvPolygon*>(part)->GetTotalPointCount();
}

BOOL CMapPolyAdvPolygon::DeletePartVertex(CMapObject* part, int local)
{
    return static_cast<CMapAdvPolygon*>(part)->DeleteVertex(local);
}

bool CMapPolyAdvPolygon::IsPartAtMinimum(CMapObject* part, int local)
{
    auto* polygon = static_cast<CMapAdvPolygon*>(part);
    // A part is at its minimum only when the vertex lies on its outer ring and that ring has three
    // points or fewer. For example, with an outer ring of 3 and a hole of 4, local index 2 gives
    // true, while local 5 falls in the hole and gives false.
    return local < polygon->GetOuterPointCount() && polygon->GetOuterPointCount() <= 3;
}

void CMapPolyAdvPolygon::MarkRings(BOOL set)
{
    // The base marks this object's own rings; the loop then marks every part's rings too, so the
    // holes inside the parts are marked as well.
    CMapMultiPart::MarkRings(set);
    for (CMapAdvPolygon* part : Parts())
        part->MarkRings(set);
}

void CMapPolyAdvPolygon::Draw(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    CMapObject::Draw(pDC, client, originX, originY, zoom);
    // When the flat device points can be built, all rings are drawn from them in one go and the
    // parts are never touched.
    if (BuildFlatDevice(client, originX, originY, zoom)) {
        DrawFlatRings(pDC, GetDrawStyle(), true);
        return;
    }
    // AttachGeometry reports whether it loaded the geometry just now; detaching only in that case
    // leaves geometry that was already loaded in place for its other users.
    const int attached = AttachGeometry();
    DrawEachPart(pDC, client, originX, originY, zoom);
    if (attached)
        DetachGeometry();
}

BOOL CMapPolyAdvPolygon::ContainsPoint(CDoublePoint* pt)
{
    return CMapObject::ContainsPoint(pt);
}

void CMapPolyAdvPolygon::DrawSelected(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom)
{
    if (IsFlat() && IsLayerEditable()) {
        // Each part's handles, as its outer ring's and holes' own draw them.
        const int attached = AttachGeometry();
        // The base list's DrawHandles is called here, not this class's override, which gathers
        // points only for parts that are not flat.
        CMapPartList::DrawHandles(pDC, client, originX, originY, zoom);
        if (attached)
            DetachGeometry();
        return;
    }
    // An editable layer skips this flat shortcut, so that each part's own DrawSelected can show
    // its edit state.
    if (!IsLayerEditable() && BuildFlatDevice(client, originX, originY, zoom)) {
        DrawFlatRings(pDC, GetMapStyle(), true);
        return;
    }
    const int attached = AttachGeometry();
    for (CMapAdvPolygon* part : Parts())
        part->DrawSelected(pDC, client, originX, originY, zoom);
    if (attached)
        DetachGeometry();
}

BOOL CMapPolyAdvPolygon::HitTest(int x, int y, double* originX, double* originY, double* zoom)
{
    // Flat rings are tested together. Otherwise the first part that reports a hit ends the search.
    if (IsFlat())
        return HitFlatRings(x, y, true);
    for (CMapAdvPolygon* part : Parts()) {
        if (part->HitTest(x, y, originX, originY, zoom))
            return TRUE;
    }
    return FALSE;
}

void CMapPolyAdvPolygon::DrawHandles(CDC* pDC, const RECT*, double* originX, double* originY, double* zoom)
{
    const int attached = AttachGeometry();
    // Every handle's point gathered in one pass: asked one by one, each would
    // count the handles of all parts before it again.
    std::vector<CFloatPoint> gathered;
    if (!IsFlat()) {
        for (CMapAdvPolygon* part : Parts())
            part->AppendHandlePoints(gathered);
    }
    // When the object is flat, the handles come straight from the flat vertices and gathered stays
    // empty.
    const std::vector<CFloatPoint>& handles = IsFlat() ? Flat().vertices : gathered;
    const int count = IsFlat() ? Flat().VertexCount() : (int)gathered.size();
    DrawHandleSquares(
        pDC, count, [&](int i) { return handles[(size_t)i]; }, *originX, *originY, *zoom);
    if (attached)
        DetachGeometry();
}

CMapObject* CMapPolyAdvPolygon::Clone(CMapLayer* target)
{
    return CloneParts(new CMapPolyAdvPolygon, target, true);
}

double CMapPolyAdvPolygon::GetArea(OGRSpatialReference* srs)
{
    srs = MeasureReference(srs);
    if (IsFlat()) {
        const bool spherical = srs && srs->IsGeographic();
        return MeasureParts([&] {
            // For each part, the area of its outer run is taken first. Then the area of each of
            // its hole runs is subtracted from that part's total before the parts are summed.
            return SumFlatParts([&](int run) { return FlatRingArea(run, spherical); },
                                [&](double part, int hole) { return part - FlatRingArea(hole, spherical); });
        });
    }
    return MeasureParts([&] {
        double sum = 0.0;
        for (CMapAdvPolygon* part : Parts())
            sum += part->GetArea(srs);
        return sum;
    });
}

BOOL CMapPolyAdvPolygon::ContainsFloatPoint(const CFloatPoint* pt)
{
    // A point outside the boundary rectangle cannot be in any ring, so no ring test runs and no
    // geometry is loaded.
    if (!m_rcBoundary.ContainsFloatPoint(*pt))
        return FALSE;
    const int attached = AttachGeometry();
    BOOL inside = FALSE;
    if (IsFlat()) {
        // A part holds the point when its outer ring does and none of its holes.
        if (Flat().present) {
            ForEachFlatPart(true, [&](int first, int end) {
                bool inPart = FlatRingContains(first, *pt);
                // Runs first+1 up to end are the part's holes. The loop stops at the first hole
                // that holds the point, which marks the point as outside this part.
                for (int hole = first + 1; inPart && hole < end; ++hole)
                    inPart = !FlatRingContains(hole, *pt);
                inside = inPart ? TRUE : FALSE;
                // The callback returns false once a part holds the point, and true otherwise.
                return !inside;
            });
        }
        if (attached)
            DetachGeometry();
        return inside;
    }
    for (CMapAdvPolygon* part : Parts()) {
        if (part->ContainsFloatPoint(pt)) {
            inside = TRUE;
            break;
        }
    }
    if (attached)
        DetachGeometry();
    return inside;
}

void CMapPolyAdvPolygon::AddRunPart(RunSeparator before)
{
    auto* current = static_cast<CMapAdvPolygon*>(GetLastPart());
    // A hole run becomes a new inner ring of the latest part. If no part exists yet, even a hole
    // run starts a new part, so its points are never dropped. Part and None runs always start a
    // new part.
    if (before == RunSeparator::Hole && current)
        current->AddInnerRing(new CMapPolygon);
    else
        AddPart(new CMapAdvPolygon);
}

void CMapPolyAdvPolygon::LoadFromRow(CSQLiteStatement* stmt)
{
    // The row is read through the base loader, which rebuilds the parts through AddRunPart, one
    // call for each separator.
    LoadPartsFromRow(stmt);
}
