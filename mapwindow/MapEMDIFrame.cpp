// The map editor's MDI main frame (MapEMDIFrame.h). A failed base creation,
// status bar or info tool window fails the frame; a toolbar that cannot be made
// leaves the frame without the bars after it.
#include "mapwindow/MapEMDIFrame.h"

#include "mapwindow/MapEditorBars.h"
#include "resources/resource.h"

IMPLEMENT_DYNCREATE(CMapEMDIFrame, CMDIFrameWnd)

namespace {

// Child, visible, docked at the top, gripper, tool tips, fly-by help, dynamic size.
constexpr DWORD kToolBarStyle = 0x5040283C;

// Loads the string resource `id`, used for the bar titles and the info tool's caption.
CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CMapEMDIFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_VIEW_INFO_TOOL, OnViewInfoTool)
    ON_UPDATE_COMMAND_UI(ID_VIEW_INFO_TOOL, OnUpdateViewInfoTool)
    ON_COMMAND(ID_VIEW_MAIN_TOOLBAR, OnViewMainBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MAIN_TOOLBAR, OnUpdateViewMainBar)
    ON_COMMAND(ID_VIEW_MAP_TOOLBAR, OnViewToolBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MAP_TOOLBAR, OnUpdateViewToolBar)
    ON_COMMAND(ID_VIEW_DRAWING_TOOLBAR, OnViewDrawingBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_DRAWING_TOOLBAR, OnUpdateViewDrawingBar)
END_MESSAGE_MAP()

CMapEMDIFrame::CMapEMDIFrame()
    : m_pMainBar(std::make_unique<CToolBar>()), m_pToolBar(std::make_unique<CToolBar>()),
      m_pDrawingBar(std::make_unique<CToolBar>()), m_pStandardBar(std::make_unique<CToolBar>())
{
}
// The four bars are released through their owning pointers.
CMapEMDIFrame::~CMapEMDIFrame() = default;

BOOL CMapEMDIFrame::PreCreateWindow(CREATESTRUCT& cs) { return CMDIFrameWnd::PreCreateWindow(cs); }

// A null result keeps the bar the constructor made for that slot.
std::unique_ptr<CToolBar> CMapEMDIFrame::MakeToolBar() { return std::make_unique<CToolBar>(); }

// The images id goes unused here; only the toolbar resource is loaded.
BOOL CMapEMDIFrame::LoadEditorToolBar(CToolBar& bar, UINT nIDResource, UINT) { return bar.LoadToolBar(nIDResource); }

// Builds in a fixed order: base frame, status bar, the four toolbars in array order, then
// FinishEditorFrame, which gets the bars in that same order.
int CMapEMDIFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!mapeditor::CreateStatusBar(*this, m_wndStatusBar))
        return -1;

    // `bar` refers to the frame's own member, so a bar from MakeToolBar replaces the member
    // itself.
    struct Bar {
        std::unique_ptr<CToolBar>& bar;
        UINT resource;
        UINT images;
        UINT title;
    };
    const Bar bars[] = {{m_pStandardBar, IDR_MAINFRAME, IDB_TOOLBAR_STANDARD, 0},
                        {m_pMainBar, IDR_TOOLBAR_MAIN, IDB_TOOLBAR_MAIN, IDS_TOOLBAR_MAIN},
                        {m_pToolBar, IDR_TOOLBAR_TOOL, IDB_TOOLBAR_TOOL, IDS_TOOLBAR_TOOL},
                        {m_pDrawingBar, IDR_TOOLBAR_DRAWING, IDB_TOOLBAR_DRAWING, IDS_TOOLBAR_DRAWING}};
    for (const Bar& b : bars) {
        if (std::unique_ptr<CToolBar> made = MakeToolBar())
            b.bar = std::move(made);
        // Returning 0 rather than -1 keeps the frame, but FinishEditorFrame, with the info tool
        // and the Browse Data bar, never runs.
        if (!b.bar->CreateEx(this, TBSTYLE_FLAT, kToolBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
            !LoadEditorToolBar(*b.bar, b.resource, b.images))
            return 0;
        // A title of 0 leaves the standard bar without window text.
        if (b.title)
            b.bar->SetWindowText(Text(b.title));
    }
    // A false result from FinishEditorFrame becomes -1, which fails the frame's creation.
    return mapeditor::FinishEditorFrame(
               *this, {m_pStandardBar.get(), m_pMainBar.get(), m_pToolBar.get(), m_pDrawingBar.get()}, *m_pToolBar,
               *m_pDrawingBar, m_pInfoTool, Text(IDS_INFO_TOOL), m_wndBrowseData)
               ? 0
               : -1;
}

void CMapEMDIFrame::SetStatusPaneText(int pane, LPCTSTR text) { mapeditor::SetStatusPaneToText(m_wndStatusBar, pane, text); }

void CMapEMDIFrame::ToggleBrowseDataBar(CMUIMap* map) { mapeditor::ToggleBrowseDataBar(*this, m_wndBrowseData, map); }

void CMapEMDIFrame::OnUpdateBrowseDataBar(CCmdUI* pCmdUI) { mapeditor::UpdateBrowseDataBar(m_wndBrowseData, pCmdUI); }

void CMapEMDIFrame::ShowBrowseDataBar(BOOL show) { mapeditor::ShowBrowseDataBar(*this, m_wndBrowseData, show); }

// Does nothing for a bar whose window was never made, such as one after a failed creation.
// Otherwise it shows a hidden bar and hides a shown one, without delay.
void CMapEMDIFrame::ToggleBar(CControlBar& bar)
{
    if (bar.GetSafeHwnd())
        ShowControlBar(&bar, (bar.GetStyle() & WS_VISIBLE) == 0, FALSE);
}

void CMapEMDIFrame::OnViewInfoTool() { mapeditor::ToggleInfoTool(m_pInfoTool.get()); }

void CMapEMDIFrame::OnUpdateViewInfoTool(CCmdUI* pCmdUI) { mapeditor::UpdateInfoTool(m_pInfoTool.get(), pCmdUI); }

void CMapEMDIFrame::UpdateBar(CControlBar& bar, CCmdUI* pCmdUI)
{
    // The check mark follows the bar's WS_VISIBLE style, the same test ToggleBar uses.
    pCmdUI->SetCheck((bar.GetStyle() & WS_VISIBLE) != 0);
}

void CMapEMDIFrame::OnViewMainBar() { ToggleBar(*m_pMainBar); }
void CMapEMDIFrame::OnUpdateViewMainBar(CCmdUI* pCmdUI) { UpdateBar(*m_pMainBar, pCmdUI); }
void CMapEMDIFrame::OnViewToolBar() { ToggleBar(*m_pToolBar); }
void CMapEMDIFrame::OnUpdateViewToolBar(CCmdUI* pCmdUI) { UpdateBar(*m_pToolBar, pCmdUI); }
void CMapEMDIFrame::OnViewDrawingBar() { ToggleBar(*m_pDrawingBar); }
void CMapEMDIFrame::OnUpdateViewDrawingBar(CCmdUI* pCmdUI) { UpdateBar(*m_pDrawingBar, pCmdUI); }
