// The buffered file hooks behave as C files do: the same bytes read and the
// same file written for shapelib's patterns of seeks, and numbers parsed as
// atof parses them.
#include "convert/ShapeFileHooks.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using testsupport::TempFolder;

namespace {

constexpr size_t kKiB = 1024;

// One step done on both files: seek (whence, offset), write `size` bytes of a
// pattern numbered by the step, or read `size` bytes.
struct Step {
    enum Kind { kSeek, kWrite, kRead } kind;
    long long offset;   // for seeks
    int whence;         // for seeks
    size_t size;        // for writes and reads
};

// Byte i is (i * 31 + seed * 7 + 1) cut to 8 bits, so writes with different seeds differ at the
// same offset and a byte put in the wrong place shows in the final comparison; with seed 2 the
// bytes start 15, 46, 77.
std::vector<unsigned char> Pattern(size_t size, int seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (unsigned char)(i * 31 + (size_t)seed * 7 + 1);
    return bytes;
}

std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the steps on the hooks and on a plain C file; every read and the files
// must agree.
void RunBoth(const TempFolder& folder, const char* access, const std::vector<unsigned char>& initial,
             const std::vector<Step>& steps)
{
    const std::string hooked = folder.Path() + "/hooked.bin";
    const std::string plain = folder.Path() + "/plain.bin";
    // Both files get the same starting bytes, and the truncation makes every call start anew,
    // because the tests call RunBoth several times in one folder with the same two names.
    for (const std::string& path : {hooked, plain}) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(initial.data()), (std::streamsize)initial.size());
    }
    const SAHooks hooks = BufferedShapeHooks();
    SAFile file = hooks.FOpen(hooked.c_str(), access);
    ASSERT_NE(file, nullptr);
    FILE* model = std::fopen(plain.c_str(), access);
    ASSERT_NE(model, nullptr);
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        const Step& step = steps[k];
        switch (step.kind) {
        case Step::kSeek:
            // The positions are compared right after each seek, before any read or write moves
            // them.
            ASSERT_EQ(hooks.FSeek(file, (SAOffset)step.offset, step.whence), 0u);
            ASSERT_EQ(std::fseek(model, (long)step.offset, step.whence), 0);
            ASSERT_EQ(hooks.FTell(file), (SAOffset)std::ftell(model));
            break;
        case Step::kWrite: {
            // The step index seeds the pattern, so two writes at the same offset in one run put
            // different bytes there.
            std::vector<unsigned char> bytes = Pattern(step.size, (int)k);
            ASSERT_EQ(hooks.FWrite(bytes.data(), 1, step.size, file), step.size);
            ASSERT_EQ(std::fwrite(bytes.data(), 1, step.size, model), step.size);
            // C files need a seek between a write and a read.
            std::fseek(model, 0, SEEK_CUR);
            break;
        }
        case Step::kRead: {
            std::vector<unsigned char> got(step.size), want(step.size);
            const SAOffset read = hooks.FRead(got.data(), 1, step.size, file);
            const size_t expected = std::fread(want.data(), 1, step.size, model);
            std::fseek(model, 0, SEEK_CUR);
            // A short read at end of file must be equally short on both sides; only the bytes
            // actually read are then compared, e.g. asking 700 KiB of a 614410-byte file compares
            // 614410 bytes.
            ASSERT_EQ(read, expected);
            got.resize(read);
            want.resize(expected);
            EXPECT_EQ(got, want);
            break;
        }
        }
        EXPECT_EQ(hooks.FTell(file), (SAOffset)std::ftell(model));
    }
    // The files are compared only after both closes, so bytes still held by the hooks or by the C
    // library's buffer have reached the disk.
    EXPECT_EQ(hooks.FClose(file), 0);
    std::fclose(model);
    EXPECT_EQ(FileBytes(hooked), FileBytes(plain));
}

}

TEST(ShapeFileHooks, WritesLandAsOnAPlainFile)
{
    TempFolder folder("kvshapehooks");
    const long long negative100 = -100;
    // Traced: the first case writes 100 bytes, 102400 from 100 to 102500, appends 204800 and 92160
    // up to 399460, then rewrites the first 100. The second writes 614410 bytes, overwrites 20 at
    // 307200 and reads 614410 of the 716800 asked. The third gets 4000 of 10000 from 1000, 50 at
    // 4900, then seeks to 5150, past the 5000-byte end, and writes 7 there, leaving a gap both
    // must read back alike.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"records appended after a header rewritten at the end, as shapelib writes",
         {{Step::kWrite, 0, 0, 100},
          {Step::kSeek, 100, SEEK_SET, 0}, {Step::kWrite, 0, 0, 300 * kKiB / 3},
          {Step::kSeek, 0, SEEK_END, 0}, {Step::kWrite, 0, 0, 200 * kKiB},
          {Step::kSeek, 0, SEEK_END, 0}, {Step::kWrite, 0, 0, 90 * kKiB},
          {Step::kSeek, 0, SEEK_SET, 0}, {Step::kWrite, 0, 0, 100}}},
        {"a write larger than the window, then one overlapping it",
         {{Step::kWrite, 0, 0, 10}, {Step::kWrite, 0, 0, 600 * kKiB},
          {Step::kSeek, 300 * kKiB, SEEK_SET, 0}, {Step::kWrite, 0, 0, 20},
          {Step::kSeek, 0, SEEK_SET, 0}, {Step::kRead, 0, 0, 700 * kKiB}}},
        {"reading back what is still in the window, and past it",
         {{Step::kWrite, 0, 0, 5000}, {Step::kSeek, 1000, SEEK_SET, 0}, {Step::kRead, 0, 0, 10000},
          {Step::kSeek, negative100, SEEK_END, 0}, {Step::kRead, 0, 0, 50},
          {Step::kSeek, 200, SEEK_CUR, 0}, {Step::kWrite, 0, 0, 7}, {Step::kSeek, 0, SEEK_SET, 0},
          {Step::kRead, 0, 0, 6000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunBoth(folder, "wb+", {}, c.steps);
    }
}

TEST(ShapeFileHooks, ReadsAndUpdatesAnExistingFile)
{
    TempFolder folder("kvshapehooks");
    // 716813 bytes, so the read at 716000 returns only 813, and the one at 262140 runs to 266139,
    // across the 262144 mark.
    const std::vector<unsigned char> initial = Pattern(700 * kKiB + 13, 99);
    std::vector<Step> reads;
    // Records read out of order across window edges, then one rewritten in place.
    for (long long at : {0LL, 300000LL, 262140LL, 5LL, 716000LL, 262144LL})
        reads.insert(reads.end(), {{Step::kSeek, at, SEEK_SET, 0}, {Step::kRead, 0, 0, 4000}});
    RunBoth(folder, "rb", initial, reads);
    // The "rb+" run replays the same reads first, since `reads` keeps its steps; the write covers
    // 262000 to 262499, inside the read from 261000 to 263999.
    reads.insert(reads.end(), {{Step::kSeek, 262000, SEEK_SET, 0}, {Step::kWrite, 0, 0, 500},
                               {Step::kSeek, 261000, SEEK_SET, 0}, {Step::kRead, 0, 0, 3000}});
    RunBoth(folder, "rb+", initial, reads);
}

TEST(ShapeFileHooks, NumbersParseAsAtofParsesThem)
{
    const SAHooks hooks = BufferedShapeHooks();
    for (const char* text : {"1.5", "   -12.125", "42", "  +7.25", "0x1A", "-0", "1e400", "-1e-400", "3.", ".5e1",
                             "abc", "", "  ", "12abc", "1.23456789012345678901234", "inf", "-Infinity", "9e-320",
                             "*************"}) {
        SCOPED_TRACE(text);
        // For "-0" and the underflowing "-1e-400" the sign check matters, since EXPECT_EQ alone
        // takes 0.0 and -0.0 as equal; "12abc" stops at the letters, and "abc", the blank texts
        // and the asterisks must give what atof gives for no number.
        const double want = std::atof(text);
        const double got = hooks.Atof(text);
        // A NaN never equals itself, so any NaN from Atof matches a NaN from atof.
        if (want != want) {
            EXPECT_NE(got, got);
        } else {
            EXPECT_EQ(got, want);
            EXPECT_EQ(std::signbit(got), std::signbit(want));
        }
    }
}
