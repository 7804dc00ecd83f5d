// The main frame (MainFrm.h).
#include "app/MainFrm.h"

#include "app/ConversionCommands.h"
#include "app/DrawnToolBar.h"
#include "app/HelpDocuments.h"
#include "app/MapLocator.h"
#include "platform/frames/CDockBar.h"
#include "platform/frames/FrameIds.h"
#include "resources/resource.h"

IMPLEMENT_DYNCREATE(CMainFrame, CDrawnMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CDrawnMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_COMMAND(ID_HELP, OnHelp)
    ON_COMMAND(ID_HELP_FINDER, OnHelpTopics)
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
    CDrawnMDIFrameWnd::OnDestroy();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CMapEMDIFrame::PreCreateWindow(cs); }

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDrawnMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pLocator = std::make_unique<CMapLocator>();
    if (m_pLocator->Create("MapLocator", this))
        CMapLocator::SetLocator(m_pLocator.get());
    else
        m_pLocator.reset();
    if (!GetMainBar().GetSafeHwnd() || !GetToolBar().GetSafeHwnd())
        return 0;
    // The Main toolbar goes on the Tool toolbar's row, one pixel right of it.
    RecalcLayout();
    CRect rect;
    GetToolBar().GetWindowRect(&rect);
    rect.OffsetRect(1, 0);
    const DWORD style = GetToolBar().GetBarStyle();
    const UINT side = (style & CBRS_ALIGN_TOP)      ? AFX_IDW_DOCKBAR_TOP
                      : (style & CBRS_ALIGN_BOTTOM) ? AFX_IDW_DOCKBAR_BOTTOM
                      : (style & CBRS_ALIGN_LEFT)   ? AFX_IDW_DOCKBAR_LEFT
                                                    : AFX_IDW_DOCKBAR_RIGHT;
    DockControlBar(&GetMainBar(), side, &rect);
    return 0;
}

std::unique_ptr<CToolBar> CMainFrame::MakeToolBar() { return std::make_unique<CDrawnToolBar>(); }

BOOL CMainFrame::LoadEditorToolBar(CToolBar& bar, UINT nIDResource, UINT nIDImages)
{
    auto* drawn = dynamic_cast<CDrawnToolBar*>(&bar);
    if (!drawn)
        return CMapEMDIFrame::LoadEditorToolBar(bar, nIDResource, nIDImages);
    if (!drawn->LoadToolBar(nIDResource))
        return FALSE;
    // Without its richer bitmap a bar keeps the images of its resource.
    drawn->LoadToolBarImages(nIDImages, kMaskFromTopLeft);
    return TRUE;
}

void CMainFrame::OnHelp() { OpenHelpDocument(kGermanManual); }

// With a map open its view answers first, with the same manual.
void CMainFrame::OnHelpTopics() { OpenHelpDocument(kEnglishManual); }

void CMainFrame::OnExportLayerToShapeFile() { ExportLayerToShapeFileCommand(this, nullptr); }
