// Plotwise databases written byte by byte from the layout the handheld uses.
#include "dialogs/convert/PlotwisePdb.h"

#include "platform/testing/ModalRecorder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// One numbered position whose number, latitude and longitude become the first three fields of a
// 34-byte record built by Pdb.
struct Position {
    unsigned number;
    double latitude, longitude;
};

// Writes the low `size` bytes of `value` most significant first, filling from the last byte
// backwards; for example 0x0104 with size 2 puts 0x01 at `at` and 0x04 at `at + 1`, and any higher
// bytes are dropped.
void PutBigEndian(std::vector<BYTE>& bytes, size_t at, uint64_t value, int size)
{
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[at + (size_t)i] = (BYTE)(value & 0xFF);
}

// The double's bit pattern is copied into an integer so that PutBigEndian stores all eight bytes
// in big-endian order.
void PutDouble(std::vector<BYTE>& bytes, size_t at, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    PutBigEndian(bytes, at, bits, 8);
}

// A database of `creator` whose record list has `listed` entries (the count
// field says `count`) and whose records start at `offset` (with `upper` in
// the offset's upper half).
std::vector<BYTE> Pdb(const std::vector<Position>& positions, const char* creator = "pltW", int count = -1,
                      unsigned upper = 0)
{
    const size_t n = positions.size();
    // The record list begins at byte 78, has 8-byte entries and is followed by 2 bytes before the
    // records. With three positions that is 78 + 24 + 2 = 104. With none, one list entry is still
    // counted, which gives 88.
    const size_t offset = 78 + 8 * std::max<size_t>(n, 1) + 2;
    // Each record is 34 bytes: a 2-byte number and four 8-byte doubles. Three positions make a
    // 206-byte database, all unset bytes zero.
    std::vector<BYTE> bytes(offset + 34 * n, 0);
    std::memcpy(bytes.data(), "GPS points", 10);
    std::memcpy(&bytes[60], "DATA", 4);
    std::memcpy(&bytes[64], creator, std::strlen(creator));
    // A negative `count` stores the real number of positions, so only the refusal tests can claim
    // more records than are listed.
    PutBigEndian(bytes, 76, count < 0 ? n : (size_t)count, 2);
    for (size_t r = 0; r < std::max<size_t>(n, 1); ++r)
        PutBigEndian(bytes, 78 + 8 * r, (uint64_t)upper << 16 | (offset + 34 * r), 4);
    for (size_t r = 0; r < n; ++r) {
        const size_t at = offset + 34 * r;
        PutBigEndian(bytes, at, positions[r].number, 2);
        PutDouble(bytes, at + 2, positions[r].latitude);
        PutDouble(bytes, at + 10, positions[r].longitude);
        // The third field is 100 plus the record's index, so record 2 holds 102 and the fourth
        // always holds -1.
        PutDouble(bytes, at + 18, 100.0 + (double)r);
        PutDouble(bytes, at + 26, -1.0);
    }
    return bytes;
}

}

TEST(PlotwisePdb, RecordsReadInFileOrder)
{
    testsupport::TempFolder folder("pdb");
    const CString path = folder.File("points.PDB");
    const std::vector<BYTE> bytes = Pdb({{1, 37.5665, 126.978}, {2, -33.8688, 151.2093}, {7, 0.5, -0.25}});
    // Binary mode keeps the bytes exactly as built.
    std::ofstream(path.GetString(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    std::vector<CPdbRecord> records;
    ModalRecorder answers;
    // A result of 1 with no message box means the file was accepted.
    ASSERT_EQ(ReadPlotwisePdb(records, path, "pltW"), 1);
    EXPECT_TRUE(answers.Boxes().empty());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].number, 2);
    EXPECT_EQ(records[1].latitude, -33.8688);
    EXPECT_EQ(records[1].longitude, 151.2093);
    EXPECT_EQ(records[2].third, 102.0);
    EXPECT_EQ(records[2].fourth, -1.0);
}

TEST(PlotwisePdb, OnlyTheLowHalfOfTheFirstOffsetCounts)
{
    std::vector<CPdbRecord> records;
    // The records are still found at their low-half offsets, which shows the upper half is
    // ignored.
    ASSERT_EQ(ReadPlotwisePdbBytes(records, Pdb({{1, 10, 20}, {2, 11, 21}}, "pltW", -1, 0x1234), "f", "pltW"), 1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].latitude, 10);
    EXPECT_EQ(records[1].longitude, 21);
}

TEST(PlotwisePdb, RefusedFilesSayWhy)
{
    const std::vector<BYTE> whole = Pdb({{1, 1, 1}});
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        const char* message;
    } cases[] = {
        {"wrong case", Pdb({{1, 1, 1}}, "pltw"), "The PDB file was not created by Plotwise and can not be converted."},
        {"other creator", Pdb({{1, 1, 1}}, "abcd"), "The PDB file was not created by Plotwise and can not be converted."},
        {"count beyond the file", Pdb({{1, 1, 1}}, "pltW", 500), "The PDB file f is shorter than its records: it can not be converted."},
        {"header cut", std::vector<BYTE>(whole.begin(), whole.begin() + 70),
         "The PDB file f is shorter than a database header: it can not be converted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CPdbRecord> records(3);
        ModalRecorder answers;
        EXPECT_EQ(ReadPlotwisePdbBytes(records, c.bytes, "f", "pltW"), 0);
        EXPECT_TRUE(records.empty());
        ASSERT_EQ(answers.Boxes().size(), 1u);
        EXPECT_EQ(answers.Boxes()[0].text, c.message);
    }
    // The creator's box carries the product's caption.
    ModalRecorder answers;
    std::vector<CPdbRecord> records;
    ReadPlotwisePdbBytes(records, Pdb({{1, 1, 1}}, "pltw"), "f", "pltW");
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_EQ(answers.Boxes()[0].caption, "Terravue");
}

TEST(PlotwisePdb, AMissingFileIsNotReadSilently)
{
    std::vector<CPdbRecord> records;
    ModalRecorder answers;
    // A file that cannot be opened gives 0 without showing any box.
    EXPECT_EQ(ReadPlotwisePdb(records, "/nonexistent/none.PDB", "pltW"), 0);
    EXPECT_TRUE(answers.Boxes().empty());
}
