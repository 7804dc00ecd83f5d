// The .prj of an imported shapefile: its coordinates transformed into the
// map's system as GDAL transforms them, and a .prj that is missing or cannot
// be read said so before anything is written.
#include "tests/convert/shape/ShapeTestSupport.h"

#include "convert/ShapeSystem.h"

#include <filesystem>

using namespace shapetest;
using testsupport::TempFolder;

namespace {

// Gives these tests their own suite name on ShapeTest, so each starts with g_CoordinationSystem at
// -1 and gets the saved value back when it ends.
class ShapeSystem : public ShapeTest {};

// Every vertex of every object of the layer file, in id and ring order.
std::vector<std::pair<double, double>> StoredVertices(const CString& layerPath)
{
    OpenedLayer opened(layerPath);
    std::vector<std::pair<double, double>> vertices;
    // Ids run from 1 to GetMaxID; an id for which LoadObject gives no object is skipped, so gaps
    // in the ids add no vertices.
    for (long long id = 1; id <= opened.layer->GetMaxID(); ++id) {
        std::unique_ptr<CMapObject> object(opened.layer->LoadObject((int)id, FALSE));
        if (!object)
            continue;
        // A point object adds its one handle point; releasing it keeps the unique_ptr from
        // deleting it here.
        if (CMapLayer::IsPointObjectType(object->GetType())) {
            const CFloatPoint p = object->GetHandlePoint(0);
            vertices.emplace_back(p.x, p.y);
            object.release();   // the layer's own
            continue;
        }
        // Other objects add every part in PartsOf order, outer ring before its holes, so the list
        // lines up with OGR's vertex order.
        for (const auto& part : PartsOf(object.get()))
            vertices.insert(vertices.end(), part.begin(), part.end());
    }
    return vertices;
}

const char* const kFeatures =
    R"({"type":"Feature","properties":{"Name":"field"},"geometry":{"type":"Polygon","coordinates":)"
    R"([[[15.0,47.0],[15.01,47.0],[15.01,47.01],[15.0,47.01],[15.0,47.0]],)"
    R"([[15.002,47.002],[15.004,47.004],[15.004,47.002],[15.002,47.002]]]}},)"
    R"({"type":"Feature","properties":{"Name":"track"},"geometry":{"type":"LineString","coordinates":)"
    R"([[14.5,46.9],[14.6,47.1],[15.2,47.3]]}},)"
    R"({"type":"Feature","properties":{"Name":"well"},"geometry":{"type":"Point","coordinates":[15.123456,46.987654]}})";

}

// The positions of a WGS 84 shapefile in a UTM map are those ogr2ogr -t_srs
// gives for the same file, to the float the layer keeps.
TEST_F(ShapeSystem, AWgs84ShapefileLandsWhereGdalPutsItInTheUtmMap)
{
    TempFolder folder("shapesystem");
    // Each kind writes its own wgs and utm shapefiles; the GeoJSON is rewritten with the same text
    // on every pass.
    for (const char* kind : {"Polygon", "LineString", "Point"}) {
        SCOPED_TRACE(kind);
        // One geometry type per shapefile, as ogr2ogr writes them.
        const std::string where = std::string("-where \"OGR_GEOMETRY='") + kind + "'\"";
        const std::string json = folder.Path() + "/all.geojson";
        std::ofstream(json) << R"({"type":"FeatureCollection","features":[)" << kFeatures << "]}";
        const std::string wgs = folder.Path() + "/wgs" + kind + ".shp";
        const std::string utm = folder.Path() + "/utm" + kind + ".shp";
        ASSERT_EQ(shapetest::Run("ogr2ogr -q -f 'ESRI Shapefile' " + where + " '" + wgs + "' '" + json + "'"), 0);
        // Reprojecting the WGS 84 file into EPSG:32633 gives the reference positions the import
        // must match.
        ASSERT_EQ(shapetest::Run("ogr2ogr -q -t_srs EPSG:32633 '" + utm + "' '" + wgs + "'"), 0);

        UtmMapWindow window;
        ModalRecorder answers;
        const CString layerPath = folder.File((std::string("into") + kind + ".klz").c_str());
        // The .prj ogr2ogr wrote can be read and transformed into the UTM map, so no box is
        // expected; the << text is only read when that check fails.
        ASSERT_EQ(ImportShapeFileToLayerFile(&window, wgs.c_str(), layerPath, FALSE), ShapeImportResult::kWritten);
        EXPECT_TRUE(answers.Boxes().empty()) << answers.Boxes()[0].text;
        EXPECT_EQ(RawFile(layerPath).Int("select ProjectionType from _MapProperty where ROWID=1"), 32633);

        // Vertices of all rows of the reprojected file, flattened in file order to match
        // StoredVertices.
        std::vector<std::pair<double, double>> expected;
        for (const OgrFeature& row : ReadWithOgr(utm.c_str()).rows)
            expected.insert(expected.end(), row.points.begin(), row.points.end());
        const auto stored = StoredVertices(layerPath);
        ASSERT_EQ(stored.size(), expected.size());
        ASSERT_FALSE(stored.empty());
        // The tolerance is one float step of the expected value: near 15 degrees east the easting
        // is about 500000, allowing about 0.06 m, while a northing of about 5.2 million allows
        // about 0.6 m.
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_NEAR(stored[i].first, expected[i].first, FloatStep(expected[i].first)) << i;
            EXPECT_NEAR(stored[i].second, expected[i].second, FloatStep(expected[i].second)) << i;
        }
    }
}

TEST_F(ShapeSystem, APrjMissingUnreadableOrOfAnotherKindIsSaidFirstAndTheUserChooses)
{
    // `said` is a piece of text the one message box must contain for that case.
    struct Case {
        const char* name;
        const char* prj;   // null: no .prj
        const char* said;
    } cases[] = {
        {"missing", nullptr, "has no .prj file"},
        {"unreadable", "this is no coordinate system", "could not be read as a coordinate system"},
        {"cut", R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",637813)",
         "could not be read as a coordinate system"},
        {"local", R"(LOCAL_CS["Site grid",LOCAL_DATUM["Site",0],UNIT["metre",1]])",
         "(Site grid) cannot be transformed into the map's coordinate system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no .prj or layer file is left over from the case before.
        TempFolder folder("shapesystem");
        const CString shp = folder.File("points.shp");
        WriteShapes(shp, SHPT_POINT, {Make(SHPT_POINT, {500100.0, 5200200.0})});
        if (c.prj)
            std::ofstream(std::string(folder.File("points.prj"))) << c.prj;
        const CString layerPath = folder.File("points.klz");
        // An older file of that name stays as it was when the user stops.
        std::ofstream(std::string(layerPath)) << "older";
        UtmMapWindow window;
        {
            // Cancel answers the first box; the block ends this recorder before the one that
            // answers OK is made.
            ModalRecorder answers({IDCANCEL});
            EXPECT_EQ(ImportShapeFileToLayerFile(&window, shp, layerPath, FALSE), ShapeImportResult::kStopped);
            ASSERT_EQ(answers.Boxes().size(), 1u);
            EXPECT_NE(std::string(answers.Boxes()[0].text).find(c.said), std::string::npos) << answers.Boxes()[0].text;
            // The low four bits of the box type select its buttons, and they must be OK and
            // Cancel.
            EXPECT_EQ(answers.Boxes()[0].type & 0xF, (UINT)MB_OKCANCEL);
            EXPECT_EQ(FileText(std::string(layerPath)), "older");
            EXPECT_TRUE(window.notices.empty());
        }
        // OK imports the coordinates as they stand.
        ModalRecorder answers({IDOK});
        // After OK the point is written untransformed; both coordinates are whole numbers below
        // 2^24 and stay exact as floats.
        EXPECT_EQ(ImportShapeFileToLayerFile(&window, shp, layerPath, FALSE), ShapeImportResult::kWritten);
        EXPECT_EQ(answers.Boxes().size(), 1u);
        OpenedLayer opened(layerPath);
        ASSERT_EQ(opened.layer->GetPointObjects().GetCount(), 1);
        const CFloatPoint p = opened.layer->GetPointObjects().GetHead()->GetHandlePoint(0);
        EXPECT_EQ(p.x, 500100.0f);
        EXPECT_EQ(p.y, 5200200.0f);
    }
}

TEST_F(ShapeSystem, AMapWithoutASystemTakesTheCoordinatesAsTheyStand)
{
    TempFolder folder("shapesystem");
    // GdalShapefile writes a WGS 84 .prj, but the FakeMapWindow's map has no system, so nothing is
    // asked and longitude and latitude are kept as they are; 15.5 and 47.25 are exact in a float.
    const CString shp = GdalShapefile(folder, "wgs", Feature(R"({"type":"Point","coordinates":[15.5,47.25]})"));
    maptest::FakeMapWindow window;
    ASSERT_EQ(window.model.GetSpatialReference(), nullptr);
    ModalRecorder answers;
    ASSERT_EQ(ImportShapeFileToLayerFile(&window, shp, folder.File("wgs.klz"), FALSE), ShapeImportResult::kWritten);
    EXPECT_TRUE(answers.Boxes().empty());
    OpenedLayer opened(folder.File("wgs.klz"));
    const CFloatPoint p = opened.layer->GetPointObjects().GetHead()->GetHandlePoint(0);
    EXPECT_EQ(p.x, 15.5f);
    EXPECT_EQ(p.y, 47.25f);
}

// A position the map's system cannot take is left out and named, with the others imported.
TEST_F(ShapeSystem, PositionsTheMapsSystemCannotTakeAreLeftOutAndNamed)
{
    TempFolder folder("shapesystem");
    const CString shp = folder.File("far.shp");
    // The middle point lies at latitude 95, beyond the pole, so it cannot be transformed; the box
    // names it as shape number 1, counting from zero.
    WriteShapes(shp, SHPT_POINT,
                {Make(SHPT_POINT, {15, 47}), Make(SHPT_POINT, {15, 95}), Make(SHPT_POINT, {14, 46})});
    OGRSpatialReference wgs;
    wgs.SetWellKnownGeogCS("WGS84");
    ASSERT_TRUE(WriteShapePrj(shp, wgs));
    UtmMapWindow window;
    ModalRecorder answers;
    ASSERT_EQ(ImportShapeFileToLayerFile(&window, shp, folder.File("far.klz"), FALSE), ShapeImportResult::kWritten);
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_NE(std::string(answers.Boxes()[0].text).find("1 shape(s)"), std::string::npos) << answers.Boxes()[0].text;
    EXPECT_NE(std::string(answers.Boxes()[0].text).find("(shape number 1)"), std::string::npos);
    // The other two points remain as two rows with the same type code.
    EXPECT_EQ(Types(folder.File("far.klz")), (std::vector<std::string>{"5", "5"}));
}

// The .prj an export writes reads back as the system it was written from,
// in GDAL and in the import.
TEST_F(ShapeSystem, AWrittenPrjReadsBackAsItsSystem)
{
    TempFolder folder("shapesystem");
    OGRSpatialReference utm;
    utm.importFromEPSG(32633);
    const CString shp = folder.File("utm.shp");
    WriteShapes(shp, SHPT_POINT, {Make(SHPT_POINT, {500000, 5200000})});
    // The .prj is written by the export code's own writer, then read back both by OGR and by
    // ReadShapePrj.
    ASSERT_TRUE(WriteShapePrj(shp, utm));
    EXPECT_EQ(ReadWithOgr(shp).epsg, 32633);
    const ShapePrj prj = ReadShapePrj(shp);
    ASSERT_EQ(prj.state, ShapePrj::State::kRead);
    EXPECT_TRUE(prj.system->IsSame(&utm));
    // The same system in the map: nothing to transform, nothing asked.
    UtmMapWindow window;
    CShapeTransform transform;
    ModalRecorder answers;
    // With the .prj stating the map's own system, ChooseShapeTransform succeeds with an identity
    // transform and shows no box.
    EXPECT_TRUE(ChooseShapeTransform(shp, window.model.GetSpatialReference(), transform));
    EXPECT_TRUE(transform.IsIdentity());
    EXPECT_TRUE(answers.Boxes().empty());
}
