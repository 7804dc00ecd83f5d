// The tables of a database that hold a geometry column, with their kind,
// SRID and estimated row count, from which the user opens one as a layer.
// A table of several geometry columns has a line for each, naming it: each
// opens as a layer of its own.
#pragma once

#include "model/store/PgTableStore.h"
#include "platform/controls/CListBox.h"
#include "platform/dialogs/CDialog.h"

#include <vector>

class CDatabaseTablesDlg : public CDialog {
    DECLARE_DYNAMIC(CDatabaseTablesDlg)

public:
    // With `import` the chosen table is copied into a layer file rather than opened.
    CDatabaseTablesDlg(std::vector<GeometryTableInfo> tables, CWnd* parent = nullptr, bool import = false);

    // The chosen table after IDOK.
    GeometryTableInfo m_Chosen;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDoubleClick();
    DECLARE_MESSAGE_MAP()

private:
    std::vector<GeometryTableInfo> m_Tables;
    // For each of m_Tables, whether its table has other geometry columns.
    std::vector<bool> m_Several;
    CListBox m_lbTables;
    bool m_bImport;
};
