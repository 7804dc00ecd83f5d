// Synthetic input for tests (WndTestInput.h): Qt events delivered to a window's widget as the
// windowing system would.
#include "platform/wnd/WndTestInput.h"

#include "platform/wnd/WndInternal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>

namespace {

// Maps the MK_SHIFT and MK_CONTROL bits of `keyFlags` to Qt modifiers. Alt has no MK_ bit, so it
// comes in as its own flag: MK_SHIFT | MK_CONTROL with `alt` true gives Shift | Control | Alt.
Qt::KeyboardModifiers Modifiers(UINT keyFlags, bool alt = false)
{
    Qt::KeyboardModifiers m;
    if (keyFlags & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (keyFlags & MK_CONTROL)
        m |= Qt::ControlModifier;
    if (alt)
        m |= Qt::AltModifier;
    return m;
}

// Builds the held-button state that goes into a mouse event's buttons(). For example, MK_LBUTTON |
// MK_MBUTTON gives Left | Middle. The Shift and Ctrl bits in the same flags are ignored here.
Qt::MouseButtons Buttons(UINT keyFlags)
{
    Qt::MouseButtons b;
    if (keyFlags & MK_LBUTTON)
        b |= Qt::LeftButton;
    if (keyFlags & MK_RBUTTON)
        b |= Qt::RightButton;
    if (keyFlags & MK_MBUTTON)
        b |= Qt::MiddleButton;
    return b;
}

// Letters and digits have virtual-key codes equal to their upper-case ASCII characters, and
// VK_F1..VK_F24 are contiguous, so these three ranges map by offset: 'C' gives Key_A + 2 (Key_C)
// and VK_F10 gives Key_F1 + 9 (Key_F10). Any key not listed gives 0, so its event carries only the
// text passed with it.
int QtKeyOf(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (int)(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (int)(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24)
        return Qt::Key_F1 + (int)(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_APPS: return Qt::Key_Menu;
    case VK_OEM_PLUS: return Qt::Key_Plus;
    case VK_OEM_MINUS: return Qt::Key_Minus;
    case VK_OEM_COMMA: return Qt::Key_Comma;
    case VK_OEM_PERIOD: return Qt::Key_Period;
    default: return 0;
    }
}

// Delivers synchronously, so the caller's stack-allocated event is handled before this returns. Qt
// marks it as not spontaneous.
void Send(QWidget* widget, QEvent* event) { QCoreApplication::sendEvent(widget, event); }

} // namespace

// The client point becomes a widget point by adding the client area's origin inside the widget.
// For example, origin (2, 2) and client point (10, 5) give (12, 7). The global point then comes
// from the widget's own mapping.
void AfxTestMouse(HWND hwnd, UINT message, int x, int y, UINT keyFlags)
{
    QWidget* widget = wnd::WidgetOf(hwnd);
    if (!widget)
        return;
    const QPointF local = QPointF(wnd::ClientOrigin(hwnd) + QPoint(x, y));
    const QPointF global = QPointF(widget->mapToGlobal(local.toPoint()));
    // WM_MOUSEMOVE and any message not listed below stay a move with no button.
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (message) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
    case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::MiddleButton; break;
    case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
    case WM_MBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::MiddleButton; break;
    default: break;
    }
    // The buttons() state comes from `keyFlags`, which is the state after the event. A left-button
    // release is therefore passed without MK_LBUTTON.
    QMouseEvent event(type, local, global, button, Buttons(keyFlags), Modifiers(keyFlags));
    Send(widget, &event);
}

// Nothing is sent to the widget here. Two calls, press then release, are queued on the top-level
// QWindow and run in that order when the event loop next turns. They go to the QWindow, not the
// widget, so that Qt's own routing picks the widget under the point.
void AfxTestQueueSystemClick(HWND hwnd, int x, int y)
{
    QWidget* widget = wnd::WidgetOf(hwnd);
    QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    if (!window)
        return;
    // Each event is made when it is delivered, as the window system's are.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMetaObject::invokeMethod(
            window,
            [window, type, x, y]() {
                // The screen point is mapped only at delivery, so a move of the window between
                // queuing and delivery is taken into account.
                const QPointF global(x, y);
                const QPointF local = window->mapFromGlobal(global.toPoint());
                // The release carries no held buttons, since its buttons() is the state after the
                // event.
                QMouseEvent event(type, local, local, global, Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(window, &event);
            },
            Qt::QueuedConnection);
    }
}

// Bridge::Wheel reads angleDelta().y() into the high word of WM_MOUSEWHEEL's wParam, so `delta`
// 120 arrives there as 120. The pixel delta stays empty.
void AfxTestWheel(HWND hwnd, int x, int y, int delta, UINT keyFlags)
{
    QWidget* widget = wnd::WidgetOf(hwnd);
    if (!widget)
        return;
    const QPointF local = QPointF(wnd::ClientOrigin(hwnd) + QPoint(x, y));
    const QPointF global = QPointF(widget->mapToGlobal(local.toPoint()));
    QWheelEvent event(local, global, QPoint(), QPoint(0, delta), Buttons(keyFlags), Modifiers(keyFlags),
                      Qt::NoScrollPhase, false);
    Send(widget, &event);
}

void AfxTestKey(HWND hwnd, UINT vk, bool down, const char* text, UINT keyFlags, bool alt)
{
    QWidget* widget = wnd::WidgetOf(hwnd);
    if (!widget)
        return;
    // Only a press carries text; a release always has empty text, whatever `text` holds.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, QtKeyOf(vk), Modifiers(keyFlags, alt),
                    down && text ? QString::fromUtf8(text) : QString());
    Send(widget, &event);
}

void AfxTestKeyStroke(HWND hwnd, UINT vk, const char* text, UINT keyFlags)
{
    // The typed text goes with the press alone, and the release gets null.
    AfxTestKey(hwnd, vk, true, text, keyFlags);
    AfxTestKey(hwnd, vk, false, nullptr, keyFlags);
}

// The focus window is looked up again before the release, because the press can move the keyboard
// focus. With no focus window at the press the result is false. With none at the release (for
// example, the press closed it) the result is still true.
bool AfxTestSystemKeyStroke(UINT vk, const char* text, UINT keyFlags, bool alt)
{
    for (const bool down : {true, false}) {
        QWindow* window = QGuiApplication::focusWindow();
        if (!window)
            return !down;
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, QtKeyOf(vk), Modifiers(keyFlags, alt),
                        down && text ? QString::fromUtf8(text) : QString());
        QCoreApplication::sendEvent(window, &event);
    }
    return true;
}

bool AfxTestSystemActivate(HWND hwnd)
{
    QWidget* widget = wnd::WidgetOf(hwnd);
    if (!widget || !widget->window()->isVisible())
        return false;
    // Activation is asynchronous in Qt. Processing events lets WindowActivate reach the bridge
    // (ActivationByQt) before this returns.
    widget->window()->activateWindow();
    AfxTestProcessEvents();
    return true;
}

bool AfxTestMenuKey(UINT vk, const char* text)
{
    // activePopupWidget() is the innermost open popup. A popup that is not a QMenu counts as no
    // menu.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    QKeyEvent press(QEvent::KeyPress, QtKeyOf(vk), Qt::NoModifier, text ? QString::fromUtf8(text) : QString());
    QCoreApplication::sendEvent(menu, &press);
    // A press such as Return or Escape can close the menu or open another. The release is sent
    // only while the same menu is still the active popup. The result is true even if the press
    // changed nothing.
    if (QApplication::activePopupWidget() == menu) {
        QKeyEvent release(QEvent::KeyRelease, QtKeyOf(vk), Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &release);
    }
    return true;
}

UINT AfxTestActiveMenuItem()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* action = menu ? menu->activeAction() : nullptr;
    if (!action)
        return 0;
    // An item that opens a sub-menu reports (UINT)-1 instead of its data.
    if (action->menu())
        return (UINT)-1;
    // The command id is the number stored in the action's data.
    return (UINT)action->data().toULongLong();
}

CString AfxTestToolTipAt(HWND hwnd, int x, int y)
{
    QWidget* widget = wnd::WidgetOf(hwnd);
    if (!widget)
        return CString();
    // A tip still shown from before goes first (Qt hides it on the next turn of the loop).
    QToolTip::hideText();
    // Waits at most 50 × 10 ms, about half a second, for the old tip to disappear.
    for (int i = 0; i < 50 && QToolTip::isVisible(); ++i)
        AfxTestRunFor(10);
    const QPoint local = wnd::ClientOrigin(hwnd) + QPoint(x, y);
    QHelpEvent event(QEvent::ToolTip, local, widget->mapToGlobal(local));
    QCoreApplication::sendEvent(widget, &event);
    // The help event was sent synchronously, so any tip the widget showed for it is visible now.
    return QToolTip::isVisible() ? CString(QToolTip::text().toUtf8().constData()) : CString();
}

void AfxTestCloseMenus()
{
    // Each turn closes the innermost popup, which uncovers the next. The guard of 16 stops the
    // loop if closing one leaves it reported as active.
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    // Events are processed so that the closes and any resulting deletions take effect.
    AfxTestProcessEvents();
}

void AfxTestProcessEvents()
{
    // Handling one event can post more, such as a paint request raised by a handler. Eight passes
    // give those chains room to settle without looping forever.
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Without a running loop Qt would keep destroyed windows' widgets until the end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AfxTestRunFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Each call handles events for at most 5 ms, and the 1 ms sleep keeps the loop from spinning.
    // With `ms` 0 or less the loop never runs, and only the final processing happens.
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Finishes whatever was posted during the last slice.
    AfxTestProcessEvents();
}
