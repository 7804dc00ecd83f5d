// The Layer display properties of a database layer whose table keeps heights
// (and measures) with every vertex: a page asks for the values drawn vertices
// take, only those the table keeps; a value typed is kept as typed, less the
// blanks around it, and reaches the layer at the Layer Control's OK; a text
// no number reads from is refused with a message, the sheet open, nothing kept.
#include "tests/dialogs/layers/LayerDialogsTestSupport.h"
#include "tests/model/store/PgSocketSettings.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "dialogs/LayerControlDlg.h"
#include "dialogs/LayerPropertySheet.h"
#include "model/store/LayerStore.h"
#include "model/store/PgConnection.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/resource.h"

#include <functional>
#include <memory>
#include <string>

using namespace layertest;

namespace {

class DrawnVertexPage : public ::testing::Test {
protected:
    // `table` of the column `column` (0 for none), opened as the map's layer.
    CMapLayer* OpenTable(const char* column)
    {
        CThrowawayPgCluster::ForTests().Psql(
            std::string("DROP TABLE IF EXISTS drawn; CREATE TABLE drawn (id serial PRIMARY KEY, geom geometry(") +
            column + ", 0));");
        CString error, notes;
        CMapLayer* layer = map.model.OpenTableLayer(
            std::shared_ptr<CPgConnection>(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr)),
            "public", "drawn", nullptr, error, notes);
        EXPECT_NE(layer, nullptr) << error.GetString();
        return layer;
    }

    // The Layer Control's Display sheet of the map's one layer, answered by
    // `sheet`, then the Layer Control's OK.
    void Display(const std::function<int(CLayerPropertySheet&)>& sheet)
    {
        answers.Then([](CWnd& w) {
            auto& dlg = dynamic_cast<CLayerControlDlg&>(w);
            CWnd* cell = dlg.GetGrid().GetNameCell(0);
            CRect rect;
            cell->GetWindowRect(&rect);
            dlg.GetGrid().ScreenToClient(&rect);
            ClickAt(dlg.GetGrid().GetSafeHwnd(), rect.left + 3, rect.top + 3);
            EXPECT_EQ(dlg.GetGrid().GetCurrentRow(), 0);
            Click(dlg, IDC_LAYER_DISPLAY);
            return ClickButton(dlg, IDOK);
        });
        answers.Then([&](CWnd& w) { return sheet(dynamic_cast<CLayerPropertySheet&>(w)); });
        CLayerControlDlg dialog(&map, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }

    static CWnd& ShowPage(CLayerPropertySheet& sheet)
    {
        sheet.SetActivePage(&sheet.m_DrawnPage);
        AfxTestProcessEvents();
        return sheet.m_DrawnPage;
    }

    FakeMapWindow map;
    DialogAnswerer answers;
    ModalRecorder boxes;
};

TEST_F(DrawnVertexPage, AValueTypedIsKeptAndABadOneRefusedWithNothingKept)
{
    CMapLayer* layer = OpenTable("PointZ");
    ASSERT_NE(layer, nullptr);
    Display([&](CLayerPropertySheet& sheet) {
        EXPECT_EQ(sheet.GetPageCount(), 4);
        CWnd& page = ShowPage(sheet);
        EXPECT_TRUE(Item(page, IDC_DRAWN_HEIGHT)->IsWindowVisible());
        EXPECT_FALSE(Item(page, IDC_DRAWN_MEASURE)->IsWindowVisible()) << "the table keeps no measure";
        for (const char* bad : {"1,5", "nan", "inf", "12 m", "1e999"}) {
            SCOPED_TRACE(bad);
            boxes.Clear();
            TypeInto(page, IDC_DRAWN_HEIGHT, bad);
            EXPECT_EQ(DialogAnswerer::Press(sheet, IDOK), IDCANCEL) << "the sheet stays open";
            EXPECT_EQ(boxes.Boxes().size(), 1u);
            if (!boxes.Boxes().empty()) {
                EXPECT_NE(boxes.Boxes()[0].text.Find("The height for drawn vertices is not kept"), -1)
                    << boxes.Boxes()[0].text.GetString();
            }
            EXPECT_TRUE(layer->GetStore().GetDrawnVertexValues().Empty());
        }
        TypeInto(page, IDC_DRAWN_HEIGHT, " 123.456 ");
        boxes.Clear();
        const int ended = DialogAnswerer::Press(sheet, IDOK);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(sheet.GetDrawnValues().height, "123.456");
        return ended;
    });
    EXPECT_EQ(layer->GetStore().GetDrawnVertexValues().height, "123.456");
    EXPECT_TRUE(layer->GetStore().GetDrawnVertexValues().measure.IsEmpty());

    // Shown again with the value kept; a bad one typed over it and the sheet
    // cancelled leaves it; emptied, none is given.
    Display([&](CLayerPropertySheet& sheet) {
        CWnd& page = ShowPage(sheet);
        EXPECT_EQ(TextOf(page, IDC_DRAWN_HEIGHT), "123.456");
        TypeInto(page, IDC_DRAWN_HEIGHT, "abc");
        EXPECT_EQ(DialogAnswerer::Press(sheet, IDOK), IDCANCEL);
        return DialogAnswerer::Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(layer->GetStore().GetDrawnVertexValues().height, "123.456");
    Display([&](CLayerPropertySheet& sheet) {
        TypeInto(ShowPage(sheet), IDC_DRAWN_HEIGHT, "");
        return DialogAnswerer::Press(sheet, IDOK);
    });
    EXPECT_TRUE(layer->GetStore().GetDrawnVertexValues().Empty());
}

// A table keeping both asks for both, and a bad measure keeps neither.
TEST_F(DrawnVertexPage, OnlyWhatTheTableKeepsIsAskedFor)
{
    CMapLayer* layer = OpenTable("LineStringZM");
    ASSERT_NE(layer, nullptr);
    Display([&](CLayerPropertySheet& sheet) {
        CWnd& page = ShowPage(sheet);
        EXPECT_TRUE(Item(page, IDC_DRAWN_MEASURE)->IsWindowVisible());
        TypeInto(page, IDC_DRAWN_HEIGHT, "-2.5");
        TypeInto(page, IDC_DRAWN_MEASURE, "7,0");
        EXPECT_EQ(DialogAnswerer::Press(sheet, IDOK), IDCANCEL);
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        if (!boxes.Boxes().empty()) {
            EXPECT_NE(boxes.Boxes().back().text.Find("The measure for drawn vertices is not kept"), -1);
        }
        EXPECT_TRUE(sheet.GetDrawnValues().Empty()) << "neither kept";
        TypeInto(page, IDC_DRAWN_MEASURE, "7e0");
        return DialogAnswerer::Press(sheet, IDOK);
    });
    EXPECT_EQ(layer->GetStore().GetDrawnVertexValues(), (DrawnVertexValues{"-2.5", "7e0"}));
}

TEST_F(DrawnVertexPage, ATableKeepingNeitherShowsNoSuchPage)
{
    ASSERT_NE(OpenTable("Point"), nullptr);
    Display([&](CLayerPropertySheet& sheet) {
        EXPECT_EQ(sheet.GetPageCount(), 3);
        return DialogAnswerer::Press(sheet, IDOK);
    });
}

} // namespace
