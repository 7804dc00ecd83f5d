// The GPX export: a layer's nodes as waypoints, its routes as routes and its
// other polylines and polypolylines as tracks.
#include "convert/GpxFiles.h"

#include "convert/ConvertHooks.h"
#include "convert/ExportSource.h"
#include "convert/GpxPointTexts.h"
#include "convert/GpxXmlWriter.h"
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

#include <ogr_spatialref.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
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


// Writes the layer's objects as GPX: waypoints, then routes, then tracks,
// each section in the order of the objects' ids.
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
        m_Fields[5] = layer.FindField(kGpxSymbolField);
        m_nKindField = layer.FindField(kGpxKindField);
        m_nPointsField = layer.FindField(kGpxPointsField);
        // A layer recorded from a receiver keeps the day beside the time, and
        // the height above mean sea level as its altitude.
        m_DateField = layer.FindField("Date");
        m_AltitudeField = layer.FindField("Altitude");
        FindQualityFields();
    }

    void Write(const CString& path)
    {
        const std::vector<Entry> objects = ObjectsOf();
        // The layer's nodes by position: the texts of a route or track vertex
        // are its node's, as an import with points as nodes or a layer
        // recorded from a receiver holds them.
        std::vector<CMapNode*> nodes;
        for (POSITION pos = m_Layer.GetPointObjects().GetHeadPosition(); pos;) {
            CMapObject* object = m_Layer.GetPointObjects().GetNext(pos);
            if (object->GetType() == MAP_OBJECT_NODE) {
                auto* node = static_cast<CMapNode*>(object);
                nodes.push_back(node);
                const CFloatPoint p = node->GetPosition();
                m_NodeAt.emplace(std::make_pair(p.x, p.y), node);
                m_NodeById.emplace(node->GetMapeID(), node);
            }
        }
        for (const Entry& entry : objects) {
            if (entry.type != MAP_OBJECT_NODE && entry.type != MAP_OBJECT_POLYLINE &&
                entry.type != MAP_OBJECT_POLYPOLYLINE)
                ++m_Counts.noGpxForm[entry.type];
        }
        m_pProgress = MakeConvertProgress(nullptr, "Exporting " + m_Layer.GetName() + ".klz file to GPX file...",
                                          3 * (int)objects.size() + (int)nodes.size());
        FindPointsOnLines(objects);

        CGpxXmlWriter xml(path);
        for (CMapNode* node : nodes) {
            Step();
            const CString kind = Kind(*node);
            if (kind == kGpxKindRoute || kind == kGpxKindTrack || m_OnLines.count(node))
                continue;   // written with its route or track
            double x = node->GetPosition().x, y = node->GetPosition().y;
            if (!ToWgs84(&x, &y, 1)) {
                ++m_Counts.unplaceable;
                continue;
            }
            xml.Waypoint(x, y, TextsOf(*node), QualityOf(*node));
            ++m_Counts.waypoints;
        }
        for (const bool routes : {true, false}) {
            for (const Entry& entry : objects) {
                Step();
                if (entry.type == MAP_OBJECT_NODE) {
                    // A route or track of one point.
                    const auto node = m_NodeById.find(entry.id);
                    if (entry.kind == (routes ? kRoute : kTrack) && node != m_NodeById.end())
                        WriteLine(xml, *node->second, {{node->second->GetPosition()}}, routes);
                    continue;
                }
                // A polypolyline has segments, which a route has not.
                const bool route = entry.kind == kRoute && entry.type == MAP_OBJECT_POLYLINE;
                if (route != routes || (entry.type != MAP_OBJECT_POLYLINE && entry.type != MAP_OBJECT_POLYPOLYLINE))
                    continue;
                std::unique_ptr<CMapObject> object(m_Layer.ReadObject((int)entry.id, FALSE, TRUE));
                if (object && object->GetType() == entry.type)
                    WriteLine(xml, *object, GpxTrackSegments(object.get()), routes);
            }
        }
        const CGpxXmlWriter::Omitted& omitted = xml.GetOmitted();
        m_Counts.timesWithoutDate += omitted.timesWithoutDate;
        m_Counts.elevationsNoNumber += omitted.elevationsNoNumber;
        m_Counts.charactersLeftOut += omitted.characters;
        xml.Finish();
        m_pProgress.reset();
    }

private:
    enum Kind { kOther, kRoute, kTrack };
    struct Entry {
        long long id;
        int type;
        Kind kind;   // what its Kind field says it was in a GPX file
    };

    std::vector<Entry> ObjectsOf()
    {
        std::vector<Entry> objects;
        CSQLiteDatabase* db = m_Layer.GetDatabase();
        CSQLiteStatement stmt;
        CString sql = "select mapeID, mapeObjectType from _MapGeoData order by mapeID";
        if (m_nKindField >= 0) {
            CString column = m_Layer.GetField(m_nKindField).GetName();
            CMapLayer::MakeFieldNameSafe(column);
            sql.Format("select g.mapeID, g.mapeObjectType, (m.%s = '%s') + 2 * (m.%s = '%s') from _MapGeoData g "
                       "left join _MapMetaData m on m.mapeID = g.mapeID order by g.mapeID",
                       SqlIdentifier(column).GetString(), kGpxKindRoute, SqlIdentifier(column).GetString(),
                       kGpxKindTrack);
        }
        if (!db || db->Prepare(sql, stmt) != SQLITE_OK || stmt.IsEmpty())
            throw CSQLiteException(db ? CString(sqlite3_errmsg(db->GetHandle())) : CString("The layer has no file."));
        while (stmt.Step() == SQLITE_ROW) {
            const int kind = m_nKindField >= 0 ? stmt.ColumnInt(2) : 0;
            objects.push_back({stmt.ColumnInt64(0), stmt.ColumnInt(1), kind == 1 ? kRoute : kind == 2 ? kTrack : kOther});
        }
        return objects;
    }

    void Step()
    {
        ++m_nDone;
        if (m_pProgress && m_nDone % 256 == 0)
            StepConvertProgress(m_pProgress.get(), m_nDone);
    }

    CString Kind(CMapObject& object) const
    {
        return m_nKindField >= 0 && m_nKindField < object.GetAttributeCount() ? object.GetAttributeText(m_nKindField)
                                                                                : CString();
    }

    static bool IsLinePoint(const CString& kind) { return kind == kGpxKindRoutePoint || kind == kGpxKindTrackPoint; }

    // The nodes that are the points of a route or track and lie on a vertex
    // of one go with that vertex; the others stay waypoints.
    void FindPointsOnLines(const std::vector<Entry>& objects)
    {
        bool any = false;
        for (const auto& [at, node] : m_NodeAt)
            any = any || IsLinePoint(Kind(*node));
        if (!any)
            return;
        const auto take = [this](const CFloatPoint& v, bool route) {
            const auto [first, last] = m_NodeAt.equal_range({v.x, v.y});
            for (auto node = first; node != last; ++node) {
                if (Kind(*node->second) == (route ? kGpxKindRoutePoint : kGpxKindTrackPoint))
                    m_OnLines.insert(node->second);
            }
        };
        for (const Entry& entry : objects) {
            Step();
            // A route or track of one point is a node.
            if (entry.type == MAP_OBJECT_NODE && entry.kind != kOther) {
                if (const auto node = m_NodeById.find(entry.id); node != m_NodeById.end())
                    take(node->second->GetPosition(), entry.kind == kRoute);
                continue;
            }
            if (entry.type != MAP_OBJECT_POLYLINE && entry.type != MAP_OBJECT_POLYPOLYLINE)
                continue;
            std::unique_ptr<CMapObject> object(m_Layer.ReadObject((int)entry.id, FALSE, FALSE));
            if (!object || object->GetType() != entry.type)
                continue;
            const bool route = entry.kind == kRoute && entry.type == MAP_OBJECT_POLYLINE;
            for (const auto& part : GpxTrackSegments(object.get())) {
                for (const CFloatPoint& v : part)
                    take(v, route);
            }
        }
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

    // The texts of a route's points as its Points field holds them, when they
    // are one a vertex.
    std::vector<GpxValues> RoutePointTexts(CMapObject& route, size_t vertices)
    {
        std::vector<GpxValues> texts;
        if (m_nPointsField < 0 || m_nPointsField >= route.GetAttributeCount())
            return texts;
        const CString stored = route.GetAttributeText(m_nPointsField);
        if (stored.IsEmpty())
            return texts;
        if (!GpxPointTextsFromJson(stored, texts) || texts.size() != vertices) {
            ++m_Counts.routePointTextsUnread;
            texts.clear();
        }
        return texts;
    }

    struct VertexPoint {
        GpxValues texts;
        GpxQuality quality;
    };

    // The texts of one vertex: the route's own entry for it, else those of a
    // node at it (all of a route's or track's point, the time, elevation and
    // fix quality of another node).
    // A receiver standing about passes a position more than once: the
    // line's nth vertex there takes the nth such node there (`passes`).
    VertexPoint VertexTexts(const CFloatPoint& v, const std::vector<GpxValues>& routeTexts, size_t index, bool route,
                            std::map<std::pair<double, double>, size_t>& passes) const
    {
        if (index < routeTexts.size())
            return {routeTexts[index], {}};
        // The line's own point there, else a node the file did not give
        // (recorded, drawn): the file's waypoints and other lines' points
        // are no part of this line.
        const auto [first, last] = m_NodeAt.equal_range({v.x, v.y});
        std::vector<CMapNode*> others;
        for (auto node = first; node != last; ++node) {
            const CString kind = Kind(*node->second);
            if (kind == (route ? kGpxKindRoutePoint : kGpxKindTrackPoint))
                return {TextsOf(*node->second), QualityOf(*node->second)};
            if (kind.IsEmpty())
                others.push_back(node->second);
        }
        if (others.empty())
            return {};
        const size_t pass = passes[{v.x, v.y}]++;
        CMapNode& node = *others[std::min(pass, others.size() - 1)];
        VertexPoint point{TextsOf(node), QualityOf(node)};
        point.texts.name.Empty();
        point.texts.desc.Empty();
        point.texts.comment.Empty();
        point.texts.symbol.Empty();
        return point;
    }

    // All parts are transformed before any point is written: a route or
    // track is written whole or not at all.
    void WriteLine(CGpxXmlWriter& xml, CMapObject& object, const std::vector<std::vector<CFloatPoint>>& parts,
                   bool route)
    {
        std::vector<std::vector<double>> xs(parts.size()), ys(parts.size());
        size_t vertices = 0;
        for (size_t p = 0; p < parts.size(); ++p) {
            for (const CFloatPoint& v : parts[p]) {
                xs[p].push_back(v.x);
                ys[p].push_back(v.y);
            }
            vertices += parts[p].size();
            if (!ToWgs84(xs[p].data(), ys[p].data(), (int)xs[p].size())) {
                ++m_Counts.unplaceable;
                return;
            }
        }
        if (vertices == 0) {
            ++m_Counts.unplaceable;
            return;
        }
        const GpxValues texts = TextsOf(object);
        const std::vector<GpxValues> routeTexts = route ? RoutePointTexts(object, vertices) : std::vector<GpxValues>();
        size_t index = 0;
        std::map<std::pair<double, double>, size_t> passes;
        if (route) {
            xml.BeginRoute(texts);
            for (size_t i = 0; i < parts[0].size(); ++i, ++index) {
                const VertexPoint point = VertexTexts(parts[0][i], routeTexts, index, true, passes);
                xml.RoutePoint(xs[0][i], ys[0][i], point.texts, point.quality);
            }
            xml.EndRoute();
            ++m_Counts.routes;
            return;
        }
        xml.BeginTrack(texts);
        for (size_t p = 0; p < parts.size(); ++p) {
            if (parts[p].empty())
                continue;
            xml.BeginSegment();
            for (size_t i = 0; i < parts[p].size(); ++i, ++index) {
                const VertexPoint point = VertexTexts(parts[p][i], routeTexts, index, false, passes);
                xml.TrackPoint(xs[p][i], ys[p][i], point.texts, point.quality);
            }
            xml.EndSegment();
        }
        xml.EndTrack();
        ++m_Counts.tracks;
    }

    GpxValues TextsOf(CMapObject& object) const
    {
        GpxValues texts;
        CString* slots[] = {&texts.name, &texts.elevation, &texts.time, &texts.desc, &texts.comment, &texts.symbol};
        for (int k = 0; k < 6; ++k) {
            if (m_Fields[k] >= 0 && m_Fields[k] < object.GetAttributeCount())
                *slots[k] = object.GetAttributeText(m_Fields[k]);
        }
        const auto text = [&](int field) {
            return field >= 0 && field < object.GetAttributeCount() ? object.GetAttributeText(field) : CString();
        };
        // The ground's height where the antenna's was corrected, else the receiver's.
        if (texts.elevation.IsEmpty())
            texts.elevation = text(m_GroundAltitudeField);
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

    // ---- what a receiver said of a recorded point's quality, where GPX has a place for it
    enum { kFixQuality, kSatellites, kHdop, kVdop, kPdop, kDgpsAge, kDgpsStation, kGeoid, kQualityFields };
    void FindQualityFields()
    {
        static const char* const kNames[kQualityFields] = {"FixQuality", "SatellitesUsed", "HDOP", "VDOP",
                                                           "PDOP",       "DgpsAge",        "DgpsStation",
                                                           "GeoidSeparation"};
        for (int k = 0; k < kQualityFields; ++k)
            m_QualityFields[k] = m_Layer.FindField(kNames[k]);
        m_GroundAltitudeField = m_Layer.FindField("GroundAltitude");
    }

    // GPX's fix names the kind of solution: a GGA's 2 (DGPS), 4 and 5 (RTK, a
    // differential solution) are "dgps", 3 "pps", 1 "3d" with a height and
    // "2d" without; 0 (no fix), an estimate, a manual or a simulated
    // position is no GPS fix, "none". A quality the receiver did not give
    // leaves GPX's fix out, as its schema asks of an unknown one.
    static const char* GpxFixOf(const CString& quality, bool height)
    {
        if (quality == "1")
            return height ? "3d" : "2d";
        if (quality == "2" || quality == "4" || quality == "5")
            return "dgps";
        if (quality == "3")
            return "pps";
        if (quality == "0" || quality == "6" || quality == "7" || quality == "8")
            return "none";
        return nullptr;
    }

    GpxQuality QualityOf(CMapObject& object) const
    {
        const auto text = [&](int field) {
            return field >= 0 && field < object.GetAttributeCount() ? object.GetAttributeText(field) : CString();
        };
        GpxQuality quality;
        if (const char* fix = GpxFixOf(text(m_QualityFields[kFixQuality]), !text(m_AltitudeField).IsEmpty()))
            quality.fix = fix;
        quality.satellites = text(m_QualityFields[kSatellites]);
        quality.hdop = text(m_QualityFields[kHdop]);
        quality.vdop = text(m_QualityFields[kVdop]);
        quality.pdop = text(m_QualityFields[kPdop]);
        quality.dgpsAge = text(m_QualityFields[kDgpsAge]);
        quality.dgpsStation = text(m_QualityFields[kDgpsStation]);
        quality.geoidHeight = text(m_QualityFields[kGeoid]);
        return quality;
    }

    CMapLayer& m_Layer;
    GpxExportCounts& m_Counts;
    CShapeTransform m_Transform;
    // Name, elevation, time, description, comment, symbol.
    int m_Fields[6] = {-1, -1, -1, -1, -1, -1};
    int m_nKindField = -1;
    int m_nPointsField = -1;
    int m_QualityFields[kQualityFields] = {};
    int m_GroundAltitudeField = -1;
    int m_DateField = -1, m_AltitudeField = -1;
    std::multimap<std::pair<double, double>, CMapNode*> m_NodeAt;
    std::unordered_map<long long, CMapNode*> m_NodeById;
    std::set<CMapNode*> m_OnLines;
    std::unique_ptr<CConvertProgress> m_pProgress;
    int m_nDone = 0;
};

CString DescribeExport(const CMapLayer& layer, const GpxExportCounts& counts)
{
    const bool written = counts.waypoints + counts.routes + counts.tracks > 0;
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
    if (counts.elevationsNoNumber > 0) {
        text.AppendFormat("\n\n%d elevation(s) are no number; a GPX elevation is one, so they were not written.",
                          counts.elevationsNoNumber);
    }
    if (counts.routePointTextsUnread > 0) {
        text.AppendFormat("\n\n%d route(s) hold point texts (field %s) that are not one entry a vertex, as "
                          "their vertices were changed or the field edited: their points were written without "
                          "them.",
                          counts.routePointTextsUnread, kGpxPointsField);
    }
    if (counts.charactersLeftOut > 0) {
        text.AppendFormat("\n\n%d control character(s) of texts cannot be held by a GPX file and were left out.",
                          counts.charactersLeftOut);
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
    } catch (const CConversionCancelled&) {
        RemoveFileIfAny(partPath);
        if (countsOut)
            *countsOut = counts;
        AfxMessageBox("The export to " + gpxPath + " was cancelled.\nNo GPX file was written.",
                      MB_OK | MB_ICONINFORMATION);
        return GpxExportResult::kCancelled;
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
    const bool written = counts.waypoints + counts.routes + counts.tracks > 0;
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
