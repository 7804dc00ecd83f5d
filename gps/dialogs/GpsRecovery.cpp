// Offering back the recordings of journals, and dropping them.
#include "gps/dialogs/GpsRecovery.h"

#include "gps/recording/GpsFixTransform.h"
#include "gps/recording/GpsFixesWaitingForIds.h"
#include "gps/recording/GpsLayerRecording.h"
#include "gps/recording/GpsRecordingJournal.h"

#include "core/ObjectTypes.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapObject.h"
#include "model/layers/MapWindowLink.h"
#include "model/store/LayerStore.h"
#include "model/polygons/MapPolyline.h"
#include "platform/base/MessageBox.h"
#include "platform/wnd/CWnd.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {
namespace fs = std::filesystem;

bool SameFile(const CString& a, const CString& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    std::error_code error;
    return a == b || fs::equivalent(a.GetString(), b.GetString(), error);
}

// A fix of a journal of the first form as the node it made shows it: the
// texts of its attributes, which keep the receiver's digits exactly.
using FixKey = std::tuple<std::string, std::string, std::string>;

FixKey KeyOf(const CGpsRecordedFix& fix)
{
    return {fix.TimeAttribute().GetString(), fix.LatitudeAttribute().GetString(), fix.LongitudeAttribute().GetString()};
}

std::set<FixKey> NodeKeys(CMapLayer* layer)
{
    std::set<FixKey> keys;
    const int lat = layer->FindField("Latitude"), lon = layer->FindField("Longitude"), time = layer->FindField("Time");
    if (lat < 0 || lon < 0 || time < 0)
        return keys;
    for (POSITION pos = layer->GetPointObjects().GetHeadPosition(); pos;) {
        CMapObject* o = layer->GetPointObjects().GetNext(pos);
        keys.insert({o->GetAttributeText(time).GetString(), o->GetAttributeText(lat).GetString(),
                     o->GetAttributeText(lon).GetString()});
    }
    return keys;
}

// Whether the layer holds a track whose "Fix" is `firstFix`.
bool HoldsTrackFrom(const CMapLayer* layer, long long firstFix)
{
    const int field = layer->FindField("Fix");
    CSQLiteDatabase* db = layer->GetDatabase();
    if (field < 0 || !db)
        return false;
    CSQLiteStatement found;
    db->Prepare("select 1 from _MapGeoData g join _MapMetaData m on m.mapeID=g.mapeID where g.mapeObjectType=? and "
                "cast(m." + SqlColumnName(layer->GetField(field).GetColumnName()) + " as integer)=? limit 1;",
                found);
    if (found.IsEmpty())
        return false;
    found.BindInt64(0, MAP_OBJECT_POLYLINE);
    found.BindInt64(1, firstFix);
    return found.Step() == SQLITE_ROW;
}

// The fixes of a journal that its layer lacks: placed fixes numbered after the
// last the layer holds (it was saved with every fix up to that one), and of a
// journal of the first form those whose node the layer does not hold. And the
// tracks it lacks: of a connection that ended with its track waiting for an
// id, when the layer holds none of it (its fixes may all be saved).
struct Missing {
    std::vector<const CGpsEpochFix*> unnumbered;
    std::vector<std::vector<const CGpsEpochFix*>> byConnection;
    std::vector<bool> trackLost;   // by connection
    int count = 0;
    int tracks = 0;
};

Missing MissingFixes(const GpsJournal& journal, CMapLayer* layer)
{
    Missing missing;
    const long long saved = LastRecordedFix(*layer);
    if (!journal.unnumbered.empty()) {
        const std::set<FixKey> held = NodeKeys(layer);
        for (const CGpsEpochFix& f : journal.unnumbered)
            if (!held.count(KeyOf(f.fix)))
                missing.unnumbered.push_back(&f);
    }
    missing.count = (int)missing.unnumbered.size();
    for (const GpsJournal::Connection& c : journal.connections) {
        missing.byConnection.emplace_back();
        for (const CGpsEpochFix& f : c.fixes)
            if (f.outcome == GpsFixOutcome::kNode && f.fix.sequence > saved)
                missing.byConnection.back().push_back(&f);
        missing.count += (int)missing.byConnection.back().size();
        const bool lost = c.waitingTrackFirstFix > 0 && !HoldsTrackFrom(layer, c.waitingTrackFirstFix);
        missing.trackLost.push_back(lost);
        missing.tracks += lost;
    }
    return missing;
}

// The id of the one polyline of `layer` whose "Fix" is `firstFix`; none
// where the layer holds none or several.
std::optional<long long> OnlyTrackFrom(const CMapLayer* layer, long long firstFix)
{
    const int field = layer->FindField("Fix");
    CSQLiteDatabase* db = layer->GetDatabase();
    if (field < 0 || !db || firstFix <= 0)
        return std::nullopt;
    CSQLiteStatement found;
    db->Prepare("select g.mapeID from _MapGeoData g join _MapMetaData m on m.mapeID=g.mapeID where "
                "g.mapeObjectType=? and cast(m." + SqlColumnName(layer->GetField(field).GetColumnName()) +
                    " as integer)=? limit 2;",
                found);
    if (found.IsEmpty())
        return std::nullopt;
    found.BindInt64(0, MAP_OBJECT_POLYLINE);
    found.BindInt64(1, firstFix);
    if (found.Step() != SQLITE_ROW)
        return std::nullopt;
    const long long id = found.ColumnInt64(0);
    return found.Step() == SQLITE_ROW ? std::nullopt : std::optional<long long>(id);
}

// The track the layer holds of a connection: the object the journal names,
// when it is a polyline whose "Fix" is the connection's first. Null for none.
std::unique_ptr<CMapPolyline> StoredTrack(CMapLayer* layer, const GpsJournal::Connection& c)
{
    const int field = layer->FindField("Fix");
    if (c.trackId < 0 || field < 0)
        return nullptr;
    const auto track = [&](long long id) -> std::unique_ptr<CMapPolyline> {
        if (id < 0 || id > INT_MAX)
            return nullptr;
        std::unique_ptr<CMapObject> object(layer->ReadObject((int)id, FALSE, TRUE));
        auto* read = dynamic_cast<CMapPolyline*>(object.get());
        if (!read || read->GetType() != MAP_OBJECT_POLYLINE || atoll(read->GetAttributeText(field)) != c.trackFirstFix)
            return nullptr;
        object.release();
        read->LoadGeometry();
        return std::unique_ptr<CMapPolyline>(read);
    };
    if (std::unique_ptr<CMapPolyline> named = track(c.trackId))
        return named;
    // A database table keyed otherwise than by whole numbers gives its rows
    // the map's ids anew at each opening: the track saved there is the one
    // that starts at the connection's first fix.
    const std::optional<long long> id = OnlyTrackFrom(layer, c.trackFirstFix);
    return id ? track(*id) : nullptr;
}

// Draws the missing fixes again as the recording drew them: nodes, and their
// connection's track, extended when the layer holds it, else made anew
// through every placed fix of the connection.
void GiveBack(CMapWindowLink& link, CMapLayer* layer, const GpsJournal& journal, const Missing& missing)
{
    const CString error = PrepareGpsLayerFields(layer);
    if (!error.IsEmpty())
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    link.NotifyParent(MAPA_LAYER_BUILT, layer, 0);
    const CGpsFixTransform transform(*link.GetMapModel());
    CString told;
    const int recording = CGpsFixesWaitingForIds::NewRecording();
    const bool table = layer->GetStore().GetKind() == LayerStoreKind::Table;
    // `covered`: the vertices the track holds already, of the connection's
    // placed fixes from `ordinal` on (a track stored while fixes waited for
    // ids has theirs: they are not added twice).
    const auto place = [&](const std::vector<const CGpsEpochFix*>& fixes, CMapPolyline& track, int ordinal,
                           int covered) {
        for (const CGpsEpochFix* f : fixes) {
            CDoublePoint at;
            if (!transform.ToMap(f->fix.longitude, f->fix.latitude, at))
                continue;
            // A fix whose database server gave no id (its wait cancelled, the
            // server gone) waits with the map as the recording's did, and
            // those after it behind it.
            if (table && CGpsFixesWaitingForIds::CountIn(*link.GetMapModel(), *layer) > 0) {
                CGpsFixesWaitingForIds::Of(link).Add(recording, layer, at, f->fix);
            } else {
                CString failed;
                const CMapObject* node = PlaceGpsNode(link, layer, at.x, at.y, f->fix, failed);
                if (table && (!node || !failed.IsEmpty()))
                    CGpsFixesWaitingForIds::Of(link).Add(recording, layer, at, f->fix);
                else if (told.IsEmpty())
                    told = failed;
            }
            if (ordinal++ >= covered)
                track.AddDoublePoint(at.x, at.y);
        }
    };
    // A track whose id does not come (or whose fixes wait) waits with the map
    // as the recording's did.
    const auto store = [&](std::unique_ptr<CMapPolyline> track, long long firstFix) {
        if (table && CGpsFixesWaitingForIds::WaitsIn(*link.GetMapModel(), *layer)) {
            CGpsFixesWaitingForIds::Of(link).AddTrack(layer, std::move(track), firstFix);
            return;
        }
        const CString failed = StoreGpsTrack(link, *layer, *track, firstFix);
        if (table && !failed.IsEmpty())
            CGpsFixesWaitingForIds::Of(link).AddTrack(layer, std::move(track), firstFix);
        else if (told.IsEmpty())
            told = failed;
    };
    if (!missing.unnumbered.empty()) {
        auto track = std::make_unique<CMapPolyline>();
        place(missing.unnumbered, *track, 0, 0);
        store(std::move(track), 0);
    }
    for (size_t i = 0; i < journal.connections.size(); ++i) {
        const std::vector<const CGpsEpochFix*>& fixes = missing.byConnection[i];
        const GpsJournal::Connection& c = journal.connections[i];
        if (fixes.empty()) {
            if (!missing.trackLost[i])
                continue;
            // Every fix in the layer, the track the recording left waiting
            // not: made again through them.
            auto track = std::make_unique<CMapPolyline>();
            for (const CGpsEpochFix& f : c.fixes) {
                CDoublePoint at;
                if (f.outcome == GpsFixOutcome::kNode && transform.ToMap(f.fix.longitude, f.fix.latitude, at))
                    track->AddDoublePoint(at.x, at.y);
            }
            store(std::move(track), c.waitingTrackFirstFix);
            continue;
        }
        std::unique_ptr<CMapPolyline> track = StoredTrack(layer, c);
        int ordinal = 0;   // of the first missing fix among the connection's placed
        for (const CGpsEpochFix& f : c.fixes)
            ordinal += f.outcome == GpsFixOutcome::kNode && f.fix.sequence < fixes.front()->fix.sequence;
        long long first = c.trackFirstFix;
        if (!track) {
            // Made anew through the connection's placed fixes before these.
            track = std::make_unique<CMapPolyline>();
            first = 0;
            for (const CGpsEpochFix& f : c.fixes) {
                CDoublePoint at;
                if (f.outcome != GpsFixOutcome::kNode || f.fix.sequence >= fixes.front()->fix.sequence ||
                    !transform.ToMap(f.fix.longitude, f.fix.latitude, at))
                    continue;
                if (!first)
                    first = f.fix.sequence;
                track->AddDoublePoint(at.x, at.y);
            }
            if (!first)
                first = fixes.front()->fix.sequence;
        }
        place(fixes, *track, ordinal, track->GetPointCount());
        store(std::move(track), first);
    }
    if (const int waiting = CGpsFixesWaitingForIds::CountIn(*link.GetMapModel(), *layer); waiting > 0) {
        CString wait;
        wait.Format("%d of the positions wait for ids from the database server of the layer \"%s\": they are "
                    "added once it answers, and the recording's journal keeps them until a save has written them.",
                    waiting, layer->GetName().GetString());
        told = told.IsEmpty() ? wait : told + "\r\n\r\n" + wait;
    }
    if (!told.IsEmpty())
        AfxMessageBox(told, MB_OK | MB_ICONEXCLAMATION);
    ReleaseCapture();
    layer->RecalcBounds();
    link.SetModified(1);
    link.InvalidateMap(nullptr, TRUE);
}

CMapLayer* LayerWithFile(CMapModel& map, const CString& file)
{
    for (POSITION pos = map.GetFirstLayerPosition(); pos;) {
        CMapLayer* layer = map.GetNextLayer(pos);
        if (SameFile(CGpsRecordingJournal::LayerFileOf(*layer), file))
            return layer;
    }
    return nullptr;
}

// The journals to look at: those beside the map's layers and those listed.
std::vector<CString> Candidates(CMapModel& map)
{
    std::vector<CString> journals = CGpsRecordingJournal::Listed();
    for (POSITION pos = map.GetFirstLayerPosition(); pos;) {
        const CString file = CGpsRecordingJournal::LayerFileOf(*map.GetNextLayer(pos));
        if (!file.IsEmpty())
            journals.push_back(CGpsRecordingJournal::PathFor(file));
    }
    std::vector<CString> unique;
    for (const CString& j : journals)
        if (std::none_of(unique.begin(), unique.end(), [&](const CString& u) { return u == j; }))
            unique.push_back(j);
    return unique;
}
}

int OfferGpsRecordings(CMapWindowLink& link)
{
    // The question's own message loop may bring another offer (a layer loaded
    // for a journal announces itself): one offer at a time.
    static bool offering = false;
    if (offering)
        return 0;
    offering = true;
    struct Done {
        ~Done() { offering = false; }
    } done;
    CMapModel& map = *link.GetMapModel();
    const CString mapFile = CGpsRecordingJournal::MapFileOf(map);
    int offered = 0;
    for (const CString& path : Candidates(map)) {
        std::error_code error;
        if (CGpsRecordingJournal::IsOwned(path))
            continue;
        if (!fs::exists(path.GetString(), error)) {
            CGpsRecordingJournal::Remove(path);   // listed, but gone
            continue;
        }
        GpsJournal journal;
        if (!CGpsRecordingJournal::Read(path, journal))
            continue;
        CMapLayer* layer = LayerWithFile(map, journal.layerFile);
        if (!layer) {
            // A layer made for the recording that the saved workspace does not
            // list yet: it belongs to this map when the journal says so.
            if (!SameFile(journal.mapFile, mapFile) || !fs::exists(journal.layerFile.GetString(), error))
                continue;
            try {
                if (map.OpenLayer(journal.layerFile, nullptr))
                    layer = LayerWithFile(map, journal.layerFile);
            } catch (const CSQLiteException&) {
                AfxMessageBox("The layer file " + journal.layerFile + " of an unsaved GPS recording cannot be opened.",
                              MB_OK | MB_ICONEXCLAMATION);
            }
            if (!layer)
                continue;
            link.NotifyParent(MAPA_LAYER_LOADED, layer, 0);
            link.SetModified(1);
            link.InvalidateMap(nullptr, TRUE);
        }
        const Missing missing = MissingFixes(journal, layer);
        if (missing.count == 0 && missing.tracks == 0) {
            CGpsRecordingJournal::Remove(path);
            continue;
        }
        ++offered;
        // Taken by this run from here on: never offered twice.
        CGpsRecordingJournal::Own(path);
        CString question;
        if (missing.count > 0)
            question.Format("A GPS recording into the layer \"%s\" was not saved before the program ended: %d "
                            "positions.\r\n\r\nDo you want to add them to the layer again? No discards them.",
                            layer->GetName().GetString(), missing.count);
        else
            question.Format("The track of a GPS recording into the layer \"%s\" was not saved before the map "
                            "closed, its positions were.\r\n\r\nDo you want to add the track to the layer again? No "
                            "discards it.",
                            layer->GetName().GetString());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            CGpsRecordingJournal::Remove(path);
            continue;
        }
        // The journal stays until the map is saved.
        GiveBack(link, layer, journal, missing);
    }
    return offered;
}

void DropGpsRecordingJournals(const CMapModel& map)
{
    for (POSITION pos = map.GetFirstLayerPosition(); pos;) {
        const CMapLayer* layer = map.GetNextLayer(pos);
        const CString file = CGpsRecordingJournal::LayerFileOf(*layer);
        const bool waiting = CGpsFixesWaitingForIds::WaitsIn(map, *layer);
        if (waiting)
            CGpsRecordingJournal::CarryBesideMap(*layer);
        // A recording running into the layer goes on into its journal: the
        // fixes saved are those up to the layer's last "Fix". Fixes and
        // tracks waiting for ids are in no layer yet: their journal stays.
        if (file.IsEmpty())
            continue;
        const CString journal = CGpsRecordingJournal::PathFor(file);
        if (!CGpsRecordingJournal::IsWriting(journal) && !waiting) {
            CGpsRecordingJournal::Remove(journal);
            continue;
        }
        // The journal stays: a track it says waited that this save wrote is
        // not made again by a later recovery, even once the user deleted it.
        std::error_code error;
        if (fs::exists(journal.GetString(), error))
            CGpsRecordingJournal::NoteTracksSaved(journal,
                                                  [layer](long long first) { return HoldsTrackFrom(layer, first); });
    }
}
