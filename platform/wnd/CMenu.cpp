// Menus (CMenu.h): menu handles and items, the Win32 calls on them, CMenu, and popup tracking
// through the menu hook.
#include "platform/wnd/CMenu.h"

#include "platform/base/ResourceMenus.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include "platform/wnd/CWnd.h"
#include "platform/wnd/PopupMenuWindow.h"
#include "platform/wnd/WndInternal.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <utility>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

constexpr UINT kTypeBits = MF_SEPARATOR | MF_POPUP | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP;
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

struct MenuItem {
    UINT flags = 0;     // type and state bits
    UINT_PTR id = 0;    // command id; the sub-menu handle for a popup item
    std::string text;   // string items
    UINT_PTR data = 0;  // owner-drawn items: the item data; bitmap items: the HBITMAP
    // An item rewritten as owner-drawn keeps the text it had for the keyboard only:
    // its letter still opens or chooses it, while the owner draws what it likes.
    std::string keyText;
};

struct MenuRecord {
    HMENU handle = nullptr;
    bool popup = false;
    std::vector<MenuItem> items;
    CMenu* permanent = nullptr;
    std::unique_ptr<CMenu> temporary;
    HBRUSH background = nullptr; // menu information: not owned
};

// Handles are never reused and lie above every 16-bit command id, so that a
// popup item's id (its sub-menu handle) cannot be taken for a command.
uintptr_t g_nextMenuHandle = 0x100000;

// Outlives every static CMenu, which may still look its menu up at exit.
std::unordered_map<HMENU, std::unique_ptr<MenuRecord>>& Menus()
{
    static auto* menus = new std::unordered_map<HMENU, std::unique_ptr<MenuRecord>>;
    return *menus;
}

MenuRecord* Find(HMENU h)
{
    if (!h)
        return nullptr;
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup)
{
    auto rec = std::make_unique<MenuRecord>();
    g_nextMenuHandle += 16;
    rec->handle = reinterpret_cast<HMENU>(g_nextMenuHandle);
    rec->popup = popup;
    HMENU h = rec->handle;
    Menus().emplace(h, std::move(rec));
    return h;
}

// The menu and index of an item; by command the search descends into sub-menus depth first.
bool Locate(HMENU h, UINT position, UINT flags, MenuRecord*& owner, size_t& index, int depth = 0)
{
    MenuRecord* rec = Find(h);
    if (!rec || depth > 32)
        return false;
    if (flags & MF_BYPOSITION) {
        if (position >= rec->items.size())
            return false;
        owner = rec;
        index = position;
        return true;
    }
    for (size_t i = 0; i < rec->items.size(); ++i) {
        const MenuItem& item = rec->items[i];
        if (item.id == (UINT_PTR)position && !(item.flags & MF_SEPARATOR)) {
            owner = rec;
            index = i;
            return true;
        }
        if ((item.flags & MF_POPUP) && Locate(reinterpret_cast<HMENU>(item.id), position, flags, owner, index, depth + 1))
            return true;
    }
    return false;
}

bool MakeItem(UINT flags, UINT_PTR idNewItem, LPCSTR newItem, MenuItem& item)
{
    item.flags = flags & (kTypeBits | kStateBits);
    item.id = idNewItem;
    item.text.clear();
    item.data = 0;
    if (flags & MF_POPUP) {
        if (!Find(reinterpret_cast<HMENU>(idNewItem)))
            return false;
        Find(reinterpret_cast<HMENU>(idNewItem))->popup = true;
    }
    if (flags & MF_SEPARATOR)
        item.id = 0;
    // An owner-drawn separator carries its data as any owner-drawn item does.
    if ((flags & MF_OWNERDRAW) || ((flags & MF_BITMAP) && !(flags & MF_SEPARATOR)))
        item.data = reinterpret_cast<UINT_PTR>(newItem);
    else if (!(flags & MF_SEPARATOR) && newItem)
        item.text = newItem;
    return true;
}

void Release(HMENU h)
{
    auto it = Menus().find(h);
    if (it == Menus().end())
        return;
    std::unique_ptr<MenuRecord> rec = std::move(it->second);
    Menus().erase(it);
    for (const MenuItem& item : rec->items)
        if (item.flags & MF_POPUP)
            Release(reinterpret_cast<HMENU>(item.id));
    if (rec->permanent)
        rec->permanent->m_hMenu = nullptr;
    if (rec->temporary)
        rec->temporary->m_hMenu = nullptr;
}

PopupMenuHandler& Handler()
{
    static PopupMenuHandler handler;
    return handler;
}

MenuResourceLoader g_menuLoader = nullptr;

// The path of sub-menus from `h` down to the item with command `id` (not including `h`).
bool PathTo(HMENU h, UINT id, std::vector<std::pair<HMENU, UINT>>& path, int depth = 0)
{
    MenuRecord* rec = Find(h);
    if (!rec || depth > 32)
        return false;
    for (size_t i = 0; i < rec->items.size(); ++i) {
        const MenuItem& item = rec->items[i];
        if (item.flags & MF_POPUP) {
            path.emplace_back(reinterpret_cast<HMENU>(item.id), (UINT)i);
            if (PathTo(reinterpret_cast<HMENU>(item.id), id, path, depth + 1))
                return true;
            path.pop_back();
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return true;
        }
    }
    return false;
}

void FillQtMenu(QMenu* qmenu, HMENU h, HWND owner);

// ---------------------------------------------------------------- owner-drawn items
// Qt lays out and paints a popup; for an owner-drawn item the style below asks the
// owner instead: WM_MEASUREITEM gives the item's size, WM_DRAWITEM paints it with a
// CDC on the popup's retained surface, which is then copied to the screen. The
// item's action names its menu and position, so the owner always sees the item's
// current flags and data.
constexpr const char* kOwnerMenuProperty = "kvOwnerDrawnMenu";
constexpr const char* kOwnerPositionProperty = "kvOwnerDrawnPosition";
constexpr int kMaxOwnerItemExtent = 4096; // an owner's size beyond any screen is cut down

// A popup whose owner-drawn items go to `owner`.
class OwnerDrawnMenu : public QMenu {
public:
    OwnerDrawnMenu(const QString& title, QWidget* parent, HWND owner);
    HWND Owner() const { return m_owner; }
    QImage& Surface() { return m_surface; }
    // Paints the frame and background of the popup's window; false while it has none.
    bool PaintWindow(QPainter& painter) const { return m_window.Paint(painter); }
    void setVisible(bool visible) override
    {
        // The window takes its place and paints before the popup covers the screen.
        if (visible && !isVisible())
            m_window.Opening();
        else if (!visible && isVisible())
            m_window.Closing();
        QMenu::setVisible(visible);
    }

protected:
    // Hands the style the action, which Qt's option does not name.
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        if (action && action->property(kOwnerMenuProperty).isValid())
            option->styleObject = const_cast<QAction*>(action);
    }

private:
    HWND m_owner;
    QImage m_surface;
    wnd::PopupMenuWindow m_window{this, m_owner};
};

const MenuItem* OwnerDrawnItemOf(const QStyleOption* option, HMENU& menu)
{
    auto* action = qobject_cast<QAction*>(option ? option->styleObject : nullptr);
    if (!action)
        return nullptr;
    menu = reinterpret_cast<HMENU>((uintptr_t)action->property(kOwnerMenuProperty).toULongLong());
    const size_t position = (size_t)action->property(kOwnerPositionProperty).toULongLong();
    MenuRecord* rec = Find(menu);
    if (!rec || position >= rec->items.size() || !(rec->items[position].flags & MF_OWNERDRAW))
        return nullptr;
    return &rec->items[position];
}

UINT OwnerItemId(const MenuItem& item) { return (UINT)item.id; }

// The owner-draw states an item's own flags give.
UINT ItemFlagStates(const MenuItem& item)
{
    UINT state = 0;
    if (item.flags & MF_GRAYED)
        state |= ODS_GRAYED;
    if (item.flags & MF_DISABLED)
        state |= ODS_DISABLED;
    if (item.flags & MF_CHECKED)
        state |= ODS_CHECKED;
    if (item.flags & MF_DEFAULT)
        state |= ODS_DEFAULT;
    return state;
}

// Asks `owner` to paint `item` of `menu` at `r` through `dc` in `state`.
void SendDrawItem(HWND owner, HMENU menu, const MenuItem& item, UINT state, CDC& dc, const QRect& r)
{
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemID = OwnerItemId(item);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hwndItem = reinterpret_cast<HWND>(menu);
    draw.hDC = dc.GetSafeHdc();
    draw.rcItem = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    draw.itemData = item.data;
    ::SendMessage(owner, WM_DRAWITEM, 0, (LPARAM)&draw);
}

UINT ArrowRoom() { return (UINT)std::max(0, ::GetSystemMetrics(SM_CXMENUCHECK) - 1); }

// A right-pointing arrow centred in the room at the item's right end, in the menu
// text colour (the grey text colour for a grey item).
void DrawSubMenuArrow(QImage& surface, const QRect& item, bool grey)
{
    const int room = (int)ArrowRoom();
    const int half = std::max(2, std::min(room, item.height()) / 4);
    const int cx = item.right() - room / 2;
    const int cy = item.top() + item.height() / 2;
    const COLORREF c = ::GetSysColor(grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    const QColor colour(GetRValue(c), GetGValue(c), GetBValue(c));
    QPainter painter(&surface);
    // One column per step, each a pixel shorter at both ends: crisp at any size.
    for (int i = 0; i <= half; ++i)
        painter.fillRect(QRect(cx - half / 2 + i, cy - (half - i), 1, 2 * (half - i) + 1), colour);
}

class OwnerDrawStyle : public QProxyStyle {
public:
    // A popup with a window shows the window's frame and background: the items fill
    // its client area, which the window's non-client margins place.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if ((metric == PM_MenuPanelWidth || metric == PM_MenuHMargin || metric == PM_MenuVMargin) &&
            dynamic_cast<const OwnerDrawnMenu*>(widget))
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        auto* popup = dynamic_cast<const OwnerDrawnMenu*>(widget);
        if ((element == PE_PanelMenu || element == PE_FrameMenu) && popup && popup->PaintWindow(*painter))
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        HMENU menu = nullptr;
        auto* popup = dynamic_cast<const OwnerDrawnMenu*>(widget);
        const MenuItem* found = type == CT_MenuItem && popup ? OwnerDrawnItemOf(option, menu) : nullptr;
        if (!found)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const MenuItem item = *found;
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        measure.itemID = OwnerItemId(item);
        measure.itemData = item.data;
        ::SendMessage(popup->Owner(), WM_MEASUREITEM, 0, (LPARAM)&measure);
        // An owner that does not answer leaves it to the menu's own object, as the
        // class library's default handling does.
        if (measure.itemWidth == 0 && measure.itemHeight == 0)
            if (CMenu* object = CMenu::FromHandlePermanent(menu))
                object->MeasureItem(&measure);
        // The menu adds room for a check mark to an owner's width, and in that room
        // it draws a sub-menu's arrow after the owner has painted the item.
        const UINT width = std::min<UINT>(measure.itemWidth, kMaxOwnerItemExtent) + ArrowRoom();
        return QSize((int)width, (int)std::min<UINT>(measure.itemHeight, kMaxOwnerItemExtent));
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        HMENU menu = nullptr;
        auto* popup = const_cast<OwnerDrawnMenu*>(dynamic_cast<const OwnerDrawnMenu*>(widget));
        if (element == CE_MenuEmptyArea && popup && popup->PaintWindow(*painter))
            return;
        const MenuItem* found = element == CE_MenuItem && popup ? OwnerDrawnItemOf(option, menu) : nullptr;
        if (!found || option->rect.isEmpty()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const MenuItem item = *found;
        QImage& surface = popup->Surface();
        if (surface.size() != popup->size())
            surface = QImage(popup->size(), QImage::Format_RGB32);
        const QRect r = option->rect.intersected(surface.rect());
        if (r.isEmpty())
            return;
        const COLORREF back = ::GetSysColor(COLOR_MENU);
        QPainter(&surface).fillRect(r, QColor(GetRValue(back), GetGValue(back), GetBValue(back)));

        const UINT state = ItemFlagStates(item) | ((option->state & State_Selected) ? ODS_SELECTED : 0);
        {
            CDC dc;
            const QRegion clip(r);
            dc.AttachSurface(&surface, &clip);
            SendDrawItem(popup->Owner(), menu, item, state, dc, r);
            dc.DetachSurface();
        }
        if (item.flags & MF_POPUP)
            DrawSubMenuArrow(surface, r, (item.flags & (MF_GRAYED | MF_DISABLED)) != 0);
        painter->drawImage(r.topLeft(), surface, r);
    }
};

QStyle* OwnerDrawStyleInstance()
{
    // Lives as long as the application, which deletes it.
    static QPointer<OwnerDrawStyle> style;
    if (!style) {
        style = new OwnerDrawStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

OwnerDrawnMenu::OwnerDrawnMenu(const QString& title, QWidget* parent, HWND owner)
    : QMenu(title, parent), m_owner(owner)
{
    setStyle(OwnerDrawStyleInstance());
}

void MarkOwnerDrawn(QAction* action, HMENU h, size_t position)
{
    action->setProperty(kOwnerMenuProperty, QVariant::fromValue<qulonglong>(reinterpret_cast<uintptr_t>(h)));
    action->setProperty(kOwnerPositionProperty, QVariant::fromValue<qulonglong>(position));
}

// The text Qt keeps for an item: what it shows, or for an owner-drawn item what its keys are.
QString ActionText(const MenuItem& item)
{
    return QString::fromUtf8((item.flags & MF_OWNERDRAW) ? item.keyText.c_str() : item.text.c_str());
}

// The character an item's text marks with '&' ("&&" is a plain ampersand), lower
// case; null for none.
QChar MnemonicOf(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

// A letter that marks several items of a popup, or only disabled ones, highlights
// the next of them on each press and chooses nothing: Enter chooses. A letter of
// one enabled item is left to the menu, which chooses it at once. (Qt would choose
// the one enabled item among several that share the letter.)
class MnemonicCycler : public QObject {
public:
    explicit MnemonicCycler(QMenu* menu) : QObject(menu), m_menu(menu) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_menu)
            return false;
        // A popup opened from the keyboard highlights its first item itself: until
        // the user moves the highlight, a letter starts from the top.
        if (event->type() == QEvent::Show)
            m_fresh = true;
        else if (event->type() == QEvent::MouseMove)
            m_fresh = false;
        if (event->type() != QEvent::KeyPress)
            return false;
        const bool fresh = std::exchange(m_fresh, false);
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (mods != Qt::NoModifier || key->text().size() != 1 || !key->text()[0].isPrint())
            return false;
        const QChar wanted = key->text()[0].toLower();
        const QList<QAction*> actions = m_menu->actions();
        std::vector<qsizetype> matches; // positions in the popup
        bool anyEnabled = false;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            QAction* action = actions[i];
            if (action->isSeparator() || !action->isVisible() || MnemonicOf(action->text()) != wanted)
                continue;
            matches.push_back(i);
            anyEnabled |= action->isEnabled();
        }
        if (matches.empty() || (matches.size() == 1 && anyEnabled))
            return false;
        // The next item of the letter after the highlighted one, round to the first; a
        // style that highlights no disabled item passes over them.
        const qsizetype current = fresh ? -1 : actions.indexOf(m_menu->activeAction());
        size_t start = 0;
        while (start < matches.size() && matches[start] <= current)
            ++start;
        for (size_t k = 0; k < matches.size(); ++k) {
            QAction* next = actions[matches[(start + k) % matches.size()]];
            m_menu->setActiveAction(next);
            if (m_menu->activeAction() == next)
                break;
        }
        return true;
    }

private:
    QMenu* m_menu;
    bool m_fresh = true;
};

// Fills `sub` from popup `subHandle` each time it opens, after the owner has had
// WM_INITMENUPOPUP to update the items; `index` is the popup's place in its parent.
void FillOnShow(QMenu* sub, HMENU subHandle, HWND owner, UINT index)
{
    new MnemonicCycler(sub);
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, subHandle, owner, index]() {
        ::SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)subHandle, MAKELPARAM(index, FALSE));
        FillQtMenu(sub, subHandle, owner);
    });
}

void AddItems(QMenu* qmenu, HMENU h, HWND owner)
{
    MenuRecord* rec = Find(h);
    if (!rec)
        return;
    for (size_t i = 0; i < rec->items.size(); ++i) {
        const MenuItem item = rec->items[i];
        const bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
        const bool ownerDrawn = (item.flags & MF_OWNERDRAW) != 0;
        if (item.flags & MF_SEPARATOR) {
            QAction* separator = qmenu->addSeparator();
            if (ownerDrawn)
                MarkOwnerDrawn(separator, h, i);
        } else if (item.flags & MF_POPUP) {
            auto* sub = new OwnerDrawnMenu(ActionText(item), qmenu, owner);
            qmenu->addMenu(sub);
            sub->setEnabled(enabled);
            if (ownerDrawn)
                MarkOwnerDrawn(sub->menuAction(), h, i);
            FillOnShow(sub, reinterpret_cast<HMENU>(item.id), owner, (UINT)i);
        } else {
            QAction* action = qmenu->addAction(ActionText(item));
            if (ownerDrawn)
                MarkOwnerDrawn(action, h, i);
            action->setEnabled(enabled);
            if (item.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            action->setData(QVariant::fromValue<qulonglong>(item.id));
        }
    }
}

void FillQtMenu(QMenu* qmenu, HMENU h, HWND owner)
{
    // The sub-menus of the last filling go with their actions.
    std::vector<QMenu*> old;
    for (QAction* action : qmenu->actions())
        if (QMenu* sub = action->menu(); sub && sub->parent() == qmenu)
            old.push_back(sub);
    qmenu->clear();
    for (QMenu* sub : old)
        sub->deleteLater();
    AddItems(qmenu, h, owner);
}

UINT ShowRealPopup(HMENU h, UINT flags, int x, int y, HWND owner)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    OwnerDrawnMenu menu(QString(), wnd::WidgetOf(owner), owner);
    new MnemonicCycler(&menu);
    FillQtMenu(&menu, h, owner);
    const QSize size = menu.sizeHint();
    QPoint pos(x, y);
    if (flags & TPM_RIGHTALIGN)
        pos.rx() -= size.width();
    else if (flags & TPM_CENTERALIGN)
        pos.rx() -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN)
        pos.ry() -= size.height();
    else if (flags & TPM_VCENTERALIGN)
        pos.ry() -= size.height() / 2;
    QAction* chosen = menu.exec(pos);
    return chosen ? (UINT)chosen->data().toULongLong() : 0;
}

} // namespace

// ---------------------------------------------------------------- Win32 calls

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu)
{
    if (!Find(menu))
        return FALSE;
    Release(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return Find(menu) != nullptr; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem)
{
    MenuRecord* rec = Find(menu);
    MenuItem item;
    if (!rec || !MakeItem(flags, idNewItem, newItem, item))
        return FALSE;
    rec->items.push_back(std::move(item));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem)
{
    MenuRecord* rec = Find(menu);
    MenuItem item;
    if (!rec || !MakeItem(flags, idNewItem, newItem, item))
        return FALSE;
    if (flags & MF_BYPOSITION) {
        // Windows appends when the position is past the end (-1 included).
        const size_t at = position >= rec->items.size() ? rec->items.size() : position;
        rec->items.insert(rec->items.begin() + (ptrdiff_t)at, std::move(item));
        return TRUE;
    }
    MenuRecord* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, owner, index))
        return FALSE;
    owner->items.insert(owner->items.begin() + (ptrdiff_t)index, std::move(item));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem)
{
    MenuRecord* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, owner, index))
        return FALSE;
    MenuItem item;
    if (!MakeItem(flags, idNewItem, newItem, item))
        return FALSE;
    MenuItem& old = owner->items[index];
    if ((item.flags & MF_OWNERDRAW) && !(item.flags & MF_SEPARATOR))
        item.keyText = (old.flags & MF_OWNERDRAW) ? old.keyText : old.text;
    // A popup replaced by another item takes its sub-menu with it, as on Windows.
    if ((old.flags & MF_POPUP) && !((item.flags & MF_POPUP) && item.id == old.id))
        Release(reinterpret_cast<HMENU>(old.id));
    old = std::move(item);
    return TRUE;
}

namespace {
// Takes an item out of the menu it is found in; false where there is none.
bool TakeItem(HMENU menu, UINT position, UINT flags, MenuItem& taken)
{
    MenuRecord* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, owner, index))
        return false;
    taken = std::move(owner->items[index]);
    owner->items.erase(owner->items.begin() + (ptrdiff_t)index);
    return true;
}

// Sets the `mask` bits of an item's flags to those of `flags`: the bits before, or -1 without the item.
UINT ReplaceItemFlags(HMENU menu, UINT idItem, UINT flags, UINT mask)
{
    MenuRecord* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, idItem, flags, owner, index))
        return (UINT)-1;
    MenuItem& item = owner->items[index];
    const UINT previous = item.flags & mask;
    item.flags = (item.flags & ~mask) | (flags & mask);
    return previous;
}
} // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    MenuItem taken;
    return TakeItem(menu, position, flags, taken);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    MenuItem item;
    if (!TakeItem(menu, position, flags, item))
        return FALSE;
    if (item.flags & MF_POPUP)
        Release(reinterpret_cast<HMENU>(item.id));
    return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT idItem, UINT enable)
{
    return ReplaceItemFlags(menu, idItem, enable, MF_GRAYED | MF_DISABLED);
}

DWORD CheckMenuItem(HMENU menu, UINT idItem, UINT check)
{
    return ReplaceItemFlags(menu, idItem, check, MF_CHECKED);
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    MenuRecord* rec = Find(menu);
    if (!rec)
        return FALSE;
    if (flags & MF_BYPOSITION) {
        if (first > last || last >= rec->items.size() || check < first || check > last)
            return FALSE;
        for (UINT i = first; i <= last; ++i)
            rec->items[i].flags = (rec->items[i].flags & ~MF_CHECKED) | (i == check ? MF_CHECKED : 0);
        return TRUE;
    }
    BOOL found = FALSE;
    for (MenuItem& item : rec->items) {
        if ((item.flags & (MF_POPUP | MF_SEPARATOR)) || item.id < first || item.id > last)
            continue;
        item.flags = (item.flags & ~MF_CHECKED) | (item.id == check ? MF_CHECKED : 0);
        found |= item.id == check;
    }
    return found;
}

int GetMenuItemCount(HMENU menu)
{
    MenuRecord* rec = Find(menu);
    return rec ? (int)rec->items.size() : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    MenuRecord* rec = Find(menu);
    if (!rec || position < 0 || (size_t)position >= rec->items.size())
        return (UINT)-1;
    const MenuItem& item = rec->items[(size_t)position];
    if (item.flags & MF_POPUP)
        return (UINT)-1;
    return (UINT)item.id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
    MenuRecord* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, id, flags, owner, index))
        return (UINT)-1;
    const MenuItem& item = owner->items[index];
    if (item.flags & MF_POPUP) {
        const int count = ::GetMenuItemCount(reinterpret_cast<HMENU>(item.id));
        return ((UINT)(count < 0 ? 0 : count) << 8) | (item.flags & 0xFF);
    }
    return item.flags;
}

int GetMenuStringA(HMENU menu, UINT idItem, LPSTR text, int maxCount, UINT flags)
{
    MenuRecord* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, idItem, flags, owner, index)) {
        if (text && maxCount > 0)
            text[0] = 0;
        return 0;
    }
    const MenuItem& item = owner->items[index];
    const std::string& s = (item.flags & MF_OWNERDRAW) ? item.keyText : item.text;
    if (!text || maxCount <= 0)
        return (int)s.size();
    const size_t n = std::min(s.size(), (size_t)maxCount - 1);
    s.copy(text, n);
    text[n] = 0;
    return (int)n;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuRecord* rec = Find(menu);
    if (!rec || position < 0 || (size_t)position >= rec->items.size())
        return nullptr;
    const MenuItem& item = rec->items[(size_t)position];
    return (item.flags & MF_POPUP) ? reinterpret_cast<HMENU>(item.id) : nullptr;
}

UINT_PTR AfxGetMenuItemData(HMENU menu, UINT item, UINT flags)
{
    MenuRecord* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, flags, owner, index))
        return 0;
    return (owner->items[index].flags & MF_OWNERDRAW) ? owner->items[index].data : 0;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, LPCRECT)
{
    if (!Find(menu) || !::IsWindow(owner))
        return FALSE;
    ::SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
    ::SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)menu, MAKELPARAM(0, FALSE));
    UINT chosen = 0;
    PopupMenuHandler handler = Handler();
    if (handler) {
        PopupMenuRequest request;
        request.menu = menu;
        request.owner = owner;
        request.x = x;
        request.y = y;
        request.flags = flags;
        chosen = handler(request);
        // The choice opens the sub-menus on its way, each updated before it shows.
        std::vector<std::pair<HMENU, UINT>> path;
        if (chosen && ::IsMenu(menu) && PathTo(menu, chosen, path)) {
            for (const auto& [sub, index] : path)
                if (::IsWindow(owner))
                    ::SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(index, FALSE));
            const HMENU holder = path.empty() ? menu : path.back().first;
            const UINT state = ::GetMenuState(holder, chosen, MF_BYCOMMAND);
            if (state == (UINT)-1 || (state & (MF_GRAYED | MF_DISABLED)))
                chosen = 0; // disabled items cannot be chosen
        } else {
            chosen = 0;
        }
    } else {
        chosen = ShowRealPopup(menu, flags, x, y, owner);
    }
    if (::IsWindow(owner))
        ::SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
    if (flags & TPM_RETURNCMD)
        return (BOOL)chosen;
    if (chosen && ::IsWindow(owner))
        ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

PopupMenuHandler AfxSetPopupMenuHandler(PopupMenuHandler handler)
{
    std::swap(Handler(), handler);
    return handler;
}

void AfxSetMenuResourceLoader(MenuResourceLoader loader) { g_menuLoader = loader; }

// ---------------------------------------------------------------- CMenu

CMenu::~CMenu()
{
    if (m_hMenu && Find(m_hMenu) && Find(m_hMenu)->permanent == this)
        DestroyMenu();
}

BOOL CMenu::Attach(HMENU menu)
{
    MenuRecord* rec = Find(menu);
    if (!rec || m_hMenu || rec->permanent)
        return FALSE;
    rec->permanent = this;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (MenuRecord* rec = Find(h))
        if (rec->permanent == this)
            rec->permanent = nullptr;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

namespace {

// Builds the menu of a registered menu resource; null when there is none or its
// popups do not close.
HMENU BuildResourceMenu(UINT id)
{
    const ResourceMenu* res = FindResourceMenu(id);
    if (!res)
        return nullptr;
    std::vector<HMENU> open{::CreateMenu()};
    for (const ResourceMenuItem& item : res->items) {
        if (item.flags & kMenuEnd) {
            if (open.size() < 2)
                break;
            open.pop_back();
        } else if (item.flags & MF_POPUP) {
            HMENU popup = ::CreatePopupMenu();
            ::AppendMenu(open.back(), item.flags, reinterpret_cast<UINT_PTR>(popup), item.text);
            open.push_back(popup);
        } else {
            ::AppendMenu(open.back(), item.flags, item.id, item.text);
        }
    }
    if (open.size() != 1) {
        ::DestroyMenu(open.front());
        return nullptr;
    }
    return open.front();
}

} // namespace

BOOL CMenu::LoadMenu(UINT id)
{
    if (m_hMenu)
        return FALSE;
    // A loader the program installs comes first; otherwise the registered resources.
    HMENU h = g_menuLoader ? g_menuLoader(id) : BuildResourceMenu(id);
    if (!h)
        return FALSE;
    if (!Attach(h)) {
        ::DestroyMenu(h);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::LoadMenu(LPCTSTR resourceName)
{
    if (!IS_INTRESOURCE(resourceName))
        return FALSE; // menus are known by number only
    return LoadMenu((UINT)(UINT_PTR)resourceName);
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    HMENU h = Detach();
    return ::DestroyMenu(h);
}

CMenu* CMenu::FromHandlePermanent(HMENU menu)
{
    MenuRecord* rec = Find(menu);
    return rec ? rec->permanent : nullptr;
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    MenuRecord* rec = Find(menu);
    if (!rec)
        return nullptr;
    if (rec->permanent)
        return rec->permanent;
    if (!rec->temporary) {
        rec->temporary = std::make_unique<CMenu>();
        rec->temporary->m_hMenu = menu;
    }
    return rec->temporary.get();
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
UINT CMenu::GetMenuItemCount() const
{
    const int n = ::GetMenuItemCount(m_hMenu);
    return n < 0 ? (UINT)-1 : (UINT)n;
}
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    const int length = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    char* buffer = rString.GetBuffer(length);
    const int n = ::GetMenuStringA(m_hMenu, nIDItem, buffer, length + 1, nFlags);
    rString.ReleaseBuffer(n);
    return n;
}
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->GetSafeHwnd() : nullptr, lpRect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

// ---------------------------------------------------------------- the frame's menu bar

namespace {

constexpr const char* kBarPositionProperty = "kvBarPosition";

// The menu bar of a top-level window with a menu: a Qt menu bar over the top of the
// window's non-client area. Opening a popup sends WM_INITMENUPOPUP to the window
// first, so command updates set the items; a chosen item posts WM_COMMAND. The
// window measures and paints the owner-drawn items of the bar (WM_MEASUREITEM /
// WM_DRAWITEM), and the bar's empty part shows the menu's background brush when it
// has one. The bar's pixels are the window's own: the part of its whole-window image
// under the bar, drawn in window coordinates with a DC of the window, as the menu bar
// of a window is its non-client area. So what a whole-window DC draws there lands on
// the bar, and shows as it is until the bar paints again.
class OwnerDrawnMenuBar : public QMenuBar {
public:
    OwnerDrawnMenuBar(QWidget* parent, HWND owner) : QMenuBar(parent), m_owner(owner) {}
    HWND Owner() const { return m_owner; }
    HMENU Menu() const { return m_menu; }
    void SetMenu(HMENU menu) { m_menu = menu; }
    // The window's whole-window image (null while the window has none), and where the
    // bar's top-left corner lies on it.
    QImage* Surface() const
    {
        QImage* full = wnd::WindowSurfaceOf(m_owner);
        return full && !full->isNull() ? full : nullptr;
    }
    QPoint Offset() const { return pos(); }
    // `r` (bar coordinates) shows the window's pixels as they are at its next paint.
    void ShowAsIs(const QRect& r)
    {
        m_asIs += r;
        update(r);
    }
    // The action of the bar item at `position` of the menu, null when it shows none.
    QAction* ActionAt(UINT position) const
    {
        for (QAction* action : actions())
            if (action->property(kBarPositionProperty).isValid() &&
                action->property(kBarPositionProperty).toULongLong() == position)
                return action;
        return nullptr;
    }

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            // A disabled window's menu bar takes no input: while a modal dialog
            // runs, its owner's menus must not open under it.
            if (!::IsWindowEnabled(m_owner))
                return true;
            break;
        case QEvent::ActivationChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // Its items are drawn inactive while the window is: the window's
            // activation changes what they look like, though not the palette.
            update();
            break;
        default:
            break;
        }
        return QMenuBar::event(e);
    }
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenuBar::initStyleOption(option, action);
        if (action && action->property(kOwnerMenuProperty).isValid())
            option->styleObject = const_cast<QAction*>(action);
    }
    void paintEvent(QPaintEvent* event) override
    {
        const QRegion asked = event->region();
        const bool asIs = !m_asIs.isEmpty() && (asked - m_asIs).isEmpty();
        m_asIs -= asked;
        QImage* surface = asIs ? Surface() : nullptr;
        if (!surface) {
            QMenuBar::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setClipRegion(asked);
        painter.drawImage(QPoint(0, 0), *surface, QRect(Offset(), size()));
    }

private:
    HWND m_owner;
    HMENU m_menu = nullptr;
    QRegion m_asIs; // bar coordinates
};

HBRUSH BackgroundBrush(HMENU menu)
{
    MenuRecord* rec = Find(menu);
    return rec ? rec->background : nullptr;
}

// The bar's ground under `r` (window coordinates): the background brush, its pattern
// starting at the window's left edge, else the menu colour.
void FillBarGround(HMENU menu, QImage& surface, const QRect& r)
{
    CDC dc;
    const QRegion clip(r);
    dc.AttachSurface(&surface, &clip);
    const RECT rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    if (HBRUSH brush = BackgroundBrush(menu)) {
        dc.SetBrushOrg(0, 0);
        ::FillRect(dc.GetSafeHdc(), &rect, brush);
    } else {
        dc.FillSolidRect(&rect, ::GetSysColor(COLOR_MENU));
    }
    dc.DetachSurface();
}

class OwnerDrawnBarStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
        HMENU menu = nullptr;
        auto* bar = dynamic_cast<const OwnerDrawnMenuBar*>(widget);
        const MenuItem* found = type == CT_MenuBarItem && bar ? OwnerDrawnItemOf(option, menu) : nullptr;
        if (!found)
            return base;
        const MenuItem item = *found;
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        measure.itemID = OwnerItemId(item);
        measure.itemData = item.data;
        ::SendMessage(bar->Owner(), WM_MEASUREITEM, 0, (LPARAM)&measure);
        if (measure.itemWidth == 0 && measure.itemHeight == 0)
            if (CMenu* object = CMenu::FromHandlePermanent(menu))
                object->MeasureItem(&measure);
        if (measure.itemWidth == 0 && measure.itemHeight == 0)
            return base;
        // The owner's width with the spacing the bar puts around a text; the bar keeps
        // its own height, so the window's layout below it stays.
        const int spacing = std::max(0, base.width() - size.width());
        return QSize((int)std::min<UINT>(measure.itemWidth, kMaxOwnerItemExtent) + spacing, base.height());
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        auto* bar = const_cast<OwnerDrawnMenuBar*>(dynamic_cast<const OwnerDrawnMenuBar*>(widget));
        QImage* surface = bar ? bar->Surface() : nullptr;
        if (surface && element == CE_MenuBarEmptyArea && BackgroundBrush(bar->Menu())) {
            // On the window's image: window coordinates.
            const QRect r = option->rect.translated(bar->Offset()).intersected(surface->rect());
            if (!r.isEmpty()) {
                FillBarGround(bar->Menu(), *surface, r);
                painter->drawImage(r.topLeft() - bar->Offset(), *surface, r);
            }
            return;
        }
        HMENU menu = nullptr;
        const MenuItem* found = element == CE_MenuBarItem && surface ? OwnerDrawnItemOf(option, menu) : nullptr;
        if (!found || option->rect.isEmpty()) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const MenuItem item = *found;
        const QRect r = option->rect.translated(bar->Offset()).intersected(surface->rect());
        if (r.isEmpty())
            return;
        FillBarGround(menu, *surface, r);
        UINT state = 0;
        // Highlighted with its popup open: selected; highlighted otherwise (pointer, keys): hot.
        if (option->state & State_Selected)
            state |= (option->state & State_Sunken) ? ODS_SELECTED : ODS_HOTLIGHT;
        if (!bar->isActiveWindow())
            state |= ODS_INACTIVE;
        state |= ItemFlagStates(item);
        {
            // A DC of the window, as the owner of a non-client menu bar gets: the item
            // in window coordinates, WindowFromDC names the window.
            CDC dc;
            const QRegion clip(r);
            wnd::BindWindowDC(&dc, bar->Owner(), surface, &clip);
            SendDrawItem(bar->Owner(), menu, item, state, dc, r);
            wnd::ReleaseWindowDC(&dc);
        }
        // The owner may have closed the window meanwhile.
        if ((surface = bar->Surface()) != nullptr)
            painter->drawImage(r.topLeft() - bar->Offset(), *surface, r);
    }
};

QStyle* OwnerDrawnBarStyleInstance()
{
    // Lives as long as the application, which deletes it.
    static QPointer<OwnerDrawnBarStyle> style;
    if (!style) {
        style = new OwnerDrawnBarStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

class MenuBarHost : public QObject {
public:
    MenuBarHost(HWND hwnd, QWidget* widget) : QObject(widget), m_hwnd(hwnd), m_bar(new OwnerDrawnMenuBar(widget, hwnd))
    {
        m_bar->setNativeMenuBar(false);
        m_bar->setStyle(OwnerDrawnBarStyleInstance());
        widget->installEventFilter(this);
    }
    ~MenuBarHost() override { delete m_bar; }

    void Fill(HMENU menu)
    {
        std::vector<QMenu*> old;
        for (QAction* action : m_bar->actions())
            if (QMenu* sub = action->menu(); sub && sub->parent() == m_bar)
                old.push_back(sub);
        m_bar->clear();
        for (QMenu* sub : old)
            sub->deleteLater();
        m_bar->SetMenu(menu);
        MenuRecord* rec = Find(menu);
        if (!rec)
            return;
        const HWND owner = m_hwnd;
        for (size_t i = 0; i < rec->items.size(); ++i) {
            const MenuItem item = rec->items[i];
            const QString text = ActionText(item);
            if (item.flags & MF_SEPARATOR)
                continue;
            QAction* shown = nullptr;
            if (item.flags & MF_POPUP) {
                auto* sub = new OwnerDrawnMenu(text, m_bar, owner);
                m_bar->addMenu(sub);
                shown = sub->menuAction();
                // The item is drawn selected before the popup is initialised and shown,
                // so the owner knows where it lies when the popup's frame is painted.
                QObject::connect(sub, &QMenu::aboutToShow, m_bar, [bar = m_bar, shown]() {
                    const QRect r = bar->actionGeometry(shown);
                    if (!r.isEmpty())
                        bar->repaint(r);
                });
                FillOnShow(sub, reinterpret_cast<HMENU>(item.id), owner, (UINT)i);
                QObject::connect(sub, &QMenu::triggered, sub, [owner](QAction* action) {
                    const UINT id = (UINT)action->data().toULongLong();
                    if (id)
                        ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
                });
            } else {
                shown = m_bar->addAction(text);
                const UINT id = item.id;
                QObject::connect(shown, &QAction::triggered, m_bar,
                                 [owner, id]() { ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
            }
            shown->setProperty(kBarPositionProperty, QVariant::fromValue<qulonglong>(i));
            if (item.flags & MF_OWNERDRAW)
                MarkOwnerDrawn(shown, menu, i);
        }
        Place();
    }
    int Height() const { return m_bar->sizeHint().height(); }
    HMENU Menu() const { return m_bar->Menu(); }
    OwnerDrawnMenuBar* Bar() const { return m_bar; }
    // The popup whose text marks `mnemonic` with '&' (any case), or the first for 0.
    bool OpenByKey(char mnemonic)
    {
        const QChar wanted = QChar(mnemonic).toLower();
        for (QAction* action : m_bar->actions()) {
            if (!action->menu() || !action->isVisible())
                continue;
            const QString text = action->text();
            const qsizetype amp = text.indexOf('&');
            if (mnemonic == 0 || (amp >= 0 && amp + 1 < text.size() && text[amp + 1].toLower() == wanted)) {
                m_bar->setActiveAction(action);
                return true;
            }
        }
        return false;
    }
    void Place()
    {
        if (auto* w = qobject_cast<QWidget*>(parent()))
            m_bar->setGeometry(0, 0, w->width(), Height());
        m_bar->show();
        m_bar->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            Place();
        return false;
    }

private:
    HWND m_hwnd;
    OwnerDrawnMenuBar* m_bar;
};

std::map<HWND, QPointer<MenuBarHost>>& MenuBars()
{
    static auto* bars = new std::map<HWND, QPointer<MenuBarHost>>;
    return *bars;
}

MenuBarHost* HostOf(HWND hwnd)
{
    auto& bars = MenuBars();
    auto it = bars.find(hwnd);
    return it != bars.end() ? it->second.data() : nullptr;
}

} // namespace

void wnd::PresentMenuBar(HWND hwnd, HMENU menu)
{
    auto& bars = MenuBars();
    auto it = bars.find(hwnd);
    MenuBarHost* host = it != bars.end() ? it->second.data() : nullptr;
    QWidget* widget = WidgetOf(hwnd);
    if (!menu || !widget || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        delete host;
        bars.erase(hwnd);
    } else {
        if (!host) {
            host = new MenuBarHost(hwnd, widget);
            bars[hwnd] = host;
        }
        host->Fill(menu);
    }
    // The client area gives the bar its room, or takes it back.
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                                                 SWP_NOACTIVATE);
}

bool wnd::OpenMenuBarByKey(HWND hwnd, char mnemonic)
{
    MenuBarHost* host = HostOf(hwnd);
    return host && ::IsWindowEnabled(hwnd) && host->OpenByKey(mnemonic);
}

int wnd::MenuBarHeight(HWND hwnd)
{
    auto& bars = MenuBars();
    auto it = bars.find(hwnd);
    if (it == bars.end())
        return 0;
    if (!it->second) {
        bars.erase(it);
        return 0;
    }
    return it->second->Height();
}

QRect wnd::MenuBarRectOnScreen(HWND hwnd)
{
    MenuBarHost* host = HostOf(hwnd);
    if (!host || !host->Bar()->isVisible())
        return QRect();
    return QRect(host->Bar()->mapToGlobal(QPoint(0, 0)), host->Bar()->size());
}

QMenuBar* wnd::MenuBarWidget(HWND hwnd)
{
    MenuBarHost* host = HostOf(hwnd);
    return host ? host->Bar() : nullptr;
}

void wnd::MenuBarPixelsChanged(HWND hwnd, const QRect& windowRect)
{
    MenuBarHost* host = HostOf(hwnd);
    if (!host || !host->Bar()->isVisible())
        return;
    OwnerDrawnMenuBar* bar = host->Bar();
    const QRect r = windowRect.translated(-bar->Offset()).intersected(bar->rect());
    if (!r.isEmpty())
        bar->ShowAsIs(r);
}

BOOL GetMenuInfo(HMENU menu, LPMENUINFO info)
{
    MenuRecord* rec = Find(menu);
    if (!rec || !info || info->cbSize != sizeof(MENUINFO))
        return FALSE;
    if (info->fMask & MIM_BACKGROUND)
        info->hbrBack = rec->background;
    return TRUE;
}

BOOL SetMenuInfo(HMENU menu, LPCMENUINFO info)
{
    MenuRecord* rec = Find(menu);
    if (!rec || !info || info->cbSize != sizeof(MENUINFO))
        return FALSE;
    if (info->fMask & MIM_BACKGROUND) {
        rec->background = info->hbrBack;
        // A bar showing the menu paints its new ground.
        for (auto& [hwnd, host] : MenuBars())
            if (host && host->Menu() == menu)
                host->Bar()->update();
    }
    return TRUE;
}

BOOL GetMenuItemRect(HWND hWnd, HMENU menu, UINT position, LPRECT rect)
{
    MenuBarHost* host = HostOf(hWnd);
    QAction* action = host && menu && host->Menu() == menu ? host->Bar()->ActionAt(position) : nullptr;
    const QRect r = action ? host->Bar()->actionGeometry(action) : QRect();
    if (!rect || r.isEmpty())
        return FALSE;
    const QPoint topLeft = host->Bar()->mapToGlobal(r.topLeft());
    *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + r.width(), topLeft.y() + r.height()};
    return TRUE;
}

int MenuItemFromPoint(HWND hWnd, HMENU menu, POINT screen)
{
    MenuBarHost* host = HostOf(hWnd);
    if (!host || !menu || host->Menu() != menu)
        return -1;
    QAction* action = host->Bar()->actionAt(host->Bar()->mapFromGlobal(QPoint(screen.x, screen.y)));
    if (!action || !action->property(kBarPositionProperty).isValid())
        return -1;
    return (int)action->property(kBarPositionProperty).toULongLong();
}
