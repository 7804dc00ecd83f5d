// WBMP decoding and encoding, byte by byte on the image streams.
#include "raster/codecs/RasterWbmpCodec.h"

#include "raster/stream/RasterStream.h"

#include <cstdint>
#include <vector>

namespace {

const char* const kCorrupted = "Corrupted WBMP";

// Sizes past 28 bits are no real picture's; they are refused unread.
constexpr int kMaxIntegerBytes = 4;

// Splits the value into 7-bit groups, most significant first, with 0x80 set on every group but the
// last: 300 gives 0x82 0x2C.
void PutInteger(std::vector<BYTE>& out, DWORD value)
{
    BYTE groups[5];
    int n = 0;
    do {
        groups[n++] = (BYTE)(value & 0x7F);
        value >>= 7;
    } while (value);
    while (n > 1)
        out.push_back((BYTE)(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// The weights sum to 1024, so the result stays within 0 to 255 for 8-bit channels.
DWORD Brightness(const RGBQUAD& c)
{
    return (306u * c.rgbRed + 601u * c.rgbGreen + 117u * c.rgbBlue) / 1024u;
}

} // namespace

bool CRasterWbmpCodec::Decode(CRasterStream* file)
{
    if (!file)
        return false;
    BYTE first[4];
    // The four bytes are the type, the fixed header, and two bytes that start either the
    // multi-byte sizes or the single-byte sizes.
    if (file->Read(first, 1, sizeof first) != sizeof first) {
        SetError("Not a WBMP");
        return false;
    }
    if (first[0] != 0) {
        SetError("Unsupported WBMP type");
        return false;
    }
    // The stream's size is known only when both Tell and Size succeed.
    const long afterFirst = file->Tell(), total = file->Size();
    const bool known = afterFirst >= 0 && total >= 0;
    // Bytes the stream holds from `from` on.
    auto available = [&](long from) -> uint64_t { return total > from ? (uint64_t)(total - from) : 0; };
    auto rowsNeeded = [](DWORD w, DWORD h) { return (uint64_t)((w + 7) / 8) * h; };

    // The sizes' bytes: the two already read, then the stream's.
    size_t used = 0;
    // Serves first[2] and first[3] before reading on from the stream.
    auto next = [&]() -> long { return used < 2 ? first[2 + used++] : file->GetC(); };
    // Each byte adds 7 bits. Reading fails at the end of data, or when the fourth byte still has
    // its continuation bit set, so sizes are limited to 28 bits.
    auto readInteger = [&](DWORD& value) {
        value = 0;
        for (int n = 0; n < kMaxIntegerBytes; ++n) {
            const long b = next();
            if (b < 0)
                return false;
            value = (value << 7) | ((DWORD)b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    DWORD width = 0, height = 0;
    const bool standard = readInteger(width) && readInteger(height);
    const DWORD oldWidth = first[2], oldHeight = first[3];
    // When neither byte has its high bit set, both readings agree, so only then can they differ.
    if ((oldWidth | oldHeight) & 0x80) {
        const long afterSizes = file->Tell();
        const bool standardFits = standard && afterSizes >= 0 && rowsNeeded(width, height) <= available(afterSizes);
        // The single-byte reading is taken only when the stream's size is known, the standard
        // sizes' rows do not fit the remaining bytes, the old sizes are non-zero and their rows
        // fit, and the seek back succeeds. Bytes 0xC8 0x0A read as a standard width of 9226, or as
        // 200 × 10 in the old form.
        if (known && !standardFits && oldWidth && oldHeight
            && rowsNeeded(oldWidth, oldHeight) <= available(afterFirst) && file->Seek(afterFirst, 0)) {
            width = oldWidth;
            height = oldHeight;
        } else if (!standard) {
            SetError(kCorrupted);
            return false;
        }
    }
    if (width == 0 || height == 0) {
        SetError(kCorrupted);
        return false;
    }
    const size_t rowBytes = (width + 7) / 8;
    const long rowsStart = file->Tell();
    // The length check comes before Create, so a truncated file allocates nothing.
    if (known && rowsStart >= 0 && rowsNeeded(width, height) > available(rowsStart)) {
        SetError("WBMP file is truncated");
        return false;
    }

    if (!Create(width, height, 1, 5)) {
        SetError("WBMP Create failed");
        return false;
    }
    SetGrayPalette();
    for (DWORD i = 0; i < height; ++i) {
        // File row i, counted from the top, goes to image row height - 1 - i, the same mapping
        // Encode uses. Bits are copied as stored.
        if (file->Read(GetBits(height - 1 - i), 1, rowBytes) != rowBytes) {
            SetError("WBMP file is truncated");
            // Destroy on failure leaves no partial picture.
            Destroy();
            return false;
        }
    }
    return true;
}

bool CRasterWbmpCodec::Encode(CRasterStream* file)
{
    if (EncodeSafeCheck(file))
        return false;
    const DWORD width = GetWidth(), height = GetHeight();
    // At most 255, each size takes at most two bytes as a multi-byte integer.
    if (width == 0 || height == 0 || width > 255 || height > 255 || GetBpp() != 1) {
        SetError("Can't save this image as WBMP");
        return false;
    }
    // WBMP's 1 is white: a palette the other way round is written inverted.
    const RGBQUAD* palette = GetPalette();
    // If entry 0 is brighter than entry 1, every bit is inverted, so a 1 is still white in the
    // file.
    const BYTE flip = Brightness(palette[0]) > Brightness(palette[1]) ? 0xFF : 0x00;
    const size_t rowBytes = (width + 7) / 8;
    // The bits after the last pixel are written as 0.
    const BYTE lastMask = (BYTE)(0xFF << ((8 - width % 8) % 8));
    // The first two bytes are the type, 0, and the fixed header.
    std::vector<BYTE> out{0, 0};
    PutInteger(out, width);
    PutInteger(out, height);
    for (DWORD i = 0; i < height; ++i) {
        const BYTE* row = GetBits(height - 1 - i);
        for (size_t k = 0; k < rowBytes; ++k)
            out.push_back((BYTE)((row[k] ^ flip) & (k + 1 == rowBytes ? lastMask : 0xFF)));
    }
    // The whole file is built in memory and written in one call.
    if (file->Write(out.data(), 1, out.size()) != out.size()) {
        SetError("Can't write WBMP file");
        return false;
    }
    return true;
}
