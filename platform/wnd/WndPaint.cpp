// Painting: each window's retained surface (the whole window, with the client area
// as a view into it), the update region, WM_NCPAINT / WM_ERASEBKGND / WM_PAINT and
// when they are sent, and invalidation. A WM_PAINT that validates nothing clears the
// region, so a window is never asked to paint the same region for ever.
#include "platform/wnd/WndShared.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/WndWidget.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace wnd {

// Values 1 to 31 become the system colour brush for the value minus one, so (HBRUSH)6 gives
// GetSysColorBrush(5). Null and real handles are returned as they are.
HBRUSH RealBrush(HBRUSH brush)
{
    // A class background may be a system colour index plus one.
    const UINT_PTR v = (UINT_PTR)brush;
    if (v > 0 && v <= 31)
        return GetSysColorBrush((int)v - 1);
    return brush;
}

namespace {

// Colours the pixels of a new window image. It uses the class brush's colour when that brush is
// solid, and white for no class, a null brush, a non-solid brush or a failed GetObject.
QColor BackgroundColor(const Window* w)
{
    HBRUSH b = w->cls ? RealBrush(w->cls->background) : nullptr;
    LOGBRUSH lb{};
    if (b && ::GetObject(b, sizeof(lb), &lb) && lb.lbStyle == BS_SOLID)
        return QColor(GetRValue(lb.lbColor), GetGValue(lb.lbColor), GetBValue(lb.lbColor));
    return QColor(Qt::white);
}

// Where the client area lies in the window's whole image: a surface widget draws the frame too.
QPoint ClientOffset(const Window* w)
{
    return w->surfaceWidget && w->widget ? NcOrigin(w) : QPoint();
}

} // namespace

// The client size changed from `before`: the surface follows and the uncovered parts are invalid.
void ClientResized(Window* w, QSize before)
{
    // The surface is resized even when the size is unchanged, so it is always brought to the
    // current size.
    ResizeSurface(w);
    const QSize now = ClientSize(w);
    if (now == before)
        return;
    const UINT cs = w->cls ? w->cls->style : 0;
    // With CS_HREDRAW or CS_VREDRAW, any change in that dimension invalidates and erases the whole
    // client area.
    if (((cs & CS_HREDRAW) && now.width() != before.width()) || ((cs & CS_VREDRAW) && now.height() != before.height())) {
        ::InvalidateRect(w->handle, nullptr, TRUE);
        return;
    }
    // Otherwise only the uncovered part is invalid. Growing 100x80 to 120x80 adds the 20x80 strip
    // at x=100. Shrinking uncovers nothing, so nothing is scheduled.
    QRegion exposed(QRect(QPoint(0, 0), now));
    exposed -= QRect(QPoint(0, 0), before);
    if (!exposed.isEmpty()) {
        w->update += exposed;
        w->erase = true;
        SchedulePaint(w->handle);
    }
}

QImage* SurfaceForDC(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        return nullptr;
    ResizeSurface(w);
    return &w->surface;
}

QImage* SurfaceOf(HWND hwnd)
{
    QImage* surface = SurfaceForDC(hwnd);
    if (surface)
        WriteHeldFill(Find(hwnd));
    return surface;
}

void PrepareDC(CDC* dc, HWND hwnd)
{
    // The handle is captured instead of the Window pointer and looked up on each use, so a DC that
    // outlives its window writes nothing.
    dc->SetSurfacePreparer([hwnd] {
        if (Window* w = Find(hwnd))
            WriteHeldFill(w);
    });
}

void WriteHeldFill(Window* w)
{
    if (w->heldFill.isEmpty())
        return;
    // The held region is emptied before writing. Clipping to the surface keeps the row writes
    // inside the image when the held area reaches past a smaller surface.
    const QRegion held = std::exchange(w->heldFill, QRegion()) & w->surface.rect();
    for (const QRect& r : held)
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(w->surface.scanLine(y)) + r.left(), r.width(), w->heldPixel);
}

bool HoldBackgroundFill(HWND hwnd, CDC* dc, HBRUSH brush)
{
    Window* w = Find(hwnd);
    QRegion region;
    uint32_t pixel = 0;
    // Fails and changes nothing unless the DC draws on this window's own client surface and
    // reports the brush's fill as one region and pixel.
    if (!w || !dc || w->surface.isNull() || dc->GetSurface() != &w->surface || !dc->GetSurfaceFill(brush, &region, &pixel))
        return false;
    // What stays held of another colour is written now: one colour is held at a time.
    if (pixel != w->heldPixel) {
        // Pixels about to be held in the new colour are taken out first, so they are not written
        // in the old one.
        w->heldFill -= region;
        WriteHeldFill(w);
    }
    w->heldFill += region;
    w->heldPixel = pixel;
    if (!region.isEmpty())
        SurfaceChanged(hwnd, region.boundingRect());
    return true;
}

void PaintSurface(QPainter& p, Window* w, const QRegion& region)
{
    if (w->full.isNull())
        return;
    // The held region is in client coordinates and is moved into window coordinates, the space of
    // `region`.
    const QRegion held = w->heldFill.translated(ClientOffset(w)) & region;
    const QRegion drawn = region - held;
    if (!drawn.isEmpty()) {
        p.save();
        p.setClipRegion(drawn, Qt::IntersectClip);
        p.drawImage(0, 0, w->full);
        p.restore();
    }
    const QColor colour = QColor::fromRgb(w->heldPixel);
    for (const QRect& r : held)
        p.fillRect(r, colour);
}

void SurfaceChanged(HWND hwnd, const QRect& clientRect)
{
    Window* w = Find(hwnd);
    // A control's own widget draws itself, so only surface widgets repaint. The client rectangle
    // is moved into widget coordinates.
    if (w && w->widget && w->surfaceWidget)
        w->widget->update(clientRect.translated(NcOrigin(w)));
}

void ResizeSurface(Window* w)
{
    const QSize client = ClientSize(w);
    const bool framed = w->surfaceWidget && w->widget;
    const QSize whole = framed ? w->widget->size() : client;
    const QPoint origin = ClientOffset(w);
    // Equal sizes are not enough: the surface must still start at the client origin inside `full`,
    // at 4 bytes per pixel. That origin moves when the frame insets change while the sizes stay
    // the same.
    const bool same = !w->full.isNull() && w->full.size() == whole && w->surface.size() == client &&
                      (client.isEmpty() || w->surface.constBits() == w->full.constBits() + origin.y() * w->full.bytesPerLine() + origin.x() * 4);
    // Nothing to build when there is no area and no image yet.
    if (same || (whole.isEmpty() && w->full.isNull()))
        return;
    // The client content stays where the client area is, even when the frame changes.
    WriteHeldFill(w);
    // The surface only views the old image's pixels, so its content is copied before `full` is
    // replaced.
    const QImage oldClient = w->surface.copy();
    QImage full(whole, QImage::Format_RGB32);
    full.fill(BackgroundColor(w));
    QImage view;
    if (!client.isEmpty())
        view = QImage(full.bits() + origin.y() * full.bytesPerLine() + origin.x() * 4, client.width(), client.height(),
                      full.bytesPerLine(), QImage::Format_RGB32);
    if (!oldClient.isNull() && !view.isNull()) {
        // Old content keeps its top-left place; whatever no longer fits is cut off, and new area
        // keeps the background colour.
        QPainter p(&view);
        p.drawImage(0, 0, oldClient);
    }
    w->full = std::move(full);
    w->surface = std::move(view);
    // The update region cannot reach past the new client area, and an empty one needs no erase.
    w->update &= QRect(QPoint(0, 0), client);
    if (w->update.isEmpty())
        w->erase = false;
    // The new image has a blank frame, so a framed window needs WM_NCPAINT again.
    if (!w->nc.isNull())
        w->ncDirty = true;
}

QImage* WindowSurfaceOf(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        return nullptr;
    // Called to size the surface and write held pixels, so the client part of `full` is current.
    SurfaceOf(hwnd);
    return &w->full;
}

void WindowSurfaceChanged(HWND hwnd, const QRect& windowRect)
{
    Window* w = Find(hwnd);
    if (w && w->widget && w->surfaceWidget) {
        MenuBarPixelsChanged(hwnd, windowRect);
        w->widget->update(windowRect);
    }
}

void PaintNonClient(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w || !w->widget || !w->surfaceWidget)
        return;
    // Without a frame there is nothing to paint, so the flag is cleared.
    if (w->nc.isNull()) {
        w->ncDirty = false;
        return;
    }
    // The paint is deferred by leaving ncDirty set; ShownByQt and PaintNow send it later.
    if (!::IsWindowVisible(hwnd) || !w->redraw || w->destroying) {
        w->ncDirty = true;
        return;
    }
    // Cleared before sending, so a handler that dirties the frame again leaves the flag set.
    w->ncDirty = false;
    ::SendMessage(hwnd, WM_NCPAINT, 1, 0);
    // The handler may have destroyed the window, so the record is looked up again.
    if ((w = Find(hwnd)) != nullptr && w->widget)
        w->widget->update();
}

void SchedulePaint(HWND hwnd)
{
    Window* w = Find(hwnd);
    // paintPosted keeps a window to one posted request. Low priority lets other events go first.
    if (!w || w->paintPosted || !w->bridge || w->update.isEmpty())
        return;
    w->paintPosted = true;
    QCoreApplication::postEvent(w->bridge, new QEvent(Bridge::PaintRequestType()), Qt::LowEventPriority);
}

void PaintNow(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        return;
    // The frame is painted before the client area.
    if (w->ncDirty && ::IsWindowVisible(hwnd))
        PaintNonClient(hwnd);
    if ((w = Find(hwnd)) == nullptr || w->update.isEmpty() || !w->redraw || !::IsWindowVisible(hwnd) ||
        w->destroying)
        return;
    // Counts BeginPaint calls to tell whether the WM_PAINT handler validated anything.
    const int before = w->beginPaints;
    ::SendMessage(hwnd, WM_PAINT, 0, 0);
    if ((w = Find(hwnd)) == nullptr)
        return;
    if (w->beginPaints == before) {
        // Nothing validated the region: Windows would ask again forever.
        w->update = QRegion();
        w->erase = false;
    } else if (!w->update.isEmpty()) {
        SchedulePaint(hwnd); // invalidated again while painting
    }
}

void ShownByQt(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (w && !w->parent) {
        const Window* owner = w->owner ? Find(w->owner) : nullptr;
        // The owner is hidden, so this window is marked to be shown again once its owner is
        // active.
        if (owner && owner->widget && !owner->widget->isVisible())
            w->shownBeforeOwner = true;
        RaiseOwnedWindows(hwnd, false);
    }
    w = Find(hwnd);
    if (w && w->ncDirty)
        PaintNonClient(hwnd);
    if ((w = Find(hwnd)) != nullptr && !w->update.isEmpty())
        SchedulePaint(hwnd);
}

} // namespace wnd

using namespace wnd;

// ---------------------------------------------------------------- invalidation

namespace {

// Applies an update-region change to the window and, as Windows does when the window
// does not clip its children, to the children it covers.
void ChangeUpdate(HWND hWnd, const QRegion& region, bool invalidate, bool erase, bool allChildren, bool noChildren)
{
    Window* w = Find(hWnd);
    if (!w)
        return;
    // Only the part inside the client area counts.
    const QRegion r = region & QRect(QPoint(0, 0), ClientSize(w));
    if (invalidate) {
        if (!r.isEmpty()) {
            w->update += r;
            if (erase)
                w->erase = true;
            SchedulePaint(hWnd);
            if (!w->surfaceWidget && w->widget)
                w->widget->update(r); // a control's widget paints itself
        }
    } else {
        w->update -= r;
        if (w->update.isEmpty())
            w->erase = false;
    }
    // Children are included with allChildren, or when noChildren is not set and the window lacks
    // WS_CLIPCHILDREN.
    const bool children = allChildren || (!noChildren && !(w->style & WS_CLIPCHILDREN));
    if (!children)
        return;
    // The loop runs over a copy, so it does not depend on the list staying the same.
    const std::vector<HWND> list = w->children;
    for (HWND c : list) {
        Window* cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        const QRect cr = RelativeRect(cw);
        const QRegion part = r & cr;
        if (part.isEmpty())
            continue;
        // The child's part is moved into the child's client coordinates. With cr at (10,20) and
        // NcOrigin (2,2), the point (15,25) becomes (3,3).
        const QPoint offset = cr.topLeft() + NcOrigin(cw);
        ChangeUpdate(c, part.translated(-offset), invalidate, erase, allChildren, noChildren);
    }
}

// A null rectangle means the whole client area. A rectangle is clipped to the client area, and an
// unknown window gives an empty region.
QRegion ClientRegion(HWND hWnd, LPCRECT rect)
{
    Window* w = Find(hWnd);
    const QRect client(QPoint(0, 0), w ? ClientSize(w) : QSize());
    return rect ? QRegion(ToQ(*rect) & client) : QRegion(client);
}

} // namespace

BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase)
{
    // A null handle invalidates every top-level window whole.
    if (!hWnd) {
        const std::vector<HWND> tops = TopLevels();
        for (HWND t : tops)
            ::InvalidateRect(t, nullptr, bErase);
        return TRUE;
    }
    if (!Find(hWnd))
        return FALSE;
    ChangeUpdate(hWnd, ClientRegion(hWnd, lpRect), true, bErase != 0, false, false);
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    if (!Find(hWnd))
        return FALSE;
    QRegion region;
    // A null region means the whole client area. A region handle that cannot be read fails the
    // call.
    if (!hRgn)
        region = ClientRegion(hWnd, nullptr);
    else if (!GdiGetRegion(hRgn, &region))
        return FALSE;
    ChangeUpdate(hWnd, region, true, bErase != 0, false, false);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, LPCRECT lpRect)
{
    if (!Find(hWnd))
        return FALSE;
    ChangeUpdate(hWnd, ClientRegion(hWnd, lpRect), false, false, false, false);
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!Find(hWnd))
        return FALSE;
    // Paints synchronously instead of waiting for the posted request.
    PaintNow(hWnd);
    return TRUE;
}

namespace {

// Sends a pending WM_ERASEBKGND through a DC clipped to the update region. The region stays, so
// WM_PAINT still follows.
void SendEraseNow(HWND hWnd)
{
    Window* w = Find(hWnd);
    if (!w || !w->erase || w->update.isEmpty())
        return;
    w->erase = false;
    const QRegion clip = w->update;
    CDC dc;
    // SurfaceForDC leaves held pixels unwritten; PrepareDC writes them before the DC first uses
    // the surface.
    dc.AttachSurface(SurfaceForDC(hWnd), &clip);
    PrepareDC(&dc, hWnd);
    ::SendMessage(hWnd, WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc(), 0);
    dc.DetachSurface();
    SurfaceChanged(hWnd, clip.boundingRect());
}

// Depth first, with each parent before its children. The same flag is passed down, so the whole
// subtree is visited.
void UpdateTree(HWND hWnd, bool children, bool eraseOnly)
{
    if (eraseOnly)
        SendEraseNow(hWnd);
    else
        PaintNow(hWnd);
    Window* w = Find(hWnd);
    if (!w || !children)
        return;
    const std::vector<HWND> list = w->children;
    for (HWND c : list)
        UpdateTree(c, children, eraseOnly);
}

} // namespace

BOOL RedrawWindow(HWND hWnd, LPCRECT lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    // A null handle means the desktop.
    if (!hWnd)
        hWnd = DesktopHandle();
    Window* w = Find(hWnd);
    if (!w)
        return FALSE;
    QRegion region;
    if (hrgnUpdate) {
        if (!GdiGetRegion(hrgnUpdate, &region))
            return FALSE;
    } else {
        region = ClientRegion(hWnd, lprcUpdate);
    }
    const bool all = flags & RDW_ALLCHILDREN;
    const bool none = flags & RDW_NOCHILDREN;
    // RDW_INVALIDATE wins when both it and RDW_VALIDATE are set.
    if (flags & RDW_INVALIDATE)
        ChangeUpdate(hWnd, region, true, (flags & RDW_ERASE) != 0, all, none);
    else if (flags & RDW_VALIDATE)
        ChangeUpdate(hWnd, region, false, false, all, none);
    if (flags & RDW_FRAME)
        PaintNonClient(hWnd);
    // The same child rule as ChangeUpdate. RDW_UPDATENOW wins over RDW_ERASENOW.
    const bool children = all || (!none && !(w->style & WS_CLIPCHILDREN));
    if (flags & RDW_UPDATENOW)
        UpdateTree(hWnd, children, false);
    else if (flags & RDW_ERASENOW)
        UpdateTree(hWnd, children, true);
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
    Window* w = Find(hWnd);
    if (!w)
        return FALSE;
    // Sends any pending erase first. That may destroy the window, so it is looked up again.
    if (bErase)
        SendEraseNow(hWnd);
    if ((w = Find(hWnd)) == nullptr)
        return FALSE;
    const QRect r = w->update.boundingRect();
    if (lpRect)
        *lpRect = r.isEmpty() ? RECT{0, 0, 0, 0} : ToR(r);
    return !r.isEmpty();
}
