// The measures and tests of one run of vertices, shared by the part objects
// and the flat runs of a multi-part row, so that both give the same numbers
// to the bit (the same operations in the same order).
#pragma once

#include "core/DoubleRect.h"
#include "core/FloatPoint.h"

// The length of the chain of `count` vertices, with the closing edge when
// `closed` (and more than one vertex): planar, or on the sphere in degrees.
double RunChainLength(const CFloatPoint* points, int count, bool closed, bool spherical);
// Whether the crossing number of (x, y) over the closed ring is odd.
bool RingHasPointInside(const CFloatPoint* points, int count, double x, double y);
// The box of `count` vertices (all zero for none): every run's box, a part's,
// a row's flat runs' or a polygon's holes', is this one.
CDoubleRect BoxOfRun(const CFloatPoint* points, int count);
// Where a vertex at `p` goes into the run: the index after the first edge
// within `tolerance` of it, a ring's closing edge tried first (giving
// `count`); -1 when no edge is that near.
int FindRunEdgeNear(const CFloatPoint* points, int count, bool closed, const CFloatPoint& p, double tolerance);
