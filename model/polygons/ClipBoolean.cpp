// The ring steps of the boolean operations on clip polygons: orientation,
// crossings inserted into both rings, the marks that classify each edge
// leaving a crossing against the other figure, and the traversal that cuts
// out the pieces an operation keeps. Traversal keeps the region on its
// right: outer rings run clockwise (y up), holes counter-clockwise.
#include "model/polygons/ClipPolygon.h"
#include "model/polygons/ClipWork.h"

#include "core/ClipSegments.h"
#include "model/polygons/MapMultiPart.h"
#include "model/polygons/MapPointList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {
bool Same(const CClipVertex& a, const CClipVertex& b)
{
    return a.x == b.x && a.y == b.y;
}

// A computed crossing within rounding of an end point of either segment is
// that end point, so that a segment through a vertex finds the vertex itself
// and not a second point beside it. The rounding is taken along each axis
// from the segments' extent along it: a figure 1000 wide and 1e-200 high
// would otherwise have every point of its height within rounding of every
// other.
CClipVertex SnapToEnds(const CClipVertex& x, const CClipVertex& a, const CClipVertex& b, const CClipVertex& p,
                       const CClipVertex& c)
{
    const double epsX = std::max(std::fabs(a.x - b.x), std::fabs(p.x - c.x)) * 1e-9;
    const double epsY = std::max(std::fabs(a.y - b.y), std::fabs(p.y - c.y)) * 1e-9;
    for (const CClipVertex* end : {&p, &c, &a, &b}) {
        if (std::fabs(x.x - end->x) <= epsX && std::fabs(x.y - end->y) <= epsY)
            return CClipVertex(end->x, end->y);
    }
    return CClipVertex(x.x, x.y);
}

// The positions of a ring in traversal order.
std::vector<POSITION> TraversalOrder(const CClipPolygon& ring)
{
    std::vector<POSITION> order;
    order.reserve((size_t)ring.GetVertices().GetCount());
    for (POSITION pos = ring.GetStartPosition(); pos;) {
        order.push_back(pos);
        ring.StepForward(pos);
    }
    return order;
}

// Where a piece of a ring starts for an operation, and in which direction.
enum class Start { None, Forward, Reversed };

Start PieceStart(const CClipVertex& v, int op, bool first)
{
    if (!v.IsIntersection() || v.IsDoubledBack())
        return Start::None;
    // An edge both figures share is kept once, from the first figure: where
    // both run the same way it bounds their intersection and union, where
    // they run opposite ways it bounds the difference; never the exclusive or.
    if (v.IsSameEdge())
        return first && (op == 0 || op == 3) ? Start::Forward : Start::None;
    if (v.IsOppositeEdge())
        return first && op == 1 ? Start::Forward : Start::None;
    switch (op) {
    case 0: return v.IsInside() ? Start::Forward : Start::None;
    case 1:
        if (first)
            return v.IsOutside() ? Start::Forward : Start::None;
        return v.IsInside() ? Start::Reversed : Start::None;
    case 2:
        if (v.IsInside())
            return Start::Reversed;
        return v.IsOutside() ? Start::Forward : Start::None;
    case 3: return v.IsOutside() ? Start::Forward : Start::None;
    default: return Start::None;
    }
}

// Ends the explicit closing of a ring: the copy of the head at the tail goes,
// and a crossing found on it stays marked on the head.
void OpenRing(CClipPolygon& ring, CList<CClipVertex, const CClipVertex&>& vertices)
{
    if (vertices.GetCount() < 2)
        return;
    vertices.GetHead().flags |= vertices.GetTail().flags & CClipVertex::kIntersection;
    ring.RemoveTailVertex();
}

// Whether `stretch` occurs, in either order, as a run of `rest`.
bool OccursIn(const std::vector<CClipVertex>& stretch, const std::vector<CClipVertex>& rest)
{
    const size_t k = stretch.size();
    if (k == 0 || rest.size() < k)
        return false;
    for (size_t s = 0; s + k <= rest.size(); ++s) {
        bool forward = true, backward = true;
        for (size_t i = 0; i < k && (forward || backward); ++i) {
            forward = forward && Same(rest[s + i], stretch[i]);
            backward = backward && Same(rest[s + i], stretch[k - 1 - i]);
        }
        if (forward || backward)
            return true;
    }
    return false;
}
}

BOOL CClipPolygon::SetOrientation(int interiorLeft)
{
    // Twice the signed area, with coordinates taken relative to the head so
    // that large projected coordinates keep their precision.
    if (m_Vertices.GetCount() < 3)
        return FALSE;
    const CClipVertex o = m_Vertices.GetHead();
    double twice = 0.0;
    POSITION pos = m_Vertices.GetHeadPosition();
    CClipVertex prev = m_Vertices.GetNext(pos);
    while (true) {
        const CClipVertex cur = pos ? m_Vertices.GetNext(pos) : o;
        twice += (prev.x - o.x) * (cur.y - o.y) - (cur.x - o.x) * (prev.y - o.y);
        if (!pos)
            break;
        prev = cur;
    }
    if (twice == 0.0 || !std::isfinite(twice))
        return FALSE;
    const bool counterClockwise = twice > 0.0;
    m_nForward = counterClockwise == (interiorLeft != 0) ? 1 : 0;
    return TRUE;
}

namespace {
// Whether the closed boxes of two segments meet: what IntersectSegments
// would find first, without building rectangles.
bool BoxesMeet(const CClipVertex& a, const CClipVertex& b, const CClipVertex& p, const CClipVertex& c)
{
    return std::max(a.x, b.x) >= std::min(p.x, c.x) && std::max(p.x, c.x) >= std::min(a.x, b.x)
        && std::max(a.y, b.y) >= std::min(p.y, c.y) && std::max(p.y, c.y) >= std::min(a.y, b.y);
}

// Segment a-b against the ring's edge p-c: the crossing is collected and,
// with `insert`, enters the ring (or marks the end it falls on). The position
// of a vertex inserted between p and c, else null.
POSITION TestEdge(CClipPolygon& ring, const CClipVertex& a, const CClipVertex& b, POSITION prevPos,
                  POSITION curPos, std::vector<CClipVertex>& found, bool insert)
{
    const CClipVertex p = ring.GetVertexAtPosition(prevPos), c = ring.GetVertexAtPosition(curPos);
    if (!BoxesMeet(a, b, p, c))
        return nullptr;
    const CClipVertex hit = IntersectSegments(a, b, p, c);
    if (IsNoClipVertex(hit))
        return nullptr;
    const CClipVertex x = SnapToEnds(hit, a, b, p, c);
    found.emplace_back(x.x, x.y, CClipVertex::kIntersection);
    if (!insert)
        return nullptr;
    if (!Same(x, p) && !Same(x, c))
        return ring.InsertVertexBefore(curPos, CClipVertex(x.x, x.y, CClipVertex::kIntersection), TRUE);
    ring.MarkIntersection(Same(x, p) ? prevPos : curPos);
    return nullptr;
}

// The crossings found, ordered along a-b when asked, each point once (a
// crossing at a vertex of the ring is met on both of its edges), in place.
void OrderCrossings(std::vector<CClipVertex>& found, const CClipVertex& a, BOOL sort)
{
    if (sort && found.size() > 1) {
        std::stable_sort(found.begin(), found.end(), [&](const CClipVertex& l, const CClipVertex& r) {
            return std::hypot(l.x - a.x, l.y - a.y) < std::hypot(r.x - a.x, r.y - a.y);
        });
    }
    found.erase(std::unique(found.begin(), found.end(), [](const CClipVertex& l, const CClipVertex& r) { return Same(l, r); }),
                found.end());
}

// Every edge of `ring` (closed explicitly by the caller) tested against a-b.
void TestEveryEdge(CClipPolygon& ring, const CClipVertex& a, const CClipVertex& b, std::vector<CClipVertex>& found,
                   bool insert)
{
    const auto& vertices = ring.GetVertices();
    POSITION pos = vertices.GetHeadPosition();
    if (!pos)
        return;
    POSITION prevPos = pos;
    vertices.GetNext(pos);
    while (pos) {
        const POSITION curPos = pos;
        vertices.GetNext(pos);
        TestEdge(ring, a, b, prevPos, curPos, found, insert);
        prevPos = curPos;
    }
}

// The edges of a ring too small for a grid, each with the box of its pieces,
// in one array: a segment is tested against the boxes in a tight loop, and
// only the pieces of an edge whose box meets its own are tested as
// TestEveryEdge tests them, in the same order. A crossing inserted into an
// edge widens its box (a crossing snapped to an end of the segment that
// found it may lie a rounding outside the edge).
class EdgeSpans {
public:
    explicit EdgeSpans(const CClipPolygon& ring)
    {
        const auto& vertices = ring.GetVertices();
        POSITION pos = vertices.GetHeadPosition();
        if (!pos)
            return;
        m_Spans.reserve((size_t)vertices.GetCount());
        POSITION start = pos;
        CClipVertex p = vertices.GetNext(pos);
        while (pos) {
            const POSITION end = pos;
            const CClipVertex c = vertices.GetNext(pos);
            m_Spans.push_back({start, end, std::min(p.x, c.x), std::min(p.y, c.y), std::max(p.x, c.x), std::max(p.y, c.y)});
            start = end;
            p = c;
        }
    }
    void Test(CClipPolygon& ring, const CClipVertex& a, const CClipVertex& b, std::vector<CClipVertex>& found,
              bool insert)
    {
        const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
        const double minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
        const auto& vertices = ring.GetVertices();
        for (Span& span : m_Spans) {
            // Not !(...) of the meeting test: a NaN box is tested piece by piece.
            if (span.maxX < minX || span.minX > maxX || span.maxY < minY || span.minY > maxY)
                continue;
            for (POSITION pos = span.start; pos != span.end;) {
                POSITION next = pos;
                vertices.GetNext(next);
                if (const POSITION inserted = TestEdge(ring, a, b, pos, next, found, insert)) {
                    const CClipVertex& v = vertices.GetAt(inserted);
                    span.minX = std::min(span.minX, v.x);
                    span.minY = std::min(span.minY, v.y);
                    span.maxX = std::max(span.maxX, v.x);
                    span.maxY = std::max(span.maxY, v.y);
                }
                pos = next;
            }
        }
    }

private:
    struct Span {
        POSITION start, end;
        double minX, minY, maxX, maxY;
    };
    std::vector<Span> m_Spans;
};

// Counts `units` of work where the ring has some; false once it is spent.
bool Spend(CClipWork* work, size_t units)
{
    return !work || work->Spend(units);
}

bool IsSpent(const CClipWork* work)
{
    return work && work->IsExhausted();
}

// The cells of a grid along a side of `extent` for cells of `side`: at least
// 1 and at most kMaxGridSide, clamped while still a double (a ring 1000 wide
// and 1e-200 high asks for 1e166 cells, which no integer holds).
constexpr double kMaxGridSide = 4096;
size_t GridCells(double extent, double side)
{
    if (!(side > 0.0))
        return 1;
    const double cells = std::floor(extent / side) + 1.0;
    if (cells >= kMaxGridSide)
        return (size_t)kMaxGridSide;
    return cells >= 1.0 ? (size_t)cells : 1;
}

// The cell of coordinate `v` in a grid from `origin` of `count` cells of
// `size`: values before the first cell, NaN included, fall into it, those
// beyond the last into that one; compared while a double.
size_t GridCell(double v, double origin, double size, size_t count)
{
    if (!(size > 0.0) || !(v > origin))
        return 0;
    const double cell = (v - origin) / size;
    return cell < (double)(count - 1) ? (size_t)cell : count - 1;
}

// The grid over a box w x h for `edges` edges whose boxes are given by
// `cellsOf` (the cells an edge enters, for a trial grid): as many cells as
// `cellsPerEdge` times the edges to begin with, as square as the box allows,
// and fewer while long edges would enter more than 16 cells each on
// average, so that building it costs a bounded multiple of the edges.
struct GridShape {
    size_t nX = 1, nY = 1;
    double cellX = 0.0, cellY = 0.0;
};
template <class EntriesOf>
GridShape ShapeGrid(double w, double h, size_t edges, double cellsPerEdge, const EntriesOf& entriesOf)
{
    GridShape shape;
    if (!std::isfinite(w) || !std::isfinite(h))
        return shape;
    for (double cells = std::max(1.0, (double)edges * cellsPerEdge);; cells /= 4) {
        const double side = w > 0 && h > 0 ? std::sqrt(w * h / cells) : std::max(w, h) / cells;
        shape.nX = GridCells(w, side);
        shape.nY = GridCells(h, side);
        shape.cellX = shape.nX > 1 ? w / (double)shape.nX : 0.0;
        shape.cellY = shape.nY > 1 ? h / (double)shape.nY : 0.0;
        if (cells < 4 || entriesOf(shape) <= 16.0 * (double)edges)
            return shape;
    }
}

// The edges of a ring as they were before crossings were inserted, each in
// the cells of a grid along its course; crossings later inserted into an
// edge only split it, and each edge keeps the points that split it in their
// order along it, so that a segment finds the pieces its box meets by
// bisection instead of walking every piece of a long edge crossed many
// times. Rings of many vertices are cut against each other and tested for
// containment through it instead of through every edge.
class EdgeGrid {
public:
    // With `closed` the edge from the tail back to the head counts too.
    EdgeGrid(const CClipPolygon& ring, bool closed, CClipWork* work) : m_pWork(work)
    {
        const auto& vertices = ring.GetVertices();
        POSITION pos = vertices.GetHeadPosition();
        if (!pos)
            return;
        POSITION start = pos;
        CClipVertex p = vertices.GetNext(pos);
        m_Box = CDoubleRect(p.x, p.y, p.x, p.y);
        const auto add = [&](POSITION end, const CClipVertex& c) {
            m_Edges.push_back({start, end, std::min(p.x, c.x), std::min(p.y, c.y), std::max(p.x, c.x),
                               std::max(p.y, c.y)});
            m_Box.left = std::min(m_Box.left, c.x);
            m_Box.right = std::max(m_Box.right, c.x);
            m_Box.bottom = std::min(m_Box.bottom, c.y);
            m_Box.top = std::max(m_Box.top, c.y);
        };
        while (pos) {
            const POSITION end = pos;
            const CClipVertex c = vertices.GetNext(pos);
            add(end, c);
            start = end;
            p = c;
        }
        if (closed && vertices.GetCount() > 1)
            add(vertices.GetHeadPosition(), vertices.GetHead());

        // About two edges to a cell.
        const double w = std::max(m_Box.right - m_Box.left, 0.0), h = std::max(m_Box.top - m_Box.bottom, 0.0);
        const GridShape shape = ShapeGrid(w, h, m_Edges.size(), 0.5, [&](const GridShape& trial) {
            m_nX = trial.nX, m_nY = trial.nY, m_dCellX = trial.cellX, m_dCellY = trial.cellY;
            double entries = 0;
            for (const Edge& e : m_Edges)
                entries += (double)(CellX(e.maxX) - CellX(e.minX) + 1) * (double)(CellY(e.maxY) - CellY(e.minY) + 1);
            return entries;
        });
        m_nX = shape.nX, m_nY = shape.nY, m_dCellX = shape.cellX, m_dCellY = shape.cellY;
        Spend(m_pWork, m_Edges.size());
        m_Cells.resize(m_nX * m_nY);
        for (size_t e = 0; e < m_Edges.size(); ++e) {
            const CClipVertex& p = vertices.GetAt(m_Edges[e].start);
            const CClipVertex& c = vertices.GetAt(m_Edges[e].end);
            ForCellsAlong(p, c, [&](size_t cell) { m_Cells[cell].push_back(e); });
        }
        m_Stamp.assign(m_Edges.size(), 0);
        m_Cuts.resize(m_Edges.size());
    }

    // Every piece of every edge that shares a cell with a-b and whose box
    // meets the box of a-b, in ring order (and maybe a few more beside them):
    // every piece a-b can meet. `visit` of a piece gives the position of a
    // vertex it inserted into that piece, or null.
    template <class Visit>
    void ForEdgesNear(const CClipPolygon& ring, const CClipVertex& a, const CClipVertex& b, const Visit& visit)
    {
        const double minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
        const double minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
        if (m_Edges.empty() || maxX < m_Box.left || minX > m_Box.right || maxY < m_Box.bottom || minY > m_Box.top)
            return;
        ++m_nRound;
        m_Near.clear();
        bool spent = false;
        ForCellsAlong(a, b, [&](size_t at) {
            const std::vector<size_t>& cell = m_Cells[at];
            if (spent || !Spend(m_pWork, cell.size() + 1)) {
                spent = true;
                return;
            }
            for (size_t e : cell) {
                const Edge& edge = m_Edges[e];
                if (m_Stamp[e] != m_nRound && edge.maxX >= minX && edge.minX <= maxX && edge.maxY >= minY
                    && edge.minY <= maxY) {
                    m_Stamp[e] = m_nRound;
                    m_Near.push_back(e);
                }
            }
        });
        if (spent)
            return;
        std::sort(m_Near.begin(), m_Near.end());
        for (size_t e : m_Near) {
            Cuts& cuts = m_Cuts[e];
            if (cuts.points.empty()) {
                // Not cut yet: the edge is its one piece.
                if (!Spend(m_pWork, 1))
                    return;
                const POSITION inserted = visit(m_Edges[e].start, m_Edges[e].end);
                if (inserted) {
                    cuts.points = {PointAt(ring, m_Edges[e].start), PointAt(ring, inserted),
                                   PointAt(ring, m_Edges[e].end)};
                    Widen(cuts, 0);
                }
                continue;
            }
            size_t first = 0, last = cuts.points.size() - 2;
            if (!Spend(m_pWork, CClipWork::Log2(cuts.points.size())))
                return;
            const Point &head = cuts.points.front(), &tail = cuts.points.back();
            Window(cuts, head.x <= tail.x, minX, maxX, cuts.slackX, &Point::x, first, last);
            Window(cuts, head.y <= tail.y, minY, maxY, cuts.slackY, &Point::y, first, last);
            for (size_t k = first; k <= last && k + 1 < cuts.points.size(); ++k) {
                if (!Spend(m_pWork, 1))
                    return;
                const POSITION inserted = visit(cuts.points[k].pos, cuts.points[k + 1].pos);
                if (!inserted)
                    continue;
                // The new point splits piece k; the rest move one on.
                if (!Spend(m_pWork, cuts.points.size() - k))
                    return;
                cuts.points.insert(cuts.points.begin() + (std::ptrdiff_t)k + 1, PointAt(ring, inserted));
                Widen(cuts, k);
                ++k;
                ++last;
            }
        }
    }

    // The crossing-number test of ContainsXY on the edges the ray to the
    // right of the point can meet.
    bool Contains(const CClipPolygon& ring, double x, double y)
    {
        const auto& vertices = ring.GetVertices();
        int crossings = 0;
        const CClipVertex from(x, y), to(std::max(x, m_Box.right), y);
        ForEdgesNear(ring, from, to, [&](POSITION a, POSITION b) {
            const CClipVertex& p = vertices.GetAt(a);
            const CClipVertex& c = vertices.GetAt(b);
            if ((p.y > y) != (c.y > y) && ((p.x - x) * (c.y - y) - (c.x - x) * (p.y - y)) / (c.y - p.y) > 0)
                ++crossings;
            return POSITION(nullptr);
        });
        return (crossings & 1) != 0;
    }

private:
    struct Edge {
        POSITION start, end;
        double minX, minY, maxX, maxY;
    };
    struct Point {
        POSITION pos;
        double x, y;
    };
    // The points of an edge once cut, from its start to its end. Each
    // crossing lies in the box of the piece it cut, but for a snap to an end
    // of the segment that found it; along each axis the points are therefore
    // in order up to the sum of those snaps, `slack`.
    struct Cuts {
        std::vector<Point> points;
        double slackX = 0.0, slackY = 0.0;
    };

    static Point PointAt(const CClipPolygon& ring, POSITION pos)
    {
        const CClipVertex& v = ring.GetVertices().GetAt(pos);
        return {pos, v.x, v.y};
    }
    // Adds to the slack how far the point just inserted after point k lies
    // outside the box of the piece it cut.
    static void Widen(Cuts& cuts, size_t k)
    {
        const auto outside = [](double v, double a, double b) {
            return std::max({0.0, std::min(a, b) - v, v - std::max(a, b)});
        };
        const Point &p = cuts.points[k], &x = cuts.points[k + 1], &c = cuts.points[k + 2];
        cuts.slackX += outside(x.x, p.x, c.x);
        cuts.slackY += outside(x.y, p.y, c.y);
    }
    // Narrows pieces first..last of an edge to those whose extent along one
    // axis (`coord`, rising along the edge when `rising`) may meet lo..hi.
    // With the points in order up to `slack` (a point is never beyond a
    // later one by more), every point before the last one below lo - slack
    // is below lo, and every point from the first one above hi + slack on
    // is above hi: the pieces between hold all that meet lo..hi. The
    // bisections keep those bounds whatever the order within the slack.
    static void Window(const Cuts& cuts, bool rising, double lo, double hi, double slack, double Point::*coord,
                       size_t& first, size_t& last)
    {
        const std::vector<Point>& points = cuts.points;
        const auto key = [&](size_t i) { return rising ? points[i].*coord : -(points[i].*coord); };
        const double from = (rising ? lo : -hi) - slack, to = (rising ? hi : -lo) + slack;
        // Points [0, below) count as below `from`: key(below - 1) < from <= key(below).
        size_t l = 0, h = points.size();
        while (l < h) {
            const size_t m = l + (h - l) / 2;
            if (key(m) < from)
                l = m + 1;
            else
                h = m;
        }
        const size_t below = l;
        // Points [above, n) count as above `to`: key(above - 1) <= to < key(above).
        l = 0, h = points.size();
        while (l < h) {
            const size_t m = l + (h - l) / 2;
            if (key(m) <= to)
                l = m + 1;
            else
                h = m;
        }
        const size_t above = l;
        first = std::max(first, below > 0 ? below - 1 : 0);
        last = std::min(last, above > 0 ? above - 1 : 0);
        if (above == 0)
            first = last + 1;
    }

    size_t CellX(double x) const { return GridCell(x, m_Box.left, m_dCellX, m_nX); }
    size_t CellY(double y) const { return GridCell(y, m_Box.bottom, m_dCellY, m_nY); }

    // Every cell segment p-c passes through, and maybe some beside them: in
    // each column of its box, the rows its course spans there. A long
    // slanted edge enters a few cells along its course instead of every cell
    // of its box, and a segment meets the edges of the cells it passes. The
    // column's and the course's bounds are widened by far more than their
    // rounding, so that two segments that meet (or come within the rounding
    // a crossing is snapped by) always share a cell.
    template <class Cell>
    void ForCellsAlong(const CClipVertex& p, const CClipVertex& c, const Cell& cell) const
    {
        const double minX = std::min(p.x, c.x), maxX = std::max(p.x, c.x);
        const double minY = std::min(p.y, c.y), maxY = std::max(p.y, c.y);
        const double dx = c.x - p.x, dy = c.y - p.y;
        const double marginX = (m_dCellX + std::fabs(dx)) * 1e-6, marginY = (m_dCellY + std::fabs(dy)) * 1e-6;
        const size_t x0 = CellX(minX), x1 = CellX(maxX);
        for (size_t x = x0; x <= x1; ++x) {
            double lo = minY, hi = maxY;
            if (x0 != x1 && dx != 0.0) {
                const double l = std::max(minX, m_Box.left + (double)x * m_dCellX - marginX);
                const double r = std::min(maxX, m_Box.left + (double)(x + 1) * m_dCellX + marginX);
                const double yl = p.y + (l - p.x) / dx * dy, yr = p.y + (r - p.x) / dx * dy;
                // A NaN leaves the whole height of the box.
                lo = std::max(minY, std::min(yl, yr) - marginY);
                hi = std::min(maxY, std::max(yl, yr) + marginY);
                if (!(lo <= hi))
                    lo = minY, hi = maxY;
            }
            for (size_t y = CellY(lo); y <= CellY(hi); ++y)
                cell(y * m_nX + x);
        }
    }

    std::vector<Edge> m_Edges;
    std::vector<Cuts> m_Cuts;
    std::vector<std::vector<size_t>> m_Cells;
    std::vector<unsigned> m_Stamp;
    std::vector<size_t> m_Near;
    CDoubleRect m_Box;
    CClipWork* m_pWork;
    size_t m_nX = 1, m_nY = 1;
    double m_dCellX = 0.0, m_dCellY = 0.0;
    unsigned m_nRound = 0;
};

// Below this many pairs of edges testing every pair costs less than
// building a grid: rings of a few hundred edges each are cut without one.
constexpr size_t kGriddedPairs = size_t{1} << 16;
// Rings of more vertices answer containment through a grid of their edges,
// or for many points at once; a smaller one tests every edge.
constexpr size_t kGriddedRing = 256;
}

CClipPolygon* CClipPolygon::IntersectSegmentWithRing(const CClipVertex& a, const CClipVertex& b, BOOL sort,
                                                     BOOL insert)
{
    std::vector<CClipVertex> found;
    TestEveryEdge(*this, a, b, found, insert != 0);
    OrderCrossings(found, a, sort);
    auto* result = new CClipPolygon;
    for (const CClipVertex& x : found)
        result->AddVertex(x);
    return result;
}

void CClipPolygon::IntersectRing(CClipPolygon* other, BOOL sort, BOOL insert)
{
    CDoubleRect mine = m_rcBoundary;
    if (!mine.Intersects(other->GetBoundary()))
        return;
    POSITION pos = m_Vertices.GetHeadPosition();
    if (!pos)
        return;
    CClipWork* work = m_pWork ? m_pWork : other->m_pWork;
    std::unique_ptr<EdgeGrid> grid;
    std::unique_ptr<EdgeSpans> spans;
    if ((size_t)m_Vertices.GetCount() * (size_t)other->m_Vertices.GetCount() > kGriddedPairs)
        grid = std::make_unique<EdgeGrid>(*other, false, work);
    else
        spans = std::make_unique<EdgeSpans>(*other);
    // The crossings of one edge at a time, in room kept for the whole ring.
    std::vector<CClipVertex> found;
    POSITION prevPos = pos;
    CClipVertex p = m_Vertices.GetNext(pos);
    while (pos && !IsSpent(work)) {
        const POSITION curPos = pos;
        const CClipVertex c = m_Vertices.GetNext(pos);
        const CDoubleRect& theirs = other->m_rcBoundary;
        if (BoxesMeet(p, c, CClipVertex(theirs.left, theirs.bottom), CClipVertex(theirs.right, theirs.top))) {
            found.clear();
            if (grid) {
                grid->ForEdgesNear(*other, p, c, [&](POSITION from, POSITION to) {
                    return TestEdge(*other, p, c, from, to, found, insert != 0);
                });
            } else {
                Spend(work, (size_t)other->m_Vertices.GetCount());
                spans->Test(*other, p, c, found, insert != 0);
            }
            OrderCrossings(found, p, sort);
            // Each crossing is inserted, and later marked and traversed.
            if (work)
                work->FoundCrossings(found.size());
            Spend(work, found.size());
            if (insert) {
                for (const CClipVertex& v : found) {
                    if (Same(v, p))
                        m_Vertices.GetAt(prevPos).SetIntersection();
                    else if (Same(v, c))
                        m_Vertices.GetAt(curPos).SetIntersection();
                    else
                        InsertVertexBefore(curPos, CClipVertex(v.x, v.y, CClipVertex::kIntersection), TRUE);
                }
            }
        }
        p = c;
        prevPos = curPos;
    }
}

void CClipPolygon::IntersectClosedRings(CClipPolygon* other)
{
    if (m_Vertices.IsEmpty() || other->m_Vertices.IsEmpty() || !Spend(m_pWork ? m_pWork : other->m_pWork, 1))
        return;
    AddVertex(GetHeadVertex());
    other->AddVertex(other->GetHeadVertex());
    IntersectRing(other, TRUE, TRUE);
    OpenRing(*other, other->m_Vertices);
    OpenRing(*this, m_Vertices);
}

CMapPointList* CClipPolygon::IntersectWithObject(CMapPointList* object, BOOL flag)
{
    object->LoadGeometry();
    const CDoubleRect theirs = object->GetBoundary();
    CDoubleRect mine = m_rcBoundary;
    POSITION pos = m_Vertices.GetHeadPosition();
    if (!pos || !mine.Intersects(theirs))
        return nullptr;
    struct Hit {
        double along;   // distance from the chain edge's start
        CClipVertex point;
        int segment;    // the object's segment segment -> segment + 1
    };
    auto* result = new CMapPointList;
    POSITION prevPos = pos;
    CClipVertex p = m_Vertices.GetNext(pos);
    while (pos) {
        const POSITION curPos = pos;
        const CClipVertex c = m_Vertices.GetNext(pos);
        std::vector<Hit> hits;
        if (BoxesMeet(p, c, CClipVertex(theirs.left, theirs.bottom), CClipVertex(theirs.right, theirs.top))) {
            for (int k = 0; k + 1 < object->GetPointCount(); ++k) {
                const CClipVertex a(object->GetPoint(k)), b(object->GetPoint(k + 1));
                const CClipVertex x = IntersectSegments(p, c, a, b);
                if (IsNoClipVertex(x))
                    continue;
                // A crossing at a vertex of the object is met on both of its segments.
                if (std::any_of(hits.begin(), hits.end(), [&](const Hit& h) { return Same(h.point, x); }))
                    continue;
                hits.push_back({std::hypot(x.x - p.x, x.y - p.y), CClipVertex(x.x, x.y), k});
            }
        }
        if (flag) {
            // Into the object from its end, so that earlier indices stay valid.
            std::vector<Hit> bySegment = hits;
            std::sort(bySegment.begin(), bySegment.end(), [&](const Hit& l, const Hit& r) {
                if (l.segment != r.segment)
                    return l.segment > r.segment;
                const CFloatPoint a = object->GetPoint(l.segment);
                return std::hypot(l.point.x - a.x, l.point.y - a.y) > std::hypot(r.point.x - a.x, r.point.y - a.y);
            });
            for (const Hit& h : bySegment) {
                const CClipVertex a(object->GetPoint(h.segment)), b(object->GetPoint(h.segment + 1));
                if (!Same(h.point, a) && !Same(h.point, b)) {
                    const double xy[2] = {h.point.x, h.point.y};
                    object->InsertPointAt(h.segment + 1, xy);
                }
            }
        }
        // Along the edge, so that the chain keeps its course through them.
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& l, const Hit& r) { return l.along < r.along; });
        for (const Hit& h : hits) {
            // A crossing at a vertex of the chain (a cut snapped to the
            // object's vertex) ends one edge and begins the next: it counts once.
            const int n = result->GetPointCount();
            const bool again = n > 0 && Same(h.point, p) && Same(CClipVertex(result->GetPoint(n - 1)), h.point);
            if (!again)
                result->AddDoublePoint(h.point.x, h.point.y);
            if (Same(h.point, p))
                m_Vertices.GetAt(prevPos).SetIntersection();
            else if (Same(h.point, c))
                m_Vertices.GetAt(curPos).SetIntersection();
            else
                InsertVertexBefore(curPos, CClipVertex(h.point.x, h.point.y, CClipVertex::kIntersection), TRUE);
        }
        p = c;
        prevPos = curPos;
    }
    return result;
}

namespace {
// The vertices of the other figure's rings by their point, with their
// neighbours in each ring's traversal order.
class VertexLookup {
public:
    struct Place {
        size_t ring, index;
    };
    explicit VertexLookup(const std::vector<CClipPolygon*>& rings)
    {
        for (CClipPolygon* ring : rings) {
            std::vector<CClipVertex> order;
            for (POSITION pos : TraversalOrder(*ring))
                order.push_back(ring->GetVertexAtPosition(pos));
            for (size_t k = 0; k < order.size(); ++k)
                m_Places.push_back({{order[k].x, order[k].y}, {m_Orders.size(), k}});
            m_Orders.push_back(std::move(order));
        }
        std::sort(m_Places.begin(), m_Places.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    }
    std::vector<Place> Find(const CClipVertex& v) const
    {
        std::vector<Place> found;
        const std::pair<double, double> key(v.x, v.y);
        auto it = std::lower_bound(m_Places.begin(), m_Places.end(), key,
                                   [](const auto& l, const std::pair<double, double>& k) { return l.first < k; });
        for (; it != m_Places.end() && it->first == key; ++it)
            found.push_back(it->second);
        return found;
    }
    const CClipVertex& Before(const Place& p) const
    {
        const auto& order = m_Orders[p.ring];
        return order[(p.index + order.size() - 1) % order.size()];
    }
    const CClipVertex& After(const Place& p) const
    {
        const auto& order = m_Orders[p.ring];
        return order[(p.index + 1) % order.size()];
    }

private:
    std::vector<std::vector<CClipVertex>> m_Orders;
    std::vector<std::pair<std::pair<double, double>, Place>> m_Places;
};

// The crossing-number test of CClipPolygon::ContainsXY (without its box
// test) for many points at once, in O((edges + points) log edges) plus the
// edges that share a cell with a point. The crossings to the right of a
// point are counted in two parts: an edge wholly to the right of the point
// (both ends at larger x) is crossed exactly when it straddles the point's y,
// which a sweep from the right counts through a parity tree over the edges'
// y ends; an edge whose x range holds the point's x has its box around the
// point, so it lies in the point's cell of a grid of the edges' boxes, and
// gets the test itself. An edge wholly to the left is never crossed. Edges
// with a NaN take the test for every point.
class RingPointBatch {
public:
    explicit RingPointBatch(const CList<CClipVertex, const CClipVertex&>& vertices)
    {
        if (vertices.IsEmpty())
            return;
        CClipVertex p = vertices.GetTail();
        for (POSITION pos = vertices.GetHeadPosition(); pos;) {
            const CClipVertex& c = vertices.GetNext(pos);
            Edge e{p.x, p.y, c.x, c.y, std::min(p.x, c.x), std::max(p.x, c.x), std::min(p.y, c.y),
                   std::max(p.y, c.y)};
            if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(c.x) || std::isnan(c.y))
                m_Odd.push_back(e);
            else
                m_Edges.push_back(e);
            p = c;
        }
        BuildGrid();
    }

    // Stops (the answers left unset) once `work` is spent.
    std::vector<char> Contains(const std::vector<std::pair<double, double>>& points, CClipWork* work) const
    {
        std::vector<char> inside(points.size(), 0);
        // Sorting and the sweep: a logarithm of the edges for each edge and point.
        const size_t log = (size_t)std::log2((double)m_Edges.size() + 2) + 1;
        if (!Spend(work, (m_Edges.size() + points.size()) * log))
            return inside;
        // The sweep from the right: edges by their left end, points by x.
        std::vector<size_t> byMinX(m_Edges.size()), byX;
        for (size_t i = 0; i < byMinX.size(); ++i)
            byMinX[i] = i;
        std::sort(byMinX.begin(), byMinX.end(),
                  [&](size_t a, size_t b) { return m_Edges[a].minX > m_Edges[b].minX; });
        for (size_t k = 0; k < points.size(); ++k) {
            if (!std::isnan(points[k].first) && !std::isnan(points[k].second))
                byX.push_back(k);
        }
        std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return points[a].first > points[b].first; });
        std::vector<double> ys;
        ys.reserve(m_Edges.size() * 2);
        for (const Edge& e : m_Edges) {
            ys.push_back(e.lo);
            ys.push_back(e.hi);
        }
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        std::vector<char> tree(ys.size() + 1, 0);
        const auto toggle = [&](double v) {
            for (size_t i = (size_t)(std::lower_bound(ys.begin(), ys.end(), v) - ys.begin()) + 1; i < tree.size();
                 i += i & (~i + 1))
                tree[i] ^= 1;
        };
        // The parity of the ends at or below y: an edge straddles y when its
        // lower end is at or below y and its upper end is not.
        const auto atOrBelow = [&](double v) {
            char parity = 0;
            for (size_t i = (size_t)(std::upper_bound(ys.begin(), ys.end(), v) - ys.begin()); i > 0; i -= i & (~i + 1))
                parity ^= tree[i];
            return parity;
        };
        size_t next = 0;
        for (size_t k : byX) {
            const double x = points[k].first, y = points[k].second;
            while (next < byMinX.size() && m_Edges[byMinX[next]].minX > x) {
                toggle(m_Edges[byMinX[next]].lo);
                toggle(m_Edges[byMinX[next]].hi);
                ++next;
            }
            char parity = atOrBelow(y);
            if (!m_Cells.empty() && x >= m_Left && x <= m_Right && y >= m_Bottom && y <= m_Top) {
                const std::vector<uint32_t>& cell = m_Cells[CellY(y) * m_nX + CellX(x)];
                if (!Spend(work, cell.size() + m_Odd.size()))
                    return inside;
                for (uint32_t e : cell) {
                    const Edge& edge = m_Edges[e];
                    if (edge.minX <= x && x <= edge.maxX && Crosses(edge, x, y))
                        parity ^= 1;
                }
            }
            for (const Edge& edge : m_Odd) {
                if (Crosses(edge, x, y))
                    parity ^= 1;
            }
            inside[k] = parity;
        }
        return inside;
    }

private:
    struct Edge {
        double px, py, cx, cy, minX, maxX, lo, hi;
    };
    // The test of ContainsXY, to the bit.
    static bool Crosses(const Edge& e, double x, double y)
    {
        return (e.py > y) != (e.cy > y) && ((e.px - x) * (e.cy - y) - (e.cx - x) * (e.py - y)) / (e.cy - e.py) > 0;
    }
    size_t CellX(double x) const { return GridCell(x, m_Left, m_dCellX, m_nX); }
    size_t CellY(double y) const { return GridCell(y, m_Bottom, m_dCellY, m_nY); }

    // Cells as many as edges to begin with, fewer while long edges would
    // enter more than 16 cells each on average.
    void BuildGrid()
    {
        if (m_Edges.empty())
            return;
        m_Left = m_Edges[0].minX, m_Right = m_Edges[0].maxX, m_Bottom = m_Edges[0].lo, m_Top = m_Edges[0].hi;
        for (const Edge& e : m_Edges) {
            m_Left = std::min(m_Left, e.minX);
            m_Right = std::max(m_Right, e.maxX);
            m_Bottom = std::min(m_Bottom, e.lo);
            m_Top = std::max(m_Top, e.hi);
        }
        if (!std::isfinite(m_Right - m_Left) || !std::isfinite(m_Top - m_Bottom))
            return;
        // Cells as many as edges to begin with.
        const GridShape shape =
            ShapeGrid(m_Right - m_Left, m_Top - m_Bottom, m_Edges.size(), 1.0, [&](const GridShape& trial) {
                m_nX = trial.nX, m_nY = trial.nY, m_dCellX = trial.cellX, m_dCellY = trial.cellY;
                double entries = 0;
                for (const Edge& e : m_Edges)
                    entries += (double)(CellX(e.maxX) - CellX(e.minX) + 1) * (double)(CellY(e.hi) - CellY(e.lo) + 1);
                return entries;
            });
        m_nX = shape.nX, m_nY = shape.nY, m_dCellX = shape.cellX, m_dCellY = shape.cellY;
        m_Cells.assign(m_nX * m_nY, {});
        for (size_t i = 0; i < m_Edges.size(); ++i) {
            const Edge& e = m_Edges[i];
            const size_t x0 = CellX(e.minX), x1 = CellX(e.maxX);
            for (size_t y = CellY(e.lo); y <= CellY(e.hi); ++y) {
                for (size_t x = x0; x <= x1; ++x)
                    m_Cells[y * m_nX + x].push_back((uint32_t)i);
            }
        }
    }

    std::vector<Edge> m_Edges, m_Odd;
    std::vector<std::vector<uint32_t>> m_Cells;
    double m_Left = 0, m_Right = 0, m_Bottom = 0, m_Top = 0;
    size_t m_nX = 1, m_nY = 1;
    double m_dCellX = 0.0, m_dCellY = 0.0;
};

// Whether each point lies inside the other figure.
using InsideAll = std::function<std::vector<char>(const std::vector<std::pair<double, double>>&)>;

// The marking shared by MarkAgainstRing and MarkAgainstSet: `insideAll`
// answers for the other figure, all points of one ring at once; `rings` are
// its rings.
void MarkRing(CClipPolygon& ring, CList<CClipVertex, const CClipVertex&>& vertices, const InsideAll& insideAll,
              const std::vector<CClipPolygon*>& rings)
{
    if (vertices.IsEmpty())
        return;
    if (ring.CountIntersections() == 0) {
        const CClipVertex head = ring.GetHeadVertex();
        ring.SetRelation(insideAll({{head.x, head.y}})[0] ? 1 : 2);
        return;
    }
    ring.SetRelation(0);

    const std::vector<POSITION> order = TraversalOrder(ring);
    const size_t n = order.size();
    const auto at = [&](size_t i) -> CClipVertex& { return vertices.GetAt(order[i % n]); };

    // A stretch between two crossings that the ring also runs along elsewhere
    // (a slit out and back) bounds nothing: no piece starts there.
    std::vector<std::pair<double, double>> crossings;
    for (size_t i = 0; i < n; ++i) {
        if (at(i).IsIntersection())
            crossings.emplace_back(at(i).x, at(i).y);
    }
    std::sort(crossings.begin(), crossings.end());
    const bool revisits = std::adjacent_find(crossings.begin(), crossings.end()) != crossings.end();
    CClipWork* work = ring.GetWork();
    if (revisits) {
        for (size_t i = 0; i < n; ++i) {
            if (!at(i).IsIntersection() || at(i).IsDoubledBack())
                continue;
            // The stretch is compared along the whole ring.
            if (!Spend(work, n))
                return;
            size_t j = i + 1;
            while (j < i + n && !at(j).IsIntersection())
                ++j;
            std::vector<CClipVertex> stretch, rest;
            for (size_t k = i; k <= j; ++k)
                stretch.push_back(at(k));
            for (size_t k = j; k <= i + n; ++k)
                rest.push_back(at(k));
            if (stretch.size() >= 2 && OccursIn(stretch, rest))
                at(i).SetDoubledBack();
        }
    }

    // The edges leaving the crossings, each tested at its middle.
    std::vector<size_t> marked;
    std::vector<std::pair<double, double>> middles;
    for (size_t i = 0; i < n; ++i) {
        const CClipVertex& r = at(i);
        if (!r.IsIntersection() || r.IsClassified())
            continue;
        const CClipVertex& next = at(i + 1);
        marked.push_back(i);
        middles.emplace_back((r.x + next.x) / 2, (r.y + next.y) / 2);
    }
    const std::vector<char> inside = middles.empty() ? std::vector<char>() : insideAll(middles);

    std::unique_ptr<VertexLookup> lookup;
    for (size_t m = 0; m < marked.size(); ++m) {
        const size_t i = marked[m];
        CClipVertex& r = at(i);
        const CClipVertex next = at(i + 1);
        if (next.IsIntersection()) {
            // An edge of the other figure between the same two points, in
            // either direction (its ends wrapped: the ring is closed).
            if (!lookup) {
                size_t vertices = 0;
                for (const CClipPolygon* other : rings)
                    vertices += (size_t)other->GetVertices().GetCount();
                if (!Spend(work, vertices))
                    return;
                lookup = std::make_unique<VertexLookup>(rings);
            }
            for (const VertexLookup::Place& place : lookup->Find(r)) {
                if (Same(lookup->Before(place), next))
                    r.SetOppositeEdge();
                else if (Same(lookup->After(place), next))
                    r.SetSameEdge();
            }
        }
        if (inside[m])
            r.SetInside();
        else
            r.SetOutside();
    }
}
}

void CClipPolygon::MarkAgainstRing(CClipPolygon* ring)
{
    // Inside a hole is outside the figure it belongs to.
    const bool hole = ring->GetRingFlag() != 0;
    MarkRing(*this, m_Vertices,
             [&](const std::vector<std::pair<double, double>>& points) {
                 std::vector<char> inside(points.size());
                 if (!Spend(m_pWork, points.size() * (size_t)ring->GetVertices().GetCount()))
                     return inside;
                 for (size_t k = 0; k < points.size(); ++k) {
                     double x = points[k].first, y = points[k].second;
                     inside[k] = (ring->ContainsXY(&x, &y) != 0) != hole;
                 }
                 return inside;
             },
             {ring});
}

void CClipPolygon::MarkAgainstSet(CMapMultiPart* set)
{
    std::vector<CClipPolygon*> rings;
    for (POSITION pos = set->GetHeadPartPosition(); pos;) {
        if (auto* ring = dynamic_cast<CClipPolygon*>(set->GetNextPart(pos)))
            rings.push_back(ring);
    }
    // The other figure's test of CMapMultiPart::ContainsPoint (outside every
    // hole, inside some other ring); each ring answers for the points in its
    // box, a large ring for all of them at once.
    const auto ringContainsAll = [&](CClipPolygon* ring, const std::vector<std::pair<double, double>>& points) {
        std::vector<char> inside(points.size(), 0);
        std::vector<size_t> inBox;
        std::vector<std::pair<double, double>> boxed;
        if (!Spend(m_pWork, points.size()))
            return inside;
        for (size_t k = 0; k < points.size(); ++k) {
            double x = points[k].first, y = points[k].second;
            if (ring->CMapObject::ContainsXY(&x, &y)) {
                inBox.push_back(k);
                boxed.push_back(points[k]);
            }
        }
        if (boxed.empty())
            return inside;
        // A ray through a grid of the edges costs about the square root of
        // the edges a point; the sweep over all points about a logarithm of
        // them each, after sorting the edges once.
        const double edges = (double)ring->GetVertices().GetCount();
        if (edges > kGriddedRing && (double)boxed.size() > std::sqrt(edges) * std::log2(edges)) {
            const std::vector<char> answers = RingPointBatch(ring->GetVertices()).Contains(boxed, m_pWork);
            for (size_t j = 0; j < inBox.size(); ++j)
                inside[inBox[j]] = answers[j];
        } else if (edges > kGriddedRing) {
            EdgeGrid grid(*ring, true, m_pWork);
            for (size_t k : inBox)
                inside[k] = grid.Contains(*ring, points[k].first, points[k].second);
        } else {
            Spend(m_pWork, inBox.size() * (size_t)edges);
            for (size_t k : inBox) {
                double x = points[k].first, y = points[k].second;
                inside[k] = ring->ContainsXY(&x, &y) != 0;
            }
        }
        return inside;
    };
    MarkRing(*this, m_Vertices,
             [&](const std::vector<std::pair<double, double>>& points) {
                 std::vector<char> inHole(points.size(), 0), inRing(points.size(), 0);
                 for (CClipPolygon* ring : rings) {
                     if (IsSpent(m_pWork))
                         break;
                     std::vector<char>& target = ring->GetRingFlag() ? inHole : inRing;
                     const std::vector<char> answers = ringContainsAll(ring, points);
                     for (size_t k = 0; k < points.size(); ++k)
                         target[k] |= answers[k];
                 }
                 std::vector<char> inside(points.size());
                 for (size_t k = 0; k < points.size(); ++k)
                     inside[k] = !inHole[k] && inRing[k];
                 return inside;
             },
             rings);
}

CMapMultiPart* CClipPolygon::Traverse(int op, BOOL first)
{
    auto* pieces = new CMapMultiPart;
    const size_t n = (size_t)m_Vertices.GetCount();
    if (n == 0)
        return pieces;
    if (m_nRelation != 0) {
        const bool inside = m_nRelation == 1;
        bool keep = false, reverse = false;
        switch (op) {
        case 0: keep = inside; break;
        case 1: keep = first ? !inside : false, reverse = !first && inside; break;
        case 2: keep = !inside, reverse = inside; break;
        case 3: keep = !inside; break;
        default: break;
        }
        if (keep || reverse) {
            auto* whole = new CClipPolygon;
            // The copy runs in traversal direction, or against it.
            whole->CopyFrom(*this, keep ? !m_nForward : m_nForward);
            whole->SetRingFlag(keep ? GetRingFlag() : FALSE);
            pieces->AddRing(whole);
        }
        return pieces;
    }
    const std::vector<POSITION> order = TraversalOrder(*this);
    for (size_t i = 0; i < n; ++i) {
        const CClipVertex start = m_Vertices.GetAt(order[i]);
        const Start how = PieceStart(start, op, first != 0);
        if (how == Start::None)
            continue;
        auto* piece = new CClipPolygon;
        piece->SetStyle(*GetStyle());
        piece->AddVertex(start);
        for (size_t j = i + 1; j <= i + n; ++j) {
            const CClipVertex v = m_Vertices.GetAt(order[j % n]);
            if (how == Start::Reversed)
                piece->AddVertexAtHead(v);
            else
                piece->AddVertex(v);
            if (v.IsIntersection())
                break;
        }
        pieces->AddRing(piece);
    }
    return pieces;
}
