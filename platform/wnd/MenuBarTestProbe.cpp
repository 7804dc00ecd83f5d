/*
 * Drives a window's Qt menu bar, found through wnd::MenuBarWidget, on behalf of tests. Item
 * rectangles come from GetMenuItemRect in screen coordinates and are mapped into the bar's own
 * coordinates, the same space both snapshots use. Hover and click are mouse events delivered
 * synchronously with sendEvent, so the bar has already reacted when each call returns.
 */
#include "platform/wnd/MenuBarTestProbe.h"

#include "platform/wnd/CMenu.h"
#include "platform/wnd/WndInternal.h"

#include <QCoreApplication>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

namespace {

// Gives an empty QRect, which every caller reads as no such item, for a null bar, a negative
// position or a failed lookup. The size is right minus left, so the RECT's right and bottom edges
// are exclusive.
QRect ItemRect(QMenuBar* bar, HWND hwnd, int position)
{
    RECT screen{};
    if (!bar || position < 0 || !::GetMenuItemRect(hwnd, ::GetMenu(hwnd), (UINT)position, &screen))
        return QRect();
    return QRect(bar->mapFromGlobal(QPoint(screen.left, screen.top)),
                 QSize(screen.right - screen.left, screen.bottom - screen.top));
}

void SendMouse(QMenuBar* bar, QEvent::Type type, const QPoint& at)
{
    // A move reports no button, while press and release report the left one. Only the press lists
    // it as held, since no button is down after the release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(bar->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &event);
}

} // namespace

bool AfxTestGrabMenuBar(HWND hwnd, MenuSnapshot& out)
{
    QMenuBar* bar = wnd::MenuBarWidget(hwnd);
    if (!bar)
        return false;
    wnd::StoreMenuSnapshot(bar->grab().toImage(), out);
    return true;
}

bool AfxTestScreenMenuBar(HWND hwnd, MenuSnapshot& out)
{
    QMenuBar* bar = wnd::MenuBarWidget(hwnd);
    QScreen* screen = bar ? bar->screen() : nullptr;
    if (!screen || !bar->window()->windowHandle())
        return false;
    // The top-level window's backing store holds what was last painted.
    const QPoint at = bar->mapTo(bar->window(), QPoint(0, 0));
    const QPixmap shown = screen->grabWindow(bar->window()->winId(), at.x(), at.y(), bar->width(), bar->height());
    if (shown.isNull())
        return false;
    wnd::StoreMenuSnapshot(shown.toImage(), out);
    return true;
}

RECT AfxTestMenuBarItemRect(HWND hwnd, int position)
{
    const QRect r = ItemRect(wnd::MenuBarWidget(hwnd), hwnd, position);
    if (r.isEmpty())
        return RECT{0, 0, 0, 0};
    // QRect's right and bottom are inclusive, hence the +1: an item 40 wide at x 10 gives left 10
    // and right 50.
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

bool AfxTestHoverMenuBarItem(HWND hwnd, int position)
{
    QMenuBar* bar = wnd::MenuBarWidget(hwnd);
    if (!bar)
        return false;
    if (position < 0) {
        // Off the bar, below its middle.
        SendMouse(bar, QEvent::MouseMove, QPoint(bar->width() / 2, bar->height() + 20));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(bar, &leave);
        return true;
    }
    const QRect r = ItemRect(bar, hwnd, position);
    if (r.isEmpty())
        return false;
    SendMouse(bar, QEvent::MouseMove, r.center());
    return true;
}

bool AfxTestClickMenuBarItem(HWND hwnd, int position)
{
    QMenuBar* bar = wnd::MenuBarWidget(hwnd);
    const QRect r = ItemRect(bar, hwnd, position);
    if (r.isEmpty())
        return false;
    SendMouse(bar, QEvent::MouseMove, r.center());
    SendMouse(bar, QEvent::MouseButtonPress, r.center());
    SendMouse(bar, QEvent::MouseButtonRelease, r.center());
    return true;
}
