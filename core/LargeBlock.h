// Blocks that are filled as soon as they are made (a layer's kept rows).
// Fresh memory costs a page fault per page on its first touch, and on a
// virtual machine more than the copying into it: filling 100 MB of fresh
// memory can take longer than reading the rows that fill it. So blocks of
// 2 MiB and more are mapped on huge-page boundaries with the advice to use
// huge pages (a hint: without it the block still works), and a block given
// back is kept, up to kLargeBlockPool bytes for the whole process, for the
// next block of its size. Smaller blocks come from the C heap.
#pragma once

#include <cstddef>
#include <memory>

namespace large_block {
struct Release {
    size_t bytes = 0;
    void operator()(void* block) const;
};
}

// At most this many bytes of blocks given back are kept for reuse.
constexpr size_t kLargeBlockPool = size_t{256} << 20;

// A block of at least `bytes` bytes, zero-filled when `zeroed`, or null.
using CLargeBlock = std::unique_ptr<unsigned char, large_block::Release>;
CLargeBlock AllocateLargeBlock(size_t bytes, bool zeroed = true);
// The bytes of blocks kept for reuse now.
size_t PooledLargeBlockBytes();
