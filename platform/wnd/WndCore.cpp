// Window records and their registries, window classes, creation and destruction, the
// tree of parents, owners and siblings, window longs, visibility, enabling, text and
// menu bars. A handle names its record until the window is destroyed and is never
// reused, so a stale handle names no window.
#include "platform/wnd/WndShared.h"

#include "platform/wnd/CMenu.h"
#include "platform/wnd/CWinThread.h"
#include "platform/wnd/WndHooks.h"
#include "platform/wnd/WndWidget.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace wnd {

// These four handles are shared by the whole window system. DestroyTree clears focus, active and
// capture when their window goes.
HWND g_focus = nullptr;
HWND g_capture = nullptr;
HWND g_active = nullptr;
// g_desktop is created on first use by DesktopHandle.
HWND g_desktop = nullptr;

namespace {

// The registries outlive every static object: CWnd objects destroyed at exit may still look their windows up.
std::unordered_map<HWND, std::unique_ptr<Window>>& Windows()
{
    static auto* windows = new std::unordered_map<HWND, std::unique_ptr<Window>>;
    return *windows;
}

// Several widgets can map to one handle: the window's own widget plus any input sub-widgets added
// with AddInputWidget. DestroyTree removes all of them.
std::unordered_map<const QWidget*, HWND>& Widgets()
{
    static auto* widgets = new std::unordered_map<const QWidget*, HWND>;
    return *widgets;
}

std::unordered_map<std::string, std::shared_ptr<WndClass>>& Classes()
{
    // Classes are keyed by their lowercased name. Each window also holds its class through w->cls,
    // so unregistering a class does not free it under live windows.
    static auto* classes = new std::unordered_map<std::string, std::shared_ptr<WndClass>>;
    return *classes;
}

// Handles are never reused: a stale handle names no window.
uintptr_t g_nextHandle = 0x200000;

std::string Key(LPCSTR name)
{
    // A null name becomes the empty key. Bytes are cast to unsigned char so that tolower stays
    // defined for values above 127.
    std::string k = name ? name : "";
    for (char& c : k)
        c = (char)std::tolower((unsigned char)c);
    return k;
}

LRESULT CallProc(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND h = w->handle;
    WNDPROC proc = w->proc;
    // A window whose proc was set to null falls back to DefWindowProc.
    return proc ? proc(h, message, wParam, lParam) : ::DefWindowProc(h, message, wParam, lParam);
}

void DestroyTree(HWND h, std::vector<QPointer<QWidget>>& roots, bool root)
{
    Window* w = Find(h);
    if (!w)
        return;
    // Marking the window as destroying first makes a nested DestroyWindow on it return at once.
    w->destroying = true;
    // Only the root widget is queued for deletion. Child windows' widgets were created with their
    // parent's widget as Qt parent, so Qt deletes them with it.
    if (root && w->widget)
        roots.push_back(w->widget);
    ::SendMessage(h, WM_DESTROY, 0, 0);
    // A handler may have removed the record, so every step after a message looks the window up
    // again.
    if ((w = Find(h)) == nullptr)
        return;
    // The children list is copied because destroying a child erases it from this list.
    const std::vector<HWND> children = w->children;
    for (HWND c : children)
        DestroyTree(c, roots, false);
    if ((w = Find(h)) == nullptr)
        return;
    ::SendMessage(h, WM_NCDESTROY, 0, 0);
    if ((w = Find(h)) == nullptr)
        return;

    // Qt timers started through the bridge are killed before the bridge is detached.
    for (auto& [id, timer] : w->timers)
        if (w->bridge && timer.qtId)
            w->bridge->killTimer(timer.qtId);
    w->timers.clear();
    PurgeQueue(h);
    DetachWindowDCs(h);
    // The window leaves its parent's children or the top-level list, so z-order walks no longer
    // reach it.
    if (std::vector<HWND>* siblings = SiblingList(w))
        std::erase(*siblings, h);
    if (w->permanent) {
        // The permanent CWnd wrapper loses its handle and stops naming the dead window.
        WndAccess::SetHandle(w->permanent, nullptr);
        w->permanent = nullptr;
    }
    if (w->temporary)
        WndAccess::SetHandle(w->temporary.get(), nullptr);
    if (w->sysMenu)
        ::DestroyMenu(w->sysMenu);
    if (w->bridge) {
        w->bridge->Detach();
        if (w->widget)
            w->widget->removeEventFilter(w->bridge);
        for (const QPointer<QWidget>& sub : w->inputWidgets)
            if (sub)
                sub->removeEventFilter(w->bridge);
    }
    // Every widget entry for this handle goes, input sub-widgets included.
    for (auto it = Widgets().begin(); it != Widgets().end();)
        it = it->second == h ? Widgets().erase(it) : std::next(it);
    if (g_focus == h)
        g_focus = nullptr;
    if (g_active == h)
        g_active = nullptr;
    if (g_capture == h)
        g_capture = nullptr;
    // The record is moved out before it is erased, so it is destroyed only after the map no longer
    // holds it.
    std::unique_ptr<Window> record = std::move(Windows()[h]);
    Windows().erase(h);
    // The temporary wrapper goes with the record; its handle is already cleared.
}

} // namespace

std::vector<HWND>& TopLevels()
{
    // The front of this list is the topmost window. GetTopWindow returns it, and new and raised
    // windows are inserted there.
    static auto* list = new std::vector<HWND>; // outlives static objects, as the registries above
    return *list;
}

void RaiseTopLevel(HWND h)
{
    std::vector<HWND>& tops = TopLevels();
    auto it = std::find(tops.begin(), tops.end(), h);
    if (it == tops.end())
        return;
    // The window moves to the front. Its owned windows are then raised above it, and recursively
    // so are the windows they own.
    tops.erase(it);
    tops.insert(tops.begin(), h);
    // Owned windows stay above their owner (a child named as owner stands for its top-level window).
    std::vector<HWND> owned;
    for (HWND t : tops)
        if (Window* tw = Find(t))
            if (t != h && tw->owner && TopLevelOf(tw->owner) == h)
                owned.push_back(t);
    // Raising in reverse keeps their relative order. From [H, X, O1, O2], with O1 and O2 owned by
    // H, raising O2 and then O1 gives [O1, O2, H, X].
    for (auto o = owned.rbegin(); o != owned.rend(); ++o)
        RaiseTopLevel(*o);
}

HWND TopLevelOf(HWND h)
{
    Window* w = Find(h);
    // The climb stops at the first window that is not child-style or whose parent record is gone.
    // An unknown handle is returned unchanged.
    while (w && IsChildStyle(w->style) && Find(w->parent)) {
        h = w->parent;
        w = Find(h);
    }
    return h;
}

bool IsSelfOrDescendant(HWND ancestor, HWND h)
{
    // A window counts as its own descendant. The walk stops at the first non-child window, so
    // owned popups are never descendants of their owner.
    for (Window* w = Find(h); w; w = IsChildStyle(w->style) ? Find(w->parent) : nullptr)
        if (w->handle == ancestor)
            return true;
    return false;
}

std::vector<HWND>* SiblingList(Window* w)
{
    if (IsChildStyle(w->style)) {
        // A child whose parent record is gone has no sibling list, and callers must handle null.
        Window* p = Find(w->parent);
        return p ? &p->children : nullptr;
    }
    return &TopLevels();
}

// ---------------------------------------------------------------- lookups

Window* Find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto it = Windows().find(hwnd);
    return it == Windows().end() ? nullptr : it->second.get();
}

HWND HandleOf(const QWidget* widget)
{
    // Only widgets registered for a window are found. WindowOf climbs parents for any other
    // widget.
    auto it = Widgets().find(widget);
    return it == Widgets().end() ? nullptr : it->second;
}

HWND WindowOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (HWND h = HandleOf(widget))
            return h;
    return nullptr;
}

QWidget* WidgetOf(HWND hwnd)
{
    Window* w = Find(hwnd);
    return w ? w->widget.data() : nullptr;
}

HWND DesktopHandle()
{
    if (!g_desktop) {
        // The desktop record has no class, widget or bridge, and it is not in TopLevels. It is
        // marked created and visible so lookups treat it as a finished window.
        auto w = std::make_unique<Window>();
        g_nextHandle += 16;
        w->handle = reinterpret_cast<HWND>(g_nextHandle);
        w->style = WS_VISIBLE | WS_POPUP;
        w->surfaceWidget = false;
        w->created = true;
        g_desktop = w->handle;
        Windows().emplace(g_desktop, std::move(w));
    }
    return g_desktop;
}

bool SetClassWidgetFactory(LPCSTR className, WidgetFactory factory)
{
    // The factory is read only in CreateWindowFor, so windows already created keep their widgets.
    // It returns false for a class that is not registered.
    auto it = Classes().find(Key(className));
    if (it == Classes().end())
        return false;
    it->second->factory = std::move(factory);
    return true;
}

bool SetClassWrapperFactory(LPCSTR className, std::unique_ptr<CWnd> (*make)())
{
    auto it = Classes().find(Key(className));
    if (it == Classes().end())
        return false;
    it->second->makeWrapper = make;
    return true;
}

void AddInputWidget(HWND hwnd, QWidget* subWidget)
{
    Window* w = Find(hwnd);
    // Without a live window and a bridge, the sub-widget is not wired in.
    if (!w || !w->bridge || !subWidget)
        return;
    subWidget->installEventFilter(w->bridge);
    subWidget->setMouseTracking(true);
    subWidget->setAttribute(Qt::WA_NoMousePropagation);
    w->inputWidgets.push_back(subWidget);
    // Registering the sub-widget makes HandleOf and WindowOf map it to this window, so its input
    // is routed here.
    Widgets()[subWidget] = hwnd;
}

// ---------------------------------------------------------------- creation

CREATESTRUCT MakeCreateStruct(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx,
                              int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = cy;
    cs.cx = cx;
    cs.y = y;
    cs.x = x;
    cs.style = (LONG)style;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    return cs;
}

HWND CreateWindowFor(CWnd* attach, const CREATESTRUCT& csIn, bool* attached)
{
    if (attached)
        *attached = false;
    CREATESTRUCT cs = csIn;
    // An unknown class fails before any record or widget exists.
    auto clsIt = Classes().find(Key(cs.lpszClass));
    if (clsIt == Classes().end())
        return nullptr;
    std::shared_ptr<WndClass> cls = clsIt->second;
    DWORD style = (DWORD)cs.style;
    HWND parent = nullptr;
    HWND owner = nullptr;
    if (style & WS_CHILD) {
        parent = cs.hwndParent;
        // A child needs a live parent other than the desktop.
        if (!Find(parent) || parent == g_desktop)
            return nullptr;
    } else {
        // For a non-child window, hwndParent names the owner, reduced to its top-level window. The
        // desktop or null means no owner.
        owner = cs.hwndParent && cs.hwndParent != g_desktop ? TopLevelOf(cs.hwndParent) : nullptr;
        if (!(style & WS_POPUP))
            style |= WS_CAPTION | WS_CLIPSIBLINGS; // an overlapped window always has a caption
    }
    const bool visible = (style & WS_VISIBLE) != 0;
    // WS_VISIBLE is stripped so the window stays hidden through creation. It is shown at the end
    // with ShowWindow only if it was asked for.
    style &= ~(DWORD)WS_VISIBLE;
    cs.style = (LONG)style;

    auto record = std::make_unique<Window>();
    Window* w = record.get();
    g_nextHandle += 16;
    const HWND h = reinterpret_cast<HWND>(g_nextHandle);
    w->handle = h;
    w->cls = cls;
    w->proc = cls->proc;
    w->style = style;
    w->exStyle = cs.dwExStyle;
    w->parent = parent;
    w->owner = owner;
    // For a child, hMenu carries its control id. For other windows it is kept only if it is a live
    // menu.
    if (style & WS_CHILD)
        w->id = (UINT_PTR)cs.hMenu;
    else
        w->menu = ::IsMenu(cs.hMenu) ? cs.hMenu : nullptr;
    w->text = cs.lpszName ? cs.lpszName : "";
    Windows().emplace(h, std::move(record));
    if (attach) {
        // The wrapper gets its handle before any message is sent. Its super proc defaults to the
        // class proc, and the window's proc becomes AfxWndProc, so messages pass through the
        // wrapper.
        w->permanent = attach;
        WndAccess::SetHandle(attach, h);
        if (!WndAccess::Super(attach))
            WndAccess::SetSuper(attach, cls->proc);
        w->proc = AfxWndProc;
    }

    // The widget.
    QWidget* parentWidget = parent ? WidgetOf(parent) : owner ? WidgetOf(owner) : nullptr;
    QWidget* widget = nullptr;
    if (cls->factory) {
        widget = cls->factory(h, cs, parentWidget);
        // A factory may return any widget. surfaceWidget records whether it is a SurfaceWidget,
        // which decides the input setup and the enable rules used later.
        w->surfaceWidget = dynamic_cast<SurfaceWidget*>(widget) != nullptr;
    } else {
        Qt::WindowFlags flags = Qt::Widget;
        if (!(style & WS_CHILD)) {
            // A drawn frame makes the widget frameless: a Tool window when owned, otherwise a
            // Window. Otherwise WS_EX_TOOLWINDOW gives Tool, and an owner gives Dialog.
            if (DrawnFrame(style))
                flags = (owner ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint;
            else if (cs.dwExStyle & WS_EX_TOOLWINDOW)
                flags = Qt::Tool;
            else
                flags = owner ? Qt::Dialog : Qt::Window;
            if (cs.dwExStyle & WS_EX_TOPMOST)
                flags |= Qt::WindowStaysOnTopHint;
            if (cs.dwExStyle & WS_EX_NOACTIVATE)
                flags |= Qt::WindowDoesNotAcceptFocus;
        }
        widget = new SurfaceWidget(h, parentWidget, flags);
    }
    // If the factory returned null, creation is undone without sending any message: the record is
    // erased and the wrapper's handle cleared.
    if (!widget) {
        Windows().erase(h);
        if (attach)
            WndAccess::SetHandle(attach, nullptr);
        return nullptr;
    }
    w->widget = widget;
    Widgets()[widget] = h;
    w->bridge = new Bridge(h, widget);
    widget->installEventFilter(w->bridge);
    if (!w->surfaceWidget) {
        widget->setMouseTracking(true);
        widget->setAttribute(Qt::WA_NoMousePropagation);
    }
    if (parent)
        Find(parent)->children.push_back(h);
    else
        TopLevels().insert(TopLevels().begin(), h);
    // The widget stays hidden until ShowWindow runs at the end.
    widget->setVisible(false);

    // Geometry: CW_USEDEFAULT lets the platform choose for top-level windows.
    int x = cs.x, y = cs.y, cx = cs.cx, cy = cs.cy;
    if (!(style & WS_CHILD)) {
        const QRect screen = ScreenRect();
        // A default position is 40 pixels inside the screen's corner, and y is taken along with x.
        // A default size is min(800, 3/4 screen) by min(600, 3/4 screen): 768x576 on a 1024x768
        // screen.
        if (x == CW_USEDEFAULT) {
            x = screen.left() + 40;
            y = screen.top() + 40;
        }
        if (cx == CW_USEDEFAULT) {
            cx = std::min(800, screen.width() * 3 / 4);
            cy = std::min(600, screen.height() * 3 / 4);
        }
        widget->setWindowTitle(QString::fromUtf8(w->text.c_str()));
    } else {
        // For children, a default position or size becomes zero.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (cx == CW_USEDEFAULT)
            cx = cy = 0;
    }
    SetRelativeRect(w, QRect(x, y, cx, cy));

    if (attached)
        *attached = attach != nullptr;
    // A zero result from WM_NCCREATE, or -1 from WM_CREATE below, destroys the half-made window
    // and fails.
    if (!::SendMessage(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
        ::DestroyWindow(h);
        return nullptr;
    }
    if ((w = Find(h)) == nullptr)
        return nullptr;
    ApplyNonClient(w);
    if ((w = Find(h)) == nullptr)
        return nullptr;
    if (::SendMessage(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        ::DestroyWindow(h);
        return nullptr;
    }
    if ((w = Find(h)) == nullptr)
        return nullptr;
    // created is set only once WM_CREATE has succeeded.
    w->created = true;
    // A menu given at creation is the window's menu bar from the start, as one
    // set later with SetMenu is.
    if (w->menu) {
        ::DrawMenuBar(h);
        if ((w = Find(h)) == nullptr)
            return nullptr;
    }
    {
        const QRect r = RelativeRect(w);
        const QSize client = ClientSize(w);
        // The geometry is recorded as already reported, so the WM_SIZE and WM_MOVE sent here are
        // not sent again for the same geometry.
        w->lastReported = r;
        w->reported = true;
        const UINT type = (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        ::SendMessage(h, WM_SIZE, type, MAKELPARAM(client.width(), client.height()));
        if ((w = Find(h)) == nullptr)
            return nullptr;
        // WM_MOVE carries the client area's origin: the window rectangle's corner plus the
        // non-client offset.
        const QPoint origin = r.topLeft() + NcOrigin(w);
        ::SendMessage(h, WM_MOVE, 0, MAKELPARAM(origin.x(), origin.y()));
        if ((w = Find(h)) == nullptr)
            return nullptr;
    }
    // A new window has everything to paint.
    ::InvalidateRect(h, nullptr, TRUE);
    if (visible)
        ::ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    // ShowWindow's handlers may have destroyed the window, in which case creation reports null.
    return Find(h) ? h : nullptr;
}

} // namespace wnd

using namespace wnd;

// ---------------------------------------------------------------- classes

ATOM RegisterClass(const WNDCLASS* lpWndClass)
{
    // A class needs a non-empty name. A name already registered, in any letter case, returns 0.
    if (!lpWndClass || !lpWndClass->lpszClassName || !*lpWndClass->lpszClassName)
        return 0;
    const std::string key = Key(lpWndClass->lpszClassName);
    if (Classes().count(key))
        return 0;
    auto cls = std::make_shared<WndClass>();
    cls->name = lpWndClass->lpszClassName;
    cls->style = lpWndClass->style;
    // A class without a window procedure uses DefWindowProc.
    cls->proc = lpWndClass->lpfnWndProc ? lpWndClass->lpfnWndProc : ::DefWindowProc;
    cls->icon = lpWndClass->hIcon;
    cls->cursor = lpWndClass->hCursor;
    cls->background = lpWndClass->hbrBackground;
    Classes().emplace(key, std::move(cls));
    // Atoms count up from 0xC000 with each registration and are never reused. Lookups go by name,
    // not by atom.
    static ATOM next = 0xC000;
    return next++;
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE)
{
    // Windows of the removed class keep working through their own reference to it.
    return Classes().erase(Key(lpClassName)) ? TRUE : FALSE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR lpClassName, WNDCLASS* lpWndClass)
{
    auto it = Classes().find(Key(lpClassName));
    if (it == Classes().end())
        return FALSE;
    if (lpWndClass) {
        *lpWndClass = WNDCLASS{};
        lpWndClass->style = it->second->style;
        lpWndClass->lpfnWndProc = it->second->proc;
        lpWndClass->hIcon = it->second->icon;
        lpWndClass->hCursor = it->second->cursor;
        lpWndClass->hbrBackground = it->second->background;
        // The name pointer points into the class record and stays valid only while that record
        // lives.
        lpWndClass->lpszClassName = it->second->name.c_str();
    }
    return TRUE;
}

int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    Window* w = Find(hWnd);
    if (!w || !w->cls || !lpClassName || nMaxCount <= 0)
        return 0;
    // The name is truncated to leave room for the terminator. With nMaxCount 4, "Button" becomes
    // "But" and 3 is returned.
    const size_t n = std::min(w->cls->name.size(), (size_t)nMaxCount - 1);
    w->cls->name.copy(lpClassName, n);
    lpClassName[n] = 0;
    return (int)n;
}

// ---------------------------------------------------------------- creation and destruction

HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    return CreateWindowFor(nullptr, MakeCreateStruct(dwExStyle, lpClassName, lpWindowName, dwStyle, x, y, nWidth, nHeight,
                                                     hWndParent, hMenu, hInstance, lpParam));
}

BOOL DestroyWindow(HWND hWnd)
{
    Window* w = Find(hWnd);
    // The desktop cannot be destroyed. A call made while the window is already being destroyed
    // returns TRUE without doing anything.
    if (!w || hWnd == g_desktop)
        return FALSE;
    if (w->destroying)
        return TRUE;
    w->destroying = true;
    // Owned windows go first.
    const std::vector<HWND> tops = TopLevels();
    for (HWND t : tops)
        if (Window* tw = Find(t))
            if (tw->owner == hWnd)
                ::DestroyWindow(t);
    if ((w = Find(hWnd)) == nullptr)
        return TRUE;
    // Capture and focus held anywhere in the subtree are released before any WM_DESTROY is sent.
    if (g_capture && IsSelfOrDescendant(hWnd, g_capture))
        ::ReleaseCapture();
    if (g_focus && IsSelfOrDescendant(hWnd, g_focus))
        SwitchFocus(nullptr);
    if ((w = Find(hWnd)) == nullptr)
        return TRUE;
    if (w->widget)
        w->widget->hide();
    std::vector<QPointer<QWidget>> roots;
    DestroyTree(hWnd, roots, true);
    // The widget may be in the middle of delivering the event that led here.
    for (const QPointer<QWidget>& widget : roots)
        if (widget)
            widget->deleteLater();
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return Find(hWnd) != nullptr; }

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!Find(hWnd))
        return 0;
    // Hooks see the message before the window procedure does.
    CallWindowProcHooks(hWnd, message, wParam, lParam);
    Window* w = Find(hWnd); // a hook may have destroyed it
    if (!w)
        return 0;
    return CallProc(w, message, wParam, lParam);
}

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null previous procedure falls back to DefWindowProc.
    if (!lpPrevWndFunc)
        return ::DefWindowProc(hWnd, message, wParam, lParam);
    return lpPrevWndFunc(hWnd, message, wParam, lParam);
}

// ---------------------------------------------------------------- longs

LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex)
{
    Window* w = Find(hWnd);
    if (!w)
        return 0;
    switch (nIndex) {
    // Styles pass through LONG, so on a 64-bit build a style with the top bit set, such as
    // WS_POPUP, comes back sign-extended and negative.
    case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->exStyle;
    case GWLP_ID: return (LONG_PTR)w->id;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA: return w->userData;
    // This returns the parent for a child window and the owner for any other.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(IsChildStyle(w->style) ? w->parent : w->owner);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(AfxGetInstanceHandle());
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR value)
{
    Window* w = Find(hWnd);
    if (!w)
        return 0;
    switch (nIndex) {
    case GWL_STYLE: {
        const DWORD old = w->style;
        DWORD now = (DWORD)value;
        // If the new value would change whether the window is a child, the old WS_CHILD bit is
        // kept.
        if (IsChildStyle(old) != IsChildStyle(now))
            now = (now & ~(DWORD)WS_CHILD) | (old & WS_CHILD); // parentage changes only through SetParent
        w->style = now;
        // Toggling WS_VISIBLE shows or hides the widget directly, without WM_SHOWWINDOW or any
        // repaint request.
        if (w->widget && ((old ^ now) & WS_VISIBLE))
            w->widget->setVisible((now & WS_VISIBLE) != 0);
        // This follows EnableWindow's rule: the widget is enabled or disabled only for child
        // windows and for top-level windows that are not SurfaceWidgets.
        if (w->widget && ((old ^ now) & WS_DISABLED) && (IsChildStyle(now) || !w->surfaceWidget))
            w->widget->setEnabled(!(now & WS_DISABLED));
        return (LONG_PTR)(LONG)old;
    }
    case GWL_EXSTYLE: {
        const DWORD old = w->exStyle;
        w->exStyle = (DWORD)value;
        return (LONG_PTR)(LONG)old;
    }
    case GWLP_ID: {
        const UINT_PTR old = w->id;
        w->id = (UINT_PTR)value;
        return (LONG_PTR)old;
    }
    case GWLP_WNDPROC: {
        WNDPROC old = w->proc;
        // The new procedure is stored without checks and handles the next message through
        // CallProc. A null value makes CallProc use DefWindowProc.
        w->proc = reinterpret_cast<WNDPROC>(value);
        return reinterpret_cast<LONG_PTR>(old);
    }
    case GWLP_USERDATA: {
        const LONG_PTR old = w->userData;
        w->userData = value;
        return old;
    }
    default:
        return 0;
    }
}

UINT_PTR GetClassLongPtr(HWND hWnd, int nIndex)
{
    Window* w = Find(hWnd);
    if (!w || !w->cls)
        return 0;
    switch (nIndex) {
    case GCL_STYLE: return w->cls->style;
    case GCLP_HCURSOR: return reinterpret_cast<UINT_PTR>(w->cls->cursor);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<UINT_PTR>(w->cls->background);
    case GCLP_HICON: return reinterpret_cast<UINT_PTR>(w->cls->icon);
    case GCLP_WNDPROC: return reinterpret_cast<UINT_PTR>(w->cls->proc);
    default: return 0;
    }
}

UINT_PTR SetClassLongPtr(HWND hWnd, int nIndex, LONG_PTR value)
{
    Window* w = Find(hWnd);
    if (!w || !w->cls)
        return 0;
    // The old value is read first, so an unknown index returns 0 and changes nothing.
    const UINT_PTR old = GetClassLongPtr(hWnd, nIndex);
    switch (nIndex) {
    // The class record is shared, so the change applies to every window of the class. A new class
    // proc reaches only windows created later, because each window copied its proc when it was
    // created.
    case GCL_STYLE: w->cls->style = (UINT)value; break;
    case GCLP_HCURSOR: w->cls->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HBRBACKGROUND: w->cls->background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HICON: w->cls->icon = reinterpret_cast<HICON>(value); break;
    case GCLP_WNDPROC: w->cls->proc = reinterpret_cast<WNDPROC>(value); break;
    default: return 0;
    }
    return old;
}

// ---------------------------------------------------------------- parents, owners, siblings

HWND GetParent(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w)
        return nullptr;
    if (IsChildStyle(w->style))
        return w->parent;
    // An overlapped window returns null even when it has an owner. Only popups report their owner
    // here.
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    Window* w = Find(hWndChild);
    Window* p = Find(hWndNewParent);
    // Only child windows can be moved. The desktop and the child's own subtree are refused as new
    // parents, so the tree cannot form a cycle.
    if (!w || !IsChildStyle(w->style) || !p || hWndNewParent == g_desktop || IsSelfOrDescendant(hWndChild, hWndNewParent))
        return nullptr;
    const HWND old = w->parent;
    if (old == hWndNewParent)
        return old;
    // The position relative to the parent is saved before reparenting and then applied under the
    // new parent.
    const QRect r = RelativeRect(w);
    if (std::vector<HWND>* siblings = SiblingList(w))
        std::erase(*siblings, hWndChild);
    w->parent = hWndNewParent;
    p->children.push_back(hWndChild);
    if (w->widget && p->widget) {
        w->widget->setParent(p->widget);
        SetRelativeRect(w, r);
        // QWidget::setParent hides the widget, so its visibility is restored from the style.
        w->widget->setVisible((w->style & WS_VISIBLE) != 0);
    }
    return old;
}

HWND GetAncestor(HWND hWnd, UINT gaFlags)
{
    Window* w = Find(hWnd);
    if (!w)
        return nullptr;
    switch (gaFlags) {
    // A top-level window's GA_PARENT is the desktop, as on Windows.
    case GA_PARENT: return IsChildStyle(w->style) ? w->parent : DesktopHandle();
    case GA_ROOT: return TopLevelOf(hWnd);
    case GA_ROOTOWNER: {
        HWND h = TopLevelOf(hWnd);
        // Owners are followed to the top-level window that has no owner.
        while (Window* t = Find(h)) {
            if (!t->owner)
                break;
            h = TopLevelOf(t->owner);
        }
        return h;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    Window* w = Find(hWnd);
    if (!w)
        return nullptr;
    if (uCmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (uCmd == GW_OWNER)
        return IsChildStyle(w->style) ? nullptr : w->owner;
    std::vector<HWND>* siblings = SiblingList(w);
    if (!siblings || siblings->empty())
        return nullptr;
    auto it = std::find(siblings->begin(), siblings->end(), hWnd);
    switch (uCmd) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    // A window missing from its sibling list has no next or previous window.
    case GW_HWNDNEXT: return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings->end() || it == siblings->begin()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd)
{
    // A null handle gives the topmost top-level window.
    if (!hWnd)
        return TopLevels().empty() ? nullptr : TopLevels().front();
    return ::GetWindow(hWnd, GW_CHILD);
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    Window* w = Find(hDlg);
    if (!w)
        return nullptr;
    for (HWND c : w->children)
        if (Window* cw = Find(c))
            if (cw->id == (UINT_PTR)(UINT)nIDDlgItem)
                return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    Window* w = Find(hWnd);
    return w && IsChildStyle(w->style) ? (int)w->id : 0;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    Window* d = Find(hDlg);
    if (!d || d->children.empty())
        return nullptr;
    const std::vector<HWND>& list = d->children;
    const int n = (int)list.size();
    int start = (int)(std::find(list.begin(), list.end(), hCtl) - list.begin());
    if (start >= n)
        start = bPrevious ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // Adding n before the second modulo wraps negative steps. With start 0, step 1 and n 3
        // backward, the result is index 2.
        const int i = ((bPrevious ? start - step : start + step) % n + n) % n;
        Window* c = Find(list[(size_t)i]);
        if (c && (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            return list[(size_t)i];
    }
    // When no child is a visible, enabled tab stop, the given control comes back. It can also be
    // found itself on the last step.
    return hCtl;
}

BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    // A window is not its own child.
    if (!hWndParent || hWndParent == hWnd)
        return FALSE;
    return IsSelfOrDescendant(hWndParent, hWnd);
}

HWND GetDesktopWindow() { return DesktopHandle(); }

HWND WindowFromPoint(POINT point)
{
    QWidget* widget = QApplication::widgetAt(QPoint(point.x, point.y));
    // This returns the nearest registered window at or above the widget under the point. It is
    // null when no widget is there.
    return WindowOf(widget);
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT point)
{
    Window* w = Find(hWndParent);
    if (!w)
        return nullptr;
    const QPoint p(point.x, point.y);
    // The first child in list order whose rectangle holds the point wins, visible or not.
    for (HWND c : w->children)
        if (Window* cw = Find(c))
            if (RelativeRect(cw).contains(p))
                return c;
    // Outside every child, the parent itself is returned if the point is in its client area,
    // otherwise null.
    return QRect(QPoint(0, 0), ClientSize(w)).contains(p) ? hWndParent : nullptr;
}

// ---------------------------------------------------------------- visibility and state

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    Window* w = Find(hWnd);
    if (!w || !w->widget)
        return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
    const bool show = nCmdShow != SW_HIDE;
    // WM_SHOWWINDOW is sent only when visibility actually changes. The result is always the
    // previous visibility.
    if (show != (bool)wasVisible) {
        ::SendMessage(hWnd, WM_SHOWWINDOW, show, 0);
        if ((w = Find(hWnd)) == nullptr || !w->widget)
            return wasVisible;
    }
    QWidget* widget = w->widget;
    const bool top = widget->isWindow();
    bool activate = false;
    switch (nCmdShow) {
    case SW_HIDE:
        w->style &= ~(DWORD)WS_VISIBLE;
        widget->hide();
        return wasVisible;
    // A child window cannot be minimized in Qt, so it is only shown, while the style still records
    // WS_MINIMIZE.
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        w->style = (w->style | WS_VISIBLE | WS_MINIMIZE) & ~(DWORD)WS_MAXIMIZE;
        if (top)
            widget->showMinimized();
        else
            widget->show();
        break;
    case SW_SHOWMAXIMIZED:
        w->style = (w->style | WS_VISIBLE | WS_MAXIMIZE) & ~(DWORD)WS_MINIMIZE;
        if (top)
            widget->showMaximized();
        else
            widget->show();
        activate = top;
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        w->style |= WS_VISIBLE;
        // The attribute is set only around this show call, so later shows activate normally.
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget->show();
        widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        if (top && (w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            widget->showNormal();
        else
            widget->show();
        w->style = (w->style | WS_VISIBLE) & ~(DWORD)(WS_MINIMIZE | WS_MAXIMIZE);
        activate = top;
        break;
    default:
        w->style |= WS_VISIBLE;
        widget->show();
        activate = top;
        break;
    }
    // On becoming visible, a dirty frame is repainted and the whole window is invalidated. Hiding
    // returned earlier, without any repaint.
    if (!wasVisible && (w = Find(hWnd)) != nullptr) {
        if (w->ncDirty)
            PaintNonClient(hWnd);
        ::InvalidateRect(hWnd, nullptr, TRUE);
    }
    // Only top-level windows shown normally, maximized or by default become active.
    if (activate && Find(hWnd))
        ::SetActiveWindow(hWnd);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hWnd)
{
    // Every window up the child chain must carry WS_VISIBLE. An unknown handle gives FALSE.
    for (Window* w = Find(hWnd); w; w = IsChildStyle(w->style) ? Find(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    return Find(hWnd) != nullptr;
}

BOOL IsIconic(HWND hWnd)
{
    Window* w = Find(hWnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd)
{
    Window* w = Find(hWnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    Window* w = Find(hWnd);
    if (!w)
        return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    // If nothing changes, no message is sent. The result is the previous disabled state.
    if ((bEnable != 0) == !wasDisabled)
        return wasDisabled;
    if (bEnable) {
        w->style &= ~(DWORD)WS_DISABLED;
    } else {
        ::SendMessage(hWnd, WM_CANCELMODE, 0, 0);
        if ((w = Find(hWnd)) == nullptr)
            return wasDisabled;
        w->style |= WS_DISABLED;
        if (g_capture && IsSelfOrDescendant(hWnd, g_capture))
            ::ReleaseCapture();
        if (g_focus && IsSelfOrDescendant(hWnd, g_focus))
            SwitchFocus(nullptr);
    }
    if ((w = Find(hWnd)) == nullptr)
        return wasDisabled;
    // A disabled top-level window must not disable its owned windows, which Qt
    // would do: its input is refused by the message code instead.
    if (w->widget && (IsChildStyle(w->style) || !w->surfaceWidget))
        w->widget->setEnabled(bEnable != 0);
    ::SendMessage(hWnd, WM_ENABLE, bEnable, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    Window* w = Find(hWnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- text, menus

BOOL SetWindowText(HWND hWnd, LPCSTR lpString)
{
    // A null string is sent as "". An unknown window returns FALSE without any message.
    return Find(hWnd) ? (BOOL)::SendMessage(hWnd, WM_SETTEXT, 0, (LPARAM)(lpString ? lpString : "")) : FALSE;
}

int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    // The buffer is emptied first, so it holds "" when the message is not handled or the window is
    // unknown.
    lpString[0] = 0;
    return (int)::SendMessage(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)lpString);
}

int GetWindowTextLength(HWND hWnd) { return (int)::SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0); }

BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString)
{
    return ::SetWindowText(::GetDlgItem(hDlg, nIDDlgItem), lpString);
}

UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount)
{
    // A missing item gives a null window, and the buffer comes back empty with 0 returned.
    return (UINT)::GetWindowText(::GetDlgItem(hDlg, nIDDlgItem), lpString, nMaxCount);
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND b = ::GetDlgItem(hDlg, nIDButton);
    if (!b)
        return FALSE;
    ::SendMessage(b, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    // A missing button gives 0, which is unchecked.
    return (UINT)::SendMessage(::GetDlgItem(hDlg, nIDButton), BM_GETCHECK, 0, 0);
}

LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(::GetDlgItem(hDlg, nIDDlgItem), Msg, wParam, lParam);
}

HMENU GetMenu(HWND hWnd)
{
    Window* w = Find(hWnd);
    // Child windows and destroyed menus report no menu.
    return w && !IsChildStyle(w->style) && ::IsMenu(w->menu) ? w->menu : nullptr;
}

namespace {

MenuBarPresenter& Presenter()
{
    // The default presenter is wnd::PresentMenuBar. An empty function installed through
    // SetMenuBarPresenter turns presenting off, as the checks below allow.
    static auto* presenter = new MenuBarPresenter(&wnd::PresentMenuBar);
    return *presenter;
}

} // namespace

void wnd::SetMenuBarPresenter(MenuBarPresenter presenter) { Presenter() = std::move(presenter); }

BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    Window* w = Find(hWnd);
    // A null menu removes the menu bar. A handle that is not a live menu is refused.
    if (!w || IsChildStyle(w->style) || (hMenu && !::IsMenu(hMenu)))
        return FALSE;
    w->menu = hMenu;
    if (Presenter())
        Presenter()(hWnd, hMenu);
    return TRUE;
}

BOOL DrawMenuBar(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w || IsChildStyle(w->style))
        return FALSE;
    // A menu destroyed since it was set is presented as null.
    if (Presenter())
        Presenter()(hWnd, ::IsMenu(w->menu) ? w->menu : nullptr);
    return TRUE;
}

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert)
{
    Window* w = Find(hWnd);
    if (!w || IsChildStyle(w->style))
        return nullptr;
    // Reverting destroys the window's copy and returns null. The next call builds a fresh menu.
    if (bRevert) {
        if (w->sysMenu)
            ::DestroyMenu(w->sysMenu);
        w->sysMenu = nullptr;
        return nullptr;
    }
    // The default menu is built once and rebuilt only if it has been destroyed. DestroyTree
    // destroys it with the window.
    if (!::IsMenu(w->sysMenu)) {
        HMENU m = ::CreatePopupMenu();
        ::AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
        ::AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
        ::AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
        ::AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        ::AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        ::AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        ::AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
        w->sysMenu = m;
    }
    return w->sysMenu;
}
