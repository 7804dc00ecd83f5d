// CPaintDC, CClientDC and CWindowDC (WindowDC.h): DCs on a window's retained surface that stop
// drawing when the window goes.
#include "platform/wnd/WindowDC.h"

#include "platform/wnd/CWnd.h"
#include "platform/wnd/WndInternal.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <memory>
#include <unordered_map>

// Each DC class gets runtime type information with CDC as its base.
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// Every live DC on a window's surface, so that destroying the window unbinds them.
std::unordered_map<CDC*, HWND>& WindowDCs()
{
    // The map is allocated once and never deleted, so DCs destroyed during static destruction can
    // still unbind themselves.
    static auto* dcs = new std::unordered_map<CDC*, HWND>;
    return *dcs;
}

// DCs made by ::GetDC and ::BeginPaint, released by ::ReleaseDC and ::EndPaint.
std::unordered_map<HDC, std::unique_ptr<CDC>>& OwnedDCs()
{
    // Each entry owns its CDC until ReleaseDC or EndPaint finds it by its HDC, moves it out and
    // destroys it.
    static auto* dcs = new std::unordered_map<HDC, std::unique_ptr<CDC>>;
    return *dcs;
}

// A client DC draws on the client surface; a window DC on the whole window's image.
// What the screen shows: the visible top-level windows over a black desktop. Screen
// DCs read it (eye-droppers, magnifiers); what they draw is not shown.
std::unordered_map<const CDC*, std::shared_ptr<QImage>>& ScreenImages()
{
    // The shared_ptr keeps the snapshot alive while the DC draws on it, because AttachSurface only
    // receives a raw pointer.
    static auto* images = new std::unordered_map<const CDC*, std::shared_ptr<QImage>>;
    return *images;
}

std::shared_ptr<QImage> ScreenSnapshot()
{
    // The image has the screen size from the system metrics, starts black, and stays all black
    // when the application has no QGuiApplication to grab widgets with.
    QSize size(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    auto image = std::make_shared<QImage>(size, QImage::Format_RGB32);
    image->fill(Qt::black);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return image;
    std::vector<HWND> tops;
    // TopLevels is ordered topmost first, so this walk collects the top-level windows from front
    // to back.
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT))
        tops.push_back(h);
    QPainter p(image.get());
    // Painting in reverse draws the back windows first, so the front ones cover them. For tops [A,
    // B], B is drawn and then A over it.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        QWidget* widget = wnd::WidgetOf(*it);
        // A window is drawn only when both its widget and its Win32 style say it is visible.
        if (widget && widget->isVisible() && ::IsWindowVisible(*it))
            p.drawPixmap(widget->geometry().topLeft(), widget->grab());
    }
    return image;
}

void BindScreen(CDC* dc)
{
    std::shared_ptr<QImage> image = ScreenSnapshot();
    dc->AttachSurface(image.get());
    // The snapshot is stored under the DC so that UnbindScreen can later drop it.
    ScreenImages()[dc] = std::move(image);
}

void UnbindScreen(CDC* dc)
{
    // Erase reports whether this DC held a snapshot, so calling this on a window DC or twice in a
    // row does nothing.
    if (ScreenImages().erase(dc))
        dc->DetachSurface();
}

void Bind(CDC* dc, HWND hwnd, const QRegion* clip, bool whole = false)
{
    // `whole` chooses the window's surface with its frame, otherwise the client surface that
    // SurfaceForDC gives.
    dc->AttachSurface(whole ? wnd::WindowSurfaceOf(hwnd) : wnd::SurfaceForDC(hwnd), clip);
    wnd::PrepareDC(dc, hwnd);
    dc->SetSurfaceObserver([hwnd, whole](const RECT& r) {
        // RECT right and bottom are exclusive and QRect corners inclusive: RECT{10,10,20,20}
        // becomes the 10x10 QRect from (10,10) to (19,19).
        const QRect changed(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        if (whole)
            wnd::WindowSurfaceChanged(hwnd, changed);
        else
            wnd::SurfaceChanged(hwnd, changed);
    });
    // Registering the DC lets DetachWindowDCs find it when the window is destroyed.
    WindowDCs()[dc] = hwnd;
}

void Unbind(CDC* dc)
{
    // A DC that DetachWindowDCs has already unbound is no longer in the map, so its observer and
    // surface are not touched twice.
    if (WindowDCs().erase(dc)) {
        dc->SetSurfaceObserver(nullptr);
        dc->DetachSurface();
    }
}

// BeginPaint into a given DC: binds it to the update region, validates it and erases.
bool BeginPaintInto(HWND hwnd, PAINTSTRUCT* ps, CDC* dc)
{
    *ps = PAINTSTRUCT{};
    // For an unknown window it fails and leaves the PAINTSTRUCT zeroed.
    wnd::Window* w = wnd::Find(hwnd);
    if (!w)
        return false;
    ++w->beginPaints;
    // This runs before w->surface.rect() is read, so the clip is taken against the surface as
    // SurfaceForDC leaves it.
    wnd::SurfaceForDC(hwnd);
    // Only the part of the update region that lies on the surface is painted.
    const QRegion clip = w->update & w->surface.rect();
    const bool erase = w->erase;
    // Clearing the update region and erase flag before any painting validates the window, so an
    // invalidation made during painting starts a fresh region.
    w->update = QRegion();
    w->erase = false;
    Bind(dc, hwnd, &clip);
    ps->hdc = dc->GetSafeHdc();
    const QRect box = clip.boundingRect();
    // rcPaint is the region's bounding box with exclusive right and bottom. A 5x5 box at (10,10)
    // gives {10,10,15,15}, and an empty region gives all zeros.
    ps->rcPaint = box.isEmpty() ? RECT{0, 0, 0, 0} : RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    if (erase && !clip.isEmpty()) {
        // Saving the DC state keeps whatever the WM_ERASEBKGND handler selects from leaking into
        // the painting that follows.
        const int saved = dc->SaveDC();
        // fErase stays TRUE when the handler returns 0, meaning the background was not erased.
        ps->fErase = !::SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)ps->hdc, 0);
        // The erase handler may have destroyed the window, which unbinds this DC. The state is
        // restored only while the DC is still bound.
        if (WindowDCs().count(dc))
            dc->RestoreDC(saved);
    }
    return true;
}

void EndPaintFrom(HWND hwnd, const PAINTSTRUCT* ps, CDC* dc)
{
    // The DC is unbound first. Then, if the window still exists, rcPaint is reported as changed,
    // converted to an inclusive QRect.
    Unbind(dc);
    if (ps && wnd::Find(hwnd))
        wnd::SurfaceChanged(hwnd, QRect(QPoint(ps->rcPaint.left, ps->rcPaint.top),
                                        QPoint(ps->rcPaint.right - 1, ps->rcPaint.bottom - 1)));
}

// A window's DC (its client area, or `whole` window); the screen for no window or the desktop; a DC
// that draws nothing for a window that is gone.
void BindWindowOrScreen(CDC* dc, HWND hwnd, bool whole)
{
    // There are three cases: a live window other than the desktop gets its own surface, a null
    // handle or the desktop gets a screen snapshot, and a destroyed window gets no surface, so its
    // drawing goes nowhere.
    if (hwnd && wnd::Find(hwnd) && hwnd != wnd::DesktopHandle())
        Bind(dc, hwnd, nullptr, whole);
    else if (!hwnd || hwnd == wnd::DesktopHandle())
        BindScreen(dc);
    else
        dc->AttachSurface(nullptr);
}

void ReleaseWindowOrScreen(CDC* dc)
{
    Unbind(dc);
    // Both are called because this DC may be bound either to a window or to the screen, and each
    // call ignores the other kind.
    UnbindScreen(dc);
}
} // namespace

namespace wnd {

void BindWindowDC(CDC* dc, HWND hwnd, QImage* surface, const QRegion* clip)
{
    // Unlike Bind, this sets no surface observer, and it binds no surface when the window no
    // longer exists.
    dc->AttachSurface(Find(hwnd) ? surface : nullptr, clip);
    PrepareDC(dc, hwnd);
    WindowDCs()[dc] = hwnd;
}

void ReleaseWindowDC(CDC* dc) { Unbind(dc); }

void DetachWindowDCs(HWND hwnd)
{
    // The DCs are collected first because Unbind erases from WindowDCs, which would invalidate the
    // loop's iterator.
    std::vector<CDC*> bound;
    for (const auto& [dc, h] : WindowDCs())
        if (h == hwnd)
            bound.push_back(dc);
    for (CDC* dc : bound)
        Unbind(dc);
}

} // namespace wnd

// ---------------------------------------------------------------- Win32 calls

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    // A PAINTSTRUCT is required, and an unknown window yields no DC.
    if (!lpPaint || !wnd::Find(hWnd))
        return nullptr;
    auto dc = std::make_unique<CDC>();
    if (!BeginPaintInto(hWnd, lpPaint, dc.get()))
        return nullptr;
    HDC h = dc->GetSafeHdc();
    // The HDC becomes the key under which EndPaint later finds and frees this CDC.
    OwnedDCs()[h] = std::move(dc);
    return h;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    if (!lpPaint)
        return FALSE;
    // Only DCs handed out by BeginPaint, GetDC or GetWindowDC are found here. Any other HDC makes
    // EndPaint return FALSE.
    auto it = OwnedDCs().find(lpPaint->hdc);
    if (it == OwnedDCs().end())
        return FALSE;
    // The CDC is taken out of the map before the paint ends, and it is destroyed when this scope
    // exits.
    std::unique_ptr<CDC> dc = std::move(it->second);
    OwnedDCs().erase(it);
    EndPaintFrom(hWnd, lpPaint, dc.get());
    return TRUE;
}

HDC GetDC(HWND hWnd)
{
    // A handle that names no window gets no DC. Null and the desktop handle instead give a screen
    // DC below.
    if (hWnd && (!wnd::Find(hWnd)))
        return nullptr;
    auto dc = std::make_unique<CDC>();
    if (!hWnd || hWnd == wnd::DesktopHandle())
        BindScreen(dc.get());
    else
        Bind(dc.get(), hWnd, nullptr);
    HDC h = dc->GetSafeHdc();
    OwnedDCs()[h] = std::move(dc);
    return h;
}

HDC GetWindowDC(HWND hWnd)
{
    // The desktop has no window image of its own, so it gets the same screen DC as GetDC(nullptr).
    if (!hWnd || hWnd == wnd::DesktopHandle())
        return ::GetDC(nullptr);
    if (!wnd::Find(hWnd))
        return nullptr;
    auto dc = std::make_unique<CDC>();
    Bind(dc.get(), hWnd, nullptr, true);
    HDC h = dc->GetSafeHdc();
    OwnedDCs()[h] = std::move(dc);
    return h;
}

HWND WindowFromDC(HDC hDC)
{
    if (!hDC)
        return nullptr;
    // This is a linear search of the bound window DCs. Screen, memory and already-unbound DCs are
    // not in the map, so they map to null.
    for (const auto& [dc, h] : WindowDCs())
        if (dc->GetSafeHdc() == hDC)
            return h;
    return nullptr;
}

int ReleaseDC(HWND, HDC hDC)
{
    // The window argument is ignored, and the DC is found by its HDC alone. An unknown HDC returns
    // 0.
    auto it = OwnedDCs().find(hDC);
    if (it == OwnedDCs().end())
        return 0;
    std::unique_ptr<CDC> dc = std::move(it->second);
    OwnedDCs().erase(it);
    Unbind(dc.get());
    UnbindScreen(dc.get());
    return 1;
}

// ---------------------------------------------------------------- wrappers

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    // When BeginPaintInto fails, the DC draws into nothing. m_ps was already zeroed, so the
    // destructor's EndPaintFrom reports no change.
    if (!BeginPaintInto(m_hWnd, &m_ps, this))
        AttachSurface(nullptr);
}

// Ending the paint in the destructor reports rcPaint as changed on the window.
CPaintDC::~CPaintDC() { EndPaintFrom(m_hWnd, &m_ps, this); }

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    // A null CWnd gives a null handle, so the DC reads a screen snapshot.
    BindWindowOrScreen(this, m_hWnd, false);
}

CClientDC::~CClientDC() { ReleaseWindowOrScreen(this); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    BindWindowOrScreen(this, m_hWnd, true);
}

CWindowDC::~CWindowDC() { ReleaseWindowOrScreen(this); }
