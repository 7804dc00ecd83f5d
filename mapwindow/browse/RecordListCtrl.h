// The record list of one layer in the Browse Data bar: an owner-data report list
// that stores one sort key (a mapeID) per record and only the rows the control
// is about to show, each read from the layer file by its id. Sorting by ID or
// reversing costs no query; sorting by a field reads that one column once and
// orders it by the field's type: numbers as numbers, texts as texts.
//
// On an editable layer a double click edits a value cell in place; Enter or
// leaving the cell writes the value to the object's record in the layer file,
// recorded in the layer's undo history; Escape gives it up. A value that the
// field's type does not read (a BOOL takes T, F, TRUE or FALSE) is refused
// with a message.
//
// Records written elsewhere (the map's tools and dialogs, undo and redo) are
// shown as they are now: the rows shown are read again, and ids that came or
// went bring the list's ids anew (RecordChanged, ScheduleReload).
#pragma once

#include "core/SQLiteStatement.h"
#include "mapwindow/browse/RecordCellEdit.h"
#include "platform/controls/CImageList.h"
#include "platform/controls/CListCtrl.h"

#include <functional>
#include <memory>
#include <vector>

class CMapLayer;
class CMapObject;

struct CRecordSortKey {
    int mapeID = 0;
    CString text;        // filled only while sorting by a text field
    double number = 0;   // filled only while sorting by a numeric field
    bool null = true;    // no value: sorts before every value
};

class CRecordListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CRecordListCtrl)

public:
    static constexpr COLORREF kMatchText = RGB(255, 255, 255);
    static constexpr COLORREF kMatchBack = RGB(0, 160, 0);

    BOOL CreateList(CWnd* parent, UINT id);
    // Binds the list to `layer`: its columns, its ids ascending.
    void Refill(CMapLayer* layer);
    CMapLayer* GetLayer() const { return m_pLayer; }
    // Lets go of the layer: its statement is finalized and nothing of it is read again.
    void Release();

    // ---- editing in place
    void SetEditable(BOOL editable);
    BOOL IsEditable() const { return m_bEditable; }
    // Starts editing the cell (column 0, the ID, is never edited); FALSE when it cannot be.
    BOOL StartEdit(int row, int column);
    // Ends an edit, writing the value when `commit` is set.
    void EndEdit(BOOL commit);
    BOOL IsEditing() const { return m_nEditRow >= 0; }
    CEdit* GetEditWnd() const { return m_pEdit.get(); }
    // Writes `text` as the value of `column` of the record of row `row`: the
    // object's record in the file, with undo. FALSE (with a message) when the
    // text is no value of the field or the file refuses it.
    BOOL WriteCell(int row, int column, const CString& text);
    // Told of every object whose value was written (the object lives only for the call).
    void SetCellWritten(std::function<void(CMapObject*)> written) { m_CellWritten = std::move(written); }

    // A click on a column's header: flips the order of the current column, or
    // sorts ascending by another one.
    void SortByColumn(int column);
    void SortRecords();
    // The ids a Select found, kept ascending for the highlight.
    void SetMatchedIds(std::vector<int> ids);
    const std::vector<int>& GetMatchedIds() const { return m_MatchedIds; }
    bool IsMatched(int mapeID) const;

    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsAscending() const { return m_bAscending; }
    // The mapeID shown in each row, in row order.
    const std::vector<int>& GetSortKeys() const { return m_SortKeys; }
    // The cached text of row `row`, column `column`; empty outside the cache.
    CString GetCellText(int row, int column) const;
    int GetCacheFirst() const { return m_nCacheFirst; }
    int GetCacheLast() const { return m_nCacheLast; }
    // Fills the cache for rows from..to as a cache hint does.
    void FillCache(int from, int to);
    // How many rows were read from the file since the list was bound.
    long long GetRowsRead() const { return m_nRowsRead; }

    // ---- following changes made elsewhere
    // The record `mapeID` was written: shown, it is read again at once; any
    // other brings a reload (it may have come or gone).
    void RecordChanged(int mapeID);
    // Records came or went, or an undo changed some: the list reads its ids
    // again, in its order, once the program is idle (many changes, one reload).
    void ScheduleReload();
    // The reload itself, keeping the sort; put off while a cell is edited.
    void Reload();

protected:
    afx_msg void OnGetDispInfo(NMHDR* nm, LRESULT* result);
    afx_msg void OnCacheHint(NMHDR* nm, LRESULT* result);
    afx_msg void OnColumnClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnCustomDraw(NMHDR* nm, LRESULT* result);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnDblClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnDropEdit(WPARAM, LPARAM);
    afx_msg LRESULT OnReload(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT kDropEditMessage = WM_APP + 0x4245;
    static constexpr UINT kReloadMessage = WM_APP + 0x4246;
    void ShowSortImage();
    CString ColumnOfHeader(int column) const;

    CMapLayer* m_pLayer = nullptr;
    // Between sorts only the ids are kept; a text sort pairs them with their
    // texts (CRecordSortKey) for as long as it runs.
    std::vector<int> m_SortKeys;
    std::vector<std::vector<CString>> m_Cache;
    int m_nCacheFirst = -1;
    int m_nCacheLast = -1;
    int m_nSortColumn = 0;
    BOOL m_bAscending = TRUE;
    std::vector<int> m_MatchedIds;
    CImageList m_HeaderImages;
    CSQLiteStatement m_Row;   // one record by mapeID
    long long m_nRowsRead = 0;
    BOOL m_bEditable = FALSE;
    std::unique_ptr<CRecordCellEdit> m_pEdit;
    std::unique_ptr<CRecordCellEdit> m_pRetiredEdit;   // ended, destroyed once its handlers are left
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
    bool m_bReloadPending = false;
    std::function<void(CMapObject*)> m_CellWritten;
};
