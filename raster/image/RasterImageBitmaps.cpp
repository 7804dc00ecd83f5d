// Interchange with the platform's bitmap objects: GDI bitmaps, icons and
// packed bitmaps in global memory blocks.
#include "raster/image/RasterImage.h"

#include "platform/gdi/CDC.h"
#include "platform/wnd/CWnd.h"

bool CRasterImage::CreateFromHBITMAP(HBITMAP bitmap, HPALETTE palette)
{
    if (!Destroy() || !bitmap)
        return false;
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return false;
    if (!Create((DWORD)bm.bmWidth, (DWORD)bm.bmHeight, bm.bmBitsPixel, 0))
        return false;
    HDC screen = GetDC(nullptr);
    if (!screen)
        return false;
    if (palette) {
        SelectPalette(screen, palette, FALSE);
        RealizePalette(screen);
    }
    const int rows = GetDIBits(screen, bitmap, 0, (UINT)head.biHeight, GetBits(), reinterpret_cast<BITMAPINFO*>(dib),
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows == 0) {
        SetError("GetDIBits failed");
        return false;
    }
    return true;
}
