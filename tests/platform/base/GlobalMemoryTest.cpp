// Global memory blocks: allocation, zero fill, locking and refusal of unknown handles.
#include "platform/base/GlobalMemory.h"

#include <gtest/gtest.h>

TEST(GlobalMemory, AllocLockUnlockFree)
{
    HGLOBAL block = GlobalAlloc(GHND, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 100u);
    auto* p = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0) << i;
    p[99] = 7;
    // Nested locks give the same address; the last unlock reports FALSE.
    EXPECT_EQ(GlobalLock(block), p);
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(block))[99], 7);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, UnknownAndEmptyBlocksAreRefused)
{
    EXPECT_EQ(GlobalAlloc(GHND, 0), nullptr);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(block, nullptr);
    GlobalFree(block);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block);
    int local = 0;
    EXPECT_EQ(GlobalLock(&local), nullptr);
}
