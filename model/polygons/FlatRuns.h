// The vertex runs of a stored multi-part row held flat: the separator before
// each run as the row has it, and, while the geometry is present, every
// vertex in one array with where each run ends. Reading, drawing and hitting
// a row of a million one-vertex parts this way costs a few arrays, not an
// object a part. The device points of the last build are kept the same way,
// one figure per run (a run thinned to one point per zoom step).
#pragma once

#include "platform/base/Afx.h"

#include "core/DoubleRect.h"
#include "core/FloatPoint.h"
#include "model/geometry/DevicePointCache.h"
#include "model/geometry/StoredGeometry.h"

#include <vector>

class CDC;

struct CFlatRuns {
    // The separators before the runs: RunSeparator::None before the first
    // run of a row; runs read after other records (the holes after a
    // polygon's outer ring) have their own before the first too.
    std::vector<RunSeparator> separators;
    // Whether `vertices` and `ends` hold the row, and whether they stay
    // (loaded) or go with the borrow that read them.
    bool present = false;
    bool owned = false;
    std::vector<CFloatPoint> vertices;
    std::vector<int> ends;
    CDoubleRect box;
    DevicePointBuffer device;
    std::vector<INT> deviceCounts;
    double deviceZoom = -1.0;

    // The vertices of one run, while they are present.
    struct Run {
        const CFloatPoint* points;
        int count;
    };

    int RunCount() const { return (int)separators.size(); }
    Run RunPoints(int run) const
    {
        const int begin = run > 0 ? ends[(size_t)run - 1] : 0;
        return {vertices.data() + begin, ends[(size_t)run] - begin};
    }
    int VertexCount() const { return present ? (int)vertices.size() : 0; }
    int RunBegin(int run) const { return run > 0 ? ends[(size_t)run - 1] : 0; }
    // The run that holds vertex `index` (0 <= index < VertexCount()).
    int RunOfVertex(int index) const;

    // Edits of present runs, each as a part object makes it on its own
    // vertices; the box follows. The device points stay as they were built
    // (a part's stay until its next build too), but for those of runs taken
    // out.
    // Vertex `at` of run `run` becomes `p` (`at` its count: appended to it).
    void InsertVertex(int run, int at, const CFloatPoint& p);
    void EraseVertex(int index);
    // Takes out the runs [first, end) with their vertices; a run that
    // becomes the first has no separator before it, as the row stores it.
    void EraseRuns(int first, int end);
    // Every vertex moved by (dx, dy), each coordinate added in double and
    // rounded to float as a part's MoveBy does.
    void Offset(double dx, double dy);
    // Where the device figure of `run` starts, when the last build made one
    // figure a run; else 0.
    size_t FigureStart(int run) const;

    // Takes the decoded records of the row as the runs' vertices; false, and
    // nothing present, unless they hold exactly these runs, each of at least
    // one vertex after the separator named for it.
    bool Read(const CFloatPoint* records, int count, bool own);
    // The same from `count` stored records in `layout`, read where they lie;
    // false too when a coordinate is not finite within the float range.
    bool ReadStored(const BYTE* data, int count, VertexLayout layout, bool own);
    // The vertices dropped; the separators and device points stay.
    void Drop();
    void DropDevice();
    // The stored bytes in `layout`: each run after its separator record, if
    // it has one (no vertices for runs not present).
    std::vector<BYTE> Blob(VertexLayout layout) const;
    // The device points of every run for the view; false when the runs would
    // reach beyond the device range, where only objects cut to a window draw.
    bool BuildDevice(const RECT* client, double originX, double originY, double zoom);
    void ShiftDevice(int dx, int dy);
    bool HasDevice() const { return !deviceCounts.empty(); }
    // Calls `visit(figure, points, count)` for the device figures `first` to
    // `last` (exclusive), figure `first` starting at point `start`; returns
    // where figure `last` starts.
    template <class Visit> size_t ForEachFigure(int first, int last, size_t start, const Visit& visit) const
    {
        for (int f = first; f < last; ++f) {
            const INT n = deviceCounts[(size_t)f];
            visit(f, device.data() + start, n);
            start += (size_t)n;
        }
        return start;
    }
    // The same for every figure of the last build.
    template <class Visit> void ForEachFigure(const Visit& visit) const
    {
        ForEachFigure(0, (int)deviceCounts.size(), 0, visit);
    }

private:
    // Read's walk, record i being `recordAt(i)`.
    template <class RecordAt> bool ReadRecords(const RecordAt& recordAt, int count, bool own);
};

// Draws the figures `first` to `last` (exclusive) of the device points,
// figure `first` starting at point `start`, each as a polygon (closed) or a
// polyline call with what is selected; the start of figure `last`.
size_t DrawFlatFigures(CDC* pDC, const CFlatRuns& runs, int first, int last, size_t start, BOOL closed);
// Fills the figures as one figure set (the holes left empty) and strokes
// them with what is selected; the start of figure `last`.
size_t FillFlatFigures(CDC* pDC, const CFlatRuns& runs, int first, int last, size_t start);
