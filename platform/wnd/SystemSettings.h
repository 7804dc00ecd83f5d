// Settings of the desktop beyond those of Messages.h: flat menus, high
// contrast and visual themes. Menus are drawn the classic way, no
// high-contrast scheme is on and no theme is active unless set otherwise.
#pragma once

#include "platform/base/WinTypes.h"

// SystemParametersInfo: SPI_SETFLATMENU takes the value itself (in the
// pointer, as Windows does), SPI_SETHIGHCONTRAST a HIGHCONTRAST record.
#define SPI_GETFLATMENU 0x1022
#define SPI_SETFLATMENU 0x1023
#define SPI_GETHIGHCONTRAST 0x0042
#define SPI_SETHIGHCONTRAST 0x0043
#define HCF_HIGHCONTRASTON 0x00000001

struct HIGHCONTRASTA {
    UINT cbSize;
    DWORD dwFlags;
    LPSTR lpszDefaultScheme;
};
using HIGHCONTRAST = HIGHCONTRASTA;

// Whether a visual theme draws the windows' parts; none does unless a test
// turns one on with AfxSetThemeActive.
BOOL IsThemeActive();
void AfxSetThemeActive(BOOL active);
