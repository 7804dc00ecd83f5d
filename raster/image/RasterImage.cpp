// Creation, copying and destruction of the packed bitmap and its records.
// `info` is copied and compared as raw bytes (operator== compares it word for
// word), so it is always moved with memcpy, padding included.
#include "raster/image/RasterImage.h"

#include "raster/image/RasterPixelBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

DWORD NormalisedDepth(DWORD bits)
{
    if (bits <= 1)
        return 1;
    if (bits <= 4)
        return 4;
    if (bits <= 8)
        return 8;
    return 24;
}

DWORD PaletteEntries(DWORD bits)
{
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// One colour channel of a bit-field pixel: its bits moved so that the
// channel's top bit becomes bit 7 of the byte. Narrow channels are shifted,
// not rescaled (a 5-bit 31 gives F8); wider ones keep their top 8 bits.
struct ChannelMask {
    DWORD mask = 0;
    int low = 0;  // the lowest bit of the mask
    int span = 0; // from the lowest to the highest bit

    explicit ChannelMask(DWORD m) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> low) & 1))
            ++low;
        int high = 31;
        while (!((m >> high) & 1))
            --high;
        span = high - low + 1;
    }

    BYTE Expand(DWORD pixel) const
    {
        if (span == 0)
            return 0;
        const DWORD v = (pixel & mask) >> low;
        return (BYTE)(span <= 8 ? v << (8 - span) : v >> (span - 8));
    }
};

} // namespace

CRasterImage::CRasterImage(DWORD type)
{
    Startup(type);
}

CRasterImage::CRasterImage(DWORD width, DWORD height, DWORD bits, DWORD type)
{
    Startup(type);
    Create(width, height, bits, type);
}

CRasterImage::CRasterImage(const CRasterImage& source, bool copyPixels, bool copySelection, bool copyAlpha)
{
    Startup(source.info.type);
    Copy(source, copyPixels, copySelection, copyAlpha);
}

CRasterImage::~CRasterImage()
{
    Destroy();
}

void CRasterImage::Startup(DWORD type)
{
    dib = nullptr;
    selection = nullptr;
    alpha = nullptr;
    layers = nullptr;
    spare = nullptr;
    spareSize = 0;
    std::memset(&head, 0, sizeof head);
    std::memset(&info, 0, sizeof info);
    info.type = type;
    info.jpegQuality = 90;
    info.alphaMax = 255;
    info.transIndex = -1;
    info.enabled = true;
    SetXDPI(96);
    SetYDPI(96);
}

void CRasterImage::SetError(const char* text)
{
    std::strncpy(info.lastError, text ? text : "", sizeof info.lastError - 1);
    info.lastError[sizeof info.lastError - 1] = '\0';
}

void* CRasterImage::Create(DWORD width, DWORD height, DWORD bits, DWORD type)
{
    return CreateIn(width, height, bits, type, nullptr, 0);
}

namespace {

// The shape of the block of a bitmap of a normalised depth, or the text of why
// there can be none.
struct BlockLayout {
    const char* error = nullptr;
    uint64_t effWidth = 0, sizeImage = 0, paletteBytes = 0;
    uint64_t Bytes() const { return 40 + paletteBytes + sizeImage; }
};

BlockLayout LayoutOf(DWORD width, DWORD height, DWORD bits)
{
    BlockLayout layout;
    const uint64_t w = width, h = height;
    // w * h fits 64 bits for any 32-bit sizes; times the depth it may not.
    if ((h && w > UINT64_MAX / h) || w * h > UINT64_MAX / bits || w * h * bits / 256 > kRasterMaxMemory) {
        layout.error = "RASTER_MAX_MEMORY exceeded";
        return layout;
    }
    // The header's fields are 32-bit (the width and height signed): sizes
    // that pass the memory limit may still not fit them.
    layout.effWidth = ((w * bits + 31) / 32) * 4;
    layout.sizeImage = layout.effWidth * h;
    layout.paletteBytes = PaletteEntries(bits) * 4u;
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF || layout.Bytes() > 0xFFFFFFFFu)
        layout.error = "RASTER image size out of range";
    return layout;
}

} // namespace

void* CRasterImage::CreateIn(DWORD width, DWORD height, DWORD bits, DWORD type, void* block, size_t blockSize)
{
    // The block is this call's to use or to free, whatever the outcome.
    std::unique_ptr<void, void (*)(void*)> given(block, std::free);
    if (!Destroy())
        return nullptr;
    bits = NormalisedDepth(bits);
    const BlockLayout layout = LayoutOf(width, height, bits);
    if (layout.error) {
        SetError(layout.error);
        return nullptr;
    }
    const uint64_t effWidth = layout.effWidth, sizeImage = layout.sizeImage;

    head.biSize = 40;
    head.biWidth = (LONG)width;
    head.biHeight = (LONG)height;
    head.biPlanes = 1;
    head.biBitCount = (WORD)bits;
    head.biCompression = 0;
    head.biSizeImage = (DWORD)sizeImage;
    head.biClrUsed = PaletteEntries(bits);
    head.biClrImportant = 0;
    info.effWidth = (DWORD)effWidth;
    info.type = type;

    // Zero-filled: a short read by a decoder must not expose old heap bytes.
    // A given block of the right size is taken as it stands: its caller
    // writes every pixel (see MakeWork).
    const bool reused = given && blockSize == GetSize();
    dib = reused ? given.release() : AllocatePixelBlock(GetSize());
    if (!dib) {
        info.bits = nullptr;
        SetError("CRasterImage::Create can't allocate memory");
        return nullptr;
    }
    std::memcpy(dib, &head, sizeof head);
    // The palette starts black, as in a fresh block.
    if (reused)
        std::memset(static_cast<BYTE*>(dib) + sizeof head, 0, GetPaletteSize());
    info.bits = static_cast<BYTE*>(dib) + sizeof head + GetPaletteSize();
    return dib;
}

bool CRasterImage::Destroy()
{
    if (info.ghost)
        return false;
    if (layers) {
        for (LONG i = 0; i < info.numLayers; ++i)
            delete layers[i];
        std::free(layers);
        layers = nullptr;
    }
    std::free(selection);
    selection = nullptr;
    std::free(alpha);
    alpha = nullptr;
    std::free(dib);
    dib = nullptr;
    std::free(spare);
    spare = nullptr;
    spareSize = 0;
    return true;
}

void CRasterImage::CopyInfo(const CRasterImage& source)
{
    if (!dib)
        std::memcpy(&info, &source.info, sizeof info);
}

void CRasterImage::Copy(const CRasterImage& source, bool copyPixels, bool copySelection, bool copyAlpha)
{
    CopyIn(source, copyPixels, copySelection, copyAlpha, nullptr, 0);
}

void CRasterImage::CopyIn(const CRasterImage& source, bool copyPixels, bool copySelection, bool copyAlpha,
                          void* block, size_t blockSize)
{
    std::unique_ptr<void, void (*)(void*)> given(block, std::free);
    // A ghost must keep its mark, or its Destroy would free the shared data.
    if (info.ghost || &source == this)
        return;
    std::memcpy(&info, &source.info, sizeof info);
    // The copy owns its own data: it is nobody's ghost and holds no layers.
    info.ghost = nullptr;
    info.numLayers = 0;
    info.bits = nullptr;
    if (!CreateIn((DWORD)source.head.biWidth, (DWORD)source.head.biHeight, source.head.biBitCount, source.info.type,
                  given.release(), blockSize))
        return;
    if (copyPixels && source.dib) {
        std::memcpy(dib, source.dib, GetSize());
        std::memcpy(&head, dib, sizeof head);
    } else if (source.dib && source.head.biClrUsed && head.biClrUsed) {
        // A true-colour image has no palette to copy (and no palette pointer).
        const DWORD n = std::min(source.head.biClrUsed, head.biClrUsed);
        std::memcpy(GetPalette(), source.GetPalette(), n * 4u);
    }
    const size_t plane = (size_t)GetWidth() * GetHeight();
    if (copySelection && source.selection) {
        std::free(selection);
        selection = static_cast<BYTE*>(std::malloc(plane ? plane : 1));
        if (selection)
            std::memcpy(selection, source.selection, plane);
    }
    if (copyAlpha && source.alpha) {
        std::free(alpha);
        alpha = static_cast<BYTE*>(std::malloc(plane ? plane : 1));
        if (alpha)
            std::memcpy(alpha, source.alpha, plane);
    }
}

CRasterImage& CRasterImage::operator=(const CRasterImage& other)
{
    if (this != &other)
        Copy(other, true, true, true);
    return *this;
}

bool CRasterImage::operator==(const CRasterImage& other) const
{
    // A ghost's record differs from its source's only by its ghost mark, and
    // an image equals its ghosts: the mark is left out of the comparison.
    ImageInfo mine, theirs;
    std::memcpy(&mine, &info, sizeof mine);
    std::memcpy(&theirs, &other.info, sizeof theirs);
    mine.ghost = theirs.ghost = nullptr;
    if (std::memcmp(&mine, &theirs, sizeof mine) != 0)
        return false;
    if ((dib == nullptr) != (other.dib == nullptr))
        return false;
    if (dib && dib != other.dib && std::memcmp(dib, other.dib, GetSize()) != 0)
        return false;
    const size_t plane = (size_t)GetWidth() * GetHeight();
    // A mask that one image lacks makes them unequal; lacking it both is equal.
    if ((selection == nullptr) != (other.selection == nullptr))
        return false;
    if (selection && std::memcmp(selection, other.selection, plane) != 0)
        return false;
    if ((alpha == nullptr) != (other.alpha == nullptr))
        return false;
    return !alpha || std::memcmp(alpha, other.alpha, plane) == 0;
}

bool CRasterImage::Transfer(CRasterImage& other)
{
    if (&other == this || !Destroy())
        return false;
    std::memcpy(&head, &other.head, sizeof head);
    std::memcpy(&info, &other.info, sizeof info);
    dib = other.dib;
    selection = other.selection;
    alpha = other.alpha;
    layers = other.layers;
    std::memset(&other.head, 0, sizeof other.head);
    std::memset(&other.info, 0, sizeof other.info);
    other.dib = nullptr;
    other.selection = nullptr;
    other.alpha = nullptr;
    other.layers = nullptr;
    return true;
}

bool CRasterImage::MakeWork(CRasterImage& work)
{
    const bool copyPixels = SelectionIsValid();
    void* block = nullptr;
    size_t blockSize = 0;
    if (spare && spareSize == GetSize()) {
        block = spare;
        blockSize = spareSize;
        spare = nullptr;
        spareSize = 0;
    }
    const bool reused = block != nullptr;
    work.CopyIn(*this, copyPixels, true, true, block, blockSize);
    if (!work.IsValid())
        return false;
    // The caller writes every pixel; the padding stays as in a fresh block.
    if (reused && !copyPixels)
        work.ClearRowPadding();
    return true;
}

void CRasterImage::ClearRowPadding()
{
    const size_t used = (size_t(head.biWidth) * head.biBitCount) / 8, rowBytes = info.effWidth;
    if (used < rowBytes)
        for (DWORD y = 0; y < DWORD(head.biHeight); ++y)
            std::memset(GetBits(y) + used, 0, rowBytes - used);
}

bool CRasterImage::TransferKeepingSpare(CRasterImage& work)
{
    if (&work == this || info.ghost || !work.dib)
        return false;
    void* replaced = dib;
    const size_t replacedSize = replaced ? GetSize() : 0;
    dib = nullptr;
    if (!Transfer(work)) {
        std::free(replaced);
        return false;
    }
    spare = replaced;
    spareSize = replacedSize;
    return true;
}

void* CRasterImage::TakeBlockFor(CRasterImage& donor, DWORD width, DWORD height, DWORD bits, size_t& blockSize)
{
    blockSize = 0;
    if (&donor == this || donor.info.ghost || !donor.dib || donor.dib == dib)
        return nullptr;
    const BlockLayout layout = LayoutOf(width, height, NormalisedDepth(bits));
    if (layout.error || layout.Bytes() != donor.GetSize())
        return nullptr;
    void* block = donor.dib;
    blockSize = donor.GetSize();
    donor.dib = nullptr;
    donor.info.bits = nullptr;
    return block;
}

void CRasterImage::Ghost(const CRasterImage* source)
{
    if (!source)
        return;
    std::memcpy(&head, &source->head, sizeof head);
    std::memcpy(&info, &source->info, sizeof info);
    dib = source->dib;
    selection = source->selection;
    alpha = source->alpha;
    layers = source->layers;
    info.ghost = const_cast<CRasterImage*>(source);
}

BYTE* CRasterImage::GetBits(DWORD row)
{
    if (!dib)
        return nullptr;
    if (row == 0)
        return info.bits;
    if (row >= (DWORD)head.biHeight)
        return nullptr;
    return info.bits + (size_t)row * info.effWidth;
}

DWORD CRasterImage::GetSize() const
{
    return head.biSize + head.biSizeImage + GetPaletteSize();
}

bool CRasterImage::IsInside(long x, long y) const
{
    return x >= 0 && y >= 0 && x < head.biWidth && y < head.biHeight;
}

void CRasterImage::Clear(BYTE value)
{
    if (dib)
        std::memset(info.bits, value, head.biSizeImage);
}

namespace {

// Fills a freshly created image from caller rows; `rowAt(i)` gives the i-th
// source row (top first when `flip`) or null to leave that row zeroed. 32-bit
// rows carry their fourth byte into the alpha channel.
template <class RowAt>
bool FillFromRows(CRasterImage& image, RowAt rowAt, DWORD width, DWORD height, DWORD bits, DWORD bytesPerLine,
                  bool flip)
{
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32))
        return false;
    if (!image.Create(width, height, bits, 0))
        return false;
    if (bits < 24)
        image.SetGrayPalette();
    if (bits == 32)
        image.AlphaCreate();
    const DWORD effWidth = image.GetEffWidth();
    for (DWORD i = 0; i < height; ++i) {
        const BYTE* src = rowAt(i);
        if (!src)
            continue;
        const DWORD row = flip ? height - 1 - i : i;
        BYTE* dst = image.GetBits(row);
        if (bits == 32) {
            for (DWORD x = 0; x < width; ++x) {
                dst[3 * x] = src[4 * x];
                dst[3 * x + 1] = src[4 * x + 1];
                dst[3 * x + 2] = src[4 * x + 2];
                image.AlphaSet((long)x, (long)row, src[4 * x + 3]);
            }
        } else {
            std::memcpy(dst, src, std::min(effWidth, bytesPerLine));
        }
    }
    return true;
}

} // namespace

bool CRasterImage::CreateFromArray(const BYTE* data, DWORD width, DWORD height, DWORD bits, DWORD bytesPerLine,
                                   bool flip)
{
    if (!data)
        return false;
    return FillFromRows(*this, [&](DWORD i) { return data + (size_t)i * bytesPerLine; }, width, height, bits,
                        bytesPerLine, flip);
}

bool CRasterImage::CreateFromMatrix(BYTE** rows, DWORD width, DWORD height, DWORD bits, DWORD bytesPerLine,
                                    bool flip)
{
    if (!rows)
        return false;
    return FillFromRows(*this, [&](DWORD i) -> const BYTE* { return rows[i]; }, width, height, bits, bytesPerLine,
                        flip);
}

void CRasterImage::Bitfield2RGB(const BYTE* source, DWORD redMask, DWORD greenMask, DWORD blueMask, BYTE bits)
{
    if (!dib || !source || head.biBitCount != 24)
        return;
    const size_t width = GetWidth(), height = GetHeight();
    if (bits == 16) {
        const ChannelMask red(redMask & 0xFFFF), green(greenMask & 0xFFFF), blue(blueMask & 0xFFFF);
        const size_t srcLine = ((width + 1) / 2) * 4;
        // Backwards, so that the source may be this image's own pixel buffer:
        // each 2-byte source pixel lies at or before its 3-byte target.
        for (size_t y = height; y-- > 0;) {
            const BYTE* srow = source + y * srcLine;
            BYTE* drow = info.bits + y * info.effWidth;
            for (size_t x = width; x-- > 0;) {
                const DWORD w = (DWORD)srow[2 * x] | ((DWORD)srow[2 * x + 1] << 8);
                drow[3 * x] = blue.Expand(w);
                drow[3 * x + 1] = green.Expand(w);
                drow[3 * x + 2] = red.Expand(w);
            }
        }
    } else if (bits == 32) {
        // Without masks the bytes are blue, green, red, unused.
        const bool masked = redMask || greenMask || blueMask;
        const ChannelMask red(redMask), green(greenMask), blue(blueMask);
        for (size_t y = height; y-- > 0;) {
            const BYTE* srow = source + y * width * 4;
            BYTE* drow = info.bits + y * info.effWidth;
            for (size_t x = width; x-- > 0;) {
                const BYTE* p = srow + 4 * x;
                if (masked) {
                    const DWORD w = (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
                    drow[3 * x] = blue.Expand(w);
                    drow[3 * x + 1] = green.Expand(w);
                    drow[3 * x + 2] = red.Expand(w);
                } else {
                    drow[3 * x] = p[0];
                    drow[3 * x + 1] = p[1];
                    drow[3 * x + 2] = p[2];
                }
            }
        }
    }
}

RGBQUAD CRasterImage::GetTransColor() const
{
    if (head.biBitCount < 24 && info.transIndex != -1)
        return GetPaletteColor((BYTE)info.transIndex);
    return info.transColor;
}

BYTE CRasterImage::GetColorType() const
{
    if (alpha)
        return 4;
    return head.biBitCount > 8 ? 2 : 1;
}

namespace {
// The header's 32-bit fields hold any resolution a file may claim: values
// beyond them saturate rather than wrap (a converted double out of range
// would be undefined).
LONG Saturated32(double value)
{
    return (LONG)std::clamp(value, (double)INT32_MIN, (double)INT32_MAX);
}

LONG PelsPerMeter(long dpi)
{
    return Saturated32(std::floor((double)dpi * 39.37007874015748 + 0.5));
}
} // namespace

void CRasterImage::SetXDPI(long dpi)
{
    info.xDpi = Saturated32((double)dpi);
    head.biXPelsPerMeter = PelsPerMeter(dpi);
}

void CRasterImage::SetYDPI(long dpi)
{
    info.yDpi = Saturated32((double)dpi);
    head.biYPelsPerMeter = PelsPerMeter(dpi);
}

void CRasterImage::SetFlags(DWORD flags, bool lockReserved)
{
    info.flags = lockReserved ? (flags & 0x0000FFFFu) : flags;
}

const char* CRasterImage::GetVersion()
{
    return "CRasterImage 1.00";
}

void CRasterImage::GetOffset(long* x, long* y) const
{
    if (x)
        *x = info.xOffset;
    if (y)
        *y = info.yOffset;
}

void CRasterImage::SetOffset(long x, long y)
{
    info.xOffset = (LONG)x;
    info.yOffset = (LONG)y;
}

void CRasterImage::SetTransColor(RGBQUAD c)
{
    c.rgbReserved = 0;
    info.transColor = c;
}

bool CRasterImage::EncodeSafeCheck(CRasterStream* file)
{
    if (!file) {
        SetError("null file handler");
        return true;
    }
    if (!dib) {
        SetError("null image!!!");
        return true;
    }
    return false;
}
