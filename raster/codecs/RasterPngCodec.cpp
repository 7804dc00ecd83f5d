// PNG decoding and encoding through libpng, reading and writing on the
// image streams by callbacks.
//
// Each libpng call that may fail runs inside one of the guarded steps below:
// a function that sets the jump point and calls an unguarded worker. A libpng
// error jumps back into the step, which returns false; the worker's frame is
// simply dropped, which is sound because neither it nor the callbacks hold
// objects with destructors. The C++ objects (structures, buffers) live in the
// callers of the steps.
#include "raster/codecs/RasterPngCodec.h"

#include "raster/stream/RasterStream.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

const char* const kNoStructure = "Failed to create PNG structure";
const char* const kNoInfo = "Failed to initialize PNG info structure";
const char* const kSaveError = "Error saving PNG file";
const char* const kNoMemory = "Can't allocate memory";

// zlib's deflate expands at most 1032:1; a picture larger than that many
// times the bytes left in the stream cannot be in it.
constexpr uint64_t kMaxInflateRatio = 1032;

// What libpng may allocate for one ancillary chunk (its text, profile or
// unknown data, decompressed), how many such chunks it keeps, and the widest
// and tallest picture it reads. Pictures are bounded by the image's own cap
// as well; these bound what libpng allocates before the picture is made.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxCachedChunks = 1000;
constexpr png_uint_32 kMaxSide = 1000000;

const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Whether every chunk from the signature at the stream's position to IEND
// holds no more data than the stream has left: libpng allocates what a
// chunk's length says before it reads the chunk, so a few bytes claiming
// gigabytes must be refused before libpng sees them. Streams that are not
// PNG, or whose size is unknown, are left to libpng; the position is kept.
bool ChunksFitTheStream(CRasterStream* file)
{
    const long start = file->Tell(), total = file->Size();
    if (start < 0 || total < start)
        return true;
    BYTE head[8];
    bool fits = true;
    if (file->Read(head, 1, sizeof head) == sizeof head && std::memcmp(head, kSignature, sizeof head) == 0) {
        for (uint64_t at = (uint64_t)start + 8; at + 8 <= (uint64_t)total;) {
            if (!file->Seek((long)at, 0) || file->Read(head, 1, sizeof head) != sizeof head)
                break;
            const uint64_t length = png_get_uint_32(head);
            if (length > (uint64_t)total - (at + 8)) {
                fits = false;
                break;
            }
            if (std::memcmp(head + 4, "IEND", 4) == 0)
                break;
            at += 12 + length;
        }
    }
    file->Seek(start, 0);
    return fits;
}

void ReadData(png_structp png, png_bytep data, size_t length)
{
    auto* file = static_cast<CRasterStream*>(png_get_io_ptr(png));
    if (length && file->Read(data, 1, length) != length)
        png_error(png, "Read Error");
}

void WriteData(png_structp png, png_bytep data, size_t length)
{
    auto* file = static_cast<CRasterStream*>(png_get_io_ptr(png));
    if (length && file->Write(data, 1, length) != length)
        png_error(png, "Write Error");
}

void FlushData(png_structp png)
{
    auto* file = static_cast<CRasterStream*>(png_get_io_ptr(png));
    if (!file->Flush())
        png_error(png, "Flush Error");
}

// The error pointer is the image's 256-byte lastError.
void DecodeError(png_structp png, png_const_charp message)
{
    char* text = static_cast<char*>(png_get_error_ptr(png));
    std::strncpy(text, message ? message : "", 255);
    text[255] = '\0';
    png_longjmp(png, 1);
}

// The read or write structure with its info structure, released on every path.
class PngStructures {
public:
    explicit PngStructures(bool reading) : m_reading(reading)
    {
        m_png = reading ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)
                        : png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (m_png)
            m_info = png_create_info_struct(m_png);
    }
    ~PngStructures()
    {
        if (!m_png)
            return;
        if (m_reading)
            png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
        else
            png_destroy_write_struct(&m_png, m_info ? &m_info : nullptr);
    }
    PngStructures(const PngStructures&) = delete;
    PngStructures& operator=(const PngStructures&) = delete;

    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

private:
    bool m_reading;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

// Widens a row of 2-bit pixels to 4 bits per pixel in place, from the right,
// so that no source pixel is overwritten before it is read.
void Widen2To4(BYTE* row, DWORD width)
{
    for (DWORD x = width; x-- > 0;) {
        const BYTE value = (BYTE)((row[x / 4] >> (6 - 2 * (x % 4))) & 3);
        BYTE& target = row[x / 2];
        target = (x % 2) ? (BYTE)((target & 0xF0) | value) : (BYTE)((target & 0x0F) | (value << 4));
    }
}

// What the file's header says, copied out of libpng's structures.
struct PngHeader {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    int pixelDepth = 0;
    bool hasBackground = false;
    png_color_16 background{};
    int paletteCount = 0;
    png_colorp palette = nullptr;    // libpng's, valid while the structures live
    int transCount = 0;
    png_bytep transAlpha = nullptr;  // libpng's, valid while the structures live
};

// The rows libpng will deliver once the transformations are set.
struct PngLayout {
    int passes = 1;
    size_t rowBytes = 0;
    int channels = 0;
    int bitDepth = 0;
};

// How the image goes into the file.
struct PngWritePlan {
    int colorType = 0;
    int bitDepth = 8;
    int paletteCount = 0;
    png_color palette[256]{};
    int transCount = 0;
    BYTE trans[256]{};
    bool remap = false;      // pixel indices go through byteMap (a swapped transparent index)
    BYTE byteMap[256]{};     // each index field of a packed byte mapped
    bool colourKey = false;  // a 24-bit image whose transColor pixels are written transparent
};

} // namespace

struct PngSteps {
    // ------------------------------------------------------------------
    // Decoding
    static bool ReadHeader(png_structp png, png_infop info, CRasterStream* file, char* error, PngHeader& header)
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        ReadHeaderUnguarded(png, info, file, error, header);
        return true;
    }

    static void ReadHeaderUnguarded(png_structp png, png_infop info, CRasterStream* file, char* error,
                                    PngHeader& header)
    {
        png_set_read_fn(png, file, ReadData);
        png_set_error_fn(png, error, DecodeError, nullptr);
        png_read_info(png, info);
        header.width = png_get_image_width(png, info);
        header.height = png_get_image_height(png, info);
        header.bitDepth = png_get_bit_depth(png, info);
        header.colorType = png_get_color_type(png, info);
        header.interlace = png_get_interlace_type(png, info);
        header.pixelDepth = header.bitDepth * png_get_channels(png, info);
        png_color_16p background = nullptr;
        if (png_get_bKGD(png, info, &background) && background) {
            header.hasBackground = true;
            header.background = *background;
        }
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) && palette && count > 0) {
            header.palette = palette;
            header.paletteCount = std::min(count, 256);
        }
        png_bytep alpha = nullptr;
        png_color_16p transColor = nullptr;
        count = 0;
        if (png_get_tRNS(png, info, &alpha, &count, &transColor) && alpha && count > 0) {
            header.transAlpha = alpha;
            header.transCount = std::min(count, 256);
        }
    }

    static bool Prepare(png_structp png, png_infop info, const PngHeader& header, PngLayout& layout)
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        PrepareUnguarded(png, info, header, layout);
        return true;
    }

    static void PrepareUnguarded(png_structp png, png_infop info, const PngHeader& header, PngLayout& layout)
    {
        if (header.pixelDepth != 32) {
            if (header.hasBackground) {
                png_set_background(png, &header.background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
            } else {
                png_color_16 grey{};
                grey.red = grey.green = grey.blue = 192;
                png_set_background(png, &grey, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
            }
        }
        if (header.bitDepth == 16)
            png_set_strip_16(png);
        if (header.colorType == PNG_COLOR_TYPE_RGB_ALPHA
            || (header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA && header.pixelDepth == 32)) {
            if (header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
                png_set_gray_to_rgb(png);
                png_set_expand(png);
            }
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        }
        if (header.colorType & PNG_COLOR_MASK_COLOR)
            png_set_bgr(png);
        layout.passes = header.interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
        png_read_update_info(png, info);
        layout.rowBytes = png_get_rowbytes(png, info);
        layout.channels = png_get_channels(png, info);
        layout.bitDepth = png_get_bit_depth(png, info);
    }

    static bool ReadRows(CRasterPngCodec& image, png_structp png, png_infop info, const PngHeader& header,
                         const PngLayout& layout, BYTE* row)
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        return ReadRowsUnguarded(image, png, info, header, layout, row);
    }

    // Every row of every pass; the target of file row j is stored row
    // height - 1 - j. Rows without alpha are read straight into the stored
    // row, which keeps the pixels of earlier passes of an interlaced file;
    // rows with alpha go through the RGBA buffer, started from the stored
    // colour and alpha from the second pass on.
    static bool ReadRowsUnguarded(CRasterPngCodec& image, png_structp png, png_infop info, const PngHeader& header,
                                  const PngLayout& layout, BYTE* row)
    {
        const DWORD width = image.GetWidth(), height = image.GetHeight();
        const size_t effWidth = image.info.effWidth;
        BYTE* const alpha = image.alpha;
        const bool widen = header.bitDepth == 2;
        for (int pass = 0; pass < layout.passes; ++pass) {
            const bool lastPass = pass == layout.passes - 1;
            for (DWORD j = 0; j < height; ++j) {
                if (image.info.escape)
                    return false;
                const size_t y = height - 1 - j;
                BYTE* stored = image.info.bits + y * effWidth;
                if (alpha) {
                    BYTE* storedAlpha = alpha + y * width;
                    if (pass > 0) {
                        for (DWORD x = 0; x < width; ++x) {
                            std::memcpy(row + 4 * (size_t)x, stored + 3 * (size_t)x, 3);
                            row[4 * (size_t)x + 3] = storedAlpha[x];
                        }
                    }
                    png_read_row(png, row, nullptr);
                    for (DWORD x = 0; x < width; ++x) {
                        std::memcpy(stored + 3 * (size_t)x, row + 4 * (size_t)x, 3);
                        storedAlpha[x] = row[4 * (size_t)x + 3];
                    }
                } else {
                    png_read_row(png, stored, nullptr);
                    if (widen && lastPass)
                        Widen2To4(stored, width);
                }
            }
        }
        png_read_end(png, info);
        return true;
    }

    // The layout libpng announced is the one the image's rows were made for
    // (rows without alpha are read straight into them): anything else would
    // overrun them.
    static bool LayoutFits(const CRasterPngCodec& image, const PngHeader& header, const PngLayout& layout)
    {
        const uint64_t width = image.GetWidth();
        int channels = 1, bits = 0;
        if (image.alpha) {
            channels = 4;
            bits = 8;
        } else if (image.GetBpp() == 24) {
            channels = 3;
            bits = 8;
        } else {
            bits = header.pixelDepth == 16 ? 8 : header.pixelDepth;
        }
        return layout.channels == channels && layout.bitDepth == bits
               && (uint64_t)layout.rowBytes == (width * channels * bits + 7) / 8
               && (image.alpha || layout.rowBytes <= image.info.effWidth);
    }

    // ------------------------------------------------------------------
    // Encoding
    static bool Write(CRasterPngCodec& image, png_structp png, png_infop info, CRasterStream* file,
                      const PngWritePlan& plan, BYTE* row)
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        WriteUnguarded(image, png, info, file, plan, row);
        return true;
    }

    static void WriteUnguarded(CRasterPngCodec& image, png_structp png, png_infop info, CRasterStream* file,
                               const PngWritePlan& plan, BYTE* row)
    {
        const DWORD width = image.GetWidth(), height = image.GetHeight();
        png_set_write_fn(png, file, WriteData, FlushData);
        png_set_IHDR(png, info, width, height, plan.bitDepth, plan.colorType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (plan.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_PLTE(png, info, plan.palette, plan.paletteCount);
            if (plan.transCount)
                png_set_tRNS(png, info, plan.trans, plan.transCount, nullptr);
        }
        png_write_info(png, info);

        const size_t effWidth = image.info.effWidth;
        const BYTE alphaMax = image.info.alphaMax;
        const RGBQUAD key = image.info.transColor;
        const bool trueColour = image.GetBpp() == 24;
        for (DWORD j = 0; j < height; ++j) {
            const long y = (long)(height - 1 - j);
            const BYTE* stored = image.info.bits + (size_t)y * effWidth;
            if (plan.colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
                const BYTE* storedAlpha = image.alpha ? image.alpha + (size_t)y * width : nullptr;
                for (DWORD x = 0; x < width; ++x) {
                    BYTE* out = row + 4 * (size_t)x;
                    RGBQUAD c;
                    if (trueColour) {
                        const BYTE* p = stored + 3 * (size_t)x;
                        c = RGBQUAD{p[0], p[1], p[2], 0};
                    } else {
                        c = image.GetPixelColor((long)x, y, false);
                    }
                    unsigned level = storedAlpha ? storedAlpha[x] : 255;
                    if (plan.colourKey && c.rgbBlue == key.rgbBlue && c.rgbGreen == key.rgbGreen
                        && c.rgbRed == key.rgbRed)
                        level = 0;
                    out[0] = c.rgbRed;
                    out[1] = c.rgbGreen;
                    out[2] = c.rgbBlue;
                    out[3] = (BYTE)(level * alphaMax / 255);
                }
                png_write_row(png, row);
            } else if (plan.colorType == PNG_COLOR_TYPE_RGB) {
                for (DWORD x = 0; x < width; ++x) {
                    const BYTE* p = stored + 3 * (size_t)x;
                    BYTE* out = row + 3 * (size_t)x;
                    out[0] = p[2];
                    out[1] = p[1];
                    out[2] = p[0];
                }
                png_write_row(png, row);
            } else if (plan.remap) {
                for (size_t i = 0; i < effWidth; ++i)
                    row[i] = plan.byteMap[stored[i]];
                png_write_row(png, row);
            } else {
                png_write_row(png, stored);
            }
        }
        png_write_end(png, info);
    }
};

bool CRasterPngCodec::Decode(CRasterStream* file)
{
    if (!file) {
        SetError("null file handler");
        return false;
    }
    PngStructures structures(true);
    png_structp png = structures.Png();
    png_infop pngInfo = structures.Info();
    if (!png) {
        SetError(kNoStructure);
        return false;
    }
    if (!pngInfo) {
        SetError(kNoInfo);
        return false;
    }

    if (!ChunksFitTheStream(file)) {
        // What libpng's read of that chunk would end with, only sooner.
        SetError("Read Error");
        return false;
    }
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    PngHeader header;
    if (!PngSteps::ReadHeader(png, pngInfo, file, info.lastError, header))
        return false;

    // The picture must fit in the compressed data left in the stream.
    const long position = file->Tell(), total = file->Size();
    if (position >= 0 && total >= position) {
        const uint64_t fileRow = ((uint64_t)header.width * (uint64_t)header.pixelDepth + 7) / 8;
        const uint64_t raw = fileRow * header.height;
        if (raw / kMaxInflateRatio > (uint64_t)(total - position) + 64) {
            SetError("PNG file is too short for its image size");
            return false;
        }
    }

    const DWORD depth = header.pixelDepth == 16 ? 8 : header.pixelDepth > 16 ? 24 : (DWORD)header.pixelDepth;
    if (!Create(header.width, header.height, depth, RASTER_FORMAT_PNG))
        return false;

    if (header.palette) {
        BYTE red[256], green[256], blue[256];
        for (int i = 0; i < header.paletteCount; ++i) {
            red[i] = header.palette[i].red;
            green[i] = header.palette[i].green;
            blue[i] = header.palette[i].blue;
        }
        SetPalette((DWORD)header.paletteCount, red, green, blue);
    } else if (header.bitDepth == 2) {
        static const BYTE kGrey2[4] = {0, 85, 170, 255};
        SetPalette(4, kGrey2, kGrey2, kGrey2);
    } else {
        SetGrayPalette();
    }

    // A grey file's tRNS names a grey level, not palette entries: libpng
    // composes those pixels over the background instead.
    RGBQUAD* palette = GetPalette();
    if (header.transAlpha && palette && header.colorType == PNG_COLOR_TYPE_PALETTE) {
        const DWORD n = std::min<DWORD>(GetNumColors(), (DWORD)header.transCount);
        for (DWORD i = 0; i < n; ++i)
            palette[i].rgbReserved = header.transAlpha[i];
        if (header.transCount == 1 && palette[0].rgbReserved == 0) {
            info.transIndex = 0;
        } else {
            info.alphaPaletteEnabled = true;
            for (DWORD i = n; i < GetNumColors(); ++i)
                palette[i].rgbReserved = 255;
        }
    }
    if (header.pixelDepth == 32 && header.hasBackground) {
        info.transColor = RGBQUAD{(BYTE)header.background.blue, (BYTE)header.background.green,
                                  (BYTE)header.background.red, 0};
    }

    PngLayout layout;
    if (!PngSteps::Prepare(png, pngInfo, header, layout)) {
        Destroy();
        return false;
    }
    if (header.colorType == PNG_COLOR_TYPE_RGB_ALPHA
        || (header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA && header.pixelDepth == 32)) {
        AlphaCreate();
        if (!alpha) {
            SetError(kNoMemory);
            Destroy();
            return false;
        }
    }
    if (!PngSteps::LayoutFits(*this, header, layout)) {
        SetError("Unsupported PNG pixel layout");
        Destroy();
        return false;
    }
    if (info.escape) {
        Destroy();
        return false;
    }

    // Only rows with alpha need a buffer (LayoutFits: the others fit the stored rows).
    std::vector<BYTE> row;
    try {
        row.resize(alpha ? layout.rowBytes : 0);
    } catch (const std::bad_alloc&) {
        SetError(kNoMemory);
        Destroy();
        return false;
    }
    if (!PngSteps::ReadRows(*this, png, pngInfo, header, layout, row.data())) {
        Destroy();
        return false;
    }
    return true;
}

bool CRasterPngCodec::Encode(CRasterStream* file)
{
    if (!file)
        return false;
    if (!dib) {
        SetError("null image!!!");
        return false;
    }
    PngStructures structures(false);
    png_structp png = structures.Png();
    png_infop pngInfo = structures.Info();
    if (!png) {
        SetError(kNoStructure);
        return false;
    }
    if (!pngInfo) {
        SetError(kNoInfo);
        return false;
    }

    // The plan copies what it needs: the image itself is never changed.
    PngWritePlan plan;
    const RGBQUAD* palette = GetPalette();
    const DWORD colours = std::min<DWORD>(GetNumColors(), 256);
    plan.colourKey = GetBpp() == 24 && info.transIndex >= 0;
    if (alpha || plan.colourKey || !palette) {
        plan.colorType = alpha || plan.colourKey ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
        plan.bitDepth = 8;
    } else {
        plan.colorType = PNG_COLOR_TYPE_PALETTE;
        plan.bitDepth = GetBpp();
        plan.paletteCount = (int)colours;
        BYTE indexMap[256];
        for (int i = 0; i < 256; ++i)
            indexMap[i] = (BYTE)i;
        // The transparent entry goes first in the file, as one tRNS value 0
        // says; an index past the palette marks no pixel and is left out.
        const LONG transparent = info.transIndex;
        if (transparent >= 0 && (DWORD)transparent < colours) {
            plan.transCount = 1;
            plan.trans[0] = 0;
            if (transparent != 0) {
                indexMap[0] = (BYTE)transparent;
                indexMap[transparent] = 0;
                plan.remap = true;
            }
        }
        for (DWORD i = 0; i < colours; ++i) {
            const RGBQUAD& c = palette[indexMap[i]];
            plan.palette[i] = png_color{c.rgbRed, c.rgbGreen, c.rgbBlue};
        }
        if (info.alphaPaletteEnabled) {
            plan.transCount = (int)colours;
            for (DWORD i = 0; i < colours; ++i)
                plan.trans[i] = palette[indexMap[i]].rgbReserved;
        }
        if (plan.remap) {
            // Every index field of a packed byte goes through the map.
            const int bits = plan.bitDepth;
            const unsigned mask = (1u << bits) - 1;
            for (unsigned value = 0; value < 256; ++value) {
                unsigned mapped = 0;
                for (int shift = 0; shift < 8; shift += bits)
                    mapped |= (unsigned)indexMap[(value >> shift) & mask] << shift;
                plan.byteMap[value] = (BYTE)mapped;
            }
        }
    }

    std::vector<BYTE> row;
    try {
        row.resize(std::max<size_t>(info.effWidth, 4 * (size_t)GetWidth()) + 10);
    } catch (const std::bad_alloc&) {
        SetError(kNoMemory);
        return false;
    }
    if (!PngSteps::Write(*this, png, pngInfo, file, plan, row.data())) {
        SetError(kSaveError);
        return false;
    }
    return true;
}
