// Fuzz target: the JPEG-2000 family's detection and readers (JP2, code
// streams, PGX, PNM, Sun raster). A refusal carries a text; a picture that
// is accepted is whole, and when it is grey or colour it writes as PNM and
// reads back with the same pixels.
#include "fuzz/FuzzImage.h"

#include "raster/image/RasterImage.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    bytes.push_back(0); // a valid pointer for an empty input; not part of the picture
    CRasterImage image;
    // The first byte picks the frame, so that later components are read too.
    image.SetFrame(size > 0 ? data[0] % 3 : 0);
    if (!image.Decode(bytes.data(), (DWORD)size, RASTER_FORMAT_JP2)) {
        FuzzCheck(image.GetLastError()[0] != '\0', "a refusal without a text");
        return 0;
    }
    FuzzCheck(image.IsValid() && image.GetWidth() > 0 && image.GetHeight() > 0, "an accepted picture is empty");
    // Large pictures (a few header bytes may claim them) are left at decoding: the round trip would
    // only measure the time of the comparison.
    if ((image.GetBpp() != 24 && !(image.GetBpp() == 8 && image.IsGrayScale()))
        || (uint64_t)image.GetWidth() * image.GetHeight() > 1000000)
        return 0;
    BYTE* encoded = nullptr;
    long length = 0;
    FuzzCheck(image.Encode(encoded, length, RASTER_FORMAT_PNM), "a decoded picture does not encode");
    FuzzCheckReadsBack(image, encoded, length, RASTER_FORMAT_PNM, {.depth = true});
    return 0;
}
