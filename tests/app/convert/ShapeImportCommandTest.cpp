// Layer > Import > Shape File of the running program with "Draw by Layer" and a
// fill chosen in Setting Properties: the layer that shows the file takes the
// chosen style, draws its objects in it, and the workspace keeps it.
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "core/MapStyle.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "core/Settings.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/resource.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/convert/shape/ShapeTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class ShapeImportCommand : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        m_saved = {g_NewObjectBrushStyle, g_NewObjectBrushColor};
    }
    void TearDown() override
    {
        g_NewObjectBrushStyle = m_saved[0];
        g_NewObjectBrushColor = m_saved[1];
        apptest::AppTest::TearDown();
    }

    testsupport::TempFolder m_folder{"shapecommand"};
    std::vector<int> m_saved;
};

constexpr COLORREF kChosen = RGB(200, 30, 40);

}

TEST_F(ShapeImportCommand, DrawByLayerMakesTheChosenFillTheLayersStyle)
{
    const CString workspace = m_folder.File("map.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    CMainFrame* frame = StartWithWorkspace(workspace);
    ASSERT_NE(frame, nullptr);
    CKolvoDoc* doc = apptest::ActiveDocument(frame);
    ASSERT_NE(doc, nullptr);

    const CString shp = m_folder.File("square.shp");
    ASSERT_NO_FATAL_FAILURE(
        shapetest::WriteShapes(shp, SHPT_POLYGON, {shapetest::Rings({shapetest::Square(0, 0, 100, 100, true)})}));
    const CString klz = m_folder.File("square.klz");
    // The dialog starts from the "New Object" fill; OK keeps "Draw by Layer".
    g_NewObjectBrushStyle = MAPBRUSH_SOLID;
    g_NewObjectBrushColor = (int)kChosen;
    {
        DialogAnswerer answers;
        answers.ThenFile(shp).ThenFile(klz).Then([](CWnd& dialog) {
            EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_DRAW_BY_LAYER), BST_CHECKED);
            return DialogAnswerer::Press(dialog, IDC_SETTING_OK);
        });
        // OK to the shapefile without a .prj, Yes to adding the layer.
        ModalRecorder boxes({IDOK, IDYES});
        Command(frame, ID_IMPORT_SHAPE);
        ASSERT_EQ(answers.Dialogs().size(), 3u);
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_EQ(boxes.Boxes()[1].text, "Do you want add this Layer?");
    }
    CMapModel* model = doc->GetMapModel();
    ASSERT_EQ(model->GetLayerCount(), 2);
    CMapLayer* layer = model->GetLastLayer();
    EXPECT_EQ(layer->GetStyle()->GetBrushStyle(), MAPBRUSH_SOLID);
    EXPECT_EQ(layer->GetStyle()->GetBrushColor(), kChosen);

    // Drawn in it: the square's middle, with the view on the square.
    CMUIMap* map = doc->GetMapWnd();
    map->ZoomToExtent(nullptr);
    map->InvalidateMap(nullptr, TRUE);
    map->UpdateWindow();
    AfxTestProcessEvents();
    const CPoint middle = CFloatPoint(50, 50).ToDevice(model->GetXOffset(), model->GetYOffset(), model->GetZoom(),
                                                       model->GetViewHeight());
    EXPECT_EQ(map->GetSurfacePixel(middle.x, middle.y), kChosen);

    // The workspace keeps it as the layer's.
    {
        ModalRecorder boxes({}, IDOK);
        Command(frame, ID_FILE_SAVE);
    }
    CSQLiteDatabase db;
    ASSERT_EQ(db.OpenExisting(workspace), SQLITE_OK);
    CSQLiteStatement stmt;
    db.Prepare("select Property from _LayerProperty where LayerName='square';", stmt);
    ASSERT_EQ(stmt.Step(), SQLITE_ROW);
    CMapStyle stored;
    ASSERT_TRUE(stored.ReadRecord(stmt.ColumnBlob(0), stmt.ColumnBytes(0)));
    EXPECT_EQ(stored.GetBrushColor(), kChosen);
}
