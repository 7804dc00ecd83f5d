// The record list of a layer (RecordListCtrl.h).
#include "mapwindow/browse/RecordListCtrl.h"

#include "core/MapField.h"
#include "core/MapFieldValue.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SqlFailureText.h"
#include "mapwindow/MapTool.h"
#include "mapwindow/browse/BrowseProgress.h"
#include "model/index/LayerIdSet.h"
#include "model/layers/MapObjectHistory.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapObject.h"
#include "platform/base/MessageBox.h"
#include "resources/BrowseResources.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sqlite3.h>

// Serves a virtual list view from a layer's attribute table. m_SortKeys holds one mapeID per row,
// and the control's cache hints and text requests pull rows through ReadRow, which reuses one
// prepared statement. Each sort rewrites m_SortKeys, either from the ids alone, by reversing them
// or by reading one column, and then drops the cached rows so that the next paint reads the new
// order. An edit ends in WriteCell, which saves the object, records undo and reads the shown rows
// again. Changes made elsewhere arrive through RecordChanged and ScheduleReload, which post one
// kReloadMessage at a time and hold it back while a cell is edited, until OnEditEnded.
IMPLEMENT_DYNAMIC(CRecordListCtrl, CReportListCtrl)

BEGIN_MESSAGE_MAP(CRecordListCtrl, CReportListCtrl)
    ON_WM_CHAR()
    ON_MESSAGE(kReloadMessage, OnReload)
END_MESSAGE_MAP()

namespace {
// The starting width of every column, the ID column included.
constexpr int kColumnWidth = 50;
// Indexes into the header image list loaded from IDB_SORT_HEADER. ShowSortImage gives the sorted
// column kImageDown when it is ascending and kImageUp when it is descending, and every other
// column the blank image.
constexpr int kImageBlank = 0, kImageDown = 1, kImageUp = 2;

// Decides whether SortRecords compares a column as doubles; every other field type is compared as
// text, byte by byte.
bool IsNumericField(int type)
{
    return type == FIELD_TYPE_SHORT || type == FIELD_TYPE_INTEGER || type == FIELD_TYPE_DOUBLE;
}
} // namespace

// LVS_OWNERDATA makes the control keep only a row count and ask GetOwnerText for each cell it
// draws. FALSE is returned when the window cannot be created.
BOOL CRecordListCtrl::CreateList(CWnd* parent, UINT id)
{
    const CRect start(0, 0, 10, 10);
    if (!Create(parent, id, &start, WS_BORDER | WS_TABSTOP | LVS_OWNERDATA | LVS_SHOWSELALWAYS))
        return FALSE;
    SetGridLines(TRUE);
    SetHeaderImageList(IDB_SORT_HEADER, RGB(255, 255, 255));
    return TRUE;
}

// The edit is ended with FALSE, so nothing is written to a layer that is being let go. The row
// statement is finalized while its database is still reachable through the layer. Clearing the
// pending flag matters too: a reload message already posted then finds no layer, and Reload
// returns without doing anything.
void CRecordListCtrl::Release()
{
    EndEdit(FALSE);
    m_Row.Finalize();
    m_pLayer = nullptr;
    m_bReloadPending = false;
    ForgetRows();
}

// -1 marks both the cached range and the lone row as empty, and GetCellText and GetOwnerText test
// for that before they index the vectors.
void CRecordListCtrl::ForgetRows()
{
    m_Cache.clear();
    m_nCacheFirst = m_nCacheLast = -1;
    m_LoneCells.clear();
    m_nLoneRow = -1;
}

// EndEdit(TRUE) runs before m_pLayer changes, so a running edit is still written through WriteCell
// to the old layer. m_Row is finalized because it was prepared on the previous layer's database;
// ReadRow prepares it again on first use.
void CRecordListCtrl::Refill(CMapLayer* layer)
{
    EndEdit(TRUE);
    m_pLayer = layer;
    SetEditable(layer && layer->IsEditable());
    m_Row.Finalize();
    m_SortKeys.clear();
    SetItemCount(0);
    DeleteAllColumns();
    ForgetRows();
    m_MatchedIds.clear();
    m_bReloadPending = false;
    // With no layer the list stays empty and has no columns.
    if (!layer)
        return;
    InsertColumn(0, "ID", LVCFMT_LEFT, kColumnWidth);
    int column = 1;
    // Column i+1 shows field i. ColumnOfHeader, CanEditCell and WriteCell all rely on this offset
    // of one.
    for (POSITION pos = layer->GetFirstFieldPosition(); pos; ++column)
        InsertColumn(column, layer->GetNextField(pos).GetName(), LVCFMT_LEFT, kColumnWidth);
    CArray<int, int> ids;
    layer->GetAllIDs(ids, false);
    m_SortKeys.assign(ids.GetData(), ids.GetData() + ids.GetSize());
    SetItemCount((int)m_SortKeys.size());
    // The new columns are unsorted: the IDs ascending sort afresh.
    SortItems(0, TRUE);
}

// Returns every column of the record's _MapMetaData row as text, in table order. The statement is
// Reset before binding and again after reading, so each call starts it fresh. m_nRowsRead counts
// each lookup, including one that finds no row.
std::vector<CString> CRecordListCtrl::ReadRow(int mapeID)
{
    std::vector<CString> row;
    CSQLiteDatabase* db = m_pLayer ? m_pLayer->GetDatabase() : nullptr;
    // If Prepare fails, m_Row stays empty and every row falls back to its id alone.
    if (db && m_Row.IsEmpty())
        db->Prepare("Select * from _MapMetaData where mapeID=?", m_Row);
    if (db && !m_Row.IsEmpty()) {
        m_Row.Reset();
        m_Row.BindInt64(0, mapeID);
        try {
            if (m_Row.Step() == SQLITE_ROW) {
                const int columns = m_Row.ColumnCount();
                row.reserve((size_t)columns);
                for (int c = 0; c < columns; ++c)
                    row.push_back(m_Row.ColumnText(c));
            }
        } catch (const CSQLiteException&) {
            // A failing step is treated like a missing row, so the fallback below fills only cell
            // 0, the ID column.
            row.clear();
        }
        m_Row.Reset();
        ++m_nRowsRead;
    }
    // A record without attribute row keeps its place: its id and no values,
    // so that the rows after it stay where they belong.
    if (row.empty())
        row.push_back(CString(std::to_string(mapeID).c_str()));
    return row;
}

// Clamps the range to the rows that exist: from=-3 and to=120 with 100 keys become 0..99.
// ForgetRows runs before any early return, so an empty or inverted range, or a missing database,
// leaves no cache at all rather than stale rows.
void CRecordListCtrl::FillCache(int from, int to)
{
    const int count = (int)m_SortKeys.size();
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    ForgetRows();
    if (!m_pLayer || !m_pLayer->GetDatabase() || from > to)
        return;
    m_Cache.reserve((size_t)(to - from + 1));
    for (int i = from; i <= to; ++i)
        m_Cache.push_back(ReadRow(m_SortKeys[(size_t)i]));
    m_nCacheFirst = from;
    m_nCacheLast = to;
}

// Both the row and the column are checked, the column against the row's own size. A row read as
// its id alone therefore answers empty for every value column.
CString CRecordListCtrl::GetCellText(int row, int column) const
{
    if (m_nCacheFirst < 0 || row < m_nCacheFirst || row > m_nCacheLast || column < 0)
        return CString();
    const std::vector<CString>& cells = m_Cache[(size_t)(row - m_nCacheFirst)];
    return (size_t)column < cells.size() ? cells[(size_t)column] : CString();
}

// The control sends this hint before it asks for a range of cells. Filling the whole range here
// turns the many GetOwnerText calls of a paint into cache lookups.
BOOL CRecordListCtrl::OnOwnerCacheHint(int from, int to)
{
    FillCache(from, to);
    return TRUE;
}

// Cells of a row outside the cache come from a one-row side buffer. Repeated requests for the same
// row, one per column, read the file once, and the cached range is left intact. Out-of-range
// requests return TRUE and leave `text` unset.
BOOL CRecordListCtrl::GetOwnerText(int item, int subItem, CString& text)
{
    if (m_nCacheFirst >= 0 && item >= m_nCacheFirst && item <= m_nCacheLast) {
        text = GetCellText(item, subItem);
        return TRUE;
    }
    if (!m_pLayer || item < 0 || item >= (int)m_SortKeys.size() || subItem < 0)
        return TRUE;
    if (item != m_nLoneRow) {
        m_LoneCells = ReadRow(m_SortKeys[(size_t)item]);
        m_nLoneRow = item;
    }
    text = (size_t)subItem < m_LoneCells.size() ? m_LoneCells[(size_t)subItem] : CString();
    return TRUE;
}

// Header column 0 is the ID, and columns 1 to the field count map to field column-1. Any other
// column gives an empty name, which SortRecords treats as a column it cannot sort by.
CString CRecordListCtrl::ColumnOfHeader(int column) const
{
    if (!m_pLayer || column < 1 || column > m_pLayer->GetFieldCount())
        return CString();
    // The column a field is stored in, quoted as an identifier so that no
    // header text can bring SQL of its own.
    return SqlIdentifier(m_pLayer->GetField(column - 1).GetColumnName());
}

BOOL CRecordListCtrl::SortRecords(int sortColumn, BOOL ascending)
{
    // Sorting by ID needs no query: the keys themselves are sorted, then reversed for descending
    // order.
    if (sortColumn == 0) {
        SortIdsAscending(m_SortKeys.data(), m_SortKeys.size());
        if (!ascending)
            std::reverse(m_SortKeys.begin(), m_SortKeys.end());
        ForgetRows();
        return TRUE;
    }
    const CString column = ColumnOfHeader(sortColumn);
    if (column.IsEmpty() || !m_pLayer->GetDatabase())
        return FALSE;
    CString sql;
    // Rows come back in the table's own order, and each one carries its mapeID, so the keys below
    // take their ids from the query rather than pairing them with m_SortKeys by position.
    sql.Format("Select mapeID,%s from _MapMetaData", column.GetString());
    CSQLiteStatement values;
    if (m_pLayer->GetDatabase()->Prepare(sql.GetString(), values) != SQLITE_OK || values.IsEmpty())
        return FALSE;
    // Read into a copy: a file that fails part way leaves the order as it was.
    const bool numeric = IsNumericField(m_pLayer->GetFieldType(sortColumn - 1));
    std::vector<CRecordSortKey> keys(m_SortKeys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i].mapeID = m_SortKeys[i];
    // A progress may be null. When one is given, each row read steps it, and a cancel returns
    // before m_SortKeys is touched.
    const std::unique_ptr<CBrowseProgress> progress = MakeBrowseProgress(this, (int)keys.size());
    try {
        size_t i = 0;
        while (i < keys.size() && values.Step() == SQLITE_ROW) {
            if (progress) {
                progress->Step();
                if (progress->IsCancelled())
                    return FALSE;   // the order stays as it was
            }
            CRecordSortKey& key = keys[i++];
            key.mapeID = values.ColumnInt(0);
            // The null flag comes from the SQLite column type, so an empty text and a missing
            // value are told apart.
            key.null = values.ColumnType(1) == SQLITE_NULL;
            if (numeric)
                key.number = values.ColumnDouble(1);
            else
                key.text = CString(values.ColumnTextView(1));
        }
    } catch (const CSQLiteException&) {
        return FALSE;
    }
    // The statement is finalized as soon as all rows are read, before the sort runs.
    values.Finalize();
    // Numbers by value (34.5 before 112), texts by their bytes; a record
    // without a value comes first.
    const auto compare = [numeric](const CRecordSortKey& a, const CRecordSortKey& b) {
        // A null orders before any value. For a null a and a valued b, b.null - a.null = 0 - 1 =
        // -1. Two nulls give 0, so the stable sort keeps their previous order.
        if (a.null || b.null)
            return (int)b.null - (int)a.null;
        if (numeric)
            return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        return std::strcmp(a.text.GetString(), b.text.GetString());
    };
    // Descending order flips the comparison rather than reversing the result, so records with
    // equal values keep their previous relative order in both directions.
    std::stable_sort(keys.begin(), keys.end(), [&](const CRecordSortKey& a, const CRecordSortKey& b) {
        const int c = compare(a, b);
        return ascending ? c < 0 : c > 0;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        m_SortKeys[i] = keys[i].mapeID;
    ForgetRows();
    return TRUE;
}

// On the current column the order flips: a list sorted ascending by column 2 is sorted descending
// by a second call. Any other column starts ascending, and a negative column is ignored.
void CRecordListCtrl::SortByColumn(int column)
{
    if (column >= 0)
        SortItems(column, column == GetSortColumn() ? !IsSortAscending() : TRUE);
}

BOOL CRecordListCtrl::SortOwnerRows(int column, BOOL ascending)
{
    // Flipping the direction on the current column only reverses the keys and needs no query. Any
    // other change goes through SortRecords, and when that returns FALSE the header images and the
    // row count stay as they were.
    if (column == GetSortColumn() && ascending != IsSortAscending()) {
        std::reverse(m_SortKeys.begin(), m_SortKeys.end());
        ForgetRows();
    } else if (!SortRecords(column, ascending)) {
        return FALSE;
    }
    ShowSortImage(column, ascending);
    // The rows show other records now: the next paint asks for them anew.
    SetItemCountEx((int)m_SortKeys.size(), 0);
    return TRUE;
}

void CRecordListCtrl::ShowSortImage(int column, BOOL ascending)
{
    for (int i = 0; i < GetColumnCount(); ++i)
        SetHeaderImage(i, i == column ? (ascending ? kImageDown : kImageUp) : kImageBlank, TRUE);
}

// The ids are taken by value and sorted, so that IsMatched can use a binary search.
void CRecordListCtrl::SetMatchedIds(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    m_MatchedIds = std::move(ids);
}

bool CRecordListCtrl::IsMatched(int mapeID) const
{
    return std::binary_search(m_MatchedIds.begin(), m_MatchedIds.end(), mapeID);
}

// Returning FALSE leaves the row in the report list's own colours.
BOOL CRecordListCtrl::GetRowColors(int item, COLORREF& text, COLORREF& back) const
{
    // Only rows read for the paint are matched: no row is read for a colour.
    const CString id = GetCellText(item, 0);
    if (id.IsEmpty() || !IsMatched(atoi(id.GetString())))
        return FALSE;
    text = kMatchText;
    back = kMatchBack;
    return TRUE;
}

// ---------------------------------------------------------------- editing in place
BOOL CRecordListCtrl::CanEditCell(int item, int subItem) const
{
    // Besides the base class's checks, only the value columns 1 to the field count are editable,
    // so column 0, the ID, never opens an editor.
    return CReportListCtrl::CanEditCell(item, subItem) && m_pLayer && subItem >= 1 &&
           subItem <= m_pLayer->GetFieldCount();
}

// The list is repainted whether or not the write succeeded, so the cell is drawn again from the
// rows that were read. The m_hWnd check covers a list without a window.
BOOL CRecordListCtrl::CommitEdit(int item, int subItem, const CString& text)
{
    const BOOL written = WriteCell(item, subItem, text);
    if (m_hWnd)
        Invalidate();
    return written;
}

// This pairs with ScheduleReload, which only sets the flag while an edit runs.
void CRecordListCtrl::OnEditEnded()
{
    // A reload that waited for the edit.
    if (m_bReloadPending && m_hWnd)
        PostMessage(kReloadMessage);
}

// ---------------------------------------------------------------- following changes
void CRecordListCtrl::RecordChanged(int mapeID)
{
    if (!m_pLayer)
        return;
    // The condition tests m_nCacheFirst on every pass, so an empty cache (-1) runs no iteration
    // and falls through to a reload.
    for (int row = std::max(m_nCacheFirst, 0); m_nCacheFirst >= 0 && row <= m_nCacheLast; ++row) {
        if (m_SortKeys[(size_t)row] != mapeID)
            continue;
        // FillCache clears the cache first and can leave none, for example when there is no
        // database; the check that follows handles that case.
        FillCache(m_nCacheFirst, m_nCacheLast);
        if (m_nCacheFirst < 0)
            return;
        // A record whose attribute row went with it: the object was removed.
        const std::vector<CString>& cells = m_Cache[(size_t)(row - m_nCacheFirst)];
        // A row reduced to its id (one cell) while the layer has fields means that ReadRow found
        // no attribute row.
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
    // The pending flag merges many changes into one reload. While a cell is edited, only the flag
    // is set, and OnEditEnded posts the message later.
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
    // While editing, this returns without clearing m_bReloadPending, so OnEditEnded still finds
    // the flag set.
    if (!m_pLayer || IsEditing())
        return;
    m_bReloadPending = false;
    CArray<int, int> ids;
    m_pLayer->GetAllIDs(ids, false);
    m_SortKeys.assign(ids.GetData(), ids.GetData() + ids.GetSize());
    // Sorting by ID restores the order shown; by a field it reads that column.
    SortRecords(std::max(GetSortColumn(), 0), IsSortAscending());
    // This is also needed when SortRecords fails, because only a successful sort drops the rows.
    ForgetRows();
    if (!m_hWnd)
        return;
    SetItemCountEx((int)m_SortKeys.size(), 0);
    Invalidate();
}

BOOL CRecordListCtrl::WriteCell(int row, int column, const CString& text)
{
    if (!m_pLayer || row < 0 || row >= (int)m_SortKeys.size() || column < 1 || column > m_pLayer->GetFieldCount())
        return FALSE;
    // The text is checked first, then the object is loaded. The old value and the undo copy are
    // taken before the change, and only a successful save records history and reads the rows
    // again.
    const int field = column - 1;
    // A value the field cannot hold is refused, as the Data page refuses it.
    const CString refused = CMapFieldValue(m_pLayer->GetField(field)).RefusalOf(text);
    if (!refused.IsEmpty()) {
        AfxMessageBox(refused, MB_OK | MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
    const int id = m_SortKeys[(size_t)row];
    // Nodes and texts are the layer's own; any other object is built for this write.
    CMapObject* object = m_pLayer->LoadObject(id, TRUE);
    if (!object)
        return FALSE;
    // `built` takes ownership only of objects whose type IsPointObjectType rejects. It deletes
    // them on every return below, including the early one that follows.
    std::unique_ptr<CMapObject> built(CMapLayer::IsPointObjectType(object->GetType()) ? nullptr : object);
    if (field >= object->GetAttributeCount())
        return FALSE;
    // The old value is kept so that a failed save can put it back into the object.
    const CMapFieldValue before = object->GetAttribute(field);
    // The copy is taken before SetAttributeText, so the history receives the object as it was.
    // When CopyForUndo gives null, no history entry is recorded.
    std::unique_ptr<CMapObject> copy(CMapTool::CopyForUndo(object));
    object->SetAttributeText(field, text);
    object->SetAttributesModified(TRUE);
    try {
        object->SaveChanges();
    } catch (const CSQLiteException& e) {
        // The file keeps the old value, and so does the object shown.
        object->ReplaceAttribute(field, before);
        object->SetAttributesModified(FALSE);
        AfxMessageBox("The value \"" + text + "\" could not be saved in the layer " + m_pLayer->GetName() + ": " +
                          SqlFailureReason(e) + ".",
                      MB_OK | MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
    if (copy) {
        CList<CMapObject*, CMapObject*> copies;
        // release hands the copy over to the list passed to RecordEditsByLayer, so it is no longer
        // deleted when this function returns.
        copies.AddTail(copy.release());
        CMapTool::RecordEditsByLayer(copies, CMapHistoryEntry::kChanged);
    }
    FillCache(m_nCacheFirst, m_nCacheLast);   // the rows shown are read again
    // The callback runs before `built` can delete the object at return.
    if (m_CellWritten)
        m_CellWritten(object);
    return TRUE;
}

void CRecordListCtrl::OnChar(UINT ch, UINT, UINT)
{
    // Type-ahead over the IDs in the order shown; no row is read for it.
    const int count = (int)m_SortKeys.size();
    // Control characters and space (ch <= ' ') are ignored, and so is an empty list.
    if (ch <= ' ' || count == 0)
        return;
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    for (int k = 1; k <= count; ++k) {
        // The search starts after the focused row and wraps. With 5 rows and row 3 focused, rows
        // 4, 0, 1, 2 and 3 are tried in turn; with no row focused (-1) the search starts at row 0.
        const int i = (std::max(focused, -1) + k) % count;
        const std::string id = std::to_string(m_SortKeys[(size_t)i]);
        // The first id whose first character equals the typed character becomes the only selected
        // and focused row.
        if (id[0] == (char)ch) {
            SetItemState(-1, 0, LVIS_SELECTED);
            SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            EnsureVisible(i, FALSE);
            return;
        }
    }
}
