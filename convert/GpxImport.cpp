// The GPX import: a GPX file's waypoints, routes and track segments into the
// objects of a new layer file.
#include "convert/GpxFiles.h"
#include "convert/GpxPointTexts.h"
#include "convert/GpxReader.h"

#include "convert/ConvertHooks.h"
#include "convert/LeftOutList.h"
#include "convert/NewLayerFile.h"
#include "convert/ShapeSystem.h"
#include "convert/StorableCoordinates.h"
#include "core/DoubleRect.h"
#include "core/MapField.h"
#include "core/MapFieldValue.h"
#include "core/MapStyle.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapWindowLink.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolyline.h"
#include "platform/base/MessageBox.h"

#include <ogr_spatialref.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace {

// What stops an import after the layer file was begun.
struct GpxRefusal {
    CString message;
};

// A point or object of the file as the user finds it there: "track point 17
// on line 40".
struct Named {
    const char* kind;
    GpxPlace place;
    CString Text() const
    {
        CString text;
        text.Format("%s %lld on line %lld", kind, place.number, place.line);
        return text;
    }
};

// Stores what the file holds as objects of the new layer, in file order.
class CGpxLayerWriter : public CGpxSink {
public:
    CGpxLayerWriter(CMapWindowLink* window, CMapLayer& layer, const CShapeTransform& transform, bool pointsAsNodes)
        : m_pWindow(window), m_Layer(layer), m_Transform(transform), m_bPointNodes(pointsAsNodes)
    {
    }

    void AddFields()
    {
        const CString oldColumns = m_Layer.GetMetaDataColumns();
        m_Fields[0] = m_Layer.AddField(CMapField(kGpxNameField, FIELD_TYPE_STRING, kGpxTextWidth));
        m_Fields[1] = m_Layer.AddField(CMapField(kGpxElevationField, FIELD_TYPE_STRING, kGpxTextWidth));
        m_Fields[2] = m_Layer.AddField(CMapField(kGpxTimeField, FIELD_TYPE_STRING, 32));
        m_Fields[3] = m_Layer.AddField(CMapField(kGpxDescField, FIELD_TYPE_STRING, kGpxTextWidth));
        m_Fields[4] = m_Layer.AddField(CMapField(kGpxCommentField, FIELD_TYPE_STRING, kGpxTextWidth));
        m_Fields[5] = m_Layer.AddField(CMapField(kGpxSymbolField, FIELD_TYPE_STRING, kGpxTextWidth));
        m_Fields[6] = m_Layer.AddField(CMapField(kGpxKindField, FIELD_TYPE_STRING, 16));
        m_Fields[7] = m_Layer.AddField(CMapField(kGpxPointsField, FIELD_TYPE_STRING, kGpxPointsWidth));
        m_Layer.RebuildMetaDataTable(oldColumns, {"mapeID"}, m_Layer.GetMetaDataColumns());
        for (int f = 0; f < m_Layer.GetFieldCount(); ++f)
            m_EmptyValues.emplace_back(m_Layer.GetField(f));
    }

    const GpxImportCounts& Counts() const { return m_Counts; }
    // The points left out for their coordinates, and the objects left out
    // because the map cannot hold them, as the user is told them.
    const std::vector<CString>& BadPoints() const { return m_BadPoints; }
    const std::vector<CString>& Refused() const { return m_Refused; }
    CDoubleRect Bounds() const { return m_Bounds.value_or(CDoubleRect()); }

    void Waypoint(const GpxPlace& place, double lon, double lat, const GpxValues& values) override
    {
        ++m_Counts.waypoints;
        std::vector<double> x{lon}, y{lat};
        const Named object{"waypoint", place};
        if (Place(x, y, &object))
            StoreNode(x[0], y[0], values, kGpxKindWaypoint);
    }

    void Route(GpxLine& route, const GpxValues& values) override
    {
        ++m_Counts.routes;
        const Named named{"route", route.place};
        // The route keeps its points' texts, one entry a vertex.
        const CString points = route.values.size() == route.lon.size() ? GpxPointTextsToJson(route.values) : "[]";
        std::vector<double> lon = route.lon, lat = route.lat;
        const bool placed = !lon.empty() && Place(lon, lat, &named);
        if (placed)
            StoreLine({{lon, lat}}, values, kGpxKindRoute, &points);
        if (m_bPointNodes && route.values.size() == route.lon.size())
            StorePointNodes(placed, lon, lat, route.lon, route.lat, route.values, kGpxKindRoutePoint);
    }

    void Track(const GpxPlace& place, std::vector<GpxLine>& segments, const GpxValues& values) override
    {
        ++m_Counts.tracks;
        // Every segment in one list of points, transformed at once: the track
        // is stored whole or not at all.
        std::vector<double> lon, lat, x, y;
        std::vector<GpxValues> pointValues;
        std::vector<size_t> sizes;
        for (GpxLine& segment : segments) {
            ++m_Counts.segments;
            m_Counts.trackPoints += (int)segment.lon.size();
            if (segment.lon.empty())
                continue;
            sizes.push_back(segment.lon.size());
            lon.insert(lon.end(), segment.lon.begin(), segment.lon.end());
            lat.insert(lat.end(), segment.lat.begin(), segment.lat.end());
            if (segment.values.size() == segment.lon.size())
                pointValues.insert(pointValues.end(), segment.values.begin(), segment.values.end());
        }
        if (lon.empty())
            return;
        x = lon;
        y = lat;
        const Named named{"track", place};
        const bool placed = Place(x, y, &named);
        if (placed) {
            std::vector<std::pair<std::vector<double>, std::vector<double>>> parts;
            size_t at = 0;
            for (const size_t size : sizes) {
                parts.emplace_back(std::vector<double>(x.begin() + (long)at, x.begin() + (long)(at + size)),
                                   std::vector<double>(y.begin() + (long)at, y.begin() + (long)(at + size)));
                at += size;
            }
            StoreLine(parts, values, kGpxKindTrack, nullptr);
        }
        if (m_bPointNodes && pointValues.size() == lon.size())
            StorePointNodes(placed, x, y, lon, lat, pointValues, kGpxKindTrackPoint);
    }

    void BadPoint(GpxPointKind kind, const GpxPlace& place) override
    {
        ++m_Counts.leftOut;
        m_BadPoints.push_back(Named{GpxPointKindName(kind), place}.Text());
    }

private:
    // Transforms the points in place and widens the bounds; false, with the
    // object named to be told (when it is one of the file), when any cannot
    // be stored.
    bool Place(std::vector<double>& x, std::vector<double>& y, const Named* object = nullptr)
    {
        bool ok = !x.empty() && m_Transform.Apply(x.data(), y.data(), (int)x.size());
        for (size_t i = 0; ok && i < x.size(); ++i)
            ok = IsStorableVertex(x[i], y[i]);
        if (!ok) {
            if (object) {
                m_Refused.push_back(object->Text());
                ++m_Counts.refused;
            }
            return false;
        }
        for (size_t i = 0; i < x.size(); ++i) {
            const CDoubleRect box(x[i], y[i], x[i], y[i]);
            m_Bounds = m_Bounds ? m_Bounds->Union(box) : box;
        }
        return true;
    }

    void Store(CMapObject& object, const GpxValues& values, const char* kind, const CString* points)
    {
        if (object.GetAttributeCount() == 0) {
            object.SetLayer(&m_Layer);
            object.SetStyle(m_Style);
            object.SetUseLayerStyle(TRUE);
            for (const CMapFieldValue& value : m_EmptyValues)
                object.AddAttribute(value);
        }
        object.SetMapeID(-1);
        const CString kindText = kind;
        const CString none;
        const CString* texts[] = {&values.name, &values.elevation, &values.time, &values.desc,
                                  &values.comment, &values.symbol, &kindText, points ? points : &none};
        for (int k = 0; k < 8; ++k) {
            if (m_Fields[k] >= 0)
                object.SetAttributeText(m_Fields[k], *texts[k]);
        }
        m_Layer.InsertObjectRows(&object);
        ++m_Counts.objects;
        object.SetAttributesModified(FALSE);
        if (m_pWindow) {
            m_pWindow->InvalidateObject(&object);
            m_pWindow->NotifyParent(MAPA_OBJECT_EXTENDED, &object, 0);
        }
    }

    void StoreNode(double x, double y, const GpxValues& values, const char* kind, const CString* points = nullptr)
    {
        if (!m_pNode)
            m_pNode = std::make_unique<CMapNode>();
        m_pNode->SetPosition(x, y);
        Store(*m_pNode, values, kind, points);
    }

    // A route or track of placed points, one list a segment: a line of one
    // point has no length and is kept as a node, one of several segments
    // is a polypolyline of a part each.
    void StoreLine(const std::vector<std::pair<std::vector<double>, std::vector<double>>>& parts,
                   const GpxValues& values, const char* kind, const CString* points)
    {
        if (parts.size() == 1 && parts[0].first.size() == 1) {
            StoreNode(parts[0].first[0], parts[0].second[0], values, kind, points);
            return;
        }
        if (parts.size() == 1) {
            if (!m_pLine)
                m_pLine = std::make_unique<CMapPolyline>();
            m_pLine->SetMapeID(-1);
            m_pLine->RemoveAllPoints();
            for (size_t i = 0; i < parts[0].first.size(); ++i)
                m_pLine->AddDoublePoint(parts[0].first[i], parts[0].second[i]);
            Store(*m_pLine, values, kind, points);
            return;
        }
        CMapPolyPolyline whole;
        for (const auto& [x, y] : parts) {
            auto part = std::make_unique<CMapPolyline>();
            for (size_t i = 0; i < x.size(); ++i)
                part->AddDoublePoint(x[i], y[i]);
            whole.AddPart(part.release());
        }
        Store(whole, values, kind, points);
    }

    // Each point of a route or track as a node of its own, after its line and
    // on its vertex (`x`, `y`, placed when `placed`); a line the map could not
    // take leaves out only the points that cannot be placed themselves.
    void StorePointNodes(bool placed, const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<double>& lon, const std::vector<double>& lat,
                         const std::vector<GpxValues>& values, const char* kind)
    {
        for (size_t i = 0; i < lon.size(); ++i) {
            std::vector<double> px{placed ? x[i] : lon[i]}, py{placed ? y[i] : lat[i]};
            if (placed || Place(px, py))
                StoreNode(px[0], py[0], values[i], kind);
        }
    }

    CMapWindowLink* m_pWindow;
    CMapLayer& m_Layer;
    const CShapeTransform& m_Transform;
    const bool m_bPointNodes;
    CMapStyle m_Style;
    // Name, elevation, time, description, comment, symbol, kind, point texts.
    int m_Fields[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<CMapFieldValue> m_EmptyValues;
    std::unique_ptr<CMapNode> m_pNode;
    std::unique_ptr<CMapPolyline> m_pLine;
    GpxImportCounts m_Counts;
    std::vector<CString> m_BadPoints;
    std::vector<CString> m_Refused;
    std::optional<CDoubleRect> m_Bounds;
};

void WriteLayerFile(CMapLayer& layer, CMapModel& map, CGpxLayerWriter& writer, CMapWindowLink* window,
                    const CString& gpxPath, bool pointsAsNodes)
{
    BeginLayerFileTables(layer);
    writer.AddFields();
    // A file read in one piece is read before a window could show its progress.
    std::error_code error;
    std::unique_ptr<CConvertProgress> progress;
    if (std::filesystem::file_size(gpxPath.GetString(), error) > kGpxReadPiece && !error)
        progress = MakeConvertProgress(window ? window->GetLinkWindow() : nullptr, "Reading GPX file...", 100);
    const GpxReadOutcome read = ReadGpxFile(gpxPath, pointsAsNodes, writer, progress.get());
    // The window goes before any message, which it would cover.
    progress.reset();
    if (read.result == GpxReadResult::kCancelled)
        throw CConversionCancelled{};
    if (read.result == GpxReadResult::kNoGpx)
        throw GpxRefusal{"The file could not be read as a GPX file.\n" + read.message};
    if (read.result == GpxReadResult::kDamaged)
        throw GpxRefusal{"The GPX file could not be read whole: " + read.message};
    WriteLayerPropertyRow(layer, map, CMapStyle(), writer.Bounds());
    layer.GetDatabase()->ExecuteChecked("COMMIT;");
}

// The closing message of an import that left out points or objects: each
// named by its kind, its number among those of its kind and its line.
void TellLeftOut(const CString& gpxPath, const CGpxLayerWriter& writer)
{
    CString text;
    if (!writer.BadPoints().empty())
        text.Format("%d point(s) of %s have a latitude or longitude that is missing, no number or beyond its "
                    "range; they were left out (%s).",
                    (int)writer.BadPoints().size(), gpxPath.GetString(), LeftOutList(writer.BadPoints()).GetString());
    if (!writer.Refused().empty()) {
        if (!text.IsEmpty())
            text += "\n";
        text.AppendFormat("%d object(s) of %s hold positions that the map's coordinate system cannot take or that "
                          "lie beyond what a layer holds; they were left out (%s).",
                          (int)writer.Refused().size(), gpxPath.GetString(), LeftOutList(writer.Refused()).GetString());
    }
    if (!text.IsEmpty())
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

GpxImportResult ImportGpxFileToLayerFile(CMapWindowLink* window, const CString& gpxPath, const CString& layerPath,
                                         bool pointsAsNodes, CMapModel* map, GpxImportCounts* counts)
{
    std::unique_ptr<CMapModel> defaults;
    CMapModel* target = map ? map : window ? window->GetMapModel() : (defaults = std::make_unique<CMapModel>()).get();
    CNewLayerFile file(layerPath, "GPX file");
    if (!file.MayReplace(*target))
        return GpxImportResult::kRefused;
    // GPX positions are WGS 84 longitudes and latitudes; a map without a
    // system takes them as they stand.
    CShapeTransform transform;
    if (const OGRSpatialReference* mapSystem = target->GetSpatialReference()) {
        OGRSpatialReference wgs84;
        wgs84.SetWellKnownGeogCS("WGS84");
        if (!transform.Create(wgs84, *mapSystem)) {
            AfxMessageBox("WGS 84 cannot be transformed into the map's coordinate system: the GPX file cannot be "
                          "imported.\nNo layer file was written.",
                          MB_OK | MB_ICONEXCLAMATION);
            return GpxImportResult::kFailed;
        }
    }

    if (!file.Create())
        return GpxImportResult::kFailed;
    CGpxLayerWriter writer(window, file.Layer(), transform, pointsAsNodes);
    CString failure;
    try {
        WriteLayerFile(file.Layer(), *target, writer, window, gpxPath, pointsAsNodes);
    } catch (const CSQLiteException& e) {
        failure = "The GPX file could not be converted:\n" + e.GetMessage();
    } catch (const GpxRefusal& refusal) {
        failure = refusal.message;
    } catch (const CConversionCancelled&) {
        if (counts)
            *counts = writer.Counts();
        file.Discard();
        AfxMessageBox("The import of " + gpxPath + " was cancelled.\nNo layer file was written.",
                      MB_OK | MB_ICONINFORMATION);
        return GpxImportResult::kCancelled;
    }
    if (counts)
        *counts = writer.Counts();
    if (!failure.IsEmpty()) {
        file.Discard();
        AfxMessageBox(gpxPath + ":\n" + failure + "\nNo layer file was written.", MB_OK | MB_ICONEXCLAMATION);
        return GpxImportResult::kFailed;
    }
    if (!file.PutInPlace())
        return GpxImportResult::kFailed;
    TellLeftOut(gpxPath, writer);
    return GpxImportResult::kWritten;
}
