// Layer > Import > Plotwise PDB of the running program, with a database whose
// records hold positions that are no numbers or lie beyond what a layer
// holds: those are left out and named once, the others drawn, the map's view
// stays a number, and nothing is thrown out of the command.
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapNode.h"
#include "platform/dialogs/CDialog.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/resource.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/convert/pdb/PdbTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class PlotwiseCommand : public apptest::AppTest {
protected:
    testsupport::TempFolder m_folder{"plotwisecommand"};
};

}

TEST_F(PlotwiseCommand, PositionsWithoutAPlaceAreLeftOutAndNamedOnce)
{
    const CString workspace = m_folder.File("map.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    CMainFrame* frame = StartWithWorkspace(workspace);
    ASSERT_NE(frame, nullptr);
    CKolvoDoc* doc = apptest::ActiveDocument(frame);
    ASSERT_NE(doc, nullptr);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string pdb = m_folder.Path() + "/points.PDB";
    pdbtest::WritePdb(pdb, pdbtest::Pdb({{1, 37.5, 127.0}, {2, nan, 127.1}, {3, 1e300, 127.2}, {4, 37.6, 127.3}}));
    DialogAnswerer files;
    files.ThenFile(pdb.c_str());
    // The message, then No to a new layer: the positions go to the map's layer.
    ModalRecorder boxes({IDOK, IDNO});
    Command(frame, ID_IMPORT_PDB);

    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_NE(std::string(boxes.Boxes()[0].text).find("2 record(s)"), std::string::npos) << boxes.Boxes()[0].text;
    EXPECT_NE(std::string(boxes.Boxes()[0].text).find("(record number 2, 3)"), std::string::npos)
        << boxes.Boxes()[0].text;
    EXPECT_EQ(boxes.Boxes()[1].text, "Do you want new layer?");

    CMapModel* map = doc->GetMapModel();
    EXPECT_TRUE(std::isfinite(map->GetXOffset()) && std::isfinite(map->GetYOffset()));
    EXPECT_TRUE(std::isfinite(map->GetZoom()) && map->GetZoom() > 0) << map->GetZoom();
    const auto nodes = gpstest::PointObjects(map->GetLayerAt(0));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(gpstest::Attribute(nodes[0], "Latitude"), "37.500000");
    EXPECT_EQ(gpstest::Attribute(nodes[1], "Latitude"), "37.600000");
    for (CMapObject* node : nodes) {
        const CFloatPoint p = static_cast<CMapNode*>(node)->GetPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}
