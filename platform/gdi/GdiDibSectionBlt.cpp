// Block copies out of a DIB section read its stored rows where they lie, instead of decoding
// the whole section into its pixels first (and, into another section, encoding the whole
// destination back). Into a DIB section of the same format the bytes move as they are, a run
// of bytes a row (the partial bytes of 1- and 4-bit rows merged bit by bit); into a colour
// bitmap or surface each row is decoded straight onto the target's pixels. Either way the
// pixels are those of the general path; between sections of one format the stored values
// themselves travel, as in any copy that changes nothing.
#include "platform/gdi/GdiInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gdi {

namespace {

// Whether every stored value means the same pixel in both sections: one depth, one kind of
// bytes, the same bit-field masks or the same colours in the same places.
bool sameFormat(const Bitmap& a, const Bitmap& b)
{
    const BITMAPINFOHEADER &x = a.header, &y = b.header;
    if (x.biBitCount != y.biBitCount || x.biCompression != y.biCompression ||
        dibColorCount(x) != dibColorCount(y) || a.colors.size() != b.colors.size())
        return false;
    for (size_t i = 0; i < a.colors.size(); ++i) {
        const RGBQUAD &p = a.colors[i], &q = b.colors[i];
        // A mask fills all four bytes; a colour leaves the fourth unused.
        const bool masks = x.biCompression == BI_BITFIELDS;
        if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue ||
            (masks && p.rgbReserved != q.rgbReserved))
            return false;
    }
    return true;
}

} // namespace

bool copyFromDibSection(DCImpl* d, DCImpl* s, const QRect& v, QPoint offset)
{
    if (generalPathsOnly || !d || !s || s->surface || d->screen || v.isEmpty())
        return false;
    Bitmap* from = s->st.bitmap.get();
    if (!from || !from->dib || from->bits.empty())
        return false;
    // Pixels from beyond the section are black: the general path samples them.
    if (!QRect(0, 0, from->header.biWidth, std::abs(from->header.biHeight)).contains(v.translated(offset)))
        return false;
    Bitmap* to = d->surface ? nullptr : d->st.bitmap.get();
    const bool stored = to && to->dib;
    QImage* image = nullptr;
    if (stored) {
        // The same section (rows read after they are written) goes the general way.
        if (to == from || to->bits.empty() || !sameFormat(*from, *to))
            return false;
    } else {
        if (d->targetMono())
            return false;
        image = d->target();
        if (!image)
            return false;
    }
    const DibRowFormat format = stored ? DibRowFormat{} : from->rowFormat();
    const int bpp = from->header.biBitCount, width = from->header.biWidth;
    const size_t stride = (size_t)dibStride(width, bpp);
    // Rows of one width, without padding, stored in one order in both sections lie one after
    // the other in each: a block of them whole is one move.
    const bool rowsInLine = stored && to->header.biWidth == width && (size_t)width * bpp == stride * 8 &&
                            (from->header.biHeight > 0) == (to->header.biHeight > 0);
    QRect changed;
    for (const QRect& c : d->clipRegion()) {
        const QRect part = c & v;
        if (part.isEmpty())
            continue;
        changed |= part;
        const int sx = part.left() + offset.x();
        if (rowsInLine && part.left() == 0 && sx == 0 && part.width() == width) {
            const uint8_t* in = std::min(from->scanLine(part.top() + offset.y()), from->scanLine(part.bottom() + offset.y()));
            uint8_t* out = std::min(to->scanLine(part.top()), to->scanLine(part.bottom()));
            std::memmove(out, in, stride * (size_t)part.height());
            continue;
        }
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const uint8_t* row = from->scanLine(y + offset.y());
            if (stored)
                copyDibPixels(row, sx, to->scanLine(y), part.left(), part.width(), bpp);
            else
                decodeDibRow(format, row, sx, part.width(),
                             reinterpret_cast<uint32_t*>(image->scanLine(y)) + part.left());
        }
    }
    if (stored)
        d->targetBytesChanged(changed);
    else
        d->targetChanged(changed);
    return true;
}

} // namespace gdi
