// Shapefiles made by GDAL and by shapelib imported into layer files: the
// object kinds, vertices, holes and attribute texts the files then hold.
#include "tests/convert/shape/ShapeTestSupport.h"

#include "model/layers/MapNotify.h"
#include "model/objects/MapNode.h"

#include <cmath>
#include <limits>
#include <tuple>

using namespace shapetest;
using testsupport::TempFolder;

namespace {

// Vertex count of each part in order, e.g. a closed square ring of five points gives {5}.
std::vector<size_t> PartSizes(const Parts& parts)
{
    std::vector<size_t> sizes;
    for (const auto& p : parts)
        sizes.push_back(p.size());
    return sizes;
}

class ShapeImport : public ShapeTest {};

}

// Each case makes a one-feature shapefile with GDAL, imports it and checks the single object's
// type text and its parts' vertex counts; rings keep their closing point, so the holed square
// gives {5, 4}, and in "holed islands" the first island's hole follows it, before the second
// island.
TEST_F(ShapeImport, GdalMadeShapesBecomeTheirObjectKinds)
{
    struct Case {
        const char* name;
        const char* geometry;
        const char* type;
        std::vector<size_t> parts;
    } cases[] = {
        {"line", R"({"type":"LineString","coordinates":[[0,0],[1,1],[2,0]]})", "7", {3}},
        {"lines", R"({"type":"MultiLineString","coordinates":[[[0,0],[1,1]],[[5,5],[6,6],[7,5]]]})", "9", {2, 3}},
        {"square", R"({"type":"Polygon","coordinates":[[[0,0],[0,4],[4,4],[4,0],[0,0]]]})", "6", {5}},
        // A hole is a hole: the polygon with holes holds it.
        {"holed", R"({"type":"Polygon","coordinates":[[[0,0],[0,4],[4,4],[4,0],[0,0]],[[1,1],[2,1],[2,2],[1,1]]]})",
         "10", {5, 4}},
        {"islands",
         R"({"type":"MultiPolygon","coordinates":[[[[0,0],[0,1],[1,1],[0,0]]],[[[5,5],[5,6],[6,6],[6,5],[5,5]]]]})",
         "8", {4, 5}},
        // Islands of which one has a hole: the multi-part polygon with holes.
        {"holed islands",
         R"({"type":"MultiPolygon","coordinates":[[[[0,0],[0,9],[9,9],[9,0],[0,0]],[[2,2],[3,2],[3,3],[2,2]]],)"
         R"([[[20,0],[20,4],[24,4],[24,0],[20,0]]]]})",
         "11", {5, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so the shapefile name "shapes" never meets an earlier case's
        // files.
        TempFolder folder("shapeimport");
        const CString layerPath = Import(folder, GdalShapefile(folder, "shapes", Feature(c.geometry)));
        EXPECT_EQ(Types(layerPath), std::vector<std::string>{c.type});
        OpenedLayer opened(layerPath);
        EXPECT_EQ(PartSizes(opened.PartsOfId(1)), c.parts);
    }
}

// Whichever way the rings are given (holes before their outer ring, islands
// in lakes, a hole outside every outer ring, outer rings inside each other),
// an imported polygon has the area GDAL's reader gives the same shape.
TEST_F(ShapeImport, EveryPolygonHasTheAreaGdalReads)
{
    // The two lambdas fix Square's last argument, true for rings called outer and false for those
    // called hole, which the cases mix in every order.
    const auto outer = [](double x0, double y0, double x1, double y1) { return Square(x0, y0, x1, y1, true); };
    const auto hole = [](double x0, double y0, double x1, double y1) { return Square(x0, y0, x1, y1, false); };
    struct Case {
        const char* name;
        Shape shape;
        const char* type;
    } cases[] = {
        {"hole after its ring", Rings({outer(0, 0, 10, 10), hole(2, 2, 4, 4)}), "10"},
        {"hole before its ring", Rings({hole(2, 2, 4, 4), outer(0, 0, 10, 10)}), "10"},
        {"island in a lake", Rings({outer(0, 0, 100, 100), hole(10, 10, 90, 90), outer(20, 20, 80, 80),
                                    hole(30, 30, 40, 40)}),
         "11"},
        {"hole in the second ring", Rings({outer(0, 0, 10, 10), outer(20, 0, 30, 10), hole(22, 2, 24, 4)}), "11"},
        {"hole outside every ring", Rings({outer(0, 0, 10, 10), outer(20, 0, 30, 10), hole(50, 50, 52, 52)}), "8"},
        {"rings inside each other", Rings({outer(0, 0, 10, 10), outer(2, 2, 4, 4)}), "8"},
        {"every ring backwards", Rings({hole(0, 0, 10, 10), hole(2, 2, 4, 4)}), "8"},
        {"one ring backwards", Rings({hole(0, 0, 10, 10)}), "6"},
    };
    // All eight cases go into one .shp, so case i is row i of GDAL's reading and object i + 1 of
    // the import; the two size asserts keep the indexing below in range.
    TempFolder folder("shapeimport");
    std::vector<Shape> shapes;
    for (const Case& c : cases)
        shapes.push_back(c.shape);
    const CString shp = folder.File("rings.shp");
    WriteShapes(shp, SHPT_POLYGON, shapes);
    const OgrLayerSummary gdal = ReadWithOgr(shp);
    ASSERT_EQ(gdal.rows.size(), std::size(cases));

    const CString layerPath = Import(folder, shp);
    OpenedLayer opened(layerPath);
    const std::vector<std::string> types = Types(layerPath);
    ASSERT_EQ(types.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(types[i], cases[i].type);
        std::unique_ptr<CMapObject> object = opened.Object((int)i + 1);
        ASSERT_NE(object, nullptr);
        // Compared within four units in the last place; GDAL's WKT is printed on failure to show
        // how it grouped the rings.
        EXPECT_DOUBLE_EQ(object->GetArea(nullptr), gdal.rows[i].area) << gdal.rows[i].wkt;
    }
}

TEST_F(ShapeImport, HolesKeepTheirVerticesInFileOrder)
{
    TempFolder folder("shapeimport");
    const CString shp = folder.File("holes.shp");
    // The hole is written before its outer ring; the expected parts put the outer ring first and
    // keep each ring's vertices in file order.
    WriteShapes(shp, SHPT_POLYGON, {Rings({Square(2, 2, 4, 4, false), Square(0, 0, 10, 10, true)})});
    OpenedLayer opened(Import(folder, shp));
    const Parts expected = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}};
    EXPECT_EQ(opened.PartsOfId(1), expected);
}

TEST_F(ShapeImport, VerticesKeepFileOrderAcrossParts)
{
    TempFolder folder("shapeimport");
    const CString shp = folder.File("two.shp");
    // Flat x, y pairs with part starts {0, 3}: vertices 0 to 2, (0,0) (1,2) (3,4), form the first
    // part and vertices 3 and 4, (10,10) (11,12), the second.
    WriteShapes(shp, SHPT_ARC, {Make(SHPT_ARC, {0, 0, 1, 2, 3, 4, 10, 10, 11, 12}, {0, 3})});
    OpenedLayer opened(Import(folder, shp));
    const Parts expected = {{{0, 0}, {1, 2}, {3, 4}}, {{10, 10}, {11, 12}}};
    EXPECT_EQ(opened.PartsOfId(1), expected);
}

TEST_F(ShapeImport, PointsAndMultiPointsBecomeNodesAtTheirFirstPoint)
{
    TempFolder folder("shapeimport");
    // Five points, of which the node takes the first, (3, 4); the POINTZ shape below is given only
    // x and y.
    const CString shp = GdalShapefile(folder, "points",
                                      Feature(R"({"type":"MultiPoint","coordinates":[[3,4],[5,6],[7,8],[9,1],[2,2]]})"));
    const CString single = folder.File("single.shp");
    WriteShapes(single, SHPT_POINTZ, {Make(SHPT_POINTZ, {-7.5, 42.25})});
    // 3, 4, -7.5 and 42.25 are exact in float and double alike, so the positions are compared with
    // EXPECT_EQ and no tolerance.
    for (const auto& [path, x, y] : {std::tuple{shp, 3.0f, 4.0f}, std::tuple{single, -7.5f, 42.25f}}) {
        const CString layerPath = Import(folder, path, nullptr, path == shp ? "a" : "b");
        EXPECT_EQ(Types(layerPath), std::vector<std::string>{"5"});
        OpenedLayer opened(layerPath);
        ASSERT_EQ(opened.layer->GetPointObjects().GetCount(), 1);
        auto* node = static_cast<CMapNode*>(opened.layer->GetPointObjects().GetHead());
        EXPECT_EQ(node->GetPosition().x, x);
        EXPECT_EQ(node->GetPosition().y, y);
    }
}

TEST_F(ShapeImport, ZAndMVariantsUseOnlyXAndY)
{
    TempFolder folder("shapeimport");
    struct Case {
        int type;
        const char* objectType;
    } cases[] = {{SHPT_ARCZ, "7"}, {SHPT_ARCM, "7"}, {SHPT_POLYGONZ, "6"}, {SHPT_POLYGONM, "6"},
                 {SHPT_MULTIPOINTM, "5"}, {SHPT_POINTM, "5"}};
    // n gives each case its own file name, zm0, zm1 and so on, so no import overwrites another's
    // files.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string name = "zm" + std::to_string(n++);
        const CString shp = folder.File((name + ".shp").c_str());
        // The four x, y pairs (1,1) (2,3) (4,1) (1,1) close a ring and serve every kind; the
        // expected type texts are those the plain line, polygon and point shapes get in the tests
        // above.
        WriteShapes(shp, c.type, {Make(c.type, {1, 1, 2, 3, 4, 1, 1, 1})});
        EXPECT_EQ(Types(Import(folder, shp, nullptr, name.c_str())), std::vector<std::string>{c.objectType});
    }
}

TEST_F(ShapeImport, MultiPatchPartsBuildTheirPolygons)
{
    TempFolder folder("shapeimport");
    const std::vector<double> strip = {0, 0, 1, 0, 0, 1, 1, 1, 2, 1};
    const std::vector<double> square = {0, 0, 0, 9, 9, 9, 9, 0, 0, 0};
    const std::vector<double> holes = {0, 0, 0, 9, 9, 9, 9, 0, 0, 0, 1, 1, 2, 1, 2, 2, 1, 1, 5, 5, 6, 5, 6, 6, 5, 5};
    // The holes list is 26 numbers, 13 vertices, split at 0, 5 and 9 into rings of 5, 4 and 4. A
    // strip or fan of five vertices gives three triangles of three vertices (5 - 2); an outer or
    // first ring alone gives "6", with inner or plain rings after it "10".
    struct Case {
        const char* name;
        Shape shape;
        std::vector<std::string> types;
        std::vector<size_t> parts;   // of the first object
    } cases[] = {
        {"strip", Make(SHPT_MULTIPATCH, strip, {0}, {SHPP_TRISTRIP}), {"8"}, {3, 3, 3}},
        {"fan", Make(SHPT_MULTIPATCH, strip, {0}, {SHPP_TRIFAN}), {"8"}, {3, 3, 3}},
        {"outer", Make(SHPT_MULTIPATCH, square, {0}, {SHPP_OUTERRING}), {"6"}, {5}},
        {"first", Make(SHPT_MULTIPATCH, square, {0}, {SHPP_FIRSTRING}), {"6"}, {5}},
        {"holes", Make(SHPT_MULTIPATCH, holes, {0, 5, 9}, {SHPP_OUTERRING, SHPP_INNERRING, SHPP_INNERRING}), {"10"},
         {5, 4, 4}},
        {"rings", Make(SHPT_MULTIPATCH, holes, {0, 5, 9}, {SHPP_FIRSTRING, SHPP_RING, SHPP_RING}), {"10"}, {5, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CString shp = folder.File((std::string(c.name) + ".shp").c_str());
        WriteShapes(shp, SHPT_MULTIPATCH, {c.shape});
        const CString layerPath = Import(folder, shp, nullptr, c.name);
        EXPECT_EQ(Types(layerPath), c.types);
        OpenedLayer opened(layerPath);
        EXPECT_EQ(PartSizes(opened.PartsOfId(1)), c.parts);
    }
}

TEST_F(ShapeImport, NullEmptyAndNonFiniteShapesCreateNothingAndKeepTheBoundsSound)
{
    TempFolder folder("shapeimport");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CString shp = folder.File("odd.shp");
    // Five shapes numbered from 0 in file order: null, a good triangle, then ones holding NaN,
    // 1e300 and FLT_MAX. The box counts only these last three, as 2, 3, 4; the null shape is not
    // among them.
    WriteShapes(shp, SHPT_POLYGON,
                {Make(SHPT_NULL, {}), Make(SHPT_POLYGON, {10, 10, 10, 12, 12, 12, 10, 10}),
                 Make(SHPT_POLYGON, {nan, 1, 2, 2, 3, 1, nan, 1}), Make(SHPT_POLYGON, {20, 20, 1e300, 21, 20, 20}),
                 Make(SHPT_POLYGON, {30, 30, FLT_MAX, 31, 30, 30})});
    std::vector<CString> boxes;
    // boxes receives the texts of the boxes the import shows.
    const CString layerPath = Import(folder, shp, &boxes);
    EXPECT_EQ(Types(layerPath), std::vector<std::string>{"6"});
    // Named once, with the shapes' numbers.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(std::string(boxes[0]).find("3 shape(s)"), std::string::npos) << boxes[0];
    EXPECT_NE(std::string(boxes[0]).find("(shape number 2, 3, 4)"), std::string::npos) << boxes[0];
    // The layer's bounds are those of the one good shape, not widened to 0,0.
    OpenedLayer opened(layerPath);
    // The triangle's points (10,10), (10,12) and (12,12) give 10 to 12 on both axes.
    const CDoubleRect bounds = opened.layer->GetBounds();
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.bottom, 10);
    EXPECT_EQ(bounds.right, 12);
    EXPECT_EQ(bounds.top, 12);
}

TEST_F(ShapeImport, AShapefileWithoutShapesIsALayerFileWithoutObjects)
{
    TempFolder folder("shapeimport");
    const CString shp = folder.File("none.shp");
    // No shapes and no records, but one field: the layer exists with that field and no objects.
    WriteShapes(shp, SHPT_POINT, {});
    WriteDbf(shp, {{"Name", FTString, 8, 0}}, {});
    OpenedLayer opened(Import(folder, shp));
    ASSERT_NE(opened.layer, nullptr);
    EXPECT_EQ(opened.layer->GetObjectCount(), 0);
    EXPECT_EQ(opened.layer->GetFieldCount(), 1);
}

// GDAL writes a boolean as a one-digit integer and a date as its dBASE text.
TEST_F(ShapeImport, EveryDbfFieldTypeGivesItsFieldAndTexts)
{
    TempFolder folder("shapeimport");
    // Two points whose properties cover integer, real, string, boolean and date; the schema and
    // the joined texts show true as 1, false as 0 and dates as written.
    const CString shp = GdalShapefile(
        folder, "typed",
        Feature(R"({"type":"Point","coordinates":[1,2]})",
                R"({"count":7,"ratio":1.5,"name":"Ab c","flag":true,"day":"2024-01-31"})") + "," +
            Feature(R"({"type":"Point","coordinates":[3,4]})",
                    R"({"count":-3,"ratio":0.25,"name":"x","flag":false,"day":"1999-12-01"})"));
    const CString layerPath = Import(folder, shp);
    RawFile raw(layerPath);
    EXPECT_EQ(raw.Column("select sql from sqlite_master where name='_MapMetaData'"),
              std::vector<std::string>{"CREATE TABLE _MapMetaData (mapeID INTEGER PRIMARY KEY,count INT,ratio DOUBLE,"
                                       "name VARCHAR(80),flag INT,day DATE)"});
    EXPECT_EQ(raw.Column("select count||'|'||ratio||'|'||name||'|'||flag||'|'||day from _MapMetaData order by mapeID"),
              (std::vector<std::string>{"7|1.5|Ab c|1|2024-01-31", "-3|0.25|x|0|1999-12-01"}));
}

// GDAL writes its tables in ISO-8859-1 unless told otherwise, and says so in
// the header's language driver byte or in a .cpg: texts and field names
// arrive in the layer as UTF-8, whichever code page the table is in.
TEST_F(ShapeImport, TextsInTheTablesCodePageArriveAsUtf8)
{
    TempFolder folder("shapeimport");
    struct Case {
        const char* options;
        const char* field;
        const char* text;
    } cases[] = {
        {"", "Straße", "Müller Straße"},
        {"-lco ENCODING=UTF-8", "Straße", "Müller Straße"},
        {"-lco ENCODING=CP1252", "Straße", "Gebühr 5 €"},
        {"-lco ENCODING=CP437", "Straße", "Grüße"},
        {"-lco ENCODING=CP1251", "Улица", "Привет"},
    };
    int n = 0;
    // Each case writes its own shapefile, the first with GDAL's default encoding, the rest with an
    // explicit ENCODING option; the field name is checked as well as the text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string name = "enc" + std::to_string(n++);
        const CString shp = GdalShapefile(folder, name, Feature(R"({"type":"Point","coordinates":[1,2]})",
                                                            std::string(R"({")") + c.field + R"(":")" + c.text +
                                                                R"("})"),
                                          c.options);
        OpenedLayer opened(Import(folder, shp, nullptr, name.c_str()));
        ASSERT_EQ(opened.layer->GetFieldCount(), 1);
        EXPECT_STREQ(opened.layer->GetField(0).GetName(), c.field);
        ASSERT_EQ(opened.layer->GetPointObjects().GetCount(), 1);
        EXPECT_STREQ(opened.layer->GetPointObjects().GetHead()->GetAttributeText(0), c.text);
    }
}

TEST_F(ShapeImport, NumbersAreTheTablesOwnDigits)
{
    TempFolder folder("shapeimport");
    const CString shp = folder.File("numbers.shp");
    WriteShapes(shp, SHPT_POINT, {Make(SHPT_POINT, {1, 1}), Make(SHPT_POINT, {2, 2})});
    // Fractions as GDAL writes a Real: 15 decimals, more than six of them counting.
    WriteDbf(shp,
             {{"Whole", FTInteger, 9, 0}, {"Part", FTDouble, 12, 4}, {"Ok", FTLogical, 1, 0}, {"Fine", FTDouble, 24, 15}},
             {{"-42", "1.5", "T", "3.14159265358979"}, {"0", "-0.0625", "F", "0.0000001"}});
    const CString layerPath = Import(folder, shp);
    OpenedLayer opened(layerPath);
    std::vector<std::string> texts;
    // Point objects are walked in list order, which here follows the record order: -42 first.
    for (POSITION pos = opened.layer->GetPointObjects().GetHeadPosition(); pos;) {
        CMapObject* node = opened.layer->GetPointObjects().GetNext(pos);
        texts.push_back(std::string(node->GetAttributeText(0)) + "|" + std::string(node->GetAttributeText(1)) + "|" +
                        std::string(node->GetAttributeText(2)) + "|" + std::string(node->GetAttributeText(3)));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"-42|1.500000|T|3.14159265358979", "0|-0.062500|F|1e-07"}));
    EXPECT_EQ(RawFile(layerPath).Column("select quote(Fine) from _MapMetaData order by mapeID"),
              (std::vector<std::string>{"3.14159265358979", "1.0e-07"}));
}

TEST_F(ShapeImport, DuplicateFieldNamesKeepTheOtherColumnsInPlace)
{
    TempFolder folder("shapeimport");
    // Upper-case .SHP, and the .dbf is renamed to "dup.Dbf" after writing, so the import must find
    // it whatever the case of its extension.
    const CString shp = folder.File("dup.SHP");
    WriteShapes(shp, SHPT_POINT, {Make(SHPT_POINT, {1, 1})});
    // shapelib writes the .dbf beside it as "dup.dbf": give it a mixed case.
    WriteDbf(folder.File("dup.dbf"),
             {{"Name", FTString, 10, 0}, {"NAME", FTString, 10, 0}, {"Code", FTInteger, 6, 0}, {"Ok", FTLogical, 1, 0}},
             {{"first", "second", "42", "T"}});
    std::rename(folder.File("dup.dbf"), folder.File("dup.Dbf"));
    const CString layerPath = Import(folder, shp);
    RawFile raw(layerPath);
    // The clashing NAME column must not push Code and Ok out of place: the row reads first, 42, T.
    EXPECT_EQ(raw.Text("select Name||'|'||Code||'|'||Ok from _MapMetaData"), "first|42|T");
}

TEST_F(ShapeImport, WithoutDbfObjectsStoreWithoutValues)
{
    TempFolder folder("shapeimport");
    const CString shp = folder.File("bare.shp");
    WriteShapes(shp, SHPT_ARC, {Make(SHPT_ARC, {0, 0, 1, 1}), Make(SHPT_ARC, {2, 2, 3, 3})});
    const CString layerPath = Import(folder, shp);
    EXPECT_EQ(Types(layerPath), (std::vector<std::string>{"7", "7"}));
    // Without a .dbf each object still gets a row: two lines, two rows, and the file carries the
    // current layer version.
    EXPECT_EQ(RawFile(layerPath).Int("select count(*) from _MapMetaData"), 2);
    EXPECT_EQ(RawFile(layerPath).Int("select MapEVersion from _MapProperty"), CMapLayer::kVersionCurrent);
}

// The new layer file keeps the map's view as the map holds it: an offset of
// a projected map has more digits than six.
TEST_F(ShapeImport, ThePropertyRowKeepsTheMapsViewWhole)
{
    TempFolder folder("shapeimport");
    const CString shp = folder.File("view.shp");
    WriteShapes(shp, SHPT_ARC, {Make(SHPT_ARC, {0, 0, 1, 1})});
    maptest::FakeMapWindow window;
    // 533412.125 and 5196789.0625 are exact in binary, and 0.123456789 parses to the same double
    // in SQL as in C++, so = works; the select yields 1 only if all three match.
    window.model.SetXOffset(533412.125);
    window.model.SetYOffset(5196789.0625);
    window.model.SetZoom(0.123456789);
    ModalRecorder answers;
    const CString layerPath = folder.File("view.klz");
    ASSERT_EQ(ImportShapeFileToLayerFile(&window, shp, layerPath, FALSE), ShapeImportResult::kWritten);
    EXPECT_EQ(RawFile(layerPath).Int("select dXOff = 533412.125 and dYOff = 5196789.0625 and dZoom = 0.123456789 "
                                     "from _MapProperty"),
              1);
}

TEST_F(ShapeImport, AFileOpenInTheMapIsNotReplaced)
{
    TempFolder folder("shapeimport");
    const CString shp = folder.File("any.shp");
    WriteShapes(shp, SHPT_ARC, {Make(SHPT_ARC, {0, 0, 1, 1})});
    const CString first = Import(folder, shp, nullptr, "open");

    maptest::FakeMapWindow window;
    ASSERT_TRUE(window.model.OpenLayer(first, nullptr));
    ModalRecorder answers;
    // Refused with one box, because first is open in the window's map; the file keeps its single
    // object.
    EXPECT_EQ(ImportShapeFileToLayerFile(&window, shp, first, FALSE), ShapeImportResult::kRefused);
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_EQ(Types(first), std::vector<std::string>{"7"});
}

TEST_F(ShapeImport, TheMapWindowIsToldOfTheFieldsOnceAndOfEachObject)
{
    TempFolder folder("shapeimport");
    const CString shp = folder.File("told.shp");
    // The null shape in the middle gives no object and no notice: one MAPA_LAYER_BUILT for the
    // fields and one MAPA_OBJECT_EXTENDED for each of the two lines.
    WriteShapes(shp, SHPT_ARC, {Make(SHPT_ARC, {0, 0, 1, 1}), Make(SHPT_NULL, {}), Make(SHPT_ARC, {2, 2, 3, 3})});
    WriteDbf(shp, {{"Name", FTString, 8, 0}}, {{"a"}, {"b"}, {"c"}});
    maptest::FakeMapWindow window;
    ModalRecorder answers;
    ASSERT_EQ(ImportShapeFileToLayerFile(&window, shp, folder.File("told.klz"), FALSE), ShapeImportResult::kWritten);
    EXPECT_EQ(window.Actions(), (std::vector<int>{MAPA_LAYER_BUILT, MAPA_OBJECT_EXTENDED, MAPA_OBJECT_EXTENDED}));
    // The third shape keeps its own record: the null shape's record is used by no object.
    EXPECT_EQ(RawFile(folder.File("told.klz")).Column("select Name from _MapMetaData order by mapeID"),
              (std::vector<std::string>{"a", "c"}));
}

// GDAL writes a 64-bit integer as an 18-digit column (which shapelib calls a
// double) and a null number as '*': they arrive as integers of 64 bits and as
// NULL, never as 0. A wider whole-number column may pass 64 bits: a DOUBLE.
TEST_F(ShapeImport, WholeNumbersKeep64BitsAndNullsStayNull)
{
    TempFolder folder("shapeimport");
    // Three points, the second with every property null; 12345678901 does not fit 32 bits, yet big
    // is an INT column holding it as an integer, and 0.000001 is quoted back as 1.0e-06.
    const CString shp = GdalShapefile(
        folder, "counts",
        Feature(R"({"type":"Point","coordinates":[1,2]})", R"({"big":12345678901,"n":7,"r":3.141593,"t":"a"})") + "," +
            Feature(R"({"type":"Point","coordinates":[3,4]})", R"({"big":null,"n":null,"r":null,"t":null})") + "," +
            Feature(R"({"type":"Point","coordinates":[5,6]})",
                    R"({"big":-9000000000000000,"n":0,"r":0.000001,"t":"b"})"));
    const CString layerPath = Import(folder, shp);
    RawFile raw(layerPath);
    EXPECT_EQ(raw.Column("select sql from sqlite_master where name='_MapMetaData'"),
              std::vector<std::string>{"CREATE TABLE _MapMetaData (mapeID INTEGER PRIMARY KEY,big INT,n INT,r DOUBLE,"
                                       "t VARCHAR(80))"});
    EXPECT_EQ(raw.Column("select typeof(big)||' '||quote(big)||'|'||quote(n)||'|'||quote(r) from _MapMetaData "
                         "order by mapeID"),
              (std::vector<std::string>{"integer 12345678901|7|3.141593", "null NULL|NULL|NULL",
                                        "integer -9000000000000000|0|1.0e-06"}));
    // The layer shows them so, and an empty number as empty.
    OpenedLayer opened(layerPath);
    ASSERT_EQ(opened.layer->GetPointObjects().GetCount(), 3);
    CMapObject* first = opened.layer->GetPointObjects().GetHead();
    // The first object shows the whole 64-bit value; the second shows empty texts for its null big
    // and r, fields 0 and 2.
    EXPECT_STREQ(first->GetAttributeText(0), "12345678901");
    CMapObject* second = opened.layer->GetPointObjects().GetAt(opened.layer->GetPointObjects().FindIndex(1));
    EXPECT_STREQ(second->GetAttributeText(0), "");
    EXPECT_STREQ(second->GetAttributeText(2), "");

    // Columns written by shapelib: whole numbers of up to 18 digits are
    // integers; wider ones too where every value fits 64 bits (the widest an
    // export writes), else fractions.
    const CString wide = folder.File("wide.shp");
    WriteShapes(wide, SHPT_POINT, {Make(SHPT_POINT, {1, 1}), Make(SHPT_POINT, {2, 2})});
    // Id (12 wide) holds whole numbers of up to 12 digits and becomes integer; Huge holds
    // 12345678901234567890, above 9223372036854775807, so its whole column is real, even in the
    // row holding 1; Part has two decimals and is real.
    WriteDbf(wide, {{"Id", FTDouble, 12, 0}, {"Huge", FTDouble, 20, 0}, {"Part", FTDouble, 12, 2}},
             {{"123456789012", "12345678901234567890", "1.25"}, {"1", "1", "1"}});
    DBFHandle dbf = DBFOpen(wide, "rb+");
    ASSERT_NE(dbf, nullptr);
    // The added field comes back as index 3; its raw texts are the int64 maximum and minimum,
    // which still fit, so Max stays integer in both rows.
    ASSERT_EQ(DBFAddField(dbf, "Max", FTDouble, 20, 0), 3);
    char widest[] = "9223372036854775807", lowest[] = "-9223372036854775808";
    DBFWriteAttributeDirectly(dbf, 0, 3, widest);
    DBFWriteAttributeDirectly(dbf, 1, 3, lowest);
    DBFClose(dbf);
    RawFile wideRaw(Import(folder, wide, nullptr, "wide"));
    EXPECT_EQ(wideRaw.Column("select typeof(Id)||' '||Id||'|'||typeof(Huge)||'|'||typeof(Part)||'|'||quote(Max) "
                             "from _MapMetaData order by mapeID"),
              (std::vector<std::string>{"integer 123456789012|real|real|9223372036854775807",
                                        "integer 1|real|real|-9223372036854775808"}));
}

// A .dbf with fewer records than the .shp has shapes: every shape is imported,
// those without a record without values, and the user is told which. More
// records than shapes: the user is told that their values were not imported.
TEST_F(ShapeImport, ADbfWhoseRecordsDoNotMatchTheShapesIsSaid)
{
    // Four points with 2, 0 or 6 records; the messages count shapes and records from 0, so with 2
    // records shapes 2 and 3 have none, and with 6 records 4 and 5 have no shape.
    struct Case {
        int records;
        const char* said;
    } cases[] = {
        {2, "holds 2 record(s) for 4 shape(s): the shapes without a record were imported without values "
            "(shape number 2, 3)."},
        {0, "holds 0 record(s) for 4 shape(s)"},
        {6, "holds 6 record(s) for 4 shape(s): the values of records 4 to 5, which have no shape, were not imported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        TempFolder folder("shapeimport");
        const CString shp = folder.File("few.shp");
        WriteShapes(shp, SHPT_POINT,
                    {Make(SHPT_POINT, {1, 1}), Make(SHPT_POINT, {2, 2}), Make(SHPT_POINT, {3, 3}),
                     Make(SHPT_POINT, {4, 4})});
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < c.records; ++r)
            rows.push_back({std::to_string(r + 10)});
        WriteDbf(shp, {{"Code", FTInteger, 4, 0}}, rows);
        std::vector<CString> boxes;
        const CString layerPath = Import(folder, shp, &boxes);
        ASSERT_EQ(boxes.size(), 1u);
        // The message must name the .dbf's path, followed by the case's text.
        EXPECT_NE(std::string(boxes[0]).find(std::string(folder.File("few.dbf")) + " " + c.said), std::string::npos)
            << boxes[0];
        std::vector<std::string> codes;
        // One row per shape: a shape with a record has code 10 + r, the others are expected as
        // "<null>"; the two extra records of the 6 case leave no row.
        for (int r = 0; r < 4; ++r)
            codes.push_back(r < c.records ? std::to_string(r + 10) : "<null>");
        EXPECT_EQ(RawFile(layerPath).Column("select Code from _MapMetaData order by mapeID"), codes);
    }
}

// The window closes before the closing messages, which it would cover; Cancel
// in it stops the import (no layer file) and the export (the shapefile there
// before stays as it was), each said once the window is gone.
TEST_F(ShapeImport, TheProgressClosesBeforeTheMessagesAndCancelWritesNothing)
{
    TempFolder folder("shapecancel");
    const CString shp = folder.File("many.shp");
    std::vector<Shape> shapes;
    // 400 points but only 2 records, so even the finished import shows one box, about the
    // mismatch, after its progress window is gone.
    for (int i = 0; i < 400; ++i)
        shapes.push_back(Make(SHPT_POINT, {(double)i, (double)i}));
    WriteShapes(shp, SHPT_POINT, shapes);
    WriteDbf(shp, {{"Code", FTInteger, 4, 0}}, {{"1"}, {"2"}});
    const CString layerPath = folder.File("many.klz");
    CMapModel map;
    {
        // The argument is the step at which Cancel is reported, as Steps() equal to it shows; with
        // 1000 the import finishes, having made one progress window.
        CancelledProgress progress(1000);
        ASSERT_EQ(ImportShapeFileToLayerFile(nullptr, shp, layerPath, FALSE, &map), ShapeImportResult::kWritten);
        EXPECT_EQ(progress.Made(), 1);
        ASSERT_EQ(progress.Boxes().size(), 1u);
        EXPECT_NE(progress.Boxes()[0].text.find("holds 2 record(s) for 400 shape(s)"), std::string::npos);
        EXPECT_TRUE(progress.Boxes()[0].progressGone);
    }
    {
        CancelledProgress progress(3);
        EXPECT_EQ(ImportShapeFileToLayerFile(nullptr, shp, folder.File("cancelled.klz"), FALSE, &map),
                  ShapeImportResult::kCancelled);
        EXPECT_EQ(progress.Steps(), 3);
        ASSERT_EQ(progress.Boxes().size(), 1u);
        EXPECT_NE(progress.Boxes()[0].text.find("was cancelled.\nNo layer file was written."), std::string::npos);
        EXPECT_TRUE(progress.Boxes()[0].progressGone);
    }
    // The cancelled import leaves neither the layer file nor a .part beside it.
    EXPECT_FALSE(std::filesystem::exists(std::string(folder.File("cancelled.klz"))));
    EXPECT_FALSE(std::filesystem::exists(std::string(folder.File("cancelled.klz")) + ".part"));

    // The export reads the layer through the map, which must have it open.
    ASSERT_TRUE(map.OpenLayer(layerPath, nullptr));
    const CString out = folder.File("out.shp");
    WriteShapes(out, SHPT_POINT, {Make(SHPT_POINT, {7, 7})});
    // The text of out.shp before any export, to show that a cancel at step 1 leaves it unchanged.
    const std::string before = FileText(std::string(out));
    // Cancelled before its first shape, the export leaves the older file;
    // later, it removes the files it began.
    for (const int cancelAt : {1, 2}) {
        CancelledProgress progress(cancelAt);
        EXPECT_EQ(ExportLayerFileToShapeFile(&map, layerPath, out), ShapeExportResult::kCancelled);
        EXPECT_EQ(progress.Steps(), cancelAt);
        ASSERT_EQ(progress.Boxes().size(), 1u);
        EXPECT_NE(progress.Boxes()[0].text.find("was cancelled.\nNo shape file was written."), std::string::npos);
        EXPECT_TRUE(progress.Boxes()[0].progressGone);
        if (cancelAt == 1) {
            EXPECT_EQ(FileText(std::string(out)), before);
        }
        // At step 1 the old .shp and .shx still exist; at step 2 the export's begun files are
        // removed; no .dbf exists either way, as the old shapefile had none.
        for (const char* extension : {".shp", ".shx"})
            EXPECT_EQ(std::filesystem::exists(std::string(folder.File("out")) + extension), cancelAt == 1) << extension;
        EXPECT_FALSE(std::filesystem::exists(std::string(folder.File("out.dbf"))));
    }
    {
        CancelledProgress progress(1000);
        EXPECT_EQ(ExportLayerFileToShapeFile(&map, layerPath, out), ShapeExportResult::kWritten);
        ASSERT_EQ(progress.Boxes().size(), 1u);
        EXPECT_TRUE(progress.Boxes()[0].progressGone);
    }
    // The uncancelled export writes all 400 points, counted by GDAL's reader.
    EXPECT_EQ(ReadWithOgr(out).rows.size(), 400u);
}
