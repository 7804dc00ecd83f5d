// The query builder (QueryDlg.h).
#include "mapwindow/browse/QueryDlg.h"

#include "mapwindow/browse/QueryFile.h"
#include "core/SQLiteDatabase.h"
#include "model/layers/MapLayer.h"
#include "platform/base/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/BrowseResources.h"

#include <vector>

IMPLEMENT_DYNAMIC(CQueryDlg, CDialog)

BEGIN_MESSAGE_MAP(CQueryDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_QUERY_FIELD, OnFieldSelChange)
    ON_CBN_SELCHANGE(IDC_QUERY_VALUE, OnValueSelChange)
    ON_BN_CLICKED(IDC_QUERY_ADD, OnAdd)
    ON_EN_CHANGE(IDC_QUERY_EDITOR, OnEditorChange)
    ON_BN_CLICKED(IDC_QUERY_LOAD, OnLoad)
    ON_BN_CLICKED(IDC_QUERY_SAVE, OnSave)
END_MESSAGE_MAP()

namespace {

// Pairs of description and pattern are separated by '|', with "||" ending the list.
constexpr const char* kQueryFilter = "MapE Query Builder(*.mqb)|*.mqb||";

DWORD StreamFromFile(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* got)
{
    // The rich edit calls this until it receives 0 bytes. Returning 0 reports no error.
    auto* file = reinterpret_cast<CFile*>(cookie);
    *got = (LONG)file->Read(buffer, (UINT)wanted);
    return 0;
}

DWORD StreamToString(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done)
{
    auto* text = reinterpret_cast<CString*>(cookie);
    // Exactly `size` bytes are appended, whatever they contain.
    text->Append(reinterpret_cast<const char*>(buffer), size);
    *done = size;
    return 0;
}

} // namespace

CQueryDlg::CQueryDlg(CMapLayer* layer, CWnd* parent) : CDialog(IDD_QUERY, parent), m_pLayer(layer) {}

void CQueryDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_QUERY_LOGICAL, m_cbLogical);
    DDX_Control(pDX, IDC_QUERY_FIELD, m_cbField);
    DDX_Control(pDX, IDC_QUERY_COMPARISON, m_cbComparison);
    DDX_Control(pDX, IDC_QUERY_VALUE, m_cbValue);
    DDX_Control(pDX, IDC_QUERY_EDITOR, m_Editor);
}

BOOL CQueryDlg::OnInitDialog()
{
    // The base runs DoDataExchange, which attaches the controls; every member combo is used only
    // after it.
    CDialog::OnInitDialog();
    // The source gets the layer, and with it every mapeID, before the value combo is pointed at
    // it.
    m_ValueSource.SetLayer(m_pLayer);
    m_cbValue.SetItemSource(&m_ValueSource);
    if (m_pLayer)
        for (POSITION pos = m_pLayer->GetFirstFieldPosition(); pos;)
            m_cbField.AddString(m_pLayer->GetNextField(pos).GetName());
    m_cbField.CComboBox::SetCurSel(-1);
    m_cbValue.SetCurSel(-1);
    FillCompletionWords();
    m_cbLogical.ResetContent();
    // A blank and "not" are the pair UpdateLogicalOperators keeps for an empty editor.
    m_cbLogical.AddString("");
    m_cbLogical.AddString("not");
    m_cbComparison.SetCurSel(0);
    m_cbLogical.SetCurSel(0);
    GetDlgItem(IDC_QUERY_ADD)->EnableWindow(FALSE);
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    // The rich edit sends EN_CHANGE only with ENM_CHANGE in its mask. Without it, OnEditorChange
    // would never run on typing.
    m_Editor.SetEventMask(m_Editor.GetEventMask() | ENM_CHANGE);
    return TRUE;
}

void CQueryDlg::FillCompletionWords()
{
    for (const char* token : CSqlExpressionEdit::SqlTokens())
        m_Editor.AddWord(token);
    if (m_pLayer)
        for (POSITION pos = m_pLayer->GetFirstFieldPosition(); pos;)
            m_Editor.AddWord(m_pLayer->GetNextField(pos).GetName());
}

void CQueryDlg::OnFieldSelChange()
{
    const int field = m_cbField.GetCurSel();
    // The combo's index is passed on as the layer's field index.
    m_ValueSource.SetField(field);
    CString name;
    if (field >= 0)
        m_cbField.GetLBText(field, name);
    // With no field chosen, no reload happens, and the value list keeps its ids.
    if (!name.IsEmpty())
        m_ValueSource.Reload(GetDlgItem(IDC_QUERY_ACTIVITY), name);
    // The first value is chosen when there is any; otherwise the value combo is emptied.
    m_cbValue.SetCurSel(m_ValueSource.GetCount() > 0 ? 0 : -1);
    UpdateAdd();
}

void CQueryDlg::OnValueSelChange()
{
    UpdateAdd();
}

bool CQueryDlg::GetConditionParts(Term& term)
{
    const int value = m_cbValue.GetCurSel();
    const int field = m_cbField.GetCurSel();
    if (value < 0 || field < 0)
        return false;
    term.value = m_cbValue.GetItemText(value);
    // An empty value becomes one blank, so a text field yields ' ' in the condition.
    if (term.value.IsEmpty())
        term.value = " ";
    m_cbField.GetLBText(field, term.field);
    const int logical = m_cbLogical.GetCurSel();
    term.logical.Empty();
    if (logical >= 0)
        m_cbLogical.GetLBText(logical, term.logical);
    const int comparison = m_cbComparison.GetCurSel();
    term.comparison.Empty();
    if (comparison >= 0)
        m_cbComparison.GetLBText(comparison, term.comparison);
    // The logical operator may be empty; only the field and the comparison must be present.
    return !term.field.IsEmpty() && !term.comparison.IsEmpty();
}

void CQueryDlg::UpdateAdd()
{
    Term term;
    GetDlgItem(IDC_QUERY_ADD)->EnableWindow(GetConditionParts(term));
}

void CQueryDlg::OnAdd()
{
    Term term;
    if (!GetConditionParts(term))
        return;
    const int field = m_cbField.GetCurSel();
    // Without a layer the field counts as text, but the quoting below still needs a layer.
    const int type = m_pLayer ? m_pLayer->GetFieldType(field) : FIELD_TYPE_STRING;
    // Numeric fields are appended as the bare text of the value.
    if (m_pLayer && type != FIELD_TYPE_SHORT && type != FIELD_TYPE_INTEGER && type != FIELD_TYPE_DOUBLE) {
        // Texts, truth values and dates (YYYY-MM-DD, which compare as dates
        // do) are SQL literals; a quote inside is doubled, so that the value
        // stays one.
        CString value = term.value;
        // Example: O'Hara becomes 'O''Hara'.
        value.Replace("'", "''");
        term.value = "'" + value + "'";
    }
    // The field's column as SQL names it: a name of blanks or commas is quoted.
    const CString column = m_pLayer && field >= 0 && field < m_pLayer->GetFieldCount()
                               ? SqlColumnName(m_pLayer->GetField(field).GetColumnName())
                               : term.field;
    // Example: with editor "(A=1)", logical "and", column NAME, "=" and 'x', the text becomes
    // "(A=1)and(NAME='x')", without blanks.
    const CString text = EditorText() + term.logical + "(" + column + term.comparison + term.value + ")";
    m_Editor.SetWindowText(text);
    UpdateApply();
    UpdateLogicalOperators();
}

CString CQueryDlg::EditorText() const
{
    CString text;
    m_Editor.GetWindowText(text);
    return text;
}

void CQueryDlg::UpdateApply()
{
    GetDlgItem(IDOK)->EnableWindow(!EditorText().IsEmpty());
}

void CQueryDlg::UpdateLogicalOperators()
{
    const bool empty = EditorText().IsEmpty();
    CString second;
    if (m_cbLogical.GetCount() > 1)
        m_cbLogical.GetLBText(1, second);
    const char* wanted = empty ? "not" : "or";
    // The second entry tells which pair is shown. Rebuilding is skipped when it already fits, so
    // the user's choice survives.
    if (second == wanted)
        return;
    m_cbLogical.ResetContent();
    m_cbLogical.AddString(empty ? "" : "and");
    m_cbLogical.AddString(wanted);
    // After a rebuild nothing is chosen, and the next term gets no operator until one is picked.
    m_cbLogical.SetCurSel(-1);
}

void CQueryDlg::OnEditorChange()
{
    UpdateApply();
    UpdateLogicalOperators();
}

void CQueryDlg::OnOK()
{
    CString text = EditorText();
    // CR LF is replaced first, so each pair becomes one blank rather than two.
    text.Replace("\r\n", " ");
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    m_strCondition = text;
    EndDialog(IDOK);
}

void CQueryDlg::OnLoad()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_OVERWRITEPROMPT, kQueryFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    CFile file;
    CFileException error;
    if (!file.Open(dialog.GetPathName(), CFile::modeRead, &error)) {
        error.ReportError();   // the editor keeps its text
        return;
    }
    EDITSTREAM stream{(DWORD_PTR)&file, 0, StreamFromFile};
    // SF_TEXT replaces the whole content with the file's text.
    m_Editor.StreamIn(SF_TEXT, stream);
    // Called directly so that Apply and the logical operators follow the loaded text.
    OnEditorChange();
}

void CQueryDlg::OnSave()
{
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT, kQueryFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The extension is settled after the dialog, so the typed name may lack it.
    const CString path = browse::QueryFileName(dialog.GetPathName());
    CString text;
    EDITSTREAM stream{(DWORD_PTR)&text, 0, StreamToString};
    m_Editor.StreamOut(SF_TEXT, stream);
    // Every line break is written as CR LF.
    text = browse::ToQueryFileText(text);
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &error)) {
        error.ReportError();
        return;
    }
    try {
        file.Write(text.GetString(), (UINT)text.GetLength());
        file.Close();
    } catch (CFileException* e) {
        e->ReportError();
        e->Delete();
    }
}
