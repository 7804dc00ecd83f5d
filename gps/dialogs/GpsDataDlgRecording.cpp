// The GPS Data window's recording: the fixes of the feed placed as nodes and
// a track, the view following the position, and what the window and the main
// window's status line say of it.
#include "gps/dialogs/GpsDataDlg.h"

#include "gps/recording/GpsLayerRecording.h"

#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapObject.h"
#include "model/layers/MapWindowLink.h"
#include "model/polygons/MapPolyline.h"
#include "platform/base/MessageBox.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"
#include "resources/resource.h"

#include <algorithm>
#include <cmath>

namespace {
// The share of the window's width and height, at each side, that the
// position may come into before the view pans to centre it.
constexpr double kFollowMargin = 0.1;
}

void CGpsDataDlg::StartRecording(bool live)
{
    m_bTrackStarted = FALSE;
    m_bTrackStored = false;
    m_nTrackFirstFix = 0;
    m_bHavePosition = false;
    m_Counts = Counts();
    m_pTrack = std::make_unique<CMapPolyline>();
    m_pTransform = std::make_unique<CGpsFixTransform>(*m_pMap->GetMapModel());
    m_bConnected = TRUE;
    // Without a journal the recording goes on, unprotected as it always was.
    CGpsJournalFeed::Start start;
    start.layerFile = CGpsRecordingJournal::LayerFileOf(*m_pGpsLayer);
    start.mapFile = CGpsRecordingJournal::MapFileOf(*m_pMap->GetMapModel());
    start.lastFix = LastRecordedFix(*m_pGpsLayer);
    m_pFeed = std::make_shared<CGpsJournalFeed>();
    m_pFeed->Open(start);
    // A download's records come through the window, not as lines.
    if (live)
        m_Link.SetLineSink(m_pFeed);
    ShowCounts();
}

void CGpsDataDlg::RecordFeedFixes()
{
    if (!m_pFeed)
        return;
    std::vector<CGpsEpochFix> fixes;
    m_pFeed->TakeFixes(fixes);
    for (const CGpsEpochFix& fix : fixes)
        RecordFix(fix);
    if (!fixes.empty())
        ShowCounts();
}

void CGpsDataDlg::RecordFix(const CGpsEpochFix& epoch)
{
    if (epoch.outcome == GpsFixOutcome::kRefused) {
        ++m_Counts.refused;
        m_Counts.lastRefusal = epoch.refusal;
        return;
    }
    const CGpsRecordedFix& fix = epoch.fix;
    CDoublePoint at;
    if (!m_pTransform || !m_pTransform->ToMap(fix.longitude, fix.latitude, at))
        return;   // a fix the map's system cannot hold is shown, not recorded
    if (epoch.outcome == GpsFixOutcome::kRepeated) {
        ++m_Counts.repeated;
        Follow(at);
        return;
    }
    CMapModel* model = m_pMap->GetMapModel();
    if (!m_bTrackStarted) {
        // The first fix of a connection centres the map at the recording's
        // first scale; it is a node as every other.
        CRect client;
        m_pMap->GetLinkWindow()->GetClientRect(&client);
        m_nClientWidth = client.Width();
        m_nClientHeight = client.Height();
        const double zoom = m_pTransform->FirstZoomAt(fix.longitude, fix.latitude);
        model->SetZoom(zoom);
        m_pMap->SetViewOrigin(at.x - m_nClientWidth / 2 * zoom, at.y - m_nClientHeight / 2 * zoom);
        m_pMap->InvalidateMap(nullptr, FALSE);
        m_dFollowX = model->GetXOffset();
        m_dFollowY = model->GetYOffset();
        m_dFollowZoom = model->GetZoom();
        m_TrackExtent = CDoubleRect(at.x, at.y, at.x, at.y);
        m_bTrackStarted = TRUE;
        m_nTrackFirstFix = fix.sequence;
    }
    m_TrackExtent.left = std::min(m_TrackExtent.left, at.x);
    m_TrackExtent.right = std::max(m_TrackExtent.right, at.x);
    m_TrackExtent.bottom = std::min(m_TrackExtent.bottom, at.y);
    m_TrackExtent.top = std::max(m_TrackExtent.top, at.y);

    // Every new position is a node and a vertex, however near the last one
    // it lies on the screen at this zoom; the node goes to the recording's
    // layer, whichever layer is active now.
    const bool inMap = m_pGpsLayer && model->GetLayerIndex(m_pGpsLayer) >= 0;
    CString error;
    const CMapObject* node = PlaceGpsNode(*m_pMap, inMap ? m_pGpsLayer : nullptr, at.x, at.y, fix, error);
    m_pTrack->AddDoublePoint(at.x, at.y);
    m_pMap->SetModified(1);
    const int height = model->GetViewHeight() > 0 ? model->GetViewHeight() : m_nClientHeight;
    const CDoublePoint pixel = MapToDeviceXY(at.x, at.y, model->GetXOffset(), model->GetYOffset(), model->GetZoom(),
                                             height);
    if (std::isfinite(pixel.x) && std::isfinite(pixel.y) && std::fabs(pixel.x) < 1e6 && std::fabs(pixel.y) < 1e6) {
        CClientDC dc(m_pMap->GetLinkWindow());
        dc.PatBlt((int)std::lround(pixel.x) - 2, (int)std::lround(pixel.y) - 2, 7, 7, PATINVERT);
    }
    if (!error.IsEmpty())
        SetStatus(error);
    else if (node)
        ++m_Counts.nodes;
    ReleaseCapture();
    Follow(at);
}

// ---------------------------------------------------------------- following
void CGpsDataDlg::Follow(const CDoublePoint& at)
{
    m_bHavePosition = true;
    m_LastPosition = at;
    if (!m_bFollow || !m_bTrackStarted)
        return;
    CMapModel* model = m_pMap->GetMapModel();
    // The view is not where the window left it: the user panned or zoomed,
    // and following waits until asked again.
    if (model->GetXOffset() != m_dFollowX || model->GetYOffset() != m_dFollowY || model->GetZoom() != m_dFollowZoom) {
        SetFollow(false);
        return;
    }
    CRect client;
    m_pMap->GetLinkWindow()->GetClientRect(&client);
    const double zoom = model->GetZoom();
    if (client.Width() <= 0 || client.Height() <= 0 || !(zoom > 0))
        return;
    // Where the position lies in the window, in pixels from its left and bottom.
    const double x = (at.x - model->GetXOffset()) / zoom, y = (at.y - model->GetYOffset()) / zoom;
    const double mx = client.Width() * kFollowMargin, my = client.Height() * kFollowMargin;
    if (x >= mx && x <= client.Width() - mx && y >= my && y <= client.Height() - my)
        return;
    m_pMap->SetViewOrigin(at.x - client.Width() / 2 * zoom, at.y - client.Height() / 2 * zoom);
    m_dFollowX = model->GetXOffset();
    m_dFollowY = model->GetYOffset();
    m_dFollowZoom = model->GetZoom();
}

void CGpsDataDlg::SetFollow(bool follow)
{
    m_bFollow = follow;
    if (GetSafeHwnd())
        CheckDlgButton(IDC_GPS_FOLLOW, follow ? BST_CHECKED : BST_UNCHECKED);
    if (!follow || !m_bTrackStarted)
        return;
    // From the view as it is now, which the user chose.
    CMapModel* model = m_pMap->GetMapModel();
    m_dFollowX = model->GetXOffset();
    m_dFollowY = model->GetYOffset();
    m_dFollowZoom = model->GetZoom();
    if (m_bHavePosition) {
        CRect client;
        m_pMap->GetLinkWindow()->GetClientRect(&client);
        const double zoom = model->GetZoom();
        m_pMap->SetViewOrigin(m_LastPosition.x - client.Width() / 2 * zoom,
                              m_LastPosition.y - client.Height() / 2 * zoom);
        m_dFollowX = model->GetXOffset();
        m_dFollowY = model->GetYOffset();
    }
}

void CGpsDataDlg::OnFollow()
{
    SetFollow(IsDlgButtonChecked(IDC_GPS_FOLLOW) == BST_CHECKED);
}

// ---------------------------------------------------------------- what is said
void CGpsDataDlg::ShowCounts()
{
    // The window keeps its line once the recording ended; the status line does not.
    CString window, line;
    if (m_pGpsLayer && m_pMap->GetMapModel()->GetLayerIndex(m_pGpsLayer) >= 0) {
        window.Format("Recorded into \"%s\": %d nodes", m_pGpsLayer->GetName().GetString(), m_Counts.nodes);
        line.Format("Recording GPS into \"%s\": %d nodes", m_pGpsLayer->GetName().GetString(), m_Counts.nodes);
        if (m_Counts.refused > 0) {
            CString refused;
            refused.Format("; %d fixes refused", m_Counts.refused);
            line += refused;
            window += refused + " (the last: " + m_Counts.lastRefusal + ")";
        }
        if (m_Counts.repeated > 0)
            window.AppendFormat("; %d at the position of the node before", m_Counts.repeated);
    }
    SetDlgItemText(IDC_GPS_RECORDED, window);
    if (m_StatusLineSink)
        m_StatusLineSink(m_bConnected ? line : CString());
}

// ---------------------------------------------------------------- the track
void CGpsDataDlg::StoreTrackSoFar()
{
    if (!m_bConnected || !m_pTrack || !m_pGpsLayer || m_pMap->GetMapModel()->GetLayerIndex(m_pGpsLayer) < 0)
        return;
    RecordFeedFixes();
    const CString error = StoreGpsTrack(*m_pMap, *m_pGpsLayer, *m_pTrack, m_nTrackFirstFix);
    if (!error.IsEmpty()) {
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!m_bTrackStored && m_pTrack->GetLayer() == m_pGpsLayer && m_pTrack->GetMapeID() >= 0) {
        m_bTrackStored = true;
        if (m_pFeed)
            m_pFeed->NoteTrack(m_nTrackFirstFix, m_pTrack->GetMapeID());
    }
}

void CGpsDataDlg::FinishTrack()
{
    CMapModel* model = m_pMap->GetMapModel();
    CMapLayer* target = m_pGpsLayer && model->GetLayerIndex(m_pGpsLayer) >= 0 ? m_pGpsLayer
                                                                               : m_pMap->GetActiveMapLayer();
    if (m_pTrack && m_pTrack->GetPointCount() >= 1 && target) {
        const CString error = StoreGpsTrack(*m_pMap, *target, *m_pTrack, m_nTrackFirstFix);
        if (!error.IsEmpty())
            AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    }
    m_pTrack.reset();
    m_pTransform.reset();
    // The journal stays beside the layer until the map is saved or closed.
    m_Link.SetLineSink(nullptr);
    if (m_pFeed)
        m_pFeed->Close();
    m_pFeed.reset();
    if (m_bTrackStarted && m_nClientHeight > 0) {
        const double span = std::max(m_TrackExtent.right - m_TrackExtent.left, m_TrackExtent.top - m_TrackExtent.bottom);
        if (span != 0) {
            model->SetZoom(span / m_nClientHeight);
            model->SetXOffset(m_TrackExtent.left);
            model->SetYOffset(m_TrackExtent.bottom);
            model->UpdateViewRect(m_TrackExtent.left, m_TrackExtent.bottom);
            if (target)
                target->RecalcBounds();
        }
    }
    m_pMap->InvalidateMap(nullptr, TRUE);
    ShowCounts();
}
