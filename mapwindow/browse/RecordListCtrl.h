// The record list of one layer in the Browse Data bar: an owner-data report list
// that stores one sort key (a mapeID) per record and only the rows the control
// is about to show, each read from the layer file by its id. Sorting by ID or
// reversing costs no query; sorting by a field reads that one column once.
#pragma once

#include "core/SQLiteStatement.h"
#include "platform/controls/CImageList.h"
#include "platform/controls/CListCtrl.h"

#include <vector>

class CMapLayer;

struct CRecordSortKey {
    int mapeID = 0;
    CString text;   // filled only while sorting by a field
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

protected:
    afx_msg void OnGetDispInfo(NMHDR* nm, LRESULT* result);
    afx_msg void OnCacheHint(NMHDR* nm, LRESULT* result);
    afx_msg void OnColumnClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnCustomDraw(NMHDR* nm, LRESULT* result);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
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
};
