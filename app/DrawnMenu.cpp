/*
 * Owner-draws menus. A CDrawnMenu attaches to a menu handle and wraps each sub-menu in a
 * CDrawnMenu it owns. It rewrites each item, bitmap items excepted, as owner-drawn, with a
 * CDrawnMenuItemData record as item data; the record keeps the item's text, command id or sub-menu
 * handle, flags and icons. Frames route measuring, mnemonics and popup opening and closing through
 * static members that find the record's menu, and each popup reconverts its items as it opens.
 * Drawing follows a process-wide current style chosen among ten themes, with separate paths for
 * titles, bar items and popup items; popup items are painted off screen and copied in one go. Icon
 * sets are shared through CDrawnMenuIcons::All() and reference-counted by the records that use
 * them.
 */
#include "app/DrawnMenu.h"

#include "app/MenuColors.h"
#include "app/MenuGlyphs.h"
#include "app/MenuPaint.h"
#include "app/PopupMenuSubclass.h"

#include "platform/base/Clock.h"
#include "platform/controls/CImageList.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GradientFill.h"
#include "platform/wnd/CWnd.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

IMPLEMENT_DYNAMIC(CDrawnMenuItemData, CObject)
IMPLEMENT_DYNAMIC(CDrawnMenu, CMenu)

namespace {

// These are the fixed colours LookOf uses for styles 8 and 9: the text-area base, the icon-column
// gradient end, the selection fill, and the check box selected and unselected.
constexpr COLORREF kLavender = RGB(243, 242, 255);
constexpr COLORREF kBarColor = RGB(152, 149, 192);
constexpr COLORREF kSelection9 = RGB(224, 223, 244);
constexpr COLORREF kCheckedSelected = RGB(254, 128, 62);
constexpr COLORREF kChecked = RGB(255, 254, 226);
// These are the state bits an item keeps when RewriteOwnerDrawn or SetMenuText rewrites it; the
// item's type bits are set anew.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP;
// The host is a current desktop: the code of "XP and later".
constexpr int kOperatingSystemCode = 7;
// Each pair's first id is changed to its second while a popup shows (OnInitPopup) and changed back
// when the popup closes (OnClosePopup).
constexpr UINT kSystemIds[][2] = {{0xF060, 0xF061}, {0xF120, 0xF121}, {0xF020, 0xF021}}; // close first

// The process-wide set-up: the ten styles, in the order the list holds them.
struct MenuStyles {
    // Owns all ten themes for the process; CurrentMenuTheme and SetMenuStyle look them up by Id().
    std::vector<std::unique_ptr<CMenuTheme>> styles;
    // Starts at 2, one of the listed ids; SetMenuStyle accepts only an id some theme reports.
    int current = 2;
    MenuStyles()
    {
        for (int id : {6, 7, 0, 1, 2, 3, 8, 9, 4, 5}) {
            // Styles 2, 3, 8 and 9 get the bordered theme, and EraseBackground tells them apart by
            // that type.
            const bool bordered = id == 2 || id == 3 || id == 8 || id == 9;
            styles.push_back(bordered ? std::make_unique<CMenuThemeBordered>(id) : std::make_unique<CMenuTheme>(id));
        }
        // The popup-menu hook goes in with the first use of the styles and comes out when they are
        // destroyed at process exit.
        InstallPopupMenuHook();
    }
    ~MenuStyles() { RemovePopupMenuHook(); }
    // Copying is deleted, so the hook is installed once and removed once.
    MenuStyles(const MenuStyles&) = delete;
    MenuStyles& operator=(const MenuStyles&) = delete;
};

MenuStyles& Styles()
{
    // Built on the first call, so no theme or hook exists before some menu function needs the
    // styles.
    static MenuStyles styles;
    return styles;
}

COLORREF Sys(int index) { return ::GetSysColor(index); }

CSize TextExtent(const CString& text, bool bold)
{
    // Text is measured on a memory DC compatible with the screen, in the menu font, bold for a
    // default item.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    const LOGFONTA lf = MenuFont(bold);
    font.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&font);
    // Empty text is measured as "X" for its height and reported with zero width, so an empty item
    // keeps the height of one line.
    const CSize size = text.IsEmpty() ? dc.GetTextExtent("X", 1) : dc.GetTextExtent(text);
    dc.SelectObject(old);
    return text.IsEmpty() ? CSize(0, size.cy) : size;
}

bool OpensSubMenu(const CDrawnMenuItemData& record)
{
    // An item opens a sub-menu only when it is flagged MF_POPUP and its stored id is still a live
    // menu handle.
    return (record.m_menuFlags & MF_POPUP) && ::IsMenu(reinterpret_cast<HMENU>(record.m_commandId));
}

LOGFONTA TitleFont(bool vertical)
{
    LOGFONTA lf{};
    // A negative height asks GDI for a 16-pixel character height; the vertical font is turned 900
    // tenths of a degree, a quarter turn anticlockwise.
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = ANSI_CHARSET;
    std::strcpy(lf.lfFaceName, "Arial");
    if (vertical)
        lf.lfEscapement = lf.lfOrientation = 900;
    return lf;
}

// The label of a title (the text before a tab) and its extent, unrotated.
CString TitleLabel(const CDrawnMenuItemData& record)
{
    // Example: "Tools" followed by a tab and "Ctrl+T" gives "Tools"; text with no tab is used
    // whole.
    const int tab = record.m_text.Find('\t');
    return tab < 0 ? record.m_text : record.m_text.Left(tab);
}

CSize TitleExtent(CDC* dc, const CString& label)
{
    CFont font;
    const LOGFONTA lf = TitleFont(false);
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    // An empty label keeps the font's height with zero width, as in TextExtent.
    const CSize size = label.IsEmpty() ? CSize(0, dc->GetTextExtent("X", 1).cy) : dc->GetTextExtent(label);
    dc->SelectObject(old);
    return size;
}

} // namespace

// ---------------------------------------------------------------- gradients and buffers

void FillGradient(CDC* dc, const RECT& rect, COLORREF first, COLORREF second, bool horizontal, bool solid)
{
    // An empty or inverted rectangle draws nothing.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // A solid request counts only on palette devices; elsewhere the colours are used as given.
    if (!(dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE))
        solid = false;
    // With GradientFill, each 8-bit channel goes into the high byte of TRIVERTEX's 16-bit channel,
    // so 255 becomes 0xFF00. If the call fails, the bands below are drawn instead.
    if (!solid && CDrawnMenu::HasGradientFill()) {
        const auto vertex = [](LONG x, LONG y, COLORREF c) {
            return TRIVERTEX{x, y, (WORD)(GetRValue(c) << 8), (WORD)(GetGValue(c) << 8), (WORD)(GetBValue(c) << 8), 0};
        };
        const TRIVERTEX vertices[2] = {vertex(rect.left, rect.top, first), vertex(rect.right, rect.bottom, second)};
        const GRADIENT_RECT mesh{0, 1};
        if (::GradientFill(dc->GetSafeHdc(), vertices, 2, &mesh, 1,
                           horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V))
            return;
    }
    // On a palette device with solid set, each colour is replaced by the nearest one the device
    // has.
    const auto fill = [dc, solid](const RECT& r, COLORREF c) { dc->FillSolidRect(&r, solid ? dc->GetNearestColor(c) : c); };
    // The second colour fills the whole rectangle first, then 2-pixel bands are drawn in
    // GradientStep's colour for step i of n. Example: a width of 10 gives n = 8 and bands at
    // offsets 0, 2, 4, 6 and 8; a width of 1 gives n = -1, no band and only the second colour.
    fill(rect, second);
    const int extent = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
    const int n = extent - 2;
    for (int i = 0; i <= n; i += 2) {
        RECT band = rect;
        if (horizontal) {
            band.left = rect.left + i;
            // The last band is clipped to the rectangle's edge when the extent is odd.
            band.right = std::min(band.left + 2, (int)rect.right);
        } else {
            band.top = rect.top + i;
            band.bottom = std::min(band.top + 2, (int)rect.bottom);
        }
        fill(band, GradientStep(first, second, i, n));
    }
}

// Draws into a bitmap of the item's size whose window origin is the item's top-left, so callers
// keep the target's coordinates. Example: an item at (0,40)-(120,60) gets a 120 by 20 bitmap, with
// logical (0,40) at its corner.
CMenuMemDC::CMenuMemDC(CDC* target, const RECT& rect) : m_target(target), m_rect(rect)
{
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Without a bitmap of the item's size the item is drawn on the target itself.
    if (width <= 0 || height <= 0 || !m_memory.CreateCompatibleDC(target) ||
        !m_bitmap.CreateCompatibleBitmap(target, width, height)) {
        // m_direct also turns off the copy in the destructor.
        m_direct = true;
        return;
    }
    m_oldBitmap = m_memory.SelectObject(&m_bitmap);
    m_memory.SetWindowOrg(rect.left, rect.top);
}

CMenuMemDC::~CMenuMemDC()
{
    // The copy back happens when the object goes, so everything drawn in its scope reaches the
    // target in a single BitBlt.
    if (!m_direct)
        m_target->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, &m_memory,
                         m_rect.left, m_rect.top, SRCCOPY);
    // The original bitmap is selected back before the members are destroyed, since GDI does not
    // delete a bitmap still selected into a DC.
    if (m_oldBitmap)
        m_memory.SelectObject(m_oldBitmap);
}

// ---------------------------------------------------------------- records and styles

CDrawnMenuItemData::~CDrawnMenuItemData() { SetIcons(nullptr, -1); }

CString CDrawnMenuItemData::Dump() const { return CString("MenuItem: ") + m_text; }

// The new set is referenced before the old one is released, so passing the set already held never
// drops its count to zero in between. A null set also resets the image index to -1, and the
// destructor releases through this call.
void CDrawnMenuItemData::SetIcons(CDrawnMenuIcons* icons, int imageIndex)
{
    if (icons)
        icons->AddRef();
    if (m_icons)
        m_icons->Release();
    m_icons = icons;
    m_imageIndex = icons ? imageIndex : -1;
}

CMenuTheme* CurrentMenuTheme()
{
    MenuStyles& s = Styles();
    for (const auto& theme : s.styles)
        if (theme->Id() == s.current)
            return theme.get();
    return nullptr;
}

int CDrawnMenu::SetMenuStyle(int style)
{
    MenuStyles& s = Styles();
    // An id that no theme reports returns -1 and leaves the style as it was. Example: with style 2
    // current, SetMenuStyle(8) returns 2 and makes 8 current.
    const bool known = std::any_of(s.styles.begin(), s.styles.end(), [style](const auto& t) { return t->Id() == style; });
    if (!known)
        return -1;
    const int previous = s.current;
    s.current = style;
    return previous;
}

int CDrawnMenu::GetMenuStyle() { return Styles().current; }

// ---------------------------------------------------------------- the menu

CDrawnMenu::CDrawnMenu(HMENU parent) : m_parent(parent) {}

// Destroys the attached menu handle together with the object.
CDrawnMenu::~CDrawnMenu() { DestroyMenu(); }

BOOL CDrawnMenu::LoadMenu(UINT id)
{
    // The menu is loaded into a temporary and detached from it, so the temporary does not destroy
    // the handle. If conversion fails, the handle is destroyed here.
    CMenu loaded;
    if (!loaded.LoadMenu(id))
        return FALSE;
    HMENU h = loaded.Detach();
    if (!LoadMenuHandle(h)) {
        ::DestroyMenu(h);
        return FALSE;
    }
    return TRUE;
}

BOOL CDrawnMenu::LoadMenu(LPCTSTR name)
{
    // Only integer resource ids are accepted; a named resource returns FALSE.
    if (!IS_INTRESOURCE(name))
        return FALSE;
    return LoadMenu((UINT)(UINT_PTR)name);
}

BOOL CDrawnMenu::LoadMenuHandle(HMENU menu)
{
    // Fails on a non-menu handle or when Attach refuses it; otherwise this object holds the handle
    // from here on.
    if (!::IsMenu(menu) || !Attach(menu))
        return FALSE;
    // Marked as a bar menu; a sub-menu's object is set back to popup by its parent right after
    // loading.
    m_popup = FALSE;
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = ::GetSubMenu(menu, i);
        // A sub-menu that already has a permanent object is not wrapped again. Each new wrapper
        // records this menu as its parent and loads its own sub-menus recursively before it is
        // kept.
        if (!sub || CMenu::FromHandlePermanent(sub))
            continue;
        auto object = std::make_unique<CDrawnMenu>(menu);
        if (!object->LoadMenuHandle(sub))
            continue;
        object->m_popup = TRUE;
        m_subMenus.push_back(sub);
        m_subMenuObjects.push_back(std::move(object));
    }
    // Items are converted after the sub-menus have objects, so each popup record's sub-menu object
    // can be given this menu as its parent.
    ConvertItems();
    return TRUE;
}

BOOL CDrawnMenu::DestroyMenu()
{
    // Each sub-menu object is detached before it is destroyed, so its own destructor finds no
    // handle to destroy.
    while (!m_subMenuObjects.empty()) {
        // Its handle goes with this menu's own.
        m_subMenuObjects.back()->Detach();
        m_subMenuObjects.pop_back();
    }
    m_subMenus.clear();
    // Returns FALSE when no handle is attached; the records are cleared either way.
    const BOOL destroyed = m_hMenu ? CMenu::DestroyMenu() : FALSE;
    m_items.clear();
    // Check images are deleted only when this menu owns them.
    if (!m_checkImagesNotOwned)
        delete m_checkImages;
    m_checkImages = nullptr;
    return destroyed;
}

BOOL CDrawnMenu::EraseBackground(CDC* dc, const RECT& rect)
{
    // The bordered kind (2, 3, 8 and 9) blends the menu's background colour.
    const bool blended = dynamic_cast<const CMenuThemeBordered*>(CurrentMenuTheme()) != nullptr;
    dc->FillSolidRect(&rect, blended ? MenuBackgroundColor(m_hMenu) : MenuColor(m_hMenu));
    return TRUE;
}

CMenu* CDrawnMenu::GetSubMenu(int position) const
{
    return CMenu::FromHandle(::GetSubMenu(m_hMenu, position));
}

CDrawnMenuItemData* CDrawnMenu::ItemAt(int position) const
{
    // Returns null for a negative position or one past the last record.
    return position >= 0 && position < (int)m_items.size() ? m_items[(size_t)position].get() : nullptr;
}

bool CDrawnMenu::Holds(const CDrawnMenuItemData* record) const
{
    // Compares by pointer, rejecting null and any item data that is not one of this menu's
    // records.
    return record && std::any_of(m_items.begin(), m_items.end(), [record](const auto& r) { return r.get() == record; });
}

BOOL CDrawnMenu::RewriteOwnerDrawn(UINT position, CDrawnMenuItemData* record)
{
    const UINT state = ::GetMenuState(m_hMenu, position, MF_BYPOSITION);
    // GetMenuState returns -1 for a position that does not exist.
    if (state == (UINT)-1)
        return FALSE;
    const bool popup = ::GetSubMenu(m_hMenu, (int)position) != nullptr;
    // For a popup, the high byte of the state holds the sub-menu's item count, so only the low
    // byte is kept. Example: state 0x0308 (three items, checked) keeps MF_CHECKED.
    const UINT kept = (popup ? state & 0xFF : state) & kStateBits;
    const UINT type = popup ? MF_POPUP : (state & MF_SEPARATOR);
    // The record keeps the flags the item now has. For a popup, the id given is the sub-menu
    // handle stored as its command id. The record's address becomes the item data that measuring
    // and drawing get back.
    record->m_menuFlags = kept | type | MF_OWNERDRAW | MF_BYPOSITION;
    return ::ModifyMenu(m_hMenu, position, MF_BYPOSITION | MF_OWNERDRAW | type | kept, record->m_commandId,
                        reinterpret_cast<LPCSTR>(record));
}

CDrawnMenuItemData* CDrawnMenu::AddItemData(UINT position, UINT flags, UINT_PTR id, const CString& text)
{
    auto record = std::make_unique<CDrawnMenuItemData>();
    record->m_menuFlags = flags;
    record->m_commandId = id;
    record->m_text = text;
    // A drawn sub-menu object learns this menu as its parent.
    if (flags & MF_POPUP)
        if (auto* sub = dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(id))))
            sub->m_parent = m_hMenu;
    CDrawnMenuItemData* raw = record.get();
    // The record is owned by m_items before the menu item points at it.
    m_items.push_back(std::move(record));
    RewriteOwnerDrawn(position, raw);
    return raw;
}

void CDrawnMenu::ConvertItems()
{
    if (!::IsMenu(m_hMenu))
        return;
    // Old records are set aside and matched to the menu's items anew, so an item keeps its record,
    // with its icons and id, across reconversions; m_inUse marks the records matched.
    std::vector<std::unique_ptr<CDrawnMenuItemData>> old = std::move(m_items);
    m_items.clear();
    for (auto& r : old)
        r->m_inUse = 0;
    // The first record not yet taken that `match` accepts.
    const auto take = [&old](auto match) -> std::unique_ptr<CDrawnMenuItemData> {
        // A taken record leaves a null behind, so two items with the same id get two different
        // records, in order.
        for (auto& r : old)
            if (r && match(*r))
                return std::move(r);
        return nullptr;
    };
    const int count = ::GetMenuItemCount(m_hMenu);
    for (int pos = 0; pos < count; ++pos) {
        const UINT state = ::GetMenuState(m_hMenu, (UINT)pos, MF_BYPOSITION);
        HMENU sub = ::GetSubMenu(m_hMenu, pos);
        // Texts longer than 255 characters are cut to fit the buffer.
        char buffer[256] = {};
        ::GetMenuStringA(m_hMenu, (UINT)pos, buffer, (int)sizeof(buffer), MF_BYPOSITION);
        const CString text(buffer);
        std::unique_ptr<CDrawnMenuItemData> record;
        bool rewrite = true;
        // A bitmap item keeps its bitmap. A record is reused or made by id so positions line up,
        // but the item is not rewritten as owner-drawn.
        if (!sub && (state & MF_BITMAP)) {
            const UINT id = ::GetMenuItemID(m_hMenu, pos);
            record = take([id](const CDrawnMenuItemData& r) { return r.m_commandId == id; });
            if (!record) {
                record = std::make_unique<CDrawnMenuItemData>();
                record->m_menuFlags = state;
                record->m_commandId = id;
            }
            rewrite = false;
        } else if (sub) {
            // A popup is matched by its sub-menu handle, which serves as its command id.
            const auto id = reinterpret_cast<UINT_PTR>(sub);
            record = take([id](const CDrawnMenuItemData& r) { return r.m_commandId == id; });
            if (!record) {
                record = std::make_unique<CDrawnMenuItemData>();
                record->m_commandId = id;
                record->m_text = text;
            } else if (!text.IsEmpty()) {
                record->m_text = text;
            }
            // The sub-menu's object records this menu as its parent, which MeasureItem and the
            // open-popup count rely on.
            if (auto* object = dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(sub)))
                object->m_parent = m_hMenu;
        } else if (state & MF_SEPARATOR) {
            // A separator takes any free record with id 0, in order.
            record = take([](const CDrawnMenuItemData& r) { return r.m_commandId == 0; });
            if (!record)
                record = std::make_unique<CDrawnMenuItemData>();
        } else {
            const UINT id = ::GetMenuItemID(m_hMenu, pos);
            // A separator record is never taken for a command, even one with id 0.
            record = take([id](const CDrawnMenuItemData& r) {
                return r.m_commandId == id && !(r.m_menuFlags & MF_SEPARATOR);
            });
            if (!record) {
                record = std::make_unique<CDrawnMenuItemData>();
                record->m_commandId = id;
                record->m_text = text;
            } else if (!text.IsEmpty()) {
                record->m_text = text;
            }
        }
        record->m_inUse = 1;
        CDrawnMenuItemData* raw = record.get();
        m_items.push_back(std::move(record));
        if (rewrite)
            RewriteOwnerDrawn((UINT)pos, raw);
    }
    // Records of items that went are deleted with `old`.
}

CDrawnMenu* CDrawnMenu::FindItemMenu(UINT id, int& position)
{
    // Searches depth-first, this menu's items before any sub-menu's; popups and separators never
    // match. `position` is the index in the holder's records and stays unchanged when nothing is
    // found.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->m_commandId == id && !(m_items[i]->m_menuFlags & (MF_POPUP | MF_SEPARATOR))) {
            position = (int)i;
            return this;
        }
    // Only sub-menus this object wrapped in LoadMenuHandle are searched.
    for (auto& sub : m_subMenuObjects)
        if (CDrawnMenu* found = sub->FindItemMenu(id, position))
            return found;
    return nullptr;
}

BOOL CDrawnMenu::SetMenuText(UINT idOrPosition, const CString& text, UINT flags)
{
    // By command, the holder and position are found and the text is set by position there; an
    // unknown id returns FALSE.
    if (!(flags & MF_BYPOSITION)) {
        int position = -1;
        CDrawnMenu* holder = FindItemMenu(idOrPosition, position);
        return holder ? holder->SetMenuText((UINT)position, text, MF_BYPOSITION) : FALSE;
    }
    CDrawnMenuItemData* record = ItemAt((int)idOrPosition);
    if (!record)
        return FALSE;
    // The record takes the new text even when the menu rewrite below fails.
    record->m_text = text;
    const UINT state = ::GetMenuState(m_hMenu, idOrPosition, MF_BYPOSITION);
    const bool popup = ::GetSubMenu(m_hMenu, (int)idOrPosition) != nullptr;
    // The popup's item-count byte is masked off, as in RewriteOwnerDrawn.
    const UINT kept = (popup ? state & 0xFF : state) & kStateBits;
    // A popup stays a popup, or its sub-menu would go with the rewrite.
    if (!::ModifyMenu(m_hMenu, idOrPosition, MF_BYPOSITION | MF_STRING | kept | (popup ? MF_POPUP : 0),
                      record->m_commandId, text))
        return FALSE;
    // The string rewrite drops owner-draw; this puts the record back on the item.
    return RewriteOwnerDrawn(idOrPosition, record);
}

// The text comes from the record, not from the menu, whose owner-drawn items hold no string.
BOOL CDrawnMenu::GetItemText(UINT idOrPosition, CString& text, UINT flags) const
{
    const CDrawnMenuItemData* record = nullptr;
    if (flags & MF_BYPOSITION) {
        record = ItemAt((int)idOrPosition);
    } else {
        int position = -1;
        // FindItemMenu is not const; nothing is changed through the cast.
        if (CDrawnMenu* holder = const_cast<CDrawnMenu*>(this)->FindItemMenu(idOrPosition, position))
            record = holder->ItemAt(position);
    }
    if (!record)
        return FALSE;
    text = record->m_text;
    return TRUE;
}

BOOL CDrawnMenu::SetItemId(UINT oldId, UINT newId)
{
    int position = -1;
    // Only the first item with oldId, depth-first, changes, and the rewrite gives the menu item
    // the new id. Example: SetItemId(a, b) followed by SetItemId(b, a) restores the item.
    CDrawnMenu* holder = FindItemMenu(oldId, position);
    if (!holder)
        return FALSE;
    CDrawnMenuItemData* record = holder->ItemAt(position);
    record->m_commandId = newId;
    return holder->RewriteOwnerDrawn((UINT)position, record);
}

BOOL CDrawnMenu::SetItemIcon(const char* text, UINT id, CDrawnMenuIcons* icons, int index)
{
    BOOL ok = TRUE;
    // Every command item with `id`, here and in each wrapped sub-menu, gets the set and the image
    // index.
    for (size_t i = 0; i < m_items.size(); ++i) {
        CDrawnMenuItemData* record = m_items[i].get();
        if (record->m_commandId != id || (record->m_menuFlags & (MF_POPUP | MF_SEPARATOR)))
            continue;
        record->SetIcons(icons, index);
        if (icons) {
            // The icon column grows to the largest image applied and never shrinks.
            m_iconWidth = std::max(m_iconWidth, (int)icons->ImageSize().cx);
            m_iconHeight = std::max(m_iconHeight, (int)icons->ImageSize().cy);
        }
        // A new text goes through the string item, so that the menu's keys follow it.
        if (text && record->m_text != text)
            ok &= SetMenuText((UINT)i, text, MF_BYPOSITION);
        else
            ok &= RewriteOwnerDrawn((UINT)i, record);
    }
    for (auto& sub : m_subMenuObjects)
        ok &= sub->SetItemIcon(text, id, icons, index);
    // Returns TRUE when no item matched, and FALSE if any rewrite failed.
    return ok;
}

int CDrawnMenu::ApplyIcons(CDrawnMenuIcons* icons)
{
    // With no set, nothing changes and 0 is returned.
    if (!icons)
        return 0;
    const std::vector<UINT> ids = icons->Ids();
    // Each id gets three images starting at 3 * i: DrawBlendedItem draws index when selected,
    // index + 1 otherwise and index + 2 when grayed. Example: the third id (i = 2) starts at image
    // 6. Going backwards, the first occurrence of a repeated id is applied last and wins.
    for (size_t i = ids.size(); i-- > 0;)
        SetItemIcon(nullptr, ids[i], icons, (int)(3 * i));
    // Returns the set's reference count after the icons are applied.
    return icons->RefCount();
}

BOOL CDrawnMenu::LoadIconArray(MenuIconArray array, COLORREF mask)
{
    // A mask of -1 stands for this menu's own mask colour.
    if (mask == (COLORREF)-1)
        mask = m_maskColor;
    // A set already loaded from the same array and mask is reused instead of loading another.
    for (CDrawnMenuIcons* set : CDrawnMenuIcons::All())
        if (set->MatchesArray(array, mask)) {
            ApplyIcons(set);
            return TRUE;
        }
    auto* set = new CDrawnMenuIcons;
    CDrawnMenuIcons::All().push_back(set);
    if (!set->LoadIconArray(array, mask)) {
        delete set;
        return FALSE;
    }
    ApplyIcons(set);
    return TRUE;
}

BOOL CDrawnMenu::LoadToolBarIcons(UINT toolbarId, HINSTANCE resources)
{
    // Sets are shared across menus by toolbar id and resource module; a new set takes this menu's
    // mask colour before it loads.
    CDrawnMenuIcons* found = nullptr;
    for (CDrawnMenuIcons* set : CDrawnMenuIcons::All())
        if (set->MatchesResource(toolbarId, resources)) {
            found = set;
            break;
        }
    if (!found) {
        found = new CDrawnMenuIcons;
        CDrawnMenuIcons::All().push_back(found);
        found->SetMaskColor(m_maskColor);
        if (!found->LoadToolBar(toolbarId, resources)) {
            delete found;
            return FALSE;
        }
    }
    ApplyIcons(found);
    return TRUE;
}

// ---------------------------------------------------------------- opening and closing

void CDrawnMenu::OnInitPopup()
{
    // The popup is marked as one and reconverted each time it opens, so items added or changed
    // since the last opening get records.
    m_popup = TRUE;
    ConvertItems();
    // kOperatingSystemCode is the constant 7, so the id swaps here and in OnClosePopup always run.
    if (kOperatingSystemCode == 7)
        for (const auto& ids : kSystemIds)
            SetItemId(ids[0], ids[1]);
}

void CDrawnMenu::OnClosePopup()
{
    if (kOperatingSystemCode == 7) {
        bool closeRestored = false;
        for (const auto& ids : kSystemIds) {
            // Each pair is swapped back, and only a restored first pair makes the owner refresh
            // its frame.
            const BOOL done = SetItemId(ids[1], ids[0]);
            closeRestored |= ids[0] == 0xF060 && done;
        }
        // SWP_FRAMECHANGED, with no move, size or z-order change, has the owner recompute and
        // redraw its non-client area.
        if (closeRestored && m_owner && ::IsWindow(m_owner->GetSafeHwnd()))
            m_owner->SetWindowPos(nullptr, 0, 0, 0, 0,
                                  SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The parent's open-popup count falls. A bar parent is reset to 0 and its item is invalidated,
    // so DrawStyled no longer treats that item as having an open popup.
    if (auto* parent = dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(m_parent))) {
        --parent->m_openPopups;
        if (!parent->m_popup) {
            parent->m_openPopups = 0;
            parent->InvalidateBarItem(m_owner);
        }
    }
}

void CDrawnMenu::AfterInitMenuPopup(CWnd* owner, CMenu* menu, UINT, BOOL)
{
    // Every opened popup's handle is passed on, drawn or not.
    if (menu)
        RememberOpenedPopup(menu->GetSafeHmenu());
    auto* drawn = dynamic_cast<CDrawnMenu*>(menu);
    if (!drawn)
        return;
    // The owner is kept for OnClosePopup's frame refresh and bar redraw.
    drawn->m_owner = owner;
    drawn->OnInitPopup();
    // The first popup opened from a bar menu invalidates its bar item, which DrawStyled then draws
    // selected instead of hot.
    if (auto* parent = dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(drawn->m_parent)))
        if (++parent->m_openPopups == 1 && !parent->m_popup)
            parent->InvalidateBarItem(owner);
}

namespace {
DWORD PlatformTicks() { return ::GetTickCount(); }
// The tick source behind RefreshIcons' throttle, which SetTickSource can replace.
CDrawnMenu::TickSource g_ticks = &PlatformTicks;
bool g_refreshed = false; // RefreshIcons has rebuilt the sets at `g_lastRefresh`
DWORD g_lastRefresh = 0;
} // namespace

CDrawnMenu::TickSource CDrawnMenu::SetTickSource(TickSource source)
{
    const TickSource previous = g_ticks;
    // A null source restores the platform clock. The throttle is reset either way, so the next
    // RefreshIcons reloads. The previous source is returned, or null when it was the platform
    // clock.
    g_ticks = source ? source : &PlatformTicks;
    g_refreshed = false;
    return previous == &PlatformTicks ? nullptr : previous;
}

BOOL CDrawnMenu::RefreshIcons()
{
    bool& refreshed = g_refreshed;
    DWORD& last = g_lastRefresh;
    // Reloads at most once per 2000 ticks. Example: last 0xFFFFFF00 and now 0x00000100 differ by
    // 0x200 (512) across the wrap, so nothing reloads.
    const DWORD now = g_ticks();
    // Unsigned difference: right across the tick count's wrap-around.
    if (refreshed && now - last < 2000)
        return FALSE;
    refreshed = true;
    last = now;
    // A copy of the list is iterated, so a Reload that changes the shared list does not affect the
    // loop.
    const std::vector<CDrawnMenuIcons*> sets = CDrawnMenuIcons::All();
    for (CDrawnMenuIcons* set : sets)
        set->Reload();
    // Returns TRUE only when the sets were reloaded.
    return TRUE;
}

// ---------------------------------------------------------------- routing

namespace {

CDrawnMenu* FindHolder(CDrawnMenu* menu, UINT id, UINT_PTR data, int depth = 0)
{
    // A missing object, or nesting deeper than 32 levels, ends the search.
    if (!menu || depth > 32)
        return nullptr;
    for (int i = 0; i < menu->ItemCount(); ++i) {
        const CDrawnMenuItemData* record = menu->ItemAt(i);
        // Matches both the command id and the record's address in itemData, so items sharing an id
        // in different menus are told apart.
        if ((UINT)record->m_commandId == id && reinterpret_cast<UINT_PTR>(record) == data)
            return menu;
    }
    // Then each sub-menu with a permanent drawn object is searched, depth-first.
    for (int i = 0; i < menu->ItemCount(); ++i)
        if (HMENU sub = ::GetSubMenu(menu->GetSafeHmenu(), i))
            if (CDrawnMenu* found =
                    FindHolder(dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(sub)), id, data, depth + 1))
                return found;
    return nullptr;
}

} // namespace

BOOL CDrawnMenu::HandleMeasureItem(CWnd* owner, LPMEASUREITEMSTRUCT measure)
{
    // Only menu items are measured here; FALSE lets the frame fall back to its base.
    if (!measure || measure->CtlType != ODT_MENU)
        return FALSE;
    // An itemID that is itself a menu handle with a permanent object is handed to that object.
    HMENU asMenu = reinterpret_cast<HMENU>((UINT_PTR)measure->itemID);
    if (::IsMenu(asMenu))
        if (CMenu* object = CMenu::FromHandlePermanent(asMenu)) {
            object->MeasureItem(measure);
            return TRUE;
        }
    CDrawnMenu* holder = nullptr;
    // Otherwise the record is searched for under the owner's menu bar, then under its system menu.
    if (owner && owner->GetSafeHwnd()) {
        for (HMENU start : {::GetMenu(owner->GetSafeHwnd()), ::GetSystemMenu(owner->GetSafeHwnd(), FALSE)}) {
            holder = FindHolder(dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(start)), measure->itemID,
                                measure->itemData);
            if (holder)
                break;
        }
    }
    if (!holder)
        return FALSE;
    holder->MeasureItem(measure);
    return TRUE;
}

LRESULT CDrawnMenu::FindShortcut(UINT character, UINT, CMenu* menu)
{
    auto* drawn = dynamic_cast<CDrawnMenu*>(menu);
    if (!drawn)
        return 0;
    // The key is an ampersand followed by the lower-cased character, and each text is lower-cased
    // too, so Alt+F matches "&File". The first item whose text contains the key is chosen; with
    // none, 0 is returned.
    std::string key = "&";
    key += (char)std::tolower((unsigned char)character);
    // The records are rebuilt first when their count no longer matches the menu's items.
    if (drawn->ItemCount() != ::GetMenuItemCount(drawn->GetSafeHmenu()))
        drawn->ConvertItems();
    for (int i = 0; i < drawn->ItemCount(); ++i) {
        std::string text = (LPCSTR)drawn->ItemAt(i)->m_text;
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char)std::tolower(c); });
        if (text.find(key) != std::string::npos)
            return (LRESULT)MAKELPARAM(i, 2);
    }
    return 0;
}

// ---------------------------------------------------------------- measuring

void CDrawnMenu::MeasureItem(LPMEASUREITEMSTRUCT measure)
{
    auto* record = reinterpret_cast<CDrawnMenuItemData*>(measure ? measure->itemData : 0);
    // Data that is not one of this menu's records is ignored, and the size is left unset.
    if (!Holds(record))
        return;
    const bool opens = OpensSubMenu(*record);
    bool menuBar = false;
    // An item opening a sub-menu counts as a bar item when this menu is a top menu with no parent,
    // or when its parent is not a popup. Otherwise, when there is a parent, the parent measures it
    // as a popup item.
    if (opens) {
        auto* parent = dynamic_cast<CDrawnMenu*>(CMenu::FromHandlePermanent(m_parent));
        menuBar = (!m_parent && !m_popup) || (parent && !parent->m_popup);
        if (!menuBar && parent) {
            parent->MeasureStyled(measure, record, false);
            return;
        }
    }
    // Commands and separators are measured as popup items.
    MeasureStyled(measure, record, menuBar);
}

void CDrawnMenu::MeasureStyled(LPMEASUREITEMSTRUCT measure, CDrawnMenuItemData* record, bool menuBar)
{
    if (record->m_titleFlags & kMenuTitle) {
        // By the text in the title font, across the band or along it.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        const CSize extent = TitleExtent(&dc, TitleLabel(*record));
        const bool vertical = (record->m_titleFlags & kMenuTitleVertical) != 0;
        // Example: a label 60 by 19 pixels measures 68 by 23 across the band, and 23 by 68 when
        // vertical.
        measure->itemWidth = (UINT)(vertical ? extent.cy + 4 : extent.cx + 8);
        measure->itemHeight = (UINT)(vertical ? extent.cx + 8 : extent.cy + 4);
        return;
    }
    // The current style's routine decides both the text measured and the item's size.
    const MenuMeasureRoutine routine = MeasureRoutineOfStyle(GetMenuStyle());
    const auto metricsOf = [&](const CDrawnMenuItemData& r) {
        MenuItemMetrics m;
        const CString text = MenuMeasureText(routine, r.m_text);
        const CSize extent = TextExtent(text, (r.m_menuFlags & MF_DEFAULT) != 0);
        m.textWidth = (int)extent.cx;
        m.textHeight = (int)extent.cy;
        // The icon sizes are the menu-wide column, not the item's own image.
        m.iconWidth = m_iconWidth;
        m.iconHeight = m_iconHeight;
        m.menuHeight = ::GetSystemMetrics(SM_CYMENU);
        m.checkMarkWidth = ::GetSystemMetrics(SM_CXMENUCHECK);
        m.hasAmpersand = r.m_text.Find('&') >= 0;
        m.menuBar = menuBar;
        m.separator = (r.m_menuFlags & MF_SEPARATOR) != 0;
        // Popups are excluded here, since their id is a menu handle and not a command.
        m.systemCommand = !(r.m_menuFlags & MF_POPUP) && IsSystemMenuCommand((UINT)r.m_commandId);
        return m;
    };
    SIZE size = MeasureMenuItem(routine, metricsOf(*record));
    if (!(record->m_menuFlags & (MF_SEPARATOR | MF_POPUP)) && IsSystemMenuCommand((UINT)record->m_commandId)) {
        // As wide as the next item with a command, measured the same way.
        auto it = std::find_if(m_items.begin(), m_items.end(), [record](const auto& r) { return r.get() == record; });
        // Only the first following item with a non-zero id counts (separators have 0), and it can
        // only widen this item.
        for (++it; it != m_items.end(); ++it)
            if ((*it)->m_commandId != 0) {
                size.cx = std::max(size.cx, MeasureMenuItem(routine, metricsOf(**it)).cx);
                break;
            }
    }
    // Negative results from the routine are clamped to 0.
    measure->itemWidth = (UINT)std::max<LONG>(size.cx, 0);
    measure->itemHeight = (UINT)std::max<LONG>(size.cy, 0);
}

// ---------------------------------------------------------------- drawing

namespace {

// What tells the blended pairs (2, 3) and the lavender pairs (8, 9) apart on a
// popup item.
struct PopupLook {
    COLORREF back;       // text area
    COLORREF sideFirst;  // icon column: a horizontal gradient (first == second: solid)
    COLORREF sideSecond;
    COLORREF selection;  // fill of a selected item
    COLORREF frame;
    COLORREF checkBox;   // unselected / selected check box
    COLORREF checkBoxSelected;
};

// The colours depend on the DC: two colours that the device shows alike count as equal.
PopupLook LookOf(CDC* dc, int style)
{
    const COLORREF menu = MenuColor(nullptr);
    const COLORREF highlight = Sys(COLOR_HIGHLIGHT);
    const bool few = MenuFewColors();
    const auto same = [dc](COLORREF a, COLORREF b) { return dc->GetNearestColor(a) == dc->GetNearestColor(b); };
    PopupLook look{};
    // A high-contrast display frames in button-text colour; otherwise the frame uses the highlight
    // colour.
    look.frame = CDrawnMenu::Display().highContrast ? Sys(COLOR_BTNTEXT) : highlight;
    switch (style) {
    case 8:
    case 9: {
        // Lavender is mixed with the menu colour; if the device cannot tell the result from the
        // bar colour, plain lavender keeps the two apart.
        look.back = MixColors86(kLavender, menu);
        if (same(look.back, kBarColor))
            look.back = kLavender;
        look.sideFirst = look.back;
        look.sideSecond = kBarColor;
        look.selection = kSelection9;
        look.checkBox = kChecked;
        look.checkBoxSelected = kCheckedSelected;
        break;
    }
    case 2:
    case 3: {
        const COLORREF window = Sys(COLOR_WINDOW);
        const COLORREF background = MenuBackgroundColor(nullptr);
        look.back = MixColors86(window, background);
        // With few colours, the icon column is button face. If the text area and the column look
        // the same on the device, the window and menu colours are used instead.
        look.sideFirst = look.sideSecond = few ? Sys(COLOR_BTNFACE) : MixColors86(background, window);
        if (same(look.back, look.sideFirst)) {
            look.back = window;
            look.sideFirst = look.sideSecond = menu;
        }
        look.selection = HighlightBlendColor();
        // Check boxes mix the column or selection colour with the highlight colour; with few
        // colours, a selected box is just the selection colour.
        look.checkBox = MixColors86(look.sideFirst, highlight);
        look.checkBoxSelected = few ? look.selection : MixColors86(look.selection, highlight);
        break;
    }
    }
    // Any other style leaves every colour but the frame at 0, black.
    return look;
}

} // namespace

void CDrawnMenu::DrawItem(LPDRAWITEMSTRUCT draw)
{
    auto* record = reinterpret_cast<CDrawnMenuItemData*>(draw ? draw->itemData : 0);
    if (!Holds(record) || !draw->hDC)
        return;
    // A bar item drawn without hot light clears the recorded hot item; OnNcHitTest redraws an item
    // hot when it finds none recorded.
    if (!m_parent && !m_popup && HotBarItem() == record && !(draw->itemState & ODS_HOTLIGHT))
        SetHotBarItem(nullptr);
    // Bar drawing applies only to a menu with no parent that is not a popup.
    DrawStyled(draw, m_parent ? false : !m_popup);
}

void CDrawnMenu::DrawTitle(CDC* dc, const CDrawnMenuItemData* record, const RECT& item, UINT)
{
    if (!dc || !record)
        return;
    const UINT flags = record->m_titleFlags;
    const bool vertical = (flags & kMenuTitleVertical) != 0;
    const bool centred = (flags & kMenuTitleCentred) != 0;
    const COLORREF caption = Sys(COLOR_ACTIVECAPTION);
    const COLORREF text = Sys(COLOR_CAPTIONTEXT);
    // A vertical band runs from the bottom up, as its text does.
    if (flags & kMenuTitleGradient) {
        if (vertical)
            FillGradient(dc, item, Sys(COLOR_GRADIENTACTIVECAPTION), caption, false, false);
        else
            FillGradient(dc, item, caption, Sys(COLOR_GRADIENTACTIVECAPTION), true, false);
    } else {
        dc->FillSolidRect(&item, caption);
    }

    // The extent is measured unrotated, so for a vertical title cx is its length along the band.
    const CString label = TitleLabel(*record);
    const CSize extent = TitleExtent(dc, label);
    CFont font;
    const LOGFONTA lf = TitleFont(vertical);
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    // SaveDC lets RestoreDC undo the clip, background mode and text colour; the font is selected
    // outside it and restored afterwards.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&item);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    // The text's span along the band, from `start` to `end`.
    int start, end;
    if (!vertical) {
        // Example: a centred title in x 0 to 100 with text 40 wide starts at 30 and ends at 70; a
        // title that is not centred starts 4 pixels in.
        start = centred ? (item.left + item.right - extent.cx) / 2 : item.left + 4;
        end = start + extent.cx;
        dc->TextOut(start, (item.top + item.bottom - extent.cy) / 2, label);
    } else {
        // Turned a quarter left, the text runs upwards from its reference point.
        end = centred ? (item.top + item.bottom + extent.cx) / 2 : item.bottom - 4;
        // The text runs upwards from `end`, so it covers `start` to `end` along the band.
        start = end - extent.cx;
        dc->TextOut((item.left + item.right - extent.cy) / 2, end, label);
    }
    if (flags & kMenuTitleLines) {
        // A line along the band in the free room after the text (and before it when centred).
        if (!vertical) {
            const int y = (item.top + item.bottom) / 2;
            // In the horizontal example, the lines run from 74 to 96 after the text and, when
            // centred, from 4 to 26 before it; a gap of 8 pixels or less gets no line.
            if (item.right - 4 > end + 4)
                dc->FillSolidRect(end + 4, y, item.right - 4 - (end + 4), 1, text);
            if (centred && start - 4 > item.left + 4)
                dc->FillSolidRect(item.left + 4, y, start - 4 - (item.left + 4), 1, text);
        } else {
            const int x = (item.left + item.right) / 2;
            // Vertical lines sit above the text and, when centred, below it, with the same 4-pixel
            // margins.
            if (start - 4 > item.top + 4)
                dc->FillSolidRect(x, item.top + 4, 1, start - 4 - (item.top + 4), text);
            if (centred && item.bottom - 4 > end + 4)
                dc->FillSolidRect(x, end + 4, 1, item.bottom - 4 - (end + 4), text);
        }
    }
    dc->RestoreDC(saved);
    dc->SelectObject(old);
    // The frame and the corner rounding are drawn last, over the fill and text.
    if (flags & kMenuTitleFrame)
        dc->Draw3dRect(&item, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
    if (flags & kMenuTitleRounded) {
        // The corner pixels take the menu's ground.
        const COLORREF ground = MenuColor(m_hMenu);
        for (const POINT p : {POINT{item.left, item.top}, POINT{item.right - 1, item.top},
                              POINT{item.left, item.bottom - 1}, POINT{item.right - 1, item.bottom - 1}})
            dc->SetPixelV(p.x, p.y, ground);
    }
}

void CDrawnMenu::DrawStyled(LPDRAWITEMSTRUCT draw, bool menuBar)
{
    CDC* target = CDC::FromHandle(draw->hDC);
    const auto* record = reinterpret_cast<const CDrawnMenuItemData*>(draw->itemData);
    const int style = GetMenuStyle();
    const RECT item = draw->rcItem;
    UINT state = draw->itemState;
    const bool classic = IsClassicMenuStyle(style);

    // Titles take their own path, in a bar and in a popup alike.
    if (record->m_titleFlags & kMenuTitle) {
        DrawTitle(target, record, item, state);
        return;
    }
    if (menuBar) {
        // Without an open popup a selected item is only hot.
        if ((state & ODS_SELECTED) && m_openPopups == 0)
            state = (state & ~ODS_SELECTED) | ODS_HOTLIGHT;
        if (classic)
            DrawClassicBarItem(target, record, item, state);
        else
            DrawBarItem(target, record, item, state);
        return;
    }
    // Separators are drawn directly; other popup items off screen, copied in one go.
    std::optional<CMenuMemDC> buffer;
    CDC* dc = target;
    // The buffer copies the item onto the target when it goes out of scope, after the item routine
    // has returned.
    if (!(record->m_menuFlags & MF_SEPARATOR)) {
        buffer.emplace(target, item);
        dc = buffer->Dc();
    }
    if (classic)
        DrawClassicItem(dc, record, item, state);
    else
        DrawBlendedItem(dc, record, item, state, style);
}

void CDrawnMenu::DrawBlendedItem(CDC* dc, const CDrawnMenuItemData* record, const RECT& item, UINT state, int style)
{
    const bool grayed = (state & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool highContrast = Display().highContrast;
    const COLORREF grayText = Sys(COLOR_GRAYTEXT);
    const PopupLook look = LookOf(dc, style);
    RECT r1 = item;
    // The icon column is the icon width plus 8, clipped to the item, and the text area starts
    // where it ends.
    r1.right = std::min<LONG>(item.left + m_iconWidth + 8, item.right);
    RECT r2 = item;
    r2.left = r1.right;
    if (look.sideFirst == look.sideSecond)
        dc->FillSolidRect(&r1, look.sideFirst);
    else
        FillGradient(dc, r1, look.sideFirst, look.sideSecond, true, true);
    dc->FillSolidRect(&r2, look.back);
    // The label area is inset 4 pixels from the column and 15 from the right end.
    r2.left += 4;
    r2.right -= 15;
    // Hot and inactive items count as selected, but an inactive item gets no selection fill or
    // frame.
    const bool selected = (state & (ODS_SELECTED | ODS_HOTLIGHT | ODS_INACTIVE)) != 0;

    if (record->m_menuFlags & MF_SEPARATOR) {
        const int y = (item.top + item.bottom) / 2;
        // A separator is one gray line at mid-height, from the label's start to the item's right
        // edge, over the plain column and text ground.
        dc->FillSolidRect(r2.left, y, item.right - r2.left, 1, grayText);
        return;
    }

    const bool hasIcon = record->m_icons && record->m_imageIndex >= 0;
    const bool checked = (state & ODS_CHECKED) != 0;
    if (selected && !(state & ODS_INACTIVE)) {
        // The selection fill covers the whole item, column included, before the label and icon are
        // drawn.
        dc->FillSolidRect(&item, look.selection);
        FrameInColour(dc, item, look.frame);
    }

    const COLORREF textColour = grayed                    ? grayText
                                : highContrast && !selected ? Sys(COLOR_WINDOWTEXT)
                                                            : Sys(COLOR_MENUTEXT);
    DrawMenuLabel(dc, record->m_text, r2, (state & ODS_DEFAULT) != 0, textColour, DT_LEFT);

    // The check box is the column less 1 pixel at the left, top and bottom and 2 pixels at the
    // right.
    RECT box = r1;
    box.left += 1;
    box.top += 1;
    box.right -= 2;
    box.bottom -= 1;
    const auto drawBox = [&] {
        dc->FillSolidRect(&box, selected ? look.checkBoxSelected : look.checkBox);
        FrameInColour(dc, box, look.frame);
    };
    if (hasIcon) {
        const SIZE size = record->m_icons->ImageSize();
        int x = r1.left + 3;
        // Icons narrower than the column are centred. Example: a column of 16 and an image of 12
        // put x at the column's left + 3 + 2.
        if (size.cx < m_iconWidth)
            x += (m_iconWidth - size.cx) / 2;
        const int y = r1.top + (r1.bottom - r1.top - size.cy) / 2;
        if (checked)
            drawBox();
        const int index = record->m_imageIndex;
        // A grayed item draws image index + 2, a selected one index and an unselected one index +
        // 1. A selected unchecked icon sits one pixel up-left, over a shadow one pixel down-right.
        if (grayed) {
            record->m_icons->Draw(dc, index + 2, POINT{x, y});
        } else if (selected && checked) {
            record->m_icons->Draw(dc, index, POINT{x, y});
        } else if (selected) {
            record->m_icons->DrawInColor(dc, index, POINT{x + 1, y + 1}, ShadowColor(look.selection));
            record->m_icons->Draw(dc, index, POINT{x - 1, y - 1});
        } else {
            record->m_icons->Draw(dc, index + 1, POINT{x, y});
        }
    } else if (checked) {
        // Without an icon, a checked item gets the box and a drawn check mark.
        drawBox();
        DrawCheckMark(dc, r1, state);
    } else if (const char glyph = SystemCommandGlyph((UINT)record->m_commandId);
               glyph && !(record->m_menuFlags & MF_POPUP)) {
        // Otherwise a system command with a glyph draws it in the column, at icon height.
        const COLORREF menuText = Sys(COLOR_MENUTEXT);
        // As tall as an icon, centred; a selected mark over its shadow.
        RECT r = r1;
        r.top = (r1.top + r1.bottom - m_iconHeight) / 2;
        r.bottom = r.top + m_iconHeight;
        // Grayed or inactive items draw the glyph in gray; a selected item draws a shadow one
        // pixel down-right and the glyph one pixel up-left.
        if (grayed || (state & ODS_INACTIVE)) {
            DrawMenuGlyph(dc, r, glyph, false, grayText);
        } else if (selected) {
            RECT shadow = r;
            ::OffsetRect(&shadow, 1, 1);
            DrawMenuGlyph(dc, shadow, glyph, false, ShadowColor(HighlightBlendColor()));
            ::OffsetRect(&r, -1, -1);
            DrawMenuGlyph(dc, r, glyph, false, menuText);
        } else {
            DrawMenuGlyph(dc, r, glyph, false, menuText);
        }
    }
}

void CDrawnMenu::DrawCheckMark(CDC* dc, const RECT& r1, UINT state) const
{
    // Grown by 2 pixels to the sides, an icon's height and 4 high, centred.
    RECT glyph = r1;
    glyph.left -= 2;
    glyph.right += 2;
    // Example: r1 from 0 to 20 high with 16-pixel icons gives a glyph box from 0 to 20.
    glyph.top = (r1.top + r1.bottom) / 2 - (m_iconHeight + 4) / 2;
    glyph.bottom = glyph.top + m_iconHeight + 4;
    // Grayed, disabled and inactive items draw the mark in the gray-text colour.
    const bool gray = (state & (ODS_GRAYED | ODS_DISABLED | ODS_INACTIVE)) != 0;
    // The platform keeps no check bitmaps on items: a checked item shows the check.
    DrawMenuGlyph(dc, glyph, CheckGlyphOf(false, false), (state & ODS_DEFAULT) != 0,
                  gray ? Sys(COLOR_GRAYTEXT) : Sys(COLOR_MENUTEXT));
}
