// The report list: its sort order, cell colours that follow their items, the
// in-place editor driven by clicks and keys, and the state masks.
#include <gtest/gtest.h>

#include "controls/ReportListCompare.h"
#include "controls/ReportListCtrl.h"
#include "platform/controls/CEdit.h"
#include "platform/controls/CHeaderCtrl.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"
#include "platform/wnd/WndTestInput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

// Each pair's expected value must be exactly -1, 0 or 1, not just the right sign. The cases show
// the order of the rules. Hexadecimal is tried before decimal, so "100000000" is read as hex. Then
// come decimal numbers with one final '%', dates, and times. Plain text is the fallback. For
// example, "10:30" against "9:45" would give -1 as text, since '1' < '9', but gives 1 as a time.
TEST(ReportCompare, RulesApplyInOrder)
{
    // One comparison: the two texts, and the exact result CompareReportTexts must return for a
    // against b.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"9", "A", -1},          // both hexadecimal: 9 < 10
        {"A", "10", -1},         // 10 < 16
        {"ff", "FF", 0},         // hexadecimal, not text
        {"12%", "3.5", 1},       // decimal, one final '%' allowed
        {"3.5", "12%", -1},
        {"3%%", "12", 1},        // two "%" is no number: text
        {"Pear", "pear", -1},    // text, case-sensitive
        {"2024-03-01", "2024-02-29", 1},       // dates
        {"01.03.2024", "2024-02-29 23:59", 1}, // day.month.year against year first
        {"10:30", "9:45", 1},                  // times alone
        {"2023-02-29", "2023-03-01", -1},      // no such day: text
        {"100000000", "FFFFFFFF", 0},          // a 32-bit value saturates
        {"", "", 0},
        {"", "x", -1},
    };
    // Both texts are streamed on failure, so a failing case names its pair.
    for (const Case& c : cases)
        EXPECT_EQ(CompareReportTexts(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Records what the list tells its parent.
class ParentWnd : public CWnd {
public:
    // One report message as the parent received it, with its two parameters unchanged.
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The report messages in arrival order; tests read back() for the latest one, so they first
    // assert that the count is non-zero.
    std::vector<Message> received;
    // The code of every WM_NOTIFY, recorded before the default handling runs.
    std::vector<UINT> notifyCodes;

protected:
    // Every message numbered from WM_REPORT_CHECKCHANGED to WM_REPORT_CELLCHANGED is recorded and
    // answered 0 without default handling. The tests count WM_REPORT_SORTED here too, so it must
    // lie in that range.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_REPORT_CHECKCHANGED && message <= WM_REPORT_CELLCHANGED) {
            received.push_back({message, wParam, lParam});
            return 0;
        }
        // A notification is only noted; it still goes on to CWnd, so the list's default exchange
        // with its parent is not cut short.
        if (message == WM_NOTIFY)
            notifyCodes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A visible 400 x 300 parent holds a list with id 100 and two 100-pixel columns, Name and Value.
// The list's report messages reach ParentWnd::WindowProc.
class ReportList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      0, 0, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(m_list.Create(&m_parent, 100));
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        m_list.InsertColumn(1, "Value", LVCFMT_LEFT, 100);
        // Pending messages are pumped here, so creation and layout are finished before any test
        // clicks or reads pixels.
        AfxTestProcessEvents();
    }

    // Rows are appended at the end. The index InsertItem returns is the one given the Value text,
    // so each pair stays on one row.
    void Fill(std::initializer_list<std::pair<const char*, const char*>> rows)
    {
        for (const auto& [name, value] : rows) {
            const int i = m_list.InsertItem(m_list.GetItemCount(), name);
            m_list.SetItemText(i, 1, value);
        }
    }

    // The texts of one column in the current display order; comparing two columns shows whether a
    // sort moved whole rows.
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            texts.push_back(m_list.GetItemText(i, column).GetString());
        return texts;
    }

    CPoint CellCentre(int item, int column)
    {
        CRect r;
        m_list.GetSubItemRect(item, column, LVIR_LABEL, r);
        return r.CenterPoint();
    }

    // A press and release at the cell's label centre, then a pump, so the list has acted on the
    // click before the test checks its state.
    void Click(int item, int column)
    {
        const CPoint p = CellCentre(item, column);
        AfxTestMouse(m_list.m_hWnd, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        AfxTestMouse(m_list.m_hWnd, WM_LBUTTONUP, p.x, p.y, 0);
        AfxTestProcessEvents();
    }

    // The click uses the header control's own coordinates and window, as a user's click on the
    // column title would.
    void ClickHeader(int column)
    {
        CHeaderCtrl* header = m_list.GetHeaderCtrl();
        CRect r;
        header->GetItemRect(column, &r);
        AfxTestMouse(header->m_hWnd, WM_LBUTTONDOWN, r.CenterPoint().x, r.CenterPoint().y, MK_LBUTTON);
        AfxTestMouse(header->m_hWnd, WM_LBUTTONUP, r.CenterPoint().x, r.CenterPoint().y, 0);
        AfxTestProcessEvents();
    }

    size_t Count(UINT message) const
    {
        size_t n = 0;
        for (const auto& m : m_parent.received)
            n += m.message == message ? 1 : 0;
        return n;
    }

    ParentWnd m_parent;
    CReportListCtrl m_list;
};

// The values 10, 9 and A all read as hexadecimal: 16, 9 and 10. Sorting ascending therefore gives
// 9, A, 10. The red colour and the data 77 of the "9" row must travel with it to row 0.
TEST_F(ReportList, HeaderClicksSortAndTurnTheOrderWithColoursAndDataAlong)
{
    Fill({{"a", "10"}, {"b", "9"}, {"c", "A"}});
    m_list.SetItemBkColor(1, 0, RGB(255, 0, 0), FALSE); // the "9" row
    m_list.SetItemData(1, 77);

    ClickHeader(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"9", "A", "10"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(m_list.GetItemBkColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(m_list.GetItemData(0), 77u);
    // An assert, because the lines after it read back() of the received messages.
    ASSERT_EQ(Count(WM_REPORT_SORTED), 1u);
    EXPECT_EQ(m_parent.received.back().wParam, 1u);
    // wParam carries the sorted column, 1; lParam is TRUE for an ascending sort.
    EXPECT_EQ(m_parent.received.back().lParam, TRUE);

    // A second click on the same column turns the order, so the red "9" row ends last, at row 2.
    ClickHeader(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"10", "A", "9"}));
    EXPECT_FALSE(m_list.IsSortAscending());
    EXPECT_EQ(m_list.GetItemBkColor(2, 0), RGB(255, 0, 0));

    // A change of a cell's text forgets the sort: the next click sorts ascending.
    m_list.SetItemText(0, 1, "1");
    EXPECT_EQ(m_list.GetSortColumn(), -1);
}

TEST_F(ReportList, SortKeepsEveryItemOnAnyInput)
{
    // Many equal keys and a pivot that the swaps move: nothing lost or doubled.
    const char* values[] = {"5", "x", "5", "Pear", "pear", "5", "1.5", "x", "12%", "5", "b", "5"};
    for (const char* v : values) {
        const int i = m_list.InsertItem(m_list.GetItemCount(), v);
        m_list.SetItemText(i, 1, v);
    }
    // The sort is by column 0, ascending; equal keys such as the five "5"s must neither vanish nor
    // be doubled.
    ASSERT_TRUE(m_list.SortItems(0, TRUE));
    std::vector<std::string> sorted = Column(0);
    std::vector<std::string> expected(std::begin(values), std::end(values));
    // Both lists are put in std::sort order, so the check compares them as multisets, whatever
    // order the list's own rules gave.
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(Column(0), Column(1)); // whole rows moved
}

TEST_F(ReportList, ColumnsInsertedAndDeletedKeepEachCellsColours)
{
    Fill({{"a", "1"}, {"b", "2"}});
    m_list.SetItemBkColor(-1, 0, RGB(1, 2, 3), FALSE); // column 0 of every item
    // A column inserted at 0 starts in the window colour. The colour set on old column 0 moves
    // with it to column 1.
    m_list.InsertColumn(0, "New", LVCFMT_LEFT, 50);
    ASSERT_EQ(m_list.GetColumnCount(), 3);
    for (int item = 0; item < 2; ++item) {
        EXPECT_EQ(m_list.GetItemBkColor(item, 0), GetSysColor(COLOR_WINDOW));
        EXPECT_EQ(m_list.GetItemBkColor(item, 1), RGB(1, 2, 3));
    }
    // Deleting the new column shifts the colours back, so the colour is in column 0 again.
    m_list.DeleteColumn(0);
    EXPECT_EQ(m_list.GetItemBkColor(1, 0), RGB(1, 2, 3));
    m_list.SetItemBkColor(0, 99, (COLORREF)-1, FALSE); // every column of item 0, back to the window colour
    EXPECT_EQ(m_list.GetItemBkColor(0, 0), GetSysColor(COLOR_WINDOW));
    // Item 1 keeps its colour, so the reset touched item 0 only.
    EXPECT_EQ(m_list.GetItemBkColor(1, 0), RGB(1, 2, 3));
}

// The pixel read lies 3 pixels in from the label's bottom-right corner, inside the cell and clear
// of its short text. Item 0, left uncoloured, must show something else there.
TEST_F(ReportList, CellBackgroundIsWhatTheUserSees)
{
    Fill({{"a", "1"}, {"b", "2"}});
    m_list.SetItemBkColor(1, 0, RGB(0, 0x80, 0xff), TRUE);
    CRect cell;
    m_list.GetSubItemRect(1, 0, LVIR_LABEL, cell);
    CClientDC dc(&m_list);
    EXPECT_EQ(dc.GetPixel(cell.right - 3, cell.bottom - 3), RGB(0, 0x80, 0xff));
    m_list.GetSubItemRect(0, 0, LVIR_LABEL, cell);
    EXPECT_NE(dc.GetPixel(cell.right - 3, cell.bottom - 3), RGB(0, 0x80, 0xff));
}

TEST_F(ReportList, SecondClickEditsAndOnlyAChangedTextIsReported)
{
    Fill({{"a", "1"}, {"b", "2"}});
    m_list.SetEditable(TRUE);
    Click(1, 1);
    EXPECT_FALSE(m_list.IsEditing()); // the first click selects
    Click(1, 1);
    ASSERT_TRUE(m_list.IsEditing());
    EXPECT_EQ(m_list.GetEditItem(), 1);
    EXPECT_EQ(m_list.GetEditSubItem(), 1);
    CEdit* edit = m_list.GetEditWnd();
    CString text;
    edit->GetWindowText(text);
    // The editor opens holding the cell's current text.
    EXPECT_STREQ(text, "2");

    // Return with the text unchanged closes the editor but sends no WM_REPORT_CELLCHANGED.
    AfxTestKeyStroke(edit->m_hWnd, VK_RETURN, "\r");
    AfxTestProcessEvents();
    EXPECT_FALSE(m_list.IsEditing());
    EXPECT_EQ(Count(WM_REPORT_CELLCHANGED), 0u);

    ASSERT_TRUE(m_list.StartEdit(1, 1));
    edit->SetWindowText("20");
    AfxTestKeyStroke(edit->m_hWnd, VK_RETURN, "\r");
    AfxTestProcessEvents();
    EXPECT_STREQ(m_list.GetItemText(1, 1), "20");
    ASSERT_EQ(Count(WM_REPORT_CELLCHANGED), 1u);
    // wParam is the item and lParam the column of the changed cell: here item 1, column 1.
    EXPECT_EQ(m_parent.received.back().wParam, 1u);
    EXPECT_EQ(m_parent.received.back().lParam, 1);
}

TEST_F(ReportList, EditorKeysMoveBetweenCells)
{
    Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    m_list.SetEditable(TRUE);
    ASSERT_TRUE(m_list.StartEdit(0, 1));
    CEdit* edit = m_list.GetEditWnd();
    edit->SetWindowText("one");
    AfxTestKeyStroke(edit->m_hWnd, VK_TAB, "\t"); // last column: on to column 0 of the same item
    EXPECT_STREQ(m_list.GetItemText(0, 1), "one");
    EXPECT_EQ(m_list.GetEditItem(), 0);
    EXPECT_EQ(m_list.GetEditSubItem(), 0);

    AfxTestKeyStroke(edit->m_hWnd, VK_UP); // first item: nothing
    EXPECT_EQ(m_list.GetEditItem(), 0);
    // Down moves the editor to the next item, keeps column 0, and selects that item.
    AfxTestKeyStroke(edit->m_hWnd, VK_DOWN);
    EXPECT_EQ(m_list.GetEditItem(), 1);
    EXPECT_EQ(m_list.GetEditSubItem(), 0);
    EXPECT_EQ(m_list.GetFirstItem(CReportListCtrl::ITEM_SELECTED), 1);

    edit->SetWindowText("dropped");
    // Escape closes the editor and drops its text, so the cell keeps "b".
    AfxTestKeyStroke(edit->m_hWnd, VK_ESCAPE, "\x1b");
    EXPECT_FALSE(m_list.IsEditing());
    EXPECT_STREQ(m_list.GetItemText(1, 0), "b");

    // Deleting the item under edit cancels the edit instead of committing it.
    ASSERT_TRUE(m_list.StartEdit(2, 1));
    edit->SetWindowText("lost");
    m_list.DeleteItem(2);
    EXPECT_FALSE(m_list.IsEditing());
    EXPECT_EQ(Count(WM_REPORT_CELLCHANGED), 1u); // only the "one" of the Tab
    EXPECT_EQ(m_list.GetItemCount(), 2);
}

TEST_F(ReportList, NothingIsEditedWhenTheListIsNotEditable)
{
    Fill({{"a", "1"}});
    Click(0, 1);
    Click(0, 1);
    EXPECT_FALSE(m_list.IsEditing());
    // Both the double click and a direct StartEdit are refused while the list is not editable.
    EXPECT_FALSE(m_list.StartEdit(0, 1));
}

// Row b is selected and checked, and row d is checked. The masks combine as an AND: checked and
// unselected matches row d alone. An empty mask matches no row.
TEST_F(ReportList, MasksCountSelectAndCheck)
{
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    Fill({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    m_list.SetItemStates(1, CReportListCtrl::ITEM_SELECTED | CReportListCtrl::ITEM_CHECKED);
    m_list.SetItemStates(3, CReportListCtrl::ITEM_CHECKED);
    using R = CReportListCtrl;
    EXPECT_EQ(m_list.GetItemCount(R::ITEM_ALL), 4);
    EXPECT_EQ(m_list.GetItemCount(R::ITEM_CHECKED), 2);
    EXPECT_EQ(m_list.GetItemCount(R::ITEM_CHECKED | R::ITEM_UNSELECTED), 1);
    EXPECT_EQ(m_list.GetItemCount(0), 0);
    // The search starts after the given item. Row b, though checked, is skipped, and from row d
    // nothing follows, which gives -1.
    EXPECT_EQ(m_list.GetFirstItem(R::ITEM_CHECKED, 1), 3);
    EXPECT_EQ(m_list.GetFirstItem(R::ITEM_CHECKED, 3), -1);

    // The two checked rows become unchecked and selected, and the number changed, 2, is returned.
    // Deleting the selected rows then leaves a and c.
    EXPECT_EQ(m_list.SetAllItemStates(R::ITEM_CHECKED, R::ITEM_UNCHECKED | R::ITEM_SELECTED), 2);
    EXPECT_EQ(m_list.GetItemCount(R::ITEM_SELECTED), 2);
    EXPECT_EQ(m_list.DeleteAllItems(R::ITEM_SELECTED), 2);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(m_list.DeleteAllItems(), 2);
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

// A click on row b's check box checks it. It reports item 1, with lParam WM_LBUTTONDOWN as the
// cause. Selection and focus move from row a to row b alone.
TEST_F(ReportList, ACheckBoxChangesByMouseAndNotBySpace)
{
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    Fill({{"a", "1"}, {"b", "2"}});
    m_list.SetItemStates(0, CReportListCtrl::ITEM_SELECTED | CReportListCtrl::ITEM_FOCUSED);
    CRect row;
    m_list.GetItemRect(1, row, LVIR_BOUNDS);
    // The check box sits at the left of the row.
    AfxTestMouse(m_list.m_hWnd, WM_LBUTTONDOWN, row.left + 8, row.CenterPoint().y, MK_LBUTTON);
    AfxTestMouse(m_list.m_hWnd, WM_LBUTTONUP, row.left + 8, row.CenterPoint().y, 0);
    AfxTestProcessEvents();
    ASSERT_TRUE(m_list.GetCheck(1));
    ASSERT_EQ(Count(WM_REPORT_CHECKCHANGED), 1u);
    EXPECT_EQ(m_parent.received.back().wParam, 1u);
    EXPECT_EQ(m_parent.received.back().lParam, WM_LBUTTONDOWN);
    EXPECT_EQ(m_list.GetFirstItem(CReportListCtrl::ITEM_SELECTED | CReportListCtrl::ITEM_FOCUSED), 1);
    EXPECT_EQ(m_list.GetItemCount(CReportListCtrl::ITEM_SELECTED), 1);

    m_list.SetFocus();
    // Space on the focused list must not toggle the check, so row b stays checked.
    AfxTestKeyStroke(m_list.m_hWnd, VK_SPACE, " ");
    EXPECT_TRUE(m_list.GetCheck(1));
}

TEST_F(ReportList, LeavingTheEditorKeepsItsText)
{
    Fill({{"a", "1"}});
    m_list.SetEditable(TRUE);
    ASSERT_TRUE(m_list.StartEdit(0, 1));
    m_list.GetEditWnd()->SetWindowText("kept");
    // Moving the focus to the parent ends the edit. It commits the typed text and reports it,
    // unlike Escape.
    m_parent.SetFocus();
    AfxTestProcessEvents();
    EXPECT_FALSE(m_list.IsEditing());
    EXPECT_STREQ(m_list.GetItemText(0, 1), "kept");
    EXPECT_EQ(Count(WM_REPORT_CELLCHANGED), 1u);
}

TEST_F(ReportList, HeaderTextAndImages)
{
    EXPECT_STREQ(m_list.GetHeaderText(1), "Value");
    // An out-of-range column gives an empty header text, and an out-of-range item gives image -1.
    EXPECT_STREQ(m_list.GetHeaderText(5), "");
    Fill({{"a", "1"}});
    EXPECT_TRUE(m_list.SetItemImage(0, 1, 3));
    EXPECT_EQ(m_list.GetItemImage(0, 1), 3);
    EXPECT_EQ(m_list.GetItemImage(7, 1), -1);
}

// ---- owner data

// The owner of an owner-data list's rows: it answers the texts the list asks
// for ("r<row>c<column>", or what an edit handed it) and records the asks.
class OwnerWnd : public ParentWnd {
public:
    // Every row asked for through LVN_GETDISPINFO, in order; tests check they stay near the
    // visible page.
    std::vector<int> rowsAsked;
    std::vector<std::pair<int, int>> hints;
    std::vector<std::string> handed;
    // Texts the list handed back after an edit, keyed by row and column. They override the
    // generated "r<row>c<column>" texts.
    std::map<std::pair<int, int>, std::string> edited;

protected:
    // The three owner-data notifications are answered 0 here. All other messages go on to
    // ParentWnd, so report messages are still recorded.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (hdr->code == LVN_GETDISPINFO) {
                LVITEM& item = reinterpret_cast<NMLVDISPINFO*>(lParam)->item;
                rowsAsked.push_back(item.iItem);
                const auto it = edited.find({item.iItem, item.iSubItem});
                const std::string text = it != edited.end() ? it->second
                                                            : "r" + std::to_string(item.iItem) + "c" +
                                                                  std::to_string(item.iSubItem);
                // Text is written only when the list asked for it and gave room; snprintf cuts to
                // cchTextMax and ends with a terminator.
                if ((item.mask & LVIF_TEXT) && item.cchTextMax > 0)
                    snprintf(item.pszText, (size_t)item.cchTextMax, "%s", text.c_str());
                return 0;
            }
            if (hdr->code == LVN_ODCACHEHINT) {
                const auto* hint = reinterpret_cast<NMLVCACHEHINT*>(lParam);
                hints.push_back({hint->iFrom, hint->iTo});
                return 0;
            }
            if (hdr->code == LVN_SETDISPINFO) {
                const LVITEM& item = reinterpret_cast<NMLVDISPINFO*>(lParam)->item;
                handed.push_back(item.pszText);
                // Storing the handed text lets the next LVN_GETDISPINFO return it; that is how
                // GetItemText(3, 1) later reads "thirty".
                edited[{item.iItem, item.iSubItem}] = item.pszText;
                return 0;
            }
        }
        return ParentWnd::WindowProc(message, wParam, lParam);
    }
};

class OwnerDataList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_owner.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                     0, 400, 300, nullptr, nullptr));
        // LVS_OWNERDATA makes the list ask m_owner for every text instead of storing items itself.
        ASSERT_TRUE(m_list.Create(&m_owner, 100, nullptr, LVS_OWNERDATA));
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        m_list.InsertColumn(1, "Value", LVCFMT_LEFT, 100);
    }

    OwnerWnd m_owner;
    CReportListCtrl m_list;
};

TEST_F(OwnerDataList, OnlyTheRowsDrawnAreAskedFor)
{
    ASSERT_TRUE(m_list.IsOwnerData());
    m_list.SetItemCount(1000000);
    m_list.UpdateWindow();
    AfxTestProcessEvents();
    EXPECT_EQ(m_list.GetItemCount(), 1000000);
    ASSERT_FALSE(m_owner.rowsAsked.empty());
    const int perPage = m_list.GetCountPerPage();
    // The list asks only for the first visible page, plus one partly shown row. A million rows are
    // never fetched.
    EXPECT_LE(*std::max_element(m_owner.rowsAsked.begin(), m_owner.rowsAsked.end()), perPage + 1);
    ASSERT_FALSE(m_owner.hints.empty());
    EXPECT_EQ(m_owner.hints.back().first, 0);
    EXPECT_LE(m_owner.hints.back().second, perPage + 1);

    // Scrolled to the end: the rows there, and still no more than a page of them.
    m_owner.rowsAsked.clear();
    m_list.EnsureVisible(999999, FALSE);
    m_list.UpdateWindow();
    AfxTestProcessEvents();
    ASSERT_FALSE(m_owner.rowsAsked.empty());
    // After scrolling to the last row, every row asked for lies within a page of it.
    EXPECT_GE(*std::min_element(m_owner.rowsAsked.begin(), m_owner.rowsAsked.end()), 999999 - perPage - 1);
    EXPECT_STREQ(m_list.GetItemText(999999, 1), "r999999c1");

    // The list stores nothing of them: no item of its own, no colour block.
    EXPECT_EQ(m_list.InsertItem(0, "x"), -1);
    EXPECT_FALSE(m_list.SetItemData(5, 1));
    EXPECT_EQ(m_list.GetItemCount(), 1000000);
}

TEST_F(OwnerDataList, AnEditIsHandedToTheOwnerAndTheSortStays)
{
    m_list.SetItemCount(20);
    m_list.SetEditable(TRUE);
    ASSERT_TRUE(m_list.StartEdit(3, 1));
    CEdit* edit = m_list.GetEditWnd();
    CString text;
    edit->GetWindowText(text);
    EXPECT_STREQ(text, "r3c1");   // the owner's text
    // StartEdit also selects and focuses row 3, making it the only selected row.
    EXPECT_EQ(m_list.GetItemCount(CReportListCtrl::ITEM_SELECTED), 1);
    EXPECT_EQ(m_list.GetFirstItem(CReportListCtrl::ITEM_SELECTED | CReportListCtrl::ITEM_FOCUSED), 3);

    edit->SetWindowText("thirty");
    AfxTestKeyStroke(edit->m_hWnd, VK_RETURN, "\r");
    AfxTestProcessEvents();
    EXPECT_EQ(m_owner.handed, (std::vector<std::string>{"thirty"}));
    EXPECT_STREQ(m_list.GetItemText(3, 1), "thirty");
    // Exactly one report message arrived, and it was WM_REPORT_CELLCHANGED.
    ASSERT_EQ(m_owner.received.size(), 1u);
    EXPECT_EQ(m_owner.received.back().message, (UINT)WM_REPORT_CELLCHANGED);

    // Unchanged text hands nothing.
    ASSERT_TRUE(m_list.StartEdit(4, 0));
    AfxTestKeyStroke(m_list.GetEditWnd()->m_hWnd, VK_RETURN, "\r");
    EXPECT_EQ(m_owner.handed.size(), 1u);

    // Rows it does not order itself: a header click leaves them and the sort state as they are.
    EXPECT_FALSE(m_list.SortItems(1, TRUE));
    EXPECT_EQ(m_list.GetSortColumn(), -1);
    // No WM_REPORT_SORTED was added by the refused sort.
    EXPECT_EQ(m_owner.received.size(), 1u);
}

// A command that both sets and clears selection or focus clears it, item by item and for
// every row of owner data at once alike.
TEST_F(OwnerDataList, ACommandThatSetsAndClearsAStateClearsIt)
{
    using R = CReportListCtrl;
    // The five rows exist only as a count. Their selection and focus states are still kept by the
    // list.
    m_list.SetItemCount(5);
    m_list.SetItemStates(2, R::ITEM_SELECTED | R::ITEM_FOCUSED);
    // All four flags on every row clear both states, and the call returns the 5 rows it changed.
    EXPECT_EQ(m_list.SetAllItemStates(R::ITEM_ALL, R::ITEM_SELECTED | R::ITEM_UNSELECTED | R::ITEM_FOCUSED |
                                                      R::ITEM_UNFOCUSED), 5);
    EXPECT_EQ(m_list.GetItemCount(R::ITEM_SELECTED), 0);
    EXPECT_EQ(m_list.GetItemCount(R::ITEM_FOCUSED), 0);
    m_list.SetItemStates(3, R::ITEM_SELECTED | R::ITEM_FOCUSED);
    m_list.SetItemStates(3, R::ITEM_SELECTED | R::ITEM_UNSELECTED);
    EXPECT_EQ(m_list.GetItemCount(R::ITEM_SELECTED), 0);
    // Setting and clearing selection together clears it. The focus set before is untouched, so row
    // 3 is still found as focused.
    EXPECT_EQ(m_list.GetFirstItem(R::ITEM_FOCUSED), 3);
}

// `list` made an owner-data list of the named columns in the visible `parent`.
void CreateOwnerData(ParentWnd& parent, CReportListCtrl& list, std::initializer_list<const char*> columns)
{
    // A failed assert only returns from this void helper; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so the test stops too.
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                400, 300, nullptr, nullptr));
    ASSERT_TRUE(list.Create(&parent, 100, nullptr, LVS_OWNERDATA));
    int column = 0;
    for (const char* name : columns)
        list.InsertColumn(column++, name, LVCFMT_LEFT, 100);
}

// An owner-data list whose every cell reads `text`.
class TextList : public CReportListCtrl {
public:
    std::string text;

protected:
    // Every cell, whatever its item and column, gets the same text, and the call always succeeds.
    BOOL GetOwnerText(int, int, CString& out) override
    {
        out = text.c_str();
        return TRUE;
    }
};

// The text is 7 bytes: a (1), e acute (2), euro sign (3), b (1). A buffer of n bytes holds at most
// n - 1 text bytes. A character that does not fit is dropped whole. Size 3 leaves room for 2
// bytes, too few for a plus e acute, so only "a" is kept. Size 4 fits both.
TEST(OwnerDataDerived, ATextCutToTheCallersBufferKeepsWholeCharacters)
{
    ParentWnd parent;
    TextList list;
    ASSERT_NO_FATAL_FAILURE(CreateOwnerData(parent, list, {"Name"}));
    list.text = "a\xC3\xA9\xE2\x82\xAC" "b"; // a, e acute (2 bytes), euro sign (3 bytes), b
    list.SetItemCount(1);
    const struct {
        int buffer;
        const char* expected;
    } cases[] = {
        {1, ""}, {2, "a"}, {3, "a"}, {4, "a\xC3\xA9"}, {6, "a\xC3\xA9"}, {7, "a\xC3\xA9\xE2\x82\xAC"},
        {8, "a\xC3\xA9\xE2\x82\xAC" "b"}, {64, "a\xC3\xA9\xE2\x82\xAC" "b"},
    };
    for (const auto& c : cases) {
        char buffer[64];
        // The buffer is filled with 'x' first. If a terminator were missing, strnlen would run to
        // the buffer size and the extra x's would fail the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        list.GetItemText(0, 0, buffer, c.buffer);
        EXPECT_EQ(std::string(buffer, strnlen(buffer, (size_t)c.buffer)), c.expected) << "buffer of " << c.buffer;
    }
}

// An owner-data list that keeps its rows itself, as a derived list does:
// numbers it orders by a column, and a row coloured whole.
class NumberList : public CReportListCtrl {
public:
    // The rows in display order; a sort reorders this vector itself.
    std::vector<int> numbers;
    int colouredRow = -1;
    int asked = 0;

protected:
    // Rows outside the vector give FALSE. Column 0 shows the number and any other column ten times
    // it, so 5 reads "50".
    BOOL GetOwnerText(int item, int subItem, CString& text) override
    {
        ++asked;
        if (item < 0 || item >= (int)numbers.size())
            return FALSE;
        text.Format("%d", subItem == 0 ? numbers[(size_t)item] : numbers[(size_t)item] * 10);
        return TRUE;
    }
    // The column is ignored: the numbers are sorted ascending, then reversed when a descending
    // sort is asked for.
    BOOL SortOwnerRows(int, BOOL ascending) override
    {
        std::sort(numbers.begin(), numbers.end());
        if (!ascending)
            std::reverse(numbers.begin(), numbers.end());
        return TRUE;
    }
    // Only colouredRow gets colours, white text on green; -1 leaves every row to the default
    // drawing.
    BOOL GetRowColors(int item, COLORREF& text, COLORREF& back) const override
    {
        if (item != colouredRow)
            return FALSE;
        text = RGB(255, 255, 255);
        back = RGB(0, 160, 0);
        return TRUE;
    }
};

TEST(OwnerDataDerived, HeaderClicksSortItsRowsAndAWholeRowColourShowsOverTheSelection)
{
    ParentWnd parent;
    NumberList list;
    ASSERT_NO_FATAL_FAILURE(CreateOwnerData(parent, list, {"N", "Ten"}));
    list.numbers = {5, 3, 9, 1};
    list.SetItemCount(4);
    AfxTestProcessEvents();
    EXPECT_STREQ(list.GetItemText(0, 1), "50");   // asked of the derived list, not the parent

    CHeaderCtrl* header = list.GetHeaderCtrl();
    CRect r;
    header->GetItemRect(1, &r);
    // The first click on column 1 sorts ascending to 1, 3, 5, 9, and the second sorts descending
    // to 9, 5, 3, 1. Each click adds one WM_REPORT_SORTED.
    for (int click = 0; click < 2; ++click) {
        AfxTestMouse(header->m_hWnd, WM_LBUTTONDOWN, r.CenterPoint().x, r.CenterPoint().y, MK_LBUTTON);
        AfxTestMouse(header->m_hWnd, WM_LBUTTONUP, r.CenterPoint().x, r.CenterPoint().y, 0);
        AfxTestProcessEvents();
        EXPECT_EQ(list.numbers, click == 0 ? (std::vector<int>{1, 3, 5, 9}) : (std::vector<int>{9, 5, 3, 1}));
        EXPECT_EQ(list.GetSortColumn(), 1);
        EXPECT_EQ(list.IsSortAscending(), click == 0);
        ASSERT_EQ(parent.received.size(), (size_t)click + 1);
        EXPECT_EQ(parent.received.back().message, (UINT)WM_REPORT_SORTED);
    }
    EXPECT_STREQ(list.GetItemText(0, 0), "9");

    // Row 1 is both coloured and selected, and row 2 only selected. With focus on the list, row
    // 1's own green must show over the selection, while row 2 shows a selection colour that is
    // neither green nor the window colour.
    list.colouredRow = 1;
    list.SetItemStates(1, CReportListCtrl::ITEM_SELECTED | CReportListCtrl::ITEM_FOCUSED);
    list.SetItemStates(2, CReportListCtrl::ITEM_SELECTED);
    list.SetFocus();
    list.Invalidate();
    list.UpdateWindow();
    CRect coloured, plain;
    ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, coloured));
    ASSERT_TRUE(list.GetSubItemRect(2, 1, LVIR_BOUNDS, plain));
    EXPECT_EQ(list.GetSurfacePixel(coloured.right - 3, coloured.CenterPoint().y), RGB(0, 160, 0));
    const COLORREF selected = list.GetSurfacePixel(plain.right - 3, plain.CenterPoint().y);
    EXPECT_NE(selected, RGB(0, 160, 0));
    EXPECT_NE(selected, GetSysColor(COLOR_WINDOW));   // the selection shows where no row colour is
}

} // namespace
