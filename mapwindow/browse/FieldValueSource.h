// The value list of the query builder: one item per mapeID it holds, each
// item's text read from the layer file when the list draws it. It declares
// itself sorted, so its finds bisect whatever the real order of its texts.
#pragma once

#include "core/SQLiteStatement.h"
#include "mapwindow/browse/ComboItemSource.h"

#include <vector>

class CMapLayer;
class CWnd;

class CFieldValueSource : public CComboItemSource {
public:
    void SetLayer(CMapLayer* layer);
    void SetField(int index) { m_nField = index; }
    int GetField() const { return m_nField; }
    // Fills the ids for the current field: asks whether to read the field's
    // distinct values (one item per value) or to list every record's value.
    // `activity`, when given, is shown while the values are read.
    void Reload(CWnd* activity, const CString& fieldName);
    // Every mapeID of the layer, ascending.
    void LoadAllIds();
    const std::vector<int>& GetIds() const { return m_Ids; }

    int GetCount() override { return m_nCount; }
    CString GetItemText(int index) override;
    int IsSorted() override { return 1; }

private:
    CMapLayer* m_pLayer = nullptr;
    int m_nField = 0;
    std::vector<int> m_Ids;
    int m_nCount = 0;
    CSQLiteStatement m_Row;   // one record by mapeID, prepared once per layer
};
