/*
 * Shows the fields of one map layer at a time and lets the user add fields and remove them; only
 * fields added in this dialog can be edited. Edits live only in the list control and in m_Removed
 * until ApplyChanges asks the user, checks the new names and widths, removes and adds fields on
 * the layer, rebuilds its metadata table and tells the map. Choosing another layer or pressing OK
 * applies first, and a refused check keeps the current layer on view. While m_bFilling is set, the
 * change handlers ignore what the code itself writes into the controls. Each list item's data is
 * either the layer's field index or kNewField.
 */
#include "dialogs/LayerStructureDlg.h"

#include "core/SQLiteException.h"
#include "core/SqlFailureText.h"
#include "core/Utilities.h"
#include "dialogs/DialogFont.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapWindowLink.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

#include <algorithm>
#include <set>
#include <string>

IMPLEMENT_DYNAMIC(CLayerStructureDlg, CDialog)

BEGIN_MESSAGE_MAP(CLayerStructureDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_LAYER_CHOOSER, OnLayerSelected)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_FIELD_LIST, OnFieldChanged)
    ON_EN_CHANGE(IDC_FIELD_NAME, OnNameChanged)
    ON_CBN_SELCHANGE(IDC_FIELD_TYPE, OnTypeSelected)
    ON_EN_CHANGE(IDC_FIELD_WIDTH, OnWidthChanged)
    ON_BN_CLICKED(IDC_FIELD_ADD, OnAdd)
    ON_BN_CLICKED(IDC_FIELD_REMOVE, OnRemove)
END_MESSAGE_MAP()

namespace {
// Index 0 of the type combo; the width counts only for it.
const char* const kStringType = "STRING";
}

CLayerStructureDlg::CLayerStructureDlg(CMapWindowLink* map, CMapLayer* layer, CWnd* parent)
    : CDialog(IDD_LAYER_STRUCTURE, parent), m_pMap(map), m_pStartLayer(layer)
{
}

void CLayerStructureDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LAYER_CHOOSER, m_cbLayers);
    DDX_Control(pDX, IDC_FIELD_TYPE, m_cbType);
    DDX_Control(pDX, IDC_FIELD_LIST, m_lcFields);
    DDX_Text(pDX, IDC_FIELD_NAME, m_strName);
    // The same limit of 50 that OnInitDialog sets on the edit itself.
    DDV_MaxChars(pDX, m_strName, 50);
    DDX_CBIndex(pDX, IDC_FIELD_TYPE, m_nType);
    DDX_Text(pDX, IDC_FIELD_WIDTH, m_nWidth);
}

BOOL CLayerStructureDlg::OnInitDialog()
{
    // The base OnInitDialog exchanges data into the edits, which fires their change handlers; with
    // m_bFilling set they do nothing.
    m_bFilling = true;
    CDialog::OnInitDialog();
    SetDialogWindowFont(m_cbLayers);
    SetDialogWindowFont(m_lcFields);
    if (CWnd* name = GetDlgItem(IDC_FIELD_NAME))
        SetDialogWindowFont(*name);
    SetDialogWindowFont(m_cbType);
    if (CWnd* width = GetDlgItem(IDC_FIELD_WIDTH))
        SetDialogWindowFont(*width);
    if (CEdit* name = static_cast<CEdit*>(GetDlgItem(IDC_FIELD_NAME)))
        name->LimitText(50);

    // Layers go in model order, each with its pointer as item data, which OnLayerSelected reads
    // back.
    if (m_pMap) {
        CMapModel* model = m_pMap->GetMapModel();
        for (POSITION pos = model->GetFirstLayerPosition(); pos;) {
            CMapLayer* layer = model->GetNextLayer(pos);
            const int index = m_cbLayers.AddString(layer->GetName());
            m_cbLayers.SetItemDataPtr(index, layer);
            if (layer == m_pStartLayer)
                m_cbLayers.SetCurSel(index);
        }
    }
    m_lcFields.SetExtendedStyle(m_lcFields.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_lcFields.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    m_lcFields.InsertColumn(1, "Type", LVCFMT_LEFT, 60);
    m_lcFields.InsertColumn(2, "Width", LVCFMT_LEFT, 40);
    m_bModified = 0;
    if (!m_pStartLayer && m_cbLayers.GetCount() > 0)
        m_cbLayers.SetCurSel(0);
    // Nothing is editable until an added field is selected.
    EnableFieldControls(-1);
    m_bFilling = false;
    // Called only once m_bFilling is cleared. It shows the fields of the selected layer, or
    // returns at once when the map has no layers.
    OnLayerSelected();
    return TRUE;
}

// The first selected item, or -1 when none is selected.
int CLayerStructureDlg::SelectedItem() const { return m_lcFields.GetNextItem(-1, LVNI_SELECTED); }

void CLayerStructureDlg::EnableFieldControls(int item)
{
    // Only items added in this dialog carry kNewField; existing fields stay read-only. The width
    // counts only for combo index 0, the string type.
    const bool added = item >= 0 && m_lcFields.GetItemData(item) == kNewField;
    if (CWnd* name = GetDlgItem(IDC_FIELD_NAME))
        name->EnableWindow(added);
    m_cbType.EnableWindow(added);
    if (CWnd* width = GetDlgItem(IDC_FIELD_WIDTH))
        width->EnableWindow(added && m_cbType.GetCurSel() == 0);
}

void CLayerStructureDlg::OnLayerSelected()
{
    const int index = m_cbLayers.GetCurSel();
    if (index < 0)
        return;
    auto* layer = static_cast<CMapLayer*>(m_cbLayers.GetItemDataPtr(index));
    // Choosing the layer already shown changes nothing.
    if (layer == m_pLayer)
        return;
    // Pending edits of the shown layer are applied (after asking) before its list is replaced.
    if (!ApplyChanges()) {
        // The refused changes stay on view with the layer they belong to.
        for (int i = 0; i < m_cbLayers.GetCount(); ++i) {
            if (m_cbLayers.GetItemDataPtr(i) == m_pLayer)
                m_cbLayers.SetCurSel(i);
        }
        return;
    }
    ShowFields(layer);
}

// Rebuilds the list from the layer and drops every pending edit; m_pLayer is set last, after the
// list matches it.
void CLayerStructureDlg::ShowFields(CMapLayer* layer)
{
    m_bFilling = true;
    m_lcFields.DeleteAllItems();
    if (layer) {
        for (int i = 0; i < layer->GetFieldCount(); ++i) {
            const CMapField& field = layer->GetField(i);
            const int item = m_lcFields.InsertItem(i, field.GetName());
            m_lcFields.SetItemText(item, 1, field.GetTypeName());
            // Only string fields show a width; for other fields the column stays empty and
            // OnFieldChanged reads it as 0.
            if (field.GetTypeName() == kStringType) {
                CString width;
                width.Format("%d", field.GetWidth());
                m_lcFields.SetItemText(item, 2, width);
            }
            // The item data is the item's position when filled; OnRemove and CheckNewFields read
            // it as the layer's field index.
            m_lcFields.SetItemData(item, (DWORD_PTR)item);
        }
    }
    m_strName.Empty();
    SetDlgItemText(IDC_FIELD_NAME, "");
    SetDlgItemText(IDC_FIELD_WIDTH, "");
    EnableFieldControls(-1);
    m_Removed.clear();
    m_bModified = 0;
    m_pLayer = layer;
    m_bFilling = false;
}

void CLayerStructureDlg::OnFieldChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Reacts only when an item becomes selected, not when one is deselected, and not while the
    // code refills the list.
    if (m_bFilling || !(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_SELECTED))
        return;
    const int item = change->iItem;
    m_bFilling = true;
    // When the type name is not in the combo, this gives -1 and the combo is left with no
    // selection.
    const int type = m_cbType.FindStringExact(-1, m_lcFields.GetItemText(item, 1));
    m_cbType.SetCurSel(type);
    m_nType = type;
    m_strName = m_lcFields.GetItemText(item, 0);
    // An empty width column reads as 0, so a non-string field shows a width of "0".
    m_nWidth = atoi(m_lcFields.GetItemText(item, 2));
    SetDlgItemText(IDC_FIELD_NAME, m_strName);
    CString width;
    width.Format("%d", m_nWidth);
    SetDlgItemText(IDC_FIELD_WIDTH, width);
    EnableFieldControls(item);
    m_bFilling = false;
}

void CLayerStructureDlg::OnNameChanged()
{
    const int item = SelectedItem();
    // Only an added field takes the typed name; other rows are left as they were.
    if (m_bFilling || item < 0 || m_lcFields.GetItemData(item) != kNewField)
        return;
    GetDlgItemText(IDC_FIELD_NAME, m_strName);
    m_lcFields.SetItemText(item, 0, m_strName);
    m_bModified = 1;
}

void CLayerStructureDlg::OnTypeSelected()
{
    m_nType = m_cbType.GetCurSel();
    const int item = SelectedItem();
    // For a read-only row, only the enabled state is refreshed, because the width's state depends
    // on the type.
    if (m_bFilling || item < 0 || m_lcFields.GetItemData(item) != kNewField) {
        EnableFieldControls(item);
        return;
    }
    CString type;
    m_cbType.GetLBText(m_nType, type);
    m_lcFields.SetItemText(item, 1, type);
    // A string starts at width "0", which CheckNewFields refuses until a width of at least 1 is
    // given.
    const bool text = m_nType == 0;
    m_lcFields.SetItemText(item, 2, text ? "0" : "");
    m_bFilling = true;
    m_nWidth = 0;
    SetDlgItemText(IDC_FIELD_WIDTH, text ? "0" : "");
    m_bFilling = false;
    EnableFieldControls(item);
    m_bModified = 1;
}

void CLayerStructureDlg::OnWidthChanged()
{
    const int item = SelectedItem();
    if (m_bFilling || item < 0 || m_lcFields.GetItemData(item) != kNewField)
        return;
    CString text;
    GetDlgItemText(IDC_FIELD_WIDTH, text);
    // atoi reads "12abc" as 12 and "abc" as 0, and the list shows that number.
    m_nWidth = atoi(text);
    CString width;
    width.Format("%d", m_nWidth);
    m_lcFields.SetItemText(item, 2, width);
    m_bModified = 1;
}

void CLayerStructureDlg::OnAdd()
{
    if (!m_pLayer)
        return;
    // Every added field starts as "Field1", a STRING of width 20. Adding two without renaming one
    // makes CheckNewFields refuse the clash.
    const int item = m_lcFields.InsertItem(m_lcFields.GetItemCount(), "Field1");
    m_lcFields.SetItemText(item, 1, kStringType);
    m_lcFields.SetItemText(item, 2, "20");
    m_lcFields.SetItemData(item, kNewField);
    // Selecting the item makes the list send LVN_ITEMCHANGED, so OnFieldChanged copies the row
    // into the edits and enables them.
    m_lcFields.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_lcFields.EnsureVisible(item, FALSE);
    if (auto* name = static_cast<CEdit*>(GetDlgItem(IDC_FIELD_NAME))) {
        GotoDlgCtrl(name);
        name->SetSel(0, -1);
    }
    m_bModified = 1;
}

void CLayerStructureDlg::OnRemove()
{
    const int item = SelectedItem();
    if (item < 0)
        return;
    const DWORD_PTR data = m_lcFields.GetItemData(item);
    // Only existing fields are recorded by index for removal. An added field simply leaves the
    // list.
    if (data != kNewField)
        m_Removed.push_back((int)data);
    m_bFilling = true;
    m_lcFields.DeleteItem(item);
    SetDlgItemText(IDC_FIELD_NAME, "");
    SetDlgItemText(IDC_FIELD_WIDTH, "");
    m_bFilling = false;
    EnableFieldControls(SelectedItem());
    m_bModified = 1;
}

// Returns the first problem as a message, or an empty string when every new field may be added.
CString CLayerStructureDlg::CheckNewFields() const
{
    // Column names compare without regard to case in SQL.
    std::set<std::string> columns;
    // `name` is a column name already.
    auto take = [&columns](CString name) -> CString {
        if (name.IsEmpty())
            return "A field needs a name.";
        CString key = name;
        key.MakeUpper();
        if (!columns.insert(key.GetString()).second) {
            CString message;
            message.Format("The field \"%s\" would have the column name of another field. Please choose another "
                           "name.",
                           name.GetString());
            return message;
        }
        return CString();
    };
    // Kept existing fields are taken first. A removed field's name may be reused: with "Area"
    // removed, a new "AREA" passes, but with "Area" kept it is refused.
    for (int i = 0; i < m_pLayer->GetFieldCount(); ++i) {
        if (std::find(m_Removed.begin(), m_Removed.end(), i) != m_Removed.end())
            continue;
        CString refused = take(m_pLayer->GetField(i).GetColumnName());
        if (!refused.IsEmpty())
            return refused;
    }
    for (int item = 0; item < m_lcFields.GetItemCount(); ++item) {
        if (m_lcFields.GetItemData(item) != kNewField)
            continue;
        const CString name = m_lcFields.GetItemText(item, 0);
        // The copy list of a later rebuild is a comma-separated list of names,
        // and a leading quote reads as a quoted name there.
        if (name.Find(',') >= 0 || (!name.IsEmpty() && name[0] == '"')) {
            CString message;
            message.Format("The field name \"%s\" may not contain a comma or begin with a double quote.",
                           name.GetString());
            return message;
        }
        // The column name comes from a CMapField, as for a real field, so the clash test compares
        // the names the table would hold.
        CString refused = take(CMapField(name, FIELD_TYPE_STRING, 0).GetColumnName());
        if (!refused.IsEmpty())
            return refused;
        // A text column of no width keeps no value.
        if (m_lcFields.GetItemText(item, 1) == "STRING" && atoi(m_lcFields.GetItemText(item, 2)) <= 0) {
            CString message;
            message.Format("The text field \"%s\" needs a width of at least 1.", name.GetString());
            return message;
        }
    }
    return CString();
}

// Returns FALSE only when a check refuses the changes; then the layer and the list are left as
// they are. TRUE when nothing is pending, when the user declines (the edits are dropped) or after
// the rebuild, even a failed one.
BOOL CLayerStructureDlg::ApplyChanges()
{
    if (!m_pLayer || !m_bModified)
        return TRUE;
    if (MessageBoxFromIdYesNo(IDS_SAVE_FIELD_CHANGES, 0) != IDYES) {
        m_bModified = 0;
        return TRUE;
    }
    const CString refused = CheckNewFields();
    if (!refused.IsEmpty()) {
        AfxMessageBox(refused, MB_OK | MB_ICONEXCLAMATION, 0);
        return FALSE;
    }

    CMapLayer* layer = m_pLayer;
    // Taken before any field changes, so the rebuild still knows the columns the table has now.
    const CString oldColumns = layer->GetMetaDataColumns();
    std::vector<CMapField> kept;
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        kept.push_back(layer->GetField(i));

    // Highest index first, so that the lower ones stay valid.
    std::vector<int> removed = m_Removed;
    std::sort(removed.begin(), removed.end());
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        layer->RemoveField(*it);
    for (int item = 0; item < m_lcFields.GetItemCount(); ++item) {
        if (m_lcFields.GetItemData(item) != kNewField)
            continue;
        CMapField field(m_lcFields.GetItemText(item, 0), FIELD_TYPE_STRING, atoi(m_lcFields.GetItemText(item, 2)));
        field.TypeFromName(m_lcFields.GetItemText(item, 1));
        layer->AddField(field);
    }

    const CString newColumns = layer->GetMetaDataColumns();
    // mapeID is copied first, followed by the column of each field that the removals kept.
    std::vector<CString> copied{"mapeID"};
    for (const CMapField& field : kept) {
        if (layer->HasField(field))
            copied.push_back(field.GetColumnName());
    }
    try {
        layer->RebuildMetaDataTable(oldColumns, copied, newColumns);
    } catch (const CSQLiteException& e) {
        AfxMessageBox("The fields of the layer " + layer->GetName() + " could not be changed and stay as they were: " +
                          SqlFailureReason(e) + ".",
                      MB_OK | MB_ICONEXCLAMATION, 0);
    }

    m_bModified = 0;
    if (m_pMap) {
        m_pMap->SetModified(1);
        // The map is marked as modified and told that this layer was built anew.
        m_pMap->NotifyParent(MAPA_LAYER_BUILT, layer, 0);
    }
    // Re-showing gives the items fresh field indices and clears m_Removed and m_bModified.
    ShowFields(layer);
    return TRUE;
}

void CLayerStructureDlg::OnOK()
{
    // A refused check keeps the dialog open, with the edits on view.
    if (!ApplyChanges())
        return;
    EndDialog(IDOK);
}
