// Shapes matched against the stored ones they replace: what is kept, what is
// left to the server, and when heights cannot be had at all.
#include "model/store/PgKeptShape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
KeptShape Shape(unsigned kind, std::vector<std::vector<KeptVertex>> runs, bool z = true,
                std::vector<unsigned> rings = {})
{
    KeptShape shape;
    shape.kind = kind;
    shape.hasZ = z;
    shape.srid = 4326;
    shape.runs = std::move(runs);
    shape.rings = std::move(rings);
    return shape;
}

KeptShape Read(const std::string& wkb)
{
    KeptShape shape;
    EXPECT_TRUE(ReadKeptShape(wkb.data(), wkb.size(), shape));
    return shape;
}
}

// Written and read back alike, of either byte order; bytes cut short or of
// another kind are no shape.
TEST(KeptShape, ReadsWhatItWritesAndRefusesDamagedBytes)
{
    const KeptShape polygons =
        Shape(6, {{{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 0, 1}}, {{5, 5, 4}, {6, 5, 5}, {6, 6, 6}, {5, 5, 4}}}, true,
              {1, 1});
    const std::string wkb = WriteKeptShape(polygons);
    const KeptShape back = Read(wkb);
    EXPECT_EQ(back.kind, 6u);
    EXPECT_TRUE(back.hasZ);
    EXPECT_EQ(back.srid, 4326);
    EXPECT_EQ(back.rings, polygons.rings);
    ASSERT_EQ(back.runs.size(), 2u);
    EXPECT_EQ(back.runs[1][2].z, 6.0);
    // A big-endian ISO POINT Z (1 2 3).
    const std::string big("\x00\x00\x00\x03\xe9"
                          "\x3f\xf0\x00\x00\x00\x00\x00\x00"
                          "\x40\x00\x00\x00\x00\x00\x00\x00"
                          "\x40\x08\x00\x00\x00\x00\x00\x00",
                          29);
    const KeptShape point = Read(big);
    ASSERT_EQ(point.runs.size(), 1u);
    EXPECT_EQ(point.runs[0][0].x, 1.0);
    EXPECT_EQ(point.runs[0][0].z, 3.0);
    KeptShape refused;
    EXPECT_FALSE(ReadKeptShape(wkb.data(), wkb.size() - 1, refused));
    EXPECT_FALSE(ReadKeptShape(big.data(), 20, refused));
    const std::string collection("\x01\x07\x00\x00\x00\x00\x00\x00\x00", 9);
    EXPECT_FALSE(ReadKeptShape(collection.data(), collection.size(), refused));
}

// The stored shape's kind of parts stays (a multi polygon edited as one
// polygon is written multi); a part drawn anew takes its heights from a
// vertex it shares with the stored shape, and a part with none is refused.
TEST(KeptShape, APartWithNoStoredVertexHasNoHeights)
{
    const KeptShape stored = Shape(5, {{{0, 0, 10}, {10, 0, 20}}});
    KeptShape read = stored;
    read.hasZ = false;
    const KeptShape shared = Shape(5, {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}, false);
    KeptMatch match = MatchKeptShape(stored, read, shared);
    EXPECT_FALSE(match.unknownHeights);
    ASSERT_EQ(match.shape.runs.size(), 2u);
    EXPECT_EQ(match.shape.runs[1][1].z, 20.0);
    ASSERT_EQ(match.moved.size(), 1u);
    EXPECT_EQ(match.moved[0], std::make_pair(size_t(1), size_t(1)));
    const KeptShape apart = Shape(5, {{{0, 0}, {10, 0}}, {{50, 50}, {60, 60}}}, false);
    EXPECT_TRUE(MatchKeptShape(stored, read, apart).unknownHeights);

    const KeptShape ring = Shape(6, {{{0, 0, 1}, {4, 0, 2}, {4, 4, 3}, {0, 0, 1}}}, true, {1});
    KeptShape ringRead = ring;
    const KeptShape moved = Shape(3, {{{0, 0}, {4, 0}, {5, 5}, {0, 0}}}, false, {1});
    match = MatchKeptShape(ring, ringRead, moved);
    EXPECT_EQ(match.shape.kind, 6u);
    EXPECT_EQ(match.shape.runs[0][2].z, 3.0);
    EXPECT_TRUE(SamePositions(ring, Shape(3, {{{0, 0}, {4, 0}, {4, 4}, {0, 0}}}, false, {1})));
    EXPECT_FALSE(SamePositions(ring, moved));
}
