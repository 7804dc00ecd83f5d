// The EXIF reader on sections and directories built byte by byte: the tags it
// takes in either byte order, the section rules, and blocks whose offsets
// point outside or whose directories link in loops.
#include "raster/codecs/RasterImageJPG.h"
#include "raster/codecs/RasterJpegExif.h"
#include "raster/stream/RasterStream.h"
#include "tests/raster/codecs/jpeg/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace jpegtest;

namespace {

// Every stream built here starts with these two bytes except the cases that test a missing start
// of image.
const std::vector<BYTE> kSoi = {0xFF, 0xD8};
// A start of scan: the reader stops there.
const std::vector<BYTE> kSos = {0xFF, 0xDA, 0x00, 0x02};
// A start of frame of 640 x 480 pixels, three components.
const std::vector<BYTE> kSof = {0xFF, 0xC0, 0x00, 0x11, 8, 0x01, 0xE0, 0x02, 0x80, 3, 1, 0x22, 0,
                                2, 0x11, 1, 3, 0x11, 1};

// Joins the parts in the order given, so Stream({kSoi, kSos}) is the six bytes FF D8 FF DA 00 02.
std::vector<BYTE> Stream(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> bytes;
    for (const auto& p : parts)
        bytes.insert(bytes.end(), p.begin(), p.end());
    return bytes;
}

// Reads the sections with a reader of its own record.
struct Reading {
    // The bytes are moved into the member before the stream is made, so the stream reads storage
    // that lives as long as this object and the record can be checked after construction.
    explicit Reading(std::vector<BYTE> data) : bytes(std::move(data))
    {
        CRasterMemStream stream(bytes.data(), (DWORD)bytes.size());
        result = reader.ReadSections(&stream);
        stream.GetBuffer(true);
    }
    std::vector<BYTE> bytes;
    CExifReader reader;
    // Stays false unless ReadSections returns true.
    bool result = false;
};

// A camera's block: everything in IFD0 and its EXIF sub-directory.
std::vector<BYTE> CameraBlock(bool bigEndian, bool withExposureTime)
{
    // The builder's TIFF header is eight bytes (byte order mark, 42, first directory offset 8), so
    // IFD0 lands at offset 8.
    ExifBuilder b(bigEndian);
    // The test pairs these values with the record's fields: 2 gives ISO 400, 6 an exposure time of
    // 1/64, 4 an f-number of 4, 35/2 a focal length of 17.5 and 0x19 a fired flash.
    std::vector<ExifEntry> sub = {b.Short(0x8827, 2), b.SRational(0x9201, 6, 1),
                                  b.URational(0x9202, 4, 1), b.SRational(0x9204, -1, 3), b.Short(0x9209, 0x19),
                                  b.URational(0x920A, 35, 2), b.Short(0x9207, 5), b.Long(0xA002, 3000),
                                  b.Long(0xA003, 2000), b.URational(0xA20E, 3000, 1), b.Short(0xA210, 2),
                                  ExifBuilder::Undefined(0x9000, {'0', '2', '2', '1'}),
                                  ExifBuilder::Ascii(0x9003, "2021:05:06 07:08:09")};
    // An eight-byte code prefix, then the text padded with spaces; the reader is expected to yield
    // just "Hello".
    std::vector<BYTE> comment = {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'H', 'e', 'l', 'l', 'o', ' ', ' ', ' '};
    sub.push_back(ExifBuilder::Undefined(0x9286, comment));
    // Only the last part of the test asks for it, to show that an exposure time beats the shutter
    // speed value that is also present.
    if (withExposureTime)
        sub.insert(sub.begin(), b.URational(0x829A, 1, 250));
    // IFD0 at 8 links to the sub-directory, which follows it.
    std::vector<ExifEntry> ifd0 = {ExifBuilder::Ascii(0x010F, "Maker"), ExifBuilder::Ascii(0x0110, "Model X"),
                                   b.Short(0x0112, 6), b.URational(0x011A, 72, 1), b.URational(0x011B, 72, 1),
                                   b.Short(0x0128, 2), b.Long(0x8769, 0)};
    // AddDirectory returns 8 here, with the link entry's value still 0.
    const DWORD at = b.AddDirectory(ifd0);
    // NextOffset is read before the sub-directory is added, so it is where that directory will
    // start.
    const DWORD subAt = b.NextOffset();
    // Skips the 2-byte entry count and the six entries before the link, then its tag, format and
    // count: 8 + 2 + 72 + 8 = 90 is the link's value field.
    b.Patch32(at + 2 + 12 * (ifd0.size() - 1) + 8, subAt);
    b.AddDirectory(sub);
    return b.Section();
}

TEST(JpegExif, CameraTagsInEitherByteOrder)
{
    // false builds an "II" block and true an "MM" one, both with the same values.
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        const std::vector<BYTE> bytes = Stream({kSoi, CameraBlock(big, false), kSof, kSos});
        // The stream takes a non-const pointer; the bytes are only read.
        CRasterMemStream stream(const_cast<BYTE*>(bytes.data()), (DWORD)bytes.size());
        CRasterImageJPG jpg;
        ASSERT_TRUE(jpg.DecodeExif(&stream));
        // DecodeExif has to put the stream back where it found it, here at the start.
        EXPECT_EQ(stream.Tell(), 0);
        stream.GetBuffer(true);
        const ExifRecord& r = jpg.exif;
        EXPECT_STREQ(r.make, "Maker");
        EXPECT_STREQ(r.model, "Model X");
        EXPECT_STREQ(r.exifVersion, "0221");
        EXPECT_STREQ(r.dateTime, "2021:05:06 07:08:09");
        EXPECT_EQ(r.orientation, 6);
        EXPECT_FLOAT_EQ(r.xResolution, 72);
        EXPECT_FLOAT_EQ(r.resolutionUnit, 1.0f);
        EXPECT_EQ(r.isoSpeed, 400); // ISO 2 is read as 2 x 200
        // 2 to the power -6 is 1/64.
        EXPECT_FLOAT_EQ(r.exposureTime, 1.0f / 64); // shutter speed value 6
        // An APEX aperture value of 4 is an f-number of sqrt(2)^4 = 4.
        EXPECT_FLOAT_EQ(r.fNumber, 4.0f);             // aperture value 4
        EXPECT_FLOAT_EQ(r.exposureBias, -1.0f / 3);
        EXPECT_EQ(r.flashFired, 1);
        // 35 / 2 = 17.5.
        EXPECT_FLOAT_EQ(r.focalLength, 17.5f);
        EXPECT_EQ(r.meteringMode, 5);
        EXPECT_FLOAT_EQ(r.ccdWidth, 1.0f); // 3000 pixels / 3000 per inch
        EXPECT_STREQ(r.comment, "Hello");
        // kSof carries 0x01E0 = 480 rows and 0x0280 = 640 columns; its three components give
        // isColor 1.
        EXPECT_EQ(r.frameWidth, 640);
        EXPECT_EQ(r.frameHeight, 480);
        EXPECT_EQ(r.isColor, 1);
        // The process is the frame marker's second byte.
        EXPECT_EQ(r.process, 0xC0);
    }
    // An exposure time present wins over the shutter speed value.
    const std::vector<BYTE> bytes = Stream({kSoi, CameraBlock(false, true), kSos});
    // There is no frame header here, yet ReadSections succeeds on the scan header alone.
    Reading reading(bytes);
    EXPECT_TRUE(reading.result);
    EXPECT_FLOAT_EQ(reading.reader.Record().exposureTime, 1.0f / 250);
}

TEST(JpegExif, NoExifLeavesTheStreamWhereItWas)
{
    // Two stray bytes come before the image and the stream starts past them; with only a JFIF APP0
    // the call must fail, put the position back to 2 and still fill in the frame size from the
    // SOF.
    const std::vector<BYTE> bytes = Stream({{0x11, 0x22}, kSoi, MarkerSection(0xE0, {'J', 'F', 'I', 'F', 0}), kSof, kSos});
    CRasterMemStream stream(const_cast<BYTE*>(bytes.data()), (DWORD)bytes.size());
    stream.Seek(2, 0);
    CRasterImageJPG jpg;
    EXPECT_FALSE(jpg.DecodeExif(&stream));
    EXPECT_EQ(stream.Tell(), 2);
    EXPECT_FALSE(jpg.exif.exifFound);
    EXPECT_EQ(jpg.exif.frameWidth, 640);
    stream.GetBuffer(true);
}

TEST(JpegExif, SectionRules)
{
    // The payload holds CR LF and a control byte; the expected "a\nb?" shows the CR dropped and
    // 0x01 turned into '?'.
    const std::vector<BYTE> comment = MarkerSection(0xFE, {'a', '\r', '\n', 'b', 0x01});
    {
        // The second comment section, "z", must not replace the first.
        Reading reading(Stream({kSoi, comment, MarkerSection(0xFE, {'z'}), kSos}));
        EXPECT_TRUE(reading.result);
        EXPECT_STREQ(reading.reader.Record().comment, "a\nb?");
        EXPECT_EQ(reading.reader.SectionCount(), 2); // the first comment and the scan header
    }
    // Padding before a marker: six 0xFF bytes and a marker are fine, seven are not.
    {
        // kSos begins with 0xFF, so five padding bytes make six 0xFF bytes before the DA marker
        // byte; the next case has seven.
        std::vector<BYTE> six = Stream({kSoi, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, kSos});
        EXPECT_TRUE(Reading(six).result);
        std::vector<BYTE> seven = Stream({kSoi, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, kSos});
        EXPECT_FALSE(Reading(seven).result);
    }
    // Twenty held sections before the scan are too many; APP0 and further comments do not count.
    {
        std::vector<BYTE> many = kSoi;
        // Eighteen APP2 sections; the scan header brings the held count to nineteen.
        for (int i = 0; i < 18; ++i) {
            const auto s = MarkerSection(0xE2, {(BYTE)i});
            many.insert(many.end(), s.begin(), s.end());
        }
        std::vector<BYTE> nineteen = many;
        // Five APP0 and five comment sections go in between and must leave the count under the
        // limit.
        for (int i = 0; i < 5; ++i) {
            for (const auto& s : {MarkerSection(0xE0, {1}), MarkerSection(0xFE, {'c'})})
                nineteen.insert(nineteen.end(), s.begin(), s.end());
        }
        nineteen.insert(nineteen.end(), kSos.begin(), kSos.end());
        Reading ok(nineteen);
        EXPECT_TRUE(ok.result) << ok.reader.GetLastError();
        // Two more APP sections make twenty before the scan header, which the reader refuses with
        // the text below.
        for (const auto& extra : {MarkerSection(0xE2, {8}), MarkerSection(0xE3, {9})})
            many.insert(many.end(), extra.begin(), extra.end());
        many.insert(many.end(), kSos.begin(), kSos.end());
        Reading tooMany(many);
        EXPECT_FALSE(tooMany.result);
        EXPECT_STREQ(tooMany.reader.GetLastError(), "Too many sections in jpg file");
    }
    // Damaged section headers.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        const char* error;
    } cases[] = {
        {"no SOI", Stream({{0xFF, 0xD9}, kSos}), ""},
        {"length below 2", Stream({kSoi, {0xFF, 0xE2, 0x00, 0x01}, kSos}), "invalid marker"},
        {"ends inside a section", Stream({kSoi, {0xFF, 0xE2, 0x01, 0x00, 1, 2, 3}}), "Premature end of file?"},
        {"ends before a marker", kSoi, "invalid marker"},
        {"end of image first", Stream({kSoi, {0xFF, 0xD9, 0, 2}}), ""},
    };
    // Each damaged stream must fail with its own text; a missing start of image and an end of
    // image before any frame leave the text empty.
    for (const Case& c : cases) {
        Reading reading(c.bytes);
        EXPECT_FALSE(reading.result) << c.what;
        EXPECT_STREQ(reading.reader.GetLastError(), c.error) << c.what;
    }
}

// A block with one directory at 8 whose bytes the case then damages.
struct DamagedBlock {
    const char* what;
    std::vector<ExifEntry> entries;
    // Patch one 32-bit value of the TIFF structure: at, value (at 0: none).
    size_t patchAt;
    DWORD patchValue;
    const char* error;
    // Whether EXIF is still reported: true where the fault is met after the directory was taken
    // in.
    bool found;
};

TEST(JpegExif, OffsetsOutsideTheBlockAndLoopsAreRefused)
{
    ExifBuilder b(false);
    // A directory at 8 opens with a 2-byte entry count, so its first entry is at 10, that entry's
    // count field at 14, its value field at 18, and a one-entry directory's next link at 22.
    const DWORD entry0 = 8 + 2; // the first entry of the directory at 8
    // Worked numbers: 0xFFFFFFFC plus the rational's 8 bytes wraps to 4; a count of 0x40000000
    // longs of 4 bytes wraps to 0; 0x000D0112 written little-endian keeps the tag 0x0112 and sets
    // the format to 13.
    const DamagedBlock cases[] = {
        {"value offset past the block", {b.URational(0x011A, 72, 1)}, entry0 + 8, 0x7FFFFFF0, "Illegal pointer offset value in EXIF.", false},
        {"value offset wrapping 32 bits", {b.URational(0x011A, 72, 1)}, entry0 + 8, 0xFFFFFFFC, "Illegal pointer offset value in EXIF.", false},
        {"count times size wrapping 32 bits", {b.Long(0x011A, 72)}, entry0 + 4, 0x40000000, "Illegal pointer offset value in EXIF.", false},
        {"bad format", {b.Short(0x0112, 1)}, entry0, 0x000D0112, "Illegal format code in EXIF dir", false},
        {"entry count past the block", {b.Short(0x0112, 1)}, 8, 0x00000FFF, "Illegally sized directory", false},
        {"sub-directory past the block", {b.Long(0x8769, 0)}, entry0 + 8, 0x00100000, "Illegal subdirectory link", false},
        // Loops: the sub-directory is the directory itself; the next link points back.
        {"sub-directory loop", {b.Long(0x8769, 8)}, 0, 0, "EXIF directories link in a loop", true},
        {"next-directory loop", {b.Short(0x0112, 3)}, entry0 + 12, 8, "EXIF directories link in a loop", true},
        {"orientation out of range", {b.Short(0x0112, 9)}, 0, 0, "Undefined rotation value", true},
    };
    for (const DamagedBlock& c : cases) {
        SCOPED_TRACE(c.what);
        ExifBuilder block(false);
        block.AddDirectory(c.entries);
        // patchAt 0 leaves the block as built.
        if (c.patchAt) {
            // The entry count is 16 bits, so only two bytes are written, 0x0FFF = 4095 entries,
            // far more than the block holds; a 32-bit patch would overwrite the first entry's tag.
            if (c.patchAt == 8)
                block.Tiff()[8] = (BYTE)c.patchValue, block.Tiff()[9] = (BYTE)(c.patchValue >> 8);
            else
                block.Patch32(c.patchAt, c.patchValue);
        }
        Reading reading(Stream({kSoi, block.Section(), kSos}));
        // The loops and the bad rotation are found after the directory is taken in, so those cases
        // keep exifFound true.
        EXPECT_EQ(reading.reader.Record().exifFound, c.found);
        EXPECT_STREQ(reading.reader.GetLastError(), c.error);
    }

    // A long chain of next links ends at the depth limit.
    ExifBuilder chain(true);
    // Each one-entry directory is 2 + 12 + 4 = 18 bytes with no out-of-line data, and NextOffset
    // is read before it is added, so each link points at the directory right after it; 200 links
    // plus an empty last directory pass the depth limit.
    for (int i = 0; i < 200; ++i)
        chain.AddDirectory({chain.Short(0x0112, 1)}, chain.NextOffset() + 2 + 12 + 4);
    chain.AddDirectory({});
    Reading reading(Stream({kSoi, chain.Section(), kSos}));
    // Reaching the depth limit still leaves the EXIF marked as found.
    EXPECT_TRUE(reading.reader.Record().exifFound);
    EXPECT_STREQ(reading.reader.GetLastError(), "EXIF directories nest too deep");
}

TEST(JpegExif, HeaderChecks)
{
    struct Case {
        const char* what;
        std::vector<BYTE> payload;
        const char* error;
    } cases[] = {
        {"short", {'E', 'x', 'i', 'f'}, "Incorrect Exif header"},
        {"no zero bytes", {'E', 'x', 'i', 'f', 1, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}, "Incorrect Exif header"},
        {"alignment", {'E', 'x', 'i', 'f', 0, 0, 'I', 'M', 42, 0, 8, 0, 0, 0}, "Invalid Exif alignment marker."},
        {"start", {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 42, 0, 0, 0, 0, 8}, "Invalid Exif start (1)"},
        {"no directory", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}, "Illegally sized directory"},
    };
    // In order: only "Exif", a nonzero byte after "Exif", the mixed mark "IM", an "MM" block whose
    // 42 is written little-endian, and a sound header with no directory after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reading reading(Stream({kSoi, MarkerSection(0xE1, c.payload), kSos}));
        EXPECT_FALSE(reading.reader.Record().exifFound);
        EXPECT_STREQ(reading.reader.GetLastError(), c.error);
    }
}

TEST(JpegExif, ThumbnailIsACopyThatOutlivesTheReading)
{
    ExifBuilder b(false);
    // IFD0 at 8 with one entry and, for now, no next link.
    const DWORD ifd0 = b.AddDirectory({b.Short(0x0128, 2)}, 0);
    const std::vector<BYTE> thumb = {0xFF, 0xD8, 1, 2, 3, 4, 0xFF, 0xD9};
    const DWORD ifd1 = b.NextOffset();
    // 8 + 2 + 12 = 22 is the next link of a one-entry directory; it now points at IFD1, at 26.
    b.Patch32(ifd0 + 2 + 12, ifd1);
    // IFD1's two values fit inline, so it ends after 2 + 24 + 4 bytes and the thumbnail goes at 26
    // + 30 = 56, where AppendRaw puts it.
    const DWORD thumbAt = ifd1 + 2 + 2 * 12 + 4;
    b.AddDirectory({b.Long(0x0201, thumbAt), b.Long(0x0202, (DWORD)thumb.size())});
    b.AppendRaw(thumb);
    const std::vector<BYTE> bytes = Stream({kSoi, b.Section(), kSos});

    CRasterImageJPG jpg;
    {
        CRasterMemStream stream(const_cast<BYTE*>(bytes.data()), (DWORD)bytes.size());
        ASSERT_TRUE(jpg.DecodeExif(&stream));
        stream.GetBuffer(true);
    }
    ASSERT_NE(jpg.exif.thumbnail, nullptr);
    ASSERT_EQ(jpg.exif.thumbnailLength, thumb.size());
    EXPECT_EQ(std::vector<BYTE>(jpg.exif.thumbnail, jpg.exif.thumbnail + thumb.size()), thumb);
    // The copy must own a separate buffer holding the same bytes.
    CRasterImageJPG copy(jpg);
    EXPECT_NE(copy.exif.thumbnail, jpg.exif.thumbnail);
    EXPECT_EQ(std::vector<BYTE>(copy.exif.thumbnail, copy.exif.thumbnail + thumb.size()), thumb);
}

} // namespace
