// Checks of stored geometry and boundaries against the layouts of the kinds.
#include "model/geometry/StoredGeometry.h"

#include "core/DoubleRect.h"
#include "core/MapStyle.h"
#include "core/ObjectTypes.h"

#include <cmath>
#include <cstring>

namespace {
// Whether the first `count` coordinates of `data` are finite and within the
// float range, which is what a file of floats could hold and what the index
// holds: a double beyond it would overflow the figures' measures.
bool FiniteCoordinates(const BYTE* data, int count, VertexLayout layout)
{
    const int step = CoordinateSize(layout);
    for (int i = 0; i < count; ++i) {
        if (!(std::fabs(GetCoordinate(data + step * i, layout)) <= FLT_MAX))
            return false;
    }
    return true;
}

// Which separators a kind's runs may be joined by.
struct RunRules {
    bool hole;
    bool part;
};

const char* RunsFault(const BYTE* data, int count, RunRules rules, VertexLayout layout)
{
    if (count < 1)
        return "the geometry holds no vertex";
    if (!FiniteCoordinates(data, 2 * count, layout))
        return "a coordinate is not a finite number";
    bool afterSeparator = true;   // nothing may open with a separator
    for (int i = 0; i < count; ++i) {
        const CFloatPoint p = GetVertexRecord(data + i * VertexRecordSize(layout), layout);
        const bool hole = IsHoleSeparator(p), part = IsPartSeparator(p);
        if (!hole && !part) {
            afterSeparator = false;
            continue;
        }
        if ((hole && !rules.hole) || (part && !rules.part))
            return "a separator that this kind does not store";
        if (afterSeparator)
            return "a part or ring without vertices";
        afterSeparator = true;
    }
    return afterSeparator ? "a part or ring without vertices" : nullptr;
}
}

const char* FindStoredGeometryFault(int type, const void* blob, int size, VertexLayout layout)
{
    const BYTE* data = static_cast<const BYTE*>(blob);
    if (!data || size < 0)
        size = 0;
    const int records = size / VertexRecordSize(layout);
    switch (type) {
    case MAP_OBJECT_ARC:
    case MAP_OBJECT_CHORD:
    case MAP_OBJECT_PIE: {
        const int arcSize = ArcRecordSize(layout);
        if (size != arcSize)
            return layout == VertexLayout::Double ? "the arc record is not 72 bytes long"
                                                  : "the arc record is not 56 bytes long";
        if (!FiniteCoordinates(data, 4, layout))
            return "an end point is not a finite number";
        // The figure is approximated in floats: an ellipse beyond their range has no outline.
        // The edges themselves, not their rounding to floats, are checked: an edge a float
        // rounds down to FLT_MAX would still make a boundary the index cannot hold.
        return FiniteCoordinates(data + arcSize - 32, 4, VertexLayout::Double) ? nullptr
                                                                              : "the ellipse is not finite";
    }
    case MAP_OBJECT_LINE:
        if (size != LineRecordSize(layout))
            return layout == VertexLayout::Double ? "the line record is not 32 bytes long"
                                                  : "the line record is not 16 bytes long";
        return FiniteCoordinates(data, 4, layout) ? nullptr : "an end point is not a finite number";
    case MAP_OBJECT_POLYGON:
    case MAP_OBJECT_POLYLINE:
        return FiniteCoordinates(data, 2 * records, layout) ? nullptr : "a vertex is not a finite number";
    case MAP_OBJECT_SPLINE:
        if (records < 2)
            return "a spline needs two control points";
        if (records > kMaxSplineControlPoints)
            return "the spline has more control points than can be evaluated";
        return FiniteCoordinates(data, 2 * records, layout) ? nullptr : "a control point is not a finite number";
    case MAP_OBJECT_POLYPOLYGON:
    case MAP_OBJECT_POLYADVPOLYGON:
        return RunsFault(data, records, {true, true}, layout);
    case MAP_OBJECT_POLYPOLYLINE:
        return RunsFault(data, records, {false, true}, layout);
    case MAP_OBJECT_ADVPOLYGON:
        return RunsFault(data, records, {true, false}, layout);
    default:
        return nullptr;
    }
}

bool IsIndexableRect(double left, double top, double right, double bottom)
{
    // Within the float range itself, so that the floats that hold the
    // rectangle (the index's) are finite too.
    for (double v : {left, top, right, bottom}) {
        if (!(std::fabs(v) <= FLT_MAX))
            return false;
    }
    return true;
}

const char* FindStoredBoundaryFault(const void* data, int size)
{
    CDoubleRect rect;
    if (!rect.ReadRecord(data, size))
        return "the boundary is missing";
    if (!IsIndexableRect(rect.left, rect.top, rect.right, rect.bottom))
        return "the boundary is not finite";
    return nullptr;
}
