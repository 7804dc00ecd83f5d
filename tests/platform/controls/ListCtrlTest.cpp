// List views in report view: columns and items, selection by mouse and keys with
// the notifications of each, column clicks and header dragging, per-cell custom
// draw colours, owner data, sorting, hit tests, check boxes, label editing and
// images.
#include "ControlTestSupport.h"

#include "platform/controls/CEdit.h"
#include "platform/controls/CHeaderCtrl.h"
#include "platform/controls/CImageList.h"
#include "platform/controls/CListCtrl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace {

// Each test gets a fresh parent window that keeps the messages it receives in `events`. The
// helpers below create the list as its child, fill it, and filter those events.
class ListCtrlTest : public ::testing::Test {
protected:
    // Receives the list's WM_NOTIFY messages. Tests count them through Count and Codes, or answer
    // them by setting onNotify, which returns true when it has written the result.
    ParentWnd parent;

    // Every list is made in report view whatever style is passed. The default id 60 is the control
    // id the notification counts below check, and the default rectangle makes the window 300 by
    // 200 pixels.
    CListCtrl* Make(DWORD style, DWORD exStyle = 0, UINT id = 60, RECT r = {10, 10, 310, 210})
    {
        // The first argument of CreateWindowEx is the window's own extended style, not the list
        // view's, so list view extended styles are applied afterwards with SetExtendedStyle.
        HWND h = ::CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, parent.m_hWnd, (HMENU)(UINT_PTR)id, nullptr,
                                  nullptr);
        auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(h));
        list->SetExtendedStyle(exStyle);
        // Pumped so that what creation queued is handled before the caller acts on the list.
        Pump();
        return list;
    }
    // Three columns, `rows` items "r<i>c<j>" with item data 100 + i.
    static void Fill(CListCtrl* list, int rows)
    {
        // Each column is 80 pixels wide, so column j spans x from 80*j to 80*(j+1). Column 2, for
        // example, covers 160 to 240, as the hit tests expect.
        list->InsertColumn(0, "A", LVCFMT_LEFT, 80);
        list->InsertColumn(1, "B", LVCFMT_RIGHT, 80);
        list->InsertColumn(2, "C", LVCFMT_CENTER, 80);
        for (int i = 0; i < rows; ++i) {
            char text[32]; // room for any two ints
            std::snprintf(text, sizeof text, "r%dc0", i);
            // Inserting at i, the current count, appends the item.
            list->InsertItem(i, text);
            // The item data 100 + i is what the custom-draw test expects in lItemlParam and what
            // the sort orders by.
            list->SetItemData(i, (DWORD_PTR)(100 + i));
            for (int j = 1; j < 3; ++j) {
                std::snprintf(text, sizeof text, "r%dc%d", i, j);
                list->SetItemText(i, j, text);
            }
        }
        Pump();
    }
    // The label rectangle of a cell lies on its text, so its centre is a point that a click or hit
    // test attributes to that item and column.
    static CPoint CellCenter(CListCtrl* list, int item, int sub)
    {
        CRect r;
        list->GetSubItemRect(item, sub, LVIR_LABEL, r);
        return r.CenterPoint();
    }
    // Keeps the order of arrival and does not filter by control id, so notifications from every
    // child of the parent are included.
    std::vector<Event> Notes(UINT code) const
    {
        std::vector<Event> r;
        for (const Event& e : parent.events)
            if (e.message == WM_NOTIFY && e.code == code)
                r.push_back(e);
        return r;
    }
};

TEST_F(ListCtrlTest, ColumnsAndItems)
{
    CListCtrl* list = Make(0);
    // InsertColumn returns the index the column got.
    EXPECT_EQ(list->InsertColumn(0, "Name", LVCFMT_RIGHT, 100), 0);
    EXPECT_EQ(list->InsertColumn(1, "Value", LVCFMT_RIGHT, 60), 1);
    LVCOLUMN col{};
    col.mask = LVCF_FMT | LVCF_WIDTH;
    ASSERT_TRUE(list->GetColumn(0, &col));
    EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT); // the first column is always left-aligned
    EXPECT_EQ(col.cx, 100);
    ASSERT_TRUE(list->GetColumn(1, &col));
    EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
    parent.Clear();
    EXPECT_EQ(list->InsertItem(0, "one"), 0);
    EXPECT_EQ(list->InsertItem(9, "two"), 1); // past the end: appended
    EXPECT_EQ(list->InsertItem(0, "zero"), 0);
    // Each of the three inserts sends exactly one LVN_INSERTITEM from control 60.
    EXPECT_EQ(parent.Count(WM_NOTIFY, LVN_INSERTITEM, 60), 3);
    EXPECT_TRUE(list->SetItemText(1, 1, "1.5"));
    EXPECT_EQ(list->GetItemText(1, 0), CString("one"));
    EXPECT_EQ(list->GetItemText(1, 1), CString("1.5"));
    // Item 7 does not exist: reading its text gives an empty string and writing it fails.
    EXPECT_EQ(list->GetItemText(7, 0), CString(""));
    EXPECT_FALSE(list->SetItemText(7, 0, "x"));
    // A 3000-character text must come back whole, so texts are not limited to a small fixed
    // length.
    const std::string longText(3000, 'x');
    EXPECT_TRUE(list->SetItemText(0, 1, longText.c_str()));
    EXPECT_EQ(list->GetItemText(0, 1).GetLength(), 3000);
    EXPECT_TRUE(list->SetItemData(2, 42));
    EXPECT_EQ(list->GetItemData(2), 42u);

    // A column inserted at 0 takes the items' texts of column 0 one place right.
    list->InsertColumn(0, "New", LVCFMT_LEFT, 30);
    EXPECT_EQ(list->GetItemText(1, 0), CString(""));
    EXPECT_EQ(list->GetItemText(1, 1), CString("one"));
    EXPECT_EQ(list->GetItemText(1, 2), CString("1.5"));
    // Deleting the new column 0 moves every text back one place left, and the header is down to
    // two items again.
    EXPECT_TRUE(list->DeleteColumn(0));
    EXPECT_EQ(list->GetItemText(1, 0), CString("one"));
    EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_TRUE(list->SetColumnWidth(1, 75));
    EXPECT_EQ(list->GetColumnWidth(1), 75);

    parent.Clear();
    EXPECT_TRUE(list->DeleteItem(0));
    // Only two items remain after the first delete, so index 5 fails and adds no LVN_DELETEITEM to
    // the count of one.
    EXPECT_FALSE(list->DeleteItem(5));
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(parent.Count(WM_NOTIFY, LVN_DELETEITEM, 60), 1);
    EXPECT_TRUE(list->DeleteAllItems());
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(parent.Count(WM_NOTIFY, LVN_DELETEALLITEMS, 60), 1);
}

TEST_F(ListCtrlTest, ClickSelectsAndNotifiesChangesThenClick)
{
    CListCtrl* list = Make(LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    Fill(list, 5);
    parent.Clear();
    const CPoint p = CellCenter(list, 1, 0);
    Click(list->m_hWnd, p.x, p.y);
    // A click both selects and focuses the item under it.
    EXPECT_EQ(list->GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), (UINT)(LVIS_SELECTED | LVIS_FOCUSED));
    std::vector<UINT> codes;
    // Custom-draw notifications are dropped because painting may send them between the others. In
    // the expected order NM_CLICK comes only after the state changes, so a click handler already
    // sees the new selection.
    for (UINT c : parent.Codes(WM_NOTIFY, 60))
        if (c != NM_CUSTOMDRAW)
            codes.push_back(c);
    EXPECT_EQ(codes, (std::vector<UINT>{NM_SETFOCUS, LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_ITEMCHANGING,
                                        LVN_ITEMCHANGED, NM_CLICK}));
    // Single selection: clicking another item moves it.
    const CPoint q = CellCenter(list, 3, 0);
    Click(list->m_hWnd, q.x, q.y);
    EXPECT_EQ(list->GetSelectedCount(), 1u);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 3);
    // A subitem column without full-row selection selects nothing.
    const CPoint sub = CellCenter(list, 0, 2);
    Click(list->m_hWnd, sub.x, sub.y);
    EXPECT_EQ(list->GetSelectedCount(), 0u);
    // With full-row selection the same point on column 2 now hits item 0 and selects it.
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
    Click(list->m_hWnd, sub.x, sub.y);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 0);
    // Empty space below the items clears the selection.
    Click(list->m_hWnd, 20, 180);
    EXPECT_EQ(list->GetSelectedCount(), 0u);
}

TEST_F(ListCtrlTest, MultipleSelectionAndPositions)
{
    CListCtrl* list = Make(0, LVS_EX_FULLROWSELECT);
    Fill(list, 6);
    // Click item 1, then shift-click item 3 to extend the range to 1 through 3, then control-click
    // item 5 to add it without dropping the range. The result is {1, 2, 3, 5}.
    Click(list->m_hWnd, CellCenter(list, 1, 0).x, CellCenter(list, 1, 0).y);
    Click(list->m_hWnd, CellCenter(list, 3, 1).x, CellCenter(list, 3, 1).y, MK_SHIFT);
    Click(list->m_hWnd, CellCenter(list, 5, 2).x, CellCenter(list, 5, 2).y, MK_CONTROL);
    std::vector<int> selected;
    // GetNextSelectedItem returns the index at pos and advances pos. The loop ends when pos
    // becomes null after the last selected item.
    for (POSITION pos = list->GetFirstSelectedItemPosition(); pos;)
        selected.push_back(list->GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 3, 5}));
    // The control-click left the focus on item 5. Up moves it to 4 and makes item 4 the only
    // selection. The events were never cleared in this test, so exactly one LVN_KEYDOWN means one
    // key press gave one notification.
    Key(list->m_hWnd, VK_UP);
    EXPECT_EQ(list->GetSelectedCount(), 1u);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 4);
    EXPECT_EQ(parent.Count(WM_NOTIFY, LVN_KEYDOWN, 60), 1);
}

TEST_F(ListCtrlTest, ProgrammaticStatesNotifyAndAChangingHandlerCanRefuse)
{
    CListCtrl* list = Make(0);
    Fill(list, 3);
    parent.Clear();
    // A programmatic change notifies like a click: one LVN_ITEMCHANGED, whose new state is just
    // the selected bit.
    EXPECT_TRUE(list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
    ASSERT_EQ(Notes(LVN_ITEMCHANGED).size(), 1u);
    EXPECT_EQ(Notes(LVN_ITEMCHANGED)[0].state, (UINT)LVIS_SELECTED);
    // Item -1 applies the state to every item, so all three become selected.
    list->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list->GetSelectedCount(), 3u);
    // Answering TRUE to LVN_ITEMCHANGING refuses the change. Other codes return false and keep
    // their default handling.
    parent.onNotify = [](NMHDR* nm, LRESULT* r) {
        if (nm->code != LVN_ITEMCHANGING)
            return false;
        *r = TRUE;
        return true;
    };
    // Clearing the selection of item 0 is refused by the handler, so the item stays selected.
    list->SetItemState(0, 0, LVIS_SELECTED);
    EXPECT_EQ(list->GetItemState(0, LVIS_SELECTED), (UINT)LVIS_SELECTED);
}

TEST_F(ListCtrlTest, DoubleAndRightClicksAndColumnClicks)
{
    CListCtrl* list = Make(0, LVS_EX_FULLROWSELECT);
    Fill(list, 3);
    parent.Clear();
    const CPoint p = CellCenter(list, 2, 1);
    DoubleClick(list->m_hWnd, p.x, p.y);
    EXPECT_EQ(parent.Count(WM_NOTIFY, NM_DBLCLK, 60), 1);
    // 20 pixels above the centre of row 2 falls in row 1. The right click selects that row and
    // sends one NM_RCLICK.
    AfxTestMouse(list->m_hWnd, WM_RBUTTONDOWN, p.x, p.y - 20, MK_RBUTTON);
    AfxTestMouse(list->m_hWnd, WM_RBUTTONUP, p.x, p.y - 20, 0);
    Pump();
    EXPECT_EQ(parent.Count(WM_NOTIFY, NM_RCLICK, 60), 1);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 1);

    parent.Clear();
    HWND header = list->GetHeaderCtrl()->m_hWnd;
    CRect item;
    // The header's item rectangle is in header coordinates, so the click is sent to the header
    // window itself.
    list->GetHeaderCtrl()->GetItemRect(2, &item);
    Click(header, item.CenterPoint().x, item.CenterPoint().y);
    EXPECT_EQ(parent.Count(WM_NOTIFY, HDN_ITEMCLICK), 1);
    bool column = false;
    parent.onNotify = nullptr;
    // The header click must also reach the parent as the list's own LVN_COLUMNCLICK.
    for (const Event& e : parent.events)
        if (e.message == WM_NOTIFY && e.code == LVN_COLUMNCLICK)
            column = true;
    EXPECT_TRUE(column);
}

TEST_F(ListCtrlTest, ColumnClickCarriesTheColumn)
{
    CListCtrl* list = Make(0);
    Fill(list, 1);
    int clicked = -1;
    parent.onNotify = [&](NMHDR* nm, LRESULT*) {
        if (nm->code == LVN_COLUMNCLICK)
            clicked = reinterpret_cast<NMLISTVIEW*>(nm)->iSubItem;
        return false;
    };
    CRect item;
    list->GetHeaderCtrl()->GetItemRect(1, &item);
    Click(list->GetHeaderCtrl()->m_hWnd, item.CenterPoint().x, item.CenterPoint().y);
    EXPECT_EQ(clicked, 1);
}

TEST_F(ListCtrlTest, DraggingADividerResizesTheColumn)
{
    CListCtrl* list = Make(0);
    Fill(list, 1);
    HWND header = list->GetHeaderCtrl()->m_hWnd;
    parent.Clear();
    // x = 80 is the right edge of column 0, 80 pixels wide, so pressing there grabs the divider.
    // Releasing at 110 leaves the column 110 wide. Dragging gives one HDN_BEGINTRACK and
    // HDN_ENDTRACK pair and no column click.
    AfxTestMouse(header, WM_LBUTTONDOWN, 80, 5, MK_LBUTTON);
    AfxTestMouse(header, WM_MOUSEMOVE, 110, 5, MK_LBUTTON);
    AfxTestMouse(header, WM_LBUTTONUP, 110, 5, 0);
    Pump();
    EXPECT_EQ(list->GetColumnWidth(0), 110);
    EXPECT_EQ(parent.Count(WM_NOTIFY, HDN_BEGINTRACK), 1);
    EXPECT_EQ(parent.Count(WM_NOTIFY, HDN_ENDTRACK), 1);
    EXPECT_EQ(parent.Count(WM_NOTIFY, LVN_COLUMNCLICK), 0);
    CRect cell;
    // Column 1 now starts where column 0 ends, at 110.
    list->GetSubItemRect(0, 1, LVIR_BOUNDS, cell);
    EXPECT_EQ(cell.left, 110);
}

// Cell colours by custom draw: column c of item i gets the background kColors[(i + c) % 3].
constexpr COLORREF kColors[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};

TEST_F(ListCtrlTest, CustomDrawColoursEachCell)
{
    CListCtrl* list = Make(0, LVS_EX_GRIDLINES);
    Fill(list, 3);
    std::vector<std::pair<DWORD, int>> stages;
    // Each stage must ask for the next one. CDRF_NOTIFYITEMDRAW at pre-paint gives the item stage,
    // and CDRF_NOTIFYSUBITEMDRAW there gives one stage per cell. Without either answer the
    // per-cell colours would never be set.
    parent.onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != NM_CUSTOMDRAW)
            return false;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        stages.emplace_back(cd->nmcd.dwDrawStage, (int)cd->nmcd.dwItemSpec);
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT: *r = CDRF_NOTIFYITEMDRAW; break;
        case CDDS_ITEMPREPAINT: *r = CDRF_NOTIFYSUBITEMDRAW; break;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            // lItemlParam carries the item data set by Fill, so item i reports 100 + i.
            EXPECT_EQ(cd->nmcd.lItemlParam, (LPARAM)(100 + (int)cd->nmcd.dwItemSpec));
            // For item 1, column 2, (1 + 2) % 3 = 0 selects red. For item 2, column 2, (2 + 2) % 3
            // = 1 selects green.
            cd->clrTextBk = kColors[(cd->nmcd.dwItemSpec + cd->iSubItem) % 3];
            cd->clrText = RGB(255, 255, 255);
            *r = CDRF_DODEFAULT;
            break;
        default: *r = CDRF_DODEFAULT; break;
        }
        return true;
    };
    list->Invalidate();
    Pump();
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) {
            CRect cell;
            list->GetSubItemRect(i, c, LVIR_BOUNDS, cell);
            // The bounds of column 0 cover the whole row, so the right edge is cut back to the
            // first column's width before sampling.
            if (c == 0)
                cell.right = cell.left + list->GetColumnWidth(0);
            // The sample is 2 pixels below the cell's top, away from the grid line at the bottom
            // of the row.
            EXPECT_EQ(Pixel(list->m_hWnd, cell.right - 3, cell.top + 2), kColors[(i + c) % 3]) << i << "," << c;
        }
    // One pre-paint, then per item the item stage and one stage per column.
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages[0].first, (DWORD)CDDS_PREPAINT);
    int items = 0, subitems = 0;
    for (const auto& st : stages) {
        items += st.first == CDDS_ITEMPREPAINT;
        subitems += st.first == (CDDS_ITEMPREPAINT | CDDS_SUBITEM);
    }
    // Three items give three item stages, and three items times three columns give nine cell
    // stages.
    EXPECT_EQ(items, 3);
    EXPECT_EQ(subitems, 9);
    // The grid line below the first row.
    CRect row;
    list->GetItemRect(0, &row, LVIR_BOUNDS);
    // The grid line is the last pixel row of the first item's bounds and has the button-face
    // colour.
    EXPECT_EQ(Pixel(list->m_hWnd, 5, row.bottom - 1), (COLORREF)::GetSysColor(COLOR_BTNFACE));
}

// A report list that colours its cells through the reflected custom-draw notification.
class ColourList : public CListCtrl {
public:
    // Background colours keyed by (item, column). A cell without an entry keeps the default
    // background.
    std::map<std::pair<int, int>, COLORREF> colours;

protected:
    // Answers the same chain of stages as the parent's handler above: pre-paint asks for items,
    // items ask for cells. The result starts as CDRF_DODEFAULT, so every other stage draws
    // normally.
    afx_msg void OnCustomDraw(NMHDR* nm, LRESULT* result)
    {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        *result = CDRF_DODEFAULT;
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            *result = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            *result = CDRF_NOTIFYSUBITEMDRAW;
        else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
            auto it = colours.find({(int)cd->nmcd.dwItemSpec, cd->iSubItem});
            if (it != colours.end())
                cd->clrTextBk = it->second;
        }
    }
    DECLARE_MESSAGE_MAP()
};

// ON_NOTIFY_REFLECT routes the NM_CUSTOMDRAW the list sends to its parent back to the list itself,
// so the parent needs no handler.
BEGIN_MESSAGE_MAP(ColourList, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
END_MESSAGE_MAP()

TEST_F(ListCtrlTest, ReflectedCustomDrawColoursCells)
{
    ColourList list;
    // Made with Create and id 61 instead of Make, so no extended style is set.
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 310, 210), &parent, 61));
    Fill(&list, 2);
    // Only cell (1, 1) gets a colour, and cell (0, 1) in the same column is checked to keep the
    // window background.
    list.colours[{1, 1}] = RGB(0, 160, 0);
    list.Invalidate();
    CRect cell;
    list.GetSubItemRect(1, 1, LVIR_BOUNDS, cell);
    EXPECT_EQ(Pixel(list.m_hWnd, cell.left + 2, cell.top + 2), RGB(0, 160, 0));
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell);
    EXPECT_EQ(Pixel(list.m_hWnd, cell.left + 2, cell.top + 2), (COLORREF)::GetSysColor(COLOR_WINDOW));
}

TEST_F(ListCtrlTest, OwnerDataAsksForTextsAndHintsTheRowsItDraws)
{
    CListCtrl* list = Make(LVS_OWNERDATA | LVS_SINGLESEL, LVS_EX_FULLROWSELECT);
    list->InsertColumn(0, "Id", LVCFMT_LEFT, 80);
    list->InsertColumn(1, "Name", LVCFMT_LEFT, 80);
    std::vector<std::pair<int, int>> hints;
    int asked = 0;
    // The list stores no texts. Each LVN_GETDISPINFO asking for text is answered by writing into
    // the list's buffer of cchTextMax characters and is counted in asked. LVN_ODCACHEHINT ranges
    // are recorded in order.
    parent.onNotify = [&](NMHDR* nm, LRESULT*) {
        if (nm->code == LVN_GETDISPINFO) {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
            if (di->item.mask & LVIF_TEXT) {
                ++asked;
                std::snprintf(di->item.pszText, (size_t)di->item.cchTextMax, "row %d col %d", di->item.iItem,
                              di->item.iSubItem);
            }
            return true;
        }
        if (nm->code == LVN_ODCACHEHINT) {
            auto* hint = reinterpret_cast<NMLVCACHEHINT*>(nm);
            hints.emplace_back(hint->iFrom, hint->iTo);
        }
        return false;
    };
    // The count alone creates 100000 rows. No item is inserted, and texts are asked for only when
    // needed.
    list->SetItemCount(100000);
    Pump();
    EXPECT_EQ(list->GetItemCount(), 100000);
    ASSERT_FALSE(hints.empty());
    EXPECT_EQ(hints.back().first, 0);
    // The last hint covers the first page: it starts at row 0 and ends no more than one row past
    // the rows per page.
    EXPECT_LE(hints.back().second, list->GetCountPerPage() + 1);
    // The bound allows two columns for each of at most page + 2 rows.
    EXPECT_LE(asked, 2 * (list->GetCountPerPage() + 2)); // only the visible rows
    // Reading a row that was never drawn asks the parent too, with iItem 777 and iSubItem 1.
    EXPECT_EQ(list->GetItemText(777, 1), CString("row 777 col 1"));
    // With owner data, items cannot be inserted one by one, so InsertItem returns -1.
    EXPECT_EQ(list->InsertItem(0, "no"), -1);

    // Scrolling row 5000 into view makes it the last full row. With 8 rows per page, for example,
    // the top becomes 4993, and the next hint starts there.
    list->EnsureVisible(5000, FALSE);
    Pump();
    EXPECT_EQ(list->GetTopIndex(), 5000 - list->GetCountPerPage() + 1);
    EXPECT_EQ(hints.back().first, list->GetTopIndex());
    // The list keeps the selection of owner data.
    list->SetItemState(5000, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 5000);
    // Shrinking to 10 rows drops the focus that was on row 5000 and scrolls back to the top.
    list->SetItemCount(10);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), -1);
    EXPECT_EQ(list->GetTopIndex(), 0);
}

// SortItems passes each item's data as a and b. Returning 1 when a < b puts larger data first, so
// 103, 102, 101, 100.
int CALLBACK ByDataDescending(LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : a > b ? -1 : 0; }

TEST_F(ListCtrlTest, SortItemsOrdersByItemDataAndStatesMoveAlong)
{
    CListCtrl* list = Make(0);
    Fill(list, 4);
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(list->SortItems(ByDataDescending, 0));
    EXPECT_EQ(list->GetItemText(0, 0), CString("r3c0"));
    EXPECT_EQ(list->GetItemText(3, 2), CString("r0c2"));
    EXPECT_EQ(list->GetItemData(0), 103u);
    // Item 1 (data 101) was selected. After the sort, data 101 sits at index 2, and the selection
    // moved with it.
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
}

TEST_F(ListCtrlTest, HitTestsAndRectangles)
{
    CListCtrl* list = Make(0, LVS_EX_FULLROWSELECT);
    Fill(list, 20);
    CRect row;
    ASSERT_TRUE(list->GetItemRect(2, &row, LVIR_BOUNDS));
    // Three columns of 80 make the row 240 wide.
    EXPECT_EQ(row.Width(), 240);
    CRect label;
    list->GetItemRect(2, &label, LVIR_LABEL);
    EXPECT_EQ(label.top, row.top);
    CRect cell;
    ASSERT_TRUE(list->GetSubItemRect(2, 2, LVIR_BOUNDS, cell));
    EXPECT_EQ(cell.left, 160);
    EXPECT_EQ(cell.right, 240);
    // Only columns 0 to 2 and items 0 to 19 exist, so column 3 and item 25 have no rectangle.
    EXPECT_FALSE(list->GetSubItemRect(2, 3, LVIR_BOUNDS, cell));
    EXPECT_FALSE(list->GetItemRect(25, &row, LVIR_BOUNDS));

    UINT flags = 0;
    EXPECT_EQ(list->HitTest(CellCenter(list, 2, 1), &flags), 2);
    EXPECT_TRUE(flags & LVHT_ONITEM);
    LVHITTESTINFO info{};
    info.pt = CellCenter(list, 3, 2);
    EXPECT_EQ(list->SubItemHitTest(&info), 3);
    EXPECT_EQ(info.iSubItem, 2);
    // (5, 5) lies in the header, above every item.
    EXPECT_EQ(list->HitTest(CPoint(5, 5), &flags), -1); // the header
    EXPECT_TRUE(flags & LVHT_ABOVE);
    // x = 270 is past the 240-pixel right edge of the last column.
    EXPECT_EQ(list->HitTest(CPoint(270, row.top + 2), &flags), -1); // right of the last column
    EXPECT_TRUE(flags & LVHT_NOWHERE);

    const int page = list->GetCountPerPage();
    EXPECT_GT(page, 3);
    EXPECT_EQ(list->GetTopIndex(), 0);
    // Bringing the last item into view sets the top to 20 - page, so item 19 is the last full row.
    list->EnsureVisible(19, FALSE);
    EXPECT_EQ(list->GetTopIndex(), 20 - page);
    // One wheel notch up is expected to move the top back three rows. With page 8, for example, 12
    // becomes 9.
    AfxTestWheel(list->m_hWnd, 20, 60, WHEEL_DELTA);
    Pump();
    EXPECT_EQ(list->GetTopIndex(), 17 - page);
}

TEST_F(ListCtrlTest, CheckBoxesToggleByClickAndSpace)
{
    CListCtrl* list = Make(0, LVS_EX_CHECKBOXES);
    Fill(list, 2);
    EXPECT_FALSE(list->GetCheck(0));
    parent.Clear();
    CRect label;
    list->GetItemRect(0, &label, LVIR_BOUNDS);
    // Eight pixels into the row's bounds is on the check box. The click toggles the box but, as
    // checked below, does not select the item.
    Click(list->m_hWnd, label.left + 8, (label.top + label.bottom) / 2);
    EXPECT_TRUE(list->GetCheck(0));
    ASSERT_FALSE(Notes(LVN_ITEMCHANGED).empty());
    // State image 2 is the checked box, and state image 1 is the unchecked one.
    EXPECT_EQ(Notes(LVN_ITEMCHANGED)[0].state & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(list->GetSelectedCount(), 0u); // the box is not the label
    // Space toggles the box of the focused item, here item 1.
    list->SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    Key(list->m_hWnd, VK_SPACE, " ");
    EXPECT_TRUE(list->GetCheck(1));
    EXPECT_TRUE(list->SetCheck(1, FALSE));
    EXPECT_FALSE(list->GetCheck(1));
}

TEST_F(ListCtrlTest, LabelEditingEndsWithTheTypedTextWhenTheParentAccepts)
{
    CListCtrl* list = Make(LVS_EDITLABELS);
    Fill(list, 2);
    std::string ended = "(none)";
    bool accept = true;
    // A null pszText means the edit was cancelled. The handler's result, accept, decides whether
    // the typed text replaces the label.
    parent.onNotify = [&](NMHDR* nm, LRESULT* r) {
        if (nm->code != LVN_ENDLABELEDIT)
            return false;
        auto* di = reinterpret_cast<NMLVDISPINFO*>(nm);
        ended = di->item.pszText ? di->item.pszText : "(cancelled)";
        *r = accept;
        return true;
    };
    // EditLabel returns the same edit control that GetEditControl reports and sends one
    // LVN_BEGINLABELEDIT. The edit starts with the item's current text.
    CEdit* edit = list->EditLabel(1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(list->GetEditControl()->m_hWnd, edit->m_hWnd);
    EXPECT_EQ(parent.Count(WM_NOTIFY, LVN_BEGINLABELEDIT, 60), 1);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, CString("r1c0"));
    HWND e = edit->m_hWnd;
    TypeText(e, "new");
    // Return ends the edit with the typed text. The parent accepts it, the label changes, and the
    // edit window is destroyed.
    Key(e, VK_RETURN, "\r");
    EXPECT_EQ(ended, "new");
    EXPECT_EQ(list->GetItemText(1, 0), CString("new"));
    EXPECT_FALSE(::IsWindow(e));

    edit = list->EditLabel(0);
    ASSERT_NE(edit, nullptr);
    e = edit->m_hWnd;
    // Escape cancels: the parent sees a null text, the label keeps "r0c0", and the edit window is
    // gone.
    Key(e, VK_ESCAPE, "\x1b");
    EXPECT_EQ(ended, "(cancelled)");
    EXPECT_EQ(list->GetItemText(0, 0), CString("r0c0"));
    EXPECT_FALSE(::IsWindow(e));
}

TEST_F(ListCtrlTest, SmallImagesAreDrawnInTheFirstColumn)
{
    CListCtrl* list = Make(0);
    Fill(list, 1);
    CImageList images;
    // The image size, 8 by 8, becomes the width of the icon rectangle checked below.
    ASSERT_TRUE(images.Create(8, 8, ILC_COLOR32 | ILC_MASK, 0, 1));
    CClientDC screen(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 8, 8);
    {
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        // The bitmap is selected out again before Add, because a bitmap still selected into a
        // device context cannot be used elsewhere.
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 8, 8, RGB(200, 0, 200));
        dc.SelectObject(old);
    }
    // White is the mask colour. The bitmap has no white pixel, so all of the magenta image is
    // drawn.
    EXPECT_EQ(images.Add(&bitmap, RGB(255, 255, 255)), 0);
    list->SetImageList(&images, LVSIL_SMALL);
    // Item 0 gets image 0 of the small image list.
    list->SetItem(0, 0, LVIF_IMAGE, nullptr, 0, 0, 0, 0);
    list->Invalidate();
    CRect icon;
    list->GetItemRect(0, &icon, LVIR_ICON);
    EXPECT_EQ(icon.Width(), 8);
    EXPECT_EQ(Pixel(list->m_hWnd, icon.left + 4, (icon.top + icon.bottom) / 2), RGB(200, 0, 200));
    // Detached so the list keeps no pointer to the local image list after it goes out of scope.
    list->SetImageList(nullptr, LVSIL_SMALL);
}

} // namespace
