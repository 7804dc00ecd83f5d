// Shapefiles written for the tests with shapelib and GDAL, layer files read
// back with raw SQL and through the map code, and shapefiles read by OGR as a
// peer reads them: ours and those GDAL made from the same features.
#pragma once

#include "convert/ConvertHooks.h"
#include "convert/ShapeLayerFiles.h"
#include "core/MapField.h"
#include "core/Settings.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/polygons/MapMultiPart.h"
#include "model/polygons/MapPointList.h"
#include "platform/base/MessageBox.h"
#include "platform/testing/ModalRecorder.h"
#include "tests/model/layers/FakeMapWindow.h"
#include "tests/model/layers/LayerFileMaps.h"
#include "tests/model/layers/RawFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <ogr_spatialref.h>
#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace shapetest {

// Maps made by the tests have no coordinate system unless a test gives them
// one: the imports then take coordinates as they stand.
class ShapeTest : public ::testing::Test {
protected:
    ShapeTest() : m_savedSystem(g_CoordinationSystem) { g_CoordinationSystem = -1; }
    ~ShapeTest() override { g_CoordinationSystem = m_savedSystem; }

private:
    int m_savedSystem;
};

struct Shape {
    int type = SHPT_NULL;
    std::vector<int> starts;      // empty: one part (or none for points)
    std::vector<int> partTypes;   // MultiPatch only
    std::vector<double> x, y;
};

inline Shape Make(int type, std::vector<double> xy, std::vector<int> starts = {}, std::vector<int> partTypes = {})
{
    Shape s;
    s.type = type;
    s.starts = std::move(starts);
    s.partTypes = std::move(partTypes);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        s.x.push_back(xy[i]);
        s.y.push_back(xy[i + 1]);
    }
    return s;
}

// The ring of the square (x0, y0)-(x1, y1), closed, clockwise (as a shapefile
// stores an outer ring) or counter-clockwise (a hole).
inline std::vector<double> Square(double x0, double y0, double x1, double y1, bool clockwise)
{
    const std::vector<double> cw = {x0, y0, x0, y1, x1, y1, x1, y0, x0, y0};
    if (clockwise)
        return cw;
    std::vector<double> ccw;
    for (size_t i = cw.size(); i >= 2; i -= 2) {
        ccw.push_back(cw[i - 2]);
        ccw.push_back(cw[i - 1]);
    }
    return ccw;
}

// A polygon shape of these rings in order.
inline Shape Rings(const std::vector<std::vector<double>>& rings)
{
    std::vector<double> xy;
    std::vector<int> starts;
    for (const auto& ring : rings) {
        starts.push_back((int)xy.size() / 2);
        xy.insert(xy.end(), ring.begin(), ring.end());
    }
    return Make(SHPT_POLYGON, xy, starts);
}

// A .shp/.shx pair of `fileType` holding the shapes in order (a SHPT_NULL shape
// as a null record).
inline void WriteShapes(const CString& path, int fileType, const std::vector<Shape>& shapes)
{
    SHPHandle shp = SHPCreate(path, fileType);
    ASSERT_NE(shp, nullptr);
    for (const Shape& s : shapes) {
        SHPObject* o = s.type == SHPT_NULL
                           ? SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr)
                           : SHPCreateObject(s.type, -1, (int)s.starts.size(), s.starts.empty() ? nullptr : s.starts.data(),
                                             s.partTypes.empty() ? nullptr : s.partTypes.data(), (int)s.x.size(),
                                             s.x.data(), s.y.data(), nullptr, nullptr);
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
    }
    SHPClose(shp);
}

struct DbfField {
    const char* name;
    DBFFieldType type;
    int width, decimals;
};

// A .dbf beside `path` with these fields and rows of texts (written as the
// field's type reads them).
inline void WriteDbf(const CString& path, const std::vector<DbfField>& fields,
                     const std::vector<std::vector<std::string>>& rows)
{
    DBFHandle dbf = DBFCreate(path);
    ASSERT_NE(dbf, nullptr);
    for (const DbfField& f : fields)
        DBFAddField(dbf, f.name, f.type, f.width, f.decimals);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& v = rows[r][c];
            switch (fields[c].type) {
            case FTInteger: DBFWriteIntegerAttribute(dbf, (int)r, (int)c, std::stoi(v)); break;
            case FTDouble: DBFWriteDoubleAttribute(dbf, (int)r, (int)c, std::stod(v)); break;
            case FTLogical: DBFWriteLogicalAttribute(dbf, (int)r, (int)c, v[0]); break;
            default: DBFWriteStringAttribute(dbf, (int)r, (int)c, v.c_str()); break;
            }
        }
    }
    DBFClose(dbf);
}

inline int Run(const std::string& command) { return std::system(command.c_str()); }

inline std::string Feature(const std::string& geometry, const std::string& properties = "{}")
{
    return R"({"type":"Feature","properties":)" + properties + R"(,"geometry":)" + geometry + "}";
}

// A shapefile written by ogr2ogr from one GeoJSON feature collection (in WGS
// 84, which it states in the .prj it writes).
inline CString GdalShapefile(const testsupport::TempFolder& folder, const std::string& name,
                             const std::string& features, const std::string& options = "")
{
    const std::string json = folder.Path() + "/" + name + ".geojson";
    std::ofstream(json) << R"({"type":"FeatureCollection","features":[)" << features << "]}";
    const std::string shp = folder.Path() + "/" + name + ".shp";
    EXPECT_EQ(Run("ogr2ogr -q -f 'ESRI Shapefile' " + options + " '" + shp + "' '" + json + "'"), 0);
    return CString(shp.c_str());
}

// The text of a file.
inline std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Imports the shapefile into a new layer file `name`.klz of the folder; the
// message boxes the import shows are kept in `boxes`.
inline CString Import(const testsupport::TempFolder& folder, const CString& shapePath,
                      std::vector<CString>* boxes = nullptr, const char* name = "imported")
{
    const CString layerPath = folder.File((std::string(name) + ".klz").c_str());
    ModalRecorder answers;
    EXPECT_EQ(ImportShapeFileToLayerFile(nullptr, shapePath, layerPath, FALSE), ShapeImportResult::kWritten);
    if (boxes)
        for (const auto& box : answers.Boxes())
            boxes->push_back(box.text);
    return layerPath;
}

// A map window whose map is in UTM zone 33 north, as the sample map is.
struct UtmMapWindow : maptest::FakeMapWindow {
    UtmMapWindow()
    {
        auto* utm = new OGRSpatialReference();
        utm->importFromEPSG(32633);
        model.SetSpatialReference(utm, 32633);
    }
};

// A layer file `name`.klz in `folder` with these fields, opened into `map`.
inline CMapLayer* AddLayerFile(CMapModel& map, const testsupport::TempFolder& folder, const char* name,
                               const std::vector<CMapField>& fields = {})
{
    const CString path = folder.File((std::string(name) + ".klz").c_str());
    EXPECT_TRUE(layerfile::CreateLayerFile(path, name, fields));
    EXPECT_TRUE(map.OpenLayer(path, nullptr));
    CMapLayer* layer = map.GetLastLayer();
    layer->SetFilePath(path);
    return layer;
}

// The rows' type codes in id order, raw.
inline std::vector<std::string> Types(const CString& layerPath)
{
    return RawFile(layerPath).Column("select mapeObjectType from _MapGeoData order by mapeID");
}

// The vertices of each part (or ring: outer first) of an object, as the map
// code reads them back.
using Parts = std::vector<std::vector<std::pair<double, double>>>;
inline Parts PartsOf(CMapObject* object)
{
    Parts parts;
    auto add = [&](CMapPointList* list) {
        std::vector<CFloatPoint> v;
        if (auto* adv = dynamic_cast<CMapAdvPolygon*>(list)) {
            adv->GatherVertices(v);
            parts.emplace_back();
            for (int i = 0; i < adv->GetOuterPointCount(); ++i)
                parts.back().emplace_back(v[(size_t)i].x, v[(size_t)i].y);
            size_t at = (size_t)adv->GetOuterPointCount();
            for (POSITION pos = adv->GetFirstInnerRingPosition(); pos;) {
                const int count = adv->GetNextInnerRing(pos)->GetPointCount();
                parts.emplace_back();
                for (int i = 0; i < count; ++i, ++at)
                    parts.back().emplace_back(v[at].x, v[at].y);
            }
            return;
        }
        list->GatherVertices(v);
        parts.emplace_back();
        for (const CFloatPoint& p : v)
            parts.back().emplace_back(p.x, p.y);
    };
    if (auto* whole = dynamic_cast<CMapMultiPart*>(object)) {
        for (POSITION pos = whole->GetHeadPartPosition(); pos;)
            add(static_cast<CMapPointList*>(whole->GetNextPart(pos)));
    } else if (auto* list = dynamic_cast<CMapPointList*>(object)) {
        add(list);
    }
    return parts;
}

// The layer file opened into a map of its own.
struct OpenedLayer {
    explicit OpenedLayer(const CString& path)
    {
        EXPECT_TRUE(map.OpenLayer(path, nullptr));
        layer = map.GetLastLayer();
    }
    std::unique_ptr<CMapObject> Object(int id) { return std::unique_ptr<CMapObject>(layer->ReadObject(id, FALSE, TRUE)); }
    Parts PartsOfId(int id)
    {
        std::unique_ptr<CMapObject> object = Object(id);
        return object ? PartsOf(object.get()) : Parts{};
    }
    CMapModel map;
    CMapLayer* layer = nullptr;
};

// ---- shapefiles read by OGR

struct OgrFeature {
    std::string wkt;
    double area = 0;
    std::vector<std::string> values;
    std::vector<double> reals;   // each Real field's number as OGR reads it, NaN for others and nulls
    std::vector<std::pair<double, double>> points;   // every vertex, rings and parts in order
};

struct OgrLayerSummary {
    std::string geometry;   // OGR's name of the layer's geometry type
    long long features = -1;
    std::vector<std::string> fieldTypes;   // "name:type:width"
    std::vector<OgrFeature> rows;
    std::string srsName;   // the name of the layer's coordinate system, empty without one
    int epsg = 0;          // its EPSG code where OGR recognises it

    std::vector<std::vector<std::string>> Values() const
    {
        std::vector<std::vector<std::string>> values;
        for (const OgrFeature& row : rows)
            values.push_back(row.values);
        return values;
    }
    std::vector<int> VertexCounts() const
    {
        std::vector<int> counts;
        for (const OgrFeature& row : rows)
            counts.push_back((int)row.points.size());
        return counts;
    }
};

inline void CollectPoints(OGRGeometryH g, std::vector<std::pair<double, double>>& points)
{
    const int children = OGR_G_GetGeometryCount(g);
    if (children == 0) {
        for (int i = 0; i < OGR_G_GetPointCount(g); ++i)
            points.emplace_back(OGR_G_GetX(g, i), OGR_G_GetY(g, i));
        return;
    }
    for (int i = 0; i < children; ++i)
        CollectPoints(OGR_G_GetGeometryRef(g, i), points);
}

inline OgrLayerSummary ReadWithOgr(const CString& shapePath)
{
    OGRRegisterAll();
    OgrLayerSummary s;
    OGRDataSourceH ds = OGROpen(shapePath, FALSE, nullptr);
    if (!ds)
        return s;
    OGRLayerH layer = OGR_DS_GetLayer(ds, 0);
    s.geometry = OGRGeometryTypeToName(OGR_L_GetGeomType(layer));
    s.features = OGR_L_GetFeatureCount(layer, TRUE);
    if (OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(layer)) {
        s.srsName = OSRGetName(srs) ? OSRGetName(srs) : "";
        OGRSpatialReferenceH copy = OSRClone(srs);
        if (OSRAutoIdentifyEPSG(copy) == OGRERR_NONE && OSRGetAuthorityCode(copy, nullptr))
            s.epsg = std::atoi(OSRGetAuthorityCode(copy, nullptr));
        OSRDestroySpatialReference(copy);
    }
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
        OGRFieldDefnH f = OGR_FD_GetFieldDefn(defn, i);
        s.fieldTypes.push_back(std::string(OGR_Fld_GetNameRef(f)) + ":" + OGR_GetFieldTypeName(OGR_Fld_GetType(f)) +
                               ":" + std::to_string(OGR_Fld_GetWidth(f)));
    }
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        OgrFeature row;
        // A null value reads as "(null)", as ogrinfo shows it.
        for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
            row.values.push_back(OGR_F_IsFieldSetAndNotNull(feature, i) ? OGR_F_GetFieldAsString(feature, i)
                                                                         : "(null)");
        for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
            const bool real = OGR_Fld_GetType(OGR_FD_GetFieldDefn(defn, i)) == OFTReal;
            row.reals.push_back(real && OGR_F_IsFieldSetAndNotNull(feature, i) ? OGR_F_GetFieldAsDouble(feature, i)
                                                                                : NAN);
        }
        if (OGRGeometryH g = OGR_F_GetGeometryRef(feature)) {
            char* wkt = nullptr;
            OGR_G_ExportToWkt(g, &wkt);
            row.wkt = wkt ? wkt : "";
            CPLFree(wkt);
            row.area = OGR_G_Area(g);
            CollectPoints(g, row.points);
        }
        s.rows.push_back(std::move(row));
        OGR_F_Destroy(feature);
    }
    OGR_DS_Destroy(ds);
    return s;
}

// One float step of the value: what a vertex stored as a 32-bit float may
// differ from the double it was made from.
inline double FloatStep(double v) { return std::max(1e-30, std::fabs(v) * 1.2e-7); }

// The conversions' progress hook as the user meets it, without its window:
// Cancel is pressed once the bar was moved `cancelAt` times, and each
// message box is noted with whether the progress was gone by then.
class CancelledProgress {
public:
    explicit CancelledProgress(int cancelAt) : m_nCancelAt(cancelAt)
    {
        SetConvertProgressFactory([this](CWnd*, const CString&, int) -> std::unique_ptr<CConvertProgress> {
            ++m_nMade;
            return std::make_unique<Progress>(*this);
        });
        m_Previous = AfxSetMessageBoxHandler([this](const MessageBoxRequest& r) {
            m_Boxes.push_back({std::string(r.text), m_nShowing == 0});
            return AfxMessageBoxDefaultAnswer(r.type);
        });
    }
    ~CancelledProgress()
    {
        SetConvertProgressFactory(nullptr);
        AfxSetMessageBoxHandler(m_Previous);
    }
    CancelledProgress(const CancelledProgress&) = delete;
    CancelledProgress& operator=(const CancelledProgress&) = delete;

    struct Box {
        std::string text;
        bool progressGone;
    };
    const std::vector<Box>& Boxes() const { return m_Boxes; }
    int Made() const { return m_nMade; }
    int Steps() const { return m_nSteps; }

private:
    class Progress : public CConvertProgress {
    public:
        explicit Progress(CancelledProgress& owner) : m_Owner(owner) { ++m_Owner.m_nShowing; }
        ~Progress() override { --m_Owner.m_nShowing; }
        void SetPos(int) override { ++m_Owner.m_nSteps; }
        bool IsCancelled() const override { return m_Owner.m_nSteps >= m_Owner.m_nCancelAt; }

    private:
        CancelledProgress& m_Owner;
    };

    int m_nCancelAt;
    int m_nMade = 0;
    int m_nSteps = 0;
    int m_nShowing = 0;
    std::vector<Box> m_Boxes;
    MessageBoxHandler m_Previous;
};

}
