// A picture of tens of megabytes in 4 KiB pages costs one page fault and one
// TLB entry per page: filling or turning it is then bound by the faults, not
// by the copying. Large blocks therefore ask for huge pages; the advice is
// only a hint, and a system without it keeps the ordinary pages.
#include "raster/image/RasterPixelBlock.h"

#include "platform/base/HugePages.h"

#include <cstdint>
#include <cstdlib>

void* AllocatePixelBlock(size_t bytes)
{
    void* block = std::calloc(1, bytes);
    if (block && bytes >= kRasterHugeBlock)
        AdviseHugePages(block, bytes);
    return block;
}
