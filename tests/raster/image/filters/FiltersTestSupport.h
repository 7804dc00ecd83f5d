// Small pictures with known pixels, access to the protected helpers of the
// filters and the Fourier transform, and a round trip through ImageMagick.
#pragma once

#include "raster/image/RasterImage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

inline RGBQUAD Rgb(int red, int green, int blue)
{
    return RGBQUAD{BYTE(blue), BYTE(green), BYTE(red), 0};
}

inline ::testing::AssertionResult RgbEq(RGBQUAD actual, RGBQUAD expected)
{
    if (actual.rgbRed == expected.rgbRed && actual.rgbGreen == expected.rgbGreen && actual.rgbBlue == expected.rgbBlue)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(actual.rgbRed) << "," << int(actual.rgbGreen) << ","
                                         << int(actual.rgbBlue) << ") instead of (" << int(expected.rgbRed) << ","
                                         << int(expected.rgbGreen) << "," << int(expected.rgbBlue) << ")";
}

// A 24-bit image whose pixel (x, y) has the colour colour(x, y).
inline void Fill24(CRasterImage& image, long width, long height, const std::function<RGBQUAD(long, long)>& colour)
{
    ASSERT_TRUE(image.Create(DWORD(width), DWORD(height), 24, 0));
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            image.SetPixelColor(x, y, colour(x, y), false);
}

// An 8-bit grey-palette image with index(x, y) at each pixel.
inline void FillGrey(CRasterImage& image, long width, long height, const std::function<int(long, long)>& index)
{
    ASSERT_TRUE(image.Create(DWORD(width), DWORD(height), 8, 0));
    image.SetGrayPalette();
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            image.SetPixelIndex(x, y, BYTE(index(x, y)));
}

// Same size, depth and colours (the records differ: operations report progress).
inline ::testing::AssertionResult SamePixels(const CRasterImage& a, const CRasterImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp())
        return ::testing::AssertionFailure() << "different sizes or depths";
    for (long y = 0; y < long(a.GetHeight()); ++y)
        for (long x = 0; x < long(a.GetWidth()); ++x) {
            const RGBQUAD p = a.GetPixelColor(x, y, false), q = b.GetPixelColor(x, y, false);
            if (p.rgbRed != q.rgbRed || p.rgbGreen != q.rgbGreen || p.rgbBlue != q.rgbBlue)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
        }
    return ::testing::AssertionSuccess();
}

// A repeatable pseudo-random level 0 ... 255 for a position.
inline int Noise(long x, long y, int seed = 1)
{
    unsigned v = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(seed) * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return int(v & 0xFF);
}

// The protected members, for the tests.
struct ImageProbe : CRasterImage {
    using CRasterImage::blur_line;
    using CRasterImage::DFT;
    using CRasterImage::FFT;
    using CRasterImage::gen_convolve_matrix;
    using CRasterImage::gen_lookup_table;
    using CRasterImage::HueToRGB;
    using CRasterImage::IsPowerof2;
    using CRasterImage::RepairChannel;
};

// Runs ImageMagick's convert with `operation` on a 24-bit picture and reads
// the result back into rows of the same orientation; false when the peer is
// missing or fails.
inline bool PeerConvert(CRasterImage& image, const std::string& operation, std::vector<BYTE>& rgb)
{
    if (std::system("test -x /usr/bin/convert") != 0)
        return false;
    testsupport::TempFolder folder("filters_peer");
    const std::string in = folder.Path() + "/in.ppm", out = folder.Path() + "/out.ppm";
    const long width = long(image.GetWidth()), height = long(image.GetHeight());
    {
        std::ofstream file(in, std::ios::binary);
        file << "P6\n" << width << " " << height << "\n255\n";
        for (long y = height - 1; y >= 0; --y)
            for (long x = 0; x < width; ++x) {
                const RGBQUAD c = image.GetPixelColor(x, y, false);
                const char bytes[3] = {char(c.rgbRed), char(c.rgbGreen), char(c.rgbBlue)};
                file.write(bytes, 3);
            }
    }
    const std::string command = "/usr/bin/convert '" + in + "' " + operation + " -depth 8 'ppm:" + out + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    std::FILE* file = std::fopen(out.c_str(), "rb");
    if (!file)
        return false;
    long w = 0, h = 0, max = 0;
    const bool header = std::fscanf(file, "P6 %ld %ld %ld", &w, &h, &max) == 3 && std::fgetc(file) != EOF;
    rgb.assign(size_t(width) * size_t(height) * 3, 0);
    const bool ok = header && w == width && h == height && max == 255
        && std::fread(rgb.data(), 1, rgb.size(), file) == rgb.size();
    std::fclose(file);
    return ok;
}

// Pixel (x, y), rows counted upwards, of what PeerConvert read.
inline RGBQUAD PeerPixel(const std::vector<BYTE>& rgb, long width, long height, long x, long y)
{
    const BYTE* p = rgb.data() + 3 * (size_t(height - 1 - y) * size_t(width) + size_t(x));
    return Rgb(p[0], p[1], p[2]);
}
