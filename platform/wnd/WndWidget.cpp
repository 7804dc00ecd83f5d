// The Qt side of a window (WndWidget.h): the surface widget with its standard frame, and the bridge
// from Qt events to messages.
#include "platform/wnd/WndWidget.h"

#include "platform/gdi/GdiObjects.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimerEvent>
#include <QWheelEvent>

namespace wnd {

namespace {

QColor SysColor(int index)
{
    // GetSysColor returns a COLORREF; its red, green and blue bytes become the QColor.
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Two-colour edge one pixel wide along the rectangle; shrinks it.
void Edge(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // An empty rectangle is neither drawn nor shrunk further.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    // Each call draws the outermost one-pixel ring and moves the rectangle in by one on every
    // side. For example, 100×50 becomes 98×48, so two calls make a two-pixel edge.
    r.adjust(1, 1, -1, -1);
}

// Whether the Qt event of an input message for `target` goes back to the widget it came from: only
// the window's own widget, and not a surface it draws itself.
bool ReturnsNativeEvent(HWND target, HWND self)
{
    Window* tw = Find(target);
    // True only when the message stays on the window whose widget got the event (no capture or
    // HTTRANSPARENT redirect) and that window is a Qt control rather than a drawn surface.
    return tw && !tw->surfaceWidget && target == self;
}

// Queues an input message and works the queue off unless a peek loop does. With `native`, the receiver
// gets a copy of the Qt event when the message `deliverOn` reaches the default handling.
void QueueInput(const MSG& msg, bool native, QWidget* receiver, const QEvent* event, UINT deliverOn,
                std::string chars)
{
    // Without `native`, `input` stays null and the queue entry carries only the message and its
    // characters.
    std::shared_ptr<NativeInput> input;
    if (native) {
        input = std::make_shared<NativeInput>();
        input->receiver = receiver;
        // The Qt event belongs to its sender and is gone once the filter returns, while the
        // message may be handled later. The clone is what reaches the receiver.
        input->event.reset(event->clone());
        input->deliverOn = deliverOn;
    }
    EnqueueInput(msg, std::move(input), std::move(chars));
    // While a peek loop is active or held input is being routed, the message is left waiting in
    // the queue.
    if (!PeekModeActive() && !RoutingHeldInput())
        DrainQueue();
}

// How to make a window-system input event again for its top-level window to route; empty
// for events that are not input.
std::function<std::unique_ptr<QEvent>(QWindow*)> Remaker(QEvent* event)
{
    // Mouse and wheel replays keep the screen point and work out the local point against whichever
    // window they are given at replay time. For example, global (300, 200) with the window at
    // (100, 50) gives (200, 150). The original timestamp is kept.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        return [type = e->type(), global = e->globalPosition(), button = e->button(), buttons = e->buttons(),
                modifiers = e->modifiers(), device = e->pointingDevice(), time = e->timestamp()](QWindow* window) {
            const QPointF at = global - QPointF(window->mapToGlobal(QPoint(0, 0)));
            auto made = std::make_unique<QMouseEvent>(type, at, at, global, button, buttons, modifiers, device);
            made->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    case QEvent::Wheel: {
        const auto* e = static_cast<QWheelEvent*>(event);
        return [global = e->globalPosition(), pixels = e->pixelDelta(), angle = e->angleDelta(),
                buttons = e->buttons(), modifiers = e->modifiers(), phase = e->phase(), inverted = e->inverted(),
                source = e->source(), device = e->pointingDevice(), time = e->timestamp()](QWindow* window) {
            const QPointF at = global - QPointF(window->mapToGlobal(QPoint(0, 0)));
            auto made = std::make_unique<QWheelEvent>(at, global, pixels, angle, buttons, modifiers, phase, inverted,
                                                      source, device);
            made->setTimestamp(time);
            return std::unique_ptr<QEvent>(std::move(made));
        };
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Keys have no position, so a stored clone is cloned again at each replay. The shared_ptr
        // keeps the lambda copyable, as std::function requires.
        std::shared_ptr<QEvent> key(event->clone());
        return [key](QWindow*) { return std::unique_ptr<QEvent>(key->clone()); };
    }
    default:
        // An empty function tells eventFilter that the event cannot be held, so it is handled at
        // once instead.
        return {};
    }
}

} // namespace

void DrawStandardFrame(QPainter& p, const Window* w, const QRect& all)
{
    QRect r = all;
    const DWORD style = w->style;
    // Only children and popups without a full caption get a frame painted here. WS_CAPTION is
    // WS_BORDER | WS_DLGFRAME, so the comparison needs both bits to be set for a popup to be left
    // out.
    const bool drawnFrame = (style & WS_CHILD) || ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION);
    if (drawnFrame) {
        if ((style & WS_THICKFRAME) || (style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
            const int width = (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
            p.fillRect(r, SysColor(COLOR_BTNFACE));
            Edge(p, r, SysColor(COLOR_3DLIGHT), SysColor(COLOR_3DDKSHADOW));
            Edge(p, r, SysColor(COLOR_BTNHIGHLIGHT), SysColor(COLOR_BTNSHADOW));
            // The two edges took two pixels per side, and the rest of the frame width is skipped
            // over face colour. With SM_CXFRAME 4, that is 2 + 2 = 4.
            r.adjust(width - 2, width - 2, 2 - width, 2 - width);
        } else if (style & WS_BORDER) {
            Edge(p, r, SysColor(COLOR_WINDOWFRAME), SysColor(COLOR_WINDOWFRAME));
        }
    }
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        // A client edge is two rings, shadow on the top-left, so it looks sunken. A static edge
        // below is a single ring.
        Edge(p, r, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNHIGHLIGHT));
        Edge(p, r, SysColor(COLOR_3DDKSHADOW), SysColor(COLOR_3DLIGHT));
    }
    if (w->exStyle & WS_EX_STATICEDGE)
        Edge(p, r, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNHIGHLIGHT));
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
        // When both scroll bars are present, the square where they meet, just right of and below
        // the client area, is filled with face colour. The client area here is `all` less the
        // non-client margins.
        const QRect client = all.marginsRemoved(w->nc);
        p.fillRect(QRect(client.right() + 1, client.bottom() + 1, GetSystemMetrics(SM_CXVSCROLL),
                         GetSystemMetrics(SM_CYHSCROLL)),
                   SysColor(COLOR_BTNFACE));
    }
}

namespace {

UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // This is the inverse of the MK_* mapping used by the test helpers: held buttons plus Shift
    // and Ctrl. Alt has no MK_ flag.
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// A window that is disabled, or lies in a disabled parent, gets no input.
bool InputAllowed(HWND h)
{
    // The walk climbs only through WS_CHILD windows. A top-level window ends it, so a popup's
    // owner being disabled does not block the popup.
    for (; h; h = (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr)
        if (GetWindowLongPtr(h, GWL_STYLE) & WS_DISABLED)
            return false;
    return true;
}

HWND TopLevelOf(HWND h)
{
    // Stops at the first window that is not a child or has no parent; a null handle gives null.
    while (h && (GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) && ::GetParent(h))
        h = ::GetParent(h);
    return h;
}

// The native event being handed to a control's widget: Qt may propagate it to
// the parent widgets when the control ignores it, which Windows never does.
const QEvent* g_delivering = nullptr;

} // namespace

// ---------------------------------------------------------------- SurfaceWidget

SurfaceWidget::SurfaceWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_hwnd(hwnd)
{
    // PaintSurface is given the whole damaged region, so Qt needs neither to clear nor to fill a
    // background. Tracking delivers moves with no button held, for WM_MOUSEMOVE. Mouse events the
    // surface ignores are not passed to parent widgets. The surface never takes Qt focus itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_NoMousePropagation);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void SurfaceWidget::paintEvent(QPaintEvent* event)
{
    Window* w = Find(m_hwnd);
    // The widget can still get paints after its window record is gone; those draw nothing.
    if (!w)
        return;
    QPainter p(this);
    PaintSurface(p, w, event->region());
}

// ---------------------------------------------------------------- Bridge

Bridge::Bridge(HWND hwnd, QWidget* widget) : QObject(widget), m_hwnd(hwnd) {}

QEvent::Type Bridge::PaintRequestType()
{
    // Registered on the first call only; every later call returns the same type through the
    // function-local static.
    static const QEvent::Type type = (QEvent::Type)QEvent::registerEventType();
    return type;
}

void Bridge::customEvent(QEvent* event)
{
    if (event->type() != PaintRequestType() || !m_hwnd)
        return;
    // The request stays pending until it arrives: paints done at once meanwhile (UpdateWindow)
    // post no second one.
    if (Window* w = Find(m_hwnd))
        w->paintPosted = false;
    // The paint runs synchronously for the window on arrival of the request.
    PaintNow(m_hwnd);
}

void Bridge::timerEvent(QTimerEvent* event)
{
    Window* w = Find(m_hwnd);
    if (!w)
        return;
    // Qt timer ids are mapped back to the window's own timer ids. The first match becomes a queued
    // WM_TIMER entry with its procedure, worked off at once unless a peek loop is active.
    for (const auto& [id, timer] : w->timers) {
        if (timer.qtId == event->timerId()) {
            EnqueueTimer(m_hwnd, id, timer.proc);
            if (!PeekModeActive())
                DrainQueue();
            return;
        }
    }
}

bool Bridge::eventFilter(QObject* watched, QEvent* event)
{
    // The event DeliverToWidget is handing back is let through, so the control handles it as Qt
    // would.
    if (event == g_delivering)
        return false;
    const QEvent::Type type = event->type();
    const bool input = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove || type == QEvent::Wheel ||
                       type == QEvent::KeyPress || type == QEvent::KeyRelease;
    // Input of the same type while a delivery is under way is that event propagated to a parent
    // after the control ignored it. It is eaten.
    if (input && g_delivering && g_delivering->type() == type)
        return true; // propagated from a control that ignored it
    Window* w = Find(m_hwnd);
    QWidget* receiver = qobject_cast<QWidget*>(watched);
    // With no window record left, input is eaten and every other event goes on unchanged.
    if (!w || !receiver)
        return input;
    // Only events from the window system are held; events sent by code are handled now. Input with
    // no remaker falls through to the normal handling.
    if (input && event->spontaneous() && MustHoldInput()) {
        QWindow* window = receiver->window()->windowHandle();
        if (auto make = Remaker(event); window && make) {
            HoldInput(window, std::move(make));
            return true;
        }
    }
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return Mouse(receiver, static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        return Wheel(receiver, static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return Key(receiver, static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride:
        // Keys reach the window; accelerators are the message loop's business.
        if (w->surfaceWidget) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return DropFiles(m_hwnd, event);
    case QEvent::ContextMenu:
        // A surface window has its WM_CONTEXTMENU from the right button-up.
        return w->surfaceWidget;
    case QEvent::FocusIn:
        // On a surface window only its own widget taking focus counts. On a control, any watched
        // widget does.
        if (receiver == w->widget || !w->surfaceWidget)
            FocusInByQt(m_hwnd);
        return false;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus moving into a popup menu is not reported as a loss.
        if (reason != Qt::PopupFocusReason)
            FocusOutByQt(m_hwnd, reason == Qt::ActiveWindowFocusReason);
        return false;
    }
    case QEvent::Resize:
    case QEvent::Move:
        if (receiver == w->widget)
            ClientSizeChangedByQt(m_hwnd);
        return false;
    case QEvent::Show:
        if (receiver == w->widget)
            ShownByQt(m_hwnd);
        return false;
    case QEvent::WindowStateChange:
        if (receiver == w->widget && receiver->isWindow())
            WindowStateChangedByQt(m_hwnd);
        return false;
    case QEvent::Close:
        if (receiver == w->widget && receiver->isWindow()) {
            // Qt's close is refused; WM_CLOSE decides whether the window goes. A close requested
            // by code always sends WM_CLOSE.
            event->ignore();
            // The window manager's close button of a disabled window (the owner
            // of a modal dialog) does nothing, as the window takes no input.
            if (!event->spontaneous() || ::IsWindowEnabled(m_hwnd))
                ::SendMessage(m_hwnd, WM_CLOSE, 0, 0);
            return true;
        }
        return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (receiver == w->widget && receiver->isWindow())
            ActivationByQt(m_hwnd, type == QEvent::WindowActivate);
        return false;
    default:
        return false;
    }
}

bool Bridge::Mouse(QWidget* receiver, QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    // The second argument is true for events sent by code, such as the test helpers' events, and
    // false for window-system ones.
    SetCursorPosition(global, !event->spontaneous());
    const QEvent::Type type = event->type();
    int button = 0; // 0 left, 1 right, 2 middle
    if (type != QEvent::MouseMove) {
        switch (event->button()) {
        case Qt::LeftButton: button = 0; break;
        case Qt::RightButton: button = 1; break;
        case Qt::MiddleButton: button = 2; break;
        // Buttons other than left, right and middle are eaten.
        default: return true;
        }
    }
    const UINT flags = MouseKeyFlags(event->buttons(), event->modifiers());
    HWND target = m_hwnd;
    HWND capture = ::GetCapture();
    int hit = HTCLIENT;
    // With capture, every mouse event goes to the capturing window as client input. Without it, a
    // disabled window eats the event. Otherwise hit-testing climbs past HTTRANSPARENT children, so
    // a click on a transparent child reaches its parent.
    if (capture) {
        target = capture;
    } else {
        if (!InputAllowed(target))
            return true;
        hit = (int)::SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
        while (hit == HTTRANSPARENT && (GetWindowLongPtr(target, GWL_STYLE) & WS_CHILD) && ::GetParent(target)) {
            target = ::GetParent(target);
            hit = (int)::SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
        }
        // The hit-test handlers can destroy the target.
        if (!Find(target))
            return true;
    }
    const bool client = hit == HTCLIENT;
    UINT message;
    if (type == QEvent::MouseMove) {
        message = WM_MOUSEMOVE;
    } else {
        static const UINT down[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const UINT up[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        static const UINT dbl[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
        // A double click on a class without CS_DBLCLKS arrives as a plain button-down.
        if (type == QEvent::MouseButtonRelease)
            message = up[button];
        else if (type == QEvent::MouseButtonDblClick && (GetClassLongPtr(target, GCL_STYLE) & CS_DBLCLKS))
            message = dbl[button];
        else
            message = down[button];
    }
    const bool buttonDown = message != WM_MOUSEMOVE && message != WM_LBUTTONUP && message != WM_RBUTTONUP &&
                            message != WM_MBUTTONUP;
    // The non-client messages sit at a fixed offset below the client ones. For example,
    // WM_LBUTTONDOWN (0x201) minus (0x200 - 0xA0) gives WM_NCLBUTTONDOWN (0xA1).
    if (!client)
        message -= WM_MOUSEMOVE - WM_NCMOUSEMOVE;
    NoteMouseWindow(target);

    if (!capture) {
        // WM_SETCURSOR goes out for moves and button-downs, but not for releases.
        if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE || buttonDown)
            ::SendMessage(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM(hit, message));
        if (buttonDown && Find(target)) {
            HWND top = TopLevelOf(target);
            // Owned windows are raised before activation is asked for.
            RaiseOwnedWindows(top, false);
            // WM_MOUSEACTIVATE is asked only of children or of a top-level window that is not yet
            // active. The two "eat" answers drop the click after any activation.
            if ((GetWindowLongPtr(target, GWL_STYLE) & WS_CHILD) || ::GetActiveWindow() != top) {
                const LRESULT r = ::SendMessage(target, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM(hit, message));
                if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && ::GetActiveWindow() != top && Find(top))
                    ::SetActiveWindow(top);
                if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT)
                    return true;
            }
        }
        // The handlers above can destroy the target, so it is looked up again.
        if (!Find(target))
            return true;
    }

    MSG msg{};
    msg.hwnd = target;
    msg.message = message;
    if (client) {
        // Client messages carry MK_* flags and a client point. For example, screen (150, 120) with
        // the client origin at (100, 100) gives (50, 20). Non-client messages carry the hit code
        // and the screen point.
        const QPoint origin = ClientRectOnScreen(target).topLeft();
        msg.wParam = flags;
        msg.lParam = MAKELPARAM(global.x() - origin.x(), global.y() - origin.y());
    } else {
        msg.wParam = (WPARAM)hit;
        msg.lParam = MAKELPARAM(global.x(), global.y());
    }
    msg.time = MessageTime();
    msg.pt = POINT{global.x(), global.y()};
    // The input state is recorded before the message is queued, so it is current when the message
    // is handled.
    NoteInputState(msg, event->modifiers(), event->buttons());
    QueueInput(msg, ReturnsNativeEvent(target, m_hwnd), receiver, event, message, std::string());
    return true;
}

bool Bridge::Wheel(QWidget* receiver, QWheelEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    SetCursorPosition(global, !event->spontaneous());
    const int delta = event->angleDelta().y();
    // A purely horizontal turn (y 0) is eaten.
    if (delta == 0)
        return true;
    // The wheel goes to the capturing window or to this one, with no hit test.
    HWND target = ::GetCapture() ? ::GetCapture() : m_hwnd;
    if (!InputAllowed(target))
        return true;
    MSG msg{};
    msg.hwnd = target;
    msg.message = WM_MOUSEWHEEL;
    // The signed delta fills the high word: -120 becomes 0xFF88.
    msg.wParam = MAKEWPARAM(MouseKeyFlags(event->buttons(), event->modifiers()), (WORD)(short)delta);
    msg.lParam = MAKELPARAM(global.x(), global.y());
    msg.time = MessageTime();
    msg.pt = POINT{global.x(), global.y()};
    NoteInputState(msg, event->modifiers(), event->buttons());
    QueueInput(msg, ReturnsNativeEvent(target, m_hwnd), receiver, event, WM_MOUSEWHEEL, std::string());
    return true;
}

bool Bridge::Key(QWidget* receiver, QKeyEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    // Qt reports auto-repeat as release/press pairs. The releases are dropped, so a held key gives
    // repeated downs and one up.
    if (!press && event->isAutoRepeat())
        return true; // Windows repeats key-downs only
    Window* w = Find(m_hwnd);
    // The same event is sent synchronously to the focus window's widget and goes through its
    // filter. Nothing is queued for this window.
    if (TakesNoActivation(m_hwnd)) {
        // Keys belong to the window with the focus (the active window without one),
        // never to a tip that the window system handed them to.
        HWND focus = ::GetFocus() ? ::GetFocus() : ::GetActiveWindow();
        if (QWidget* to = focus && !TakesNoActivation(focus) ? WidgetOf(focus) : nullptr)
            QCoreApplication::sendEvent(to, event);
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const UINT vk = VirtualKeyOf(event->key(), modifiers);
    if (vk == 0 && event->text().isEmpty())
        return w->surfaceWidget;
    if (!InputAllowed(m_hwnd))
        return true;
    // Alt held together with Control does not make a system key. F10, and the Alt key's own press,
    // do.
    const bool alt = (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier);
    const bool sys = alt || vk == VK_F10 || (vk == VK_MENU && press);
    UINT message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Windows key-message layout: repeat count 1 in the low word, scan code in bits 16-23,
    // extended key in bit 24, Alt context in bit 29, previous key state in bit 30, and release in
    // bit 31.
    DWORD lParam = 1;
    lParam |= (DWORD)(event->nativeScanCode() & 0xFF) << 16;
    if (IsExtendedKey(event->key(), modifiers))
        lParam |= 1u << 24;
    if (alt)
        lParam |= 1u << 29;
    if (!press || event->isAutoRepeat())
        lParam |= 1u << 30;
    if (!press)
        lParam |= 1u << 31;

    std::string chars;
    if (press) {
        QByteArray text = event->text().toUtf8();
        // DEL characters are dropped from the typed text.
        for (char c : text)
            if (c != 0x7f)
                chars += c;
        if (chars.empty()) {
            // One control character per key; assigned as a character, not a
            // literal, which g++ 12 at -O3 mistakes for an overlapping copy.
            char control = 0;
            if (vk == VK_RETURN)
                control = '\r';
            else if (vk == VK_ESCAPE)
                control = '\x1b';
            else if (vk == VK_TAB)
                control = '\t';
            else if (vk == VK_BACK)
                control = '\b';
            else if (vk == VK_SPACE)
                control = ' ';
            else if ((modifiers & Qt::ControlModifier) && vk >= 'A' && vk <= 'Z')
                control = (char)(vk - 'A' + 1);
            if (control)
                chars.push_back(control);
        }
    }
    MSG msg{};
    msg.hwnd = m_hwnd;
    msg.message = message;
    msg.wParam = vk;
    msg.lParam = (LPARAM)lParam;
    msg.time = MessageTime();
    POINT cursor;
    ::GetCursorPos(&cursor);
    // The message carries the pointer position at the time of the key.
    msg.pt = cursor;
    // The key state is noted before the message is queued.
    NoteKey(vk, press);
    NoteInputState(msg, modifiers, QApplication::mouseButtons());
    // When characters were typed, the native copy waits for WM_CHAR (or WM_SYSCHAR) to reach
    // default handling. Otherwise it waits for the key message itself. For example, 'a' with text
    // "a" is delivered on WM_CHAR.
    const UINT deliverOn = chars.empty() ? message : (sys ? WM_SYSCHAR : WM_CHAR);
    QueueInput(msg, !w->surfaceWidget, receiver, event, deliverOn, std::move(chars));
    return true;
}

// Hands a control's widget the Qt event of an input message (see WndQueue.cpp).
void DeliverToWidget(NativeInput& native)
{
    // Each native event is handed over at most once, and only with both a receiver and an event.
    if (native.delivered || !native.receiver || !native.event)
        return;
    native.delivered = true;
    // The previous value is restored afterwards, so a delivery nested inside another leaves the
    // outer one marked.
    const QEvent* previous = g_delivering;
    g_delivering = native.event.get();
    QCoreApplication::sendEvent(native.receiver, native.event.get());
    g_delivering = previous;
}

} // namespace wnd
