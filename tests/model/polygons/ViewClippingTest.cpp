// Cutting chains and rings to a rectangle, the border connectors, and the
// part list the pieces come back in.
#include "core/DoubleRect.h"
#include "model/polygons/ClipPolygon.h"
#include "model/polygons/ClipWork.h"
#include "model/geometry/DevicePointCache.h"
#include "model/polygons/MapMultiPart.h"
#include "model/polygons/MapPolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {
using XY = std::pair<double, double>;
using Chain = std::vector<XY>;

std::unique_ptr<CClipPolygon> MakeChain(const std::vector<XY>& points)
{
    auto chain = std::make_unique<CClipPolygon>();
    for (const XY& p : points)
        chain->AddVertex(CClipVertex(p.first, p.second));
    return chain;
}

Chain PointsOf(const CClipPolygon& polygon)
{
    Chain out;
    for (POSITION pos = polygon.GetHeadPosition(); pos;) {
        const CClipVertex v = polygon.GetNext(pos);
        out.emplace_back(v.x, v.y);
    }
    return out;
}

std::vector<Chain> PartsOf(CMapMultiPart* parts)
{
    std::vector<Chain> out;
    for (POSITION pos = parts ? parts->GetHeadPartPosition() : nullptr; pos;)
        out.push_back(PointsOf(*static_cast<CClipPolygon*>(parts->GetNextPart(pos))));
    return out;
}

// Shoelace area of a chain closed from its tail to its head.
double Area(const Chain& c)
{
    double s = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const XY& a = c[i];
        const XY& b = c[(i + 1) % c.size()];
        s += a.first * b.second - b.first * a.second;
    }
    return std::fabs(s) / 2;
}

const CDoubleRect kRect(5.0, 0.0, 15.0, 10.0);   // left, bottom, right, top
}

TEST(ViewClipping, ChainsKeepTheirRunsInsideEndingOnTheBorder)
{
    struct Case {
        const char* name;
        std::initializer_list<XY> chain;
        std::vector<Chain> parts;
    };
    const Case cases[] = {
        {"through", {{0, 5}, {20, 5}}, {{{5, 5}, {15, 5}}}},
        {"out and back",
         {{0, 2}, {10, 2}, {10, 20}, {12, 20}, {12, 8}, {20, 8}},
         {{{5, 2}, {10, 2}, {10, 10}}, {{12, 10}, {12, 8}, {15, 8}}}},
        {"inside", {{6, 1}, {14, 9}}, {{{6, 1}, {14, 9}}}},
        {"beside", {{0, 20}, {20, 20}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chain = MakeChain(c.chain);
        std::unique_ptr<CMapMultiPart> parts(chain->ClipToRect(kRect, MAP_OBJECT_POLYLINE));
        EXPECT_EQ(PartsOf(parts.get()), c.parts);
    }
    auto chain = MakeChain({{0, 5}, {20, 5}});
    EXPECT_EQ(chain->ClipToRect(kRect, MAP_OBJECT_LINE), nullptr);
}

TEST(ViewClipping, RingsCloseTheirPiecesAlongTheBorder)
{
    // A square ring larger than the rectangle on all sides is the rectangle.
    auto big = MakeChain({{-10, -10}, {30, -10}, {30, 30}, {-10, 30}});
    std::unique_ptr<CMapMultiPart> whole(big->ClipToRect(kRect, MAP_OBJECT_POLYGON));
    EXPECT_EQ(PartsOf(whole.get()), (std::vector<Chain>{{{5, 0}, {15, 0}, {15, 10}, {5, 10}}}));

    // An L around the bottom-left corner meets the box but not the rectangle.
    auto l = MakeChain({{0, -5}, {20, -5}, {20, -1}, {4, -1}, {4, 20}, {0, 20}});
    EXPECT_EQ(l->ClipToRect(kRect, MAP_OBJECT_POLYGON), nullptr);

    // A ring wholly inside comes back as it is.
    auto inner = MakeChain({{6, 1}, {9, 1}, {9, 4}});
    std::unique_ptr<CMapMultiPart> same(inner->ClipToRect(kRect, MAP_OBJECT_POLYGON));
    EXPECT_EQ(PartsOf(same.get()), (std::vector<Chain>{{{6, 1}, {9, 1}, {9, 4}}}));

    // A ring covering the left half: one ring of that half.
    auto half = MakeChain({{-5, -5}, {10, -5}, {10, 15}, {-5, 15}});
    std::unique_ptr<CMapMultiPart> left(half->ClipToRect(kRect, MAP_OBJECT_POLYGON));
    const std::vector<Chain> rings = PartsOf(left.get());
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_DOUBLE_EQ(Area(rings[0]), 50.0);
}

// A U whose two arms cross the bottom edge gives one ring per arm, each
// closed along that edge.
TEST(ViewClipping, UShapedRingGivesOneRingPerArm)
{
    auto u = MakeChain({{6, 5}, {6, -5}, {14, -5}, {14, 5}, {12, 5}, {12, -2}, {8, -2}, {8, 5}});
    std::unique_ptr<CMapMultiPart> arms(u->ClipToRect(kRect, MAP_OBJECT_POLYGON));
    const std::vector<Chain> rings = PartsOf(arms.get());
    ASSERT_EQ(rings.size(), 2u);
    for (const Chain& ring : rings) {
        EXPECT_DOUBLE_EQ(Area(ring), 10.0);
        for (const XY& p : ring)
            EXPECT_GE(p.second, 0.0);
    }
}

TEST(ViewClipping, IntersectWithRectFindsAndInsertsTheCrossings)
{
    auto chain = MakeChain({{0, 5}, {10, 5}, {10, 20}});
    std::unique_ptr<CClipPolygon> found(chain->IntersectWithRect(kRect, TRUE));
    ASSERT_TRUE(found);
    EXPECT_EQ(PointsOf(*found), (Chain{{5, 5}, {10, 10}}));
    EXPECT_EQ(PointsOf(*chain), (Chain{{0, 5}, {5, 5}, {10, 5}, {10, 10}, {10, 20}}));
    EXPECT_EQ(chain->CountIntersections(), 2);
    auto away = MakeChain({{30, 30}, {40, 40}});
    EXPECT_EQ(away->IntersectWithRect(kRect, TRUE), nullptr);
}

TEST(ViewClipping, SidesAndConnectorsRunClockwise)
{
    EXPECT_EQ(GetRectSide(CClipVertex(5, 0), kRect), 0);   // the left side comes first
    EXPECT_EQ(GetRectSide(CClipVertex(15, 10), kRect), 2);
    EXPECT_EQ(GetRectSide(CClipVertex(8, 10), kRect), 1);
    EXPECT_EQ(GetRectSide(CClipVertex(8, 0), kRect), 3);
    EXPECT_EQ(GetRectSide(CClipVertex(8, 5), kRect), -1);

    struct Case {
        XY from, to;
        Chain connector;
    };
    const Case cases[] = {
        {{5, 2}, {8, 10}, {{5, 2}, {5, 10}, {8, 10}}},
        {{8, 0}, {5, 2}, {{8, 0}, {5, 0}, {5, 2}}},
        {{5, 8}, {5, 2}, {{5, 8}, {5, 10}, {15, 10}, {15, 0}, {5, 0}, {5, 2}}},
        {{5, 2}, {5, 8}, {{5, 2}, {5, 8}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CClipPolygon> connector(ConnectAlongRect(
            CClipVertex(c.from.first, c.from.second), CClipVertex(c.to.first, c.to.second), kRect));
        EXPECT_EQ(PointsOf(*connector), c.connector);
    }
}

// A ring and its reverse give the same pieces, each vertex in the ring's own
// turn: the pieces inside and the border stretches that close them join end
// to end whichever of them is the longer, reversed where they meet head to
// head.
TEST(ViewClipping, RingsOfEitherTurnJoinTheirPiecesInOrder)
{
    struct Case {
        const char* name;
        Chain ring;
        std::vector<Chain> forward, reversed;
    };
    const Case cases[] = {
        {"tongue from below",
         {{8, -5}, {12, -5}, {12, 2}, {11, 4}, {10, 6}, {9, 4}, {8, 2}},
         {{{8, 0}, {12, 0}, {12, 2}, {11, 4}, {10, 6}, {9, 4}, {8, 2}, {8, 0}}},
         {{{8, 0}, {8, 2}, {9, 4}, {10, 6}, {11, 4}, {12, 2}, {12, 0}, {8, 0}}}},
        {"around the bottom-left corner",
         {{0, -5}, {10, -5}, {10, 2}, {9, 3}, {8, 4}, {7, 5}, {0, 5}},
         {{{5, 5}, {5, 0}, {10, 0}, {10, 2}, {9, 3}, {8, 4}, {7, 5}, {5, 5}}},
         {{{5, 5}, {7, 5}, {8, 4}, {9, 3}, {10, 2}, {10, 0}, {5, 0}, {5, 5}}}},
        {"a bite off a corner",
         {{18, -10}, {30, -10}, {30, 30}, {-10, 30}, {-10, 18}},
         {{{8, 0}, {15, 0}, {15, 10}, {5, 10}, {5, 3}, {8, 0}}},
         {{{8, 0}, {5, 3}, {5, 10}, {15, 10}, {15, 0}, {8, 0}}}},
        {"a band across",
         {{-10, 3}, {30, 6}, {30, 30}, {-10, 30}},
         {{{15, 4.875}, {15, 10}, {5, 10}, {5, 4.125}, {15, 4.875}}},
         {{{15, 4.875}, {5, 4.125}, {5, 10}, {15, 10}, {15, 4.875}}}},
        {"two arms",
         {{6, 5}, {6, -5}, {14, -5}, {14, 5}, {13, 6}, {12, 5}, {12, -2}, {8, -2}, {8, 5}, {7, 6}},
         {{{12, 0}, {14, 0}, {14, 5}, {13, 6}, {12, 5}, {12, 0}}, {{6, 0}, {8, 0}, {8, 5}, {7, 6}, {6, 5}, {6, 0}}},
         {{{12, 0}, {12, 5}, {13, 6}, {14, 5}, {14, 0}, {12, 0}}, {{6, 0}, {6, 5}, {7, 6}, {8, 5}, {8, 0}, {6, 0}}}},
        {"bites and a notch from above",
         {{18, -10}, {30, -10}, {30, 30}, {13, 30}, {13, 9}, {11, 9}, {11, 30}, {-10, 30}, {-10, 18}, {-2, 10},
          {2, 8}, {8, 7}, {2, -5}, {4, -10}},
         {{{5, 1}, {5, 0}, {15, 0}, {15, 10}, {13, 10}, {13, 9}, {11, 9}, {11, 10}, {5, 10}, {5, 7.5}, {8, 7}, {5, 1}}},
         {{{5, 1}, {8, 7}, {5, 7.5}, {5, 10}, {11, 10}, {11, 9}, {13, 9}, {13, 10}, {15, 10}, {15, 0}, {5, 0}, {5, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto forward = MakeChain(c.ring);
        std::unique_ptr<CMapMultiPart> pieces(forward->ClipToRect(kRect, MAP_OBJECT_POLYGON));
        EXPECT_EQ(PartsOf(pieces.get()), c.forward);
        auto reversed = MakeChain(Chain(c.ring.rbegin(), c.ring.rend()));
        pieces.reset(reversed->ClipToRect(kRect, MAP_OBJECT_POLYGON));
        EXPECT_EQ(PartsOf(pieces.get()), c.reversed);
    }
}

// ---------------------------------------------------------------- large and degenerate rings
namespace {
// The ring cut by the rectangle's half-plane x >= at (sign 1) or x <= at
// (sign -1), on x or (transposed) on y: one step of a plain polygon clipper.
Chain ClipHalf(const Chain& ring, bool onY, double at, double sign)
{
    const auto coord = [&](const XY& p) { return onY ? p.second : p.first; };
    const auto in = [&](const XY& p) { return sign * (coord(p) - at) >= 0; };
    Chain out;
    for (size_t i = 0; i < ring.size(); ++i) {
        const XY& a = ring[i];
        const XY& b = ring[(i + 1) % ring.size()];
        if (in(a))
            out.push_back(a);
        if (in(a) != in(b)) {
            const double t = (at - coord(a)) / (coord(b) - coord(a));
            out.emplace_back(a.first + t * (b.first - a.first), a.second + t * (b.second - a.second));
        }
    }
    return out;
}

// The area of a simple ring inside the rectangle, by clipping it against
// each side in turn.
double ReferenceArea(Chain ring, const CDoubleRect& r)
{
    ring = ClipHalf(ring, false, r.left, 1);
    ring = ClipHalf(ring, false, r.right, -1);
    ring = ClipHalf(ring, true, r.bottom, 1);
    ring = ClipHalf(ring, true, r.top, -1);
    return ring.size() < 3 ? 0.0 : Area(ring);
}

// Whether (x, y) lies inside an odd number of the pieces.
bool InsideOddlyMany(CMapMultiPart* pieces, double x, double y)
{
    bool inside = false;
    for (POSITION pos = pieces ? pieces->GetHeadPartPosition() : nullptr; pos;) {
        double px = x, py = y;
        inside ^= static_cast<CClipPolygon*>(pieces->GetNextPart(pos))->ContainsXY(&px, &py) != 0;
    }
    return inside;
}

Chain RandomRing(std::mt19937& random, int n, double lo, double hi)
{
    std::uniform_real_distribution<double> coordinate(lo, hi);
    Chain ring;
    for (int i = 0; i < n; ++i)
        ring.emplace_back(coordinate(random), coordinate(random));
    return ring;
}
}

// Points on the border are answered as ContainsXY answers each: rings with
// vertices and edges on the border, through and touching the corners, and
// random rings, at the corners, the vertices' places and random places.
TEST(ViewClipping, BorderPointsAreInsideAsContainsXYSays)
{
    std::mt19937 random(3);
    std::vector<Chain> rings = {
        {{0, 0}, {20, 0}, {20, 10}, {0, 10}},                       // along the top and bottom sides
        {{5, 0}, {15, 0}, {15, 10}, {5, 10}},                       // the rectangle itself
        {{5, 5}, {10, 0}, {15, 5}, {10, 10}},                       // a diamond on the four sides
        {{0, -5}, {5, 0}, {10, -5}},                                // touching the bottom-left corner
        {{15, 10}, {20, 10}, {20, 15}},                             // a corner as a vertex
        {{5, 2}, {5, 8}, {-5, 8}, {-5, 2}},                         // an edge along the left side
        {{0, 5}, {20, 5}, {20, 6}, {10, 6}, {10, 20}, {9, 20}, {9, 6}, {0, 6}},
    };
    for (int k = 0; k < 20; ++k)
        rings.push_back(RandomRing(random, 3 + k * 10, -10, 30));
    std::uniform_real_distribution<double> alongX(5, 15), alongY(0, 10);
    for (const Chain& points : rings) {
        auto ring = MakeChain(points);
        std::vector<CDoublePoint> border = {{5, 0}, {15, 0}, {15, 10}, {5, 10}, {10, 10}, {5, 5}, {10, 0}, {15, 5}};
        for (const XY& p : points) {
            border.emplace_back(5, p.second), border.emplace_back(15, p.second);
            border.emplace_back(p.first, 0), border.emplace_back(p.first, 10);
        }
        for (int i = 0; i < 50; ++i) {
            border.emplace_back(5, alongY(random)), border.emplace_back(15, alongY(random));
            border.emplace_back(alongX(random), 0), border.emplace_back(alongX(random), 10);
        }
        // A point off the border is answered too.
        border.emplace_back(10, 5);
        const std::vector<bool> inside = ring->ContainsEach(border, kRect);
        ASSERT_EQ(inside.size(), border.size());
        for (size_t i = 0; i < border.size(); ++i) {
            double x = border[i].x, y = border[i].y;
            EXPECT_EQ(inside[i], ring->ContainsXY(&x, &y) != 0) << points.size() << " vertices at " << x << ", " << y;
        }
    }
}

// Simple rings, degenerate ones among them (vertices on the border, edges
// along it, corners touched), cover inside the rectangle the area a plain
// clipper gives, and random rings the same points: a point of the rectangle
// lies inside the ring exactly when it lies inside an odd number of pieces.
TEST(ViewClipping, ClippedRingsCoverWhatTheRingCoversInside)
{
    const std::vector<Chain> simple = {
        {{0, 0}, {20, 0}, {20, 10}, {0, 10}},
        {{5, 5}, {10, 0}, {15, 5}, {10, 10}},
        {{0, -5}, {5, 0}, {10, -5}},
        {{5, 2}, {5, 8}, {-5, 8}, {-5, 2}},
        {{5, 2}, {8, 2}, {8, 8}, {5, 8}},
        {{0, 5}, {20, 5}, {20, 6}, {10, 6}, {10, 20}, {9, 20}, {9, 6}, {0, 6}},
        {{2, -3}, {18, 13}, {17, 14}, {1, -2}},
        {{6, -1}, {7, -1}, {7, 11}, {8, 11}, {8, -1}, {9, -1}, {9, 12}, {6, 12}},
        {{15, 10}, {20, 10}, {20, 15}, {10, 15}},
    };
    for (const Chain& points : simple) {
        SCOPED_TRACE(points.size());
        auto ring = MakeChain(points);
        std::unique_ptr<CMapMultiPart> pieces(ring->ClipToRect(kRect, MAP_OBJECT_POLYGON));
        double area = 0;
        for (const Chain& piece : PartsOf(pieces.get()))
            area += Area(piece);
        EXPECT_NEAR(area, ReferenceArea(points, kRect), 1e-9);
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<double> alongX(5, 15), alongY(0, 10);
    for (int n : {4, 7, 20, 60, 200}) {
        SCOPED_TRACE(n);
        const Chain points = RandomRing(random, n, -10, 30);
        auto original = MakeChain(points), ring = MakeChain(points);
        std::unique_ptr<CMapMultiPart> pieces(ring->ClipToRect(kRect, MAP_OBJECT_POLYGON));
        for (int i = 0; i < 400; ++i) {
            double x = alongX(random), y = alongY(random);
            EXPECT_EQ(InsideOddlyMany(pieces.get(), x, y), original->ContainsXY(&x, &y) != 0) << x << ", " << y;
        }
    }
}

// Rows of 10^6 random points cross the border about 10^6 times: the ring
// and the chain are clipped with work that grows as n log n (a quadratic
// step would count about 10^12), and the ring's pieces still cover what it
// covers.
TEST(ViewClipping, RandomRowsOfAMillionPointsClipInNLogNWork)
{
    constexpr int kPoints = 1000000;
    std::mt19937 random(11);
    const Chain points = RandomRing(random, kPoints, -100, 120);
    const double bound = 8.0 * kPoints * std::log2((double)kPoints);
    for (int type : {MAP_OBJECT_POLYGON, MAP_OBJECT_POLYLINE}) {
        SCOPED_TRACE(type);
        auto ring = MakeChain(points);
        CClipWork work;
        ring->SetWork(&work);
        std::unique_ptr<CMapMultiPart> pieces(ring->ClipToRect(kRect, type));
        ASSERT_TRUE(pieces);
        int vertices = 0;
        for (POSITION pos = pieces->GetHeadPartPosition(); pos;)
            vertices += pieces->GetNextPart(pos)->GetPointCount();
        EXPECT_GT(vertices, 10000);
        EXPECT_GT(work.GetDone(), (size_t)kPoints);
        EXPECT_LT((double)work.GetDone(), bound);
        if (type == MAP_OBJECT_POLYGON) {
            auto original = MakeChain(points);
            std::uniform_real_distribution<double> alongX(5, 15), alongY(0, 10);
            for (int i = 0; i < 3; ++i) {
                double x = alongX(random), y = alongY(random);
                EXPECT_EQ(InsideOddlyMany(pieces.get(), x, y), original->ContainsXY(&x, &y) != 0);
            }
        }
    }
}

// ---------------------------------------------------------------- the part list
namespace {
// Counts its deletions, to tell whether the whole deleted its parts.
class CountedPart : public CMapPolygon {
public:
    explicit CountedPart(int* deleted) : m_pDeleted(deleted) {}
    ~CountedPart() override { ++*m_pDeleted; }

private:
    int* m_pDeleted;
};
}

TEST(ViewClipping, EllipseOutlineFillsADevicePointChunk)
{
    // A visible window wholly inside a huge ellipse: its four corners.
    const RECT visible{0, 0, 800, 600};
    CDevicePointArray out;
    out.Append(POINT{1, 1});
    ClipEllipse(visible, CDoubleRect(-1e9, -1e9, 1e9, 1e9), out);
    ASSERT_EQ(out.GetCount(), 4);
    const POINT expected[4] = {{0, 600}, {0, 0}, {800, 0}, {800, 600}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out.GetAt(i).x, expected[i].x) << i;
        EXPECT_EQ(out.GetAt(i).y, expected[i].y) << i;
    }
    // Nothing visible: the chunk is emptied.
    ClipEllipse(visible, CDoubleRect(1000.0, 1000.0, 5e9, 5e9), out);
    EXPECT_EQ(out.GetCount(), 0);
}

TEST(MultiPart, PartsWidenTheBoundaryAndAreFoundByVertex)
{
    CMapMultiPart whole;
    auto* a = new CMapPolygon;
    a->AddDoublePoint(0, 0), a->AddDoublePoint(2, 1), a->AddDoublePoint(1, 3);
    auto* b = new CMapPolygon;
    b->AddDoublePoint(10, 10), b->AddDoublePoint(12, 11);
    whole.AddPart(a);
    EXPECT_EQ(whole.GetBoundary(), a->GetBoundary());
    whole.AddPart(b);
    EXPECT_EQ(whole.GetBoundary(), CDoubleRect(0.0, 0.0, 12.0, 11.0));
    EXPECT_EQ(a->GetParent(), &whole);
    EXPECT_EQ(whole.GetPointCount(), 5);

    POSITION pos = nullptr;
    int local = -1;
    EXPECT_EQ(whole.FindPartOfVertex(4, pos, local), b);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(whole.FindPartOfVertex(5, pos, local), nullptr);
    EXPECT_EQ(pos, nullptr);
}

TEST(MultiPart, RemovedPartsOutliveTheWhole)
{
    int deleted = 0;
    auto whole = std::make_unique<CMapMultiPart>();
    auto* kept = new CountedPart(&deleted);
    whole->AddPart(kept);
    whole->AddPart(new CountedPart(&deleted));
    whole->RemovePartAt(whole->GetHeadPartPosition());
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(whole->GetPartCount(), 1);
    whole.reset();
    EXPECT_EQ(deleted, 1);
    delete kept;

    deleted = 0;
    CountedPart first(&deleted), second(&deleted);
    {
        CMapMultiPart emptied;
        emptied.AddRing(&first);
        emptied.AddRing(&second);
        emptied.RemoveAllParts();
    }
    EXPECT_EQ(deleted, 0);
}

TEST(MultiPart, HolesExcludeTheirPoints)
{
    CMapMultiPart whole;
    auto* hole = MakeChain({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).release();
    hole->SetRingFlag(TRUE);
    whole.AddRing(hole);
    CDoublePoint centre(5, 5);
    EXPECT_FALSE(whole.ContainsPoint(&centre));
    whole.AddRing(MakeChain({{-10, -10}, {20, -10}, {20, 20}, {-10, 20}}).release());
    EXPECT_FALSE(whole.ContainsPoint(&centre));
    CDoublePoint ring(15, 15);
    EXPECT_TRUE(whole.ContainsPoint(&ring));
    EXPECT_EQ(whole.CountHoleParts(), 1);

    const double corner[2] = {10, 10}, outer[2] = {-10, 20}, none[2] = {3, 3};
    EXPECT_EQ(whole.FindPartByEndpoint(corner), nullptr);   // not an end of the chain
    const double head[2] = {0, 0};
    EXPECT_EQ(whole.FindPartByEndpoint(head), whole.GetHeadPartPosition());
    EXPECT_NE(whole.FindPartByEndpoint(outer), nullptr);
    EXPECT_EQ(whole.FindPartByEndpoint(none), nullptr);
}

// Selection, the cache flag and the ring marks reach the parts through the
// base's operations; so does shifting the cached device points.
TEST(MultiPart, BaseOperationsReachTheParts)
{
    CMapMultiPart whole;
    auto* part = new CMapPolygon;
    part->AddDoublePoint(10, 10), part->AddDoublePoint(20, 10), part->AddDoublePoint(20, 20);
    whole.AddPart(part);
    CMapObject* object = &whole;

    part->Select();
    part->SetActiveHandle(1);
    object->Deselect();
    EXPECT_FALSE(part->IsSelected());
    EXPECT_EQ(part->GetActiveHandle(), -1);

    object->SetCacheFlag(TRUE);
    EXPECT_TRUE(part->GetFlags() & CMapObject::kCacheFlag);
    object->MarkRings(TRUE);
    EXPECT_FALSE(part->GetRingFlag());   // only a polypolygon's parts are rings

    RECT client{0, 0, 100, 100};
    double x0 = 0, y0 = 0, zoom = 1;
    g_DefaultViewHeight = 100;
    part->BuildDevicePoints(nullptr, &client, &x0, &y0, &zoom);
    object->ShiftDevicePoints(4, 6);
    EXPECT_EQ(part->GetDeviceCache()->GetChunk(0)->GetAt(0).x, 14);
    EXPECT_EQ(part->GetDeviceCache()->GetChunk(0)->GetAt(0).y, 96);
}
