// The rings of polygon shapes. A shapefile stores a polygon's outer rings
// clockwise and its holes counter-clockwise (with y growing upwards); which
// outer ring a hole belongs to is left to the reader. These helpers sort the
// rings of an imported shape into polygons with their holes the way GDAL's
// reader does, so that an imported area is the area GDAL's users see, and
// orient and close the rings an export writes so that readers take them so.
#pragma once

#include <utility>
#include <vector>

// One polygon of a shape: its outer ring and the holes it holds, as indexes
// into the ring list given.
struct RingGroup {
    int outer;
    std::vector<int> holes;
};

// A ring of a shape: the vertices [first, last) of the coordinate arrays.
using RingRange = std::pair<int, int>;

// Twice the signed area of the ring: negative when it runs clockwise.
double TwiceSignedArea(const double* x, const double* y, RingRange ring);

// The polygons the rings make, in the order of their outer rings:
//  - clockwise rings are outer rings, the others (counter-clockwise or
//    without area) holes;
//  - without any clockwise ring every ring is a polygon of its own;
//  - with a single one every other ring is a hole of it;
//  - with several, each hole goes to the smallest outer ring that contains
//    it, and a hole inside none is a polygon of its own.
std::vector<RingGroup> GroupPolygonRings(const double* x, const double* y, const std::vector<RingRange>& rings);

// For each ring, whether it is a hole of the area the rings make drawn
// even-odd, as the editor draws the parts of a multi-part polygon: a ring
// that lies inside an odd number of the others is a hole. A ring lying
// wholly on another counts as inside only the earlier of the two, so that
// two equal rings make no area, as drawn.
std::vector<bool> EvenOddHoles(const double* x, const double* y, const std::vector<RingRange>& rings);

// The vertices of a ring to write, appended to `x` and `y`: from its first
// vertex, running clockwise for an outer ring or counter-clockwise for a hole
// (reversed when it runs the other way; a ring without area as it is), and
// closed (the first vertex repeated at the end).
void AppendOrientedRing(std::vector<double>& x, std::vector<double>& y, const std::vector<double>& ringX,
                        const std::vector<double>& ringY, bool hole);
