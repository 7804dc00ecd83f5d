// Windows metafiles (placeable 16-bit ones and enhanced ones) read into a
// bitmap: the picture is played by our own record player
// (RasterMetafilePlayer.h) into a screen-compatible bitmap filled with the
// window colour, of a size derived from the file and capped at 4000 pixels a
// side, and that bitmap's pixels become the image (24 bits on this screen).
// Writing metafiles is refused.
#pragma once

#include "raster/image/RasterImage.h"

class CRasterMetafileCodec : public CRasterImage {
public:
    explicit CRasterMetafileCodec(DWORD type = 0) : CRasterImage(type) {}
    ~CRasterMetafileCodec() override = default;

    // True with an image of format code 6; false with "corrupted WMF",
    // "empty WMF" or "Cancelled" (or no text when the drawing surface could not be had).
    bool Decode(CRasterStream* file);
    // Always false: "Save WMF not supported" (no text without a stream).
    bool Encode(CRasterStream* file);

    // The longest side of a decoded picture, in pixels.
    static constexpr int64_t kMaxSide = 4000;
    // Metafiles larger than this are not read.
    static constexpr uint64_t kMaxBytes = 256ull << 20;
};
