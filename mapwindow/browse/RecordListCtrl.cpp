// The record list of a layer (RecordListCtrl.h).
#include "mapwindow/browse/RecordListCtrl.h"

#include "core/MapField.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "mapwindow/MapTool.h"
#include "mapwindow/browse/BrowseProgress.h"
#include "model/index/LayerIdSet.h"
#include "model/layers/MapObjectHistory.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapObject.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/CHeaderCtrl.h"
#include "resources/BrowseResources.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

IMPLEMENT_DYNAMIC(CRecordListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CRecordListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
    ON_NOTIFY_REFLECT(LVN_ODCACHEHINT, OnCacheHint)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClick)
    ON_WM_CHAR()
    ON_WM_DESTROY()
    ON_MESSAGE(kDropEditMessage, OnDropEdit)
    ON_MESSAGE(kReloadMessage, OnReload)
END_MESSAGE_MAP()

namespace {
constexpr int kColumnWidth = 50;
constexpr int kImageBlank = 0, kImageDown = 1, kImageUp = 2;

bool IsNumericField(int type)
{
    return type == FIELD_TYPE_SHORT || type == FIELD_TYPE_INTEGER || type == FIELD_TYPE_DOUBLE;
}

// The forms a BOOL field reads, in capitals; every other text it would store
// as F.
bool IsBoolText(CString upper)
{
    return upper == "T" || upper == "TRUE" || upper == "F" || upper == "FALSE";
}

// Whether `text` is a value of a field of `type`: numbers must read whole as
// numbers (a SHORT within its range), a BOOL as one of its forms; an empty
// text is no value, which any field may hold.
bool IsValueOf(int type, const CString& text)
{
    CString t = text;
    t.Trim();
    if (t.IsEmpty())
        return true;
    if (type == FIELD_TYPE_BOOL) {
        t.MakeUpper();
        return IsBoolText(t);
    }
    if (!IsNumericField(type))
        return true;
    const char* begin = t.GetString();
    char* end = nullptr;
    errno = 0;
    if (type == FIELD_TYPE_DOUBLE) {
        const double value = std::strtod(begin, &end);
        return *end == 0 && errno == 0 && std::isfinite(value);
    }
    const long long value = std::strtoll(begin, &end, 10);
    if (*end != 0 || errno != 0)
        return false;
    return type == FIELD_TYPE_SHORT ? value >= -32768 && value <= 32767 : value >= INT32_MIN && value <= INT32_MAX;
}
} // namespace

BOOL CRecordListCtrl::CreateList(CWnd* parent, UINT id)
{
    if (!Create(WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, CRect(0, 0, 10, 10),
                parent, id))
        return FALSE;
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    if (m_HeaderImages.Create(IDB_SORT_HEADER, 16, 0, RGB(255, 255, 255)))
        if (CHeaderCtrl* header = GetHeaderCtrl())
            header->SetImageList(&m_HeaderImages);
    return TRUE;
}

void CRecordListCtrl::Release()
{
    EndEdit(FALSE);
    m_Row.Finalize();
    m_pLayer = nullptr;
    m_bReloadPending = false;
    m_Cache.clear();
    m_nCacheFirst = m_nCacheLast = -1;
}

void CRecordListCtrl::OnDestroy()
{
    EndEdit(FALSE);
    m_pRetiredEdit.reset();
    CListCtrl::OnDestroy();
}

LRESULT CRecordListCtrl::OnDropEdit(WPARAM, LPARAM)
{
    m_pRetiredEdit.reset();
    return 0;
}

void CRecordListCtrl::Refill(CMapLayer* layer)
{
    EndEdit(TRUE);
    m_pLayer = layer;
    m_bEditable = layer && layer->IsEditable();
    m_Row.Finalize();
    DeleteAllItems();
    while (DeleteColumn(0)) {
    }
    m_Cache.clear();
    m_nCacheFirst = m_nCacheLast = -1;
    m_nSortColumn = 0;
    m_bAscending = TRUE;
    m_MatchedIds.clear();
    m_SortKeys.clear();
    m_bReloadPending = false;
    if (!layer) {
        SetItemCount(0);
        return;
    }
    InsertColumn(0, "ID", LVCFMT_LEFT, kColumnWidth);
    int column = 1;
    for (POSITION pos = layer->GetFirstFieldPosition(); pos; ++column)
        InsertColumn(column, layer->GetNextField(pos).GetName(), LVCFMT_LEFT, kColumnWidth);
    CArray<int, int> ids;
    layer->GetAllIDs(ids, false);
    m_SortKeys.assign(ids.GetData(), ids.GetData() + ids.GetSize());
    SetItemCount((int)m_SortKeys.size());
    SortRecords();
    ShowSortImage();
}

void CRecordListCtrl::FillCache(int from, int to)
{
    const int count = (int)m_SortKeys.size();
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    m_Cache.clear();
    m_nCacheFirst = m_nCacheLast = -1;
    if (!m_pLayer || !m_pLayer->GetDatabase() || from > to)
        return;
    CSQLiteDatabase* db = m_pLayer->GetDatabase();
    if (m_Row.IsEmpty() && db->Prepare("Select * from _MapMetaData where mapeID=?", m_Row) != SQLITE_OK)
        return;
    m_Cache.reserve((size_t)(to - from + 1));
    for (int i = from; i <= to; ++i) {
        const int id = m_SortKeys[(size_t)i];
        std::vector<CString> row;
        m_Row.Reset();
        m_Row.BindInt64(0, id);
        try {
            if (m_Row.Step() == SQLITE_ROW) {
                const int columns = m_Row.ColumnCount();
                row.reserve((size_t)columns);
                for (int c = 0; c < columns; ++c)
                    row.push_back(m_Row.ColumnText(c));
            }
        } catch (const CSQLiteException&) {
            row.clear();
        }
        ++m_nRowsRead;
        // A record without attribute row keeps its place: its id and no values,
        // so that the rows after it stay where they belong.
        if (row.empty())
            row.push_back(CString(std::to_string(id).c_str()));
        m_Cache.push_back(std::move(row));
    }
    m_Row.Reset();
    m_nCacheFirst = from;
    m_nCacheLast = to;
}

CString CRecordListCtrl::GetCellText(int row, int column) const
{
    if (m_nCacheFirst < 0 || row < m_nCacheFirst || row > m_nCacheLast || column < 0)
        return CString();
    const std::vector<CString>& cells = m_Cache[(size_t)(row - m_nCacheFirst)];
    return (size_t)column < cells.size() ? cells[(size_t)column] : CString();
}

void CRecordListCtrl::OnCacheHint(NMHDR* nm, LRESULT* result)
{
    const auto* hint = reinterpret_cast<const NMLVCACHEHINT*>(nm);
    FillCache(hint->iFrom, hint->iTo);
    *result = 0;
}

void CRecordListCtrl::OnGetDispInfo(NMHDR* nm, LRESULT* result)
{
    auto* info = reinterpret_cast<NMLVDISPINFO*>(nm);
    LVITEM& item = info->item;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const CString text = GetCellText(item.iItem, item.iSubItem);
        const size_t n = std::min((size_t)text.GetLength(), (size_t)item.cchTextMax - 1);
        std::memcpy(item.pszText, text.GetString(), n);
        item.pszText[n] = 0;
    }
    *result = 0;
}

CString CRecordListCtrl::ColumnOfHeader(int column) const
{
    if (!m_pLayer || column < 1 || column > m_pLayer->GetFieldCount())
        return CString();
    // The column a field is stored in: its name made safe, quoted as an
    // identifier so that no header text can bring SQL of its own.
    CString name = m_pLayer->GetField(column - 1).GetName();
    CMapLayer::MakeFieldNameSafe(name);
    return SqlIdentifier(name);
}

void CRecordListCtrl::SortRecords()
{
    if (m_nSortColumn == 0) {
        SortIdsAscending(m_SortKeys.data(), m_SortKeys.size());
        if (!m_bAscending)
            std::reverse(m_SortKeys.begin(), m_SortKeys.end());
        m_nCacheFirst = m_nCacheLast = -1;
        return;
    }
    const CString column = ColumnOfHeader(m_nSortColumn);
    if (column.IsEmpty() || !m_pLayer->GetDatabase())
        return;
    CString sql;
    sql.Format("Select mapeID,%s from _MapMetaData", column.GetString());
    CSQLiteStatement values;
    if (m_pLayer->GetDatabase()->Prepare(sql.GetString(), values) != SQLITE_OK || values.IsEmpty())
        return;
    // Read into a copy: a file that fails part way leaves the order as it was.
    const bool numeric = IsNumericField(m_pLayer->GetFieldType(m_nSortColumn - 1));
    std::vector<CRecordSortKey> keys(m_SortKeys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i].mapeID = m_SortKeys[i];
    const std::unique_ptr<CBrowseProgress> progress = MakeBrowseProgress(this, (int)keys.size());
    try {
        size_t i = 0;
        while (i < keys.size() && values.Step() == SQLITE_ROW) {
            if (progress)
                progress->Step();
            CRecordSortKey& key = keys[i++];
            key.mapeID = values.ColumnInt(0);
            key.null = values.ColumnType(1) == SQLITE_NULL;
            if (numeric)
                key.number = values.ColumnDouble(1);
            else
                key.text = CString(values.ColumnTextView(1));
        }
    } catch (const CSQLiteException&) {
        return;
    }
    values.Finalize();
    // Numbers by value (34.5 before 112), texts by their bytes; a record
    // without a value comes first.
    const auto compare = [numeric](const CRecordSortKey& a, const CRecordSortKey& b) {
        if (a.null || b.null)
            return (int)b.null - (int)a.null;
        if (numeric)
            return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        return std::strcmp(a.text.GetString(), b.text.GetString());
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const CRecordSortKey& a, const CRecordSortKey& b) {
        const int c = compare(a, b);
        return m_bAscending ? c < 0 : c > 0;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        m_SortKeys[i] = keys[i].mapeID;
    m_nCacheFirst = m_nCacheLast = -1;
}

void CRecordListCtrl::SortByColumn(int column)
{
    if (column < 0)
        return;
    EndEdit(TRUE);
    if (column == m_nSortColumn) {
        m_bAscending = !m_bAscending;
        std::reverse(m_SortKeys.begin(), m_SortKeys.end());
        m_nCacheFirst = m_nCacheLast = -1;
    } else {
        m_nSortColumn = column;
        m_bAscending = TRUE;
        SortRecords();
    }
    ShowSortImage();
    // The rows show other records now: the next paint asks for them anew.
    SetItemCountEx((int)m_SortKeys.size(), 0);
    Invalidate();
}

void CRecordListCtrl::ShowSortImage()
{
    CHeaderCtrl* header = GetHeaderCtrl();
    if (!header)
        return;
    for (int i = 0; i < header->GetItemCount(); ++i) {
        HDITEM hd{};
        hd.mask = HDI_FORMAT;
        header->GetItem(i, &hd);
        hd.mask = HDI_FORMAT | HDI_IMAGE;
        hd.fmt |= HDF_IMAGE;
        hd.fmt &= ~HDF_BITMAP_ON_RIGHT;
        hd.iImage = i == m_nSortColumn ? (m_bAscending ? kImageDown : kImageUp) : kImageBlank;
        header->SetItem(i, &hd);
    }
}

void CRecordListCtrl::OnColumnClick(NMHDR* nm, LRESULT* result)
{
    SortByColumn(reinterpret_cast<const NMLISTVIEW*>(nm)->iSubItem);
    *result = 0;
}

void CRecordListCtrl::SetMatchedIds(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    m_MatchedIds = std::move(ids);
}

bool CRecordListCtrl::IsMatched(int mapeID) const
{
    return std::binary_search(m_MatchedIds.begin(), m_MatchedIds.end(), mapeID);
}

void CRecordListCtrl::OnCustomDraw(NMHDR* nm, LRESULT* result)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
    const auto matched = [&] {
        const CString id = GetCellText((int)cd->nmcd.dwItemSpec, 0);
        return !id.IsEmpty() && IsMatched(atoi(id.GetString()));
    };
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return;
    case CDDS_ITEMPREPAINT:
        // A matched row keeps its colour when it is also the selected row:
        // the selection's grey would hide the match.
        if (matched())
            cd->nmcd.uItemState &= ~(UINT)CDIS_SELECTED;
        *result = CDRF_NOTIFYSUBITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        if (matched()) {
            cd->clrText = kMatchText;
            cd->clrTextBk = kMatchBack;
        }
        *result = CDRF_DODEFAULT;
        return;
    default: *result = CDRF_DODEFAULT; return;
    }
}

// ---------------------------------------------------------------- editing in place
void CRecordListCtrl::SetEditable(BOOL editable)
{
    if (!editable)
        EndEdit(TRUE);
    m_bEditable = editable;
}

void CRecordListCtrl::OnDblClick(NMHDR* nm, LRESULT* result)
{
    const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(nm);
    StartEdit(activate->iItem, activate->iSubItem);
    *result = 0;
}

BOOL CRecordListCtrl::StartEdit(int row, int column)
{
    EndEdit(TRUE);
    if (!m_bEditable || !m_pLayer || row < 0 || row >= (int)m_SortKeys.size() || column < 1 ||
        column > m_pLayer->GetFieldCount())
        return FALSE;
    EnsureVisible(row, FALSE);
    CRect cell;
    if (!GetSubItemRect(row, column, LVIR_LABEL, cell))
        return FALSE;
    // The text the cell shows; a row outside the cache is read first.
    if (row < m_nCacheFirst || row > m_nCacheLast)
        FillCache(row, row);
    auto edit = std::make_unique<CRecordCellEdit>([this](BOOL commit) { EndEdit(commit); });
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell, this, 1))
        return FALSE;
    edit->SetFont(GetFont());
    edit->SetWindowText(GetCellText(row, column));
    edit->SetSel(0, -1);
    m_nEditRow = row;
    m_nEditColumn = column;
    m_pEdit = std::move(edit);
    m_pEdit->SetFocus();
    return TRUE;
}

void CRecordListCtrl::EndEdit(BOOL commit)
{
    if (!m_pEdit || m_nEditRow < 0)
        return;
    const int row = m_nEditRow, column = m_nEditColumn;
    m_nEditRow = m_nEditColumn = -1;
    CString text;
    m_pEdit->GetWindowText(text);
    // The control is hidden first (a message box below takes the focus from
    // it) and destroyed later: this may run inside one of its own handlers.
    m_pRetiredEdit = std::move(m_pEdit);
    if (m_pRetiredEdit->GetSafeHwnd()) {
        if (::GetFocus() == m_pRetiredEdit->m_hWnd && m_hWnd)
            SetFocus();
        m_pRetiredEdit->ShowWindow(SW_HIDE);
    }
    if (m_hWnd)
        PostMessage(kDropEditMessage);
    if (commit && text != GetCellText(row, column))
        WriteCell(row, column, text);
    if (m_hWnd)
        Invalidate();
    // A reload that waited for the edit.
    if (m_bReloadPending && m_hWnd)
        PostMessage(kReloadMessage);
}

// ---------------------------------------------------------------- following changes
void CRecordListCtrl::RecordChanged(int mapeID)
{
    if (!m_pLayer)
        return;
    for (int row = std::max(m_nCacheFirst, 0); m_nCacheFirst >= 0 && row <= m_nCacheLast; ++row) {
        if (m_SortKeys[(size_t)row] != mapeID)
            continue;
        FillCache(m_nCacheFirst, m_nCacheLast);
        // A record whose attribute row went with it: the object was removed.
        const std::vector<CString>& cells = m_Cache[(size_t)(row - m_nCacheFirst)];
        if (cells.size() <= 1 && m_pLayer->GetFieldCount() > 0)
            ScheduleReload();
        if (m_hWnd)
            Invalidate();
        return;
    }
    // Not shown: it may have come or gone, which only the layer's ids tell.
    ScheduleReload();
}

void CRecordListCtrl::ScheduleReload()
{
    if (m_bReloadPending)
        return;
    m_bReloadPending = true;
    if (m_hWnd && !IsEditing())
        PostMessage(kReloadMessage);
}

LRESULT CRecordListCtrl::OnReload(WPARAM, LPARAM)
{
    Reload();
    return 0;
}

void CRecordListCtrl::Reload()
{
    if (!m_pLayer || IsEditing())
        return;
    m_bReloadPending = false;
    CArray<int, int> ids;
    m_pLayer->GetAllIDs(ids, false);
    m_SortKeys.assign(ids.GetData(), ids.GetData() + ids.GetSize());
    // Sorting by ID restores the order shown; by a field it reads that column.
    SortRecords();
    m_Cache.clear();
    m_nCacheFirst = m_nCacheLast = -1;
    if (!m_hWnd)
        return;
    SetItemCountEx((int)m_SortKeys.size(), 0);
    Invalidate();
}

BOOL CRecordListCtrl::WriteCell(int row, int column, const CString& text)
{
    if (!m_pLayer || row < 0 || row >= (int)m_SortKeys.size() || column < 1 || column > m_pLayer->GetFieldCount())
        return FALSE;
    const int field = column - 1;
    const CMapField& definition = m_pLayer->GetField(field);
    if (!IsValueOf(definition.GetType(), text)) {
        AfxMessageBox("\"" + text + "\" is not a value of the field " + definition.GetName() + ".",
                      MB_OK | MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
    const int id = m_SortKeys[(size_t)row];
    // Nodes and texts are the layer's own; any other object is built for this write.
    CMapObject* object = m_pLayer->LoadObject(id, TRUE);
    if (!object)
        return FALSE;
    std::unique_ptr<CMapObject> built(CMapLayer::IsPointObjectType(object->GetType()) ? nullptr : object);
    if (field >= object->GetAttributeCount())
        return FALSE;
    const CString before = object->GetAttributeText(field);
    std::unique_ptr<CMapObject> copy(CMapTool::CopyForUndo(object));
    CString value = text;
    // A BOOL reads its forms without the blanks around them.
    if (definition.GetType() == FIELD_TYPE_BOOL)
        value.Trim();
    object->SetAttributeText(field, value);
    object->SetAttributesModified(TRUE);
    try {
        object->SaveChanges();
    } catch (const CSQLiteException& e) {
        // The file keeps the old value, and so does the object shown.
        object->SetAttributeText(field, before);
        object->SetAttributesModified(FALSE);
        AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
    if (copy) {
        CList<CMapObject*, CMapObject*> copies;
        copies.AddTail(copy.release());
        CMapTool::RecordEditsByLayer(copies, CMapHistoryEntry::kChanged);
    }
    FillCache(m_nCacheFirst, m_nCacheLast);   // the rows shown are read again
    if (m_CellWritten)
        m_CellWritten(object);
    return TRUE;
}

void CRecordListCtrl::OnChar(UINT ch, UINT, UINT)
{
    // Type-ahead over the IDs in the order shown; no row is read for it.
    const int count = (int)m_SortKeys.size();
    if (ch <= ' ' || count == 0)
        return;
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    for (int k = 1; k <= count; ++k) {
        const int i = (std::max(focused, -1) + k) % count;
        const std::string id = std::to_string(m_SortKeys[(size_t)i]);
        if (id[0] == (char)ch) {
            SetItemState(-1, 0, LVIS_SELECTED);
            SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            EnsureVisible(i, FALSE);
            return;
        }
    }
}
