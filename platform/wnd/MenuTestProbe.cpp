/*
 * Works on the innermost open popup, which is whatever QApplication reports as the active popup
 * widget when that widget is a QMenu. Item positions index its action list, so separators count.
 * Snapshots are copied pixel by pixel, row after row, into COLORREF values.
 */
#include "platform/wnd/MenuTestProbe.h"

#include "platform/wnd/WndInternal.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

namespace {

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

QRect ItemRect(QMenu* menu, int position)
{
    const QList<QAction*> actions = menu->actions();
    if (position < 0 || position >= actions.size())
        return QRect();
    return menu->actionGeometry(actions[position]);
}

void SendMouse(QMenu* menu, QEvent::Type type, const QPoint& at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(menu->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &event);
}

} // namespace

// In a 4-wide snapshot, At(1, 2) reads pixels[2 * 4 + 1], which is pixels[9]. Negative or
// too-large coordinates return CLR_INVALID before any index is formed.
COLORREF MenuSnapshot::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return CLR_INVALID;
    return pixels[(size_t)y * (size_t)width + (size_t)x];
}

bool AfxTestGrabOpenMenu(MenuSnapshot& out)
{
    QMenu* menu = OpenMenu();
    if (!menu)
        return false;
    wnd::StoreMenuSnapshot(menu->grab().toImage(), out);
    return true;
}

void wnd::StoreMenuSnapshot(const QImage& shown, MenuSnapshot& out)
{
    // Converting first makes pixel() return opaque RGB whatever format the grab produced; RGB()
    // then drops the alpha byte.
    const QImage image = shown.convertToFormat(QImage::Format_RGB32);
    out.width = image.width();
    out.height = image.height();
    out.pixels.assign((size_t)out.width * (size_t)out.height, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const QRgb p = image.pixel(x, y);
            out.pixels[(size_t)y * (size_t)out.width + (size_t)x] = RGB(qRed(p), qGreen(p), qBlue(p));
        }
}

RECT AfxTestOpenMenuItemRect(int position)
{
    QMenu* menu = OpenMenu();
    const QRect r = menu ? ItemRect(menu, position) : QRect();
    if (r.isEmpty())
        return RECT{0, 0, 0, 0};
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

bool AfxTestClickOpenMenuItem(int position)
{
    QMenu* menu = OpenMenu();
    const QRect r = menu ? ItemRect(menu, position) : QRect();
    if (r.isEmpty())
        return false;
    SendMouse(menu, QEvent::MouseMove, r.center());
    SendMouse(menu, QEvent::MouseButtonPress, r.center());
    SendMouse(menu, QEvent::MouseButtonRelease, r.center());
    return true;
}
