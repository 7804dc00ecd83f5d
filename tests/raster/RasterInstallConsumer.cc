// A program of another project: built only against the installed headers of the
// shared image library and linked with it alone. It calls every member the
// library exports that a program can reach (protected ones through classes of
// its own), so that a member declared and not defined fails to link; the check
// around it (RasterInstallCheck.cmake) fails on an exported member not called
// here. On the file it is given it checks what another program relies on: the
// picture decodes, writes as a BMP and a JPEG into memory and reads back.
#include "platform/base/GlobalMemory.h"
#include "raster/codecs/RasterImageJPG.h"
#include "raster/codecs/RasterJpegExif.h"
#include "raster/image/RasterImage.h"
#include "raster/stream/RasterStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

// Number of failed checks; main returns 1 when it is non-zero.
int g_failures = 0;

// Records a failure and goes on, so one run reports every failing member rather than only the
// first.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        ++g_failures;
    }
}

// The protected members, reached as a class of another program reaches them.
class Probe : public CRasterImage {
public:
    // Type 0: the image starts with no pixels.
    Probe() : CRasterImage(0) {}

    void CallProtected()
    {
        Startup(RASTER_FORMAT_BMP);
        Check(Create(4, 4, 24, 0) != nullptr, "Create");
        CRasterImage other(2, 2, 8, 0);
        Probe empty;
        // Copies only the info of a 2 by 2 image into an empty one; the type read back stays 0.
        empty.CopyInfo(other);
        Check(empty.GetType() == 0, "CopyInfo");
        {
            Probe ghost;
            // The ghost shares this image's pixels: its Destroy returns false and its DIB is the
            // same pointer.
            ghost.Ghost(this);
            Check(!ghost.Destroy() && ghost.GetDIB() == GetDIB(), "Ghost");
        }
        const BYTE words[4 * 4 * 2] = {0xFF, 0x7F};
        // The 4 by 4 words are 16-bit pixels with 5-5-5 masks. The first bytes make 0x7FFF, whose
        // red field is 0x1F; shifted into eight bits that is 0xF8.
        Bitfield2RGB(words, 0x7C00, 0x3E0, 0x1F, 16);
        Check(GetPixelColor(0, 0, false).rgbRed == 0xF8, "Bitfield2RGB");
        BYTE bgr[6] = {1, 2, 3, 4, 5, 6};
        // Swaps bytes 0 and 2 of each three-byte triple, giving {3, 2, 1, 6, 5, 4}.
        RGBtoBGR(bgr, 6);
        Check(bgr[0] == 3 && bgr[2] == 1, "RGBtoBGR");
        const RGBQUAD dark{10, 10, 10, 0}, light{200, 200, 200, 0};
        Check(CompareColors(&dark, &light) < 0 && CompareColors(&dark, &dark) == 0, "CompareColors");
        Check(EncodeSafeCheck(nullptr), "EncodeSafeCheck");
        Check(b3spline(0.0f) > 0.0f, "b3spline");
        CRasterImage like;
        Check(CreateLike(like, 3, 3, 8) && like.GetWidth() == 3, "CreateLike");
        CRasterImage turned;
        // This image is 4 by 4, so a quarter turn keeps width 4.
        Check(RotateQuarter(true, &turned) && turned.GetWidth() == 4, "RotateQuarter");
        BYTE section[64] = {};
        FillSection(section, 12, 0, 0, 4, 4, 0, 4, 0, 4, false, true, false);
        DrawVisible(nullptr, 0, 0, 4, 4, false, false, false);  // no context: nothing to clip to, nothing drawn
        SetError("probe");
        Check(std::strcmp(GetLastError(), "probe") == 0, "SetError");
        {
            CRasterImage work;
            Check(MakeWork(work) && work.GetWidth() == GetWidth(), "MakeWork");
            // The work image gives its pixels up and is left invalid.
            Check(TransferKeepingSpare(work) && !work.IsValid(), "TransferKeepingSpare");
            Probe copy;
            copy.CopyIn(*this, true, true, true, nullptr, 0);
            Check(copy.GetWidth() == GetWidth(), "CopyIn");
            Check(copy.CreateIn(2, 2, 8, 0, nullptr, 0) != nullptr, "CreateIn");
            CRasterImage donor(3, 3, 24, 0);
            size_t lent = 0;
            // The donor's pixel block is taken over and its size written to lent; the donor is
            // left invalid.
            void* block = copy.TakeBlockFor(donor, 3, 3, 24, lent);
            Check(block != nullptr && !donor.IsValid(), "TakeBlockFor");
            // Created into the lent block, the image must use that very block.
            Check(copy.CreateIn(3, 3, 24, 0, block, lent) == block, "CreateIn into a lent block");
            // Three 24-bit pixels fill bytes 0 to 8; DIB rows round up to 12 bytes.
            copy.GetBits(0)[9] = 0xAB; // the padding of a row of three 24-bit pixels
            copy.ClearRowPadding();
            Check(copy.GetBits(0)[9] == 0, "ClearRowPadding");
        }
        double re[4] = {1, 1, 1, 1}, im[4] = {}, re2[4], im2[4];
        Check(FFT(1, 2, re, im) && re[0] == 1.0, "FFT");
        Check(DFT(-1, 4, re, im, re2, im2), "DFT");
        Check(IsPowerof2(64) && !IsPowerof2(3), "IsPowerof2");
        Check(HueToRGB(0.2f, 0.8f, 100.0f) >= 0.0f, "HueToRGB");
        CRasterImage channel(4, 4, 8, 0);
        channel.SetGrayPalette();
        channel.Clear(100);
        Check(RepairChannel(&channel, 0.5f), "RepairChannel");
        float* matrix = nullptr;
        // The matrix and the table built from it are freed below with std::free, so both belong to
        // the caller.
        const int length = gen_convolve_matrix(1.0f, &matrix);
        Check(length > 0 && matrix, "gen_convolve_matrix");
        float* table = gen_lookup_table(matrix, length);
        Check(table != nullptr, "gen_lookup_table");
        // Four 24-bit pixels with one bright pixel between dark ones give the blur something to
        // spread.
        BYTE line[4 * 3] = {10, 10, 10, 200, 200, 200, 10, 10, 10, 10, 10, 10}, blurred[4 * 3] = {};
        blur_line(table, matrix, length, line, blurred, 4, 3);
        std::free(table);
        std::free(matrix);
    }
};

class MemProbe : public CRasterMemStream {
public:
    void CallProtected()
    {
        // A 10000-byte allocation, released at once.
        Check(Alloc(10000), "CRasterMemStream::Alloc");
        Free();
    }
};

void CoreMembers()
{
    CRasterImage typed(RASTER_FORMAT_PNG);
    // Given only a type, the image has no pixels.
    Check(typed.GetType() == RASTER_FORMAT_PNG && !typed.IsValid(), "CRasterImage(type)");
    CRasterImage image(6, 4, 24, 0);
    // A 6-pixel row of 24 bits is 18 bytes, padded to 20. Four rows make 80, and the 40-byte
    // header brings the total to 120.
    Check(image.IsValid() && image.GetSize() == 40 + 20 * 4, "CRasterImage(w, h, bits, type)");
    image.Clear(0x40);
    // Rows run from 0 to 3, so row 4 has no bits.
    Check(image.GetBits(0) != nullptr && image.GetBits(4) == nullptr, "GetBits");
    // x = 6 is one past the right edge.
    Check(image.IsInside(5, 3) && !image.IsInside(6, 0), "IsInside");
    CRasterImage copy(image, true, true, true);
    Check(copy == copy && !(copy == image), "copy and operator==");
    CRasterImage assigned;
    assigned = image;
    assigned.Copy(image, true, false, false);
    CRasterImage moved;
    // Transfer moves the pixels and leaves the source invalid.
    Check(moved.Transfer(assigned) && !assigned.IsValid(), "Transfer");
    Check(moved.Create(2, 2, 8, 0) != nullptr, "Create");
    Check(moved.Destroy() && !moved.IsValid(), "Destroy");
    const BYTE rgba[2 * 4] = {1, 2, 3, 128, 4, 5, 6, 255};
    // Two 32-bit pixels with 8-bit alpha; the first pixel's alpha is 128.
    Check(moved.CreateFromArray(rgba, 2, 1, 32, 8, false) && moved.AlphaGet(0, 0) == 128, "CreateFromArray");
    BYTE row[3] = {7, 8, 9};
    BYTE* rows[1] = {row};
    // One row of three 8-bit indices; the index at x = 2 is 9.
    Check(moved.CreateFromMatrix(rows, 3, 1, 8, 3, false) && moved.GetPixelIndex(2, 0) == 9, "CreateFromMatrix");
    image.SetTransColor(RGBQUAD{1, 2, 3, 9});
    // The reserved byte, set to 9, reads back as 0.
    Check(image.GetTransColor().rgbReserved == 0, "GetTransColor");
    Check(image.GetColorType() == 2, "GetColorType");
    image.SetXDPI(300);
    image.SetYDPI(150);
    Check(image.GetXDPI() == 300 && image.GetYDPI() == 150, "SetXDPI, SetYDPI");
    image.SetFlags(0x12345678, true);
    // Of 0x12345678 the check expects only the low 16 bits, 0x5678, to stay.
    Check(image.GetFlags() == 0x5678, "SetFlags");
    Check(std::strcmp(CRasterImage::GetVersion(), "CRasterImage 1.00") == 0, "GetVersion");
    long x = 0, y = 0;
    image.SetOffset(3, 4);
    image.GetOffset(&x, &y);
    Check(x == 3 && y == 4, "SetOffset, GetOffset");
    CRasterImage cropped;
    // Right and bottom are exclusive: RECT{1, 1, 4, 3} gives 3 by 2.
    Check(image.Crop(RECT{1, 1, 4, 3}, &cropped) && cropped.GetWidth() == 3 && cropped.GetHeight() == 2,
          "Crop(const RECT&)");
    Check(image.Crop(0, 0, 2, 2, &cropped) && cropped.GetWidth() == 2, "Crop(left, top, right, bottom)");
}

void PaletteMembers()
{
    CRasterImage image(4, 2, 8, 0);
    // An 8-bit image has 256 entries of four bytes each, 1024 in all.
    Check(image.GetPaletteSize() == 1024 && image.GetPalette() != nullptr, "GetPaletteSize, GetPalette");
    image.SetGrayPalette();
    // Each grey entry's channels equal its index, so entry 7 has green 7.
    Check(image.IsGrayScale() && image.GetPaletteColor(7).rgbGreen == 7, "SetGrayPalette");
    BYTE r = 0, g = 0, b = 0;
    Check(image.GetPaletteColor(9, &r, &g, &b) && r == 9, "GetPaletteColor(i, r, g, b)");
    Check(image.GetRGB(10, &r, &g, &b) && b == 10, "GetRGB");
    image.SetPaletteIndex(1, 10, 20, 30, 0);
    image.SetPaletteIndex(2, RGBQUAD{1, 2, 3, 0});
    // The COLORREF overloads of SetPaletteIndex and SetPaletteColor come after the RGBQUAD ones.
    image.SetPaletteIndex(3, (COLORREF)0x00010203);
    image.SetPaletteColor(4, 40, 50, 60, 0);
    image.SetPaletteColor(5, RGBQUAD{4, 5, 6, 0});
    image.SetPaletteColor(6, (COLORREF)0x00040506);
    Check(image.GetPaletteColor(4).rgbRed == 40, "SetPaletteColor");
    const RGBQUAD entries[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    // Each SetPalette overload is called once: entries, separate channel arrays, and rgb_color
    // triples.
    image.SetPalette(entries, 2);
    const BYTE reds[2] = {9, 8};
    image.SetPalette(2, reds, reds, reds);
    const rgb_color triples[1] = {{1, 2, 3}};
    image.SetPalette(triples, 1);
    image.SetStdPalette();
    image.BlendPalette(0x00FF0000, 10);
    image.SwapIndex(0, 1);
    image.SetClrImportant(16);
    image.SetPixelIndex(1, 1, 200);
    Check(image.GetPixelIndex(1, 1) == 200, "SetPixelIndex, GetPixelIndex");
    (void)image.GetNearestIndex(RGBQUAD{0, 0, 255, 0});
    CRasterImage colour(3, 3, 24, 0);
    colour.SetPixelColor(0, 0, RGBQUAD{10, 20, 30, 0}, false);
    colour.SetPixelColor(1, 0, (COLORREF)0x00FFFFFF);
    Check(colour.GetPixelColor(0, 0, false).rgbGreen == 20, "SetPixelColor, GetPixelColor");
    Check(colour.GetPixelGray(1, 0) == 255, "GetPixelGray");
    Check(!colour.IsTransparent(0, 0), "IsTransparent(x, y)");
    colour.DrawLine(0, 2, 2, 2, RGBQUAD{0, 0, 255, 0}, false);
    colour.DrawLine(0, 2, 1, 1, (COLORREF)0x000000FF);
    Check(CRasterImage::RGBQUADtoRGB(CRasterImage::RGBtoRGBQUAD(0x00123456)) == 0x00123456,
          "RGBtoRGBQUAD, RGBQUADtoRGB");
}

void BitmapMembers()
{
    CRasterImage image(3, 2, 24, 0);
    image.Clear(0x20);
    // The block holds a copy of the image; it is read back and then released with GlobalFree.
    HANDLE block = image.CopyToHandle();
    Check(block != nullptr, "CopyToHandle");
    CRasterImage back;
    Check(back.CreateFromHANDLE(block) && back.GetWidth() == 3, "CreateFromHANDLE");
    GlobalFree(block);
    // The bitmap is read back into an image, then deleted here.
    HBITMAP bitmap = image.MakeBitmap(nullptr);
    Check(bitmap != nullptr, "MakeBitmap");
    Check(back.CreateFromHBITMAP(bitmap, nullptr) && back.GetHeight() == 2, "CreateFromHBITMAP");
    DeleteObject(bitmap);
    Check(!back.CreateFromHICON(nullptr), "CreateFromHICON");
}

void DrawingMembers()
{
    // Without a device context (this program opens no display) each refuses at once.
    CRasterImage image(4, 4, 24, 0);
    const RECT r{0, 0, 4, 4};
    RECT area = r;
    Check(image.Draw(nullptr, 0, 0, -1, -1, nullptr) == 0, "Draw");
    Check(image.Draw(nullptr, r, nullptr) == 0, "Draw(RECT)");
    Check(image.Draw2(nullptr, 0, 0, -1, -1) == 0, "Draw2");
    Check(image.Draw2(nullptr, r) == 0, "Draw2(RECT)");
    Check(image.Stretch(nullptr, 0, 0, 4, 4, 0x00CC0020) == 0, "Stretch");
    Check(image.Stretch(nullptr, r, 0x00CC0020) == 0, "Stretch(RECT)");
    Check(image.Tile(nullptr, &area) == 0, "Tile");
    CRasterImage empty;
    Check(empty.DrawString(nullptr, 0, 0, "text", RGBQUAD{}, "Arial", 12, 400, 0, 0, false) == 1, "DrawString");
    tagRasterTextInfo text;
    CRasterImage::InitTextInfo(&text);
    // A fresh text record has its align set to 1.
    Check(text.align == 1, "InitTextInfo");
    Check(empty.DrawStringEx(nullptr, 0, 0, &text, false) == -1, "DrawStringEx");
}

void PointAndAlphaMembers()
{
    CRasterImage image(8, 8, 24, 0);
    // A gradient, so the point operations below work on varied values.
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 8; ++x)
            image.SetPixelColor(x, y, RGBQUAD{BYTE(x * 30), BYTE(y * 30), 90, 0});
    BYTE table[256];
    // An inverting table: entry i holds 255 - i.
    for (int i = 0; i < 256; ++i)
        table[i] = BYTE(255 - i);
    Check(image.Lut(table), "Lut");
    Check(image.Lut(table, table, table, nullptr), "Lut(red, green, blue, alpha)");
    Check(image.Light(10, 5), "Light");
    Check(image.Gamma(1.2f), "Gamma");
    Check(image.ShiftRGB(1, 2, 3), "ShiftRGB");
    Check(image.Mean() > 0.0f, "Mean");
    Check(image.Noise(5), "Noise");
    // A copy of the adjusted image, mixed back into it.
    CRasterImage other(image);
    image.Mix(other, CRasterImage::OpAdd, 0, 0);
    image.MixFrom(other, 1, 1);
    Check(image.Threshold(128), "Threshold");

    CRasterImage alpha(4, 4, 24, 0);
    // A 24-bit image gets an alpha channel before any Alpha calls.
    alpha.AlphaCreate();
    alpha.AlphaClear();
    alpha.AlphaSet((BYTE)200);
    alpha.AlphaSet(1, 1, 50);
    Check(alpha.AlphaGet(1, 1) == 50 && alpha.AlphaIsValid() && alpha.HasAlpha(), "AlphaSet, AlphaGet");
    alpha.AlphaInvert();
    CRasterImage source(alpha);
    Check(alpha.AlphaCopy(source), "AlphaCopy");
    CRasterImage split;
    // The split alpha comes out as a grey image and is set back as alpha.
    Check(alpha.AlphaSplit(&split) && split.IsGrayScale(), "AlphaSplit");
    Check(alpha.AlphaSet(split), "AlphaSet(image)");
    Check(alpha.AlphaFlip() && alpha.AlphaMirror(), "AlphaFlip, AlphaMirror");
    alpha.AlphaSetMax(128);
    Check(alpha.AlphaGetMax() == 128 && alpha.AlphaGetBits() != nullptr, "AlphaSetMax, AlphaGetMax");
    alpha.AlphaStrip();
    alpha.AlphaDelete();
    CRasterImage palette(4, 4, 8, 0);
    palette.AlphaPaletteEnable(true);
    Check(palette.AlphaPaletteIsEnabled(), "AlphaPaletteEnable");
    (void)palette.AlphaPaletteIsValid();
    CRasterImage paletteAlpha;
    (void)palette.AlphaPaletteSplit(&paletteAlpha);
    palette.AlphaPaletteClear();

    CRasterImage selected(6, 6, 24, 0);
    // A selection must exist before shapes are added to it.
    Check(selected.SelectionCreate() && selected.SelectionIsValid(), "SelectionCreate");
    Check(selected.SelectionAddRect(RECT{0, 4, 3, 0}), "SelectionAddRect");
    Check(selected.SelectionAddEllipse(RECT{1, 5, 5, 1}), "SelectionAddEllipse");
    POINT triangle[3] = {{0, 0}, {5, 0}, {0, 5}};
    Check(selected.SelectionAddPolygon(triangle, 3), "SelectionAddPolygon");
    Check(selected.SelectionAddColor(RGBQUAD{0, 0, 0, 0}), "SelectionAddColor");
    Check(selected.SelectionAddPixel(5, 5) && selected.SelectionIsInside(5, 5), "SelectionAddPixel");
    RECT box{};
    selected.SelectionGetBox(box);
    Check(selected.SelectionInvert(), "SelectionInvert");
    HRGN region = nullptr;
    // The region is deleted only when one was produced.
    if (selected.SelectionToHRGN(region) && region)
        DeleteObject(region);
    CRasterImage copied(6, 6, 24, 0);
    Check(copied.SelectionCopy(selected), "SelectionCopy");
    Check(selected.SelectionClear() && selected.SelectionDelete(), "SelectionClear, SelectionDelete");
}

void DispatchAndStreamMembers(const char* path)
{
    // RASTER_FORMAT_UNKNOWN leaves the format to be found from the file itself.
    CRasterImage image(path, RASTER_FORMAT_UNKNOWN);
    Check(image.IsValid(), "CRasterImage(name, type)");
    BYTE* bmp = nullptr;
    long size = 0;
    // Encode allocates the buffer; it is freed with std::free once every reader of it is done.
    Check(image.Encode(bmp, size, RASTER_FORMAT_BMP), "Encode(buffer)");
    CRasterImage fromBuffer(bmp, (DWORD)size, RASTER_FORMAT_BMP);
    Check(fromBuffer.GetWidth() == image.GetWidth(), "CRasterImage(buffer, size, type)");
    Check(fromBuffer.Decode(bmp, (DWORD)size, RASTER_FORMAT_UNKNOWN), "Decode(buffer)");
    Check(fromBuffer.LoadResource(bmp, (DWORD)size, RASTER_FORMAT_BMP), "LoadResource");

    // A memory stream reads the encoded BMP in place.
    CRasterMemStream memory(bmp, (DWORD)size);
    CRasterImage fromStream(&memory, RASTER_FORMAT_BMP);
    Check(fromStream.IsValid(), "CRasterImage(stream, type)");
    Check(memory.Seek(0, 0) && memory.Tell() == 0 && memory.Size() == size, "CRasterMemStream::Seek, Tell, Size");
    Check(fromStream.Decode(&memory, RASTER_FORMAT_BMP), "Decode(stream)");
    // A BMP begins with 'B', the first byte of its "BM" signature.
    Check(memory.Seek(0, 0) && memory.GetC() == 'B' && !memory.Eof() && memory.Error() == 0,
          "CRasterMemStream::GetC, Eof, Error");
    BYTE two[2];
    Check(memory.Read(two, 1, 2) == 2 && memory.Flush(), "CRasterMemStream::Read, Flush");
    Check(memory.GetBuffer(true) == bmp && memory.Close(), "CRasterMemStream::GetBuffer, Close");
    // fmemopen gives a read-only FILE over the same BMP bytes.
    FILE* file = fmemopen(bmp, (size_t)size, "rb");
    CRasterImage fromFile(file, RASTER_FORMAT_BMP);
    Check(fromFile.IsValid(), "CRasterImage(FILE*, type)");
    std::rewind(file);
    Check(fromFile.Decode(file, RASTER_FORMAT_BMP), "Decode(FILE*)");
    std::fclose(file);
    std::free(bmp);

    CRasterMemStream written;
    Check(written.Open() && image.Encode(&written, RASTER_FORMAT_PNG), "Encode(stream)");
    Check(written.PutC(0) && written.Write("x", 1, 1) == 1, "CRasterMemStream::PutC, Write");
    CRasterImage* pages[1] = {&image};
    // Encoding several pages as BMP is expected to fail.
    Check(!image.Encode(&written, pages, 1, RASTER_FORMAT_BMP), "Encode(stream, pages)");
    char* text = nullptr;
    size_t textSize = 0;
    // open_memstream collects the writes in a buffer that grows; it is freed after fclose.
    FILE* out = open_memstream(&text, &textSize);
    Check(image.Encode(out, RASTER_FORMAT_BMP), "Encode(FILE*)");
    Check(!image.Encode(out, pages, 1, RASTER_FORMAT_BMP), "Encode(FILE*, pages)");
    std::fclose(out);
    std::free(text);
    MemProbe probe;
    probe.CallProtected();

    char saved[] = "/tmp/raster-consumer-XXXXXX";
    // mkstemp replaces the XXXXXX and creates the file. Its descriptor is closed so Save can write
    // by name, and the file is removed at the end.
    const int descriptor = mkstemp(saved);
    Check(descriptor >= 0, "a scratch file");
    close(descriptor);
    Check(image.Save(saved, RASTER_FORMAT_BMP), "Save");
    Check(image.Load(saved, RASTER_FORMAT_BMP), "Load");
    CRasterFileStream stream;
    Check(stream.Open(saved, "rb"), "CRasterFileStream::Open");
    // Whence 2 seeks to the end, as SEEK_END does, so Tell then equals Size.
    Check(stream.Size() > 0 && stream.Seek(0, 2) && stream.Tell() == stream.Size(),
          "CRasterFileStream::Size, Seek, Tell");
    Check(stream.Seek(0, 0) && stream.GetC() == 'B' && !stream.Eof() && stream.Error() == 0,
          "CRasterFileStream::GetC, Eof, Error");
    Check(stream.Read(two, 1, 2) == 2 && stream.Flush(), "CRasterFileStream::Read, Flush");
    Check(stream.Close(), "CRasterFileStream::Close");
    FILE* scratch = std::tmpfile();
    {
        // The stream is built over an open FILE and leaves scope before the file is closed.
        CRasterFileStream over(scratch);
        Check(over.PutC('x') && over.Write("yz", 1, 2) == 2, "CRasterFileStream::PutC, Write");
    }
    std::fclose(scratch);
    std::remove(saved);

    // What another program relies on: the file round-trips as BMP and JPEG.
    for (DWORD format : {DWORD(RASTER_FORMAT_BMP), DWORD(RASTER_FORMAT_JPG)}) {
        BYTE* bytes = nullptr;
        long length = 0;
        Check(image.Encode(bytes, length, format), "encode for the round trip");
        CRasterImage again(bytes, (DWORD)length, format);
        std::free(bytes);
        Check(again.IsValid() && again.GetWidth() == image.GetWidth() && again.GetHeight() == image.GetHeight(),
              "round trip");
    }
}

void JpegMembers(const CRasterImage& image)
{
    BYTE* jpeg = nullptr;
    long length = 0;
    CRasterImage source(image);
    // The picture from the command line, encoded as a JPEG in memory, is the input for every codec
    // call below.
    Check(source.Encode(jpeg, length, RASTER_FORMAT_JPG), "encode a JPEG");
    CRasterImageJPG codec;
    CRasterMemStream stream(jpeg, (DWORD)length);
    // The check expects no Exif data in this JPEG.
    Check(!codec.DecodeExif(&stream), "CRasterImageJPG::DecodeExif(stream)");
    Check(codec.Decode(&stream) && codec.GetWidth() == image.GetWidth(), "CRasterImageJPG::Decode(stream)");
    CRasterImageJPG copy(codec);
    CRasterImageJPG assigned;
    assigned = copy;
    Check(assigned.GetWidth() == codec.GetWidth(), "CRasterImageJPG copy and assignment");
    CRasterMemStream out;
    Check(out.Open() && assigned.Encode(&out), "CRasterImageJPG::Encode(stream)");
    FILE* file = fmemopen(jpeg, (size_t)length, "rb");
    Check(!codec.DecodeExif(file), "CRasterImageJPG::DecodeExif(FILE*)");
    Check(codec.Decode(file), "CRasterImageJPG::Decode(FILE*)");
    std::fclose(file);
    char* text = nullptr;
    size_t textSize = 0;
    FILE* written = open_memstream(&text, &textSize);
    Check(codec.Encode(written), "CRasterImageJPG::Encode(FILE*)");
    std::fclose(written);
    std::free(text);

    // A second stream over the same bytes, so the section reader starts at the beginning.
    CRasterMemStream sections(jpeg, (DWORD)length);
    CExifReader reader;
    // The frame width the reader records must match the picture's width.
    Check(reader.ReadSections(&sections) && reader.Record().frameWidth == (LONG)image.GetWidth(),
          "CExifReader::ReadSections");
    const BYTE block[] = {'E', 'x', 'i', 'f', 0, 0, 'X', 'X'};
    Check(!reader.ReadExifBlock(block, sizeof block + 2), "CExifReader::ReadExifBlock");
    float factor = 0;
    Check(CExifReader::UnitFactor(2, factor) && factor == 1.0f, "CExifReader::UnitFactor");
    std::free(jpeg);
}

void ProcessingMembers()
{
    // A 16 by 12 gradient gives the geometry and filter calls varied input.
    CRasterImage image(16, 12, 24, 0);
    for (long y = 0; y < 12; ++y)
        for (long x = 0; x < 16; ++x)
            image.SetPixelColor(x, y, RGBQUAD{BYTE(x * 15), BYTE(y * 20), BYTE((x + y) * 7), 0});
    CRasterImage target;
    Check(image.Flip() && image.Mirror(), "Flip, Mirror");
    Check(image.RotateLeft(&target) && image.RotateRight(&target) && image.Rotate180(&target), "quarter turns");
    Check(image.Rotate(0.3f, &target), "Rotate");
    Check(image.CropRotatedRectangle(2, 2, 6, 4, 0.1f, &target), "CropRotatedRectangle");
    Check(image.Skew(0.1f, 0.0f, 0, 0), "Skew");
    Check(image.Expand(1, 1, 1, 1, RGBQUAD{}, &target), "Expand(left, top, right, bottom)");
    Check(image.Expand(20, 20, RGBQUAD{}, &target), "Expand(width, height)");
    Check(image.CircleTransform(0, 0, 0), "CircleTransform");
    Check(image.Resample(8, 6, 1, &target), "Resample");
    Check(image.Thumbnail(8, 8, RGBQUAD{}, &target), "Thumbnail");
    CRasterImage bits(image);
    // Colour depth goes down to 8 bits and back up to 24.
    Check(bits.DecreaseBpp(8, false, nullptr, 0) && bits.IncreaseBpp(24), "DecreaseBpp, IncreaseBpp");
    CRasterImage dithered(image);
    Check(dithered.Dither(0), "Dither");
    CRasterImage grey(image);
    Check(grey.GrayScale() && grey.Negative(), "GrayScale, Negative");

    const RGBQUAD c{40, 80, 160, 0};
    (void)CRasterImage::HSLtoRGB(CRasterImage::RGBtoHSL(c));
    (void)CRasterImage::HSLtoRGB((COLORREF)0x00808080);
    (void)CRasterImage::YUVtoRGB(CRasterImage::RGBtoYUV(c));
    (void)CRasterImage::YIQtoRGB(CRasterImage::RGBtoYIQ(c));
    (void)CRasterImage::XYZtoRGB(CRasterImage::RGBtoXYZ(c));
    // The same four images are reused by every split, each split overwriting them.
    CRasterImage r, g, b, k;
    Check(image.SplitRGB(&r, &g, &b), "SplitRGB");
    Check(image.SplitYUV(&r, &g, &b) && image.SplitYIQ(&r, &g, &b) && image.SplitXYZ(&r, &g, &b), "Split");
    Check(image.SplitHSL(&r, &g, &b) && image.SplitCMYK(&r, &g, &b, &k), "SplitHSL, SplitCMYK");
    CRasterImage combined;
    Check(combined.Combine(&r, &g, &b, nullptr, 0), "Combine");
    CRasterImage hues(4, 4, 8, 0);
    hues.HuePalette(1.0f);
    Check(image.Colorize(100, 50), "Colorize");

    // A 3 by 3 kernel of ones.
    const long kernel[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    Check(image.Filter(kernel, 3, 9, 0), "Filter");
    Check(image.Erode(3) && image.Dilate(3) && image.Median(3), "Erode, Dilate, Median");
    Check(image.Contour() && image.Jitter(1), "Contour, Jitter");
    Check(image.Repair(0.25f, 1, 0), "Repair");
    Check(image.UnsharpMask(1.0f, 0.5f, 0), "UnsharpMask");

    // Two 8 by 8 grey planes, both filled with 128.
    CRasterImage re(8, 8, 8, 0), im(8, 8, 8, 0);
    re.SetGrayPalette();
    im.SetGrayPalette();
    re.Clear(128);
    im.Clear(128);
    Check(re.FFT2(&re, &im, nullptr, nullptr, 1, false, false), "FFT2");

    // The protected members run last, through the derived class.
    Probe probe;
    probe.CallProtected();
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the picture's path, is accepted; anything else returns 2.
    if (argc != 2)
        return 2;
    // Decoded once here for the final size and the JPEG checks; DispatchAndStreamMembers decodes
    // the same file again.
    CRasterImage image(argv[1], RASTER_FORMAT_UNKNOWN);
    if (!image.IsValid()) {
        std::fprintf(stderr, "decode: %s\n", image.GetLastError());
        return 1;
    }
    CoreMembers();
    PaletteMembers();
    BitmapMembers();
    DrawingMembers();
    PointAndAlphaMembers();
    DispatchAndStreamMembers(argv[1]);
    JpegMembers(image);
    ProcessingMembers();
    // Any failed check makes the exit status 1, after all the groups have run.
    if (g_failures)
        return 1;
    // Only a fully passing run prints width by height, for example "640x480".
    std::printf("%ux%u\n", image.GetWidth(), image.GetHeight());
    return 0;
}
