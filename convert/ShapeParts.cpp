// An object's parts gathered for a shapefile, a row held flat read from its
// runs without making part objects.
#include "convert/ShapeParts.h"

#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"

bool ShapeParts::AddFlatRuns(CMapPartList* whole)
{
    const int type = whole->GetType();
    if (type == MAP_OBJECT_POLYPOLYGON) {
        // Every run a ring whose role is its nesting among the others.
        std::vector<double> allX, allY;
        std::vector<RingRange> rings;
        const bool flat = whole->VisitFlatRuns([&](const CFloatPoint* run, int count, RunSeparator) {
            const int first = (int)allX.size();
            for (int i = 0; i < count; ++i) {
                allX.push_back(run[i].x);
                allY.push_back(run[i].y);
            }
            rings.emplace_back(first, (int)allX.size());
        });
        if (!flat)
            return false;
        const std::vector<bool> holes = EvenOddHoles(allX.data(), allY.data(), rings);
        size_t ring = 0;
        return whole->VisitFlatRuns([&](const CFloatPoint* run, int count, RunSeparator) {
            AddRun(run, count, true, ring < holes.size() && holes[ring]);
            ++ring;
        });
    }
    const bool rings = type != MAP_OBJECT_POLYPOLYLINE;
    return whole->VisitFlatRuns([&](const CFloatPoint* run, int count, RunSeparator before) {
        AddRun(run, count, rings, before == RunSeparator::Hole);
    });
}

// The parts of `object` in member order, each polygon ring with its role.
void CollectParts(CMapObject* object, ShapeParts& parts)
{
    switch (object->GetType()) {
    case MAP_OBJECT_NODE: {
        const CFloatPoint p = static_cast<CMapNode*>(object)->GetPosition();
        parts.starts.push_back(0);
        parts.x.push_back(p.x);
        parts.y.push_back(p.y);
        return;
    }
    case MAP_OBJECT_POLYGON:
        parts.AddList(static_cast<CMapPointList*>(object), true, false);
        return;
    case MAP_OBJECT_POLYLINE:
        parts.AddList(static_cast<CMapPointList*>(object), false, false);
        return;
    case MAP_OBJECT_ADVPOLYGON:
        parts.AddWithHoles(static_cast<CMapAdvPolygon*>(object));
        return;
    default:
        break;
    }
    if (auto* row = dynamic_cast<CMapPartList*>(object); row && parts.AddFlatRuns(row))
        return;
    auto* whole = dynamic_cast<CMapMultiPart*>(object);
    if (!whole)
        return;
    if (object->GetType() == MAP_OBJECT_POLYPOLYGON) {
        parts.AddEvenOdd(whole);
        return;
    }
    for (POSITION pos = whole->GetHeadPartPosition(); pos;) {
        CMapObject* part = whole->GetNextPart(pos);
        if (auto* withHoles = dynamic_cast<CMapAdvPolygon*>(part))
            parts.AddWithHoles(withHoles);
        else if (auto* list = dynamic_cast<CMapPointList*>(part))
            parts.AddList(list, object->GetType() != MAP_OBJECT_POLYPOLYLINE, false);
    }
}

