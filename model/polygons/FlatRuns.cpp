// Flat vertex runs: reading them from a row's records, writing them back,
// and their device points.
#include "model/polygons/FlatRuns.h"

#include "model/geometry/DevicePointCache.h"
#include "model/polygons/RingPath.h"
#include "model/polygons/VertexRun.h"
#include "platform/gdi/CDC.h"

#include <algorithm>

// A null pointer is read as zero records, which ReadRecords refuses after dropping any vertices,
// so nothing is left present.
bool CFlatRuns::Read(const CFloatPoint* records, int count, bool own)
{
    return ReadRecords([records](int i) -> const CFloatPoint& { return records[i]; }, records ? count : 0, own);
}

namespace {
// Record i of stored records in `Layout`.
template <VertexLayout Layout> auto StoredRecordAt(const BYTE* data)
{
    // Record i starts i record sizes past `data`; the layout is a template argument, so each walk
    // decodes one fixed layout.
    return [data](int i) { return GetVertexRecord(data + (size_t)i * VertexRecordSize(Layout), Layout); };
}
}

bool CFlatRuns::ReadStored(const BYTE* data, int count, VertexLayout layout, bool own)
{
    if (!data)
        count = 0;
    // The layout is chosen once here, not tested again for every record the walk decodes.
    const bool read = layout == VertexLayout::Double
                          ? ReadRecords(StoredRecordAt<VertexLayout::Double>(data), count, own)
                          : ReadRecords(StoredRecordAt<VertexLayout::Float>(data), count, own);
    // The range test runs only after a successful walk; if it fails, the vertices just read are
    // dropped.
    if (read && PointsInRange(vertices.data(), VertexCount()))
        return true;
    Drop();
    return false;
}

template <class RecordAt>
bool CFlatRuns::ReadRecords(const RecordAt& recordAt, int count, bool own)
{
    Drop();
    const size_t runs = separators.size();
    // The runs expected come from `separators`, which must be set before reading. With none, or no
    // records, the result is false and nothing is present.
    if (runs == 0 || count <= 0)
        return false;
    // Every run after the first costs one separator record, so there are at most count - runs + 1
    // vertices. For example, 10 records in 3 runs hold at most 8.
    vertices.reserve((size_t)std::max(count - (int)runs + 1, 0));
    ends.reserve(runs);
    // Whether the run being read has a vertex: a run is closed only then.
    const auto runHasVertex = [this] { return vertices.size() > (size_t)(ends.empty() ? 0 : ends.back()); };
    for (int i = 0; i < count; ++i) {
        const CFloatPoint p = recordAt(i);
        const bool hole = IsHoleSeparator(p), part = IsPartSeparator(p);
        if (hole || part) {
            // A separator closes a run of at least one vertex and opens the
            // next one, which must be the run this separator was read for.
            if (!runHasVertex() || ends.size() + 1 >= runs
                || separators[ends.size() + 1] != (hole ? RunSeparator::Hole : RunSeparator::Part)) {
                Drop();
                return false;
            }
            // The separator record is not kept. The run closes at the current vertex count. For
            // example, with separators [None, Hole], the records a b | c give ends [2, 3].
            ends.push_back((int)vertices.size());
            continue;
        }
        vertices.push_back(p);
    }
    // The last run has no closing separator, so it must have a vertex and be the last run the
    // separators name.
    if (!runHasVertex() || ends.size() + 1 != runs) {
        Drop();
        return false;
    }
    ends.push_back((int)vertices.size());
    box = BoxOfRun(vertices.data(), (int)vertices.size());
    present = true;
    owned = own;
    return true;
}

void CFlatRuns::Drop()
{
    present = owned = false;
    // Swapping with empty vectors releases the memory, which clear would keep.
    std::vector<CFloatPoint>().swap(vertices);
    std::vector<int>().swap(ends);
}

void CFlatRuns::DropDevice()
{
    DevicePointBuffer().swap(device);
    std::vector<INT>().swap(deviceCounts);
    // The value -1 makes the cached draw's comparison with the view's zoom fail until BuildDevice
    // runs again.
    deviceZoom = -1.0;
}

int CFlatRuns::RunOfVertex(int index) const
{
    // The first end greater than `index` marks its run. With ends [2, 3], index 1 is in run 0 and
    // index 2 is in run 1.
    return (int)(std::upper_bound(ends.begin(), ends.end(), index) - ends.begin());
}

void CFlatRuns::InsertVertex(int run, int at, const CFloatPoint& p)
{
    vertices.insert(vertices.begin() + RunBegin(run) + at, p);
    // Each end from the run onward moves up by one. Earlier runs keep their ends.
    for (size_t r = (size_t)run; r < ends.size(); ++r)
        ++ends[r];
    box = BoxOfRun(vertices.data(), (int)vertices.size());
}

void CFlatRuns::EraseVertex(int index)
{
    vertices.erase(vertices.begin() + index);
    // The run is found before its ends drop, so the old ends still place `index`. With ends [2,
    // 3], erasing index 1 gives [1, 2].
    for (size_t r = (size_t)RunOfVertex(index); r < ends.size(); ++r)
        --ends[r];
    box = BoxOfRun(vertices.data(), (int)vertices.size());
}

void CFlatRuns::EraseRuns(int first, int end)
{
    const int from = RunBegin(first), to = RunBegin(end);
    // Device figures line up with runs only when the last build made one per run. Both figure
    // starts are taken before the counts change.
    if (deviceCounts.size() == ends.size()) {
        const size_t start = FigureStart(first), stop = FigureStart(end);
        device.erase(device.begin() + (std::ptrdiff_t)start, device.begin() + (std::ptrdiff_t)stop);
        deviceCounts.erase(deviceCounts.begin() + first, deviceCounts.begin() + end);
    }
    vertices.erase(vertices.begin() + from, vertices.begin() + to);
    ends.erase(ends.begin() + first, ends.begin() + end);
    // Runs after the removed ones move down by the number of vertices taken out.
    for (size_t r = (size_t)first; r < ends.size(); ++r)
        ends[r] -= to - from;
    separators.erase(separators.begin() + first, separators.begin() + end);
    if (first == 0 && !separators.empty())
        separators[0] = RunSeparator::None;
    box = BoxOfRun(vertices.data(), (int)vertices.size());
}

void CFlatRuns::Offset(double dx, double dy)
{
    for (CFloatPoint& p : vertices) {
        p.x = p.x + dx;
        p.y = p.y + dy;
    }
    box = BoxOfRun(vertices.data(), (int)vertices.size());
}

size_t CFlatRuns::FigureStart(int run) const
{
    if (deviceCounts.size() != ends.size())
        return 0;
    size_t start = 0;
    // With counts [4, 1, 3], run 2 starts at point 5.
    for (int r = 0; r < run; ++r)
        start += (size_t)deviceCounts[(size_t)r];
    return start;
}

std::vector<BYTE> CFlatRuns::Blob(VertexLayout layout) const
{
    const size_t size = (size_t)VertexRecordSize(layout);
    // Each separator writes one record, except a leading None. For example, [None, Hole, Hole]
    // writes 2.
    const size_t marks =
        separators.size() - (!separators.empty() && separators[0] == RunSeparator::None ? 1 : 0);
    const size_t records = (size_t)VertexCount() + marks;
    std::vector<BYTE> blob(records * size);
    BYTE* at = blob.data();
    for (int r = 0; r < RunCount(); ++r) {
        const RunSeparator before = separators[(size_t)r];
        if (before != RunSeparator::None) {
            // A hole's separator record has both coordinates FLT_MIN, and a part's has both
            // FLT_MAX.
            const float mark = before == RunSeparator::Hole ? FLT_MIN : FLT_MAX;
            PutVertexRecord(at, CFloatPoint(mark, mark), layout);
            at += size;
        }
        // Without vertices only the separator records are written, matching the size taken from a
        // VertexCount of 0.
        if (!present)
            continue;
        const Run run = RunPoints(r);
        for (int i = 0; i < run.count; ++i, at += size)
            PutVertexRecord(at, run.points[i], layout);
    }
    return blob;
}

bool CFlatRuns::BuildDevice(const RECT* client, double originX, double originY, double zoom)
{
    if (!present)
        return false;
    const int height = client->bottom - client->top;
    // Runs beyond the device range leave the earlier device points untouched and return false.
    if (box.ToDeviceFloatRect(originX, originY, zoom, height).ExceedsLimit(kDeviceExtentLimit))
        return false;
    // Room for every vertex at once, unwritten: thinning never makes more
    // points, and a row of many short runs is not sized run by run.
    device.resize(vertices.size());
    deviceCounts.clear();
    deviceCounts.reserve(ends.size());
    // Each run thinned as a part's device points are.
    size_t used = 0;
    for (int r = 0; r < (int)ends.size(); ++r) {
        const Run run = RunPoints(r);
        // ThinVertices writes a run's points at offset `used` and returns how many it wrote.
        const int n = ThinVertices(run.points, run.count, originX, originY, zoom, height, device.data() + used);
        deviceCounts.push_back((INT)n);
        used += (size_t)n;
    }
    // The buffer shrinks to the points actually written.
    device.resize(used);
    deviceZoom = zoom;
    return true;
}

void CFlatRuns::ShiftDevice(int dx, int dy)
{
    for (POINT& p : device) {
        p.x += dx;
        p.y += dy;
    }
}

size_t DrawFlatFigures(CDC* pDC, const CFlatRuns& runs, int first, int last, size_t start, BOOL closed)
{
    // A figure of zero points draws nothing, but its start still advances.
    return runs.ForEachFigure(first, last, start, [&](int, const POINT* points, INT n) {
        if (n > 0)
            DrawDevicePoints(pDC, points, n, closed);
    });
}

size_t FillFlatFigures(CDC* pDC, const CFlatRuns& runs, int first, int last, size_t start)
{
    FillAndStrokeFigures(pDC, runs.device.data() + start, runs.deviceCounts.data() + first, last - first);
    // The figures were filled in one call above; this walk only finds where figure `last` starts.
    return runs.ForEachFigure(first, last, start, [](int, const POINT*, INT) {});
}
