// Shapefiles written for the tests with shapelib and GDAL, layer files read
// back with raw SQL and through the map code, and our exports read by OGR.
#pragma once

#include "dialogs/convert/ShapeLayerFiles.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/polygons/MapAdvPolygon.h"
#include "model/polygons/MapMultiPart.h"
#include "model/polygons/MapPointList.h"
#include "platform/testing/ModalRecorder.h"
#include "tests/model/layers/RawFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <ogr_api.h>
#include <shapefil.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace shapetest {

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
            std::vector<std::pair<double, double>> outer;
            for (int i = 0; i < adv->GetOuterPointCount(); ++i)
                outer.emplace_back(adv->GetPoint(i).x, adv->GetPoint(i).y);
            parts.push_back(outer);
            for (POSITION pos = adv->GetFirstInnerRingPosition(); pos;) {
                v.clear();
                adv->GetNextInnerRing(pos)->GatherVertices(v);
                parts.emplace_back();
                for (const CFloatPoint& p : v)
                    parts.back().emplace_back(p.x, p.y);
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
    Parts PartsOfId(int id)
    {
        std::unique_ptr<CMapObject> object(layer->ReadObject(id, FALSE, TRUE));
        return object ? PartsOf(object.get()) : Parts{};
    }
    CMapModel map;
    CMapLayer* layer = nullptr;
};

// ---- our exports read by OGR

struct OgrLayerSummary {
    std::string geometry;   // OGR's name of the layer's geometry type
    long long features = -1;
    std::vector<std::string> fieldTypes;   // "name:type:width"
    std::vector<std::vector<std::string>> values;
    std::vector<int> vertexCounts;   // per feature, all rings or lines together
};

inline int CountVertices(OGRGeometryH g)
{
    const int children = OGR_G_GetGeometryCount(g);
    if (children == 0)
        return OGR_G_GetPointCount(g);
    int n = 0;
    for (int i = 0; i < children; ++i)
        n += CountVertices(OGR_G_GetGeometryRef(g, i));
    return n;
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
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i) {
        OGRFieldDefnH f = OGR_FD_GetFieldDefn(defn, i);
        s.fieldTypes.push_back(std::string(OGR_Fld_GetNameRef(f)) + ":" + OGR_GetFieldTypeName(OGR_Fld_GetType(f)) +
                               ":" + std::to_string(OGR_Fld_GetWidth(f)));
    }
    OGR_L_ResetReading(layer);
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        s.values.emplace_back();
        for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
            s.values.back().push_back(OGR_F_GetFieldAsString(feature, i));
        OGRGeometryH g = OGR_F_GetGeometryRef(feature);
        s.vertexCounts.push_back(g ? CountVertices(g) : 0);
        OGR_F_Destroy(feature);
    }
    OGR_DS_Destroy(ds);
    return s;
}

}
