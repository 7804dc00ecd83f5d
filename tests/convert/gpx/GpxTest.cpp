// GPX files imported into layer files and layers exported to GPX files, read
// back through the map code, by OGR and by GPSBabel; GPX made by GPSBabel
// from real receiver logs, and hostile files.
#include "tests/convert/shape/ShapeTestSupport.h"

#include "convert/GpxFiles.h"
#include "convert/GpxPointTexts.h"
#include "core/MapFieldValue.h"
#include "model/objects/MapNode.h"
#include "model/objects/MapRectangle.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolyline.h"

#include <gdal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

using namespace shapetest;
using testsupport::TempFolder;

namespace {

// Fixture shared by every test of this file; it adds nothing to ShapeTest, so each test gets
// ShapeTest's own setup and teardown.
class Gpx : public ShapeTest {};

// Root of the test data; the receiver logs below are read from its nmea folder as <name>.nmea.
const std::string kData = KV_TEST_DATA_DIR;

// Binary mode writes the bytes as given, so CRs, one-byte encodings and exact byte offsets in the
// tests reach the file unchanged; the stream is a temporary, so the file is closed before the call
// returns.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The objects of a layer file in id order: type, vertices, and the values of
// the GPX fields.
struct StoredObject {
    // -1 until an object has been read, then that object's type code.
    int type = -1;
    // Every vertex as (x, y): a node gives one pair, a multi-part object gives all its parts'
    // vertices in one run, so where one segment ends and the next begins is not kept here.
    std::vector<std::pair<double, double>> points;
    // Keyed by GPX field name; a name is present only when the layer has that field and the object
    // carries that many attributes, so at() on a missing one throws and fails the test.
    std::map<std::string, std::string> values;
};

// Reads a layer file back in id order for comparison with what an import should have written; a
// file that cannot be opened gives an empty list.
std::vector<StoredObject> ReadLayer(const CString& layerPath)
{
    OpenedLayer opened(layerPath);
    std::vector<StoredObject> objects;
    if (!opened.layer)
        return objects;
    // Ids are tried from 1 up to the largest, so ids without an object, for which LoadObject gives
    // null, are skipped.
    for (long long id = 1; id <= opened.layer->GetMaxID(); ++id) {
        CMapObject* object = opened.layer->LoadObject((int)id, TRUE);
        if (!object)
            continue;
        // Only non-point objects are taken over and freed at the end of this pass; point objects
        // are left to the layer and are not deleted here.
        std::unique_ptr<CMapObject> owned;
        if (!CMapLayer::IsPointObjectType(object->GetType()))
            owned.reset(object);
        StoredObject stored;
        stored.type = object->GetType();
        // A node gives its one position, every other type its vertices through PartsOf; a track
        // whose segments hold 3, 2 and 1 points gives six pairs in that order.
        if (stored.type == MAP_OBJECT_NODE) {
            const CFloatPoint p = static_cast<CMapNode*>(object)->GetPosition();
            stored.points.emplace_back(p.x, p.y);
        } else {
            for (const auto& part : PartsOf(object))
                stored.points.insert(stored.points.end(), part.begin(), part.end());
        }
        // Only the GPX fields are gathered; other fields a layer may have are ignored.
        for (const char* name : {kGpxNameField, kGpxElevationField, kGpxTimeField, kGpxDescField, kGpxCommentField,
                                 kGpxSymbolField, kGpxKindField, kGpxPointsField}) {
            const int field = opened.layer->FindField(name);
            // Guards both a field the layer lacks (-1) and an object that carries fewer attributes
            // than the layer has fields.
            if (field >= 0 && field < object->GetAttributeCount())
                stored.values[name] = std::string(object->GetAttributeText(field));
        }
        objects.push_back(stored);
    }
    return objects;
}

// Runs one import with its message boxes caught by ModalRecorder, so no dialog waits for an
// answer; the box texts are copied out before the recorder goes out of scope on return.
GpxImportResult ImportInto(const std::string& gpx, const CString& layerPath, bool nodes, CMapModel* map,
                           GpxImportCounts* counts = nullptr, std::vector<std::string>* boxes = nullptr)
{
    ModalRecorder answers;
    const GpxImportResult result = ImportGpxFileToLayerFile(nullptr, gpx.c_str(), layerPath, nodes, map, counts);
    if (boxes)
        for (const auto& box : answers.Boxes())
            boxes->push_back(std::string(box.text));
    return result;
}

// The GPX text `text` imported into the new layer file `name`.klz of
// `folder`, with its track points as nodes or not: what the import said and
// what the file holds.
struct TextImport {
    // Stays kFailed unless the import returned something else.
    GpxImportResult result = GpxImportResult::kFailed;
    GpxImportCounts counts;
    std::vector<std::string> boxes;
    // Filled only when the import wrote the layer file; otherwise empty.
    std::vector<StoredObject> objects;
};

// Writes the text to <folder>/<name>.gpx, imports it into <name>.klz and reads the layer back;
// tests that call it again with the same name in the same folder write the GPX text anew first.
TextImport ImportText(const TempFolder& folder, const char* name, const std::string& text, bool nodes, CMapModel& map)
{
    const std::string gpx = folder.Path() + "/" + name + ".gpx";
    WriteText(gpx, text);
    const CString layerPath = folder.File((std::string(name) + ".klz").c_str());
    TextImport imported;
    imported.result = ImportInto(gpx, layerPath, nodes, &map, &imported.counts, &imported.boxes);
    if (imported.result == GpxImportResult::kWritten)
        imported.objects = ReadLayer(layerPath);
    return imported;
}

// What an import counted, in one row: waypoints, routes, segments, track
// points, objects stored, objects refused, points left out.
std::vector<int> CountRow(const GpxImportCounts& c)
{
    // The order matches the expected vectors in the tests: {1, 1, 1, 2, 3, 0, 3} is one waypoint,
    // one route, one segment, two track points, three objects stored, none refused and three
    // points left out.
    return {c.waypoints, c.routes, c.segments, c.trackPoints, c.objects, c.refused, c.leftOut};
}

// A GPX file of either version, with extensions in the places each allows.
std::string Sample(const char* version)
{
    // Any version text other than "1.1" gets the 1.0 namespace and layout.
    const bool v11 = std::string(version) == "1.1";
    const std::string ns = v11 ? "http://www.topografix.com/GPX/1/1" : "http://www.topografix.com/GPX/1/0";
    // GPX 1.1 wraps foreign elements in <extensions>; in the 1.0 form they stand directly in the
    // point, and only the first waypoint gets one.
    const std::string ext = v11 ? "<extensions><x:speed xmlns:x=\"urn:x\">3.5</x:speed></extensions>"
                                : "<x:speed xmlns:x=\"urn:x\">3.5</x:speed>";
    // Two waypoints, one route of three points, and one track of three segments holding 3, 2 and 1
    // points. The second track point's time, 10:00:01.5 at +02:00, is 08:00:01.500 in UTC; the
    // third point of the first segment has no time.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"" + std::string(version) +
           "\" creator=\"test\" xmlns=\"" + ns + "\">\n" +
           "<wpt lat=\"47.123456789123\" lon=\"15.987654321987\"><ele>412.25</ele>"
           "<time>2024-05-06T07:08:09.125Z</time><name>Spring</name><cmt>cold</cmt><desc>by the oak</desc>" +
           ext + "</wpt>\n"
           "<wpt lat=\"47.2\" lon=\"15.2\"><name>Bare</name></wpt>\n"
           "<rte><name>Road</name><rtept lat=\"47.0\" lon=\"15.0\"/><rtept lat=\"47.01\" lon=\"15.01\"/>"
           "<rtept lat=\"47.02\" lon=\"15.0\"/></rte>\n"
           "<trk><name>Walk</name><desc>morning</desc>" +
           (v11 ? ext : "") +
           "<trkseg>"
           "<trkpt lat=\"47.1\" lon=\"15.1\"><ele>400</ele><time>2024-05-06T08:00:00Z</time>" +
           (v11 ? ext : "") +
           "</trkpt>"
           "<trkpt lat=\"47.1001\" lon=\"15.1002\"><ele>401.5</ele><time>2024-05-06T10:00:01.5+02:00</time></trkpt>"
           "<trkpt lat=\"47.1003\" lon=\"15.1004\"/>"
           "</trkseg><trkseg>"
           "<trkpt lat=\"47.2\" lon=\"15.3\"><time>2024-05-06T08:05:00Z</time></trkpt>"
           "<trkpt lat=\"47.21\" lon=\"15.31\"/>"
           "</trkseg><trkseg><trkpt lat=\"47.3\" lon=\"15.4\"/></trkseg></trk>\n</gpx>\n";
}

// Where OGR puts a WGS 84 position in UTM zone 33 north.
std::pair<double, double> Utm(double lon, double lat)
{
    // Reference positions for UTM maps come from OGR itself, so imports and exports are checked
    // against the same transformation.
    OGRSpatialReference wgs, utm;
    wgs.SetWellKnownGeogCS("WGS84");
    utm.importFromEPSG(32633);
    // Traditional GIS order makes x the longitude and y the latitude on both sides, matching the
    // (lon, lat) arguments.
    wgs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&wgs, &utm));
    double x = lon, y = lat;
    // A failed transformation fails the calling test but still returns the input unchanged.
    EXPECT_TRUE(ct && ct->Transform(1, &x, &y));
    return {x, y};
}

// The texts of every <tag> element of a file, in order.
std::vector<std::string> Elements(const std::string& text, const std::string& tag)
{
    // Only exact "<tag>" openings match, so an element written with attributes is not found; each
    // text runs to the next closing tag, and the scan stops at the first opening that has no
    // close.
    std::vector<std::string> found;
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const size_t end = text.find(close, at);
        if (end == std::string::npos)
            break;
        found.push_back(text.substr(at + open.size(), end - at - open.size()));
    }
    return found;
}

// The points of one layer of a GPX file as OGR reads them: lon, lat, and the
// time as OGR prints it.
struct GpxPoint {
    // Degrees, taken from the point geometry's single vertex.
    double lon = 0, lat = 0;
    // time is FormatGpxTime's text of OGR's date and zone, so it compares as a string with stored
    // Time values; it and name stay empty when the element is absent.
    std::string time, name;
    // NaN marks a point without an ele element.
    double ele = NAN;
};

// Hands every feature of one layer of a GPX file to `each`, as OGR reads them.
void ForEachOgrFeature(const std::string& path, const char* layerName, const std::function<void(OGRFeatureH)>& each)
{
    GDALAllRegister();   // a test run alone may read before any import registered the drivers
    const char* const drivers[] = {"GPX", nullptr};
    // Only the GPX driver may open the file, so a file OGR cannot read as GPX gives null and fails
    // the caller's test.
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, drivers, nullptr, nullptr);
    EXPECT_NE(ds, nullptr) << path;
    if (!ds)
        return;
    // A layer name the file lacks gives a null layer and thus no features.
    OGRLayerH layer = GDALDatasetGetLayerByName(ds, layerName);
    OGRFeatureH f = nullptr;
    // Each feature is destroyed right after the callback, so the callback must copy what it needs
    // and keep no handle.
    while (layer && (f = OGR_L_GetNextFeature(layer)) != nullptr) {
        each(f);
        OGR_F_Destroy(f);
    }
    GDALClose(ds);
}

// The points of one of OGR's point layers of a GPX file (waypoints, route_points, track_points),
// in file order.
std::vector<GpxPoint> ReadGpxPoints(const std::string& path, const char* layerName)
{
    std::vector<GpxPoint> points;
    ForEachOgrFeature(path, layerName, [&](OGRFeatureH f) {
        GpxPoint p;
        OGRGeometryH g = OGR_F_GetGeometryRef(f);
        // A point geometry has one vertex, index 0.
        p.lon = OGR_G_GetX(g, 0);
        p.lat = OGR_G_GetY(g, 0);
        const int time = OGR_F_GetFieldIndex(f, "time");
        if (OGR_F_IsFieldSetAndNotNull(f, time)) {
            int y, mo, d, h, mi, tz;
            float s;
            // OGR gives the time as parts with a zone flag; FormatGpxTime turns 10:00:01.5 at
            // +02:00 into "2024-05-06T08:00:01.500Z", the same text the import stores.
            OGR_F_GetFieldAsDateTimeEx(f, time, &y, &mo, &d, &h, &mi, &s, &tz);
            p.time = std::string(FormatGpxTime(y, mo, d, h, mi, s, tz));
        }
        const int ele = OGR_F_GetFieldIndex(f, "ele");
        if (OGR_F_IsFieldSetAndNotNull(f, ele))
            p.ele = OGR_F_GetFieldAsDouble(f, ele);
        const int name = OGR_F_GetFieldIndex(f, "name");
        if (OGR_F_IsFieldSetAndNotNull(f, name))
            p.name = OGR_F_GetFieldAsString(f, name);
        points.push_back(p);
    });
    return points;
}

} // namespace

// Each case checks FormatGpxTime against a fixed text and that ParseGpxTime of that text formats
// back to the same text.
TEST_F(Gpx, TimesAreWrittenAndReadAsGpxHoldsThem)
{
    // The zone flag is OGR's: 0 for unknown, 100 for UTC, and each step above or below 100 a
    // quarter hour east or west.
    struct Case {
        int y, mo, d, h, mi;
        float s;
        int tz;
        const char* text;
    } cases[] = {
        {2024, 5, 6, 7, 8, 9.125f, 100, "2024-05-06T07:08:09.125Z"},
        {2024, 5, 6, 7, 8, 9.0f, 100, "2024-05-06T07:08:09Z"},
        // An offset is given in UTC, across midnight and the year's end.
        {2024, 1, 1, 1, 30, 0.0f, 100 + 8, "2023-12-31T23:30:00Z"},
        {2024, 2, 28, 22, 0, 0.5f, 100 - 12, "2024-02-29T01:00:00.500Z"},
        // Rounded to the millisecond into the next minute, never "60".
        {2024, 5, 6, 7, 8, 59.9996f, 100, "2024-05-06T07:09:00Z"},
        // No zone stated: none is made up.
        {2024, 5, 6, 7, 8, 9.0f, 0, "2024-05-06T07:08:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // With 100 + 8, two hours east, 01:30 on 1 January is 23:30 on 31 December in UTC; with
        // 100 - 12, three hours west, 22:00 on 28 February is 01:00 on 29 February. Whole seconds
        // drop the fraction, others get three digits.
        EXPECT_EQ(std::string(FormatGpxTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.tz)), c.text);
        GpxTime read;
        // ASSERT ends the test at the first text the parser refuses, since read would then hold
        // nothing to format.
        ASSERT_TRUE(ParseGpxTime(c.text, read));
        EXPECT_EQ(std::string(FormatGpxTime(read.year, read.month, read.day, read.hour, read.minute, read.second,
                                            read.tzFlag)),
                  c.text);
    }
    // Parsing keeps an offset as a zone flag and the seconds with their fraction; only formatting
    // converts to UTC.
    GpxTime read;
    ASSERT_TRUE(ParseGpxTime("2024-05-06T10:00:01.5+02:00", read));
    // +02:00 is eight quarter hours east, so 100 + 8.
    EXPECT_EQ(read.tzFlag, 108);
    EXPECT_FLOAT_EQ(read.second, 1.5f);
    // Refused: a clock alone, an empty text, a date alone, month 13, junk after the zone, and a
    // decimal point without digits.
    for (const char* bad : {"12:34:56", "", "2024-05-06", "2024-13-06T07:08:09Z", "2024-05-06T07:08:09Zjunk",
                            "2024-05-06T07:08:09."}) {
        EXPECT_FALSE(ParseGpxTime(bad, read)) << bad;
    }
}

// Imports the sample in both GPX versions, with and without track points as nodes, and checks the
// counts, the order and types of the stored objects and their fields.
TEST_F(Gpx, WaypointsRoutesAndTrackSegmentsOfBothVersionsBecomeObjects)
{
    for (const char* version : {"1.0", "1.1"}) {
        for (bool nodes : {false, true}) {
            SCOPED_TRACE(std::string(version) + (nodes ? " with track nodes" : ""));
            TempFolder folder("gpximport");
            const std::string gpx = folder.Path() + "/sample.gpx";
            WriteText(gpx, Sample(version));
            const CString layerPath = folder.File("sample.klz");
            GpxImportCounts counts;
            std::vector<std::string> boxes;
            CMapModel map;
            ASSERT_EQ(ImportInto(gpx, layerPath, nodes, &map, &counts, &boxes), GpxImportResult::kWritten);
            // The streamed boxes[0] is evaluated only when the expectation fails, that is only
            // when a box exists.
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            // A finished import leaves no "<layer>.part" file beside the layer file.
            EXPECT_FALSE(std::filesystem::exists(std::string(layerPath) + ".part"));
            EXPECT_EQ(counts.waypoints, 2);
            EXPECT_EQ(counts.routes, 1);
            EXPECT_EQ(counts.tracks, 1);
            EXPECT_EQ(counts.segments, 3);
            // 3 + 2 + 1 points over the three segments.
            EXPECT_EQ(counts.trackPoints, 6);

            const std::vector<StoredObject> objects = ReadLayer(layerPath);
            // Waypoints, the route, its points as nodes when asked for, the
            // track of three segments as one polypolyline, its points as nodes.
            std::vector<int> types = {MAP_OBJECT_NODE, MAP_OBJECT_NODE, MAP_OBJECT_POLYLINE};
            // With nodes the route's three points follow it and the track's six points follow the
            // track, so the track moves from index 3 to 6 and its nodes start at 7.
            if (nodes)
                types.insert(types.end(), 3, MAP_OBJECT_NODE);
            types.push_back(MAP_OBJECT_POLYPOLYLINE);
            if (nodes)
                types.insert(types.end(), 6, MAP_OBJECT_NODE);
            std::vector<int> stored;
            for (const StoredObject& o : objects)
                stored.push_back(o.type);
            ASSERT_EQ(stored, types);

            // A map without a system takes longitudes and latitudes as they stand, to the last digit.
            EXPECT_EQ(objects[0].points, (std::vector<std::pair<double, double>>{{15.987654321987, 47.123456789123}}));
            EXPECT_EQ(objects[0].values.at("Name"), "Spring");
            // Elevation is stored as the file's text; the second waypoint, without an ele element,
            // has an empty one.
            EXPECT_EQ(objects[0].values.at("Elevation"), "412.25");
            EXPECT_EQ(objects[0].values.at("Time"), "2024-05-06T07:08:09.125Z");
            EXPECT_EQ(objects[0].values.at("Desc"), "by the oak");
            EXPECT_EQ(objects[0].values.at("Comment"), "cold");
            EXPECT_EQ(objects[0].values.at("Kind"), "waypoint");
            EXPECT_EQ(objects[1].values.at("Elevation"), "");
            const StoredObject& route = objects[2];
            EXPECT_EQ(route.values.at("Name"), "Road");
            EXPECT_EQ(route.values.at("Kind"), "route");
            // A route's points without texts still get one empty JSON object each, three here; the
            // track's Points field stays empty.
            EXPECT_EQ(route.values.at("Points"), "[{},{},{}]");
            EXPECT_EQ(route.points.size(), 3u);
            const StoredObject& track = objects[nodes ? 6 : 3];
            EXPECT_EQ(track.values.at("Name"), "Walk");
            EXPECT_EQ(track.values.at("Desc"), "morning");
            EXPECT_EQ(track.values.at("Kind"), "track");
            EXPECT_EQ(track.values.at("Points"), "");
            // All segments' vertices in one run, as ReadLayer flattens them.
            EXPECT_EQ(track.points, (std::vector<std::pair<double, double>>{
                                        {15.1, 47.1}, {15.1002, 47.1001}, {15.1004, 47.1003}, {15.3, 47.2},
                                        {15.31, 47.21}, {15.4, 47.3}}));
            if (nodes) {
                EXPECT_EQ(objects[3].values.at("Kind"), "route point");
                EXPECT_EQ(objects[3].points, (std::vector<std::pair<double, double>>{{15.0, 47.0}}));
                // points[0] is the first track point node and points[5] the single point of the
                // third segment.
                const StoredObject* points = &objects[7];
                EXPECT_EQ(points[0].points, (std::vector<std::pair<double, double>>{{15.1, 47.1}}));
                EXPECT_EQ(points[0].values.at("Kind"), "track point");
                EXPECT_EQ(points[0].values.at("Time"), "2024-05-06T08:00:00Z");
                EXPECT_EQ(points[0].values.at("Elevation"), "400");
                // The +02:00 time comes back in UTC with three fraction digits.
                EXPECT_EQ(points[1].values.at("Time"), "2024-05-06T08:00:01.500Z");
                EXPECT_EQ(points[1].values.at("Elevation"), "401.5");
                // The third track point had no time element.
                EXPECT_EQ(points[2].values.at("Time"), "");
                EXPECT_EQ(points[5].points, (std::vector<std::pair<double, double>>{{15.4, 47.3}}));
            }
        }
    }
}

// Positions land in the UTM map where OGR's transformation of WGS 84 puts
// them, as doubles: no digit is cut on the way.
TEST_F(Gpx, PositionsAreTransformedIntoTheMapsSystemAtFullPrecision)
{
    TempFolder folder("gpxutm");
    const std::string gpx = folder.Path() + "/sample.gpx";
    WriteText(gpx, Sample("1.1"));
    // UtmMapWindow's map is the one whose system the layer file takes, checked below as EPSG
    // 32633.
    UtmMapWindow window;
    const CString layerPath = folder.File("utm.klz");
    ASSERT_EQ(ImportInto(gpx, layerPath, false, &window.model), GpxImportResult::kWritten);
    // The new layer file records the map's system as its ProjectionType in the first _MapProperty
    // row.
    EXPECT_EQ(RawFile(layerPath).Int("select ProjectionType from _MapProperty where ROWID=1"), 32633);
    const std::vector<StoredObject> objects = ReadLayer(layerPath);
    ASSERT_GE(objects.size(), 4u);
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so a position rounded to fewer
    // digits anywhere on the way would fail.
    const auto expected = Utm(15.987654321987, 47.123456789123);
    EXPECT_DOUBLE_EQ(objects[0].points[0].first, expected.first);
    EXPECT_DOUBLE_EQ(objects[0].points[0].second, expected.second);
    const auto second = Utm(15.1002, 47.1001);
    // Without nodes object 3 is the track; its vertex 1 is the second track point.
    EXPECT_DOUBLE_EQ(objects[3].points[1].first, second.first);
    EXPECT_DOUBLE_EQ(objects[3].points[1].second, second.second);

    // Track points kept as nodes follow their segment's line and lie on its vertices.
    const CString nodesPath = folder.File("utmnodes.klz");
    ASSERT_EQ(ImportInto(gpx, nodesPath, true, &window.model), GpxImportResult::kWritten);
    const std::vector<StoredObject> withNodes = ReadLayer(nodesPath);
    ASSERT_GE(withNodes.size(), 7u);
    // With nodes the track is object 6 and its six point nodes follow at 7 to 12, one per vertex
    // in the same order.
    const StoredObject& line = withNodes[6];
    ASSERT_EQ(line.type, MAP_OBJECT_POLYPOLYLINE);
    ASSERT_EQ(line.points.size(), 6u);
    for (size_t i = 0; i < line.points.size(); ++i) {
        ASSERT_EQ(withNodes[7 + i].type, MAP_OBJECT_NODE);
        EXPECT_EQ(withNodes[7 + i].points, (std::vector<std::pair<double, double>>{line.points[i]}));
    }
    // Node 8 is the second track point, compared with OGR's transformation directly as well.
    EXPECT_DOUBLE_EQ(withNodes[8].points[0].first, second.first);
    EXPECT_DOUBLE_EQ(withNodes[8].points[0].second, second.second);
}

// GPX written by GPSBabel from real receiver logs imports with every point.
TEST_F(Gpx, GpsBabelConversionsOfReceiverLogsImportWithEveryPoint)
{
    // Several receivers' logs, one of them with garbage and cut short; GPSBabel turns each into
    // GPX before the import.
    for (const char* log : {"bandg-zeus9-marine", "trimble-rtk", "sirf2-haicom305n", "ublox-m8q-garbage-trunc"}) {
        SCOPED_TRACE(log);
        TempFolder folder("gpxbabel");
        const std::string gpx = folder.Path() + "/log.gpx";
        // A non-zero exit of GPSBabel stops this log's run.
        ASSERT_EQ(shapetest::Run("gpsbabel -i nmea -f '" + kData + "/nmea/" + log + ".nmea' -o gpx -F '" + gpx + "'"), 0);
        const std::string text = FileText(gpx);
        const std::vector<GpxPoint> peer = ReadGpxPoints(gpx, "track_points");
        size_t trkpts = 0;
        // Counting "<trkpt" openings in the text gives the number of track points without any
        // parser; OGR has to agree before the import is compared with OGR.
        for (size_t at = text.find("<trkpt"); at != std::string::npos; at = text.find("<trkpt", at + 1))
            ++trkpts;
        ASSERT_GT(trkpts, 0u);
        ASSERT_EQ(peer.size(), trkpts);

        const CString layerPath = folder.File("log.klz");
        GpxImportCounts counts;
        CMapModel map;
        // Imported with track points as nodes so each point can be compared one by one.
        ASSERT_EQ(ImportInto(gpx, layerPath, true, &map, &counts), GpxImportResult::kWritten);
        EXPECT_EQ(counts.trackPoints, (int)trkpts);
        EXPECT_EQ(counts.refused, 0);
        std::vector<GpxPoint> nodes;
        for (const StoredObject& o : ReadLayer(layerPath)) {
            // Only nodes with a time are kept; their count must equal OGR's point count, so every
            // track point here has to carry a time.
            if (o.type == MAP_OBJECT_NODE && !o.values.at("Time").empty())
                nodes.push_back({o.points[0].first, o.points[0].second, o.values.at("Time")});
        }
        ASSERT_EQ(nodes.size(), peer.size());
        for (size_t i = 0; i < peer.size(); ++i) {
            // Exact equality: each coordinate must be read to the same double as OGR reads it.
            EXPECT_EQ(nodes[i].lon, peer[i].lon) << i;
            EXPECT_EQ(nodes[i].lat, peer[i].lat) << i;
            EXPECT_EQ(nodes[i].time, peer[i].time) << i;
        }
    }
}

// Broken or oversized files are refused with one message and no layer file; a deeply nested
// extension is passed over and the waypoint stored.
TEST_F(Gpx, HostileFilesAreRefusedOrReadWithoutHarm)
{
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const std::string open = "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">";
    // Entity a is "ha" and each of b to k refers ten times to the one before, so &k; would expand
    // to 10^10 copies of "ha", 20 billion bytes.
    std::string laughs = head + "<!DOCTYPE gpx [<!ENTITY a \"ha\">";
    const char* prev = "a";
    std::string names[10] = {"b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    for (const std::string& name : names) {
        laughs += "<!ENTITY " + name + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += std::string("&") + prev + ";";
        laughs += "\">";
        // prev points into the names array, which outlives the loop, so the pointer stays valid
        // for the next entity.
        prev = name.c_str();
    }
    laughs += "]>" + open + "<wpt lat=\"1\" lon=\"2\"><name>&k;</name></wpt></gpx>";

    struct Case {
        const char* name;
        std::string text;
        bool written;   // else refused, with a message and no file
        // An empty why matches any message, since find of an empty string returns 0.
        const char* why = "";   // what the refusal says
    };
    // The huge name is 600000 bytes written out plus two expansions of a 300000-byte entity,
    // 1,200,000 bytes in all, above the 1,048,576 of a mebibyte.
    const std::vector<Case> cases = {
        {"unclosed", head + open + "<wpt lat=\"1\" lon=\"2\"><name>x</name><trk><trkseg><trkpt lat=\"1\"", false},
        {"not xml", "this is no GPX file", false},
        {"billion laughs", laughs, false},
        {"no gpx", head + "<kml><Placemark/></kml>", false},
        // A name of more than a mebibyte, half of it through an entity.
        {"huge text",
         head + "<!DOCTYPE gpx [<!ENTITY big \"" + std::string(300000, 'x') + "\">]>" + open +
             "<wpt lat=\"1\" lon=\"2\"><name>" + std::string(600000, 'y') + "&big;&big;</name></wpt></gpx>",
         false, "a text of more than"},
        // Extensions nested a hundred thousand deep are passed over.
        {"deep extensions",
         head + open + "<wpt lat=\"1\" lon=\"2\"><extensions>" + [] {
             // The lambda is called at once; its 100000 openings followed by as many closings nest
             // the extension that deep.
             std::string deep;
             for (int i = 0; i < 100000; ++i)
                 deep += "<x:e xmlns:x=\"urn:x\">";
             for (int i = 0; i < 100000; ++i)
                 deep += "</x:e>";
             return deep;
         }() + "</extensions></wpt></gpx>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("gpxhostile");
        const std::string gpx = folder.Path() + "/hostile.gpx";
        WriteText(gpx, c.text);
        const CString layerPath = folder.File("hostile.klz");
        std::vector<std::string> boxes;
        CMapModel map;
        GpxImportCounts counts;
        const GpxImportResult result = ImportInto(gpx, layerPath, true, &map, &counts, &boxes);
        // Written or refused, no .part file remains.
        EXPECT_FALSE(std::filesystem::exists(std::string(layerPath) + ".part"));
        if (c.written) {
            EXPECT_EQ(result, GpxImportResult::kWritten);
            EXPECT_EQ(counts.objects, 1);
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            continue;
        }
        EXPECT_EQ(result, GpxImportResult::kFailed);
        // A refused import writes no layer file at all and says so in exactly one box.
        EXPECT_FALSE(std::filesystem::exists(std::string(layerPath)));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("No layer file was written."), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(c.why), std::string::npos) << boxes[0];
    }
}

// A point whose latitude or longitude is not wholly a number of degrees in its
// range is left out of its object and named by kind, number and line; no
// position is made up from the digits before the junk. The good points of
// the file are kept to the last digit, as OGR reads them from a copy without
// the junk points, and the same with or without track nodes.
TEST_F(Gpx, JunkCoordinatesAreLeftOutAndNamedAndTheRestKeptAtFullPrecision)
{
    // Each form replaces the lat and lon of one waypoint, one route point and one track point, all
    // in the same file.
    const struct {
        const char* name;
        std::string attributes;   // of the bad point, in place of its lat and lon
    } cases[] = {
        {"junk inside", "lat=\"-2$7.5\" lon=\"15.0\""},
        {"junk after", "lat=\"47.5\" lon=\"15.0!\""},
        {"empty", "lat=\"\" lon=\"15.0\""},
        {"blank", "lat=\"47.5\" lon=\" \""},
        {"nan", "lat=\"nan\" lon=\"15.0\""},
        {"inf", "lat=\"47.5\" lon=\"inf\""},
        {"-infinity", "lat=\"-infinity\" lon=\"15.0\""},
        {"beyond the pole", "lat=\"91\" lon=\"15.0\""},
        {"beyond the date line", "lat=\"47.5\" lon=\"-180.5\""},
        {"overflow", "lat=\"1e400\" lon=\"15.0\""},
        {"hexadecimal", "lat=\"0x2F\" lon=\"15.0\""},
        {"two numbers", "lat=\"47 5\" lon=\"15.0\""},
        {"two signs", "lat=\"+-47.5\" lon=\"15.0\""},
        {"bare exponent", "lat=\"47e\" lon=\"15.0\""},
        {"no digit", "lat=\".\" lon=\"15.0\""},
        {"no latitude", "lon=\"15.0\""},
        {"no longitude", "lat=\"47.5\""},
    };
    const std::string head = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" "
                             "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    // The bad points stand on lines 4, 6 and 8.
    auto file = [&](const std::string& bad) {
        return head + "<wpt lat=\"47.123456789012345\" lon=\"15.987654321098765\"><name>w1</name></wpt>\n" +
               (bad.empty() ? "" : "<wpt " + bad + "><name>w2</name></wpt>") +
               "\n"
               "<rte><name>r</name><rtept lat=\"47.000000000000001\" lon=\"15.1\"/>\n" +
               (bad.empty() ? "" : "<rtept " + bad + "/>") +
               "<rtept lat=\"47.01\" lon=\"-179.999999999999\"/></rte>\n"
               "<trk><name>t</name><trkseg><trkpt lat=\"-89.9999999999999\" lon=\"15.2\"><time>2024-05-06T08:00:00Z</time></trkpt>\n" +
               (bad.empty() ? "" : "<trkpt " + bad + "><time>2024-05-06T08:00:01Z</time></trkpt>") +
               "<trkpt lat=\"47.0000001\" lon=\"180\"><time>2024-05-06T08:00:02Z</time></trkpt>\n"
               "</trkseg></trk>\n</gpx>\n";
    };
    TempFolder folder("gpxjunk");
    const std::string clean = folder.Path() + "/clean.gpx";
    // OGR's reading of the clean file, without the bad points, gives the reference positions and
    // times of the good points.
    WriteText(clean, file(""));
    const std::vector<GpxPoint> waypoints = ReadGpxPoints(clean, "waypoints");
    const std::vector<GpxPoint> routePoints = ReadGpxPoints(clean, "route_points");
    const std::vector<GpxPoint> trackPoints = ReadGpxPoints(clean, "track_points");
    ASSERT_EQ(waypoints.size(), 1u);
    // The bad files add one point between these two.
    ASSERT_EQ(routePoints.size(), 2u);
    ASSERT_EQ(trackPoints.size(), 2u);
    auto points = [](const std::vector<GpxPoint>& read) {
        std::vector<std::pair<double, double>> p;
        for (const GpxPoint& point : read)
            p.emplace_back(point.lon, point.lat);
        return p;
    };
    for (const auto& c : cases) {
        for (bool nodes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nodes ? " with track nodes" : ""));
            CMapModel map;
            // Every case rewrites lines.gpx or nodes.gpx and its layer file in the one folder.
            const TextImport imported =
                ImportText(folder, nodes ? "nodes" : "lines", file(c.attributes), nodes, map);
            ASSERT_EQ(imported.result, GpxImportResult::kWritten);
            // One waypoint, route and segment, two track points and three points left out; the
            // objects are three, or seven when the two good route points and two good track points
            // also become nodes.
            EXPECT_EQ(CountRow(imported.counts), (std::vector<int>{1, 1, 1, 2, nodes ? 7 : 3, 0, 3}));
            ASSERT_EQ(imported.boxes.size(), 1u);
            // One box gives the count and names each left-out point by kind, its number within its
            // parent and its line.
            EXPECT_NE(imported.boxes[0].find("3 point(s) of "), std::string::npos) << imported.boxes[0];
            EXPECT_NE(imported.boxes[0].find("(waypoint 2 on line 4, route point 2 on line 6, track point 2 on line 8)"),
                      std::string::npos)
                << imported.boxes[0];
            ASSERT_EQ(imported.objects.size(), nodes ? 7u : 3u);
            EXPECT_EQ(imported.objects[0].points, points(waypoints));
            EXPECT_EQ(imported.objects[0].values.at("Name"), "w1");
            EXPECT_EQ(imported.objects[1].points, points(routePoints));
            // With nodes the order is waypoint, route, two route point nodes, track, two track
            // point nodes, so the track is object 4.
            const StoredObject& track = imported.objects[nodes ? 4 : 2];
            EXPECT_EQ(track.points, points(trackPoints));
            if (nodes) {
                // Object 3 is the route point after the left-out one.
                EXPECT_EQ(imported.objects[3].points, (std::vector<std::pair<double, double>>{points(routePoints)[1]}));
                EXPECT_EQ(imported.objects[5].values.at("Time"), trackPoints[0].time);
                EXPECT_EQ(imported.objects[6].values.at("Time"), trackPoints[1].time);
                EXPECT_EQ(imported.objects[6].points, (std::vector<std::pair<double, double>>{points(trackPoints)[1]}));
            }
        }
    }
}

// What XML and the writers of GPX allow around a number is read as OGR reads
// it: white space, a plus sign, an exponent, the limits themselves.
TEST_F(Gpx, CoordinatesInEveryWrittenFormAreReadAsOgrReadsThem)
{
    // Seven waypoints: padded with a space, a tab and a newline; a plus sign and a small exponent;
    // an upper-case exponent and negative zero; the limits 90 and -180; -90.0 and 180.000; leading
    // decimal points; more digits than a double holds and a trailing decimal point.
    const std::string text = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" "
                             "xmlns=\"http://www.topografix.com/GPX/1/1\">"
                             "<wpt lat=\" 47.5 \" lon=\"\t15.25\n\"/><wpt lat=\"+47.5\" lon=\"1.5e-05\"/>"
                             "<wpt lat=\"4.75E1\" lon=\"-0\"/><wpt lat=\"90\" lon=\"-180\"/>"
                             "<wpt lat=\"-90.0\" lon=\"180.000\"/><wpt lat=\".5\" lon=\"-.25\"/>"
                             "<wpt lat=\"0.12345678901234567890123\" lon=\"5.\"/></gpx>";
    TempFolder folder("gpxforms");
    CMapModel map;
    const TextImport imported = ImportText(folder, "forms", text, false, map);
    ASSERT_EQ(imported.result, GpxImportResult::kWritten);
    // OGR reads the very file the import read, so every stored position must equal OGR's double
    // exactly.
    const std::vector<GpxPoint> peer = ReadGpxPoints(folder.Path() + "/forms.gpx", "waypoints");
    ASSERT_EQ(peer.size(), 7u);
    EXPECT_TRUE(imported.boxes.empty()) << imported.boxes[0];
    ASSERT_EQ(imported.objects.size(), peer.size());
    for (size_t i = 0; i < peer.size(); ++i) {
        EXPECT_EQ(imported.objects[i].points, (std::vector<std::pair<double, double>>{{peer[i].lon, peer[i].lat}}))
            << i;
    }
}

// Objects with a good latitude and longitude that the map's system cannot
// take (90 degrees from UTM zone 33's meridian on the equator) are left out
// and named apart from the bad points: a track whole, whose points the map
// can take stay as nodes.
TEST_F(Gpx, ObjectsTheMapCannotTakeAreLeftOutAndNamedApartFromBadPoints)
{
    TempFolder folder("gpxutmrefused");
    const std::string text = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" "
                             "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                             "<wpt lat=\"0\" lon=\"105\"/><wpt lat=\"45\" lon=\"1e308\"/><wpt lat=\"45\" lon=\"7\"/>\n"
                             "<trk><trkseg><trkpt lat=\"45.1\" lon=\"7\"/><trkpt lat=\"45.2\" lon=\"7\"/></trkseg>\n"
                             "<trkseg><trkpt lat=\"45\" lon=\"7\"/><trkpt lat=\"0\" lon=\"105\"/></trkseg></trk></gpx>";
    UtmMapWindow window;
    // Both runs import into the same UTM map under different file names.
    for (bool nodes : {true, false}) {
        const TextImport imported = ImportText(folder, nodes ? "nodes" : "lines", text, nodes, window.model);
        ASSERT_EQ(imported.result, GpxImportResult::kWritten);
        // 1e308 is no longitude, so two waypoints are counted and one point is left out; the
        // unmappable waypoint and the whole track are refused. Without nodes only the ordinary
        // waypoint is stored; with nodes also the three track points the map can take.
        EXPECT_EQ(CountRow(imported.counts), (std::vector<int>{2, 0, 2, 4, nodes ? 4 : 1, 2, 1}));
        ASSERT_EQ(imported.boxes.size(), 1u);
        EXPECT_NE(imported.boxes[0].find("1 point(s) of "), std::string::npos) << imported.boxes[0];
        EXPECT_NE(imported.boxes[0].find("(waypoint 2 on line 3)"), std::string::npos) << imported.boxes[0];
        // Refused objects are named by kind, number and line in their own part of the one message,
        // apart from the left-out point.
        EXPECT_NE(imported.boxes[0].find("2 object(s) of "), std::string::npos) << imported.boxes[0];
        EXPECT_NE(imported.boxes[0].find("(waypoint 1 on line 3, track 1 on line 4)"), std::string::npos)
            << imported.boxes[0];
        EXPECT_EQ(imported.objects.size(), nodes ? 4u : 1u);
    }
}

// Texts are read as OGR reads them: in the file's encoding (Windows-1252 and
// ISO-8859-15 too, which expat does not know itself), with their entities,
// character references and CDATA sections, and their white space kept.
TEST_F(Gpx, TextsInTheFilesEncodingAreReadAsOgrReadsThem)
{
    TempFolder folder("gpxtexts");
    // The same names written in four encodings must each give what OGR reads.
    for (const char* encoding : {"UTF-8", "ISO-8859-1", "windows-1252", "ISO-8859-15"}) {
        SCOPED_TRACE(encoding);
        // In UTF-8 the name's last letter takes two bytes, in the other encodings one; both must
        // be stored as the same UTF-8 bytes.
        const std::string eight = std::string(encoding) == "UTF-8" ? "Caf\xC3\xA9" : "Caf\xE9";
        const std::string text = "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) +
                                 "\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                                 "<wpt lat=\"47\" lon=\"15\"><name>" + eight + " \x80\xA4</name></wpt>"
                                 "<wpt lat=\"47\" lon=\"15\"><name>  Fish &amp; Chips &#x263A; <![CDATA[<b>]]>\n</name></wpt>"
                                 "</gpx>";
        // Bytes a UTF-8 file cannot hold are left out of it.
        const std::string file = std::string(encoding) == "UTF-8"
                                     ? std::string(text).replace(text.find(" \x80\xA4"), 3, "")
                                     : text;
        CMapModel map;
        const TextImport imported = ImportText(folder, "texts", file, false, map);
        ASSERT_EQ(imported.result, GpxImportResult::kWritten);
        const std::vector<GpxPoint> peer = ReadGpxPoints(folder.Path() + "/texts.gpx", "waypoints");
        ASSERT_EQ(peer.size(), 2u);
        ASSERT_EQ(imported.objects.size(), 2u);
        // Whole strings are compared, so the leading spaces, the entity, the character reference,
        // the CDATA content and the trailing newline must all come through as OGR gives them.
        EXPECT_EQ(imported.objects[0].values.at("Name"), peer[0].name);
        EXPECT_EQ(imported.objects[1].values.at("Name"), peer[1].name);
        // Whatever the file's encoding, the stored name begins with the UTF-8 form.
        EXPECT_EQ(imported.objects[0].values.at("Name").substr(0, 5), "Caf\xC3\xA9");
    }
}

// The user gets the same line whether the track points are kept as nodes or
// not. A track point whose coordinate is no number is left out of its
// segment's line. A track nested in a track point is where GPX puts no
// track: it is passed over, and the outer point stays on its line.
TEST_F(Gpx, TrackSegmentsAreTheSameLinesWithOrWithoutNodes)
{
    const std::string head = "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
                             "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>";
    // In "nan" the first segment loses its two points with a nan coordinate and the second loses
    // its only point: three left out, two points remain, one plain polyline. In "nested" the inner
    // track is not counted, leaving one segment of three points.
    const struct {
        const char* name;
        std::string body;
        int segments, trackPoints, leftOut;
        std::vector<std::pair<double, double>> line;
    } cases[] = {
        {"nan",
         "<trkpt lat=\"45\" lon=\"7\"/><trkpt lat=\"nan\" lon=\"7\"/><trkpt lat=\"45.1\" lon=\"nan\"/>"
         "<trkpt lat=\"45.2\" lon=\"7\"/></trkseg><trkseg><trkpt lat=\"nan\" lon=\"nan\"/></trkseg></trk></gpx>",
         2, 2, 3, {{7, 45}, {7, 45.2}}},
        {"nested",
         "<trkpt lat=\"45\" lon=\"7\"><trk><trkseg><trkpt lat=\"46\" lon=\"8\"/></trkseg></trk></trkpt>"
         "<trkpt lat=\"47\" lon=\"9\"/><trkpt lat=\"48\" lon=\"9\"/></trkseg></trk></gpx>",
         1, 3, 0, {{7, 45}, {9, 47}, {9, 48}}},
    };
    TempFolder folder("gpxsameline");
    for (const auto& c : cases) {
        for (bool nodes : {false, true}) {
            CMapModel map;
            const std::string name = std::string(c.name) + (nodes ? "-nodes" : "-lines");
            const TextImport imported = ImportText(folder, name.c_str(), head + c.body, nodes, map);
            ASSERT_EQ(imported.result, GpxImportResult::kWritten) << name;
            EXPECT_EQ(imported.counts.segments, c.segments) << name;
            EXPECT_EQ(imported.counts.trackPoints, c.trackPoints) << name;
            EXPECT_EQ(imported.counts.leftOut, c.leftOut) << name;
            EXPECT_EQ(imported.counts.refused, 0) << name;
            // With nodes each point on the line gets a node after it, so "nan" gives 1 + 2
            // objects.
            ASSERT_EQ(imported.objects.size(), nodes ? 1u + c.line.size() : 1u) << name;
            // A track with one non-empty segment is stored as a polyline, not a polypolyline.
            EXPECT_EQ(imported.objects[0].type, MAP_OBJECT_POLYLINE) << name;
            EXPECT_EQ(imported.objects[0].points, c.line) << name;
        }
    }
}

// The file is read in pieces of a mebibyte: an element whose name is cut
// between two pieces is still read.
TEST_F(Gpx, WaypointsAndRoutesCutBetweenThePiecesOfTheReadAreRead)
{
    TempFolder folder("gpxcut");
    // Cut 1 and 2 split the element name after its first or second letter.
    for (size_t cut : {1, 2}) {
        std::string text = "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
                           "xmlns=\"http://www.topografix.com/GPX/1/1\">";
        // "<wpt" and "<rte" with their first `cut` letters before the end of a piece.
        text.append((1u << 20) - cut - 1 - text.size(), ' ');
        text += "<wpt lat=\"45\" lon=\"7\"/>";
        // The same for "<rte" at the 2 MiB boundary.
        text.append((2u << 20) - cut - 1 - text.size(), ' ');
        text += "<rte><rtept lat=\"45\" lon=\"7\"/><rtept lat=\"45.1\" lon=\"7\"/></rte></gpx>";
        const std::string gpx = folder.Path() + "/cut" + std::to_string(cut) + ".gpx";
        WriteText(gpx, text);
        CMapModel map;
        GpxImportCounts counts;
        ASSERT_EQ(ImportInto(gpx, folder.File(("cut" + std::to_string(cut) + ".klz").c_str()), false, &map, &counts),
                  GpxImportResult::kWritten);
        EXPECT_EQ(counts.waypoints, 1) << cut;
        EXPECT_EQ(counts.routes, 1) << cut;
        // The waypoint and the route are both stored.
        EXPECT_EQ(counts.objects, 2) << cut;
    }
}

// A million points, in segments of a hundred, each read and stored: one
// track, a part a segment.
TEST_F(Gpx, AMillionTrackPointsImportWhole)
{
    TempFolder folder("gpxmillion");
    const std::string gpx = folder.Path() + "/million.gpx";
    const int kSegments = 10000, kPerSegment = 100;
    {
        std::ofstream out(gpx);
        out << "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
               "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk>\n";
        for (int s = 0; s < kSegments; ++s) {
            out << "<trkseg>";
            for (int i = 0; i < kPerSegment; ++i)
                out << "<trkpt lat=\"" << 45 + s * 1e-4 << "\" lon=\"" << 7 + i * 1e-5 << "\"/>";
            out << "</trkseg>\n";
        }
        out << "</trk></gpx>\n";
    }
    const CString layerPath = folder.File("million.klz");
    GpxImportCounts counts;
    CMapModel map;
    ASSERT_EQ(ImportInto(gpx, layerPath, false, &map, &counts), GpxImportResult::kWritten);
    EXPECT_EQ(counts.trackPoints, kSegments * kPerSegment);
    EXPECT_EQ(counts.segments, kSegments);
    // The whole track is one row of _MapGeoData.
    EXPECT_EQ(RawFile(layerPath).Int("select count(*) from _MapGeoData"), 1);
    OpenedLayer opened(layerPath);
    ASSERT_TRUE(opened.layer);
    std::unique_ptr<CMapObject> track(opened.layer->ReadObject(1, FALSE, FALSE));
    ASSERT_TRUE(track && track->GetType() == MAP_OBJECT_POLYPOLYLINE);
    // The stored track must give back 10000 parts, the last of 100 points.
    const std::vector<std::vector<CFloatPoint>> parts = GpxTrackSegments(track.get());
    ASSERT_EQ(parts.size(), (size_t)kSegments);
    EXPECT_EQ(parts.back().size(), (size_t)kPerSegment);
}

namespace {

// A polyline through the given points, in order.
std::unique_ptr<CMapPolyline> Line(std::initializer_list<std::pair<double, double>> points)
{
    auto line = std::make_unique<CMapPolyline>();
    for (const auto& [x, y] : points)
        line->AddDoublePoint(x, y);
    return line;
}

// Gives the object one empty value per layer field, sets the first values.size() texts in field
// order, adds it to the layer and returns its id; point objects are left to the layer, any other
// object is freed on return.
int Add(CMapLayer* layer, std::unique_ptr<CMapObject> object, std::vector<const char*> values)
{
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        object->AddAttribute(CMapFieldValue(layer->GetField(i)));
    for (size_t i = 0; i < values.size(); ++i)
        object->SetAttributeText((int)i, values[i]);
    layer->AddObject(object.get(), FALSE);
    // The id is read while the object is still alive.
    const int id = object->GetMapeID();
    if (CMapLayer::IsPointObjectType(object->GetType()))
        object.release();
    return id;
}

std::unique_ptr<CMapNode> NodeAt(std::pair<double, double> p)
{
    auto node = std::make_unique<CMapNode>();
    node->SetPosition(p.first, p.second);
    return node;
}

// Exports with boxes caught, expects exactly one closing message, and hands back its text in
// closing.
GpxExportResult ExportTo(CMapModel& map, CMapLayer* layer, const std::string& gpx, GpxExportCounts& counts,
                         std::string& closing)
{
    ModalRecorder answers;
    const GpxExportResult result = ExportLayerFileToGpxFile(&map, layer->GetFilePath(), gpx.c_str(), &counts);
    EXPECT_EQ(answers.Boxes().size(), 1u);
    if (!answers.Boxes().empty())
        closing = std::string(answers.Boxes().back().text);
    return result;
}

} // namespace

// A layer recorded from a receiver in the UTM map: nodes with their times on
// the track's vertices. The track's points take the nodes' times and
// elevations; OGR and GPSBabel read the same positions and times.
// A polypolyline row read from the layer gives its track segments from its
// runs held flat, without part objects, as its part objects give them.
TEST_F(Gpx, APolypolylineRowGivesItsSegmentsFromItsFlatRunsAsItsPartObjectsDo)
{
    TempFolder folder("gpxsegments");
    CMapModel map;
    CMapLayer* layer = shapetest::AddLayerFile(map, folder, "tracks");
    auto twoParts = std::make_unique<CMapPolyPolyline>();
    // Three parts of 2, 3 and 1 points; the one-point part must still count as a segment.
    twoParts->AddPart(Line({{500000, 5500000}, {500100, 5500100}}).release());
    twoParts->AddPart(Line({{500200, 5500000}, {500300.25, 5500050.5}, {500400, 5500000}}).release());
    twoParts->AddPart(Line({{500500, 5500500}}).release());
    layer->AddObject(twoParts.get(), FALSE);
    const int id = twoParts->GetMapeID();
    // Two separate reads of the same row; one stays flat, the other is made to hold part objects
    // below.
    std::unique_ptr<CMapObject> flat(layer->ReadObject(id, FALSE, TRUE));
    std::unique_ptr<CMapObject> parts(layer->ReadObject(id, FALSE, TRUE));
    ASSERT_TRUE(flat && parts);
    // Asking for the first part makes this copy build its part objects, so the two
    // GpxTrackSegments calls read the same row in two ways.
    static_cast<CMapMultiPart*>(parts.get())->GetFirstPart();
    const std::vector<std::vector<CFloatPoint>> segments = GpxTrackSegments(flat.get());
    EXPECT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments, GpxTrackSegments(parts.get()));
    // The failure message marks a false result as the row having built its part objects; reading
    // segments from flat must not have done so.
    EXPECT_TRUE(static_cast<CMapPartList*>(flat.get())->VisitFlatRuns([](const CFloatPoint*, int, RunSeparator) {}))
        << "the row made its part objects";
}

TEST_F(Gpx, ExportedNodesAndTracksAreReadByPeersWithTheirPositionsAndTimes)
{
    TempFolder folder("gpxexport");
    UtmMapWindow window;
    CMapLayer* layer = AddLayerFile(window.model, folder, "recorded",
                                    {CMapField("Time", 3, 128), CMapField("Elevation", 2, 24), CMapField("Name", 3, 64)});
    // The nodes are placed at the UTM images of these degrees, so the export must transform back
    // to within 1e-9 degrees.
    const std::vector<std::pair<double, double>> lonlat = {
        {15.123456789012, 47.000000012345}, {15.123556789012, 47.000100012345}, {15.1237, 47.0003}};
    std::vector<std::pair<double, double>> at;
    for (const auto& [lon, lat] : lonlat)
        at.push_back(Utm(lon, lat));
    Add(layer, NodeAt(at[0]), {"2024-05-06T07:08:09.125Z", "412.5", "start"});
    Add(layer, NodeAt(at[1]), {"2024-05-06T07:08:10Z", "413", ""});
    // A receiver's clock without its date cannot be a GPX time.
    Add(layer, NodeAt(at[2]), {"07:08:11", "", ""});
    // The line runs through the three nodes, so its track points take their times and elevations.
    Add(layer, Line({at[0], at[1], at[2]}), {"", "", "walk"});
    auto twoParts = std::make_unique<CMapPolyPolyline>();
    twoParts->AddPart(Line({Utm(15.2, 47.2), Utm(15.21, 47.21)}).release());
    twoParts->AddPart(Line({Utm(15.3, 47.3), Utm(15.31, 47.31), Utm(15.32, 47.3)}).release());
    // A second track of two segments, 2 and 3 points, with no nodes on it.
    Add(layer, std::move(twoParts), {"", "", "ferry"});
    auto rect = std::make_unique<CMapRectangle>();
    rect->SetRect(at[0].first, at[0].second, at[1].first, at[1].second);
    // A rectangle has no GPX form; it is only counted in the closing message.
    Add(layer, std::move(rect), {});

    const std::string gpx = folder.Path() + "/out.gpx";
    GpxExportCounts counts;
    std::string closing;
    ASSERT_EQ(ExportTo(window.model, layer, gpx, counts, closing), GpxExportResult::kWritten);
    // The three nodes become waypoints; the line and the polypolyline become two tracks.
    EXPECT_EQ(counts.waypoints, 3);
    EXPECT_EQ(counts.tracks, 2);
    EXPECT_EQ(closing.substr(0, 19), "conversion Complete");
    EXPECT_NE(closing.find("which were not written: 1 rectangle(s)."), std::string::npos) << closing;
    // The clock-only time, met as a waypoint and as a track point.
    EXPECT_NE(closing.find("2 time(s) are no date and time"), std::string::npos) << closing;

    const std::vector<GpxPoint> waypoints = ReadGpxPoints(gpx, "waypoints");
    ASSERT_EQ(waypoints.size(), 3u);
    const std::vector<GpxPoint> track = ReadGpxPoints(gpx, "track_points");
    // 3 points of walk and 2 + 3 of ferry.
    ASSERT_EQ(track.size(), 8u);
    for (size_t i = 0; i < lonlat.size(); ++i) {
        EXPECT_NEAR(waypoints[i].lon, lonlat[i].first, 1e-9) << i;
        EXPECT_NEAR(waypoints[i].lat, lonlat[i].second, 1e-9) << i;
        EXPECT_NEAR(track[i].lon, lonlat[i].first, 1e-9) << i;
        EXPECT_NEAR(track[i].lat, lonlat[i].second, 1e-9) << i;
    }
    EXPECT_EQ(waypoints[0].name, "start");
    EXPECT_EQ(track[0].time, "2024-05-06T07:08:09.125Z");
    EXPECT_EQ(track[1].time, "2024-05-06T07:08:10Z");
    // The clock-only time is written as no time at all.
    EXPECT_EQ(track[2].time, "");
    EXPECT_EQ(track[0].ele, 412.5);
    EXPECT_EQ(track[1].ele, 413);
    // Track point 7 is ferry's last point.
    EXPECT_NEAR(track[7].lon, 15.32, 1e-9);
    const std::string text = FileText(gpx);
    // Only objects with a name get a name element; empty names write none.
    EXPECT_EQ(Elements(text, "name"), (std::vector<std::string>{"start", "walk", "ferry"}));
    size_t segments = 0;
    for (size_t p = text.find("<trkseg>"); p != std::string::npos; p = text.find("<trkseg>", p + 1))
        ++segments;
    // One segment for walk, two for ferry.
    EXPECT_EQ(segments, 3u);

    // GPSBabel reads every point at the same place and time.
    const std::string babel = folder.Path() + "/babel.gpx";
    ASSERT_EQ(shapetest::Run("gpsbabel -i gpx -f '" + gpx + "' -o gpx -F '" + babel + "'"), 0);
    const std::vector<GpxPoint> peerTrack = ReadGpxPoints(babel, "track_points");
    ASSERT_EQ(peerTrack.size(), track.size());
    for (size_t i = 0; i < track.size(); ++i) {
        EXPECT_NEAR(peerTrack[i].lon, track[i].lon, 1e-9) << i;
        EXPECT_NEAR(peerTrack[i].lat, track[i].lat, 1e-9) << i;
        EXPECT_EQ(peerTrack[i].time, track[i].time) << i;
    }
    const std::string csv = folder.Path() + "/out.csv";
    // GPSBabel's csv lines start with latitude, a comma and longitude; lines that do not parse as
    // two numbers are skipped.
    ASSERT_EQ(shapetest::Run("gpsbabel -i gpx -f '" + gpx + "' -o csv -F '" + csv + "'"), 0);
    std::istringstream lines(FileText(csv));
    std::vector<std::pair<double, double>> csvPoints;
    for (std::string line; std::getline(lines, line);) {
        double lat = 0, lon = 0;
        if (std::sscanf(line.c_str(), "%lf, %lf", &lat, &lon) == 2)
            csvPoints.emplace_back(lon, lat);
    }
    // Its comma-separated form lists the waypoints and then the track points, to five decimals.
    std::vector<GpxPoint> all = waypoints;
    all.insert(all.end(), track.begin(), track.end());
    // 3 waypoints + 8 track points = 11 lines.
    ASSERT_EQ(csvPoints.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_NEAR(csvPoints[i].first, all[i].lon, 1e-5) << i;
        EXPECT_NEAR(csvPoints[i].second, all[i].lat, 1e-5) << i;
    }

    // Imported again, the export gives back its positions and times.
    const CString back = folder.File("back.klz");
    UtmMapWindow other;
    // Re-imported with nodes into a fresh UTM map: objects 0 to 2 are the waypoints, object 3 is
    // walk.
    ASSERT_EQ(ImportInto(gpx, back, true, &other.model), GpxImportResult::kWritten);
    const std::vector<StoredObject> again = ReadLayer(back);
    ASSERT_GE(again.size(), 4u);
    // Back in the map's UTM units, within 1e-4 of where the first node stood.
    EXPECT_NEAR(again[3].points[0].first, at[0].first, 1e-4);
    EXPECT_NEAR(again[3].points[0].second, at[0].second, 1e-4);
    EXPECT_EQ(again[0].values.at("Time"), "2024-05-06T07:08:09.125Z");
}

TEST_F(Gpx, ALayerWithoutNodesOrPolylinesWritesNoFile)
{
    TempFolder folder("gpxnone");
    UtmMapWindow window;
    CMapLayer* layer = AddLayerFile(window.model, folder, "boxes");
    auto rect = std::make_unique<CMapRectangle>();
    rect->SetRect(500000, 5200000, 500010, 5200010);
    Add(layer, std::move(rect), {});
    const std::string gpx = folder.Path() + "/none.gpx";
    GpxExportCounts counts;
    std::string closing;
    // A layer with nothing GPX can hold gives kNothingWritten and still exactly one closing box.
    EXPECT_EQ(ExportTo(window.model, layer, gpx, counts, closing), GpxExportResult::kNothingWritten);
    EXPECT_FALSE(std::filesystem::exists(gpx));
    EXPECT_FALSE(std::filesystem::exists(gpx + ".part"));
    EXPECT_NE(closing.find("no GPX file was written"), std::string::npos) << closing;
    EXPECT_NE(closing.find("1 rectangle(s)"), std::string::npos) << closing;
}

namespace {
// The quality elements of a GPX file's waypoints, route or track points as
// OGR reads them, "-" where a point has none.
std::vector<std::string> ReadGpxQuality(const std::string& path, const char* layerName)
{
    // Each point becomes one line such as "ele=410.5 geoidheight=47.25 fix=dgps ...", always in
    // the same nine-name order.
    std::vector<std::string> points;
    ForEachOgrFeature(path, layerName, [&](OGRFeatureH f) {
        std::string point;
        for (const char* name :
             {"ele", "geoidheight", "fix", "sat", "hdop", "vdop", "pdop", "ageofdgpsdata", "dgpsid"}) {
            const int field = OGR_F_GetFieldIndex(f, name);
            point += std::string(point.empty() ? "" : " ") + name + "=" +
                     (OGR_F_IsFieldSetAndNotNull(f, field) ? OGR_F_GetFieldAsString(f, field) : "-");
        }
        points.push_back(point);
    });
    return points;
}

// The child elements of every wpt, rtept and trkpt of a GPX text, each
// point's tags in file order.
std::vector<std::vector<std::string>> PointChildren(const std::string& text)
{
    std::vector<std::vector<std::string>> points;
    std::vector<std::string>* open = nullptr;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const size_t end = text.find_first_of(" />", at + 2); // a closing tag keeps its '/'
        // For "<ele>400</ele>" this gives "ele" then "/ele"; for "<rtept lat=...>" it gives
        // "rtept".
        const std::string tag = text.substr(at + 1, end - at - 1);
        // A self-closing point has no closing tag, so it stays open until the next point starts.
        if (tag == "wpt" || tag == "rtept" || tag == "trkpt") {
            points.emplace_back();
            open = &points.back();
        } else if (tag == "/wpt" || tag == "/rtept" || tag == "/trkpt") {
            open = nullptr;
        } else if (open && tag[0] != '/') {
            open->push_back(tag);
        }
    }
    return points;
}
} // namespace

TEST_F(Gpx, ARecordedNodesQualityIsWrittenWhereGpxHasAPlaceAndPeersReadItBackEqual)
{
    TempFolder folder("gpxquality");
    UtmMapWindow window;
    // The fields a receiver records; the export maps them onto GPX's quality elements, and Kind
    // marks the second line as a route.
    CMapLayer* layer = AddLayerFile(
        window.model, folder, "recorded",
        {CMapField("Altitude", FIELD_TYPE_DOUBLE, 8), CMapField("FixQuality", FIELD_TYPE_INTEGER, 10),
         CMapField("SatellitesUsed", FIELD_TYPE_INTEGER, 10), CMapField("HDOP", FIELD_TYPE_DOUBLE, 8),
         CMapField("VDOP", FIELD_TYPE_DOUBLE, 8), CMapField("PDOP", FIELD_TYPE_DOUBLE, 8),
         CMapField("DgpsAge", FIELD_TYPE_DOUBLE, 8), CMapField("DgpsStation", FIELD_TYPE_INTEGER, 10),
         CMapField("GroundAltitude", FIELD_TYPE_DOUBLE, 8), CMapField("GeoidSeparation", FIELD_TYPE_DOUBLE, 8),
         CMapField("Time", FIELD_TYPE_STRING, 128), CMapField("Date", FIELD_TYPE_DATE, 10),
         CMapField(kGpxKindField, FIELD_TYPE_STRING, 16)});
    const std::vector<std::pair<double, double>> at = {Utm(15.1, 47.1), Utm(15.1001, 47.1001), Utm(15.1002, 47.1002),
                                                       Utm(15.1003, 47.1003), Utm(15.1004, 47.1004)};
    // RTK fixed with corrections and an antenna corrected; autonomous; a 2D
    // fix without height; a point of which the receiver said nothing; dead
    // reckoning, with a station number GPX cannot hold.
    Add(layer, NodeAt(at[0]),
        {"412.5", "4", "17", "0.6", "0.9", "1.1", "1.4", "23", "410.5", "47.25", "07:08:09.5", "2024-05-06", ""});
    // From the expected rows: fix 4 is written dgps and fix 6 none; the first node's ele is 410.5,
    // its GroundAltitude rather than its Altitude 412.5, while the second, with no GroundAltitude,
    // writes 413.25; fix 1 gives 3d with an altitude and 2d without.
    Add(layer, NodeAt(at[1]), {"413.25", "1", "9", "1.2", "2.25", "2.5", "", "", "", "47.5", "", "", ""});
    Add(layer, NodeAt(at[2]), {"", "1", "4", "3.5", "", "", "", "", "", "", "", "", ""});
    Add(layer, NodeAt(at[3]), {"", "", "", "", "", "", "", "", "", "", "", "", ""});
    // 1024 is above the 0 to 1023 GPX allows a dgpsid, so no dgpsid is written.
    Add(layer, NodeAt(at[4]), {"414", "6", "0", "", "", "", "", "1024", "", "", "", "", ""});
    Add(layer, Line({at[0], at[1], at[2], at[3], at[4]}), {});
    // The same vertices as the track, so route points and track points must carry the same quality
    // as the waypoints.
    Add(layer, Line({at[0], at[1], at[2], at[3], at[4]}),
        {"", "", "", "", "", "", "", "", "", "", "", "", kGpxKindRoute});

    const std::string gpx = folder.Path() + "/out.gpx";
    GpxExportCounts counts;
    std::string closing;
    ASSERT_EQ(ExportTo(window.model, layer, gpx, counts, closing), GpxExportResult::kWritten);
    const std::vector<std::string> expected = {
        "ele=410.5 geoidheight=47.25 fix=dgps sat=17 hdop=0.6 vdop=0.9 pdop=1.1 ageofdgpsdata=1.4 dgpsid=23",
        "ele=413.25 geoidheight=47.5 fix=3d sat=9 hdop=1.2 vdop=2.25 pdop=2.5 ageofdgpsdata=- dgpsid=-",
        "ele=- geoidheight=- fix=2d sat=4 hdop=3.5 vdop=- pdop=- ageofdgpsdata=- dgpsid=-",
        "ele=- geoidheight=- fix=- sat=- hdop=- vdop=- pdop=- ageofdgpsdata=- dgpsid=-",
        "ele=414 geoidheight=- fix=none sat=0 hdop=- vdop=- pdop=- ageofdgpsdata=- dgpsid=-",
    };
    // Every point kind must read back as the same five rows, one per node.
    for (const char* points : {"waypoints", "route_points", "track_points"})
        EXPECT_EQ(ReadGpxQuality(gpx, points), expected) << points;

    // Each point's elements in the order GPX 1.1 gives them.
    const std::vector<std::string> order = {"ele",  "time", "magvar", "geoidheight", "name", "cmt",
                                            "desc", "src",  "link",   "sym",         "type", "fix",
                                            "sat",  "hdop", "vdop",   "pdop",        "ageofdgpsdata", "dgpsid"};
    const std::vector<std::vector<std::string>> children = PointChildren(FileText(gpx));
    // 5 waypoints + 5 route points + 5 track points.
    ASSERT_EQ(children.size(), 15u);
    EXPECT_EQ(children[0], std::vector<std::string>({"ele", "time", "geoidheight", "fix", "sat", "hdop", "vdop",
                                                     "pdop", "ageofdgpsdata", "dgpsid"}));
    for (const auto& point : children) {
        std::vector<size_t> places;
        for (const std::string& tag : point)
            places.push_back((size_t)(std::find(order.begin(), order.end(), tag) - order.begin()));
        // Each child's index in GPX's order must rise strictly; an unknown tag gets index
        // order.size(), which the last check rejects because in a sorted list the last index is
        // the largest.
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end()) &&
                    std::adjacent_find(places.begin(), places.end()) == places.end() &&
                    (places.empty() || places.back() < order.size()))
            << ::testing::PrintToString(point);
    }

    // GPSBabel takes them and writes them again, but for what its own writer
    // does: a geoid height to a tenth, no satellites where none were used.
    std::vector<std::string> babelWrites = expected;
    // 17 and 5 are the lengths of the replaced texts.
    babelWrites[0].replace(babelWrites[0].find("geoidheight=47.25"), 17, "geoidheight=47.3");
    babelWrites[4].replace(babelWrites[4].find("sat=0"), 5, "sat=-");
    const std::string babel = folder.Path() + "/babel.gpx";
    // GPSBabel writes the copy as GPX 1.0.
    ASSERT_EQ(shapetest::Run("gpsbabel -i gpx -f '" + gpx + "' -o gpx,gpxver=1.0 -F '" + babel + "'"), 0);
    for (const char* points : {"waypoints", "route_points", "track_points"})
        EXPECT_EQ(ReadGpxQuality(babel, points), babelWrites) << points;
}

namespace {

std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// A file of every text GPX gives a waypoint, a route and a track, texts far
// longer than 255 bytes, a comment with a CR LF line end and markup, named
// and timed route points with symbols, and a track of two segments.
const std::string kLongName = Repeat("\xC5\x81", 200);   // 200 x "Ł"
const std::string kLongDesc = Repeat("\xC3\xBC", 1000);  // 1000 x "ü"
// 400 two-byte letters, 800 bytes; every long text here is well over 255 bytes.
const std::string kTrackDesc = Repeat("\xC5\x81", 400);

// The comment holds a character reference for CR followed by a literal LF, so the stored text must
// read "\r\n"; the three route points differ in which texts they carry.
std::string RichGpx()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
           "<wpt lat=\"47.1\" lon=\"15.1\"><ele>401.5</ele><time>2024-05-06T07:08:09Z</time><name>" +
           kLongName + "</name><cmt>\"quoted\" &amp; &lt;b&gt;&#13;\nnext line\tand a tab</cmt><desc>" + kLongDesc +
           "</desc><sym>Flag, Blue</sym></wpt>\n"
           "<rte><name>Road " + Repeat("\xC3\xA9", 300) + "</name><cmt>rc</cmt><desc>rd</desc>\n"
           "<rtept lat=\"47.0\" lon=\"15.0\"><ele>400</ele><time>2024-05-06T08:00:00Z</time><name>Start</name>"
           "<sym>Car</sym></rtept>\n"
           "<rtept lat=\"47.01\" lon=\"15.01\"><name>Bridge</name></rtept>\n"
           "<rtept lat=\"47.02\" lon=\"15.0\"><ele>402.25</ele><time>2024-05-06T08:10:00.500Z</time><name>End</name>"
           "<desc>at the inn</desc></rtept>\n</rte>\n"
           "<trk><name>Walk</name><cmt>tc</cmt><desc>" + kTrackDesc + "</desc>\n"
           "<trkseg><trkpt lat=\"47.1\" lon=\"15.1\"><ele>398</ele><time>2024-05-06T09:00:00Z</time></trkpt>"
           "<trkpt lat=\"47.1001\" lon=\"15.1002\"><time>2024-05-06T09:00:05Z</time><sym>Dot</sym></trkpt></trkseg>\n"
           "<trkseg><trkpt lat=\"47.2\" lon=\"15.3\"/><trkpt lat=\"47.21\" lon=\"15.31\"/>"
           "<trkpt lat=\"47.22\" lon=\"15.3\"/></trkseg>\n</trk>\n</gpx>\n";
}

struct OgrRow {
    // Field name to OGR's text for every set, non-null field.
    std::map<std::string, std::string> fields;
    int lines = 0;   // of a multi-line geometry
};

// Every feature of one layer of a GPX file as OGR reads it, its set fields as text.
std::vector<OgrRow> ReadOgrLayer(const std::string& path, const char* layerName)
{
    std::vector<OgrRow> rows;
    ForEachOgrFeature(path, layerName, [&](OGRFeatureH f) {
        OgrRow row;
        for (int i = 0; i < OGR_F_GetFieldCount(f); ++i) {
            if (OGR_F_IsFieldSetAndNotNull(f, i))
                row.fields[OGR_Fld_GetNameRef(OGR_F_GetFieldDefnRef(f, i))] = OGR_F_GetFieldAsString(f, i);
        }
        // Only a multi-line geometry sets lines; point rows keep 0.
        if (OGRGeometryH g = OGR_F_GetGeometryRef(f); g && wkbFlatten(OGR_G_GetGeometryType(g)) == wkbMultiLineString)
            row.lines = OGR_G_GetGeometryCount(g);
        rows.push_back(row);
    });
    return rows;
}

// Compares two object lists member by member, reporting each difference; the result is false on a
// size difference or when the test has any failure recorded so far.
bool SameObjects(const std::vector<StoredObject>& a, const std::vector<StoredObject>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].type, b[i].type) << i;
        EXPECT_EQ(a[i].points, b[i].points) << i;
        EXPECT_EQ(a[i].values, b[i].values) << i;
    }
    return !::testing::Test::HasFailure();
}

} // namespace

// Nothing of what the file gives is cut or changed on the way into the layer
// and out again: long texts, a CR kept apart from its LF, a route with its
// points' names, elevations, times and symbols, a track of two segments.
// OGR and GPSBabel read the export as one route and one track of two
// segments, and imported again it gives the same objects as the file did.
TEST_F(Gpx, LongTextsRoutesTwoSegmentTracksAndSymbolsComeBackWhole)
{
    for (const bool nodes : {false, true}) {
        SCOPED_TRACE(nodes ? "points as nodes" : "points in their lines");
        TempFolder folder("gpxrich");
        CMapModel map;
        const TextImport first = ImportText(folder, "rich", RichGpx(), nodes, map);
        ASSERT_EQ(first.result, GpxImportResult::kWritten);
        EXPECT_TRUE(first.boxes.empty()) << first.boxes[0];
        // With nodes: waypoint, route, its three point nodes, track, its five point nodes, 11 in
        // all; without: 3.
        ASSERT_EQ(first.objects.size(), nodes ? 11u : 3u);
        const StoredObject& waypoint = first.objects[0];
        EXPECT_EQ(waypoint.values.at("Name"), kLongName);
        EXPECT_EQ(waypoint.values.at("Desc"), kLongDesc);
        // The CR from the character reference stays before the file's LF, and the escaped markup
        // comes back as plain characters.
        EXPECT_EQ(waypoint.values.at("Comment"), "\"quoted\" & <b>\r\nnext line\tand a tab");
        EXPECT_EQ(waypoint.values.at("Symbol"), "Flag, Blue");
        const StoredObject& route = first.objects[1];
        EXPECT_EQ(route.type, MAP_OBJECT_POLYLINE);
        EXPECT_EQ(route.values.at("Name"), "Road " + Repeat("\xC3\xA9", 300));
        // Only the texts a point has appear as keys; Bridge has just its name.
        EXPECT_EQ(route.values.at("Points"),
                  "[{\"name\":\"Start\",\"ele\":\"400\",\"time\":\"2024-05-06T08:00:00Z\",\"sym\":\"Car\"},"
                  "{\"name\":\"Bridge\"},"
                  "{\"name\":\"End\",\"ele\":\"402.25\",\"time\":\"2024-05-06T08:10:00.500Z\",\"desc\":\"at the inn\"}]");
        const StoredObject& track = first.objects[nodes ? 5 : 2];
        EXPECT_EQ(track.type, MAP_OBJECT_POLYPOLYLINE);
        EXPECT_EQ(track.values.at("Desc"), kTrackDesc);
        if (nodes) {
            EXPECT_EQ(first.objects[2].values.at("Name"), "Start");
            EXPECT_EQ(first.objects[2].values.at("Symbol"), "Car");
            EXPECT_EQ(first.objects[4].values.at("Desc"), "at the inn");
            // Object 7 is the second track point, the one with a symbol.
            EXPECT_EQ(first.objects[7].values.at("Symbol"), "Dot");
            EXPECT_EQ(first.objects[7].values.at("Kind"), "track point");
        }

        const std::string out = folder.Path() + "/out.gpx";
        GpxExportCounts counts;
        {
            ModalRecorder answers;
            ASSERT_EQ(ExportLayerFileToGpxFile(&map, folder.File("rich.klz"), out.c_str(), &counts),
                      GpxExportResult::kWritten);
        }
        // The route's and the track's points are theirs, not waypoints.
        EXPECT_EQ(counts.waypoints, 1);
        EXPECT_EQ(counts.routes, 1);
        EXPECT_EQ(counts.tracks, 1);

        const std::vector<OgrRow> waypoints = ReadOgrLayer(out, "waypoints");
        ASSERT_EQ(waypoints.size(), 1u);
        EXPECT_EQ(waypoints[0].fields.at("name"), kLongName);
        EXPECT_EQ(waypoints[0].fields.at("desc"), kLongDesc);
        EXPECT_EQ(waypoints[0].fields.at("sym"), "Flag, Blue");
        EXPECT_EQ(waypoints[0].fields.at("ele"), "401.5");
        ASSERT_EQ(ReadOgrLayer(out, "routes").size(), 1u);
        EXPECT_EQ(ReadOgrLayer(out, "routes")[0].fields.at("desc"), "rd");
        const std::vector<OgrRow> routePoints = ReadOgrLayer(out, "route_points");
        ASSERT_EQ(routePoints.size(), 3u);
        EXPECT_EQ(routePoints[0].fields.at("name"), "Start");
        EXPECT_EQ(routePoints[0].fields.at("sym"), "Car");
        EXPECT_EQ(routePoints[0].fields.at("ele"), "400");
        EXPECT_EQ(routePoints[1].fields.at("name"), "Bridge");
        EXPECT_EQ(routePoints[1].fields.count("ele"), 0u);
        EXPECT_EQ(routePoints[2].fields.at("desc"), "at the inn");
        // OGR prints times with slashes and a +00 zone; this is OGR's form, not the stored one.
        EXPECT_EQ(routePoints[2].fields.at("time"), "2024/05/06 08:10:00.500+00");
        const std::vector<OgrRow> tracks = ReadOgrLayer(out, "tracks");
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0].lines, 2);
        EXPECT_EQ(tracks[0].fields.at("desc"), kTrackDesc);
        const std::vector<OgrRow> trackPoints = ReadOgrLayer(out, "track_points");
        ASSERT_EQ(trackPoints.size(), 5u);
        std::vector<std::string> segments;
        for (const OgrRow& row : trackPoints)
            segments.push_back(row.fields.at("track_fid") + "/" + row.fields.at("track_seg_id"));
        // track_fid/track_seg_id: one track, its first two points in segment 0, the other three in
        // segment 1.
        EXPECT_EQ(segments, (std::vector<std::string>{"0/0", "0/0", "0/1", "0/1", "0/1"}));
        // These are checked only with nodes, where each track point was stored with its own texts.
        if (nodes) {
            EXPECT_EQ(trackPoints[0].fields.at("ele"), "398");
            EXPECT_EQ(trackPoints[1].fields.at("sym"), "Dot");
        }

        // GPSBabel reads one route of three named points and one track of two segments.
        const std::string babel = folder.Path() + "/babel.gpx";
        ASSERT_EQ(shapetest::Run("gpsbabel -i gpx -f '" + out + "' -o gpx -F '" + babel + "'"), 0);
        const std::string peer = FileText(babel);
        // GPSBabel's first sym is the waypoint's, comma included.
        EXPECT_EQ(Elements(peer, "sym").front(), "Flag, Blue");
        EXPECT_NE(peer.find("<name>" + kLongName + "</name>"), std::string::npos);
        size_t routes = 0, tracksRead = 0, trksegs = 0;
        for (size_t at = peer.find("<rte>"); at != std::string::npos; at = peer.find("<rte>", at + 1))
            ++routes;
        for (size_t at = peer.find("<trk>"); at != std::string::npos; at = peer.find("<trk>", at + 1))
            ++tracksRead;
        for (size_t at = peer.find("<trkseg>"); at != std::string::npos; at = peer.find("<trkseg>", at + 1))
            ++trksegs;
        EXPECT_EQ(routes, 1u);
        EXPECT_EQ(tracksRead, 1u);
        EXPECT_EQ(trksegs, 2u);
        for (const char* name : {"Start", "Bridge", "End"})
            EXPECT_NE(peer.find(std::string("<name>") + name + "</name>"), std::string::npos) << name;

        // Imported again: the same objects, to the last digit and character.
        CMapModel again;
        // The export is imported as new text under the name back into a fresh map; SameObjects
        // then demands the same types, vertices and field texts.
        const TextImport second = ImportText(folder, "back", FileText(out), nodes, again);
        ASSERT_EQ(second.result, GpxImportResult::kWritten);
        EXPECT_TRUE(SameObjects(first.objects, second.objects));
    }
}

// A route's point texts are kept as JSON and read back exactly; a field
// that is no such array (edited by hand) is refused, not half read.
TEST_F(Gpx, RoutePointTextsAreKeptAsJsonAndReadBackExactly)
{
    GpxValues plain;
    plain.name = "Start";
    GpxValues awkward;
    awkward.name = "\"quoted\" \\ back\\slash";
    // Quotes, backslashes, CR LF, a tab and a control byte must all be escaped and restored.
    awkward.desc = "line\r\nnext\ttab \x01 control";
    awkward.comment = "\xC5\x81\xC3\xBC\xE2\x98\xBA";
    // A symbol that looks like JSON syntax must stay inside its string.
    awkward.symbol = "}],{";
    awkward.elevation = "1e3";
    awkward.time = "2024-05-06T08:00:00Z";
    // An empty list, one point with no texts, and three points mixing plain, empty and awkward
    // texts.
    const std::vector<std::vector<GpxValues>> cases = {{}, {GpxValues()}, {plain, GpxValues(), awkward}};
    for (const auto& points : cases) {
        const CString json = GpxPointTextsToJson(points);
        std::vector<GpxValues> back;
        ASSERT_TRUE(GpxPointTextsFromJson(json, back)) << json;
        ASSERT_EQ(back.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            // Member pointers check all six texts of each point.
            for (CString GpxValues::*text : {&GpxValues::name, &GpxValues::elevation, &GpxValues::time,
                                             &GpxValues::desc, &GpxValues::comment, &GpxValues::symbol})
                EXPECT_EQ(std::string(back[i].*text), std::string(points[i].*text)) << json;
        }
    }
    // What other writers of JSON write reads too: spaces, escapes, pairs.
    std::vector<GpxValues> read;
    ASSERT_TRUE(GpxPointTextsFromJson(" [ { \"name\" : \"a\\u00e9\\ud83d\\ude00\\/\" } , { } ] ", read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(std::string(read[0].name), "a\xC3\xA9\xF0\x9F\x98\x80/");
    // Refused: empty, unclosed array, unclosed object, object instead of array, number element,
    // non-string value, unknown key, trailing text, lone high surrogate, unknown escape, missing
    // colon, trailing comma.
    for (const char* bad : {"", "[", "[{}", "{}", "[1]", "[{\"name\":1}]", "[{\"colour\":\"red\"}]",
                            "[{\"name\":\"a\"}] x", "[{\"name\":\"\\ud800\"}]", "[{\"name\":\"a\\q\"}]",
                            "[{\"name\" \"a\"}]", "[{},]"}) {
        EXPECT_FALSE(GpxPointTextsFromJson(bad, read)) << bad;
        // A refusal leaves read empty even though it held two points from the call before.
        EXPECT_TRUE(read.empty()) << bad;
    }
}

// A route whose vertices were changed after the import no longer matches its
// point texts: its points are written without them, and the user is told.
TEST_F(Gpx, ARouteWhoseVerticesChangedIsWrittenWithoutItsPointTextsAndSaysSo)
{
    TempFolder folder("gpxedited");
    CMapModel map;
    const TextImport imported = ImportText(folder, "edited", RichGpx(), false, map);
    ASSERT_EQ(imported.result, GpxImportResult::kWritten);
    OpenedLayer opened(folder.File("edited.klz"));
    ASSERT_TRUE(opened.layer);
    // The route is object 2, after the single waypoint.
    std::unique_ptr<CMapObject> route(opened.layer->ReadObject(2, FALSE, TRUE));
    ASSERT_TRUE(route && route->GetType() == MAP_OBJECT_POLYLINE);
    // The geometry is loaded before a vertex is added; the route then has four vertices but three
    // point texts.
    route->LoadGeometry();
    static_cast<CMapPolyline*>(route.get())->AddDoublePoint(15.05, 47.05);
    opened.layer->RewriteObject(route.get());
    const std::string out = folder.Path() + "/edited.gpx";
    GpxExportCounts counts;
    ModalRecorder answers;
    ASSERT_EQ(ExportLayerFileToGpxFile(&opened.map, folder.File("edited.klz"), out.c_str(), &counts),
              GpxExportResult::kWritten);
    ASSERT_EQ(answers.Boxes().size(), 1u);
    const std::string closing(answers.Boxes()[0].text);
    // The mismatch is counted and told in the one closing box.
    EXPECT_EQ(counts.routePointTextsUnread, 1);
    EXPECT_NE(closing.find("1 route(s) hold point texts (field Points) that are not one entry a vertex"),
              std::string::npos)
        << closing;
    const std::vector<OgrRow> routePoints = ReadOgrLayer(out, "route_points");
    // All four vertices are written as route points, none of them with a stored name.
    ASSERT_EQ(routePoints.size(), 4u);
    EXPECT_EQ(routePoints[0].fields.count("name"), 0u);
}

// Cancel in the progress window stops the import and the export at once: no
// layer file or GPX file is written (an older GPX file stays as it was), and
// the user is told so once the window is gone.
TEST_F(Gpx, CancelStopsTheImportAndTheExportAndWritesNoFile)
{
    TempFolder folder("gpxcancel");
    const std::string gpx = folder.Path() + "/big.gpx";
    {
        std::ofstream out(gpx);
        out << "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
               "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
        // 60000 named waypoints, one per line.
        for (int i = 0; i < 60000; ++i)
            out << "<wpt lat=\"" << 45 + i * 1e-6 << "\" lon=\"7\"><name>w" << i << "</name></wpt>\n";
        out << "</gpx>\n";
    }
    const CString layerPath = folder.File("big.klz");
    CMapModel map;
    {
        // CancelledProgress answers Cancel in the progress window; the checks expect the import to
        // have made one window and taken one step before it stopped.
        shapetest::CancelledProgress cancel(1);
        EXPECT_EQ(ImportGpxFileToLayerFile(nullptr, gpx.c_str(), layerPath, false, &map), GpxImportResult::kCancelled);
        EXPECT_EQ(cancel.Made(), 1);
        EXPECT_EQ(cancel.Steps(), 1);
        ASSERT_EQ(cancel.Boxes().size(), 1u);
        EXPECT_NE(cancel.Boxes()[0].text.find("was cancelled.\nNo layer file was written."), std::string::npos);
        // The message comes only after the progress window is gone.
        EXPECT_TRUE(cancel.Boxes()[0].progressGone);
    }
    EXPECT_FALSE(std::filesystem::exists(std::string(layerPath)));
    EXPECT_FALSE(std::filesystem::exists(std::string(layerPath) + ".part"));

    // After the cancel the same path can still be imported, which gives the export its layer.
    ASSERT_EQ(ImportInto(gpx, layerPath, false, &map), GpxImportResult::kWritten);
    const std::string out = folder.Path() + "/out.gpx";
    // An existing GPX file with a known text, to show that a cancelled export leaves it as it was.
    WriteText(out, "an older file");
    {
        // Here two steps are expected before the export stops.
        shapetest::CancelledProgress cancel(2);
        EXPECT_EQ(ExportLayerFileToGpxFile(&map, layerPath, out.c_str()), GpxExportResult::kCancelled);
        EXPECT_EQ(cancel.Steps(), 2);
        ASSERT_EQ(cancel.Boxes().size(), 1u);
        EXPECT_NE(cancel.Boxes()[0].text.find("was cancelled.\nNo GPX file was written."), std::string::npos);
        EXPECT_TRUE(cancel.Boxes()[0].progressGone);
    }
    // The older file keeps its text, and no .part file remains.
    EXPECT_EQ(FileText(out), "an older file");
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
}
