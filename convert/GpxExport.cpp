// The GPX export: a layer's nodes as waypoints and its polylines as tracks.
#include "convert/GpxFiles.h"

#include "convert/GdalHandles.h"
#include "convert/ConvertHooks.h"
#include "convert/ExportSource.h"
#include "convert/ObjectKindNames.h"
#include "convert/PartFile.h"
#include "convert/ShapeSystem.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolyline.h"
#include "platform/base/MessageBox.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_spatialref.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A row held flat gives its runs; one whose parts are objects, their vertices.
std::vector<std::vector<CFloatPoint>> PartsOfPolyPolyline(CMapPolyPolyline* whole)
{
    std::vector<std::vector<CFloatPoint>> parts;
    const auto addRun = [&](const CFloatPoint* run, int count, RunSeparator) { parts.emplace_back(run, run + count); };
    if (whole->VisitFlatRuns(addRun))
        return parts;
    for (POSITION pos = whole->GetHeadPartPosition(); pos;) {
        if (auto* list = dynamic_cast<CMapPointList*>(whole->GetNextPart(pos))) {
            parts.emplace_back();
            list->GatherVertices(parts.back());
        }
    }
    return parts;
}


using Dataset = GdalDataset;
using Feature = OgrFeature;

// The attributes of one object that a GPX point or track takes.
struct Texts {
    CString name, elevation, time, desc, comment;
};

class CGpxWriter {
public:
    CGpxWriter(CMapLayer& layer, const OGRSpatialReference* system, GpxExportCounts& counts)
        : m_Layer(layer), m_Counts(counts)
    {
        m_Counts.systemKnown = system != nullptr;
        if (system) {
            OGRSpatialReference wgs84;
            wgs84.SetWellKnownGeogCS("WGS84");
            if (!m_Transform.Create(*system, wgs84))
                throw CSQLiteException("The layer's coordinate system cannot be transformed into WGS 84.");
        }
        m_Fields[0] = layer.FindField(kGpxNameField);
        m_Fields[1] = layer.FindField(kGpxElevationField);
        m_Fields[2] = layer.FindField(kGpxTimeField);
        m_Fields[3] = layer.FindField(kGpxDescField);
        m_Fields[4] = layer.FindField(kGpxCommentField);
        // A layer recorded from a receiver keeps the day beside the time, and
        // the height above mean sea level as its altitude.
        m_DateField = layer.FindField("Date");
        m_AltitudeField = layer.FindField("Altitude");
    }

    void Write(const CString& path)
    {
        const std::vector<std::pair<long long, int>> objects = ObjectsOf();
        // The layer's nodes by position: the time and elevation of a track
        // vertex recorded from a receiver are its node's.
        std::vector<CMapNode*> nodes;
        for (POSITION pos = m_Layer.GetPointObjects().GetHeadPosition(); pos;) {
            CMapObject* object = m_Layer.GetPointObjects().GetNext(pos);
            if (object->GetType() == MAP_OBJECT_NODE) {
                auto* node = static_cast<CMapNode*>(object);
                nodes.push_back(node);
                const CFloatPoint p = node->GetPosition();
                m_NodeAt[{p.x, p.y}].push_back(node);
            }
        }
        for (const auto& [id, type] : objects) {
            if (type != MAP_OBJECT_NODE && type != MAP_OBJECT_POLYLINE && type != MAP_OBJECT_POLYPOLYLINE)
                ++m_Counts.noGpxForm[type];
        }

        GDALAllRegister();
        QuietGdal quiet;
        GDALDriverH driver = GDALGetDriverByName("GPX");
        if (!driver)
            throw CSQLiteException("GDAL has no GPX driver.");
        m_pDataset.reset(GDALCreate(driver, path, 0, 0, 0, GDT_Unknown, nullptr));
        if (!m_pDataset)
            throw CSQLiteException("The GPX file " + path + " could not be created: " + CPLGetLastErrorMsg());
        OGRSpatialReference wgs84;
        wgs84.SetWellKnownGeogCS("WGS84");
        // A GPX file lists its waypoints before its tracks.
        OGRLayerH waypoints = GDALDatasetCreateLayer(m_pDataset.get(), "waypoints", &wgs84, wkbPoint, nullptr);
        if (!waypoints)
            throw CSQLiteException(CString("The GPX file could not be written: ") + CPLGetLastErrorMsg());
        std::unique_ptr<CConvertProgress> progress = MakeConvertProgress(
            nullptr, "Exporting " + m_Layer.GetName() + ".klz file to GPX file...", (int)objects.size());
        for (CMapNode* node : nodes) {
            const CFloatPoint p = node->GetPosition();
            double x = p.x, y = p.y;
            if (!ToWgs84(&x, &y, 1)) {
                ++m_Counts.unplaceable;
                continue;
            }
            Feature feature(OGR_F_Create(OGR_L_GetLayerDefn(waypoints)));
            SetPoint(feature.get(), x, y);
            SetTexts(feature.get(), TextsOf(*node));
            Create(waypoints, feature.get());
            ++m_Counts.waypoints;
        }
        if (progress)
            progress->SetPos((int)nodes.size());
        OGRLayerH tracks = nullptr;
        int done = 0;
        for (const auto& [id, type] : objects) {
            ++done;
            if (type != MAP_OBJECT_POLYLINE && type != MAP_OBJECT_POLYPOLYLINE)
                continue;
            std::unique_ptr<CMapObject> object(m_Layer.ReadObject((int)id, FALSE, TRUE));
            if (!object || object->GetType() != type)
                continue;
            const std::vector<std::vector<CFloatPoint>> parts = GpxTrackSegments(object.get());
            if (!tracks)
                tracks = TrackLayer();
            if (WriteTrack(tracks, parts, TextsOf(*object)))
                ++m_Counts.tracks;
            else
                ++m_Counts.unplaceable;
            if (progress && done % 256 == 0)
                progress->SetPos(done);
        }
        if (progress)
            progress->SetPos((int)objects.size());
        m_pDataset.reset();
        if (CPLGetLastErrorType() >= CE_Failure)
            throw CSQLiteException(CString("The GPX file could not be written whole: ") + CPLGetLastErrorMsg());
    }

private:
    std::vector<std::pair<long long, int>> ObjectsOf()
    {
        std::vector<std::pair<long long, int>> objects;
        CSQLiteDatabase* db = m_Layer.GetDatabase();
        CSQLiteStatement stmt;
        if (!db || db->Prepare("select mapeID, mapeObjectType from _MapGeoData order by mapeID", stmt) != SQLITE_OK
            || stmt.IsEmpty())
            throw CSQLiteException(db ? CString(sqlite3_errmsg(db->GetHandle())) : CString("The layer has no file."));
        while (stmt.Step() == SQLITE_ROW)
            objects.emplace_back(stmt.ColumnInt64(0), stmt.ColumnInt(1));
        return objects;
    }

    OGRLayerH TrackLayer()
    {
        OGRSpatialReference wgs84;
        wgs84.SetWellKnownGeogCS("WGS84");
        OGRLayerH layer = GDALDatasetCreateLayer(m_pDataset.get(), "track_points", &wgs84, wkbPoint, nullptr);
        if (!layer)
            throw CSQLiteException(CString("The GPX file could not be written: ") + CPLGetLastErrorMsg());
        // The driver names each track from this field of its points.
        OGRFieldDefnH name = OGR_Fld_Create("track_name", OFTString);
        OGR_L_CreateField(layer, name, TRUE);
        OGR_Fld_Destroy(name);
        return layer;
    }

    bool ToWgs84(double* x, double* y, int count) const
    {
        if (!m_Transform.Apply(x, y, count))
            return false;
        for (int i = 0; i < count; ++i) {
            if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || std::fabs(x[i]) > 180 || std::fabs(y[i]) > 90)
                return false;
        }
        return true;
    }

    // All parts are transformed before any point is written: a track is
    // written whole or not at all.
    bool WriteTrack(OGRLayerH layer, const std::vector<std::vector<CFloatPoint>>& parts, const Texts& texts)
    {
        std::vector<std::vector<double>> xs(parts.size()), ys(parts.size());
        for (size_t p = 0; p < parts.size(); ++p) {
            for (const CFloatPoint& v : parts[p]) {
                xs[p].push_back(v.x);
                ys[p].push_back(v.y);
            }
            if (!ToWgs84(xs[p].data(), ys[p].data(), (int)xs[p].size()))
                return false;
        }
        OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
        const int trackFid = OGR_FD_GetFieldIndex(defn, "track_fid");
        const int segment = OGR_FD_GetFieldIndex(defn, "track_seg_id");
        const int name = OGR_FD_GetFieldIndex(defn, "track_name");
        int written = 0;
        // A receiver standing about passes a position more than once: the
        // track's nth vertex there is the nth node there.
        std::map<std::pair<double, double>, size_t> passes;
        for (size_t p = 0; p < parts.size(); ++p) {
            for (size_t i = 0; i < parts[p].size(); ++i) {
                Feature feature(OGR_F_Create(defn));
                OGR_F_SetFieldInteger64(feature.get(), trackFid, m_nTrack);
                OGR_F_SetFieldInteger64(feature.get(), segment, (long long)p);
                if (name >= 0 && !texts.name.IsEmpty())
                    OGR_F_SetFieldString(feature.get(), name, texts.name);
                SetPoint(feature.get(), xs[p][i], ys[p][i]);
                const auto node = m_NodeAt.find({parts[p][i].x, parts[p][i].y});
                if (node != m_NodeAt.end()) {
                    const size_t pass = passes[node->first]++;
                    Texts at = TextsOf(*node->second[std::min(pass, node->second.size() - 1)]);
                    at.name.Empty();
                    at.desc.Empty();
                    at.comment.Empty();
                    SetTexts(feature.get(), at);
                }
                Create(layer, feature.get());
                ++written;
            }
        }
        ++m_nTrack;
        return written > 0;
    }

    Texts TextsOf(CMapObject& object) const
    {
        Texts texts;
        CString* slots[] = {&texts.name, &texts.elevation, &texts.time, &texts.desc, &texts.comment};
        for (int k = 0; k < 5; ++k) {
            if (m_Fields[k] >= 0 && m_Fields[k] < object.GetAttributeCount())
                *slots[k] = object.GetAttributeText(m_Fields[k]);
        }
        const auto text = [&](int field) {
            return field >= 0 && field < object.GetAttributeCount() ? object.GetAttributeText(field) : CString();
        };
        if (texts.elevation.IsEmpty())
            texts.elevation = text(m_AltitudeField);
        // A receiver's clock (hh:mm:ss and its fraction, UTC) on its day.
        GpxTime whole;
        const CString date = text(m_DateField);
        if (!texts.time.IsEmpty() && !ParseGpxTime(texts.time, whole) && date.GetLength() == 10) {
            const CString joined = date + "T" + texts.time + "Z";
            if (ParseGpxTime(joined, whole))
                texts.time = joined;
        }
        return texts;
    }

    static void SetPoint(OGRFeatureH feature, double x, double y)
    {
        OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(point, 0, x, y);
        OGR_F_SetGeometryDirectly(feature, point);
    }

    void SetTexts(OGRFeatureH feature, const Texts& texts)
    {
        OGRFeatureDefnH defn = OGR_F_GetDefnRef(feature);
        auto text = [&](const char* field, const CString& value) {
            const int index = OGR_FD_GetFieldIndex(defn, field);
            if (index >= 0 && !value.IsEmpty())
                OGR_F_SetFieldString(feature, index, value);
        };
        text("name", texts.name);
        text("desc", texts.desc);
        text("cmt", texts.comment);
        if (!texts.elevation.IsEmpty()) {
            char* end = nullptr;
            const double ele = std::strtod(texts.elevation, &end);
            const int index = OGR_FD_GetFieldIndex(defn, "ele");
            if (index >= 0 && end && *end == '\0' && std::isfinite(ele))
                OGR_F_SetFieldDouble(feature, index, ele);
        }
        if (!texts.time.IsEmpty()) {
            GpxTime t;
            const int index = OGR_FD_GetFieldIndex(defn, "time");
            if (ParseGpxTime(texts.time, t)) {
                if (index >= 0)
                    OGR_F_SetFieldDateTimeEx(feature, index, t.year, t.month, t.day, t.hour, t.minute, t.second,
                                             t.tzFlag);
            } else {
                ++m_Counts.timesWithoutDate;
            }
        }
    }

    void Create(OGRLayerH layer, OGRFeatureH feature)
    {
        if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE)
            throw CSQLiteException(CString("The GPX file could not be written: ") + CPLGetLastErrorMsg());
    }

    CMapLayer& m_Layer;
    GpxExportCounts& m_Counts;
    CShapeTransform m_Transform;
    int m_Fields[5] = {-1, -1, -1, -1, -1};
    int m_DateField = -1, m_AltitudeField = -1;
    std::map<std::pair<double, double>, std::vector<CMapNode*>> m_NodeAt;
    Dataset m_pDataset;
    long long m_nTrack = 0;
};

CString DescribeExport(const CMapLayer& layer, const GpxExportCounts& counts)
{
    const bool written = counts.waypoints + counts.tracks > 0;
    CString text = written ? CString("conversion Complete")
                           : "The layer " + layer.GetName() + " holds no node or polyline: no GPX file was written.";
    if (!counts.noGpxForm.empty()) {
        text.AppendFormat("\n\nA GPX file has no form for these objects, which were not written: %s.",
                          ObjectKindCounts(counts.noGpxForm).GetString());
    }
    if (counts.unplaceable > 0) {
        text.AppendFormat("\n\n%d object(s) lie where no latitude and longitude give their position; they were "
                          "not written.",
                          counts.unplaceable);
    }
    if (counts.timesWithoutDate > 0) {
        text.AppendFormat("\n\n%d time(s) are no date and time (such as a receiver's clock without its date); "
                          "a GPX time needs both, so they were not written.",
                          counts.timesWithoutDate);
    }
    if (written && !counts.systemKnown)
        text += "\n\nThe layer's coordinate system is not known: its coordinates were written as longitudes and "
                "latitudes as they stand.";
    return text;
}

} // namespace

GpxExportResult ExportLayerFileToGpxFile(CMapModel* map, const CString& layerPath, const CString& gpxPath,
                                         GpxExportCounts* countsOut)
{
    CExportSource source;
    CString problem;
    if (!source.Open(map, layerPath, problem)) {
        AfxMessageBox(problem + "\nThe GPX file was not written.", MB_OK | MB_ICONEXCLAMATION);
        return GpxExportResult::kFailed;
    }
    GpxExportCounts counts;
    // Written whole under a temporary name, then put in place: a failure
    // leaves no half file and an older one as it was.
    const CString partPath = PartFileOf(gpxPath);
    RemoveFileIfAny(partPath);
    try {
        CGpxWriter writer(*source.Layer(), source.System(), counts);
        writer.Write(partPath);
    } catch (const CSQLiteException& e) {
        RemoveFileIfAny(partPath);
        if (countsOut)
            *countsOut = counts;
        AfxMessageBox("The layer could not be exported:\n" + e.GetMessage() + "\nThe GPX file was not written.",
                      MB_OK | MB_ICONEXCLAMATION);
        return GpxExportResult::kFailed;
    }
    if (countsOut)
        *countsOut = counts;
    const bool written = counts.waypoints + counts.tracks > 0;
    if (!written) {
        RemoveFileIfAny(partPath);
        AfxMessageBox(DescribeExport(*source.Layer(), counts), MB_OK | MB_ICONEXCLAMATION);
        return GpxExportResult::kNothingWritten;
    }
    if (!PutPartFileInPlace(gpxPath, "GPX file"))
        return GpxExportResult::kFailed;
    AfxMessageBox(DescribeExport(*source.Layer(), counts), MB_OK);
    return GpxExportResult::kWritten;
}

std::vector<std::vector<CFloatPoint>> GpxTrackSegments(CMapObject* object)
{
    if (auto* whole = dynamic_cast<CMapPolyPolyline*>(object))
        return PartsOfPolyPolyline(whole);
    std::vector<std::vector<CFloatPoint>> parts;
    if (auto* line = dynamic_cast<CMapPointList*>(object)) {
        parts.emplace_back();
        line->GatherVertices(parts.back());
    }
    return parts;
}
