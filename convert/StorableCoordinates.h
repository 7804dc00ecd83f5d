// What a layer's vertex records hold: the conversions leave out every
// position a layer would refuse or store as something else, and say so.
#pragma once

#include "core/FloatPoint.h"
#include "model/geometry/StoredGeometry.h"

#include <cfloat>
#include <cmath>

// A finite coordinate that the stored vertex keeps as a finite number below
// the largest one, which the multi-part layouts use as their separator.
inline bool IsStorableCoordinate(double v)
{
    return std::isfinite(v) && std::fabs(v) < (double)FLT_MAX;
}

// Both coordinates storable, and the vertex is not stored as a separator record.
inline bool IsStorableVertex(double x, double y)
{
    return IsStorableCoordinate(x) && IsStorableCoordinate(y) && !IsRunSeparator(CFloatPoint(x, y));
}
