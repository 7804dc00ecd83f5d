// Shapefile coordinates with more digits than floats hold: a GDAL-made file
// imports to exactly the doubles GDAL reads from it, and an export writes the
// stored doubles that GDAL then reads back.
#include "tests/convert/shape/ShapeTestSupport.h"

#include "core/MapFieldValue.h"
#include "convert/ShapeConverter.h"
#include "model/polygons/MapPolyline.h"

#include <cstdio>
#include <fstream>

using namespace shapetest;
using testsupport::TempFolder;

namespace {

// Every vertex of every feature as OGR reads the file, in file order.
std::vector<std::pair<double, double>> OgrVertices(const CString& shapePath)
{
    std::vector<std::pair<double, double>> vertices;
    OGRRegisterAll();
    OGRDataSourceH ds = OGROpen(shapePath, FALSE, nullptr);
    EXPECT_NE(ds, nullptr);
    if (!ds)
        return vertices;
    OGRLayerH layer = OGR_DS_GetLayer(ds, 0);
    OGR_L_ResetReading(layer);
    const auto gather = [&vertices](OGRGeometryH g, const auto& self) -> void {
        for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
            self(OGR_G_GetGeometryRef(g, i), self);
        for (int i = 0; i < OGR_G_GetPointCount(g); ++i)
            vertices.emplace_back(OGR_G_GetX(g, i), OGR_G_GetY(g, i));
    };
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        if (OGRGeometryH g = OGR_F_GetGeometryRef(feature))
            gather(g, gather);
        OGR_F_Destroy(feature);
    }
    OGR_DS_Destroy(ds);
    return vertices;
}

std::vector<std::pair<double, double>> Flat(const Parts& parts)
{
    std::vector<std::pair<double, double>> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}

TEST(ShapePrecision, NineDecimalsImportAsGdalReadsThem)
{
    TempFolder folder("shapeprecision");
    const std::string json = folder.Path() + "/survey.geojson";
    std::ofstream(json) << R"({"type":"FeatureCollection","features":[)"
                           R"({"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":)"
                           R"([[13.404953512,52.520006732],[13.405953519,52.521006739],)"
                           R"([13.406953517,52.519006733]]}}]})";
    const std::string shp = folder.Path() + "/survey.shp";
    ASSERT_EQ(shapetest::Run("ogr2ogr -q -f 'ESRI Shapefile' '" + shp + "' '" + json + "'"), 0);
    // Without its .prj the file is taken in the map's own system: no transformation between.
    std::remove((folder.Path() + "/survey.prj").c_str());
    const std::vector<std::pair<double, double>> gdal = OgrVertices(CString(shp.c_str()));
    ASSERT_EQ(gdal.size(), 3u);

    // Reopened from the layer file: the very doubles, not the 0.4 m grid of floats at 52 degrees.
    OpenedLayer opened(Import(folder, CString(shp.c_str())));
    EXPECT_EQ(Flat(opened.PartsOfId(1)), gdal);
    EXPECT_NE(gdal[0].second, (double)(float)gdal[0].second);
}

TEST(ShapePrecision, AnExportWritesTheStoredDoubles)
{
    TempFolder folder("shapeprecision");
    CMapModel map;
    CMapLayer* layer = AddLayerFile(map, folder, "walk");
    const CString oldColumns = layer->GetMetaDataColumns();
    layer->AddField(CMapField("Name", FIELD_TYPE_STRING, 10));
    layer->RebuildMetaDataTable(oldColumns, {"mapeID"}, layer->GetMetaDataColumns());
    auto line = std::make_unique<CMapPolyline>();
    line->AddAttribute(CMapFieldValue(layer->GetField(0)));
    line->SetAttributeText(0, "survey");
    const std::vector<std::pair<double, double>> walk = {
        {391234.567891234, 5827999.901234567}, {391236.780123456, 5828002.123456789}, {391231.002345678, 5828003.4}};
    for (const auto& [x, y] : walk)
        line->AppendPoint(CFloatPoint(x, y));
    layer->AddObject(line.get(), FALSE);
    layer->SaveProperties();
    CShapeConverter converter(nullptr, FALSE);
    converter.SetLayer(layer);
    const CString shp = folder.File("walk.shp");
    ASSERT_EQ(converter.Export(shp), 1);
    EXPECT_EQ(OgrVertices(shp), walk);
}
