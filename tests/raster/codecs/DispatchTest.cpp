// Format dispatch and the BMP decoder's own rules on bitmaps built here: what
// a failed attempt leaves, detection inside a larger stream, formats this
// build cannot read, bare packed bitmaps and the RLE codes.
#include "raster/image/RasterImage.h"
#include "raster/stream/RasterStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((BYTE)(v >> (8 * i)));
}

void Put16(std::vector<BYTE>& out, WORD v)
{
    out.push_back((BYTE)v);
    out.push_back((BYTE)(v >> 8));
}

// A bare 40-byte header, a grey palette when `bits` <= 8, then `pixels`.
std::vector<BYTE> PackedBitmap(LONG width, LONG height, WORD bits, DWORD compression, const std::vector<BYTE>& pixels)
{
    std::vector<BYTE> out;
    const DWORD colours = bits <= 8 ? 1u << bits : 0;
    Put32(out, 40);
    Put32(out, (DWORD)width);
    Put32(out, (DWORD)height);
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, compression);
    Put32(out, (DWORD)pixels.size());
    Put32(out, 3780);
    Put32(out, 3780);
    Put32(out, colours);
    Put32(out, 0);
    for (DWORD i = 0; i < colours; ++i) {
        const BYTE g = (BYTE)(i * 255 / (colours - 1));
        out.insert(out.end(), {g, g, g, 0});
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

TEST(RasterDispatch, BareBitmapsAndRunLengthCodes)
{
    // RLE8: a run of 3, end of line, a run of 2, end of bitmap.
    std::vector<BYTE> rle8 = PackedBitmap(4, 2, 8, 1, {3, 5, 0, 0, 2, 7, 0, 1});
    CRasterImage image;
    ASSERT_TRUE(image.Decode(rle8.data(), (DWORD)rle8.size(), RASTER_FORMAT_BMP)) << image.GetLastError();
    EXPECT_EQ(image.GetXDPI(), 96);
    const BYTE expected[2][4] = {{5, 5, 5, 0}, {7, 7, 0, 0}};
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 4; ++x)
            EXPECT_EQ(image.GetPixelIndex(x, y), expected[y][x]) << x << "," << y;

    // RLE4: a run of 3 then a run of 2 of 0xAB puts A, B at columns 3 and 4; a delta skips.
    std::vector<BYTE> rle4 = PackedBitmap(8, 2, 4, 2, {3, 0xAB, 2, 0xAB, 0, 2, 1, 1, 1, 0xCC, 0, 1});
    ASSERT_TRUE(image.Decode(rle4.data(), (DWORD)rle4.size(), RASTER_FORMAT_BMP)) << image.GetLastError();
    EXPECT_EQ(image.GetPixelIndex(2, 0), 0xA);
    EXPECT_EQ(image.GetPixelIndex(3, 0), 0xA);
    EXPECT_EQ(image.GetPixelIndex(4, 0), 0xB);
    EXPECT_EQ(image.GetPixelIndex(5, 0), 0);
    EXPECT_EQ(image.GetPixelIndex(6, 1), 0xC);

    // A run past the end of its row fills the row and loses the rest.
    std::vector<BYTE> overrun = PackedBitmap(4, 1, 8, 1, {255, 1, 0, 1});
    ASSERT_TRUE(image.Decode(overrun.data(), (DWORD)overrun.size(), RASTER_FORMAT_BMP)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), 4u);
    for (long x = 0; x < 4; ++x)
        EXPECT_EQ(image.GetPixelIndex(x, 0), 1) << x;

    // A failed decode leaves the image as it was.
    std::vector<BYTE> unsupported = PackedBitmap(1, 1, 8, 4, std::vector<BYTE>(64, 0));
    CRasterImage kept(1, 1, 24, 0);
    EXPECT_FALSE(kept.Decode(unsupported.data(), (DWORD)unsupported.size(), RASTER_FORMAT_BMP));
    EXPECT_TRUE(kept.IsValid());
    EXPECT_EQ(kept.GetBpp(), 24);

    struct Refusal {
        WORD bits;
        DWORD compression;
        const char* text;
    } refusals[] = {{8, 4, "compression type not supported"}, {24, 1, "unknown compression"},
                    {32, 2, "unknown compression"}};
    for (const Refusal& r : refusals) {
        std::vector<BYTE> bytes = PackedBitmap(1, 1, r.bits, r.compression, std::vector<BYTE>(64, 0));
        EXPECT_FALSE(image.Decode(bytes.data(), (DWORD)bytes.size(), RASTER_FORMAT_BMP));
        EXPECT_STREQ(image.GetLastError(), r.text);
    }
}

TEST(RasterDispatch, DetectionStartsWhereTheStreamStands)
{
    CRasterImage picture(3, 2, 24, 0);
    picture.Clear(0x33);
    BYTE* encoded = nullptr;
    long size = 0;
    ASSERT_TRUE(picture.Encode(encoded, size, RASTER_FORMAT_BMP));
    std::vector<BYTE> bytes(5 + (size_t)size, 0xEE);
    std::memcpy(bytes.data() + 5, encoded, (size_t)size);
    free(encoded);

    CRasterMemStream stream(bytes.data(), (DWORD)bytes.size());
    ASSERT_TRUE(stream.Seek(5, 0));
    CRasterImage found;
    ASSERT_TRUE(found.Decode(&stream, RASTER_FORMAT_UNKNOWN)) << found.GetLastError();
    EXPECT_EQ(found.GetWidth(), 3u);
    EXPECT_EQ(found.GetPixelColor(2, 1, false).rgbGreen, 0x33);

    const BYTE junk[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CRasterMemStream other(const_cast<BYTE*>(junk), sizeof junk);
    ASSERT_TRUE(other.Seek(2, 0));
    EXPECT_FALSE(found.Decode(&other, RASTER_FORMAT_UNKNOWN));
    EXPECT_STREQ(found.GetLastError(), "Decode: Unknown or wrong format");
    EXPECT_EQ(other.Tell(), 2);
    EXPECT_TRUE(found.IsValid());
}

// An explicit code reports its own codec's reason; refused encodings say why.
TEST(RasterDispatch, ExplicitCodesReportTheirCodecsTextAndRefusedEncodings)
{
    CRasterImage image(2, 2, 8, 0);
    const BYTE bytes[16] = {0xFF, 0xD8, 0xFF};
    struct Case {
        DWORD type;
        const char* decodeText;
        const char* encodeText;
    } cases[] = {
        {RASTER_FORMAT_JPG, "JPEG datastream contains no image", "JPEG can save only RGB or GreyScale images"},
        {RASTER_FORMAT_WMF, "corrupted WMF", "Save WMF not supported"},
        {RASTER_FORMAT_PNM, "error: cannot load image data", "JasPer can save only RGB or GrayScale images"},
        {12, "Decode: Unknown or wrong format", "Encode: Unknown format"},
        {RASTER_FORMAT_UNKNOWN, "Decode: Unknown or wrong format", "Encode: Unknown format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_FALSE(image.Decode(const_cast<BYTE*>(bytes), sizeof bytes, c.type));
        EXPECT_STREQ(image.GetLastError(), c.decodeText);
        CRasterMemStream out;
        ASSERT_TRUE(out.Open());
        EXPECT_FALSE(image.Encode(&out, c.type));
        EXPECT_STREQ(image.GetLastError(), c.encodeText);
    }
    EXPECT_TRUE(image.IsValid());

    CRasterImage empty;
    CRasterMemStream out;
    ASSERT_TRUE(out.Open());
    EXPECT_FALSE(empty.Encode(&out, RASTER_FORMAT_BMP));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");
    EXPECT_FALSE(image.Encode((CRasterStream*)nullptr, RASTER_FORMAT_BMP));
    EXPECT_STREQ(image.GetLastError(), "null file handler");
    EXPECT_FALSE(image.Encode(&out, nullptr, 0, RASTER_FORMAT_BMP));
    EXPECT_STREQ(image.GetLastError(), "Multipage Encode, Unsupported operation for this format");

    // A missing file: false, and the last text stays.
    EXPECT_FALSE(image.Load("/nonexistent/picture.bmp", RASTER_FORMAT_BMP));
    EXPECT_STREQ(image.GetLastError(), "Multipage Encode, Unsupported operation for this format");
}

} // namespace
