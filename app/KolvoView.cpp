// The application's view (KolvoView.h). Notifications are handled in the order
// the map window relies on: they are synchronous, so the status bar and the info
// tool window are up to date when the map window's call returns.
#include "app/KolvoView.h"

#include "app/HelpDocuments.h"
#include "app/KolvoApp.h"
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "app/MapLocator.h"
#include "app/PrintPlacement.h"
#include "app/GpsLogProgressWindow.h"
#include "gps/dialogs/GpsCorrections.h"
#include "gps/dialogs/GpsDataDlg.h"
#include "gps/dialogs/GpsRecovery.h"
#include "gps/dialogs/ViewDataImportDlg.h"
#include "mapwindow/MapEMDIFrame.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapObject.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/PrintDialog.h"
#include "platform/frames/CPrintInfo.h"
#include "platform/frames/FrameIds.h"
#include "platform/gdi/CDC.h"
#include "model/layers/MapModel.h"
#include "resources/resource.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CKolvoView, CView)

BEGIN_MESSAGE_MAP(CKolvoView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_MOUSEACTIVATE()
    ON_NOTIFY(MAPN_NOTIFY, CKolvoView::kMapWindowId, OnMapNotify)
    ON_COMMAND(ID_WINDOW_NEW, OnNewWindow)
    ON_COMMAND(ID_HELP_FINDER, OnHelpTopics)
    ON_COMMAND(ID_GPS_SERIAL, OnGpsSerial)
    ON_COMMAND(ID_GPS_TRINE, OnGpsTrine)
    ON_COMMAND(ID_GPS_FOLLOW, OnGpsFollow)
    ON_UPDATE_COMMAND_UI(ID_GPS_FOLLOW, OnUpdateGpsFollow)
    ON_COMMAND(ID_GPS_AVERAGE, OnGpsAverage)
    ON_UPDATE_COMMAND_UI(ID_GPS_AVERAGE, OnUpdateGpsAverage)
    ON_COMMAND(ID_GPS_CORRECTIONS, OnGpsCorrections)
    ON_COMMAND(ID_IMPORT_GPS_LOG, OnImportGpsDataLog)
    ON_COMMAND(ID_DRAW_LAYER_FROM_GPS_LOG, OnDrawLayerFromGpsLog)
    ON_MESSAGE(kOfferRecordingsMessage, OnOfferRecordings)
    ON_COMMAND(ID_IMPORT_SHAPE, OnImportShapeFile)
    ON_COMMAND(ID_EXPORT_SHAPE, OnExportLayerToShapeFile)
    ON_COMMAND(ID_IMPORT_GPX, OnImportGpxFile)
    ON_COMMAND(ID_EXPORT_GPX, OnExportLayerToGpxFile)
    ON_COMMAND(ID_IMPORT_PDB, OnImportPlotwisePdb)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
    ON_COMMAND(ID_VIEW_MAP_LOCATOR, OnViewMapLocator)
    ON_UPDATE_COMMAND_UI(ID_VIEW_MAP_LOCATOR, OnUpdateViewMapLocator)
END_MESSAGE_MAP()

CKolvoView::CKolvoView()
{
    // Each view adds one to the application's view count and its destructor takes one off. The
    // destructor reads that count to tell when the last map view has gone.
    if (CKolvoApp* app = GetKolvoApp())
        ++app->m_nViewCount;
}

CKolvoView::~CKolvoView()
{
    // The GPS Data window this view owns is destroyed first, before the view count and the shared
    // windows are touched.
    m_pGpsDataDlg.reset();
    CKolvoApp* app = GetKolvoApp();
    if (app)
        --app->m_nViewCount;
    if (CMapLocator* locator = CMapLocator::GetLocator()) {
        // The locator must not keep drawing a map window that goes with this view.
        if (locator->GetMapWindow() && locator->GetMapWindow() == m_pLocatedMap)
            locator->SetView(nullptr);
        // Only the view that brings the count to zero hides the locator. With two views open and
        // one closed, the count is 1 and the locator stays as it is.
        if (app && app->m_nViewCount == 0 && locator->GetSafeHwnd())
            locator->ShowWindow(SW_HIDE);
    }
    // With the last map gone, nothing of it stays on show; another map's view
    // shows its own when it becomes active.
    if (app && app->m_nViewCount == 0)
        ShowMapState(nullptr);
}

// This returns early unless the main window is a CMapEMDIFrame with a live window, so it may be
// called from the destructor while the frame is going.
void CKolvoView::ShowMapState(CMUIMap* map)
{
    auto* frame = dynamic_cast<CMapEMDIFrame*>(AfxGetMainWnd());
    if (!frame || !frame->GetSafeHwnd())
        return;
    // A null map gives the info tool a null object, which clears what it showed.
    if (CObjectInfoFrame* info = frame->GetInfoTool(); info && info->GetSafeHwnd())
        info->ShowObjectAttributes(map ? map->GetSelectedObject() : nullptr);
    // Before the pointer has been over the map, the pane's own caption.
    CString position = map ? map->GetStatusText() : CString();
    if (position.IsEmpty())
        position.LoadString(ID_INDICATOR_POSITION);
    // Pane 1 is the position pane, the same one MAPA_MOUSE_MOVED writes to below.
    frame->SetStatusPaneText(1, position);
}

// This is null when the view has no document or its document is not a CKolvoDoc, so every caller
// checks it.
CKolvoDoc* CKolvoView::GetDocument() const { return dynamic_cast<CKolvoDoc*>(m_pDocument); }

// The map window belongs to the document, not to the view. Without a document there is no map, and
// the result is null.
CMUIMap* CKolvoView::GetMapWindow() const
{
    CKolvoDoc* doc = GetDocument();
    return doc ? doc->GetMapWnd() : nullptr;
}

int CKolvoView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    CMUIMap* map = GetMapWindow();
    // The map window starts at zero size, and OnSize stretches it over the client area. With no
    // map, or a failed Create, returning -1 makes the view's creation fail.
    if (!map || !map->Create(CRect(0, 0, 0, 0), this, kMapWindowId, WS_CHILD | WS_VISIBLE | WS_TABSTOP))
        return -1;
    m_pLocatedMap = map;
    // A new view turns the locator to its own map, but only when the locator window exists.
    if (CMapLocator* locator = CMapLocator::GetLocator(); locator && locator->GetSafeHwnd()) {
        locator->SetView(map);
        ShowLocator(*locator);
    }
    return 0;
}

void CKolvoView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    if (bActivate) {
        // The browse data bar is told first. The locator and the shown state then follow, and the
        // base call comes last. Deactivation only runs the base call.
        CBrowseDataBar::MapActivated(GetMapWindow());
        if (CMapLocator* locator = CMapLocator::GetLocator(); locator && locator->GetSafeHwnd()) {
            locator->SetView(GetMapWindow());
            // A hidden locator is only re-pointed. It is redrawn when it is shown.
            if (locator->IsWindowVisible())
                locator->InvalidateLocator();
        }
        // The info tool and the position shown are the active map's.
        if (CMUIMap* map = GetMapWindow(); map && map->GetSafeHwnd())
            ShowMapState(map);
    }
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

BOOL CKolvoView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CKolvoView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CMUIMap* map = GetMapWindow();
    // A device that reports no resolution gets no map, but the base OnPrint still runs.
    const int dpiX = pDC->GetDeviceCaps(LOGPIXELSX), dpiY = pDC->GetDeviceCaps(LOGPIXELSY);
    if (map && dpiX > 0 && dpiY > 0) {
        CDoubleRect extent = map->GetMapModel()->GetExtent();
        extent.Normalize();
        // If no screen DC can be had, 96 is assumed. max(1, …) keeps a zero from the device out of
        // the divisions in PrintedMapBox.
        int screenDpi = 96;
        if (HDC screen = ::GetDC(nullptr)) {
            screenDpi = std::max(1, ::GetDeviceCaps(screen, LOGPIXELSX));
            ::ReleaseDC(nullptr, screen);
        }
        // The page size is turned into screen pixels. For example, a 600 dpi page that is 4800
        // dots wide, with a 96 dpi screen, gives 4800 × 96 / 600 = 768.
        const CRect box = PrintedMapBox(extent, pDC->GetDeviceCaps(HORZRES) * (double)screenDpi / dpiX,
                                        pDC->GetDeviceCaps(VERTRES) * (double)screenDpi / dpiY, screenDpi,
                                        AfxGetPrinterSettings().placement == PRINT_PLACE_FILL);
        // An empty box, such as from an empty extent, prints nothing.
        if (!box.IsRectEmpty())
            map->DrawToDC(pDC, extent, box);
    }
    CView::OnPrint(pDC, pInfo);
}

void CKolvoView::OnViewMapLocator()
{
    CMapLocator* locator = CMapLocator::GetLocator();
    if (!locator || !locator->GetSafeHwnd())
        return;
    // A visible locator is hidden whatever map it shows.
    if (locator->IsWindowVisible()) {
        locator->ShowWindow(SW_HIDE);
        return;
    }
    // The locator is pointed at this view's map before it shows, so it never shows another map
    // first.
    locator->SetView(GetMapWindow());
    ShowLocator(*locator);
}

void CKolvoView::ShowLocator(CMapLocator& locator)
{
    // The keyboard stays with the map.
    locator.ShowWindow(SW_SHOWNOACTIVATE);
    // The locator is redrawn so that it draws the map it was just given.
    locator.InvalidateLocator();
}

void CKolvoView::OnUpdateViewMapLocator(CCmdUI* pCmdUI)
{
    // The command is always enabled. If the locator window was never made, OnViewMapLocator simply
    // returns.
    pCmdUI->Enable(TRUE);
    // Checked while it shows, as the other windows of the View menu are.
    const CMapLocator* locator = CMapLocator::GetLocator();
    pCmdUI->SetCheck(locator && locator->GetSafeHwnd() && locator->IsWindowVisible());
}

void CKolvoView::OnInitialUpdate()
{
    // The base call comes first. The zoom then acts on a map window that has its size.
    CView::OnInitialUpdate();
    // A map opened with the view its workspace stored shows that view.
    if (CMUIMap* map = GetMapWindow();
        map && map->GetSafeHwnd() && map->GetMapModel()->GetLayerCount() > 0 && !map->HasStoredView())
        map->ZoomToExtent(nullptr);
    // Once the map shows: the recordings its last run left unsaved.
    PostMessage(kOfferRecordingsMessage);
}

LRESULT CKolvoView::OnOfferRecordings(WPARAM, LPARAM)
{
    // The posted message can arrive after the map window is gone, so its window is checked again.
    // OnInitialUpdate and MAPA_LAYER_LOADED both post it, so this can run more than once for a
    // map.
    if (CMUIMap* map = GetMapWindow(); map && map->GetSafeHwnd())
        OfferGpsRecordings(*map);
    return 0;
}

void CKolvoView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // The map window fills the client area exactly, at the view's new width and height.
    if (CMUIMap* map = GetMapWindow(); map && map->GetSafeHwnd())
        map->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void CKolvoView::OnHelpTopics() { OpenHelpDocument(kEnglishManual); }

void CKolvoView::OpenGpsDataDlg(int mode)
{
    // Only one live GPS Data window exists per view. Asking again while it is open does nothing.
    if (m_pGpsDataDlg && m_pGpsDataDlg->GetSafeHwnd())
        return;
    CMUIMap* map = GetMapWindow();
    if (!map)
        return;
    // Assigning to m_pGpsDataDlg destroys any earlier dialog object, whose window is already gone.
    m_pGpsDataDlg = std::make_unique<CGpsDataDlg>(map, mode);
    // The main window's status line tells the recording while it runs.
    m_pGpsDataDlg->SetStatusLineSink([](const CString& text) {
        // The sink captures nothing and looks the main window up on each call. Empty text puts
        // back the frame's idle message.
        auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
        if (frame && text.IsEmpty())
            frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
        else if (frame)
            frame->SetMessageText(text.GetString());
    });
    // And its last pane the quality of the current fix, in the colour of its class.
    m_pGpsDataDlg->SetQualitySink([](const CString& text, int grade) {
        // Only a CMainFrame main window shows the fix quality. With any other main window the call
        // is dropped.
        if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            frame->ShowGpsQuality(text, grade);
    });
    // If Create fails, the object stays without a window. The next GPS command then replaces it.
    if (m_pGpsDataDlg->Create())
        m_pGpsDataDlg->ShowWindow(SW_SHOW);
}

void CKolvoView::OnGpsAverage()
{
    CGpsDataDlg* dlg = GetGpsDataDlg();
    // This checks again what OnUpdateGpsAverage checks, and tells the user why nothing starts.
    if (!dlg || !dlg->GetSafeHwnd() || !dlg->IsConnected()) {
        AfxMessageBox("Record Averaged Node averages the fixes of a running recording: connect the receiver first "
                      "(GPS Device > Serial Port Conn...).",
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    dlg->StartAveraging();
}

void CKolvoView::OnUpdateGpsAverage(CCmdUI* pCmdUI)
{
    CGpsDataDlg* dlg = GetGpsDataDlg();
    // The command is disabled while averaging runs, so averaging cannot be started twice.
    pCmdUI->Enable(dlg && dlg->GetSafeHwnd() && dlg->IsConnected() && !dlg->IsAveraging());
}

void CKolvoView::OnGpsCorrections()
{
    RunGpsCorrectionsDialog(this);
}

void CKolvoView::OnGpsSerial() { OpenGpsDataDlg(CGpsDataDlg::kModeSerial); }

void CKolvoView::OnGpsTrine() { OpenGpsDataDlg(CGpsDataDlg::kModeBluetooth); }

void CKolvoView::OnGpsFollow()
{
    // This toggles following, and does nothing when no GPS Data window is open.
    if (CGpsDataDlg* dlg = GetGpsDataDlg(); dlg && dlg->GetSafeHwnd())
        dlg->SetFollow(!dlg->IsFollowing());
}

void CKolvoView::OnUpdateGpsFollow(CCmdUI* pCmdUI)
{
    CGpsDataDlg* dlg = GetGpsDataDlg();
    const bool open = dlg && dlg->GetSafeHwnd();
    pCmdUI->Enable(open);
    pCmdUI->SetCheck(open && dlg->IsFollowing());
}

void CKolvoView::OnImportGpsDataLog()
{
    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "GPS data log file (*.*)|*.*||", this);
    if (open.DoModal() != IDOK)
        return;
    // A long log is read with its progress shown; Cancel shows nothing.
    std::unique_ptr<CViewDataImportDlg> view;
    {
        // The progress window lives only while the log is read. It is gone before the import
        // dialog opens.
        CGpsLogProgressWindow progress(this, open.GetPathName(), "Reading the GPS log...");
        view = std::make_unique<CViewDataImportDlg>(open.GetPathName(), this, progress.Callback());
    }
    if (view->IsComplete())
        view->DoModal();
}

void CKolvoView::OnDrawLayerFromGpsLog()
{
    // All the work is in the document. Without a document the command does nothing.
    if (CKolvoDoc* doc = GetDocument())
        doc->CreateLayerFromGpsLog();
}

void CKolvoView::OnSetFocus(CWnd* pOldWnd)
{
    CView::OnSetFocus(pOldWnd);
    // Focus passed to the view goes on to the map window, so the keyboard reaches the map.
    if (CMUIMap* map = GetMapWindow(); map && map->GetSafeHwnd())
        map->SetFocus();
}

// This answers with the default window procedure's result instead of CView's handler.
int CKolvoView::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }

void CKolvoView::OnMapNotify(NMHDR* pNotifyStruct, LRESULT* pResult)
{
    *pResult = 0;
    // Only MAPN_NOTIFY headers carry a MAPNOTIFY, so anything else is ignored before the cast.
    if (!pNotifyStruct || pNotifyStruct->code != MAPN_NOTIFY)
        return;
    const auto* note = reinterpret_cast<const MAPNOTIFY*>(pNotifyStruct);
    auto* frame = dynamic_cast<CMapEMDIFrame*>(AfxGetMainWnd());
    switch (note->action) {
    case MAPA_SELECTION_CHANGED:
        // The newly selected object is shown, and a null object clears the info tool.
        if (frame && frame->GetInfoTool())
            frame->GetInfoTool()->ShowObjectAttributes(static_cast<CMapObject*>(note->object));
        break;
    case MAPA_OBJECT_CHANGED:
        // The selected object's values changed under the info tool's eyes.
        if (frame && frame->GetInfoTool() && note->object && GetMapWindow() &&
            GetMapWindow()->GetSelectedObject() == note->object)
            frame->GetInfoTool()->ShowObjectAttributes(static_cast<CMapObject*>(note->object));
        break;
    case MAPA_MOUSE_MOVED:
        if (frame)
            frame->SetStatusPaneText(1, GetMapWindow()->GetStatusText());
        break;
    case MAPA_LAYER_EDITABLE:
        GetMapWindow()->SetTool(4);
        break;
    case MAPA_MAP_INVALIDATED:
        // The locator is redrawn only when it shows this view's map, not another map's.
        if (CMapLocator* locator = CMapLocator::GetLocator(); locator && locator->GetMapWindow() == GetMapWindow())
            locator->InvalidateLocator();
        break;
    case MAPA_LAYER_LOADED:
        // The offer is posted, so it runs after this notification and the map window's call have
        // returned.
        PostMessage(kOfferRecordingsMessage);
        break;
    case MAPA_LAYER_CREATED:
    case MAPA_LAYER_REMOVED:
    case MAPA_LAYER_ORDER:
    case MAPA_LAYER_RENAMED:
    case MAPA_LAYER_VISIBLE:
    case MAPA_LAYER_BUILT:
        // The other views of the document get the action as the hint and the layer as the hint
        // object. This view is left out.
        if (CDocument* doc = CView::GetDocument())
            doc->UpdateAllViews(this, note->action, static_cast<CMapLayer*>(note->object));
        break;
    default:
        break;
    }
}
