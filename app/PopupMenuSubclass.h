// Popup-menu windows are subclassed while they exist: a thread hook spots every
// window of the platform's popup-menu class "#32768" when it is created (or, when
// the window is reused, on the platform's message 0x1E2), keeps its window procedure
// in the property "OldMenuProc" and a record of what the current style's painting
// needs. Hiding, destroying, or moving and resizing the window gives it back.
#pragma once

#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/Messages.h"
#include "platform/wnd/WndHooks.h"

#include <memory>

struct CPopupMenuRecord {
    enum : DWORD { kLate = 1, kStylesChanged = 2, kPrinting = 8 };
    DWORD style = 0; // as the window had them when subclassed
    DWORD exStyle = 0;
    int x = 0; // the last position (0, 0 until the first move)
    int y = 0;
    DWORD flags = 0;
    BOOL painted = FALSE; // the frame was painted once
    HMENU menu = nullptr;
    // The screen behind the window, 10 pixels larger both ways; null until captured.
    std::unique_ptr<CBitmap> screen;
    // The first WM_NCPAINT's update region; null stands for region 1 (everything).
    std::unique_ptr<CRgn> region;
    BOOL ownPainting = TRUE;
};

LRESULT MenuHookProc(int code, WPARAM wParam, LPARAM lParam);
// True when the window was subclassed now.
bool SubclassPopupMenu(HWND hwnd, bool late);
void UnsubclassPopupMenu(HWND hwnd);
LRESULT PopupMenuWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The record of a subclassed window, null for others.
CPopupMenuRecord* FindPopupMenuRecord(HWND hwnd);
// The popup most recently opened (WM_INITMENUPOPUP), handed to the next window subclassed.
void RememberOpenedPopup(HMENU menu);
// Copies the screen behind the window into its record, once.
void CaptureScreenBehind(HWND hwnd);

// The hook of the process-wide set-up; installing shows the last error and raises
// out-of-memory when it fails.
void InstallPopupMenuHook();
void RemovePopupMenuHook();
bool PopupMenuHookInstalled();
// Shows the last system error, when there is one, in a message box titled "Error".
void ShowLastMenuError();
