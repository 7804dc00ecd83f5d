// Owner-drawn menus: every item of a CDrawnMenu is an owner-drawn item whose item
// data is its CDrawnMenuItemData record, and one process-wide drawing style
// (CMenuTheme) measures and paints them all. The record list always follows the
// menu's positions after a conversion; a record lives as long as its item.
#pragma once

#include "app/MenuIcons.h"
#include "app/MenuMeasure.h"
#include "app/MenuTheme.h"

#include "platform/base/CString.h"
#include "platform/wnd/CMenu.h"

#include <memory>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

class CImageList;
class CWnd;

// Title flags of an item record (no operation creates titles): a title, drawn
// vertically, on a gradient, in a 3-D frame, with lines beside the text, with
// rounded corners, centred.
enum : UINT {
    kMenuTitle = 0x01,
    kMenuTitleVertical = 0x02,
    kMenuTitleGradient = 0x04,
    kMenuTitleFrame = 0x08,
    kMenuTitleLines = 0x10,
    kMenuTitleRounded = 0x20,
    kMenuTitleCentred = 0x40,
};

class CDrawnMenuItemData : public CObject {
    DECLARE_DYNAMIC(CDrawnMenuItemData)
public:
    CDrawnMenuItemData() = default;
    ~CDrawnMenuItemData() override; // releases its icon set
    CDrawnMenuItemData(const CDrawnMenuItemData&) = delete;
    CDrawnMenuItemData& operator=(const CDrawnMenuItemData&) = delete;

    // Takes a reference on `icons` (may be null) and releases the one held.
    void SetIcons(CDrawnMenuIcons* icons, int imageIndex);
    // The debugging dump: "MenuItem: " and the text.
    virtual CString Dump() const;

    CString m_text; // "\t" before the accelerator text
    UINT m_titleFlags = 0;
    UINT m_menuFlags = 0;
    UINT_PTR m_commandId = 0; // a popup item's sub-menu handle
    int m_inUse = 0;
    CDrawnMenuIcons* m_icons = nullptr;
    int m_imageIndex = -1; // normal image; dimmed +1, disabled +2
};

// Starts a timer of `wnd` with the first id from 31 to 99 the platform accepts; 0 when
// the window is not valid or no id is free.
UINT_PTR SetFreeTimer(CWnd* wnd, UINT period);

// Colours of the styles. The colour of `menu`'s background brush when it has
// one (menu may be null); else, on the current desktop (code 7) with flat
// menus, the menu-bar colour; else the menu colour.
COLORREF MenuColor(HMENU menu);
// As MenuColor, and the menu-bar colour on code 7 also when a visual theme is active.
COLORREF MenuBackgroundColor(HMENU menu);
// High contrast: the highlight colour; 256 display colours or fewer: the window
// colour; else 70 % window and 30 % highlight.
COLORREF HighlightBlendColor();
// From `first` at the left (top) to `second` at the right (bottom): the
// platform's gradient fill when it has one and `solid` is off, else 2-pixel
// bands over `second`, each in its own colour, the nearest device colour when
// `solid` is on. `solid` counts only on a device with a palette.
void FillGradient(CDC* dc, const RECT& rect, COLORREF first, COLORREF second, bool horizontal, bool solid);

// The display the styles adapt to, read once: its colour count (64000 for a
// device without a palette) and whether high contrast is on.
struct MenuDisplay {
    int colours = 64000;
    BOOL highContrast = FALSE;
};

// The off-screen buffer of one item: a memory DC compatible with the target,
// its window origin at the item's top-left corner, so that the item is drawn
// in the target's coordinates. Destroyed, it copies the item to the target,
// unless it was switched to drawing directly.
class CMenuMemDC {
public:
    CMenuMemDC(CDC* target, const RECT& rect);
    ~CMenuMemDC();
    CMenuMemDC(const CMenuMemDC&) = delete;
    CMenuMemDC& operator=(const CMenuMemDC&) = delete;

    // Where to draw: the buffer, or the target when drawing directly.
    CDC* Dc() { return m_direct ? m_target : &m_memory; }
    // From here on drawing goes to the target itself and nothing is copied.
    void SetDirect() { m_direct = true; }
    bool IsDirect() const { return m_direct; }

private:
    CDC* m_target;
    RECT m_rect;
    CDC m_memory;
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    bool m_direct = false;
};

class CDrawnMenu : public CMenu {
    DECLARE_DYNAMIC(CDrawnMenu)
public:
    explicit CDrawnMenu(HMENU parent = nullptr);
    ~CDrawnMenu() override;

    void DrawItem(LPDRAWITEMSTRUCT draw) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measure) override;
    virtual BOOL LoadMenu(UINT id);
    virtual BOOL LoadMenu(LPCTSTR name);
    // 0 when `menu` is not a menu or cannot be attached.
    virtual BOOL LoadMenuHandle(HMENU menu);
    virtual BOOL DestroyMenu();
    // The title routine of every style: a caption band in the caption colours,
    // the text in bold 16-pixel Arial, as the record's title flags say.
    virtual void DrawTitle(CDC* dc, const CDrawnMenuItemData* record, const RECT& item, UINT state);
    // Fills `rect` of the menu's popup window as the current style does: the
    // menu's background colour in the bordered styles, else its menu colour.
    virtual BOOL EraseBackground(CDC* dc, const RECT& rect);
    virtual void OnInitPopup();
    virtual void OnClosePopup();

    CMenu* GetSubMenu(int position) const;
    BOOL SetMenuText(UINT idOrPosition, const CString& text, UINT flags = MF_BYCOMMAND);
    BOOL GetItemText(UINT idOrPosition, CString& text, UINT flags = MF_BYCOMMAND) const;
    BOOL SetItemId(UINT oldId, UINT newId);
    // Every occurrence of `id` in the menu tree gets `icons`' image `index` (-1: none).
    BOOL SetItemIcon(const char* text, UINT id, CDrawnMenuIcons* icons, int index);
    BOOL LoadIconArray(MenuIconArray array, COLORREF mask = (COLORREF)-1);
    BOOL LoadToolBarIcons(UINT toolbarId, HINSTANCE resources = nullptr);
    int ApplyIcons(CDrawnMenuIcons* icons);
    void ConvertItems();

    // The record at `position`, null outside.
    CDrawnMenuItemData* ItemAt(int position) const;
    int ItemCount() const { return (int)m_items.size(); }
    SIZE IconSize() const { return SIZE{m_iconWidth, m_iconHeight}; }
    HMENU ParentMenu() const { return m_parent; }
    BOOL IsPopup() const { return m_popup; }
    CWnd* Owner() const { return m_owner; }
    // Where the selected item of this menu bar was last drawn (screen coordinates).
    const RECT& BarItemRect() const { return m_barItemRect; }

    // The previous style, or -1 for an unknown id (the style then stays).
    static int SetMenuStyle(int style);
    static int GetMenuStyle();
    // WM_MEASUREITEM of `owner`: non-zero when a drawn menu measured the item.
    static BOOL HandleMeasureItem(CWnd* owner, LPMEASUREITEMSTRUCT measure);
    // The WM_MENUCHAR result for `character` typed in `menu`.
    static LRESULT FindShortcut(UINT character, UINT flags, CMenu* menu);
    static void AfterInitMenuPopup(CWnd* owner, CMenu* menu, UINT index, BOOL systemMenu);
    // After a colour change every icon set rebuilds its derived images, at most once
    // every 2000 ms; non-zero when they were rebuilt.
    static BOOL RefreshIcons();
    // The millisecond count RefreshIcons measures by (null: the platform's tick
    // count); the next refresh then counts as the first. Returns the previous source.
    using TickSource = DWORD (*)();
    static TickSource SetTickSource(TickSource source);

    // Menu bars (DrawnMenuBar.cpp). Draws item `position` of the bar `menu` that `wnd`
    // shows, in `state` (0, ODS_HOTLIGHT, ODS_INACTIVE or both), with a WM_DRAWITEM on
    // the window's whole-window DC; non-zero when drawn. Only owner-drawn items draw.
    static BOOL RedrawMenuBarItem(CWnd* wnd, CMenu* menu, int position, UINT state);
    // The item data of the menu-bar item last drawn hot; null when none is.
    static CDrawnMenuItemData* HotBarItem();
    static void SetHotBarItem(CDrawnMenuItemData* record);
    // The current style's menu background (cached by kind and colour for the process);
    // null for the styles without one.
    static HBRUSH GetBackgroundBrush();
    // The background brush becomes that of `menu` and of every multi-document
    // template's shared menu, each when it is a drawn menu; nothing without a brush.
    static void SetMenuBackground(HMENU menu);
    // The host: the operating-system code (0 to 7) and whether the session is remote.
    static int OperatingSystemCode();
    static BOOL IsRemoteSession();
    // Tests play another host; returns the previous code.
    static int SetHostForTesting(int code, BOOL remote);
    // The display, read from the platform on first use.
    static const MenuDisplay& Display();
    // Tests play another display; returns the previous one.
    static MenuDisplay SetDisplayForTesting(const MenuDisplay& display);
    // Whether the platform's gradient fill is used (every host but code 3).
    static BOOL HasGradientFill();

protected:
    CDrawnMenuItemData* AddItemData(UINT position, UINT flags, UINT_PTR id, const CString& text);
    // The (sub-)menu of this tree that holds command `id`, and its position there.
    CDrawnMenu* FindItemMenu(UINT id, int& position);
    BOOL RewriteOwnerDrawn(UINT position, CDrawnMenuItemData* record);
    void DrawStyled(LPDRAWITEMSTRUCT draw, bool menuBar);
    void DrawBarItem(CDC* dc, const CDrawnMenuItemData* record, const RECT& item, UINT state);
    // Styles 0, 1, 4, 5, 6 and 7 (DrawnMenuClassic.cpp): items on the menu colour,
    // shaded in 6 and 7, with 3-D edges round checks, icons and lit items and
    // embossed grey text.
    void DrawClassicItem(CDC* dc, const CDrawnMenuItemData* record, const RECT& item, UINT state);
    void DrawClassicBarItem(CDC* dc, const CDrawnMenuItemData* record, const RECT& item, UINT state);
    // The check of a checked item without an icon, centred on the icon column `r1`.
    void DrawCheckMark(CDC* dc, const RECT& r1, UINT state) const;
    // The bar item's selection rectangle `r3`, in the coordinates of the window `dc`
    // belongs to, becomes the remembered one; nothing for a DC of no window.
    void RememberBarItem(CDC* dc, const RECT& r3);
    // `owner` repaints the remembered item and the room of its shadow.
    void InvalidateBarItem(CWnd* owner) const;
    void MeasureStyled(LPMEASUREITEMSTRUCT measure, CDrawnMenuItemData* record, bool menuBar);
    // Styles 2, 3, 8 and 9: a popup item on `dc` (the item's buffer).
    void DrawBlendedItem(CDC* dc, const CDrawnMenuItemData* record, const RECT& item, UINT state, int style);
    bool Holds(const CDrawnMenuItemData* record) const;

    std::vector<std::unique_ptr<CDrawnMenuItemData>> m_items; // one per position
    std::vector<HMENU> m_subMenus;
    std::vector<std::unique_ptr<CDrawnMenu>> m_subMenuObjects; // in the order of m_subMenus
    int m_iconWidth = 16;
    int m_iconHeight = 15;
    CWnd* m_owner = nullptr;
    COLORREF m_maskColor = kMaskFromTopLeft;
    HMENU m_parent = nullptr;
    BOOL m_popup = TRUE;
    RECT m_barItemRect{0, 0, 0, 0};
    int m_openPopups = 0;
    // Pictures of checked items, owned unless m_checkImagesNotOwned is set;
    // no operation sets them, so checked items show the style's own mark.
    CImageList* m_checkImages = nullptr;
    BOOL m_checkImagesNotOwned = FALSE;
    int m_checkedSelectedImage = -1;
    int m_checkedImage = -1;
};
