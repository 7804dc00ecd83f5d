// Plotwise positions drawn into a real map window: one node per position at
// the position itself in the map's system, its recorded values as texts, the
// track through them, and a single position that still has a view.
#include "app/PlotwiseImport.h"

#include "core/MapField.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyline.h"
#include "platform/testing/ModalRecorder.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "core/SQLiteDatabase.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ogr_spatialref.h>

#include <sqlite3.h>

#include <cmath>

namespace {

class PlotwiseImport : public ::testing::Test {
protected:
    // The map is in WGS 84 unless a test gives it another system: positions
    // keep the degrees they are.
    void SetUp() override
    {
        const CString path = folder.File("map.kwz");
        ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(path));
        ASSERT_NO_FATAL_FAILURE(gpstest::ShowInHost(host, map, path));
        auto* wgs84 = new OGRSpatialReference();
        ASSERT_EQ(wgs84->importFromEPSG(4326), OGRERR_NONE);
        map.GetMapModel()->SetSpatialReference(wgs84, 4326);
        AfxTestProcessEvents();
    }
    void TearDown() override
    {
        map.DestroyWindow();
        host.DestroyWindow();
    }
    CMapLayer* Layer() { return map.GetMapModel()->GetLayerAt(0); }

    testsupport::TempFolder folder{"plotwise"};
    CWnd host;
    CMUIMap map;
};

// The first column of every row, read through the layer's own connection:
// its rows are not committed until the map saves.
std::vector<std::string> Column(CMapLayer* layer, const char* sql)
{
    std::vector<std::string> values;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(layer->GetDatabase()->GetHandle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
        return {"<error>"};
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        values.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
    }
    sqlite3_finalize(stmt);
    return values;
}

CPdbRecord Record(double latitude, double longitude)
{
    CPdbRecord r;
    r.latitude = latitude;
    r.longitude = longitude;
    return r;
}

}

// The handheld stores doubles: their attributes read back as the same
// doubles, whatever digits past the sixth decimal they have.
TEST_F(PlotwiseImport, AttributesKeepEveryDigitOfTheHandheldsDoubles)
{
    const std::vector<CPdbRecord> records = {Record(46.97012345678901, 15.030000001), Record(-0.1, 179.99999999999997),
                                             Record(37.5, 127.0)};
    ModalRecorder boxes;
    ASSERT_EQ(DrawPlotwiseRecords(map, Layer(), records), 3);
    const auto nodes = gpstest::PointObjects(Layer());
    ASSERT_EQ(nodes.size(), 3u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(std::strtod(gpstest::Attribute(nodes[i], "Latitude"), nullptr), records[i].latitude) << i;
        EXPECT_EQ(std::strtod(gpstest::Attribute(nodes[i], "Longitude"), nullptr), records[i].longitude) << i;
    }
    EXPECT_EQ(gpstest::Attribute(nodes[2], "Latitude"), "37.500000");
}

TEST_F(PlotwiseImport, NodesLieAtTheirPositionsAndCarryTheRecordedValues)
{
    const std::vector<CPdbRecord> records = {Record(37.5, 127.0), Record(37.6, 127.3), Record(37.55, 127.1)};
    ModalRecorder boxes;
    EXPECT_EQ(DrawPlotwiseRecords(map, Layer(), records), 3);
    CMapModel* model = map.GetMapModel();
    // Fitted: the wider range over the client height.
    EXPECT_NEAR(model->GetZoom(), 0.3 / 300, 1e-15);
    EXPECT_DOUBLE_EQ(model->GetXOffset(), 127.0);
    const auto nodes = gpstest::PointObjects(Layer());
    ASSERT_EQ(nodes.size(), 3u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        CString lat, lon;
        lat.Format("%f", records[i].latitude);
        lon.Format("%f", records[i].longitude);
        EXPECT_EQ(gpstest::Attribute(nodes[i], "Latitude"), lat);
        EXPECT_EQ(gpstest::Attribute(nodes[i], "Longitude"), lon);
        // At the position itself, not at the pixel it falls on.
        const CFloatPoint p = static_cast<CMapNode*>(nodes[i])->GetPosition();
        EXPECT_NEAR(p.x, records[i].longitude, 1e-12);
        EXPECT_NEAR(p.y, records[i].latitude, 1e-12);
        EXPECT_FALSE(nodes[i]->IsSelected());
        EXPECT_EQ((BYTE)nodes[i]->GetStyle()->GetSymbolChar(), '.');
    }
    // The track: one polyline through the three positions, stored with the nodes.
    EXPECT_EQ(Column(Layer(), "select mapeObjectType from _MapGeoData order by mapeID"),
              (std::vector<std::string>{"5", "5", "5", "7"}));
}

TEST_F(PlotwiseImport, OnePositionImportsOneNodeInAUsableView)
{
    ModalRecorder boxes;
    EXPECT_EQ(DrawPlotwiseRecords(map, Layer(), {Record(-33.9, 151.2)}), 1);
    const double zoom = map.GetMapModel()->GetZoom();
    EXPECT_TRUE(std::isfinite(zoom) && zoom > 0) << zoom;
    const auto nodes = gpstest::PointObjects(Layer());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_NEAR(static_cast<CMapNode*>(nodes[0])->GetPosition().x, 151.2, 1e-12);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PlotwiseImport, ALayersOwnFieldsAndValuesStay)
{
    CMapLayer* layer = Layer();
    const CString oldColumns = layer->GetMetaDataColumns();
    layer->AddField(CMapField("Owner", 3, 20));
    layer->RebuildMetaDataTable(oldColumns, {"mapeID"}, layer->GetMetaDataColumns());
    auto node = std::make_unique<CMapNode>();
    node->SetPosition(127.05, 37.52);
    layer->AddObject(node.get(), TRUE);
    node->SetAttributeText(0, "Kim");
    node->SaveChanges();
    node.release();
    ModalRecorder boxes;
    EXPECT_EQ(DrawPlotwiseRecords(map, layer, {Record(37.5, 127.0), Record(37.6, 127.3)}), 2);
    ASSERT_EQ(layer->GetFieldCount(), 3);
    EXPECT_EQ(layer->GetField(0).GetName(), "Owner");
    EXPECT_EQ(layer->GetField(1).GetName(), "Latitude");
    EXPECT_EQ(Column(layer, "select Owner from _MapMetaData order by mapeID limit 1"), std::vector<std::string>{"Kim"});
}

TEST_F(PlotwiseImport, InAProjectedMapNodesLieWhereProjPutsTheirPositions)
{
    CMapModel* model = map.GetMapModel();
    auto* utm = new OGRSpatialReference();
    ASSERT_EQ(utm->importFromEPSG(32633), OGRERR_NONE);
    model->SetSpatialReference(utm, 32633);
    // A walk on the sample map's sheet, a few metres between positions.
    const std::vector<CPdbRecord> records = {Record(46.970011, 15.030007), Record(46.970052, 15.030031),
                                             Record(46.970013, 15.030094)};
    ModalRecorder boxes;
    EXPECT_EQ(DrawPlotwiseRecords(map, Layer(), records), 3);
    EXPECT_TRUE(boxes.Boxes().empty());

    // PROJ's own transformation, through OGR in double precision.
    OGRSpatialReference wgs84, target;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    target.importFromEPSG(32633);
    target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&wgs84, &target));
    ASSERT_NE(ct, nullptr);
    const auto nodes = gpstest::PointObjects(Layer());
    ASSERT_EQ(nodes.size(), records.size());
    std::vector<CFloatPoint> expected;
    for (size_t i = 0; i < records.size(); ++i) {
        double x = records[i].longitude, y = records[i].latitude;
        ASSERT_TRUE(ct->Transform(1, &x, &y));
        expected.emplace_back(x, y);
        const CFloatPoint p = static_cast<CMapNode*>(nodes[i])->GetPosition();
        // Not at a screen pixel: to the last micrometre.
        EXPECT_NEAR(p.x, x, 1e-6);
        EXPECT_NEAR(p.y, y, 1e-6);
    }
    // The view shows the positions in metres, fitted to them.
    EXPECT_GT(model->GetXOffset(), 500000);
    EXPECT_LT(model->GetZoom(), 1.0);
    // The track runs through the nodes.
    std::unique_ptr<CMapObject> track(Layer()->ReadObject((int)Layer()->GetMaxID(), FALSE, FALSE));
    ASSERT_TRUE(track && track->GetType() == MAP_OBJECT_POLYLINE);
    ASSERT_EQ(track->GetPointCount(), (int)records.size());
    for (int i = 0; i < track->GetPointCount(); ++i) {
        EXPECT_NEAR(track->GetHandlePoint(i).x, expected[(size_t)i].x, 1e-6);
        EXPECT_NEAR(track->GetHandlePoint(i).y, expected[(size_t)i].y, 1e-6);
    }
}

TEST_F(PlotwiseImport, PositionsTheMapsSystemCannotTakeAreLeftOutAndNamed)
{
    auto* utm = new OGRSpatialReference();
    ASSERT_EQ(utm->importFromEPSG(32633), OGRERR_NONE);
    map.GetMapModel()->SetSpatialReference(utm, 32633);
    // A latitude beyond the pole has no place in any projection.
    CPdbRecord beyond = Record(91.0, 15.0);
    beyond.number = 7;
    CPdbRecord near = Record(46.97, 15.03);
    near.number = 8;
    ModalRecorder boxes;
    EXPECT_EQ(DrawPlotwiseRecords(map, Layer(), {beyond, near}), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(std::string(boxes.Boxes()[0].text).find("(record number 7)"), std::string::npos)
        << boxes.Boxes()[0].text;
    EXPECT_EQ(gpstest::PointObjects(Layer()).size(), 1u);
}
