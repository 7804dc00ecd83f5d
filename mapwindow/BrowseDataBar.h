// The Browse Data bar: one tab per layer of a map window's map, above the tabs
// the record list of the chosen layer, and a condition with which the user
// selects the layer's objects whose records it matches. The bar never writes to
// a layer file: its only effect on the map is the selection it makes.
#pragma once

#include "mapwindow/browse/RecordListCtrl.h"
#include "platform/controls/CButton.h"
#include "platform/controls/CEdit.h"
#include "platform/controls/CTabCtrl.h"
#include "platform/frames/CControlBar.h"
#include "platform/gdi/GdiObjects.h"

#include <memory>
#include <vector>

class CMUIMap;
class CMapLayer;

class CBrowseDataBar : public CControlBar {
    DECLARE_DYNAMIC(CBrowseDataBar)
public:
    CBrowseDataBar();
    ~CBrowseDataBar() override;

    BOOL Create(LPCTSTR title, CWnd* parent, UINT id, DWORD style);
    BOOL CreateWithSize(LPCTSTR title, CWnd* parent, UINT id, DWORD style, int cx, int cy);
    // Rebuilds the tabs for `map` (none: no tabs); the frame calls it before showing the bar.
    void SetMapWindow(CMUIMap* map);
    CMUIMap* GetMap() const { return m_pMap; }

    // The list of the current tab, or null.
    CRecordListCtrl* GetCurrentList() const;
    int GetListCount() const { return (int)m_Lists.size(); }
    CRecordListCtrl* GetList(int index) const { return m_Lists[(size_t)index].get(); }
    CTabCtrl& GetTabs() { return m_Tabs; }
    CEdit& GetConditionEdit() { return m_Condition; }

    // The bar's commands, as its buttons and tabs run them.
    void OnSelect();
    void OnQueryBuilder();

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // Docked, the bar is alone in its row and takes the row's whole length.
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override {}

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTabSelChange(NMHDR* nm, LRESULT* result);
    afx_msg void OnSelectClicked();
    afx_msg void OnQueryBuilderClicked();
    DECLARE_MESSAGE_MAP()

private:
    void LayOut(int width, int height);
    void ShowCurrentList();

    CMUIMap* m_pMap = nullptr;
    std::vector<std::unique_ptr<CRecordListCtrl>> m_Lists;
    CTabCtrl m_Tabs;
    CButton m_QueryButton;
    CEdit m_Condition;
    CButton m_SelectButton;
    CFont m_Font;
    CSize m_HorzSize{200, 200};
    CSize m_VertSize{200, 200};
    CSize m_FloatSize{200, 200};
};
