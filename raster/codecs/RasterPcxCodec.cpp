// PCX decoding and encoding. The 128-byte header is read and written field
// by field (16-bit fields little-endian); the image is expanded one file
// line at a time, so memory never grows with what the header claims beyond
// the picture itself.
#include "raster/codecs/RasterPcxCodec.h"

#include "raster/stream/RasterStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The fixed header that opens every PCX file. Decode reads exactly this many bytes before anything
// else. Encode writes all of them, leaving the fields it does not set as zero.
constexpr size_t kHeaderSize = 128;
constexpr BYTE kManufacturer = 10;
constexpr BYTE kPaletteSignature = 12;
// A run's length sits in the low six bits of a count byte (0xC0 | length). So 63 is the longest
// run either coder emits, and the most image bytes one two-byte pair can stand for.
constexpr DWORD kMaxRun = 63;

const char* const kCorrupted = "corrupted PCX";

// Reads a 16-bit header field stored low byte first: the bytes 0x7F, 0x02 give 0x027F = 639.
WORD Le16(const BYTE* p)
{
    return (WORD)(p[0] | (p[1] << 8));
}

// Stores the low 16 bits of v, low byte first, and drops any higher bits. Encode range-checks
// width, height and line length before they reach here.
void PutLe16(BYTE* p, DWORD v)
{
    p[0] = (BYTE)v;
    p[1] = (BYTE)(v >> 8);
}

// The brightness that decides whether a 1-bit palette is the wrong way round.
DWORD Brightness(const RGBQUAD& c)
{
    // The weights sum to 1024, so white (255, 255, 255) gives 255 and black gives 0.
    return (306u * c.rgbRed + 601u * c.rgbGreen + 117u * c.rgbBlue) / 1024u;
}

// Codes values one at a time; a run never crosses the end of a plane line.
class PixelCoder {
public:
    // Coded bytes are appended to the caller's vector, which must outlive the coder.
    explicit PixelCoder(std::vector<BYTE>& out) : m_out(out) {}

    // Extends the pending run with v. The pending run is written out first when v differs from it
    // or when it already holds 63 values. So 100 equal bytes become one run of 63 and one of 37.
    void Put(BYTE v)
    {
        if (m_run && v != m_last)
            Flush();
        if (m_run == kMaxRun)
            Flush();
        m_last = v;
        ++m_run;
    }

    // Ends a plane line by writing the pending run, so the run cannot continue into the next line.
    // When padding is set, one literal zero is added: the byte that brings an odd width up to the
    // even bytesPerLine.
    void EndLine(bool padding)
    {
        Flush();
        if (padding)
            m_out.push_back(0);
        m_last = 0;
    }

private:
    // A single value below 0xC0 is written as itself. Anything else goes out as a count byte and
    // then the value, because a lone byte of 0xC0 or more would read as a count. For example, one
    // 0xC5 becomes C1 C5, and four 7s become C4 07.
    void Flush()
    {
        if (m_run == 1 && m_last < 0xC0) {
            m_out.push_back(m_last);
        } else if (m_run) {
            m_out.push_back((BYTE)(0xC0 | m_run));
            m_out.push_back(m_last);
        }
        m_run = 0;
    }

    std::vector<BYTE>& m_out;
    BYTE m_last = 0;
    DWORD m_run = 0;
};

// Codes a whole buffer in one pass with the same rules as PixelCoder. It is used for bit planes,
// whose padding byte is already inside the buffer. Runs stop at the buffer's end and at 63 bytes.
void CodeBlock(std::vector<BYTE>& out, const BYTE* data, size_t length)
{
    for (size_t i = 0; i < length;) {
        size_t run = 1;
        while (i + run < length && run < kMaxRun && data[i + run] == data[i])
            ++run;
        if (run == 1 && data[i] < 0xC0) {
            out.push_back(data[i]);
        } else {
            out.push_back((BYTE)(0xC0 | run));
            out.push_back(data[i]);
        }
        i += run;
    }
}

} // namespace

// Reads the header and checks its sizes against each other and against the stream's remaining
// bytes. It then creates the picture and expands one file line (all planes) at a time into a
// single buffer. Each line is scattered into its stored row, and the palette is set last.
bool CRasterPcxCodec::Decode(CRasterStream* file)
{
    if (!file)
        return false;
    BYTE header[kHeaderSize];
    if (file->Read(header, 1, kHeaderSize) != kHeaderSize) {
        SetError("Can't read PCX image");
        return false;
    }
    if (header[0] != kManufacturer) {
        SetError("Error: Not a PCX file");
        return false;
    }
    if (header[2] != 1) {
        SetError("PCX file has unknown encoding scheme");
        return false;
    }
    const DWORD bitsPerPixel = header[3];
    // Width and height come from inclusive bounds: xmin 0 and xmax 639 give 640. A max below the
    // min gives zero or less, which is refused below.
    const long width = (long)Le16(header + 8) - (long)Le16(header + 4) + 1;
    const long height = (long)Le16(header + 10) - (long)Le16(header + 6) + 1;
    const DWORD planes = header[65];
    const DWORD bytesPerLine = Le16(header + 66);
    if (planes > 4) {
        SetError("Can't handle image with more than 4 planes");
        return false;
    }
    if (width <= 0 || height <= 0) {
        SetError("PCX image has no pixels");
        return false;
    }

    // Every layout is settled before anything the size of the picture exists.
    const bool trueColour = bitsPerPixel == 8 && (planes == 3 || planes == 4);
    const bool packed = planes == 1;
    // One plane with 1, 2, 4 or 8 bits is a palette image. Several planes are accepted only as
    // 8-bit true colour (3 or 4 planes) or as 1-bit planar data (2 to 4 planes).
    if (planes == 0 || (packed && bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4 && bitsPerPixel != 8)) {
        SetError("PCX file has unknown pixel layout");
        return false;
    }
    if (!trueColour && !packed && bitsPerPixel != 1) {
        SetError("Can't handle more than 1 bit per pixel");
        return false;
    }
    // A plane line shorter than the width would leave pixels with no bits.
    const uint64_t neededPerLine = trueColour ? (uint64_t)width
                                              : ((uint64_t)width * (packed ? bitsPerPixel : 1) + 7) / 8;
    // For example, a packed 4-bit line of width 641 needs (641 * 4 + 7) / 8 = 321 bytes, and true
    // colour needs one byte per pixel in each plane.
    if (bytesPerLine < neededPerLine) {
        SetError("PCX bytes per line too small for the width");
        return false;
    }
    // Sizes are kept in 64 bits, so 4 planes of 65535 bytes over 65536 lines, about 2^34 bytes,
    // cannot wrap.
    const uint64_t lineBytes = (uint64_t)planes * bytesPerLine;
    const uint64_t imageBytes = (uint64_t)height * lineBytes;
    // Two coded bytes give at most 63 image bytes: a stream that cannot hold
    // the image is refused before the picture is made.
    const long position = file->Tell(), total = file->Size();
    if (position >= 0 && total >= 0) {
        const uint64_t available = total > position ? (uint64_t)(total - position) : 0;
        // For example, imageBytes 6300 needs at least 100 full runs, which is 200 coded bytes, so
        // a stream with fewer bytes left is refused. A negative position or size skips the check.
        if (2 * (imageBytes / kMaxRun) > available) {
            SetError(kCorrupted);
            return false;
        }
    }

    // Planar 1-bit files of 2 to 4 planes are stored as 4-bit indices.
    const DWORD depth = trueColour ? 24 : packed ? bitsPerPixel : 4;
    if (!Create((DWORD)width, (DWORD)height, depth, 0))
        return false;
    // The fourth 8-bit plane is stored as alpha, so the alpha channel must exist before any row is
    // filled.
    if (planes == 4 && trueColour) {
        AlphaCreate();
        if (!AlphaIsValid()) {
            SetError("Can't allocate memory");
            Destroy();
            return false;
        }
    }
    SetXDPI(Le16(header + 12));
    SetYDPI(Le16(header + 14));
    // A set escape flag ends the decode as cancelled. It is looked at here once, before any line
    // is read.
    if (info.escape) {
        SetError("Cancelled");
        Destroy();
        return false;
    }

    std::vector<BYTE> line;
    try {
        line.assign((size_t)lineBytes, 0);
    } catch (const std::bad_alloc&) {
        SetError("Can't allocate memory");
        Destroy();
        return false;
    }
    uint64_t remaining = imageBytes; // image bytes not yet read or claimed by a run
    // A run can span the end of a file line. runLeft carries what is left of it into the next
    // line, and those bytes were already taken off remaining when the run was read.
    DWORD runLeft = 0;
    BYTE runValue = 0;
    for (long i = 0; i < height; ++i) {
        for (size_t k = 0; k < line.size();) {
            if (runLeft) {
                // For example, a run of 40 with 10 bytes left on the line fills those 10, and the
                // other 30 start the next line.
                const size_t n = std::min<size_t>(runLeft, line.size() - k);
                std::memset(line.data() + k, runValue, n);
                k += n;
                runLeft -= (DWORD)n;
                continue;
            }
            const long c = file->GetC();
            if (c < 0) {
                SetError(kCorrupted);
                Destroy();
                return false;
            }
            // A byte below 0xC0 is one literal image byte.
            if (c < 0xC0) {
                line[k++] = (BYTE)c;
                --remaining;
                continue;
            }
            const long data = file->GetC();
            if (data < 0) {
                SetError(kCorrupted);
                Destroy();
                return false;
            }
            // A count of 0 (code byte 0xC0) claims nothing, and the loop goes on to the next code.
            const DWORD count = (DWORD)c & 0x3F;
            // Since no run claims more than remaining, literals and runs together fill at most
            // imageBytes. This keeps remaining from wrapping.
            if (count > remaining) {
                SetError("repeat count spans end of image");
                Destroy();
                return false;
            }
            runLeft = count;
            runValue = (BYTE)data;
            remaining -= count;
        }

        // The first file line, the top one, goes to stored row height - 1, because stored rows run
        // bottom to top.
        const long row = height - 1 - i;
        const BYTE* plane = line.data();
        // File planes come in the order red, green, blue (then alpha), while a stored pixel holds
        // blue, green, red.
        if (trueColour) {
            BYTE* pixel = GetBits((DWORD)row);
            for (long x = 0; x < width; ++x, pixel += 3) {
                pixel[0] = plane[2 * (size_t)bytesPerLine + x];
                pixel[1] = plane[bytesPerLine + x];
                pixel[2] = plane[x];
            }
            if (planes == 4) {
                for (long x = 0; x < width; ++x)
                    AlphaSet(x, row, plane[3 * (size_t)bytesPerLine + x]);
            }
        } else if (packed) {
            const DWORD perByte = 8 / bitsPerPixel;
            const BYTE mask = (BYTE)((1u << bitsPerPixel) - 1);
            for (long x = 0; x < width; ++x) {
                // The leftmost pixel sits in the high bits. For 2 bits per pixel, x = 5 reads byte
                // 1 with shift 8 - 2 * 2 = 4.
                const DWORD shift = 8 - bitsPerPixel * (DWORD)(x % perByte + 1);
                SetPixelIndex(x, row, (BYTE)((plane[x / perByte] >> shift) & mask));
            }
        } else {
            for (long x = 0; x < width; ++x) {
                BYTE index = 0;
                // Bit p of the index comes from plane p, at the same most-significant-first bit
                // position: plane bits 1, 0, 1 give index 5.
                for (DWORD p = 0; p < planes; ++p)
                    if (plane[p * (size_t)bytesPerLine + (size_t)x / 8] & (0x80 >> (x & 7)))
                        index |= (BYTE)(1u << p);
                SetPixelIndex(x, row, index);
            }
        }
    }

    // The header's 16 colours are RGB triples from byte 16 on. RGBQUAD holds blue, green, red, so
    // each triple is reversed.
    RGBQUAD colours[256] = {};
    for (DWORD i = 0; i < 16; ++i)
        colours[i] = RGBQUAD{header[16 + 3 * i + 2], header[16 + 3 * i + 1], header[16 + 3 * i], 0};
    if (packed && bitsPerPixel == 8) {
        // In 8-bit files the 256-colour table follows the image data: byte 12 and then 768 RGB
        // bytes, read from where the last code ended.
        if (file->GetC() != kPaletteSignature) {
            SetError("bad color map signature");
            Destroy();
            return false;
        }
        BYTE triples[768];
        if (file->Read(triples, 1, sizeof triples) != sizeof triples) {
            SetError(kCorrupted);
            Destroy();
            return false;
        }
        for (DWORD i = 0; i < 256; ++i)
            colours[i] = RGBQUAD{triples[3 * i + 2], triples[3 * i + 1], triples[3 * i], 0};
    } else if (packed && bitsPerPixel == 1) {
        // Many writers leave the header's colours unset for 1-bit files.
        colours[0] = RGBQUAD{0, 0, 0, 0};
        colours[1] = RGBQUAD{255, 255, 255, 0};
    }
    // Only palette images have a colour count, so true-colour pictures skip this.
    if (head.biClrUsed)
        SetPalette(colours, head.biClrUsed);
    return true;
}

// Chooses the plane layout from the image's depth, palette and alpha, then writes the header.
// Every line is coded into one buffer, and the buffer is written with a single call.
bool CRasterPcxCodec::Encode(CRasterStream* file)
{
    if (!file)
        return false;
    if (!dib) {
        SetError("null image!!!");
        return false;
    }
    const DWORD width = GetWidth(), height = GetHeight(), bpp = GetBpp();
    const bool eightBitPlanes = bpp == 8 || bpp == 24;
    const bool hasPalette = head.biClrUsed != 0;
    // 8-bit and 24-bit images become 8-bit planes: one plane for a palette image, otherwise red,
    // green, blue, plus alpha when the image has it. Lower depths become 1-bit planes: four when
    // the palette has 16 colours, otherwise one.
    const DWORD planes = eightBitPlanes ? (hasPalette ? 1 : AlphaIsValid() ? 4 : 3) : (head.biClrUsed == 16 ? 4 : 1);
    uint64_t bytesPerLine = eightBitPlanes ? width : ((uint64_t)width + 7) / 8;
    // Lines are rounded up to an even byte count: width 5 at 8 bits gives 6, and width 13 at 1 bit
    // gives 2.
    bytesPerLine += bytesPerLine & 1;
    // The header holds the last column and row and the line length in 16 bits.
    if (width == 0 || height == 0 || width > 0x10000 || height > 0x10000 || bytesPerLine > 0xFFFF) {
        SetError("Image size out of range for PCX");
        return false;
    }

    BYTE header[kHeaderSize] = {};
    header[0] = kManufacturer;
    header[1] = 5;
    // Run-length coding, the only encoding Decode accepts.
    header[2] = 1;
    header[3] = eightBitPlanes ? 8 : 1;
    PutLe16(header + 8, width - 1);
    PutLe16(header + 10, height - 1);
    PutLe16(header + 12, (DWORD)info.xDpi);
    PutLe16(header + 14, (DWORD)info.yDpi);
    const RGBQUAD* palette = GetPalette();
    if (!eightBitPlanes) {
        if (planes == 4) {
            for (DWORD i = 0; i < 16; ++i) {
                header[16 + 3 * i] = palette[i].rgbRed;
                header[16 + 3 * i + 1] = palette[i].rgbGreen;
                header[16 + 3 * i + 2] = palette[i].rgbBlue;
            }
        } else {
            // Colour entry 1 is set to white; entry 0 stays zero, which is black.
            header[19] = header[20] = header[21] = 255;
        }
    }
    header[65] = (BYTE)planes;
    PutLe16(header + 66, (DWORD)bytesPerLine);
    PutLe16(header + 68, hasPalette ? 0 : 1);
    if (file->Write(header, 1, kHeaderSize) != kHeaderSize) {
        SetError("cannot write PCX header");
        return false;
    }

    std::vector<BYTE> out;
    try {
        if (eightBitPlanes) {
            PixelCoder coder(out);
            // An 8-bit plane line holds width bytes, so an odd width needs one padding byte per
            // plane line to reach the even bytesPerLine.
            const bool padding = (width & 1) != 0;
            for (DWORD i = 0; i < height; ++i) {
                const DWORD row = height - 1 - i;
                const BYTE* pixels = GetBits(row);
                if (hasPalette) {
                    for (DWORD x = 0; x < width; ++x)
                        coder.Put(pixels[x]);
                    coder.EndLine(padding);
                    continue;
                }
                for (DWORD p = 0; p < planes; ++p) {
                    for (DWORD x = 0; x < width; ++x)
                        coder.Put(p == 3 ? AlphaGet((long)x, (long)row) : pixels[3 * (size_t)x + 2 - p]);
                    coder.EndLine(padding);
                }
            }
            if (hasPalette) {
                // The palette follows the image in the layout Decode expects: byte 12, then 256
                // RGB triples. Entries past the colour count are written black.
                out.push_back(kPaletteSignature);
                for (DWORD i = 0; i < 256; ++i) {
                    const RGBQUAD c = i < head.biClrUsed ? palette[i] : RGBQUAD{0, 0, 0, 0};
                    out.push_back(c.rgbRed);
                    out.push_back(c.rgbGreen);
                    out.push_back(c.rgbBlue);
                }
            }
        } else {
            // When entry 0 of a 1-bit palette is brighter than entry 1, the indices are flipped so
            // that the file's 0 is the darker colour. A white 0 and a black 1 are written as 1 and
            // 0.
            const bool invert = bpp == 1 && Brightness(palette[0]) > Brightness(palette[1]);
            std::vector<BYTE> indices(width);
            std::vector<BYTE> plane((size_t)bytesPerLine);
            for (DWORD i = 0; i < height; ++i) {
                const long row = (long)(height - 1 - i);
                for (DWORD x = 0; x < width; ++x) {
                    const BYTE index = GetPixelIndex((long)x, row);
                    indices[x] = invert ? (BYTE)(1 - index) : index;
                }
                for (DWORD p = 0; p < planes; ++p) {
                    // Zeroed whole, the even-length padding byte included.
                    std::fill(plane.begin(), plane.end(), BYTE{0});
                    for (DWORD x = 0; x < width; ++x)
                        if (indices[x] & (1u << p))
                            plane[x / 8] |= (BYTE)(0x80 >> (x & 7));
                    // Each plane line, padding included, is coded on its own, so no run crosses
                    // into the next plane.
                    CodeBlock(out, plane.data(), plane.size());
                }
            }
        }
    } catch (const std::bad_alloc&) {
        SetError("Can't allocate memory");
        return false;
    }
    // The whole coded image goes out in one write, and a short write fails the encode.
    if (!out.empty() && file->Write(out.data(), 1, out.size()) != out.size()) {
        SetError("cannot write PCX image");
        return false;
    }
    return true;
}
