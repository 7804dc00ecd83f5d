// Fuzz target: the JPEG section and EXIF reader, on the input as a stream of
// sections and on the input as the body of an APP1 block. Its texts stay
// terminated inside their fields and a thumbnail lies inside its copy.
#include "fuzz/FuzzTarget.h"

#include "raster/codecs/RasterJpegExif.h"
#include "raster/stream/RasterStream.h"

#include <cstring>
#include <vector>

namespace {

void CheckRecord(const ExifRecord& r, const std::vector<BYTE>& thumbnail)
{
    FuzzCheck(std::memchr(r.exifVersion, 0, sizeof r.exifVersion) && std::memchr(r.make, 0, sizeof r.make)
                  && std::memchr(r.model, 0, sizeof r.model) && std::memchr(r.dateTime, 0, sizeof r.dateTime)
                  && std::memchr(r.comment, 0, sizeof r.comment),
              "a text runs past its field");
    if (r.thumbnail)
        FuzzCheck(r.thumbnail == thumbnail.data() && r.thumbnailLength == thumbnail.size(),
                  "the thumbnail is not the reader's copy");
    FuzzCheck(r.orientation >= 0 && r.orientation <= 8, "an orientation out of range");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    {
        ExifRecord record;
        std::memset(&record, 0, sizeof record);
        std::vector<BYTE> thumbnail;
        CRasterMemStream stream(bytes.empty() ? nullptr : bytes.data(), (DWORD)bytes.size());
        {
            CExifReader reader(&record, &thumbnail);
            reader.ReadSections(&stream);
        }
        stream.GetBuffer(true);
        CheckRecord(record, thumbnail);
    }
    if (size + 2 <= 0xFFFF) {
        ExifRecord record;
        std::memset(&record, 0, sizeof record);
        std::vector<BYTE> thumbnail;
        CExifReader reader(&record, &thumbnail);
        reader.ReadExifBlock(bytes.data(), (DWORD)size + 2);
        CheckRecord(record, thumbnail);
    }
    return 0;
}
