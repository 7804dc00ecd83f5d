// The JPEG-2000 family against its peers on the same files: files OpenJPEG's
// tools, netpbm and ImageMagick make from PngSuite pictures decode to the
// pictures' pixels, and the files we write decode in those tools to ours.
#include "tests/raster/codecs/j2k/J2kTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace j2ktest;

namespace {

// Folder of the PngSuite pictures; each case appends its source name and ".png" to it.
const std::string kPngSuite = std::string(KV_TEST_DATA_DIR) + "/pngsuite/";

// True only when the shell finds all eight programs. Each test skips as a whole otherwise, so a
// partial install never runs half of the cases.
bool HavePeers()
{
    return HavePeer("opj_compress") && HavePeer("opj_decompress") && HavePeer("pnmtorast") && HavePeer("rasttopnm")
           && HavePeer("pngtopam") && HavePeer("pamtopnm") && HavePeer("pamdepth") && HavePeer("/usr/bin/convert");
}

// One case of the first test: a PngSuite picture, the shell command that turns its netpbm form
// into a file named "in", and how far each channel may differ.
struct PeerFile {
    const char* what;
    const char* source;  // PngSuite picture
    std::string command; // makes "in" from the picture's PNM "src.pnm"
    // The 16-bit and 12-bit cases use 1; every 8-bit, 4-bit and 1-bit case uses 0.
    int tolerance;       // deep samples may round either way
};

TEST(J2kPeers, FilesThePeersMakeDecodeToThePicturesPixels)
{
    if (!HavePeers())
        GTEST_SKIP() << "OpenJPEG's tools, netpbm or ImageMagick missing";
    // A few pictures go through many writers. The PGX cases pass through a code stream because
    // opj_decompress is what writes PGX. The glob "in*.pgx" takes the PGX file whatever follows
    // "in" in its name. For the 12-bit case, pamdepth rescales the samples to a maximum of 4095
    // before compressing.
    const PeerFile files[] = {
        {"raw PGM", "basn0g08", "cp src.pnm in", 0},
        {"plain PGM", "basn0g08", "pamtopnm -plain src.pnm > in", 0},
        {"raw PPM", "basn2c08", "cp src.pnm in", 0},
        {"plain PPM", "basn2c08", "pamtopnm -plain src.pnm > in", 0},
        {"16-bit PGM", "basn0g16", "cp src.pnm in", 1},
        {"16-bit plain PPM", "basn2c16", "pamtopnm -plain src.pnm > in", 1},
        {"PBM", "basn0g01", "cp src.pnm in", 0},
        {"PGM by ImageMagick", "basn0g04", "/usr/bin/convert src.pnm pgm:in", 0},
        {"1-bit Sun raster", "basn0g01", "pnmtorast src.pnm > in", 0},
        {"8-bit Sun raster, mapped and encoded", "basn0g08", "pnmtorast src.pnm > in", 0},
        {"8-bit Sun raster, colour map", "basn3p04", "pnmtorast src.pnm > in", 0},
        {"24-bit Sun raster", "basn2c08", "pnmtorast -standard src.pnm > in", 0},
        {"24-bit Sun raster, encoded", "basn2c08", "pnmtorast src.pnm > in", 0},
        {"Sun raster by ImageMagick", "basn2c08", "/usr/bin/convert src.pnm sun:in", 0},
        {"grey JPEG-2000 code stream", "basn0g08", "opj_compress -i src.pgm -o in.j2k && mv in.j2k in", 0},
        {"colour JP2", "basn2c08", "opj_compress -i src.ppm -o in.jp2 && mv in.jp2 in", 0},
        {"16-bit grey JP2", "basn0g16", "opj_compress -i src.pgm -o in.jp2 && mv in.jp2 in", 1},
        {"16-bit colour code stream", "basn2c16", "opj_compress -i src.ppm -o in.j2k && mv in.j2k in", 1},
        {"12-bit grey code stream", "basn0g16",
         "pamdepth 4095 src.pgm > d.pgm && opj_compress -i d.pgm -o in.j2k && mv in.j2k in", 1},
        {"PGX", "basn0g08", "opj_compress -i src.pgm -o t.j2k && opj_decompress -i t.j2k -o in.pgx && mv in*.pgx in",
         0},
        {"16-bit PGX", "basn0g16",
         "opj_compress -i src.pgm -o t.j2k && opj_decompress -i t.j2k -o in.pgx && mv in*.pgx in", 1},
    };
    // Each case gets a fresh temporary folder, so fixed names such as "in" and "src.pnm" never
    // meet an earlier case's files.
    for (const PeerFile& f : files) {
        SCOPED_TRACE(f.what);
        testsupport::TempFolder folder("j2k-peer-");
        // Each command first changes into the folder, so the case commands can use bare file
        // names. The path is single-quoted for the shell.
        const std::string dir = "cd '" + folder.Path() + "' && ";
        const std::string png = kPngSuite + f.source + ".png";
        // The picture as netpbm has it, under the names OpenJPEG's tools want.
        ASSERT_TRUE(RunQuietly(dir + "pngtopam '" + png + "' | pamtopnm > src.pnm && cp src.pnm src.pgm && cp src.pnm src.ppm"));
        // The command must leave a file named "in". An ASSERT failure returns from the whole test,
        // so the cases after it do not run.
        ASSERT_TRUE(RunQuietly(dir + f.command));
        CRasterImage image;
        // Each case loads with RASTER_FORMAT_JP2, even the PNM, Sun raster and PGX files. The test
        // therefore expects that one type code to read all of these kinds.
        ASSERT_TRUE(image.Load((folder.Path() + "/in").c_str(), RASTER_FORMAT_JP2)) << image.GetLastError();
        // The reference is netpbm's reading of the picture (ImageMagick would apply its gamma).
        ExpectPeerPixels(image, PeerImage::Read(folder.Path() + "/src.pnm"), f.tolerance, f.what);
    }
}

// Writes our own patterns in each format, has a peer turn each file into "out.pnm", and requires
// an exact match.
TEST(J2kPeers, OurFilesDecodeInThePeersToOurPixels)
{
    if (!HavePeers())
        GTEST_SKIP() << "OpenJPEG's tools, netpbm or ImageMagick missing";
    // The name is the file the case's command refers to, and the code is the type passed to Save.
    struct Ours {
        const char* what;
        DWORD code;
        bool colour;
        const char* name;
        std::string command; // turns our file into "out.pnm"
    } cases[] = {
        {"grey JP2", RASTER_FORMAT_JP2, false, "ours.jp2", "opj_decompress -i ours.jp2 -o o.pgm && pamtopnm o.pgm > out.pnm"},
        {"colour JP2", RASTER_FORMAT_JP2, true, "ours.jp2", "opj_decompress -i ours.jp2 -o o.ppm && pamtopnm o.ppm > out.pnm"},
        {"grey code stream", RASTER_FORMAT_JPC, false, "ours.j2k",
         "opj_decompress -i ours.j2k -o o.pgm && pamtopnm o.pgm > out.pnm"},
        {"colour code stream", RASTER_FORMAT_JPC, true, "ours.j2k",
         "opj_decompress -i ours.j2k -o o.ppm && pamtopnm o.ppm > out.pnm"},
        {"PGX", RASTER_FORMAT_PGX, false, "ours.pgx",
         "opj_compress -n 1 -i ours.pgx -o t.j2k && opj_decompress -i t.j2k -o o.pgm && pamtopnm o.pgm > out.pnm"},
        {"PGM", RASTER_FORMAT_PNM, false, "ours.pgm", "pamtopnm ours.pgm > out.pnm"},
        {"PPM", RASTER_FORMAT_PNM, true, "ours.ppm", "/usr/bin/convert ours.ppm ppm:out.pnm"},
        {"grey Sun raster", RASTER_FORMAT_RAS, false, "ours.ras", "rasttopnm ours.ras > out.pnm"},
        {"colour Sun raster", RASTER_FORMAT_RAS, true, "ours.ras", "rasttopnm ours.ras > out.pnm"},
        {"colour Sun raster in ImageMagick", RASTER_FORMAT_RAS, true, "ours.ras",
         "/usr/bin/convert sun:ours.ras ppm:out.pnm"},
    };
    for (const Ours& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder folder("j2k-ours-");
        // Odd sizes: padded rows, and sizes no power of two.
        CRasterImage image = c.colour ? ColourPattern(23, 9) : GreyPattern(21, 10);
        // Quality 100 is set because the comparison below allows no difference at all. The next
        // test treats the pattern's quality of 90 as lossy.
        image.SetJpegQuality(100);
        const std::string path = folder.Path() + "/" + c.name;
        ASSERT_TRUE(image.Save(path.c_str(), c.code)) << image.GetLastError();
        ASSERT_TRUE(RunQuietly("cd '" + folder.Path() + "' && " + c.command));
        // Tolerance 0: each channel of each pixel must equal the pattern's.
        ExpectPeerPixels(image, PeerImage::Read(folder.Path() + "/out.pnm"), 0, c.what);
    }
}

// A rated file is lossy, so the reference here is our own decoding of the file rather than the
// pattern. Our decoder and opj_decompress must agree on every sample of the same stream.
TEST(J2kPeers, OpenJpegReadsOurRatedFilesAsWeDo)
{
    if (!HavePeers())
        GTEST_SKIP() << "OpenJPEG's tools, netpbm or ImageMagick missing";
    testsupport::TempFolder folder("j2k-rate-");
    CRasterImage image = ColourPattern(40, 30); // quality 90: rate 0.9, not lossless
    const std::string path = folder.Path() + "/ours.jp2";
    ASSERT_TRUE(image.Save(path.c_str(), RASTER_FORMAT_JP2)) << image.GetLastError();
    // The output is named out.ppm, and PeerImage::Read below reads it by that name.
    ASSERT_TRUE(RunQuietly("cd '" + folder.Path() + "' && opj_decompress -i ours.jp2 -o o.ppm && pamtopnm o.ppm > out.ppm"));
    CRasterImage ours;
    ASSERT_TRUE(ours.Load(path.c_str(), RASTER_FORMAT_JP2)) << ours.GetLastError();
    ExpectPeerPixels(ours, PeerImage::Read(folder.Path() + "/out.ppm"), 0, "rated JP2");
}

}
