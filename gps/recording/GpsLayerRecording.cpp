// The GPS fields of a layer, and the storing of a recording's nodes and track.
#include "gps/recording/GpsLayerRecording.h"

#include "gps/recording/GpsRecordedFix.h"

#include "core/MapField.h"
#include "core/MapStyle.h"
#include "core/SQLiteException.h"
#include "core/WriteFailure.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapObject.h"
#include "model/layers/MapWindowLink.h"
#include "model/polygons/MapPolyline.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
CString SequenceText(const CGpsRecordedFix& fix)
{
    CString text;
    if (fix.sequence > 0)
        text.Format("%lld", fix.sequence);
    return text;
}

const GpsRecordedField kFields[] = {
    {"Latitude", FIELD_TYPE_STRING, 128, [](const CGpsRecordedFix& f) { return f.LatitudeAttribute(); }},
    {"Longitude", FIELD_TYPE_STRING, 128, [](const CGpsRecordedFix& f) { return f.LongitudeAttribute(); }},
    {"SatelliteView", FIELD_TYPE_STRING, 128, [](const CGpsRecordedFix& f) { return f.satellites; }},
    {"Time", FIELD_TYPE_STRING, 128, [](const CGpsRecordedFix& f) { return f.TimeAttribute(); }},
    {"Date", FIELD_TYPE_DATE, 10, [](const CGpsRecordedFix& f) { return f.date; }},
    {"Altitude", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.altitude; }},
    {"GeoidSeparation", FIELD_TYPE_DOUBLE, 8, [](const CGpsRecordedFix& f) { return f.geoidSeparation; }},
    {"Fix", FIELD_TYPE_INTEGER, 10, SequenceText},
};
}

const GpsRecordedField* GpsRecordedFields(int& count)
{
    count = (int)std::size(kFields);
    return kFields;
}

CString PrepareGpsLayerFields(CMapLayer* layer)
{
    std::vector<CMapField> before;
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        before.push_back(layer->GetField(i));
    const CString oldColumns = layer->GetMetaDataColumns();
    for (const GpsRecordedField& field : kFields)
        layer->AddField(CMapField(field.name, field.type, field.width));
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

CString StoreGpsTrack(CMapWindowLink& map, CMapLayer& layer, CMapPolyline& track, long long firstFix)
{
    if (track.GetPointCount() < 1)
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
        map.SetModified(1);
    } catch (const CSQLiteException&) {
        return CannotWriteMessage(layer.GetFilePath());
    }
    return CString();
}
