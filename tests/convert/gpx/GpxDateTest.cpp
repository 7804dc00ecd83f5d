// A recording's clock (hh:mm:ss, UTC) and its Date field make the GPX time of
// an exported point, read back by GPSBabel; a clock without a date stays no time.
#include "tests/convert/shape/ShapeTestSupport.h"

#include "convert/GpxFiles.h"
#include "core/MapFieldValue.h"
#include "model/objects/MapNode.h"

using namespace shapetest;
using testsupport::TempFolder;

namespace {

class GpxDate : public ShapeTest {};

TEST_F(GpxDate, AClockAndItsDateMakeTheGpxTime)
{
    TempFolder folder("gpxdate");
    CMapModel map;
    CMapLayer* layer = AddLayerFile(map, folder, "recorded",
                                    {CMapField("Time", FIELD_TYPE_STRING, 32), CMapField("Date", FIELD_TYPE_DATE, 10)});
    const char* const values[][2] = {{"07:08:11.25", "2024-05-06"}, {"23:59:59", ""}, {"2024-05-06T07:08:12Z", ""}};
    for (int i = 0; i < 3; ++i) {
        auto* node = new CMapNode;
        node->SetPosition(15 + i * 0.001, 47);
        for (int f = 0; f < layer->GetFieldCount(); ++f)
            node->AddAttribute(CMapFieldValue(layer->GetField(f)));
        ASSERT_TRUE(node->SetAttributeText(0, values[i][0]));
        ASSERT_TRUE(node->SetAttributeText(1, values[i][1]));
        layer->AddObject(node, FALSE);
    }
    const std::string gpx = folder.Path() + "/out.gpx";
    {
        ModalRecorder answers;
        GpxExportCounts counts;
        ASSERT_EQ(ExportLayerFileToGpxFile(&map, layer->GetFilePath(), gpx.c_str(), &counts), GpxExportResult::kWritten);
        EXPECT_EQ(counts.timesWithoutDate, 1);
    }
    // GPSBabel's own reading of the times, written back as it writes them.
    const std::string babel = folder.Path() + "/babel.gpx";
    ASSERT_EQ(shapetest::Run("gpsbabel -i gpx -f '" + gpx + "' -o gpx -F '" + babel + "'"), 0);
    const std::string text = FileText(babel);
    EXPECT_NE(text.find("<time>2024-05-06T07:08:11.250Z</time>"), std::string::npos) << text;
    EXPECT_NE(text.find("<time>2024-05-06T07:08:12Z</time>"), std::string::npos) << text;
    EXPECT_EQ(text.find("23:59:59"), std::string::npos) << text;
}

} // namespace
