// GPS fixes waiting with the map for ids from their layer's server.
#include "gps/recording/GpsFixesWaitingForIds.h"

#include "gps/recording/GpsLayerRecording.h"

#include "model/layers/MapLayer.h"
#include "model/layers/MapWindowLink.h"
#include "model/polygons/MapPolyline.h"
#include "model/store/LayerStore.h"

#include <set>

namespace {
// This is the key under which the map model holds this work. Of and Find both look it up, so each
// map model has at most one instance.
constexpr const char* kWorkName = "GPS fixes waiting for ids";
}

CGpsFixesWaitingForIds::CGpsFixesWaitingForIds(CMapWindowLink& map) : m_Map(map) {}
CGpsFixesWaitingForIds::~CGpsFixesWaitingForIds() = default;

CGpsFixesWaitingForIds& CGpsFixesWaitingForIds::Of(CMapWindowLink& map)
{
    std::shared_ptr<CMapModel::CPendingWork>& slot = map.GetMapModel()->PendingWork(kWorkName);
    // The instance is created on first use and is held by the model's slot through shared_ptr.
    if (!slot)
        slot = std::make_shared<CGpsFixesWaitingForIds>(map);
    return static_cast<CGpsFixesWaitingForIds&>(*slot);
}

const CGpsFixesWaitingForIds* CGpsFixesWaitingForIds::Find(const CMapModel& map)
{
    // Find gives null when no fix has waited in this map.
    return static_cast<const CGpsFixesWaitingForIds*>(map.FindPendingWork(kWorkName));
}

int CGpsFixesWaitingForIds::CountIn(const CMapModel& map, const CMapLayer& layer)
{
    const CGpsFixesWaitingForIds* waiting = Find(map);
    return waiting ? waiting->CountIn(layer) : 0;
}

bool CGpsFixesWaitingForIds::WaitsIn(const CMapModel& map, const CMapLayer& layer)
{
    const CGpsFixesWaitingForIds* waiting = Find(map);
    // A layer with only tracks waiting also counts as waiting, whereas CountIn counts fixes alone.
    return waiting && (waiting->CountIn(layer) > 0 || waiting->TracksIn(layer) > 0);
}

int CGpsFixesWaitingForIds::NewRecording()
{
    // The counter is shared by every map and grows by one per call, starting at 1.
    static int last = 0;
    return ++last;
}

void CGpsFixesWaitingForIds::Add(int recording, CMapLayer* layer, const CDoublePoint& at, const CGpsRecordedFix& fix)
{
    m_Waiting.push_back({recording, layer, at, fix});
}

void CGpsFixesWaitingForIds::AddTrack(CMapLayer* layer, std::unique_ptr<CMapPolyline> track, long long firstFix)
{
    m_Tracks.push_back({layer, std::move(track), firstFix});
}

bool CGpsFixesWaitingForIds::Place(bool mayWait, CString* error)
{
    // A wait for the server dispatches the map's ticks, which advance this
    // work too: those are left to this call.
    if (m_bPlacing)
        return m_Waiting.empty();
    m_bPlacing = true;
    struct Done {
        bool& placing;
        // The destructor of Done clears the flag on every return path.
        ~Done() { placing = false; }
    } done{m_bPlacing};
    CMapModel& model = *m_Map.GetMapModel();
    // A layer whose fix could not be placed keeps the rest of its fixes
    // waiting behind it: its nodes are never out of order.
    std::set<const CMapLayer*> held;
    for (auto it = m_Waiting.begin(); it != m_Waiting.end();) {
        CMapLayer* layer = it->layer;
        // Entries whose layer has left the model are dropped rather than placed.
        if (model.GetLayerIndex(layer) < 0) {
            it = m_Waiting.erase(it);
            continue;
        }
        // Without mayWait, only layers whose store already has an id at hand proceed, so no call
        // waits on the server.
        if (held.count(layer) || !(mayWait || layer->GetStore().NewIdAtHand())) {
            held.insert(layer);
            ++it;
            continue;
        }
        CString failed;
        const CMapObject* node = PlaceGpsNode(m_Map, layer, it->at.x, it->at.y, it->fix, failed);
        if (!node || !failed.IsEmpty()) {
            // The wait given up, or the server out of reach: placed at a later look.
            if (error && error->IsEmpty())
                *error = failed;
            held.insert(layer);
            ++it;
            continue;
        }
        // Placed fixes are counted per recording, which is what PlacedOf reports.
        ++m_Placed[it->recording];
        it = m_Waiting.erase(it);
    }
    for (auto it = m_Tracks.begin(); it != m_Tracks.end();) {
        CMapLayer* layer = it->layer;
        if (model.GetLayerIndex(layer) < 0) {
            it = m_Tracks.erase(it);
            continue;
        }
        // A track stored before is rewritten under its id; a new one takes one.
        const bool stored = it->track->GetLayer() == layer && it->track->GetMapeID() >= 0;
        // A layer held back by its fixes also holds back its tracks, so a track is stored only
        // after its nodes.
        if (held.count(layer) || !(mayWait || stored || layer->GetStore().NewIdAtHand())) {
            held.insert(layer);
            ++it;
            continue;
        }
        const CString failed = StoreGpsTrack(m_Map, *layer, *it->track, it->firstFix);
        if (!failed.IsEmpty()) {
            if (error && error->IsEmpty())
                *error = failed;
            held.insert(layer);
            ++it;
            continue;
        }
        // The layer's bounds are recalculated once the track is stored.
        layer->RecalcBounds();
        it = m_Tracks.erase(it);
    }
    // Place returns true only when no fixes and no tracks remain.
    return m_Waiting.empty() && m_Tracks.empty();
}

int CGpsFixesWaitingForIds::TracksIn(const CMapLayer& layer) const
{
    int count = 0;
    for (const Track& t : m_Tracks)
        count += t.layer == &layer;
    return count;
}

int CGpsFixesWaitingForIds::CountIn(const CMapLayer& layer) const
{
    int count = 0;
    for (const Fix& f : m_Waiting)
        count += f.layer == &layer;
    return count;
}

int CGpsFixesWaitingForIds::PlacedOf(int recording) const
{
    const auto found = m_Placed.find(recording);
    return found == m_Placed.end() ? 0 : found->second;
}

CString CGpsFixesWaitingForIds::DescribeForSave() const
{
    CString text;
    std::set<const CMapLayer*> told;
    const auto tell = [this, &text, &told](CMapLayer* layer) {
        // Layers gone from the model, and layers already described, are skipped. This gives one
        // line per layer, in order of first appearance with fixes before tracks.
        if (m_Map.GetMapModel()->GetLayerIndex(layer) < 0 || !told.insert(layer).second)
            return;
        CString line;
        const int fixes = CountIn(*layer), tracks = TracksIn(*layer);
        // When a layer has both waiting fixes and waiting tracks, only the message about its fixes
        // is written.
        if (fixes > 0)
            line.Format("%d GPS positions recorded into the layer \"%s\" still wait for ids from its database "
                        "server.\r\n",
                        fixes, layer->GetName().GetString());
        else
            line.Format("The track of %s recorded into the layer \"%s\" still waits for an id from its database "
                        "server.\r\n",
                        tracks == 1 ? "a GPS recording" : "GPS recordings", layer->GetName().GetString());
        text += line;
    };
    for (const Fix& f : m_Waiting)
        tell(f.layer);
    for (const Track& t : m_Tracks)
        tell(t.layer);
    if (!text.IsEmpty())
        text += "\r\nThe recording's journal keeps them: they are added to the layer once the server answers, and "
                "the next save writes them. Should the map close first, its next opening offers them back.";
    return text;
}
