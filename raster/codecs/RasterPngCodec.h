// The PNG codec on libpng: PNG files of every colour type, bit depth and
// interlacing in; palette, RGB and RGBA files out.
//
// Decoding is untrusted-input code: the picture's size is checked against the
// data left in the stream (deflate cannot expand more than 1032:1) and against
// the image's memory cap before anything that size is allocated; the rows
// libpng delivers are checked to have the layout the image expects.
// Encoding never changes the image being encoded (nor the image it ghosts):
// a transparent index is moved to palette entry 0 in the written file only.
//
// libpng reports errors by longjmp. Only the step functions of PngSteps (in
// the source) set a jump point, and no object with a destructor lives in the
// frames between a jump point and libpng.
#pragma once

#include "raster/image/RasterImage.h"

class CRasterPngCodec : public CRasterImage {
    friend struct PngSteps;

public:
    explicit CRasterPngCodec(DWORD type = 0) : CRasterImage(type) {}
    ~CRasterPngCodec() override = default;

    // This image holds the picture only when the result is true; otherwise
    // `lastError` says why (libpng's own message where it refused the file).
    bool Decode(CRasterStream* file);
    bool Encode(CRasterStream* file);
};
