// The drop-list combo over sources of any length: only the shown lines are read,
// keys move the value with the list closed, resizing keeps whole lines, the list
// opens above a combo near the screen's bottom, and type-ahead.
#include "mapwindow/browse/ComboItemSource.h"
#include "mapwindow/browse/DropListCombo.h"
#include "platform/wnd/WndTestInput.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

namespace {

// "Item 0000000" ... in ascending order; counts what is read.
class CountingSource : public CComboItemSource {
public:
    // Each source reports a fixed count and builds item text on demand, so a list of a million
    // items costs no storage. The sorted flag defaults to true and is reported through IsSorted.
    explicit CountingSource(int count, bool sorted = true) : m_count(count), m_sorted(sorted) {}
    int GetCount() override { return m_count; }
    // Each call adds one to reads, which lets the tests bound how many lines a search or a paint
    // reads. The index is zero-padded to seven digits so text order equals index order: 42 gives
    // "Item 0000042" and sorts before "Item 0000100".
    CString GetItemText(int index) override
    {
        ++reads;
        char text[32];
        std::snprintf(text, sizeof text, "Item %07d", index);
        return text;
    }
    int IsSorted() override { return m_sorted; }
    long reads = 0;

private:
    int m_count;
    bool m_sorted;
};

class WordSource : public CComboItemSource {
public:
    // The words are in order only when case is ignored, since "Banana" sits between "apple" and
    // "banjo". This lets the tests check that prefix searches ignore case while the exact search
    // does not.
    std::vector<const char*> words{"apple", "Banana", "banjo", "cherry", "date"};
    int GetCount() override { return (int)words.size(); }
    CString GetItemText(int index) override { return words[(size_t)index]; }
    int IsSorted() override { return 1; }
};

// Each test gets a visible popup host with the combo as its child 1002. TearDown closes the drop
// list before destroying the combo, so no open list is left behind its owner.
class DropListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const CString cls = AfxRegisterWndClass(0);
        ASSERT_TRUE(host.CreateEx(0, cls, "host", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 30), &host, 1002));
    }
    void TearDown() override
    {
        combo.GetDropList().CloseUp();
        combo.DestroyWindow();
        host.DestroyWindow();
    }
    CWnd host;
    CDropListCombo combo;
};

TEST(ComboItemSource, SortedSearchesBisectAndWrap)
{
    WordSource words;
    // Ignoring case, "BAN" first matches "Banana" at 1, ahead of "banjo" at 2.
    EXPECT_EQ(words.FindString(0, "BAN"), 1);        // first of the prefix, case ignored
    EXPECT_EQ(words.FindString(3, "ban"), 1);        // nothing from 3 on: wraps to the start
    EXPECT_EQ(words.FindStringBefore(3, "ban"), 2);  // the last one before 3
    EXPECT_EQ(words.FindStringExact(0, "banjo"), 2);
    EXPECT_EQ(words.FindStringExact(0, "BANJO"), -1);
    EXPECT_EQ(words.FindString(0, "zebra"), -1);

    CountingSource million(1000000);
    EXPECT_EQ(million.FindString(0, "Item 0765432"), 765432);
    // Bisecting a million sorted items needs about 20 reads, since 2^20 is just over a million. A
    // linear scan to 765432 would far exceed the bound of 64.
    EXPECT_LT(million.reads, 64);   // a bisection, not a scan
}

TEST_F(DropListTest, CurrentEntryIsTheOnlyOneHeld)
{
    CountingSource source(1000000);
    combo.SetItemSource(&source);
    EXPECT_EQ(combo.GetCount(), 1000000);
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(combo.SetCurSel(999999), -1);
    EXPECT_EQ(combo.GetCurSel(), 999999);
    // The base combo box holds a single entry, the current item's text, while the combo's own
    // GetCount reports the source's million.
    EXPECT_EQ(combo.CComboBox::GetCount(), 1);
    CString shown;
    combo.GetWindowText(shown);
    EXPECT_EQ(shown, "Item 0999999");
    EXPECT_EQ(combo.SetCurSel(5), 999999);
    EXPECT_EQ(combo.SetCurSel(1000000), -1);   // out of range: no entry
    EXPECT_EQ(combo.GetCurSel(), -1);
    // The search ignores case, so "item 0000042" selects "Item 0000042".
    EXPECT_EQ(combo.SelectString(0, "item 0000042"), 42);
    EXPECT_EQ(combo.GetCurSel(), 42);
}

TEST_F(DropListTest, MillionItemsOpenReadingOnlyTheShownLines)
{
    CountingSource source(1000000);
    combo.SetItemSource(&source);
    combo.SetCurSel(500000);
    // Reads from SetCurSel are cleared, so the bounds below count only the opening and the keys.
    source.reads = 0;
    AfxTestMouse(combo.GetSafeHwnd(), WM_LBUTTONDOWN, 20, 5, MK_LBUTTON);
    AfxTestProcessEvents();
    CComboDropList& list = combo.GetDropList();
    ASSERT_TRUE(list.IsDropped());
    EXPECT_EQ(list.GetCurrentItem(), 500000);
    EXPECT_EQ(list.GetVisibleLines(), 10);
    // With 10 visible lines, 30 reads allow up to three paints of the shown page and no reading of
    // the rest.
    EXPECT_LE(source.reads, 3 * list.GetVisibleLines());   // a paint or two of ten lines
    // The current item 500000 must lie on the shown page, so the top index plus 10 must pass it.
    EXPECT_GE(list.GetTopIndex() + list.GetVisibleLines(), 500001);

    AfxTestKeyStroke(combo.GetSafeHwnd(), VK_END);
    AfxTestProcessEvents();
    EXPECT_EQ(combo.GetCurSel(), 999999);
    // End selects the last item and scrolls to a full last page: 1000000 - 10 = 999990.
    EXPECT_EQ(list.GetTopIndex(), 999990);
    AfxTestKeyStroke(combo.GetSafeHwnd(), VK_RETURN);
    AfxTestProcessEvents();
    EXPECT_FALSE(list.IsDropped());
    EXPECT_LT(source.reads, 200);
}

TEST_F(DropListTest, KeysMoveTheValueOfAClosedCombo)
{
    CountingSource source(100);
    combo.SetItemSource(&source);
    combo.SetCurSel(7);
    combo.SetFocus();
    AfxTestKeyStroke(combo.GetSafeHwnd(), VK_DOWN);
    AfxTestProcessEvents();
    EXPECT_EQ(combo.GetCurSel(), 8);
    EXPECT_FALSE(combo.IsDropped());
    AfxTestKeyStroke(combo.GetSafeHwnd(), VK_HOME);
    AfxTestKeyStroke(combo.GetSafeHwnd(), VK_UP);   // clamped at the first item
    AfxTestProcessEvents();
    EXPECT_EQ(combo.GetCurSel(), 0);
    AfxTestKey(combo.GetSafeHwnd(), VK_DOWN, true, nullptr, 0, true);   // Alt+Down opens
    AfxTestKey(combo.GetSafeHwnd(), VK_DOWN, false, nullptr, 0, true);
    AfxTestProcessEvents();
    EXPECT_TRUE(combo.IsDropped());
}

TEST_F(DropListTest, ResizingKeepsWholeLines)
{
    CountingSource source(100);
    combo.SetItemSource(&source);
    combo.GetDropList().CreateList();
    combo.GetDropList().DropDown();
    CComboDropList& list = combo.GetDropList();
    ASSERT_TRUE(list.IsDropped());
    // The host at y = 100 leaves room below the combo. Direction 0 is the case checked in
    // OpensAboveAComboNearTheScreenBottom.
    ASSERT_EQ(list.GetDirection(), 1);
    CRect client;
    list.GetClientRect(&client);
    const int h = list.GetLineHeight();
    AfxTestMouse(list.GetSafeHwnd(), WM_LBUTTONDOWN, client.right - 1, client.bottom - 1, MK_LBUTTON);
    // The bottom-right corner is dragged up to four and a half lines; the list keeps whole lines
    // only, so it drops to 4.
    AfxTestMouse(list.GetSafeHwnd(), WM_MOUSEMOVE, client.right - 1, 4 * h + h / 2, MK_LBUTTON);
    AfxTestMouse(list.GetSafeHwnd(), WM_LBUTTONUP, client.right - 1, 4 * h + h / 2, 0);
    AfxTestProcessEvents();
    EXPECT_EQ(list.GetVisibleLines(), 4);
    CRect window;
    list.GetWindowRect(&window);
    // The window height is four lines plus 2 pixels, but never under 30: with a line of 16 it is
    // 66.
    EXPECT_EQ(window.Height(), std::max(30, 4 * h + 2));
}

TEST_F(DropListTest, OpensAboveAComboNearTheScreenBottom)
{
    CountingSource source(100);
    combo.SetItemSource(&source);
    const int screen = ::GetSystemMetrics(SM_CYSCREEN);
    // The host takes the last 60 pixels of the screen, leaving no room below the combo for the
    // list.
    host.SetWindowPos(nullptr, 100, screen - 60, 300, 60, SWP_NOZORDER);
    combo.GetDropList().DropDown();
    CComboDropList& list = combo.GetDropList();
    ASSERT_TRUE(list.IsDropped());
    EXPECT_EQ(list.GetDirection(), 0);
    CRect listRect, comboRect;
    list.GetWindowRect(&listRect);
    combo.GetWindowRect(&comboRect);
    EXPECT_EQ(listRect.bottom, comboRect.top);
}

TEST_F(DropListTest, TypeAheadFindsByPrefixAndDropsWhatMatchesNothing)
{
    WordSource words;
    combo.SetItemSource(&words);
    combo.SetCurSel(0);
    combo.SetFocus();
    // Each character is sent as its upper-case virtual key together with the character as typed.
    const auto type = [this](const char* text) {
        for (const char* c = text; *c; ++c) {
            const char one[2] = {*c, 0};
            AfxTestKeyStroke(combo.GetSafeHwnd(), (UINT)std::toupper((unsigned char)*c), one);
        }
        AfxTestProcessEvents();
    };
    CComboDropList& list = combo.GetDropList();
    type("z");   // nothing begins with z: the item stays, the prefix goes
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(list.GetPrefix(), "");
    type("ban");
    EXPECT_EQ(combo.GetCurSel(), 1);
    // "ban" matches "Banana", and the prefix takes that item's spelling, "Ban"; adding "j" then
    // matches "banjo" and gives "banj".
    EXPECT_EQ(list.GetPrefix(), "Ban");   // the found item's own case
    type("j");
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(list.GetPrefix(), "banj");
    type("q");   // a longer prefix that fails keeps what matched
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(list.GetPrefix(), "banj");
}

} // namespace
