// The GPS fields of a layer, and the storing of a recording's nodes and track.
#include "gps/recording/GpsLayerRecording.h"

#include "gps/recording/GpsRecordedFix.h"

#include "core/MapField.h"
#include "core/MapStyle.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/WriteFailure.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapObject.h"
#include "model/layers/MapWindowLink.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyline.h"
#include "model/store/LayerStore.h"
#include "model/store/RecordedHeights.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace {
CString SequenceText(const CGpsRecordedFix& fix)
{
    CString text;
    if (fix.sequence > 0)
        text.Format("%lld", fix.sequence);
    return text;
}

CString AveragedText(const CGpsRecordedFix& fix)
{
    CString text;
    if (fix.averagedFixes > 0)
        text.Format("%d", fix.averagedFixes);
    return text;
}

// The first kBaseFields every recording writes; the rest, the fix's quality,
// a layer recorded into before they existed gets only when the user wants
// them (GpsLayerFieldOffer).
constexpr int kBaseFields = 8;
const GpsRecordedField kFields[] = {
    {"Latitude", FIELD_TYPE_STRING, 128, [](const CGpsRecordedFix& f) { return f.LatitudeAttribute(); }},
    {"Longitude", FIELD_TYPE_STRING, 128, [](const CGpsRecordedFix& f) { return f.LongitudeAttribute(); }},
    {"SatelliteView", FIELD_TYPE_STRING, 128, [](const CGpsRecordedFix& f) { return f.satellites; }},
    {"Time", FIELD_TYPE_STRING, 128, [](const CGpsRecordedFix& f) { return f.TimeAttribute(); }},
    {"Date", FIELD_TYPE_DATE, 10, [](const CGpsRecordedFix& f) { return f.date; }},
    {"Altitude", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.altitude; }},
    {"GeoidSeparation", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.geoidSeparation; }},
    {"Fix", FIELD_TYPE_INTEGER, 10, SequenceText},
    {"FixQuality", FIELD_TYPE_INTEGER, 10, [](const CGpsRecordedFix& f) { return f.quality; }},
    {"FixType", FIELD_TYPE_STRING, 16, [](const CGpsRecordedFix& f) { return GpsFixTypeWords(f.quality); }},
    {"SatellitesUsed", FIELD_TYPE_INTEGER, 10, [](const CGpsRecordedFix& f) { return f.satellites; }},
    {"HDOP", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.hdop; }},
    {"PDOP", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.pdop; }},
    {"VDOP", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.vdop; }},
    {"LatitudeError", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.latitudeError; }},
    {"LongitudeError", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.longitudeError; }},
    {"AltitudeError", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.altitudeError; }},
    {"DgpsAge", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.dgpsAge; }},
    {"DgpsStation", FIELD_TYPE_INTEGER, 10, [](const CGpsRecordedFix& f) { return f.dgpsStation; }},
    {"AntennaHeight", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.antennaHeight; }},
    {"GroundAltitude", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.GroundAltitude(); }},
    {"AveragedFixes", FIELD_TYPE_INTEGER, 10, AveragedText},
    {"StdDevEast", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.sdEast; }},
    {"StdDevNorth", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.sdNorth; }},
    {"StdDevUp", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.sdUp; }},
};

// Where a layer keeps what its recordings were told: a table of its own in
// the layer's file, which the program's other readers pass over.
const char kSettingsTable[] = "_GpsRecording";
const char kQualityDeclined[] = "QualityFieldsDeclined";

bool HasAnyField(const CMapLayer& layer, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (layer.FindField(kFields[i].name) >= 0)
            return true;
    return false;
}

bool QualityDeclined(CMapLayer& layer)
{
    CSQLiteDatabase* db = layer.GetDatabase();
    if (!db || !db->GetHandle())
        return false;
    try {
        if (db->QueryInt(CString("select count(*) from sqlite_master where type='table' and name='") +
                         kSettingsTable + "';") != 1)
            return false;
        return db->QueryInt(CString("select count(*) from ") + kSettingsTable + " where Name='" +
                            kQualityDeclined + "';") > 0;
    } catch (const CSQLiteException&) {
        return false;
    }
}
}

GpsLayerFieldOffer GetGpsLayerFieldOffer(CMapLayer& layer)
{
    // A layer never recorded into gets every field; one that has the quality's
    // fields (all or some) gets the rest without a question.
    if (!HasAnyField(layer, 0, kBaseFields) || HasAnyField(layer, kBaseFields, (int)std::size(kFields)))
        return GpsLayerFieldOffer::kAll;
    return QualityDeclined(layer) ? GpsLayerFieldOffer::kDeclined : GpsLayerFieldOffer::kAsk;
}

CString DeclineGpsQualityFields(CMapLayer& layer)
{
    CSQLiteDatabase* db = layer.GetDatabase();
    if (!db || !db->GetHandle())
        return CString();
    try {
        db->ExecuteChecked(CString("create table if not exists ") + kSettingsTable + " (Name TEXT PRIMARY KEY, Value TEXT);");
        db->ExecuteChecked(CString("insert or replace into ") + kSettingsTable + " values('" + kQualityDeclined + "','1');");
    } catch (const CSQLiteException&) {
        return CannotWriteMessage(layer.GetFilePath());
    }
    return CString();
}

const GpsRecordedField* GpsRecordedFields(int& count)
{
    count = (int)std::size(kFields);
    return kFields;
}

namespace {
// Adds the first `count` recorded fields the layer lacks.
CString AddFields(CMapLayer* layer, int count)
{
    // Another program's table keeps its own columns: the fixes fill those
    // named as recorded fields, and the journal keeps every fix whole.
    if (layer->GetStore().IsOtherProgramsTable())
        return CString();
    std::vector<CMapField> before;
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        before.push_back(layer->GetField(i));
    const CString oldColumns = layer->GetMetaDataColumns();
    for (int i = 0; i < count; ++i)
        layer->AddField(CMapField(kFields[i].name, kFields[i].type, kFields[i].width));
    const CString newColumns = layer->GetMetaDataColumns();
    if (newColumns == oldColumns)
        return CString();
    std::vector<CString> kept{"mapeID"};
    for (const CMapField& field : before) {
        if (!layer->HasField(field))
            continue;
        kept.push_back(field.GetColumnName());
    }
    try {
        layer->RebuildMetaDataTable(oldColumns, kept, newColumns);
    } catch (const CSQLiteException&) {
        return CannotWriteMessage(layer->GetFilePath());
    }
    return CString();
}
}

CString PrepareGpsLayerFields(CMapLayer* layer)
{
    return AddFields(layer, GetGpsLayerFieldOffer(*layer) == GpsLayerFieldOffer::kAll ? (int)std::size(kFields)
                                                                                      : kBaseFields);
}

CString AddGpsQualityFields(CMapLayer* layer)
{
    return AddFields(layer, (int)std::size(kFields));
}

namespace {
// Another program's table takes the receiver's height with a new node where
// it keeps one with every vertex, though it has no column for the recorded
// fields: kept beside the node in the working file. The height is the ground
// mark's, what the surveyor measures (the antenna's altitude less its height
// above the mark), above mean sea level as the GGA gives it: the geoid
// separation is the receiver's model, and adding it would make the height an
// ellipsoidal one no digit of which the receiver wrote.
void KeepGroundHeight(CMapLayer& layer, const CMapObject& node, const CGpsRecordedFix& fix)
{
    const CString height = fix.GroundAltitude();
    CSQLiteDatabase* db = layer.GetDatabase();
    const auto* placed = dynamic_cast<const CMapNode*>(&node);
    if (height.IsEmpty() || !placed || !db || !db->GetHandle() || !layer.GetStore().IsOtherProgramsTable())
        return;
    const CFloatPoint at = placed->GetPosition();
    KeepRecordedHeights(*db, node.GetMapeID(), {RecordedHeight{at.x, at.y, height}});
}
}

CString StoreGpsNode(CMapWindowLink& map, CMapObject* node, const CGpsRecordedFix& fix)
{
    if (CMapStyle* style = node->GetStyle())
        style->SetSymbolChar('.');
    for (const GpsRecordedField& field : kFields)
        node->SetAttributeByName(field.name, field.value(fix));
    CString error;
    try {
        if (CMapLayer* layer = node->GetLayer()) {
            layer->RewriteObject(node);
            node->SetAttributesModified(TRUE);
            node->SaveChanges();
            KeepGroundHeight(*layer, *node, fix);
        }
    } catch (const CSQLiteException&) {
        error = CannotWriteMessage(node->GetLayer()->GetFilePath());
    }
    map.InvalidateObject(node);
    map.NotifyParent(MAPA_OBJECT_EXTENDED, node, 0);
    map.DeselectObject(node, TRUE);
    return error;
}

CMapObject* PlaceGpsNode(CMapWindowLink& map, CMapLayer* layer, double x, double y, const CGpsRecordedFix& fix,
                         CString& error)
{
    error.Empty();
    CMapObject* node = map.PlaceNodeAt(x, y, layer);
    if (node)
        error = StoreGpsNode(map, node, fix);
    return node;
}

long long LastRecordedFix(CMapLayer& layer)
{
    const int field = layer.FindField("Fix");
    if (field < 0)
        return 0;
    long long last = 0;
    for (POSITION pos = layer.GetPointObjects().GetHeadPosition(); pos;) {
        const CString text = layer.GetPointObjects().GetNext(pos)->GetAttributeText(field);
        last = std::max(last, std::atoll(text));
    }
    return last;
}

namespace {
// A track goes into another program's table that keeps heights with the
// heights of its fixes: the track runs through the nodes placed for them,
// each vertex at its node's very position, so that each vertex takes the
// height kept for the recorded node there. A vertex with none (its node
// moved, removed, or not placed yet) leaves the whole track without heights
// here, and so does one where recorded nodes of different heights lie
// (which fix it was cannot be told): its save is refused rather than given
// one. The save takes them only where the vertices still lie there.
void KeepTrackHeights(CMapLayer& layer, CMapPolyline& track)
{
    CSQLiteDatabase* db = layer.GetDatabase();
    if (!db || !db->GetHandle() || !layer.GetStore().IsOtherProgramsTable() || track.GetMapeID() < 0)
        return;
    std::vector<long long> ids;
    for (POSITION pos = layer.GetPointObjects().GetHeadPosition(); pos;)
        if (const auto* node = dynamic_cast<const CMapNode*>(layer.GetPointObjects().GetNext(pos)))
            ids.push_back(node->GetMapeID());
    // The nodes' heights by their positions; empty: two differ there.
    std::map<std::pair<double, double>, std::optional<double>> heightAt;
    for (const auto& [id, vertices] : ReadRecordedHeights(*db, ids)) {
        if (vertices.size() != 1)
            continue;
        const KeptVertex& v = vertices[0];
        const auto [at, added] = heightAt.emplace(std::make_pair(v.x, v.y), v.z);
        if (!added && at->second != v.z)
            at->second.reset();
    }
    std::vector<RecordedHeight> heights;
    for (int k = 0; k < track.GetPointCount(); ++k) {
        const CFloatPoint p = track.GetPoint(k);
        const auto found = heightAt.find({p.x, p.y});
        if (found == heightAt.end() || !found->second) {
            DropRecordedHeights(*db, track.GetMapeID());
            return;
        }
        // Seventeen digits give back the very double the node's digits read as.
        CString text;
        text.Format("%.17g", *found->second);
        heights.push_back(RecordedHeight{p.x, p.y, text});
    }
    KeepRecordedHeights(*db, track.GetMapeID(), heights);
}
}

CString StoreGpsTrack(CMapWindowLink& map, CMapLayer& layer, CMapPolyline& track, long long firstFix)
{
    // A table of points alone would refuse every save while it held one;
    // the nodes hold each position the track would.
    if (track.GetPointCount() < 1 || (!layer.GetStore().TakesLines() && track.GetLayer() != &layer))
        return CString();
    try {
        if (track.GetLayer() == &layer && track.GetMapeID() >= 0) {
            // Grown since it was stored: its rows and its place in the index
            // anew (the entry lies under the boundary it was stored with).
            layer.IndexRemove(track.GetMapeID(), track.GetBoundary(), true);
            layer.RewriteObject(&track);
            layer.IndexInsertObject(&track);
            layer.RecalcBounds();
            map.InvalidateObject(&track);
        } else {
            layer.AddObject(&track, TRUE);
            if (firstFix > 0) {
                CString text;
                text.Format("%lld", firstFix);
                track.SetAttributeByName("Fix", text);
                track.SaveChanges();
            }
            map.InvalidateObject(&track);
            map.NotifyParent(MAPA_OBJECT_ADDED, &track, 0);
        }
        KeepTrackHeights(layer, track);
        map.SetModified(1);
    } catch (const CSQLiteException&) {
        return CannotWriteMessage(layer.GetFilePath());
    }
    return CString();
}
