// Plotwise positions drawn into a real map window: one node per position at
// the pixel it falls on in the fitted view, its recorded values as texts, the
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

#include <sqlite3.h>

#include <cmath>

namespace {

class PlotwiseImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        const CString path = folder.File("map.kwz");
        ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(path));
        ASSERT_NO_FATAL_FAILURE(gpstest::ShowInHost(host, map, path));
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

TEST_F(PlotwiseImport, NodesFallOnTheirPixelsAndCarryTheRecordedValues)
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
        // The node sits where its pixel is: within half a pixel of the position.
        const CFloatPoint p = static_cast<CMapNode*>(nodes[i])->GetPosition();
        EXPECT_NEAR(p.x, records[i].longitude, model->GetZoom() * 0.51);
        EXPECT_NEAR(p.y, records[i].latitude, model->GetZoom() * 0.51);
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
    EXPECT_NEAR(static_cast<CMapNode*>(nodes[0])->GetPosition().x, 151.2, zoom);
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
