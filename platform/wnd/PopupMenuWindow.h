// The window of class "#32768" behind an open popup menu. Each popup widget has one
// while it lives: created the first time the popup opens (WM_CREATE), told again with
// the internal message 0x1E2 each time it reopens, shown with WM_SHOWWINDOW, and
// destroyed with the widget. Before the popup shows, the window is sized through
// WM_WINDOWPOSCHANGING / WM_NCCALCSIZE / WM_WINDOWPOSCHANGED and its frame and
// background are painted through WM_NCPAINT and WM_ERASEBKGND; what they paint on
// the window's surface is what the popup shows around and behind its items, and the
// items lie in the client area. Private to the platform: it includes Qt.
#pragma once

#include "platform/wnd/Messages.h"

#include <QMargins>
#include <QPointer>

class QPainter;
class QWidget;

namespace wnd {

// Sent to a popup-menu window that exists already when it shows a menu again.
constexpr UINT kPopupMenuReuseMessage = 0x1E2;
constexpr const char* kPopupMenuClass = "#32768";

class PopupMenuWindow {
public:
    // `menu` is the popup widget; `owner` the window its menu belongs to.
    PopupMenuWindow(QWidget* menu, HWND owner);
    ~PopupMenuWindow();
    PopupMenuWindow(const PopupMenuWindow&) = delete;
    PopupMenuWindow& operator=(const PopupMenuWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    // The popup is about to show at its current geometry with items that fit its
    // current contents margins: the window takes its place, and the widget its
    // window's size and client margins.
    void Opening();
    // The popup is about to hide.
    void Closing();
    // The window's image (frame and background) where the painter paints.
    bool Paint(QPainter& painter) const;

private:
    bool Create();
    void Place();
    void PaintFrameAndBackground();

    QPointer<QWidget> m_menu;
    HWND m_owner;
    HWND m_hwnd = nullptr;
    bool m_open = false;
};

// The popup-menu window that shows `hwnd`'s surface, for tests: null when none.
QWidget* PopupMenuWidgetOf(HWND hwnd);

} // namespace wnd
