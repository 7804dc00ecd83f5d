// Layers exported to shapefiles, read back by OGR as a peer reads them.
#include "tests/convert/shape/ShapeTestSupport.h"

#include "convert/ShapeConverter.h"
#include "convert/ShapeParts.h"
#include "core/MapFieldValue.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "model/objects/MapNode.h"
#include "model/objects/MapRectangle.h"
#include "model/objects/MapText.h"
#include "model/polygons/MapPolyAdvPolygon.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"

#include <sqlite3.h>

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
              (std::vector<std::string>{"Count:Integer:1", "Ratio:Real:4", "Name:String:20", "Ok:String:1"}));
    // Rings closed as shapefiles have them.
    EXPECT_EQ(read.VertexCounts(), (std::vector<int>{5, 9}));
    EXPECT_EQ(read.Values(), (std::vector<std::vector<std::string>>{{"1", "0.50", "first", "T"},
                                                                    {"3", "2.25", "third", "F"}}));
}

// Fields read back from a layer file are 20 wide; GDAL reads such a column
// as Real. Written as wide as the values need, the values come back as
// integers, 64 bits whole: a value beyond 32 bits as an Integer64. An empty
// number is written empty and reads as null, not 0.
TEST_F(ShapeExport, IntegerFieldsComeBackAsIntegers)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "counts",
                                       {CMapField("Small", 1, 20), CMapField("Big", 1, 20), CMapField("Short", 0, 5),
                                        CMapField("Empty", 1, 20), CMapField("Huge", 1, 20)});
    Add(layer, Node(0, 0), {"-7", "2147483647", "12", "", "12345678901"});
    Add(layer, Node(1, 1), {"123456", "-2147483648", "", "", "-900000000000000"});
    Add(layer, Node(2, 2), {"", "0", "-300", "", ""});
    const CString shp = folder.File("counts.shp");
    EXPECT_EQ(Export(layer, shp)->GetExportCounts().written, 3);
    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.fieldTypes, (std::vector<std::string>{"Small:Integer:6", "Big:Integer64:11", "Short:Integer:4",
                                                         "Empty:Integer:1", "Huge:Integer64:16"}));
    EXPECT_EQ(read.Values(),
              (std::vector<std::vector<std::string>>{{"-7", "2147483647", "12", "(null)", "12345678901"},
                                                     {"123456", "-2147483648", "(null)", "(null)", "-900000000000000"},
                                                     {"(null)", "0", "-300", "(null)", "(null)"}}));
}

// A fraction keeps every digit the layer holds, whatever the field's width:
// its column has as many decimals as the value that needs most. Numbers
// stored by another program with more digits than the layer writes keep
// them too; an empty one reads as null.
TEST_F(ShapeExport, FractionsKeepEveryDigit)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "wide", {CMapField("Ratio", 2, 6), CMapField("Fine", 2, 20)});
    Add(layer, Node(0, 0), {"3.141593", "1"});
    Add(layer, Node(1, 1), {"0.000001", "2"});
    Add(layer, Node(2, 2), {"-1234567.25", "3"});
    Add(layer, Node(3, 3), {"", "4"});
    const std::vector<double> fine = {0.1 + 0.2, 1e-9, 123456789.12345679, -2.5e-7};
    CSQLiteDatabase* db = layer->GetDatabase();
    for (size_t k = 0; k < fine.size(); ++k) {
        CSQLiteStatement stmt;
        const std::string sql = "update _MapMetaData set Fine=? where mapeID=" + std::to_string(k + 1);
        ASSERT_EQ(db->Prepare(sql.c_str(), stmt), SQLITE_OK);
        sqlite3_bind_double(stmt.GetHandle(), 1, fine[k]);
        stmt.Step();
    }
    const CString shp = folder.File("wide.shp");
    auto converter = Export(layer, shp);
    EXPECT_EQ(std::string(converter->DescribeExport()).find("did not fit"), std::string::npos)
        << converter->DescribeExport();
    const OgrLayerSummary read = ReadWithOgr(shp);
    ASSERT_EQ(read.rows.size(), 4u);
    EXPECT_EQ(read.fieldTypes[0], "Ratio:Real:15");
    EXPECT_EQ(read.rows[0].reals[0], 3.141593);
    EXPECT_EQ(read.rows[1].reals[0], 0.000001);
    EXPECT_EQ(read.rows[2].reals[0], -1234567.25);
    EXPECT_EQ(read.rows[3].values[0], "(null)");
    for (size_t k = 0; k < fine.size(); ++k)
        EXPECT_EQ(read.rows[k].reals[1], fine[k]) << k;
}

// Numbers no .dbf column can hold whole (a column is at most 254 characters
// wide) are named in the closing message with their objects.
TEST_F(ShapeExport, FractionsThatCannotFitAreNamed)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "extreme", {CMapField("Size", 2, 20)});
    for (int k = 0; k < 3; ++k)
        Add(layer, Node(k, k), {"1.5"});
    CSQLiteDatabase* db = layer->GetDatabase();
    db->Execute("update _MapMetaData set Size=1e300 where mapeID=1;");
    db->Execute("update _MapMetaData set Size=1e-300 where mapeID=3;");
    auto converter = Export(layer, folder.File("extreme.shp"));
    const std::string closing(converter->DescribeExport());
    EXPECT_NE(closing.find("did not fit their .dbf column (texts were cut, fractions rounded, numbers written as no "
                           "number, values that are no number or date of their field written as none):\n  Size (column "
                           "of 254 characters): object(s) 1, 3"),
              std::string::npos)
        << closing;
    const OgrLayerSummary read = ReadWithOgr(folder.File("extreme.shp"));
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[1].reals[0], 1.5);
}

// A text column is as wide as its field was declared in the layer file, up
// to the 254 characters a .dbf column holds; a value still longer is cut,
// and the closing message names its field and object.
TEST_F(ShapeExport, TextsKeepTheirDeclaredWidthAndCutOnesAreNamed)
{
    TempFolder folder("shapeexport");
    const CString klz = folder.File("notes.klz");
    ASSERT_TRUE(layerfile::CreateLayerFile(klz, "notes", {CMapField("Note", 3, 254), CMapField("Long", 3, 300)}));
    const std::string note(200, 'n'), longer(260, 'l');
    {
        CMapModel map;
        ASSERT_TRUE(map.OpenLayer(klz, nullptr));
        CMapLayer* layer = map.GetLastLayer();
        Add(layer, Node(0, 0), {note.c_str(), "short"});
        Add(layer, Node(1, 1), {"", longer.c_str()});
        layer->SaveProperties();
    }
    const CString shp = folder.File("notes.shp");
    ModalRecorder answers;
    ASSERT_EQ(ExportLayerFileToShapeFile(nullptr, klz, shp), ShapeExportResult::kWritten);
    ASSERT_EQ(answers.Boxes().size(), 1u);
    const std::string closing(answers.Boxes()[0].text);
    EXPECT_NE(closing.find("Long (text of 254 characters): object(s) 2"), std::string::npos) << closing;
    EXPECT_EQ(closing.find("Note ("), std::string::npos) << closing;
    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.fieldTypes, (std::vector<std::string>{"Note:String:254", "Long:String:254"}));
    EXPECT_EQ(read.Values(), (std::vector<std::vector<std::string>>{{note, "short"}, {"(null)", longer.substr(0, 254)}}));
}

// Names longer than the 10 characters of a .dbf column name are cut, and
// names that then meet (in any case) are made unique as GDAL makes them; the
// closing message names every field written under another name.
TEST_F(ShapeExport, CutFieldNamesStayUniqueAndAreNamed)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer =
        LayerWithFields(map, folder, "census",
                        {CMapField("population_2010", 1, 20), CMapField("population_2020", 1, 20),
                         CMapField("POPULATI_1", 1, 20), CMapField("area", 1, 20), CMapField("Straßenname1", 3, 10)});
    Add(layer, Node(0, 0), {"10", "20", "30", "40", "x"});
    const CString shp = folder.File("census.shp");
    auto converter = Export(layer, shp);
    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.fieldTypes,
              (std::vector<std::string>{"population:Integer:2", "populati_1:Integer:2", "POPULATI_2:Integer:2",
                                        "area:Integer:2", "Straßenna:String:10"}));
    EXPECT_EQ(read.Values(), (std::vector<std::vector<std::string>>{{"10", "20", "30", "40", "x"}}));
    const std::string closing(converter->DescribeExport());
    for (const char* renamed : {"population_2010 as population", "population_2020 as populati_1",
                                "POPULATI_1 as POPULATI_2", "Straßenname1 as Straßenna"})
        EXPECT_NE(closing.find(renamed), std::string::npos) << renamed << "\n" << closing;
    EXPECT_EQ(closing.find("area as"), std::string::npos) << closing;
}

// A .dbf record holds at most 65535 bytes: fields beyond them get no column,
// and the closing message names them.
TEST_F(ShapeExport, FieldsWithoutRoomInTheDbfAreNamed)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    std::vector<CMapField> fields;
    for (int f = 0; f < 260; ++f)
        fields.emplace_back(CString(("t" + std::to_string(f)).c_str()), 3, 254);
    CMapLayer* layer = LayerWithFields(map, folder, "wide", fields);
    Add(layer, Node(0, 0), {"first"});
    const CString shp = folder.File("wide.shp");
    auto converter = Export(layer, shp);
    // 258 columns of 254 bytes and the deletion mark fill 65533 bytes.
    EXPECT_EQ(converter->GetExportCounts().missingColumns, (std::vector<CString>{"t258", "t259"}));
    const std::string closing(converter->DescribeExport());
    EXPECT_NE(closing.find("no room for these fields, whose values were not written:\n  t258\n  t259"),
              std::string::npos)
        << closing;
    EXPECT_EQ(ReadWithOgr(shp).rows.at(0).values.at(0), "first");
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
    // The texts are UTF-8, and the table says so; an empty one stays empty
    // (GDAL reads a blank text as null).
    EXPECT_EQ(read.Values(), (std::vector<std::vector<std::string>>{{"w1"}, {"Zürich"}, {"(null)"}}));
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

// The editor draws a multi-part polygon even-odd: a part inside an odd
// number of others is a hole, whether or not it was marked as one, and a
// part inside a hole is an island again. The shapefile says the same.
TEST_F(ShapeExport, MultiPartPolygonPartsAreHolesByTheirNesting)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = AddLayerFile(map, folder, "nested");
    auto nested = std::make_unique<CMapPolyPolygon>();
    // All drawn clockwise (as a file's outer rings run), none marked as a ring.
    nested->AddPart(Ring<CMapPolygon>({0, 0, 0, 10, 10, 10, 10, 0, 0, 0}).release());
    nested->AddPart(Ring<CMapPolygon>({2, 2, 2, 8, 8, 8, 8, 2, 2, 2}).release());
    nested->AddPart(Ring<CMapPolygon>({4, 4, 4, 6, 6, 6, 6, 4, 4, 4}).release());
    nested->AddPart(Ring<CMapPolygon>({20, 0, 20, 5, 25, 5, 25, 0, 20, 0}).release());
    Add(layer, std::move(nested), {});
    // A part marked as a ring that lies inside no other is an area as drawn.
    auto marked = std::make_unique<CMapPolyPolygon>();
    auto alone = Ring<CMapPolygon>({0, 0, 0, 2, 2, 2, 2, 0, 0, 0});
    alone->SetRingFlag(TRUE);
    marked->AddPart(alone.release());
    Add(layer, std::move(marked), {});

    const CString shp = folder.File("nested.shp");
    ASSERT_EQ(Export(layer, shp)->GetExportCounts().written, 2);
    const OgrLayerSummary read = ReadWithOgr(shp);
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].wkt, "MULTIPOLYGON (((0 0,0 10,10 10,10 0,0 0),(2 2,8 2,8 8,2 8,2 2)),"
                                "((4 4,4 6,6 6,6 4,4 4)),((20 0,20 5,25 5,25 0,20 0)))");
    EXPECT_DOUBLE_EQ(read.rows[0].area, 100 - 36 + 4 + 25);
    EXPECT_DOUBLE_EQ(read.rows[1].area, 4);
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

// A multi-part row read from the layer gives its shape from its runs held
// flat, without part objects: the same vertices, part starts and ring
// orders as its part objects give, which are all the shape is written from.
TEST_F(ShapeExport, MultiPartRowsGiveTheirShapesFromTheirFlatRunsAsTheirPartObjectsDo)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = AddLayerFile(map, folder, "flat");
    auto withHoles = std::make_unique<CMapPolyAdvPolygon>();
    withHoles->AddPart(WithHoles({0, 0, 0, 100, 100, 100, 100, 0}, {{10, 10, 10, 20, 20, 20, 20, 10},
                                                                  {30, 30, 40, 30, 40, 40}}).release());
    withHoles->AddPart(WithHoles({200, 0, 200, 50, 250, 50, 250, 0}, {}).release());
    Add(layer, std::move(withHoles), {});
    // Nested rings whose roles come from their nesting, one marked a hole.
    auto nested = std::make_unique<CMapPolyPolygon>();
    nested->AddPart(Ring<CMapPolygon>({0, 0, 0, 10, 10, 10, 10, 0, 0, 0}).release());
    nested->AddPart(Ring<CMapPolygon>({2, 2, 8, 2, 8, 8, 2, 8}).release());
    auto island = Ring<CMapPolygon>({4, 4, 4, 6, 6, 6, 6, 4});
    island->SetRingFlag(TRUE);
    nested->AddPart(island.release());
    nested->AddPart(Ring<CMapPolygon>({20, 0, 20, 5, 25, 5, 25, 0}).release());
    Add(layer, std::move(nested), {});
    auto lines = std::make_unique<CMapPolyPolyline>();
    lines->AddPart(Ring<CMapPolyline>({0, 5, 1, 6}).release());
    lines->AddPart(Ring<CMapPolyline>({3, 5, 4, 6, 5, 5, 6, 6}).release());
    Add(layer, std::move(lines), {});
    for (int id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        std::unique_ptr<CMapObject> flat(layer->ReadObject(id, FALSE, FALSE));
        std::unique_ptr<CMapObject> parts(layer->ReadObject(id, FALSE, FALSE));
        ASSERT_TRUE(flat && parts);
        static_cast<CMapMultiPart*>(parts.get())->GetFirstPart();
        ShapeParts ofFlat, ofParts;
        CollectParts(flat.get(), ofFlat);
        CollectParts(parts.get(), ofParts);
        EXPECT_GT(ofFlat.starts.size(), 1u);
        EXPECT_EQ(ofFlat.starts, ofParts.starts);
        EXPECT_EQ(ofFlat.x, ofParts.x);
        EXPECT_EQ(ofFlat.y, ofParts.y);
        EXPECT_TRUE(static_cast<CMapPartList*>(flat.get())->VisitFlatRuns([](const CFloatPoint*, int, RunSeparator) {}))
            << "the row made its part objects";
    }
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
        CMapLayer* layer = LayerWithFields(map, folder, "trip",
                                           {CMapField("Name", 3, 10), CMapField("Ok", 4, 1), CMapField("Count", 1, 20)});
        auto islands = std::make_unique<CMapPolyPolygon>();
        islands->AddPart(Ring<CMapPolygon>({10, 10, 10, 11, 11, 11, 10, 10}).release());
        islands->AddPart(Ring<CMapPolygon>({20, 20, 20, 21, 21, 21, 21, 20, 20, 20}).release());
        Add(layer, std::move(islands), {"isles", "T", "9223372036854775807"});
        Add(layer, WithHoles({0, 0, 0, 9, 9, 9, 9, 0, 0, 0}, {{2, 2, 3, 2, 3, 3, 2, 2}}),
            {"holed", "F", "-9223372036854775808"});
        ASSERT_EQ(Export(layer, shp)->GetExportCounts().written, 2);
    }
    const CString back = Import(folder, shp, nullptr, "back");
    EXPECT_EQ(Types(back), (std::vector<std::string>{"8", "10"}));
    // The widest 64-bit counts come back whole, as integers.
    EXPECT_EQ(RawFile(back).Column("select Name||'|'||Ok||'|'||quote(Count) from _MapMetaData order by mapeID"),
              (std::vector<std::string>{"isles|T|9223372036854775807", "holed|F|-9223372036854775808"}));
    OpenedLayer opened(back);
    const Parts islands = {{{10, 10}, {10, 11}, {11, 11}, {10, 10}}, {{20, 20}, {20, 21}, {21, 21}, {21, 20}, {20, 20}}};
    EXPECT_EQ(opened.PartsOfId(1), islands);
    const Parts holed = {{{0, 0}, {0, 9}, {9, 9}, {9, 0}, {0, 0}}, {{2, 2}, {3, 2}, {3, 3}, {2, 2}}};
    EXPECT_EQ(opened.PartsOfId(2), holed);
}
