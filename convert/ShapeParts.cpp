// An object's parts gathered for a shapefile, a row held flat read from its
// runs without making part objects.
#include "convert/ShapeParts.h"

#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"

namespace {
// Pushes each point to `x` and to `y` alike, so the two vectors always keep the same length.
void AppendCoordinates(const CFloatPoint* points, size_t count, std::vector<double>& x, std::vector<double>& y)
{
    for (size_t i = 0; i < count; ++i) {
        x.push_back(points[i].x);
        y.push_back(points[i].y);
    }
}
}

// An empty run adds no part, so no start index ever points past the last coordinate. Open runs are
// copied as they are, while rings go through the scratch ringX/ringY so AppendOrientedRing can
// orient them by `hole`.
void ShapeParts::AddPart(const CFloatPoint* run, size_t count, bool ring, bool hole)
{
    if (count == 0)
        return;
    if (!ring) {
        // A part's start is the offset of its first point in `x`, taken before its points are
        // appended.
        starts.push_back((int)x.size());
        AppendCoordinates(run, count, x, y);
        return;
    }
    ringX.clear();
    ringY.clear();
    AppendCoordinates(run, count, ringX, ringY);
    AddRing(hole);
}

void ShapeParts::AddRing(bool hole)
{
    if (ringX.empty())
        return;
    // Reached only for a non-empty ring, so starts and points stay in step.
    starts.push_back((int)x.size());
    AppendOrientedRing(x, y, ringX, ringY, hole);
}

// Works in two passes. `gather` collects every ring into allX/allY with its [first, last) range in
// `rings`, and EvenOddHoles then gives each ring its hole flag from its nesting. `walk` emits
// rings by index in the order it chooses. When `gather` returns false, nothing is added and false
// is returned.
template <class Gather, class Walk> bool ShapeParts::AddEvenOddRings(const Gather& gather, const Walk& walk)
{
    allX.clear();
    allY.clear();
    rings.clear();
    const auto add = [&](const CFloatPoint* points, size_t count) {
        const int first = (int)allX.size();
        AppendCoordinates(points, count, allX, allY);
        // Ranges end exclusive, so rings of 4 and 5 points give (0,4) and (4,9).
        rings.emplace_back(first, (int)allX.size());
    };
    if (!gather(add))
        return false;
    const std::vector<bool> holes = EvenOddHoles(allX.data(), allY.data(), rings);
    walk([&](size_t r) {
        const auto [first, last] = rings[r];
        ringX.assign(allX.begin() + first, allX.begin() + last);
        ringY.assign(allY.begin() + first, allY.begin() + last);
        AddRing(holes[r]);
    });
    return true;
}

// Members that are CMapAdvPolygon carry their own holes and are added whole, in member order
// between the plain rings.
void ShapeParts::AddEvenOdd(CMapMultiPart* whole)
{
    // The plain polygons among the members take their roles from each other.
    const auto plain = [](CMapObject* part) -> CMapPointList* {
        auto* list = dynamic_cast<CMapPointList*>(part);
        return list && !dynamic_cast<CMapAdvPolygon*>(part) ? list : nullptr;
    };
    AddEvenOddRings(
        [&](const auto& add) {
            for (POSITION pos = whole->GetHeadPartPosition(); pos;) {
                if (CMapPointList* list = plain(whole->GetNextPart(pos))) {
                    vertices.clear();
                    list->GatherVertices(vertices);
                    add(vertices.data(), vertices.size());
                }
            }
            return true;
        },
        [&](const auto& addRing) {
            // The walk uses the same member order and the same `plain` filter as the gather pass,
            // so this counter matches the ring indices in `rings`.
            size_t ring = 0;
            for (POSITION pos = whole->GetHeadPartPosition(); pos;) {
                CMapObject* part = whole->GetNextPart(pos);
                if (auto* withHoles = dynamic_cast<CMapAdvPolygon*>(part))
                    AddWithHoles(withHoles);
                else if (plain(part))
                    addRing(ring++);
            }
        });
}

// The result of VisitFlatRuns is returned, and on false CollectParts falls back to walking the
// object's members.
bool ShapeParts::AddFlatRuns(CMapPartList* whole)
{
    const int type = whole->GetType();
    if (type == MAP_OBJECT_POLYPOLYGON) {
        // Every run a ring whose role is its nesting among the others.
        return AddEvenOddRings(
            [&](const auto& add) {
                return whole->VisitFlatRuns(
                    [&](const CFloatPoint* run, int count, RunSeparator) { add(run, (size_t)count); });
            },
            [&](const auto& addRing) {
                for (size_t r = 0; r < rings.size(); ++r)
                    addRing(r);
            });
    }
    // Only polypolyline runs stay open. In every other row a run is a ring, a hole when the
    // separator before it says so.
    const bool closed = type != MAP_OBJECT_POLYPOLYLINE;
    return whole->VisitFlatRuns([&](const CFloatPoint* run, int count, RunSeparator before) {
        AddPart(run, (size_t)count, closed, before == RunSeparator::Hole);
    });
}

// The parts of `object` in member order, each polygon ring with its role.
void CollectParts(CMapObject* object, ShapeParts& parts)
{
    switch (object->GetType()) {
    // A node is a single part holding a single point.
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
    // A row held flat is read from its runs first, and when that fails its members are walked
    // instead.
    if (auto* row = dynamic_cast<CMapPartList*>(object); row && parts.AddFlatRuns(row))
        return;
    auto* whole = dynamic_cast<CMapMultiPart*>(object);
    if (!whole)
        return;
    if (object->GetType() == MAP_OBJECT_POLYPOLYGON) {
        parts.AddEvenOdd(whole);
        return;
    }
    // Each remaining member is added in order, and a member that is neither kind is skipped. Lists
    // are closed rings unless the whole is a polypolyline.
    for (POSITION pos = whole->GetHeadPartPosition(); pos;) {
        CMapObject* part = whole->GetNextPart(pos);
        if (auto* withHoles = dynamic_cast<CMapAdvPolygon*>(part))
            parts.AddWithHoles(withHoles);
        else if (auto* list = dynamic_cast<CMapPointList*>(part))
            parts.AddList(list, object->GetType() != MAP_OBJECT_POLYPOLYLINE, false);
    }
}

