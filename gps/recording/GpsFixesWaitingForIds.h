// GPS fixes whose node waits for an id from its database layer's server: the
// server gave none ahead and does not answer now. A recording never waits for
// it; the fixes are in the recording's journal already, and wait here, with
// the map rather than with the window that recorded them, so that closing
// that window (or the end of a recording whose wait was cancelled) loses
// none. They are placed in the order they came, layer by layer, once ids
// come: at the recording's next fix or poll, at the map's ticks, at a save
// (which may wait for the server), and then the track of a recording that
// ended meanwhile. While any fix or track waits for a layer its journal
// stays (DropGpsRecordingJournals, the map's closing), so that the next
// opening offers back those still missing.
#pragma once

#include "gps/recording/GpsRecordedFix.h"

#include "core/DoublePoint.h"
#include "model/layers/MapModel.h"
#include "platform/base/CString.h"

#include <deque>
#include <map>
#include <memory>

class CMapLayer;
class CMapPolyline;
class CMapWindowLink;

class CGpsFixesWaitingForIds final : public CMapModel::CPendingWork {
public:
    explicit CGpsFixesWaitingForIds(CMapWindowLink& map);
    ~CGpsFixesWaitingForIds() override;

    // The map's, made at the first call and kept by its model.
    static CGpsFixesWaitingForIds& Of(CMapWindowLink& map);
    // The map's; null when none was ever made.
    static const CGpsFixesWaitingForIds* Find(const CMapModel& map);
    // Fixes waiting in `layer` of `map`; 0 when none.
    static int CountIn(const CMapModel& map, const CMapLayer& layer);
    // Whether fixes or a track wait in `layer` of `map`: its journal stays.
    static bool WaitsIn(const CMapModel& map, const CMapLayer& layer);

    // A number for a recording, so that it can count its own placed later.
    static int NewRecording();

    // Waits after those waiting before it.
    void Add(int recording, CMapLayer* layer, const CDoublePoint& at, const CGpsRecordedFix& fix);
    // The track of a recording that ended while its fixes waited (or whose
    // own id did not come): stored once no fix of its layer waits.
    void AddTrack(CMapLayer* layer, std::unique_ptr<CMapPolyline> track, long long firstFix);
    // Places those of the map's layers whose ids are at hand, in order; with
    // `mayWait` it waits for the server (a progress window with Cancel). A
    // layer no longer in the map takes none: its journal keeps them. `error`
    // gets what to tell of the first failure, when asked. Whether none waits.
    bool Place(bool mayWait, CString* error = nullptr);
    void Advance() override { Place(false); }

    int Count() const { return (int)m_Waiting.size(); }
    int CountIn(const CMapLayer& layer) const;
    // Tracks waiting to be stored in `layer`.
    int TracksIn(const CMapLayer& layer) const;
    // Nodes placed here of `recording`'s fixes so far.
    int PlacedOf(int recording) const;
    // What a save tells while fixes wait; empty when none does.
    CString DescribeForSave() const;

private:
    struct Fix {
        int recording;
        CMapLayer* layer;
        CDoublePoint at;
        CGpsRecordedFix fix;
    };
    struct Track {
        CMapLayer* layer;
        std::unique_ptr<CMapPolyline> track;
        long long firstFix;
    };
    CMapWindowLink& m_Map;
    std::deque<Fix> m_Waiting;
    std::deque<Track> m_Tracks;
    std::map<int, int> m_Placed;   // by recording
    bool m_bPlacing = false;
};
