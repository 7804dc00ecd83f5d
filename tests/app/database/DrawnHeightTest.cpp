// A surveyor's team table of points with heights, in the running program: a
// point placed by hand is refused at the save until the layer is given a
// height for drawn vertices in the Layer Control's Display sheet; then it is
// written with that height to the digit, and the map opened again, its layer
// renamed meanwhile, gives the height back.
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "dialogs/LayerControlDlg.h"
#include "dialogs/LayerPropertySheet.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapNode.h"
#include "model/store/LayerStore.h"
#include "platform/controls/CListBox.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "resources/resource.h"
#include "tests/app/database/ConnectionDialogAnswer.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/app/shell/AppTestSupport.h"
#include "tests/dialogs/layers/LayerDialogsTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Each test uses its own folder under the fixture and the shared cluster, whose `team_points`
// table it recreates.
class DrawnHeight : public apptest::AppTest {
protected:
    // A node placed by hand at (x, y) in the map's last layer.
    static void PlaceNode(CKolvoDoc* doc, double x, double y)
    {
        // The last layer, which in the test is the database layer just added.
        CMapLayer* layer = doc->GetMapModel()->GetLastLayer();
        auto* node = new CMapNode;
        node->SetPosition(x, y);
        // The layer is handed the node; the helper keeps no pointer to it.
        layer->AddObject(node, TRUE);
        // Changes are saved on the node before File > Save is run, so the save sees the new point.
        node->SaveChanges();
    }

    // File > Save; the messages it showed.
    std::vector<CString> Save(CMainFrame* frame)
    {
        // Boxes are recorded only while this save runs, so each call returns just its own
        // messages.
        ModalRecorder boxes;
        Command(frame, ID_FILE_SAVE);
        std::vector<CString> texts;
        for (const MessageBoxRequest& box : boxes.Boxes())
            texts.push_back(box.text);
        // An empty result means the save went through without a message.
        return texts;
    }

    testsupport::TempFolder m_folder{"drawnheight"};
};

// Selects the Layer Control's row of `name`.
void SelectLayer(CLayerControlDlg& dialog, const char* name)
{
    // Every row is tested, and each row whose text equals `name` is clicked.
    for (int r = 0; r < dialog.GetGrid().GetRowCount(); ++r) {
        CString text;
        dialog.GetGrid().GetRowText(r, text);
        if (text != name)
            continue;
        CWnd* cell = dialog.GetGrid().GetNameCell(r);
        CRect rect;
        cell->GetWindowRect(&rect);
        // The cell's screen rectangle is turned into the grid's client coordinates, as the click
        // is sent to the grid window.
        dialog.GetGrid().ScreenToClient(&rect);
        // Clicking 3 pixels inside the top-left corner lands on the name cell itself rather than
        // its border.
        layertest::ClickAt(dialog.GetGrid().GetSafeHwnd(), rect.left + 3, rect.top + 3);
    }
}
}

TEST_F(DrawnHeight, APointDrawnInATableOfHeightsIsSavedWithTheHeightGivenInLayerProperties)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    // A PointZ table with one row at height 301.25, the row that must stay as it is.
    cluster.Psql("DROP TABLE IF EXISTS team_points; CREATE TABLE team_points (gid serial PRIMARY KEY, "
                 "geom geometry(PointZ, 0)); INSERT INTO team_points (geom) VALUES ('POINT Z (1 2 301.25)');");
    const CString workspace = m_folder.File("team.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    CMainFrame* frame = StartWithWorkspace(workspace);
    ASSERT_NE(frame, nullptr);
    CKolvoDoc* doc = apptest::ActiveDocument(frame);
    ASSERT_NE(doc, nullptr);
    {
        DialogAnswerer answers;
        answers.Then(ConnectionDialogAnswer(cluster.Folder(), std::to_string(cluster.Port())))
            .Then([&](CWnd& dialog) {
                auto* list = static_cast<CListBox*>(dialog.GetDlgItem(IDC_DB_TABLES));
                for (int i = 0; list && i < list->GetCount(); ++i) {
                    CString line;
                    list->GetText(i, line);
                    // The trailing space keeps names that only start with team_points from
                    // matching; with no match, OK is pressed with nothing selected and the layer
                    // count assertion fails.
                    if (line.Find("public.team_points ") == 0)
                        list->SetCurSel(i);
                }
                return DialogAnswerer::Press(dialog, IDOK);
            });
        ModalRecorder boxes;
        Command(frame, ID_ADD_DATABASE_LAYER);
        ASSERT_EQ(doc->GetMapModel()->GetLayerCount(), 2);
    }

    // Nothing given: refused, saying where to give a height.
    PlaceNode(doc, 5, 6);
    // A hand-placed node in a Z table with no height given must be refused.
    std::vector<CString> told = Save(frame);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Find("give the layer a height for drawn vertices in Layer Properties"), -1)
        << told[0].GetString();
    // Still one row: the refused save wrote nothing to the table.
    EXPECT_EQ(cluster.Psql("SELECT count(*) FROM team_points"), "1");

    // Layer Control > Display > Drawn vertices.
    {
        DialogAnswerer answers;
        answers
            .Then([](CWnd& w) {
                // A reference dynamic_cast throws std::bad_cast if the dialog that opened is of
                // another type.
                auto& dialog = dynamic_cast<CLayerControlDlg&>(w);
                SelectLayer(dialog, "team_points");
                // Display then OK closes the Layer Control and opens the layer's property sheet,
                // the second dialog.
                layertest::Click(dialog, IDC_LAYER_DISPLAY);
                return layertest::ClickButton(dialog, IDOK);
            })
            .Then([](CWnd& w) {
                auto& sheet = dynamic_cast<CLayerPropertySheet&>(w);
                // The page is made active and events are processed so its controls exist before
                // text is typed into them.
                sheet.SetActivePage(&sheet.m_DrawnPage);
                AfxTestProcessEvents();
                layertest::TypeInto(sheet.m_DrawnPage, IDC_DRAWN_HEIGHT, "123.456");
                return DialogAnswerer::Press(sheet, IDOK);
            });
        ModalRecorder boxes;
        Command(frame, ID_LAYER_CONTROL);
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
        ASSERT_EQ(answers.Dialogs().size(), 2u);
    }
    told = Save(frame);
    EXPECT_TRUE(told.empty()) << told[0].GetString();
    // The old row keeps 301.25 and the new node at (5, 6) gets exactly 123.456; ST_Z as text shows
    // every digit written.
    EXPECT_EQ(cluster.Psql("SELECT string_agg(ST_AsText(geom) || ' ' || ST_Z(geom)::text, ', ' ORDER BY gid) "
                           "FROM team_points"),
              "POINT Z (1 2 301.25) 301.25, POINT Z (5 6 123.456) 123.456");

    // Renamed, which the workspace takes at once, and closed unsaved.
    {
        DialogAnswerer answers;
        answers
            .Then([](CWnd& w) {
                auto& dialog = dynamic_cast<CLayerControlDlg&>(w);
                SelectLayer(dialog, "team_points");
                layertest::Click(dialog, IDC_LAYER_RENAME);
                return layertest::ClickButton(dialog, IDOK);
            })
            .Then([](CWnd& rename) {
                // Typed with a space; after reopening, the layer is expected as Team_points.
                layertest::TypeInto(rename, IDC_LAYER_NAME, "Team points");
                return layertest::ClickButton(rename, IDOK);
            });
        ModalRecorder boxes;
        Command(frame, ID_LAYER_CONTROL);
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    }

    // Closed and opened again: the layer, under its new name, has the height.
    {
        ModalRecorder noSave({}, IDNO);
        // Closed without saving, so only what the workspace took at once survives.
        m_app.CloseAllDocuments(FALSE);
        AfxTestProcessEvents();
    }
    {
        ModalRecorder boxes;
        m_app.OpenDocumentFile(workspace);
        AfxTestProcessEvents();
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    }
    doc = apptest::ActiveDocument(frame);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetMapModel()->GetLayerCount(), 2);
    // The renamed layer comes back under the name the workspace took.
    EXPECT_EQ(doc->GetMapModel()->GetLastLayer()->GetName(), "Team_points");
    PlaceNode(doc, 7, 8);
    told = Save(frame);
    EXPECT_TRUE(told.empty()) << told[0].GetString();
    // The node at (7, 8) is written with the height given before the rename, so that height was
    // kept under the new name.
    EXPECT_EQ(cluster.Psql("SELECT ST_Z(geom)::text FROM team_points WHERE ST_X(geom) = 7"), "123.456");
}
