// The report list: colour blocks per item, the in-place editor, mask-driven
// states and the column sort.
#include "controls/ReportListCtrl.h"

#include "controls/ReportListCompare.h"
#include "platform/controls/CEdit.h"
#include "platform/controls/CHeaderCtrl.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

const DWORD kForcedStyles = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | LVS_REPORT;
const DWORD kRefusedStyles = LVS_EDITLABELS | LVS_NOSCROLL;
const DWORD kForcedExStyles = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;
// Control id of the in-place editor, which is created as a child of the list.
const UINT kEditId = 1;

// The list view's selection and focus bits that a state command sets (`state`) and changes
// (`mask`). A command that both sets and clears one of them clears it.
void SelectionAndFocusOf(DWORD command, UINT& state, UINT& mask)
{
    using R = CReportListCtrl;
    // Both outputs start at zero, so a command with no selection or focus bits leaves mask at 0,
    // and callers then skip SetItemState.
    state = mask = 0;
    if (command & (R::ITEM_SELECTED | R::ITEM_UNSELECTED)) {
        mask |= LVIS_SELECTED;
        // For example, ITEM_SELECTED alone gives state and mask both LVIS_SELECTED. ITEM_SELECTED
        // | ITEM_UNSELECTED equals neither bit alone, so the state bit stays 0 while the mask has
        // it, and the item is unselected.
        state |= (command & (R::ITEM_SELECTED | R::ITEM_UNSELECTED)) == R::ITEM_SELECTED ? LVIS_SELECTED : 0;
    }
    // Focus follows the same rule: ITEM_UNFOCUSED, or both focus bits, puts LVIS_FOCUSED in the
    // mask with a clear state bit.
    if (command & (R::ITEM_FOCUSED | R::ITEM_UNFOCUSED)) {
        mask |= LVIS_FOCUSED;
        state |= (command & (R::ITEM_FOCUSED | R::ITEM_UNFOCUSED)) == R::ITEM_FOCUSED ? LVIS_FOCUSED : 0;
    }
}

} // namespace

// The in-place editor: it wants every key, so that a dialog does not take Tab,
// Enter or Escape from it, and hands the editing keys to its list. The focus
// leaving it keeps the text, as leaving the cell does.
class CReportListEdit : public CEdit {
public:
    // The list owns this editor through m_edit, so the referenced list exists as long as the
    // editor object does.
    explicit CReportListEdit(CReportListCtrl& list) : m_list(list) {}

protected:
    afx_msg UINT OnGetDlgCode() { return DLGC_WANTALLKEYS; }
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        // Tab, Enter, Escape, Up and Down are consumed by the list. Every other key, such as Left,
        // Right or Home, reaches the edit control and moves the caret.
        if (!m_list.HandleEditKey(nChar))
            CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
    }
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        // These are the characters that Tab (9), Enter (13) and Escape (27) produce after their
        // key-down was handled. Dropping them keeps them out of the cell text.
        if (nChar == '\t' || nChar == '\r' || nChar == 27)
            return;
        CEdit::OnChar(nChar, nRepCnt, nFlags);
    }
    afx_msg void OnKillFocus(CWnd* newWnd)
    {
        CEdit::OnKillFocus(newWnd);
        // EndEdit hides the editor before it moves the focus. The focus loss that EndEdit itself
        // causes finds the editor invisible and does not end the edit a second time.
        if (m_list.IsEditing() && IsWindowVisible())
            m_list.EndEdit(TRUE);
    }
    DECLARE_MESSAGE_MAP()

private:
    CReportListCtrl& m_list;
};

BEGIN_MESSAGE_MAP(CReportListEdit, CEdit)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

IMPLEMENT_DYNAMIC(CReportListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CReportListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
    ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, OnColumnClick)
    ON_NOTIFY_REFLECT_EX(LVN_GETDISPINFO, OnGetDispInfo)
    ON_NOTIFY_REFLECT_EX(LVN_ODCACHEHINT, OnCacheHint)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CReportListCtrl::CReportListCtrl() : m_edit(std::make_unique<CReportListEdit>(*this)) {}

// Destroying here, while the object is still this class, lets OnDestroy free the colour blocks and
// the editor window before the members are destroyed.
CReportListCtrl::~CReportListCtrl()
{
    if (m_hWnd)
        DestroyWindow();
}

// With no rect, the control fills the parent's client area.
BOOL CReportListCtrl::Create(CWnd* parent, UINT id, const RECT* rect, DWORD style)
{
    CRect area;
    if (rect)
        area = *rect;
    else if (parent)
        parent->GetClientRect(&area);
    // The view-type bits are cleared before LVS_REPORT is added. Without that, LVS_LIST (3) ORed
    // with LVS_REPORT (1) would stay 3, a list view.
    style = (style & ~(kRefusedStyles | LVS_TYPEMASK)) | kForcedStyles;
    if (!CListCtrl::Create(style, area, parent, id))
        return FALSE;
    // Extended list styles are set on the existing window, so they cannot travel with the style
    // argument of Create.
    SetExtendedStyle(CListCtrl::GetExtendedStyle() | kForcedExStyles);
    return TRUE;
}

BOOL CReportListCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    // This is the same filter as Create, applied to any creation that passes through
    // PreCreateWindow.
    cs.style = (cs.style & ~(kRefusedStyles | LVS_TYPEMASK)) | kForcedStyles;
    return CListCtrl::PreCreateWindow(cs);
}

void CReportListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    // A list made elsewhere, for example from a dialog template, and then subclassed has the
    // styles changed on the live window.
    ForceStyles();
}

void CReportListCtrl::ForceStyles()
{
    ModifyStyle(kRefusedStyles | LVS_TYPEMASK, kForcedStyles);
    SetExtendedStyle(CListCtrl::GetExtendedStyle() | kForcedExStyles);
}

// With owner data the list view holds no per-item data: texts come from GetOwnerText and no colour
// blocks exist. The result is FALSE without a window.
BOOL CReportListCtrl::IsOwnerData() const { return m_hWnd && (GetStyle() & LVS_OWNERDATA) != 0; }

// The list view's own item-data slot holds the ColorBlock pointer; a caller's data lives in
// block->data. The result is null without a window, for owner data, for an index out of range, or
// for a slot already set to 0.
CReportListCtrl::ColorBlock* CReportListCtrl::BlockOf(int item) const
{
    if (!m_hWnd || IsOwnerData() || item < 0 || item >= CListCtrl::GetItemCount())
        return nullptr;
    // The pointer is whatever was stored by InsertItem, and it is zeroed when its row's block is
    // freed.
    return reinterpret_cast<ColorBlock*>(CListCtrl::GetItemData(item));
}

CEdit* CReportListCtrl::GetEditWnd() const { return m_edit.get(); }

// ---- items

int CReportListCtrl::InsertItem(int index, LPCTSTR text)
{
    // A refusal returns -1, the same value as a failed insert.
    if (IsOwnerData())
        return -1;   // the owner keeps the rows
    // Ending the edit first keeps m_editItem from naming a row that the insert shifts.
    EndEdit(TRUE);
    ClearSort();
    const int at = CListCtrl::InsertItem(index, text);
    if (at < 0)
        return -1;
    auto* block = new ColorBlock;
    // There is one colour per existing column. Later column inserts and deletes keep the vectors
    // the same length as the column count.
    const int columns = GetColumnCount();
    block->text.assign((size_t)columns, GetSysColor(COLOR_WINDOWTEXT));
    block->back.assign((size_t)columns, GetSysColor(COLOR_WINDOW));
    // The block now belongs to the row. DeleteItem, DeleteAllItems, FreeAllBlocks and OnDestroy
    // are the places that free it.
    CListCtrl::SetItemData(at, reinterpret_cast<DWORD_PTR>(block));
    return at;
}

BOOL CReportListCtrl::DeleteItem(int item, BOOL selectNext)
{
    // If the row being edited is the one deleted, the edit is discarded rather than written to a
    // row about to go. For example, editing row 3 and deleting row 3 calls EndEdit(FALSE); any
    // other row's edit is committed.
    EndEdit(item != m_editItem);
    ColorBlock* block = BlockOf(item);
    if (!block)
        return FALSE;
    // The next row is selected before the delete; once the deleted row is gone, that row takes
    // index item.
    if (selectNext && item + 1 < CListCtrl::GetItemCount())
        SetItemStates(item + 1, ITEM_SELECTED | ITEM_FOCUSED);
    delete block;
    // The slot is zeroed before the row goes, so no later read through the list view can reach the
    // freed block.
    CListCtrl::SetItemData(item, 0);
    return CListCtrl::DeleteItem(item);
}

int CReportListCtrl::DeleteAllItems(DWORD mask)
{
    EndEdit(FALSE);
    if (!m_hWnd)
        return 0;
    SetRedraw(FALSE);
    int result = 0;
    // ITEM_ALL counts the rows before they go, because the count is the return value.
    if (mask & ITEM_ALL) {
        result = CListCtrl::GetItemCount();
        FreeAllBlocks();
        CListCtrl::DeleteAllItems();
    } else if (IsOwnerData()) {
        // For owner data, only ITEM_ALL removes rows.
        result = 0;   // rows of owner data go only as the owner's count falls
    } else {
        // The walk runs from the end so a deletion never shifts rows still to be visited. With 5
        // rows and matches at 2 and 3, row 3 goes first and row 2 keeps its index.
        for (int i = CListCtrl::GetItemCount() - 1; i >= 0; --i) {
            if (ItemMatches(i, mask)) {
                delete BlockOf(i);
                CListCtrl::SetItemData(i, 0);
                CListCtrl::DeleteItem(i);
                ++result;
            }
        }
    }
    // Redraw was off during the deletions; one invalidate repaints the result.
    SetRedraw(TRUE);
    Invalidate();
    return result;
}

void CReportListCtrl::FreeAllBlocks()
{
    // Owner data has no blocks, so there is nothing to free.
    if (IsOwnerData())
        return;
    // Only the blocks are freed here; the rows stay, and every caller shown deletes them right
    // after.
    for (int i = 0; i < CListCtrl::GetItemCount(); ++i) {
        delete BlockOf(i);
        CListCtrl::SetItemData(i, 0);
    }
}

BOOL CReportListCtrl::SetItemText(int item, int subItem, LPCTSTR text)
{
    // A running edit is committed first, so a new text for the same cell is the one that stays.
    EndEdit(TRUE);
    ClearSort();
    return CListCtrl::SetItemText(item, subItem, text);
}

void CReportListCtrl::SetItemCount(int count, DWORD flags)
{
    // For owner data this sets the number of virtual rows, with flags passed through to
    // SetItemCountEx.
    EndEdit(TRUE);
    if (m_hWnd)
        CListCtrl::SetItemCountEx(count, flags);
}

// The caller's data goes into the row's block, because the list view's own slot holds the block.
// Without a block the result is FALSE and GetItemData returns 0.
BOOL CReportListCtrl::SetItemData(int item, DWORD_PTR data)
{
    ColorBlock* block = BlockOf(item);
    if (!block)
        return FALSE;
    block->data = data;
    return TRUE;
}

DWORD_PTR CReportListCtrl::GetItemData(int item) const
{
    const ColorBlock* block = BlockOf(item);
    return block ? block->data : 0;
}

// ---- columns

int CReportListCtrl::InsertColumn(int index, LPCTSTR title, int format, int width, int subItem)
{
    EndEdit(TRUE);
    const int at = CListCtrl::InsertColumn(index, title, format, width, subItem);
    if (at < 0)
        return at;
    // Each block gets a default colour at the new column's position, so every old column keeps its
    // colours. For example, with 3 columns and an insert at 1, the colours of columns 1 and 2 move
    // to 2 and 3.
    for (int i = 0; !IsOwnerData() && i < CListCtrl::GetItemCount(); ++i) {
        if (ColorBlock* block = BlockOf(i)) {
            // The position is clamped to the vector's end, so an index past the last column
            // appends.
            const size_t pos = std::min((size_t)at, block->text.size());
            block->text.insert(block->text.begin() + (std::ptrdiff_t)pos, GetSysColor(COLOR_WINDOWTEXT));
            block->back.insert(block->back.begin() + (std::ptrdiff_t)pos, GetSysColor(COLOR_WINDOW));
        }
    }
    return at;
}

BOOL CReportListCtrl::DeleteColumn(int index)
{
    EndEdit(TRUE);
    if (!CListCtrl::DeleteColumn(index))
        return FALSE;
    for (int i = 0; !IsOwnerData() && i < CListCtrl::GetItemCount(); ++i) {
        ColorBlock* block = BlockOf(i);
        // Colours are removed only when the index falls within the block's columns.
        if (block && index >= 0 && (size_t)index < block->text.size()) {
            block->text.erase(block->text.begin() + index);
            block->back.erase(block->back.begin() + index);
        }
    }
    // A sort column at or past the new count no longer names a column.
    if (m_sortColumn >= GetColumnCount())
        ClearSort();
    return TRUE;
}

void CReportListCtrl::DeleteAllColumns()
{
    // Column 0 is deleted until none remain; a failed delete stops the loop instead of repeating
    // forever.
    while (GetColumnCount() > 0)
        if (!DeleteColumn(0))
            break;
}

int CReportListCtrl::GetColumnCount() const
{
    // The column count is taken from the header. It is 0 when there is no window or no header.
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    return header ? header->GetItemCount() : 0;
}

void CReportListCtrl::SetGridLines(BOOL on)
{
    const DWORD style = CListCtrl::GetExtendedStyle();
    // Only the grid-line bit changes; the forced extended styles stay.
    SetExtendedStyle(on ? (style | LVS_EX_GRIDLINES) : (style & ~(DWORD)LVS_EX_GRIDLINES));
}

void CReportListCtrl::SetEditable(BOOL on)
{
    // Turning editing off commits a running edit first.
    if (!on)
        EndEdit(TRUE);
    m_editable = on;
}

// ---- the in-place editor

BOOL CReportListCtrl::CanEditCell(int item, int subItem) const
{
    // Only ranges and the editable flag are checked. For owner data, the item count is the virtual
    // row count.
    return m_editable && m_hWnd && item >= 0 && item < CListCtrl::GetItemCount() && subItem >= 0 &&
           subItem < GetColumnCount();
}

BOOL CReportListCtrl::StartEdit(int item, int subItem)
{
    if (!CanEditCell(item, subItem))
        return FALSE;
    // Asking again for the cell already being edited keeps the typed text instead of reloading it.
    if (item == m_editItem && subItem == m_editSubItem)
        return TRUE;
    EndEdit(TRUE);
    m_editItem = item;
    m_editSubItem = subItem;
    // While a cell is edited, its row is the only one selected and focused.
    SetAllItemStates(ITEM_ALL, ITEM_UNSELECTED | ITEM_UNFOCUSED);
    SetItemStates(item, ITEM_SELECTED | ITEM_FOCUSED);

    LVCOLUMN column{};
    column.mask = LVCF_FMT;
    GetColumn(subItem, &column);
    const int justify = column.fmt & LVCFMT_JUSTIFYMASK;
    // The codes are 0 left, 1 centre and 2 right. They are compared with m_editAlign to decide
    // whether the existing editor can be reused.
    const int align = justify == LVCFMT_CENTER ? 1 : (justify == LVCFMT_RIGHT ? 2 : 0);
    // Alignment is given to the editor only as a creation style, so an editor with another
    // alignment is destroyed and made again.
    if (align != m_editAlign && m_edit->m_hWnd)
        m_edit->DestroyWindow();
    if (!m_edit->m_hWnd) {
        const DWORD alignStyle = align == 1 ? ES_CENTER : (align == 2 ? ES_RIGHT : ES_LEFT);
        if (!m_edit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL | alignStyle, CRect(0, 0, 1, 1), this,
                            kEditId)) {
            // When creation fails, the edit cell is reset, so no edit appears to be running.
            m_editItem = m_editSubItem = -1;
            return FALSE;
        }
        m_editAlign = align;
    }
    m_edit->SetFont(GetFont());
    EnsureVisible(item, FALSE);
    CRect cell;
    GetSubItemRect(item, subItem, LVIR_LABEL, cell);
    // For a cell after the first that shows an image, the editor starts 16 pixels further right,
    // past a small image.
    if (subItem > 0 && GetImageList(LVSIL_SMALL) && GetItemImage(item, subItem) >= 0)
        cell.left += 16;
    m_edit->MoveWindow(cell);
    m_edit->SetWindowText(CListCtrl::GetItemText(item, subItem));
    // All of the text is selected, so typing replaces it.
    m_edit->SetSel(0, -1);
    m_edit->ShowWindow(SW_SHOW);
    m_edit->SetFocus();
    return TRUE;
}

BOOL CReportListCtrl::EndEdit(BOOL commit)
{
    if (m_editItem < 0)
        return FALSE;
    const int item = m_editItem;
    const int subItem = m_editSubItem;
    // The edit cell is gone before anything is sent, so that a receiver that
    // changes the list does not meet a half-ended edit; the editor is hidden
    // before the text is kept, since keeping it may show a message.
    m_editItem = m_editSubItem = -1;
    CString text;
    if (m_edit->m_hWnd)
        m_edit->GetWindowText(text);
    // Whether the editor held the focus is read before it is hidden. Only then is the focus given
    // back to the list, so an edit ended by clicking another window does not pull the focus back.
    const bool hadFocus = m_edit->m_hWnd && ::GetFocus() == m_edit->m_hWnd;
    if (m_edit->m_hWnd)
        m_edit->ShowWindow(SW_HIDE);
    if (hadFocus && m_hWnd)
        SetFocus();
    BOOL changed = FALSE;
    // The text is stored only when it differs. Opening a cell holding "abc" and leaving it
    // unchanged returns FALSE and sends no WM_REPORT_CELLCHANGED.
    if (commit && m_edit->m_hWnd && m_hWnd && text != CListCtrl::GetItemText(item, subItem))
        changed = CommitEdit(item, subItem, text);
    // Owner rows are ordered by the owner, so only stored rows lose their sort here.
    if (changed && !IsOwnerData())
        ClearSort();
    // The parent is told after the list already shows the new text.
    if (changed && GetParent())
        GetParent()->SendMessage(WM_REPORT_CELLCHANGED, (WPARAM)item, (LPARAM)subItem);
    // This is called for every edit that was running, committed or not, changed or not.
    OnEditEnded();
    return changed;
}

BOOL CReportListCtrl::CommitEdit(int item, int subItem, const CString& text)
{
    // For stored rows, the result is SetItemText's own success.
    if (!IsOwnerData())
        return CListCtrl::SetItemText(item, subItem, text);
    // The owner keeps the texts: it is handed the new one as a label edit hands it.
    NMLVDISPINFO info{};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    info.hdr.code = LVN_SETDISPINFO;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = item;
    info.item.iSubItem = subItem;
    // A writable copy backs pszText. It lives only until SendMessage returns, and cchTextMax
    // counts its terminator.
    std::string copy(text.GetString());
    info.item.pszText = copy.data();
    info.item.cchTextMax = (int)copy.size() + 1;
    if (GetParent())
        GetParent()->SendMessage(WM_NOTIFY, info.hdr.idFrom, (LPARAM)&info);
    // The row is redrawn so the owner's new text is fetched and shown. The commit counts as a
    // change whatever the owner did.
    RedrawItems(item, item);
    return TRUE;
}

BOOL CReportListCtrl::HandleEditKey(UINT vk)
{
    // With no edit running, every key goes on to the edit control or the list.
    if (m_editItem < 0)
        return FALSE;
    // The cell is saved before EndEdit clears m_editItem and m_editSubItem.
    const int item = m_editItem;
    const int subItem = m_editSubItem;
    switch (vk) {
    case VK_TAB: {
        // On to the next cell of the item that may be edited, after the last column column 0.
        const int columns = GetColumnCount();
        EndEdit(TRUE);
        // With 4 columns, Tab in column 3 tries (3+1)%4 = 0 first. The last try, k = columns, is
        // the starting column itself; if none starts, the edit has simply ended.
        for (int k = 1; k <= columns; ++k)
            if (StartEdit(item, (subItem + k) % columns))
                break;
        return TRUE;
    }
    case VK_RETURN:
        EndEdit(TRUE);
        return TRUE;
    case VK_ESCAPE:
        EndEdit(FALSE);
        return TRUE;
    case VK_UP:
    case VK_DOWN: {
        const int next = vk == VK_UP ? item - 1 : item + 1;
        // At the first or last row, the key is consumed and the edit keeps running.
        if (next < 0 || next >= CListCtrl::GetItemCount())
            return TRUE;
        EndEdit(TRUE);
        EnsureVisible(next, FALSE);
        StartEdit(next, subItem);
        return TRUE;
    }
    default:
        // FALSE hands the key to the edit control's own handling.
        return FALSE;
    }
}

BOOL CReportListCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Keys aimed at the editor are handled before the message is translated or dispatched. The
    // editor's OnKeyDown then does not see them a second time.
    if (pMsg->message == WM_KEYDOWN && m_editItem >= 0 && m_edit->m_hWnd && pMsg->hwnd == m_edit->m_hWnd &&
        HandleEditKey((UINT)pMsg->wParam))
        return TRUE;
    return CListCtrl::PreTranslateMessage(pMsg);
}

// ---- colours

void CReportListCtrl::SetItemBkColor(int item, int subItem, COLORREF color, BOOL redraw)
{
    // -1 means the system window colour.
    if (color == (COLORREF)-1)
        color = GetSysColor(COLOR_WINDOW);
    const int count = IsOwnerData() ? 0 : CListCtrl::GetItemCount();
    const int columns = GetColumnCount();
    // An item out of range, or negative, means every row; the same holds for columns. For example,
    // item -1 and subItem 2 colour column 2 of every row. Owner data has count 0, so nothing
    // changes.
    const bool allItems = item < 0 || item >= count;
    const bool allColumns = subItem < 0 || subItem >= columns;
    for (int i = allItems ? 0 : item; i < (allItems ? count : item + 1); ++i) {
        ColorBlock* block = BlockOf(i);
        if (!block)
            continue;
        for (int c = allColumns ? 0 : subItem; c < (allColumns ? columns : subItem + 1); ++c)
            if ((size_t)c < block->back.size())
                block->back[(size_t)c] = color;
    }
    // RDW_UPDATENOW paints immediately instead of waiting for the next paint message.
    if (redraw && m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

COLORREF CReportListCtrl::GetItemBkColor(int item, int subItem) const
{
    const ColorBlock* block = BlockOf(item);
    // A row without a block, or a column out of range, reports the system colour that a new block
    // would hold.
    return block && subItem >= 0 && (size_t)subItem < block->back.size() ? block->back[(size_t)subItem]
                                                                         : GetSysColor(COLOR_WINDOW);
}

COLORREF CReportListCtrl::GetItemTextColor(int item, int subItem) const
{
    const ColorBlock* block = BlockOf(item);
    return block && subItem >= 0 && (size_t)subItem < block->text.size() ? block->text[(size_t)subItem]
                                                                         : GetSysColor(COLOR_WINDOWTEXT);
}

void CReportListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT: {
        // A row coloured whole has its colours for every cell; it keeps them when it is also
        // selected: the selection's colour would hide them. Other rows colour cell by cell.
        COLORREF text = 0, back = 0;
        if (GetRowColors((int)draw->nmcd.dwItemSpec, text, back)) {
            // With CDIS_SELECTED cleared, the list view draws the given colours instead of the
            // highlight.
            draw->nmcd.uItemState &= ~(UINT)CDIS_SELECTED;
            draw->clrText = text;
            draw->clrTextBk = back;
        } else {
            *pResult = CDRF_NOTIFYSUBITEMDRAW;
        }
        break;
    }
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        // Owner rows have no block, so their cells keep the default colours.
        const ColorBlock* block = BlockOf((int)draw->nmcd.dwItemSpec);
        const int sub = draw->iSubItem;
        if (block && sub >= 0 && (size_t)sub < block->text.size()) {
            draw->clrText = block->text[(size_t)sub];
            draw->clrTextBk = block->back[(size_t)sub];
        }
        break;
    }
    default:
        break;
    }
}

// Returning FALSE here leaves every row to per-cell colours.
BOOL CReportListCtrl::GetRowColors(int, COLORREF&, COLORREF&) const { return FALSE; }

// ---- owner data

BOOL CReportListCtrl::GetOwnerText(int, int, CString&) { return FALSE; }
BOOL CReportListCtrl::OnOwnerCacheHint(int, int) { return FALSE; }
// With this FALSE, SortItems on owner data returns FALSE and records no sort column.
BOOL CReportListCtrl::SortOwnerRows(int, BOOL) { return FALSE; }

BOOL CReportListCtrl::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    LVITEM& item = info->item;
    *pResult = 0;
    // Returning FALSE from a reflected _EX handler lets the parent handle the notification as
    // well.
    if (!IsOwnerData() || !(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return FALSE;
    CString text;
    if (!GetOwnerText(item.iItem, item.iSubItem, text))
        return FALSE;
    // Cut to the caller's buffer, at a whole character.
    const int n = CString::Utf8FitLength(text.GetString(), text.GetLength(), item.cchTextMax - 1);
    std::memcpy(item.pszText, text.GetString(), (size_t)n);
    item.pszText[n] = 0;
    return TRUE;
}

BOOL CReportListCtrl::OnCacheHint(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* hint = reinterpret_cast<const NMLVCACHEHINT*>(pNMHDR);
    *pResult = 0;
    // FALSE, including for stored rows, lets the parent also receive the hint.
    return IsOwnerData() && OnOwnerCacheHint(hint->iFrom, hint->iTo);
}

// ---- states

BOOL CReportListCtrl::ItemMatches(int item, DWORD mask) const
{
    // An empty mask matches nothing, and ITEM_ALL matches everything. Otherwise every requested
    // condition must hold: ITEM_SELECTED | ITEM_UNCHECKED matches selected rows without a check.
    // ITEM_SELECTED | ITEM_UNSELECTED matches no row.
    if (mask == 0)
        return FALSE;
    if (mask & ITEM_ALL)
        return TRUE;
    const UINT state = GetItemState(item, LVIS_SELECTED | LVIS_FOCUSED);
    const bool selected = (state & LVIS_SELECTED) != 0;
    const bool focused = (state & LVIS_FOCUSED) != 0;
    const bool checked = GetCheck(item) != FALSE;
    if (((mask & ITEM_SELECTED) && !selected) || ((mask & ITEM_UNSELECTED) && selected))
        return FALSE;
    if (((mask & ITEM_CHECKED) && !checked) || ((mask & ITEM_UNCHECKED) && checked))
        return FALSE;
    if (((mask & ITEM_FOCUSED) && !focused) || ((mask & ITEM_UNFOCUSED) && focused))
        return FALSE;
    return TRUE;
}

int CReportListCtrl::GetItemCount(DWORD mask) const
{
    if (!m_hWnd)
        return 0;
    const int count = CListCtrl::GetItemCount();
    // ITEM_ALL returns the count without reading any row's state.
    if (mask & ITEM_ALL)
        return count;
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += ItemMatches(i, mask) ? 1 : 0;
    return n;
}

int CReportListCtrl::GetFirstItem(DWORD mask, int after) const
{
    if (!m_hWnd)
        return -1;
    const int count = CListCtrl::GetItemCount();
    // A negative `after` starts at row 0. Passing the previous result walks every match: after -1
    // gives 2, after 2 gives 5, after 5 gives -1.
    for (int i = after < 0 ? 0 : after + 1; i < count; ++i)
        if (ItemMatches(i, mask))
            return i;
    return -1;
}

BOOL CReportListCtrl::SetItemStates(int item, DWORD command)
{
    if (!m_hWnd || item < 0 || item >= CListCtrl::GetItemCount())
        return FALSE;
    UINT state = 0, mask = 0;
    SelectionAndFocusOf(command, state, mask);
    // Selection and focus change in one SetItemState call.
    if (mask)
        SetItemState(item, state, mask);
    if (command & ITEM_CHECKED)
        SetCheck(item, TRUE);
    // When a command has both check bits, the uncheck runs last and wins.
    if (command & ITEM_UNCHECKED)
        SetCheck(item, FALSE);
    return TRUE;
}

int CReportListCtrl::SetAllItemStates(DWORD match, DWORD command)
{
    // Owner data may have millions of rows: selection and focus of them all
    // change in one step, as the list view changes them for item -1.
    const DWORD whole = ITEM_SELECTED | ITEM_UNSELECTED | ITEM_FOCUSED | ITEM_UNFOCUSED;
    // The shortcut applies only when every row is matched and only selection or focus changes. A
    // command that also touches checks goes through the loop below.
    if (IsOwnerData() && (match & ITEM_ALL) && (command & ~whole) == 0) {
        UINT state = 0, mask = 0;
        SelectionAndFocusOf(command, state, mask);
        if (mask)
            SetItemState(-1, state, mask);
        // The whole row count is returned, even though no row was tested.
        return CListCtrl::GetItemCount();
    }
    int n = 0;
    for (int i = 0; m_hWnd && i < CListCtrl::GetItemCount(); ++i) {
        if (ItemMatches(i, match)) {
            SetItemStates(i, command);
            ++n;
        }
    }
    // The count of rows that matched and received the command.
    return n;
}

// ---- images and header

BOOL CReportListCtrl::SetItemImage(int item, int subItem, int image)
{
    LVITEM lv{};
    lv.mask = LVIF_IMAGE;
    lv.iItem = item;
    lv.iSubItem = subItem;
    lv.iImage = image;
    // Only the image changes; LVIF_IMAGE leaves text and state alone. Images in later columns rely
    // on the forced LVS_EX_SUBITEMIMAGES.
    return CListCtrl::SetItem(&lv);
}

int CReportListCtrl::GetItemImage(int item, int subItem) const
{
    LVITEM lv{};
    lv.mask = LVIF_IMAGE;
    lv.iItem = item;
    lv.iSubItem = subItem;
    // -1 when the item cannot be read.
    return CListCtrl::GetItem(&lv) ? lv.iImage : -1;
}

BOOL CReportListCtrl::SetHeaderImageList(UINT bitmapId, COLORREF mask)
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    if (!header)
        return FALSE;
    m_headerImages.DeleteImageList();
    m_spareImages.DeleteImageList();
    // The bitmap is cut into 16-pixel-wide images, and the list may grow by 2 at a time.
    if (!m_headerImages.Create(bitmapId, 16, 2, mask))
        return FALSE;
    header->SetImageList(&m_headerImages);
    return TRUE;
}

BOOL CReportListCtrl::SetHeaderImage(int column, int image, BOOL leftSide)
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    if (!header)
        return FALSE;
    if (!header->GetImageList())
        header->SetImageList(GetImageList(LVSIL_SMALL));
    HDITEM hd{};
    hd.mask = HDI_FORMAT;
    // The format is read first, so only the image bits change and the column's text and alignment
    // stay.
    if (!header->GetItem(column, &hd))
        return FALSE;
    hd.mask = HDI_FORMAT | HDI_IMAGE;
    hd.fmt |= HDF_IMAGE;
    if (leftSide)
        hd.fmt &= ~HDF_BITMAP_ON_RIGHT;
    else
        hd.fmt |= HDF_BITMAP_ON_RIGHT;
    hd.iImage = image;
    return header->SetItem(column, &hd);
}

CString CReportListCtrl::GetHeaderText(int column) const
{
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    if (!header || (GetStyle() & LVS_NOCOLUMNHEADER))
        return CString();
    // A header text longer than 255 characters comes back cut.
    char buffer[256] = {};
    HDITEM hd{};
    hd.mask = HDI_TEXT;
    hd.pszText = buffer;
    hd.cchTextMax = 256;
    if (!header->GetItem(column, &hd))
        return CString();
    return CString(buffer);
}

// ---- sorting

BOOL CReportListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    const int column = info->iSubItem;
    // Clicking the sorted column again reverses its direction; any other column starts ascending.
    SortItems(column, column == m_sortColumn ? !m_ascending : TRUE);
    *pResult = 0;
    // FALSE lets the parent also receive LVN_COLUMNCLICK.
    return FALSE;
}

void CReportListCtrl::SortRange(std::vector<int>& order, int low, int high, int column, BOOL ascending) const
{
    // Hoare's partition over a copy of the pivot's text: the swaps move the
    // pivot element, so comparing against its slot would change the pivot.
    while (low < high) {
        // `order` holds row indexes; the rows themselves stay in place until SortStoredItems
        // rewrites them.
        const CString pivot = CListCtrl::GetItemText(order[(size_t)((low + high) / 2)], column);
        int left = low, right = high;
        auto cmp = [&](int i) {
            const int c = CompareReportTexts(CListCtrl::GetItemText(order[(size_t)i], column), pivot);
            // Descending order negates each comparison instead of using a second comparer.
            return ascending ? c : -c;
        };
        while (left <= right) {
            while (cmp(left) < 0)
                ++left;
            while (cmp(right) > 0)
                --right;
            if (left <= right) {
                if (left != right)
                    std::swap(order[(size_t)left], order[(size_t)right]);
                ++left;
                --right;
            }
        }
        // Recursion covers the left part, and the loop continues with the right part.
        if (low < right)
            SortRange(order, low, right, column, ascending);
        low = left;
    }
}

BOOL CReportListCtrl::SortItems(int column, BOOL ascending)
{
    // The edit is committed before rows move, so it lands in the row it was started in.
    EndEdit(TRUE);
    CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
    // Sorting needs a visible header whose columns act as buttons.
    if (column < 0 || column >= GetColumnCount() || !header || (GetStyle() & LVS_NOCOLUMNHEADER) ||
        !(header->GetStyle() & HDS_BUTTONS))
        return FALSE;
    if (IsOwnerData() ? !SortOwnerRows(column, ascending) : !SortStoredItems(column, ascending))
        return FALSE;
    // The sort column and direction are recorded only after a successful sort.
    m_sortColumn = column;
    m_ascending = ascending;
    Invalidate();
    if (GetParent())
        GetParent()->SendMessage(WM_REPORT_SORTED, (WPARAM)column, (LPARAM)ascending);
    return TRUE;
}

BOOL CReportListCtrl::SortStoredItems(int column, BOOL ascending)
{
    const int count = CListCtrl::GetItemCount();
    const int columns = GetColumnCount();
    std::vector<int> order((size_t)count);
    for (int i = 0; i < count; ++i)
        order[(size_t)i] = i;
    if (count > 1)
        SortRange(order, 0, count - 1, column, ascending);

    struct Snapshot {
        UINT state;
        DWORD_PTR data;
        std::vector<int> images;
        std::vector<CString> texts;
    };
    std::vector<Snapshot> rows;
    rows.reserve((size_t)count);
    // Snapshots are taken in sorted order, so rows[i] is what row i must become.
    for (int i : order) {
        // The state mask covers the check box as well as selection and focus. The raw item data is
        // the row's ColorBlock pointer, so colours and the caller's data move with their row.
        Snapshot s{GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK), CListCtrl::GetItemData(i), {}, {}};
        for (int c = 0; c < columns; ++c) {
            s.images.push_back(GetItemImage(i, c));
            s.texts.push_back(CListCtrl::GetItemText(i, c));
        }
        rows.push_back(std::move(s));
    }
    // Rows 0 to count-1 are overwritten in place with redraw off, then painted once.
    SetRedraw(FALSE);
    for (int i = 0; i < count; ++i) {
        const Snapshot& s = rows[(size_t)i];
        SetItemState(i, s.state, LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK);
        CListCtrl::SetItemData(i, s.data);
        for (int c = 0; c < columns; ++c) {
            CListCtrl::SetItemText(i, c, s.texts[(size_t)c]);
            SetItemImage(i, c, s.images[(size_t)c]);
        }
    }
    SetRedraw(TRUE);
    return TRUE;
}

// ---- mouse and keys

void CReportListCtrl::MouseDown(UINT message, UINT nFlags, CPoint point)
{
    (void)nFlags;
    LVHITTESTINFO hit{};
    hit.pt = point;
    // The hit test runs before Default(), which may change the list.
    SubItemHitTest(&hit);
    const int item = hit.iItem;
    // A press on the cell being edited (the rest of a double click that
    // opened the editor) leaves the edit running.
    if (item >= 0 && item == m_editItem && hit.iSubItem == m_editSubItem)
        return;
    const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
    // The check and the "current row" state are read before Default() lets the list view act on
    // the click.
    const BOOL checkedBefore = item >= 0 ? GetCheck(item) : FALSE;
    const bool wasEditing = m_editItem >= 0;
    // The row counts as current only when it was both selected and focused before this click.
    const bool wasCurrent = left && item >= 0 &&
                            GetItemState(item, LVIS_SELECTED | LVIS_FOCUSED) == (LVIS_SELECTED | LVIS_FOCUSED);
    EndEdit(TRUE);
    // The list view handles the press here, which may toggle a check box. The window may be gone
    // afterwards, hence the test below.
    Default();
    if (!m_hWnd)
        return;
    // The index is checked again because the default handling can change the rows. A changed check
    // selects only that row and tells the parent instead of starting an edit.
    if (item >= 0 && item < CListCtrl::GetItemCount() && GetCheck(item) != checkedBefore) {
        SetAllItemStates(ITEM_ALL, ITEM_UNSELECTED | ITEM_UNFOCUSED);
        SetItemStates(item, ITEM_SELECTED | ITEM_FOCUSED);
        if (GetParent())
            GetParent()->SendMessage(WM_REPORT_CHECKCHANGED, (WPARAM)item, (LPARAM)message);
        return;
    }
    // Only a left press on the row that was already current starts an edit. A press that ended an
    // edit does not start another one.
    if (left && m_editable && !wasEditing && wasCurrent)
        StartEdit(item, hit.iSubItem);
}

// Every button goes through MouseDown, so each one ends a running edit and can toggle a check.
// Only the left button starts editing.
void CReportListCtrl::OnLButtonDown(UINT nFlags, CPoint point) { MouseDown(WM_LBUTTONDOWN, nFlags, point); }
void CReportListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) { MouseDown(WM_LBUTTONDBLCLK, nFlags, point); }
void CReportListCtrl::OnMButtonDown(UINT nFlags, CPoint point) { MouseDown(WM_MBUTTONDOWN, nFlags, point); }
void CReportListCtrl::OnMButtonDblClk(UINT nFlags, CPoint point) { MouseDown(WM_MBUTTONDBLCLK, nFlags, point); }
void CReportListCtrl::OnRButtonDown(UINT nFlags, CPoint point) { MouseDown(WM_RBUTTONDOWN, nFlags, point); }
void CReportListCtrl::OnRButtonDblClk(UINT nFlags, CPoint point) { MouseDown(WM_RBUTTONDBLCLK, nFlags, point); }

void CReportListCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Check boxes change by mouse only.
    if (nChar == VK_SPACE && m_editItem < 0)
        return;
    CListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CReportListCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The space character is dropped as well as its key-down, unless an edit is running.
    if (nChar == ' ' && m_editItem < 0)
        return;
    CListCtrl::OnChar(nChar, nRepCnt, nFlags);
}

void CReportListCtrl::OnDestroy()
{
    // The edit cell is cleared without EndEdit, so no commit or message to the parent happens
    // during destruction.
    m_editItem = m_editSubItem = -1;
    // The blocks are freed before the rows are deleted, while their pointers can still be read.
    FreeAllBlocks();
    CListCtrl::DeleteAllItems();
    if (m_edit->m_hWnd)
        m_edit->DestroyWindow();
    m_headerImages.DeleteImageList();
    m_spareImages.DeleteImageList();
    // The header and spare image lists are released before the list view itself is destroyed.
    CListCtrl::OnDestroy();
}
