// The Browse Data bar (BrowseDataBar.h).
#include "mapwindow/BrowseDataBar.h"

#include "mapwindow/MUIMap.h"
#include "mapwindow/browse/ConditionQuery.h"
#include "mapwindow/browse/QueryDlg.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/base/MessageBox.h"
#include "resources/BrowseResources.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CBrowseDataBar, CControlBar)

BEGIN_MESSAGE_MAP(CBrowseDataBar, CControlBar)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_NOTIFY(TCN_SELCHANGE, IDC_BROWSE_TABS, OnTabSelChange)
    ON_BN_CLICKED(IDC_BROWSE_SELECT, OnSelectClicked)
    ON_BN_CLICKED(IDC_BROWSE_QBE, OnQueryBuilderClicked)
END_MESSAGE_MAP()

namespace {
constexpr int kTabHeight = 30;
constexpr int kListTop = 35;
constexpr int kButtonWidth = 65;
constexpr int kRowHeight = 20;
constexpr int kMargin = 5;
} // namespace

CBrowseDataBar::CBrowseDataBar() = default;

CBrowseDataBar::~CBrowseDataBar()
{
    for (auto& list : m_Lists)
        if (list->GetSafeHwnd())
            list->DestroyWindow();
}

BOOL CBrowseDataBar::Create(LPCTSTR title, CWnd* parent, UINT id, DWORD style)
{
    return CreateBar(BarClassName(), style | WS_CLIPCHILDREN, parent, id, title);
}

BOOL CBrowseDataBar::CreateWithSize(LPCTSTR title, CWnd* parent, UINT id, DWORD style, int cx, int cy)
{
    m_HorzSize = m_VertSize = m_FloatSize = CSize(cx, cy);
    return Create(title, parent, id, style);
}

CSize CBrowseDataBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // Docked, the bar spans its side of the frame and keeps its own depth.
    if (bHorz)
        return CSize(bStretch ? 32767 : m_HorzSize.cx, m_HorzSize.cy);
    return CSize(m_VertSize.cx, bStretch ? 32767 : m_VertSize.cy);
}

CSize CBrowseDataBar::CalcDynamicLayout(int, DWORD nMode)
{
    CRect dock(0, 0, 0, 0);
    if (CWnd* parent = GetParent())
        parent->GetClientRect(&dock);
    if (nMode & LM_HORZDOCK)
        return CSize(std::max(m_HorzSize.cx, (int)dock.Width()), m_HorzSize.cy);
    if (nMode & LM_VERTDOCK)
        return CSize(m_VertSize.cx, std::max(m_VertSize.cy, (int)dock.Height()));
    return m_FloatSize;
}

int CBrowseDataBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CControlBar::OnCreate(cs) == -1)
        return -1;
    if (HGDIOBJ stock = ::GetStockObject(DEFAULT_GUI_FONT))
        m_Font.Attach((HFONT)stock);
    else
        m_Font.CreatePointFont(80, "MS Sans Serif");
    const CRect zero(0, 0, 10, 10);
    m_Tabs.Create(WS_CHILD | WS_VISIBLE | TCS_BOTTOM, zero, this, IDC_BROWSE_TABS);
    m_QueryButton.Create("QBE", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, zero, this, IDC_BROWSE_QBE);
    m_Condition.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOHSCROLL, zero, this,
                       IDC_BROWSE_CONDITION);
    m_SelectButton.Create("Select", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, zero, this, IDC_BROWSE_SELECT);
    for (CWnd* child : {(CWnd*)&m_Tabs, (CWnd*)&m_QueryButton, (CWnd*)&m_Condition, (CWnd*)&m_SelectButton})
        child->SetFont(&m_Font);
    return 0;
}

void CBrowseDataBar::OnSize(UINT type, int cx, int cy)
{
    CControlBar::OnSize(type, cx, cy);
    LayOut(cx, cy);
}

void CBrowseDataBar::LayOut(int w, int h)
{
    if (!m_Tabs.GetSafeHwnd())
        return;
    m_Tabs.MoveWindow(0, h - kTabHeight, w, kTabHeight);
    for (auto& list : m_Lists)
        list->MoveWindow(0, kListTop, w, std::max(0, h - kListTop - kTabHeight));
    m_QueryButton.MoveWindow(kMargin, kMargin, kButtonWidth, kRowHeight);
    m_Condition.MoveWindow(kMargin + kButtonWidth + kMargin, kMargin, std::max(0, w - 150), kRowHeight);
    m_SelectButton.MoveWindow(w - kButtonWidth - kMargin, kMargin, kButtonWidth, kRowHeight);
}

void CBrowseDataBar::SetMapWindow(CMUIMap* map)
{
    for (auto& list : m_Lists)
        if (list->GetSafeHwnd())
            list->DestroyWindow();
    m_Lists.clear();
    if (m_Tabs.GetSafeHwnd())
        m_Tabs.DeleteAllItems();
    if (!map || !m_hWnd)
        return;
    m_pMap = map;
    CMapModel* model = map->GetMapModel();
    for (POSITION pos = model->GetFirstLayerPosition(); pos;) {
        CMapLayer* layer = model->GetNextLayer(pos);
        const int tab = m_Tabs.GetItemCount();
        m_Tabs.InsertItem(tab, layer->GetName());
        auto list = std::make_unique<CRecordListCtrl>();
        if (!list->CreateList(this, IDC_BROWSE_FIRST_LIST + (UINT)tab))
            continue;
        list->SetFont(&m_Font);
        list->Refill(layer);
        m_Lists.push_back(std::move(list));
    }
    if (!m_Lists.empty()) {
        m_Tabs.SetCurSel(0);
        ShowCurrentList();
        CRect client;
        GetClientRect(&client);
        LayOut(client.Width(), client.Height());
    }
}

CRecordListCtrl* CBrowseDataBar::GetCurrentList() const
{
    if (!m_Tabs.GetSafeHwnd())
        return nullptr;
    const int tab = m_Tabs.GetCurSel();
    return tab >= 0 && tab < (int)m_Lists.size() ? m_Lists[(size_t)tab].get() : nullptr;
}

void CBrowseDataBar::ShowCurrentList()
{
    CRecordListCtrl* current = GetCurrentList();
    for (auto& list : m_Lists)
        if (list.get() != current)
            list->ShowWindow(SW_HIDE);
    if (current) {
        current->ShowWindow(SW_SHOW);
        current->Invalidate();
    }
    m_Condition.SetWindowText("");
}

void CBrowseDataBar::OnTabSelChange(NMHDR*, LRESULT* result)
{
    ShowCurrentList();
    *result = 0;
}

void CBrowseDataBar::OnSelectClicked()
{
    OnSelect();
}

void CBrowseDataBar::OnQueryBuilderClicked()
{
    OnQueryBuilder();
}

void CBrowseDataBar::OnSelect()
{
    CRecordListCtrl* list = GetCurrentList();
    if (!list)
        return;
    CString condition;
    m_Condition.GetWindowText(condition);
    CMapLayer* layer = list->GetLayer();
    if (!layer || condition.IsEmpty() || !layer->GetDatabase())
        return;
    browse::ConditionResult found = browse::SelectIdsWhere(*layer->GetDatabase(), condition);
    if (!found.ok) {
        // Nothing is changed: the matched ids and the map's selection stay.
        ::MessageBox(m_hWnd, found.error.GetString(), browse::kConditionErrorCaption, MB_OK | MB_ICONSTOP);
        return;
    }
    if (CMapModel* model = layer->GetMap())
        model->ClearOverlays();
    CArray<int, int> ids;
    for (int id : found.ids)
        ids.Add(id);
    list->SetMatchedIds(std::move(found.ids));
    layer->SelectIDs(ids);
    list->Invalidate();
    if (m_pMap)
        m_pMap->InvalidateMap(nullptr, TRUE);
}

void CBrowseDataBar::OnQueryBuilder()
{
    CRecordListCtrl* list = GetCurrentList();
    CMapLayer* layer = list ? list->GetLayer() : nullptr;
    if (!layer)
        return;
    AfxInitRichEdit2();
    CQueryDlg dialog(layer, nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    CString condition = dialog.m_strCondition;
    condition.TrimLeft("\r\n");
    m_Condition.SetWindowText(condition);
}
