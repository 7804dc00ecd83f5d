// Vertices: device transforms, limits, unit conversions and coordinate
// transformations, which change a point only when they succeed.
#include "core/FloatPoint.h"

#include "core/DoublePoint.h"
#include "core/SphereConstants.h"

#include <ogr_spatialref.h>

#include <cmath>

CPoint CFloatPoint::ToDevice(double originX, double originY, double zoom, int height) const
{
    return MapToDevicePoint(x, y, originX, originY, zoom, height);
}

// Goes through ToDevice, so both coordinates are already the whole pixels MapToDevicePoint
// produced; widening them to doubles changes nothing.
CFloatPoint CFloatPoint::ToDeviceFloat(double originX, double originY, double zoom, int height) const
{
    const CPoint p = ToDevice(originX, originY, zoom, height);
    return CFloatPoint((double)p.x, (double)p.y);
}

BOOL CFloatPoint::ExceedsLimit(double limit) const
{
    return std::fabs(x) > limit || std::fabs(y) > limit;
}

// Works on copies, so a failed transformation leaves x and y as they were. A null `ct` counts as
// failure and also returns 0.
int CFloatPoint::Transform(OGRCoordinateTransformation* ct)
{
    double tx = x, ty = y;
    if (!ct || !ct->Transform(1, &tx, &ty, nullptr))
        return 0;
    x = tx;
    y = ty;
    return 1;
}

// x * a gives metres, times kInverseSphereRadius gives radians on the sphere, and dividing by b
// gives angular units. With a = 1 and b = 1, x becomes x / kSphereRadius. The result is always 1.
int CFloatPoint::LinearToAngular(double a, double b)
{
    x = x * a * kInverseSphereRadius / b;
    y = y * a * kInverseSphereRadius / b;
    return 1;
}

// This is the inverse of LinearToAngular: x * a gives radians, times kSphereRadius gives metres on
// the sphere, and dividing by b gives linear units.
int CFloatPoint::AngularToLinear(double a, double b)
{
    x = kSphereRadius / b * (x * a);
    y = kSphereRadius / b * (y * a);
    return 1;
}

int CFloatPoint::Scale(double f)
{
    x *= f;
    y *= f;
    return 1;
}

CFloatPoint CFloatPoint::Subtract(const CFloatPoint& other) const
{
    CFloatPoint d;
    d.x = x - other.x;
    d.y = y - other.y;
    return d;
}
