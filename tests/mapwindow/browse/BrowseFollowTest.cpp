// The Browse Data bar follows what it shows: a layer removed from the map while
// the bar is shown is let go before it is freed (Select then reads nothing of
// it), the tabs follow the layer list and names, and a shown bar follows the
// active map window.
#include "mapwindow/BrowseDataBar.h"
#include "model/layers/MapNotify.h"
#include "tests/mapwindow/browse/BrowseTestSupport.h"

#include "platform/controls/CHeaderCtrl.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/wnd/WndTestInput.h"

namespace {

using browsetest::RecordsMap;

CString Name(int i)
{
    CString s;
    s.Format("name%d", i % 5);
    return s;
}

class FollowTest : public ::testing::Test {
protected:
    FollowTest() : a(40, Name, [](int i) { return i % 4; }), b(30, Name, [](int i) { return i % 3; }) {}
    void SetUp() override
    {
        // A second layer above the records, on a file of its own.
        second = new CMapLayer("Second");
        CMapModel* model = a.map.GetMapModel();
        const CString path = a.folder.File("Second.mpl");
        ASSERT_EQ(model->CreateLayerDatabase(path, second), 1);
        model->AddLayer(second);
        ASSERT_TRUE(model->OpenLayer(path, second));
        bar.SetMapWindow(&a.map);
        AfxTestProcessEvents();
    }
    CString TabText(int tab)
    {
        char text[64] = {};
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        bar.GetTabs().GetItem(tab, &item);
        return text;
    }
    int Selected(RecordsMap& records) { return (int)records.map.GetMapModel()->GetSelectedObjects().GetCount(); }

    RecordsMap a, b;
    CMapLayer* second = nullptr;
    browsetest::ShownBar shown;
    CBrowseDataBar& bar = shown.bar;
};

// Layer Control's removal: out of the list, told, then freed; Select comes after.
TEST_F(FollowTest, ALayerRemovedWhileShownIsLetGoBeforeItIsFreed)
{
    ASSERT_EQ(bar.GetListCount(), 2);
    ASSERT_EQ(bar.GetCurrentList()->GetLayer(), a.layer);
    bar.GetConditionEdit().SetWindowText("NUM = 1");
    CMapModel* model = a.map.GetMapModel();
    model->RemoveLayer(a.layer);
    a.map.NotifyParent(MAPA_LAYER_REMOVED, a.layer, 0);
    delete a.layer;
    a.layer = nullptr;
    bar.OnSelect();   // reads nothing of the freed layer
    AfxTestProcessEvents();

    ASSERT_EQ(bar.GetListCount(), 1);
    EXPECT_EQ(bar.GetTabs().GetItemCount(), 1);
    EXPECT_EQ(TabText(0), "Second");
    EXPECT_EQ(bar.GetCurrentList()->GetLayer(), second);
}

// Fields the map says changed without Layer Structure (a database layer
// that took its table's fields another editor changed) are shown anew.
TEST_F(FollowTest, FieldsTheMapSaysChangedAreShownAnew)
{
    CRecordListCtrl* list = bar.GetCurrentList();
    ASSERT_EQ(list->GetLayer(), a.layer);
    const int columns = list->GetHeaderCtrl()->GetItemCount();
    const CString oldColumns = a.layer->GetMetaDataColumns();
    a.layer->RemoveField(a.layer->FindField("NUM"));
    a.layer->RebuildMetaDataTable(oldColumns, {"mapeID", "NAME"}, a.layer->GetMetaDataColumns());
    a.map.GetMapModel()->FieldsChanged(a.layer);
    AfxTestProcessEvents();
    EXPECT_EQ(bar.GetCurrentList()->GetHeaderCtrl()->GetItemCount(), columns - 1);
}

TEST_F(FollowTest, TabsFollowLayersAddedMovedAndRenamed)
{
    // The second tab shown stays shown when the layers change places.
    bar.GetTabs().SetCurSel(1);
    a.map.GetMapModel()->SwapLayers(a.layer, second);
    AfxTestProcessEvents();
    ASSERT_EQ(bar.GetListCount(), 2);
    EXPECT_EQ(TabText(0), "Second");
    EXPECT_EQ(TabText(1), "Parcels");
    EXPECT_EQ(bar.GetCurrentList()->GetLayer(), second);

    second->SetName("Renamed");
    a.map.NotifyParent(MAPA_LAYER_RENAMED, second, 0);
    EXPECT_EQ(TabText(0), "Renamed");

    a.layer->SetEditable(TRUE);
    a.map.NotifyParent(MAPA_LAYER_EDITABLE, a.layer, 0);
    EXPECT_TRUE(bar.GetList(1)->IsEditable());
}

TEST_F(FollowTest, AShownBarFollowsTheActiveMapAndSelectsThere)
{
    CBrowseDataBar::MapActivated(&b.map);
    EXPECT_EQ(bar.GetMap(), &b.map);
    ASSERT_EQ(bar.GetListCount(), 1);
    EXPECT_EQ(bar.GetCurrentList()->GetLayer(), b.layer);
    bar.GetConditionEdit().SetWindowText("NUM = 2");
    bar.OnSelect();
    EXPECT_EQ(Selected(b), b.Count("select count(*) from _MapMetaData where NUM = 2"));
    EXPECT_EQ(Selected(a), 0);

    // Hidden, the bar is rebuilt when shown again, not before.
    bar.ShowWindow(SW_HIDE);
    CBrowseDataBar::MapActivated(&a.map);
    EXPECT_EQ(bar.GetMap(), &b.map);
}

TEST_F(FollowTest, AMapThatGoesTakesItsTabsWithIt)
{
    {
        RecordsMap c(5, Name, [](int i) { return i; });
        bar.SetMapWindow(&c.map);
        ASSERT_EQ(bar.GetListCount(), 1);
    }
    EXPECT_EQ(bar.GetMap(), nullptr);
    EXPECT_EQ(bar.GetListCount(), 0);
    bar.OnSelect();
    bar.OnQueryBuilder();
}

} // namespace
