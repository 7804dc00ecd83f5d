// Plotwise databases read as the handheld wrote them, and as damaged files arrive.
#include "convert/PlotwisePdb.h"

#include "platform/testing/ModalRecorder.h"
#include "tests/convert/pdb/PdbTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

using pdbtest::Pdb;

TEST(PlotwisePdb, RecordsReadInFileOrder)
{
    testsupport::TempFolder folder("pdb");
    const CString path = folder.File("points.PDB");
    // Pdb gives each record a third value of 100 plus its index and a fourth of -1, so the third
    // record (index 2) must read back 102.0 and -1.0.
    pdbtest::WritePdb(path.GetString(), Pdb({{1, 37.5665, 126.978}, {2, -33.8688, 151.2093}, {7, 0.5, -0.25}}));
    std::vector<CPdbRecord> records;
    ModalRecorder answers;
    // A result of 1 marks a file that was read, and for such a file the recorder must catch no
    // message box.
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
    // With two records the data start at 78 + 8*2 + 2 = 96, so the list holds 0x12340060 and
    // 0x12340082. The reader still finds both records, so it uses only the low 16 bits of each
    // offset.
    ASSERT_EQ(ReadPlotwisePdbBytes(records, Pdb({{1, 10, 20}, {2, 11, 21}}, "pltW", -1, 0x1234), "f", "pltW"), 1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].latitude, 10);
    EXPECT_EQ(records[1].longitude, 21);
}

TEST(PlotwisePdb, RefusedFilesSayWhy)
{
    // One record makes a 122-byte file (96 header bytes, then 34 for the record). The cut case
    // keeps 70 bytes, which ends before the record count at byte 76.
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
        // The vector starts with three entries, so each case shows that a refused file leaves it
        // empty rather than untouched.
        std::vector<CPdbRecord> records(3);
        ModalRecorder answers;
        // A count of 500 claims far more records than 122 bytes can hold.
        EXPECT_EQ(ReadPlotwisePdbBytes(records, c.bytes, "f", "pltW"), 0);
        EXPECT_TRUE(records.empty());
        ASSERT_EQ(answers.Boxes().size(), 1u);
        EXPECT_EQ(answers.Boxes()[0].text, c.message);
    }
    // The creator's box carries the product's caption.
    ModalRecorder answers;
    std::vector<CPdbRecord> records;
    // "pltw" differs from the expected "pltW" only in case, which is enough for the creator check
    // to refuse the file.
    ReadPlotwisePdbBytes(records, Pdb({{1, 1, 1}}, "pltw"), "f", "pltW");
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_EQ(answers.Boxes()[0].caption, "Terravue");
}

TEST(PlotwisePdb, AMissingFileIsNotReadSilently)
{
    std::vector<CPdbRecord> records;
    ModalRecorder answers;
    // A file that cannot be opened returns 0 without any box, unlike the refused files above.
    EXPECT_EQ(ReadPlotwisePdb(records, "/nonexistent/none.PDB", "pltW"), 0);
    EXPECT_TRUE(answers.Boxes().empty());
}

// A position that is no number, or one beyond what a layer holds, has no
// place on the map: those records go, named by their numbers; the others stay
// in file order.
TEST(PlotwisePdb, RecordsWithoutAPlaceOnTheMapAreTakenOutAndNamed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<CPdbRecord> records;
    ASSERT_EQ(ReadPlotwisePdbBytes(records,
                                   Pdb({{1, 37.5, 127.0},
                                        {2, nan, 127.0},
                                        {3, 1e300, 126.0},
                                        {4, 38.0, -INFINITY},
                                        {5, 38.5, (double)FLT_MAX},
                                        {6, -33.9, 151.2}}),
                                   "f", "pltW"),
              1);
    // The call returns the numbers of the removed records in file order. Infinity, NaN, 1e300 and
    // FLT_MAX are all expected to be removed.
    EXPECT_EQ(DropUnplaceableRecords(records), (std::vector<long long>{2, 3, 4, 5}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].number, 1);
    EXPECT_EQ(records[1].number, 6);
}
