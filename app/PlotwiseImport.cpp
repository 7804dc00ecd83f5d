#include "app/PlotwiseImport.h"

#include "core/DoublePoint.h"
#include "core/DoubleRect.h"
#include "core/MapField.h"
#include "core/SQLiteException.h"
#include "convert/LeftOutList.h"
#include "gps/recording/GpsFixTransform.h"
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
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <optional>

namespace {
// The handheld's double as text that reads back as the same double: six
// decimals where they do, as the attribute has always looked, else the
// shortest text that does.
CString ExactDegreesText(double degrees)
{
    CString text;
    text.Format("%f", degrees);
    if (std::strtod(text, nullptr) == degrees)
        return text;
    char digits[32];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, degrees);
    return CString(digits, int(r.ptr - digits));
}
}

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
    for (const CMapField& field : before)
        kept.push_back(field.GetColumnName());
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
    CMapModel* model = map.GetMapModel();
    // The handheld records WGS 84 degrees: each position goes into the map's
    // system as a GPS fix does, and a node lies exactly there, not at the
    // screen pixel it falls on.
    const CGpsFixTransform transform(*model);
    struct Placed {
        const CPdbRecord* record;
        CDoublePoint at;
    };
    std::vector<Placed> placed;
    std::vector<long long> outside;
    placed.reserve(records.size());
    for (const CPdbRecord& r : records) {
        CDoublePoint at;
        if (transform.ToMap(r.longitude, r.latitude, at))
            placed.push_back({&r, at});
        else
            outside.push_back(r.number);
    }
    if (!outside.empty()) {
        CString text;
        text.Format("%d record(s) hold a position that the map's coordinate system cannot take; they were left out "
                    "(record number %s).",
                    (int)outside.size(), LeftOutList(outside).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    if (placed.empty())
        return 0;
    if (!AddPositionFields(layer))
        return 0;
    map.NotifyParent(MAPA_LAYER_BUILT, layer, 0);

    CDoubleRect extent(placed[0].at.x, placed[0].at.y, placed[0].at.x, placed[0].at.y);
    for (const Placed& p : placed) {
        extent.left = std::min(extent.left, p.at.x);
        extent.right = std::max(extent.right, p.at.x);
        extent.bottom = std::min(extent.bottom, p.at.y);
        extent.top = std::max(extent.top, p.at.y);
    }
    CRect client;
    map.GetClientRect(&client);
    const int height = std::max(1, (int)client.Height());
    double zoom = std::max(extent.top - extent.bottom, extent.right - extent.left) / height;
    double x0 = extent.left;
    double y0 = extent.bottom;
    if (!(zoom > 0) || !std::isfinite(zoom)) {
        // All positions on one point: the first view of a GPS recording there,
        // centred on it.
        zoom = transform.FirstZoomAt(placed[0].record->longitude, placed[0].record->latitude);
        x0 = extent.left - zoom * client.Width() / 2;
        y0 = extent.bottom - zoom * height / 2;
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
    for (const Placed& p : placed) {
        // The pixel serves the feedback on the window only.
        const CPoint pixel = MapToDevicePoint(p.at.x, p.at.y, model->GetXOffset(), model->GetYOffset(),
                                              model->GetZoom(), model->GetViewHeight());
        CMapObject* node = map.PlaceNodeAt(p.at.x, p.at.y, layer);
        track->AddDoublePoint(p.at.x, p.at.y);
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
        node->SetAttributeByName("Latitude", ExactDegreesText(p.record->latitude));
        node->SetAttributeByName("Longitude", ExactDegreesText(p.record->longitude));
        layer->RewriteObject(node);
        node->SetAttributesModified(TRUE);
        node->SaveChanges();
        map.InvalidateObject(node);
        map.NotifyParent(MAPA_OBJECT_EXTENDED, node, 0);
        map.DeselectObject(node, TRUE);
    }
    // As after a click of the node tool, Select is the current tool.
    g_currentTool = TOOL_SELECT;
    // The track is the layer's from here on, as every stored polyline is its row.
    layer->AddObject(track.get(), TRUE);
    map.InvalidateObject(track.get());
    map.NotifyParent(MAPA_OBJECT_ADDED, track.get(), 0);
    map.SetModified(1);
    layer->SetBounds(ComputeObjectsExtent(model));
    map.InvalidateMap(nullptr, TRUE);
    return nodes;
}
