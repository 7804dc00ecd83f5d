// Layers exported to shapefiles, read back by OGR as a peer reads them.
#include "tests/dialogs/convert/ShapeTestSupport.h"

#include "core/MapFieldValue.h"
#include "dialogs/convert/ShapeConverter.h"
#include "model/objects/MapRectangle.h"
#include "model/polygons/MapPolyParts.h"
#include "model/polygons/MapPolygon.h"
#include "model/polygons/MapPolyline.h"
#include "tests/dialogs/layers/LayerDialogsTestSupport.h"

#include <filesystem>

using namespace shapetest;
using testsupport::TempFolder;

namespace {

// Builds a point list of `Kind` from flat x, y pairs, taken two at a time in order.
template <class Kind>
std::unique_ptr<Kind> Ring(std::initializer_list<double> xy)
{
    auto list = std::make_unique<Kind>();
    for (auto it = xy.begin(); it != xy.end(); it += 2)
        list->AppendPoint(CFloatPoint(*it, *(it + 1)));
    return list;
}

// Adds the object to the layer with these attribute texts; returns its id.
int Add(CMapLayer* layer, std::unique_ptr<CMapObject> object, std::vector<const char*> values)
{
    // One attribute is added per layer field before any text is set, so the value indices below
    // match the field indices.
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        object->AddAttribute(CMapFieldValue(layer->GetField(i)));
    for (size_t i = 0; i < values.size(); ++i)
        object->SetAttributeText((int)i, values[i]);
    layer->AddObject(object.get(), FALSE);
    // The id is read while the object is still alive. Every object that is not a point type is
    // destroyed when the unique_ptr goes out of scope at the return.
    const int id = object->GetMapeID();
    if (CMapLayer::IsPointObjectType(object->GetType()))
        object.release();
    return id;
}

// A layer file in `map` whose field list is exactly `fields` (a file opened
// anew takes its field types from the table's declared types).
CMapLayer* LayerWithFields(CMapModel& map, const TempFolder& folder, const char* name, const std::vector<CMapField>& fields)
{
    CMapLayer* layer = layertest::AddLayerFile(map, folder, name);
    // The column list from before the new fields is passed to the rebuild, which moves the
    // metadata table from the old columns to the new ones, keyed by "mapeID".
    const CString oldColumns = layer->GetMetaDataColumns();
    for (const CMapField& field : fields)
        layer->AddField(field);
    layer->RebuildMetaDataTable(oldColumns, "mapeID", layer->GetMetaDataColumns());
    return layer;
}

// Type codes 1, 2, 3 and 4 come back from OGR as Integer, Real, String and a one-character String,
// each with its given width. Code 0 gets no column, as the roads test shows.
const std::vector<CMapField> kFields = {CMapField("Count", 1, 8), CMapField("Ratio", 2, 12), CMapField("Name", 3, 20),
                                        CMapField("Ok", 4, 1)};

}

TEST(ShapeExport, PolygonsAndTheirRecordsSkipOtherKinds)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "parcels", kFields);
    Add(layer, Ring<CMapPolygon>({0, 0, 0, 4, 4, 4, 4, 0, 0, 0}), {"1", "0.5", "first", "T"});
    auto rect = std::make_unique<CMapRectangle>();
    rect->SetRect(1, 1, 2, 2);
    Add(layer, std::move(rect), {"2", "1", "rect", "F"});
    auto islands = std::make_unique<CMapPolyPolygon>();
    // release hands each ring to the multipart object, so the object owns its parts.
    islands->AddPart(Ring<CMapPolygon>({10, 10, 10, 11, 11, 11, 10, 10}).release());
    islands->AddPart(Ring<CMapPolygon>({20, 20, 20, 21, 21, 21, 21, 20, 20, 20}).release());
    Add(layer, std::move(islands), {"3", "2.25", "third", "F"});
    Add(layer, std::make_unique<CMapNode>(), {"4", "0", "node", "T"});

    CShapeConverter converter(nullptr, FALSE);
    converter.SetLayer(layer);
    const CString shp = folder.File("out.shp");
    // The rectangle and the node are not exported, so two features are written: the plain polygon
    // and the two-ring polygon.
    EXPECT_EQ(converter.Export(shp), 2);

    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.geometry, "Polygon");
    EXPECT_EQ(read.features, 2);
    EXPECT_EQ(read.fieldTypes,
              (std::vector<std::string>{"Count:Integer:8", "Ratio:Real:12", "Name:String:20", "Ok:String:1"}));
    // The single ring has 5 vertices and the two islands have 4 + 5 = 9, counted together.
    EXPECT_EQ(read.vertexCounts, (std::vector<int>{5, 9}));
    // Real values come back with three decimals, as OGR formats the width-12 field.
    EXPECT_EQ(read.values, (std::vector<std::vector<std::string>>{{"1", "0.500", "first", "T"},
                                                                  {"3", "2.250", "third", "F"}}));
}

TEST(ShapeExport, PolylinesAndTheirPartsAsOgrinfoReadsThem)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "roads", {CMapField("Kind", 0, 4), CMapField("Name", 3, 12)});
    Add(layer, Ring<CMapPolyline>({0, 0, 1, 1, 2, 0}), {"5", "lane"});
    auto twoParts = std::make_unique<CMapPolyPolyline>();
    twoParts->AddPart(Ring<CMapPolyline>({0, 5, 1, 6}).release());
    twoParts->AddPart(Ring<CMapPolyline>({3, 5, 4, 6, 5, 5, 6, 6}).release());
    Add(layer, std::move(twoParts), {"6", "road"});
    CShapeConverter converter(nullptr, FALSE);
    converter.SetLayer(layer);
    const CString shp = folder.File("roads.shp");
    EXPECT_EQ(converter.Export(shp), 2);
    // A SHORT field has no column.
    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.geometry, "Line String");
    EXPECT_EQ(read.fieldTypes, std::vector<std::string>{"Name:String:12"});
    // One 3-point line and one two-part line of 2 + 4 vertices.
    EXPECT_EQ(read.vertexCounts, (std::vector<int>{3, 6}));
    // ogrinfo itself: the file is valid, one MULTILINESTRING of two parts.
    const std::string out = folder.Path() + "/ogrinfo.txt";
    // The command's output and errors are redirected into a file, which is then searched for the
    // second feature's WKT and for any "ERROR".
    ASSERT_EQ(shapetest::Run("ogrinfo -q -al '" + std::string(shp) + "' > '" + out + "' 2>&1"), 0);
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("MULTILINESTRING ((0 5,1 6),(3 5,4 6,5 5,6 6))"), std::string::npos) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
}

TEST(ShapeExport, MixedKindsKeepTheFirstKindAndNameWhatWasLeftOut)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = layertest::AddLayerFile(map, folder, "mixed");
    Add(layer, Ring<CMapPolyline>({0, 0, 1, 1}), {});
    Add(layer, Ring<CMapPolygon>({0, 0, 0, 4, 4, 4, 0, 0}), {});
    Add(layer, Ring<CMapPolyline>({5, 5, 6, 6}), {});
    CShapeConverter converter(nullptr, FALSE);
    converter.SetLayer(layer);
    const CString shp = folder.File("mixed.shp");
    ModalRecorder answers;
    // The polyline comes first, so the file is a line file and the polygon between the two lines
    // is skipped. One box counts what was left out.
    EXPECT_EQ(converter.Export(shp), 2);
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_NE(std::string(answers.Boxes()[0].text).find("1 polygon object(s) were left out"), std::string::npos)
        << answers.Boxes()[0].text;
    const OgrLayerSummary read = ReadWithOgr(shp);
    EXPECT_EQ(read.geometry, "Line String");
    EXPECT_EQ(read.features, 2);
}

TEST(ShapeExport, NothingExportableWritesNoFileAndIsNotComplete)
{
    TempFolder folder("shapeexport");
    {
        CMapModel map;
        CMapLayer* layer = layertest::AddLayerFile(map, folder, "nodes");
        Add(layer, std::make_unique<CMapNode>(), {});
        layer->SaveProperties();
    }
    const CString shp = folder.File("nodes.shp");
    ModalRecorder answers;
    // No map has the file open: the export opens it itself.
    EXPECT_EQ(ExportLayerFileToShapeFile(nullptr, folder.File("nodes.klz"), shp), ShapeExportResult::kNothingWritten);
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_NE(answers.Boxes()[0].text, "conversion Complete");
    EXPECT_FALSE(std::filesystem::exists(std::string(shp)));
}

TEST(ShapeExport, ALayerOpenInTheMapExportsItsUnsavedEditsAndKeepsItsFile)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = layertest::AddLayerFile(map, folder, "open", {CMapField("Name", 3, 10)});
    Add(layer, Ring<CMapPolygon>({0, 0, 0, 4, 4, 4, 0, 0}), {"saved"});
    layer->SaveProperties();
    // This second polygon is added after the save and is never written to the layer file before
    // the export.
    Add(layer, Ring<CMapPolygon>({5, 5, 5, 6, 6, 6, 5, 5}), {"unsaved"});
    const CString klz = folder.File("open.klz");
    const CString shp = folder.File("open.shp");
    {
        ModalRecorder answers;
        // Passing the map lets the export use the open layer, so its unsaved object is exported
        // too.
        EXPECT_EQ(ExportLayerFileToShapeFile(&map, klz, shp), ShapeExportResult::kWritten);
        ASSERT_EQ(answers.Boxes().size(), 1u);
        EXPECT_EQ(answers.Boxes()[0].text, "conversion Complete");
    }
    EXPECT_EQ(ReadWithOgr(shp).values, (std::vector<std::vector<std::string>>{{"saved"}, {"unsaved"}}));
    // The map goes on with its edit and saves it with its index.
    EXPECT_EQ(layer->GetObjectCount(), 2);
    // Saving after the export still stores both objects, in both the geometry table and the
    // property table.
    layer->SaveProperties();
    RawFile raw(klz);
    EXPECT_EQ(raw.Int("select count(*) from _MapGeoData"), 2);
    EXPECT_EQ(raw.Int("select count(*) from _MapProperty"), 2);
}

TEST(ShapeExport, AnEmptyLayerFileIsRefused)
{
    TempFolder folder("shapeexport");
    // The temporary ofstream creates a zero-byte file.
    std::ofstream(std::string(folder.File("empty.klz")));
    ModalRecorder answers;
    EXPECT_EQ(ExportLayerFileToShapeFile(nullptr, folder.File("empty.klz"), folder.File("e.shp")),
              ShapeExportResult::kFailed);
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_EQ(answers.Boxes()[0].text, "\tInvalid size file.\nShape file conversasion failed.");
}

TEST(ShapeExport, ImportOfAnExportGivesTheSameObjects)
{
    TempFolder folder("shapeexport");
    CMapModel map;
    CMapLayer* layer = LayerWithFields(map, folder, "trip", {CMapField("Name", 3, 10), CMapField("Ok", 4, 1)});
    auto islands = std::make_unique<CMapPolyPolygon>();
    islands->AddPart(Ring<CMapPolygon>({10, 10, 10, 11, 11, 11, 10, 10}).release());
    islands->AddPart(Ring<CMapPolygon>({20, 20, 20, 21, 21, 21, 21, 20, 20, 20}).release());
    Add(layer, std::move(islands), {"isles", "T"});
    CShapeConverter converter(nullptr, FALSE);
    converter.SetLayer(layer);
    const CString shp = folder.File("trip.shp");
    // The two-ring polygon is exported and then imported into a new layer "back".
    ASSERT_EQ(converter.Export(shp), 1);
    const CString back = Import(folder, shp, nullptr, "back");
    // The imported object is stored with the raw type code 8.
    EXPECT_EQ(Types(back), std::vector<std::string>{"8"});
    EXPECT_EQ(RawFile(back).Text("select Name||'|'||Ok from _MapMetaData"), "isles|T");
    OpenedLayer opened(back);
    // Each ring comes back with exactly the vertices given, including the closing point of each
    // island, read through the map code by id 1.
    const Parts expected = {{{10, 10}, {10, 11}, {11, 11}, {10, 10}}, {{20, 20}, {20, 21}, {21, 21}, {21, 20}, {20, 20}}};
    EXPECT_EQ(opened.PartsOfId(1), expected);
}
