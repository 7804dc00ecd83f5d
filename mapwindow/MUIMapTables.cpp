// The map window's watch over its database layers: four times a second the
// rows other editors saved are asked for (for a table another program made,
// which tells of no save, when the server's counters of its rows moved), and
// those that came since are read in (none the map has selected: those wait
// until they are let go), nothing waiting for the server, and the map is
// drawn anew when any was read. A
// server found gone is told once in the main window's status line. The
// work kept with the map (CMapModel::PendingWork) advances at the same ticks.
#include "mapwindow/MUIMap.h"

#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/wnd/CWinThread.h"
#include "platform/frames/CFrameWnd.h"

namespace {
constexpr UINT_PTR kTableTimer = 0x7461;
// A row is asked for at one tick and read in at a later one: within a second.
constexpr UINT kTableTimerMs = 250;
}

void CMUIMap::WatchTables()
{
    if (GetSafeHwnd())
        SetTimer(kTableTimer, kTableTimerMs);
}

void CMUIMap::OnTimer(UINT_PTR id)
{
    if (id != kTableTimer) {
        CWnd::OnTimer(id);
        return;
    }
    bool tables = false;
    for (POSITION pos = m_MapModel.GetFirstLayerPosition(); pos && !tables;)
        tables = m_MapModel.GetNextLayer(pos)->GetStore().SharedWithOthers();
    if (!tables) {
        KillTimer(kTableTimer);
        return;
    }
    // Work kept with the map (fixes waiting for ids) goes on whatever window closed.
    m_MapModel.AdvancePendingWork();
    if (m_MapModel.PollTableLayers() > 0)
        InvalidateMap(nullptr, 0);
    const CString lost = m_MapModel.TakeTableServerLoss();
    if (!lost.IsEmpty())
        if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
            frame->SetMessageText(lost.GetString());
}
