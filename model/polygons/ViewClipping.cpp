// Cutting polygons and polylines to a rectangle a little larger than the
// view, so that far zooms never hand the graphics system coordinates beyond
// its range: the crossings with the rectangle's border, the pieces inside,
// and for rings the stretches of the border that close the pieces again.
#include "model/polygons/ClipPolygon.h"

#include "core/ClipEdgeList.h"
#include "core/ClipSegments.h"
#include "core/DoubleRect.h"
#include "model/polygons/ClipWork.h"
#include "model/polygons/MapMultiPart.h"
#include "model/polygons/MapPointList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {
bool SamePoint(const CClipVertex& a, const CClipVertex& b)
{
    return a.x == b.x && a.y == b.y;
}

// Clockwise position along the border from the bottom-left corner (y up).
double PerimeterPosition(const CClipVertex& v, int side, const CDoubleRect& r)
{
    const double w = r.right - r.left, h = r.top - r.bottom;
    switch (side) {
    case 0: return v.y - r.bottom;
    case 1: return h + (v.x - r.left);
    case 2: return h + w + (r.top - v.y);
    default: return 2 * h + w + (r.right - v.x);
    }
}

// Corners in clockwise order from the end of the left side.
CClipVertex Corner(int index, const CDoubleRect& r)
{
    switch (((index % 4) + 4) % 4) {
    case 0: return CClipVertex(r.left, r.top);
    case 1: return CClipVertex(r.right, r.top);
    case 2: return CClipVertex(r.right, r.bottom);
    default: return CClipVertex(r.left, r.bottom);
    }
}

CMapMultiPart* SinglePart(CMapObject* part)
{
    auto* result = new CMapMultiPart;
    result->AddRing(part);
    return result;
}
}

void CClipPolygon::SetFromObjectNear(CMapPointList* object, const CDoubleRect& rect)
{
    CDoubleRect r = rect;
    r.Normalize();
    // The sides a point lies strictly beyond: 1 left, 2 right, 4 below, 8 above.
    // The edges held by value stay in registers across the vertices added.
    const auto beyond = [left = r.left, right = r.right, bottom = r.bottom, top = r.top](const CFloatPoint& p) {
        return (p.x < left ? 1 : 0) | (p.x > right ? 2 : 0) | (p.y < bottom ? 4 : 0) | (p.y > top ? 8 : 0);
    };
    m_Vertices.RemoveAll();
    const int borrowed = object->AttachGeometry();
    const CFloatPoint* points = object->GetPoints();
    const int count = points ? object->GetPointCount() : 0;
    // The first vertex from i on that is not beyond the one side `test`
    // checks, four vertices a test while they all are.
    const auto skipBeyond = [points, count](int i, const auto& test) {
        for (; i + 4 <= count; i += 4) {
            if (!(test(points[i]) & test(points[i + 1]) & test(points[i + 2]) & test(points[i + 3])))
                break;
        }
        while (i < count && test(points[i]))
            ++i;
        return i;
    };
    int runStart = 0, common = 0;
    for (int i = 0; i <= count; ++i) {
        // Within a run beyond a single side, the vertices still beyond it
        // leave the run as it is: most of a big outline far from the view.
        if (i > runStart) {
            switch (common) {
            case 1: i = skipBeyond(i, [left = r.left](const CFloatPoint& p) { return p.x < left; }); break;
            case 2: i = skipBeyond(i, [right = r.right](const CFloatPoint& p) { return p.x > right; }); break;
            case 4: i = skipBeyond(i, [bottom = r.bottom](const CFloatPoint& p) { return p.y < bottom; }); break;
            case 8: i = skipBeyond(i, [top = r.top](const CFloatPoint& p) { return p.y > top; }); break;
            default: break;
            }
        }
        const int sides = i < count ? beyond(points[i]) : 0;
        if (i > runStart && (common & sides) != 0) {
            common &= sides;
            continue;
        }
        // The run [runStart, i) ends: its first vertex is in, its last joins it.
        if (i - 1 > runStart)
            AddVertex(CClipVertex(points[i - 1]));
        if (i < count)
            AddVertex(CClipVertex(points[i]));
        runStart = i;
        common = sides;
    }
    if (borrowed)
        object->DetachGeometry();
    SetStyle(*object->GetStyle());
    // The box grew with the vertices; no vertex gives the zero box.
    if (m_Vertices.IsEmpty())
        m_rcBoundary = CDoubleRect();
}

int GetRectSide(const CClipVertex& v, const CDoubleRect& rect)
{
    if (v.x == rect.left)
        return 0;
    if (v.x == rect.right)
        return 2;
    if (v.y == rect.top)
        return 1;
    if (v.y == rect.bottom)
        return 3;
    return -1;
}

CClipPolygon* ConnectAlongRect(const CClipVertex& from, const CClipVertex& to, const CDoubleRect& rect)
{
    auto* connector = new CClipPolygon;
    connector->AddVertex(CClipVertex(from.x, from.y));
    const int s = GetRectSide(from, rect), e = GetRectSide(to, rect);
    int first = 0, last = -1;
    if (s < e) {
        first = s, last = e - 1;
    } else if (s > e) {
        first = s, last = e + 3;
    } else {
        const bool behind = s <= 1 ? (to.x <= from.x && to.y <= from.y) : (to.x >= from.x && to.y >= from.y);
        if (behind)
            first = s, last = s + 3;
    }
    for (int c = first; c <= last; ++c)
        connector->AddVertex(Corner(c, rect));
    connector->AddVertex(CClipVertex(to.x, to.y));
    return connector;
}

namespace {
// Work counted where the polygon has a work to count in: view clipping never
// stops, it only reports what it did.
void Count(CClipWork* work, size_t units)
{
    if (work)
        work->Add(units);
}

// The crossing test of ContainsXY for edge p-c and the point (x, y).
bool CrossesRight(const CClipVertex& p, const CClipVertex& c, double x, double y)
{
    return (p.y > y) != (c.y > y) && ((p.x - x) * (c.y - y) - (c.x - x) * (p.y - y)) / (c.y - p.y) > 0;
}
}

std::vector<bool> CClipPolygon::ContainsEach(const std::vector<CDoublePoint>& points, const CDoubleRect& rect)
{
    std::vector<bool> inside(points.size(), false);
    if (m_Vertices.IsEmpty())
        return inside;
    // The points of each side of the border, ordered along it. Along a side
    // the test of one edge holds for one run of its points, since the
    // edge's crossing with the ray moves steadily with the point; the run's
    // ends are found by bisection, so each edge costs a logarithm of the
    // points instead of one test each.
    struct Side {
        bool vertical;
        double at;
        std::vector<size_t> members;
    };
    Side sides[4] = {{true, rect.left, {}}, {true, rect.right, {}}, {false, rect.top, {}}, {false, rect.bottom, {}}};
    std::vector<size_t> elsewhere;
    for (size_t i = 0; i < points.size(); ++i) {
        double x = points[i].x, y = points[i].y;
        if (!CMapObject::ContainsXY(&x, &y))
            continue;
        if (x == rect.left)
            sides[0].members.push_back(i);
        else if (x == rect.right)
            sides[1].members.push_back(i);
        else if (y == rect.top)
            sides[2].members.push_back(i);
        else if (y == rect.bottom)
            sides[3].members.push_back(i);
        else
            elsewhere.push_back(i);
    }
    std::vector<CClipVertex> ring;
    ring.reserve((size_t)m_Vertices.GetCount() + 1);
    ring.push_back(m_Vertices.GetTail());
    for (POSITION pos = m_Vertices.GetHeadPosition(); pos;)
        ring.push_back(m_Vertices.GetNext(pos));
    const size_t edges = ring.size() - 1;
    Count(m_pWork, edges + (size_t)elsewhere.size() * edges);
    for (size_t i : elsewhere) {
        double x = points[i].x, y = points[i].y;
        inside[i] = ContainsXY(&x, &y) != 0;
    }
    for (Side& side : sides) {
        const size_t m = side.members.size();
        if (m == 0)
            continue;
        const auto along = [&](size_t i) { return side.vertical ? points[i].y : points[i].x; };
        std::sort(side.members.begin(), side.members.end(), [&](size_t a, size_t b) { return along(a) < along(b); });
        std::vector<double> keys;
        keys.reserve(m);
        for (size_t i : side.members)
            keys.push_back(along(i));
        Count(m_pWork, (m + edges) * CClipWork::Log2(m));
        // Flips of the parity at each run's ends, summed at the end.
        std::vector<char> flips(m + 1, 0);
        for (size_t e = 0; e < edges; ++e) {
            const CClipVertex& p = ring[e];
            const CClipVertex& c = ring[e + 1];
            size_t first = 0, last = m;
            if (side.vertical) {
                // Only points level with the edge can count: min <= y < max.
                const auto lo = std::lower_bound(keys.begin(), keys.end(), std::min(p.y, c.y));
                first = (size_t)(lo - keys.begin());
                last = (size_t)(std::lower_bound(lo, keys.end(), std::max(p.y, c.y)) - keys.begin());
            } else if ((p.y > side.at) == (c.y > side.at)) {
                continue;
            }
            if (first == last)
                continue;
            const auto crosses = [&](size_t k) {
                const CDoublePoint& q = points[side.members[k]];
                return CrossesRight(p, c, q.x, q.y);
            };
            const bool atFirst = crosses(first), atLast = crosses(last - 1);
            size_t from = first, to = last;
            if (atFirst != atLast) {
                // The first point whose answer differs from that at `first`.
                size_t low = first + 1, high = last - 1;
                while (low < high) {
                    const size_t mid = low + (high - low) / 2;
                    if (crosses(mid) == atFirst)
                        low = mid + 1;
                    else
                        high = mid;
                }
                (atFirst ? to : from) = low;
            } else if (!atFirst) {
                continue;
            }
            flips[from] ^= 1;
            flips[to] ^= 1;
        }
        char parity = 0;
        for (size_t k = 0; k < m; ++k) {
            parity ^= flips[k];
            inside[side.members[k]] = parity != 0;
        }
    }
    return inside;
}

CClipPolygon* CClipPolygon::IntersectWithRect(const CDoubleRect& rect, BOOL insert)
{
    CDoubleRect r = rect;
    if (m_Vertices.IsEmpty() || !r.Intersects(m_rcBoundary))
        return nullptr;
    auto* found = new CClipPolygon;
    Count(m_pWork, (size_t)m_Vertices.GetCount());
    // An edge between two points strictly inside meets no side: most edges
    // of a big ring, so they skip the general test.
    CDoubleRect inner = r;
    inner.Normalize();
    const auto strictlyInside = [&](const CClipVertex& v) {
        return inner.left < v.x && v.x < inner.right && inner.bottom < v.y && v.y < inner.top;
    };
    POSITION pos = m_Vertices.GetHeadPosition();
    POSITION prevPos = pos;
    CClipVertex p = m_Vertices.GetNext(pos);
    bool pInside = strictlyInside(p);
    while (pos) {
        const POSITION curPos = pos;
        const CClipVertex c = m_Vertices.GetNext(pos);
        const bool cInside = strictlyInside(c);
        if (!(pInside && cInside) && r.IntersectsSegment(p, c)) {
            CClipVertex nearer;
            const CClipVertex farther = IntersectSegmentWithRect(p, c, r, nearer);
            const bool hasFarther = !IsNoClipVertex(farther), hasNearer = !IsNoClipVertex(nearer);
            if (hasFarther)
                found->AddVertex(CClipVertex(farther.x, farther.y));
            if (hasNearer)
                found->AddVertex(CClipVertex(nearer.x, nearer.y));
            if (insert) {
                // The crossings stand between p and c, the nearer one first.
                POSITION handled = curPos;
                if (hasFarther) {
                    if (SamePoint(farther, p))
                        MarkIntersection(prevPos);
                    else if (SamePoint(farther, c))
                        MarkIntersection(curPos);
                    else
                        handled = InsertVertexBefore(
                            curPos, CClipVertex(farther.x, farther.y, CClipVertex::kIntersection), TRUE);
                }
                if (hasNearer) {
                    if (SamePoint(nearer, p))
                        MarkIntersection(prevPos);
                    else if (SamePoint(nearer, c))
                        MarkIntersection(handled);
                    else
                        InsertVertexBefore(handled, CClipVertex(nearer.x, nearer.y, CClipVertex::kIntersection),
                                           TRUE);
                }
            }
        }
        p = c;
        pInside = cInside;
        prevPos = curPos;
    }
    return found;
}

CMapMultiPart* CClipPolygon::ClipToRect(const CDoubleRect& rect, int type)
{
    if (type != MAP_OBJECT_POLYLINE && type != MAP_OBJECT_POLYGON)
        return nullptr;
    CDoubleRect r = rect;
    if (m_Vertices.IsEmpty() || !r.Intersects(m_rcBoundary))
        return nullptr;
    if (r.ContainsRect(m_rcBoundary))
        return SinglePart(Clone(nullptr));

    if (type == MAP_OBJECT_POLYLINE) {
        std::unique_ptr<CClipPolygon> crossings(IntersectWithRect(r, TRUE));
        if (!crossings)
            return nullptr;
        if (crossings->GetPointCount() == 0) {
            // A chain along the border crosses nothing and may still lie inside.
            bool allInside = true;
            for (POSITION pos = m_Vertices.GetHeadPosition(); pos && allInside;)
                allInside = r.ContainsPoint(m_Vertices.GetNext(pos));
            return allInside ? SinglePart(Clone(nullptr)) : nullptr;
        }
        auto* result = new CMapMultiPart;
        Count(m_pWork, (size_t)m_Vertices.GetCount());
        CClipPolygon* run = nullptr;
        for (POSITION pos = m_Vertices.GetHeadPosition(); pos;) {
            const CClipVertex& v = m_Vertices.GetNext(pos);
            if (r.ContainsPoint(v)) {
                if (!run)
                    run = new CClipPolygon;
                run->AddVertex(v);
            } else if (run) {
                result->AddRing(run);
                run = nullptr;
            }
        }
        if (run)
            result->AddRing(run);
        return result;
    }

    // A ring: start outside the rectangle and close the ring explicitly, so
    // that it cuts like an open chain whose pieces end on the border.
    int inside = 0;
    for (POSITION pos = m_Vertices.GetHeadPosition(); pos && r.ContainsPoint(m_Vertices.GetNext(pos));)
        ++inside;
    if (inside == GetPointCount())
        return SinglePart(Clone(nullptr));
    Rotate(inside);
    AddVertex(GetHeadVertex());

    std::unique_ptr<CMapMultiPart> pieces(ClipToRect(r, MAP_OBJECT_POLYLINE));
    if (!pieces || pieces->GetPartCount() == 0) {
        double corners[4][2] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.left, r.top}, {r.right, r.top}};
        for (auto& c : corners) {
            if (!ContainsXY(&c[0], &c[1]))
                return nullptr;
        }
        auto* whole = new CClipPolygon;
        whole->AddVertex(CClipVertex(r.left, r.bottom));
        whole->AddVertex(CClipVertex(r.right, r.bottom));
        whole->AddVertex(CClipVertex(r.right, r.top));
        whole->AddVertex(CClipVertex(r.left, r.top));
        return SinglePart(whole);
    }

    // The pieces leave the container: they are joined into rings below, and
    // the container would recompute its boundary at every removal.
    std::vector<std::unique_ptr<CClipPolygon>> open;
    for (POSITION pos = pieces->GetHeadPartPosition(); pos;)
        open.emplace_back(static_cast<CClipPolygon*>(pieces->GetNextPart(pos)));
    pieces->RemoveAllParts();

    // The ends on the border in clockwise order; ends at the same place keep
    // the order of their pieces.
    std::vector<CClipEdge> ends;
    for (const auto& piece : open) {
        for (const CClipVertex& v : {piece->GetHeadVertex(), piece->GetTailVertex()}) {
            const int side = GetRectSide(v, r);
            if (side != -1)
                ends.emplace_back(PerimeterPosition(v, side, r), v);
        }
    }
    std::stable_sort(ends.begin(), ends.end(), [](const CClipEdge& a, const CClipEdge& b) { return a.key < b.key; });
    Count(m_pWork, ends.size() * CClipWork::Log2(ends.size()));
    // The stretches of the border that run inside the ring close the pieces:
    // those whose first segment has its midpoint inside the ring.
    std::vector<std::unique_ptr<CClipPolygon>> connectors;
    std::vector<CDoublePoint> midpoints;
    for (size_t i = 0; i < ends.size(); ++i) {
        const CClipEdge& from = ends[i];
        const CClipEdge& to = ends[(i + 1) % ends.size()];
        connectors.emplace_back(ConnectAlongRect(from.vertex, to.vertex, r));
        const CClipVertex a = connectors.back()->GetVertexAt(0), b = connectors.back()->GetVertexAt(1);
        midpoints.emplace_back((a.x + b.x) / 2, (a.y + b.y) / 2);
    }
    const std::vector<bool> keep = ContainsEach(midpoints, r);
    for (size_t i = 0; i < connectors.size(); ++i) {
        if (keep[i])
            open.push_back(std::move(connectors[i]));
    }

    // Each ring grows at its tail by the first piece (in the order above)
    // that has an end there, found through the pieces' ends by place.
    std::map<std::pair<double, double>, std::set<size_t>> byEnd;
    const auto ends_of = [&](size_t i) {
        const CClipVertex head = open[i]->GetHeadVertex(), tail = open[i]->GetTailVertex();
        return std::array<std::pair<double, double>, 2>{{{head.x, head.y}, {tail.x, tail.y}}};
    };
    // A NaN end meets no other (nor could it order a map).
    const auto placed = [](const std::pair<double, double>& at) {
        return !std::isnan(at.first) && !std::isnan(at.second);
    };
    for (size_t i = 0; i < open.size(); ++i) {
        for (const auto& at : ends_of(i)) {
            if (placed(at))
                byEnd[at].insert(i);
        }
    }
    Count(m_pWork, open.size() * CClipWork::Log2(open.size()));
    const auto take = [&](size_t i) {
        for (const auto& at : ends_of(i)) {
            const auto found = placed(at) ? byEnd.find(at) : byEnd.end();
            if (found != byEnd.end())
                found->second.erase(i);
        }
        return std::move(open[i]);
    };
    auto* result = new CMapMultiPart;
    for (size_t next = 0; next < open.size(); ++next) {
        if (!open[next])
            continue;
        std::unique_ptr<CClipPolygon> ring = take(next);
        for (;;) {
            const CClipVertex tail = ring->GetTailVertex();
            const std::pair<double, double> at{tail.x, tail.y};
            const auto found = placed(at) ? byEnd.find(at) : byEnd.end();
            if (found == byEnd.end() || found->second.empty())
                break;
            std::unique_ptr<CClipPolygon> piece = take(*found->second.begin());
            Count(m_pWork, CClipWork::Log2(open.size()) + (size_t)piece->GetPointCount());
            JoinPiece(ring, std::move(piece));
        }
        result->AddRing(ring.release());
    }
    return result;
}

void CClipPolygon::JoinPiece(std::unique_ptr<CClipPolygon>& ring, std::unique_ptr<CClipPolygon> piece)
{
    CList<CClipVertex, const CClipVertex&>& into = piece->m_Vertices;
    const auto& from = ring->m_Vertices;
    if (into.GetCount() <= from.GetCount() || from.IsEmpty()) {
        ring->Join(*piece, FALSE);
        return;
    }
    // The cases of Join in its order of tests; the vertex the ring gives up
    // at the joint is the piece's end, so the piece's box stays the box of
    // the whole.
    const CClipVertex head = ring->GetHeadVertex(), tail = ring->GetTailVertex();
    const CClipVertex pieceHead = piece->GetHeadVertex(), pieceTail = piece->GetTailVertex();
    const auto reverse = [&into] {
        POSITION a = into.GetHeadPosition(), b = into.GetTailPosition();
        for (INT_PTR n = into.GetCount() / 2; n > 0; --n) {
            CClipVertex& u = into.GetNext(a);
            CClipVertex& v = into.GetPrev(b);
            const CClipVertex t = u;
            u = v;
            v = t;
        }
    };
    // The ring after its head, at the piece's tail; the ring before its
    // tail, at the piece's head.
    const auto appendRingAfterHead = [&] {
        POSITION pos = from.GetHeadPosition();
        for (from.GetNext(pos); pos;)
            piece->AddVertex(from.GetNext(pos));
    };
    const auto prependRingBeforeTail = [&] {
        POSITION pos = from.GetTailPosition();
        for (from.GetPrev(pos); pos;)
            piece->AddVertexAtHead(from.GetPrev(pos));
    };
    if (SamePoint(head, pieceHead)) {
        reverse();
        appendRingAfterHead();
    } else if (SamePoint(tail, pieceHead)) {
        prependRingBeforeTail();
    } else if (SamePoint(head, pieceTail)) {
        appendRingAfterHead();
    } else if (SamePoint(tail, pieceTail)) {
        reverse();
        prependRingBeforeTail();
    } else {
        return;
    }
    piece->CMapObject::UpdateLayerBounds();
    ring = std::move(piece);
}
