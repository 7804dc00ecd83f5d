// The JPEG-2000 family codec: the member is found by its signature, read into
// components by its reader (RasterJ2kOpenjpeg.cpp, RasterPgxFormat.cpp,
// RasterPnmFormat.cpp, RasterSunRasterFormat.cpp), and the components are
// mapped onto the image's depths here.
#include "raster/codecs/RasterJ2kCodec.h"

#include "raster/codecs/RasterJ2kComponents.h"
#include "raster/stream/RasterStream.h"

#include <algorithm>

using namespace rasterj2k;

namespace {

const char* const kCannotEncode = "error: cannot encode image\n";

// A sample of `from` bits moved onto the range of `to` bits, rounded.
BYTE Rescale(uint32_t v, int from, int to)
{
    // Equal depths pass the sample through unchanged, so 8-bit planes cost no arithmetic.
    if (from == to)
        return (BYTE)v;
    const uint64_t fromTop = (uint64_t{1} << from) - 1, toTop = (uint64_t{1} << to) - 1;
    // Scales by the ratio of the two ranges and rounds to nearest by adding half the source range.
    // For 12 to 8 bits: 4095 gives (4095*255+2047)/4095 = 255, and 2048 gives 524287/4095 = 128.
    // For 8 to 1 bit: 127 gives 0 and 128 gives 1. Widening also works: 1 bit to 8 maps 1 to 255.
    return (BYTE)(((uint64_t)v * toTop + fromTop / 2) / fromTop);
}

bool SameShape(const Component& a, const Component& b)
{
    return a.width == b.width && a.height == b.height;
}

} // namespace

DWORD CRasterJ2kCodec::FormatOfSignature(const BYTE* head, size_t n)
{
    switch (DetectFamily(head, n)) {
    case Family::Jp2: return RASTER_FORMAT_JP2;
    case Family::Jpc: return RASTER_FORMAT_JPC;
    case Family::Pgx: return RASTER_FORMAT_PGX;
    case Family::Pnm: return RASTER_FORMAT_PNM;
    case Family::Ras: return RASTER_FORMAT_RAS;
    case Family::None: break;
    }
    return RASTER_FORMAT_UNKNOWN;
}

bool CRasterJ2kCodec::Decode(CRasterStream* file, DWORD format)
{
    if (!file)
        return false;
    // The signature bytes are read and the stream is then put back at `start`, because every
    // reader begins at the stream's current position. A short read still leaves `got` valid for
    // DetectFamily.
    const long start = file->Tell();
    BYTE head[12] = {};
    const size_t got = file->Read(head, 1, sizeof head);
    if (start < 0 || !file->Seek(start, 0)) {
        SetError(kCannotLoad);
        return false;
    }
    ComponentImage picture;
    const char* error = kCannotLoad;
    // The member is chosen from the bytes alone; `format` only becomes the image's type in
    // FromComponents.
    switch (DetectFamily(head, got)) {
    case Family::Jp2: error = ReadJpeg2000(file, true, picture); break;
    case Family::Jpc: error = ReadJpeg2000(file, false, picture); break;
    case Family::Pgx: error = ReadPgx(file, picture); break;
    case Family::Pnm: error = ReadPnm(file, picture); break;
    case Family::Ras: error = ReadSunRaster(file, picture); break;
    case Family::None: break;
    }
    // Readers return null on success, or a text that becomes the image's error.
    if (error) {
        SetError(error);
        return false;
    }
    return FromComponents(picture, format);
}

bool CRasterJ2kCodec::FromComponents(const ComponentImage& picture, DWORD format)
{
    const std::vector<Component>& parts = picture.components;
    if (parts.empty()) {
        SetError(kCannotLoad);
        return false;
    }
    if (parts.size() > kJ2kMaxComponents) {
        SetError(kTooMuchComponents);
        return false;
    }
    // Three planes of one shape make a colour picture; a depth the image
    // cannot hold is first brought to colour (grey planes repeated).
    const Component* colour[3] = {};
    const int depth0 = parts[0].precision;
    // A first depth other than 1, 4 or 8 always ends in a 24-bit image. Three same-shaped planes
    // become red, green and blue, each rescaled by its own precision. One or two planes repeat the
    // first as grey in all three channels. Three or more planes of differing shapes are refused.
    if (depth0 != 1 && depth0 != 4 && depth0 != 8) {
        if (parts.size() >= 3 && SameShape(parts[0], parts[1]) && SameShape(parts[0], parts[2])) {
            colour[0] = &parts[0], colour[1] = &parts[1], colour[2] = &parts[2];
        } else if (parts.size() < 3) {
            colour[0] = colour[1] = colour[2] = &parts[0];
        } else {
            SetError("cannot convert to sRGB");
            return false;
        }
    } else if (parts.size() == 3 && SameShape(parts[0], parts[1]) && SameShape(parts[0], parts[2])
               && parts[1].precision == depth0 && parts[2].precision == depth0) {
        colour[0] = &parts[0], colour[1] = &parts[1], colour[2] = &parts[2];
    }

    if (colour[0]) {
        const DWORD width = colour[0]->width, height = colour[0]->height;
        if (!Create(width, height, 24, format)) {
            SetError("Can't allocate memory");
            return false;
        }
        for (DWORD y = 0; y < height; ++y) {
            // Component rows run from the top and image rows are stored from the bottom, so row y
            // lands in stored row height-1-y. The first component goes to byte offset 2, which
            // gives blue, green, red order in memory.
            BYTE* row = info.bits + (size_t)(height - 1 - y) * info.effWidth;
            const size_t base = (size_t)y * width;
            for (DWORD x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    row[3 * (size_t)x + 2 - k] = Rescale(colour[k]->Unsigned(base + x), colour[k]->precision, 8);
        }
        return true;
    }

    // Each component counts as a frame, and `frame` picks the plane to show. It is checked only
    // after numFrames is set from this picture.
    info.numFrames = (LONG)parts.size();
    if (info.frame < 0 || info.frame >= info.numFrames) {
        SetError("wrong frame!");
        return false;
    }
    const Component& plane = parts[(size_t)info.frame];
    // The chosen plane can differ in depth from the first one. Any depth above 8 is scaled down to
    // 8 bits.
    if (!Create(plane.width, plane.height, (DWORD)std::min(plane.precision, 8), format)) {
        SetError("Can't allocate memory");
        return false;
    }
    SetGrayPalette();
    // 8-bit rows take the byte directly, while smaller depths pack their index through
    // SetPixelIndex.
    const int bits = GetBpp();
    for (DWORD y = 0; y < plane.height; ++y) {
        const long stored = (long)(plane.height - 1 - y);
        BYTE* row = info.bits + (size_t)stored * info.effWidth;
        const size_t base = (size_t)y * plane.width;
        for (DWORD x = 0; x < plane.width; ++x) {
            const BYTE index = Rescale(plane.Unsigned(base + x), plane.precision, bits);
            if (bits == 8)
                row[x] = index;
            else
                SetPixelIndex((long)x, stored, index);
        }
    }
    return true;
}

bool CRasterJ2kCodec::Encode(CRasterStream* file, DWORD format)
{
    // EncodeSafeCheck reports a problem by returning true.
    if (EncodeSafeCheck(file))
        return false;
    // Palette images are accepted only when grey. Each pixel's index is then stored as the single
    // component's sample.
    const bool indexed = GetPalette() != nullptr;
    if (indexed && !IsGrayScale()) {
        SetError("JasPer can save only RGB or GrayScale images");
        return false;
    }
    const DWORD width = GetWidth(), height = GetHeight();
    ComponentImage picture;
    picture.components.resize(indexed ? 1 : 3);
    for (Component& c : picture.components)
        if (!c.Allocate(width, height, 8)) {
            SetError("error : can't allocate memory");
            return false;
        }
    // The flip of Decode in reverse: stored row y goes to component row height-1-y, and bytes 2,
    // 1, 0 of each pixel become components 0, 1, 2.
    for (DWORD y = 0; y < height; ++y) {
        const size_t base = (size_t)(height - 1 - y) * width;
        const BYTE* row = info.bits + (size_t)y * info.effWidth;
        for (DWORD x = 0; x < width; ++x) {
            if (indexed) {
                picture.components[0].Samples()[base + x] = GetPixelIndex((long)x, (long)y);
            } else {
                picture.components[0].Samples()[base + x] = row[3 * (size_t)x + 2];
                picture.components[1].Samples()[base + x] = row[3 * (size_t)x + 1];
                picture.components[2].Samples()[base + x] = row[3 * (size_t)x];
            }
        }
    }

    bool written = false;
    switch (format) {
    case RASTER_FORMAT_JP2:
    case RASTER_FORMAT_JPC:
        // The wanted size as a fraction of the raw samples: 0.900 at quality 90.
        written = WriteJpeg2000(file, format == RASTER_FORMAT_JP2, picture, info.jpegQuality * 0.01);
        break;
    case RASTER_FORMAT_PGX:
        // PGX refuses colour pictures before anything reaches the stream.
        if (!indexed) {
            SetError("PGX can save only GrayScale images");
            return false;
        }
        written = WritePgx(file, picture);
        break;
    case RASTER_FORMAT_PNM: written = WritePnm(file, picture); break;
    case RASTER_FORMAT_RAS: written = WriteSunRaster(file, picture); break;
    default: break;
    }
    // Writer failures and unknown format codes share one error text.
    if (!written) {
        SetError(kCannotEncode);
        return false;
    }
    file->Flush();
    return true;
}
