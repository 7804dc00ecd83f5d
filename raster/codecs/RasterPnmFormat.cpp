// PNM: bitmaps (P1, P4), graymaps (P2, P5) and pixmaps (P3, P6), plain or
// raw, up to 16 bits a sample. The samples become components of the precision
// of the maximum value, rescaled to that precision's full range when the
// maximum is not all ones (a maximum of 200 reads as 8 bits with 200 -> 255).
// A bitmap's 1 is black, so its samples are inverted into grey levels.
#include "raster/codecs/RasterJ2kComponents.h"

#include "raster/stream/RasterStream.h"

#include <cstdio>
#include <vector>

namespace rasterj2k {
namespace {

// Any negative end-of-data value counts as not blank, so callers stop at the end of the stream.
bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// White space and comments ('#' to the end of the line) before a token.
void SkipFiller(ByteReader& in)
{
    // Consumes any mix of blanks and comments. A comment runs up to and including its line end, or
    // to the end of the data, after which Peek decides again.
    for (;;) {
        const int c = in.Peek();
        if (IsBlank(c)) {
            in.Get();
        } else if (c == '#') {
            int d;
            do
                d = in.Get();
            while (d != -1 && d != '\n' && d != '\r');
        } else {
            return;
        }
    }
}

// Accumulates decimal digits and fails as soon as the value passes 0x7FFFFFFF, so the 64-bit sum
// cannot overflow. It stops at the first non-digit and leaves it unread, so "255x" gives 255 with
// 'x' next. It returns false when no digit comes at all.
bool ReadNumber(ByteReader& in, DWORD& value)
{
    SkipFiller(in);
    uint64_t v = 0;
    int digits = 0;
    while (in.Peek() >= '0' && in.Peek() <= '9') {
        v = v * 10 + (uint64_t)(in.Get() - '0');
        if (v > 0x7FFFFFFF)
            return false;
        ++digits;
    }
    value = (DWORD)v;
    return digits > 0;
}

// Gives the position of the highest set bit: 1 gives 1, 200 and 255 give 8, 256 gives 9.
int BitLength(DWORD v)
{
    int bits = 0;
    while (v) {
        ++bits;
        v >>= 1;
    }
    return bits;
}

} // namespace

const char* ReadPnm(CRasterStream* file, ComponentImage& image)
{
    ByteReader in(file);
    if (in.Get() != 'P')
        return kCannotLoad;
    // The byte after 'P' as a digit; any non-digit falls outside 1 to 6.
    const int kind = in.Get() - '0';
    if (kind < 1 || kind > 6)
        return kCannotLoad;
    const bool plain = kind <= 3;
    const bool bitmap = kind == 1 || kind == 4;
    const size_t count = kind == 3 || kind == 6 ? 3 : 1;
    DWORD width = 0, height = 0, maxValue = 1;
    // Bitmaps carry no maximum, so maxValue stays 1 and their precision is 1.
    if (!ReadNumber(in, width) || !ReadNumber(in, height) || (!bitmap && !ReadNumber(in, maxValue)))
        return kCannotLoad;
    // One white-space byte ends the header of a raw file.
    if (!plain && !IsBlank(in.Get()))
        return kCannotLoad;
    if (width == 0 || height == 0 || maxValue == 0 || maxValue > 65535)
        return kCannotLoad;

    const int precision = BitLength(maxValue);
    const uint64_t samples = (uint64_t)width * height * count;
    const uint64_t bytesPerSample = maxValue > 255 ? 2 : 1;
    // A raw bitmap packs eight pixels a byte, with each row padded to a whole byte, so a width of
    // 10 takes 2 bytes. Other raw rows take width × count × bytesPerSample, so a 100-wide P6 with
    // maximum 65535 takes 600 bytes.
    const uint64_t rowBytes = bitmap && !plain ? ((uint64_t)width + 7) / 8 : (uint64_t)width * count * bytesPerSample;
    // A plain file spends at least one character on a sample.
    const uint64_t needed = plain ? samples : rowBytes * height;
    // A negative value means the stream's length is unknown, and the size check is then skipped.
    const int64_t remaining = in.Remaining();
    if (remaining >= 0 && needed > (uint64_t)remaining)
        return kCannotLoad;
    // This follows the length check, so a short file reports kCannotLoad before any size can
    // report kCannotAllocate.
    if (samples > kJ2kMaxSamples)
        return kCannotAllocate;

    image.components.assign(count, Component{});
    for (Component& c : image.components)
        if (!c.Allocate(width, height, precision)) {
            image.components.clear();
            return kCannotAllocate;
        }
    const DWORD top = (1u << precision) - 1;
    // Clamps values above the maximum, then rescales with rounding when the maximum is not all
    // ones: with maximum 200, 100 becomes (25500 + 100) / 200 = 128.
    const auto scaled = [&](DWORD v) -> int32_t {
        if (v > maxValue)
            v = maxValue;
        return maxValue == top ? (int32_t)v : (int32_t)(((uint64_t)v * top + maxValue / 2) / maxValue);
    };
    // Clears the components, so a failed read never leaves a half-filled picture.
    const auto fail = [&]() {
        image.components.clear();
        return kCannotLoad;
    };

    // Plain files are read token by token, so their row buffer stays empty.
    std::vector<BYTE> row(plain ? 0 : (size_t)rowBytes);
    for (DWORD y = 0; y < height; ++y) {
        const size_t base = (size_t)y * width;
        if (!plain && !in.Read(row.data(), row.size()))
            return fail();
        for (DWORD x = 0; x < width; ++x) {
            for (size_t k = 0; k < count; ++k) {
                DWORD v;
                if (kind == 4) {
                    // The most significant bit is the leftmost pixel; a set bit (black) becomes 0,
                    // a clear bit becomes 1.
                    v = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 1;
                } else if (kind == 1) {
                    SkipFiller(in);
                    // Only one character is taken, so plain bitmap digits need no separators
                    // between them.
                    const int c = in.Get();
                    if (c != '0' && c != '1')
                        return fail();
                    v = c == '1' ? 0 : 1;
                } else if (plain) {
                    if (!ReadNumber(in, v))
                        return fail();
                    v = (DWORD)scaled(v);
                } else {
                    const BYTE* p = row.data() + ((size_t)x * count + k) * bytesPerSample;
                    // Two-byte samples are big-endian.
                    v = (DWORD)scaled(bytesPerSample == 2 ? (DWORD)(p[0] << 8 | p[1]) : p[0]);
                }
                image.components[k].Samples()[base + x] = (int32_t)v;
            }
        }
    }
    // nullptr signals success; any other return is an error message.
    return nullptr;
}

// Always writes a raw P5 or P6 with maximum 255. Each value is cast to BYTE, so only its low eight
// bits are written.
bool WritePnm(CRasterStream* file, const ComponentImage& image)
{
    const size_t count = image.components.size();
    if (count != 1 && count != 3)
        return false;
    const Component& first = image.components[0];
    char header[64];
    const int length = std::snprintf(header, sizeof header, "P%c\n%u %u\n255\n", count == 1 ? '5' : '6',
                                     (unsigned)first.width, (unsigned)first.height);
    if (file->Write(header, 1, (size_t)length) != (size_t)length)
        return false;
    // One row interleaves the components pixel by pixel, in component order.
    std::vector<BYTE> row((size_t)first.width * count);
    for (DWORD y = 0; y < first.height; ++y) {
        for (DWORD x = 0; x < first.width; ++x)
            for (size_t k = 0; k < count; ++k)
                row[x * count + k] = (BYTE)image.components[k].Unsigned((size_t)y * first.width + x);
        if (file->Write(row.data(), 1, row.size()) != row.size())
            return false;
    }
    return true;
}

}
