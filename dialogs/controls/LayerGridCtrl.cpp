/*
 * A scrolling list window in which each row holds a name cell and one checkbox per column. All of
 * them are child windows placed at absolute client positions. Rows are owned raw pointers in
 * m_Rows, and a row's index is its place in that list. Each box's control id encodes row and
 * column as kFirstCheckId + row * columns + column: OnCommand decodes it and RemoveRow rewrites
 * it. Scrolling moves the children with ScrollWindow, so positions read back from child windows
 * already include the scroll offset. The selected row's name cell is repainted in its own colours,
 * and the owner gets WM_NOTIFY codes for row changes and box clicks.
 */
#include "dialogs/controls/LayerGridCtrl.h"

#include "dialogs/controls/TextFont.h"
#include "platform/base/Exceptions.h"
#include "platform/wnd/CWinThread.h"
#include "platform/controls/CommCtrl.h"
#include "platform/controls/CScrollBar.h"

#include <algorithm>

namespace {
const char kClassName[] = "MyListControl";
// The selected row's name cell uses these colours; SelectRow paints the row it leaves black on
// white.
const COLORREF kCurrentText = RGB(255, 255, 255);
const COLORREF kCurrentBack = 0x800000; // navy
}

// Only the C++ objects are made here; AddRow creates their windows. A row's column count is fixed
// from the start.
CLayerGridRow::CLayerGridRow(int columns) : m_pName(std::make_unique<CColorStatic>()), m_nColumns(columns)
{
    for (int i = 0; i < columns; ++i)
        m_Checks.push_back(std::make_unique<CButton>());
}

// Only windows that were actually created are destroyed.
CLayerGridRow::~CLayerGridRow()
{
    if (m_pName->GetSafeHwnd())
        m_pName->DestroyWindow();
    for (auto& check : m_Checks) {
        if (check->GetSafeHwnd())
            check->DestroyWindow();
    }
}

BEGIN_MESSAGE_MAP(CLayerGridCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CLayerGridCtrl::~CLayerGridCtrl()
{
    // Destroying the window runs OnDestroy, which already empties the list; DeleteAllRows then
    // covers a grid that never had a window.
    if (m_hWnd)
        DestroyWindow();
    DeleteAllRows();
}

BOOL CLayerGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, int columns, DWORD style)
{
    WNDCLASS probe{};
    if (!GetClassInfo(AfxGetInstanceHandle(), kClassName, &probe)) {
        WNDCLASS wc{};
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        if (!AfxRegisterClass(&wc))
            AfxThrowResourceException();
    }
    // A negative count becomes 0. m_Titles gets one slot per column, which SetColumnTitle and
    // AddRow index.
    m_nColumns = std::max(columns, 0);
    m_Titles.SetSize(m_nColumns);
    // Window creation sends WM_CREATE, which runs OnCreate.
    return CWnd::Create(kClassName, nullptr, style, rect, parent, id);
}

BOOL CLayerGridCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_VSCROLL;
    return CWnd::PreCreateWindow(cs);
}

void CLayerGridCtrl::PreSubclassWindow()
{
    ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    CWnd::PreSubclassWindow();
}

int CLayerGridCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // This applies a font that SetGridFont stored before the window existed, or none.
    SendMessage(WM_SETFONT, (WPARAM)(m_pFont ? m_pFont->GetSafeHandle() : nullptr), 0);
    m_TitleTip.Create(this);
    return 0;
}

void CLayerGridCtrl::OnDestroy()
{
    // Rows are deleted while the grid still exists, so their destructors find live child windows
    // to destroy.
    DeleteAllRows();
    m_Titles.RemoveAll();
    m_TitleTip.DestroyWindow();
    CWnd::OnDestroy();
}

void CLayerGridCtrl::DeleteAllRows()
{
    // The list holds untyped pointers, so each is cast back before deletion so that ~CLayerGridRow
    // runs.
    while (!m_Rows.IsEmpty())
        delete static_cast<CLayerGridRow*>(m_Rows.RemoveHead());
    m_nRowCount = 0;
    m_nCurrentRow = -1;
}

void CLayerGridCtrl::SetColumnTitle(int column, const CString& title)
{
    if (column < 0 || column >= m_nColumns)
        return;
    m_Titles[column] = title;
    // Boxes of existing rows are relabelled here; rows added later take their label from m_Titles.
    for (POSITION pos = m_Rows.GetHeadPosition(); pos;) {
        auto* row = static_cast<CLayerGridRow*>(m_Rows.GetNext(pos));
        if (row->m_Checks[(size_t)column]->GetSafeHwnd())
            row->m_Checks[(size_t)column]->SetWindowText(title);
    }
}

void CLayerGridCtrl::SetGridFont(CTextFont* font)
{
    m_pFont = font;
    // Only the grid window is told about the font; AddRow sets it on new name cells, while
    // existing cells keep the font they have.
    if (m_hWnd)
        SendMessage(WM_SETFONT, (WPARAM)(font ? font->GetSafeHandle() : nullptr), 0);
}

// A linear walk through the list. Any index outside 0..count-1, including -1, gives nullptr, and
// every index check here relies on that.
CLayerGridRow* CLayerGridCtrl::RowAt(int row) const
{
    if (row < 0 || row >= m_Rows.GetCount())
        return nullptr;
    POSITION pos = m_Rows.FindIndex(row);
    return pos ? static_cast<CLayerGridRow*>(m_Rows.GetAt(pos)) : nullptr;
}

CColorStatic* CLayerGridCtrl::GetNameCell(int row) const
{
    CLayerGridRow* r = RowAt(row);
    return r ? r->m_pName.get() : nullptr;
}

CButton* CLayerGridCtrl::GetCheckBox(int row, int column) const
{
    CLayerGridRow* r = RowAt(row);
    // The column is checked against the row's own column count.
    return r && column >= 0 && column < r->m_nColumns ? r->m_Checks[(size_t)column].get() : nullptr;
}

int CLayerGridCtrl::AddRow(const CString& text)
{
    auto row = std::make_unique<CLayerGridRow>(m_nColumns);
    const int index = (int)m_Rows.GetCount();
    int top = 0;
    // The new row sits one row height below the last name cell as it is placed now, scroll offset
    // included: with a row height of 20 and the last top at -40, the new top is -20.
    if (CLayerGridRow* last = RowAt(index - 1)) {
        CRect cell;
        last->m_pName->GetWindowRect(&cell);
        ScreenToClient(&cell);
        top = cell.top + m_nRowHeight;
    }
    CRect client;
    GetClientRect(&client);
    // The name cell takes the width the boxes leave. For example, a client width of 300, 3
    // columns, a cell size of 13 and spacing of 4 give 300 - 51 - 4 = 245, with boxes at 249, 266
    // and 283.
    CRect name(0, top, client.Width() - m_nColumns * (m_nCellSize + m_nSpacing) - m_nSpacing, top + m_nRowHeight);
    row->m_pName->Create(text, WS_CHILD | WS_VISIBLE, name, this, kNameCellId);
    if (m_pFont)
        row->m_pName->SetFont(m_pFont);
    int left = name.right + m_nSpacing;
    for (int c = 0; c < m_nColumns; ++c) {
        const CRect box(left, top + 1, left + m_nCellSize, top + 1 + m_nCellSize);
        // Example id: row 2, column 1 of 3 gives kFirstCheckId + 7.
        row->m_Checks[(size_t)c]->Create(m_Titles[c], WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_FLAT | BS_AUTOCHECKBOX,
                                         box, this, (UINT)(index * m_nColumns + c) + kFirstCheckId);
        left += m_nCellSize + m_nSpacing;
    }
    // The list takes ownership here, even if a child window failed to create.
    m_Rows.AddTail(row.release());
    // SelectRow finds rows through the list, so it already sees the new row. m_nRowCount goes up
    // only afterwards, so the owner's LGN_ROWCHANGED handler still reads the old count.
    SelectRow(index);
    ++m_nRowCount;
    // Every add scrolls the list back to its top.
    UpdateScrollRange();
    return index;
}

// Shifts each existing child window of the row by dy pixels in grid client coordinates.
void CLayerGridCtrl::MoveRowWindows(CLayerGridRow* row, int dy)
{
    auto move = [this, dy](CWnd& window) {
        if (!window.GetSafeHwnd())
            return;
        CRect rect;
        window.GetWindowRect(&rect);
        ScreenToClient(&rect);
        rect.OffsetRect(0, dy);
        window.MoveWindow(&rect);
    };
    move(*row->m_pName);
    for (auto& check : row->m_Checks)
        move(*check);
}

BOOL CLayerGridCtrl::RemoveRow(int row)
{
    CLayerGridRow* removed = RowAt(row);
    if (!removed)
        return FALSE;
    // The tip may be showing text from a row that is about to move or disappear.
    m_TitleTip.Hide();
    // Everything from the removed row down moves up one row height; the removed row's own windows
    // move too, just before they are destroyed.
    for (int r = row; r < (int)m_Rows.GetCount(); ++r)
        MoveRowWindows(RowAt(r), -m_nRowHeight);
    m_Rows.RemoveAt(m_Rows.FindIndex(row));
    delete removed;
    --m_nRowCount;
    // The boxes below take the ids of their new row.
    for (int r = row; r < (int)m_Rows.GetCount(); ++r) {
        CLayerGridRow* moved = RowAt(r);
        for (int c = 0; c < moved->m_nColumns; ++c) {
            if (moved->m_Checks[(size_t)c]->GetSafeHwnd())
                moved->m_Checks[(size_t)c]->SetDlgCtrlID((int)(r * m_nColumns + c) + (int)kFirstCheckId);
        }
    }
    if (m_nCurrentRow == row) {
        // Clearing the index first stops SelectRow from repainting the deleted row as the one it
        // leaves. The row that moved up is selected, or the one above when the last row went.
        // Removing the only row calls SelectRow(-1), which fails and leaves no row selected.
        m_nCurrentRow = -1;
        SelectRow(row < m_nRowCount ? row : row - 1);
    } else if (m_nCurrentRow > row) {
        --m_nCurrentRow; // the same row, one place higher
    }
    UpdateScrollRange();
    return TRUE;
}

BOOL CLayerGridCtrl::SwapRows(int a, int b)
{
    CLayerGridRow* first = RowAt(a);
    CLayerGridRow* second = RowAt(b);
    if (a == b || !first || !second)
        return FALSE;
    // Only contents are exchanged: the data pointer, the name text, the check states and the
    // enabled states. The windows, their positions and their ids stay where they are, and so does
    // the selected index.
    std::swap(first->m_pData, second->m_pData);
    CString textA, textB;
    first->m_pName->GetWindowText(textA);
    second->m_pName->GetWindowText(textB);
    SetRowText(a, textB);
    SetRowText(b, textA);
    for (int c = 0; c < m_nColumns; ++c) {
        CButton& a = *first->m_Checks[(size_t)c];
        CButton& b = *second->m_Checks[(size_t)c];
        const int checkA = a.GetCheck();
        a.SetCheck(b.GetCheck());
        b.SetCheck(checkA);
        // A box that may not be changed goes with its row.
        if (a.GetSafeHwnd() && b.GetSafeHwnd()) {
            const BOOL enabledA = a.IsWindowEnabled();
            a.EnableWindow(b.IsWindowEnabled());
            b.EnableWindow(enabledA);
        }
    }
    return TRUE;
}

BOOL CLayerGridCtrl::MoveRowUp(int row)
{
    // Row 0 cannot move up; SwapRows rejects any other row that is out of range.
    if (row <= 0 || m_nRowCount == 0)
        return FALSE;
    return SwapRows(row, row - 1);
}

BOOL CLayerGridCtrl::MoveRowDown(int row)
{
    if (m_nRowCount == 0 || row >= m_nRowCount - 1)
        return FALSE;
    return SwapRows(row, row + 1);
}

// Stores the colours in the cell and, when the cell has a window, redraws it completely before
// returning.
void CLayerGridCtrl::PaintNameCell(CLayerGridRow* row, COLORREF text, COLORREF back)
{
    row->m_pName->m_crText = text;
    row->m_pName->m_crBackground = back;
    if (row->m_pName->GetSafeHwnd())
        row->m_pName->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CLayerGridCtrl::SelectRow(int row)
{
    CLayerGridRow* selected = RowAt(row);
    if (!selected)
        return FALSE;
    // Selecting the current row again skips the reset paint but still repaints it and notifies
    // again.
    if (CLayerGridRow* previous = row != m_nCurrentRow ? RowAt(m_nCurrentRow) : nullptr)
        PaintNameCell(previous, RGB(0, 0, 0), RGB(255, 255, 255));
    m_nCurrentRow = row;
    PaintNameCell(selected, kCurrentText, kCurrentBack);

    CRect cell, client;
    selected->m_pName->GetWindowRect(&cell);
    ScreenToClient(&cell);
    GetClientRect(&client);
    // This scrolls the cell into view. With the cell top at -15 and scroll position 40, by is 15,
    // the position becomes 25 and the content moves down 15. With the cell bottom at 210 against a
    // client bottom of 200, the position grows by 10 and the content moves up 10.
    if (cell.top < client.top) {
        const int by = client.top - cell.top;
        m_nScrollPos = std::max(0, m_nScrollPos - by);
        SetScrollPos(SB_VERT, m_nScrollPos);
        ScrollWindow(0, by);
    } else if (cell.bottom > client.bottom) {
        const int by = cell.bottom - client.bottom;
        m_nScrollPos += by;
        SetScrollPos(SB_VERT, m_nScrollPos);
        ScrollWindow(0, -by);
    }
    // Row changes report column -1.
    Notify(LGN_ROWCHANGED, row, -1);
    return TRUE;
}

void CLayerGridCtrl::UpdateScrollRange()
{
    // The content is scrolled back until the first row's top is at 0, matching the scroll position
    // reset below.
    if (CLayerGridRow* first = RowAt(0)) {
        CRect cell;
        first->m_pName->GetWindowRect(&cell);
        ScreenToClient(&cell);
        if (cell.top != 0)
            ScrollWindow(0, -cell.top);
    }
    // The range is every row's height, with no allowance for the client height: 5 rows of 20 give
    // 0 to 100.
    m_nScrollRange = m_nRowHeight * m_nRowCount;
    m_nScrollPos = 0;
    SetScrollRange(SB_VERT, 0, m_nScrollRange, FALSE);
    SetScrollPos(SB_VERT, 0);
}

BOOL CLayerGridCtrl::SetCheck(int row, int column, int value)
{
    CButton* box = GetCheckBox(row, column);
    if (!box)
        return FALSE;
    // Only the value 1 checks the box; any other value unchecks it.
    box->SendMessage(BM_SETCHECK, value == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

BOOL CLayerGridCtrl::GetCheck(int row, int column, BOOL& checked) const
{
    CButton* box = GetCheckBox(row, column);
    if (!box)
        return FALSE;
    // An indeterminate box reads as unchecked.
    checked = box->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
    return TRUE;
}

BOOL CLayerGridCtrl::SetRowText(int row, const CString& text)
{
    CLayerGridRow* r = RowAt(row);
    if (!r)
        return FALSE;
    CString current;
    r->m_pName->GetWindowText(current);
    // Text that has not changed is not set again, which avoids repainting the cell.
    if (current != text)
        r->m_pName->SetWindowText(text);
    return TRUE;
}

BOOL CLayerGridCtrl::GetRowText(int row, CString& text) const
{
    CLayerGridRow* r = RowAt(row);
    if (!r)
        return FALSE;
    r->m_pName->GetWindowText(text);
    return TRUE;
}

BOOL CLayerGridCtrl::SetRowData(int row, CLayerGridRowData* data)
{
    CLayerGridRow* r = RowAt(row);
    // The grid takes ownership even when the row is invalid, so the data is deleted here. A valid
    // row deletes its old data through reset.
    if (!r) {
        delete data;
        return FALSE;
    }
    r->m_pData.reset(data);
    return TRUE;
}

CLayerGridRowData* CLayerGridCtrl::GetRowData(int row) const
{
    CLayerGridRow* r = RowAt(row);
    return r ? r->m_pData.get() : nullptr;
}

void CLayerGridCtrl::Notify(UINT code, int row, int column)
{
    if (!m_hWnd)
        return;
    NMLAYERGRID nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    nm.hdr.code = code;
    nm.row = row;
    nm.column = column;
    CWnd* owner = GetOwner();
    if (!owner)
        owner = GetParent();
    // The message is sent, not posted, so the stack NMLAYERGRID is still alive while the owner
    // reads it.
    if (owner)
        owner->SendMessage(WM_NOTIFY, (WPARAM)GetDlgCtrlID(), (LPARAM)&nm);
}

BOOL CLayerGridCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id >= kFirstCheckId && m_nColumns > 0) {
        // Example with 3 columns: id kFirstCheckId + 7 gives row 2, column 1.
        const int row = (int)(id - kFirstCheckId) / m_nColumns;
        const int column = (int)(id - kFirstCheckId) % m_nColumns;
        SelectRow(row);
        Notify(LGN_CHECKCLICKED, row, column);
        // Focus returns to the grid so the arrow keys keep reaching OnKeyDown after a box click.
        SetFocus();
    }
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CLayerGridCtrl::HitTest(CPoint point, int& row, int& column) const
{
    int index = 0;
    // The first hit wins, name cell before boxes. A box counts 2 pixels beyond each edge, and a
    // name cell hit reports column -1.
    for (POSITION pos = m_Rows.GetHeadPosition(); pos; ++index) {
        auto* r = static_cast<CLayerGridRow*>(m_Rows.GetNext(pos));
        CRect rect;
        r->m_pName->GetWindowRect(&rect);
        ScreenToClient(&rect);
        if (rect.PtInRect(point)) {
            row = index;
            column = -1;
            return TRUE;
        }
        for (int c = 0; c < r->m_nColumns; ++c) {
            r->m_Checks[(size_t)c]->GetWindowRect(&rect);
            ScreenToClient(&rect);
            rect.InflateRect(2, 2);
            if (rect.PtInRect(point)) {
                row = index;
                column = c;
                return TRUE;
            }
        }
    }
    return FALSE;
}

void CLayerGridCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_TitleTip.Hide();
    int row = -1, column = -1;
    if (HitTest(point, row, column)) {
        SelectRow(row);
        SetFocus();
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CLayerGridCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    m_TitleTip.Hide();
    CWnd::OnRButtonDown(nFlags, point);
}

BOOL CLayerGridCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    m_TitleTip.Hide();
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

void CLayerGridCtrl::OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    m_TitleTip.Hide();
    CWnd::OnSysKeyDown(nChar, nRepCnt, nFlags);
}

void CLayerGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Moving past either end fails in SelectRow and changes nothing. With no current row (-1),
    // Down selects row 0 and Up does nothing.
    if (nChar == VK_DOWN)
        SelectRow(m_nCurrentRow + 1);
    else if (nChar == VK_UP)
        SelectRow(m_nCurrentRow - 1);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CLayerGridCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    int row = -1, column = -1;
    if (!HitTest(point, row, column)) {
        m_TitleTip.Hide();
        CWnd::OnMouseMove(nFlags, point);
        return;
    }
    CLayerGridRow* r = RowAt(row);
    CString text;
    CRect rect;
    if (column < 0) {
        r->m_pName->GetWindowText(text);
        r->m_pName->GetWindowRect(&rect);
        ScreenToClient(&rect);
    } else {
        r->m_Checks[(size_t)column]->GetWindowText(text);
        r->m_Checks[(size_t)column]->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // The box's hover area is inflated exactly as in HitTest, so the tip's hover rectangle
        // matches the area that hits.
        rect.InflateRect(2, 2);
    }
    LOGFONT font{};
    const LOGFONT* logFont = nullptr;
    // The row's name cell font is used for both the name and the box titles.
    if (CFont* cellFont = r->m_pName->GetFont()) {
        if (cellFont->GetLogFont(&font))
            logFont = &font;
    }
    // Show does nothing while a tip is visible, so the tip keeps its first cell until its own
    // OnMouseMove hides it.
    m_TitleTip.Show(rect, text, 0, &rect, logFont);
    CWnd::OnMouseMove(nFlags, point);
}

void CLayerGridCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    m_TitleTip.Hide();
    CRect client;
    GetClientRect(&client);
    const int old = m_nScrollPos;
    int pos = old;
    switch (nSBCode) {
    case SB_LINEUP:
        if (old <= 0)
            break;
        pos = old - m_nRowHeight;
        break;
    case SB_LINEDOWN:
        // Page steps are clamped to the range and line steps move one row height. Other codes,
        // such as dragging the thumb, go to the default handler and leave the position unchanged.
        if (old >= m_nScrollRange)
            break;
        pos = old + m_nRowHeight;
        break;
    case SB_PAGEUP:
        if (old <= 0)
            break;
        pos = std::max(0, old - client.Height());
        break;
    case SB_PAGEDOWN:
        if (old >= m_nScrollRange)
            break;
        pos = std::min(m_nScrollRange, old + client.Height());
        break;
    default:
        CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    if (pos != old) {
        m_nScrollPos = pos;
        SetScrollPos(SB_VERT, pos);
        // The content moves opposite to the position: going from 0 to 20 scrolls it up 20 pixels.
        ScrollWindow(0, old - pos);
    }
}
