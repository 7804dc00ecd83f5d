// The PCX codec: run-length coded colour planes in and out, written directly
// on the image streams. Decoding is untrusted-input code: the header's sizes
// are checked against each other and against the bytes the stream holds
// before the picture is allocated, and no run is stored past the image.
//
// Decoded pictures: 3 or 4 planes of 8 bits become 24-bit images (the fourth
// plane the alpha channel); 2 to 4 planes of 1 bit become 4-bit images with
// the header's colours; one plane of 1, 2, 4 or 8 bits becomes a palette
// image (1-bit files always read as black and white).
#pragma once

#include "raster/image/RasterImage.h"

class CRasterPcxCodec : public CRasterImage {
public:
    explicit CRasterPcxCodec(DWORD type = 0) : CRasterImage(type) {}
    ~CRasterPcxCodec() override = default;

    bool Decode(CRasterStream* file);
    bool Encode(CRasterStream* file);
};
