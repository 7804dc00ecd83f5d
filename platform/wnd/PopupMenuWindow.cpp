#include "platform/wnd/PopupMenuWindow.h"

#include "platform/gdi/CDC.h"
#include "platform/wnd/WndShared.h"
#include "platform/wnd/WndWidget.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace wnd {

namespace {

// The styles of the class's windows: a thin border and a dialog frame (3 pixels in all).
constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER;
constexpr DWORD kPopupExStyle = WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_TOPMOST;

bool RegisterPopupMenuClass()
{
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_DROPSHADOW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>((UINT_PTR)(COLOR_MENU + 1));
    wc.lpszClassName = kPopupMenuClass;
    if (!::RegisterClass(&wc))
        return false;
    // The window's widget is a hidden stand-in inside the popup widget (its creation
    // parameter): it gives the window the popup's place and size, and the popup
    // paints the window's surface itself.
    SetClassWidgetFactory(kPopupMenuClass, [](HWND h, const CREATESTRUCT& cs, QWidget*) -> QWidget* {
        auto* menu = static_cast<QWidget*>(cs.lpCreateParams);
        if (!menu)
            return nullptr;
        auto* standIn = new SurfaceWidget(h, menu, Qt::Widget);
        standIn->setAttribute(Qt::WA_TransparentForMouseEvents);
        return standIn;
    });
    registered = true;
    return true;
}

std::unordered_map<HWND, QPointer<QWidget>>& Menus()
{
    static auto* menus = new std::unordered_map<HWND, QPointer<QWidget>>;
    return *menus;
}

// Moves the stand-in over the whole popup without telling the window: its place on
// the screen is the popup's.
void FitStandIn(Window* w, const QSize& size)
{
    if (!w->widget)
        return;
    w->applyingGeometry = true;
    w->widget->setGeometry(QRect(QPoint(0, 0), size));
    w->applyingGeometry = false;
}

} // namespace

QWidget* PopupMenuWidgetOf(HWND hwnd)
{
    auto it = Menus().find(hwnd);
    return it == Menus().end() ? nullptr : it->second.data();
}

PopupMenuWindow::PopupMenuWindow(QWidget* menu, HWND owner) : m_menu(menu), m_owner(owner) {}

PopupMenuWindow::~PopupMenuWindow()
{
    if (m_open)
        Closing();
    if (m_hwnd && Find(m_hwnd)) {
        Menus().erase(m_hwnd);
        ::DestroyWindow(m_hwnd);
    }
}

bool PopupMenuWindow::Create()
{
    if (!m_menu || !RegisterPopupMenuClass())
        return false;
    const QSize size = m_menu->size();
    // WM_CREATE reaches the thread's hooks while the window is being made.
    m_hwnd = CreateWindowFor(nullptr, MakeCreateStruct(kPopupExStyle, kPopupMenuClass, "", kPopupStyle, 0, 0,
                                                       size.width(), size.height(), Find(m_owner) ? m_owner : nullptr,
                                                       nullptr, nullptr, m_menu.data()));
    if (!m_hwnd)
        return false;
    // The popup stacks itself above everything: the window stays out of the
    // z-order of the windows that show their own widgets.
    std::erase(TopLevels(), m_hwnd);
    Menus()[m_hwnd] = m_menu;
    if (Window* w = Find(m_hwnd)) {
        w->update = QRegion();
        w->erase = false;
    }
    return true;
}

void PopupMenuWindow::Opening()
{
    if (!m_menu || m_open)
        return;
    const QMargins before = m_menu->contentsMargins();
    if (m_hwnd && Find(m_hwnd)) {
        ::SendMessage(m_hwnd, kPopupMenuReuseMessage, 0, 0);
    } else if (!Create()) {
        m_hwnd = nullptr;
        return;
    }
    Window* w = Find(m_hwnd);
    if (!w)
        return;
    // The items' room, and around it the frame of the class's styles: the size the
    // window is proposed; its procedure may change it.
    const QSize items = m_menu->size().shrunkBy(before);
    const QMargins frame = StandardInsets(kPopupStyle, kPopupExStyle);
    const QRect at = m_menu->geometry();
    WINDOWPOS pos{m_hwnd, nullptr, at.x(), at.y(), items.width() + frame.left() + frame.right(),
                  items.height() + frame.top() + frame.bottom(), SWP_NOZORDER | SWP_NOACTIVATE};
    ::SendMessage(m_hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    if ((w = Find(m_hwnd)) == nullptr)
        return;
    const QRect placed(pos.x, pos.y, std::max(0, pos.cx), std::max(0, pos.cy));
    FitStandIn(w, placed.size());
    RECT client = ToR(placed);
    const RECT window = client;
    ::SendMessage(m_hwnd, WM_NCCALCSIZE, FALSE, (LPARAM)&client);
    if ((w = Find(m_hwnd)) == nullptr)
        return;
    w->nc = QMargins(std::max(0, (int)(client.left - window.left)), std::max(0, (int)(client.top - window.top)),
                     std::max(0, (int)(window.right - client.right)), std::max(0, (int)(window.bottom - client.bottom)));
    ResizeSurface(w);
    w->update = QRegion();
    w->erase = false;
    m_menu->setContentsMargins(w->nc);
    m_menu->setGeometry(placed);
    ::SendMessage(m_hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    if (!Find(m_hwnd))
        return;
    ::SendMessage(m_hwnd, WM_SHOWWINDOW, TRUE, 0);
    if ((w = Find(m_hwnd)) == nullptr)
        return;
    w->style |= WS_VISIBLE;
    m_open = true;
    PaintFrameAndBackground();
}

void PopupMenuWindow::PaintFrameAndBackground()
{
    // The frame first, while the screen behind the popup still shows what it covers.
    ::SendMessage(m_hwnd, WM_NCPAINT, 1, 0);
    if (!Find(m_hwnd))
        return;
    HDC dc = ::GetDC(m_hwnd);
    if (!dc)
        return;
    ::SendMessage(m_hwnd, WM_ERASEBKGND, (WPARAM)dc, 0);
    ::ReleaseDC(m_hwnd, dc);
}

void PopupMenuWindow::Closing()
{
    if (!m_open)
        return;
    m_open = false;
    if (!Find(m_hwnd))
        return;
    ::SendMessage(m_hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (Window* w = Find(m_hwnd))
        w->style &= ~(DWORD)WS_VISIBLE;
}

bool PopupMenuWindow::Paint(QPainter& painter) const
{
    Window* w = Find(m_hwnd);
    if (!w || !m_open || w->full.isNull())
        return false;
    PaintSurface(painter, w, QRegion(w->full.rect()));
    return true;
}

} // namespace wnd
