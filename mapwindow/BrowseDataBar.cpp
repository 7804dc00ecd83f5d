// The Browse Data bar (BrowseDataBar.h): its children, tabs, Select and the
// query builder, and how it follows the map windows.
#include "mapwindow/BrowseDataBar.h"

#include "mapwindow/MUIMap.h"
#include "mapwindow/browse/ConditionQuery.h"
#include "mapwindow/browse/QueryDlg.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "platform/base/MessageBox.h"
#include "resources/BrowseResources.h"

#include <algorithm>

// Registers the class for MFC run-time type checks, so code handling any CControlBar can recognise
// this bar.
IMPLEMENT_DYNAMIC(CBrowseDataBar, CControlBar)

namespace {
constexpr int kTabHeight = 30;
constexpr int kListTop = 35;
constexpr int kButtonWidth = 65;
constexpr int kRowHeight = 20;
constexpr int kMargin = 5;
// A private message posted to the bar itself, so that a rebuild asked for by LayerListChanged runs
// later from the message queue rather than inside the map window's notification.
constexpr UINT kRebuildMessage = WM_APP + 0x4244;

// Every bar made and not yet destroyed, for the map windows' news.
std::vector<CBrowseDataBar*>& Bars()
{
    // A function-local static is built on first use, so bars created during static initialisation
    // still find it. Bars add themselves in OnCreate and remove themselves in both OnDestroy and
    // the destructor.
    static std::vector<CBrowseDataBar*> bars;
    return bars;
}
} // namespace

BEGIN_MESSAGE_MAP(CBrowseDataBar, CControlBar)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_NOTIFY(TCN_SELCHANGE, IDC_BROWSE_TABS, OnTabSelChange)
    ON_BN_CLICKED(IDC_BROWSE_SELECT, OnSelectClicked)
    ON_BN_CLICKED(IDC_BROWSE_QBE, OnQueryBuilderClicked)
    ON_MESSAGE(kRebuildMessage, OnRebuild)
    ON_WM_NCHITTEST()
    ON_WM_NCPAINT()
    ON_WM_SETCURSOR()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CBrowseDataBar::CBrowseDataBar() = default;

CBrowseDataBar::~CBrowseDataBar()
{
    ReleaseLists();
    auto& bars = Bars();
    // Removing a bar that OnDestroy already removed finds nothing and leaves the vector unchanged,
    // so both removals can run.
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
}

BOOL CBrowseDataBar::Create(LPCTSTR title, CWnd* parent, UINT id, DWORD style)
{
    return CreateBar(BarClassName(), style | WS_CLIPCHILDREN, parent, id, title);
}

BOOL CBrowseDataBar::CreateWithSize(LPCTSTR title, CWnd* parent, UINT id, DWORD style, int cx, int cy)
{
    // The docked horizontal, docked vertical and floating sizes all start equal; each later
    // changes on its own through sizing.
    m_HorzSize = m_VertSize = m_FloatSize = CSize(cx, cy);
    return Create(title, parent, id, style);
}

int CBrowseDataBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CControlBar::OnCreate(cs) == -1)
        return -1;
    // A bar is registered only once its window exists, so the static notifications reach only bars
    // with a window.
    Bars().push_back(this);
    BOOL full = TRUE;
    // When the query fails, the default TRUE stays. The flag chooses between live resizing and a
    // halftone bar while an edge is dragged.
    if (::SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0))
        m_bFullWindowDrag = full;
    if (HGDIOBJ stock = ::GetStockObject(DEFAULT_GUI_FONT))
        m_Font.Attach((HFONT)stock);
    else
        m_Font.CreatePointFont(80, "MS Sans Serif");
    // Children start at a placeholder rectangle; LayOut places them on the first WM_SIZE.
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

void CBrowseDataBar::OnDestroy()
{
    ReleaseLists();
    m_pMap = nullptr;
    auto& bars = Bars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    CControlBar::OnDestroy();
}

void CBrowseDataBar::OnSize(UINT type, int cx, int cy)
{
    CControlBar::OnSize(type, cx, cy);
    LayOut(cx, cy);
}

void CBrowseDataBar::LayOut(int w, int h)
{
    // WM_SIZE can arrive before OnCreate has made the children, and moving a window without a
    // handle would fail.
    if (!m_Tabs.GetSafeHwnd())
        return;
    m_Tabs.MoveWindow(0, h - kTabHeight, w, kTabHeight);
    for (auto& list : m_Lists)
        list->MoveWindow(0, kListTop, w, std::max(0, h - kListTop - kTabHeight));
    m_QueryButton.MoveWindow(kMargin, kMargin, kButtonWidth, kRowHeight);
    // The condition edit fills the space between the two buttons. For w=400: QBE covers x 5–70,
    // the condition starts at 75 with width 250 and ends at 325, and Select sits at 400−65−5=330,
    // leaving a 5-pixel gap on each side.
    m_Condition.MoveWindow(kMargin + kButtonWidth + kMargin, kMargin, std::max(0, w - 150), kRowHeight);
    m_SelectButton.MoveWindow(w - kButtonWidth - kMargin, kMargin, kButtonWidth, kRowHeight);
}

// ---------------------------------------------------------------- tabs
void CBrowseDataBar::ReleaseLists()
{
    for (auto& list : m_Lists) {
        // The list lets go of its layer before its window is destroyed. The window check lets a
        // list whose creation failed be released too.
        list->Release();
        if (list->GetSafeHwnd())
            list->DestroyWindow();
    }
    m_Lists.clear();
    if (m_Tabs.GetSafeHwnd())
        m_Tabs.DeleteAllItems();
}

void CBrowseDataBar::SetMapWindow(CMUIMap* map)
{
    // Any posted rebuild is cancelled, since the tabs are built now for the new map.
    m_bRebuildPending = false;
    ReleaseLists();
    if (!map || !m_hWnd)
        return;
    m_pMap = map;
    Rebuild(nullptr);
}

void CBrowseDataBar::Rebuild(CMapLayer* current)
{
    ReleaseLists();
    if (!m_pMap || !m_hWnd)
        return;
    CMapModel* model = m_pMap->GetMapModel();
    int currentTab = 0;
    for (POSITION pos = model->GetFirstLayerPosition(); pos;) {
        CMapLayer* layer = model->GetNextLayer(pos);
        const int tab = m_Tabs.GetItemCount();
        m_Tabs.InsertItem(tab, layer->GetName());
        auto list = std::make_unique<CRecordListCtrl>();
        // Each list gets a child id offset by its tab index, so the ids of one build do not
        // collide.
        if (!list->CreateList(this, IDC_BROWSE_FIRST_LIST + (UINT)tab))
            continue;
        list->SetFont(&m_Font);
        // The callback captures the bar; each list is owned by m_Lists and destroyed by
        // ReleaseLists before the bar goes.
        list->SetCellWritten([this](CMapObject* object) { CellWritten(object); });
        list->Refill(layer);
        // `current` is only compared, so a layer that has already been freed still selects nothing
        // wrongly. With no match, the first tab is chosen.
        if (layer == current)
            currentTab = tab;
        m_Lists.push_back(std::move(list));
    }
    if (!m_Lists.empty()) {
        m_Tabs.SetCurSel(currentTab);
        ShowCurrentList();
        CRect client;
        GetClientRect(&client);
        // New lists are sized at once, because no WM_SIZE follows a rebuild.
        LayOut(client.Width(), client.Height());
    }
}

void CBrowseDataBar::RebuildIfPending()
{
    if (!m_bRebuildPending)
        return;
    m_bRebuildPending = false;
    // A hidden bar skips the rebuild; the frame calls SetMapWindow before showing it again.
    if (IsVisible())
        Rebuild(m_pPendingLayer);
    m_pPendingLayer = nullptr;
}

LRESULT CBrowseDataBar::OnRebuild(WPARAM, LPARAM)
{
    RebuildIfPending();
    return 0;
}

CRecordListCtrl* CBrowseDataBar::GetCurrentList() const
{
    if (!m_Tabs.GetSafeHwnd())
        return nullptr;
    const int tab = m_Tabs.GetCurSel();
    // Tab indices and m_Lists indices are the same, because each list is pushed in the order its
    // tab was inserted.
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
    // Emptying the condition on every tab switch means Select runs only text typed for the layer
    // now shown.
    m_Condition.SetWindowText("");
}

void CBrowseDataBar::OnTabSelChange(NMHDR*, LRESULT* result)
{
    ShowCurrentList();
    *result = 0;
}

// ---------------------------------------------------------------- following the map windows
void CBrowseDataBar::LayerListChanged(CMUIMap* map)
{
    for (CBrowseDataBar* bar : Bars()) {
        if (!map || bar->m_pMap != map)
            continue;
        // The lists let go now: a removed layer is freed right after this news.
        if (!bar->m_bRebuildPending) {
            CRecordListCtrl* current = bar->GetCurrentList();
            bar->m_pPendingLayer = current ? current->GetLayer() : nullptr;
        }
        bar->ReleaseLists();
        // At most one rebuild message is in flight per bar. A hidden bar drops any pending rebuild
        // and stays empty.
        if (bar->IsVisible() && !bar->m_bRebuildPending && bar->m_hWnd) {
            bar->m_bRebuildPending = true;
            bar->PostMessage(kRebuildMessage);
        } else if (!bar->IsVisible()) {
            bar->m_bRebuildPending = false;
        }
    }
}

void CBrowseDataBar::LayerChanged(CMUIMap* map, CMapLayer* layer, int action)
{
    for (CBrowseDataBar* bar : Bars()) {
        if (!map || bar->m_pMap != map)
            continue;
        for (size_t tab = 0; tab < bar->m_Lists.size(); ++tab) {
            CRecordListCtrl& list = *bar->m_Lists[tab];
            if (list.GetLayer() != layer)
                continue;
            if (action == MAPA_LAYER_RENAMED) {
                TCITEM item{};
                item.mask = TCIF_TEXT;
                CString name = layer->GetName();
                // pszText points into the local `name`, which stays alive until SetItem has copied
                // it.
                item.pszText = const_cast<LPTSTR>(name.GetString());
                bar->m_Tabs.SetItem((int)tab, &item);
            } else if (action == MAPA_LAYER_EDITABLE) {
                list.SetEditable(layer->IsEditable());
            } else if (action == MAPA_LAYER_BUILT) {
                list.Refill(layer);   // its fields may have changed
            }
        }
    }
}

void CBrowseDataBar::RecordsChanged(CMUIMap* map, CMapLayer* layer, int mapeID)
{
    for (CBrowseDataBar* bar : Bars()) {
        if (!map || !layer || bar->m_pMap != map)
            continue;
        for (auto& list : bar->m_Lists) {
            if (list->GetLayer() != layer)
                continue;
            // A negative id means the changed records are unknown, so the whole list reloads.
            // Otherwise only that record is refreshed.
            if (mapeID < 0)
                list->ScheduleReload();
            else
                list->RecordChanged(mapeID);
        }
    }
}

void CBrowseDataBar::MapActivated(CMUIMap* map)
{
    for (CBrowseDataBar* bar : Bars())
        if (map && bar->m_pMap != map && bar->IsVisible())
            bar->SetMapWindow(map);
}

void CBrowseDataBar::MapGone(CMUIMap* map)
{
    for (CBrowseDataBar* bar : Bars()) {
        if (!map || bar->m_pMap != map)
            continue;
        // A rebuild message still queued then finds nothing pending and does nothing.
        bar->m_bRebuildPending = false;
        bar->m_pPendingLayer = nullptr;
        bar->ReleaseLists();
        bar->m_pMap = nullptr;
    }
}

// ---------------------------------------------------------------- commands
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
    // Any cell edit in progress is ended first, before the selection changes.
    list->EndEdit(TRUE);
    browse::ConditionResult found = browse::SelectIdsWhere(*layer->GetDatabase(), condition);
    if (!found.ok) {
        // Nothing is changed: the matched ids and the map's selection stay.
        ::MessageBox(m_hWnd, found.error.GetString(), browse::kConditionErrorCaption, MB_OK | MB_ICONSTOP);
        return;
    }
    if (CMapModel* model = layer->GetMap())
        model->ClearOverlays();
    // The ids are copied for SelectIDs before the vector is moved into the list on the next lines.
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
    list->EndEdit(TRUE);
    AfxInitRichEdit2();
    // Owned by the bar's own top-level window: over the bar when it floats, and
    // that window disabled while the dialog runs, so a second click on QBE (a
    // double click) opens no second one.
    CQueryDlg dialog(layer, this);
    // Cancelling leaves the condition text unchanged.
    if (dialog.DoModal() != IDOK)
        return;
    CString condition = dialog.m_strCondition;
    // Only leading carriage returns and line feeds are removed from the dialog's condition.
    condition.TrimLeft("\r\n");
    m_Condition.SetWindowText(condition);
}

void CBrowseDataBar::CellWritten(CMapObject* object)
{
    if (!m_pMap)
        return;
    // The map is marked modified and its parent told which object changed, then the map is redrawn
    // to show the written value.
    m_pMap->SetModified(1);
    m_pMap->NotifyParent(MAPA_OBJECT_CHANGED, object, 0);
    m_pMap->InvalidateMap(nullptr, TRUE);
}
