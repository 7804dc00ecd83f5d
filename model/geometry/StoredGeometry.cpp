// Checks of stored geometry and boundaries against the layouts of the kinds.
#include "model/geometry/StoredGeometry.h"

#include "core/DoubleRect.h"
#include "core/MapStyle.h"
#include "core/ObjectTypes.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {
// A flag of the values outside the float range (NaN included), kept as a
// double and chosen without a branch, which lets the loop run on vectors.
template <VertexLayout Layout>
bool CoordinatesInRange(const BYTE* data, int count)
{
    constexpr int kStep = CoordinateSize(Layout);
    double outside = 0.0;
    for (int i = 0; i < count; ++i)
        outside = std::fabs(GetCoordinate(data + kStep * i, Layout)) <= FLT_MAX ? outside : 1.0;
    return outside == 0.0;
}

// Which separators a kind's runs may be joined by.
struct RunRules {
    bool hole;
    bool part;
    int maxRuns;
};

// One loop per layout, so that the per-record read is the layout's own.
template <VertexLayout Layout>
const char* SeparatorFault(const BYTE* data, int count, RunRules rules)
{
    constexpr int kSize = VertexRecordSize(Layout);
    bool afterSeparator = true;   // nothing may open with a separator
    int runs = 1;
    for (int i = 0; i < count; ++i) {
        const BYTE* record = data + (size_t)i * kSize;
        // Most records are vertices: their x alone tells them apart.
        const double x = GetCoordinate(record, Layout);
        if (x != FLT_MIN && x != FLT_MAX) {
            afterSeparator = false;
            continue;
        }
        const CFloatPoint p = GetVertexRecord(record, Layout);
        const bool hole = IsHoleSeparator(p), part = IsPartSeparator(p);
        if (!hole && !part) {
            afterSeparator = false;
            continue;
        }
        if ((hole && !rules.hole) || (part && !rules.part))
            return "a separator that this kind does not store";
        if (afterSeparator)
            return "a part or ring without vertices";
        if (++runs > rules.maxRuns)
            return "the object has more parts and rings than a layer holds in one row (2097152)";
        afterSeparator = true;
    }
    return afterSeparator ? "a part or ring without vertices" : nullptr;
}

static_assert(kMaxStoredPartObjects == 2097152, "the refusal names the limit");

// The two ways a coordinate fails, for one kind of position.
struct CoordinateFaults {
    const char* notFinite;
    const char* outOfRange;
};
constexpr CoordinateFaults kVertexFaults{"a vertex is not a finite number",
                                         "a vertex is outside the range of map coordinates"};
constexpr CoordinateFaults kEndFaults{"an end point is not a finite number",
                                      "an end point is outside the range of map coordinates"};

// Null when every coordinate is within the float range, else which way one
// is not: a finite value beyond the range is said to be out of range, not
// "not a finite number". The words are looked for only after the fast check
// found a fault.
const char* CoordinateFault(const BYTE* data, int count, VertexLayout layout, const CoordinateFaults& faults)
{
    if (StoredCoordinatesInRange(data, count, layout))
        return nullptr;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(GetCoordinate(data + CoordinateSize(layout) * i, layout)))
            return faults.notFinite;
    }
    return faults.outOfRange;
}

const char* RunsFault(const BYTE* data, int count, RunRules rules, VertexLayout layout)
{
    if (count < 1)
        return "the geometry holds no vertex";
    if (const char* fault = CoordinateFault(data, 2 * count, layout,
                                            {"a coordinate is not a finite number",
                                             "a coordinate is outside the range of map coordinates"}))
        return fault;
    return layout == VertexLayout::Double ? SeparatorFault<VertexLayout::Double>(data, count, rules)
                                          : SeparatorFault<VertexLayout::Float>(data, count, rules);
}
}

bool StoredCoordinatesInRange(const BYTE* data, int count, VertexLayout layout)
{
    return layout == VertexLayout::Double ? CoordinatesInRange<VertexLayout::Double>(data, count)
                                          : CoordinatesInRange<VertexLayout::Float>(data, count);
}

bool PointsInRange(const CFloatPoint* points, int count)
{
    double outside = 0.0;
    for (int i = 0; i < count; ++i) {
        const bool in = (std::fabs(points[i].x) <= FLT_MAX) & (std::fabs(points[i].y) <= FLT_MAX);
        outside = in ? outside : 1.0;
    }
    return outside == 0.0;
}

const char* FindStoredGeometryFault(int type, const void* blob, int size, VertexLayout layout)
{
    const BYTE* data = static_cast<const BYTE*>(blob);
    if (!data || size < 0)
        size = 0;
    const int records = size / VertexRecordSize(layout);
    // A run of vertices cut short (by a byte, say) is no longer the run that
    // was written: what its records would read is not what the user stored.
    const bool runKind = type == MAP_OBJECT_POLYGON || type == MAP_OBJECT_POLYLINE || type == MAP_OBJECT_SPLINE
                         || (type >= MAP_OBJECT_POLYPOLYGON && type <= MAP_OBJECT_POLYADVPOLYGON);
    if (runKind && size % VertexRecordSize(layout) != 0)
        return layout == VertexLayout::Double ? "the geometry is no whole number of 16-byte positions"
                                              : "the geometry is no whole number of 8-byte positions";
    switch (type) {
    case MAP_OBJECT_ARC:
    case MAP_OBJECT_CHORD:
    case MAP_OBJECT_PIE: {
        const int arcSize = ArcRecordSize(layout);
        if (size != arcSize)
            return layout == VertexLayout::Double ? "the arc record is not 72 bytes long"
                                                  : "the arc record is not 56 bytes long";
        if (const char* fault = CoordinateFault(data, 4, layout, kEndFaults))
            return fault;
        // The figure is approximated in floats: an ellipse beyond their range has no outline.
        // The edges themselves, not their rounding to floats, are checked: an edge a float
        // rounds down to FLT_MAX would still make a boundary the index cannot hold.
        return CoordinateFault(data + arcSize - 32, 4, VertexLayout::Double,
                               {"the ellipse is not finite", "the ellipse is outside the range of map coordinates"});
    }
    case MAP_OBJECT_LINE:
        if (size != LineRecordSize(layout))
            return layout == VertexLayout::Double ? "the line record is not 32 bytes long"
                                                  : "the line record is not 16 bytes long";
        return CoordinateFault(data, 4, layout, kEndFaults);
    case MAP_OBJECT_NODE:
        if (size != VertexRecordSize(layout))
            return layout == VertexLayout::Double ? "the node record is not 16 bytes long"
                                                  : "the node record is not 8 bytes long";
        return CoordinateFault(data, 2, layout,
                               {"the position is not a finite number",
                                "the position is outside the range of map coordinates"});
    case MAP_OBJECT_POLYGON:
    case MAP_OBJECT_POLYLINE:
        return CoordinateFault(data, 2 * records, layout, kVertexFaults);
    case MAP_OBJECT_SPLINE:
        if (records < 2)
            return "a spline needs two control points";
        if (records > kMaxSplineControlPoints)
            return "the spline has more control points than can be evaluated";
        return CoordinateFault(data, 2 * records, layout,
                               {"a control point is not a finite number",
                                "a control point is outside the range of map coordinates"});
    case MAP_OBJECT_POLYPOLYGON:
    case MAP_OBJECT_POLYADVPOLYGON:
        return RunsFault(data, records, {true, true, kMaxStoredPartObjects}, layout);
    case MAP_OBJECT_POLYPOLYLINE:
        return RunsFault(data, records, {false, true, kMaxStoredPartObjects}, layout);
    case MAP_OBJECT_ADVPOLYGON:
        // Its holes are held in one array, not as objects.
        return RunsFault(data, records, {true, false, INT_MAX}, layout);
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
