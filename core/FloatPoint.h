// A vertex in map units: the in-memory form of every stored position (the
// vertices, node positions, end points, label and text anchors, image
// placements of all objects).
//
// The name is the design's; the members are doubles. Layer files up to
// version 211 store a position as two 32-bit floats, so a receiver's
// centimetres were lost between the fix and the file (a northing of 5 827 999.90
// became 5 828 000.0); from version 212 on they store two doubles
// (core/VertexRecord.h). A float record widens to a double without change, so
// one in-memory type serves the old files read exactly as they were and the
// new ones kept to the last digit: no float vertex type is kept beside it.
#pragma once

#include "platform/base/Afx.h"

class OGRCoordinateTransformation;

class CFloatPoint {
public:
    double x = 0.0;
    double y = 0.0;

    CFloatPoint() = default;
    CFloatPoint(double px, double py) : x(px), y(py) {}
    explicit CFloatPoint(const POINT& p) : x((double)p.x), y((double)p.y) {}

    // Exact comparison of both coordinates.
    bool operator==(const CFloatPoint&) const = default;

    // Device pixel of this map point: see MapToDevicePoint (core/DoublePoint.h).
    CPoint ToDevice(double originX, double originY, double zoom, int height) const;
    // The same integers as a point, for callers that test them against the
    // 16-bit device range before drawing.
    CFloatPoint ToDeviceFloat(double originX, double originY, double zoom, int height) const;
    // True when |x| or |y| is strictly greater than `limit`.
    BOOL ExceedsLimit(double limit) const;

    // 1 on success; on failure (or without a transformation) 0, point unchanged.
    int Transform(OGRCoordinateTransformation* ct);
    // a: linear unit in metres, b: angular unit in radians.
    int LinearToAngular(double a, double b);
    // a: angular unit in radians, b: linear unit in metres.
    int AngularToLinear(double a, double b);
    int Scale(double f);

    CFloatPoint Subtract(const CFloatPoint& other) const;
};
static_assert(sizeof(CFloatPoint) == 16, "an in-memory vertex is two doubles");
