// An averaged node: the mean of a real receiver's fixes taken in the
// earth-centred frame equals the mean PROJ computes of the same fixes, to a
// tenth of a millimetre, and the spread east, north and up equals that of
// the fixes in PROJ's topocentric frame at the mean.
#include "gps/nmea/NmeaParser.h"
#include "gps/recording/GpsAveraging.h"
#include "gps/recording/GpsEpoch.h"

#include <gtest/gtest.h>

#include <ogr_spatialref.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
// The first `count` fixes of a real log, as the recording makes them.
std::vector<CGpsRecordedFix> LogFixes(const char* name, size_t count)
{
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/nmea/" + name, std::ios::binary);
    CNmeaParser parser;
    CGpsEpochAssembler assembler;
    std::vector<CGpsEpochFix> done;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        parser.SetSentence(CString((line + "\r\n").c_str()));
        if (parser.Parse())
            assembler.Take(parser, line.c_str(), done);
    }
    assembler.Flush(done);
    std::vector<CGpsRecordedFix> fixes;
    for (const CGpsEpochFix& f : done)
        if (f.valid && fixes.size() < count)
            fixes.push_back(f.fix);
    return fixes;
}

std::unique_ptr<OGRCoordinateTransformation> Operation(const std::string& pipeline)
{
    OGRCoordinateTransformationOptions options;
    if (!options.SetCoordinateOperation(pipeline.c_str(), false))
        return nullptr;
    return std::unique_ptr<OGRCoordinateTransformation>(OGRCreateCoordinateTransformation(nullptr, nullptr, options));
}

struct Cartesian {
    double x, y, z;
};

// PROJ's geocentric coordinates of longitude, latitude (degrees) and ellipsoidal height.
std::vector<Cartesian> Geocentric(const std::vector<CGpsRecordedFix>& fixes)
{
    auto cart = Operation("+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=cart "
                          "+ellps=WGS84");
    std::vector<Cartesian> out;
    if (!cart)
        return out;
    for (const CGpsRecordedFix& f : fixes) {
        double x = f.longitude, y = f.latitude, z = std::atof(f.altitude) + std::atof(f.geoidSeparation);
        if (!cart->Transform(1, &x, &y, &z))
            return {};
        out.push_back({x, y, z});
    }
    return out;
}
}

TEST(GpsAveraging, ThirtyFixesAverageToPROJsMeanWithinATenthOfAMillimetre)
{
    const std::vector<CGpsRecordedFix> fixes = LogFixes("ublox-neo-m9n-4gnss.nmea", 30);
    ASSERT_EQ(fixes.size(), 30u);
    CGpsAverager averager;
    for (const CGpsRecordedFix& f : fixes)
        averager.Add(f);
    const CGpsRecordedFix node = averager.Result();
    EXPECT_EQ(node.averagedFixes, 30);

    // PROJ's mean: of the geocentric points, turned back into degrees and height.
    const std::vector<Cartesian> points = Geocentric(fixes);
    ASSERT_EQ(points.size(), fixes.size()) << "PROJ could not make the geocentric points";
    Cartesian mean{0, 0, 0};
    for (const Cartesian& p : points) {
        mean.x += p.x / 30;
        mean.y += p.y / 30;
        mean.z += p.z / 30;
    }
    auto back = Operation("+proj=pipeline +step +inv +proj=cart +ellps=WGS84 +step +proj=unitconvert +xy_in=rad "
                          "+xy_out=deg");
    ASSERT_TRUE(back);
    double lon = mean.x, lat = mean.y, h = mean.z;
    ASSERT_TRUE(back->Transform(1, &lon, &lat, &h));
    const double metresPerDegree = 111320;
    EXPECT_LT(std::fabs(node.latitude - lat) * metresPerDegree, 1e-4);
    EXPECT_LT(std::fabs(node.longitude - lon) * metresPerDegree * std::cos(lat * M_PI / 180), 1e-4);
    EXPECT_LT(std::fabs(std::atof(node.altitude) + std::atof(node.geoidSeparation) - h), 1e-4);
    // The node's text keeps what the mean says: 12 decimals of a degree.
    EXPECT_LT(std::fabs(std::atof(node.LatitudeAttribute()) - lat) * metresPerDegree, 1e-4);

    // The spread: the fixes in PROJ's east-north-up frame at the mean.
    char pipeline[256];
    snprintf(pipeline, sizeof pipeline, "+proj=topocentric +ellps=WGS84 +X_0=%.6f +Y_0=%.6f +Z_0=%.6f", mean.x,
             mean.y, mean.z);
    auto enu = Operation(pipeline);
    ASSERT_TRUE(enu);
    double se = 0, sn = 0, su = 0;
    for (Cartesian p : points) {
        ASSERT_TRUE(enu->Transform(1, &p.x, &p.y, &p.z));
        se += p.x * p.x;
        sn += p.y * p.y;
        su += p.z * p.z;
    }
    EXPECT_NEAR(std::atof(node.sdEast), std::sqrt(se / 29), 1e-4);
    EXPECT_NEAR(std::atof(node.sdNorth), std::sqrt(sn / 29), 1e-4);
    EXPECT_NEAR(std::atof(node.sdUp), std::sqrt(su / 29), 1e-4);
    EXPECT_GT(std::atof(node.sdNorth), 0.01) << "the receiver moved: a spread to measure";
    EXPECT_NEAR(averager.HorizontalSpread(), std::hypot(std::sqrt(se / 29), std::sqrt(sn / 29)), 1e-4);
    EXPECT_EQ(node.quality, "2");
}

TEST(GpsAveraging, WithoutHeightsTheMeanHasNoneAndOneFixNoSpread)
{
    CGpsRecordedFix a, b;
    a.latitude = b.latitude = -45.0;
    a.longitude = 170.0;
    b.longitude = 170.0 + 2e-5;
    a.altitude = "14.2";   // b has none
    CGpsAverager two;
    two.Add(a);
    two.Add(b);
    const CGpsRecordedFix node = two.Result();
    EXPECT_EQ(node.altitude, "");
    EXPECT_EQ(node.sdUp, "");
    EXPECT_NEAR(node.longitude, 170.0 + 1e-5, 1e-11);
    EXPECT_NEAR(node.latitude, -45.0, 1e-9);
    CGpsAverager one;
    one.Add(a);
    EXPECT_EQ(one.Result().sdEast, "");
    EXPECT_EQ(one.Result().altitude, "14.2000");
    EXPECT_EQ(one.HorizontalSpread(), 0);
}
