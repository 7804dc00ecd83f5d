// The memory stream the image objects encode into: growth in whole pages, reads
// of whole items only, seeking within and past the end, and a stream that was
// never opened.
#include "raster/stream/RasterStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

TEST(RasterMemStream, GrowsInWholePagesAndReadsWholeItems)
{
    CRasterMemStream stream;
    ASSERT_TRUE(stream.Open());
    const std::vector<BYTE> data(5000, 7);
    EXPECT_EQ(stream.Write(data.data(), 1, data.size()), 5000u);
    EXPECT_EQ(stream.Size(), 5000);
    EXPECT_TRUE(stream.Eof());
    BYTE buffer[40];
    EXPECT_EQ(stream.Read(buffer, 4, 10), 0u);
    ASSERT_TRUE(stream.Seek(-37, 2));
    EXPECT_EQ(stream.Read(buffer, 4, 10), 9u);
    EXPECT_EQ(stream.Tell(), 5000);
    EXPECT_FALSE(stream.Seek(-1, 0));
    EXPECT_FALSE(stream.Seek(0, 3));
    ASSERT_TRUE(stream.Seek(10, 2));
    EXPECT_EQ(stream.Error(), 1);
    EXPECT_TRUE(stream.PutC(1));
    EXPECT_EQ(stream.Size(), 5011);
    CRasterMemStream none;
    EXPECT_EQ(none.Tell(), -1);
    EXPECT_EQ(none.Size(), -1);
}

} // namespace

namespace {

TEST(RasterMemStream, CallersBlockStaysTheCallersAndDetachHandsOver)
{
    BYTE block[100] = {};
    {
        CRasterMemStream stream(block, sizeof block);
        EXPECT_EQ(stream.Size(), 100);
        EXPECT_TRUE(stream.Close());
        EXPECT_EQ(stream.Size(), 100); // still attached, not freed
        EXPECT_EQ(stream.GetC(), 0);
    }
    BYTE* detached = nullptr;
    {
        CRasterMemStream stream;
        ASSERT_TRUE(stream.Open());
        EXPECT_FALSE(stream.Open());
        ASSERT_EQ(stream.Write("abc", 1, 3), 3u);
        detached = stream.GetBuffer(true);
    }
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached[2], 'c');
    std::free(detached); // the stream freed nothing, or ASan reports a double free
}

TEST(RasterMemStream, WriteThatCannotBeHeldInThirtyTwoBitsIsRefused)
{
    CRasterMemStream stream;
    ASSERT_TRUE(stream.Open());
    EXPECT_FALSE(stream.Seek(0x7FFFFFFF, 0) && stream.Seek(1, 1));
    ASSERT_TRUE(stream.Seek(0x7FFFFFF0, 0));
    BYTE data[32] = {};
    EXPECT_EQ(stream.Write(data, 1, sizeof data), 0u);
    EXPECT_EQ(stream.Size(), 0);
}

TEST(RasterFileStream, FollowsTheStdioStreamAndKeepsTheCallersFile)
{
    CRasterFileStream none;
    EXPECT_EQ(none.Tell(), 0);
    EXPECT_EQ(none.Size(), -1);
    EXPECT_EQ(none.Error(), -1);
    EXPECT_TRUE(none.Eof());
    EXPECT_FALSE(none.Seek(0, 0));
    EXPECT_EQ(none.GetC(), -1);
    EXPECT_TRUE(none.Close());

    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        CRasterFileStream stream(file);
        EXPECT_FALSE(stream.Open("/nonexistent", "rb")); // a stream is attached
        EXPECT_EQ(stream.Write("0123456789", 1, 10), 10u);
        EXPECT_TRUE(stream.PutC('x'));
        ASSERT_TRUE(stream.Seek(3, 0));
        EXPECT_EQ(stream.Size(), 11);
        EXPECT_EQ(stream.Tell(), 3); // Size leaves the position alone
        EXPECT_EQ(stream.GetC(), '3');
        EXPECT_TRUE(stream.Close()); // the caller's file stays open
    }
    EXPECT_EQ(std::fseek(file, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(file), 11);
    std::fclose(file);

    CRasterFileStream missing;
    EXPECT_FALSE(missing.Open("/nonexistent/dir/file.bmp", "rb"));
}

} // namespace
