// Writes the seed inputs of the fuzz targets into <folder>/<target>/ (fuzz/corpus/ in the tree):
// records from the project's own writers, with ordinary and extreme values, and a layer file and a
// workspace made by the map code. Run: fuzz_make_seeds fuzz/corpus
#include "core/DoubleRect.h"
#include "core/SQLiteDatabase.h"
#include "core/MapField.h"
#include "core/MapLabel.h"
#include "core/MapStyle.h"
#include "core/MapUnits.h"
#include "mapwindow/MUIMap.h"
#include "model/index/LayerIndexEntry.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/objects/MapArc.h"
#include "model/objects/MapImage.h"
#include "model/objects/MapLine.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyAdvPolygon.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "model/objects/MapSpline.h"
#include "model/polygons/StoredRuns.h"
#include "model/store/PgFieldList.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapText.h"
#include "gps/nmea/NmeaSentence.h"
#include "platform/testing/FuzzPlatform.h"

#include <shapefil.h>
#include <sqlite3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {
std::filesystem::path g_root;

void Write(const char* target, const char* name, const void* data, size_t size)
{
    const std::filesystem::path folder = g_root / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data), (std::streamsize)size);
}

std::vector<BYTE> Floats(std::initializer_list<float> values)
{
    std::vector<BYTE> bytes;
    for (float v : values) {
        BYTE b[4];
        MapRecord::PutFloat(b, v);
        bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
}

std::vector<BYTE> Joined(std::vector<BYTE> a, const std::vector<BYTE>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The double-layout geometry of `type` as a file of version 211 held it:
// every double of its positions narrowed to a float (the seeds' values are
// floats exactly), the arc's ellipse kept.
std::vector<BYTE> NarrowedGeometry(int type, const std::vector<BYTE>& wide)
{
    const bool arc = type == MAP_OBJECT_ARC || type == MAP_OBJECT_CHORD || type == MAP_OBJECT_PIE;
    const size_t positions = arc ? std::min<size_t>(32, wide.size()) : wide.size();
    std::vector<BYTE> narrow;
    size_t at = 0;
    for (; at + 8 <= positions; at += 8) {
        BYTE b[4];
        MapRecord::PutFloat(b, (float)MapRecord::GetDouble(wide.data() + at));
        narrow.insert(narrow.end(), b, b + 4);
    }
    narrow.insert(narrow.end(), wide.begin() + (long)at, wide.end());
    return narrow;
}

// One coordinate in `layout`.
std::vector<BYTE> Coordinates(std::initializer_list<double> values, VertexLayout layout)
{
    std::vector<BYTE> bytes;
    for (double v : values) {
        BYTE b[8];
        PutCoordinate(b, v, layout);
        bytes.insert(bytes.end(), b, b + CoordinateSize(layout));
    }
    return bytes;
}

template <class Kind> Kind* WithPoints(Kind* object, std::initializer_list<std::pair<float, float>> points)
{
    for (const auto& [x, y] : points)
        object->AddPoint(CFloatPoint(x, y));
    return object;
}

// A sentence as the sentence classes build one: "$" + body, its checksum, CR LF.
std::string Sentence(const std::string& body)
{
    CNmeaSentence s;
    s.SetText(("$" + body).c_str());
    s.AppendChecksum();
    return s.GetText().GetString();
}

// The GPS readers' seeds (the real receiver logs of the tests seed them too):
// sentences of the later NMEA versions, logger replies and records, and a log
// with every line end, made with the program's own checksum.
void WriteGpsSeeds()
{
    auto write = [](const char* target, const char* name, const std::string& text) {
        Write(target, name, text.data(), text.size());
    };
    const std::string newer = Sentence("GNRMC,123519.00,A,4807.038,N,01131.000,W,022.4,084.4,230394,003.1,W,A,V") +
                              Sentence("GNGLL,4916.45,N,12311.12,W,225444,A,A") +
                              Sentence("GPGGA,123519,4807.038,S,01131.000,E,1,08,0.9,545.4,M,46.9,M,,,0") +
                              Sentence("GNGSA,A,3,10,16,26,27,,,,,,,,,1.94,1.18,1.54,1") +
                              Sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A") +
                              Sentence("GPGSV,3,3,11,22,42,067,42,24,14,311,43") + Sentence("GPZDA,201530.00,24,08,2005,,") +
                              Sentence("IIXDR,C,19.52,C,TempAir,P,1.02481,B,Barometer") + Sentence("PGRMZ,246,f,3");
    write("nmea_sentence", "newer-versions", newer);
    std::string xdr = "IIXDR";
    for (int i = 0; i < 250; ++i)
        xdr += ",C," + std::to_string(i) + ",C,T" + std::to_string(i);
    write("nmea_sentence", "long", Sentence(xdr));
    // Numbers at the edges of the in-place reading of fields: signed zeros,
    // 2^53, 22 decimals, 32 bits, and what only the C library reads.
    const std::string numbers =
        Sentence("GPGGA,235959.999,-0000.000,N,+0.5e1,E,1,2147483648,.5,9007199254740993,M,-0,M,1e400,0x1A") +
        Sentence("GPRMC,000000,A,0.12345678901234567890123,S,00000000000000000000000012.5,W, 1, nan,311299,inf,E") +
        Sentence("IIXDR,C,-2147483649,C,.,P,-,B,1..2,C,12abc,T,4.9e-324") +
        Sentence("GPGSV,3,1,99999999999,-9,+9,999999999,,-.0,5.,0.1,0.3");
    write("nmea_sentence", "numbers", numbers);
    write("gps_log", "numbers", numbers);
    write("nmea_field_list", "positions", newer + Sentence("PEMT161,4,1,040307,090507,0,0,4807.0380,01131.0000,545,90,12"));
    write("logger_reply", "replies",
          Sentence("PEMT161,0,3") + Sentence("PEMT161,2,040307,90507,12,0") + Sentence("PEMT160,4,0,30,0") +
              Sentence("PEMT161,4,1,040307,090507,0,0,-3351.6060,-07039.0060,545,90,12") +
              Sentence("PEMT161,5,1,040307,090508,0,0,,,545,90,12"));
    std::string log = Sentence("GPGGA,101011,5206.000,N,00418.000,E,1,7,,,M,,M,,");
    log.pop_back();   // LF alone
    log.back() = '\n';
    log += "$GPGGA,101012,5206.010,N,00418.010,E,1,7,,,M,,M,,\r";   // a plain line, CR alone
    log += Sentence("GPRMC,101013,A,5206.020,N,00418.020,E,0.5,90.0,240524,,,A");
    log += "$GPGGA,101014,9506.020,N,00418.030,E,1,7,,,M,,M,,\r\n";   // beyond 90
    write("gps_log", "line-ends", log);
    // A recording's journal as the recording writes it: a connection's
    // sentences, the fixes made of them, the stored track, and the sentences
    // of a fix the program did not live to complete; then one of the first
    // form, a GGA for each placed fix.
    const std::string gga1 = Sentence("GNGGA,120000.10,4807.00101,N,01131.00200,E,1,09,0.9,500.0,M,48.0,M,,");
    const std::string rmc1 = Sentence("GNRMC,120000.10,A,4807.00101,N,01131.00200,E,0.5,90.0,120419,,,A");
    const std::string gga2 = Sentence("GNGGA,120000.20,4807.00102,N,01131.00200,E,0,00,,,M,,M,,");
    const std::string zda = Sentence("GPZDA,120000.30,12,04,2019,00,00");
    const std::string gga3 = Sentence("GNGGA,120000.30,4807.00103,N,01131.00200,E,2,,,,,,,,");
    write("gps_log", "journal",
          "# GPS recording, not yet saved into its map\n# layer: /maps/Track.klz\n# map: /maps/map.kwz\n"
          "@connection,2\n" + gga1 + rmc1 + gga2 +
          "@fix,41,N,2,120000.10,2019-04-12,4807.00101,N,01131.00200,E,9,500.0,48.0,\r\n" +
          "@fix,42,X,1,120000.20,,4807.00102,N,01131.00200,E,,,,GGA fix quality 0\r\n" +
          "@track,41,7\r\n" + zda + gga3 + "# layer: /maps/new/Track.klz\n# map: /maps/new/map.kwz\n" +
          "@connection,2\n" + Sentence("GPGLL,4807.00104,N,01131.00200,E,120000.40,A,N"));
    write("gps_log", "journal-first-form",
          "# GPS recording, not yet saved into its map\n# layer: /maps/Track.klz\n# map: /maps/map.kwz\n" +
              Sentence("GPGGA,101011.25,2712.0000,S,15303.0000,W,1,8,,,M,,M,,") +
              Sentence("GPGGA,101012.25,2712.0060,S,15303.0000,W,1,8,,,M,,M,,"));
}

// The stored geometry of each kind as the map code writes it, read back from
// the layer file it went into; "<kind>": its seeds by name.
// A new layer file at `path`, made by the map code, opened into `map`: its layer.
CMapLayer* NewLayerInMap(const std::string& path, const char* name, CMapModel& map)
{
    std::filesystem::remove(path);
    {
        CMapModel creator;
        CMapLayer probe(name);
        creator.CreateLayerDatabase(CString(path.c_str()), &probe);
    }
    map.OpenLayer(CString(path.c_str()), nullptr);
    return map.GetLastLayer();
}

void WriteGeometrySeeds(const std::string& folder)
{
    const std::string path = folder + "/shapes.klz";
    std::vector<std::tuple<std::string, int, int>> written;   // kind name, id, type
    {
        CMapModel map;
        CMapLayer* layer = NewLayerInMap(path, "shapes", map);
        const auto store = [&](const char* name, CMapObject* object) {
            layer->AddObject(object, TRUE);
            written.emplace_back(name, object->GetMapeID(), object->GetType());
            delete object;
        };
        CArcGeometry g;
        g.ellipse = CDoubleRect(0.0, 40.0, 40.0, 0.0);
        g.start = CFloatPoint(40, 20);
        g.end = CFloatPoint(20, 40);
        for (const auto& [name, type] : {std::pair{"arc", MAP_OBJECT_ARC}, std::pair{"chord", MAP_OBJECT_CHORD},
                                         std::pair{"pie", MAP_OBJECT_PIE}}) {
            auto* arc = new CMapArc(type);
            arc->SetGeometry(g);
            store(name, arc);
        }
        auto* line = new CMapLine;
        line->SetPoints(CDoublePoint(1, 2), CDoublePoint(30, 40));
        store("line", line);
        store("polygon", WithPoints(new CMapPolygon, {{0, 0}, {40, 0}, {40, 40}, {0, 40}}));
        store("polyline", WithPoints(new CMapPolyline, {{0, 0}, {20, 30}, {40, 0}}));
        auto* parts = new CMapPolyPolygon;
        parts->AddPart(WithPoints(new CMapPolygon, {{0, 0}, {40, 0}, {40, 40}}));
        auto* hole = WithPoints(new CMapPolygon, {{20, 5}, {30, 5}, {30, 15}});
        hole->SetRingFlag(TRUE);
        parts->AddPart(hole);
        store("polypolygon", parts);
        auto* lines = new CMapPolyPolyline;
        lines->AddPart(WithPoints(new CMapPolyline, {{0, 0}, {10, 10}}));
        lines->AddPart(WithPoints(new CMapPolyline, {{20, 0}, {30, 10}, {40, 0}}));
        store("polypolyline", lines);
        auto* holes = WithPoints(new CMapAdvPolygon, {{0, 0}, {40, 0}, {40, 40}, {0, 40}});
        holes->AddInnerRing(WithPoints(new CMapPolygon, {{10, 10}, {20, 10}, {20, 20}}));
        store("advpolygon", holes);
        auto* multi = new CMapPolyAdvPolygon;
        auto* first = WithPoints(new CMapAdvPolygon, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
        first->AddInnerRing(WithPoints(new CMapPolygon, {{5, 5}, {10, 5}, {10, 10}}));
        multi->AddPart(first);
        multi->AddPart(WithPoints(new CMapAdvPolygon, {{30, 0}, {40, 0}, {40, 10}}));
        store("polyadvpolygon", multi);
        auto* spline = new CMapSpline;
        spline->SetControlPoints({CFloatPoint(0, 0), CFloatPoint(20, 30), CFloatPoint(40, 0)});
        store("spline", spline);
        layer->SaveProperties();
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const auto& [name, id, type] : written) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "select mapeGeoData from _MapGeoData where mapeID=?;", -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, id);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const std::vector<BYTE> wide(static_cast<const BYTE*>(sqlite3_column_blob(stmt, 0)),
                                         static_cast<const BYTE*>(sqlite3_column_blob(stmt, 0)) + sqlite3_column_bytes(stmt, 0));
            // The targets of files of floats (version 211) and of doubles.
            for (const VertexLayout layout : {VertexLayout::Float, VertexLayout::Double}) {
                const std::vector<BYTE> blob = layout == VertexLayout::Float ? NarrowedGeometry(type, wide) : wide;
                const std::string target = "geometry_" + name + (layout == VertexLayout::Float ? "" : "_double");
                Write(target.c_str(), "written", blob.data(), blob.size());
                // Damaged forms of the same bytes: one byte short, a NaN in the
                // first coordinate, and a separator appended.
                if (!blob.empty()) {
                    Write(target.c_str(), "short", blob.data(), blob.size() - 1);
                    std::vector<BYTE> nan = blob;
                    const std::vector<BYTE> bits = Coordinates({std::nan("")}, layout);
                    std::memcpy(nan.data(), bits.data(), std::min(bits.size(), nan.size()));
                    Write(target.c_str(), "nan", nan.data(), nan.size());
                    const std::vector<BYTE> open = Joined(blob, Coordinates({FLT_MAX, FLT_MAX}, layout));
                    Write(target.c_str(), "separator-last", open.data(), open.size());
                    // The same object as the other layout writes it: a row
                    // against the file's version.
                    const std::vector<BYTE> other = layout == VertexLayout::Float ? wide : NarrowedGeometry(type, wide);
                    Write(target.c_str(), "other-layout", other.data(), other.size());
                }
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    // Big but sound values, and a hole right after a part.
    const std::vector<BYTE> vast = Floats({-FLT_MAX / 2, -FLT_MAX / 2, FLT_MAX / 2, FLT_MAX / 2, -FLT_MAX / 2, FLT_MAX / 2});
    // Positions with more digits than a float holds: a surveyed UTM ring.
    const std::vector<BYTE> survey = Coordinates({391234.5678, 5827999.9012, 391236.7801, 5828002.1234, 391231.0023,
                                                  5828003.4567},
                                                 VertexLayout::Double);
    for (const char* name : {"polygon", "polyline", "spline", "polypolyline"}) {
        Write((std::string("geometry_") + name).c_str(), "vast", vast.data(), vast.size());
        Write((std::string("geometry_") + name + "_double").c_str(), "survey", survey.data(), survey.size());
    }
    const std::vector<BYTE> holeAfterPart = Floats({0, 0, 10, 0, 10, 10, FLT_MAX, FLT_MAX, FLT_MIN, FLT_MIN, 1, 1, 2, 2, 3, 1});
    Write("geometry_polyadvpolygon", "hole-after-part", holeAfterPart.data(), holeAfterPart.size());
    // Finite values whose figure leaves the float range: an ellipse edge of a
    // double beyond it, and control points at its edge that the curve overshoots.
    std::vector<BYTE> farEllipse = Floats({40, 20, 20, 40});
    farEllipse.resize(24, 0);
    for (double v : {0.0, 0.0, -1.1960164332659527e+199, 40.0}) {
        BYTE b[8];
        std::memcpy(b, &v, 8);
        farEllipse.insert(farEllipse.end(), b, b + 8);
    }
    Write("geometry_arc", "ellipse-beyond-float", farEllipse.data(), farEllipse.size());
    // An ellipse 40 units wide and 3 * 10^30 high: far beyond what doubles resolve to a pixel.
    std::vector<BYTE> tallEllipse = Floats({40, 1.5489362e25f, 1.5444331e25f, 40.05f});
    tallEllipse.resize(24, 0);
    for (double v : {40.0, 3.169126500580103e+30, 3.60297429539817e-310, 40.00000000000178}) {
        BYTE b[8];
        std::memcpy(b, &v, 8);
        tallEllipse.insert(tallEllipse.end(), b, b + 8);
    }
    Write("geometry_pie", "far-tall-ellipse", tallEllipse.data(), tallEllipse.size());
    const std::vector<BYTE> overshoot = Floats({0, 0, 20, 1.7e-12f, 2.9e-39f, FLT_MAX, FLT_MAX, FLT_MAX});
    Write("geometry_spline", "overshoot", overshoot.data(), overshoot.size());
}

// Rows as large as the geometry targets take (64 KiB) in their most costly
// shapes: a ring and a chain whose every edge runs across the drawn window
// from far beyond it on either side, so that clipping them to the window
// meets two crossings an edge; and the multi-part kinds with a part or a
// hole of one vertex every 16 bytes.
void WriteHostileGeometrySeeds()
{
    constexpr size_t kMaxInput = 1 << 16;
    std::vector<BYTE> zigzag;
    for (int i = 0; zigzag.size() + 8 <= kMaxInput; ++i) {
        const std::vector<BYTE> vertex = Floats({i % 2 ? 1e5f : -1e5f, (float)(i % 1000) * 0.1f});
        zigzag.insert(zigzag.end(), vertex.begin(), vertex.end());
    }
    for (const char* name : {"polygon", "polyline"})
        Write((std::string("geometry_") + name).c_str(), "border-crossings", zigzag.data(), zigzag.size());
    const struct {
        const char* target;
        float separator;
    } kinds[] = {{"geometry_polypolygon", FLT_MAX}, {"geometry_polypolyline", FLT_MAX},
                 {"geometry_advpolygon", FLT_MIN}, {"geometry_polyadvpolygon", FLT_MIN}};
    for (const auto& kind : kinds) {
        std::vector<BYTE> parts = Floats({10, 10, 40, 10, 25, 40});
        for (int i = 0; parts.size() + 16 <= kMaxInput; ++i) {
            const std::vector<BYTE> part = Floats({kind.separator, kind.separator, 15 + (float)(i % 64) * 0.3f,
                                                   12 + (float)(i / 64) * 0.3f});
            parts.insert(parts.end(), part.begin(), part.end());
        }
        Write(kind.target, "many-parts", parts.data(), parts.size());
    }
}

template <class Record>
void WriteRecord(const char* target, const char* name, const Record& record)
{
    Write(target, name, record.data(), record.size());
}

void CopyFile(const char* target, const char* name, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Write(target, name, bytes.data(), bytes.size());
}
}

std::vector<BYTE> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The .shp, .shx, .dbf and .prj packed as the shape_import target reads its input: the three
// lengths (little-endian), the files, the .prj last.
std::vector<BYTE> PackShapefile(const std::vector<BYTE>& shp, const std::vector<BYTE>& shx, const std::vector<BYTE>& dbf,
                                const std::string& prj)
{
    std::vector<BYTE> packed(12);
    for (int i = 0; i < 4; ++i) {
        packed[(size_t)i] = (BYTE)(shp.size() >> (8 * i));
        packed[(size_t)i + 4] = (BYTE)(shx.size() >> (8 * i));
        packed[(size_t)i + 8] = (BYTE)(dbf.size() >> (8 * i));
    }
    return Joined(Joined(Joined(Joined(packed, shp), shx), dbf), std::vector<BYTE>(prj.begin(), prj.end()));
}

std::vector<BYTE> Cut(std::vector<BYTE> bytes, size_t keep)
{
    bytes.resize(std::min(bytes.size(), keep));
    return bytes;
}

// Shapefiles written by shapelib, with the .prj GDAL writes for WGS 84 and for UTM zone 33 north
// or none, whole and damaged as files from elsewhere arrive.
void WriteShapeSeeds(const std::string& folder)
{
    const std::string wgs84 =
        R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
        R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";
    const std::string utm33 =
        R"(PROJCS["WGS_1984_UTM_Zone_33N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,)"
        R"(298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],)"
        R"(PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",15.0],)"
        R"(PARAMETER["Scale_Factor",0.9996],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])";
    struct Seed {
        const char* name;
        int type;
        std::vector<int> starts, partTypes;
        std::vector<double> x, y;
        std::string prj;
    } seeds[] = {
        {"points", SHPT_POINT, {}, {}, {15.5}, {47.25}, wgs84},
        {"holed-polygon", SHPT_POLYGON, {0, 5}, {}, {500000, 500000, 500400, 500400, 500000, 500100, 500200, 500200, 500100},
         {5200000, 5200400, 5200400, 5200000, 5200000, 5200100, 5200100, 5200200, 5200100}, utm33},
        {"islands-and-hole", SHPT_POLYGON, {0, 5, 10},  {}, {0, 0, 4, 4, 0, 10, 10, 14, 14, 10, 1, 2, 2, 1},
         {0, 4, 4, 0, 0, 10, 14, 14, 10, 10, 1, 1, 2, 1}, wgs84},
        {"two-lines-z", SHPT_ARCZ, {0, 2}, {}, {0, 1, 5, 6, 7}, {0, 1, 5, 6, 5}, wgs84},
        {"multipatch", SHPT_MULTIPATCH, {0, 5, 9}, {SHPP_OUTERRING, SHPP_INNERRING, SHPP_TRIFAN},
         {0, 0, 9, 9, 0, 1, 2, 2, 1, 3, 4, 3}, {0, 9, 9, 0, 0, 1, 1, 2, 1, 3, 3, 4}, ""},
    };
    for (const Seed& seed : seeds) {
        const std::string base = folder + "/" + seed.name;
        SHPHandle shp = SHPCreate((base + ".shp").c_str(), seed.type);
        DBFHandle dbf = DBFCreate((base + ".dbf").c_str());
        DBFAddField(dbf, "Name", FTString, 12, 0);
        DBFAddField(dbf, "Count", FTInteger, 6, 0);
        DBFAddField(dbf, "Ratio", FTDouble, 10, 3);
        DBFAddField(dbf, "Ok", FTLogical, 1, 0);
        for (int copy = 0; copy < 2; ++copy) {
            SHPObject* o = SHPCreateObject(seed.type, -1, (int)seed.starts.size(),
                                           seed.starts.empty() ? nullptr : seed.starts.data(),
                                           seed.partTypes.empty() ? nullptr : seed.partTypes.data(), (int)seed.x.size(),
                                           seed.x.data(), seed.y.data(), nullptr, nullptr);
            SHPWriteObject(shp, -1, o);
            SHPDestroyObject(o);
            DBFWriteStringAttribute(dbf, copy, 0, seed.name);
            DBFWriteIntegerAttribute(dbf, copy, 1, copy + 7);
            DBFWriteDoubleAttribute(dbf, copy, 2, 1.5 * copy);
            DBFWriteLogicalAttribute(dbf, copy, 3, copy ? 'T' : 'F');
        }
        SHPClose(shp);
        DBFClose(dbf);
        const std::vector<BYTE> shpBytes = FileBytes(base + ".shp"), shxBytes = FileBytes(base + ".shx"),
                                dbfBytes = FileBytes(base + ".dbf");
        const std::vector<BYTE> packed = PackShapefile(shpBytes, shxBytes, dbfBytes, seed.prj);
        Write("shape_import", seed.name, packed.data(), packed.size());
        if (std::string(seed.name) != "points")
            continue;
        // The damaged files of the import's failures, each from the whole "points".
        const struct {
            const char* name;
            std::vector<BYTE> packed;
        } damaged[] = {
            {"damaged-shp-empty", PackShapefile({}, shxBytes, dbfBytes, seed.prj)},
            {"damaged-shp-header-cut", PackShapefile(Cut(shpBytes, 60), shxBytes, dbfBytes, seed.prj)},
            {"damaged-shp-record-cut", PackShapefile(Cut(shpBytes, shpBytes.size() - 10), shxBytes, dbfBytes, seed.prj)},
            {"damaged-no-shx", PackShapefile(shpBytes, {}, dbfBytes, seed.prj)},
            {"damaged-shx-cut", PackShapefile(shpBytes, Cut(shxBytes, 104), dbfBytes, seed.prj)},
            {"damaged-dbf-cut", PackShapefile(shpBytes, shxBytes, Cut(dbfBytes, dbfBytes.size() - 20), seed.prj)},
            {"damaged-dbf-header-cut", PackShapefile(shpBytes, shxBytes, Cut(dbfBytes, 40), seed.prj)},
            {"damaged-prj-cut", PackShapefile(shpBytes, shxBytes, dbfBytes, seed.prj.substr(0, 50))},
            {"damaged-prj-not-a-system", PackShapefile(shpBytes, shxBytes, dbfBytes, "LOCAL_CS[\"x\"")},
        };
        for (const auto& d : damaged)
            Write("shape_import", d.name, d.packed.data(), d.packed.size());
    }
}

// A table as GDAL writes it: a 64-bit integer column of 18 digits, a real of 15 decimals, null
// numbers as '*', a text of 200 characters, and fewer records than the .shp has shapes.
void WriteShapeValueSeed(const std::string& folder)
{
    const std::string base = folder + "/gdal-values";
    SHPHandle shp = SHPCreate((base + ".shp").c_str(), SHPT_POINT);
    DBFHandle dbf = DBFCreate((base + ".dbf").c_str());
    DBFAddField(dbf, "households", FTDouble, 18, 0);
    DBFAddField(dbf, "depth", FTDouble, 24, 15);
    DBFAddField(dbf, "note", FTString, 200, 0);
    for (int i = 0; i < 3; ++i) {
        const double x = 15 + i, y = 47;
        SHPObject* o = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
    }
    DBFWriteDoubleAttribute(dbf, 0, 0, 12345678901.0);
    DBFWriteDoubleAttribute(dbf, 0, 1, 3.141593);
    DBFWriteStringAttribute(dbf, 0, 2, std::string(200, 'n').c_str());
    DBFWriteNULLAttribute(dbf, 1, 0);
    DBFWriteNULLAttribute(dbf, 1, 1);
    DBFWriteNULLAttribute(dbf, 1, 2);
    SHPClose(shp);
    DBFClose(dbf);
    const std::vector<BYTE> packed =
        PackShapefile(FileBytes(base + ".shp"), FileBytes(base + ".shx"), FileBytes(base + ".dbf"), "");
    Write("shape_import", "gdal-values", packed.data(), packed.size());
}

// Layer files whose value columns are declared as the program declares them and otherwise (SQLite's
// types, odd ones, none), holding values that fit their fields and values that do not.
void WriteLayerValueSeeds(const std::string& folder)
{
    const std::string path = folder + "/declared.klz";
    {
        CMapModel model;
        CMapLayer* layer = NewLayerInMap(path, "declared", model);
        for (int i = 0; i < 3; ++i) {
            auto* node = new CMapNode;
            node->SetPosition(15 + i, 47);
            layer->AddObject(node, TRUE);
        }
        layer->SaveProperties();
    }
    CSQLiteDatabase db;
    db.Open(CString(path.c_str()));
    db.ExecuteChecked("drop table _MapMetaData;");
    db.ExecuteChecked("create table _MapMetaData(mapeID INTEGER PRIMARY KEY, Name VARCHAR(5), Price NUMERIC(10,2), "
                      "Kind KINDOF, Count SMALLINT, Big INT, Flag BOOL, Day DATE, Note TEXT, Loose, "
                      "\"Code, Region\" CHAR(3), Real REAL);");
    db.ExecuteChecked("insert into _MapMetaData values (1, 'abcdefgh', 12, 'abc', 40000, 'abc', 'Y', '20240101', '', "
                      "x'0001', 'toolong', 9e999), (2, 'ab', 12.5, 7, -5, 9223372036854775807, 'T', '2024-02-29', "
                      "'note', 12, 'c', 0.1), (3, NULL, NULL, NULL, NULL, 12.5, NULL, NULL, NULL, 'text', NULL, NULL);");
    db.Close();
    CopyFile("layer_file", "declared-types", path);
}

// The rows of a table as a database layer hands them over (fuzz/table_rows.cpp):
// the records of objects of every kind the map code wrote into a layer file,
// read back column by column as the table's record columns hold them.
void PutLittleEndian(std::vector<BYTE>& out, unsigned long long v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back((BYTE)(v >> (8 * i)));
}

struct TableRowSeed {
    long long id = 0;
    int kind = 0;
    long long attribute = 0;
    // The label record, label text, style record, boundary and geometry record; NULL as not present.
    std::vector<BYTE> columns[5];
    bool present[5] = {};
};

std::vector<BYTE> EncodeTableRows(unsigned flags, const std::vector<BYTE>& layerStyle,
                                  const std::vector<TableRowSeed>& rows)
{
    std::vector<BYTE> out = {(BYTE)flags, 8};   // zoom step 8: one map unit a pixel
    out.insert(out.end(), layerStyle.begin(), layerStyle.end());
    long long previous = 0;
    for (const TableRowSeed& row : rows) {
        if (row.id - previous - 1 >= 0 && row.id - previous - 1 < 255) {
            out.push_back((BYTE)(row.id - previous - 1));
        } else {
            out.push_back(255);
            PutLittleEndian(out, (unsigned long long)row.id, 4);
        }
        previous = row.id;
        PutLittleEndian(out, (unsigned long long)row.kind, 2);
        PutLittleEndian(out, (unsigned long long)row.attribute, 8);
        for (int c = 0; c < 5; ++c) {
            out.push_back(row.present[c] ? 1 : 0);
            if (!row.present[c])
                continue;
            PutLittleEndian(out, row.columns[c].size(), 2);
            out.insert(out.end(), row.columns[c].begin(), row.columns[c].end());
        }
    }
    return out;
}

void WriteTableRowSeeds(const std::string& folder)
{
    const std::string path = folder + "/table.klz";
    {
        CMapModel map;
        CMapLayer* layer = NewLayerInMap(path, "table", map);
        const auto store = [layer](CMapObject* object) {
            layer->AddObject(object, TRUE);
            if (!CMapLayer::IsPointObjectType(object->GetType()))
                delete object;
        };
        store(WithPoints(new CMapPolygon, {{4, 4}, {30, 4}, {30, 30}, {4, 30}}));
        auto* own = WithPoints(new CMapPolygon, {{20, 20}, {60, 24}, {40, 60}});
        own->SetUseLayerStyle(FALSE);
        own->GetOwnStyle()->SetPenColor(RGB(200, 0, 0));
        own->GetOwnStyle()->SetBrushColor(RGB(0, 120, 0));
        own->GetOwnStyle()->SetBrushStyle(HS_CROSS);
        store(own);
        auto* labelled = WithPoints(new CMapPolyline, {{2, 60}, {30, 40}, {62, 50}});
        labelled->GetLabel()->SetText("ridge");
        store(labelled);
        auto* line = new CMapLine;
        line->SetPoints(CDoublePoint(1, 1), CDoublePoint(63, 20));
        store(line);
        auto* node = new CMapNode;
        node->SetPosition(32, 32);
        store(node);
        auto* text = new CMapText;
        text->PlaceAt(CDoubleRect(10.0, 50.0, 10.0, 50.0), 1.0);
        text->SetText("camp");
        store(text);
        auto* holes = WithPoints(new CMapAdvPolygon, {{34, 2}, {62, 2}, {62, 18}, {34, 18}});
        holes->AddInnerRing(WithPoints(new CMapPolygon, {{40, 6}, {50, 6}, {50, 12}}));
        store(holes);
        auto* parts = new CMapPolyPolyline;
        parts->AddPart(WithPoints(new CMapPolyline, {{5, 35}, {15, 45}}));
        parts->AddPart(WithPoints(new CMapPolyline, {{20, 35}, {25, 45}, {30, 35}}));
        store(parts);
        // A star of a thousand vertices whose edges cross the view, in a style of its own.
        auto* star = new CMapPolygon;
        for (int i = 0; i < 1000; ++i) {
            const double a = 6.283185307179586 * i / 1000, r = i % 2 ? 90.0 : 12.0;
            star->AddDoublePoint(32 + r * std::cos(a), 32 + r * std::sin(a));
        }
        star->SetUseLayerStyle(FALSE);
        star->GetOwnStyle()->SetBrushColor(RGB(90, 40, 3));
        store(star);
        layer->SaveProperties();
    }
    std::vector<TableRowSeed> rows;
    CSQLiteDatabase db;
    db.Open(CString(path.c_str()));
    CSQLiteStatement stmt;
    db.Prepare("select mapeID, mapeObjectType, mapeAttribute, mapeLabelProp, mapeLabelText, mapeProperty, "
               "mapeBoundary, mapeGeoData from _MapGeoData order by mapeID;",
               stmt);
    while (!stmt.IsEmpty() && stmt.Step() == SQLITE_ROW) {
        TableRowSeed row;
        row.id = stmt.ColumnInt64(0);
        row.kind = (int)stmt.ColumnInt64(1);
        row.attribute = stmt.ColumnInt64(2);
        for (int c = 0; c < 5; ++c) {
            row.present[c] = stmt.ColumnType(3 + c) != SQLITE_NULL;
            const BYTE* bytes = static_cast<const BYTE*>(stmt.ColumnBlob(3 + c));
            if (bytes)
                row.columns[c].assign(bytes, bytes + stmt.ColumnBytes(3 + c));
        }
        rows.push_back(row);
    }
    stmt.Finalize();
    db.Close();
    std::vector<BYTE> bytes = EncodeTableRows(0, {}, rows);
    Write("table_rows", "many-vertices", bytes.data(), bytes.size());
    rows.pop_back();   // the star: the other seeds stay small, and their runs quick
    bytes = EncodeTableRows(0, {}, rows);
    Write("table_rows", "every-kind", bytes.data(), bytes.size());
    // In a layer style of its own, which overrides the objects' own.
    CMapStyle layerStyle;
    layerStyle.SetPenColor(RGB(0, 0, 160));
    layerStyle.SetBrushColor(RGB(250, 200, 0));
    const CMapStyle::Record record = layerStyle.ToRecord();
    bytes = EncodeTableRows(3, std::vector<BYTE>(record.begin(), record.end()), rows);
    Write("table_rows", "layer-style-override", bytes.data(), bytes.size());
    // Ids beyond those whose drawing is kept, up to the largest a layer holds.
    std::vector<TableRowSeed> far = rows;
    for (size_t i = 0; i < far.size(); ++i)
        far[i].id = (1LL << 28) - 2 + (long long)i;
    far.back().id = 2147483647LL;
    bytes = EncodeTableRows(0, {}, far);
    Write("table_rows", "far-ids", bytes.data(), bytes.size());
    // Damaged records another program may write: a geometry a byte short, a
    // NULL boundary, an empty geometry, a style record cut, a text's label
    // record NULL, and a kind no object has.
    std::vector<TableRowSeed> damaged = rows;
    for (size_t i = 0; i < damaged.size(); ++i) {
        TableRowSeed& row = damaged[i];
        switch (i % 6) {
        case 0: if (!row.columns[4].empty()) row.columns[4].pop_back(); break;
        case 1: row.present[3] = false; row.columns[3].clear(); break;
        case 2: row.columns[4].clear(); break;
        case 3: row.columns[2].resize(row.columns[2].size() / 2); row.attribute = 0; break;
        case 4: row.present[0] = false; row.columns[0].clear(); break;
        default: row.kind = -7; break;
        }
    }
    bytes = EncodeTableRows(0, {}, damaged);
    Write("table_rows", "damaged", bytes.data(), bytes.size());
}

// A table of dates, logicals and numbers as any writer may leave them: dates of zeros and blanks,
// logicals '?', 'Y', 'n' and blank, and values no field can hold (a 29th of February of a common
// year, '1e400' in a whole-number column, 'X' as a logical).
void WriteShapeTypedSeed(const std::string& folder)
{
    const std::string base = folder + "/dbf-typed";
    SHPHandle shp = SHPCreate((base + ".shp").c_str(), SHPT_POINT);
    DBFHandle dbf = DBFCreate((base + ".dbf").c_str());
    DBFAddNativeFieldType(dbf, "Day", 'D', 8, 0);
    DBFAddNativeFieldType(dbf, "Flag", 'L', 1, 0);
    DBFAddNativeFieldType(dbf, "Count", 'N', 6, 0);
    const char* const rows[][3] = {{"20240229", "T", "    12"}, {"00000000", "?", "      "}, {"        ", "Y", " 1e400"},
                                   {"20230229", "n", "    -3"}, {"19991231", " ", "*****"},  {"2024-1-1", "X", "12abc"}};
    for (int r = 0; r < 6; ++r) {
        const double x = 15 + r, y = 47;
        SHPObject* o = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        for (int c = 0; c < 3; ++c) {
            std::string value = rows[r][c];
            value.resize(c == 0 ? 8 : c == 1 ? 1 : 6, ' ');
            DBFWriteAttributeDirectly(dbf, r, c, value.data());
        }
    }
    SHPClose(shp);
    DBFClose(dbf);
    const std::vector<BYTE> packed =
        PackShapefile(FileBytes(base + ".shp"), FileBytes(base + ".shx"), FileBytes(base + ".dbf"), "");
    Write("shape_import", "dbf-typed", packed.data(), packed.size());
}

// Plotwise databases of one and of three positions, laid out as the handheld writes them, and one
// whose positions are no number or lie beyond what a layer holds.
// Geometries a server gives for another program's table: little- and
// big-endian, extended with an SRID and ISO with Z.
void WriteTableGeometrySeeds()
{
    const unsigned char point[] = {1, 1, 0, 0, 0x20, 0xe6, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x0a, 0x40,
                                   0, 0, 0, 0, 0, 0, 0x12, 0x40};
    const unsigned char pointZ[] = {0, 0, 0, 0x03, 0xe9, 0x40, 0x0a, 0, 0, 0, 0, 0, 0, 0x40, 0x12, 0, 0, 0, 0, 0, 0,
                                    0x3f, 0xf0, 0, 0, 0, 0, 0, 0};
    const unsigned char line[] = {1, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f};
    const unsigned char multi[] = {1, 6, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f,
                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Write("table_geometry", "point-srid", point, sizeof point);
    Write("table_geometry", "point-z-big-endian", pointZ, sizeof pointZ);
    Write("table_geometry", "linestring", line, sizeof line);
    Write("table_geometry", "multipolygon", multi, sizeof multi);
}

// A table's field list as a save writes it: one field of each type.
void WriteTableFieldListSeeds()
{
    std::vector<TableField> fields;
    const std::pair<const char*, int> kinds[] = {{"Name", FIELD_TYPE_STRING}, {"Count", FIELD_TYPE_INTEGER},
                                                 {"Ratio", FIELD_TYPE_DOUBLE}, {"Done", FIELD_TYPE_BOOL},
                                                 {"Date", FIELD_TYPE_DATE}};
    const int widths[] = {40, 10, 12, 1, 10};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        TableField f;
        f.name = kinds[i].first;
        f.type = kinds[i].second;
        f.width = widths[i];
        fields.push_back(f);
    }
    const std::string text = EncodeTableFields(fields);
    Write("table_field_list", "five-kinds", text.data(), text.size());
}

void WritePdbSeeds()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> positions;   // latitude, longitude
    } files[] = {
        {"one-record", {{37.5, 127.0}}},
        {"three-records", {{37.5, 127.0}, {38.5, 126.0}, {39.5, 125.0}}},
        {"unplaceable-records", {{37.5, 127.0}, {nan, 127.0}, {1e300, 126.0}, {38.0, -INFINITY}, {38.5, 126.5}}},
    };
    for (const auto& file : files) {
        const size_t count = file.positions.size();
        const size_t offset = 78 + 8 * count + 2;
        std::vector<BYTE> bytes(offset + 34 * count, 0);
        const std::string name = "Plotwise points", header = "DATApltW";   // type and creator
        std::copy(name.begin(), name.end(), bytes.begin());
        std::copy(header.begin(), header.end(), bytes.begin() + 60);
        bytes[77] = (BYTE)count;
        for (size_t r = 0; r < count; ++r) {
            const size_t at = offset + 34 * r;
            bytes[78 + 8 * r + 2] = (BYTE)(at >> 8);
            bytes[78 + 8 * r + 3] = (BYTE)at;
            bytes[at + 1] = (BYTE)(r + 1);
            for (int d = 0; d < 4; ++d) {
                const double value = d == 0 ? file.positions[r].first : d == 1 ? file.positions[r].second : 0.0;
                uint64_t bits;
                std::memcpy(&bits, &value, 8);
                for (int b = 0; b < 8; ++b)
                    bytes[at + 2 + 8 * (size_t)d + (size_t)b] = (BYTE)(bits >> (56 - 8 * b));
            }
        }
        Write("plotwise_pdb", file.name, bytes.data(), bytes.size());
    }
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    g_root = argv[1];
    StartFuzzPlatform();

    WriteRecord("rect_record", "unit", CDoubleRect(0.0, 0.0, 1.0, 1.0).ToRecord());
    WriteRecord("rect_record", "far", CDoubleRect(-1e300, -1e300, 1e300, 1e300).ToRecord());
    WriteRecord("rect_record", "nan", CDoubleRect(std::nan(""), 0.0, (double)INFINITY, -(double)INFINITY).ToRecord());

    CMapStyle style;
    WriteRecord("style_record", "default", style.ToRecord());
    style.SetPenWidth(1e30f);
    style.SetSymbolSize(-2147483647);
    style.SetTextAngle(3599);
    WriteRecord("style_record", "extreme", style.ToRecord());

    // Labels and texts in the float layout of version 211 and in doubles.
    const auto writeLabel = [](const char* name, const CMapLabel& label) {
        std::vector<BYTE> record(CMapLabel::kFloatRecordSize);
        label.WriteRecord(record.data(), VertexLayout::Float);
        Write("label_record", name, record.data(), record.size());
        WriteRecord("label_record", (std::string(name) + "-double").c_str(), label.ToRecord());
    };
    CMapLabel label;
    label.SetAnchor(CFloatPoint(10, 10));
    label.SetRotation(450, 0);
    writeLabel("turned", label);
    label.SetAnchor(CFloatPoint(std::nanf(""), INFINITY));
    label.SetBackground(1);
    writeLabel("nan-anchor", label);
    label.SetAnchor(CFloatPoint(391234.5678, 5827999.9012));
    writeLabel("survey", label);

    WriteRecord("units_record", "default", CMapUnits().ToRecord());

    const auto writeText = [](const char* name, const CMapText& text) {
        std::vector<BYTE> record(CMapText::kFloatRecordSize);
        text.WriteRecord(record.data(), VertexLayout::Float);
        Write("text_record", name, record.data(), record.size());
        WriteRecord("text_record", (std::string(name) + "-double").c_str(), text.ToRecord());
    };
    CMapText text;
    writeText("default", text);
    text.SetFontSize(1e30f);
    writeText("huge-font", text);

    const std::vector<BYTE> image = CMapImage().GetPropertyColumn();
    Write("image_record", "default", image.data(), image.size());
    {
        CMapImage placed;
        CImageControlPointList points;
        points.AddTail(CImageControlPoint{0, 0, CFloatPoint(391234.5678, 5827999.9012)});
        points.AddTail(CImageControlPoint{640, 480, CFloatPoint(391874.1234, 5827519.5678)});
        placed.SetControlPoints(points);
        const std::vector<BYTE> record = placed.GetPropertyColumn();
        Write("image_record", "control-points-double", record.data(), record.size());
    }

    LayerIndexEntry entry;
    entry.id = 7;
    entry.rect = CDoubleRect(1.0, 2.0, 3.0, 4.0);
    LayerIndexEntry::Record index{};
    entry.WriteRecord(index.data());
    WriteRecord("index_record", "one", index);

    const unsigned char strings[][12] = {
        {FIELD_TYPE_STRING, 5, 0, 'a', 'b', 0xC3, 0xA9, 'c', 'd', '\'', 'e', 0},
        {FIELD_TYPE_DOUBLE, 8, 0, '1', 'e', '3', '0', '8', '0', 0, 0, 0},
        {FIELD_TYPE_SHORT, 8, 0, '-', '4', '0', '0', '0', '0', 0, 0, 0},
    };
    Write("field_value", "string", strings[0], 11);
    Write("field_value", "double", strings[1], 9);
    Write("field_value", "short", strings[2], 9);
    // Found by fuzzing: a zero byte inside a string, numbers a double cannot hold, a signed zero.
    const unsigned char found[][8] = {
        {FIELD_TYPE_STRING, 9, 0, 'a', 0, '\'', 'b', 0},
        {FIELD_TYPE_DOUBLE, 8, 0, '1', 'e', '4', '0', '0'},
        {FIELD_TYPE_DOUBLE, 8, 0, 'n', 'a', 'n', 0, 0},
        {FIELD_TYPE_DOUBLE, 8, 0, '-', '0', 0, 0, 0},
    };
    Write("field_value", "nul-string", found[0], 7);
    Write("field_value", "double-1e400", found[1], 8);
    Write("field_value", "double-nan", found[2], 6);
    Write("field_value", "double-minus-zero", found[3], 5);
    // Numbers beyond their field, truth values and dates: refused, or taken as what they are.
    const struct {
        const char* name;
        int type;
        const char* text;
    } typed[] = {
        {"short-40000", FIELD_TYPE_SHORT, "40000"},
        {"short-minus-32768", FIELD_TYPE_SHORT, " -32768 "},
        {"integer-2-63", FIELD_TYPE_INTEGER, "9223372036854775808"},
        {"integer-1e400", FIELD_TYPE_INTEGER, "1e400"},
        {"bool-unknown", FIELD_TYPE_BOOL, "?"},
        {"bool-yes", FIELD_TYPE_BOOL, "yes"},
        {"date-dbf", FIELD_TYPE_DATE, "20240229"},
        {"date-not-leap", FIELD_TYPE_DATE, "2023-02-29"},
    };
    for (const auto& t : typed) {
        std::vector<BYTE> seed = {(BYTE)t.type, 10, 0};
        seed.insert(seed.end(), t.text, t.text + std::strlen(t.text));
        Write("field_value", t.name, seed.data(), seed.size());
    }

    // A layer file and a workspace naming it, made by the map code in a scratch folder.
    const std::string folder = FuzzScratchFolder() + "/seeds";
    std::filesystem::create_directories(folder);
    {
        CMapModel model;
        CMapLayer layer("roads");
        model.CreateLayerDatabase(CString((folder + "/roads.klz").c_str()), &layer);
    }
    CopyFile("layer_file", "empty-layer-double", folder + "/roads.klz");
    {
        sqlite3* db = nullptr;
        sqlite3_open((folder + "/roads.klz").c_str(), &db);
        sqlite3_exec(db, "update _MapProperty set MapEVersion=211 where ROWID=1;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    CopyFile("layer_file", "empty-layer", folder + "/roads.klz");
    {
        // Found by fuzzing: a layer file whose table of objects has three columns.
        std::filesystem::copy_file(folder + "/roads.klz", folder + "/narrow.klz",
                                   std::filesystem::copy_options::overwrite_existing);
        CSQLiteDatabase db;
        db.Open(CString((folder + "/narrow.klz").c_str()));
        db.ExecuteChecked("drop table _MapGeoData;");
        db.ExecuteChecked("create table _MapGeoData(mapeID INTEGER PRIMARY KEY, mapeObjectType SMALLINT, "
                          "mapeBoundary BLOB);");
        db.ExecuteChecked("insert into _MapGeoData values (1, 5, NULL), (2, 6, x'00');");
        db.ExecuteChecked("insert into _MapMetaData(mapeID) values (1), (2);");
    }
    CopyFile("layer_file", "geodata-3-columns", folder + "/narrow.klz");
    {
        CMUIMap map;
        map.GetMapModel()->AddLayer(new CMapLayer("roads"));
        map.SaveWorkspace(CString((folder + "/map.kws").c_str()));
    }
    CopyFile("workspace_file", "one-layer", folder + "/map.kws");
    {
        // Found by fuzzing: many rows naming one layer (the layer file there too).
        std::filesystem::copy_file(folder + "/map.kws", folder + "/repeated.kws",
                                   std::filesystem::copy_options::overwrite_existing);
        CSQLiteDatabase db;
        db.Open(CString((folder + "/repeated.kws").c_str()));
        db.ExecuteChecked("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                          "insert into _LayerProperty select _LayerProperty.* from _LayerProperty, n;");
    }
    CopyFile("workspace_file", "repeated-rows", folder + "/repeated.kws");
    WriteGeometrySeeds(folder);
    WriteHostileGeometrySeeds();
    WriteGpsSeeds();
    WriteShapeSeeds(folder);
    WriteShapeValueSeed(folder);
    WriteShapeTypedSeed(folder);
    WriteLayerValueSeeds(folder);
    WritePdbSeeds();
    WriteTableGeometrySeeds();
    WriteTableFieldListSeeds();
    WriteTableRowSeeds(folder);
    std::printf("seeds written to %s\n", argv[1]);
    return 0;
}
