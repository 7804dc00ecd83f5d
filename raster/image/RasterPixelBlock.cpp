// A picture of tens of megabytes in 4 KiB pages costs one page fault and one
// TLB entry per page: filling or turning it is then bound by the faults, not
// by the copying. Large blocks therefore ask for huge pages; the advice is
// only a hint, and a system without it keeps the ordinary pages.
#include "raster/image/RasterPixelBlock.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// Only whole huge pages inside the block are advised: the advice must not
// reach memory the block does not own.
void AdviseHugePages(void* block, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace

void* AllocatePixelBlock(size_t bytes)
{
    void* block = std::calloc(1, bytes);
    if (block && bytes >= kRasterHugeBlock)
        AdviseHugePages(block, bytes);
    return block;
}
