// The Data page. Each list item carries the index of the attribute value it
// shows, so that a sorted list still writes every value to its own field.
#include "dialogs/MUIDataInfoPage.h"

#include "core/MapFieldValue.h"
#include "dialogs/MUIPropertySheet.h"
#include "dialogs/WindowFonts.h"
#include "dialogs/controls/TextFont.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapObject.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

#include <vector>

// Each row's item data holds the position of its attribute in the object's attribute order.
// OnKillActive and OnOK find the attribute through that number, not through the row number.
IMPLEMENT_DYNCREATE(CMUIDataInfoPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CMUIDataInfoPage, CPropertyPage)
    ON_NOTIFY(NM_CLICK, IDC_OBJECT_DATA_LIST, OnListClick)
    ON_EN_CHANGE(IDC_OBJECT_DATA_VALUE, OnValueChanged)
END_MESSAGE_MAP()

CMUIDataInfoPage::CMUIDataInfoPage() : CPropertyPage(IDD_OBJECT_DATA) {}

// UpdateData(FALSE) pushes m_strValue into the edit, and UpdateData(TRUE) pulls the edit's text
// back. The group box and the list are bound as controls only.
void CMUIDataInfoPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OBJECT_DATA_GROUP, m_groupBox);
    DDX_Control(pDX, IDC_OBJECT_DATA_LIST, m_list);
    DDX_Text(pDX, IDC_OBJECT_DATA_VALUE, m_strValue);
}

BOOL CMUIDataInfoPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_groupBox.SetWindowText("");
    if (g_DialogWindowFont) {
        m_list.SetFont(g_DialogWindowFont);
        GetDlgItem(IDC_OBJECT_DATA_VALUE)->SetFont(g_DialogWindowFont);
    }
    m_list.SetGridLines(TRUE);
    CRect client;
    m_list.GetClientRect(&client);
    m_list.InsertColumn(0, "", LVCFMT_LEFT, 100);
    // The value column takes the client width left after the 100-pixel name column. For example, a
    // list 300 wide gives a value column 200 wide.
    m_list.InsertColumn(1, "", LVCFMT_LEFT, client.Width() - 100);

    CMUIPropertySheet* sheet = StyleSheetOf(this);
    const CMapObject* object = sheet ? sheet->GetObject() : nullptr;
    if (object) {
        int index = 0;
        // index counts the attributes from 0 as the walk advances, and that count is what each row
        // stores.
        for (POSITION pos = object->GetFirstAttributePosition(); pos; ++index) {
            const CMapFieldValue value = object->GetNextAttribute(pos);
            const int item = m_list.InsertItem(index, value.GetField().GetName());
            m_list.SetItemText(item, 1, value.GetValueText());
            m_list.SetItemData(item, (DWORD_PTR)index);
        }
    }
    // Without an object, a layer, or an editable layer, the edit stays disabled and nothing is
    // checked or written back.
    m_bEditable = object && object->GetLayer() && object->GetLayer()->IsEditable();
    // The edit stays disabled until a click selects a row.
    GetDlgItem(IDC_OBJECT_DATA_VALUE)->EnableWindow(FALSE);
    m_list.SetItemBkColor(-1, 0, RGB(0, 0x80, 0xff), TRUE);
    return TRUE;
}

// m_nCurrent is the row whose value the edit shows, and -1 means none. The edit and the group box
// title are reloaded only when the selection moves to another row or to none.
void CMUIDataInfoPage::OnListClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    (void)pNMHDR;
    *pResult = 0;
    const int item = m_list.GetFirstItem(CReportListCtrl::ITEM_SELECTED);
    GetDlgItem(IDC_OBJECT_DATA_VALUE)->EnableWindow(m_bEditable && item >= 0);
    if (item != m_nCurrent) {
        m_nCurrent = item;
        // With no selection, the edit and the title are cleared.
        m_strValue = item >= 0 ? m_list.GetItemText(item, 1) : CString();
        m_groupBox.SetWindowText(item >= 0 ? m_list.GetItemText(item, 0) : CString());
        UpdateData(FALSE);
    }
}

// Each change copies the edit's text into the current row's value column at once. The list holds
// every edit, and nothing reaches the object before OnOK.
void CMUIDataInfoPage::OnValueChanged()
{
    UpdateData(TRUE);
    if (m_nCurrent >= 0)
        m_list.SetItemText(m_nCurrent, 1, m_strValue);
}

BOOL CMUIDataInfoPage::OnKillActive()
{
    if (!CPropertyPage::OnKillActive())
        return FALSE;
    CMUIPropertySheet* sheet = StyleSheetOf(this);
    const CMapObject* object = sheet ? sheet->GetObject() : nullptr;
    if (!object || !m_bEditable)
        return TRUE;
    // The attribute is found by stepping index times from the first position. An index past the
    // end leaves pos null, and that row is skipped.
    for (int item = 0; item < m_list.GetItemCount(); ++item) {
        const int index = (int)m_list.GetItemData(item);
        POSITION pos = object->GetFirstAttributePosition();
        for (int i = 0; pos && i < index; ++i)
            object->GetNextAttribute(pos);
        if (!pos)
            continue;
        const CMapFieldValue value = object->GetNextAttribute(pos);
        const CString shown = m_list.GetItemText(item, 1);
        // Unchanged text is not checked. An empty refusal means the field accepts the text.
        const CString refused = shown == value.GetValueText() ? CString() : value.RefusalOf(shown);
        if (refused.IsEmpty())
            continue;
        // The value comes up in the edit, as a refused number of a dialog does.
        m_list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_nCurrent = item;
        m_strValue = shown;
        m_groupBox.SetWindowText(m_list.GetItemText(item, 0));
        UpdateData(FALSE);
        CWnd* edit = GetDlgItem(IDC_OBJECT_DATA_VALUE);
        edit->EnableWindow(TRUE);
        AfxMessageBox(refused, MB_OK | MB_ICONEXCLAMATION, 0);
        edit->SetFocus();
        return FALSE;
    }
    return TRUE;
}

BOOL CMUIDataInfoPage::OnApply()
{
    // If the base apply fails, SaveAfterLastPage is not called.
    return CPropertyPage::OnApply() && SaveAfterLastPage(this);
}

void CMUIDataInfoPage::OnOK()
{
    CMUIPropertySheet* sheet = StyleSheetOf(this);
    CMapObject* object = sheet ? sheet->GetObject() : nullptr;
    if (object && m_bEditable) {
        // The texts the list shows, by the index of the value each item carries.
        std::vector<CString> shown((size_t)object->GetAttributeCount());
        std::vector<bool> present(shown.size(), false);
        for (int item = 0; item < m_list.GetItemCount(); ++item) {
            const size_t index = (size_t)m_list.GetItemData(item);
            if (index < shown.size()) {
                shown[index] = m_list.GetItemText(item, 1);
                present[index] = true;
            }
        }
        int index = 0;
        for (POSITION pos = object->GetFirstAttributePosition(); pos; ++index) {
            const CMapFieldValue value = object->GetNextAttribute(pos);
            // Only a text that differs from the attribute's current text is written, and it also
            // marks the sheet's data as changed. For example, attribute 2 showing "12" with "15"
            // in its row gets SetAttributeText(2, "15").
            if (present[(size_t)index] && value.GetValueText() != shown[(size_t)index]) {
                sheet->SetDataChanged(TRUE);
                object->SetAttributeText(index, shown[(size_t)index]);
            }
        }
    }
    CPropertyPage::OnOK();
}
