// The JPEG-2000 family codec: JP2 files (format code 7), JPEG-2000 code
// streams (8), PGX (9), PNM (10) and Sun raster files (11). Decoding finds
// the member by the file's signature whatever code it is given; the code only
// becomes the image's type. Pictures pass through a list of components: three
// of one size and depth become a 24-bit image, anything else a grey image of
// the component `frame` (`numFrames` = the component count). Samples deeper
// than the image are scaled, never cut to their low bits.
#pragma once

#include "raster/image/RasterImage.h"

namespace rasterj2k {
struct ComponentImage;
}

class CRasterJ2kCodec : public CRasterImage {
public:
    explicit CRasterJ2kCodec(DWORD type = 0) : CRasterImage(type) {}
    ~CRasterJ2kCodec() override = default;

    bool Decode(CRasterStream* file, DWORD format);
    bool Encode(CRasterStream* file, DWORD format);

    // The format code of the member whose signature starts the `n` bytes at
    // `head` (7 to 11), or 0 when none does. Twelve bytes are enough.
    static DWORD FormatOfSignature(const BYTE* head, size_t n);

private:
    bool FromComponents(const rasterj2k::ComponentImage& picture, DWORD format);
};
