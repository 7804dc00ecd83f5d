// BMP decoding and encoding. Header fields are read one by one from
// little-endian bytes; a file is refused (with a text) as soon as a field is
// out of range, before anything the size of the picture is allocated.
#include "raster/codecs/RasterBmpCodec.h"

#include "raster/stream/RasterStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

DWORD Le32(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

WORD Le16(const BYTE* p)
{
    return (WORD)(p[0] | (p[1] << 8));
}

void PutLe32(BYTE* p, DWORD v)
{
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
    p[2] = (BYTE)(v >> 16);
    p[3] = (BYTE)(v >> 24);
}

void PutLe16(BYTE* p, WORD v)
{
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
}

constexpr DWORD kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

const char* const kReadInfoError = "Error reading BMP info";
const char* const kTruncated = "BMP file is truncated";
const char* const kTooLarge = "BMP picture too large: its pixels would take more than 1 GB";

// Header sizes of the known versions: core, OS/2 2.x (16 ... 64), Windows
// 3.x and its later versions 2 to 5.
bool KnownHeaderSize(DWORD size)
{
    switch (size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: return true;
    default: return false;
    }
}

// Headers of versions not known here are read as their first 40 bytes, but
// only when those describe a plain picture whose stated size agrees with its
// dimensions: then nothing that follows can change how the pixels read.
bool PlainLaterHeader(const BITMAPINFOHEADER& h)
{
    // Exact: no product of 32-bit fields and a 16-bit depth overflows 128 bits.
    const __int128 line = ((__int128)h.biBitCount * h.biWidth + 31) / 32;
    return h.biPlanes == 1 && h.biCompression == 0 && h.biClrUsed == 0
           && line * h.biHeight * 4 == (__int128)(int32_t)h.biSizeImage;
}

bool KnownBitCount(WORD bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool ReadExactly(CRasterStream* file, void* buffer, size_t bytes)
{
    return bytes == 0 || file->Read(buffer, 1, bytes) == bytes;
}

// The bytes of the pixel rows an image of the file's size and depth takes
// (16 and 32 bits become 24).
uint64_t PixelBlockBytes(uint64_t width, uint64_t height, WORD bitCount)
{
    const uint64_t bits = bitCount <= 8 ? bitCount : 24;
    return (width * bits + 31) / 32 * 4 * height;
}

} // namespace

bool CRasterBmpCodec::ReadHeader(CRasterStream* file, HeaderExtras& extras)
{
    BYTE raw[124] = {};
    if (!ReadExactly(file, raw, 4))
        return false;
    const DWORD size = Le32(raw);
    const bool known = KnownHeaderSize(size);
    if (!known && size <= 40)
        return false;
    if (!ReadExactly(file, raw + 4, (known ? size : 40) - 4))
        return false;

    std::memset(&head, 0, sizeof head);
    head.biSize = size;
    if (size == 12) {
        extras.core = true;
        head.biWidth = Le16(raw + 4);
        head.biHeight = Le16(raw + 6);
        head.biPlanes = Le16(raw + 8);
        head.biBitCount = Le16(raw + 10);
    } else {
        // OS/2 2.x headers may stop after any field: the rest reads as 0.
        head.biWidth = (LONG)Le32(raw + 4);
        head.biHeight = (LONG)Le32(raw + 8);
        head.biPlanes = Le16(raw + 12);
        head.biBitCount = Le16(raw + 14);
        head.biCompression = Le32(raw + 16);
        head.biSizeImage = Le32(raw + 20);
        head.biXPelsPerMeter = (LONG)Le32(raw + 24);
        head.biYPelsPerMeter = (LONG)Le32(raw + 28);
        head.biClrUsed = Le32(raw + 32);
        head.biClrImportant = Le32(raw + 36);
        // Windows version 2 to 5 headers carry the colour masks themselves;
        // OS/2's 64-byte header has other fields there.
        if (known && size >= 52 && size != 64) {
            extras.hasMasks = true;
            extras.masks[0] = Le32(raw + 40);
            extras.masks[1] = Le32(raw + 44);
            extras.masks[2] = Le32(raw + 48);
        }
    }
    if (!known) {
        // The rest of the header is passed over.
        if (!PlainLaterHeader(head) || !file->Seek(file->Tell() + (long)(size - 40), 0))
            return false;
    }
    // The planes field of the other headers is not looked at: it changes nothing.
    if (!KnownBitCount(head.biBitCount) || head.biWidth <= 0 || head.biHeight == 0 || head.biHeight == INT32_MIN)
        return false;
    if (head.biHeight < 0) {
        extras.topDown = true;
        head.biHeight = -head.biHeight;
    }
    // Any density is kept as the file states it (it only describes the
    // picture); a palette longer than the depth allows is read as far as the
    // palette goes.
    if (head.biSizeImage == 0) {
        const int64_t line = (((int64_t)head.biBitCount * head.biWidth + 31) / 8) & ~int64_t{3};
        head.biSizeImage = (DWORD)std::min<int64_t>(line * head.biHeight, 0xFFFFFFFF);
    }
    if (head.biClrUsed == 0 && head.biBitCount <= 8)
        head.biClrUsed = 1u << head.biBitCount;
    return true;
}

bool CRasterBmpCodec::Decode(CRasterStream* file)
{
    if (!file)
        return false;
    const long start = file->Tell();
    const long total = file->Size();
    BYTE fileHeader[14];
    if (start < 0 || file->Read(fileHeader, 1, sizeof fileHeader) != sizeof fileHeader) {
        SetError("Not a BMP");
        return false;
    }
    DWORD pixelOffset = 0;
    const bool hasFileHeader = fileHeader[0] == 'B' && fileHeader[1] == 'M';
    if (hasFileHeader) {
        // The file size it states is not needed: the stream's own length counts.
        pixelOffset = Le32(fileHeader + 10);
    } else {
        file->Seek(start, 0);
    }

    HeaderExtras extras;
    if (!ReadHeader(file, extras)) {
        SetError(kReadInfoError);
        return false;
    }
    const DWORD compression = head.biCompression;
    const WORD bitCount = head.biBitCount;
    const DWORD fileColors = head.biClrUsed;
    const DWORD headerSize = head.biSize;
    const LONG xPels = head.biXPelsPerMeter, yPels = head.biYPelsPerMeter;
    const bool rle = compression == kBiRle8 || compression == kBiRle4;
    // Each compression belongs to its depths.
    if ((bitCount == 24 && compression != kBiRgb)
        || ((bitCount == 16 || bitCount == 32) && compression != kBiRgb && compression != kBiBitfields)) {
        SetError("unknown compression");
        return false;
    }
    if ((compression == kBiRle8 && bitCount != 8) || (compression == kBiRle4 && bitCount != 4)
        || (bitCount <= 8 && compression != kBiRgb && !rle)) {
        SetError("compression type not supported");
        return false;
    }

    // The bytes the pixel rows need must be there before the picture is made.
    const uint64_t width = (uint64_t)head.biWidth, height = (uint64_t)head.biHeight;
    const uint64_t fileLine = ((width * bitCount + 31) / 32) * 4;
    const uint64_t palettePlace = (uint64_t)(extras.core ? 3 : 4) * fileColors;
    const uint64_t pixelStart = hasFileHeader && pixelOffset ? pixelOffset
                                                             : 14 * hasFileHeader + headerSize + palettePlace;
    if (total >= 0) {
        const uint64_t length = total > start ? (uint64_t)(total - start) : 0;
        const uint64_t available = length > pixelStart ? length - pixelStart : 0;
        const uint64_t needed = rle ? 2 : fileLine * height;
        if (needed > available) {
            SetError(kTruncated);
            return false;
        }
    }

    if (PixelBlockBytes(width, height, bitCount) > kRasterMaxDecodedBytes) {
        SetError(kTooLarge);
        return false;
    }
    if (!Create((DWORD)head.biWidth, (DWORD)head.biHeight, bitCount, 0)) {
        if (std::strcmp(GetLastError(), "CRasterImage::Create can't allocate memory") == 0)
            SetError("Can't allocate memory");
        return false;
    }
    head.biXPelsPerMeter = xPels;
    head.biYPelsPerMeter = yPels;
    info.xDpi = (LONG)std::floor(xPels * 0.0254 + 0.5);
    info.yDpi = (LONG)std::floor(yPels * 0.0254 + 0.5);
    if (info.escape) {
        SetError("Cancelled");
        return false;
    }

    DWORD paletteRead = 0;
    if (RGBQUAD* palette = GetPalette()) {
        const DWORD n = std::min(fileColors, head.biClrUsed);
        paletteRead = n;
        if (extras.core) {
            std::vector<BYTE> triples(3 * (size_t)n);
            if (!ReadExactly(file, triples.data(), triples.size())) {
                SetError(kTruncated);
                return false;
            }
            for (DWORD i = 0; i < n; ++i)
                palette[i] = RGBQUAD{triples[3 * i], triples[3 * i + 1], triples[3 * i + 2], 0};
        } else if (!ReadExactly(file, palette, 4 * (size_t)n)) {
            SetError(kTruncated);
            return false;
        }
    }
    if (info.escape) {
        SetError("Cancelled");
        return false;
    }

    DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (compression == kBiBitfields) {
        if (extras.hasMasks) {
            std::memcpy(masks, extras.masks, sizeof masks);
        } else {
            BYTE raw[12];
            if (!ReadExactly(file, raw, sizeof raw)) {
                SetError(kTruncated);
                return false;
            }
            for (int i = 0; i < 3; ++i)
                masks[i] = Le32(raw + 4 * i);
        }
        // A 16-bit pixel has no bits above the low 16; a channel without a
        // mask reads as 0.
        if (bitCount == 16)
            for (DWORD& mask : masks)
                mask &= 0xFFFF;
    }
    // The pixels lie at the file's pixel offset, or right after the colour
    // table: what of it was not read as the palette is passed over.
    const uint64_t unread = palettePlace - (uint64_t)(extras.core ? 3 : 4) * paletteRead;
    const bool placed = hasFileHeader && pixelOffset ? file->Seek(start + (long)pixelOffset, 0)
                                                     : unread == 0 || file->Seek(file->Tell() + (long)unread, 0);
    if (!placed) {
        SetError(kTruncated);
        return false;
    }

    bool ok = true;
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
        // An index past the file's palette shows the entry the bitmap's own
        // palette has there, which `Create` cleared: black.
        if (rle)
            ok = ReadRle(file, compression == kBiRle4, extras.topDown);
        else if (!ReadRows(file, extras.topDown))
            ok = false, SetError(kTruncated);
        break;
    case 16:
        if (!ReadExactly(file, info.bits, (size_t)(((width + 1) / 2) * 4 * height))) {
            SetError(kTruncated);
            ok = false;
        } else {
            Bitfield2RGB(info.bits, masks[0], masks[1], masks[2], 16);
        }
        break;
    case 24:
        if (!ReadRows(file, extras.topDown))
            ok = false, SetError(kTruncated);
        break;
    case 32: {
        std::vector<BYTE> block;
        try {
            block.resize((size_t)(width * height * 4));
        } catch (const std::bad_alloc&) {
            SetError("can't allocate memory");
            return false;
        }
        if (!ReadExactly(file, block.data(), block.size())) {
            SetError(kTruncated);
            ok = false;
        } else if (compression == kBiBitfields) {
            Bitfield2RGB(block.data(), masks[0], masks[1], masks[2], 32);
        } else {
            Bitfield2RGB(block.data(), 0, 0, 0, 32);
        }
        break;
    }
    default:
        break;
    }
    if (!ok) {
        Destroy();
        return false;
    }
    // Run lengths went to their rows as they were read.
    if (extras.topDown && (bitCount == 16 || bitCount == 32)) {
        // Stored bottom-up: the file's first row is the picture's top.
        std::vector<BYTE> swap(info.effWidth);
        for (DWORD top = 0, bottom = GetHeight() - 1; top < bottom; ++top, --bottom) {
            std::memcpy(swap.data(), GetBits(top), info.effWidth);
            std::memcpy(GetBits(top), GetBits(bottom), info.effWidth);
            std::memcpy(GetBits(bottom), swap.data(), info.effWidth);
        }
    }
    return true;
}

bool CRasterBmpCodec::ReadRows(CRasterStream* file, bool topDown)
{
    // The file's rows are padded as the bitmap's are: bottom-up files read
    // in one piece, top-down ones row by row into their places.
    if (!topDown)
        return ReadExactly(file, info.bits, head.biSizeImage);
    for (DWORD y = GetHeight(); y-- > 0;)
        if (!ReadExactly(file, GetBits(y), info.effWidth))
            return false;
    return true;
}

bool CRasterBmpCodec::ReadRle(CRasterStream* file, bool fourBits, bool topDown)
{
    // Pixels that land beyond the row's end or on a row past the picture's
    // last are read and dropped: the rest of the picture still decodes. A
    // top-down file's row y is the bitmap's row height - 1 - y, written there
    // at once: turning the picture over afterwards would touch every row of
    // the size it claims, however few its runs.
    const long width = head.biWidth, height = head.biHeight;
    long x = 0, y = 0;
    auto put = [&](BYTE index) { SetPixelIndex(x++, topDown ? height - 1 - y : y, index); };
    for (;;) {
        const long count = file->GetC();
        if (count < 0)
            return true; // the data ended without its end-of-bitmap code
        const long code = file->GetC();
        if (code < 0)
            return true;
        if (count > 0) {
            // Only the pixels inside the picture are visited.
            const long inside = y < height ? std::clamp(width - x, 0L, count) : 0;
            for (long k = 0; k < inside; ++k)
                put(fourBits ? (BYTE)((k & 1) ? (code & 0x0F) : (code >> 4)) : (BYTE)code);
            x += count - inside;
            continue;
        }
        switch (code) {
        case 0:
            x = 0;
            ++y;
            break;
        case 1:
            return true;
        case 2: {
            const long dx = file->GetC(), dy = file->GetC();
            if (dx < 0 || dy < 0) {
                SetError(kTruncated);
                return false;
            }
            x += dx;
            y += dy;
            break;
        }
        default: {
            const long bytes = fourBits ? (code + 1) / 2 : code;
            BYTE data[256];
            if (!ReadExactly(file, data, (size_t)bytes)) {
                SetError(kTruncated);
                return false;
            }
            for (long k = 0; k < code; ++k)
                put(fourBits ? (BYTE)((k & 1) ? (data[k / 2] & 0x0F) : (data[k / 2] >> 4)) : data[k]);
            if (bytes & 1)
                file->GetC(); // runs are padded to 16 bits
            break;
        }
        }
    }
}

bool CRasterBmpCodec::Encode(CRasterStream* file)
{
    if (EncodeSafeCheck(file))
        return false;
    std::memcpy(dib, &head, sizeof head);
    const DWORD paletteBytes = GetPaletteSize();
    BYTE fileHeader[14] = {'B', 'M'};
    PutLe32(fileHeader + 2, 14 + GetSize());
    PutLe16(fileHeader + 6, 0);
    PutLe16(fileHeader + 8, 0);
    PutLe32(fileHeader + 10, 14 + head.biSize + paletteBytes);
    // The info header is written field by field, little-endian.
    BYTE infoHeader[40];
    PutLe32(infoHeader, head.biSize);
    PutLe32(infoHeader + 4, (DWORD)head.biWidth);
    PutLe32(infoHeader + 8, (DWORD)head.biHeight);
    PutLe16(infoHeader + 12, head.biPlanes);
    PutLe16(infoHeader + 14, head.biBitCount);
    PutLe32(infoHeader + 16, head.biCompression);
    PutLe32(infoHeader + 20, head.biSizeImage);
    PutLe32(infoHeader + 24, (DWORD)head.biXPelsPerMeter);
    PutLe32(infoHeader + 28, (DWORD)head.biYPelsPerMeter);
    PutLe32(infoHeader + 32, head.biClrUsed);
    PutLe32(infoHeader + 36, head.biClrImportant);
    const BYTE* rest = static_cast<const BYTE*>(dib) + sizeof head;
    const size_t restBytes = GetSize() - sizeof head;
    const bool written = file->Write(fileHeader, 1, sizeof fileHeader) == sizeof fileHeader
                         && file->Write(infoHeader, 1, sizeof infoHeader) == sizeof infoHeader
                         && (restBytes == 0 || file->Write(rest, 1, restBytes) == restBytes);
    if (!written) {
        SetError("Can't write BMP file");
        return false;
    }
    return true;
}
