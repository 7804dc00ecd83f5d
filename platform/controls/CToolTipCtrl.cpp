// Tool tips on the toolkit's tooltips (CToolTipCtrl.h): a filter on each tool
// window's widget answers its tooltip events with the text of the tool under the pointer.
#include "platform/controls/CToolTipCtrl.h"

#include "platform/wnd/WndInternal.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

// Keeps the tools in a State owned by the control and answers toolkit tooltip events through one
// TipFilter. AddTool records a tool and installs the filter on that window's widget. The filter
// holds references to the State's tool list and active flag, so it sees every later AddTool,
// DelTool and Activate without being told. On a tooltip event the filter looks for a tool under
// the pointer among the tools whose window maps to that widget, and shows its text; otherwise it
// hides any tip and ignores the event. HitTest answers the same question directly for a window and
// a client point.
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

// One registered tool; AddTool and DelTool identify it by the pair of hwnd and id.
struct Tool {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    CRect rect; // client coordinates; empty: the whole client area
    std::string text;
};


// The tool under a client point of `hwnd`; null for none.
const Tool* ToolAt(const std::vector<Tool>& tools, HWND hwnd, CPoint pt)
{
    // A null or destroyed window matches no tool.
    if (!hwnd || !::IsWindow(hwnd))
        return nullptr;
    CRect client;
    ::GetClientRect(hwnd, &client);
    for (const Tool& tool : tools) {
        if (tool.hwnd != hwnd)
            continue;
        // The first match in list order wins, so an earlier tool with an empty rect shadows later
        // tools on the same window. Example: tool A (empty rect) then tool B (10,10,50,50); a
        // point at (20,20) returns A.
        const CRect& area = tool.rect.IsRectEmpty() ? client : tool.rect;
        if (area.PtInRect(pt))
            return &tool;
    }
    return nullptr;
}

class TipFilter : public QObject {
public:
    TipFilter(const std::vector<Tool>& tools, const bool& active) : m_tools(tools), m_active(active) {}
    void Watch(QWidget* widget)
    {
        // The filter is installed once per widget, even when several tools or windows share that
        // widget.
        if (widget && std::find(m_watched.begin(), m_watched.end(), widget) == m_watched.end()) {
            widget->installEventFilter(this);
            m_watched.emplace_back(widget);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const std::vector<Tool>& m_tools;
    const bool& m_active;
    // QPointer entries become null when their widget is deleted.
    std::vector<QPointer<QWidget>> m_watched;
};

} // namespace

struct CToolTipCtrl::State {
    std::vector<Tool> tools;
    bool active = true;
    bool created = false;
    // Declared after tools and active, which it references, so both are built before the filter
    // and destroyed after it.
    TipFilter filter{tools, active};
};

namespace {

bool TipFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* help = static_cast<QHelpEvent*>(event);
    // The tool windows whose widget this is; the point in their client coordinates.
    if (m_active)
        for (const Tool& candidate : m_tools) {
            // Several windows may map to one widget. Each candidate converts the point with its
            // own client origin, and ToolAt then searches every tool of that window.
            if (wnd::WidgetOf(candidate.hwnd) != widget)
                continue;
            const QPoint client = help->pos() - wnd::ClientOrigin(candidate.hwnd);
            const Tool* tool = ToolAt(m_tools, candidate.hwnd, CPoint(client.x(), client.y()));
            if (!tool)
                continue;
            QRect area(tool->rect.left, tool->rect.top, tool->rect.Width(), tool->rect.Height());
            area.translate(wnd::ClientOrigin(tool->hwnd));
            // The area is in widget coordinates, and the toolkit hides the tip once the pointer
            // leaves it. An empty tool rect passes an empty QRect, which gives no such area.
            QToolTip::showText(help->globalPos(), QString::fromUtf8(tool->text.c_str()), widget,
                               tool->rect.IsRectEmpty() ? QRect() : area);
            return true;
        }
    // No tool was hit, or the control is inactive. The event is still consumed by returning true,
    // so the widget shows no tip of its own.
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace

CToolTipCtrl::CToolTipCtrl() : m_state(std::make_unique<State>()) {}
CToolTipCtrl::~CToolTipCtrl() = default;

// Only records that a parent was given; no window is made and dwStyle is ignored. AddTool fails
// until this succeeds.
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    m_state->created = true;
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!m_state->created || !pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    // Any tool with the same window and id goes first, so re-adding replaces it and moves it to
    // the end of the search order.
    DelTool(pWnd, nIDTool);
    Tool tool;
    tool.hwnd = pWnd->GetSafeHwnd();
    tool.id = nIDTool;
    if (lpRectTool)
        tool.rect = *lpRectTool;
    tool.text = lpszText ? lpszText : "";
    m_state->tools.push_back(std::move(tool));
    m_state->filter.Watch(wnd::WidgetOf(pWnd->GetSafeHwnd()));
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    const HWND hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    // The widget keeps its filter, which then simply finds no tool.
    std::erase_if(m_state->tools, [hwnd, nIDTool](const Tool& t) { return t.hwnd == hwnd && t.id == nIDTool; });
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    // The filter reads this flag through its reference on the next event.
    m_state->active = bActivate != FALSE;
    if (!m_state->active)
        QToolTip::hideText();
}

int CToolTipCtrl::GetToolCount() const { return (int)m_state->tools.size(); }

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, CString& text) const
{
    // pt is already in client coordinates, so no widget mapping is needed.
    const Tool* tool = m_state->active && pWnd ? ToolAt(m_state->tools, pWnd->GetSafeHwnd(), pt) : nullptr;
    if (!tool)
        return FALSE;
    text = tool->text.c_str();
    return TRUE;
}
