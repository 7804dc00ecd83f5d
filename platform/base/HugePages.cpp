/*
 * Rounds the start up and the end down to 2 MiB, so a 4 MiB block at 1 MiB advises only [2 MiB, 4
 * MiB); without MADV_HUGEPAGE nothing happens.
 */
#include "platform/base/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

void AdviseHugePages(void* block, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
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
