// Pictures, byte helpers and pixel comparisons shared by the JPEG-2000 family tests.
#pragma once

#include "raster/image/RasterImage.h"
#include "raster/stream/RasterStream.h"
#include "tests/raster/codecs/PeerImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace j2ktest {

using Bytes = std::vector<BYTE>;

// The string's bytes without a terminating zero; Text("P5") is two bytes.
inline Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Takes the left operand by value, so a + b leaves both vectors untouched and returns b's bytes
// after a's.
inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Appends v most significant byte first: 0x01020304 becomes 01 02 03 04.
inline void PutBe32(Bytes& out, DWORD v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((BYTE)(v >> shift));
}

// A Sun raster header of eight big-endian words.
inline Bytes SunHeader(DWORD width, DWORD height, DWORD depth, DWORD length, DWORD type, DWORD mapType,
                       DWORD mapLength)
{
    // The result is always 32 bytes: the fixed first word, then the seven arguments in the order
    // given.
    Bytes out;
    for (DWORD v : {0x59A66A95u, width, height, depth, length, type, mapType, mapLength})
        PutBe32(out, v);
    return out;
}

// 8-bit grey with the grey palette; the levels vary along both axes and repeat.
inline CRasterImage GreyPattern(DWORD width, DWORD height)
{
    CRasterImage image(width, height, 8, 0);
    image.SetGrayPalette();
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image.SetPixelIndex((long)x, (long)y, (BYTE)(x * 37 + y * 11 + (x * y) % 7));
    return image;
}

// 24-bit with independent, noisy channels.
inline CRasterImage ColourPattern(DWORD width, DWORD height)
{
    CRasterImage image(width, height, 24, 0);
    // A fixed seed makes the noise identical on each run, so a failing pixel reproduces.
    DWORD seed = 12345;
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x) {
            // A 32-bit linear congruential step that wraps on overflow. Only the top byte is used,
            // because the low bits of such a generator repeat with short periods.
            seed = seed * 1103515245u + 12345u;
            const BYTE noise = (BYTE)(seed >> 24);
            // RGBQUAD holds blue, green, red, reserved. So blue is x*9 plus a little noise, green
            // is y*5+x, and red is pure noise.
            image.SetPixelColor((long)x, (long)y,
                                RGBQUAD{(BYTE)(x * 9 + noise % 16), (BYTE)(y * 5 + x), (BYTE)(noise), 0});
        }
    return image;
}

// Returns an empty vector when Encode fails, so callers test empty(). On success the bytes are
// copied out and the encoder's buffer is released with std::free.
inline Bytes Encoded(CRasterImage& image, DWORD type)
{
    BYTE* buffer = nullptr;
    long size = 0;
    if (!image.Encode(buffer, size, type))
        return {};
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Takes the bytes by value, so the padding below never touches the caller's vector.
inline bool Decoded(CRasterImage& image, Bytes bytes, DWORD type)
{
    if (bytes.empty())
        bytes.push_back(0); // a valid pointer for an empty picture
    return image.Decode(bytes.data(), (DWORD)bytes.size(), type);
}

inline Bytes ReadFile(const std::string& path)
{
    // A missing or unreadable file yields an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

inline bool HavePeer(const char* program)
{
    // `command -v` exits with 0 only when the shell finds the program. A full path such as
    // "/usr/bin/convert" is checked as given.
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command quietly; true when it exits with 0.
inline bool RunQuietly(const std::string& command)
{
    // The braces group the command, so the redirection silences every part of a chain such as "a
    // && b > f". The inner redirection into f still applies.
    return std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

// Compares red, green and blue only, ignoring the fourth byte. It reports the first three wrong
// pixels and then the total count.
inline void ExpectSamePixels(const CRasterImage& actual, const CRasterImage& expected, const std::string& what)
{
    ASSERT_EQ(actual.GetWidth(), expected.GetWidth()) << what;
    ASSERT_EQ(actual.GetHeight(), expected.GetHeight()) << what;
    int wrong = 0;
    for (long y = 0; y < (long)expected.GetHeight(); ++y)
        for (long x = 0; x < (long)expected.GetWidth(); ++x) {
            const RGBQUAD a = actual.GetPixelColor(x, y, false), e = expected.GetPixelColor(x, y, false);
            // Each mismatch increments wrong, but only the first three add a message. The &&
            // evaluates the count only after a mismatch is found.
            if ((a.rgbRed != e.rgbRed || a.rgbGreen != e.rgbGreen || a.rgbBlue != e.rgbBlue) && ++wrong <= 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << (int)a.rgbRed << ","
                              << (int)a.rgbGreen << "," << (int)a.rgbBlue << ", expected " << (int)e.rgbRed << ","
                              << (int)e.rgbGreen << "," << (int)e.rgbBlue;
        }
    EXPECT_EQ(wrong, 0) << what;
}

// The image against a peer's rendering (top row first), each channel within `tolerance`.
inline void ExpectPeerPixels(const CRasterImage& image, const PeerImage& peer, int tolerance, const std::string& what)
{
    // These ASSERTs return from this helper only; the calling test goes on.
    ASSERT_TRUE(peer.valid) << what;
    ASSERT_EQ(image.GetWidth(), peer.width) << what;
    ASSERT_EQ(image.GetHeight(), peer.height) << what;
    int wrong = 0;
    for (long y = 0; y < (long)peer.height; ++y)
        for (long x = 0; x < (long)peer.width; ++x) {
            // The image's rows run bottom-up, while the peer's run top-down. With height 10, peer
            // row 0 is image row 9.
            const RGBQUAD c = image.GetPixelColor(x, (long)peer.height - 1 - y, false);
            const BYTE* p = peer.Pixel(x, y);
            // BYTE operands promote to int, so std::abs sees signed differences. With tolerance 1,
            // 127 against 128 passes.
            if ((std::abs(c.rgbRed - p[0]) > tolerance || std::abs(c.rgbGreen - p[1]) > tolerance
                 || std::abs(c.rgbBlue - p[2]) > tolerance)
                && ++wrong <= 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << (int)c.rgbRed << ","
                              << (int)c.rgbGreen << "," << (int)c.rgbBlue << ", the peer has " << (int)p[0] << ","
                              << (int)p[1] << "," << (int)p[2];
        }
    EXPECT_EQ(wrong, 0) << what;
}

}
