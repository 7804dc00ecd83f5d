#include "app/PlotwiseImport.h"

#include "core/DoublePoint.h"
#include "core/DoubleRect.h"
#include "core/MapField.h"
#include "core/SQLiteException.h"
#include "mapwindow/MapTool.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/polygons/MapPolyline.h"
#include "platform/base/MessageBox.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// The Latitude and Longitude fields, with the layer's other fields and their values kept.
bool AddPositionFields(CMapLayer* layer)
{
    std::vector<CMapField> before;
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        before.push_back(layer->GetField(i));
    const CString oldColumns = layer->GetMetaDataColumns();
    for (const char* name : {"Latitude", "Longitude"})
        layer->AddField(CMapField(name, 3, 128));
    std::vector<CString> kept{"mapeID"};
    for (const CMapField& field : before) {
        CString name = field.GetName();
        CMapLayer::MakeFieldNameSafe(name);
        kept.push_back(name);
    }
    try {
        layer->RebuildMetaDataTable(oldColumns, kept, layer->GetMetaDataColumns());
    } catch (const CSQLiteException& e) {
        AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// The feedback square: 7 x 7 pixels from 2 up and left of the pixel.
void InvertSquare(CDC& dc, CPoint p) { dc.PatBlt(p.x - 2, p.y - 2, 7, 7, DSTINVERT); }

}

CDoubleRect ComputeObjectsExtent(CMapModel* map)
{
    std::optional<CDoubleRect> extent;
    for (POSITION pos = map->GetFirstLayerPosition(); pos;) {
        CMapLayer* layer = map->GetNextLayer(pos);
        CArray<int, int> ids;
        layer->GetAllIDs(ids, true);
        for (INT_PTR k = 0; k < ids.GetSize(); ++k) {
            std::unique_ptr<CMapObject> object(layer->ReadObject(ids[k], FALSE, FALSE));
            if (!object || CMapLayer::IsPointObjectType(object->GetType()))
                continue;
            const CDoubleRect box = object->GetBoundary();
            extent = extent ? extent->Union(box) : box;
        }
    }
    return extent.value_or(map->GetExtent());
}

int DrawPlotwiseRecords(CMUIMap& map, CMapLayer* layer, const std::vector<CPdbRecord>& records)
{
    if (!layer || records.empty())
        return 0;
    if (!AddPositionFields(layer))
        return 0;
    map.NotifyParent(MAPA_LAYER_BUILT, layer, 0);

    double minLat = records[0].latitude, maxLat = minLat, minLon = records[0].longitude, maxLon = minLon;
    for (const CPdbRecord& r : records) {
        minLat = std::min(minLat, r.latitude);
        maxLat = std::max(maxLat, r.latitude);
        minLon = std::min(minLon, r.longitude);
        maxLon = std::max(maxLon, r.longitude);
    }
    CMapModel* model = map.GetMapModel();
    CRect client;
    map.GetClientRect(&client);
    const int height = std::max(1, (int)client.Height());
    double zoom = std::max(maxLat - minLat, maxLon - minLon) / height;
    double x0 = minLon;
    double y0 = minLat;
    if (!(zoom > 0) || !std::isfinite(zoom)) {
        // All positions on one point: keep a usable scale and centre the view on it.
        zoom = model->GetZoom() > 0 && std::isfinite(model->GetZoom()) ? model->GetZoom() : 1e-5;
        x0 = minLon - zoom * client.Width() / 2;
        y0 = minLat - zoom * height / 2;
    }
    model->SetZoom(zoom);
    model->SetXOffset(x0);
    model->SetYOffset(y0);
    model->UpdateViewRect(x0, y0);
    map.InvalidateMap(nullptr, TRUE);

    auto track = std::make_unique<CMapPolyline>();
    CClientDC dc(&map);
    std::optional<CPoint> previous;
    int nodes = 0;
    for (const CPdbRecord& r : records) {
        const CPoint pixel =
            MapToDevicePoint(r.longitude, r.latitude, model->GetXOffset(), model->GetYOffset(), model->GetZoom(),
                             model->GetViewHeight());
        map.StartToolAt(pixel.x, pixel.y, TOOL_NODE);
        CMapObject* node = map.GetFirstSelectedObject();
        CMapTool::AppendTrackPoint(&map, pixel.x, pixel.y, track.get());
        CMapTool::UpdatePositionText(&map, pixel.x, pixel.y, node);
        if (previous) {
            InvertSquare(dc, *previous);
            CMapTool::DrawXorLine(&dc, previous->x, previous->y, pixel.x, pixel.y, CMapTool::kBandColour, PS_SOLID);
        }
        InvertSquare(dc, pixel);
        previous = pixel;
        if (!node || node->GetType() != MAP_OBJECT_NODE)
            continue;
        ++nodes;
        if (CMapStyle* style = node->GetStyle())
            style->SetSymbolChar('.');
        CString text;
        text.Format("%f", r.latitude);
        node->SetAttributeByName("Latitude", text);
        text.Format("%f", r.longitude);
        node->SetAttributeByName("Longitude", text);
        layer->RewriteObject(node);
        node->SetAttributesModified(TRUE);
        node->SaveChanges();
        map.InvalidateObject(node);
        map.NotifyParent(MAPA_OBJECT_EXTENDED, node, 0);
        map.DeselectObject(node, TRUE);
    }
    // The track is the layer's from here on, as every stored polyline is its row.
    layer->AddObject(track.get(), TRUE);
    map.InvalidateObject(track.get());
    map.NotifyParent(MAPA_OBJECT_ADDED, track.get(), 0);
    map.SetModified(1);
    layer->SetBounds(ComputeObjectsExtent(model));
    map.InvalidateMap(nullptr, TRUE);
    return nodes;
}
