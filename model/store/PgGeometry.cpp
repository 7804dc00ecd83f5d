// Rows' shapes as extended WKB and back: the writer follows each kind's
// stored layout (model/geometry/StoredGeometry.h), the reader takes outside
// bytes and checks every count against what is left before it reads.
#include "model/store/PgGeometry.h"

#include "core/VertexRecord.h"
#include "model/geometry/SplineCurve.h"
#include "model/geometry/StoredGeometry.h"
#include "model/store/WkbReader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {
// A full turn in radians, used both to size the steps of a curve and as the sweep of a whole
// ellipse.
constexpr double kTwoPi = 6.283185307179586;
// Every stored run is read and written in the double vertex layout, and kP, the size of one vertex
// record, is the stride between vertices.
constexpr VertexLayout kLayout = VertexLayout::Double;
constexpr int kP = VertexRecordSize(kLayout);
// Points of one densified curve at most: a damaged radius must not ask for millions.
constexpr int kMaxCurvePoints = 1 << 16;

// These are the plain WKB geometry codes. kSridFlag is the EWKB bit that says a four-byte SRID
// follows the type.
enum WkbType { kPoint = 1, kLineString = 2, kPolygon = 3, kMultiPoint = 4, kMultiLineString = 5, kMultiPolygon = 6 };
constexpr unsigned kSridFlag = 0x20000000u;

using Ring = std::vector<CFloatPoint>;
// The first ring is the outer boundary and any later rings are its holes.
struct Poly {
    std::vector<Ring> rings;
};

// The writer always writes little-endian, so every header starts with order byte 1. Take moves the
// bytes out, which leaves the writer spent.
class WkbWriter {
public:
    void Header(unsigned type, int srid)
    {
        m_Out.push_back('\x01');
        // A SRID goes only into the first header written, the outer geometry's. A part of a multi
        // gets none even if it passes a SRID: for srid 4326 the outer header is 01, then the type
        // with the flag, then 4326, while each part is 01 and its bare type.
        if (srid > 0 && m_Out.size() == 1) {
            U32(type | kSridFlag);
            U32((unsigned)srid);
        } else {
            U32(type);
        }
    }
    void U32(unsigned v)
    {
        for (int i = 0; i < 4; ++i)
            m_Out.push_back((char)((v >> (8 * i)) & 0xff));
    }
    void F64(double v)
    {
        // The double's bit pattern is copied whole and written low byte first, matching the
        // little-endian order byte.
        unsigned long long bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            m_Out.push_back((char)((bits >> (8 * i)) & 0xff));
    }
    void Points(const Ring& points)
    {
        // The point count comes first, then x and y for each point; only two dimensions are
        // written.
        U32((unsigned)points.size());
        for (const CFloatPoint& p : points) {
            F64(p.x);
            F64(p.y);
        }
    }
    std::string Take() { return std::move(m_Out); }

private:
    std::string m_Out;
};

// The caller must make sure that count whole records lie within the buffer, because nothing is
// checked here.
Ring ReadRun(const BYTE* p, int count)
{
    Ring ring;
    ring.reserve((size_t)count);
    for (int i = 0; i < count; ++i)
        ring.push_back(GetVertexRecord(p + (size_t)i * kP, kLayout));
    return ring;
}

// The runs of a multi-part record, each with the separator before it.
std::vector<std::pair<RunSeparator, Ring>> SplitRuns(const BYTE* p, int count)
{
    // The list starts with a None run so that vertices before any separator belong to it. For A B
    // part C D hole E F G the result is None[A,B], Part[C,D], Hole[E,F,G]. Two separators in a row
    // leave an empty run, which the writers then drop as too short.
    std::vector<std::pair<RunSeparator, Ring>> runs(1, {RunSeparator::None, Ring()});
    for (int i = 0; i < count; ++i) {
        const CFloatPoint v = GetVertexRecord(p + (size_t)i * kP, kLayout);
        if (IsHoleSeparator(v))
            runs.push_back({RunSeparator::Hole, Ring()});
        else if (IsPartSeparator(v))
            runs.push_back({RunSeparator::Part, Ring()});
        else
            runs.back().second.push_back(v);
    }
    return runs;
}

// A ring PostGIS takes: three points at least, closed.
bool CloseRing(Ring& ring)
{
    // Three distinct points become four when the first is repeated at the end. A run such as a, b,
    // a is already closed, stays at three points and is refused.
    if (ring.size() < 3)
        return false;
    if (ring.front().x != ring.back().x || ring.front().y != ring.back().y)
        ring.push_back(ring.front());
    return ring.size() >= 4;
}

// Writes the ring count, then each ring's points, with no header: the caller writes that before
// it.
void WritePolygonBody(WkbWriter& w, const Poly& poly)
{
    w.U32((unsigned)poly.rings.size());
    for (const Ring& r : poly.rings)
        w.Points(r);
}

std::string PolygonsEwkb(std::vector<Poly> polys, bool multi, int srid)
{
    // When an outer ring fails, the whole polygon and its holes are dropped; when a hole fails,
    // only that hole is dropped. If nothing is left, the empty string is returned, which means no
    // shape.
    std::vector<Poly> sound;
    for (Poly& poly : polys) {
        if (poly.rings.empty() || !CloseRing(poly.rings.front()))
            continue;
        Poly kept;
        kept.rings.push_back(poly.rings.front());
        for (size_t i = 1; i < poly.rings.size(); ++i)
            if (CloseRing(poly.rings[i]))
                kept.rings.push_back(poly.rings[i]);
        sound.push_back(std::move(kept));
    }
    if (sound.empty())
        return std::string();
    WkbWriter w;
    // One polygon with multi false is written as a Polygon. A multi request stays a MultiPolygon
    // even when only one part survives.
    if (!multi && sound.size() == 1) {
        w.Header(kPolygon, srid);
        WritePolygonBody(w, sound.front());
        return w.Take();
    }
    w.Header(kMultiPolygon, srid);
    w.U32((unsigned)sound.size());
    for (const Poly& poly : sound) {
        w.Header(kPolygon, 0);
        WritePolygonBody(w, poly);
    }
    return w.Take();
}

std::string LinesEwkb(std::vector<Ring> lines, bool multi, int srid)
{
    // Lines of fewer than two points cannot be written and are dropped first.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const Ring& r) { return r.size() < 2; }), lines.end());
    if (lines.empty())
        return std::string();
    WkbWriter w;
    if (!multi && lines.size() == 1) {
        w.Header(kLineString, srid);
        w.Points(lines.front());
        return w.Take();
    }
    w.Header(kMultiLineString, srid);
    w.U32((unsigned)lines.size());
    for (const Ring& line : lines) {
        w.Header(kLineString, 0);
        w.Points(line);
    }
    return w.Take();
}

std::string PointEwkb(const CFloatPoint& p, int srid)
{
    WkbWriter w;
    w.Header(kPoint, srid);
    w.F64(p.x);
    w.F64(p.y);
    return w.Take();
}

// Steps of a full turn so that no chord of a radius `r` departs by more than `tolerance`.
int TurnSteps(double r, double tolerance)
{
    // The fallback of 8 steps covers a radius no greater than the tolerance and a tolerance that
    // is not positive or is NaN, since the tests are negated comparisons.
    if (!(r > tolerance) || !(tolerance > 0.0))
        return 8;
    // This is the angle whose chord sags by exactly the tolerance, r(1 - cos(step/2)) = tolerance.
    // For r 1000 and tolerance 0.001, step is about 0.0028284, so steps = ceil(2221.4) = 2222.
    const double step = 2.0 * std::acos(1.0 - tolerance / r);
    const double steps = std::ceil(kTwoPi / step);
    return (int)std::clamp(steps, 8.0, (double)kMaxCurvePoints);
}

// The ellipse of `rect` from parametric angle `from` over `sweep`, counter-clockwise as the map's y grows upwards.
Ring EllipseArc(const CDoubleRect& rect, double from, double sweep, double tolerance)
{
    // The abs() calls make the semi-axes come out the same whichever way the rectangle's sides are
    // ordered.
    const double cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const double a = std::abs(rect.right - rect.left) / 2, b = std::abs(rect.top - rect.bottom) / 2;
    const int turn = TurnSteps(std::max(a, b), tolerance);
    // The step count scales with the sweep and is at least 2. With 2222 steps per turn, a quarter
    // sweep takes ceil(555.5) = 556 steps, which gives 557 points.
    const int steps = std::max(2, (int)std::ceil(turn * sweep / kTwoPi));
    Ring ring;
    ring.reserve((size_t)steps + 1);
    // The loop includes i == steps so that both ends of the arc are present. A full turn therefore
    // ends on a repeat of its first point.
    for (int i = 0; i <= steps; ++i) {
        const double t = from + sweep * i / steps;
        ring.emplace_back(cx + a * std::cos(t), cy + b * std::sin(t));
    }
    return ring;
}

Ring BoundaryRing(const CDoubleRect& r)
{
    // The corners run counter-clockwise from left-bottom and the ring is left open; CloseRing adds
    // the fifth point.
    return {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
}
}

double MillimetreInMapUnits(bool geographic, double metresPerUnit)
{
    // A geographic map uses a fixed number of units per millimetre. A projected map divides by
    // metresPerUnit: 0.5 gives 0.002. A non-positive factor is treated as one metre per unit.
    if (geographic)
        return 0.001 / 111319.49079327357;
    return metresPerUnit > 0.0 ? 0.001 / metresPerUnit : 0.001;
}

std::string StoredRowToEwkb(int type, const void* geometry, int geometrySize, const void* boundary, int boundarySize,
                            const void* property, int propertySize, int srid, double tolerance)
{
    const BYTE* g = static_cast<const BYTE*>(geometry);
    // Only whole vertex records are counted: a size of 2.5 records gives a count of 2, and the
    // trailing part is ignored.
    const int count = g && geometrySize > 0 ? geometrySize / kP : 0;
    CDoubleRect rect;
    // A boundary is used only when it reads and all four of its sides are finite.
    const bool hasRect = rect.ReadRecord(boundary, boundarySize) && std::isfinite(rect.left) &&
                         std::isfinite(rect.right) && std::isfinite(rect.top) && std::isfinite(rect.bottom);
    // Every kind that keeps geometry must pass its layout's check first.
    switch (type) {
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 14: case 15: case 16:
        // For these kinds a layout fault returns no shape before any vertex is read, which the arc
        // and spline branches below rely on.
        if (FindStoredGeometryFault(type, geometry, geometrySize, kLayout))
            return std::string();
        break;
    default:
        break;
    }
    switch (type) {
    case 5:   // node
        return count >= 1 ? PointEwkb(GetVertexRecord(g, kLayout), srid) : std::string();
    case 12: {   // text: its anchor
        constexpr int kAnchor = 284;
        // The anchor is read from the property at a fixed offset when the property is long enough.
        // Otherwise the left-bottom corner of the boundary is used.
        if (property && propertySize >= kAnchor + kP)
            return PointEwkb(GetVertexRecord(static_cast<const BYTE*>(property) + kAnchor, kLayout), srid);
        return hasRect ? PointEwkb(CFloatPoint(rect.left, rect.bottom), srid) : std::string();
    }
    case 4:    // line
    case 7:    // polyline
        return LinesEwkb({ReadRun(g, count)}, false, srid);
    case 6:    // polygon
        return PolygonsEwkb({Poly{{ReadRun(g, count)}}}, false, srid);
    case 9: {   // multi-part polyline
        std::vector<Ring> lines;
        // Every run becomes its own line whatever separator precedes it. Multi is true, so even a
        // single line is written as a MultiLineString.
        for (auto& run : SplitRuns(g, count))
            lines.push_back(std::move(run.second));
        return LinesEwkb(std::move(lines), true, srid);
    }
    case 10:    // polygon with holes
    case 8:     // multi-part polygon: a hole run belongs to the part before it
    case 11: {  // multi-part polygon with holes
        std::vector<Poly> polys;
        for (auto& [separator, ring] : SplitRuns(g, count)) {
            // A hole joins the polygon before it. A hole with no polygon before it, or any part
            // run, starts a new polygon. For kind 10, multi is false, yet more than one polygon
            // still comes out as a multi.
            if (separator == RunSeparator::Hole && !polys.empty())
                polys.back().rings.push_back(std::move(ring));
            else
                polys.push_back(Poly{{std::move(ring)}});
        }
        return PolygonsEwkb(std::move(polys), type != 10, srid);
    }
    case 0:
    case 1:
    case 13:
        // These kinds are written as their boundary rectangle.
        return hasRect ? PolygonsEwkb({Poly{{BoundaryRing(rect)}}}, false, srid) : std::string();
    case 2:
        // This kind is written as the full ellipse inscribed in its boundary.
        return hasRect ? PolygonsEwkb({Poly{{EllipseArc(rect, 0.0, kTwoPi, tolerance)}}}, false, srid)
                       : std::string();
    case 3:
    case 14:
    case 15: {
        // The start and end are the first two vertex records, and the ellipse rectangle follows
        // them.
        const CFloatPoint start = GetVertexRecord(g, kLayout);
        const CFloatPoint end = GetVertexRecord(g + kP, kLayout);
        CDoubleRect ellipse;
        if (!ellipse.ReadRecord(g + 2 * kP, geometrySize - 2 * kP))
            return std::string();
        const double cx = (ellipse.left + ellipse.right) / 2, cy = (ellipse.top + ellipse.bottom) / 2;
        const double a = (ellipse.right - ellipse.left) / 2, b = (ellipse.top - ellipse.bottom) / 2;
        // Each semi-axis scales the other's offset so that atan2 gives the parametric angle. For
        // the point (cx + a cos t, cy + b sin t), (y-cy)·a = ab·sin t and (x-cx)·b = ab·cos t. On
        // a 4×2 ellipse the point (cx, cy+1) gives π/2.
        const double from = std::atan2((start.y - cy) * a, (start.x - cx) * b);
        double sweep = std::atan2((end.y - cy) * a, (end.x - cx) * b) - from;
        // The sweep is made positive so the arc always runs counter-clockwise from start to end.
        // Equal ends give a full turn, and an end at -π/2 from a start at 0 gives 3π/2.
        if (!(sweep > 0.0))
            sweep += kTwoPi;
        Ring arc = EllipseArc(ellipse, from, sweep, tolerance);
        // Kind 3 is the open arc. Kind 15 adds the centre, so closing the ring makes a wedge, and
        // kind 14 closes the arc straight across.
        if (type == 3)
            return LinesEwkb({std::move(arc)}, false, srid);
        if (type == 15)
            arc.emplace_back(cx, cy);
        return PolygonsEwkb({Poly{{std::move(arc)}}}, false, srid);
    }
    case 16: {   // spline: its curve, sampled finely enough in map units
        std::vector<CDoublePoint> control;
        for (const CFloatPoint& p : ReadRun(g, count))
            control.emplace_back(p.x, p.y);
        if (control.size() < 2)
            return std::string();
        // The curve samples one step per 4 units; scaled, a step spans a
        // hundred tolerances, whose chord departs from a curve of a metre's
        // radius by about the tolerance.
        const double scale = tolerance > 0.0 ? 4.0 / (100.0 * tolerance) : 1.0;
        for (CDoublePoint& p : control) {
            p.x *= scale;
            p.y *= scale;
        }
        const CSplineCurveT<double> curve(control, kMaxCurvePoints);
        std::vector<CDoublePoint> sampled;
        curve.Sample(sampled, false);
        Ring line;
        line.reserve(sampled.size());
        // The samples are divided by the same scale to bring them back to map units.
        for (const CDoublePoint& p : sampled)
            line.emplace_back(p.x / scale, p.y / scale);
        return LinesEwkb({std::move(line)}, false, srid);
    }
    default:
        return std::string();
    }
}

// ---------------------------------------------------------------- reading
namespace {
// Holds the byte order, the kind with its flag bits and ISO thousands removed, and the number of
// doubles per point, from 2 to 4.
struct Header {
    bool little = true;
    unsigned kind = 0;
    int dims = 2;
};

bool ReadHeader(WkbReader& r, Header& h)
{
    BYTE order;
    unsigned type;
    // Only order bytes 0 and 1 are valid. A SRID, if present, is read only to step past it.
    if (!r.Byte(order) || order > 1)
        return false;
    h.little = order == 1;
    if (!r.U32(type, h.little))
        return false;
    bool z = (type & 0x80000000u) != 0, m = (type & 0x40000000u) != 0;
    if (type & kSridFlag) {
        unsigned srid;
        if (!r.U32(srid, h.little))
            return false;
    }
    type &= 0x0fffffffu;
    // ISO codes: 1000s Z, 2000s M, 3000s ZM.
    if (type >= 1000 && type < 4000) {
        // For example, 3003 sets both Z and M, giving kind 3 and four doubles per point, and 1002
        // gives a line with Z.
        z = z || type / 1000 == 1 || type / 1000 == 3;
        m = m || type / 1000 == 2 || type / 1000 == 3;
        type %= 1000;
    }
    h.kind = type;
    h.dims = 2 + (z ? 1 : 0) + (m ? 1 : 0);
    return true;
}

bool ReadPoints(WkbReader& r, const Header& h, Ring& points)
{
    unsigned n;
    // Each point needs 8·dims bytes, so a damaged count of four billion is refused before
    // reserve() could allocate for it.
    if (!r.U32(n, h.little) || (size_t)n > r.Left() / (8u * (unsigned)h.dims))
        return false;
    points.clear();
    points.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        double x, y, skip;
        if (!r.F64(x, h.little) || !r.F64(y, h.little))
            return false;
        // Z and M values are read only to step past them.
        for (int d = 2; d < h.dims; ++d)
            if (!r.F64(skip, h.little))
                return false;
        points.emplace_back(x, y);
    }
    return true;
}

bool ReadPolygon(WkbReader& r, const Header& h, std::vector<Ring>& rings)
{
    unsigned n;
    // Each ring needs at least its four-byte count, so a larger ring count cannot be honest.
    if (!r.U32(n, h.little) || (size_t)n > r.Left() / 4)
        return false;
    rings.resize(n);
    for (Ring& ring : rings) {
        if (!ReadPoints(r, h, ring))
            return false;
        // Our rings are not closed: the last point repeats the first only in WKB.
        if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y)
            ring.pop_back();
    }
    return true;
}

void Append(std::vector<BYTE>& out, const CFloatPoint& p)
{
    // The vector grows by one record and the vertex is written in place.
    const size_t at = out.size();
    out.resize(at + kP);
    PutVertexRecord(out.data() + at, p, kLayout);
}

void AppendRun(std::vector<BYTE>& out, const Ring& ring)
{
    for (const CFloatPoint& p : ring)
        Append(out, p);
}

// Gives a reason for each kind the reader refuses. A multi-point has no branch in the reader, so
// it lands here too.
const char* KindName(unsigned kind)
{
    switch (kind) {
    case kMultiPoint:
        return "a multi-point";
    case 7:
        return "a geometry collection";
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        return "a curved geometry";
    case 15:
    case 16:
    case 17:
        return "a surface or triangle geometry";
    default:
        return "a geometry of an unknown kind";
    }
}
}

unsigned WkbKind(const void* wkb, size_t size)
{
    WkbReader r(static_cast<const BYTE*>(wkb), size);
    Header h;
    // Returns 0 when the header cannot be read, and otherwise the kind without its flags or ISO
    // thousands.
    return ReadHeader(r, h) ? h.kind : 0;
}

bool EwkbToStoredRow(const void* wkb, int size, RowFromGeometry& row, CString& why)
{
    // The row is reset first, so a failure never leaves an earlier object's values behind. Every
    // false return sets why.
    row = RowFromGeometry();
    if (!wkb || size <= 0) {
        why = "no geometry";
        return false;
    }
    WkbReader r(static_cast<const BYTE*>(wkb), (size_t)size);
    Header h;
    if (!ReadHeader(r, h)) {
        why = "a damaged geometry";
        return false;
    }
    std::vector<Ring> runs;
    std::vector<RunSeparator> separators;
    bool damaged = false;
    switch (h.kind) {
    case kPoint: {
        double x, y, skip;
        damaged = !r.F64(x, h.little) || !r.F64(y, h.little);
        for (int d = 2; d < h.dims && !damaged; ++d)
            damaged = !r.F64(skip, h.little);
        // NaN coordinates are how an empty point arrives, so it is refused as empty rather than as
        // damaged.
        if (!damaged && (std::isnan(x) || std::isnan(y))) {
            why = "an empty point";
            return false;
        }
        if (!damaged) {
            row.type = 5;
            runs.push_back({CFloatPoint(x, y)});
        }
        break;
    }
    case kLineString: {
        Ring line;
        damaged = !ReadPoints(r, h, line);
        // The type is set even when reading failed; the damage check below then sets it to -1.
        row.type = 7;
        runs.push_back(std::move(line));
        break;
    }
    case kPolygon: {
        damaged = !ReadPolygon(r, h, runs);
        // One ring gives kind 6. More rings give kind 10, and every ring after the first is marked
        // as a hole.
        row.type = runs.size() > 1 ? 10 : 6;
        for (size_t i = 0; i < runs.size(); ++i)
            separators.push_back(i == 0 ? RunSeparator::None : RunSeparator::Hole);
        break;
    }
    case kMultiLineString:
    case kMultiPolygon: {
        unsigned n = 0;
        // Each part needs at least an order byte and a four-byte type, five bytes in all.
        damaged = !r.U32(n, h.little) || (size_t)n > r.Left() / 5;
        bool holes = false;
        for (unsigned i = 0; i < n && !damaged; ++i) {
            Header part;
            // Every part must be the simple kind that matches its multi. A part's own SRID is
            // skipped by ReadHeader.
            if (!ReadHeader(r, part) || part.kind != (h.kind == kMultiPolygon ? (unsigned)kPolygon : (unsigned)kLineString)) {
                damaged = true;
                break;
            }
            if (h.kind == kMultiLineString) {
                Ring line;
                damaged = !ReadPoints(r, part, line);
                separators.push_back(runs.empty() ? RunSeparator::None : RunSeparator::Part);
                runs.push_back(std::move(line));
            } else {
                std::vector<Ring> rings;
                damaged = !ReadPolygon(r, part, rings);
                for (size_t k = 0; k < rings.size(); ++k) {
                    // The first ring of the whole shape gets None, the first ring of each later
                    // polygon gets Part, and any further rings get Hole. Two polygons, the second
                    // with a hole, give None, Part, Hole.
                    separators.push_back(runs.empty() ? RunSeparator::None
                                                      : k == 0 ? RunSeparator::Part : RunSeparator::Hole);
                    runs.push_back(std::move(rings[k]));
                }
                holes = holes || rings.size() > 1;
            }
        }
        // A MultiLineString of one line becomes 7, and a MultiPolygon of one polygon becomes 6 or
        // 10. Otherwise the kind is 9, 8, or 11 when any polygon has a hole.
        if (h.kind == kMultiLineString)
            row.type = runs.size() == 1 ? 7 : 9;
        else if (n == 1)
            row.type = runs.size() > 1 ? 10 : 6;
        else
            row.type = holes ? 11 : 8;
        break;
    }
    default:
        why = KindName(h.kind);
        return false;
    }
    // Bytes left over after the shape count as damage, just as a short read does.
    if (damaged || !r.AtEnd()) {
        why = "a damaged geometry";
        row.type = -1;
        return false;
    }
    // Every run holds a vertex; every coordinate is a finite number a layer holds.
    bool first = true;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].empty()) {
            why = "an empty geometry";
            row.type = -1;
            return false;
        }
        for (const CFloatPoint& p : runs[i]) {
            // A coordinate beyond FLT_MAX is refused as out of the range a layer holds, even when
            // it is finite as a double.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > FLT_MAX || std::abs(p.y) > FLT_MAX) {
                why = "a geometry with coordinates beyond the range a layer holds";
                row.type = -1;
                return false;
            }
            if (first) {
                // The boundary spans the vertices, with left and right from x and bottom and top
                // from y.
                row.boundary = CDoubleRect(p.x, p.y, p.x, p.y);
                first = false;
            } else {
                row.boundary.left = std::min(row.boundary.left, p.x);
                row.boundary.right = std::max(row.boundary.right, p.x);
                row.boundary.bottom = std::min(row.boundary.bottom, p.y);
                row.boundary.top = std::max(row.boundary.top, p.y);
            }
        }
    }
    // Only these kinds get separator records between runs; each other kind read here has a single
    // run.
    const bool multi = row.type == 8 || row.type == 9 || row.type == 10 || row.type == 11;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (multi && i > 0) {
            const RunSeparator s = i < separators.size() ? separators[i] : RunSeparator::Part;
            // Before each run after the first, a hole separator is written as an FLT_MIN pair and
            // a part separator as an FLT_MAX pair.
            Append(row.geometry, s == RunSeparator::Hole ? CFloatPoint(FLT_MIN, FLT_MIN) : CFloatPoint(FLT_MAX, FLT_MAX));
        }
        AppendRun(row.geometry, runs[i]);
    }
    // The assembled record must still pass its kind's layout check before the row is accepted.
    if (FindStoredGeometryFault(row.type, row.geometry.data(), (int)row.geometry.size(), kLayout)) {
        why = "a geometry no kind of object holds";
        row.type = -1;
        return false;
    }
    return true;
}
