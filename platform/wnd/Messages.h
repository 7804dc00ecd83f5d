// Window messages with their Windows values, the structures they carry, the
// window, class and show constants, and the message maps.
//
// A message map is a static table of entries (message, notification code,
// control id range, signature kind, member function), chained to the base
// class's table. Dispatch casts the stored member function back to the exact
// type the entry macro recorded for the signature kind, so a handler with a
// wrong signature fails to compile at the macro.
#pragma once

#include "platform/base/CRect.h"
#include "platform/base/WinTypes.h"

// ATOM is 16 bits wide (WORD). ULONG_PTR is the same type as UINT_PTR, so the two convert without
// a cast.
typedef WORD ATOM;
typedef UINT_PTR ULONG_PTR;
typedef int* LPINT;
typedef void* PVOID;

#define CALLBACK
#define WINAPI
#define PASCAL
#define afx_msg

#ifndef MAKEINTRESOURCE
// Only the low 16 bits of i survive the WORD cast before it widens to a pointer:
// MAKEINTRESOURCE(0x12345) yields the pointer value 0x2345, while 32512 stays 32512.
#define MAKEINTRESOURCE(i) ((LPSTR)(UINT_PTR)(WORD)(i))
#define MAKEINTRESOURCEA(i) MAKEINTRESOURCE(i)
#endif
#ifndef IS_INTRESOURCE
// True when the value shifted right by 16 is zero, that is, below 0x10000. Every MAKEINTRESOURCE
// result therefore passes, and any pointer at or above 0x10000 does not.
#define IS_INTRESOURCE(r) ((((UINT_PTR)(r)) >> 16) == 0)
#endif

// ---------------------------------------------------------------- messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
// The non-client messages form one block from 0x0081. WM_NCCREATE and WM_NCDESTROY are the
// non-client counterparts of WM_CREATE and WM_DESTROY.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
// The non-client mouse messages mirror the client ones at an offset of 0x0160: WM_NCLBUTTONDOWN
// 0x00A1 + 0x0160 gives WM_LBUTTONDOWN 0x0201.
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// WM_KEYFIRST and WM_KEYLAST bound an inclusive range, 0x0100 to 0x0108, that holds every key
// message defined here, from WM_KEYDOWN to WM_SYSDEADCHAR.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_UNINITMENUPOPUP 0x0125
// The seven WM_CTLCOLOR* messages are consecutive, 0x0132 to 0x0138, which is what lets the
// CTLCOLOR_ kinds further down be computed by subtraction.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
// The mouse range runs from WM_MOUSEMOVE to WM_MOUSEWHEEL, 0x0200 to 0x020A inclusive. A test of
// message >= WM_MOUSEFIRST && message <= WM_MOUSELAST therefore takes in all eleven mouse messages
// listed here.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
// Each button has down, up and double-click in that order, three values per button: left starts at
// 0x0201, right at 0x0204 and middle at 0x0207.
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_DROPFILES 0x0233
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTECHANGED 0x0311
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
// The class library's own: sent to the main window and its descendants when the
// application is idle, so that bars bring their buttons up to date.
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_USER 0x0400
#define WM_APP 0x8000
// A message reflected back to the control that sent it is WM_REFLECT_BASE + message.
#define WM_REFLECT_BASE 0xBC00

#define WHEEL_DELTA 120
// HIWORD is cast to short so the delta keeps its sign: a high word of 0xFF88 reads as -120, minus
// one WHEEL_DELTA, while 0x0078 reads as +120.
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))
// The low word holds the MK_ flags below, for example 0x0009 for MK_LBUTTON | MK_CONTROL.
#define GET_KEYSTATE_WPARAM(wp) (LOWORD(wp))

// Mouse key flags.
#define MK_LBUTTON 0x0001
// Each MK_ flag is a single bit, so several are combined with | and tested with &.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The keypad digits are consecutive, so VK_NUMPAD0 + d is the key for digit d: VK_NUMPAD7 is 0x60
// + 7 = 0x67.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function keys run consecutively from 0x70, so key Fn is VK_F1 + n - 1. F12 is 0x70 + 11 = 0x7B,
// and F24 is 0x87.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_F17 0x80
#define VK_F18 0x81
#define VK_F19 0x82
#define VK_F20 0x83
#define VK_F21 0x84
#define VK_F22 0x85
#define VK_F23 0x86
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// Left and right variants of VK_SHIFT, VK_CONTROL and VK_MENU come in pairs with the left one at
// the even value. They are separate codes from the side-neutral ones.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2

// WM_NCHITTEST results.
#define HTERROR (-2)
// The two negative results travel through a signed LRESULT; every other hit-test code is a small
// positive int. HTSIZE is the same code as HTGROWBOX.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20
#define HTHELP 21

// ShowWindow.
#define SW_HIDE 0
// Several names share a value (SW_SHOWNORMAL and SW_NORMAL are 1, SW_SHOWMAXIMIZED and SW_MAXIMIZE
// are 3), so a switch can carry only one name of each pair as a case label.
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// WM_SIZE types.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// SetWindowPos.
#define SWP_NOSIZE 0x0001
// SWP_ flags are bits combined with |. SWP_DRAWFRAME and SWP_NOREPOSITION are only other names for
// SWP_FRAMECHANGED and SWP_NOOWNERZORDER.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
// These four are fixed handle values rather than windows. HWND_TOP is the null handle, and
// HWND_TOPMOST and HWND_NOTOPMOST are -1 and -2 converted to pointers.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
// 0x80000000 converted to int gives -2147483648, the smallest 32-bit int.
#define CW_USEDEFAULT ((int)0x80000000)

// Window styles.
#define WS_OVERLAPPED 0x00000000u
// Styles are bits in one 32-bit word. WS_OVERLAPPED is zero, so an overlapped window is simply one
// with neither WS_POPUP nor WS_CHILD set, and (style & WS_OVERLAPPED) is always false.
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
// WS_CAPTION is WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). Testing (style & WS_CAPTION) ==
// WS_CAPTION is what tells a caption apart from a border alone.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
// WS_GROUP equals WS_MINIMIZEBOX, and WS_TABSTOP equals WS_MAXIMIZEBOX. The same bit is read as
// one or the other depending on the window that carries it.
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Works out to 0x00CF0000: caption 0x00C00000, system menu 0x00080000, thick frame 0x00040000, and
// the two boxes together 0x00030000.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW
// 0x80000000 | 0x00800000 | 0x00080000 = 0x80880000.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

// Extended styles live in a word of their own (CREATESTRUCT::dwExStyle, GWL_EXSTYLE), so their
// bits may coincide with ordinary style bits without meaning the same thing.
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_ACCEPTFILES 0x00000010u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_MDICHILD 0x00000040u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_RIGHT 0x00001000u
// Zero, so (exStyle & WS_EX_LEFT) is always false; left alignment is the absence of WS_EX_RIGHT.
#define WS_EX_LEFT 0x00000000u
#define WS_EX_RTLREADING 0x00002000u
#define WS_EX_LEFTSCROLLBAR 0x00004000u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_APPWINDOW 0x00040000u
// 0x100 | 0x200 = 0x300. WS_EX_PALETTEWINDOW below is 0x100 | 0x80 | 0x8 = 0x188.
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)
#define WS_EX_NOACTIVATE 0x08000000u

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000
// Unlike the other CS_ values it lies above the low 16 bits, so it survives only in a style held
// in a full UINT such as WNDCLASS::style.
#define CS_DROPSHADOW 0x00020000

// RedrawWindow.
#define RDW_INVALIDATE 0x0001
// RDW_ flags combine with |. Pairs such as RDW_INVALIDATE and RDW_VALIDATE, RDW_ERASE and
// RDW_NOERASE, and RDW_ALLCHILDREN and RDW_NOCHILDREN name opposite requests.
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// GetWindow, window and class longs.
#define GW_HWNDFIRST 0
// GW_ values are consecutive choices from 0 to 5, not bit flags: GW_OWNER | GW_CHILD is 5, the
// same as GW_CHILD alone.
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
// Window and class long indexes are negative offsets in two separate sets. GWLP_ID and
// GCLP_HCURSOR are both -12 yet name different things.
#define GWLP_WNDPROC (-4)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_ID GWLP_ID
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_USERDATA GWLP_USERDATA
#define GCLP_HBRBACKGROUND (-10)
#define GCL_HBRBACKGROUND GCLP_HBRBACKGROUND
#define GCLP_HCURSOR (-12)
#define GCL_HCURSOR GCLP_HCURSOR
#define GCLP_HICON (-14)
#define GCL_HICON GCLP_HICON
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)

// Scroll bars.
#define SB_HORZ 0
// SB_HORZ to SB_BOTH choose a bar. The request codes from SB_LINEUP on are a separate set that
// reuses the same small numbers.
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
// Each horizontal request shares its value with the vertical one (LINELEFT = LINEUP = 0, RIGHT =
// BOTTOM = 7), so one switch serves OnHScroll and OnVScroll alike.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// 0x1 | 0x2 | 0x4 | 0x10 = 0x17. It leaves out SIF_DISABLENOSCROLL (0x8), which has to be added on
// its own.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003

// WM_SYSCOMMAND commands (the system menu's items).
#define SC_SIZE 0xF000
// System command ids step by 0x10 from 0xF000, with SC_KEYMENU and SC_RESTORE further up. The low
// four bits of every id defined here are clear.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// Activation.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// WM_GETDLGCODE.
#define DLGC_WANTARROWS 0x0001
// DLGC_ codes are bits OR-ed into the single UINT an OnGetDlgCode handler returns.
// DLGC_WANTALLKEYS and DLGC_WANTMESSAGE are the same bit, 0x0004.
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// PeekMessage.
#define PM_NOREMOVE 0x0000
// PM_NOREMOVE is zero, so leaving the message queued is the default; PM_NOYIELD can be combined
// with either choice.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Owner drawing.
#define ODT_MENU 1
// ODT_ codes name the control kind in CtlType of the owner-draw structures below. ODA_ and ODS_
// are bit sets for itemAction and itemState.
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
// Each ODS_ flag is one bit, so itemState can carry several at once: 0x0011 means selected and
// focused.
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_HOTLIGHT 0x0040
#define ODS_INACTIVE 0x0080
#define ODS_NOACCEL 0x0100
#define ODS_NOFOCUSRECT 0x0200
#define ODS_COMBOBOXEDIT 0x1000

// The nCtlColor argument of OnCtlColor: WM_CTLCOLORxxx - WM_CTLCOLORMSGBOX.
#define CTLCOLOR_MSGBOX 0
// For example, WM_CTLCOLORSTATIC 0x0138 minus WM_CTLCOLORMSGBOX 0x0132 gives CTLCOLOR_STATIC, 6.
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// System metrics and parameters.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CMOUSEBUTTONS 43
// The FIXEDFRAME and SIZEFRAME names are aliases, so they are the same indexes as DLGFRAME and
// FRAME and return the same metric.
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MOUSEWHEELPRESENT 75
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_REMOTESESSION 0x1000

#define SPI_GETDRAGFULLWINDOWS 0x0026
#define SPI_SETDRAGFULLWINDOWS 0x0025
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_GETWORKAREA 0x0030
#define SPI_GETDROPSHADOW 0x1024
// WM_PRINT / WM_PRINTCLIENT flags.
#define PRF_CHECKVISIBLE 0x01
// PRF_ flags are bits combined with |: PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN is 0x1C.
#define PRF_NONCLIENT 0x02
#define PRF_CLIENT 0x04
#define PRF_ERASEBKGND 0x08
#define PRF_CHILDREN 0x10
#define PRF_OWNED 0x20
#define SPI_SETDROPSHADOW 0x1025

// Standard cursors and icons (LoadCursor / LoadIcon with no instance).
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
// IDI_ and IDC_ numbers overlap (IDI_APPLICATION and IDC_ARROW are both 32512), so the same
// pointer value names an icon or a cursor only by which loader receives it.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDI_WINLOGO MAKEINTRESOURCE(32517)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

// Control notifications that the control-notification entries below name.
#ifndef BN_CLICKED
#define BN_CLICKED 0
// Each #ifndef group tests only one of its names. If another header already defines BN_CLICKED,
// every BN_ name here is skipped and must come from that header.
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_PUSHED BN_HILITE
#define BN_UNPUSHED BN_UNHILITE
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
#endif
#ifndef EN_CHANGE
// Edit notification codes are set apart by their high byte (0x01xx to 0x06xx) and still fit in the
// 16-bit code an ON_CONTROL entry keeps.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602
#endif
#ifndef CBN_SELCHANGE
// Negative codes survive the (WORD) cast in ON_CONTROL as their low 16 bits: CBN_ERRSPACE (-1) is
// stored as 0xFFFF, and LBN_ERRSPACE (-2) as 0xFFFE.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10
#endif
#ifndef LBN_SELCHANGE
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5
#endif
#ifndef STN_CLICKED
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3
#endif
#ifndef NM_CLICK
// Unsigned arithmetic wraps these below zero: NM_CLICK is 0u - 2 = 0xFFFFFFFE in a 32-bit UINT.
// ON_NOTIFY keeps only its low word, 0xFFFE, while NMHDR::code carries the full value.
#define NM_FIRST 0U
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)
#endif
// Button state messages (CheckDlgButton, IsDlgButtonChecked).
#ifndef BM_GETCHECK
#define BM_GETCHECK 0x00F0
// One guard covers both the BM_ messages and the BST_ states, so they are defined or skipped
// together. BST_ values are bits, and BST_INDETERMINATE (2) is the third check state.
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#endif

// ---------------------------------------------------------------- structures
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// WNDPROC and TIMERPROC are plain function pointers, since CALLBACK above expands to nothing.
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

// The header that WM_NOTIFY's lParam points at. idFrom is pointer-wide while map entries hold ids
// as UINT, and code is a full UINT rather than the 16 bits an entry stores.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

// The fields run cy, cx, y, x, the reverse of the usual order, so positional brace initialisation
// must list height and width before the position.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu; // the child id for a child window
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;
typedef CREATESTRUCT CREATESTRUCTA;

// flags takes the SWP_ bits above, and hwndInsertAfter may be one of the HWND_TOP to
// HWND_NOTOPMOST values.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
typedef MINMAXINFO* LPMINMAXINFO;

struct NCCALCSIZE_PARAMS {
    RECT rgrc[3];
    WINDOWPOS* lppos;
};
typedef NCCALCSIZE_PARAMS* LPNCCALCSIZE_PARAMS;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// CtlType is an ODT_ code, itemAction holds ODA_ bits and itemState holds ODS_ bits. itemData is
// pointer-wide, so an owner can keep a pointer per item in it.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem; // the menu handle for a menu item
    HDC hDC;
    RECT rcItem;
    UINT_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// Shares CtlType, CtlID, itemID and itemData with DRAWITEMSTRUCT, so a measure handler can
// identify an item the same way the draw handler does.
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    UINT_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

// fMask names, through SIF_ bits, which of nMin/nMax, nPage, nPos and nTrackPos are in use. nPage
// is unsigned, while the range and the positions are signed.
struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// style takes CS_ bits and lpfnWndProc a WNDPROC. The typedefs below make WNDCLASSA the very same
// type, not a copy.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef WNDCLASS WNDCLASSA;
typedef WNDCLASS* LPWNDCLASS;

struct NONCLIENTMETRICS {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
};
typedef NONCLIENTMETRICS NONCLIENTMETRICSA;
// The integer fields come to 40 bytes (cbSize, five border and caption sizes, two small-caption
// sizes, two menu sizes). That leaves 300 for the five LOGFONTA members, so the build stops unless
// LOGFONTA is 60 bytes and no padding is inserted.
static_assert(sizeof(NONCLIENTMETRICS) == 340, "NONCLIENTMETRICSA is 340 bytes on Windows");

// ---------------------------------------------------------------- message maps
class CCmdTarget;
class CCmdUI;
class CDC;
class CMenu;
class CScrollBar;
class CWnd;

// The stored member function; cast back to the recorded type before the call.
typedef void (CCmdTarget::*AFX_PMSG)();

enum AfxSig : UINT {
    // Zero is reserved for the closing entry that END_MESSAGE_MAP writes, so every real entry has
    // a non-zero nSig.
    AfxSig_end = 0,
    // commands and notifications (CCmdTarget::OnCmdMsg)
    AfxSigCmd_v,       // void ()
    AfxSigCmd_b,       // BOOL (): TRUE ends the routing (ON_CONTROL_REFLECT_EX)
    AfxSigCmd_RANGE,   // void (UINT id)
    AfxSigCmdUI,       // void (CCmdUI*)
    AfxSigNotify_v,    // void (NMHDR*, LRESULT*)
    AfxSigNotify_b,    // BOOL (NMHDR*, LRESULT*): TRUE ends the routing (ON_NOTIFY_REFLECT_EX)
    AfxSigNotify_RANGE,// void (UINT id, NMHDR*, LRESULT*)
    // window messages (CWnd::OnWndMsg)
    AfxSig_is,         // int (LPCREATESTRUCT)
    // Messages share a kind whenever their handlers share a signature: AfxSig_vv serves OnDestroy,
    // OnPaint, OnClose and others, and AfxSig_vwp serves every button and mouse-move handler.
    AfxSig_vv,         // void ()
    AfxSig_bv,         // BOOL ()
    AfxSig_wv,         // UINT ()
    AfxSig_bD,         // BOOL (CDC*)
    AfxSig_vwii,       // void (UINT, int, int)
    AfxSig_vii,        // void (int, int)
    AfxSig_vt,         // void (UINT_PTR)
    AfxSig_vwp,        // void (UINT, CPoint)
    AfxSig_bwsp,       // BOOL (UINT, short, CPoint)
    AfxSig_vwww,       // void (UINT, UINT, UINT)
    // vW and vWl differ only in which parameter the CWnd* comes from: OnSetFocus takes it from
    // wParam, OnCaptureChanged from lParam.
    AfxSig_vW,         // void (CWnd*) from wParam
    AfxSig_vWl,        // void (CWnd*) from lParam
    AfxSig_vWp,        // void (CWnd*, CPoint)
    AfxSig_bWww,       // BOOL (CWnd*, UINT, UINT)
    AfxSig_iWww,       // int (CWnd*, UINT, UINT)
    AfxSig_vbw,        // void (BOOL, UINT)
    AfxSig_vb,         // void (BOOL)
    AfxSig_vwWb,       // void (UINT, CWnd*, BOOL)
    AfxSig_vMINMAX,    // void (MINMAXINFO*)
    AfxSig_vwwx,       // void (UINT, UINT, CScrollBar*)
    AfxSig_vOWNER,     // void (int, LPDRAWITEMSTRUCT)
    AfxSig_vMEASURE,   // void (int, LPMEASUREITEMSTRUCT)
    AfxSig_hDWw,       // HBRUSH (CDC*, CWnd*, UINT)
    AfxSig_hDw,        // HBRUSH (CDC*, UINT)
    AfxSig_vMwb,       // void (CMenu*, UINT, BOOL)
    AfxSig_lwwM,       // LRESULT (UINT, UINT, CMenu*)
    AfxSig_lp,         // LRESULT (CPoint)
    AfxSig_vPOS,       // void (WINDOWPOS*)
    AfxSig_vCALC,      // void (BOOL, NCCALCSIZE_PARAMS*)
    // The kind used by both ON_MESSAGE and ON_REGISTERED_MESSAGE entries, whose handlers take
    // WPARAM and LPARAM and return LRESULT.
    AfxSig_lwl,        // LRESULT (WPARAM, LPARAM)
};

// nID to nLastID is an inclusive range. Single-id macros set both to the same id, and
// window-message entries, which carry no ids, set both to 0.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;             // the message; 0 for a registered message
    UINT nCode;                // notification code (16 bits) or CN_UPDATE_COMMAND_UI
    UINT nID;                  // first control or command id
    UINT nLastID;              // last id of the range
    AfxSig nSig;
    // Holds the handler in the common AFX_PMSG type; only nSig tells which type AfxMsgFn must cast
    // it back to.
    AFX_PMSG pfn;
    const UINT* pnRegistered;  // ON_REGISTERED_MESSAGE: the variable holding the message number
};

// pfnGetBaseMap stores the base class's function rather than its table. The chain is therefore a
// constant address at compile time, and the base table, a function-local static, is built on the
// base's first call.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // Points at the first entry of an array that ends with an entry of kind AfxSig_end.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Zero, the same value as BN_CLICKED and STN_CLICKED, so ON_BN_CLICKED(id, f) expands to exactly
// the entry that ON_COMMAND(id, f) produces.
#define CN_COMMAND 0
// 0xFFFFFFFF. ON_CONTROL and ON_NOTIFY cut their codes to 16 bits, at most 0xFFFF, so an update
// entry's nCode never equals a control or notification code.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// The entry's member function, checked against the signature of its kind and stored
// in the common type. Member function pointers of every signature share one
// representation, which the copies keep.
template <class F>
inline AFX_PMSG AfxMsgPfn(F fn)
{
    // Stops the build wherever a member pointer of type F differs in size from AFX_PMSG, since
    // memcpy could then not copy it whole.
    static_assert(sizeof(F) == sizeof(AFX_PMSG));
    AFX_PMSG pfn;
    std::memcpy(&pfn, &fn, sizeof pfn);
    return pfn;
}
// static_cast does the checking. It converts &ThisClass::fn to a pointer to member of the named
// base (CCmdTarget or CWnd) only if parameters and return type match exactly and ThisClass derives
// from that base; otherwise the entry fails to compile.
#define KV_PMSG(type, fn) AfxMsgPfn<type>(static_cast<type>(fn))

// The stored member function as the type its entry recorded.
template <class F>
inline F AfxMsgFn(AFX_PMSG pfn)
{
    // Same size check as AfxMsgPfn, so a value stored by AfxMsgPfn<F> comes back through
    // AfxMsgFn<F> with the identical bits it started with.
    static_assert(sizeof(F) == sizeof(AFX_PMSG));
    F f;
    std::memcpy(&f, &pfn, sizeof f);
    return f;
}

// Leaves the class in protected access, so members declared after the macro without an access
// label become protected. override makes the build fail unless a base declares GetMessageMap
// virtual.
#define DECLARE_MESSAGE_MAP()                                                                              \
protected:                                                                                                 \
    static const AFX_MSGMAP* GetThisMessageMap();                                                          \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens the body of GetThisMessageMap and the entry array. The entry macros that follow rely on
// the ThisClass alias, and END_MESSAGE_MAP relies on TheBaseClass and closes both. ThisClass is
// maybe_unused because a map with no entries never names it.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                             \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                      \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                        \
    {                                                                                                      \
        using ThisClass [[maybe_unused]] = theClass;                                                       \
        using TheBaseClass = baseClass;                                                                    \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Same as BEGIN_MESSAGE_MAP, but both functions are defined for the class template, with ThisClass
// naming theClass<type_name>, so each instantiation gets a table of its own.
#define BEGIN_TEMPLATE_MESSAGE_MAP(theClass, type_name, baseClass)                                         \
    template <typename type_name>                                                                          \
    const AFX_MSGMAP* theClass<type_name>::GetMessageMap() const                                           \
    {                                                                                                      \
        return GetThisMessageMap();                                                                        \
    }                                                                                                      \
    template <typename type_name>                                                                          \
    const AFX_MSGMAP* theClass<type_name>::GetThisMessageMap()                                             \
    {                                                                                                      \
        using ThisClass [[maybe_unused]] = theClass<type_name>;                                            \
        using TheBaseClass = baseClass;                                                                    \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Appends the all-zero terminator of kind AfxSig_end and builds the map object. Both are
// function-local statics, initialised on the first call and returned at the same address on every
// call after it.
#define END_MESSAGE_MAP()                                                                                  \
            {0, 0, 0, 0, AfxSig_end, nullptr, nullptr}                                                     \
        };                                                                                                 \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};      \
        return &messageMap;                                                                                \
    }

// ---- commands, command updates and notifications
#define ON_COMMAND(id, memberFxn)                                                                          \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSigCmd_v,                                          \
     KV_PMSG(void (CCmdTarget::*)(), &ThisClass::memberFxn), nullptr},
// nID to nLastID bounds the ids handled, both included: ON_COMMAND_RANGE(100, 109, f) covers ten
// commands and hands f the one that fired as its UINT.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                            \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSigCmd_RANGE,                                  \
     KV_PMSG(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn), nullptr},
// Identical to an ON_COMMAND entry for the same id except for nCode, which is CN_UPDATE_COMMAND_UI
// rather than CN_COMMAND.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSigCmdUI,                                \
     KV_PMSG(void (CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn), nullptr},
// There is no range-specific kind here: range updates use AfxSigCmdUI like the single form, and
// the range lives only in nID and nLastID.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                  \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSigCmdUI,                            \
     KV_PMSG(void (CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn), nullptr},
// The WORD cast cuts the notification code to 16 bits. Like a command handler, a control handler
// takes no arguments and uses kind AfxSigCmd_v.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                             \
    {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSigCmd_v,                           \
     KV_PMSG(void (CCmdTarget::*)(), &ThisClass::memberFxn), nullptr},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                               \
    {WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSigCmd_RANGE,                   \
     KV_PMSG(void (CCmdTarget::*)(UINT), &ThisClass::memberFxn), nullptr},
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                              \
    {WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSigNotify_v,                         \
     KV_PMSG(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn), nullptr},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                \
    {WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSigNotify_RANGE,                 \
     KV_PMSG(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn), nullptr},
// Reflected entries carry WM_REFLECT_BASE + WM_NOTIFY, which is 0xBC00 + 0x004E = 0xBC4E, and ids
// of 0, since they sit in the map of the control that sent the notification.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                          \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSigNotify_v,                         \
     KV_PMSG(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn), nullptr},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                                       \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSigNotify_b,                         \
     KV_PMSG(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn), nullptr},
// WM_REFLECT_BASE + WM_COMMAND is 0xBC00 + 0x0111 = 0xBD11.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                         \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSigCmd_v,                           \
     KV_PMSG(void (CCmdTarget::*)(), &ThisClass::memberFxn), nullptr},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                      \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSigCmd_b,                           \
     KV_PMSG(BOOL (CCmdTarget::*)(), &ThisClass::memberFxn), nullptr},

// Each shorthand is ON_CONTROL with a fixed code from the tables above. Codes that coincide across
// control kinds, such as CBN_SELCHANGE and LBN_SELCHANGE, which are both 1, give identical
// entries.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// ---- user-defined and registered messages
#define ON_MESSAGE(message, memberFxn)                                                                     \
    {(UINT)(message), 0, 0, 0, AfxSig_lwl,                                                                 \
     KV_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::memberFxn), nullptr},
// nMessage is 0, and pnRegistered holds the variable's address, not its value, so the number can
// be assigned at run time after the table is built. The handler has the ON_MESSAGE signature.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                 \
    {0, 0, 0, 0, AfxSig_lwl, KV_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::memberFxn),            \
     &(nMessageVariable)},

// ---- window messages with the class library's handler signatures
#define KV_ON_WM(message, sig, type, fn) {(UINT)(message), 0, 0, 0, sig, KV_PMSG(type, &ThisClass::fn), nullptr},

// Every window-message entry stores a pointer to a member of CWnd, so KV_PMSG also requires
// ThisClass to derive from CWnd and the handler to have exactly the name and signature given here,
// for example int OnCreate(LPCREATESTRUCT).
#define ON_WM_CREATE() KV_ON_WM(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() KV_ON_WM(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() KV_ON_WM(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_PAINT() KV_ON_WM(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
#define ON_WM_NCPAINT() KV_ON_WM(WM_NCPAINT, AfxSig_vv, void (CWnd::*)(), OnNcPaint)
#define ON_WM_ERASEBKGND() KV_ON_WM(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
#define ON_WM_SIZE() KV_ON_WM(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() KV_ON_WM(WM_MOVE, AfxSig_vii, void (CWnd::*)(int, int), OnMove)
#define ON_WM_TIMER() KV_ON_WM(WM_TIMER, AfxSig_vt, void (CWnd::*)(UINT_PTR), OnTimer)
#define ON_WM_CLOSE() KV_ON_WM(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_CANCELMODE() KV_ON_WM(WM_CANCELMODE, AfxSig_vv, void (CWnd::*)(), OnCancelMode)
#define ON_WM_SYSCOLORCHANGE() KV_ON_WM(WM_SYSCOLORCHANGE, AfxSig_vv, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_ENABLE() KV_ON_WM(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_LBUTTONDOWN() KV_ON_WM(WM_LBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() KV_ON_WM(WM_LBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() KV_ON_WM(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() KV_ON_WM(WM_RBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() KV_ON_WM(WM_RBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() KV_ON_WM(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() KV_ON_WM(WM_MBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() KV_ON_WM(WM_MBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() KV_ON_WM(WM_MBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() KV_ON_WM(WM_MOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
// The short parameter has the width of GET_WHEEL_DELTA_WPARAM's result, so a signed delta such as
// -120 fits in it.
#define ON_WM_MOUSEWHEEL() KV_ON_WM(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_NCMOUSEMOVE() KV_ON_WM(WM_NCMOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() KV_ON_WM(WM_NCLBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() KV_ON_WM(WM_NCLBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() KV_ON_WM(WM_NCLBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() KV_ON_WM(WM_NCRBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcRButtonDown)
#define ON_WM_NCMBUTTONDOWN() KV_ON_WM(WM_NCMBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcMButtonDown)
#define ON_WM_KEYDOWN() KV_ON_WM(WM_KEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() KV_ON_WM(WM_KEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() KV_ON_WM(WM_CHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() KV_ON_WM(WM_SYSKEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() KV_ON_WM(WM_SYSKEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() KV_ON_WM(WM_SYSCHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
#define ON_WM_SETFOCUS() KV_ON_WM(WM_SETFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() KV_ON_WM(WM_KILLFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() KV_ON_WM(WM_CAPTURECHANGED, AfxSig_vWl, void (CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_PALETTECHANGED() KV_ON_WM(WM_PALETTECHANGED, AfxSig_vW, void (CWnd::*)(CWnd*), OnPaletteChanged)
#define ON_WM_QUERYNEWPALETTE() KV_ON_WM(WM_QUERYNEWPALETTE, AfxSig_bv, BOOL (CWnd::*)(), OnQueryNewPalette)
#define ON_WM_CONTEXTMENU() KV_ON_WM(WM_CONTEXTMENU, AfxSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_SETCURSOR() KV_ON_WM(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_MOUSEACTIVATE() KV_ON_WM(WM_MOUSEACTIVATE, AfxSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_ACTIVATE() KV_ON_WM(WM_ACTIVATE, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_SHOWWINDOW() KV_ON_WM(WM_SHOWWINDOW, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_GETMINMAXINFO() KV_ON_WM(WM_GETMINMAXINFO, AfxSig_vMINMAX, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_HSCROLL() KV_ON_WM(WM_HSCROLL, AfxSig_vwwx, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() KV_ON_WM(WM_VSCROLL, AfxSig_vwwx, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_DRAWITEM() KV_ON_WM(WM_DRAWITEM, AfxSig_vOWNER, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() KV_ON_WM(WM_MEASUREITEM, AfxSig_vMEASURE, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_CTLCOLOR() KV_ON_WM(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
// Unlike its neighbours it names CtlColor rather than OnCtlColor, takes no CWnd*, and answers the
// reflected message WM_REFLECT_BASE + WM_CTLCOLOR, which is 0xBC19.
#define ON_WM_CTLCOLOR_REFLECT() KV_ON_WM(WM_REFLECT_BASE + WM_CTLCOLOR, AfxSig_hDw, HBRUSH (CWnd::*)(CDC*, UINT), CtlColor)
#define ON_WM_GETDLGCODE() KV_ON_WM(WM_GETDLGCODE, AfxSig_wv, UINT (CWnd::*)(), OnGetDlgCode)
#define ON_WM_INITMENUPOPUP() KV_ON_WM(WM_INITMENUPOPUP, AfxSig_vMwb, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
#define ON_WM_MENUCHAR() KV_ON_WM(WM_MENUCHAR, AfxSig_lwwM, LRESULT (CWnd::*)(UINT, UINT, CMenu*), OnMenuChar)
// Entering and leaving the menu loop share AfxSig_vb with OnEnable: each handler takes a single
// BOOL.
#define ON_WM_ENTERMENULOOP() KV_ON_WM(WM_ENTERMENULOOP, AfxSig_vb, void (CWnd::*)(BOOL), OnEnterMenuLoop)
#define ON_WM_EXITMENULOOP() KV_ON_WM(WM_EXITMENULOOP, AfxSig_vb, void (CWnd::*)(BOOL), OnExitMenuLoop)
// The handler returns an HT code as an LRESULT, which is what allows HTERROR and HTTRANSPARENT to
// be negative.
#define ON_WM_NCHITTEST() KV_ON_WM(WM_NCHITTEST, AfxSig_lp, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
#define ON_WM_NCCALCSIZE() KV_ON_WM(WM_NCCALCSIZE, AfxSig_vCALC, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
// Both WINDOWPOS messages share AfxSig_vPOS, so their handlers take the same WINDOWPOS pointer,
// whose flags hold SWP_ bits.
#define ON_WM_WINDOWPOSCHANGING() KV_ON_WM(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() KV_ON_WM(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
