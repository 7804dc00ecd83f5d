// The record list of a layer (RecordListCtrl.h).
#include "mapwindow/browse/RecordListCtrl.h"

#include "core/SQLiteDatabase.h"
#include "mapwindow/browse/BrowseProgress.h"
#include "core/SQLiteException.h"
#include "model/index/LayerIdSet.h"
#include "model/layers/MapLayer.h"
#include "platform/controls/CHeaderCtrl.h"
#include "resources/BrowseResources.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

IMPLEMENT_DYNAMIC(CRecordListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CRecordListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
    ON_NOTIFY_REFLECT(LVN_ODCACHEHINT, OnCacheHint)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
    ON_WM_CHAR()
END_MESSAGE_MAP()

namespace {
constexpr int kColumnWidth = 50;
constexpr int kImageBlank = 0, kImageDown = 1, kImageUp = 2;
} // namespace

BOOL CRecordListCtrl::CreateList(CWnd* parent, UINT id)
{
    // No in-place editing: the bar never writes a record, so an edit would be lost.
    if (!Create(WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, CRect(0, 0, 10, 10),
                parent, id))
        return FALSE;
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    if (m_HeaderImages.Create(IDB_SORT_HEADER, 16, 0, RGB(255, 255, 255)))
        if (CHeaderCtrl* header = GetHeaderCtrl())
            header->SetImageList(&m_HeaderImages);
    return TRUE;
}

void CRecordListCtrl::Refill(CMapLayer* layer)
{
    m_pLayer = layer;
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
    std::vector<CRecordSortKey> keys(m_SortKeys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i].mapeID = m_SortKeys[i];
    const std::unique_ptr<CBrowseProgress> progress = MakeBrowseProgress(this, (int)keys.size());
    try {
        size_t i = 0;
        while (i < keys.size() && values.Step() == SQLITE_ROW) {
            if (progress)
                progress->Step();
            keys[i].mapeID = values.ColumnInt(0);
            const std::string_view text = values.ColumnTextView(1);
            keys[i].text = CString(text);
            ++i;
        }
    } catch (const CSQLiteException&) {
        return;
    }
    values.Finalize();
    // Texts compare as bytes whatever the field's type: "10" sorts before "9".
    std::stable_sort(keys.begin(), keys.end(), [this](const CRecordSortKey& a, const CRecordSortKey& b) {
        const int c = std::strcmp(a.text.GetString(), b.text.GetString());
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
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return;
    case CDDS_ITEMPREPAINT: *result = CDRF_NOTIFYSUBITEMDRAW; return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int row = (int)cd->nmcd.dwItemSpec;
        const CString id = GetCellText(row, 0);
        if (!id.IsEmpty() && IsMatched(atoi(id.GetString()))) {
            cd->clrText = kMatchText;
            cd->clrTextBk = kMatchBack;
        }
        *result = CDRF_DODEFAULT;
        return;
    }
    default: *result = CDRF_DODEFAULT; return;
    }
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
