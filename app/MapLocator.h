// The map locator: a small floating overview of the active view's whole map
// with a red frame around the part its map window shows. A click brings the
// clicked place to the centre of the map window. One per process, made by the
// main frame; views point it at their map window.
#pragma once

#include "platform/frames/CView.h"

class CMUIMap;

// The marker of the map window's view in locator pixels (y down), from the
// locator's client size w x h, its origin (x0, y0) and zoom z, and the map
// window's offset, zoom and client size.
CRect LocatorMarker(int w, int h, double x0, double y0, double z, double xOff, double yOff, double zoom, int mw, int mh);

class CMapLocator : public CView {
    DECLARE_DYNCREATE(CMapLocator)
public:
    CMapLocator();

    // A tool window 300 x 200 titled `title`, owned by `parent`, hidden, with
    // its top-left corner at the centre of the parent's client area.
    BOOL Create(LPCTSTR title, CWnd* parent);
    void SetView(CMUIMap* map);
    CMUIMap* GetMapWindow() const { return m_pMapWnd; }
    // Repaints the whole locator when it shows a map window.
    void InvalidateLocator();

    // The process's one locator, null before the main frame made it.
    static CMapLocator* GetLocator();
    static void SetLocator(CMapLocator* locator);

protected:
    void OnDraw(CDC* pDC) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Not part of a frame: it stays alive until its owner deletes it.
    void PostNcDestroy() override {}
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    // How the whole map sits in the client area: origin (x0, y0) at the
    // bottom-left pixel and z map units per pixel.
    struct LocatorFrame {
        CRect client;
        int w = 0, h = 0;
        double x0 = 0, y0 = 0, z = 0;
    };
    // False when there is nothing to show (no extent, no client area).
    bool Frame(LocatorFrame& frame) const;

    CMUIMap* m_pMapWnd = nullptr;
};
