// The application's view: hosts the document's map window (control 200) over
// its whole client area and follows the map window's notifications: the
// pointer's position goes to the status bar, the selected object's attributes
// to the info tool window, layer changes to the document's other views.
#pragma once

#include "platform/frames/CView.h"
#include "platform/wnd/Messages.h"

#include <memory>

class CGpsDataDlg;
class CKolvoDoc;
class CMapLocator;
class CMUIMap;

class CKolvoView : public CView {
    DECLARE_DYNCREATE(CKolvoView)
public:
    static constexpr UINT kMapWindowId = 200;
    // Posted when the map opened or a layer was loaded: the view offers back the
    // GPS recordings the program did not live to save (GpsRecovery.h).
    static constexpr UINT kOfferRecordingsMessage = WM_APP + 0x4750;

    CKolvoView();
    ~CKolvoView() override;

    CKolvoDoc* GetDocument() const;
    CMUIMap* GetMapWindow() const;
    // The GPS Data window this view opened last, or null.
    CGpsDataDlg* GetGpsDataDlg() const { return m_pGpsDataDlg.get(); }

protected:
    void OnDraw(CDC* pDC) override {}
    // Print and Print Preview: the whole map, placed as PrintPlacement.h says,
    // with what is sized in pixels as large as on the screen.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    // The whole map fits the window once the frame has its size.
    void OnInitialUpdate() override;
    // Makes the map window and shows the map locator on it.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnMapNotify(NMHDR* pNotifyStruct, LRESULT* pResult);
    afx_msg void OnNewWindow() {}
    // Help Topics opens the English manual.
    afx_msg void OnHelpTopics();
    // Serial Port Conn... and Emtac Trine Conn...: the GPS Data window in its
    // serial or Bluetooth mode, one per view.
    afx_msg void OnGpsSerial();
    afx_msg void OnGpsTrine();
    // GPS data log: a log file's positions in the View Data Import dialog.
    afx_msg void OnImportGpsDataLog();
    // Draw layer from GPS datalogger: the document draws a log into the map.
    afx_msg void OnDrawLayerFromGpsLog();
    afx_msg LRESULT OnOfferRecordings(WPARAM, LPARAM);
    // Shape File...: a shapefile becomes a new layer file, added on request.
    afx_msg void OnImportShapeFile();
    // Export Layer To Shape File: a layer file's polygons or polylines.
    afx_msg void OnExportLayerToShapeFile();
    // GPX File...: a GPX file becomes a new layer file, added on request.
    afx_msg void OnImportGpxFile();
    // Export Layer To GPX File: a layer file's nodes and polylines.
    afx_msg void OnExportLayerToGpxFile();
    // handheld PDB file: a Plotwise database's positions as nodes and a track.
    afx_msg void OnImportPlotwisePdb();
    // Points the map locator at this view's map window when it is activated.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    // MapLocator: hides a shown locator, else shows it on this view's map.
    afx_msg void OnViewMapLocator();
    afx_msg void OnUpdateViewMapLocator(CCmdUI* pCmdUI);
    // Follow Position: the GPS Data window's following, switched.
    afx_msg void OnGpsFollow();
    afx_msg void OnUpdateGpsFollow(CCmdUI* pCmdUI);
    // Record Averaged Node: the GPS Data window's recording averages its next fixes into one node.
    afx_msg void OnGpsAverage();
    afx_msg void OnUpdateGpsAverage(CCmdUI* pCmdUI);
    // Corrections...: the caster whose corrections go to the receiver.
    afx_msg void OnGpsCorrections();
    DECLARE_MESSAGE_MAP()

private:
    void OpenGpsDataDlg(int mode);
    // The info tool and the status bar's position pane show `map`'s selected
    // object and pointer position; with none, they show nothing of a map.
    static void ShowMapState(CMUIMap* map);

    // Shows the locator, already pointed at this view's map, without the keyboard.
    static void ShowLocator(CMapLocator& locator);

    std::unique_ptr<CGpsDataDlg> m_pGpsDataDlg;
    // The map window this view made, kept for the destructor (the document may be gone).
    CMUIMap* m_pLocatedMap = nullptr;
};
