// Cursors, icons, system metrics and parameters.
#include "platform/wnd/WndShared.h"
#include "platform/wnd/SystemSettings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QToolTip>
#include <QCursor>

#include <unordered_map>

namespace wnd {

namespace {

// Maps Win32 cursor, icon, metric and system-parameter calls onto Qt. Images registered by id as
// ARGB pixels sit in resource maps; LoadCursor and LoadIcon build handle objects from them on
// first use and cache them, and registering an id again drops the cached object so the next load
// rebuilds it. SetCursor and ShowCursor record the current cursor and a show count, then apply
// both to the capture window or else the window last noted under the mouse. Metrics and parameters
// come from the primary screen when a GUI application exists, else from fixed values.
struct ImageResource {
    QImage image;
    QPoint hotSpot;
};

std::unordered_map<UINT, ImageResource>& CursorResources()
{
    static std::unordered_map<UINT, ImageResource> map;
    return map;
}

std::unordered_map<UINT, ImageResource>& IconResources()
{
    static std::unordered_map<UINT, ImageResource> map;
    return map;
}

// Cursors hold Qt pixmaps, which must not outlive the Qt application: they are never freed.
std::unordered_map<UINT, std::unique_ptr<HCURSOR__>>& LoadedCursors()
{
    static auto* map = new std::unordered_map<UINT, std::unique_ptr<HCURSOR__>>;
    return *map;
}

std::unordered_map<UINT, std::unique_ptr<HICON__>>& LoadedIcons()
{
    static std::unordered_map<UINT, std::unique_ptr<HICON__>> map;
    return map;
}

HCURSOR g_current = nullptr;
HWND g_mouseWindow = nullptr;
// Running total of ShowCursor calls; below zero, ApplyCursor shows a blank cursor.
int g_showCount = 0;

// False with no application or with a core application only; Qt GUI calls are skipped then.
bool GuiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QImage FromArgb(int width, int height, const DWORD* pixels)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, pixels[(size_t)y * (size_t)width + (size_t)x]);
    return image;
}

} // namespace

HCURSOR StandardCursor(UINT id)
{
    // Only ids in this table are standard cursors; any other id gives null.
    static const std::unordered_map<UINT, Qt::CursorShape> shapes = {
        {32512, Qt::ArrowCursor},    {32513, Qt::IBeamCursor},       {32514, Qt::WaitCursor},
        {32515, Qt::CrossCursor},    {32516, Qt::UpArrowCursor},     {32640, Qt::SizeAllCursor},
        {32641, Qt::ArrowCursor},    {32642, Qt::SizeFDiagCursor},   {32643, Qt::SizeBDiagCursor},
        {32644, Qt::SizeHorCursor},  {32645, Qt::SizeVerCursor},     {32646, Qt::SizeAllCursor},
        {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor}, {32650, Qt::BusyCursor},
        {32651, Qt::WhatsThisCursor}};
    // Each standard cursor is built once per id and the same handle is returned to every caller.
    static auto* cursors = new std::unordered_map<UINT, std::unique_ptr<HCURSOR__>>;
    auto shape = shapes.find(id);
    if (shape == shapes.end())
        return nullptr;
    std::unique_ptr<HCURSOR__>& c = (*cursors)[id];
    if (!c) {
        c = std::make_unique<HCURSOR__>();
        c->cursor = QCursor(shape->second);
    }
    return c.get();
}

void ApplyCursor(HWND hwnd, HCURSOR cursor)
{
    QWidget* widget = WidgetOf(hwnd);
    if (!widget)
        return;
    // A null or hidden cursor, or a negative show count, gives a blank cursor.
    if (!cursor || cursor->hidden || g_showCount < 0)
        widget->setCursor(Qt::BlankCursor);
    else
        widget->setCursor(cursor->cursor);
}

void NoteMouseWindow(HWND hwnd) { g_mouseWindow = hwnd; }

void ShowToolTip(HWND hwnd, const RECT& area, const char* text)
{
    Window* w = Find(hwnd);
    if (!w || !w->widget || !text || !*text || !GuiApp())
        return;
    // With a surface widget the area is shifted by NcOrigin into the widget's coordinates.
    const QPoint origin = w->surfaceWidget ? NcOrigin(w) : QPoint();
    // RECT's right and bottom are exclusive and QRect's corners inclusive, so {0,0,10,5} becomes
    // 0,0 to 9,4.
    const QRect rect(QPoint(area.left, area.top) + origin, QPoint(area.right - 1, area.bottom - 1) + origin);
    QToolTip::showText(QCursor::pos(), QString::fromUtf8(text), w->widget, rect);
}

void HideToolTip()
{
    if (GuiApp())
        QToolTip::hideText();
}

} // namespace wnd

using namespace wnd;

void AfxRegisterCursorResource(UINT id, int width, int height, const DWORD* argbPixels, int hotX, int hotY)
{
    if (width <= 0 || height <= 0 || !argbPixels)
        return;
    CursorResources()[id] = ImageResource{FromArgb(width, height, argbPixels), QPoint(hotX, hotY)};
    // Dropping the cached cursor makes the next LoadCursor build it from the new image.
    LoadedCursors().erase(id);
}

void AfxRegisterIconResource(UINT id, int width, int height, const DWORD* argbPixels)
{
    if (width <= 0 || height <= 0 || !argbPixels)
        return;
    // The hot spot is the centre: a 32x32 image gives 16,16.
    IconResources()[id] = ImageResource{FromArgb(width, height, argbPixels), QPoint(width / 2, height / 2)};
    LoadedIcons().erase(id);
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    if (!IS_INTRESOURCE(lpCursorName))
        return nullptr;
    const UINT id = (UINT)(UINT_PTR)lpCursorName;
    // A null instance asks for a standard cursor by id.
    if (!hInstance)
        return StandardCursor(id);
    auto res = CursorResources().find(id);
    // Without a GUI application no cursor is built, since a QPixmap needs one.
    if (res == CursorResources().end() || !GuiApp())
        return nullptr;
    std::unique_ptr<HCURSOR__>& c = LoadedCursors()[id];
    if (!c) {
        c = std::make_unique<HCURSOR__>();
        c->cursor = QCursor(QPixmap::fromImage(res->second.image), res->second.hotSpot.x(), res->second.hotSpot.y());
    }
    return c.get();
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName)
{
    if (!IS_INTRESOURCE(lpIconName))
        return nullptr;
    const UINT id = (UINT)(UINT_PTR)lpIconName;
    // Standard icons are cached under id plus 0x10000 so they do not collide with resource icons:
    // id 32512 with no instance uses key 0x17F00.
    std::unique_ptr<HICON__>& icon = LoadedIcons()[hInstance ? id : id + 0x10000];
    if (icon)
        return icon.get();
    if (hInstance) {
        auto res = IconResources().find(id);
        if (res == IconResources().end()) {
            // operator[] above inserted an empty entry; erasing it keeps failed loads out of the
            // cache, so a later registration can succeed.
            LoadedIcons().erase(id);
            return nullptr;
        }
        icon = std::make_unique<HICON__>();
        icon->image = res->second.image;
        icon->hotSpot = res->second.hotSpot;
        return icon.get();
    }
    QStyle::StandardPixmap pixmap;
    switch (id) {
    case 32512: pixmap = QStyle::SP_DesktopIcon; break;
    case 32513: pixmap = QStyle::SP_MessageBoxCritical; break;
    case 32514: pixmap = QStyle::SP_MessageBoxQuestion; break;
    case 32515: pixmap = QStyle::SP_MessageBoxWarning; break;
    case 32516: pixmap = QStyle::SP_MessageBoxInformation; break;
    case 32517: pixmap = QStyle::SP_ComputerIcon; break;
    // Unknown ids also remove their empty cache entry before failing.
    default: LoadedIcons().erase(id + 0x10000); return nullptr;
    }
    icon = std::make_unique<HICON__>();
    // Without a QApplication there is no style, and the icon stays a transparent 32x32 image.
    icon->image = QImage(32, 32, QImage::Format_ARGB32);
    icon->image.fill(Qt::transparent);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        icon->image = QApplication::style()->standardIcon(pixmap).pixmap(32, 32).toImage().convertToFormat(
            QImage::Format_ARGB32);
    icon->hotSpot = QPoint(16, 16);
    return icon.get();
}

// Loaded cursors are shared, as on Windows.
BOOL DestroyCursor(HCURSOR) { return TRUE; }

HCURSOR SetCursor(HCURSOR hCursor)
{
    const HCURSOR previous = g_current;
    g_current = hCursor;
    // Capture takes precedence over the window under the mouse; when neither is a known window,
    // only the recorded cursor changes.
    const HWND target = ::GetCapture() ? ::GetCapture() : g_mouseWindow;
    if (Find(target))
        ApplyCursor(target, hCursor);
    return previous;
}

HCURSOR GetCursor() { return g_current; }

int ShowCursor(BOOL bShow)
{
    // The count accumulates: after two hides, the first show leaves it at -1 and still blank, and
    // the second brings it to 0.
    g_showCount += bShow ? 1 : -1;
    const HWND target = ::GetCapture() ? ::GetCapture() : g_mouseWindow;
    if (Find(target))
        ApplyCursor(target, g_current);
    return g_showCount;
}

UINT GetDoubleClickTime()
{
    if (GuiApp())
        return (UINT)QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // 500 milliseconds without a GUI application.
    return 500;
}

int GetSystemMetrics(int nIndex)
{
    // 1024x768 is used without a GUI application or primary screen.
    QRect screen(0, 0, 1024, 768);
    QRect available = screen;
    if (GuiApp())
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            screen = s->geometry();
            available = s->availableGeometry();
        }
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN: return screen.width();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return screen.height();
    case SM_CXFULLSCREEN: return available.width();
    // The full-screen height excludes one caption height of 19.
    case SM_CYFULLSCREEN: return available.height() - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION:
    case SM_CYMENU: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_SWAPBUTTON:
    case SM_REMOTESESSION: return 0;
    // Every index not listed reports 0.
    default: return 0;
    }
}

BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT)
{
    // Window managers on X give menus no shadow: the menus' owners may draw their own.
    static BOOL dropShadows = FALSE;
    if (uiAction == SPI_SETDROPSHADOW) {
        dropShadows = pvParam != nullptr; // the value itself, as Windows takes it
        return TRUE;
    }
    // Window managers on X move and size windows whole; the setting can be
    // turned off (in uiParam, as Windows takes it) for windows that track an outline.
    static BOOL dragFullWindows = TRUE;
    if (uiAction == SPI_SETDRAGFULLWINDOWS) {
        dragFullWindows = uiParam != 0;
        return TRUE;
    }
    // Menus are drawn the classic way and no high-contrast scheme is on,
    // unless set otherwise (SPI_SETFLATMENU takes the value itself, as Windows
    // does; SPI_SETHIGHCONTRAST its record).
    static BOOL flatMenus = FALSE;
    static DWORD highContrastFlags = 0;
    if (uiAction == SPI_SETFLATMENU) {
        flatMenus = pvParam != nullptr;
        return TRUE;
    }
    if (uiAction == SPI_SETHIGHCONTRAST) {
        const auto* hc = static_cast<const HIGHCONTRAST*>(pvParam);
        if (!hc || hc->cbSize != sizeof(HIGHCONTRAST))
            return FALSE;
        // Only the on flag is kept; other flags are dropped.
        highContrastFlags = hc->dwFlags & HCF_HIGHCONTRASTON;
        return TRUE;
    }
    // Every remaining get action needs a buffer; a null one fails.
    if (!pvParam)
        return FALSE;
    switch (uiAction) {
    case SPI_GETFLATMENU:
        *static_cast<BOOL*>(pvParam) = flatMenus;
        return TRUE;
    case SPI_GETHIGHCONTRAST: {
        auto* hc = static_cast<HIGHCONTRAST*>(pvParam);
        if (hc->cbSize != sizeof(HIGHCONTRAST))
            return FALSE;
        hc->dwFlags = highContrastFlags;
        hc->lpszDefaultScheme = nullptr;
        return TRUE;
    }
    case SPI_GETDROPSHADOW:
        *static_cast<BOOL*>(pvParam) = dropShadows;
        return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
        *static_cast<BOOL*>(pvParam) = dragFullWindows;
        return TRUE;
    case SPI_GETWORKAREA: {
        QRect area(0, 0, 1024, 768);
        if (GuiApp())
            if (QScreen* s = QGuiApplication::primaryScreen())
                area = s->availableGeometry();
        *static_cast<RECT*>(pvParam) = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
        return TRUE;
    }
    case SPI_GETNONCLIENTMETRICS: {
        NONCLIENTMETRICS* m = static_cast<NONCLIENTMETRICS*>(pvParam);
        // The caller must set cbSize to the struct's size, else nothing is filled.
        if (m->cbSize != sizeof(NONCLIENTMETRICS))
            return FALSE;
        LOGFONTA font{};
        font.lfHeight = -11;
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = ANSI_CHARSET;
        font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        std::strcpy(font.lfFaceName, "Tahoma");
        m->iBorderWidth = 1;
        m->iScrollWidth = m->iScrollHeight = 16;
        m->iCaptionWidth = m->iCaptionHeight = 18;
        m->lfCaptionFont = font;
        // The caption font is a bold copy of the shared font, and the small caption font copies
        // it.
        m->lfCaptionFont.lfWeight = FW_BOLD;
        m->iSmCaptionWidth = m->iSmCaptionHeight = 12;
        m->lfSmCaptionFont = m->lfCaptionFont;
        m->iMenuWidth = m->iMenuHeight = 18;
        m->lfMenuFont = font;
        m->lfStatusFont = font;
        m->lfMessageFont = font;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

namespace {
BOOL g_themeActive = FALSE;
} // namespace

// Reports what AfxSetThemeActive last set, FALSE until then.
BOOL IsThemeActive() { return g_themeActive; }
void AfxSetThemeActive(BOOL active) { g_themeActive = active; }

BOOL MessageBeep(UINT)
{
    // Beeps only in a widget application; the call always reports success.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
    return TRUE;
}
