// The connection dialog of a database layer: a service of
// ~/.pg_service.conf, or host, port, database and user, the SSL mode, a
// password used for this session only, and the schema (with the new table's
// name when a layer is copied into the database).
#pragma once

#include "model/store/PgConnection.h"
#include "platform/controls/CComboBox.h"
#include "platform/dialogs/CDialog.h"

class CDatabaseConnectionDlg : public CDialog {
    DECLARE_DYNAMIC(CDatabaseConnectionDlg)

public:
    // With `askTable` the dialog asks for the name of a new table too.
    CDatabaseConnectionDlg(bool askTable, CWnd* parent = nullptr);

    PgConnectionSettings GetSettings() const;

    CString m_strService, m_strHost, m_strPort, m_strDatabase, m_strUser, m_strPassword, m_strSslMode;
    CString m_strSchema = "public";
    CString m_strTable;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    bool m_bAskTable;
    CComboBox m_cbSslMode;
};
