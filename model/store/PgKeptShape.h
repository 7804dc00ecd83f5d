// A changed shape written back into a table whose stored shapes hold more
// than the map's objects: another system than the map's (read through the
// server's transform), heights or measures (read past). What the user did not
// move must reach the table as it was stored, bit for bit, never as a round
// trip through two transformations.
//
// The map's new shape (2D, in the map's system) is matched against the row
// as stored and as the map read it (the stored shape transformed, vertex for
// vertex): a vertex equal to one read takes the stored vertex's values, every
// dimension, and so does one whose position transformed back by the server
// (the caller's part) is a stored vertex's (a vertex a save before moved,
// which the map holds as the user put it); any other is moved. A moved vertex keeps the height and measure of the
// vertex it replaced where its run (line or ring) kept its number of
// vertices, so the index tells which one that was; else they are interpolated
// along the run, by distance, between the nearest vertices that have them
// (a line's end beyond the last takes that one's). A run with no such vertex
// at all leaves nothing to take them from: the shape is refused, never given
// a made-up height.
#pragma once

#include "platform/base/Afx.h"

#include <string>
#include <vector>

struct KeptVertex {
    double x = 0.0, y = 0.0, z = 0.0, m = 0.0;
};

// A shape of the kinds the map reads from a table (a point, a line, a
// polygon, a multi line or multi polygon), with its dimensions.
struct KeptShape {
    unsigned kind = 0;   // 1 point, 2 line, 3 polygon, 5 multi line, 6 multi polygon
    bool hasZ = false, hasM = false;
    int srid = 0;
    // Each line or ring; a polygon's rings closed as WKB keeps them.
    std::vector<std::vector<KeptVertex>> runs;
    // The rings of each polygon (polygon kinds only).
    std::vector<unsigned> rings;
};

// Reads (extended or ISO) WKB of either byte order; false for other kinds
// and bytes that are not sound WKB.
bool ReadKeptShape(const void* wkb, size_t size, KeptShape& shape);
// The shape as extended WKB, little-endian, with its SRID (none for 0) and dimensions.
std::string WriteKeptShape(const KeptShape& shape);
// Whether two shapes hold the same positions in the same runs, a single
// shape alike to a multi one of one part (heights and measures not compared).
bool SamePositions(const KeptShape& a, const KeptShape& b);

struct KeptMatch {
    // The shape to write: the stored kind (a multi kept multi), dimensions
    // and SRID, the new runs.
    KeptShape shape;
    // The moved vertices (run, index).
    std::vector<std::pair<size_t, size_t>> moved;
    // Set when a height or measure could not be had from the stored shape:
    // the runs none of whose vertices had them to take (their vertices' z
    // and m are 0, none worked out).
    bool unknownHeights = false;
    std::vector<size_t> unknownRuns;
};

// `stored` as the table holds it, `read` the same as the map read it (the
// same runs and vertices, in the map's system), `changed` the map's new
// shape in the map's system, `back` its runs in the table's system (for the
// vertices not equal to one read; empty: the systems are the same).
KeptMatch MatchKeptShape(const KeptShape& stored, const KeptShape& read, const KeptShape& changed,
                         const std::vector<std::vector<KeptVertex>>& back = {});
