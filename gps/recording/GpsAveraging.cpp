// Averaging fixes in the earth-centred frame.
#include "gps/recording/GpsAveraging.h"

#include "gps/recording/GpsQualityRequirement.h"

#include <cmath>
#include <cstdlib>

namespace {
// The three constants below define the WGS 84 ellipsoid that both conversions use, so a point
// converted to the earth-centred frame and back lands on the same latitude, longitude and height.
constexpr double kA = 6378137.0;                 // WGS 84 semi-major axis
constexpr double kF = 1 / 298.257223563;         // and flattening
// This is the first eccentricity squared, e² = f(2 − f), which is what the radius of curvature and
// the meridian scaling below need.
constexpr double kE2 = kF * (2 - kF);
constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;

CString Metres(double value)
{
    CString text;
    // Four decimals of a metre is a tenth of a millimetre, the resolution the fix's text fields
    // are given here.
    text.Format("%.4f", value);
    return text;
}
}

void GpsGeodeticToEcef(double latitude, double longitude, double height, double& x, double& y, double& z)
{
    const double phi = latitude * kRad, lambda = longitude * kRad;
    const double s = std::sin(phi), c = std::cos(phi);
    // n is the prime-vertical radius of curvature at phi. It equals kA at the equator and grows
    // toward the poles as sin(phi) grows.
    const double n = kA / std::sqrt(1 - kE2 * s * s);
    x = (n + height) * c * std::cos(lambda);
    y = (n + height) * c * std::sin(lambda);
    // The axial coordinate scales n by (1 − e²) because the ellipsoid is flattened along the polar
    // axis.
    z = (n * (1 - kE2) + height) * s;
}

void GpsEcefToGeodetic(double x, double y, double z, double& latitude, double& longitude, double& height)
{
    const double p = std::hypot(x, y);
    // The first guess of latitude takes the height as zero. Each pass of the loop then derives the
    // height from phi, and phi again from that height.
    double phi = std::atan2(z, p * (1 - kE2));
    double h = 0;
    // Converges to far below a micrometre within a few steps anywhere but at the poles' axis.
    for (int i = 0; i < 8; ++i) {
        const double s = std::sin(phi);
        const double n = kA / std::sqrt(1 - kE2 * s * s);
        // Near the polar axis cos(phi) is close to zero, so p / cos(phi) is unstable there. In
        // that case the height is taken from z and sin(phi) instead.
        h = std::fabs(std::cos(phi)) > 1e-9 ? p / std::cos(phi) - n : std::fabs(z) / std::fabs(s) - n * (1 - kE2);
        phi = std::atan2(z, p * (1 - kE2 * n / (n + h)));
    }
    latitude = phi / kRad;
    // Longitude needs no iteration: atan2 of y and x gives it directly, between −180 and 180
    // degrees.
    longitude = std::atan2(y, x) / kRad;
    height = h;
}

bool CGpsAverager::HeightsKnown() const
{
    for (const CGpsRecordedFix& f : m_Fixes)
        if (f.altitude.IsEmpty())
            return false;
    // With no fixes the loop finds nothing missing, but this still returns false, so an empty
    // averager never claims heights.
    return !m_Fixes.empty();
}

CGpsAverager::Point CGpsAverager::Ecef(const CGpsRecordedFix& fix, bool withHeight) const
{
    // The ellipsoidal height is the altitude above the geoid plus the geoid separation, and atof
    // gives 0 for an empty separation. Without heights, every fix is placed on the ellipsoid at
    // height 0.
    const double h = withHeight ? std::atof(fix.altitude) + std::atof(fix.geoidSeparation) : 0;
    Point p;
    GpsGeodeticToEcef(fix.latitude, fix.longitude, h, p.x, p.y, p.z);
    return p;
}

void CGpsAverager::Add(const CGpsRecordedFix& fix)
{
    m_Fixes.push_back(fix);
}

void CGpsAverager::Mean(double& latitude, double& longitude, double& height) const
{
    latitude = longitude = height = 0;
    if (m_Fixes.empty())
        return;
    // The same heights choice is used for the first fix and for every other, so all offsets are
    // taken in one consistent frame.
    const bool heights = HeightsKnown();
    // Summed as offsets from the first fix, so that no metre is lost to the
    // earth's radius in the sum.
    const Point first = Ecef(m_Fixes[0], heights);
    double dx = 0, dy = 0, dz = 0;
    for (const CGpsRecordedFix& f : m_Fixes) {
        const Point p = Ecef(f, heights);
        dx += p.x - first.x;
        dy += p.y - first.y;
        dz += p.z - first.z;
    }
    const double n = (double)m_Fixes.size();
    // For example, two fixes 2 m apart in x give offsets 0 and 2, so the mean is first.x + 1.
    GpsEcefToGeodetic(first.x + dx / n, first.y + dy / n, first.z + dz / n, latitude, longitude, height);
}

void CGpsAverager::StandardDeviations(double& east, double& north, double& up) const
{
    east = north = up = 0;
    // A sample deviation needs at least two fixes. With one fix or none, all three values stay 0.
    if (m_Fixes.size() < 2)
        return;
    const bool heights = HeightsKnown();
    double lat, lon, h;
    Mean(lat, lon, h);
    // The place's east, north and up axes at the mean.
    const double phi = lat * kRad, lambda = lon * kRad;
    const double sp = std::sin(phi), cp = std::cos(phi), sl = std::sin(lambda), cl = std::cos(lambda);
    Point mean;
    // The mean is rebuilt from its geodetic form, so the deviations are measured about exactly the
    // point Mean returned.
    GpsGeodeticToEcef(lat, lon, h, mean.x, mean.y, mean.z);
    double se = 0, sn = 0, su = 0;
    for (const CGpsRecordedFix& f : m_Fixes) {
        const Point p = Ecef(f, heights);
        const double dx = p.x - mean.x, dy = p.y - mean.y, dz = p.z - mean.z;
        // Each of these three lines is the offset dotted with the local east, north and up unit
        // vectors at (phi, lambda).
        const double e = -sl * dx + cl * dy;
        const double nn = -sp * cl * dx - sp * sl * dy + cp * dz;
        const double u = cp * cl * dx + cp * sl * dy + sp * dz;
        se += e * e;
        sn += nn * nn;
        su += u * u;
    }
    // Dividing by n − 1 gives the sample deviation, which is why two fixes are the minimum.
    const double d = (double)m_Fixes.size() - 1;
    east = std::sqrt(se / d);
    north = std::sqrt(sn / d);
    up = std::sqrt(su / d);
}

double CGpsAverager::HorizontalSpread() const
{
    double e, n, u;
    StandardDeviations(e, n, u);
    // Only the east and north parts are combined. The up deviation does not enter the horizontal
    // spread.
    return std::sqrt(e * e + n * n);
}

CGpsRecordedFix CGpsAverager::Result() const
{
    CGpsRecordedFix r;
    if (m_Fixes.empty())
        return r;
    const CGpsRecordedFix& last = m_Fixes.back();
    double lat, lon, h;
    Mean(lat, lon, h);
    r.latitude = lat;
    r.longitude = lon;
    // The time, date and antenna height all come from the last fix added.
    r.timeText = last.timeText;
    r.date = last.date;
    r.antennaHeight = last.antennaHeight;
    r.averagedFixes = (int)m_Fixes.size();
    if (HeightsKnown()) {
        // Back from the ellipsoid by the fixes' mean geoid separation, where they gave one.
        bool geoid = true;
        double separation = 0;
        for (const CGpsRecordedFix& f : m_Fixes) {
            // A single fix without a separation makes geoid false. Its atof value of 0 still joins
            // the sum, but the sum is then used for nothing.
            geoid = geoid && !f.geoidSeparation.IsEmpty();
            separation += std::atof(f.geoidSeparation);
        }
        separation /= (double)m_Fixes.size();
        // The mean height is ellipsoidal. Subtracting the mean separation turns it back into an
        // altitude above the geoid, like a GGA's.
        r.altitude = Metres(h - (geoid ? separation : 0));
        if (geoid)
            r.geoidSeparation = Metres(separation);
    }
    // The worst quality that went into it.
    for (const CGpsRecordedFix& f : m_Fixes)
        if (r.quality.IsEmpty() || GpsFixClass(f.quality) < GpsFixClass(r.quality))
            r.quality = f.quality;
    if (m_Fixes.size() >= 2) {
        double e, n, u;
        StandardDeviations(e, n, u);
        r.sdEast = Metres(e);
        r.sdNorth = Metres(n);
        // Without heights, the up deviation is taken about height 0 and carries nothing, so sdUp
        // stays empty.
        if (HeightsKnown())
            r.sdUp = Metres(u);
    }
    return r;
}
