// One run of vertices measured: chain length, ring containment and box.
#include "model/polygons/VertexRun.h"

#include "core/Measure.h"

#include <algorithm>
#include <cmath>

double RunChainLength(const CFloatPoint* points, int count, bool closed, bool spherical)
{
    constexpr double kDegreesToRadians = 0.017453292519943295;
    // Spherical input is in degrees and is converted to radians here, since only the spherical
    // branch needs radians.
    const auto edge = [&](const CFloatPoint& p, const CFloatPoint& q) {
        // Planar: MapDistance without a reference, inline on a long chain.
        if (!spherical) {
            const double dx = p.x - q.x, dy = p.y - q.y;
            return std::sqrt(dx * dx + dy * dy);
        }
        // Clamped inside: two equal vertices measure 0, not NaN.
        return SphericalDistance(p.x * kDegreesToRadians, p.y * kDegreesToRadians, q.x * kDegreesToRadians,
                                 q.y * kDegreesToRadians);
    };
    double sum = 0.0;
    // With 3 closed vertices this sums the edges 0-1 and 1-2, then 2-0. With 0 or 1 vertex the sum
    // stays 0.
    for (int i = 1; i < count; ++i)
        sum += edge(points[i - 1], points[i]);
    if (closed && count > 1)
        sum += edge(points[count - 1], points[0]);
    return sum;
}

bool RingHasPointInside(const CFloatPoint* points, int count, double x, double y)
{
    int crossings = 0;
    for (int i = 0; i < count; ++i) {
        // At i = 0 the previous vertex wraps to count - 1, so the closing edge is tested without a
        // repeated first vertex.
        const CFloatPoint& prev = points[(i + count - 1) % count];
        const CFloatPoint& cur = points[i];
        // An edge counts only when exactly one end lies above y, so a horizontal edge never
        // reaches the division below.
        if ((prev.y > y && cur.y <= y) || (cur.y > y && prev.y <= y)) {
            // The quotient equals the crossing's x minus x, so only crossings strictly to the
            // right count. For the square 0..2 and point (1,1), only the right side counts, which
            // makes the point inside.
            if ((((double)prev.x - x) * ((double)cur.y - y) - ((double)cur.x - x) * ((double)prev.y - y))
                    / ((double)cur.y - prev.y)
                > 0)
                ++crossings;
        }
    }
    return (crossings & 1) != 0;
}

CDoubleRect BoxOfRun(const CFloatPoint* points, int count)
{
    if (count <= 0)
        return CDoubleRect();
    // The edges CDoubleRect::UnionPoint would give point by point, without
    // normalising the box again at every vertex.
    double left = points[0].x, right = points[0].x, bottom = points[0].y, top = points[0].y;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        bottom = std::min(bottom, points[i].y);
        top = std::max(top, points[i].y);
    }
    // Arguments go in the order left, bottom, right, top.
    return CDoubleRect(left, bottom, right, top);
}

int FindRunEdgeNear(const CFloatPoint* points, int count, bool closed, const CFloatPoint& p, double tolerance)
{
    const CClipVertex point(p);
    // A hit on the closing edge returns count, which places the new vertex after the last one.
    if (closed && count >= 1
        && IsPointNearSegment(point, CClipVertex(points[count - 1]), CClipVertex(points[0]), tolerance))
        return count;
    for (int i = 0; i + 1 < count; ++i) {
        // A hit on edge i to i+1 returns i + 1, which places the new vertex between them.
        if (IsPointNearSegment(point, CClipVertex(points[i]), CClipVertex(points[i + 1]), tolerance))
            return i + 1;
    }
    return -1;
}
