// The Browse Data bar over a layer file: records read lazily, sorted by id and by
// a field, Select by a typed condition against a raw count, and conditions that
// fail or try to write changing nothing.
#include "mapwindow/BrowseDataBar.h"
#include "mapwindow/browse/BrowseProgress.h"
#include "tests/mapwindow/browse/BrowseTestSupport.h"

#include "platform/controls/CHeaderCtrl.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/wnd/CMenu.h"
#include "platform/wnd/WndTestInput.h"

#include <sqlite3.h>

namespace {

using browsetest::BoxRecorder;
using browsetest::RecordsMap;

class BarTest : public ::testing::Test {
protected:
    explicit BarTest(int count = 2000)
        : records(count, [](int i) { CString s; s.Format("name%d", i % 50); return s; }, [](int i) { return i % 12; })
    {
    }
    void SetUp() override
    {
        bar.SetMapWindow(&records.map);
        AfxTestProcessEvents();
    }
    int SelectedCount() { return (int)records.map.GetMapModel()->GetSelectedObjects().GetCount(); }
    void Select(const char* condition)
    {
        bar.GetConditionEdit().SetWindowText(condition);
        bar.OnSelect();
    }

    RecordsMap records;
    browsetest::ShownBar shown;
    CBrowseDataBar& bar = shown.bar;
};

TEST_F(BarTest, OneTabPerLayerAndOnlyShownRowsRead)
{
    ASSERT_EQ(bar.GetListCount(), 1);
    EXPECT_EQ(bar.GetTabs().GetItemCount(), 1);
    CRecordListCtrl* list = bar.GetCurrentList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 2000);
    EXPECT_LT(list->GetRowsRead(), 100);   // one page, not the layer
    CHeaderCtrl* header = list->GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(list->GetItemText(0, 0), "1");   // ids ascending
    EXPECT_EQ(list->GetItemText(0, 1), "name0");   // record 0 has id 1

    list->EnsureVisible(1999, FALSE);
    AfxTestProcessEvents();
    EXPECT_EQ(list->GetItemText(1999, 0), "2000");
    EXPECT_LT(list->GetRowsRead(), 200);
}

// Numbers sort by value (10 after 9), texts by their bytes ("name10" before "name2").
TEST_F(BarTest, SortsByIdAndByFieldByItsType)
{
    CRecordListCtrl* list = bar.GetCurrentList();
    list->SortByColumn(0);   // the current column: descending
    EXPECT_FALSE(list->IsSortAscending());
    EXPECT_EQ(list->GetSortKeys().front(), 2000);
    // The application's progress window is told of every row read.
    struct Counter : CBrowseProgress {
        int* steps;
        explicit Counter(int* s) : steps(s) {}
        void Step() override { ++*steps; }
    };
    int steps = 0, upper = 0;
    SetBrowseProgressFactory([&](CWnd*, int n) -> std::unique_ptr<CBrowseProgress> {
        upper = n;
        return std::make_unique<Counter>(&steps);
    });
    list->SortByColumn(2);   // NUM
    SetBrowseProgressFactory(nullptr);
    EXPECT_EQ(upper, 2000);
    EXPECT_EQ(steps, 2000);
    EXPECT_TRUE(list->IsSortAscending());
    const auto numOf = [&](int id) {
        return records.Count(("select NUM from _MapMetaData where mapeID=" + std::to_string(id)).c_str());
    };
    std::vector<int> nums;
    for (int id : list->GetSortKeys())
        nums.push_back(numOf(id));
    EXPECT_TRUE(std::is_sorted(nums.begin(), nums.end()));
    EXPECT_EQ(nums.back(), 11);
    list->SortByColumn(2);   // the other way
    EXPECT_EQ(numOf(list->GetSortKeys().front()), 11);

    list->SortByColumn(1);   // NAME, as text
    std::vector<std::string> names;
    for (size_t i = 0; i < list->GetSortKeys().size(); i += 97)
        names.push_back(("name" + std::to_string((list->GetSortKeys()[i] - 1) % 50)));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.front(), "name0");
}

// Cancel in the progress window stops the reading of the column: the list
// keeps its order and its sort column.
TEST_F(BarTest, CancelWhileSortingLeavesTheOrderAsItWas)
{
    CRecordListCtrl* list = bar.GetCurrentList();
    const std::vector<int> before = list->GetSortKeys();
    struct Cancelled : CBrowseProgress {
        int steps = 0;
        void Step() override { ++steps; }
        bool IsCancelled() const override { return steps >= 500; }
    };
    int read = 0;
    SetBrowseProgressFactory([&](CWnd*, int) -> std::unique_ptr<CBrowseProgress> {
        struct Counted : Cancelled {
            int* out;
            explicit Counted(int* o) : out(o) {}
            ~Counted() override { *out = steps; }
        };
        return std::make_unique<Counted>(&read);
    });
    list->SortByColumn(2);
    SetBrowseProgressFactory(nullptr);
    EXPECT_EQ(read, 500);
    EXPECT_EQ(list->GetSortKeys(), before);
    EXPECT_EQ(list->GetSortColumn(), 0);
}

// The record list is a report list: a click on a header sorts through it (the
// bar is told), and the header shows the order by the report list's images.
TEST_F(BarTest, HeaderClicksSortAndTheHeaderShowsTheOrder)
{
    CRecordListCtrl* list = bar.GetCurrentList();
    CHeaderCtrl* header = list->GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    // The pixels of the image place at the left of a header item.
    const auto imageOf = [&](int column) {
        header->UpdateWindow();
        CRect r;
        header->GetItemRect(column, &r);
        std::vector<COLORREF> pixels;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.left + 26; ++x)
                pixels.push_back(header->GetSurfacePixel(x, y));
        return pixels;
    };
    const auto click = [&](int column) {
        CRect r;
        header->GetItemRect(column, &r);
        AfxTestMouse(header->m_hWnd, WM_LBUTTONDOWN, r.CenterPoint().x, r.CenterPoint().y, MK_LBUTTON);
        AfxTestMouse(header->m_hWnd, WM_LBUTTONUP, r.CenterPoint().x, r.CenterPoint().y, 0);
        AfxTestProcessEvents();
    };
    EXPECT_EQ(list->GetSortColumn(), 0);
    const auto down = imageOf(0), blank = imageOf(1);
    EXPECT_NE(down, blank);   // the IDs ascending

    click(2);   // NUM
    EXPECT_EQ(list->GetSortColumn(), 2);
    EXPECT_TRUE(list->IsSortAscending());
    const auto numOf = [&](int id) {
        return records.Count(("select NUM from _MapMetaData where mapeID=" + std::to_string(id)).c_str());
    };
    EXPECT_EQ(numOf(list->GetSortKeys().front()), 0);
    EXPECT_EQ(numOf(list->GetSortKeys().back()), 11);
    EXPECT_EQ(imageOf(2), down);
    EXPECT_EQ(imageOf(0), blank);

    click(2);   // the other way
    EXPECT_FALSE(list->IsSortAscending());
    EXPECT_EQ(numOf(list->GetSortKeys().front()), 11);
    const auto up = imageOf(2);
    EXPECT_NE(up, down);
    EXPECT_NE(up, blank);
    // The rows shown are the sorted ones, read as they are drawn.
    list->UpdateWindow();
    AfxTestProcessEvents();
    EXPECT_EQ(list->GetItemText(0, 2), "11");
    EXPECT_LT(list->GetRowsRead(), 200);
}

// A matched record shows the match colour, also as the list's selected row.
TEST_F(BarTest, AMatchedRowKeepsItsColourWhenSelected)
{
    Select("NUM = 3");
    CRecordListCtrl* list = bar.GetCurrentList();
    ASSERT_TRUE(list->IsMatched(4));   // row 3: record 3 has NUM 3
    list->SetFocus();
    list->SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->SetItemState(5, LVIS_SELECTED, LVIS_SELECTED);   // a selected row that is not matched
    list->UpdateWindow();
    AfxTestProcessEvents();
    CRect matched, plain;
    ASSERT_TRUE(list->GetSubItemRect(3, 1, LVIR_BOUNDS, matched));
    ASSERT_TRUE(list->GetSubItemRect(5, 1, LVIR_BOUNDS, plain));
    EXPECT_EQ(list->GetSurfacePixel(matched.right - 3, matched.CenterPoint().y), CRecordListCtrl::kMatchBack);
    const COLORREF selected = list->GetSurfacePixel(plain.right - 3, plain.CenterPoint().y);
    EXPECT_NE(selected, CRecordListCtrl::kMatchBack);
    EXPECT_NE(selected, RGB(255, 255, 255));   // the selection shows there
}

// Type-ahead walks the IDs in the order the list shows, not in ID order.
TEST_F(BarTest, TypeAheadFollowsTheOrderShownAfterASort)
{
    CRecordListCtrl* list = bar.GetCurrentList();
    list->SortByColumn(1);   // NAME: no longer in ID order
    const auto& keys = list->GetSortKeys();
    auto startsWith = [&](int i, char c) { return std::to_string(keys[(size_t)i])[0] == c; };
    ASSERT_FALSE(std::is_sorted(keys.begin(), keys.end()));
    // Each press moves to the next row shown, after the focused one, whose ID starts with 7.
    int focused = list->GetNextItem(-1, LVNI_FOCUSED);
    for (int press = 0; press < 3; ++press) {
        int expected = -1;
        for (int k = 1; k <= (int)keys.size() && expected < 0; ++k) {
            const int i = (std::max(focused, -1) + k) % (int)keys.size();
            if (startsWith(i, '7'))
                expected = i;
        }
        ASSERT_GE(expected, 0);
        list->SendMessage(WM_CHAR, '7', 0);
        focused = list->GetNextItem(-1, LVNI_FOCUSED);
        EXPECT_EQ(focused, expected) << "press " << press;
        EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), focused);
    }
}

TEST_F(BarTest, SelectMatchesTheRawCountAndHighlights)
{
    Select("NUM = 3 and NAME like 'name1%'");
    const int raw = records.Count("select count(*) from _MapMetaData where NUM = 3 and NAME like 'name1%'");
    ASSERT_GT(raw, 0);
    EXPECT_EQ(SelectedCount(), raw);
    CRecordListCtrl* list = bar.GetCurrentList();
    EXPECT_EQ((int)list->GetMatchedIds().size(), raw);
    EXPECT_TRUE(std::is_sorted(list->GetMatchedIds().begin(), list->GetMatchedIds().end()));

    Select("NUM = 99");   // nothing: selection and highlight cleared
    EXPECT_EQ(SelectedCount(), 0);
    EXPECT_TRUE(list->GetMatchedIds().empty());
}

TEST_F(BarTest, BadAndHostileConditionsChangeNothing)
{
    Select("NUM = 3");
    const int selected = SelectedCount();
    ASSERT_GT(selected, 0);
    const int rows = records.Count("select count(*) from _MapMetaData");
    for (const char* condition :
         {"NUM = = 3", "NUM = abs(-9223372036854775807 - 1)" /* fails while stepping */, "1; DROP TABLE _MapGeoData", "1; delete from _MapMetaData", "NUM=1; select 1",
          "1 union select 1; update _MapMetaData set NUM=0"}) {
        BoxRecorder boxes;
        Select(condition);
        ASSERT_EQ(boxes.boxes.size(), 1u) << condition;
        EXPECT_EQ(boxes.boxes[0].caption, "Error syntax") << condition;
        EXPECT_NE(boxes.boxes[0].type & MB_ICONSTOP, 0u);
        EXPECT_EQ(SelectedCount(), selected) << condition;
    }
    EXPECT_EQ(records.Count("select count(*) from _MapMetaData"), rows);
    EXPECT_EQ(records.Count("select count(*) from _MapGeoData"), rows);
    EXPECT_EQ(records.Count("select count(*) from _MapMetaData where NUM=0"), rows / 12 + (rows % 12 ? 1 : 0));

    BoxRecorder boxes;
    Select("");   // an empty condition does nothing at all
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(BarTest, AltAndALetterInTheConditionOpenTheMenuAndTypeNothing)
{
    HMENU menu = ::CreateMenu();
    HMENU view = ::CreatePopupMenu();
    ::AppendMenu(view, MF_STRING, 1, "&Quick Info");
    ::AppendMenu(menu, MF_POPUP, (UINT_PTR)view, "&View");
    ASSERT_TRUE(::SetMenu(shown.frame->GetSafeHwnd(), menu));
    CEdit& edit = bar.GetConditionEdit();
    edit.SetWindowText("NUM = 1");
    edit.SetFocus();
    AfxTestProcessEvents();
    ASSERT_TRUE(AfxTestSystemKeyStroke('V', "v", 0, true));
    AfxTestProcessEvents();
    EXPECT_TRUE(AfxTestMenuKey(VK_ESCAPE)) << "Alt+V opened no menu";
    AfxTestCloseMenus();
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "NUM = 1");
    // F10 opens the menu bar too.
    edit.SetFocus();
    ASSERT_TRUE(AfxTestSystemKeyStroke(VK_F10));
    AfxTestProcessEvents();
    EXPECT_TRUE(AfxTestMenuKey(VK_ESCAPE)) << "F10 opened no menu";
    AfxTestCloseMenus();
}

TEST(BrowseBarEmpty, AMapWithoutLayersHasNoTabs)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(20, 20, 420, 320)));
    CBrowseDataBar bar;
    ASSERT_TRUE(bar.Create("Browse Data", frame, 55006, 0x50002800));
    CMUIMap map;
    bar.SetMapWindow(&map);
    EXPECT_EQ(bar.GetListCount(), 0);
    EXPECT_EQ(bar.GetTabs().GetItemCount(), 0);
    bar.OnSelect();   // nothing to run on
    bar.DestroyWindow();
    frame->DestroyWindow();
}

} // namespace
