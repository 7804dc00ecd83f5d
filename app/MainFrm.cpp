// The main frame (MainFrm.h).
#include "app/MainFrm.h"

#include "app/ConversionCommands.h"
#include "app/HelpDocuments.h"
#include "app/MapLocator.h"
#include "platform/frames/CDockBar.h"
#include "platform/frames/FrameIds.h"
#include "resources/resource.h"

IMPLEMENT_DYNCREATE(CMainFrame, CMapEMDIFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CMapEMDIFrame)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_COMMAND(ID_HELP, OnHelp)
    ON_COMMAND(ID_FRAME_EXPORT_SHAPE, OnExportLayerToShapeFile)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() { DestroyLocator(); }

void CMainFrame::DestroyLocator()
{
    if (!m_pLocator)
        return;
    if (CMapLocator::GetLocator() == m_pLocator.get())
        CMapLocator::SetLocator(nullptr);
    if (m_pLocator->GetSafeHwnd())
        m_pLocator->DestroyWindow();
    m_pLocator.reset();
}

void CMainFrame::OnDestroy()
{
    DestroyLocator();
    CMapEMDIFrame::OnDestroy();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CMapEMDIFrame::PreCreateWindow(cs); }

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMapEMDIFrame::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pLocator = std::make_unique<CMapLocator>();
    if (m_pLocator->Create("MapLocator", this))
        CMapLocator::SetLocator(m_pLocator.get());
    else
        m_pLocator.reset();
    if (!m_wndMainBar.GetSafeHwnd() || !m_wndToolBar.GetSafeHwnd())
        return 0;
    // The Main toolbar goes on the Tool toolbar's row, one pixel right of it.
    RecalcLayout();
    CRect rect;
    m_wndToolBar.GetWindowRect(&rect);
    rect.OffsetRect(1, 0);
    const DWORD style = m_wndToolBar.GetBarStyle();
    const UINT side = (style & CBRS_ALIGN_TOP)      ? AFX_IDW_DOCKBAR_TOP
                      : (style & CBRS_ALIGN_BOTTOM) ? AFX_IDW_DOCKBAR_BOTTOM
                      : (style & CBRS_ALIGN_LEFT)   ? AFX_IDW_DOCKBAR_LEFT
                                                    : AFX_IDW_DOCKBAR_RIGHT;
    DockControlBar(&m_wndMainBar, side, &rect);
    return 0;
}

void CMainFrame::OnHelp() { OpenHelpDocument(kGermanManual); }

void CMainFrame::OnExportLayerToShapeFile() { ExportLayerToShapeFileCommand(this, nullptr); }
