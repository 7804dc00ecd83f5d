// What the PCX and WBMP tests share: pictures in netpbm's files (the form the
// peers read and write), the peers themselves run in a temporary folder, and
// the codecs run on bytes in memory.
#pragma once

#include "raster/image/RasterImage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pcxtest {

// An RGB picture, top row first, as a PNM file holds it.
struct Picture {
    // Width and height are in pixels; rgb holds width*height*3 bytes (red, green, blue for each
    // pixel), with rows packed and no padding.
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb;

    Picture() = default;
    // The buffer is sized once here, so a default-constructed Picture has no pixels and At must
    // not be called on it.
    Picture(unsigned w, unsigned h) : width(w), height(h), rgb((size_t)w * h * 3) {}
    // The offset is 3*(y*width+x): pixel (2,1) of a 4-wide picture starts at byte 18. Coordinates
    // are not checked.
    unsigned char* At(unsigned x, unsigned y) { return rgb.data() + 3 * ((size_t)y * width + x); }
    const unsigned char* At(unsigned x, unsigned y) const { return rgb.data() + 3 * ((size_t)y * width + x); }
    void Set(unsigned x, unsigned y, unsigned char r, unsigned char g, unsigned char b)
    {
        unsigned char* p = At(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector, which ReadPnm
// then refuses as too short.
inline std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes as they are and replaces any file already at the path.
inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// Reads a binary PBM, PGM or PPM (maximum value 255); false when it is none.
inline bool ReadPnm(const std::string& path, Picture& picture)
{
    const std::vector<unsigned char> bytes = ReadFile(path);
    size_t at = 0;
    // Skips whitespace and '#' comments, which may sit between header fields. Each comment runs to
    // the end of its line.
    auto skipBlanks = [&] {
        while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else
                ++at;
        }
    };
    // Parses one decimal field after the blanks. It returns false when no digit follows, as with a
    // missing height.
    auto number = [&](unsigned& value) {
        skipBlanks();
        if (at >= bytes.size() || !std::isdigit(bytes[at]))
            return false;
        value = 0;
        while (at < bytes.size() && std::isdigit(bytes[at]))
            value = value * 10 + (bytes[at++] - '0');
        return true;
    };
    // Only the binary forms P4, P5 and P6 are accepted; plain-text PNM is refused.
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '4' || bytes[1] > '6')
        return false;
    const char kind = (char)bytes[1];
    at = 2;
    unsigned w = 0, h = 0, maxValue = 1;
    // P4 has no maximum-value field, so maxValue stays 1 there. P5 and P6 must say 255, which
    // means one byte per sample.
    if (!number(w) || !number(h) || (kind != '4' && (!number(maxValue) || maxValue != 255)))
        return false;
    // Exactly one whitespace byte separates the header from the raster, so raster bytes that
    // happen to look like blanks are not skipped.
    ++at; // the single blank before the raster
    picture = Picture(w, h);
    // PBM rows are padded to whole bytes: a 13-wide row takes 2 bytes.
    const size_t pbmRow = (w + 7) / 8;
    const size_t need = kind == '4' ? pbmRow * h : (size_t)w * h * (kind == '5' ? 1 : 3);
    // The raster length is checked before any pixel is read, so a short file returns false instead
    // of indexing past the end.
    if (bytes.size() < at + need)
        return false;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            if (kind == '4') {
                // Bits run from the high bit of each byte and a set bit means black: pixel 9 of a
                // row is bit 0x40 of byte 1.
                const bool black = bytes[at + y * pbmRow + x / 8] & (0x80 >> (x % 8));
                const unsigned char v = black ? 0 : 255;
                picture.Set(x, y, v, v, v);
            } else if (kind == '5') {
                const unsigned char v = bytes[at + (size_t)y * w + x];
                picture.Set(x, y, v, v, v);
            } else {
                const unsigned char* p = &bytes[at + 3 * ((size_t)y * w + x)];
                picture.Set(x, y, p[0], p[1], p[2]);
            }
        }
    return true;
}

inline void WritePpm(const std::string& path, const Picture& picture)
{
    std::vector<unsigned char> bytes;
    // The header is "P6", the size and 255, followed by rgb as it is, since Picture already holds
    // rows top first with three bytes per pixel.
    const std::string head = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    bytes.assign(head.begin(), head.end());
    bytes.insert(bytes.end(), picture.rgb.begin(), picture.rgb.end());
    WriteFile(path, bytes);
}

// A black-and-white picture as a PBM (1 black).
inline void WritePbm(const std::string& path, const Picture& picture)
{
    std::vector<unsigned char> bytes;
    const std::string head = "P4\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n";
    bytes.assign(head.begin(), head.end());
    // Rows are padded to whole bytes, and the bits past the last pixel stay 0.
    const size_t row = (picture.width + 7) / 8;
    for (unsigned y = 0; y < picture.height; ++y) {
        std::vector<unsigned char> bits(row, 0);
        // Only a red value of 0 counts as black; every other pixel is written white.
        for (unsigned x = 0; x < picture.width; ++x)
            if (picture.At(x, y)[0] == 0)
                bits[x / 8] |= (unsigned char)(0x80 >> (x % 8));
        bytes.insert(bytes.end(), bits.begin(), bits.end());
    }
    WriteFile(path, bytes);
}

inline bool HavePeer(const char* program)
{
    // The shell's `command -v` exits 0 only when it can find the program. Its output is discarded,
    // so only the status matters.
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command line quietly; true when it succeeded.
inline bool RunPeer(const std::string& command)
{
    // std::system returns the shell's status, so true means the whole command line exited 0. A
    // failing step joined with && makes it false.
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// The picture an image shows (its stored rows turned top row first).
inline Picture Shown(const CRasterImage& image)
{
    Picture picture(image.GetWidth(), image.GetHeight());
    for (unsigned y = 0; y < picture.height; ++y)
        for (unsigned x = 0; x < picture.width; ++x) {
            // Image rows are indexed bottom up, so picture row y reads image row height-1-y. For
            // height 2, picture row 0 comes from image row 1.
            const RGBQUAD c = image.GetPixelColor((long)x, (long)(picture.height - 1 - y), false);
            picture.Set(x, y, c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
    return picture;
}

// Every pixel of two pictures; the first few differences are reported.
inline void ExpectSame(const Picture& actual, const Picture& expected, const std::string& what)
{
    // ASSERT returns from this function on a size mismatch, so the pixel loop never reads outside
    // either picture.
    ASSERT_EQ(actual.width, expected.width) << what;
    ASSERT_EQ(actual.height, expected.height) << what;
    int wrong = 0;
    for (unsigned y = 0; y < expected.height; ++y)
        for (unsigned x = 0; x < expected.width; ++x) {
            const unsigned char* a = actual.At(x, y);
            const unsigned char* e = expected.At(x, y);
            // Every differing pixel is counted, but only the first three are reported, so one
            // broken decode does not flood the log.
            if ((a[0] != e[0] || a[1] != e[1] || a[2] != e[2]) && ++wrong <= 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << (int)a[0] << "," << (int)a[1]
                              << "," << (int)a[2] << ", expected " << (int)e[0] << "," << (int)e[1] << ","
                              << (int)e[2];
        }
    EXPECT_EQ(wrong, 0) << what;
}

// Copies the codec's buffer and releases it with std::free. A failed encode gives an empty vector
// and leaves its text in GetLastError.
inline std::vector<unsigned char> Encode(CRasterImage& image, DWORD format)
{
    BYTE* buffer = nullptr;
    long size = 0;
    if (!image.Encode(buffer, size, format))
        return {};
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Takes the bytes by value, so callers can pass a temporary and Decode gets a non-const pointer.
inline bool Decode(CRasterImage& image, std::vector<unsigned char> bytes, DWORD format)
{
    return image.Decode(bytes.data(), (DWORD)bytes.size(), format);
}

} // namespace pcxtest
