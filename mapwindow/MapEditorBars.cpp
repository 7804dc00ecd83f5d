// The bars both map editor frames share (MapEditorBars.h).
#include "mapwindow/MapEditorBars.h"

#include "core/Settings.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/WindowDC.h"
#include "resources/resource.h"

#include <iterator>

namespace mapeditor {

// Creates the frame's status bar with five panes in order: the stretching message pane, the
// pointer-position pane that SetStatusPaneToText resizes, then the Caps, Num and Scroll lock
// indicators. Returns FALSE if either the creation or the indicator setup fails.
BOOL CreateStatusBar(CFrameWnd& frame, CStatusBar& bar)
{
    static const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_POSITION, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                       ID_INDICATOR_SCRL};
    return bar.Create(&frame, 0x50008200, AFX_IDW_STATUS_BAR) &&
           bar.SetIndicators(kIndicators, (int)std::size(kIndicators));
}

// Sizes the pane to fit its text. The text is measured with the bar's own font selected into a
// window DC, and the old font is put back before the DC is released. A null text is measured as
// empty but passed on unchanged.
void SetStatusPaneToText(CStatusBar& bar, int pane, LPCTSTR text)
{
    CWindowDC dc(&bar);
    CFont* font = bar.GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    const int width = dc.GetTextExtent(text ? text : "").cx - tm.tmOverhang;
    if (old)
        dc.SelectObject(old);
    bar.SetPaneInfo(pane, ID_INDICATOR_POSITION, SBPS_NORMAL, width);
    bar.SetPaneText(pane, text, TRUE);
}

// Call this once every bar has been created. Only the first four buttons of the Tool and Drawing
// bars join a check group, so pressing one releases the others. The info window is then made and
// shown if the setting asks for it, and each bar in toolBars is docked in list order. The Browse
// Data bar starts docked at the bottom and hidden. The function returns FALSE only when the info
// window fails.
BOOL FinishEditorFrame(CFrameWnd& frame, std::initializer_list<CToolBar*> toolBars, CToolBar& tool,
                       CToolBar& drawing, std::unique_ptr<CObjectInfoFrame>& info, LPCTSTR infoTitle,
                       CBrowseDataBar& browse)
{
    for (CToolBar* bar : {&tool, &drawing})
        for (int i = 0; i < 4 && i < bar->GetCount(); ++i)
            bar->SetButtonStyle(i, bar->GetButtonStyle(i) | TBBS_CHECKGROUP);

    info = std::make_unique<CObjectInfoFrame>();
    if (!info->CreateToolWindow(infoTitle, &frame))
        return FALSE;
    // A tool window: shown without taking the keyboard from the map.
    if (g_ShowInfoTool)
        info->ShowWindow(SW_SHOWNOACTIVATE);

    frame.EnableDocking(CBRS_ALIGN_ANY);
    for (CToolBar* bar : toolBars) {
        bar->EnableDocking(CBRS_ALIGN_ANY);
        frame.DockControlBar(bar);
    }

    // A Browse Data bar that cannot be made is left out; the frame works without it.
    if (browse.Create("Browse Data", &frame, ID_BROWSE_DATA, 0x50002800)) {
        browse.SetBarStyle(browse.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        browse.EnableDocking(CBRS_ALIGN_ANY);
        frame.DockControlBar(&browse, AFX_IDW_DOCKBAR_BOTTOM);
        frame.ShowControlBar(&browse, FALSE, FALSE);
    }
    return TRUE;
}

// Does nothing when the Browse Data bar was never created. The map is handed over only on the way
// to showing, so the tabs reflect whichever map is active at that moment.
void ToggleBrowseDataBar(CFrameWnd& frame, CBrowseDataBar& browse, CMUIMap* map)
{
    if (!browse.GetSafeHwnd())
        return;
    const BOOL visible = browse.IsVisible();
    if (!visible)
        browse.SetMapWindow(map);
    frame.ShowControlBar(&browse, !visible, FALSE);
}

void ShowBrowseDataBar(CFrameWnd& frame, CBrowseDataBar& browse, BOOL show)
{
    if (browse.GetSafeHwnd())
        frame.ShowControlBar(&browse, show, FALSE);
}

void UpdateBrowseDataBar(CBrowseDataBar& browse, CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(browse.GetSafeHwnd() && browse.IsVisible() ? 1 : 0);
}

void ToggleInfoTool(CObjectInfoFrame* info)
{
    if (info && info->GetSafeHwnd())
        info->ShowWindow(info->IsWindowVisible() ? SW_HIDE : SW_SHOWNOACTIVATE);
}

void UpdateInfoTool(CObjectInfoFrame* info, CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(info && info->GetSafeHwnd() && info->IsWindowVisible() ? 1 : 0);
}

} // namespace mapeditor
