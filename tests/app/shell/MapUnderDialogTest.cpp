// The map under the dialogs of its commands in the running program: while the
// shapefile import's Setting Properties, the Layer Control or Add new layer is
// open, the map window's caption buttons, its close, File > Close and the main
// window's close leave the map as it is, and the command ends in the map it
// began in.
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/testing/WidgetProbe.h"
#include "resources/resource.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/convert/shape/ShapeTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class MapUnderDialog : public apptest::AppTest {
protected:
    // The program with a map of two layers, Track and Wells, open.
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        const CString workspace = m_folder.File("map.kwz");
        {
            CMUIMap writer;
            writer.GetMapModel()->AddLayer(new CMapLayer("Track"));
            writer.GetMapModel()->AddLayer(new CMapLayer("Wells"));
            ASSERT_TRUE(writer.SaveWorkspace(workspace));
        }
        m_frame = StartWithWorkspace(workspace);
        ASSERT_NE(m_frame, nullptr);
        m_doc = apptest::ActiveDocument(m_frame);
        ASSERT_NE(m_doc, nullptr);
    }

    // What would take the map's window away, or shrink or grow it, while a
    // dialog runs: its caption buttons, its close, File > Close, the main
    // window's close. None acts, and nothing asks whether to save.
    void TryToCloseTheMap()
    {
        CFrameWnd* child = m_frame->GetActiveFrame();
        ASSERT_NE(child, m_frame);
        CString title;
        child->GetWindowText(title);
        const HWND childWnd = child->GetSafeHwnd();
        ModalRecorder boxes({}, IDNO);
        for (MdiCaptionButton button :
             {MdiCaptionButton::Close, MdiCaptionButton::Maximize, MdiCaptionButton::Minimize}) {
            EXPECT_TRUE(ClickMdiCaptionButton(title, button));
            AfxTestProcessEvents();
        }
        ::SendMessage(childWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        m_frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
        m_frame->SendMessage(WM_CLOSE);
        AfxTestProcessEvents();
        EXPECT_EQ(apptest::ActiveDocument(m_frame), m_doc);
        ASSERT_TRUE(::IsWindow(childWnd));
        EXPECT_FALSE(::IsZoomed(childWnd));
        EXPECT_FALSE(::IsIconic(childWnd));
        EXPECT_TRUE(boxes.Boxes().empty());
        ++m_tried;
    }

    std::vector<std::string> Layers() const
    {
        std::vector<std::string> names;
        CMapModel* model = m_doc->GetMapModel();
        for (POSITION pos = model->GetFirstLayerPosition(); pos;)
            names.push_back(model->GetNextLayer(pos)->GetName().GetString());
        return names;
    }

    testsupport::TempFolder m_folder{"mapunderdialog"};
    CMainFrame* m_frame = nullptr;
    CKolvoDoc* m_doc = nullptr;
    int m_tried = 0;
};

TEST_F(MapUnderDialog, TheShapefileImportEndsInItsMap)
{
    const CString shp = m_folder.File("square.shp");
    ASSERT_NO_FATAL_FAILURE(
        shapetest::WriteShapes(shp, SHPT_POLYGON, {shapetest::Rings({shapetest::Square(0, 0, 100, 100, true)})}));
    const CString klz = m_folder.File("square.klz");
    DialogAnswerer answers;
    answers.ThenFile(shp).ThenFile(klz).Then([&](CWnd& settings) {
        TryToCloseTheMap();
        return DialogAnswerer::Press(settings, IDC_SETTING_OK);
    });
    // OK to the shapefile without a .prj, Yes to adding the layer.
    ModalRecorder boxes({IDOK, IDYES});
    Command(m_frame, ID_IMPORT_SHAPE);
    EXPECT_EQ(m_tried, 1);
    EXPECT_EQ(apptest::ActiveDocument(m_frame), m_doc);
    EXPECT_EQ(Layers(), (std::vector<std::string>{"Track", "Wells", "square"}));
    EXPECT_EQ(m_doc->GetMapModel()->GetLastLayer()->GetObjectCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(klz.GetString()));
    EXPECT_FALSE(std::filesystem::exists((klz + ".part").GetString()));
}

TEST_F(MapUnderDialog, TheLayerControlEndsInItsMap)
{
    DialogAnswerer answers;
    answers.Then([&](CWnd& control) {
        TryToCloseTheMap();
        // The last row is current: Wells goes.
        control.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LAYER_REMOVE, BN_CLICKED), 0);
        return DialogAnswerer::Press(control, IDOK);
    });
    ModalRecorder boxes({IDYES});
    Command(m_frame, ID_LAYER_CONTROL);
    EXPECT_EQ(m_tried, 1);
    EXPECT_EQ(apptest::ActiveDocument(m_frame), m_doc);
    EXPECT_EQ(Layers(), (std::vector<std::string>{"Track"}));
    EXPECT_TRUE(m_doc->GetMapWnd()->IsModified());
}

TEST_F(MapUnderDialog, AddNewLayerEndsInItsMap)
{
    const CString klz = m_folder.File("Roads.klz");
    DialogAnswerer answers;
    answers
        .Then([&](CWnd& name) {
            TryToCloseTheMap();
            name.SetDlgItemText(IDC_LAYER_NAME, "Roads");
            return DialogAnswerer::Press(name, IDOK);
        })
        .ThenFile(klz)
        .Then([&](CWnd& structure) {
            TryToCloseTheMap();
            return DialogAnswerer::Press(structure, IDCANCEL);
        });
    Command(m_frame, ID_NEW_LAYER);
    ASSERT_EQ(answers.Dialogs().size(), 3u);
    EXPECT_EQ(answers.Dialogs()[0].caption, "Add new layer");
    EXPECT_EQ(answers.Dialogs()[2].caption, "Layer data structure");
    EXPECT_EQ(m_tried, 2);
    EXPECT_EQ(apptest::ActiveDocument(m_frame), m_doc);
    EXPECT_EQ(Layers(), (std::vector<std::string>{"Track", "Wells", "Roads"}));
    EXPECT_TRUE(std::filesystem::exists(klz.GetString()));
}

} // namespace
