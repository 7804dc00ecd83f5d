/*
 * Edits a layer name held in m_strName, together with the database check box bound to
 * m_bInDatabase. The name given at construction decides the mode: an empty one means a new layer,
 * otherwise an existing layer is renamed. OK first runs the exchange and then requires a name that
 * is not empty.
 */
#include "dialogs/RenameLayerDlg.h"

#include "dialogs/DialogFont.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

IMPLEMENT_DYNAMIC(CRenameLayerDlg, CDialog)

CRenameLayerDlg::CRenameLayerDlg(const CString& name, CWnd* parent)
    : CDialog(IDD_RENAME_LAYER, parent), m_strName(name)
{
}

void CRenameLayerDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LAYER_NAME, m_edName);
    DDX_Text(pDX, IDC_LAYER_NAME, m_strName);
    DDX_Check(pDX, IDC_LAYER_IN_DATABASE, m_bInDatabase);
}

BOOL CRenameLayerDlg::OnInitDialog()
{
    // An empty starting name means a new layer is being named.
    const bool naming = m_strName.IsEmpty();
    CDialog::OnInitDialog();
    SetDialogWindowFont(m_edName);
    if (naming)
        SetWindowText("Add new layer");
    else if (CWnd* place = GetDlgItem(IDC_LAYER_IN_DATABASE))
        place->ShowWindow(SW_HIDE);   // a layer's place stays when it is renamed
    return TRUE;
}

void CRenameLayerDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // An empty name leaves the dialog open without a message, so Cancel is the only way to close
    // it with no name.
    if (m_strName.IsEmpty())
        return;
    EndDialog(IDOK);
}
