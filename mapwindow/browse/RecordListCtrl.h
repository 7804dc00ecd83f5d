// The record list of one layer in the Browse Data bar: a report list of owner
// data that stores one sort key (a mapeID) per record and only the rows the
// control is about to show, each read from the layer file by its id (a cell
// asked for outside them reads its one row). Sorting by ID or reversing costs
// no query; sorting by a field reads that one column once and orders it by the
// field's type: numbers as numbers, texts as texts. The report list's header
// click sorts, its header images show the order, and it draws the rows of the
// last Select in the match colours.
//
// On an editable layer a second click on the current row (or a double click)
// edits a value cell in place with the report list's editor; Enter, Tab, Up,
// Down or leaving the cell writes the value to the object's record in the
// layer file, recorded in the layer's undo history; Escape gives it up. A
// value that the field's type does not read (a BOOL takes T, F, TRUE or FALSE)
// is refused with a message.
//
// Records written elsewhere (the map's tools and dialogs, undo and redo) are
// shown as they are now: the rows shown are read again, and ids that came or
// went bring the list's ids anew (RecordChanged, ScheduleReload).
#pragma once

#include "controls/ReportListCtrl.h"
#include "core/SQLiteStatement.h"

#include <functional>
#include <vector>

class CMapLayer;
class CMapObject;

struct CRecordSortKey {
    int mapeID = 0;
    CString text;        // filled only while sorting by a text field
    double number = 0;   // filled only while sorting by a numeric field
    bool null = true;    // no value: sorts before every value
};

class CRecordListCtrl : public CReportListCtrl {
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

    // ---- editing in place (the report list's StartEdit and EndEdit; column 0, the ID, is never edited)
    // Writes `text` as the value of `column` of the record of row `row`: the
    // object's record in the file, with undo. FALSE (with a message) when the
    // text is no value of the field or the file refuses it.
    BOOL WriteCell(int row, int column, const CString& text);
    // Told of every object whose value was written (the object lives only for the call).
    void SetCellWritten(std::function<void(CMapObject*)> written) { m_CellWritten = std::move(written); }

    // As a click on a column's header: flips the order of the current column,
    // or sorts ascending by another one.
    void SortByColumn(int column);
    // The ids a Select found, kept ascending for the highlight.
    void SetMatchedIds(std::vector<int> ids);
    const std::vector<int>& GetMatchedIds() const { return m_MatchedIds; }
    bool IsMatched(int mapeID) const;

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
    BOOL GetOwnerText(int item, int subItem, CString& text) override;
    BOOL OnOwnerCacheHint(int from, int to) override;
    BOOL SortOwnerRows(int column, BOOL ascending) override;
    BOOL CanEditCell(int item, int subItem) const override;
    BOOL CommitEdit(int item, int subItem, const CString& text) override;
    void OnEditEnded() override;
    BOOL GetRowColors(int item, COLORREF& text, COLORREF& back) const override;

    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg LRESULT OnReload(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT kReloadMessage = WM_APP + 0x4246;
    // Orders the keys by the column; FALSE (the order as it was) when the column cannot be read.
    BOOL SortRecords(int column, BOOL ascending);
    void ShowSortImage(int column, BOOL ascending);
    CString ColumnOfHeader(int column) const;
    // All columns of the record `mapeID`; only its id when it has no attribute row.
    std::vector<CString> ReadRow(int mapeID);
    void ForgetRows();

    CMapLayer* m_pLayer = nullptr;
    // Between sorts only the ids are kept; a text sort pairs them with their
    // texts (CRecordSortKey) for as long as it runs.
    std::vector<int> m_SortKeys;
    std::vector<std::vector<CString>> m_Cache;
    int m_nCacheFirst = -1;
    int m_nCacheLast = -1;
    // A row read outside the cache (the editor's, a caller's), so that the
    // cache keeps the rows shown; -1 when none.
    int m_nLoneRow = -1;
    std::vector<CString> m_LoneCells;
    std::vector<int> m_MatchedIds;
    CSQLiteStatement m_Row;   // one record by mapeID
    long long m_nRowsRead = 0;
    bool m_bReloadPending = false;
    std::function<void(CMapObject*)> m_CellWritten;
};
