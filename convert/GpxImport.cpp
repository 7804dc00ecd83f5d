// The GPX import: a GPX file's waypoints, routes and track segments into the
// objects of a new layer file.
#include "convert/GpxFiles.h"

#include "convert/GdalHandles.h"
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
#include "model/polygons/MapPolyline.h"
#include "platform/base/MessageBox.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Dataset = GdalDataset;
using Feature = OgrFeature;


// What stops an import: the file cannot be read whole or holds too much.
struct GpxRefusal {
    CString message;
};

// The shortest text that reads back as the same number.
CString NumberText(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return CString(text, (int)(result.ptr - text));
}

CString FieldText(OGRFeatureH feature, int field)
{
    if (field < 0 || !OGR_F_IsFieldSetAndNotNull(feature, field))
        return CString();
    return CString(OGR_F_GetFieldAsString(feature, field));
}

// The attributes a GPX point, route or track gives its object.
struct GpxValues {
    CString name, elevation, time, desc, comment;
};

struct PointFields {
    int name = -1, ele = -1, time = -1, desc = -1, cmt = -1;
    int trackFid = -1, segment = -1;
    explicit PointFields(OGRLayerH layer)
    {
        OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
        name = OGR_FD_GetFieldIndex(defn, "name");
        ele = OGR_FD_GetFieldIndex(defn, "ele");
        time = OGR_FD_GetFieldIndex(defn, "time");
        desc = OGR_FD_GetFieldIndex(defn, "desc");
        cmt = OGR_FD_GetFieldIndex(defn, "cmt");
        trackFid = OGR_FD_GetFieldIndex(defn, "track_fid");
        segment = OGR_FD_GetFieldIndex(defn, "track_seg_id");
    }
    GpxValues Read(OGRFeatureH feature) const
    {
        GpxValues values;
        values.name = FieldText(feature, name);
        values.desc = FieldText(feature, desc);
        values.comment = FieldText(feature, cmt);
        if (ele >= 0 && OGR_F_IsFieldSetAndNotNull(feature, ele))
            values.elevation = NumberText(OGR_F_GetFieldAsDouble(feature, ele));
        if (time >= 0 && OGR_F_IsFieldSetAndNotNull(feature, time)) {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, tz = 0;
            float s = 0;
            if (OGR_F_GetFieldAsDateTimeEx(feature, time, &y, &mo, &d, &h, &mi, &s, &tz))
                values.time = FormatGpxTime(y, mo, d, h, mi, s, tz);
        }
        return values;
    }
};

// Which of the element names "wpt" and "rte" the bytes of a file may hold.
// OGR reads each of its GPX layers in a parse of the whole file of its own, so
// a layer whose element cannot be in it is not read. An element of that name
// (with any prefix, or brought in by an entity) cannot be there without its
// bytes; a file in UTF-16 or UTF-32 spells its names in other bytes (with
// zeros between them), so there every name may be.
struct GpxNamesPresent {
    bool waypoints = true;
    bool routes = true;
};

GpxNamesPresent ScanGpxNames(const CString& path)
{
    GpxNamesPresent found{false, false};
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in)
        return GpxNamesPresent();
    // Each chunk starts with the last two bytes of the one before, so that a
    // name cut between two chunks is still found.
    std::string chunk;
    std::vector<char> buffer(1 << 20);
    while (!(found.waypoints && found.routes)) {
        in.read(buffer.data(), (std::streamsize)buffer.size());
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        chunk.append(buffer.data(), (size_t)got);
        if (chunk.find('\0') != std::string::npos)
            return GpxNamesPresent();
        found.waypoints = found.waypoints || chunk.find("wpt") != std::string::npos;
        found.routes = found.routes || chunk.find("rte") != std::string::npos;
        chunk.erase(0, chunk.size() - std::min<size_t>(chunk.size(), 2));
    }
    if (in.bad())
        return GpxNamesPresent();
    return found;
}

class CGpxReader {
public:
    CGpxReader(CMapWindowLink* window, CMapLayer& layer, const CShapeTransform& transform, bool trackPointsAsNodes)
        : m_pWindow(window), m_Layer(layer), m_Transform(transform), m_bTrackNodes(trackPointsAsNodes)
    {
    }

    void AddFields()
    {
        const CString oldColumns = m_Layer.GetMetaDataColumns();
        m_Fields[0] = m_Layer.AddField(CMapField(kGpxNameField, FIELD_TYPE_STRING, 255));
        m_Fields[1] = m_Layer.AddField(CMapField(kGpxElevationField, FIELD_TYPE_STRING, 32));
        m_Fields[2] = m_Layer.AddField(CMapField(kGpxTimeField, FIELD_TYPE_STRING, 32));
        m_Fields[3] = m_Layer.AddField(CMapField(kGpxDescField, FIELD_TYPE_STRING, 255));
        m_Fields[4] = m_Layer.AddField(CMapField(kGpxCommentField, FIELD_TYPE_STRING, 255));
        m_Layer.RebuildMetaDataTable(oldColumns, {"mapeID"}, m_Layer.GetMetaDataColumns());
        for (int f = 0; f < m_Layer.GetFieldCount(); ++f)
            m_EmptyValues.emplace_back(m_Layer.GetField(f));
    }

    void Read(GDALDatasetH dataset, const GpxNamesPresent& names)
    {
        std::unique_ptr<CConvertProgress> progress =
            MakeConvertProgress(m_pWindow ? m_pWindow->GetLinkWindow() : nullptr, "Reading GPX file...", 3);
        OGRLayerH waypoints = names.waypoints ? GDALDatasetGetLayerByName(dataset, "waypoints") : nullptr;
        if (waypoints)
            ReadWaypoints(waypoints);
        if (progress)
            progress->SetPos(1);
        OGRLayerH routes = names.routes ? GDALDatasetGetLayerByName(dataset, "routes") : nullptr;
        if (routes)
            ReadRoutes(routes);
        if (progress)
            progress->SetPos(2);
        if (OGRLayerH points = GDALDatasetGetLayerByName(dataset, "track_points"))
            ReadTracks(dataset, points);
        if (progress)
            progress->SetPos(3);
    }

    const GpxImportCounts& Counts() const { return m_Counts; }
    const std::vector<long long>& Refused() const { return m_Refused; }
    CDoubleRect Bounds() const { return m_Bounds.value_or(CDoubleRect()); }

private:
    // Each feature read, checked for what GDAL could not parse and for the
    // bound on the points of one import.
    Feature Next(OGRLayerH layer, long long points)
    {
        Feature feature(OGR_L_GetNextFeature(layer));
        if (QuietGdal::Failed())
            throw GpxRefusal{"The GPX file could not be read whole: " + QuietGdal::Message()};
        m_nPoints += points;
        if (m_nPoints > kGpxMaxPoints) {
            CString text;
            text.Format("The GPX file holds more than %lld points, more than one import takes.", kGpxMaxPoints);
            throw GpxRefusal{text};
        }
        return feature;
    }

    // Transforms the points in place and widens the bounds; false, with the
    // object's number kept to be told, when any cannot be stored. A track
    // point kept as a node is no object of the file: it takes no number, and
    // its good neighbours in a refused segment are still kept as nodes.
    bool Place(std::vector<double>& x, std::vector<double>& y, bool numbered = true)
    {
        if (numbered)
            ++m_nNumber;
        bool ok = !x.empty();
        for (size_t i = 0; ok && i < x.size(); ++i)
            ok = std::isfinite(x[i]) && std::isfinite(y[i]) && std::fabs(x[i]) <= 180 && std::fabs(y[i]) <= 90;
        ok = ok && m_Transform.Apply(x.data(), y.data(), (int)x.size());
        for (size_t i = 0; ok && i < x.size(); ++i)
            ok = IsStorableVertex(x[i], y[i]);
        if (!ok) {
            // A track point's node is left out with its segment, told once.
            if (numbered) {
                m_Refused.push_back(m_nNumber);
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

    void Store(CMapObject& object, const GpxValues& values)
    {
        if (object.GetAttributeCount() == 0) {
            object.SetLayer(&m_Layer);
            object.SetStyle(m_Style);
            object.SetUseLayerStyle(TRUE);
            for (const CMapFieldValue& value : m_EmptyValues)
                object.AddAttribute(value);
        }
        object.SetMapeID(-1);
        const CString* texts[] = {&values.name, &values.elevation, &values.time, &values.desc, &values.comment};
        for (int k = 0; k < 5; ++k) {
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

    void StoreNode(double x, double y, const GpxValues& values)
    {
        if (!m_pNode)
            m_pNode = std::make_unique<CMapNode>();
        m_pNode->SetPosition(x, y);
        Store(*m_pNode, values);
    }

    // A line of one point has no length: it is kept as a node.
    void StoreLine(std::vector<double>& x, std::vector<double>& y, const GpxValues& values)
    {
        if (x.empty() || !Place(x, y))
            return;
        if (x.size() == 1) {
            StoreNode(x[0], y[0], values);
            return;
        }
        if (!m_pLine)
            m_pLine = std::make_unique<CMapPolyline>();
        m_pLine->SetMapeID(-1);
        m_pLine->RemoveAllPoints();
        for (size_t i = 0; i < x.size(); ++i)
            m_pLine->AddDoublePoint(x[i], y[i]);
        Store(*m_pLine, values);
    }

    static bool PointOf(OGRFeatureH feature, double& x, double& y)
    {
        OGRGeometryH point = OGR_F_GetGeometryRef(feature);
        if (!point || OGR_G_IsEmpty(point))
            return false;
        x = OGR_G_GetX(point, 0);
        y = OGR_G_GetY(point, 0);
        return true;
    }

    void ReadWaypoints(OGRLayerH layer)
    {
        OGR_L_ResetReading(layer);
        const PointFields fields(layer);
        std::vector<double> x(1), y(1);
        while (Feature feature = Next(layer, 1)) {
            ++m_Counts.waypoints;
            if (!PointOf(feature.get(), x[0], y[0]) || !Place(x, y))
                continue;
            StoreNode(x[0], y[0], fields.Read(feature.get()));
        }
    }

    void ReadRoutes(OGRLayerH layer)
    {
        OGR_L_ResetReading(layer);
        const PointFields fields(layer);
        std::vector<double> x, y;
        while (Feature feature = Next(layer, 0)) {
            ++m_Counts.routes;
            x.clear();
            y.clear();
            OGRGeometryH line = OGR_F_GetGeometryRef(feature.get());
            const int count = line ? OGR_G_GetPointCount(line) : 0;
            m_nPoints += count;
            if (m_nPoints > kGpxMaxPoints)
                Next(layer, 0);   // throws the refusal of too many points
            for (int i = 0; i < count; ++i) {
                x.push_back(OGR_G_GetX(line, i));
                y.push_back(OGR_G_GetY(line, i));
            }
            StoreLine(x, y, fields.Read(feature.get()));
        }
    }

    // The segments are read from the track points, in file order, with or
    // without nodes: OGR's tracks layer builds its lines in a parse of its
    // own, which on a damaged file (a track nested in a track point) ends a
    // track where the track points go on, so the user would get other lines
    // by the node option. Each point keeps its time for its node. The tracks'
    // own names and texts come from the tracks layer.
    void ReadTracks(GDALDatasetH dataset, OGRLayerH points)
    {
        std::unordered_map<long long, GpxValues> tracks;
        if (OGRLayerH layer = GDALDatasetGetLayerByName(dataset, "tracks")) {
            const char* ignored[] = {"OGR_GEOMETRY", nullptr};
            OGR_L_SetIgnoredFields(layer, ignored);
            OGR_L_ResetReading(layer);
            const PointFields fields(layer);
            while (Feature feature = Next(layer, 0))
                tracks[OGR_F_GetFID(feature.get())] = fields.Read(feature.get());
        }
        if (!m_bTrackNodes) {
            // Without nodes a point's texts and time are never read: OGR
            // need not make them.
            std::vector<const char*> ignored;
            OGRFeatureDefnH defn = OGR_L_GetLayerDefn(points);
            for (int f = 0; f < OGR_FD_GetFieldCount(defn); ++f) {
                const char* name = OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, f));
                if (CString(name) != "track_fid" && CString(name) != "track_seg_id")
                    ignored.push_back(name);
            }
            ignored.push_back(nullptr);
            OGR_L_SetIgnoredFields(points, ignored.data());
        }
        OGR_L_ResetReading(points);
        const PointFields fields(points);
        std::vector<double> x, y;
        struct Kept {
            double x, y;
            GpxValues values;
        };
        std::vector<Kept> nodes;
        std::optional<std::pair<long long, long long>> current;
        auto flush = [&] {
            if (!current)
                return;
            ++m_Counts.segments;
            const auto found = tracks.find(current->first);
            StoreLine(x, y, found != tracks.end() ? found->second : GpxValues());
            x.clear();
            y.clear();
            for (Kept& node : nodes) {
                std::vector<double> nx{node.x}, ny{node.y};
                if (Place(nx, ny, false))
                    StoreNode(nx[0], ny[0], node.values);
            }
            nodes.clear();
        };
        while (Feature feature = Next(points, 1)) {
            const std::pair<long long, long long> key{OGR_F_GetFieldAsInteger64(feature.get(), fields.trackFid),
                                                      OGR_F_GetFieldAsInteger64(feature.get(), fields.segment)};
            if (current != key) {
                flush();
                current = key;
            }
            double px = 0, py = 0;
            if (!PointOf(feature.get(), px, py))
                continue;
            ++m_Counts.trackPoints;
            x.push_back(px);
            y.push_back(py);
            if (m_bTrackNodes)
                nodes.push_back({px, py, fields.Read(feature.get())});
        }
        flush();
    }

    CMapWindowLink* m_pWindow;
    CMapLayer& m_Layer;
    const CShapeTransform& m_Transform;
    const bool m_bTrackNodes;
    CMapStyle m_Style;
    int m_Fields[5] = {-1, -1, -1, -1, -1};
    std::vector<CMapFieldValue> m_EmptyValues;
    std::unique_ptr<CMapNode> m_pNode;
    std::unique_ptr<CMapPolyline> m_pLine;
    long long m_nPoints = 0;
    long long m_nNumber = 0;   // objects met, in file order: waypoints, routes, segments
    GpxImportCounts m_Counts;
    std::vector<long long> m_Refused;
    std::optional<CDoubleRect> m_Bounds;
};

void WriteLayerFile(CMapLayer& layer, CMapModel& map, CGpxReader& reader, GDALDatasetH dataset,
                    const GpxNamesPresent& names)
{
    BeginLayerFileTables(layer);
    reader.AddFields();
    reader.Read(dataset, names);
    WriteLayerPropertyRow(layer, map, CMapStyle(), reader.Bounds());
    layer.GetDatabase()->ExecuteChecked("COMMIT;");
}

} // namespace

GpxImportResult ImportGpxFileToLayerFile(CMapWindowLink* window, const CString& gpxPath, const CString& layerPath,
                                         bool trackPointsAsNodes, CMapModel* map, GpxImportCounts* counts)
{
    std::unique_ptr<CMapModel> defaults;
    CMapModel* target = map ? map : window ? window->GetMapModel() : (defaults = std::make_unique<CMapModel>()).get();
    CNewLayerFile file(layerPath, "GPX file");
    if (!file.MayReplace(*target))
        return GpxImportResult::kRefused;
    GDALAllRegister();
    QuietGdal quiet;
    const char* const drivers[] = {"GPX", nullptr};
    Dataset dataset(GDALOpenEx(gpxPath, GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!dataset) {
        AfxMessageBox("The file " + gpxPath + " could not be read as a GPX file." +
                          (QuietGdal::Failed() ? "\n" + QuietGdal::Message() : CString()) +
                          "\nNo layer file was written.",
                      MB_OK | MB_ICONEXCLAMATION);
        return GpxImportResult::kFailed;
    }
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
    CGpxReader reader(window, file.Layer(), transform, trackPointsAsNodes);
    CString failure;
    try {
        WriteLayerFile(file.Layer(), *target, reader, dataset.get(), ScanGpxNames(gpxPath));
    } catch (const CSQLiteException& e) {
        failure = "The GPX file could not be converted:\n" + e.GetMessage();
    } catch (const GpxRefusal& refusal) {
        failure = refusal.message;
    }
    if (counts)
        *counts = reader.Counts();
    if (!failure.IsEmpty()) {
        file.Discard();
        AfxMessageBox(gpxPath + ":\n" + failure + "\nNo layer file was written.", MB_OK | MB_ICONEXCLAMATION);
        return GpxImportResult::kFailed;
    }
    if (!file.PutInPlace())
        return GpxImportResult::kFailed;
    if (!reader.Refused().empty()) {
        CString text;
        text.Format("%d object(s) of %s hold positions that are no latitude and longitude, that the map's "
                    "coordinate system cannot take or that lie beyond what a layer holds; they were left out "
                    "(number %s, counting waypoints, routes and track segments in that order).",
                    (int)reader.Refused().size(), gpxPath.GetString(), LeftOutList(reader.Refused()).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
    return GpxImportResult::kWritten;
}
