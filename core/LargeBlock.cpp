// Blocks of a huge page or more are anonymous mappings, aligned by mapping a
// huge page more than asked for and giving back the ends; the pool keeps
// given-back mappings by size. Smaller blocks come from the C heap.
#include "core/LargeBlock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace {
// 2 MiB. This is both the size from which blocks are mapped rather than taken from the heap, and
// the unit to which mapped sizes are rounded and aligned.
constexpr size_t kHugePage = size_t{2} << 20;

// Holds (size, block) pairs under `lock`; `bytes` is their total and, because of the check in
// Release, never exceeds kLargeBlockPool.
struct Pool {
    std::mutex lock;
    std::vector<std::pair<size_t, void*>> blocks;
    size_t bytes = 0;
};
// Never destroyed: blocks may be given back while the program ends.
Pool& ThePool()
{
    static Pool* pool = new Pool;
    return *pool;
}

// Scans from the end, so the block given back most recently is reused first. Sizes are already
// rounded to whole huge pages, so only an exact match is taken. Returns null when there is none.
void* TakePooled(size_t size)
{
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    for (size_t i = pool.blocks.size(); i-- > 0;) {
        if (pool.blocks[i].first == size) {
            void* block = pool.blocks[i].second;
            pool.blocks.erase(pool.blocks.begin() + (std::ptrdiff_t)i);
            pool.bytes -= size;
            return block;
        }
    }
    return nullptr;
}

void* MapAligned(size_t size)
{
    // One huge page more than asked for, so that a huge-page boundary lies within the first
    // kHugePage bytes of the mapping.
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    // Rounds `start` up to the next 2 MiB multiple. The bytes before it are unmapped. The bytes
    // after aligned + size are unmapped too, whatever is left of the extra page.
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t)(kHugePage - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (aligned + size < start + size + kHugePage)
        munmap(reinterpret_cast<void*>(aligned + size), start + size + kHugePage - (aligned + size));
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}
}

void large_block::Release::operator()(void* block) const
{
    // The recorded size tells where the block came from: below kHugePage it came from malloc or
    // calloc. Otherwise it is a mapping, which is pooled while the pool stays within its cap, and
    // unmapped otherwise.
    if (bytes < kHugePage) {
        std::free(block);
        return;
    }
    Pool& pool = ThePool();
    {
        const std::lock_guard<std::mutex> guard(pool.lock);
        if (pool.bytes + bytes <= kLargeBlockPool) {
            pool.blocks.emplace_back(bytes, block);
            pool.bytes += bytes;
            return;
        }
    }
    munmap(block, bytes);
}

CLargeBlock AllocateLargeBlock(size_t bytes, bool zeroed)
{
    if (bytes == 0)
        return CLargeBlock(nullptr, large_block::Release{0});
    if (bytes < kHugePage) {
        void* block = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
        return CLargeBlock(static_cast<unsigned char*>(block), large_block::Release{bytes});
    }
    // Rounds up to whole huge pages, so that pooled blocks match by size: 3 MiB becomes 4 MiB.
    const size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    // Returns null when rounding wrapped past SIZE_MAX, or when MapAligned's extra huge page
    // would.
    if (size < bytes || size + kHugePage < size)
        return CLargeBlock(nullptr, large_block::Release{0});
    if (void* reused = TakePooled(size)) {
        // A pooled block still holds its previous user's bytes.
        if (zeroed)
            std::memset(reused, 0, size);
        return CLargeBlock(static_cast<unsigned char*>(reused), large_block::Release{size});
    }
    // A fresh mapping is zero-filled already.
    void* block = MapAligned(size);
    // A failed mapping records size 0 beside its null pointer.
    return CLargeBlock(static_cast<unsigned char*>(block), large_block::Release{block ? size : 0});
}

size_t PooledLargeBlockBytes()
{
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    return pool.bytes;
}
