// Window properties (named handles kept with a window) and the global atom table.
// A property lives until it is removed or its window is destroyed; an atom lives
// until it has been deleted as often as it was added.
#pragma once

#include "platform/wnd/Messages.h"

BOOL SetProp(HWND hWnd, LPCSTR lpString, HANDLE hData);
// Null when the window has no such property.
HANDLE GetProp(HWND hWnd, LPCSTR lpString);
// The property's value, which the window no longer holds; null when there was none.
HANDLE RemoveProp(HWND hWnd, LPCSTR lpString);

// Names compare without regard to case; 0 on failure.
ATOM GlobalAddAtom(LPCSTR lpString);
ATOM GlobalFindAtom(LPCSTR lpString);
// 0 when the atom was deleted (or its count went down), else the atom.
ATOM GlobalDeleteAtom(ATOM nAtom);
UINT GlobalGetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize);
