// Layers exported to shapefiles, read back by OGR as a peer reads them.
#include "tests/convert/shape/ShapeTestSupport.h"

#include "convert/ShapeConverter.h"
#include "core/MapFieldValue.h"
#include "model/objects/MapNode.h"
#include "model/objects/MapRectangle.h"
#include "model/objects/MapText.h"
#include "model/polygons/MapPolyAdvPolygon.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"

#include <filesystem>

using namespace shapetest;
using testsupport::TempFolder;

namespace {

class ShapeExport : public ShapeTest {};

template <class Kind>
std::unique_ptr<Kind> Ring(std::initializer_list<double> xy)
{
    auto list = std::make_unique<Kind>();
    for (auto it = xy.begin(); it != xy.end(); it += 2)
        list->AddDoublePoint(*it, *(it + 1));
    return list;
}

// A polygon with holes: its outer ring and its holes, as drawn (any direction).
std::unique_ptr<CMapAdvPolygon> WithHoles(std::initializer_list<double> outer,
                                          std::initializer_list<std::initializer_list<double>> holes)
{
    auto polygon = Ring<CMapAdvPolygon>(outer);
    for (const auto& hole : holes)
        polygon->AddInnerRing(Ring<CMapPolygon>(hole).release());
    return polygon;
}

// Adds the object to the layer with these attribute texts; returns its id.
int Add(CMapLayer* layer, std::unique_ptr<CMapObject> object, std::vector<const char*> values)
{
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        object->AddAttribute(CMapFieldValue(layer->GetField(i)));
    for (size_t i = 0; i < values.size(); ++i)
        object->SetAttributeText((int)i, values[i]);
    layer->AddObject(object.get(), FALSE);
    const int id = object->GetMapeID();
    if (CMapLayer::IsPointObjectType(object->GetType()))
        object.release();
    return id;
}

std::unique_ptr<CMapNode> Node(double x, double y)
{
    auto node = std::make_unique<CMapNode>();
    node->SetPosition(x, y);
    return node;
}

// A layer file in `map` whose field list is exactly `fields` (a file opened
// anew takes its field types from the table's declared types).
CMapLayer* LayerWithFields(CMapModel& map, const TempFolder& folder, const char* name, const std::vector<CMapField>& fields)
{
    CMapLayer* layer = AddLayerFile(map, folder, name);
    const CString oldColumns = layer->GetMetaDataColumns();
    for (const CMapField& field : fields)
        layer->AddField(field);
    layer->RebuildMetaDataTable(oldColumns, {"mapeID"}, layer->GetMetaDataColumns());
    return layer;
}

// Exports the layer; the converter, for its counts and closing message.
std::unique_ptr<CShapeConverter> Export(CMapLayer* layer, const CString& shp, const OGRSpatialReference* system = nullptr)
{
    auto converter = std::make_unique<CShapeConverter>(nullptr, FALSE);
    converter->SetLayer(layer);
    converter->SetSystem(system);
    converter->Export(shp);
    return converter;
}

const std::vector<CMapField> kFields = {CMapField("Count", 1, 8), CMapField("Ratio", 2, 12), CMapField("Name", 3, 20),
                                        CMapField("Ok", 4, 1)};

}

TEST_F(ShapeExport, PolygonsAndTheirRecordsAndWhatWasNotWrittenNamed)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "parcels", kFields);
    Add(layer, Ring<CMapPolygon>({0, 0, 0, 4, 4, 4, 4, 0, 0, 0}), {"1", "0.5", "first", "T"});
    auto rect = std::make_unique<CMapRectangle>();
    rect->SetRect(1, 1, 2, 2);
    Add(layer, std::move(rect), {"2", "1", "rect", "F"});
    auto islands = std::make_unique<CMapPolyPolygon>();
    islands->AddPart(Ring<CMapPolygon>({10, 10, 10, 11, 11, 11, 10, 10}).release());
    islands->AddPart(Ring<CMapPolygon>({20, 20, 20, 21, 21, 21, 21, 20, 20, 20}).release());
    Add(layer, std::move(islands), {"3", "2.25", "third", "F"});
    Add(layer, Node(5, 5), {"4", "0", "node", "T"});

    const CString shp = folder.File("out.shp");
    auto converter = Export(layer, shp);
    EXPECT_EQ(converter->GetExportCounts().written, 2);
    const CString closing = converter->DescribeExport();
    EXPECT_EQ(closing.Left(19), "conversion Complete");
    EXPECT_NE(std::string(closing).find("this one holds polygons"), std::string::npos) << closing;
    EXPECT_NE(std::string(closing).find("Not written: 1 node(s)."), std::string::npos) << closing;
    EXPECT_NE(std::string(closing).find("which were not written: 1 rectangle(s)."), std::string::npos) << closing;

    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.geometry, "Polygon");
    EXPECT_EQ(read.features, 2);
    // Whole numbers as wide as their values: GDAL reads them as integers.
    EXPECT_EQ(read.fieldTypes,
              (std::vector<std::string>{"Count:Integer:1", "Ratio:Real:12", "Name:String:20", "Ok:String:1"}));
    // Rings closed as shapefiles have them.
    EXPECT_EQ(read.VertexCounts(), (std::vector<int>{5, 9}));
    EXPECT_EQ(read.Values(), (std::vector<std::vector<std::string>>{{"1", "0.500", "first", "T"},
                                                                    {"3", "2.250", "third", "F"}}));
}

// Fields read back from a layer file are 20 wide; GDAL reads such a column
// as Real. Written as wide as the values need, the values come back as
// integers, a 32-bit value's ten digits as Integer64.
TEST_F(ShapeExport, IntegerFieldsComeBackAsIntegers)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "counts",
                                       {CMapField("Small", 1, 20), CMapField("Big", 1, 20), CMapField("Short", 0, 5),
                                        CMapField("Empty", 1, 20)});
    Add(layer, Node(0, 0), {"-7", "2147483647", "12", ""});
    Add(layer, Node(1, 1), {"123456", "-2147483648", "-300", ""});
    const CString shp = folder.File("counts.shp");
    EXPECT_EQ(Export(layer, shp)->GetExportCounts().written, 2);
    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.fieldTypes, (std::vector<std::string>{"Small:Integer:6", "Big:Integer64:11", "Short:Integer:4",
                                                         "Empty:Integer:1"}));
    EXPECT_EQ(read.Values(), (std::vector<std::vector<std::string>>{{"-7", "2147483647", "12", "0"},
                                                                    {"123456", "-2147483648", "-300", "0"}}));
}

// A fraction's column is widened to hold its values whole; a text longer
// than a .dbf column can be is cut, and the closing message says so.
TEST_F(ShapeExport, FractionsKeepTheirDigitsAndCutTextsAreNamed)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "wide", {CMapField("Ratio", 2, 6), CMapField("Note", 3, 300)});
    const std::string longNote(260, 'n');
    Add(layer, Node(0, 0), {"1234567.25", longNote.c_str()});
    Add(layer, Node(1, 1), {"-0.5", "short"});
    const CString shp = folder.File("wide.shp");
    auto converter = Export(layer, shp);
    EXPECT_NE(std::string(converter->DescribeExport()).find("1 value(s) did not fit their .dbf column"),
              std::string::npos)
        << converter->DescribeExport();
    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.fieldTypes, (std::vector<std::string>{"Ratio:Real:11", "Note:String:254"}));
    EXPECT_EQ(read.Values(), (std::vector<std::vector<std::string>>{{"1234567.250", std::string(254, 'n')},
                                                                    {"-0.500", "short"}}));
}

TEST_F(ShapeExport, NodesArePoints)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "wells", {CMapField("Name", 3, 12)});
    Add(layer, Node(500123.5, 5200456.5), {"w1"});
    Add(layer, Node(-1.5, 2.75), {"Zürich"});
    Add(layer, Node(3, 4), {""});
    const CString shp = folder.File("wells.shp");
    auto converter = Export(layer, shp);
    EXPECT_EQ(converter->DescribeExport(),
              "conversion Complete\n\nThe layer's coordinate system is not known: no .prj file was written.");
    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.geometry, "Point");
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].wkt, "POINT (500123.5 5200456.5)");
    EXPECT_EQ(read.rows[1].wkt, "POINT (-1.5 2.75)");
    // The texts are UTF-8, and the table says so; an empty one stays empty.
    EXPECT_EQ(read.Values(), (std::vector<std::vector<std::string>>{{"w1"}, {"Zürich"}, {""}}));
    EXPECT_FALSE(std::filesystem::exists(std::string(folder.File("wells.prj"))));
}

// Each kind that holds holes is one shape with its rings, oriented as readers
// take them whatever way they were drawn: GDAL reads the same areas.
TEST_F(ShapeExport, HolesAreRingsOfTheirShape)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = AddLayerFile(map, folder, "holes");
    // Drawn counter-clockwise, its hole clockwise: the reverse of the file's order.
    Add(layer, WithHoles({0, 0, 10, 0, 10, 10, 0, 10}, {{2, 2, 2, 4, 4, 4, 4, 2}}), {});
    auto parts = std::make_unique<CMapPolyAdvPolygon>();
    parts->AddPart(WithHoles({0, 0, 0, 100, 100, 100, 100, 0}, {{10, 10, 10, 20, 20, 20, 20, 10}}).release());
    parts->AddPart(WithHoles({200, 0, 200, 50, 250, 50, 250, 0}, {}).release());
    Add(layer, std::move(parts), {});
    auto marked = std::make_unique<CMapPolyPolygon>();
    marked->AddPart(Ring<CMapPolygon>({0, 0, 0, 8, 8, 8, 8, 0}).release());
    auto hole = Ring<CMapPolygon>({1, 1, 1, 2, 2, 2, 2, 1});
    hole->SetRingFlag(TRUE);
    marked->AddPart(hole.release());
    Add(layer, std::move(marked), {});

    const CString shp = folder.File("holes.shp");
    EXPECT_EQ(Export(layer, shp)->GetExportCounts().written, 3);
    const OgrLayerSummary read = ReadWithOgr(shp);
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].wkt, "POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))");
    EXPECT_EQ(read.rows[1].wkt.substr(0, 12), "MULTIPOLYGON");
    for (size_t i = 0; i < read.rows.size(); ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<CMapObject> object(layer->ReadObject((int)i + 1, FALSE, FALSE));
        EXPECT_DOUBLE_EQ(read.rows[i].area, object->GetArea(nullptr)) << read.rows[i].wkt;
    }
    EXPECT_DOUBLE_EQ(read.rows[2].area, 63);
}

TEST_F(ShapeExport, PolylinesAndTheirPartsAsOgrinfoReadsThem)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "roads", {CMapField("Kind", 0, 4), CMapField("Name", 3, 12)});
    Add(layer, Ring<CMapPolyline>({0, 0, 1, 1, 2, 0}), {"5", "lane"});
    auto twoParts = std::make_unique<CMapPolyPolyline>();
    twoParts->AddPart(Ring<CMapPolyline>({0, 5, 1, 6}).release());
    twoParts->AddPart(Ring<CMapPolyline>({3, 5, 4, 6, 5, 5, 6, 6}).release());
    Add(layer, std::move(twoParts), {"6", "road"});
    const CString shp = folder.File("roads.shp");
    EXPECT_EQ(Export(layer, shp)->GetExportCounts().written, 2);
    // A SHORT field is a whole number like any other: its values are kept.
    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.geometry, "Line String");
    EXPECT_EQ(read.fieldTypes, (std::vector<std::string>{"Kind:Integer:1", "Name:String:12"}));
    EXPECT_EQ(read.VertexCounts(), (std::vector<int>{3, 6}));
    // ogrinfo itself: the file is valid, one MULTILINESTRING of two parts.
    const std::string out = folder.Path() + "/ogrinfo.txt";
    ASSERT_EQ(shapetest::Run("ogrinfo -q -al '" + std::string(shp) + "' > '" + out + "' 2>&1"), 0);
    const std::string text = FileText(out);
    EXPECT_NE(text.find("MULTILINESTRING ((0 5,1 6),(3 5,4 6,5 5,6 6))"), std::string::npos) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

TEST_F(ShapeExport, NothingExportableWritesNoFileAndNamesWhatTheLayerHolds)
{
    TempFolder folder("shapeexport");
    {
        CMapModel map;
        CMapLayer* layer = AddLayerFile(map, folder, "texts");
        auto text = std::make_unique<CMapText>();
        text->SetText("label");
        Add(layer, std::move(text), {});
        layer->SaveProperties();
    }
    const CString shp = folder.File("texts.shp");
    ModalRecorder answers;
    // No map has the file open: the export opens it itself.
    EXPECT_EQ(ExportLayerFileToShapeFile(nullptr, folder.File("texts.klz"), shp), ShapeExportResult::kNothingWritten);
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_NE(std::string(answers.Boxes()[0].text).find("no shape file was written"), std::string::npos);
    EXPECT_NE(std::string(answers.Boxes()[0].text).find("1 text(s)"), std::string::npos) << answers.Boxes()[0].text;
    EXPECT_FALSE(std::filesystem::exists(std::string(shp)));
}

TEST_F(ShapeExport, ALayerOpenInTheMapExportsItsUnsavedEditsWithTheMapsSystem)
{
    TempFolder folder("shapeexport");
    UtmMapWindow window;
    CMapModel& map = window.model;
    CMapLayer* layer = AddLayerFile(map, folder, "open", {CMapField("Name", 3, 10)});
    Add(layer, Ring<CMapPolygon>({0, 0, 0, 4, 4, 4, 0, 0}), {"saved"});
    layer->SaveProperties();
    Add(layer, Ring<CMapPolygon>({5, 5, 5, 6, 6, 6, 5, 5}), {"unsaved"});
    const CString klz = folder.File("open.klz");
    const CString shp = folder.File("open.shp");
    {
        ModalRecorder answers;
        EXPECT_EQ(ExportLayerFileToShapeFile(&map, klz, shp), ShapeExportResult::kWritten);
        ASSERT_EQ(answers.Boxes().size(), 1u);
        EXPECT_EQ(answers.Boxes()[0].text, "conversion Complete");
    }
    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.Values(), (std::vector<std::vector<std::string>>{{"saved"}, {"unsaved"}}));
    EXPECT_EQ(read.epsg, 32633);
    // The map goes on with its edit and saves it with its index.
    EXPECT_EQ(layer->GetObjectCount(), 2);
    layer->SaveProperties();
    RawFile raw(klz);
    EXPECT_EQ(raw.Int("select count(*) from _MapGeoData"), 2);
    EXPECT_EQ(raw.Int("select count(*) from _MapProperty"), 2);
}

TEST_F(ShapeExport, AnEmptyLayerFileIsRefused)
{
    TempFolder folder("shapeexport");
    std::ofstream(std::string(folder.File("empty.klz")));
    ModalRecorder answers;
    EXPECT_EQ(ExportLayerFileToShapeFile(nullptr, folder.File("empty.klz"), folder.File("e.shp")),
              ShapeExportResult::kFailed);
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_EQ(answers.Boxes()[0].text, "\tInvalid size file.\nShape file conversasion failed.");
}

// Exported and imported again: the same objects, holes and values, in a new
// map after the files were written.
TEST_F(ShapeExport, ImportOfAnExportGivesTheSameObjects)
{
    TempFolder folder("shapeexport");
    const CString shp = folder.File("trip.shp");
    {
        CMapModel map;
        CMapLayer* layer = LayerWithFields(map, folder, "trip", {CMapField("Name", 3, 10), CMapField("Ok", 4, 1)});
        auto islands = std::make_unique<CMapPolyPolygon>();
        islands->AddPart(Ring<CMapPolygon>({10, 10, 10, 11, 11, 11, 10, 10}).release());
        islands->AddPart(Ring<CMapPolygon>({20, 20, 20, 21, 21, 21, 21, 20, 20, 20}).release());
        Add(layer, std::move(islands), {"isles", "T"});
        Add(layer, WithHoles({0, 0, 0, 9, 9, 9, 9, 0, 0, 0}, {{2, 2, 3, 2, 3, 3, 2, 2}}), {"holed", "F"});
        ASSERT_EQ(Export(layer, shp)->GetExportCounts().written, 2);
    }
    const CString back = Import(folder, shp, nullptr, "back");
    EXPECT_EQ(Types(back), (std::vector<std::string>{"8", "10"}));
    EXPECT_EQ(RawFile(back).Column("select Name||'|'||Ok from _MapMetaData order by mapeID"),
              (std::vector<std::string>{"isles|T", "holed|F"}));
    OpenedLayer opened(back);
    const Parts islands = {{{10, 10}, {10, 11}, {11, 11}, {10, 10}}, {{20, 20}, {20, 21}, {21, 21}, {21, 20}, {20, 20}}};
    EXPECT_EQ(opened.PartsOfId(1), islands);
    const Parts holed = {{{0, 0}, {0, 9}, {9, 9}, {9, 0}, {0, 0}}, {{2, 2}, {3, 2}, {3, 3}, {2, 2}}};
    EXPECT_EQ(opened.PartsOfId(2), holed);
}
