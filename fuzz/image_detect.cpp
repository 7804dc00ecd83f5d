// Fuzz target: format detection. Any bytes either become a picture or leave
// the image as it was (here: a 2 x 2 picture) with the detection's text.
#include "fuzz/FuzzTarget.h"

#include "raster/image/RasterImage.h"
#include "raster/stream/RasterStream.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The picture starts after a prefix, as one embedded in a larger stream.
    std::vector<BYTE> bytes(3, 0xAA);
    bytes.insert(bytes.end(), data, data + size);
    CRasterMemStream stream(bytes.data(), (DWORD)bytes.size());
    stream.Seek(3, 0);
    CRasterImage image(2, 2, 24, 0);
    image.Clear(0x5A);
    if (image.Decode(&stream, RASTER_FORMAT_UNKNOWN)) {
        FuzzCheck(image.IsValid(), "a detected picture without pixels");
    } else {
        FuzzCheck(std::strcmp(image.GetLastError(), "Decode: Unknown or wrong format") == 0, "detection's text");
        FuzzCheck(image.IsValid() && image.GetWidth() == 2 && image.GetPixelColor(1, 1, false).rgbRed == 0x5A,
                  "a failed detection changed the image");
        FuzzCheck(stream.Tell() == 3, "a failed detection moved the stream");
    }
    stream.GetBuffer(true);
    return 0;
}
