// The file watch: every kind of change another writer makes to the file moves
// its count, also a rewrite that keeps the size and puts the times back, which
// the file's status cannot tell from no change.
#include "platform/base/FileWatch.h"
#include "BaseTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Waits, a bounded number of polls, for the watch's thread to take a change.
bool MovesOn(const CFileWatch& watch, unsigned long long from)
{
    for (int poll = 0; poll < 20000; ++poll) {
        if (watch.Generation() != from)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(FileWatch, EveryKindOfChangeMovesTheCount)
{
    const struct {
        const char* name;
        std::function<void(const std::string& path, const std::string& folder)> change;
    } cases[] = {
        {"same size, times put back",
         [](const std::string& path, const std::string&) {
             struct stat before {};
             ASSERT_EQ(stat(path.c_str(), &before), 0);
             WriteFile(path, "BBBB");
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
             struct stat after {};
             ASSERT_EQ(stat(path.c_str(), &after), 0);
             ASSERT_EQ(after.st_size, before.st_size);
             ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
             ASSERT_EQ(after.st_ino, before.st_ino);
         }},
        {"renamed over",
         [](const std::string& path, const std::string& folder) {
             WriteFile(folder + "/new.tmp", "CCCC");
             ASSERT_EQ(std::rename((folder + "/new.tmp").c_str(), path.c_str()), 0);
         }},
        {"removed", [](const std::string& path, const std::string&) { ASSERT_EQ(std::remove(path.c_str()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Path("watched.dat");
        WriteFile(path, "AAAA");
        CFileWatch watch(path);
        ASSERT_TRUE(watch.Watching());
        const unsigned long long before = watch.Generation();
        c.change(path, dir.Root().string());
        EXPECT_TRUE(MovesOn(watch, before));
        EXPECT_TRUE(watch.Watching());
    }
}

TEST(FileWatch, TheFileIsWatchedAgainAfterAReplacementAndAfterItCameBack)
{
    TempDir dir;
    const std::string path = dir.Path("watched.dat");
    const std::string other = dir.Path("other.tmp");
    CFileWatch watch(path);   // no file yet: the folder tells when it comes
    ASSERT_TRUE(watch.Watching());
    unsigned long long count = watch.Generation();
    WriteFile(path, "AAAA");
    ASSERT_TRUE(MovesOn(watch, count));
    WriteFile(other, "BBBB");
    count = watch.Generation();
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    ASSERT_TRUE(MovesOn(watch, count));
    // Let the notifications of the rename be taken, so that only the write
    // below can move the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    count = watch.Generation();
    // A write into the new file, in place, is seen through the new watch.
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << "C";
    EXPECT_TRUE(MovesOn(watch, count));
}

TEST(FileWatch, AFolderThatDoesNotExistLeavesTheCallerToCheckTheFile)
{
    TempDir dir;
    const CFileWatch watch(dir.Path("missing/watched.dat"));
    EXPECT_FALSE(watch.Watching());
}

} // namespace
