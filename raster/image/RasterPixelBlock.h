// The C-heap blocks that hold packed bitmaps. A block is zero-filled and is
// freed with free(), like any other C-heap block.
#pragma once

#include <cstddef>

// Blocks of at least this many bytes ask the system for huge pages.
constexpr size_t kRasterHugeBlock = size_t{4} << 20;

// A zero-filled block of `bytes` bytes (none when the heap has none).
void* AllocatePixelBlock(size_t bytes);
