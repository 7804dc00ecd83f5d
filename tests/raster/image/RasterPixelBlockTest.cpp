// Pixel blocks: zero-filled, and large pictures' blocks carry the huge-page
// advice (read back from the kernel's account of this process's mappings).
#include "raster/image/RasterImage.h"
#include "raster/image/RasterPixelBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// The advice flags of the mapping that holds `address`, or "" when none does.
std::string MappingFlags(const void* address)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        // Only a mapping's first line starts "from-to"; the others "Name:".
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = at >= from && at < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return "";
}

bool SystemHasHugePages()
{
    struct stat info {};
    return stat("/sys/kernel/mm/transparent_hugepage", &info) == 0;
}

TEST(RasterPixelBlock, LargeBlocksAreZeroAndAdvisedForHugePages)
{
    if (!SystemHasHugePages())
        GTEST_SKIP() << "no transparent huge pages on this system";
    const size_t bytes = 3 * kRasterHugeBlock + 12345;
    BYTE* block = static_cast<BYTE*>(AllocatePixelBlock(bytes));
    ASSERT_NE(block, nullptr);
    for (size_t at = 0; at < bytes; at += 4093)
        ASSERT_EQ(block[at], 0) << at;
    EXPECT_EQ(block[bytes - 1], 0);
    EXPECT_NE(MappingFlags(block + bytes / 2).find(" hg"), std::string::npos) << MappingFlags(block + bytes / 2);
    std::free(block);
}

TEST(RasterPixelBlock, PicturesOfManyMegabytesGetTheAdvice)
{
    if (!SystemHasHugePages())
        GTEST_SKIP() << "no transparent huge pages on this system";
    CRasterImage image(2000, 1500, 24, 0); // 9 MB of pixels
    ASSERT_TRUE(image.IsValid());
    const BYTE* middle = image.GetBits(750);
    EXPECT_EQ(middle[0], 0);
    EXPECT_NE(MappingFlags(middle).find(" hg"), std::string::npos) << MappingFlags(middle);
}

} // namespace
