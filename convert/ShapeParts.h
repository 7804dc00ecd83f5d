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
    // Scratch of one ring.
    std::vector<CFloatPoint> vertices;
    std::vector<double> ringX, ringY;

    void Clear()
    {
        x.clear();
        y.clear();
        starts.clear();
    }
    // The members of a multi-part polygon, in member order: each plain
    // polygon a hole or an outer ring by its nesting among the others, as
    // the editor draws them (even-odd), each polygon with holes as it is.
    void AddEvenOdd(CMapMultiPart* whole)
    {
        std::vector<double> allX, allY;
        std::vector<RingRange> rings;
        std::vector<CMapPointList*> members;
        for (POSITION pos = whole->GetHeadPartPosition(); pos;) {
            CMapObject* part = whole->GetNextPart(pos);
            auto* list = dynamic_cast<CMapPointList*>(part);
            if (!list || dynamic_cast<CMapAdvPolygon*>(part))
                continue;
            vertices.clear();
            list->GatherVertices(vertices);
            const int first = (int)allX.size();
            for (const CFloatPoint& p : vertices) {
                allX.push_back(p.x);
                allY.push_back(p.y);
            }
            rings.emplace_back(first, (int)allX.size());
            members.push_back(list);
        }
        const std::vector<bool> holes = EvenOddHoles(allX.data(), allY.data(), rings);
        size_t ring = 0;
        for (POSITION pos = whole->GetHeadPartPosition(); pos;) {
            CMapObject* part = whole->GetNextPart(pos);
            if (auto* withHoles = dynamic_cast<CMapAdvPolygon*>(part)) {
                AddWithHoles(withHoles);
            } else if (ring < members.size() && part == members[ring]) {
                AddList(members[ring], true, holes[ring]);
                ++ring;
            }
        }
    }
    // Vertices [from, to) of `vertices` as a part; a polygon's ring closed and
    // oriented as its role asks (ShapeRings.h), a line's as it is.
    void AddPart(size_t from, size_t to, bool ring, bool hole)
    {
        if (to <= from)
            return;
        starts.push_back((int)x.size());
        if (!ring) {
            for (size_t i = from; i < to; ++i) {
                x.push_back(vertices[i].x);
                y.push_back(vertices[i].y);
            }
            return;
        }
        ringX.clear();
        ringY.clear();
        for (size_t i = from; i < to; ++i) {
            ringX.push_back(vertices[i].x);
            ringY.push_back(vertices[i].y);
        }
        AppendOrientedRing(x, y, ringX, ringY, hole);
    }
    // The runs of a multi-part row held flat, as AddEvenOdd, AddWithHoles
    // and AddList take them from its part objects; false, and nothing added,
    // when its parts are objects.
    bool AddFlatRuns(CMapPartList* whole);
    void AddRun(const CFloatPoint* run, int count, bool ring, bool hole)
    {
        vertices.assign(run, run + count);
        AddPart(0, vertices.size(), ring, hole);
    }
    void AddList(CMapPointList* list, bool ring, bool hole)
    {
        vertices.clear();
        list->GatherVertices(vertices);
        AddPart(0, vertices.size(), ring, hole);
    }
    // The outer ring of a polygon with holes, then each hole.
    void AddWithHoles(CMapAdvPolygon* polygon)
    {
        vertices.clear();
        polygon->GatherVertices(vertices);
        size_t at = std::min(vertices.size(), (size_t)std::max(polygon->GetOuterPointCount(), 0));
        AddPart(0, at, true, false);
        for (POSITION pos = polygon->GetFirstInnerRingPosition(); pos;) {
            const size_t count = (size_t)std::max(polygon->GetNextInnerRing(pos)->GetPointCount(), 0);
            const size_t end = std::min(vertices.size(), at + count);
            AddPart(at, end, true, true);
            at = end;
        }
    }
};

// The parts of `object` in member order, each polygon ring with its role.
void CollectParts(CMapObject* object, ShapeParts& parts);
