// Icons as pairs of bitmaps: an icon's picture handed out as its colours and a
// monochrome mask (white where the icon is transparent), and icons made of such
// a pair. Icons made here belong to the caller until DestroyIcon; loaded icons
// are shared and outlive it.
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/WndInternal.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

std::unordered_map<HICON, std::unique_ptr<HICON__>>& CreatedIcons()
{
    static std::unordered_map<HICON, std::unique_ptr<HICON__>> icons;
    return icons;
}

// The mask of a picture: a set bit (white) where it is fully transparent. Rows
// are padded to 16 bits, top-down, as CreateBitmap takes them.
HBITMAP MaskOf(const QImage& image)
{
    const int width = image.width(), height = image.height();
    const size_t stride = ((size_t)width + 15) / 16 * 2;
    std::vector<uint8_t> bits(stride * (size_t)height, 0);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(row[x]) == 0)
                bits[(size_t)y * stride + (size_t)x / 8] |= (uint8_t)(0x80u >> (x & 7));
    }
    return CreateBitmap(width, height, 1, 1, bits.data());
}

} // namespace

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    if (!hIcon || !piconinfo || hIcon->image.isNull())
        return FALSE;
    const QImage image = hIcon->image.convertToFormat(QImage::Format_ARGB32);
    // The colours without their alpha: the mask says where the icon shows.
    HBITMAP colour = GdiCreateBitmapFromImage(image);
    HBITMAP mask = MaskOf(image);
    if (!colour || !mask) {
        if (colour)
            DeleteObject(colour);
        if (mask)
            DeleteObject(mask);
        return FALSE;
    }
    piconinfo->fIcon = TRUE;
    piconinfo->xHotspot = (DWORD)hIcon->hotSpot.x();
    piconinfo->yHotspot = (DWORD)hIcon->hotSpot.y();
    piconinfo->hbmMask = mask;
    piconinfo->hbmColor = colour;
    return TRUE;
}

HICON CreateIconIndirect(PICONINFO piconinfo)
{
    if (!piconinfo || !piconinfo->hbmMask || !piconinfo->hbmColor)
        return nullptr;
    QImage mask, colour;
    if (!GdiGetBitmapImage(piconinfo->hbmMask, &mask) || !GdiGetBitmapImage(piconinfo->hbmColor, &colour)
        || mask.size() != colour.size() || mask.isNull())
        return nullptr;
    mask = mask.convertToFormat(QImage::Format_RGB32);
    colour = colour.convertToFormat(QImage::Format_RGB32);
    auto icon = std::make_unique<HICON__>();
    icon->image = QImage(colour.size(), QImage::Format_ARGB32);
    for (int y = 0; y < colour.height(); ++y) {
        const auto* c = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(icon->image.scanLine(y));
        for (int x = 0; x < colour.width(); ++x)
            out[x] = (c[x] & 0x00FFFFFFu) | ((m[x] & 0x00FFFFFFu) ? 0u : 0xFF000000u);
    }
    icon->hotSpot = piconinfo->fIcon ? QPoint(colour.width() / 2, colour.height() / 2)
                                     : QPoint((int)piconinfo->xHotspot, (int)piconinfo->yHotspot);
    HICON handle = icon.get();
    CreatedIcons()[handle] = std::move(icon);
    return handle;
}

BOOL DestroyIcon(HICON hIcon)
{
    CreatedIcons().erase(hIcon);
    return TRUE;
}
