// The parts of one object as a shapefile takes them: every vertex, where each
// part starts, each polygon ring closed and oriented as its role asks.
#pragma once

#include "convert/ShapeRings.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/polygons/MapMultiPart.h"
#include "model/polygons/MapPartList.h"

#include <vector>

// The parts of one shape as shapelib takes them: all vertices, each part's start.
struct ShapeParts {
    std::vector<double> x, y;
    std::vector<int> starts;
    // Scratch: the vertices of one member, the coordinates of one ring, and
    // the rings of a multi-part polygon gathered to find their roles.
    std::vector<CFloatPoint> vertices;
    std::vector<double> ringX, ringY;
    std::vector<double> allX, allY;
    std::vector<RingRange> rings;

    void Clear()
    {
        x.clear();
        y.clear();
        starts.clear();
    }
    // The members of a multi-part polygon, in member order: each plain
    // polygon a hole or an outer ring by its nesting among the others, as
    // the editor draws them (even-odd), each polygon with holes as it is.
    void AddEvenOdd(CMapMultiPart* whole);
    // `count` vertices as a part; a polygon's ring closed and oriented as its
    // role asks (ShapeRings.h), a line's as it is.
    void AddPart(const CFloatPoint* run, size_t count, bool ring, bool hole);
    // The runs of a multi-part row held flat, as AddEvenOdd, AddWithHoles
    // and AddList take them from its part objects; false, and nothing added,
    // when its parts are objects.
    bool AddFlatRuns(CMapPartList* whole);
    void AddList(CMapPointList* list, bool ring, bool hole)
    {
        vertices.clear();
        list->GatherVertices(vertices);
        AddPart(vertices.data(), vertices.size(), ring, hole);
    }
    // The outer ring of a polygon with holes, then each hole.
    void AddWithHoles(CMapAdvPolygon* polygon)
    {
        vertices.clear();
        polygon->GatherVertices(vertices);
        size_t at = std::min(vertices.size(), (size_t)std::max(polygon->GetOuterPointCount(), 0));
        AddPart(vertices.data(), at, true, false);
        for (POSITION pos = polygon->GetFirstInnerRingPosition(); pos;) {
            const size_t count = (size_t)std::max(polygon->GetNextInnerRing(pos)->GetPointCount(), 0);
            const size_t end = std::min(vertices.size(), at + count);
            AddPart(vertices.data() + at, end - at, true, true);
            at = end;
        }
    }

private:
    // Rings whose roles are their even-odd nesting among each other:
    // `gather(add)` hands each ring to `add(points, count)` and is false when
    // there is nothing to hand (nothing is added then); `walk(addRing)` then
    // adds them where they belong, addRing(r) adding ring r with its role.
    template <class Gather, class Walk> bool AddEvenOddRings(const Gather& gather, const Walk& walk);
    // The ring in ringX and ringY as a part, closed and oriented for its role.
    void AddRing(bool hole);
};

// The parts of `object` in member order, each polygon ring with its role.
void CollectParts(CMapObject* object, ShapeParts& parts);
