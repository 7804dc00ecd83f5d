// The connection dialog of a database layer: a service of
// ~/.pg_service.conf, or host, port, database and user, the SSL mode, a
// password kept in memory for this session only, and (when a layer is made
// in the database) the schema and the new table's name. The commands fill
// it with the last connection made (RememberedConnection.h).
#pragma once

#include "model/store/PgConnection.h"
#include "platform/controls/CComboBox.h"
#include "platform/dialogs/CDialog.h"

class CDatabaseConnectionDlg : public CDialog {
    DECLARE_DYNAMIC(CDatabaseConnectionDlg)

public:
    enum Purpose {
        kAddLayer,      // a table of the database is chosen afterwards: no schema or table asked
        kExportLayer,   // a layer copied into a new table
        kNewLayer,      // a new empty layer made as a new table
    };
    CDatabaseConnectionDlg(Purpose purpose, CWnd* parent = nullptr);

    PgConnectionSettings GetSettings() const;
    // Whether the dialog asks for a new table's schema and name.
    bool AsksTable() const { return m_Purpose != kAddLayer; }

    // Kept between two showings of one dialog object, so that a connection
    // that failed is asked again with what the user typed.
    CString m_strService, m_strHost, m_strPort, m_strDatabase, m_strUser, m_strPassword;
    CString m_strSslMode = "prefer";
    CString m_strSchema = "public";
    CString m_strTable;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void HideTableRows();

    Purpose m_Purpose;
};
