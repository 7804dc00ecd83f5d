/*
 * Computes signed ring areas by the shoelace formula, and uses them with bounding boxes and a
 * ray-crossing point test to decide which rings are outer rings and which are holes.
 * GroupPolygonRings sorts rings by the sign of their area and gives each hole to the smallest
 * outer ring around it. EvenOddHoles counts how many other rings enclose each ring.
 * AppendOrientedRing drops a closing vertex, reverses the ring when its sign disagrees with its
 * role, and closes it again. Every function takes rings as index ranges into one shared pair of
 * coordinate arrays.
 */
#include "convert/ShapeRings.h"

#include <algorithm>
#include <cmath>
#include <limits>

double TwiceSignedArea(const double* x, const double* y, RingRange ring)
{
    const auto [first, last] = ring;
    // A ring of fewer than three vertices has no area.
    if (last - first < 3)
        return 0;
    // Taken about the first vertex: far from the origin the products would
    // otherwise swallow the area's digits.
    const double x0 = x[first], y0 = y[first];
    double sum = 0;
    // The sum runs over a fan of triangles from the first vertex. A repeated closing vertex adds a
    // zero term, so open and closed rings give the same sum. Example: (0,0),(1,0),(1,1),(0,1)
    // gives 1 + 1 = 2, which is positive (counter-clockwise).
    for (int i = first + 1; i + 1 < last; ++i)
        sum += (x[i] - x0) * (y[i + 1] - y0) - (x[i + 1] - x0) * (y[i] - y0);
    return sum;
}

namespace {

struct Box {
    // Infinite bounds let the first vertex set all four sides.
    double left = std::numeric_limits<double>::infinity(), bottom = left;
    double right = -left, top = -left;
    bool Contains(const Box& other) const
    {
        // The test is inclusive, so a ring touching its container's box still goes on to the exact
        // point test.
        return other.left >= left && other.right <= right && other.bottom >= bottom && other.top <= top;
    }
};

Box BoxOf(const double* x, const double* y, RingRange ring)
{
    Box box;
    for (int i = ring.first; i < ring.second; ++i) {
        box.left = std::min(box.left, x[i]);
        box.right = std::max(box.right, x[i]);
        box.bottom = std::min(box.bottom, y[i]);
        box.top = std::max(box.top, y[i]);
    }
    return box;
}

// Whether (px, py) lies on the segment from a to b.
bool OnSegment(double px, double py, double ax, double ay, double bx, double by)
{
    // Collinearity is tested exactly, with no tolerance: a point merely near the segment is not on
    // it.
    const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return cross == 0 && px >= std::min(ax, bx) && px <= std::max(ax, bx) && py >= std::min(ay, by)
        && py <= std::max(ay, by);
}

// -1 outside, 0 on the ring, 1 inside (crossings of a ray to the right).
int Locate(const double* x, const double* y, RingRange ring, double px, double py)
{
    const auto [first, last] = ring;
    bool inside = false;
    // j trails i, starting at the last vertex, so the wrapping edge from last to first is also
    // visited.
    for (int i = first, j = last - 1; i < last; j = i++) {
        if (OnSegment(px, py, x[j], y[j], x[i], y[i]))
            return 0;
        // The half-open comparison counts a vertex lying on the ray once and skips horizontal
        // edges, so the divisor y[j] - y[i] is never zero here.
        if ((y[i] > py) != (y[j] > py) && px < (x[j] - x[i]) * (py - y[i]) / (y[j] - y[i]) + x[i])
            inside = !inside;
    }
    return inside ? 1 : -1;
}

// The hole lies in the outer ring: tested at its first vertex that is not on
// the outer ring; a hole lying wholly on it counts as inside.
bool HoleInside(const double* x, const double* y, RingRange outer, RingRange hole)
{
    for (int i = hole.first; i < hole.second; ++i) {
        const int where = Locate(x, y, outer, x[i], y[i]);
        if (where != 0)
            return where > 0;
    }
    return true;
}

} // namespace

std::vector<RingGroup> GroupPolygonRings(const double* x, const double* y, const std::vector<RingRange>& rings)
{
    std::vector<int> outers, holes;
    std::vector<double> areas(rings.size());
    // Negative area is taken as an outer ring; a ring with zero area goes with the holes.
    for (size_t r = 0; r < rings.size(); ++r) {
        areas[r] = TwiceSignedArea(x, y, rings[r]);
        (areas[r] < 0 ? outers : holes).push_back((int)r);
    }
    std::vector<RingGroup> groups;
    if (outers.empty()) {
        for (size_t r = 0; r < rings.size(); ++r)
            groups.push_back({(int)r, {}});
        return groups;
    }
    for (int outer : outers)
        groups.push_back({outer, {}});
    if (outers.size() == 1) {
        groups[0].holes = holes;
        return groups;
    }
    // Boxes are only needed once several outer rings compete for holes.
    std::vector<Box> boxes(rings.size());
    for (size_t r = 0; r < rings.size(); ++r)
        boxes[r] = BoxOf(x, y, rings[r]);
    std::vector<int> alone;
    for (int hole : holes) {
        int best = -1;
        for (size_t g = 0; g < groups.size(); ++g) {
            const int outer = groups[g].outer;
            // The box test is a cheap rejection before the exact point test.
            if (!boxes[(size_t)outer].Contains(boxes[(size_t)hole])
                || !HoleInside(x, y, rings[(size_t)outer], rings[(size_t)hole]))
                continue;
            // The smallest absolute area wins: a hole inside outer rings of area -100 and -10 goes
            // to the one of area -10.
            if (best < 0 || std::fabs(areas[(size_t)outer]) < std::fabs(areas[(size_t)groups[(size_t)best].outer]))
                best = (int)g;
        }
        if (best < 0)
            alone.push_back(hole);
        else
            groups[(size_t)best].holes.push_back(hole);
    }
    for (int hole : alone)
        groups.push_back({hole, {}});
    // Sorting by ring index puts groups in ring order, with lone holes placed among them.
    std::sort(groups.begin(), groups.end(), [](const RingGroup& a, const RingGroup& b) { return a.outer < b.outer; });
    return groups;
}

std::vector<bool> EvenOddHoles(const double* x, const double* y, const std::vector<RingRange>& rings)
{
    std::vector<Box> boxes(rings.size());
    for (size_t r = 0; r < rings.size(); ++r)
        boxes[r] = BoxOf(x, y, rings[r]);
    const auto inside = [&](size_t inner, size_t outer) {
        return boxes[outer].Contains(boxes[inner]) && HoleInside(x, y, rings[outer], rings[inner]);
    };
    std::vector<bool> holes(rings.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        int depth = 0;
        for (size_t other = 0; other < rings.size(); ++other) {
            // Of two rings each inside the other, only the later one counts the earlier: for two
            // equal rings the first gets depth 0 (area) and the second depth 1 (hole).
            if (other != r && inside(r, other) && !(other > r && inside(other, r)))
                ++depth;
        }
        holes[r] = depth % 2 == 1;
    }
    return holes;
}

void AppendOrientedRing(std::vector<double>& x, std::vector<double>& y, const std::vector<double>& ringX,
                        const std::vector<double>& ringY, bool hole)
{
    // The shorter of the two arrays bounds the ring.
    size_t n = std::min(ringX.size(), ringY.size());
    if (n == 0)
        return;
    // The ring without its closing vertex; it starts where it was drawn from
    // either way it runs, and is closed again below.
    if (n > 1 && ringX[0] == ringX[n - 1] && ringY[0] == ringY[n - 1])
        --n;
    const double area = TwiceSignedArea(ringX.data(), ringY.data(), {0, (int)n});
    // An outer ring must be negative (clockwise) and a hole positive; a ring with zero area is
    // never reversed.
    const bool reverse = hole ? area < 0 : area > 0;
    for (size_t k = 0; k < n; ++k) {
        // (n - k) % n yields 0, n-1, ..., 1, so a reversed ring still starts at vertex 0. For n =
        // 4 the order is 0, 3, 2, 1.
        const size_t i = reverse ? (n - k) % n : k;
        x.push_back(ringX[i]);
        y.push_back(ringY[i]);
    }
    x.push_back(ringX[0]);
    y.push_back(ringY[0]);
}
