// The GPS Data window's recording: the fixes of the feed placed as nodes and
// a track, the fixes held back for their quality, averaged nodes, the view
// following the position, and what the window and the main window's status
// line say of it.
#include "gps/dialogs/GpsDataDlg.h"

#include "gps/dialogs/GpsAverageDlg.h"
#include "gps/recording/GpsFixesWaitingForIds.h"
#include "gps/recording/GpsLayerRecording.h"

#include "core/GpsPreferences.h"

#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapObject.h"
#include "model/layers/MapWindowLink.h"
#include "model/store/LayerStore.h"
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
    m_nRecording = CGpsFixesWaitingForIds::NewRecording();
    m_nWaitingPlaced = 0;
    m_pTrack = std::make_unique<CMapPolyline>();
    m_pTransform = std::make_unique<CGpsFixTransform>(*m_pMap->GetMapModel());
    m_bConnected = TRUE;
    // Without a journal the recording goes on, unprotected as it always was.
    CGpsJournalFeed::Start start;
    start.layerFile = CGpsRecordingJournal::LayerFileOf(*m_pGpsLayer);
    start.mapFile = CGpsRecordingJournal::MapFileOf(*m_pMap->GetMapModel());
    start.lastFix = LastRecordedFix(*m_pGpsLayer);
    m_pFeed = std::make_shared<CGpsJournalFeed>();
    m_bHaveQuality = false;
    m_strShownQuality.Empty();
    m_nShownGrade = -2;
    ApplyPreferences();
    m_pFeed->Open(start);
    // A download's records come through the window, not as lines.
    if (live)
        m_Link.SetLineSink(m_pFeed);
    ShowCounts();
}

void CGpsDataDlg::ApplyPreferences()
{
    m_Requirement = GpsRequirementOf(g_GpsPreferences);
    if (m_pFeed)
        m_pFeed->SetSettings(m_Requirement, GpsAntennaHeightText(g_GpsPreferences.antennaHeight));
}

void CGpsDataDlg::RecordFeedFixes()
{
    if (!m_pFeed)
        return;
    ApplyPreferences();
    std::vector<CGpsEpochFix> fixes;
    m_pFeed->TakeFixes(fixes);
    for (const CGpsEpochFix& fix : fixes)
        RecordFix(fix);
    if (!fixes.empty()) {
        ShowCounts();
        ShowQuality();
    }
    AdvanceAveraging();
}

void CGpsDataDlg::RecordFix(const CGpsEpochFix& epoch)
{
    if (epoch.outcome == GpsFixOutcome::kRefused) {
        ++m_Counts.refused;
        m_Counts.lastRefusal = epoch.refusal;
        return;
    }
    // Every valid fix is shown with its quality, placed or not.
    m_bHaveQuality = true;
    m_LastQuality = epoch.fix;
    if (epoch.outcome == GpsFixOutcome::kHeldBack) {
        ++(epoch.heldForFix ? m_Counts.heldForFix : m_Counts.heldForError);
        return;
    }
    if (epoch.outcome == GpsFixOutcome::kAveraged) {
        ++m_Counts.averaged;
        if (m_pAverager)
            m_pAverager->Add(epoch.fix);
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
    const CMapObject* node = nullptr;
    // In order: after those still waiting for an id, and never waiting for one.
    if (inMap && (!PlaceFixesWaitingForIds(false) || !m_pGpsLayer->GetStore().NewIdAtHand()))
        CGpsFixesWaitingForIds::Of(*m_pMap).Add(m_nRecording, m_pGpsLayer, at, fix);
    else
        node = PlaceGpsNode(*m_pMap, inMap ? m_pGpsLayer : nullptr, at.x, at.y, fix, error);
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
        if (const int count = GetFixesWaitingForIds(); count > 0) {
            CString waiting;
            waiting.Format("; %d fixes kept in the journal wait for ids from the database server", count);
            window += waiting;
            line += waiting;
        }
        const CString held = DescribeHeldBack();
        if (!held.IsEmpty()) {
            window += ". " + held;
            line += ". " + held;
        }
    }
    SetDlgItemText(IDC_GPS_RECORDED, window);
    if (m_StatusLineSink)
        m_StatusLineSink(m_bConnected ? line : CString());
}

CString CGpsDataDlg::DescribeHeldBack() const
{
    CString text;
    if (m_Counts.heldForError > 0)
        text.Format("%d fixes were not recorded: their horizontal error was above %s", m_Counts.heldForError,
                    m_Requirement.maxHorizontalError > 0 ? GpsMetresText(m_Requirement.maxHorizontalError).GetString()
                                                         : "the largest accepted");
    if (m_Counts.heldForFix > 0) {
        if (!text.IsEmpty())
            text += "; ";
        text.AppendFormat("%d fixes were not recorded: their fix was not %s", m_Counts.heldForFix,
                          GpsRequiredFixWords(m_Requirement.worstFix).GetString());
    }
    return text;
}

void CGpsDataDlg::ShowQuality()
{
    CString text;
    int grade = -1;
    if (m_bHaveQuality && m_bConnected) {
        const GpsQualityVerdict v = JudgeGpsQuality(m_LastQuality, m_Requirement);
        const CString type = GpsFixTypeWords(m_LastQuality.quality);
        text = type.IsEmpty() ? CString("fix") : type;
        if (v.haveError)
            text += ", " + GpsMetresText(v.horizontalError) + (v.errorFromGst ? "" : " (from HDOP)");
        if (m_Requirement.on)
            grade = v.grade == GpsQualityClass::kWithin ? 0 : v.grade == GpsQualityClass::kWithinTwice ? 1 : 2;
    }
    CString window = text.IsEmpty() ? CString() : "Quality: " + text;
    if (!window.IsEmpty() && !m_LastQuality.hdop.IsEmpty())
        window += ", HDOP " + m_LastQuality.hdop;
    SetDlgItemText(IDC_GPS_QUALITY, window);
    if (text == m_strShownQuality && grade == m_nShownGrade)
        return;
    m_strShownQuality = text;
    m_nShownGrade = grade;
    if (m_QualitySink)
        m_QualitySink(text.IsEmpty() ? text : "GPS: " + text, grade);
}

// ---------------------------------------------------------------- averaging
bool CGpsDataDlg::StartAveraging()
{
    if (!m_bConnected || !m_pFeed || m_pAverager || m_bDownload)
        return false;
    m_pAverager = std::make_unique<CGpsAverager>();
    m_nAverageSeconds = std::max(0, g_GpsPreferences.averageSeconds);
    m_nAverageFixes = std::max(1, g_GpsPreferences.averageFixes);
    m_dwAverageStart = GetTickCount();
    // A count of fixes the feed ends by itself, so that the fix after the
    // last one is a node again; seconds are ended here.
    m_pFeed->SetAveraging(true, m_nAverageSeconds > 0 ? 0 : m_nAverageFixes);
    m_pAverageDlg = std::make_unique<CGpsAverageDlg>([this] { CancelAveraging(); });
    if (m_pAverageDlg->Create(this)) {
        m_pAverageDlg->ShowWindow(SW_SHOW);
        m_pAverageDlg->Show(0, 0, m_nAverageSeconds > 0 ? m_nAverageSeconds : m_nAverageFixes, m_nAverageSeconds > 0,
                            0);
    }
    SetStatus("Averaging a node: keep the antenna still until it is placed");
    return true;
}

void CGpsDataDlg::EndAveraging()
{
    if (m_pFeed)
        m_pFeed->SetAveraging(false);
    m_pAverager.reset();
    if (m_pAverageDlg && m_pAverageDlg->GetSafeHwnd())
        m_pAverageDlg->DestroyWindow();
    m_pAverageDlg.reset();
}

void CGpsDataDlg::CancelAveraging()
{
    if (!m_pAverager)
        return;
    // The fixes taken stay in the journal; no node is placed.
    EndAveraging();
    if (m_bConnected)
        SetStatus("Averaging cancelled: no node was placed");
}

void CGpsDataDlg::AdvanceAveraging()
{
    if (!m_pAverager)
        return;
    const int count = m_pAverager->GetCount();
    const bool bySeconds = m_nAverageSeconds > 0;
    const int seconds = (int)((GetTickCount() - m_dwAverageStart) / 1000);
    const int done = bySeconds ? seconds : count;
    const int target = bySeconds ? m_nAverageSeconds : m_nAverageFixes;
    if (m_pAverageDlg && m_pAverageDlg->GetSafeHwnd())
        m_pAverageDlg->Show(count, done, target, bySeconds, m_pAverager->HorizontalSpread());
    if (done < target)
        return;
    if (count == 0) {
        EndAveraging();
        SetStatus("No fix within the required quality came while averaging: no node was placed");
        return;
    }
    const CGpsRecordedFix mean = m_pAverager->Result();
    const double spread = m_pAverager->HorizontalSpread();
    EndAveraging();
    const CGpsEpochFix placed = m_pFeed->AppendAveraged(mean);
    const int before = m_Counts.nodes;
    RecordFix(placed);
    ShowCounts();
    CString status;
    if (m_Counts.nodes > before)
        status.Format("Averaged node of %d fixes placed: spread %s", mean.averagedFixes,
                      GpsMetresText(spread).GetString());
    else
        status = "The averaged node could not be placed in the map's coordinate system";
    SetStatus(status);
}

int CGpsDataDlg::GetFixesWaitingForIds() const
{
    return m_pGpsLayer ? CGpsFixesWaitingForIds::CountIn(*m_pMap->GetMapModel(), *m_pGpsLayer) : 0;
}

bool CGpsDataDlg::PlaceFixesWaitingForIds(bool mayWait)
{
    const CGpsFixesWaitingForIds* kept = CGpsFixesWaitingForIds::Find(*m_pMap->GetMapModel());
    if (!kept)
        return true;
    CGpsFixesWaitingForIds& waiting = CGpsFixesWaitingForIds::Of(*m_pMap);
    CString error;
    waiting.Place(mayWait, &error);
    if (mayWait && !error.IsEmpty())
        SetStatus(error);
    // Those the map's ticks placed count too.
    const int placed = waiting.PlacedOf(m_nRecording);
    if (placed != m_nWaitingPlaced) {
        m_Counts.nodes += placed - m_nWaitingPlaced;
        m_nWaitingPlaced = placed;
        ShowCounts();
    }
    return GetFixesWaitingForIds() == 0;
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
    // The recording ends: what waits for ids is waited for, with Cancel.
    PlaceFixesWaitingForIds(true);
    CMapModel* model = m_pMap->GetMapModel();
    CMapLayer* target = m_pGpsLayer && model->GetLayerIndex(m_pGpsLayer) >= 0 ? m_pGpsLayer
                                                                               : m_pMap->GetActiveMapLayer();
    if (m_pTrack && m_pTrack->GetPointCount() >= 1 && target && target->GetStore().TakesLines()) {
        // A database layer's track waits with the map behind its fixes
        // still waiting for ids, or for its own id.
        const bool table = target->GetStore().GetKind() == LayerStoreKind::Table;
        bool handOver = table && CGpsFixesWaitingForIds::CountIn(*model, *target) > 0;
        CString error;
        if (!handOver) {
            error = StoreGpsTrack(*m_pMap, *target, *m_pTrack, m_nTrackFirstFix);
            handOver = table && !error.IsEmpty();
        }
        if (handOver) {
            // The journal says so: should the map close before the track
            // has its id, the next opening makes it again from the fixes.
            if (m_pFeed)
                m_pFeed->NoteTrackWaiting(m_nTrackFirstFix);
            CGpsFixesWaitingForIds::Of(*m_pMap).AddTrack(target, std::move(m_pTrack), m_nTrackFirstFix);
            SetStatus("The recording's track waits for its fixes' ids from the database server: it is added once "
                      "they come");
        } else if (!error.IsEmpty()) {
            AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    m_pTrack.reset();
    m_pTransform.reset();
    CancelAveraging();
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
