// The main frame (MainFrm.h).
#include "app/MainFrm.h"

#include "app/ConversionCommands.h"
#include "app/DrawnToolBar.h"
#include "app/HelpDocuments.h"
#include "app/MapLocator.h"
#include "gps/dialogs/GpsCorrections.h"
#include "platform/frames/CDockBar.h"
#include "platform/frames/FrameIds.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"
#include "resources/resource.h"

#include <vector>

IMPLEMENT_DYNCREATE(CMainFrame, CDrawnMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CDrawnMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_COMMAND(ID_HELP, OnHelp)
    ON_COMMAND(ID_HELP_FINDER, OnHelpTopics)
    ON_COMMAND(ID_FRAME_EXPORT_SHAPE, OnExportLayerToShapeFile)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

// The destructor also covers a frame that never reached OnDestroy. DestroyLocator does nothing the
// second time, since m_pLocator is then null.
CMainFrame::~CMainFrame() { DestroyLocator(); }

void CMainFrame::DestroyLocator()
{
    if (!m_pLocator)
        return;
    // The shared locator is cleared only when it is this frame's own locator.
    if (CMapLocator::GetLocator() == m_pLocator.get())
        CMapLocator::SetLocator(nullptr);
    if (m_pLocator->GetSafeHwnd())
        m_pLocator->DestroyWindow();
    m_pLocator.reset();
}

void CMainFrame::OnDestroy()
{
    // The locator goes before the base OnDestroy, while the frame window still exists.
    DestroyLocator();
    // The caster's connection ends with the program, not with a map.
    StopGpsCorrections();
    CDrawnMDIFrameWnd::OnDestroy();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CMapEMDIFrame::PreCreateWindow(cs); }

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDrawnMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The quality pane last, empty and narrow until a recording shows its fix.
    if (CStatusBar& bar = GetStatusBar(); bar.GetSafeHwnd() && bar.CommandToIndex(ID_INDICATOR_GPS) < 0) {
        std::vector<UINT> ids;
        for (int i = 0; i < bar.GetCount(); ++i)
            ids.push_back(bar.GetItemID(i));
        ids.push_back(ID_INDICATOR_GPS);
        bar.SetIndicators(ids.data(), (int)ids.size());
        // At width 0 the pane takes no room until ShowGpsQuality sizes it.
        bar.SetPaneInfo((int)ids.size() - 1, ID_INDICATOR_GPS, SBPS_OWNERDRAW | SBPS_NOBORDERS, 0);
        bar.SetPaneText((int)ids.size() - 1, "", TRUE);
    }
    m_pLocator = std::make_unique<CMapLocator>();
    // If Create fails, the locator is dropped and the shared locator is not set.
    if (m_pLocator->Create("MapLocator", this))
        CMapLocator::SetLocator(m_pLocator.get());
    else
        m_pLocator.reset();
    // The Main toolbar is docked only when both bars exist. Either way, the frame is created.
    if (!GetMainBar().GetSafeHwnd() || !GetToolBar().GetSafeHwnd())
        return 0;
    // The Main toolbar goes on the Tool toolbar's row, one pixel right of it.
    RecalcLayout();
    CRect rect;
    GetToolBar().GetWindowRect(&rect);
    rect.OffsetRect(1, 0);
    const DWORD style = GetToolBar().GetBarStyle();
    // The side follows the Tool toolbar's alignment, and any alignment other than top, bottom or
    // left counts as right.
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
    // A toolbar that is not a CDrawnToolBar is loaded by the base frame.
    if (!drawn)
        return CMapEMDIFrame::LoadEditorToolBar(bar, nIDResource, nIDImages);
    if (!drawn->LoadToolBar(nIDResource))
        return FALSE;
    // Without its richer bitmap a bar keeps the images of its resource.
    drawn->LoadToolBarImages(nIDImages, kMaskFromTopLeft);
    return TRUE;
}

void CMainFrame::GpsQualityColors(int grade, COLORREF& background, COLORREF& text)
{
    // Grades 0, 1 and 2 get green, amber and red with readable text. Any other grade uses the
    // button colours.
    switch (grade) {
    case 0:
        background = RGB(0, 128, 0);
        text = RGB(255, 255, 255);
        break;
    case 1:
        background = RGB(255, 176, 0);
        text = RGB(0, 0, 0);
        break;
    case 2:
        background = RGB(192, 0, 0);
        text = RGB(255, 255, 255);
        break;
    default:
        background = ::GetSysColor(COLOR_BTNFACE);
        text = ::GetSysColor(COLOR_BTNTEXT);
        break;
    }
}

void CMainFrame::ShowGpsQuality(const CString& text, int grade)
{
    CStatusBar& bar = GetStatusBar();
    const int index = bar.GetSafeHwnd() ? bar.CommandToIndex(ID_INDICATOR_GPS) : -1;
    if (index < 0)
        return;
    // The grade is kept for OnDrawItem, which paints the pane later.
    m_nGpsGrade = grade;
    int width = 0;
    if (!text.IsEmpty()) {
        CClientDC dc(&bar);
        CFont* font = bar.GetFont();
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        // There are 8 pixels beyond the text, 4 on each side, to match DeflateRect(4, 0) in
        // OnDrawItem. For example, text 52 pixels wide gives a 60-pixel pane, and empty text gives
        // 0.
        width = dc.GetTextExtent(text).cx + 8;
        if (old)
            dc.SelectObject(old);
    }
    UINT id, style;
    int current;
    bar.GetPaneInfo(index, id, style, current);
    // The pane is resized only when its width changes.
    if (current != width)
        bar.SetPaneInfo(index, ID_INDICATOR_GPS, SBPS_OWNERDRAW | SBPS_NOBORDERS, width);
    bar.SetPaneText(index, text, TRUE);
    bar.Invalidate();
}

void CMainFrame::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CStatusBar& bar = GetStatusBar();
    // Every other owner-drawn item goes to the base frame.
    if (nIDCtl != AFX_IDW_STATUS_BAR || !lpDrawItemStruct || !bar.GetSafeHwnd() ||
        (int)lpDrawItemStruct->itemID != bar.CommandToIndex(ID_INDICATOR_GPS)) {
        CDrawnMDIFrameWnd::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    const char* text = reinterpret_cast<const char*>(lpDrawItemStruct->itemData);
    // An empty quality pane paints nothing.
    if (!text || !*text)
        return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect rect(lpDrawItemStruct->rcItem);
    COLORREF background, foreground;
    GpsQualityColors(m_nGpsGrade, background, foreground);
    dc->FillSolidRect(&rect, background);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(foreground);
    if (CFont* font = bar.GetFont())
        dc->SelectObject(font);
    rect.DeflateRect(4, 0);
    dc->DrawText(text, &rect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// F1 opens the German manual, while Help Topics opens the English one.
void CMainFrame::OnHelp() { OpenHelpDocument(kGermanManual); }

// With a map open its view answers first, with the same manual.
void CMainFrame::OnHelpTopics() { OpenHelpDocument(kEnglishManual); }

// With no map in hand, the export is given a null model.
void CMainFrame::OnExportLayerToShapeFile() { ExportLayerToShapeFileCommand(this, nullptr); }
