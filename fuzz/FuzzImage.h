// The check the image decoders' fuzz targets share: a picture a decoder accepted
// writes into a file of the format and reads back as the same picture.
#pragma once

#include "fuzz/FuzzTarget.h"

#include "raster/image/RasterImage.h"

// What must survive the file besides the size and the colour of each pixel.
struct FuzzReadBack {
    bool depth = false;        // bits per pixel
    bool alphaChannel = false; // whether there is an alpha channel
    bool alphaValues = false;  // each pixel's alpha
};

// Reads `encoded` (`length` bytes of `format`, freed here) and checks it holds `image`.
inline void FuzzCheckReadsBack(CRasterImage& image, BYTE* encoded, long length, DWORD format, FuzzReadBack same)
{
    CRasterImage again(encoded, (DWORD)length, format);
    std::free(encoded);
    FuzzCheck(again.IsValid() && again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight()
                  && (!same.depth || again.GetBpp() == image.GetBpp())
                  && (!same.alphaChannel || again.AlphaIsValid() == image.AlphaIsValid()),
              "what we wrote does not read back");
    for (long y = 0; y < (long)image.GetHeight(); ++y)
        for (long x = 0; x < (long)image.GetWidth(); ++x) {
            const RGBQUAD a = image.GetPixelColor(x, y, false), b = again.GetPixelColor(x, y, false);
            FuzzCheck(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue,
                      "a pixel changed on its way through a file");
            if (same.alphaValues)
                FuzzCheck(image.AlphaGet(x, y) == again.AlphaGet(x, y),
                          "an alpha value changed on its way through a file");
        }
}
