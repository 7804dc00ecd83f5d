// Image lists and the ImageList_ calls (CImageList.h): images and masks of one size, drawn
// normally, transparently or blended.
#include "platform/controls/CImageList.h"

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiInternal.h"

#include <QImage>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

// One image list. images and masks always have the same count, each entry cx by cy, and any change
// to them drops the strip bitmaps through DropStrips.
struct HIMAGELIST__ {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    int grow = 4;
    // CLR_NONE here makes ImageList_DrawEx leave masked pixels untouched instead of filling them.
    COLORREF bk = CLR_NONE;
    std::vector<QImage> images; // RGB32, cx x cy; masked pixels black
    std::vector<QImage> masks;  // Grayscale8, 255 where the image is transparent (ILC_MASK lists)
    // The strip bitmaps that ImageList_GetImageInfo hands out, rebuilt after changes.
    HBITMAP stripImage = nullptr;
    HBITMAP stripMask = nullptr;
    // True while stripImage and stripMask are absent or stale; BuildStrips clears it.
    bool stripDirty = true;
    // The CImageList that attached the list. ImageList_Destroy clears its handle so that it does
    // not destroy the list a second time.
    CImageList* owner = nullptr;
    // Created by FromHandle when no owner exists and owned by the list, so it is deleted together
    // with the list.
    std::unique_ptr<CImageList> wrapper;
};

namespace {

// Keyed by each struct's own address, so Get returns null for a destroyed or foreign handle
// instead of dereferencing it.
std::unordered_map<HIMAGELIST, std::unique_ptr<HIMAGELIST__>>& Lists()
{
    static std::unordered_map<HIMAGELIST, std::unique_ptr<HIMAGELIST__>> lists;
    return lists;
}

HIMAGELIST__* Get(HIMAGELIST h)
{
    auto it = Lists().find(h);
    return it == Lists().end() ? nullptr : it->second.get();
}

bool Masked(const HIMAGELIST__* l) { return (l->flags & ILC_MASK) != 0; }

// Deletes the strip bitmaps handed out by ImageList_GetImageInfo and marks them for rebuilding;
// any such handle a caller kept becomes invalid.
void DropStrips(HIMAGELIST__* l)
{
    if (l->stripImage)
        ::DeleteObject(l->stripImage);
    if (l->stripMask)
        ::DeleteObject(l->stripMask);
    l->stripImage = l->stripMask = nullptr;
    l->stripDirty = true;
}

QImage BlankImage(const HIMAGELIST__* l)
{
    QImage image(l->cx, l->cy, QImage::Format_RGB32);
    // A blank image is black and its mask is all 0, so an image that nothing draws into is opaque
    // black.
    image.fill(Qt::black);
    return image;
}

QImage BlankMask(const HIMAGELIST__* l)
{
    QImage mask(l->cx, l->cy, QImage::Format_Grayscale8);
    mask.fill(0);
    return mask;
}

// Cuts a bitmap into images; `maskOf` gives each image's mask (null image: opaque).
int AddImages(HIMAGELIST__* l, const QImage& source, const QImage* maskSource, const COLORREF* maskColor,
              int replaceAt = -1)
{
    if (source.isNull() || l->cx <= 0 || l->cy <= 0)
        return -1;
    // The bitmap is cut into as many whole images as fit across it: 100 pixels with cx 16 gives 6
    // images and drops the last 4 columns. A replacement takes only the leftmost image.
    const int n = replaceAt >= 0 ? 1 : source.width() / l->cx;
    if (n <= 0)
        return -1;
    const int first = replaceAt >= 0 ? replaceAt : (int)l->images.size();
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    const uint32_t key = maskColor ? gdi::toPixel(*maskColor) : 0;
    for (int k = 0; k < n; ++k) {
        QImage image = BlankImage(l);
        QImage mask = BlankMask(l);
        // Rows or columns beyond the source bitmap keep the blank image's opaque black.
        for (int y = 0; y < l->cy && y < src.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            uchar* m = mask.scanLine(y);
            for (int x = 0; x < l->cx && k * l->cx + x < src.width(); ++x) {
                const uint32_t p = in[k * l->cx + x] & 0xFFFFFF;
                bool transparent = false;
                // Only ILC_MASK lists get transparency; in other lists the mask colour and mask
                // bitmap are ignored and every pixel is opaque.
                if (Masked(l)) {
                    if (maskColor)
                        transparent = p == key;
                    else if (maskSource && !maskSource->isNull() && y < maskSource->height() &&
                             k * l->cx + x < maskSource->width())
                        transparent = (maskSource->pixel(k * l->cx + x, y) & 0xFFFFFF) == 0xFFFFFF;
                }
                m[x] = transparent ? 255 : 0;
                // Transparent pixels are stored black, so drawing the image without its mask shows
                // black there.
                out[x] = transparent ? 0xFF000000u : (0xFF000000u | p);
            }
        }
        if (replaceAt >= 0) {
            l->images[(size_t)replaceAt] = image;
            l->masks[(size_t)replaceAt] = mask;
        } else {
            l->images.push_back(image);
            l->masks.push_back(mask);
        }
    }
    DropStrips(l);
    // Returns the first new index; for a replacement that is the replaced index, which
    // ImageList_Replace reads as success.
    return first;
}

QImage BitmapImage(HBITMAP h)
{
    QImage image;
    if (!h || !GdiGetBitmapImage(h, &image))
        return QImage();
    return image;
}

void BuildStrips(HIMAGELIST__* l)
{
    if (!l->stripDirty)
        return;
    DropStrips(l);
    // n is at least 1, so an empty list still gets a strip one image wide.
    const int n = std::max(1, (int)l->images.size());
    QImage strip(l->cx * n, l->cy, QImage::Format_RGB32);
    strip.fill(Qt::black);
    // The mask is built in colour, white where transparent, and then copied into a 1-bit bitmap by
    // the BitBlt below.
    QImage mask(l->cx * n, l->cy, QImage::Format_RGB32);
    mask.fill(Qt::black);
    for (size_t i = 0; i < l->images.size(); ++i) {
        for (int y = 0; y < l->cy; ++y) {
            QRgb* s = reinterpret_cast<QRgb*>(strip.scanLine(y)) + i * (size_t)l->cx;
            QRgb* m = reinterpret_cast<QRgb*>(mask.scanLine(y)) + i * (size_t)l->cx;
            const QRgb* in = reinterpret_cast<const QRgb*>(l->images[i].constScanLine(y));
            const uchar* t = l->masks[i].constScanLine(y);
            for (int x = 0; x < l->cx; ++x) {
                s[x] = in[x];
                m[x] = t[x] ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
    }
    // An unmasked list hands out a strip image with a null mask.
    l->stripImage = GdiCreateBitmapFromImage(strip);
    if (Masked(l)) {
        l->stripMask = ::CreateBitmap(strip.width(), strip.height(), 1, 1, nullptr);
        HDC dc = ::CreateCompatibleDC(nullptr);
        HBITMAP src = GdiCreateBitmapFromImage(mask);
        HDC srcDc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, l->stripMask);
        HGDIOBJ oldSrc = ::SelectObject(srcDc, src);
        ::BitBlt(dc, 0, 0, strip.width(), strip.height(), srcDc, 0, 0, SRCCOPY);
        ::SelectObject(srcDc, oldSrc);
        ::SelectObject(dc, old);
        ::DeleteDC(srcDc);
        ::DeleteDC(dc);
        ::DeleteObject(src);
    }
    l->stripDirty = false;
}

uint32_t Blend(uint32_t p, uint32_t fg, int parts) // parts of 4 taken from fg
{
    auto ch = [&](int shift) {
        const int a = (int)((p >> shift) & 0xFF), b = (int)((fg >> shift) & 0xFF);
        // Each channel takes `parts` quarters from fg: with parts 2, a channel of 100 and an fg
        // channel of 200 give (200 + 400) / 4 = 150.
        return (uint32_t)((a * (4 - parts) + b * parts) / 4) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

} // namespace

// ---------------------------------------------------------------- Win32 calls

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int cGrow)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto l = std::make_unique<HIMAGELIST__>();
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    // cGrow is kept at 1 or more; 0 or a negative value becomes 1.
    l->grow = std::max(1, cGrow);
    HIMAGELIST h = l.get();
    Lists().emplace(h, std::move(l));
    return h;
}

BOOL ImageList_Destroy(HIMAGELIST himl)
{
    auto it = Lists().find(himl);
    if (it == Lists().end())
        return FALSE;
    // The list leaves the registry before its cleanup runs, so Get no longer finds it during that
    // cleanup.
    std::unique_ptr<HIMAGELIST__> l = std::move(it->second);
    Lists().erase(it);
    DropStrips(l.get());
    // Clearing the handles stops the owner and the wrapper from destroying the list again. The
    // wrapper is deleted with l when the function returns, and its destructor finds a null handle
    // and does nothing.
    if (l->owner)
        l->owner->m_hImageList = nullptr;
    if (l->wrapper)
        l->wrapper->m_hImageList = nullptr;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl)
{
    HIMAGELIST__* l = Get(himl);
    return l ? (int)l->images.size() : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount)
{
    HIMAGELIST__* l = Get(himl);
    if (!l)
        return FALSE;
    // Growing pads the list with opaque black images; shrinking drops images from the end.
    l->images.resize(uNewCount, BlankImage(l));
    l->masks.resize(uNewCount, BlankMask(l));
    DropStrips(l);
    return TRUE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask)
{
    HIMAGELIST__* l = Get(himl);
    if (!l)
        return -1;
    const QImage mask = BitmapImage(hbmMask);
    // A null hbmMask means no mask source, so the images are opaque even in a masked list.
    return AddImages(l, BitmapImage(hbmImage), hbmMask ? &mask : nullptr, nullptr);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
    HIMAGELIST__* l = Get(himl);
    if (!l)
        return -1;
    // CLR_NONE means no colour key, so the images are opaque.
    return AddImages(l, BitmapImage(hbmImage), nullptr, crMask == CLR_NONE ? nullptr : &crMask);
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask)
{
    HIMAGELIST__* l = Get(himl);
    if (!l || i < 0 || i >= (int)l->images.size())
        return FALSE;
    const QImage mask = BitmapImage(hbmMask);
    return AddImages(l, BitmapImage(hbmImage), hbmMask ? &mask : nullptr, nullptr, i) >= 0;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i)
{
    HIMAGELIST__* l = Get(himl);
    if (!l)
        return FALSE;
    // An index of -1 empties the list; any other index outside the list is refused.
    if (i == -1) {
        l->images.clear();
        l->masks.clear();
    } else {
        if (i < 0 || i >= (int)l->images.size())
            return FALSE;
        l->images.erase(l->images.begin() + i);
        l->masks.erase(l->masks.begin() + i);
    }
    DropStrips(l);
    return TRUE;
}

namespace {

// Paints the pixels of image i that `colourOf` (pixel, transparent) colours, at (x, y),
// at most w x h of them (0: the whole image).
template <class ColourOf>
BOOL DrawPixels(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, ColourOf colourOf, int w = 0, int h = 0)
{
    HIMAGELIST__* l = Get(himl);
    if (!l || i < 0 || i >= (int)l->images.size())
        return FALSE;
    gdi::DCImpl* d = gdi::dcFromHandle(hdcDst);
    if (!d)
        return FALSE;
    QImage* target = d->target();
    // The call succeeds without drawing when the DC has no pixels.
    if (!target)
        return TRUE; // a DC without pixels (the screen's) draws nothing
    const QPoint origin = gdi::toDevice(d->st, x, y);
    // dx or dy of 0 draws the full width or height; larger values are capped at the image size.
    const QSize size(w > 0 ? std::min(w, l->cx) : l->cx, h > 0 ? std::min(h, l->cy) : l->cy);
    // The drawn area is the DC's clip cut to the image's rectangle, so every pixel visited below
    // lies inside both the target and the image.
    const QRegion clip = d->clipRegion() & QRect(origin, size);
    if (clip.isEmpty())
        return TRUE;
    const bool mono = d->targetMono();
    const QImage& image = l->images[(size_t)i];
    const QImage& mask = l->masks[(size_t)i];
    for (const QRect& r : clip) {
        for (int ty = r.top(); ty <= r.bottom(); ++ty) {
            QRgb* out = reinterpret_cast<QRgb*>(target->scanLine(ty));
            const int iy = ty - origin.y();
            const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(iy));
            const uchar* m = mask.constScanLine(iy);
            for (int tx = r.left(); tx <= r.right(); ++tx) {
                const int ix = tx - origin.x();
                uint32_t p = 0;
                // colourOf returns false to leave the target pixel as it is. The transparent flag
                // can only be set in a masked list.
                if (!colourOf(in[ix] & 0xFFFFFF, Masked(l) && m[ix] != 0, p))
                    continue;
                // On a monochrome target each colour is reduced through gdi::monoOf.
                if (mono)
                    p = gdi::monoOf(p);
                out[tx] = 0xFF000000u | p;
            }
        }
    }
    // Only the bounding box of the drawn area is reported as changed.
    d->targetChanged(clip.boundingRect());
    return TRUE;
}

} // namespace

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk,
                      COLORREF rgbFg, UINT fStyle)
{
    HIMAGELIST__* l = Get(himl);
    if (!l)
        return FALSE;
    // CLR_DEFAULT takes the list's own background colour, which may itself be CLR_NONE.
    const COLORREF bk = rgbBk == CLR_DEFAULT ? l->bk : rgbBk;
    const uint32_t fg = gdi::toPixel(rgbFg == CLR_DEFAULT || rgbFg == CLR_NONE ? ::GetSysColor(COLOR_HIGHLIGHT) : rgbFg);
    // ILD_BLEND50 wins when both blend bits are set: 2 quarters of fg instead of 1.
    const int blend = (fStyle & ILD_BLEND50) ? 2 : (fStyle & ILD_BLEND25) ? 1 : 0;
    // ILD_IMAGE ignores the mask, so masked pixels draw in their stored black.
    const bool useMask = !(fStyle & ILD_IMAGE);
    const bool transparent = (fStyle & ILD_TRANSPARENT) || bk == CLR_NONE;
    const uint32_t bkPixel = gdi::toPixel(bk);
    return DrawPixels(
        himl, i, hdcDst, x, y,
        [&](uint32_t in, bool masked, uint32_t& p) {
            const bool clear = useMask && masked;
            // ILD_MASK draws the mask itself: white where transparent, black elsewhere.
            if (fStyle & ILD_MASK) {
                p = clear ? 0xFFFFFF : 0;
            } else if (clear) {
                // With a transparent style or no background, masked pixels leave the target as it
                // is; otherwise they are filled with the background colour.
                if (transparent)
                    return false;
                p = bkPixel;
            } else {
                // Only opaque pixels are blended toward fg; the background fill is never blended.
                p = blend ? Blend(in, fg, blend) : in;
            }
            return true;
        },
        dx, dy);
}

namespace {

int Brightness(uint32_t p)
{
    const int r = (int)((p >> 16) & 0xFF), g = (int)((p >> 8) & 0xFF), b = (int)(p & 0xFF);
    // A weighted sum that runs from 0 to 255: white gives 255, and pure red gives 255 * 30 / 100 =
    // 76.
    return (r * 30 + g * 59 + b * 11) / 100;
}

// Pixels below 192 count as dark; lighter pixels cast no edge.
bool DarkPixel(uint32_t p) { return Brightness(p) < 0xC0; }

} // namespace

BOOL ImageList_DrawDisabled(HIMAGELIST himl, int i, HDC hdcDst, int x, int y)
{
    const uint32_t light = gdi::toPixel(::GetSysColor(COLOR_3DHIGHLIGHT));
    const uint32_t shadow = gdi::toPixel(::GetSysColor(COLOR_BTNSHADOW));
    // The first pass paints each dark opaque pixel in the highlight colour one pixel right and
    // down; the second pass covers it, so only the highlight's lower-right edge stays visible.
    const auto edge = [light](uint32_t p, bool transparent, uint32_t& out) {
        if (transparent || !DarkPixel(p))
            return false;
        out = light;
        return true;
    };
    // Black becomes the shadow colour, white the highlight: a picture of one dark
    // fill keeps its outline, its light details and its lighter parts.
    const auto grey = [light, shadow](uint32_t p, bool transparent, uint32_t& out) {
        if (transparent)
            return false;
        const int level = Brightness(p);
        out = 0;
        for (int shift : {16, 8, 0}) {
            const int s = (int)((shadow >> shift) & 0xFF), l = (int)((light >> shift) & 0xFF);
            // Brightness maps linearly from shadow to light: 0 gives the shadow colour and 255 the
            // highlight, with 128 about halfway between.
            out |= (uint32_t)(s + (l - s) * level / 255) << shift;
        }
        return true;
    };
    // The grey pass runs only if the edge pass succeeded, so a bad handle or index fails before
    // anything is drawn.
    return DrawPixels(himl, i, hdcDst, x + 1, y + 1, edge) && DrawPixels(himl, i, hdcDst, x, y, grey);
}

BOOL ImageList_DrawMono(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, COLORREF color)
{
    const uint32_t pixel = gdi::toPixel(color);
    return DrawPixels(himl, i, hdcDst, x, y, [pixel](uint32_t, bool transparent, uint32_t& out) {
        out = pixel;
        // Every opaque pixel takes the one colour; transparent pixels leave the target as it is.
        return !transparent;
    });
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    // Full image size, with the list's background and the highlight as the blend colour.
    return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    HIMAGELIST__* l = Get(himl);
    if (!l)
        return FALSE;
    if (cx)
        *cx = l->cx;
    if (cy)
        *cy = l->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy)
{
    HIMAGELIST__* l = Get(himl);
    if (!l || cx <= 0 || cy <= 0)
        return FALSE;
    l->cx = cx;
    l->cy = cy;
    // A new size discards every image, because stored images cannot be used at another size.
    l->images.clear();
    l->masks.clear();
    DropStrips(l);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk)
{
    HIMAGELIST__* l = Get(himl);
    if (!l)
        return CLR_NONE;
    const COLORREF old = l->bk;
    l->bk = clrBk;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl)
{
    HIMAGELIST__* l = Get(himl);
    return l ? l->bk : CLR_NONE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info)
{
    HIMAGELIST__* l = Get(himl);
    if (!l || !info || i < 0 || i >= (int)l->images.size())
        return FALSE;
    // The strips are rebuilt only after a change. The handles stay owned by the list and are
    // deleted by its next change or by its destruction.
    BuildStrips(l);
    *info = IMAGEINFO{};
    info->hbmImage = l->stripImage;
    info->hbmMask = l->stripMask;
    // Image i is column i of the strip: with cx 16, image 2 spans x 32 to 48.
    info->rcImage = RECT{i * l->cx, 0, (i + 1) * l->cx, l->cy};
    return TRUE;
}

HIMAGELIST ImageList_LoadBitmap(HINSTANCE, LPCSTR lpbmp, int cx, int cGrow, COLORREF crMask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(lpbmp))
        return nullptr;
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    // A cx of 0 or less makes the whole bitmap one image.
    if (cx <= 0)
        cx = bm.bmWidth;
    // The list is masked only when a mask colour is given.
    HIMAGELIST h = ImageList_Create(cx, bm.bmHeight, ILC_COLOR32 | (crMask != CLR_NONE ? ILC_MASK : 0), 0, cGrow);
    if (!h)
        return nullptr;
    // A failed add leaves no half-filled list behind.
    if (ImageList_AddMasked(h, (HBITMAP)bitmap.GetSafeHandle(), crMask) < 0) {
        ImageList_Destroy(h);
        return nullptr;
    }
    return h;
}

// ---------------------------------------------------------------- CImageList

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::~CImageList() { DeleteImageList(); }

CImageList* CImageList::FromHandle(HIMAGELIST h)
{
    // Unknown handles give null; an attached list gives its owner; otherwise a wrapper is made
    // once and reused on later calls.
    HIMAGELIST__* l = Get(h);
    if (!l)
        return nullptr;
    if (l->owner)
        return l->owner;
    if (!l->wrapper) {
        l->wrapper = std::make_unique<CImageList>();
        l->wrapper->m_hImageList = h;
    }
    return l->wrapper.get();
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    HIMAGELIST__* l = Get(hImageList);
    // Refused when this object already holds a list or the list already has an owner, so a list is
    // never attached to two objects.
    if (!l || m_hImageList || l->owner)
        return FALSE;
    l->owner = this;
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    const HIMAGELIST h = m_hImageList;
    // Only this object's own ownership is released; Detach on a wrapper leaves the owner's link in
    // place.
    if (HIMAGELIST__* l = Get(h))
        if (l->owner == this)
            l->owner = nullptr;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    DeleteImageList();
    // A failed creation passes a null handle, which Attach refuses, so Create returns FALSE.
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Create(MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask)
{
    DeleteImageList();
    return Attach(ImageList_LoadBitmap(nullptr, lpszBitmapID, cx, nGrow, crMask));
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // The list is destroyed even when it was only wrapped, not owned by this object.
    const HIMAGELIST h = Detach();
    // A wrapper handed out while this object held the list goes with it.
    return ImageList_Destroy(h);
}

// With no list attached, these calls return what the handle calls give for an unknown list: 0,
// FALSE or CLR_NONE.
int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
BOOL CImageList::SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
COLORREF CImageList::SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
COLORREF CImageList::GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }

BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const
{
    return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    // A null CBitmap becomes a null handle, which gives an empty image, and the add fails with -1.
    return ImageList_Add(m_hImageList, pbmImage ? (HBITMAP)pbmImage->GetSafeHandle() : nullptr,
                         pbmMask ? (HBITMAP)pbmMask->GetSafeHandle() : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    return ImageList_AddMasked(m_hImageList, pbmImage ? (HBITMAP)pbmImage->GetSafeHandle() : nullptr, crMask);
}

BOOL CImageList::Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    return ImageList_Replace(m_hImageList, nImage, pbmImage ? (HBITMAP)pbmImage->GetSafeHandle() : nullptr,
                             pbmMask ? (HBITMAP)pbmMask->GetSafeHandle() : nullptr);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    // A null DC gives FALSE without drawing.
    return pDC && ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle)
{
    return pDC && ImageList_DrawEx(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg,
                                   nStyle);
}

BOOL CImageList::DrawDisabled(CDC* pDC, int nImage, POINT pt)
{
    return pDC && ImageList_DrawDisabled(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y);
}

BOOL CImageList::DrawMono(CDC* pDC, int nImage, POINT pt, COLORREF color)
{
    return pDC && ImageList_DrawMono(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, color);
}
