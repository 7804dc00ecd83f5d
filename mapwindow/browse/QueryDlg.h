// The query builder ("Query", dialog 1001): the user types a WHERE condition over
// a layer's attribute table with completion, or builds it term by term from a
// field, a comparison and one of the field's stored values, and may save it to
// and load it from a query file. Apply returns the condition on one line.
#pragma once

#include "mapwindow/browse/DropListCombo.h"
#include "mapwindow/browse/FieldValueSource.h"
#include "mapwindow/browse/SqlExpressionEdit.h"
#include "platform/controls/CButton.h"
#include "platform/controls/CComboBox.h"
#include "platform/controls/CStatic.h"
#include "platform/dialogs/CDialog.h"

class CMapLayer;

class CQueryDlg : public CDialog {
    DECLARE_DYNAMIC(CQueryDlg)

public:
    CQueryDlg(CMapLayer* layer, CWnd* parent);

    struct Term {
        CString logical, comparison, field, value;
    };
    // The term the combos hold; false when it is not complete.
    bool GetConditionParts(Term& term);

    CString m_strCondition;   // the result after Apply

    CMapLayer* m_pLayer;
    CFieldValueSource m_ValueSource;
    CComboBox m_cbLogical;
    CComboBox m_cbField;
    CComboBox m_cbComparison;
    CDropListCombo m_cbValue;
    CSqlExpressionEdit m_Editor;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnFieldSelChange();
    afx_msg void OnValueSelChange();
    afx_msg void OnAdd();
    afx_msg void OnEditorChange();
    afx_msg void OnLoad();
    afx_msg void OnSave();
    DECLARE_MESSAGE_MAP()

private:
    void FillCompletionWords();
    void UpdateLogicalOperators();
    void UpdateAdd();
    void UpdateApply();
    CString EditorText() const;
};
