// Sun raster files: a header of eight big-endian 32-bit words (magic, width,
// height, depth, length, type, map type, map length), an optional colour map
// (all reds, all greens, all blues), then rows padded to 16 bits, plain or
// byte-encoded (0x80 n v = n + 1 copies of v; 0x80 0 = one 0x80). Depth 1
// without a map has 1 for black; 24 and 32 bits are blue, green, red unless
// the type says red first (32 bits lead with a pad byte).
#include "raster/codecs/RasterJ2kComponents.h"

#include "raster/stream/RasterStream.h"

#include <vector>

namespace rasterj2k {
namespace {

constexpr DWORD kMagic = 0x59A66A95;
constexpr DWORD kTypeOld = 0, kTypeStandard = 1, kTypeByteEncoded = 2, kTypeRgb = 3;
constexpr DWORD kMapNone = 0, kMapRgb = 1;

// Reads a big-endian 32-bit word; PutBe32 writes one in the same order.
DWORD Be32(const BYTE* p)
{
    return (DWORD)p[0] << 24 | (DWORD)p[1] << 16 | (DWORD)p[2] << 8 | (DWORD)p[3];
}

void PutBe32(BYTE* p, DWORD v)
{
    p[0] = (BYTE)(v >> 24);
    p[1] = (BYTE)(v >> 16);
    p[2] = (BYTE)(v >> 8);
    p[3] = (BYTE)v;
}

// Rows come plain or through the byte-encoding; a run may cross rows.
class RowSource {
public:
    // The run count and value persist between Read calls, so a run begun in one row carries on
    // into the next.
    RowSource(ByteReader& in, bool encoded) : m_in(in), m_encoded(encoded) {}

    bool Read(BYTE* row, size_t count)
    {
        if (!m_encoded)
            return m_in.Read(row, count);
        for (size_t i = 0; i < count; ++i) {
            // Copies still owed by an earlier run are served before any new byte is read.
            if (m_run > 0) {
                --m_run;
                row[i] = m_value;
                continue;
            }
            const int c = m_in.Get();
            if (c < 0)
                return false;
            if (c != 0x80) {
                row[i] = (BYTE)c;
                continue;
            }
            const int n = m_in.Get();
            if (n < 0)
                return false;
            // The pair 0x80 0 escapes one literal 0x80.
            if (n == 0) {
                row[i] = 0x80;
                continue;
            }
            const int v = m_in.Get();
            if (v < 0)
                return false;
            m_value = (BYTE)v;
            // The current byte is the first of n + 1 copies, so n more remain: 0x80 3 0x41 yields
            // four 0x41.
            m_run = (DWORD)n;
            row[i] = m_value;
        }
        return true;
    }

private:
    ByteReader& m_in;
    bool m_encoded;
    DWORD m_run = 0;
    BYTE m_value = 0;
};

} // namespace

const char* ReadSunRaster(CRasterStream* file, ComponentImage& image)
{
    ByteReader in(file);
    BYTE raw[32];
    if (!in.Read(raw, sizeof raw) || Be32(raw) != kMagic)
        return kCannotLoad;
    // The length word at offset 16 is never read; the size of the pixel data is derived from
    // width, height and depth.
    const DWORD width = Be32(raw + 4), height = Be32(raw + 8), depth = Be32(raw + 12);
    const DWORD type = Be32(raw + 20), mapType = Be32(raw + 24), mapLength = Be32(raw + 28);
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return kCannotLoad;
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32)
        return kCannotLoad;
    if (type != kTypeOld && type != kTypeStandard && type != kTypeByteEncoded && type != kTypeRgb)
        return kCannotLoad;
    // A raw map (type 2) is accepted and skipped. An RGB map must split into three equal planes of
    // at most 256 entries.
    if (mapType > 2 || (mapType == kMapRgb && (mapLength % 3 != 0 || mapLength > 768)))
        return kCannotLoad;
    // The map's length is checked against the bytes left before the vector of that size is
    // allocated.
    const int64_t beforeMap = in.Remaining();
    if (beforeMap >= 0 && (uint64_t)mapLength > (uint64_t)beforeMap)
        return kCannotLoad;

    std::vector<BYTE> map(mapLength);
    if (mapType == kMapRgb) {
        if (!in.Read(map.data(), map.size()))
            return kCannotLoad;
    } else {
        // A raw map means nothing to us: skip it in pieces.
        BYTE skip[256];
        for (DWORD left = mapLength; left > 0;) {
            const DWORD take = left < sizeof skip ? left : (DWORD)sizeof skip;
            if (!in.Read(skip, take))
                return kCannotLoad;
            left -= take;
        }
    }
    const size_t entries = mapType == kMapRgb ? mapLength / 3 : 0;
    // A map whose entries all have equal red, green and blue becomes one grey component. An empty
    // map leaves this true, but such a file is not treated as mapped.
    bool greyMap = true;
    for (size_t i = 0; i < entries; ++i)
        if (map[i] != map[entries + i] || map[i] != map[2 * entries + i])
            greyMap = false;

    // Each row is padded to 16 bits: width 5 at depth 8 is 40 bits, which makes 6 bytes; width 20
    // at depth 1 makes 4 bytes.
    const uint64_t rowBytes = (((uint64_t)width * depth + 15) / 16) * 2;
    const uint64_t pixelBytes = rowBytes * height;
    const int64_t remaining = in.Remaining();
    const bool encoded = type == kTypeByteEncoded;
    // Three encoded bytes make at most 256.
    if (remaining >= 0 && (encoded ? pixelBytes > (uint64_t)remaining * 86 : pixelBytes > (uint64_t)remaining))
        return kCannotLoad;
    // Mapping needs depth 1 or 8 and a non-empty RGB map. Without one, an 8-bit byte is read
    // directly as a grey level.
    const bool mapped = depth <= 8 && entries > 0;
    const size_t count = depth > 8 || (mapped && !greyMap) ? 3 : 1;
    if ((uint64_t)width * height * count > kJ2kMaxSamples)
        return kCannotAllocate;
    image.components.assign(count, Component{});
    // Only unmapped 1-bit files get precision 1; map entries and 8-bit greys are 8 bits.
    const int precision = depth == 1 && !mapped ? 1 : 8;
    for (Component& c : image.components)
        if (!c.Allocate(width, height, precision)) {
            image.components.clear();
            return kCannotAllocate;
        }

    const bool redFirst = type == kTypeRgb;
    // A single source serves every row, so a run crossing a row end keeps its state.
    RowSource source(in, encoded);
    std::vector<BYTE> row((size_t)rowBytes);
    for (DWORD y = 0; y < height; ++y) {
        if (!source.Read(row.data(), row.size())) {
            image.components.clear();
            return kCannotLoad;
        }
        const size_t base = (size_t)y * width;
        for (DWORD x = 0; x < width; ++x) {
            if (depth > 8) {
                // A 24-bit pixel is 3 bytes and a 32-bit pixel is 4. The extra byte leads the
                // pixel and is skipped.
                const BYTE* p = row.data() + (size_t)x * (depth / 8) + (depth == 32 ? 1 : 0);
                image.components[0].Samples()[base + x] = redFirst ? p[0] : p[2];
                image.components[1].Samples()[base + x] = p[1];
                image.components[2].Samples()[base + x] = redFirst ? p[2] : p[0];
                continue;
            }
            const DWORD index = depth == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
            if (!mapped) {
                // Without a map, a 1-bit 1 (black) becomes 0 and a 0 becomes 1.
                image.components[0].Samples()[base + x] = depth == 1 ? (index ? 0 : 1) : (int32_t)index;
                continue;
            }
            // Indices past the map's last entry give 0 in every component.
            for (size_t k = 0; k < count; ++k)
                image.components[k].Samples()[base + x] = index < entries ? map[k * entries + index] : 0;
        }
    }
    return nullptr;
}

// Writes the standard uncompressed type with no map: 8-bit grey for one component, 24-bit
// blue-green-red for three.
bool WriteSunRaster(CRasterStream* file, const ComponentImage& image)
{
    const size_t count = image.components.size();
    if (count != 1 && count != 3)
        return false;
    const Component& first = image.components[0];
    const DWORD depth = count == 1 ? 8 : 24;
    const uint64_t rowBytes = (((uint64_t)first.width * depth + 15) / 16) * 2;
    const uint64_t length = rowBytes * first.height;
    // The pixel data's length must fit the header's 32-bit length word.
    if (length > 0xFFFFFFFF)
        return false;
    BYTE header[32];
    const DWORD fields[8] = {kMagic, first.width, first.height, depth, (DWORD)length, kTypeStandard, kMapNone, 0};
    for (int i = 0; i < 8; ++i)
        PutBe32(header + 4 * i, fields[i]);
    if (file->Write(header, 1, sizeof header) != sizeof header)
        return false;
    // The row is zero-filled once, and the loop never touches the padding bytes, so they stay 0.
    std::vector<BYTE> row((size_t)rowBytes, 0);
    for (DWORD y = 0; y < first.height; ++y) {
        const size_t base = (size_t)y * first.width;
        for (DWORD x = 0; x < first.width; ++x) {
            if (count == 1) {
                row[x] = (BYTE)first.Unsigned(base + x);
            } else {
                // File order is blue, green, red, taken from components 2, 1 and 0.
                row[3 * (size_t)x] = (BYTE)image.components[2].Unsigned(base + x);
                row[3 * (size_t)x + 1] = (BYTE)image.components[1].Unsigned(base + x);
                row[3 * (size_t)x + 2] = (BYTE)image.components[0].Unsigned(base + x);
            }
        }
        if (file->Write(row.data(), 1, row.size()) != row.size())
            return false;
    }
    return true;
}

}
