// The drawing styles of owner-drawn menus: one record per style id 0 to 9, and what
// each does to the windows of popup menus. The even ids draw the popup's frame
// themselves; the odd ids leave it to the platform. Border sizes are those of the
// popup frame: 2 at left and top, and at right and bottom 2 when the platform draws
// drop shadows, else 5 and 6 (the frame then has room for a shadow of its own).
#pragma once

#include "app/MenuMeasure.h"

#include "platform/base/WinTypes.h"
#include "platform/wnd/Messages.h"

class CDC;

class CMenuTheme {
public:
    explicit CMenuTheme(int id);
    virtual ~CMenuTheme() = default;
    CMenuTheme(const CMenuTheme&) = delete;
    CMenuTheme& operator=(const CMenuTheme&) = delete;

    int Id() const { return m_id; }
    MenuMeasureRoutine Measure() const { return MeasureRoutineOfStyle(m_id); }
    // Left, top, right, bottom.
    const int* BorderSizes() const { return m_borders; }
    // Reads again whether the platform draws drop shadows.
    void UpdateBorderSizes();

    // A popup-menu window was subclassed: a style with its own frame takes the
    // platform's border styles away.
    virtual void OnWindowCreate(HWND hwnd);
    // The window is given back: its menu closes, its styles come back.
    virtual void OnWindowDestroy(HWND hwnd);
    virtual BOOL DrawsOwnBorder() const { return m_border & 1; }
    // The frame on a whole-window DC; the band is filled on the first pass only.
    virtual void NcPaint(HWND hwnd, CDC* dc, BOOL secondPass);
    // Fills the client background; TRUE when done.
    virtual BOOL EraseBackground(HWND hwnd, CDC* dc);
    // Narrows the proposed window rectangle `rect` to the client area of the own frame.
    virtual void NcCalcSize(HWND hwnd, RECT* rect);
    virtual void WindowPosChanging(HWND hwnd, WINDOWPOS* pos);
    // The frame's rectangle on the screen; FALSE when the window has none.
    virtual BOOL GetFrameRect(HWND hwnd, RECT* rect);

    // The part of the client area the background covers: widened by 2 to the
    // left, and 1 narrower on the right when the style draws its own border.
    RECT EraseRect(HWND hwnd) const;

protected:
    // The client area in window coordinates, and the window's size.
    static RECT ClientInWindow(HWND hwnd);
    static SIZE WindowSize(HWND hwnd);
    // Paints the band between `outer` and the client area.
    static void FillFrameRing(CDC* dc, const RECT& outer, const RECT& client, COLORREF color);
    // The soft shadow at the right and bottom of a window of size w x h, from the
    // screen saved behind it.
    static void DrawMenuShadow(HWND hwnd, CDC* dc, int w, int h);
    // Removes the frame where the popup touches its open menu-bar item.
    static void JoinMenuBarItem(HWND hwnd, CDC* dc);
    bool PlatformShadows() const { return m_borders[2] == 2; }

    int m_id;
    int m_border; // 1 for the even ids
    int m_borders[4] = {2, 2, 5, 6};
};

// Ids 2, 3, 8 and 9: blended colours for the frame and the background.
class CMenuThemeBordered : public CMenuTheme {
public:
    using CMenuTheme::CMenuTheme;
    void NcPaint(HWND hwnd, CDC* dc, BOOL secondPass) override;
    BOOL EraseBackground(HWND hwnd, CDC* dc) override;
};

// The style that measures and paints menus now.
CMenuTheme* CurrentMenuTheme();
// Styles 0, 1, 4, 5, 6 and 7: items on the menu colour with 3-D edges, as
// opposed to the blended (2, 3) and lavender (8, 9) pairs.
inline bool IsClassicMenuStyle(int style) { return style == 0 || style == 1 || (style >= 4 && style <= 7); }
// Whether the display shows 256 colours or fewer (read once).
bool MenuFewColors();
