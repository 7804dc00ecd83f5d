// Helpers of the JPEG tests: files in a temporary folder, peers run on them,
// netpbm files read and written, and the pieces of JPEG streams (marker
// sections, TIFF directories of EXIF blocks) built byte by byte.
#pragma once

#include "platform/base/WinTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jpegtest {

inline std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// True when the command runs and exits with 0.
inline bool Run(const std::string& command)
{
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

inline bool HavePeer(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A binary PGM (P5) or PPM (P6) with maximum 255: samples top row first.
struct Pnm {
    bool valid = false;
    unsigned width = 0, height = 0, channels = 0;
    std::vector<BYTE> samples;

    const BYTE* Pixel(unsigned x, unsigned y) const { return samples.data() + ((size_t)y * width + x) * channels; }

    static Pnm Read(const std::string& path)
    {
        Pnm image;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return image;
        char kind = 0;
        unsigned maxValue = 0;
        if (std::fscanf(f, "P%c %u %u %u", &kind, &image.width, &image.height, &maxValue) == 4 && maxValue == 255
            && (kind == '5' || kind == '6') && std::fgetc(f) != EOF) {
            image.channels = kind == '5' ? 1 : 3;
            image.samples.resize((size_t)image.width * image.height * image.channels);
            image.valid = std::fread(image.samples.data(), 1, image.samples.size(), f) == image.samples.size();
        }
        std::fclose(f);
        return image;
    }

    void Write(const std::string& path) const
    {
        std::string header = std::string(channels == 1 ? "P5" : "P6") + "\n" + std::to_string(width) + " "
                             + std::to_string(height) + "\n255\n";
        std::vector<BYTE> bytes(header.begin(), header.end());
        bytes.insert(bytes.end(), samples.begin(), samples.end());
        WriteFile(path, bytes);
    }
};

// A picture with smooth gradients, hard edges and noise, so that every
// subsampling and DCT path has work to do.
inline Pnm Pattern(unsigned width, unsigned height, unsigned channels)
{
    Pnm image;
    image.valid = true;
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.samples.resize((size_t)width * height * channels);
    uint32_t seed = 12345;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            for (unsigned c = 0; c < channels; ++c) {
                seed = seed * 1103515245u + 12345u;
                const unsigned edge = ((x / 7 + y / 5) & 1) ? 90 : 0;
                const unsigned v = (x * 255 / width + c * 60 + y * 3 + edge + ((seed >> 16) & 15)) & 0xFF;
                image.samples[((size_t)y * width + x) * channels + c] = (BYTE)v;
            }
    return image;
}

// ---------------------------------------------------------------------------
// TIFF directories of an EXIF block, in either byte order.
struct ExifEntry {
    WORD tag;
    WORD format;
    DWORD count;
    std::vector<BYTE> value; // already in the block's byte order
};

class ExifBuilder {
public:
    explicit ExifBuilder(bool bigEndian) : m_big(bigEndian)
    {
        m_tiff = {bigEndian ? BYTE('M') : BYTE('I'), bigEndian ? BYTE('M') : BYTE('I')};
        Put16(m_tiff, 42);
        Put32(m_tiff, 8);
    }

    std::vector<BYTE> U16(DWORD v) const { std::vector<BYTE> b; Put16(b, v); return b; }
    std::vector<BYTE> U32(DWORD v) const { std::vector<BYTE> b; Put32(b, v); return b; }
    std::vector<BYTE> Rational(int32_t num, int32_t den) const
    {
        std::vector<BYTE> b;
        Put32(b, (DWORD)num);
        Put32(b, (DWORD)den);
        return b;
    }

    ExifEntry Short(WORD tag, DWORD v) const { return {tag, 3, 1, U16(v)}; }
    ExifEntry Long(WORD tag, DWORD v) const { return {tag, 4, 1, U32(v)}; }
    ExifEntry SRational(WORD tag, int32_t num, int32_t den) const { return {tag, 10, 1, Rational(num, den)}; }
    ExifEntry URational(WORD tag, int32_t num, int32_t den) const { return {tag, 5, 1, Rational(num, den)}; }
    static ExifEntry Ascii(WORD tag, const std::string& text)
    {
        std::vector<BYTE> b(text.begin(), text.end());
        b.push_back(0);
        return {tag, 2, (DWORD)b.size(), b};
    }
    static ExifEntry Undefined(WORD tag, const std::vector<BYTE>& bytes) { return {tag, 7, (DWORD)bytes.size(), bytes}; }

    // Where the next directory will start.
    DWORD NextOffset() const { return (DWORD)m_tiff.size(); }

    // Appends a directory with its out-of-line values; `next` is its link to
    // the following directory. Returns the directory's offset.
    DWORD AddDirectory(const std::vector<ExifEntry>& entries, DWORD next = 0)
    {
        const DWORD at = (DWORD)m_tiff.size();
        DWORD data = at + 2 + 12 * (DWORD)entries.size() + 4;
        Put16(m_tiff, (DWORD)entries.size());
        std::vector<BYTE> outOfLine;
        for (const ExifEntry& e : entries) {
            Put16(m_tiff, e.tag);
            Put16(m_tiff, e.format);
            Put32(m_tiff, e.count);
            if (e.value.size() <= 4) {
                std::vector<BYTE> inline4 = e.value;
                inline4.resize(4, 0);
                m_tiff.insert(m_tiff.end(), inline4.begin(), inline4.end());
            } else {
                Put32(m_tiff, data + (DWORD)outOfLine.size());
                outOfLine.insert(outOfLine.end(), e.value.begin(), e.value.end());
            }
        }
        Put32(m_tiff, next);
        m_tiff.insert(m_tiff.end(), outOfLine.begin(), outOfLine.end());
        return at;
    }

    void AppendRaw(const std::vector<BYTE>& bytes) { m_tiff.insert(m_tiff.end(), bytes.begin(), bytes.end()); }
    std::vector<BYTE>& Tiff() { return m_tiff; }
    void Patch32(size_t at, DWORD v)
    {
        std::vector<BYTE> b;
        Put32(b, v);
        std::copy(b.begin(), b.end(), m_tiff.begin() + (long)at);
    }

    // The APP1 section: marker, length, "Exif\0\0" and the TIFF structure.
    std::vector<BYTE> Section() const
    {
        std::vector<BYTE> body = {'E', 'x', 'i', 'f', 0, 0};
        body.insert(body.end(), m_tiff.begin(), m_tiff.end());
        const size_t length = body.size() + 2;
        std::vector<BYTE> s = {0xFF, 0xE1, (BYTE)(length >> 8), (BYTE)length};
        s.insert(s.end(), body.begin(), body.end());
        return s;
    }

private:
    void Put16(std::vector<BYTE>& b, DWORD v) const
    {
        if (m_big)
            b.insert(b.end(), {(BYTE)(v >> 8), (BYTE)v});
        else
            b.insert(b.end(), {(BYTE)v, (BYTE)(v >> 8)});
    }
    void Put32(std::vector<BYTE>& b, DWORD v) const
    {
        if (m_big)
            b.insert(b.end(), {(BYTE)(v >> 24), (BYTE)(v >> 16), (BYTE)(v >> 8), (BYTE)v});
        else
            b.insert(b.end(), {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)});
    }

    bool m_big;
    std::vector<BYTE> m_tiff;
};

// A marker section with its big-endian length.
inline std::vector<BYTE> MarkerSection(BYTE marker, const std::vector<BYTE>& payload)
{
    const size_t length = payload.size() + 2;
    std::vector<BYTE> s = {0xFF, marker, (BYTE)(length >> 8), (BYTE)length};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

// A JPEG stream's sections after SOI inserted in front of a whole JPEG's.
inline std::vector<BYTE> InsertAfterSoi(const std::vector<BYTE>& jpeg, const std::vector<BYTE>& sections)
{
    std::vector<BYTE> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), sections.begin(), sections.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

} // namespace jpegtest
