// Small images with known pixels for the tests of the image operations.
#pragma once

#include "raster/image/RasterImage.h"

#include <gtest/gtest.h>

#include <functional>

inline RGBQUAD Rgb(int red, int green, int blue, int reserved = 0)
{
    return RGBQUAD{BYTE(blue), BYTE(green), BYTE(red), BYTE(reserved)};
}

inline bool SameRgb(RGBQUAD a, RGBQUAD b)
{
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

inline ::testing::AssertionResult RgbEq(RGBQUAD actual, RGBQUAD expected)
{
    if (SameRgb(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(actual.rgbRed) << "," << int(actual.rgbGreen) << ","
                                         << int(actual.rgbBlue) << ") instead of (" << int(expected.rgbRed) << ","
                                         << int(expected.rgbGreen) << "," << int(expected.rgbBlue) << ")";
}

// A 24-bit image whose pixel (x, y) has the colour colour(x, y).
inline void Fill24(CRasterImage& image, long width, long height, const std::function<RGBQUAD(long, long)>& colour)
{
    ASSERT_TRUE(image.Create(DWORD(width), DWORD(height), 24, 0));
    image.Clear(0);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            image.SetPixelColor(x, y, colour(x, y), false);
}

// A palette image of `bits` with the grey palette and index(x, y) at each pixel.
inline void FillIndexed(CRasterImage& image, long width, long height, DWORD bits,
                        const std::function<BYTE(long, long)>& index)
{
    ASSERT_TRUE(image.Create(DWORD(width), DWORD(height), bits, 0));
    image.Clear(0);
    image.SetGrayPalette();
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            image.SetPixelIndex(x, y, index(x, y));
}

// A colour distinct for every pixel of a small image.
inline RGBQUAD Label(long x, long y)
{
    return Rgb(int(10 * x + 1), int(10 * y + 2), int((x * 7 + y * 13) % 251));
}
