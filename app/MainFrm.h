// The application's main frame: the map editor's MDI frame with the Main
// toolbar docked on the Tool toolbar's row, just to its right, the map
// locator, and the Help command (F1), which opens the German manual. Its
// status bar has a last pane for the quality of a recording's current fix,
// drawn in the colour of its class: green within the required quality,
// amber within twice it, red beyond; plain without a requirement, and empty
// and narrow while nothing records.
#pragma once

#include "app/DrawnFrame.h"
#include "mapwindow/MapEMDIFrame.h"

#include <memory>

class CMapLocator;

class CMainFrame : public CDrawnMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // The quality pane: `text` (empty: no recording) in the colour of `grade`,
    // -1 plain, 0 within, 1 within twice, 2 beyond (GpsQualityClass).
    void ShowGpsQuality(const CString& text, int grade);
    // The pane's colours of a grade: background and text.
    static void GpsQualityColors(int grade, COLORREF& background, COLORREF& text);

protected:
    // The toolbars are owner-drawn, with their richer images.
    std::unique_ptr<CToolBar> MakeToolBar() override;
    BOOL LoadEditorToolBar(CToolBar& bar, UINT nIDResource, UINT nIDImages) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnHelp();
    // Help > Help Topics without a map: the English manual.
    afx_msg void OnHelpTopics();
    // Export Layer To Shape File, offered while no map is open.
    afx_msg void OnExportLayerToShapeFile();
    afx_msg void OnDestroy();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

private:
    void DestroyLocator();
    // The process's map locator, made hidden with the frame and gone with it.
    std::unique_ptr<CMapLocator> m_pLocator;
    int m_nGpsGrade = -1;
};
