// What the PNG tests share: libpng itself as the reference reader (with the
// transformations the codec asks for), a writer of small fixture files with
// any colour type, bit depth, palette, tRNS, bKGD and interlacing, and the
// readings of peer programs.
#pragma once

#include "raster/image/RasterImage.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pngtest {

// KV_TEST_DATA_DIR comes from the build; the trailing slash lets callers append a bare file name.
inline const std::string kSuite = std::string(KV_TEST_DATA_DIR) + "/pngsuite/";

inline std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened yields an empty vector rather than an error, and decoding it
    // then fails.
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    // Truncates any existing file; write errors are not reported.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// A PNG as libpng delivers it: rows top first, with the file's header,
// palette and tRNS as read before any transformation.
struct Reference {
    bool valid = false;
    png_uint_32 width = 0, height = 0;
    // pixelDepth is the file's bit depth times its channel count, before any transformation.
    int fileColorType = 0, fileBitDepth = 0, pixelDepth = 0, interlace = 0;
    int channels = 0, bitDepth = 0;  // of the delivered rows
    size_t rowBytes = 0;
    std::vector<png_color> palette;
    std::vector<BYTE> trans;  // a palette file's tRNS
    bool hasTrns = false;     // of any colour type
    bool hasBackground = false;
    std::vector<BYTE> pixels;  // height rows of rowBytes

    // The delivered sample of pixel x in row y (top first), channel c.
    unsigned Sample(long x, long y, int c) const
    {
        // Packed depths below 8 occur only with one channel, and 16-bit samples are never
        // delivered because ReadHeaderGuarded strips them.
        const BYTE* row = pixels.data() + (size_t)y * rowBytes;
        if (bitDepth == 8)
            return row[(size_t)x * channels + c];
        const long bit = x * bitDepth;
        // Pixels are packed most significant bit first. For example bitDepth 2, x = 5: bit 10 is
        // in byte 1, shifted right by 8 - 2 - 2 = 4 and masked with 3.
        return (row[bit / 8] >> (8 - bitDepth - bit % 8)) & ((1u << bitDepth) - 1);
    }
};

// A read cursor over a byte buffer, reached through libpng's io pointer.
struct ReadSource {
    const BYTE* data;
    size_t size;
    size_t at;
};

inline void ReadFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    // Comparing the remaining bytes, rather than at + length, cannot overflow; a short read raises
    // a libpng error, which QuietError turns into a longjmp.
    if (source->size - source->at < length)
        png_error(png, "short");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

inline void QuietError(png_structp png, png_const_charp)
{
    // Jumps back to the active setjmp without printing; a libpng error handler must not return to
    // libpng.
    png_longjmp(png, 1);
}

inline void QuietWarning(png_structp, png_const_charp) {}

// The guarded libpng calls: no object with a destructor in these frames.
inline bool ReadHeaderGuarded(png_structp png, png_infop info, Reference& ref, bool transform)
{
    // A longjmp from QuietError resumes here with a nonzero value, so any libpng error makes the
    // call return false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    ref.width = png_get_image_width(png, info);
    ref.height = png_get_image_height(png, info);
    ref.fileColorType = png_get_color_type(png, info);
    ref.fileBitDepth = png_get_bit_depth(png, info);
    ref.pixelDepth = ref.fileBitDepth * png_get_channels(png, info);
    ref.interlace = png_get_interlace_type(png, info);
    if (!transform)
        return true;
    // The codec's own choices, made here independently.
    png_color_16p background = nullptr;
    // 32-bit pixels (RGBA 8 or grey+alpha 16) keep their alpha. Other files with alpha or tRNS are
    // composed over the file's bKGD, or else over grey 192 in the colour fields.
    if (ref.pixelDepth != 32) {
        if (png_get_bKGD(png, info, &background)) {
            png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
        } else {
            png_color_16 grey = {0, 192, 192, 192, 0};
            png_set_background(png, &grey, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
        }
    }
    if (ref.fileBitDepth == 16)
        png_set_strip_16(png);
    // Both 32-bit layouts are delivered as four 8-bit channels; grey+alpha is first widened to
    // RGB.
    if (ref.fileColorType == PNG_COLOR_TYPE_RGB_ALPHA
        || (ref.fileColorType == PNG_COLOR_TYPE_GRAY_ALPHA && ref.pixelDepth == 32)) {
        if (ref.fileColorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            png_set_gray_to_rgb(png);
            png_set_expand(png);
        }
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    // BGR order matches the byte order that the tests compare against.
    if (ref.fileColorType & PNG_COLOR_MASK_COLOR)
        png_set_bgr(png);
    // Lets png_read_image fill the rows of Adam7 files across all passes.
    png_set_interlace_handling(png);
    // Updates channels, bit depth and row bytes to match the transformed rows that are read next.
    png_read_update_info(png, info);
    return true;
}

inline bool ReadImageGuarded(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

// Reads a whole PNG with libpng's png_read_image; with `transform` the
// codec's transformations apply, otherwise only the header is read.
inline Reference ReadReference(const std::vector<BYTE>& bytes, bool transform = true)
{
    Reference ref;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If libpng cannot create its structs, ref comes back with valid false and no fields set.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return ref;
    }
    ReadSource source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &source, ReadFromMemory);
    if (ReadHeaderGuarded(png, info, ref, false)) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count))
            ref.palette.assign(palette, palette + count);
        png_bytep alpha = nullptr;
        png_color_16p colour = nullptr;
        if (png_get_tRNS(png, info, &alpha, &count, &colour)) {
            ref.hasTrns = true;
            // Only palette files keep the tRNS values; for grey and RGB only hasTrns is recorded.
            if (alpha && ref.fileColorType == PNG_COLOR_TYPE_PALETTE)
                ref.trans.assign(alpha, alpha + count);
        }
        png_color_16p background = nullptr;
        ref.hasBackground = png_get_bKGD(png, info, &background) != 0;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!transform)
        return ref;

    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    info = png_create_info_struct(png);
    source.at = 0;
    png_set_read_fn(png, &source, ReadFromMemory);
    // This repeats the header read, so the header fields are rewritten with the same values.
    if (ReadHeaderGuarded(png, info, ref, true)) {
        ref.channels = png_get_channels(png, info);
        ref.bitDepth = png_get_bit_depth(png, info);
        ref.rowBytes = png_get_rowbytes(png, info);
        ref.pixels.assign(ref.rowBytes * ref.height, 0);
        std::vector<png_bytep> rows(ref.height);
        for (png_uint_32 y = 0; y < ref.height; ++y)
            rows[y] = ref.pixels.data() + (size_t)y * ref.rowBytes;
        // valid is set only when the whole image and its end were read without error.
        ref.valid = ReadImageGuarded(png, info, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ref;
}

// A fixture file: rows top first, packed as the file stores them.
struct Fixture {
    // Defaults describe a 1×1 8-bit RGB file. rows must hold exactly height rows of equal length,
    // since MakePng derives the row length by division.
    png_uint_32 width = 1, height = 1;
    int colorType = PNG_COLOR_TYPE_RGB, bitDepth = 8;
    bool interlaced = false;
    std::vector<BYTE> rows;
    std::vector<png_color> palette;
    std::vector<BYTE> trans;
    bool hasBackground = false;
    png_color_16 background{};
};

inline void WriteToVector(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<BYTE>*>(png_get_io_ptr(png));
    // Appends each chunk libpng writes, so out grows into the whole file.
    out->insert(out->end(), data, data + length);
}

inline bool WriteGuarded(png_structp png, png_infop info, const Fixture& f, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Chunks are set in file order: header, then palette, tRNS and bKGD, before png_write_info
    // emits them.
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty())
        png_set_PLTE(png, info, f.palette.data(), (int)f.palette.size());
    if (!f.trans.empty())
        png_set_tRNS(png, info, f.trans.data(), (int)f.trans.size(), nullptr);
    if (f.hasBackground)
        png_set_bKGD(png, info, &f.background);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

inline std::vector<BYTE> MakePng(const Fixture& f)
{
    std::vector<BYTE> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, WriteToVector, nullptr);
    // For example 4 rows in 12 bytes give 3 bytes per row.
    const size_t rowBytes = f.rows.size() / f.height;
    std::vector<png_bytep> rows(f.height);
    for (png_uint_32 y = 0; y < f.height; ++y)
        rows[y] = const_cast<BYTE*>(f.rows.data()) + y * rowBytes;
    if (!WriteGuarded(png, info, f, rows.data()))
        out.clear();
    png_destroy_write_struct(&png, &info);
    return out;
}

// A picture as netpbm's pngtopnm reads it (it applies no gamma and composes
// nothing): its colours and, with -alpha, its alpha, scaled to 8 bits, top
// row first.
struct PeerRgba {
    bool valid = false;
    unsigned width = 0, height = 0;
    std::vector<BYTE> rgba;

    // Four bytes per pixel, with rows top first.
    const BYTE* Pixel(long x, long y) const { return rgba.data() + 4 * ((size_t)y * width + (size_t)x); }

    // One PNM picture (P4, P5 or P6) as samples of 0 ... 255, `channels` per pixel.
    static bool ReadPnm(const std::string& command, unsigned& width, unsigned& height, int& channels,
                        std::vector<BYTE>& samples)
    {
        // Runs the command through the shell and reads its standard output.
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return false;
        char kind[3] = {};
        unsigned maxValue = 1;
        // kind has room for two characters and the terminator; P4 has no maximum value in its
        // header.
        bool ok = std::fscanf(pipe, "%2s %u %u", kind, &width, &height) == 3;
        const bool bitmap = ok && std::strcmp(kind, "P4") == 0;
        if (ok && !bitmap)
            ok = std::fscanf(pipe, "%u", &maxValue) == 1 && maxValue > 0 && maxValue < 65536;
        // Consumes the single whitespace byte that separates the header from the binary samples.
        ok = ok && std::fgetc(pipe) != EOF;
        channels = ok && std::strcmp(kind, "P6") == 0 ? 3 : 1;
        if (ok) {
            samples.assign((size_t)width * height * channels, 0);
            if (bitmap) {
                // P4 rows are padded to whole bytes, and a set bit means black, so it becomes 0.
                const size_t rowBytes = (width + 7) / 8;
                std::vector<BYTE> row(rowBytes);
                for (unsigned y = 0; ok && y < height; ++y) {
                    ok = std::fread(row.data(), 1, rowBytes, pipe) == rowBytes;
                    for (unsigned x = 0; ok && x < width; ++x)
                        samples[(size_t)y * width + x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
                }
            } else {
                // Values above 255 are stored as two bytes, high byte first.
                const int bytes = maxValue > 255 ? 2 : 1;
                for (size_t i = 0; ok && i < samples.size(); ++i) {
                    unsigned v = 0;
                    for (int k = 0; k < bytes; ++k) {
                        const int c = std::fgetc(pipe);
                        ok = ok && c != EOF;
                        v = (v << 8) | (unsigned)(c & 0xFF);
                    }
                    // Rounds to the nearest 8-bit value. For example maxValue 65535 and v = 32768
                    // give (8355840 + 32767) / 65535 = 128; the product stays within unsigned
                    // range.
                    samples[i] = (BYTE)((v * 255 + maxValue / 2) / maxValue);
                }
            }
        }
        pclose(pipe);
        return ok;
    }

    static PeerRgba Read(const std::string& path)
    {
        PeerRgba peer;
        std::vector<BYTE> colour, alpha;
        int colourChannels = 0, alphaChannels = 0;
        unsigned w2 = 0, h2 = 0;
        // Runs pngtopnm twice, for colour and for alpha; the alpha picture must be one channel of
        // the same size, or peer stays invalid.
        if (!ReadPnm("pngtopnm '" + path + "' 2>/dev/null", peer.width, peer.height, colourChannels, colour)
            || !ReadPnm("pngtopnm -alpha '" + path + "' 2>/dev/null", w2, h2, alphaChannels, alpha)
            || w2 != peer.width || h2 != peer.height || alphaChannels != 1)
            return peer;
        const size_t n = (size_t)peer.width * peer.height;
        peer.rgba.resize(4 * n);
        for (size_t i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c)
                peer.rgba[4 * i + c] = colour[i * colourChannels + (colourChannels == 3 ? c : 0)];
            peer.rgba[4 * i + 3] = alpha[i];
        }
        peer.valid = true;
        return peer;
    }
};

inline bool HavePngtopnm()
{
    // True only when the command runs and exits with status 0.
    return std::system("pngtopnm -version >/dev/null 2>&1") == 0;
}

// ImageMagick's own programs (not a stand-in elsewhere on the path).
inline bool HaveMagick()
{
    // Checks for both programs at fixed paths rather than looking them up on the search path.
    return std::ifstream("/usr/bin/convert").good() && std::ifstream("/usr/bin/identify").good();
}

} // namespace pngtest
