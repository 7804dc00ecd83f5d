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

class CDC;
class CWnd;

// Title flags of an item record (no operation creates titles).
enum : UINT { kMenuTitle = 0x01 };

class CDrawnMenuItemData : public CObject {
    DECLARE_DYNAMIC(CDrawnMenuItemData)
public:
    CDrawnMenuItemData() = default;
    ~CDrawnMenuItemData() override; // releases its icon set
    CDrawnMenuItemData(const CDrawnMenuItemData&) = delete;
    CDrawnMenuItemData& operator=(const CDrawnMenuItemData&) = delete;

    // Takes a reference on `icons` (may be null) and releases the one held.
    void SetIcons(CDrawnMenuIcons* icons, int imageIndex);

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

// Colours of the styles (menu: the menu whose background counts; may be null).
COLORREF MenuColor(HMENU menu);
COLORREF MenuBackgroundColor(HMENU menu);
COLORREF HighlightBlendColor();
// The band fallback of the gradient fill: 2-pixel bands from `first` to `second`.
void FillGradient(CDC* dc, const RECT& rect, COLORREF first, COLORREF second, bool horizontal);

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
};
