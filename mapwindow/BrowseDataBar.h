// The Browse Data bar: one tab per layer of a map window's map, above the tabs
// the record list of the chosen layer, and a condition with which the user
// selects the layer's objects whose records it matches. A cell of an editable
// layer edited in the list is written to the layer file, with undo.
//
// The bar follows what it shows: the map's layer list (every list lets go of
// its layer as soon as the layer leaves the map, before the layer is freed,
// and the tabs are built again) and, while shown, the active map window.
//
// Docked, the bar's edge towards the frame's client area and the edges between
// it and neighbouring bars of its row are 5-pixel sizing edges drawn raised;
// dragging one resizes the bars of the row; floating, its right and bottom
// edges size it and its window (BrowseDataBarSizing.cpp). A press
// in the bar's own client area drags the bar: dropped by a side of the frame's
// client area it docks there, elsewhere it floats; a double click toggles
// between docked and floating (BrowseDataBarDocking.cpp).
#pragma once

#include "mapwindow/browse/RecordListCtrl.h"
#include "platform/controls/CButton.h"
#include "platform/controls/CEdit.h"
#include "platform/controls/CTabCtrl.h"
#include "platform/frames/CControlBar.h"
#include "platform/gdi/GdiObjects.h"

#include <memory>
#include <vector>

class CMUIMap;
class CMapLayer;
class CMapObject;

class CBrowseDataBar : public CControlBar {
    DECLARE_DYNAMIC(CBrowseDataBar)
public:
    static constexpr int kEdgeWidth = 5;
    // Neighbouring bars of a docked row overlap by this much (their borders merge).
    static constexpr int kRowOverlap = 2;
    static inline const CSize kMinHorz{33, 32};
    static inline const CSize kMinVert{33, 32};
    static inline const CSize kMinFloat{37, 32};
    // Edges, as bits.
    enum : DWORD { kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8 };

    CBrowseDataBar();
    ~CBrowseDataBar() override;

    BOOL Create(LPCTSTR title, CWnd* parent, UINT id, DWORD style);
    BOOL CreateWithSize(LPCTSTR title, CWnd* parent, UINT id, DWORD style, int cx, int cy);
    // Rebuilds the tabs for `map` (none: no tabs); the frame calls it before showing the bar.
    void SetMapWindow(CMUIMap* map);
    CMUIMap* GetMap() const { return m_pMap; }

    // ---- what the map windows tell every bar
    // The layer list of `map` changed: a bar showing it lets go of every layer
    // at once and builds its tabs again when the program is next idle.
    static void LayerListChanged(CMUIMap* map);
    // A layer of `map` was renamed, made editable or not, or given new fields.
    static void LayerChanged(CMUIMap* map, CMapLayer* layer, int action);
    // The record `mapeID` of `layer` was written (added, changed or removed);
    // a negative id: records of the layer changed, which ones is not known.
    static void RecordsChanged(CMUIMap* map, CMapLayer* layer, int mapeID);
    // `map` became the active map window: a shown bar shows its layers.
    static void MapActivated(CMUIMap* map);
    // `map` is going: a bar showing it shows nothing.
    static void MapGone(CMUIMap* map);

    // The list of the current tab, or null.
    CRecordListCtrl* GetCurrentList() const;
    int GetListCount() const { return (int)m_Lists.size(); }
    CRecordListCtrl* GetList(int index) const { return m_Lists[(size_t)index].get(); }
    CTabCtrl& GetTabs() { return m_Tabs; }
    CEdit& GetConditionEdit() { return m_Condition; }
    // Runs the rebuild a layer-list change asked for, if one is pending.
    void RebuildIfPending();

    // The bar's commands, as its buttons and tabs run them.
    void OnSelect();
    void OnQueryBuilder();

    // ---- sizes
    CSize GetHorzSize() const { return m_HorzSize; }
    CSize GetVertSize() const { return m_VertSize; }
    CSize GetFloatSize() const { return m_FloatSize; }
    // The edges that can be dragged now (kEdge* bits): the right and bottom
    // ones while floating.
    DWORD GetSizingEdges() const;
    // Docked or floating, as a double click toggles it.
    void ToggleDocking();

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
    int GetRowOverlap() const override { return kRowOverlap; }
    void CalcInsideRect(CRect& rect, BOOL bHorz) const override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override {}

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTabSelChange(NMHDR* nm, LRESULT* result);
    afx_msg void OnSelectClicked();
    afx_msg void OnQueryBuilderClicked();
    afx_msg LRESULT OnRebuild(WPARAM, LPARAM);
    // Sizing and docking (BrowseDataBarSizing.cpp).
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcPaint();
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    afx_msg void OnNcLButtonDown(UINT hit, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    DECLARE_MESSAGE_MAP()

private:
    void LayOut(int width, int height);
    void ShowCurrentList();
    // Destroys every record list and tab.
    void ReleaseLists();
    void Rebuild(CMapLayer* current);
    // After an edit in a list was written: the map is marked and redrawn.
    void CellWritten(CMapObject* object);

    // ---- sizing (BrowseDataBarSizing.cpp)
    bool IsDocked() const;
    bool IsHorzDocked() const;
    // The edge's rectangle in window coordinates.
    CRect EdgeRect(DWORD edge) const;
    // The visible sizing bars of this bar's row, in row order.
    std::vector<CBrowseDataBar*> RowSizingBars() const;
    // Lays out the row this bar is the first sizing bar of.
    void LayOutRow();
    // The size a drag of an edge changes: the floating one or the docked one.
    CSize& TrackedSize();
    int Length() const;
    int Thickness() const;
    void SetLength(int length);
    void SetThickness(int thickness);
    int MinLength() const;
    int MinThickness() const;
    // Applies a drag of the tracked edge to the mouse at `screen`.
    void TrackTo(CPoint screen);
    void DrawTrackingBar(const CRect& rect);
    void EndTracking(bool apply);
    // A halftone rectangle (only its border when `border` > 0) inverted on
    // the frame, at screen coordinates; drawn again it goes.
    void InvertOnSite(const CRect& screen, int border);

    // ---- moving the bar (BrowseDataBarDocking.cpp)
    // The dock bar a drag ending at `screen` docks into, 0 to float.
    UINT DockBarAt(CPoint screen);
    // The bar's outline where a drag to `screen` would put it.
    CRect DragOutline(CPoint screen);
    void DragTo(CPoint screen);
    void EndDrag(CPoint screen, bool apply);

    CMUIMap* m_pMap = nullptr;
    std::vector<std::unique_ptr<CRecordListCtrl>> m_Lists;
    CTabCtrl m_Tabs;
    CButton m_QueryButton;
    CEdit m_Condition;
    CButton m_SelectButton;
    CFont m_Font;
    bool m_bRebuildPending = false;
    CMapLayer* m_pPendingLayer = nullptr;   // compared only: the tab to show again

    CSize m_HorzSize{200, 200};
    CSize m_VertSize{200, 200};
    CSize m_FloatSize{200, 200};
    UINT m_nDockBarId = 0;
    BOOL m_bFullWindowDrag = TRUE;
    bool m_bJustDocked = false;
    // Tracking an edge: its hit code, the mouse where it began, the sizes then.
    UINT m_nTrackHit = 0;
    CPoint m_TrackStart;
    std::vector<std::pair<CBrowseDataBar*, CSize>> m_TrackSizes;
    CRect m_TrackBar;   // the halftone bar drawn, in screen coordinates
    CPoint m_TrackLast;
    // Moving the bar: where the press was, where the bar's window was then,
    // the mouse last seen, the outline drawn (screen), past the drag distance.
    bool m_bDragging = false;
    bool m_bDragMoved = false;
    CPoint m_DragStart;
    CRect m_DragWindow;
    CPoint m_DragLast;
    CRect m_DragOutline;
};
