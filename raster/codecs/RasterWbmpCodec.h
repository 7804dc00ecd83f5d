// The WBMP codec: one-bit wireless bitmaps of type 0 (1 white, 0 black, rows
// from the top, the leftmost pixel in the most significant bit). Width and
// height are the format's multi-byte integers; files whose sizes of 128 to 255
// were stored as single bytes (as earlier versions wrote them) still read
// when the stream's length says so. Written images are at most 255 x 255.
#pragma once

#include "raster/image/RasterImage.h"

class CRasterWbmpCodec : public CRasterImage {
public:
    explicit CRasterWbmpCodec(DWORD type = 0) : CRasterImage(type) {}
    ~CRasterWbmpCodec() override = default;

    bool Decode(CRasterStream* file);
    bool Encode(CRasterStream* file);
};
