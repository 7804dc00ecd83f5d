// PGX: one component in a text header ("PG", byte order ML big-endian or LM
// little-endian, sign, precision, width, height, one white-space byte)
// followed by the samples, one byte each up to 8 bits, two up to 16.
#include "raster/codecs/RasterJ2kComponents.h"

#include "raster/stream/RasterStream.h"

#include <cstdio>
#include <vector>

namespace rasterj2k {
namespace {

// The separators the header accepts: space, tab, carriage return and newline.
bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void SkipBlanks(ByteReader& in)
{
    while (IsBlank(in.Peek()))
        in.Get();
}

// A decimal number of at most 31 bits; false when there are no digits.
bool ReadNumber(ByteReader& in, DWORD& value)
{
    uint64_t v = 0;
    int digits = 0;
    while (in.Peek() >= '0' && in.Peek() <= '9') {
        v = v * 10 + (uint64_t)(in.Get() - '0');
        // Stopping as soon as the value passes 31 bits keeps v from overflowing however many
        // digits follow.
        if (v > 0x7FFFFFFF)
            return false;
        ++digits;
    }
    value = (DWORD)v;
    return digits > 0;
}

} // namespace

// Parses the text header, then checks the sample count against the bytes left and against the
// sample cap. The rows of raw samples are then read into a single component. Returns nullptr on
// success, otherwise an error message.
const char* ReadPgx(CRasterStream* file, ComponentImage& image)
{
    ByteReader in(file);
    // The magic "PG" must be followed by white space.
    if (in.Get() != 'P' || in.Get() != 'G' || !IsBlank(in.Peek()))
        return kCannotLoad;
    SkipBlanks(in);
    const int first = in.Get(), second = in.Get();
    bool bigEndian;
    if (first == 'M' && second == 'L')
        bigEndian = true;
    else if (first == 'L' && second == 'M')
        bigEndian = false;
    else
        return kCannotLoad;
    SkipBlanks(in);
    bool isSigned = false;
    if (in.Peek() == '+' || in.Peek() == '-') {
        // A '-' marks signed samples; '+' or no sign at all leaves them unsigned.
        isSigned = in.Get() == '-';
        SkipBlanks(in);
    }
    DWORD precision = 0, width = 0, height = 0;
    if (!ReadNumber(in, precision) || !IsBlank(in.Peek()))
        return kCannotLoad;
    SkipBlanks(in);
    if (!ReadNumber(in, width) || !IsBlank(in.Peek()))
        return kCannotLoad;
    SkipBlanks(in);
    // Exactly one white-space byte ends the header, taken with Get rather than skipped. So a first
    // sample byte that equals a space or newline stays data.
    if (!ReadNumber(in, height) || !IsBlank(in.Get()))
        return kCannotLoad;
    if (precision < 1 || precision > 16 || width == 0 || height == 0)
        return kCannotLoad;

    const uint64_t bytesPerSample = precision <= 8 ? 1 : 2;
    const uint64_t samples = (uint64_t)width * height;
    const int64_t remaining = in.Remaining();
    // A negative Remaining means the stream's size is unknown, and the check is skipped.
    // Otherwise, for example, 100 by 100 samples at precision 12 need 20000 bytes.
    if (remaining >= 0 && samples * bytesPerSample > (uint64_t)remaining)
        return kCannotLoad;
    if (samples > kJ2kMaxSamples)
        return kCannotAllocate;

    image.components.assign(1, Component{});
    Component& c = image.components[0];
    c.isSigned = isSigned;
    if (!c.Allocate(width, height, (int)precision)) {
        image.components.clear();
        return kCannotAllocate;
    }
    std::vector<BYTE> row((size_t)(width * bytesPerSample));
    // For precision 12, mask is 0xFFF and signBit is 0x800.
    const uint32_t mask = (1u << precision) - 1;
    const uint32_t signBit = 1u << (precision - 1);
    int32_t* out = c.Samples();
    for (DWORD y = 0; y < height; ++y) {
        if (!in.Read(row.data(), row.size())) {
            image.components.clear();
            return kCannotLoad;
        }
        for (DWORD x = 0; x < width; ++x) {
            const BYTE* p = row.data() + x * bytesPerSample;
            // Two-byte samples follow the header's byte order: bytes 0x0A 0x1B give 0x0A1B
            // big-endian and 0x1B0A little-endian.
            uint32_t v = bytesPerSample == 1 ? p[0] : bigEndian ? (uint32_t)(p[0] << 8 | p[1]) : (uint32_t)(p[1] << 8 | p[0]);
            // Bits above the precision are dropped. A signed sample with its sign bit set becomes
            // negative: 0xF00 at precision 12 becomes 0xF00 - 0x1000 = -256.
            v &= mask;
            *out++ = isSigned && (v & signBit) ? (int32_t)v - (int32_t)(mask + 1) : (int32_t)v;
        }
    }
    return nullptr;
}

bool WritePgx(CRasterStream* file, const ComponentImage& image)
{
    // Only a single-component image is written; anything else returns false before any byte is
    // written.
    if (image.components.size() != 1)
        return false;
    const Component& c = image.components[0];
    char header[64];
    // The header always declares big-endian, unsigned, 8-bit samples, so each sample below is
    // written as one byte.
    const int length = std::snprintf(header, sizeof header, "PG ML + 8 %u %u\n", (unsigned)c.width, (unsigned)c.height);
    if (file->Write(header, 1, (size_t)length) != (size_t)length)
        return false;
    std::vector<BYTE> row(c.width);
    for (DWORD y = 0; y < c.height; ++y) {
        for (DWORD x = 0; x < c.width; ++x)
            row[x] = (BYTE)c.Unsigned((size_t)y * c.width + x);
        if (file->Write(row.data(), 1, row.size()) != row.size())
            return false;
    }
    return true;
}

}
