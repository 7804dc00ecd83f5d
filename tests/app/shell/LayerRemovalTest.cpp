// A layer removed in the Layer Control of the running program is a change of
// the map as any other: the workspace file keeps its row until the map is
// saved, File > Close answered No leaves the file as it was, and the map
// opened again has the layer.
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapNode.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/resource.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> WorkspaceRows(const CString& path)
{
    std::vector<std::string> rows;
    CSQLiteDatabase db;
    EXPECT_EQ(db.OpenExisting(path), SQLITE_OK);
    CSQLiteStatement stmt;
    db.Prepare("select LayerName from _LayerProperty order by rowid;", stmt);
    while (stmt.Step() == SQLITE_ROW)
        rows.push_back(stmt.ColumnText(0).GetString());
    return rows;
}

class LayerRemoval : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        CMUIMap writer;
        writer.GetMapModel()->AddLayer(new CMapLayer("Track"));
        writer.GetMapModel()->AddLayer(new CMapLayer("Wells"));
        ASSERT_TRUE(writer.SaveWorkspace(m_workspace));
    }

    CKolvoDoc* Open(CMainFrame* frame)
    {
        DialogAnswerer answers;
        answers.ThenFile(m_workspace);
        Command(frame, ID_FILE_OPEN);
        return apptest::ActiveDocument(frame);
    }

    // The program on the map, with a place drawn in Wells and not saved.
    CKolvoDoc* StartWithAPlaceInWells()
    {
        m_frame = StartWithWorkspace(m_workspace);
        CKolvoDoc* doc = m_frame ? apptest::ActiveDocument(m_frame) : nullptr;
        if (!doc)
            return nullptr;
        auto* node = new CMapNode;
        node->SetPosition(10, 20);
        doc->GetMapModel()->GetLastLayer()->AddObject(node, TRUE);
        return doc;
    }

    // Layer Control: Remove of the last row (Wells), OK.
    void RemoveWells(CMainFrame* frame)
    {
        DialogAnswerer answers;
        answers.Then([](CWnd& control) {
            control.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LAYER_REMOVE, BN_CLICKED), 0);
            return DialogAnswerer::Press(control, IDOK);
        });
        ModalRecorder boxes({IDYES});
        Command(frame, ID_LAYER_CONTROL);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
    }

    testsupport::TempFolder m_folder{"layerremoval"};
    const CString m_workspace = m_folder.File("map.kwz");
    CMainFrame* m_frame = nullptr;
};

TEST_F(LayerRemoval, IsWrittenAtTheSaveAndGivenUpByCloseWithoutSaving)
{
    CKolvoDoc* doc = StartWithAPlaceInWells();
    ASSERT_NE(doc, nullptr);
    CMainFrame* frame = m_frame;
    const std::string before = gpstest::ReadFile(m_workspace.GetString());

    ASSERT_NO_FATAL_FAILURE(RemoveWells(frame));
    ASSERT_EQ(doc->GetMapModel()->GetLayerCount(), 1);
    EXPECT_EQ(WorkspaceRows(m_workspace), (std::vector<std::string>{"Track", "Wells"}));
    {
        // No to the map's question, No to each layer's.
        ModalRecorder boxes({IDNO}, IDNO);
        Command(frame, ID_FILE_CLOSE);
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes()[0].text, "The map has changed. Do you want to save the changes?");
    }
    EXPECT_EQ(apptest::ActiveDocument(frame), nullptr);
    EXPECT_EQ(gpstest::ReadFile(m_workspace.GetString()), before) << "the workspace file changed";

    // Opened again: both layers, Wells without what was not saved.
    doc = Open(frame);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetMapModel()->GetLayerCount(), 2);
    EXPECT_EQ(doc->GetMapModel()->GetLastLayer()->GetName(), "Wells");
    EXPECT_EQ(doc->GetMapModel()->GetLastLayer()->GetObjectCount(), 0);

    // Removed and saved, the row goes, and the layer's file keeps what was
    // drawn in it.
    CMapLayer* again = doc->GetMapModel()->GetLastLayer();
    const CString file = again->GetFilePath();
    auto* node = new CMapNode;
    node->SetPosition(30, 40);
    again->AddObject(node, TRUE);
    ASSERT_NO_FATAL_FAILURE(RemoveWells(frame));
    {
        ModalRecorder boxes({}, IDOK);
        Command(frame, ID_FILE_SAVE);
    }
    EXPECT_EQ(WorkspaceRows(m_workspace), (std::vector<std::string>{"Track"}));
    CSQLiteDatabase layerFile;
    ASSERT_EQ(layerFile.OpenExisting(file), SQLITE_OK);
    EXPECT_EQ(layerFile.QueryInt("select count(*) from _MapGeoData;"), 1);
}

// A layer removed and loaded again before the save comes back as it was left,
// with what was drawn in it.
TEST_F(LayerRemoval, ALayerLoadedAgainComesBackAsItWasLeft)
{
    CKolvoDoc* doc = StartWithAPlaceInWells();
    ASSERT_NE(doc, nullptr);
    CMainFrame* frame = m_frame;
    CMapLayer* wells = doc->GetMapModel()->GetLastLayer();
    const CString file = wells->GetFilePath();
    ASSERT_NO_FATAL_FAILURE(RemoveWells(frame));
    {
        DialogAnswerer answers;
        answers.ThenFile(file);
        ModalRecorder boxes({}, IDOK);
        Command(frame, ID_LOAD_LAYER);
    }
    ASSERT_EQ(doc->GetMapModel()->GetLayerCount(), 2);
    EXPECT_EQ(doc->GetMapModel()->GetLastLayer(), wells);
    EXPECT_EQ(wells->GetObjectCount(), 1);
    {
        ModalRecorder boxes({}, IDOK);
        Command(frame, ID_FILE_SAVE);
    }
    EXPECT_EQ(WorkspaceRows(m_workspace), (std::vector<std::string>{"Track", "Wells"}));
}

} // namespace
