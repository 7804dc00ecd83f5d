// Image objects: loading by extension, placement from control points, light
// kept relative to the decoded picture, the pick-up counting rows from the
// top, drawing into a memory surface, clones with their own pixels, unit
// conversions, and the stored row (property record and picture) round-tripping.
#include "tests/model/objects/LayerTestSupport.h"
#include "tests/model/objects/SurfaceTestSupport.h"

#include "model/objects/MapImage.h"
#include "raster/stream/RasterStream.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

// Pictures from bmpsuite's g folder, under the test data folder that the KV_TEST_DATA_DIR macro
// names.
const std::string kSuite = std::string(KV_TEST_DATA_DIR) + "/bmpsuite/g/";

Bytes ReadFile(const std::string& path)
{
    // A file that cannot be opened leaves the stream failed, so the two iterators meet at once and
    // an empty Bytes comes back.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 24-bit picture whose pixel (x, y from the top) is (x * 20, y * 30, 100 + x + y).
CRasterImage Gradient(int width, int height)
{
    CRasterImage image(width, height, 24);
    // CRasterImage keeps row 0 at the bottom, so row y from the top is written to height - 1 - y,
    // and RGBQUAD lists blue, green, red. At (2, 1) this gives blue 103, green 30, red 40. BYTE()
    // keeps only the low eight bits, so large pictures such as the 200 x 100 one below repeat
    // their colours instead of failing.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelColor(x, height - 1 - y,
                                RGBQUAD{BYTE(100 + x + y), BYTE(y * 30), BYTE(x * 20), 0});
    return image;
}

bool SameColour(RGBQUAD a, RGBQUAD b)
{
    // Only the three colour channels count; rgbReserved is left out.
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

// The drawn picture's pixels, top row first.
std::vector<RGBQUAD> Pixels(const CMapImage& image)
{
    std::vector<RGBQUAD> pixels;
    const CSize size = image.GetImageSize();
    // Row by row from y = 0, which the map image's pick-up counts from the top, so index y * width
    // + x holds pixel (x, y).
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            pixels.push_back(image.GetPixelColor(x, y));
    return pixels;
}

bool SamePixels(const std::vector<RGBQUAD>& a, const std::vector<RGBQUAD>& b)
{
    // Pictures of different pixel counts differ at once; otherwise every pixel is compared by its
    // colour channels.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameColour(a[i], b[i]))
            return false;
    return true;
}

class ImageObject : public LayerFile {
protected:
    // Writes `picture` as a file of `format` named `name` and returns its path.
    CString WritePicture(CRasterImage picture, const char* name, DWORD format)
    {
        const CString path = folder.File(name);
        // EXPECT rather than ASSERT because gtest's ASSERT needs a void function; after a failed
        // save the path still comes back, and the later load fails with its own message.
        EXPECT_TRUE(picture.Save(path, format)) << picture.GetLastError();
        return path;
    }
    CString GradientBmp(int width = 6, int height = 4)
    {
        // Format code 1 is BMP, as the extension table below maps it; every call writes over the
        // same gradient.bmp.
        return WritePicture(Gradient(width, height), "gradient.bmp", 1);
    }
};

TEST(ImageFormats, ExtensionsNameTheirFormatCodes)
{
    // The extension is what follows the last dot of the file's own name: "a.b.jpeg" gives "jpeg"
    // and code 2, while "noext", "a." and names whose only dot lies in a folder, such as
    // "/x.d/file", give "" and code 0. Several extensions share one code (jpg and jpeg 2, wmf and
    // emf 6, pnm, pgm and ppm 10), and gif has no code of its own, so it maps to 0.
    const struct {
        const char* name;
        const char* extension;
        LONG format;
    } cases[] = {
        {"a.bmp", "bmp", 1},        {"a.jpg", "jpg", 2},   {"a.b.jpeg", "jpeg", 2}, {"a.png", "png", 3},
        {"a.pcx", "pcx", 4},        {"a.wbmp", "wbmp", 5}, {"a.wmf", "wmf", 6},     {"a.emf", "emf", 6},
        {"a.jp2", "jp2", 7},        {"a.j2k", "j2k", 7},   {"a.jpc", "jpc", 8},     {"a.j2c", "j2c", 8},
        {"a.pgx", "pgx", 9},        {"a.pnm", "pnm", 10},  {"a.pgm", "pgm", 10},    {"a.ppm", "ppm", 10},
        {"a.ras", "ras", 11},       {"a.gif", "gif", 0},   {"noext", "", 0},        {"a.", "", 0},
        {"/x.d/file", "", 0},       {"c:\\x.d\\f", "", 0},
    };
    for (const auto& c : cases) {
        const CString extension = CMapImage::GetFileExtension(c.name);
        EXPECT_STREQ(extension, c.extension) << c.name;
        // The code is looked up from the extracted extension, not from the whole name.
        EXPECT_EQ(CMapImage::FormatFromExtension(extension), c.format) << c.name;
    }
}

TEST_F(ImageObject, LoadPlacesTheUpperLeftCornerAtThePoint)
{
    // Written as JPEG (code 2) under an upper-case extension.
    const CString path = WritePicture(Gradient(7, 5), "Photo.JPG", 2);
    CMapImage image;
    ASSERT_TRUE(image.LoadFromFile(path, 10, 20));
    EXPECT_EQ(image.GetImageFormat(), 2);
    EXPECT_EQ(image.GetImageSize(), CSize(7, 5));
    // One map unit per pixel, with map y rising upward: the 7 x 5 picture spans x 10 to 17 and
    // hangs below the point, y 15 to 20.
    EXPECT_EQ(image.GetBoundary(), CDoubleRect(10.0, 15.0, 17.0, 20.0));
}

TEST_F(ImageObject, NamesWithoutExtensionAndUndecodableFilesAreRefused)
{
    const CString bmp = GradientBmp();
    const CString bare = folder.File("bare");
    // The copy holds a valid BMP, so its refusal comes from the name alone.
    std::filesystem::copy_file(bmp.GetString(), bare.GetString());
    const CString junk = folder.File("junk.png");
    // The temporary stream writes and closes at the end of the statement.
    std::ofstream(junk.GetString()) << "not a picture";

    // A name without an extension, bytes that no decoder takes, and a file that does not exist.
    for (const CString& path : {bare, junk, folder.File("missing.bmp")}) {
        CMapImage image;
        EXPECT_FALSE(image.LoadFromFile(path, 0, 0)) << path.GetString();
        EXPECT_FALSE(image.HasImage());
        // A refused load leaves no picture and an empty boundary rather than a partial one.
        EXPECT_EQ(image.GetBoundary(), CDoubleRect());
    }
}

TEST_F(ImageObject, AnUnknownExtensionTakesTheFormatFoundByContent)
{
    // The JPEG-2000 family's members (one codec reads them all) each by its own code.
    for (DWORD format : {1u, 2u, 3u, 7u, 8u, 10u, 11u}) {
        SCOPED_TRACE(format);
        CRasterImage picture = Gradient(3, 2);
        // ".dat" maps to no format, so the code reported after loading is the one found in the
        // bytes; each format writes its own file.
        const CString path = folder.File(("picture" + std::to_string(format) + ".dat").c_str());
        ASSERT_TRUE(picture.Save(path, format)) << picture.GetLastError();
        CMapImage image;
        ASSERT_TRUE(image.LoadFromFile(path, 0, 0));
        EXPECT_EQ(image.GetImageFormat(), (LONG)format);
        EXPECT_EQ(image.GetImageSize(), CSize(3, 2));
    }
    // PGX holds grey pictures only.
    CRasterImage grey(3, 2, 8, 0);
    // PGX (code 9) needs a grey picture, hence the grey palette on an 8-bit image filled with one
    // index.
    grey.SetGrayPalette();
    grey.Clear(77);
    const CString pgx = folder.File("grey.dat");
    ASSERT_TRUE(grey.Save(pgx, 9)) << grey.GetLastError();
    CMapImage image;
    ASSERT_TRUE(image.LoadFromFile(pgx, 0, 0));
    EXPECT_EQ(image.GetImageFormat(), 9);
}

TEST_F(ImageObject, TwoControlPointsPlaceTheImage)
{
    const CString path = WritePicture(Gradient(200, 100), "big.bmp", 1);
    CMapImage image;
    // The load places the picture at (-5, -5); the control points below move it away from there.
    ASSERT_TRUE(image.LoadFromFile(path, -5, -5));
    const CDoubleRect loaded = image.GetBoundary();

    // The same image x as the first point: no pair, nothing moves.
    image.AddControlPoint(0, 0, CFloatPoint(1000, 2000));
    image.AddControlPoint(0, 50, CFloatPoint(1000, 2100));
    EXPECT_EQ(image.GetBoundary(), loaded);

    image.AddControlPoint(100, 50, CFloatPoint(1100, 2100));
    // Paired with the first point: the x scale is (1100 - 1000) / (100 - 0) = 1 unit per pixel and
    // the y scale is (2100 - 2000) / (50 - 0) = 2, so 200 x 100 pixels cover 200 x 200 units from
    // (1000, 2000), with map y growing as the rows go down.
    EXPECT_EQ(image.GetBoundary(), CDoubleRect(1000.0, 2000.0, 1200.0, 2200.0));

    // North up: map y falls as rows go down; the rectangle is still proper.
    CImageControlPointList northUp;
    northUp.AddTail(CImageControlPoint{0, 0, CFloatPoint(500, 900)});
    northUp.AddTail(CImageControlPoint{200, 100, CFloatPoint(900, 700)});
    northUp.AddTail(CImageControlPoint{7, 7, CFloatPoint(0, 0)}); // further points are not used
    image.SetControlPoints(northUp);
    // The x scale is (900 - 500) / 200 = 2 and the y scale is (700 - 900) / 100 = -2, so x runs
    // from 500 to 900 and y from 700 to 900; left lies below right and bottom below top, whatever
    // the signs.
    EXPECT_EQ(image.GetBoundary(), CDoubleRect(500.0, 700.0, 900.0, 900.0));
    // SetControlPoints replaces the three points added before with the new list, including its
    // unused point.
    EXPECT_EQ(image.GetControlPoints().GetCount(), 3);
}

TEST_F(ImageObject, PickUpCountsRowsFromTheTopOfThePicture)
{
    // A picture made by others, compared with what ImageMagick reads from it.
    const std::string file = kSuite + "rgb24.bmp";
    CMapImage image;
    ASSERT_TRUE(image.LoadFromFile(file.c_str(), 0, 0));
    const CSize size = image.GetImageSize();
    ASSERT_GT(size.cx, 0);
    const std::string ppm = folder.File("peer.ppm").GetString();
    // convert writes the picture as 8-bit binary PPM; when it cannot run, the test is skipped
    // rather than failed.
    if (std::system(("/usr/bin/convert '" + file + "' -depth 8 '" + ppm + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    const Bytes peer = ReadFile(ppm);
    // "P6\n<w> <h>\n255\n" then rows from the top.
    int width = 0, height = 0, maxval = 0, offset = 0;
    // %n stores how many characters were read so far and is not counted in the return value, hence
    // 3.
    ASSERT_EQ(std::sscanf(reinterpret_cast<const char*>(peer.data()), "P6 %d %d %d%n", &width, &height, &maxval,
                          &offset),
              3);
    ASSERT_EQ(CSize(width, height), size);
    // One whitespace character follows maxval before the raster starts.
    const BYTE* rgb = peer.data() + offset + 1;
    for (const CPoint p : {CPoint(0, 0), CPoint(size.cx - 1, 0), CPoint(3, size.cy - 1), CPoint(40, 10)}) {
        // Rows run from the top, three bytes per pixel in red, green, blue order.
        const BYTE* expected = rgb + 3 * (size_t(p.y) * width + p.x);
        const RGBQUAD c = image.GetPixelColor(p.x, p.y);
        EXPECT_EQ(c.rgbRed, expected[0]) << p.x << "," << p.y;
        EXPECT_EQ(c.rgbGreen, expected[1]) << p.x << "," << p.y;
        EXPECT_EQ(c.rgbBlue, expected[2]) << p.x << "," << p.y;
    }
    // One column past the right edge reads as all zero rather than failing.
    const RGBQUAD outside = image.GetPixelColor(size.cx, 0);
    EXPECT_TRUE(SameColour(outside, RGBQUAD{0, 0, 0, 0}));
}

TEST_F(ImageObject, LightIsAlwaysWorkedOutFromTheDecodedPicture)
{
    CMapImage image;
    ASSERT_TRUE(image.LoadFromFile(GradientBmp(), 0, 0));
    const std::vector<RGBQUAD> original = Pixels(image);

    // Repaints without a change never wear the picture down.
    for (int i = 0; i < 5; ++i)
        image.DrawPreview(nullptr, 0, 0, 0, 0, 10, 10, 0, 0);
    EXPECT_TRUE(SamePixels(Pixels(image), original));

    // A slider path driven into the limits and Cancel's opposite change.
    image.AdjustLight(200, 0);
    // Shown brightness 200 - 150 = 50, and contrast 40.
    image.AdjustLight(-150, 40);
    EXPECT_EQ(image.GetShownBrightness(), 50);
    EXPECT_EQ(image.GetShownContrast(), 40);
    CRasterImage expected(image.GetOriginal());
    // The expectation applies the totals to the decoded original, brightness first, rather than
    // replaying the changes one by one.
    expected.Light(50, 0);
    expected.Light(0, 40);
    // The map image counts rows from the top and CRasterImage from the bottom: in a 4-row picture,
    // row 1 from the top is stored row 4 - 1 - 1 = 2.
    EXPECT_TRUE(SameColour(image.GetPixelColor(2, 1), expected.GetPixelColor(2, 2)));
    image.AdjustLight(-50, -40);
    // With both totals back at zero, the pixels match the decoded ones exactly, because they are
    // worked out from the original again.
    EXPECT_TRUE(SamePixels(Pixels(image), original));
    // AdjustLight changes only what is shown.
    EXPECT_EQ(image.m_nBrightness, 0); // the stored values are the dialog's to set
}

// 2 x 2 pixels: red, green on top; blue, white below.
CRasterImage FourColours()
{
    CRasterImage picture(2, 2, 24);
    // Row 1 is the top of a 2-row picture.
    picture.SetPixelColor(0, 1, RGB(255, 0, 0));
    picture.SetPixelColor(1, 1, RGB(0, 255, 0));
    picture.SetPixelColor(0, 0, RGB(0, 0, 255));
    picture.SetPixelColor(1, 0, RGB(255, 255, 255));
    return picture;
}

TEST_F(ImageObject, DrawStretchesIntoTheDeviceRectangle)
{
    CMapImage image;
    ASSERT_TRUE(image.LoadFromFile(WritePicture(FourColours(), "four.bmp", 1), 0, 0));
    image.SetBoundary(CDoubleRect(10.0, 20.0, 30.0, 40.0)); // 20 x 20 map units

    Surface surface(64);
    const int savedHeight = g_DefaultViewHeight;
    // Drawing reads the global view height, so it is set to the surface's height here and restored
    // afterwards.
    g_DefaultViewHeight = 64;
    // Map x maps as (10 - 0) / 0.5 = 20 to (30 - 0) / 0.5 = 60; map y maps as 64 - (40 - 8) / 0.5
    // = 0 for the top and 64 - (20 - 8) / 0.5 = 40 for the bottom.
    double originX = 0, originY = 8, zoom = 0.5; // 40 x 40 pixels from (20, 0)
    const RECT client = surface.Client();
    image.Draw(&surface.dc, &client, &originX, &originY, &zoom);

    // Each image pixel covers a 20 x 20 block of device pixels.
    EXPECT_EQ(surface.dc.GetPixel(21, 1), RGB(255, 0, 0));
    EXPECT_EQ(surface.dc.GetPixel(58, 18), RGB(0, 255, 0));
    EXPECT_EQ(surface.dc.GetPixel(21, 38), RGB(0, 0, 255));
    EXPECT_EQ(surface.dc.GetPixel(45, 30), RGB(255, 255, 255));
    EXPECT_EQ(surface.dc.GetPixel(19, 10), RGB(255, 255, 255)); // outside: the surface
    // A background that no picture colour matches, so untouched pixels can be told from white.
    surface.dc.FillSolidRect(0, 0, 64, 64, RGB(1, 2, 3));
    image.Draw(&surface.dc, &client, &originX, &originY, &zoom);
    // Restored before the checks, which read only the surface.
    g_DefaultViewHeight = savedHeight;
    // (59, 39) is the last pixel inside the rectangle.
    EXPECT_EQ(surface.dc.GetPixel(59, 39), RGB(255, 255, 255));
    // The rectangle ends before its right and bottom edges.
    EXPECT_EQ(surface.dc.GetPixel(40, 40), RGB(1, 2, 3));
    EXPECT_EQ(surface.dc.GetPixel(60, 20), RGB(1, 2, 3));
}

// The four corners of an image drawn over (20, 0) - (60, 40) of a 64-pixel
// surface: top left, top right, bottom left, bottom right.
std::array<COLORREF, 4> DrawnCorners(CMapImage& image, COLORREF background = RGB(1, 2, 3))
{
    // The same view as in the test above: the image's map rectangle, 10-30 by 20-40, lands on
    // device (20, 0) - (60, 40), and each sample lies one pixel in from a corner.
    Surface surface(64);
    surface.dc.FillSolidRect(0, 0, 64, 64, background);
    const int savedHeight = g_DefaultViewHeight;
    g_DefaultViewHeight = 64;
    double originX = 0, originY = 8, zoom = 0.5;
    const RECT client = surface.Client();
    image.Draw(&surface.dc, &client, &originX, &originY, &zoom);
    g_DefaultViewHeight = savedHeight;
    return {surface.dc.GetPixel(21, 1), surface.dc.GetPixel(58, 1), surface.dc.GetPixel(21, 38),
            surface.dc.GetPixel(58, 38)};
}

TEST_F(ImageObject, ThePictureLiesAsItsControlPointsSay)
{
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
    const struct {
        const char* what;
        CFloatPoint topLeft, bottomRight; // where pixels (0, 0) and (2, 2) go
        std::array<COLORREF, 4> corners;
    } cases[] = {
        {"north up", {10, 40}, {30, 20}, {red, green, blue, white}},
        {"y scale positive: upside down", {10, 20}, {30, 40}, {blue, white, red, green}},
        {"x scale negative: mirrored", {30, 40}, {10, 20}, {green, red, white, blue}},
        {"both", {30, 20}, {10, 40}, {white, blue, green, red}},
    };
    CMapImage image;
    ASSERT_TRUE(image.LoadFromFile(WritePicture(FourColours(), "four.bmp", 1), 0, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CImageControlPointList points;
        points.AddTail(CImageControlPoint{0, 0, c.topLeft});
        points.AddTail(CImageControlPoint{2, 2, c.bottomRight});
        // Each case replaces the control points. Picture point (2, 2) is the outer corner past the
        // last pixel of the 2 x 2 picture, so the two points span it whole.
        image.SetControlPoints(points);
        EXPECT_EQ(image.GetBoundary(), CDoubleRect(10.0, 20.0, 30.0, 40.0)); // normalised all the same
        EXPECT_EQ(DrawnCorners(image), c.corners);
        // The picture itself is not turned: the pick-up still reads red at (0, 0).
        EXPECT_TRUE(SameColour(image.GetPixelColor(0, 0), RGBQUAD{0, 0, 255, 0}));
    }
    // A light change after the placement is drawn turned over too: the top
    // left shows the darkened white of the picture's bottom right.
    image.AdjustLight(-60, 0);
    // Read back through the pick-up, so the expectation is whatever the light change made of
    // white.
    const COLORREF darkWhite = CRasterImage::RGBQUADtoRGB(image.GetPixelColor(1, 1));
    EXPECT_NE(darkWhite, white);
    EXPECT_EQ(DrawnCorners(image)[0], darkWhite);
    // Without a placing pair the picture lies as read.
    CImageControlPointList single;
    single.AddTail(CImageControlPoint{0, 0, CFloatPoint(30, 20)});
    // One point gives no pair, so the boundary stays 10-30 by 20-40 and the samples still fall
    // inside it.
    image.SetControlPoints(single);
    // +60 undoes the -60, so the corners can be compared with exact colours.
    image.AdjustLight(60, 0);
    EXPECT_EQ(DrawnCorners(image), (std::array<COLORREF, 4>{red, green, blue, white}));
}

TEST_F(ImageObject, TheTransparentColourIsLeftUnpaintedAtEveryDepth)
{
    const COLORREF background = RGB(1, 2, 3);
    // A true-colour picture, and the same picture with a palette (whose
    // unused entries are black).
    CRasterImage palette(2, 2, 8);
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    for (BYTE i = 0; i < 4; ++i) {
        palette.SetPaletteColor(i, colours[i]);
        // For i = 0..3, index i goes to column i % 2 and row 1 - i / 2 from the bottom: red and
        // green on the top row, blue and white below, as in FourColours.
        palette.SetPixelIndex(i % 2, 1 - i / 2, i);
    }
    for (const auto& [name, picture] : {std::pair{"true.bmp", FourColours()}, std::pair{"palette.bmp", palette}}) {
        SCOPED_TRACE(name);
        CMapImage image;
        ASSERT_TRUE(image.LoadFromFile(WritePicture(picture, name, 1), 0, 0));
        image.SetBoundary(CDoubleRect(10.0, 20.0, 30.0, 40.0));
        // Choosing the colour alone does not enable it.
        image.SetTransparentColor(RGB(0, 255, 0));
        EXPECT_EQ(DrawnCorners(image, background)[1], RGB(0, 255, 0)) << "not enabled: drawn";
        image.SetTransparent(1);
        const std::array<COLORREF, 4> corners = DrawnCorners(image, background);
        // Only the green top-right pixel lets the background through.
        EXPECT_EQ(corners, (std::array<COLORREF, 4>{RGB(255, 0, 0), background, RGB(0, 0, 255), RGB(255, 255, 255)}));
        // Drawing leaves the picture's own transparency as decoding left it.
        EXPECT_EQ(image.GetDrawnImage().GetTransIndex(), -1);
        EXPECT_FALSE(image.GetDrawnImage().AlphaPaletteIsEnabled());
        image.SetTransparent(0);
        EXPECT_EQ(DrawnCorners(image, background)[1], RGB(0, 255, 0));
    }

    // A photograph of one colour: the colour picked from it is transparent everywhere.
    CRasterImage flat(16, 16, 24);
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 16; ++x)
            flat.SetPixelColor(x, y, RGB(120, 160, 40));
    CMapImage photo;
    ASSERT_TRUE(photo.LoadFromFile(WritePicture(flat, "flat.jpg", 2), 0, 0));
    ASSERT_EQ(photo.GetImageFormat(), 2);
    photo.SetBoundary(CDoubleRect(10.0, 20.0, 30.0, 40.0));
    // The colour is taken from the decoded picture rather than RGB(120, 160, 40), since JPEG's
    // lossy compression may shift it.
    photo.SetTransparentColor(CRasterImage::RGBQUADtoRGB(photo.GetPixelColor(5, 5)));
    photo.SetTransparent(1);
    // All four samples show the background, so every sampled pixel decoded to that one colour.
    EXPECT_EQ(DrawnCorners(photo, background), (std::array<COLORREF, 4>{background, background, background, background}));
}

TEST_F(ImageObject, DrawLeavesTheTransparentIndexUnpainted)
{
    CRasterImage picture(4, 4, 8);
    picture.SetPaletteColor(0, RGB(10, 20, 30));
    picture.SetPaletteColor(1, RGB(200, 100, 0));
    // A chequer board whose top-left pixel (stored row 3) is transparent.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.SetPixelIndex(x, y, (x + y) % 2 ? 1 : 0);
    // Index 1 is the transparent one: the pixels where x + y is odd.
    picture.SetTransIndex(1);
    const CString path = folder.File("holes.png");
    // Skips rather than fails when there is no PNG encoder.
    if (!picture.Save(path, 3))
        GTEST_SKIP() << "no PNG encoder: " << picture.GetLastError();
    CMapImage image;
    ASSERT_TRUE(image.LoadFromFile(path, 0, 0));
    if (image.GetOriginal().GetTransIndex() < 0)
        GTEST_SKIP() << "the PNG codec keeps no transparent index";
    image.SetBoundary(CDoubleRect(0.0, 0.0, 4.0, 4.0));
    // No transparent colour is set, so the holes follow the index the picture was decoded with.
    image.SetTransparent(1);

    Surface surface(16);
    const int savedHeight = g_DefaultViewHeight;
    g_DefaultViewHeight = 16;
    surface.dc.FillSolidRect(0, 0, 16, 16, RGB(0, 0, 255));
    // With view height 16, map x 0 to 4 covers device 0 to 16, and map y 4 lands at 16 - (4 - 0) /
    // 0.25 = 0.
    double originX = 0, originY = 0, zoom = 0.25; // 16 x 16 pixels, 4 per image pixel
    const RECT client = surface.Client();
    image.Draw(&surface.dc, &client, &originX, &originY, &zoom);
    g_DefaultViewHeight = savedHeight;
    // Device (1, 1) is image (0, 0), stored row 3: (0 + 3) % 2 = 1, transparent, so the blue fill
    // shows. Device (5, 1) is image (1, 0): (1 + 3) % 2 = 0, colour 0. Device (5, 5) is image (1,
    // 1), stored row 2, odd again.
    EXPECT_EQ(surface.dc.GetPixel(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(surface.dc.GetPixel(5, 1), RGB(10, 20, 30));
    EXPECT_EQ(surface.dc.GetPixel(1, 5), RGB(10, 20, 30));
    EXPECT_EQ(surface.dc.GetPixel(5, 5), RGB(0, 0, 255));
}

TEST_F(ImageObject, ACloneHasItsOwnPixels)
{
    CMapImage image;
    ASSERT_TRUE(image.LoadFromFile(GradientBmp(), 3, 9));
    image.AddControlPoint(0, 0, CFloatPoint(100, 200));
    image.AddControlPoint(6, 4, CFloatPoint(160, 160));
    // The boundary set by hand differs from the one the two points give, and the clone must keep
    // it.
    image.SetBoundary(CDoubleRect(1.0, 2.0, 3.0, 4.0)); // moved by the user since
    image.AdjustLight(30, 0);
    const std::vector<RGBQUAD> shown = Pixels(image);

    // Clone returns a CMapObject*, hence the cast; the unique_ptr owns the copy.
    std::unique_ptr<CMapImage> clone(static_cast<CMapImage*>(image.Clone(nullptr)));
    EXPECT_EQ(clone->GetBoundary(), image.GetBoundary());
    EXPECT_EQ(clone->GetControlPoints().GetCount(), 2);
    EXPECT_TRUE(SamePixels(Pixels(*clone), shown));
    // Separate pixel buffers, so a light change on one cannot reach the other.
    EXPECT_NE(clone->GetOriginal().GetDIB(), image.GetOriginal().GetDIB());

    clone->AdjustLight(-30, 0);
    EXPECT_TRUE(SamePixels(Pixels(image), shown));
    image.AdjustLight(-30, 0);
    // The same change made on the original brings both to the same pixels again.
    EXPECT_TRUE(SamePixels(Pixels(*clone), Pixels(image)));
}

TEST_F(ImageObject, ScalingAndUnitConversionsMoveBoundaryAndControlPoints)
{
    CMapImage image;
    ASSERT_TRUE(image.LoadFromFile(GradientBmp(), 0, 0));
    image.AddControlPoint(0, 0, CFloatPoint(100, 400));
    image.AddControlPoint(6, 4, CFloatPoint(160, 360));
    // (0, 0) goes to (100, 400) and (6, 4) to (160, 360): 60 / 6 = 10 units per pixel across and
    // -40 / 4 = -10 down, giving 100-160 by 360-400.
    ASSERT_EQ(image.GetBoundary(), CDoubleRect(100.0, 360.0, 160.0, 400.0));

    double factor = 2;
    // Scale returns 1 and moves the control points' map points along with the boundary: (100, 400)
    // becomes (200, 800).
    EXPECT_EQ(image.Scale(&factor), 1);
    EXPECT_EQ(image.GetBoundary(), CDoubleRect(200.0, 720.0, 320.0, 800.0));
    EXPECT_EQ(image.GetControlPoints().GetHead().mapPoint.x, 200.0f);
    EXPECT_EQ(image.GetControlPoints().GetHead().mapPoint.y, 800.0f);

    double a = 1, b = 1;
    const CDoubleRect linear = image.GetBoundary();
    // The conversion returns 1, and the boundary changes with it.
    EXPECT_EQ(image.LinearToAngular(&a, &b, 0), 1);
    EXPECT_NE(image.GetBoundary(), linear);
    // The placement from the converted points is the converted rectangle.
    CImageControlPointList same;
    // GetNext returns the element at pos and advances pos, which becomes null after the tail.
    for (POSITION pos = image.GetControlPoints().GetHeadPosition(); pos;)
        same.AddTail(image.GetControlPoints().GetNext(pos));
    // Placing from the converted points recomputes the boundary from them.
    image.SetControlPoints(same);
    const CDoubleRect angular = image.GetBoundary();
    EXPECT_EQ(image.AngularToLinear(&a, &b), 1);
    // Compared within 1e-3 rather than exactly, since the round trip goes through floating-point
    // conversions and float map points.
    EXPECT_NEAR(image.GetBoundary().left, linear.left, 1e-3);
    EXPECT_NEAR(image.GetBoundary().top, linear.top, 1e-3);
    EXPECT_GT(angular.Width(), 0);

    double infinite = HUGE_VAL;
    const CDoubleRect before = image.GetBoundary();
    // An infinite factor is refused with 0, and nothing moves.
    EXPECT_EQ(image.Scale(&infinite), 0);
    EXPECT_EQ(image.GetBoundary(), before);
}

// ---------------------------------------------------------------- the stored row
using ImageRow = ImageObject;

TEST_F(ImageRow, RoundTripsByteExactlyThroughALayerFile)
{
    const CString path = GradientBmp(6, 4);
    const Bytes file = ReadFile(path.GetString());
    auto image = std::make_unique<CMapImage>();
    ASSERT_TRUE(image->LoadFromFile(path, 0, 0));
    image->AddControlPoint(0, 0, CFloatPoint(100, 400));
    image->AddControlPoint(6, 4, CFloatPoint(160, 360));
    image->SetTransparent(1);
    image->SetTransparentColor(RGB(1, 2, 3));
    image->m_nBrightness = 25;
    image->m_nContrast = -10;
    // The stored values and the shown picture agree, so the row and the screen carry the same
    // light.
    image->AdjustLight(25, -10);
    const std::vector<RGBQUAD> shown = Pixels(*image);
    layer->AddObject(image.get(), TRUE);
    const int id = image->GetMapeID();

    const std::optional<Bytes> property = Blob("mapeProperty", id);
    ASSERT_TRUE(property);
    // 292 fixed bytes and 16 per control point; with two points here that makes 324.
    ASSERT_EQ(property->size(), 292u + 2 * 16);
    // At 272 the transparent flag, at 276 the colour, at 280 and 284 brightness and contrast as
    // signed values, and at 288 the format code (1, BMP).
    EXPECT_EQ(DwordAt(*property, 272), 1u);
    EXPECT_EQ(DwordAt(*property, 276), RGB(1, 2, 3));
    EXPECT_EQ((LONG)DwordAt(*property, 280), 25);
    EXPECT_EQ((LONG)DwordAt(*property, 284), -10);
    EXPECT_EQ(DwordAt(*property, 288), 1u);
    // Offset 292 + 16 starts the second point: its image x, 6, comes first, and its map y, 360 as
    // a float, lies 12 bytes in.
    EXPECT_EQ((LONG)DwordAt(*property, 292 + 16), 6);
    EXPECT_EQ(MapRecord::GetFloat(property->data() + 292 + 16 + 12), 360.0f);
    EXPECT_EQ(Blob("mapeGeoData", id), file); // the file's own bytes: the picture as decoded

    CMapModel other;
    CMapLayer* again = Reopen(other);
    std::unique_ptr<CMapObject> read = ReadObject(again, id);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetType(), MAP_OBJECT_IMAGE);
    auto* loaded = static_cast<CMapImage*>(read.get());
    // The boundary comes back as the control points placed it: 100-160 by 360-400.
    EXPECT_EQ(loaded->GetBoundary(), CDoubleRect(100.0, 360.0, 160.0, 400.0));
    EXPECT_EQ(loaded->GetShownBrightness(), 25);
    EXPECT_TRUE(SamePixels(Pixels(*loaded), shown)); // loading shows what the user saw

    // Written again (a copy into the layer) the row is the same, byte for byte.
    std::unique_ptr<CMapObject> copy(loaded->Clone(again));
    CSQLiteStatement stmt;
    CString sql;
    // Read straight from the table, so the copy's row is compared as it is stored.
    sql.Format("select mapeProperty, mapeGeoData from _MapGeoData where mapeID = %d;", copy->GetMapeID());
    ASSERT_EQ(again->GetDatabase()->Prepare(sql, stmt), SQLITE_OK);
    ASSERT_EQ(stmt.Step(), SQLITE_ROW);
    const BYTE* p = static_cast<const BYTE*>(stmt.ColumnBlob(0));
    const BYTE* g = static_cast<const BYTE*>(stmt.ColumnBlob(1));
    EXPECT_EQ(Bytes(p, p + stmt.ColumnBytes(0)), *property);
    EXPECT_EQ(Bytes(g, g + stmt.ColumnBytes(1)), file);
}

TEST_F(ImageRow, APictureWhoseFormatCannotBeWrittenIsStoredAsBmp)
{
    CMapImage source;
    ASSERT_TRUE(source.LoadFromFile(GradientBmp(5, 3), 0, 0));
    auto image = std::unique_ptr<CMapImage>(static_cast<CMapImage*>(source.Clone(nullptr)));
    // Code 6 is the metafile code from the extension table.
    image->SetImageFormat(6); // as a metafile would be
    image->SetMapeID(-1);
    layer->AddObject(image.get(), TRUE);
    const int id = image->GetMapeID();
    // On insert, the format falls back to BMP and the record at 288 says so; the stored picture
    // still loads to the source's pixels.
    EXPECT_EQ(image->GetImageFormat(), 1);
    EXPECT_EQ(DwordAt(*Blob("mapeProperty", id), 288), 1u);
    const std::optional<Bytes> geo = Blob("mapeGeoData", id);
    ASSERT_TRUE(geo);
    CMapImage loaded;
    LoadRow(&loaded, id);
    EXPECT_TRUE(SamePixels(Pixels(loaded), Pixels(source)));
}

TEST_F(ImageRow, ARowOfAJpegKeepsItsBytes)
{
    const CString path = WritePicture(Gradient(16, 8), "photo.jpg", 2);
    auto image = std::make_unique<CMapImage>();
    ASSERT_TRUE(image->LoadFromFile(path, 0, 0));
    layer->AddObject(image.get(), TRUE);
    // Stored as the file's own bytes, not re-encoded, and the record keeps code 2.
    EXPECT_EQ(Blob("mapeGeoData", image->GetMapeID()), ReadFile(path.GetString()));
    EXPECT_EQ(DwordAt(*Blob("mapeProperty", image->GetMapeID()), 288), 2u);
}

} // namespace
