/*
 * Small GDI helpers for drawing menus: a one-pixel frame in a given colour, the system's menu
 * font, and an item label drawn with its accelerator split off at the tabs.
 */
#include "app/MenuPaint.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/CWnd.h"

void FrameInColour(CDC* dc, const RECT& r, COLORREF color)
{
    CBrush brush;
    brush.CreateSolidBrush(color);
    dc->FrameRect(&r, &brush);
}

LOGFONTA MenuFont(bool bold)
{
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    LOGFONTA font = metrics.lfMenuFont;
    if (bold)
        font.lfWeight = FW_BOLD;
    return font;
}

void DrawMenuLabel(CDC* dc, const CString& text, RECT r, bool bold, COLORREF color, UINT align)
{
    CFont font;
    const LOGFONTA lf = MenuFont(bold);
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(color);
    const int tab = text.Find('\t');
    // With "Open\tCtrl+O" and DT_LEFT, "Open" is drawn at the left and "Ctrl+O" at the right of
    // the same r; with DT_CENTER, only "Open" is drawn, centred.
    if (tab < 0 || align == DT_CENTER) {
        dc->DrawText(tab < 0 ? text : text.Left(tab), &r, DT_SINGLELINE | DT_VCENTER | align);
    } else {
        dc->DrawText(text.Left(tab), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        dc->DrawText(text.Mid(text.ReverseFind('\t') + 1), &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    // The previous font goes back into the DC before the local CFont is destroyed at the end of
    // the call.
    dc->SelectObject(old);
}
