// Changing the system colours that GetSysColor reports.
#pragma once

#include "platform/base/WinTypes.h"

// Changes system colours for the process (the desktop's stay as they are); the
// brushes GetSysColorBrush handed out take the new colours.
BOOL SetSysColors(int count, const int* elements, const COLORREF* values);
