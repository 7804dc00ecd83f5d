// Menu bars of drawn menus (DrawnMenu.h): their items, the hot item a frame draws
// itself, the menus' background brush, the colours that depend on it, and the
// host and display the styles adapt to.
#include "app/DrawnMenu.h"

#include "app/MenuColors.h"
#include "app/MenuPaint.h"

#include "platform/frames/CDocTemplate.h"
#include "platform/frames/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/SystemSettings.h"
#include "platform/wnd/WindowDC.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr COLORREF kLavender = RGB(243, 242, 255);
constexpr COLORREF kBarColor = RGB(152, 149, 192);
constexpr COLORREF kSelection9 = RGB(224, 223, 244);
constexpr int kPatternHeight = 20;

// The host is a current desktop, never a remote session, unless a test plays another.
int g_operatingSystemCode = 7;
BOOL g_remoteSession = FALSE;
CDrawnMenuItemData* g_hotBarItem = nullptr;

COLORREF Sys(int index) { return ::GetSysColor(index); }

MenuDisplay ReadDisplay()
{
    MenuDisplay display;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    display.colours = (dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) ? dc.GetDeviceCaps(SIZEPALETTE) : 64000;
    HIGHCONTRAST contrast{};
    contrast.cbSize = sizeof(contrast);
    if (::SystemParametersInfo(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0))
        display.highContrast = (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
    return display;
}

MenuDisplay& DisplayState()
{
    static MenuDisplay display = ReadDisplay();
    return display;
}

// Displays of 256 colours or fewer draw solid colours.
bool FewColours() { return DisplayState().colours <= 256; }


// The shadow an open item casts on the bar in its right 4 pixels: each column from the
// colour just right of the item (`ground` when there is none), darker downwards,
// darker inwards.
void DrawBarShadow(CDC* dc, const RECT& item, COLORREF ground)
{
    const int height = item.bottom - item.top;
    if (FewColours()) {
        for (int x : {item.right - 4, item.right - 3})
            if (height > 4)
                dc->FillSolidRect(x, item.top + 4, 1, height - 4, Sys(COLOR_BTNSHADOW));
        return;
    }
    COLORREF base = dc->GetPixel(item.right, item.top);
    if (base == CLR_INVALID)
        base = ground;
    for (int column = 0; column < 4; ++column) {
        const int k = 6 * (column + 1);
        const int x = item.right - 1 - column;
        for (int row = 0; row < height; ++row) {
            const int steps = row < 4 ? 0 : std::min(row - 3, 5);
            dc->SetPixel(x, item.top + row, DarkenColor(k * steps, base));
        }
    }
}

struct CachedBrush {
    int kind; // 0 solid, 1 gradient pattern
    COLORREF color;
    std::unique_ptr<CBrush> brush;
    std::unique_ptr<CBitmap> pattern;
};

// The process's brushes, the most recently used first.
std::vector<CachedBrush>& Brushes()
{
    static std::vector<CachedBrush> brushes;
    return brushes;
}

HBRUSH CachedBrushOf(int kind, COLORREF color)
{
    auto& brushes = Brushes();
    auto it = std::find_if(brushes.begin(), brushes.end(),
                           [&](const CachedBrush& b) { return b.kind == kind && b.color == color; });
    if (it != brushes.end()) {
        std::rotate(brushes.begin(), it, it + 1);
        return (HBRUSH)brushes.front().brush->GetSafeHandle();
    }
    CachedBrush made{kind, color, std::make_unique<CBrush>(), nullptr};
    if (kind == 0) {
        if (!made.brush->CreateSolidBrush(color))
            return nullptr;
    } else {
        // A horizontal gradient from the bar colour to it lightened, as wide as the
        // screen and a little more, in whole bytes of pixels.
        const int width = (::GetSystemMetrics(SM_CXSCREEN) + 16) / 8 * 8;
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        made.pattern = std::make_unique<CBitmap>();
        // Compatible with the screen, not with the empty memory DC (which is monochrome).
        if (width <= 0 || !made.pattern->CreateCompatibleBitmap(nullptr, width, kPatternHeight))
            return nullptr;
        CBitmap* old = memory.SelectObject(made.pattern.get());
        FillGradient(&memory, RECT{0, 0, width, kPatternHeight}, color, LightenColor(110, color), true, false);
        memory.SelectObject(old);
        if (!made.brush->CreatePatternBrush(made.pattern.get()))
            return nullptr;
    }
    brushes.insert(brushes.begin(), std::move(made));
    return (HBRUSH)brushes.front().brush->GetSafeHandle();
}

// The colour a brush paints: the colour a cached brush was made from (a
// gradient pattern's starts with it), a solid brush's own; false for others.
bool BrushColour(HBRUSH brush, COLORREF& colour)
{
    for (const CachedBrush& b : Brushes())
        if ((HBRUSH)b.brush->GetSafeHandle() == brush) {
            colour = b.color;
            return true;
        }
    LOGBRUSH lb{};
    if (::GetObjectA(brush, sizeof(lb), &lb) != sizeof(lb) || lb.lbStyle != BS_SOLID)
        return false;
    colour = lb.lbColor;
    return true;
}

HBRUSH MenuBackgroundOf(HMENU menu)
{
    MENUINFO info;
    info.fMask = MIM_BACKGROUND;
    return ::GetMenuInfo(menu, &info) ? info.hbrBack : nullptr;
}

void SetBackgroundOf(HMENU menu, HBRUSH brush)
{
    if (!dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(menu)))
        return;
    MENUINFO info;
    info.fMask = MIM_BACKGROUND;
    info.hbrBack = brush;
    ::SetMenuInfo(menu, &info);
}

bool FlatMenus()
{
    BOOL flat = FALSE;
    return ::SystemParametersInfo(SPI_GETFLATMENU, 0, &flat, 0) && flat;
}

// The colour of `menu`'s background brush, when it has one.
bool MenuBrushColour(HMENU menu, COLORREF& colour)
{
    HBRUSH brush = menu ? MenuBackgroundOf(menu) : nullptr;
    return brush && BrushColour(brush, colour);
}

} // namespace

COLORREF MenuColor(HMENU menu)
{
    COLORREF colour;
    if (MenuBrushColour(menu, colour))
        return colour;
    if (g_operatingSystemCode == 7 && FlatMenus())
        return Sys(COLOR_MENUBAR);
    return Sys(COLOR_MENU);
}

COLORREF MenuBackgroundColor(HMENU menu)
{
    COLORREF colour;
    if (MenuBrushColour(menu, colour))
        return colour;
    if (g_operatingSystemCode == 7 && (FlatMenus() || ::IsThemeActive()))
        return Sys(COLOR_MENUBAR);
    return Sys(COLOR_MENU);
}

COLORREF HighlightBlendColor()
{
    if (DisplayState().highContrast)
        return Sys(COLOR_HIGHLIGHT);
    if (FewColours())
        return Sys(COLOR_WINDOW);
    return MixColors70(Sys(COLOR_WINDOW), Sys(COLOR_HIGHLIGHT));
}

bool MenuFewColors() { return FewColours(); }

const MenuDisplay& CDrawnMenu::Display() { return DisplayState(); }

MenuDisplay CDrawnMenu::SetDisplayForTesting(const MenuDisplay& display)
{
    const MenuDisplay previous = DisplayState();
    DisplayState() = display;
    return previous;
}

BOOL CDrawnMenu::HasGradientFill() { return g_operatingSystemCode != 3; }

int CDrawnMenu::OperatingSystemCode() { return g_operatingSystemCode; }
BOOL CDrawnMenu::IsRemoteSession() { return g_remoteSession; }

int CDrawnMenu::SetHostForTesting(int code, BOOL remote)
{
    const int previous = g_operatingSystemCode;
    g_operatingSystemCode = code;
    g_remoteSession = remote;
    return previous;
}

CDrawnMenuItemData* CDrawnMenu::HotBarItem() { return g_hotBarItem; }
void CDrawnMenu::SetHotBarItem(CDrawnMenuItemData* record) { g_hotBarItem = record; }

UINT_PTR SetFreeTimer(CWnd* wnd, UINT period)
{
    if (!wnd || !::IsWindow(wnd->GetSafeHwnd()))
        return 0;
    for (UINT_PTR id = 31; id <= 99; ++id)
        if (wnd->SetTimer(id, period, nullptr))
            return id;
    return 0;
}

HBRUSH CDrawnMenu::GetBackgroundBrush()
{
    switch (GetMenuStyle()) {
    case 2:
    case 3:
        return CachedBrushOf(0, Sys(COLOR_BTNFACE));
    case 8:
    case 9:
        return CachedBrushOf(FewColours() || DisplayState().highContrast ? 0 : 1, kBarColor);
    default:
        return nullptr;
    }
}

void CDrawnMenu::SetMenuBackground(HMENU menu)
{
    HBRUSH brush = GetBackgroundBrush();
    if (!brush)
        return;
    SetBackgroundOf(menu, brush);
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;)
        if (auto* documents = dynamic_cast<CMultiDocTemplate*>(app->GetNextDocTemplate(pos)))
            SetBackgroundOf(documents->m_hMenuShared, brush);
}

BOOL CDrawnMenu::RedrawMenuBarItem(CWnd* wnd, CMenu* menu, int position, UINT state)
{
    if (position == -1 || !wnd || !menu || !::IsWindow(wnd->GetSafeHwnd()))
        return FALSE;
    const HWND hwnd = wnd->GetSafeHwnd();
    const HMENU h = menu->GetSafeHmenu();
    RECT item{};
    if (!::GetMenuItemRect(hwnd, h, (UINT)position, &item))
        return FALSE;
    // Only owner-drawn items carry item data (a popup's state word holds no type bits).
    const UINT_PTR data = ::AfxGetMenuItemData(h, (UINT)position, MF_BYPOSITION);
    if (!data)
        return FALSE;
    CRect window;
    wnd->GetWindowRect(&window);
    ::OffsetRect(&item, -window.left, -window.top);
    CWindowDC dc(wnd);
    CFont font;
    const LOGFONTA lf = MenuFont(false);
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    const HMENU sub = ::GetSubMenu(h, position);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemID = sub ? (UINT)reinterpret_cast<UINT_PTR>(sub) : ::GetMenuItemID(h, position);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hwndItem = reinterpret_cast<HWND>(h);
    draw.hDC = dc.GetSafeHdc();
    draw.rcItem = item;
    draw.itemData = data;
    wnd->SendMessage(WM_DRAWITEM, 0, (LPARAM)&draw);
    dc.SelectObject(old);
    g_hotBarItem = reinterpret_cast<CDrawnMenuItemData*>(draw.itemData);
    return TRUE;
}

void CDrawnMenu::RememberBarItem(CDC* dc, const RECT& r3)
{
    const HWND window = ::WindowFromDC(dc->GetSafeHdc());
    RECT on{};
    if (!window || !::GetWindowRect(window, &on))
        return;
    m_barItemRect = r3;
    ::OffsetRect(&m_barItemRect, on.left, on.top);
}

void CDrawnMenu::InvalidateBarItem(CWnd* owner) const
{
    if (!owner || !::IsWindow(owner->GetSafeHwnd()) || ::IsRectEmpty(&m_barItemRect))
        return;
    // With room for the open item's shadow; the bar lies in the frame.
    RECT r = m_barItemRect;
    r.right += 10;
    r.bottom += 10;
    owner->ScreenToClient(&r);
    owner->RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void CDrawnMenu::DrawBarItem(CDC* dc, const CDrawnMenuItemData* record, const RECT& item, UINT state)
{
    // Styles 2 and 3 draw their bar items as 8 and 9 do, in their own colours and
    // with solid fills: hot, the selection colour in a highlight frame; open, the
    // popup's side-bar colour (the popup joins it there) in a dark frame with a
    // shadow at the right.
    const int style = GetMenuStyle();
    const bool lavender = style == 8 || style == 9;
    const bool highContrast = DisplayState().highContrast;
    const bool few = FewColours();
    const bool hot = (state & ODS_HOTLIGHT) != 0;
    const bool inactive = (state & ODS_INACTIVE) != 0;
    const bool lit = (state & (ODS_SELECTED | ODS_HOTLIGHT)) && !inactive;
    const bool grayed = (state & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const COLORREF back = MenuBackgroundColor(nullptr);
    RECT r3 = item;
    r3.right -= 4;
    // Where the popup joins the item: a lit item that is not inactive, in screen
    // coordinates (the item is in those of the window the DC belongs to).
    if (lit)
        RememberBarItem(dc, r3);

    // The ground: the menu's background brush, its pattern from the bar's left edge.
    if (HBRUSH ground = MenuBackgroundOf(m_hMenu)) {
        const CPoint old = dc->SetBrushOrg(0, 0);
        ::FillRect(dc->GetSafeHdc(), &item, ground);
        dc->SetBrushOrg(old);
    } else {
        dc->FillSolidRect(&item, lavender ? kBarColor : back);
    }
    if (lit) {
        COLORREF frame = highContrast ? Sys(COLOR_BTNTEXT) : Sys(COLOR_HIGHLIGHT);
        if (!hot) {
            // Its popup is open: a darker frame and a shadow at its right.
            frame = highContrast ? Sys(COLOR_BTNTEXT) : DarkenColor(128, back);
            DrawBarShadow(dc, item, lavender ? kBarColor : back);
        }
        if (lavender) {
            if (few)
                dc->FillSolidRect(&r3, kLavender);
            else
                FillGradient(dc, r3, kLavender, hot ? kSelection9 : kBarColor, false, true);
        } else {
            const COLORREF side = few ? Sys(COLOR_BTNFACE) : MixColors86(back, Sys(COLOR_WINDOW));
            dc->FillSolidRect(&r3, hot ? HighlightBlendColor() : side);
        }
        FrameInColour(dc, r3, frame);
    }
    const COLORREF color = grayed || inactive ? (lavender && few ? kLavender : Sys(COLOR_GRAYTEXT))
                                              : Sys(COLOR_MENUTEXT);
    DrawMenuLabel(dc, record->m_text, r3, (state & ODS_DEFAULT) != 0, color, DT_CENTER);
}
