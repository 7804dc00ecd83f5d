// Shapes with their heights and measures read, matched and written: every
// count checked against the bytes left before it is read, as for any outside
// bytes.
#include "model/store/PgKeptShape.h"

#include "model/store/WkbReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace {
// The flag bits of an extended WKB type word: Z, M, and an SRID that follows the type word.
// Masking with 0x0fffffff once they are read leaves the plain or ISO code.
constexpr unsigned kZFlag = 0x80000000u, kMFlag = 0x40000000u, kSridFlag = 0x20000000u;

// What one geometry's header says. The SRID stays 0 when its flag is absent, and each nested part
// of a multi reads a header of its own.
struct Header {
    bool little = true;
    unsigned kind = 0;
    bool z = false, m = false;
    int srid = 0;
};

// Reads the order byte, the type word and any SRID. An order byte other than 0 or 1 is refused.
// Dimensions are set by either the extended flags or the ISO thousands: 1003 gives kind 3 with z,
// and 3002 gives kind 2 with z and m. Codes of 4000 and up keep their value as the kind, and the
// caller's switch refuses them.
bool ReadHeader(WkbReader& r, Header& h)
{
    unsigned char order = 0;
    unsigned type = 0;
    if (!r.Byte(order) || order > 1)
        return false;
    h.little = order == 1;
    if (!r.U32(type, h.little))
        return false;
    h.z = (type & kZFlag) != 0;
    h.m = (type & kMFlag) != 0;
    if (type & kSridFlag) {
        unsigned srid = 0;
        if (!r.U32(srid, h.little))
            return false;
        h.srid = (int)srid;
    }
    type &= 0x0fffffffu;
    // ISO codes: 1000s Z, 2000s M, 3000s ZM.
    if (type >= 1000 && type < 4000) {
        h.z = h.z || type / 1000 == 1 || type / 1000 == 3;
        h.m = h.m || type / 1000 == 2 || type / 1000 == 3;
        type %= 1000;
    }
    h.kind = type;
    return true;
}

// Reads x and y, then z and m only where the header has them, in that order. It stops at the first
// short read, leaving the later fields as they were.
bool ReadVertex(WkbReader& r, const Header& h, KeptVertex& v)
{
    return r.F64(v.x, h.little) && r.F64(v.y, h.little) && (!h.z || r.F64(v.z, h.little)) &&
           (!h.m || r.F64(v.m, h.little));
}

// The count is checked against the bytes left, divided by one vertex's size, before the run is
// resized, so a count the input cannot hold allocates nothing. For example, with XYZ vertices (24
// bytes) and 100 bytes left, any count over 4 is refused.
bool ReadRun(WkbReader& r, const Header& h, std::vector<KeptVertex>& run)
{
    unsigned n = 0;
    const size_t vertexBytes = 8u * (2u + (h.z ? 1u : 0u) + (h.m ? 1u : 0u));
    if (!r.U32(n, h.little) || (size_t)n > r.Left() / vertexBytes)
        return false;
    run.resize(n);
    for (KeptVertex& v : run)
        if (!ReadVertex(r, h, v))
            return false;
    return true;
}

// Each ring needs at least its own four-byte count, which bounds the ring count. The ring count
// goes to shape.rings and one run per ring to shape.runs, so the rings of successive polygons lie
// end to end in runs, and rings tells how many belong to each polygon. Rings are not checked for
// closure here.
bool ReadPolygon(WkbReader& r, const Header& h, KeptShape& shape)
{
    unsigned n = 0;
    if (!r.U32(n, h.little) || (size_t)n > r.Left() / 4)
        return false;
    shape.rings.push_back(n);
    for (unsigned i = 0; i < n; ++i) {
        shape.runs.emplace_back();
        if (!ReadRun(r, h, shape.runs.back()))
            return false;
    }
    return true;
}

// Builds little-endian WKB whatever the host's order: shifts pick each byte from the low end up,
// and F64 does the same on the double's IEEE bits.
class Writer {
public:
    void U32(unsigned v)
    {
        for (int i = 0; i < 4; ++i)
            m_Out.push_back((char)((v >> (8 * i)) & 0xff));
    }
    void F64(double v)
    {
        unsigned long long bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            m_Out.push_back((char)((bits >> (8 * i)) & 0xff));
    }
    // Always writes order byte 1. The SRID flag and value go only on the outermost header and only
    // for a positive SRID, while nested parts carry just the dimension flags.
    void Header(unsigned kind, const KeptShape& shape, bool outer)
    {
        m_Out.push_back('\x01');
        unsigned type = kind | (shape.hasZ ? kZFlag : 0u) | (shape.hasM ? kMFlag : 0u);
        if (outer && shape.srid > 0) {
            U32(type | kSridFlag);
            U32((unsigned)shape.srid);
        } else {
            U32(type);
        }
    }
    void Vertex(const KeptVertex& v, const KeptShape& shape)
    {
        F64(v.x);
        F64(v.y);
        if (shape.hasZ)
            F64(v.z);
        if (shape.hasM)
            F64(v.m);
    }
    void Run(const std::vector<KeptVertex>& run, const KeptShape& shape)
    {
        U32((unsigned)run.size());
        for (const KeptVertex& v : run)
            Vertex(v, shape);
    }
    // Moves the buffer out, so one Writer yields one shape.
    std::string Take() { return std::move(m_Out); }

private:
    std::string m_Out;
};

// Polygons of one ring list: a single polygon counts as a multi of one.
bool IsPolygonal(unsigned kind)
{
    return kind == 3 || kind == 6;
}

// Maps the multi kinds to their single kind (5 to 2, 6 to 3), so a single shape compares alike to
// a multi of one part. Other kinds, multi point 4 among them, map to themselves.
unsigned Family(unsigned kind)
{
    return kind == 5 ? 2 : kind == 6 ? 3 : kind;
}

// Exact equality of x and y only: a vertex off by one bit counts as moved. A NaN never equals
// itself, so an empty point never matches.
bool SamePosition(const KeptVertex& a, const KeptVertex& b)
{
    return a.x == b.x && a.y == b.y;
}

// Distance along `run` (map positions) from index a forward to index b, of a
// ring of `n` vertices (the closing one left out) or a line.
double Along(const std::vector<KeptVertex>& run, size_t a, size_t b, size_t n)
{
    // Walks forward from a, wrapping modulo n, and sums the planar distances; a equal to b gives
    // 0. On a unit square ring (n 4), going from 3 to 1 passes through 0 and gives 2.
    double d = 0.0;
    for (size_t i = a; i != b; i = (i + 1) % n) {
        const KeptVertex& p = run[i];
        const KeptVertex& q = run[(i + 1) % n];
        d += std::hypot(q.x - p.x, q.y - p.y);
    }
    return d;
}

// Heights and measures of the run's vertices not `known`, from the known
// ones by distance along `positions` (the same run in the map's system).
// False when the run has no known vertex.
bool Interpolate(std::vector<KeptVertex>& run, std::vector<char>& known, const std::vector<KeptVertex>& positions,
                 bool ring)
{
    // A ring's closing vertex repeats its first: worked out once.
    const size_t n = ring && run.size() > 1 ? run.size() - 1 : run.size();
    bool any = false;
    for (size_t i = 0; i < n; ++i)
        any = any || known[i];
    if (!any)
        return false;
    // A copy of the values given at the start: vertices worked out in this pass never serve as
    // ends for later ones, so every result comes from the original values only.
    std::vector<char> given(known.begin(), known.begin() + (long)n);
    for (size_t i = 0; i < n; ++i) {
        if (given[i])
            continue;
        // The nearest given vertices before and after, round a ring.
        size_t before = n, after = n;
        // Looks backward. For a line it stops at index 0 (k greater than i); for a ring it wraps
        // up to n-1 steps. A result of n means none was found. With only one given vertex on a
        // ring, before and after are both that vertex, and its values are copied.
        for (size_t k = 1; k < n && before == n; ++k) {
            if (!ring && k > i)
                break;
            const size_t j = (i + n - k) % n;
            if (given[j])
                before = j;
        }
        for (size_t k = 1; k < n && after == n; ++k) {
            if (!ring && i + k >= n)
                break;
            const size_t j = (i + k) % n;
            if (given[j])
                after = j;
        }
        // Only one side has values, which happens at a line's end beyond the last given vertex:
        // that vertex's values are copied.
        if (before == n || after == n) {
            const KeptVertex& from = run[before == n ? after : before];
            run[i].z = from.z;
            run[i].m = from.m;
        } else {
            // Positions x 0, 1, 3 with z 10 at index 0 and z 30 at index 2 give, for index 1,
            // toHere 1, whole 3, t 1/3 and z about 16.67. Coincident positions give a whole of 0,
            // so t is 0 and the values before are taken.
            const double toHere = Along(positions, before, i, n);
            const double whole = toHere + Along(positions, i, after, n);
            const double t = whole > 0.0 ? toHere / whole : 0.0;
            run[i].z = run[before].z + (run[after].z - run[before].z) * t;
            run[i].m = run[before].m + (run[after].m - run[before].m) * t;
        }
        known[i] = 1;
    }
    // A closing vertex of its own keeps its values, even where they differ
    // from the first's (the server may hold such a ring).
    if (n < run.size() && !known.back()) {
        run.back().z = run.front().z;
        run.back().m = run.front().m;
        known.back() = 1;
    }
    return true;
}
}

// Starts from an empty shape, so a refusal leaves no partial result. Only kinds 1, 2, 3, 5 and 6
// are read; multi point, collections and higher codes are refused.
bool ReadKeptShape(const void* wkb, size_t size, KeptShape& shape)
{
    shape = KeptShape();
    if (!wkb)
        return false;
    WkbReader r(static_cast<const unsigned char*>(wkb), size);
    Header h;
    if (!ReadHeader(r, h))
        return false;
    shape.kind = h.kind;
    shape.hasZ = h.z;
    shape.hasM = h.m;
    shape.srid = h.srid;
    switch (h.kind) {
    case 1: {
        KeptVertex v;
        if (!ReadVertex(r, h, v))
            return false;
        shape.runs.push_back({v});
        break;
    }
    case 2:
        shape.runs.emplace_back();
        if (!ReadRun(r, h, shape.runs.back()))
            return false;
        break;
    case 3:
        if (!ReadPolygon(r, h, shape))
            return false;
        break;
    case 5:
    case 6: {
        unsigned n = 0;
        // Each part needs at least an order byte and a type word (5 bytes), which bounds the
        // count. Each part must be the single kind of the multi (5 to 2, 6 to 3) with the same
        // dimensions, while a part's own SRID is read past.
        if (!r.U32(n, h.little) || (size_t)n > r.Left() / 5)
            return false;
        for (unsigned i = 0; i < n; ++i) {
            Header part;
            if (!ReadHeader(r, part) || part.kind != h.kind - 3 || part.z != h.z || part.m != h.m)
                return false;
            if (h.kind == 5) {
                shape.runs.emplace_back();
                if (!ReadRun(r, part, shape.runs.back()))
                    return false;
            } else if (!ReadPolygon(r, part, shape)) {
                return false;
            }
        }
        break;
    }
    default:
        return false;
    }
    // Trailing bytes after the shape make it unsound WKB, so it is refused.
    return r.AtEnd();
}

// Kinds other than 1, 2, 3, 5 and 6 give an empty string. A point with no run writes a default
// vertex, all zeros.
std::string WriteKeptShape(const KeptShape& shape)
{
    Writer w;
    switch (shape.kind) {
    case 1:
        w.Header(1, shape, true);
        w.Vertex(shape.runs.empty() || shape.runs[0].empty() ? KeptVertex() : shape.runs[0][0], shape);
        break;
    case 2:
        w.Header(2, shape, true);
        w.Run(shape.runs.empty() ? std::vector<KeptVertex>() : shape.runs[0], shape);
        break;
    case 5:
        w.Header(5, shape, true);
        w.U32((unsigned)shape.runs.size());
        for (const auto& run : shape.runs) {
            w.Header(2, shape, false);
            w.Run(run, shape);
        }
        break;
    case 3:
    case 6: {
        const bool multi = shape.kind == 6;
        w.Header(shape.kind, shape, true);
        if (multi)
            w.U32((unsigned)shape.rings.size());
        size_t run = 0;
        // A single polygon writes only the first ring list; a multi precedes each list with a
        // polygon header. Runs are taken in order, so the entries of rings must add up to no more
        // than runs.size().
        for (size_t p = 0; p < shape.rings.size() && (multi || p == 0); ++p) {
            if (multi)
                w.Header(3, shape, false);
            w.U32(shape.rings[p]);
            for (unsigned k = 0; k < shape.rings[p]; ++k)
                w.Run(shape.runs[run++], shape);
        }
        break;
    }
    default:
        return std::string();
    }
    return w.Take();
}

// For polygon kinds the ring lists must match too. A polygon with rings {2} therefore equals a
// multi polygon of one part with rings {2}, while lines are compared by run count alone.
bool SamePositions(const KeptShape& a, const KeptShape& b)
{
    if (Family(a.kind) != Family(b.kind) || a.runs.size() != b.runs.size())
        return false;
    if (IsPolygonal(a.kind) && a.rings != b.rings)
        return false;
    for (size_t r = 0; r < a.runs.size(); ++r) {
        if (a.runs[r].size() != b.runs[r].size())
            return false;
        for (size_t i = 0; i < a.runs[r].size(); ++i)
            if (!SamePosition(a.runs[r][i], b.runs[r][i]))
                return false;
    }
    return true;
}

KeptMatch MatchKeptShape(const KeptShape& stored, const KeptShape& read, const KeptShape& changed,
                         const std::vector<std::vector<KeptVertex>>& back)
{
    KeptMatch match;
    KeptShape& out = match.shape;
    out.hasZ = stored.hasZ;
    out.hasM = stored.hasM;
    out.srid = stored.srid;
    // A multi stays multi when it kept its kind of parts.
    out.kind = Family(changed.kind) == Family(stored.kind) ? std::max(changed.kind, stored.kind) : changed.kind;
    out.rings = changed.rings;
    out.runs = changed.runs;

    // Each position the map read, at its first place; the stored vertex
    // there holds its own values. Read and stored agree run for run, vertex
    // for vertex, unless the server gave them otherwise: then nothing matches.
    const bool agree = read.runs.size() == stored.runs.size() &&
                       [&] {
                           for (size_t r = 0; r < read.runs.size(); ++r)
                               if (read.runs[r].size() != stored.runs[r].size())
                                   return false;
                           return true;
                       }();
    // An empty point's NaN has no place in an ordering: it never matches.
    const auto finite = [](const KeptVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); };
    // emplace keeps the first vertex at a position. A ring's closing vertex repeats its first, so
    // it maps to the first's stored vertex. Keys are exact doubles.
    std::map<std::pair<double, double>, const KeptVertex*> readAt;
    if (agree)
        for (size_t r = 0; r < read.runs.size(); ++r)
            for (size_t i = 0; i < read.runs[r].size(); ++i)
                if (finite(read.runs[r][i]))
                    readAt.emplace(std::make_pair(read.runs[r][i].x, read.runs[r][i].y), &stored.runs[r][i]);
    // Keyed by stored positions in the table's system. It is consulted only with a vertex's
    // back-transformed position.
    std::map<std::pair<double, double>, const KeptVertex*> storedAt;
    for (const auto& run : stored.runs)
        for (const KeptVertex& v : run)
            if (finite(v))
                storedAt.emplace(std::make_pair(v.x, v.y), &v);

    // Without Z or M, nothing needs interpolating, and the writer writes no z or m.
    const bool dims = out.hasZ || out.hasM;
    bool unknown = false;
    for (size_t r = 0; r < out.runs.size(); ++r) {
        std::vector<KeptVertex>& run = out.runs[r];
        std::vector<char> known(run.size(), 0);
        // The run kept its number of vertices: a moved one replaced the one of its index.
        const bool sameCount = agree && r < stored.runs.size() && stored.runs[r].size() == run.size();
        for (size_t i = 0; i < run.size(); ++i) {
            KeptVertex& v = run[i];
            const KeptVertex* kept = nullptr;
            // Same index is tried first, so a position that appears twice takes its own stored
            // vertex and not the one the map met first.
            if (sameCount && SamePosition(read.runs[r][i], v))
                kept = &stored.runs[r][i];
            if (!kept && finite(v)) {
                const auto at = readAt.find(std::make_pair(v.x, v.y));
                if (at != readAt.end())
                    kept = at->second;
            }
            // Its position in the table's system.
            const KeptVertex& there = r < back.size() && i < back[r].size() ? back[r][i] : v;
            if (!kept && finite(there)) {
                const auto at = storedAt.find(std::make_pair(there.x, there.y));
                if (at != storedAt.end())
                    kept = at->second;
            }
            if (kept) {
                v = *kept;
                known[i] = 1;
                continue;
            }
            match.moved.emplace_back(r, i);
            v.x = there.x;
            v.y = there.y;
            v.z = v.m = 0.0;
            // The replaced vertex's values count as known. With every vertex so known, Interpolate
            // only copies any closing vertex.
            if (sameCount) {
                v.z = stored.runs[r][i].z;
                v.m = stored.runs[r][i].m;
                known[i] = 1;
            }
        }
        // Distances are measured on the map's positions of the run. A run with no vertices has
        // none known, so it is also listed as unknown.
        if (dims && !Interpolate(run, known, changed.runs[r], IsPolygonal(out.kind))) {
            unknown = true;
            match.unknownRuns.push_back(r);
        }
    }
    match.unknownHeights = unknown;
    return match;
}
