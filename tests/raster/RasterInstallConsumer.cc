// A program of another project: built only against the installed headers of the
// shared image library and linked with it alone. It decodes the file it is given,
// writes it as a BMP and a JPEG into memory and reads both back.
#include "raster/codecs/RasterImageJPG.h"
#include "raster/image/RasterImage.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    CRasterImage image(argv[1], RASTER_FORMAT_UNKNOWN);
    if (!image.IsValid()) {
        std::fprintf(stderr, "decode: %s\n", image.GetLastError());
        return 1;
    }
    for (DWORD format : {DWORD(RASTER_FORMAT_BMP), DWORD(RASTER_FORMAT_JPG)}) {
        BYTE* bytes = nullptr;
        long size = 0;
        if (!image.Encode(bytes, size, format)) {
            std::fprintf(stderr, "encode %u: %s\n", format, image.GetLastError());
            return 1;
        }
        CRasterImage again(bytes, (DWORD)size, format);
        std::free(bytes);
        if (!again.IsValid() || again.GetWidth() != image.GetWidth() || again.GetHeight() != image.GetHeight()) {
            std::fprintf(stderr, "read back %u: %s\n", format, again.GetLastError());
            return 1;
        }
    }
    // The JPEG codec's own class and its EXIF record are exported too.
    BYTE* jpeg = nullptr;
    long length = 0;
    if (!image.Encode(jpeg, length, RASTER_FORMAT_JPG))
        return 1;
    CRasterImageJPG codec;
    FILE* file = fmemopen(jpeg, (size_t)length, "rb");
    const bool decoded = file && codec.Decode(file);
    if (file)
        std::fclose(file);
    std::free(jpeg);
    if (!decoded || codec.GetWidth() != image.GetWidth()) {
        std::fprintf(stderr, "JPEG codec: %s\n", codec.GetLastError());
        return 1;
    }
    std::printf("%ux%u\n", image.GetWidth(), image.GetHeight());
    return 0;
}
