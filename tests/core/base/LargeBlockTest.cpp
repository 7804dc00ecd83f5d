// Large blocks: zero-filled when asked, whether fresh or taken back from the
// pool; a given-back block serves the next block of its size; the pool keeps
// no more than its bound; small blocks come from the heap and never enter it.
#include "core/LargeBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMiB = size_t{1} << 20;

bool AllZero(const unsigned char* block, size_t bytes)
{
    return std::all_of(block, block + bytes, [](unsigned char b) { return b == 0; });
}

TEST(LargeBlock, GivenBackBlocksServeTheNextOfTheirSizeZeroedWhenAsked)
{
    const size_t pooled = PooledLargeBlockBytes();
    const size_t bytes = 3 * kMiB;   // rounded up to whole huge pages: 4 MiB
    unsigned char* first = nullptr;
    {
        CLargeBlock block = AllocateLargeBlock(bytes);
        ASSERT_TRUE(block);
        EXPECT_TRUE(AllZero(block.get(), bytes));
        std::memset(block.get(), 0xA5, bytes);
        first = block.get();
    }
    EXPECT_EQ(PooledLargeBlockBytes(), pooled + 4 * kMiB);
    {
        CLargeBlock again = AllocateLargeBlock(bytes, true);
        ASSERT_EQ(again.get(), first) << "the given-back block serves its size";
        EXPECT_EQ(PooledLargeBlockBytes(), pooled);
        EXPECT_TRUE(AllZero(again.get(), 4 * kMiB)) << "a reused block asked zero-filled";
        std::memset(again.get(), 0x5A, bytes);
    }
    {
        // Not asked zero-filled: the block comes as it was left.
        CLargeBlock again = AllocateLargeBlock(bytes, false);
        ASSERT_EQ(again.get(), first);
        EXPECT_EQ(again.get()[bytes - 1], 0x5A);
        // Another size takes a block of its own.
        CLargeBlock other = AllocateLargeBlock(6 * kMiB);
        ASSERT_TRUE(other);
        EXPECT_NE(other.get(), first);
    }
}

TEST(LargeBlock, ThePoolKeepsNoMoreThanItsBoundAndSmallBlocksStayOutOfIt)
{
    const size_t pooled = PooledLargeBlockBytes();
    {
        std::vector<CLargeBlock> blocks;
        for (size_t kept = 0; kept <= kLargeBlockPool; kept += 32 * kMiB) {
            blocks.push_back(AllocateLargeBlock(32 * kMiB, false));
            ASSERT_TRUE(blocks.back());
        }
    }
    EXPECT_LE(PooledLargeBlockBytes(), kLargeBlockPool);
    EXPECT_GE(PooledLargeBlockBytes(), std::max(pooled, kLargeBlockPool - 32 * kMiB));
    const size_t after = PooledLargeBlockBytes();
    {
        CLargeBlock small = AllocateLargeBlock(64 * 1024);
        ASSERT_TRUE(small);
        EXPECT_TRUE(AllZero(small.get(), 64 * 1024));
    }
    EXPECT_EQ(PooledLargeBlockBytes(), after);
    EXPECT_FALSE(AllocateLargeBlock(0));
}

}
