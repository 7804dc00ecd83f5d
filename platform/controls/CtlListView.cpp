// The "SysListView32" window class, in report view (other views show as a report
// too): a header child window, rows drawn on the surface, owner data
// (LVS_OWNERDATA: texts asked for with LVN_GETDISPINFO, LVN_ODCACHEHINT before the
// rows are drawn), custom draw (NM_CUSTOMDRAW per item and per subitem, with the
// text and background colours of each cell), check boxes, label editing.
//
// Item states change through one path that tells the parent LVN_ITEMCHANGING
// (which may refuse) and LVN_ITEMCHANGED, whether the user or a message changed
// them. Clicks report NM_CLICK once the press has been handled (the platform's drag
// detection returns at once), NM_RCLICK likewise, NM_DBLCLK on a double click.
#include "platform/controls/CtlCommon.h"
#include "platform/controls/CtlTypeAhead.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace ctl {

namespace {

// Keeps a report-style list view's items, columns and looks in a per-window ListViewState, found
// by window handle in g_states, and drives them all from ListViewProc. Rows are either a vector of
// Item (texts, images, state, param per row) or, with owner data, only a vector of states, while
// texts and images come from the parent through LVN_GETDISPINFO. Clicks, keys, LVM_SETITEM and
// LVM_SETITEMSTATE change states through SetItemState and ChangeState, which send LVN_ITEMCHANGING
// and LVN_ITEMCHANGED. Geometry is worked out on demand from the header's column widths,
// rowHeight, top and scrollX, so Layout must run after anything that changes columns, rows or
// fonts; Changed does that and repaints. A notification can destroy the window, so most paths
// check IsWindow after each Notify.
struct Item {
    std::vector<std::string> texts; // per column
    std::vector<bool> callback;     // the text is asked for with LVN_GETDISPINFO
    std::vector<int> images;        // per column, -1: none
    // LVIS_* bits; bits 12 to 15 hold the state image index, which DrawCell and ToggleCheck read
    // as 2 for checked and any other value for unchecked.
    UINT state = 0;
    // Handed back in the item's notifications and to the compare callback of SortItems.
    LPARAM param = 0;
    // Counted in units of the small icon width, at least 16 pixels, and applied by PartsOf before
    // the check box.
    int indent = 0;
};

// Per-window state; ListViewProc fetches a shared pointer to it for each message and passes it on
// by reference.
struct ListViewState {
    HWND header = nullptr;
    std::vector<Item> items;
    // Fixed at WM_CREATE from LVS_OWNERDATA; decides whether items or ownerStates holds the rows.
    bool ownerData = false;
    // With owner data, one state per row; its size is the row count and only LVM_SETITEMCOUNT and
    // DeleteAll change it.
    std::vector<UINT> ownerStates;
    // Subitem number per column in header order; its size is the column count used everywhere.
    std::vector<int> columnSub;
    // LVS_EX_* bits, changed only by LVM_SETEXTENDEDLISTVIEWSTYLE.
    DWORD exStyle = 0;
    // Indexed by LVSIL_* from 0 to 2; only the LVSIL_SMALL list is drawn or measured.
    HIMAGELIST images[3] = {};
    // CLR_DEFAULT in these three colours means the system colour, resolved when used; CLR_NONE for
    // bk or textBk means no fill.
    COLORREF bk = CLR_DEFAULT;
    COLORREF text = CLR_DEFAULT;
    COLORREF textBk = CLR_DEFAULT;
    // Index of the first row shown; Layout and SetTop keep it within 0..MaxTop.
    int top = 0;
    // Horizontal scroll in pixels, kept within 0 and the total column width minus the client
    // width.
    int scrollX = 0;
    // The row that carries LVIS_FOCUSED, or -1; ChangeState, InsertItem, DeleteItem and SortItems
    // keep it in step.
    int focused = -1;
    // Anchor of shift-click range selection, or -1.
    int mark = -1;
    // Set by MeasureRows; every row has this height.
    int rowHeight = 16;
    // 0 with LVS_NOCOLUMNHEADER; rows start below it.
    int headerHeight = 0;
    // Range last sent in LVN_ODCACHEHINT, so a hint goes out only when the visible range changes;
    // -1 forces the next paint to send one.
    int hintFrom = -1;
    int hintTo = -1;
    // Handed to WheelRows with each WM_MOUSEWHEEL.
    int wheelRest = 0;
    // The open label edit, the row it edits (-1 if none) and the edit's window procedure from
    // before LabelEditProc replaced it.
    HWND edit = nullptr;
    int editItem = -1;
    WNDPROC editProc = nullptr;
    // Keeps Layout from re-entering while it moves the header and sets the scroll bars.
    bool layingOut = false;
    TypeAhead typeAhead;
};

// Maps each list view window to its state; ForMessage and Get hand out shared pointers to it.
States<ListViewState> g_states;
// Lets LabelEditProc, which only gets the edit's handle, find its list view; BeginEdit adds the
// entry and EndEdit erases it.
std::unordered_map<HWND, HWND> g_labelEdits; // label edit -> list view

// Side of a check box in pixels; PartsOf, MeasureRows and AutoWidth each leave this plus 3 pixels
// for it.
constexpr int kCheckSize = 13;

// Row count from whichever store owner data selects.
int Count(const ListViewState& s) { return s.ownerData ? (int)s.ownerStates.size() : (int)s.items.size(); }
bool Valid(const ListViewState& s, int i) { return i >= 0 && i < Count(s); }
int Columns(const ListViewState& s) { return (int)s.columnSub.size(); }

// Rows out of range read as state 0, so callers may pass -1 or a stale index.
UINT StateOf(const ListViewState& s, int i)
{
    if (!Valid(s, i))
        return 0;
    return s.ownerData ? s.ownerStates[(size_t)i] : s.items[(size_t)i].state;
}

// Does no bounds check; callers must pass a valid row.
void StoreState(ListViewState& s, int i, UINT state)
{
    if (s.ownerData)
        s.ownerStates[(size_t)i] = state;
    else
        s.items[(size_t)i].state = state;
}

// Owner data rows store no param, so 0 is reported for them.
LPARAM ParamOf(const ListViewState& s, int i) { return !s.ownerData && Valid(s, i) ? s.items[(size_t)i].param : 0; }

COLORREF Resolve(COLORREF c, int sys) { return c == CLR_DEFAULT ? SysColor(sys) : c; }

// Width of the header item, or 0 when HDM_GETITEM fails, as for an index past the last column.
int ColumnWidth(const ListViewState& s, int c)
{
    HDITEM hd{};
    hd.mask = HDI_WIDTH;
    return ::SendMessage(s.header, HDM_GETITEM, (WPARAM)c, (LPARAM)&hd) ? hd.cxy : 0;
}

// Reads HDF_* format bits; when the header call fails fmt stays 0, which is left alignment.
int ColumnFormat(const ListViewState& s, int c)
{
    HDITEM hd{};
    hd.mask = HDI_FORMAT;
    ::SendMessage(s.header, HDM_GETITEM, (WPARAM)c, (LPARAM)&hd);
    return hd.fmt;
}

// Sum of all column widths; with no columns it is 0 and rows have no width.
int TotalWidth(const ListViewState& s)
{
    int w = 0;
    for (int c = 0; c < Columns(s); ++c)
        w += ColumnWidth(s, c);
    return w;
}

// Left edge of a column in client coordinates. E.g. widths 100 and 80 with scrollX 30: column 1
// starts at -30 + 100 = 70.
int ColumnLeft(const ListViewState& s, int c)
{
    int x = -s.scrollX;
    for (int k = 0; k < c; ++k)
        x += ColumnWidth(s, k);
    return x;
}

// Counts only rows that fit whole below the header. E.g. client height 200, header 20, rows 16:
// (200 - 20) / 16 = 11; the partly shown twelfth row is not counted.
int PerPage(HWND h, const ListViewState& s)
{
    const RECT c = Client(h);
    return std::max(0, (int)(c.bottom - s.headerHeight) / std::max(1, s.rowHeight));
}

// Highest top that still fills a page. E.g. 50 rows, 11 per page: 39; with fewer rows than a page
// it is 0.
int MaxTop(HWND h, const ListViewState& s) { return std::max(0, Count(s) - std::max(1, PerPage(h, s))); }

// Rows above top get a y above the header, so the rectangle can lie outside the client area.
RECT RowRect(const ListViewState& s, int i)
{
    const int y = s.headerHeight + (i - s.top) * s.rowHeight;
    const int left = -s.scrollX;
    return RECT{left, y, left + TotalWidth(s), y + s.rowHeight};
}

RECT CellRect(const ListViewState& s, int i, int c)
{
    const RECT row = RowRect(s, i);
    const int x = ColumnLeft(s, c);
    return RECT{x, row.top, x + ColumnWidth(s, c), row.bottom};
}

bool HasChecks(const ListViewState& s) { return (s.exStyle & LVS_EX_CHECKBOXES) != 0; }

// Small icon width, or 0 without a small image list.
int SmallWidth(const ListViewState& s)
{
    int cx = 0, cy = 0;
    return s.images[LVSIL_SMALL] && ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy) ? cx : 0;
}

// The parts of column 0 of an item: state icon (check box), icon, label.
struct Parts {
    RECT state{};
    RECT icon{};
    RECT label{};
};

// Lays out column 0 from left to right: a 2-pixel margin, the indent, an optional check box
// centred in the row with 3 pixels after it, the small icon slot, then the label to the cell's
// right edge, never narrower than zero. E.g. no indent, checks on, 16-pixel icons, cell at 0: box
// 2..15, icon 18..34, label from 34.
Parts PartsOf(const ListViewState& s, int i)
{
    Parts p;
    const RECT cell = CellRect(s, i, 0);
    int x = cell.left + 2;
    if (!s.ownerData && Valid(s, i))
        x += s.items[(size_t)i].indent * std::max(SmallWidth(s), 16);
    if (HasChecks(s)) {
        const int y = cell.top + (Height(cell) - kCheckSize) / 2;
        p.state = RECT{x, y, x + kCheckSize, y + kCheckSize};
        x += kCheckSize + 3;
    }
    const int iw = SmallWidth(s);
    p.icon = RECT{x, cell.top, x + iw, cell.bottom};
    x += iw;
    p.label = RECT{x, cell.top, std::max<LONG>(x, cell.right), cell.bottom};
    return p;
}

// The vertical bar counts rows with PerPage as its page; the horizontal bar counts pixels with the
// client width as its page. With LVS_NOSCROLL neither bar is touched.
void UpdateScroll(HWND h, ListViewState& s)
{
    if (Style(h) & LVS_NOSCROLL)
        return;
    const RECT c = Client(h);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, Count(s) - 1);
    si.nPage = (UINT)std::max(1, PerPage(h, s));
    si.nPos = s.top;
    ::SetScrollInfo(h, SB_VERT, &si, TRUE);
    si.nMax = std::max(0, TotalWidth(s) - 1);
    si.nPage = (UINT)std::max<LONG>(1, c.right);
    si.nPos = s.scrollX;
    ::SetScrollInfo(h, SB_HORZ, &si, TRUE);
}

// Asks the header for its height with HDM_LAYOUT, places it across the top, then clamps scrollX
// and top to the new sizes and updates the scroll bars. The header height must be known first,
// since PerPage and MaxTop depend on it.
void Layout(HWND h, ListViewState& s)
{
    if (s.layingOut || !s.header)
        return;
    s.layingOut = true;
    RECT rc = Client(h);
    WINDOWPOS pos{};
    HDLAYOUT layout{&rc, &pos};
    ::SendMessage(s.header, HDM_LAYOUT, 0, (LPARAM)&layout);
    // With LVS_NOCOLUMNHEADER the header window still exists, but rows start at the very top.
    s.headerHeight = (Style(h) & LVS_NOCOLUMNHEADER) ? 0 : pos.cy;
    ::MoveWindow(s.header, 0, 0, Width(Client(h)), s.headerHeight, TRUE);
    const int maxX = std::max(0, TotalWidth(s) - (int)Client(h).right);
    s.scrollX = std::clamp(s.scrollX, 0, maxX);
    s.top = std::clamp(s.top, 0, MaxTop(h, s));
    ::SendMessage(s.header, HDP_SETOFFSET, (WPARAM)s.scrollX, 0);
    UpdateScroll(h, s);
    s.layingOut = false;
}

// Used after changes to rows, columns, fonts, images or extended styles: relayout, then repaint
// all with erasing.
void Changed(HWND h, ListViewState& s)
{
    Layout(h, s);
    ::InvalidateRect(h, nullptr, TRUE);
}

// Row height is the largest of font height + 3, small icon height + 1, and check box + 3 when
// checks are on. E.g. a 13-pixel font with 16-pixel icons and no checks: max(16, 17, 0) = 17.
void MeasureRows(HWND h, ListViewState& s)
{
    int cx = 0, cy = 0;
    const int image = s.images[LVSIL_SMALL] && ImageList_GetIconSize(s.images[LVSIL_SMALL], &cx, &cy) ? cy : 0;
    s.rowHeight = std::max({FontMetrics(Font(h)).height + 3, image + 1, HasChecks(s) ? kCheckSize + 3 : 0});
}

// Widened to the whole client width, whatever scrollX is, so the row is redrawn past the last
// column too.
void InvalidateRow(HWND h, const ListViewState& s, int i)
{
    if (!Valid(s, i))
        return;
    RECT r = RowRect(s, i);
    r.left = 0;
    r.right = Client(h).right;
    ::InvalidateRect(h, &r, TRUE);
}

// ---------------------------------------------------------------- texts, images

// `size`: the room the owner may fill when it is asked for the text.
std::string CellText(HWND h, const ListViewState& s, int i, int c, int size = 260)
{
    // Stored texts come back directly; owner data rows and cells set to LPSTR_TEXTCALLBACK are
    // asked of the parent with a buffer clamped to 1..1<<20 characters.
    if (!Valid(s, i) || c < 0)
        return std::string();
    // An item may hold fewer callback flags than columns; a missing flag means stored text.
    const bool ask = s.ownerData || (c < (int)s.items[(size_t)i].callback.size() && s.items[(size_t)i].callback[(size_t)c]);
    if (!ask) {
        const Item& it = s.items[(size_t)i];
        return c < (int)it.texts.size() ? it.texts[(size_t)c] : std::string();
    }
    std::vector<char> buffer((size_t)std::clamp(size, 1, 1 << 20), '\0');
    NMLVDISPINFO di{};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = i;
    di.item.iSubItem = c;
    di.item.pszText = buffer.data();
    di.item.cchTextMax = (int)buffer.size();
    di.item.lParam = ParamOf(s, i);
    Notify(h, &di.hdr, LVN_GETDISPINFO);
    // A null or callback pointer left by the parent gives empty text.
    if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACK)
        return std::string();
    // If the parent wrote into the buffer, read to its first NUL but no further than the buffer's
    // size; otherwise the parent put in its own string pointer, read up to its NUL.
    if (di.item.pszText == buffer.data())
        return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
    return std::string(di.item.pszText);
}

// Subitems have images only with LVS_EX_SUBITEMIMAGES. Stored images come back unless they are
// I_IMAGECALLBACK; owner data rows always ask the parent, and -1 stands if the parent leaves
// iImage alone.
int CellImage(HWND h, const ListViewState& s, int i, int c)
{
    if (!Valid(s, i) || !s.images[LVSIL_SMALL])
        return -1;
    if (c > 0 && !(s.exStyle & LVS_EX_SUBITEMIMAGES))
        return -1;
    int image = -1;
    if (!s.ownerData) {
        const Item& it = s.items[(size_t)i];
        image = c < (int)it.images.size() ? it.images[(size_t)c] : -1;
        if (image != I_IMAGECALLBACK)
            return image;
    }
    NMLVDISPINFO di{};
    di.item.mask = LVIF_IMAGE;
    di.item.iItem = i;
    di.item.iSubItem = c;
    di.item.iImage = -1;
    di.item.lParam = ParamOf(s, i);
    Notify(h, &di.hdr, LVN_GETDISPINFO);
    return di.item.iImage;
}

// Grows the three per-column vectors together and never shrinks them; an item with at least n
// texts is left as it is.
void EnsureColumns(Item& it, int n)
{
    if ((int)it.texts.size() < n) {
        it.texts.resize((size_t)n);
        it.callback.resize((size_t)n, false);
        it.images.resize((size_t)n, -1);
    }
}

// ---------------------------------------------------------------- states

LRESULT NotifyList(HWND h, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed, LPARAM param,
                   POINT pt = POINT{0, 0})
{
    // Fills an NMLISTVIEW and returns the parent's reply; for LVN_ITEMCHANGING a nonzero reply is
    // taken as a refusal by ChangeState.
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = pt;
    nm.lParam = param;
    return Notify(h, &nm.hdr, code);
}

// Applies the mask bits of state to one row; no change counts as success, and a nonzero reply to
// LVN_ITEMCHANGING refuses. The window and row are checked again after that notification, since
// the parent may destroy the window or delete rows while handling it. E.g. old 0x3, state 0, mask
// LVIS_SELECTED (0x2): the new state is 0x1.
bool ChangeState(HWND h, ListViewState& s, int i, UINT state, UINT mask)
{
    if (!Valid(s, i))
        return false;
    const UINT old = StateOf(s, i);
    const UINT now = (old & ~mask) | (state & mask);
    if (old == now)
        return true;
    if (NotifyList(h, LVN_ITEMCHANGING, i, 0, now, old, LVIF_STATE, ParamOf(s, i)))
        return false;
    if (!::IsWindow(h) || !Valid(s, i))
        return false;
    StoreState(s, i, now);
    if (now & LVIS_FOCUSED)
        s.focused = i;
    else if (s.focused == i)
        s.focused = -1;
    InvalidateRow(h, s, i);
    NotifyList(h, LVN_ITEMCHANGED, i, 0, now, old, LVIF_STATE, ParamOf(s, i));
    return true;
}

// Keeps focus and single selection consistent before the change itself: focusing a row first takes
// LVIS_FOCUSED from the previously focused one, and with LVS_SINGLESEL selecting a row first
// clears every other selection.
void SetItemState(HWND h, ListViewState& s, int i, UINT state, UINT mask)
{
    // Row -1 means every row. Stored rows each go through ChangeState with their own
    // notifications; owner data states are written directly, without LVN_ITEMCHANGING.
    if (i == -1) {
        if (s.ownerData) {
            // One notification for all items, as owner data lists report it.
            for (int k = 0; k < Count(s); ++k)
                StoreState(s, k, (StateOf(s, k) & ~mask) | (state & mask));
            // Clearing focus on all rows drops the focused index; setting it on all rows leaves
            // the index as it was.
            if ((mask & LVIS_FOCUSED) && !(state & LVIS_FOCUSED))
                s.focused = -1;
            ::InvalidateRect(h, nullptr, TRUE);
            NotifyList(h, LVN_ITEMCHANGED, -1, 0, state & mask, 0, LVIF_STATE, 0);
            return;
        }
        // Stops as soon as a notification destroys the window.
        for (int k = 0; k < Count(s) && ::IsWindow(h); ++k)
            ChangeState(h, s, k, state, mask);
        return;
    }
    if (!Valid(s, i))
        return;
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED) && s.focused >= 0 && s.focused != i)
        ChangeState(h, s, s.focused, 0, LVIS_FOCUSED);
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (Style(h) & LVS_SINGLESEL))
        for (int k = 0; k < Count(s); ++k)
            if (k != i && (StateOf(s, k) & LVIS_SELECTED))
                ChangeState(h, s, k, 0, LVIS_SELECTED);
    ChangeState(h, s, i, state, mask);
}

// Scans every row, owner data included.
int SelectedCount(const ListViewState& s)
{
    int n = 0;
    for (int i = 0; i < Count(s); ++i)
        if (StateOf(s, i) & LVIS_SELECTED)
            ++n;
    return n;
}

// Makes the selection exactly the rows between from and to, in either order, touching only rows
// whose state differs, so unchanged rows get no notifications. E.g. from 7, to 3 selects 3..7;
// from -1 clears the whole selection.
void SelectOnly(HWND h, ListViewState& s, int from, int to)
{
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (int i = 0; i < Count(s) && ::IsWindow(h); ++i) {
        const bool want = i >= lo && i <= hi && from >= 0;
        if (((StateOf(s, i) & LVIS_SELECTED) != 0) != want)
            ChangeState(h, s, i, want ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
}

// Nothing is redrawn when MoveTop reports no move.
void SetTop(HWND h, ListViewState& s, int top)
{
    if (!MoveTop(s.top, top, MaxTop(h, s)))
        return;
    UpdateScroll(h, s);
    ::InvalidateRect(h, nullptr, TRUE);
}

// Scrolls as little as it can: a row above top becomes top, a row past the page becomes the last
// whole row. E.g. top 0, 11 per page, row 20: top becomes 10.
void EnsureVisible(HWND h, ListViewState& s, int i)
{
    if (!Valid(s, i))
        return;
    const int page = std::max(1, PerPage(h, s));
    int top = s.top;
    if (i < top)
        top = i;
    else if (i >= top + page)
        top = i - page + 1;
    SetTop(h, s, top);
}

// Clamps so scrolling stops once the last column's right edge reaches the client's right edge.
// E.g. columns 500 wide, client 300: scrollX stays within 0..200; columns narrower than the client
// give 0.
void SetScrollX(HWND h, ListViewState& s, int x)
{
    x = std::clamp(x, 0, std::max(0, TotalWidth(s) - (int)Client(h).right));
    if (x == s.scrollX)
        return;
    s.scrollX = x;
    ::SendMessage(s.header, HDP_SETOFFSET, (WPARAM)x, 0);
    UpdateScroll(h, s);
    ::InvalidateRect(h, nullptr, TRUE);
}

// ---------------------------------------------------------------- hit testing

int HitTest(HWND h, const ListViewState& s, POINT p, int* sub, UINT* flags)
{
    *sub = -1;
    *flags = LVHT_NOWHERE;
    // Classifies a client point as above the rows, below the client, on column 0's state icon,
    // icon or label, or on a subitem. The row is worked out from y even past the last row and only
    // then rejected.
    const RECT c = Client(h);
    if (p.y < s.headerHeight) {
        *flags = LVHT_ABOVE;
        return -1;
    }
    if (p.y >= c.bottom) {
        *flags = LVHT_BELOW;
        return -1;
    }
    // E.g. y 60, header 20, rows 16, top 5: row 5 + 40 / 16 = 7.
    const int i = s.top + (int)(p.y - s.headerHeight) / std::max(1, s.rowHeight);
    // The column is found before the row is checked, so sub is filled in even when no row is hit;
    // LVM_SUBITEMHITTEST relies on that.
    for (int col = 0; col < Columns(s); ++col) {
        const RECT cell = CellRect(s, i, col);
        if (p.x >= cell.left && p.x < cell.right)
            *sub = col;
    }
    if (!Valid(s, i))
        return -1;
    // Points right of the last column hit nothing.
    if (*sub < 0)
        return -1;
    if (*sub == 0) {
        const Parts parts = PartsOf(s, i);
        if (HasChecks(s) && Contains(parts.state, p))
            *flags = LVHT_ONITEMSTATEICON;
        else if (p.x >= parts.icon.left && p.x < parts.icon.right)
            *flags = LVHT_ONITEMICON;
        else if (p.x >= parts.label.left)
            *flags = LVHT_ONITEMLABEL;
        else
            *flags = LVHT_ONITEMLABEL;
        return i;
    }
    // Outside column 0 a row counts as hit only with full-row selection; otherwise -1 is returned
    // while sub keeps the column.
    if (s.exStyle & LVS_EX_FULLROWSELECT) {
        *flags = LVHT_ONITEMLABEL;
        return i;
    }
    return -1;
}

// ---------------------------------------------------------------- painting

LRESULT CustomDraw(HWND h, NMLVCUSTOMDRAW& cd, DWORD stage, HDC dc, const RECT& rc)
{
    // Sets stage, DC and rectangle into the reused NMLVCUSTOMDRAW, keeping its other fields, and
    // returns the parent's CDRF_* flags.
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    return Notify(h, &cd.nmcd.hdr, NM_CUSTOMDRAW);
}

// Paints one cell: background or highlight, the check box in column 0, then the image and
// single-line text ending in an ellipsis. Without full-row selection only column 0's label area is
// highlighted, and the check box and icon part keeps the plain background. The highlight uses the
// highlight colours while the control has focus and button-face colours otherwise.
void DrawCell(HWND h, HDC dc, const ListViewState& s, int i, int c, const RECT& cell, COLORREF text, COLORREF bk,
              bool highlight, bool focus)
{
    const bool fullRow = (s.exStyle & LVS_EX_FULLROWSELECT) != 0;
    RECT fill = cell;
    const Parts parts = c == 0 ? PartsOf(s, i) : Parts{};
    if (c == 0 && !fullRow)
        fill.left = parts.label.left;
    if (highlight && (fullRow || c == 0)) {
        FillSolid(dc, fill, focus ? SysColor(COLOR_HIGHLIGHT) : SysColor(COLOR_BTNFACE));
        text = focus ? SysColor(COLOR_HIGHLIGHTTEXT) : SysColor(COLOR_BTNTEXT);
        if (c == 0 && !fullRow && bk != CLR_NONE) {
            RECT rest{cell.left, cell.top, fill.left, cell.bottom};
            FillSolid(dc, rest, bk);
        }
    } else if (bk != CLR_NONE) {
        FillSolid(dc, cell, bk);
    }
    // Text starts 6 pixels into a subitem, 2 pixels into column 0's label, or 2 pixels after a
    // subitem's image.
    int x = cell.left + 6;
    if (c == 0) {
        if (HasChecks(s)) {
            RECT box = parts.state;
            const UINT image = (StateOf(s, i) & LVIS_STATEIMAGEMASK) >> 12;
            ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (image == 2 ? DFCS_CHECKED : 0));
        }
        x = parts.label.left + 2;
    }
    const int image = CellImage(h, s, i, c);
    int iw = 0, ih = 0;
    if (image >= 0 && s.images[LVSIL_SMALL] && ImageList_GetIconSize(s.images[LVSIL_SMALL], &iw, &ih)) {
        const int ix = c == 0 ? parts.icon.left : cell.left + 2;
        ImageList_Draw(s.images[LVSIL_SMALL], image, dc, ix, cell.top + (Height(cell) - ih) / 2,
                       (highlight && (fullRow || c == 0)) ? ILD_SELECTED : ILD_TRANSPARENT);
        if (c != 0)
            x = cell.left + 2 + iw + 2;
    }
    const std::string t = CellText(h, s, i, c);
    if (t.empty())
        return;
    // Leaves a 6-pixel right margin.
    RECT tr{x, cell.top, cell.right - 6, cell.bottom};
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    // Subitem text follows the header's justification; column 0 is always drawn left-aligned.
    if (c > 0) {
        switch (ColumnFormat(s, c) & LVCFMT_JUSTIFYMASK) {
        case LVCFMT_RIGHT: format |= DT_RIGHT; break;
        case LVCFMT_CENTER: format |= DT_CENTER; break;
        default: break;
        }
    }
    ::SetTextColor(dc, text);
    ::DrawText(dc, t.c_str(), (int)t.size(), &tr, format);
}

// Fills the background, then runs custom draw: CDDS_PREPAINT for the control, CDDS_ITEMPREPAINT
// per visible row when the parent asked with CDRF_NOTIFYITEMDRAW, a subitem stage per cell when
// the item asked with CDRF_NOTIFYSUBITEMDRAW, then item and control post-paint stages when
// requested. The parent may change clrText, clrTextBk and uItemState; CLR_DEFAULT in a colour
// falls back to the default. IsWindow is checked after each notification.
void Paint(HWND h, HDC dc, ListViewState& s)
{
    const RECT client = Client(h);
    const COLORREF bk = Resolve(s.bk, COLOR_WINDOW);
    if (s.bk != CLR_NONE)
        FillSolid(dc, client, bk);
    HFONT font = Font(h);
    ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    NMLVCUSTOMDRAW cd{};
    const LRESULT pre = CustomDraw(h, cd, CDDS_PREPAINT, dc, client);
    if (!::IsWindow(h))
        return;
    const int count = Count(s);
    // Includes the partly shown row after the last whole one. E.g. top 5, 11 per page, 100 rows:
    // rows 5..16; with no rows last is -1 and the loop is skipped.
    const int last = std::min(count - 1, s.top + PerPage(h, s));
    if (!(pre & CDRF_SKIPDEFAULT)) {
        // Owner data cache hint only when the visible range differs from the last one sent.
        if (s.ownerData && count > 0 && (s.hintFrom != s.top || s.hintTo != last)) {
            s.hintFrom = s.top;
            s.hintTo = last;
            NMLVCACHEHINT hint{};
            hint.iFrom = s.top;
            hint.iTo = last;
            Notify(h, &hint.hdr, LVN_ODCACHEHINT);
        }
        const bool focus = HasFocus(h);
        const bool showAlways = (Style(h) & LVS_SHOWSELALWAYS) != 0;
        const COLORREF defText = Resolve(s.text, COLOR_WINDOWTEXT);
        const COLORREF defBk = s.textBk == CLR_NONE ? CLR_NONE : Resolve(s.textBk, COLOR_WINDOW);
        for (int i = s.top; i <= last && ::IsWindow(h); ++i) {
            const RECT row = RowRect(s, i);
            const UINT state = StateOf(s, i);
            UINT itemState = 0;
            if (state & LVIS_SELECTED)
                itemState |= CDIS_SELECTED;
            if ((state & LVIS_FOCUSED) && focus)
                itemState |= CDIS_FOCUS;
            // The struct is reused for every row, so the item fields are set again before the
            // parent sees them.
            cd.nmcd.dwItemSpec = (DWORD_PTR)i;
            cd.nmcd.uItemState = itemState;
            cd.nmcd.lItemlParam = ParamOf(s, i);
            cd.clrText = defText;
            cd.clrTextBk = defBk;
            cd.iSubItem = 0;
            LRESULT itemResult = CDRF_DODEFAULT;
            if (pre & CDRF_NOTIFYITEMDRAW) {
                ::SelectObject(dc, font);
                itemResult = CustomDraw(h, cd, CDDS_ITEMPREPAINT, dc, row);
                if (!::IsWindow(h))
                    return;
            }
            if (itemResult & CDRF_SKIPDEFAULT)
                continue;
            const COLORREF itemText = cd.clrText == CLR_DEFAULT ? defText : cd.clrText;
            const COLORREF itemBk = cd.clrTextBk == CLR_DEFAULT ? Resolve(CLR_DEFAULT, COLOR_WINDOW) : cd.clrTextBk;
            // The state as the parent left it decides the highlight, so clearing CDIS_SELECTED
            // draws a selected row plainly.
            const UINT drawnState = cd.nmcd.uItemState;
            // A selection shows only while the control has focus or with LVS_SHOWSELALWAYS.
            const bool highlight = (drawnState & CDIS_SELECTED) && (focus || showAlways);
            for (int c = 0; c < Columns(s); ++c) {
                const RECT cell = CellRect(s, i, c);
                // Cells scrolled wholly out of the client are skipped.
                if (cell.right <= client.left || cell.left >= client.right)
                    continue;
                COLORREF text = itemText, cellBk = itemBk;
                if (itemResult & CDRF_NOTIFYSUBITEMDRAW) {
                    // Reset for each cell so what the parent changed for one subitem does not
                    // carry into the next.
                    cd.nmcd.uItemState = drawnState;
                    cd.clrText = itemText;
                    cd.clrTextBk = itemBk;
                    cd.iSubItem = c;
                    const LRESULT r = CustomDraw(h, cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM, dc, cell);
                    if (!::IsWindow(h))
                        return;
                    if (r & CDRF_SKIPDEFAULT)
                        continue;
                    text = cd.clrText == CLR_DEFAULT ? defText : cd.clrText;
                    cellBk = cd.clrTextBk == CLR_DEFAULT ? Resolve(CLR_DEFAULT, COLOR_WINDOW) : cd.clrTextBk;
                }
                // Clipped to the cell so fill and text stay inside it; RestoreDC removes the clip
                // again.
                const int saved = ::SaveDC(dc);
                ::IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
                DrawCell(h, dc, s, i, c, cell, text, cellBk, highlight, focus);
                ::RestoreDC(dc, saved);
            }
            // The focus rectangle covers the whole row with full-row selection, else column 0 from
            // the label to the cell's right edge.
            if ((state & LVIS_FOCUSED) && focus) {
                RECT f = (s.exStyle & LVS_EX_FULLROWSELECT) ? row : PartsOf(s, i).label;
                if (!(s.exStyle & LVS_EX_FULLROWSELECT))
                    f.right = CellRect(s, i, 0).right;
                ::DrawFocusRect(dc, &f);
            }
            if (itemResult & CDRF_NOTIFYPOSTPAINT) {
                cd.iSubItem = 0;
                CustomDraw(h, cd, CDDS_ITEMPOSTPAINT, dc, row);
                if (!::IsWindow(h))
                    return;
            }
            ::SelectObject(dc, font);
        }
        // Horizontal gridlines at the bottom pixel of each row slot down to the client bottom,
        // past the last row too, as wide as the columns reach; vertical lines at each column's
        // right pixel.
        if (s.exStyle & LVS_EX_GRIDLINES) {
            HPEN pen = ::CreatePen(PS_SOLID, 1, SysColor(COLOR_BTNFACE));
            HGDIOBJ old = ::SelectObject(dc, pen);
            const int total = TotalWidth(s) - s.scrollX;
            for (int y = s.headerHeight + s.rowHeight - 1; y < client.bottom; y += s.rowHeight) {
                ::MoveToEx(dc, 0, y, nullptr);
                ::LineTo(dc, std::min<LONG>(total, client.right), y);
            }
            for (int c = 0; c < Columns(s); ++c) {
                const int x = ColumnLeft(s, c) + ColumnWidth(s, c) - 1;
                ::MoveToEx(dc, x, s.headerHeight, nullptr);
                ::LineTo(dc, x, client.bottom);
            }
            ::SelectObject(dc, old);
            ::DeleteObject(pen);
        }
    }
    if (pre & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(h, cd, CDDS_POSTPAINT, dc, client);
}

// ---------------------------------------------------------------- label editing

void EndEdit(HWND h, ListViewState& s, bool ok)
{
    // Clears the edit from the state before notifying, so an EndEdit reached again from the parent
    // or from the edit's WM_KILLFOCUS finds nothing to end.
    if (!s.edit)
        return;
    HWND edit = s.edit;
    const int i = s.editItem;
    s.edit = nullptr;
    s.editItem = -1;
    // Text longer than 1023 characters is cut by GetWindowText.
    char buffer[1024] = {};
    ::GetWindowText(edit, buffer, (int)sizeof buffer);
    NMLVDISPINFO di{};
    di.item.mask = LVIF_TEXT;
    di.item.iItem = i;
    // A cancelled edit hands the parent a null pszText.
    di.item.pszText = ok ? buffer : nullptr;
    di.item.cchTextMax = (int)sizeof buffer;
    di.item.lParam = ParamOf(s, i);
    const LRESULT accept = Notify(h, &di.hdr, LVN_ENDLABELEDIT);
    // A nonzero reply accepts: the text replaces column 0's stored text and clears its callback
    // flag. Owner data rows are not written back.
    if (ok && accept && ::IsWindow(h) && Valid(s, i) && !s.ownerData) {
        EnsureColumns(s.items[(size_t)i], std::max(1, Columns(s)));
        s.items[(size_t)i].texts[0] = buffer;
        s.items[(size_t)i].callback[0] = false;
        InvalidateRow(h, s, i);
    }
    g_labelEdits.erase(edit);
    ::DestroyWindow(edit);
}

// Subclass procedure of the label edit; it looks up its list view and state on every message, so
// it keeps working only while the state names this edit as the open one.
LRESULT CALLBACK LabelEditProc(HWND e, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = g_labelEdits.find(e);
    const HWND list = it == g_labelEdits.end() ? nullptr : it->second;
    std::shared_ptr<ListViewState> sp = list ? g_states.Get(list) : nullptr;
    WNDPROC previous = sp ? sp->editProc : nullptr;
    // After EndEdit the state no longer names this edit, so later messages, those of its
    // destruction included, go straight to the previous procedure.
    if (sp && sp->edit == e) {
        switch (message) {
        case WM_GETDLGCODE:
            // DLGC_WANTALLKEYS keeps dialog navigation from taking Enter and Escape before the
            // edit sees them.
            return DLGC_WANTALLKEYS | ::CallWindowProc(previous, e, message, wParam, lParam);
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                EndEdit(list, *sp, wParam == VK_RETURN);
                return 0;
            }
            break;
        case WM_CHAR:
            // The characters matching the keys handled above are swallowed so the edit does not
            // receive them.
            if (wParam == '\r' || wParam == 0x1b)
                return 0;
            break;
        case WM_KILLFOCUS: {
            // The edit handles losing focus first; the edit is then committed and destroyed by
            // EndEdit.
            const LRESULT r = ::CallWindowProc(previous, e, message, wParam, lParam);
            EndEdit(list, *sp, true);
            return r;
        }
        default:
            break;
        }
    }
    // DefWindowProc stands in once the state is gone.
    return ::CallWindowProc(previous ? previous : ::DefWindowProc, e, message, wParam, lParam);
}

// Commits any open edit, scrolls the row into view, focuses the list view and asks the parent with
// LVN_BEGINLABELEDIT, where a nonzero reply cancels. The edit sits over column 0's label, at least
// 40 pixels wide, starts with all its text selected and takes focus. Returns the edit, or null
// when cancelled or not created.
HWND BeginEdit(HWND h, ListViewState& s, int i)
{
    EndEdit(h, s, true);
    if (!Valid(s, i) || !::IsWindow(h))
        return nullptr;
    EnsureVisible(h, s, i);
    if (::GetFocus() != h)
        ::SetFocus(h);
    std::string text = CellText(h, s, i, 0);
    // Copied into a writable buffer for the parent's pszText.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    NMLVDISPINFO di{};
    di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    di.item.iItem = i;
    di.item.pszText = buffer.data();
    di.item.cchTextMax = (int)buffer.size();
    di.item.lParam = ParamOf(s, i);
    di.item.state = StateOf(s, i);
    if (Notify(h, &di.hdr, LVN_BEGINLABELEDIT) || !::IsWindow(h) || !Valid(s, i))
        return nullptr;
    RECT r = PartsOf(s, i).label;
    r.right = std::max<LONG>(r.right, r.left + 40);
    HWND edit = ::CreateWindowEx(0, WC_EDIT, text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left,
                                 r.top, Width(r), Height(r), h, (HMENU)1, nullptr, nullptr);
    if (!edit)
        return nullptr;
    ::SendMessage(edit, WM_SETFONT, (WPARAM)Font(h), FALSE);
    s.edit = edit;
    s.editItem = i;
    // Registered before subclassing so LabelEditProc can find the list view from the first message
    // it handles.
    g_labelEdits[edit] = h;
    s.editProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LabelEditProc)));
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    ::SetFocus(edit);
    return edit;
}

// ---------------------------------------------------------------- input

void Activate(HWND h, ListViewState& s, UINT code, int item, int sub, POINT p, UINT keys)
{
    // Fills an NMITEMACTIVATE with row, subitem, point, param and shift/ctrl flags translated from
    // MK_* bits.
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.ptAction = p;
    nm.lParam = ParamOf(s, item);
    if (keys & MK_SHIFT)
        nm.uKeyFlags |= LVKF_SHIFT;
    if (keys & MK_CONTROL)
        nm.uKeyFlags |= LVKF_CONTROL;
    Notify(h, &nm.hdr, code);
}

// Sets state image 1 over 2 and 2 over any other index, through SetItemState so LVN_ITEMCHANGING
// can refuse it.
void ToggleCheck(HWND h, ListViewState& s, int i)
{
    const UINT image = (StateOf(s, i) & LVIS_STATEIMAGEMASK) >> 12;
    SetItemState(h, s, i, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Without modifiers only the row stays selected and becomes the mark; Ctrl toggles the row and
// makes it the mark; Shift selects from the mark (set to the row if none) to the row and keeps the
// mark. LVS_SINGLESEL ignores both modifiers. Clicking no row clears the selection unless Ctrl is
// down; otherwise the row takes the focus afterwards.
void ClickItem(HWND h, ListViewState& s, int i, UINT keys)
{
    const bool single = (Style(h) & LVS_SINGLESEL) != 0;
    const bool ctrl = (keys & MK_CONTROL) && !single, shift = (keys & MK_SHIFT) && !single;
    if (i < 0) {
        if (!ctrl)
            SelectOnly(h, s, -1, -1);
        return;
    }
    if (shift) {
        if (s.mark < 0)
            s.mark = i;
        SelectOnly(h, s, s.mark, i);
    } else if (ctrl) {
        SetItemState(h, s, i, (StateOf(s, i) & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        s.mark = i;
    } else {
        SelectOnly(h, s, i, i);
        s.mark = i;
    }
    if (::IsWindow(h))
        SetItemState(h, s, i, LVIS_FOCUSED, LVIS_FOCUSED);
}

// Focuses the control, hit-tests, then: a left press on a check box toggles it without changing
// the selection, any other left press is a click, and a right press on an unselected row selects
// it alone while one on a selected row keeps the selection. Then the matching NM_ code is sent
// with the hit row, which may be -1.
void ButtonDown(HWND h, const std::shared_ptr<ListViewState>& sp, UINT message, WPARAM keys, POINT p)
{
    ListViewState& s = *sp;
    if (::GetFocus() != h)
        ::SetFocus(h);
    if (!::IsWindow(h))
        return;
    int sub = -1;
    UINT flags = 0;
    const int i = HitTest(h, s, p, &sub, &flags);
    const bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        if (i >= 0 && (flags & LVHT_ONITEMSTATEICON) && HasChecks(s))
            ToggleCheck(h, s, i);
        else
            ClickItem(h, s, i, (UINT)keys);
    } else if (right && i >= 0 && !(StateOf(s, i) & LVIS_SELECTED)) {
        ClickItem(h, s, i, 0);
    }
    if (!::IsWindow(h))
        return;
    UINT code = 0;
    switch (message) {
    case WM_LBUTTONDOWN: code = NM_CLICK; break;
    case WM_LBUTTONDBLCLK: code = NM_DBLCLK; break;
    case WM_RBUTTONDOWN: code = NM_RCLICK; break;
    case WM_RBUTTONDBLCLK: code = NM_RDBLCLK; break;
    default: return;
    }
    Activate(h, s, code, i, sub, p, (UINT)keys);
}

// Reports LVN_KEYDOWN, then moves: arrows by one, Page Up and Down by a page less one, Home and
// End to the ends, clamped to the rows, with row 0 as target when nothing is focused. Ctrl moves
// only the focus; otherwise the move acts as a click, Shift extending from the mark. Space toggles
// the check box when checks are on, toggles the selection with Ctrl, or selects; F2 starts a label
// edit under LVS_EDITLABELS.
void KeyDown(HWND h, ListViewState& s, UINT vk)
{
    NMLVKEYDOWN nk{};
    nk.wVKey = (WORD)vk;
    Notify(h, &nk.hdr, LVN_KEYDOWN);
    if (!::IsWindow(h))
        return;
    const int n = Count(s);
    if (n == 0)
        return;
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const int from = s.focused >= 0 ? s.focused : -1;
    // E.g. 11 rows per page: paging moves 10, so one row stays in view.
    const int page = std::max(1, PerPage(h, s) - 1);
    int target;
    switch (vk) {
    case VK_UP: target = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: target = from < 0 ? 0 : from + 1; break;
    case VK_PRIOR: target = from < 0 ? 0 : from - page; break;
    case VK_NEXT: target = from < 0 ? 0 : from + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE:
        if (from < 0)
            return;
        if (HasChecks(s))
            ToggleCheck(h, s, from);
        else if (ctrl && !(Style(h) & LVS_SINGLESEL))
            SetItemState(h, s, from, (StateOf(s, from) & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        else
            SetItemState(h, s, from, LVIS_SELECTED, LVIS_SELECTED);
        return;
    case VK_F2:
        if ((Style(h) & LVS_EDITLABELS) && from >= 0)
            BeginEdit(h, s, from);
        return;
    default:
        return;
    }
    target = std::clamp(target, 0, n - 1);
    if (ctrl) {
        SetItemState(h, s, target, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        ClickItem(h, s, target, shift ? MK_SHIFT : 0);
    }
    if (::IsWindow(h))
        EnsureVisible(h, s, target);
}

// Vertical scrolling goes by rows through ScrollRows; horizontal goes by pixels, a line being
// twice the average character width and a page the client width.
void Scroll(HWND h, ListViewState& s, int bar, UINT code, int thumb)
{
    if (bar == SB_VERT) {
        const int page = std::max(1, PerPage(h, s));
        ScrollRows(code, s.top, page, thumb, [&](int top) { SetTop(h, s, top); }, [&] { return MaxTop(h, s); });
        return;
    }
    const int page = std::max<int>(1, Client(h).right);
    const int line = FontMetrics(Font(h)).aveWidth * 2;
    switch (code) {
    case SB_LINELEFT: SetScrollX(h, s, s.scrollX - line); break;
    case SB_LINERIGHT: SetScrollX(h, s, s.scrollX + line); break;
    case SB_PAGELEFT: SetScrollX(h, s, s.scrollX - page); break;
    case SB_PAGERIGHT: SetScrollX(h, s, s.scrollX + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetScrollX(h, s, thumb); break;
    case SB_LEFT: SetScrollX(h, s, 0); break;
    // TotalWidth is more than the largest offset; SetScrollX clamps it down.
    case SB_RIGHT: SetScrollX(h, s, TotalWidth(s)); break;
    default: break;
    }
}

// ---------------------------------------------------------------- items

void ApplyItem(HWND h, ListViewState& s, const LVITEM& in, bool inserting)
{
    // Writes the fields named in mask into cell iSubItem of a stored item, a negative subitem
    // taken as 0, growing its columns as needed; iItem must be a valid index into items. Param,
    // indent and state belong to column 0 only. While inserting, the state is written directly, so
    // no change notifications precede LVN_INSERTITEM; otherwise it goes through SetItemState.
    Item& it = s.items[(size_t)in.iItem];
    const int c = std::max(0, in.iSubItem);
    EnsureColumns(it, std::max(Columns(s), c + 1));
    if (in.mask & LVIF_TEXT) {
        // LPSTR_TEXTCALLBACK marks the cell to be asked for; a null text is stored as empty.
        const bool callback = in.pszText == LPSTR_TEXTCALLBACK;
        it.callback[(size_t)c] = callback;
        it.texts[(size_t)c] = callback || !in.pszText ? std::string() : std::string(in.pszText);
    }
    if (in.mask & LVIF_IMAGE)
        it.images[(size_t)c] = in.iImage;
    if (c == 0) {
        if (in.mask & LVIF_PARAM)
            it.param = in.lParam;
        if (in.mask & LVIF_INDENT)
            it.indent = in.iIndent;
    }
    if ((in.mask & LVIF_STATE) && c == 0) {
        if (inserting)
            it.state = (it.state & ~in.stateMask) | (in.state & in.stateMask);
        else
            SetItemState(h, s, in.iItem, in.state, in.stateMask);
    }
}

int InsertItem(HWND h, ListViewState& s, const LVITEM* in)
{
    // Owner data lists take no inserted items.
    if (!in || s.ownerData)
        return -1;
    int i = std::clamp(in->iItem, 0, Count(s));
    const DWORD style = Style(h);
    // With a sort style and real text, the position comes from a linear case-insensitive scan
    // instead of iItem: ascending stops at the first row that sorts after the new text, so equal
    // texts go after the existing ones. E.g. rows a, c with b inserted ascending: position 1.
    if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && (in->mask & LVIF_TEXT) && in->pszText &&
        in->pszText != LPSTR_TEXTCALLBACK) {
        const bool up = style & LVS_SORTASCENDING;
        i = 0;
        while (i < Count(s)) {
            const int c = CompareNoCase(s.items[(size_t)i].texts.empty() ? std::string() : s.items[(size_t)i].texts[0],
                                        in->pszText);
            if (up ? c > 0 : c < 0)
                break;
            ++i;
        }
    }
    Item item;
    EnsureColumns(item, std::max(1, Columns(s)));
    // New rows start unchecked when check boxes are on; the caller's state mask can still override
    // this.
    if (HasChecks(s))
        item.state = INDEXTOSTATEIMAGEMASK(1);
    s.items.insert(s.items.begin() + i, item);
    LVITEM copy = *in;
    copy.iItem = i;
    copy.iSubItem = 0;
    ApplyItem(h, s, copy, true);
    const UINT state = s.items[(size_t)i].state;
    // Indexes at or past the insert point move down one so they keep naming the same rows.
    for (int* v : {&s.focused, &s.mark, &s.editItem})
        if (*v >= i)
            ++*v;
    // A row inserted focused takes the focus bit from every other row.
    if (state & LVIS_FOCUSED) {
        for (int k = 0; k < Count(s); ++k)
            if (k != i)
                s.items[(size_t)k].state &= ~(UINT)LVIS_FOCUSED;
        s.focused = i;
    }
    Changed(h, s);
    NotifyList(h, LVN_INSERTITEM, i, 0, 0, 0, 0, s.items[(size_t)i].param);
    return i;
}

// An open edit on the row is cancelled, then LVN_DELETEITEM is sent while the row still exists,
// with the window and index checked after each step. Then focused, mark and editItem naming the
// row become -1 and those after it move up one.
BOOL DeleteItem(HWND h, ListViewState& s, int i)
{
    if (!Valid(s, i) || s.ownerData)
        return FALSE;
    if (s.editItem == i)
        EndEdit(h, s, false);
    if (!::IsWindow(h) || !Valid(s, i))
        return FALSE;
    NotifyList(h, LVN_DELETEITEM, i, 0, 0, 0, 0, s.items[(size_t)i].param);
    if (!::IsWindow(h) || !Valid(s, i))
        return FALSE;
    s.items.erase(s.items.begin() + i);
    for (int* v : {&s.focused, &s.mark, &s.editItem}) {
        if (*v == i)
            *v = -1;
        else if (*v > i)
            --*v;
    }
    Changed(h, s);
    return TRUE;
}

// Cancels any edit. For stored items LVN_DELETEALLITEMS goes first; a zero reply means
// LVN_DELETEITEM follows for each row, a nonzero reply skips them. Owner data states are simply
// cleared. Focus, mark, top and the cache hint are reset.
BOOL DeleteAll(HWND h, ListViewState& s)
{
    EndEdit(h, s, false);
    if (s.ownerData) {
        s.ownerStates.clear();
    } else if (!s.items.empty()) {
        const LRESULT quiet = NotifyList(h, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, 0);
        if (!quiet)
            for (int i = 0; i < Count(s) && ::IsWindow(h); ++i)
                NotifyList(h, LVN_DELETEITEM, i, 0, 0, 0, 0, s.items[(size_t)i].param);
        if (!::IsWindow(h))
            return FALSE;
        s.items.clear();
    }
    s.focused = s.mark = -1;
    s.top = 0;
    s.hintFrom = s.hintTo = -1;
    Changed(h, s);
    return TRUE;
}

// Fills the fields named in mask. Text goes through CellText with the caller's buffer size, so
// callback cells ask the parent; stored images are returned as stored, I_IMAGECALLBACK included,
// while owner data images are asked for.
BOOL GetItem(HWND h, const ListViewState& s, LVITEM* out)
{
    if (!out || !Valid(s, out->iItem))
        return FALSE;
    const int i = out->iItem, c = std::max(0, out->iSubItem);
    if ((out->mask & LVIF_TEXT) && out->pszText && out->cchTextMax > 0)
        CopyText(CellText(h, s, i, c, out->cchTextMax), out->pszText, out->cchTextMax);
    if (out->mask & LVIF_IMAGE) {
        if (s.ownerData) {
            out->iImage = CellImage(h, s, i, c);
        } else {
            const Item& it = s.items[(size_t)i];
            out->iImage = c < (int)it.images.size() ? it.images[(size_t)c] : -1;
        }
    }
    if (out->mask & LVIF_PARAM)
        out->lParam = ParamOf(s, i);
    if (out->mask & LVIF_STATE)
        out->state = StateOf(s, i) & out->stateMask;
    if (out->mask & LVIF_INDENT)
        out->iIndent = s.ownerData ? 0 : s.items[(size_t)i].indent;
    return TRUE;
}

// Sorts stored items by calling compare on their params. Sorting an index order over a snapshot
// lets compare read a fixed copy, and stable_sort keeps equal items in their order. Any edit is
// committed first; afterwards the mark is dropped and focused is found again from the LVIS_FOCUSED
// bits, while top is kept.
BOOL SortItems(HWND h, ListViewState& s, LPARAM sortParam, PFNLVCOMPARE compare)
{
    if (!compare || s.ownerData)
        return FALSE;
    EndEdit(h, s, true);
    std::vector<int> order((size_t)Count(s));
    std::iota(order.begin(), order.end(), 0);
    const std::vector<Item> items = s.items;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compare(items[(size_t)a].param, items[(size_t)b].param, sortParam) < 0;
    });
    for (size_t k = 0; k < order.size(); ++k)
        s.items[k] = items[(size_t)order[k]];
    s.focused = s.mark = -1;
    for (int k = 0; k < Count(s); ++k)
        if (s.items[(size_t)k].state & LVIS_FOCUSED)
            s.focused = k;
    ::InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

// Widest text of the column plus 12, plus room for check box and icon in column 0; owner data rows
// contribute no text. With the header flag, the header text plus 12 counts too, and the last
// column grows to fill the client width left by the earlier columns. E.g. client 400, earlier
// columns 250: at least 150.
int AutoWidth(HWND h, const ListViewState& s, int c, bool header)
{
    const HFONT font = Font(h);
    int w = 0;
    if (!s.ownerData)
        for (int i = 0; i < Count(s); ++i)
            w = std::max<int>(w, TextExtent(font, CellText(h, s, i, c)).cx);
    w += 12;
    if (c == 0)
        w += (HasChecks(s) ? kCheckSize + 3 : 0) + SmallWidth(s);
    if (header) {
        char text[260] = {};
        HDITEM hd{};
        hd.mask = HDI_TEXT;
        hd.pszText = text;
        hd.cchTextMax = (int)sizeof text;
        ::SendMessage(s.header, HDM_GETITEM, (WPARAM)c, (LPARAM)&hd);
        w = std::max<int>(w, TextExtent(font, text).cx + 12);
        if (c == Columns(s) - 1)
            w = std::max<int>(w, (int)Client(h).right - ColumnLeft(s, c) - s.scrollX);
    }
    return w;
}

// ---------------------------------------------------------------- the window procedure

// The header item of a column's width, text and image, as far as the column's mask names them.
HDITEM HeaderItemOf(const LVCOLUMN& in)
{
    HDITEM hd{};
    if (in.mask & LVCF_WIDTH) {
        hd.mask |= HDI_WIDTH;
        // Negative widths are stored as 0; format is left to the callers, which force column 0 to
        // the left.
        hd.cxy = std::max(0, in.cx);
    }
    if ((in.mask & LVCF_TEXT) && in.pszText) {
        hd.mask |= HDI_TEXT;
        hd.pszText = in.pszText;
    }
    if (in.mask & LVCF_IMAGE) {
        hd.mask |= HDI_IMAGE;
        hd.iImage = in.iImage;
    }
    return hd;
}

// Dispatches messages to the helpers above. The shared pointer is held for the whole call, so the
// state stays alive if a notification destroys the window; windows without state and WM_NCDESTROY
// go to DefWindowProc.
LRESULT CALLBACK ListViewProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ListViewState> sp = g_states.ForMessage(h, message);
    if (!sp || message == WM_NCDESTROY)
        return ::DefWindowProc(h, message, wParam, lParam);
    ListViewState& s = *sp;
    switch (message) {
    case WM_CREATE: {
        const DWORD style = Style(h);
        // Owner data is fixed here; later style changes do not switch the store.
        s.ownerData = (style & LVS_OWNERDATA) != 0;
        DWORD hs = WS_CHILD | HDS_HORZ;
        // The header exists even with LVS_NOCOLUMNHEADER, only hidden, since column widths and
        // texts live in it.
        if (!(style & LVS_NOCOLUMNHEADER))
            hs |= WS_VISIBLE;
        if (!(style & LVS_NOSORTHEADER))
            hs |= HDS_BUTTONS;
        s.header = ::CreateWindowEx(0, WC_HEADER, "", hs, 0, 0, 0, 0, h, (HMENU)0, nullptr, nullptr);
        // Returning -1 from WM_CREATE makes the window's creation fail.
        if (!s.header)
            return -1;
        MeasureRows(h, s);
        Layout(h, s);
        return 0;
    }
    case WM_DESTROY:
        EndEdit(h, s, false);
        // Lets the parent release per-item data before the window goes, under the same reply rule
        // as DeleteAll.
        if (!s.ownerData && !s.items.empty() && !NotifyList(h, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, 0))
            for (int i = 0; i < Count(s) && ::IsWindow(h); ++i)
                NotifyList(h, LVN_DELETEITEM, i, 0, 0, 0, 0, s.items[(size_t)i].param);
        return ::DefWindowProc(h, message, wParam, lParam);
    case WM_SIZE:
        Layout(h, s);
        return 0;
    case WM_SETFONT: {
        const LRESULT r = ::DefWindowProc(h, message, wParam, lParam);
        ::SendMessage(s.header, WM_SETFONT, wParam, lParam);
        MeasureRows(h, s);
        Changed(h, s);
        return r;
    }
    case WM_ERASEBKGND:
        // Nothing is erased here; Paint fills the background itself.
        return 1;
    case WM_PAINT:
        return PaintMessage(h, wParam, [&](HDC dc) { Paint(h, dc, s); });
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        ::InvalidateRect(h, nullptr, FALSE);
        NMHDR nm{};
        Notify(h, &nm, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        ButtonDown(h, sp, message, wParam, PointOf(lParam));
        return 0;
    case WM_MBUTTONDOWN:
        if (::GetFocus() != h)
            ::SetFocus(h);
        return 0;
    case WM_MOUSEWHEEL: {
        const int lines = WheelRows(s.wheelRest, wParam);
        if (lines)
            SetTop(h, s, s.top - lines);
        return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
        // An open label edit is committed before scrolling moves its row.
        EndEdit(h, s, true);
        // The thumb position is the signed high word.
        Scroll(h, s, message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), (int)(short)HIWORD(wParam));
        return 0;
    case WM_KEYDOWN:
        KeyDown(h, s, (UINT)wParam);
        return 0;
    case WM_CHAR: {
        const unsigned char c = (unsigned char)wParam;
        // A space selects, unless it goes on with a prefix being typed.
        if (c < ' ' || (c == ' ' && !s.typeAhead.Typing()) || s.ownerData || Count(s) == 0)
            return 0;
        // TypeAhead picks the row from the row count, the focused row and the column 0 texts; a
        // negative result leaves the selection as it is.
        const int i = s.typeAhead.Next((char)c, Count(s), s.focused, [h, &s](int k) { return CellText(h, s, k, 0); });
        if (i >= 0) {
            ClickItem(h, s, i, 0);
            EnsureVisible(h, s, i);
        }
        return 0;
    }
    case WM_NOTIFY: {
        NMHDR* nm = reinterpret_cast<NMHDR*>(lParam);
        // Only notifications from the own header are handled here.
        if (!nm || nm->hwndFrom != s.header)
            return ::DefWindowProc(h, message, wParam, lParam);
        // Header changes end an edit first, since the edit is placed by column widths.
        if (nm->code == HDN_ITEMCHANGING || nm->code == HDN_BEGINTRACK)
            EndEdit(h, s, true);
        // The parent hears what the header says, as the header's own parent would.
        HWND parent = ::GetParent(h);
        // The parent's reply goes back to the header.
        const LRESULT r = parent ? ::SendMessage(parent, WM_NOTIFY, wParam, lParam) : 0;
        if (!::IsWindow(h))
            return r;
        // After forwarding, width changes relayout, and item clicks become LVN_COLUMNCLICK with
        // the column in iSubItem.
        if (nm->code == HDN_ITEMCHANGED) {
            Changed(h, s);
        } else if (nm->code == HDN_ITEMCLICK) {
            const NMHEADER* hd = reinterpret_cast<const NMHEADER*>(lParam);
            NotifyList(h, LVN_COLUMNCLICK, -1, hd->iItem, 0, 0, 0, 0);
        }
        return r;
    }
    case WM_SETCURSOR:
        return SetCursorMessage(h, wParam, lParam, IDC_ARROW);

    // ---- items
    case LVM_GETITEMCOUNT:
        return Count(s);
    case LVM_SETITEMCOUNT: {
        // For stored items this does nothing and reports success.
        if (!s.ownerData)
            return TRUE;
        // Negative counts become 0; new rows start with state 0, and a focus or mark past the new
        // end is dropped.
        const int n = std::max(0, (int)wParam);
        s.ownerStates.resize((size_t)n, 0);
        if (s.focused >= n)
            s.focused = -1;
        if (s.mark >= n)
            s.mark = -1;
        s.hintFrom = s.hintTo = -1;
        if (!(lParam & LVSICF_NOSCROLL))
            s.top = std::clamp(s.top, 0, MaxTop(h, s));
        Changed(h, s);
        return TRUE;
    }
    case LVM_INSERTITEM:
        return InsertItem(h, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM:
        return DeleteItem(h, s, (int)wParam);
    case LVM_DELETEALLITEMS:
        return DeleteAll(h, s);
    case LVM_GETITEM:
        return GetItem(h, s, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEM: {
        const LVITEM* in = reinterpret_cast<const LVITEM*>(lParam);
        if (!in || !Valid(s, in->iItem))
            return FALSE;
        // Owner data rows hold only states, so every other field is ignored.
        if (s.ownerData) {
            if ((in->mask & LVIF_STATE) && in->iSubItem == 0)
                SetItemState(h, s, in->iItem, in->state, in->stateMask);
            return TRUE;
        }
        ApplyItem(h, s, *in, false);
        InvalidateRow(h, s, in->iItem);
        return TRUE;
    }
    case LVM_GETITEMTEXT: {
        LVITEM* io = reinterpret_cast<LVITEM*>(lParam);
        if (!io || !Valid(s, (int)wParam) || !io->pszText || io->cchTextMax <= 0)
            return 0;
        return CopyText(CellText(h, s, (int)wParam, std::max(0, io->iSubItem), io->cchTextMax), io->pszText,
                        io->cchTextMax);
    }
    case LVM_SETITEMTEXT: {
        const LVITEM* in = reinterpret_cast<const LVITEM*>(lParam);
        if (!in || !Valid(s, (int)wParam) || s.ownerData)
            return FALSE;
        LVITEM copy = *in;
        copy.mask = LVIF_TEXT;
        copy.iItem = (int)wParam;
        ApplyItem(h, s, copy, false);
        InvalidateRow(h, s, (int)wParam);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        const LVITEM* in = reinterpret_cast<const LVITEM*>(lParam);
        // wParam -1 applies the state to every row.
        if (!in || ((int)wParam != -1 && !Valid(s, (int)wParam)))
            return FALSE;
        SetItemState(h, s, (int)wParam, in->state, in->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        // lParam is the mask of state bits wanted.
        return StateOf(s, (int)wParam) & (UINT)lParam;
    case LVM_GETSELECTEDCOUNT:
        return SelectedCount(s);
    case LVM_GETNEXTITEM: {
        const int start = (int)wParam;
        const UINT flags = (UINT)LOWORD(lParam);
        // Translates LVNI_* flags into state bits; a row matches when it has all of them, so no
        // flags match any row.
        const UINT want = ((flags & LVNI_SELECTED) ? LVIS_SELECTED : 0) | ((flags & LVNI_FOCUSED) ? LVIS_FOCUSED : 0) |
                          ((flags & LVNI_CUT) ? LVIS_CUT : 0) | ((flags & LVNI_DROPHILITED) ? LVIS_DROPHILITED : 0);
        // Above and to-left search backward. Start -1 searches forward from row 0, while a
        // backward search from -1 finds nothing. E.g. start 4 with LVNI_SELECTED: the first
        // selected row after 4.
        const int step = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) ? -1 : 1;
        for (int i = start < 0 ? (step > 0 ? 0 : -1) : start + step; i >= 0 && i < Count(s); i += step)
            if ((StateOf(s, i) & want) == want)
                return i;
        return -1;
    }
    case LVM_GETSELECTIONMARK:
        return s.mark;
    case LVM_SETSELECTIONMARK: {
        const int old = s.mark;
        s.mark = (int)lParam;
        return old;
    }
    case LVM_SORTITEMS:
        return SortItems(h, s, (LPARAM)wParam, reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_REDRAWITEMS:
        // Rows outside the list are skipped by InvalidateRow.
        for (int i = (int)wParam; i <= (int)lParam; ++i)
            InvalidateRow(h, s, i);
        return TRUE;
    case LVM_UPDATE:
        InvalidateRow(h, s, (int)wParam);
        return TRUE;

    // ---- geometry
    case LVM_GETITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        const int i = (int)wParam;
        if (!r || !Valid(s, i))
            return FALSE;
        // The LVIR_* code comes in through the rectangle's left field.
        const int code = r->left;
        const Parts parts = PartsOf(s, i);
        switch (code) {
        case LVIR_ICON: *r = parts.icon; break;
        case LVIR_LABEL: {
            *r = parts.label;
            r->right = CellRect(s, i, 0).right;
            break;
        }
        // Without full-row selection the bounds run from the icon to column 0's right edge.
        case LVIR_SELECTBOUNDS:
            *r = (s.exStyle & LVS_EX_FULLROWSELECT) ? RowRect(s, i) : RECT{parts.icon.left, parts.icon.top,
                                                                          CellRect(s, i, 0).right, parts.icon.bottom};
            break;
        // Any other code gives the whole row.
        default: *r = RowRect(s, i); break;
        }
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        const int i = (int)wParam;
        // The column comes in through top and the LVIR_* code through left; with no columns,
        // column 0 is still accepted.
        if (!r || !Valid(s, i) || r->top < 0 || r->top >= std::max(1, Columns(s)))
            return FALSE;
        const int c = r->top, code = r->left;
        if (c == 0) {
            const Parts parts = PartsOf(s, i);
            if (code == LVIR_ICON)
                *r = parts.icon;
            else if (code == LVIR_LABEL)
                *r = RECT{parts.label.left, parts.label.top, CellRect(s, i, 0).right, parts.label.bottom};
            else
                *r = RowRect(s, i); // as on Windows: the bounds of subitem 0 are the whole row
            return TRUE;
        }
        const RECT cell = CellRect(s, i, c);
        const int iw = (s.exStyle & LVS_EX_SUBITEMIMAGES) ? SmallWidth(s) : 0;
        if (code == LVIR_ICON)
            *r = RECT{cell.left, cell.top, cell.left + iw, cell.bottom};
        else if (code == LVIR_LABEL)
            *r = RECT{cell.left + (iw ? iw + 2 : 0), cell.top, cell.right, cell.bottom};
        else
            *r = cell;
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        LVHITTESTINFO* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        int sub = -1;
        UINT flags = 0;
        int i = HitTest(h, s, info->pt, &sub, &flags);
        if (message == LVM_SUBITEMHITTEST && i < 0 && sub > 0) {
            // A subitem hit counts without full-row selection.
            const int row = s.top + (int)(info->pt.y - s.headerHeight) / std::max(1, s.rowHeight);
            if (info->pt.y >= s.headerHeight && Valid(s, row)) {
                i = row;
                flags = LVHT_ONITEMLABEL;
            }
        }
        info->flags = flags;
        info->iItem = i;
        // iSubItem is 0 for LVM_HITTEST, and -1 for a subitem hit test that found no row.
        info->iSubItem = message == LVM_SUBITEMHITTEST ? (i >= 0 ? sub : -1) : 0;
        return i;
    }
    case LVM_ENSUREVISIBLE:
        if (!Valid(s, (int)wParam))
            return FALSE;
        EnsureVisible(h, s, (int)wParam);
        return TRUE;
    case LVM_SCROLL:
        SetScrollX(h, s, s.scrollX + (int)wParam);
        // lParam pixels become whole rows, the rest dropped: 40 pixels with 16-pixel rows scroll 2
        // rows.
        SetTop(h, s, s.top + (int)lParam / std::max(1, s.rowHeight));
        return TRUE;
    case LVM_GETTOPINDEX:
        return s.top;
    case LVM_GETCOUNTPERPAGE:
        return PerPage(h, s);
    case LVM_GETORIGIN:
        return FALSE; // report view has no origin
    case LVM_GETVIEWRECT:
        // The whole list in client coordinates; it starts above the client by the height of the
        // rows scrolled past.
        if (RECT* r = reinterpret_cast<RECT*>(lParam)) {
            *r = RECT{-s.scrollX, s.headerHeight - s.top * s.rowHeight, TotalWidth(s) - s.scrollX,
                      s.headerHeight + (Count(s) - s.top) * s.rowHeight};
            return TRUE;
        }
        return FALSE;
    case LVM_GETSTRINGWIDTH:
        return lParam ? TextExtent(Font(h), reinterpret_cast<const char*>(lParam)).cx : 0;

    // ---- columns
    case LVM_INSERTCOLUMN: {
        const LVCOLUMN* in = reinterpret_cast<const LVCOLUMN*>(lParam);
        if (!in)
            return -1;
        // The insert position is clamped to 0..column count.
        const int c = std::clamp((int)wParam, 0, Columns(s));
        HDITEM hd = HeaderItemOf(*in);
        hd.mask |= HDI_FORMAT;
        hd.fmt = HDF_STRING | ((in->mask & LVCF_FMT) ? (in->fmt & LVCFMT_JUSTIFYMASK) : LVCFMT_LEFT);
        if (c == 0)
            hd.fmt = (hd.fmt & ~HDF_JUSTIFYMASK) | HDF_LEFT; // the first column is always left-aligned
        if (in->mask & LVCF_IMAGE)
            hd.fmt |= HDF_IMAGE;
        // The header's returned index places the column in the local tables, keeping them aligned
        // with the header.
        const int at = (int)::SendMessage(s.header, HDM_INSERTITEM, (WPARAM)c, (LPARAM)&hd);
        if (at < 0)
            return -1;
        // Without LVCF_SUBITEM the subitem number is the column index.
        s.columnSub.insert(s.columnSub.begin() + at, (in->mask & LVCF_SUBITEM) ? in->iSubItem : at);
        for (Item& it : s.items) {
            // Grown to the old column count first so the insert position exists in every item's
            // vectors.
            EnsureColumns(it, Columns(s) - 1);
            it.texts.insert(it.texts.begin() + at, std::string());
            it.callback.insert(it.callback.begin() + at, false);
            it.images.insert(it.images.begin() + at, -1);
        }
        Changed(h, s);
        return at;
    }
    case LVM_DELETECOLUMN: {
        const int c = (int)wParam;
        if (c < 0 || c >= Columns(s))
            return FALSE;
        // Any edit is committed before the column layout changes under it.
        EndEdit(h, s, true);
        ::SendMessage(s.header, HDM_DELETEITEM, (WPARAM)c, 0);
        s.columnSub.erase(s.columnSub.begin() + c);
        for (Item& it : s.items) {
            // Items with fewer cells than the column index have nothing to remove.
            if (c < (int)it.texts.size()) {
                it.texts.erase(it.texts.begin() + c);
                it.callback.erase(it.callback.begin() + c);
                it.images.erase(it.images.begin() + c);
            }
        }
        Changed(h, s);
        return TRUE;
    }
    case LVM_GETCOLUMN: {
        LVCOLUMN* out = reinterpret_cast<LVCOLUMN*>(lParam);
        const int c = (int)wParam;
        if (!out || c < 0 || c >= Columns(s))
            return FALSE;
        HDITEM hd{};
        hd.mask = HDI_WIDTH | HDI_FORMAT | HDI_IMAGE;
        // The header copies the text straight into the caller's buffer.
        if ((out->mask & LVCF_TEXT) && out->pszText) {
            hd.mask |= HDI_TEXT;
            hd.pszText = out->pszText;
            hd.cchTextMax = out->cchTextMax;
        }
        ::SendMessage(s.header, HDM_GETITEM, (WPARAM)c, (LPARAM)&hd);
        if (out->mask & LVCF_FMT)
            out->fmt = hd.fmt & (LVCFMT_JUSTIFYMASK | LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT);
        if (out->mask & LVCF_WIDTH)
            out->cx = hd.cxy;
        if (out->mask & LVCF_SUBITEM)
            out->iSubItem = s.columnSub[(size_t)c];
        if (out->mask & LVCF_IMAGE)
            out->iImage = hd.iImage;
        if (out->mask & LVCF_ORDER)
            out->iOrder = c;
        return TRUE;
    }
    case LVM_SETCOLUMN: {
        const LVCOLUMN* in = reinterpret_cast<const LVCOLUMN*>(lParam);
        const int c = (int)wParam;
        if (!in || c < 0 || c >= Columns(s))
            return FALSE;
        HDITEM hd = HeaderItemOf(*in);
        if (in->mask & LVCF_FMT) {
            hd.mask |= HDI_FORMAT;
            // Column 0 is forced left, as on insert.
            hd.fmt = HDF_STRING | (c == 0 ? HDF_LEFT : (in->fmt & LVCFMT_JUSTIFYMASK)) |
                     (in->fmt & (LVCFMT_IMAGE | LVCFMT_BITMAP_ON_RIGHT));
        }
        if (in->mask & LVCF_SUBITEM)
            s.columnSub[(size_t)c] = in->iSubItem;
        ::SendMessage(s.header, HDM_SETITEM, (WPARAM)c, (LPARAM)&hd);
        Changed(h, s);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return (int)wParam >= 0 && (int)wParam < Columns(s) ? ColumnWidth(s, (int)wParam) : 0;
    case LVM_SETCOLUMNWIDTH: {
        const int c = (int)wParam;
        if (c < 0 || c >= Columns(s))
            return FALSE;
        // The signed low word lets the negative LVSCW_* codes through.
        int w = (int)(short)LOWORD(lParam);
        if (w == LVSCW_AUTOSIZE || w == LVSCW_AUTOSIZE_USEHEADER)
            w = AutoWidth(h, s, c, w == LVSCW_AUTOSIZE_USEHEADER);
        HDITEM hd{};
        hd.mask = HDI_WIDTH;
        hd.cxy = std::max(0, w);
        ::SendMessage(s.header, HDM_SETITEM, (WPARAM)c, (LPARAM)&hd);
        Changed(h, s);
        return TRUE;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(s.header);

    // ---- looks
    case LVM_SETIMAGELIST: {
        const int which = (int)wParam;
        // Only LVSIL_* 0..2; rows are measured again since the small icon height counts in the row
        // height.
        if (which < 0 || which > 2)
            return 0;
        HIMAGELIST old = s.images[which];
        s.images[which] = reinterpret_cast<HIMAGELIST>(lParam);
        MeasureRows(h, s);
        Changed(h, s);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return (int)wParam >= 0 && (int)wParam <= 2 ? reinterpret_cast<LRESULT>(s.images[wParam]) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = s.exStyle;
        // A zero mask changes every bit.
        const DWORD mask = wParam ? (DWORD)wParam : 0xFFFFFFFFu;
        s.exStyle = (s.exStyle & ~mask) | ((DWORD)lParam & mask);
        // Turning check boxes on gives stored rows without a state image the unchecked one; owner
        // data states are left as they are.
        if (!(old & LVS_EX_CHECKBOXES) && HasChecks(s))
            for (Item& it : s.items)
                if (!(it.state & LVIS_STATEIMAGEMASK))
                    it.state |= INDEXTOSTATEIMAGEMASK(1);
        MeasureRows(h, s);
        Changed(h, s);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return s.exStyle;
    case LVM_SETBKCOLOR:
        s.bk = (COLORREF)lParam;
        ::InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_GETBKCOLOR:
        // Getters report the resolved system colour for CLR_DEFAULT.
        return Resolve(s.bk, COLOR_WINDOW);
    case LVM_SETTEXTCOLOR:
        s.text = (COLORREF)lParam;
        ::InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return Resolve(s.text, COLOR_WINDOWTEXT);
    case LVM_SETTEXTBKCOLOR:
        s.textBk = (COLORREF)lParam;
        ::InvalidateRect(h, nullptr, FALSE);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return s.textBk == CLR_NONE ? CLR_NONE : Resolve(s.textBk, COLOR_WINDOW);

    // ---- label editing
    case LVM_EDITLABEL:
        // -1 cancels the open edit.
        if ((int)wParam == -1) {
            EndEdit(h, s, false);
            return 0;
        }
        // Returns the edit window, or null when the edit did not start.
        return reinterpret_cast<LRESULT>(BeginEdit(h, s, (int)wParam));
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(s.edit);
    default:
        return ::DefWindowProc(h, message, wParam, lParam);
    }
}

} // namespace

// Must run before any list view window is created, since it registers the class.
void RegisterListView() { RegisterSurfaceClass(WC_LISTVIEW, ListViewProc); }

} // namespace ctl
