// One node averaged over many fixes of a receiver that stands still. The mean
// is taken in a metric frame, not in degrees: every fix becomes a point of the
// earth-centred frame (WGS 84), their mean is turned back into latitude,
// longitude and height, and the spread of the fixes about it is measured in
// metres east, north and up of the place. A degree of longitude is not a
// degree of latitude; averaging in metres is what a surveyor's tape measures.
//
// Heights are averaged only when every fix has one (the GGA's altitude, with
// its geoid separation where given, so that the mean is taken on the
// ellipsoid); otherwise the node has none and the fixes are taken at height 0.
#pragma once

#include "gps/recording/GpsRecordedFix.h"

#include <vector>

class CGpsAverager {
public:
    void Add(const CGpsRecordedFix& fix);
    int GetCount() const { return (int)m_Fixes.size(); }
    // The horizontal spread of the fixes about their mean, in metres: the root
    // of the sum of the east and north variances (0 for fewer than two fixes).
    double HorizontalSpread() const;
    // The averaged node: the mean position (decimal degrees to 12 decimals),
    // its altitude and geoid separation when every fix had them, the count,
    // the sample standard deviations in metres (to 0.1 mm; none for one fix,
    // up none without heights), the worst fix quality taken, the antenna
    // height, and the time and date of the last fix.
    CGpsRecordedFix Result() const;

    // The east, north and up standard deviations in metres (sample, n - 1).
    void StandardDeviations(double& east, double& north, double& up) const;
    // The mean as latitude and longitude in degrees and the ellipsoidal height in metres.
    void Mean(double& latitude, double& longitude, double& height) const;

private:
    struct Point {
        double x, y, z;   // earth-centred, metres
    };
    bool HeightsKnown() const;
    Point Ecef(const CGpsRecordedFix& fix, bool withHeight) const;

    std::vector<CGpsRecordedFix> m_Fixes;
};

// Earth-centred coordinates of a latitude, longitude (degrees) and ellipsoidal
// height (metres) on WGS 84, and back.
void GpsGeodeticToEcef(double latitude, double longitude, double height, double& x, double& y, double& z);
void GpsEcefToGeodetic(double x, double y, double z, double& latitude, double& longitude, double& height);
