// Edits of a multi-part row held flat: moving it, dragging a vertex with its
// rubber band, inserting and deleting a vertex, and the outline a move
// tracks. Each is the change the part objects would make, made on the runs
// in place: a part object's run is one run here, and a polygon with holes'
// part is its outer run and the hole runs after it. None makes a part
// object, so that each costs a row of a million parts what reading it does.
#include "model/polygons/MapPartList.h"

#include "core/MapStyle.h"
#include "core/Settings.h"
#include "model/geometry/ObjectDrawScope.h"
#include "model/polygons/MapPointList.h"
#include "model/polygons/VertexRun.h"

#include <algorithm>

void CMapPartList::MoveFlatBy(int dx, int dy, double zoom)
{
    if (!m_Flat.present)
        return;
    const CDoublePoint m = MoveOffset(dx, dy, zoom);
    m_Flat.Offset(m.x, m.y);
    // As each part shifts its device points: they serve the next drawing.
    m_Flat.ShiftDevice(dx, dy);
}

bool CMapPartList::MoveFlatHandle(CDC* pDC, int handle, int x, int y, double originX, double originY, double zoom)
{
    if (!m_Flat.present || handle < 0 || handle >= m_Flat.VertexCount())
        return false;
    const int run = m_Flat.RunOfVertex(handle);
    const int begin = m_Flat.RunBegin(run);
    const int count = m_Flat.ends[(size_t)run] - begin, index = handle - begin;
    const bool closed = RunsAreClosed();
    const int height = GetViewHeight();
    const POINT to{x, y};
    InvalidateDevicePoints();
    CTrackingPenScope band(pDC);
    DragVertexBand(
        pDC, index, count, closed, to,
        [&](int i) { return m_Flat.vertices[(size_t)(begin + i)].ToDevice(originX, originY, zoom, height); },
        [&](POINT at, POINT& prev, POINT& next) {
            // The run's figure of the last build, which a part's cache would be.
            if (m_Flat.deviceCounts.size() != m_Flat.ends.size())
                return false;
            return MoveDevicePointIn(m_Flat.device.data() + m_Flat.FigureStart(run), m_Flat.deviceCounts[(size_t)run],
                                     closed, at, to, prev, next);
        },
        [&] {
            m_Flat.vertices[(size_t)handle] = CFloatPoint(x * zoom + originX, (height - y) * zoom + originY);
            m_Flat.box = BoxOfRun(m_Flat.vertices.data(), (int)m_Flat.vertices.size());
        });
    return true;
}

bool CMapPartList::InsertFlatVertex(int x, int y, double originX, double originY, double zoom)
{
    if (!m_Flat.present)
        return false;
    const CFloatPoint p(x * zoom + originX, (GetViewHeight() - y) * zoom + originY);
    // A part's hit tolerance: its style is a copy of the whole's.
    const double tolerance = (GetStyle()->GetPenWidth() * 0.5 + g_SnapPoints) * zoom;
    const bool closed = RunsAreClosed();
    const int minimum = closed ? 1 : 2;
    for (int run = 0; run < m_Flat.RunCount(); ++run) {
        const CFlatRuns::Run points = m_Flat.RunPoints(run);
        if (points.count < minimum)
            continue;
        const int at = FindRunEdgeNear(points.points, points.count, closed, p, tolerance);
        if (at < 0)
            continue;
        m_Flat.InsertVertex(run, at, p);
        InvalidateDevicePoints();
        return true;
    }
    return false;
}

BOOL CMapPartList::DeleteFlatVertex(int index)
{
    if (!m_Flat.present || index < 0 || index >= m_Flat.VertexCount())
        return FALSE;
    const int run = m_Flat.RunOfVertex(index);
    const int count = m_Flat.ends[(size_t)run] - m_Flat.RunBegin(run);
    const bool hole = !RunsAreParts() && m_Flat.separators[(size_t)run] == RunSeparator::Hole;
    if (count > (RunsAreClosed() ? 3 : 2)) {
        m_Flat.EraseVertex(index);
    } else if (hole) {
        // A hole too small to keep goes as a whole.
        m_Flat.EraseRuns(run, run + 1);
    } else {
        // So does a part, unless it is the only one; its holes go with it.
        if (FlatPartCount() <= 1)
            return FALSE;
        int end = run + 1;
        while (!RunsAreParts() && end < m_Flat.RunCount() && m_Flat.separators[(size_t)end] == RunSeparator::Hole)
            ++end;
        m_Flat.EraseRuns(run, end);
    }
    m_nFlatHoles = (int)std::count(m_Flat.separators.begin(), m_Flat.separators.end(), RunSeparator::Hole);
    InvalidateDevicePoints();
    SetIndexStale();
    UpdateLayerBounds();
    SetGeometryModified();
    return TRUE;
}

bool CMapPartList::DrawFlatTracking(CDC* pDC)
{
    if (!m_Flat.HasDevice())
        RefreshDevicePoints();
    if (!m_bFlat)
        return false;
    CTrackingPenScope band(pDC);
    DrawFlatFigures(pDC, m_Flat, 0, (int)m_Flat.deviceCounts.size(), 0, RunsAreClosed() ? TRUE : FALSE);
    return true;
}
