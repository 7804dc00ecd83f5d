// The catalogue file: its readers, the lists they fill, the lookup of a system's
// code and the rewrite that appends or replaces an entry.
#include "tests/model/projections/ProjectionTestSupport.h"

#include "model/projections/ProjectionCatalogueIndex.h"

#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

using namespace projtest;

namespace {

class Catalogue : public CatalogueTest {};

TEST_F(Catalogue, GroupsAreListedInFileOrderWithTheirIds)
{
    // A GROUP= line without its id adds nothing, and the line after it is still read.
    Write(TwoGroups() + "GROUP=Broken\nGROUP=Last \t\nGROUP_ID=9\n" + Entry(4258, "ETRS89", Wkt(4258)));
    Controls controls;
    // The controls are put in their stale state first, so the exact item list checked below must
    // hold only what the catalogue gave.
    controls.PutStale();
    CProjectionCatalogue::FillGroupCombo(controls.Combo());
    // Broken has no GROUP_ID line and adds nothing. Last loses its trailing space and tab and
    // takes id 9 from the line after it.
    EXPECT_EQ(controls.ComboItems(), (Items{{"Geographic", 1}, {"UTM", 7}, {"Last", 9}}));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Catalogue, ProjectionListsStopWhereTheEntriesEnd)
{
    // The header lines come before any group. Group G has id 3, which most cases below list by.
    const std::string head = "MAX_GRP=3\nMAX_EPSG=900000\nGROUP=G\nGROUP_ID=3\n";
    // The title's trailing spaces are not part of the listed name, as the whole-group case expects
    // "WGS 84".
    const std::string a = Entry(4326, "WGS 84  ", "GEOGCS[\"a\"]");
    const std::string b = Entry(4803, "Lisbon", "GEOGCS[\"b\"]");
    const struct {
        const char* name;
        std::string file;
        int group;
        Items expected;
    } cases[] = {
        {"whole group", head + a + b + "GROUP=H\nGROUP_ID=4\n" + Entry(1, "next group", "X"), 3,
         {{"WGS 84", 4326}, {"Lisbon", 4803}}},
        {"code 0 ends the list", head + a + Entry(0, "zero", "X") + b, 3, {{"WGS 84", 4326}}},
        {"a missing TITLE= ends the list", head + a + "EPSG=4803\nLisbon\nX\n" + b, 3, {{"WGS 84", 4326}}},
        {"an entry cut off by the end of the file", head + a + "EPSG=4803\nTITLE=Lisbon\n", 3, {{"WGS 84", 4326}}},
        {"another group", head + a, 4, {}},
        {"a GROUP_ID= inside a definition line does not count", head + a + "x GROUP_ID=5\n", 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file);
        Controls controls;
        controls.PutStale();
        // Only the asked group's entries are listed. The list ends at code 0, at an entry without
        // its TITLE= line, at the end of the file or at the next group.
        CProjectionCatalogue::FillProjectionList(c.group, controls.List());
        EXPECT_EQ(controls.ListItems(), c.expected);
    }
    // None of these files, broken ones included, made a reader report anything.
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Catalogue, DefinitionsAndGroupsByCode)
{
    // Group 8's only entry has its code and title but no definition line before the file ends.
    Write(TwoGroups() + "GROUP=Cut\nGROUP_ID=8\nEPSG=2056\nTITLE=CH1903+ / LV95\n");
    const struct {
        int code;
        int found;
        int group;
        std::string definition;
    } cases[] = {
        {4326, 1, 1, Wkt(4326) + "\n"},
        {4803, 1, 1, Wkt(4803) + "\n"},
        {32632, 1, 7, Wkt(32632) + "\n"},
        {2056, 0, 8, ""},   // the definition line is missing
        {3857, 0, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The buffer starts zeroed. Its text is compared only when the code was found, and a found
        // definition keeps its line end.
        CProjectionCatalogue::LineBuffer definition = {};
        EXPECT_EQ(CProjectionCatalogue::GetDefinition(c.code, definition), c.found);
        if (c.found) {
            EXPECT_EQ(std::string(definition), c.definition);
        }
        // The group of 2056 is still found though its definition is missing; an absent code gives
        // -1.
        EXPECT_EQ(CProjectionCatalogue::GetGroupID(c.code), c.group);
        std::unique_ptr<OGRSpatialReference> srs(CProjectionCatalogue::CreateSpatialReference(c.code));
        // A spatial reference is built exactly when the definition was found.
        ASSERT_EQ(srs != nullptr, c.found == 1);
        if (srs) {
            OGRSpatialReference expected;
            expected.importFromEPSG(c.code);
        // The catalogue's reference is expected to carry the traditional GIS axis order, so the
        // expected one is set the same way before IsSame compares them.
        expected.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            EXPECT_TRUE(srs->IsSame(&expected));
            EXPECT_EQ(srs->GetAxisMappingStrategy(), OAMS_TRADITIONAL_GIS_ORDER);
        }
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Catalogue, AMissingFileIsReportedByEveryReaderButTheGroupLookup)
{
    // The path leads into a folder that does not exist, so every open of the catalogue fails.
    g_ProjectionCatalogPath = m_folder.File("none/Projections.dat");
    Controls controls;
    controls.PutStale();
    CProjectionCatalogue::FillGroupCombo(controls.Combo());
    CProjectionCatalogue::FillProjectionList(1, controls.List());
    EXPECT_TRUE(controls.ComboItems().empty());
    EXPECT_TRUE(controls.ListItems().empty());
    CProjectionCatalogue::LineBuffer definition = {};
    EXPECT_EQ(CProjectionCatalogue::GetDefinition(4326, definition), 0);
    EXPECT_EQ(CProjectionCatalogue::GetGroupID(4326), -1);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    // FindCode fails here too, giving -1 instead of appending the system to a new file.
    EXPECT_EQ(CProjectionCatalogue::FindCode(&srs), -1);
    // There are four reports: one from each fill, one from GetDefinition and one from FindCode.
    // GetGroupID answers -1 without one.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(4, kCatalogueMissing));
    // No catalogue is created at the missing path.
    EXPECT_FALSE(std::filesystem::exists(g_ProjectionCatalogPath.GetString()));
}

TEST_F(Catalogue, AKnownSystemIsFoundAndTheFileLeftAsItWas)
{
    const std::string before = TwoGroups();
    Write(before);
    for (int code : {4326, 4803, 32632}) {
        SCOPED_TRACE(code);
        OGRSpatialReference srs;
        srs.importFromEPSG(code);   // authority axis order: the mapping does not matter
        EXPECT_EQ(CProjectionCatalogue::FindCode(&srs), code);
    }
    // Finding known systems leaves the file byte for byte as it was.
    EXPECT_EQ(Read(), before);
    // No other file is left in the folder beside the catalogue.
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"Projections.dat"});
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Catalogue, AnUnknownSystemIsAppendedAsAGroupOfItsOwn)
{
    // Broken definitions on the way are skipped, not taken for a match.
    const std::string before = TwoGroups() + "GROUP=Bad\nGROUP_ID=2\n" + Entry(5, "bad", "PROJCS[broken");
    Write(before);
    OGRSpatialReference swiss;
    swiss.importFromEPSG(2056);
    // An appended system's code and group id come from the header counters, each stepped by one:
    // 900001 and group 8 here, then 900002 and group 9 for the next.
    EXPECT_EQ(CProjectionCatalogue::FindCode(&swiss), 900001);

    const std::string wkt = Wkt(2056);
    // The body is everything from the first GROUP= line on. The expected file is the old groups
    // under the rewritten header, then a new group named after the system.
    const std::string body = before.substr(before.find("GROUP="));
    EXPECT_EQ(Read(), "MAX_GRP=8\nMAX_EPSG=900001\n" + body + "GROUP=CH1903+ / LV95\nGROUP_ID=8\n" +
                          Entry(900001, "CH1903+ / LV95", wkt));
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"Projections.dat"});

    // Found again from now on; a second unknown system continues the counters.
    EXPECT_EQ(CProjectionCatalogue::FindCode(&swiss), 900001);
    EXPECT_EQ(CProjectionCatalogue::GetGroupID(900001), 8);
    OGRSpatialReference mercator;
    mercator.importFromEPSG(3857);
    EXPECT_EQ(CProjectionCatalogue::FindCode(&mercator), 900002);
    // The first 27 characters hold just the two header lines and the G that starts the first
    // group.
    EXPECT_EQ(Read().substr(0, 27), "MAX_GRP=9\nMAX_EPSG=900002\nG");
    EXPECT_EQ(CProjectionCatalogue::GetGroupID(900002), 9);
    EXPECT_TRUE(BoxTexts().empty());
}

// Lookups answer from the catalogue as its watch knows it; one that would
// append looks at the file itself first, so a system another run has just
// appended is found under that run's code instead of being appended again.
TEST_F(Catalogue, ASystemAnotherWriterHasJustAppendedIsFoundNotAppendedAgain)
{
    const std::string before = TwoGroups();
    const std::string after = "MAX_GRP=8\nMAX_EPSG=900001\n" + before.substr(before.find("GROUP=")) +
                              "GROUP=CH1903+ / LV95\nGROUP_ID=8\n" + Entry(900001, "CH1903+ / LV95", Wkt(2056));
    OGRSpatialReference wgs84, swiss;
    ASSERT_EQ(wgs84.importFromEPSG(4326), OGRERR_NONE);
    ASSERT_EQ(swiss.importFromEPSG(2056), OGRERR_NONE);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        Write(before);
        ASSERT_EQ(CProjectionCatalogue::FindCode(&wgs84), 4326);
        // The file is replaced after a lookup has read the old one. FindCode must look at the file
        // before appending, and so find the system under 900001.
        Write(after);
        EXPECT_EQ(CProjectionCatalogue::FindCode(&swiss), 900001);
        // Nothing was appended a second time.
        EXPECT_EQ(Read(), after);
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Catalogue, TheSameSystemInOtherUnitsIsAnotherSystemAppendedOnce)
{
    // WKT prints the US survey foot's factor one bit off: the entry must still
    // be found again, not appended anew by every lookup.
    const struct {
        const char* unit;
        double factor;
    } cases[] = {{SRS_UL_FOOT, CPLAtof(SRS_UL_FOOT_CONV)}, {SRS_UL_US_FOOT, 1200.0 / 3937.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        Write(TwoGroups());
        OGRSpatialReference feet;
        feet.importFromEPSG(32632);
        // Feet make this a different system from EPSG 32632 and from every entry, so the first
        // lookup appends it.
        feet.SetLinearUnitsAndUpdateParameters(c.unit, c.factor);
        EXPECT_EQ(CProjectionCatalogue::FindCode(&feet), 900001);
        const std::string appended = Read();
        // The second lookup finds the appended entry despite the printed factor, and the file is
        // left unchanged.
        EXPECT_EQ(CProjectionCatalogue::FindCode(&feet), 900001);
        EXPECT_EQ(Read(), appended);
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Catalogue, TitlesComeFromTheFirstQuotedName)
{
    const struct {
        const char* definition;
        const char* title;
    } cases[] = {
        {"PROJCS[\"WGS 84 / UTM zone 32N\",GEOGCS[\"WGS 84\"]]", "WGS 84 / UTM zone 32N\n"},
        {"LOCAL_CS[plain]", "\n"},
        {"GEOGCS[\"unterminated\n", "unterminated\n"},
        {"", "\n"},
    };
    for (const auto& c : cases) {
        CProjectionCatalogue::LineBuffer title;
        // The title is the text of the first double-quoted name, followed by a line end. A
        // definition with no quote gives just the line end.
        CProjectionCatalogue::GetTitleFromWkt(c.definition, title);
        EXPECT_EQ(std::string(title), c.title) << c.definition;
    }
    // A name as long as a line still leaves room for the line end.
    const std::string longName = "GEOGCS[\"" + std::string(2000, 'n') + "\"]";
    CProjectionCatalogue::LineBuffer title;
    CProjectionCatalogue::GetTitleFromWkt(longName.c_str(), title);
    // The 2000-character name is cut so the title fills kLineSize - 1 characters with the newline
    // last, leaving room for the terminator.
    EXPECT_EQ(std::strlen(title), (size_t)CProjectionCatalogue::kLineSize - 1);
    EXPECT_EQ(title[CProjectionCatalogue::kLineSize - 2], '\n');
}

TEST_F(Catalogue, ADefinitionWithoutQuotesGivesAnEmptyTitleAndGroupName)
{
    Write("MAX_GRP=1\nMAX_EPSG=10\nGROUP=A\nGROUP_ID=1\n" + Entry(4326, "WGS 84", "W"));
    // A null title and group name are taken from the definition's first quoted name.
    // LOCAL_CS[plain] has none, so both come out empty.
    EXPECT_TRUE(CProjectionCatalogue::WriteEntry(2, 11, "LOCAL_CS[plain]", nullptr, nullptr));
    // Both header counters rise to the new group id 2 and code 11.
    EXPECT_EQ(Read(), "MAX_GRP=2\nMAX_EPSG=11\nGROUP=A\nGROUP_ID=1\n" + Entry(4326, "WGS 84", "W") +
                          "GROUP=\nGROUP_ID=2\n" + Entry(11, "", "LOCAL_CS[plain]"));
}

TEST_F(Catalogue, AnEntryOfTheSameGroupAndCodeIsReplaced)
{
    const std::string group2 = "GROUP=B\nGROUP_ID=2\n" + Entry(7, "old", "OLD") + Entry(8, "keep", "KEEP");
    // Code 7 also sits in group A, a different group, so that entry stays.
    Write("MAX_GRP=5\nMAX_EPSG=900\nGROUP=A\nGROUP_ID=1\n" + Entry(7, "other group", "A7") + group2 +
          "stray line\n");
    // Group 2 already holds code 7, so that entry is rewritten in place with the new title and
    // definition. Group B keeps its name, so "ignored" goes unused.
    EXPECT_TRUE(CProjectionCatalogue::WriteEntry(2, 7, "NEW[\"x\"]\n", "New title\n", "ignored"));
    // The counters never go down; a line outside any group is not copied.
    EXPECT_EQ(Read(), "MAX_GRP=5\nMAX_EPSG=900\nGROUP=A\nGROUP_ID=1\n" + Entry(7, "other group", "A7") +
                          "GROUP=B\nGROUP_ID=2\n" + Entry(7, "New title", "NEW[\"x\"]") +
                          Entry(8, "keep", "KEEP"));
}

TEST_F(Catalogue, ALineTooLongForTheReadersBreaksItsEntryButSurvivesARewrite)
{
    // The definition line is longer than kLineSize - 1 characters, so readers see only its head.
    const std::string longDefinition = "GEOGCS[\"long\"," + std::string(1200, 'x') + "]";
    const std::string file = "MAX_GRP=1\nMAX_EPSG=900000\nGROUP=A\nGROUP_ID=1\n" + Entry(4326, "WGS 84", Wkt(4326)) +
                             Entry(77, "Long", longDefinition) + Entry(4803, "Lisbon (Lisbon)", Wkt(4803));
    Write(file);

    CProjectionCatalogue::LineBuffer definition = {};
    ASSERT_EQ(CProjectionCatalogue::GetDefinition(77, definition), 1);
    // GetDefinition still finds the entry, but gives the line cut to kLineSize - 1 characters with
    // no line end.
    EXPECT_EQ(std::string(definition), longDefinition.substr(0, CProjectionCatalogue::kLineSize - 1));
    // The cut definition cannot be parsed, so no reference is built from it.
    EXPECT_EQ(std::unique_ptr<OGRSpatialReference>(CProjectionCatalogue::CreateSpatialReference(77)), nullptr);
    Controls controls;
    CProjectionCatalogue::FillProjectionList(1, controls.List());
    // Lisbon comes after the overlong line in the file and is no longer listed.
    EXPECT_EQ(controls.ListItems(), (Items{{"WGS 84", 4326}, {"Long", 77}}));

    EXPECT_TRUE(CProjectionCatalogue::WriteEntry(2, 900001, "LOCAL_CS[\"n\"]", nullptr, nullptr));
    // The rewrite copies the overlong line whole, so every old entry survives under the new
    // header.
    EXPECT_EQ(Read(), "MAX_GRP=2\nMAX_EPSG=900001\n" + file.substr(file.find("GROUP=")) + "GROUP=n\nGROUP_ID=2\n" +
                          Entry(900001, "n", "LOCAL_CS[\"n\"]"));
}

TEST_F(Catalogue, AFailedRewriteLeavesTheOldFile)
{
    const std::string before = TwoGroups();
    Write(before);

    // Files may not grow past 100 bytes while the rewrite runs: the new
    // catalogue cannot be completed.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored, so a write past the size limit fails with an error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // A 100-byte limit on file size lets no rewrite of the catalogue complete.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    OGRSpatialReference swiss;
    swiss.importFromEPSG(2056);
    const int code = CProjectionCatalogue::FindCode(&swiss);
    const BOOL written = CProjectionCatalogue::WriteEntry(3, 900005, "LOCAL_CS[\"n\"]", nullptr, nullptr);
    // The limit and the handler are put back before any check, so the rest of the run writes files
    // normally.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // Both the append inside FindCode and the direct WriteEntry fail, giving -1 and FALSE.
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(written);
    EXPECT_EQ(Read(), before);
    // No partial or temporary file remains beside the catalogue.
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"Projections.dat"});
    // There is one report per failed rewrite, and the first names the catalogue file.
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_NE(BoxTexts()[0].find("Projections.dat"), std::string::npos);
}

TEST_F(Catalogue, AnEntryTooLongForTheReadersIsNeverWritten)
{
    Write(TwoGroups());
    OGRSpatialReference srs;
    srs.importFromProj4("+proj=tmerc +lon_0=9 +k=0.9996 +x_0=123456 +datum=WGS84 +units=m");
    // A 1000-character name makes the entry's lines too long to read back whole.
    srs.SetProjCS(std::string(1000, 'n').c_str());
    // Every lookup would append it again, since none could read it back.
    EXPECT_EQ(CProjectionCatalogue::FindCode(&srs), -1);
    EXPECT_EQ(CProjectionCatalogue::FindCode(&srs), -1);
    // AppendSystem refuses the system as well, giving -1.
    EXPECT_EQ(CProjectionCatalogue::AppendSystem(&srs, -1, -1), -1);
    // kLineSize - 1 characters is one too many: the line end would not fit in a reader's buffer.
    const std::string longLine(CProjectionCatalogue::kLineSize - 1, 'x');
    EXPECT_FALSE(CProjectionCatalogue::WriteEntry(8, 900001, longLine.c_str(), "t", "g"));
    // An overlong definition or an overlong title each make WriteEntry fail, leaving the file as
    // it was.
    EXPECT_FALSE(CProjectionCatalogue::WriteEntry(8, 900001, "LOCAL_CS[\"n\"]", longLine.c_str(), "g"));
    EXPECT_EQ(Read(), TwoGroups());
    // The longest line that reads back whole is written.
    EXPECT_TRUE(CProjectionCatalogue::WriteEntry(8, 900001, longLine.substr(1).c_str(), "t", "g"));
    EXPECT_NE(Read().find("\n" + longLine.substr(1) + "\n"), std::string::npos);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST(CatalogueText, TrimLineEndKeepsTheFirstCharacter)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"name  \n", "name"}, {"name\r\n", "name"}, {"a b \t \n", "a b"}, {"\n", "\n"}, {" ", " "}, {"", ""},
    };
    for (const auto& c : cases) {
        char text[32];
        std::strcpy(text, c.in);
        // Trailing spaces, tabs, carriage returns and line feeds go, but never the first
        // character, so "\n" and " " stay unchanged.
        CProjectionCatalogue::TrimLineEnd(text);
        EXPECT_STREQ(text, c.out) << '"' << c.in << '"';
    }
}


TEST_F(Catalogue, ARewriteByAnotherWriterIsSeenWithoutAStatusReadPerLookup)
{
    // Same size, same inode, the times put back: the file's status is the
    // same before and after, so only the watch of the file can tell.
    const std::string head = "MAX_GRP=1\nMAX_EPSG=900000\nGROUP=G\nGROUP_ID=1\n";
    Write(head + Entry(77, "Seventy-seven", "GEOGCS[\"aaaa\"]"));
    CProjectionCatalogue::LineBuffer definition = {};
    ASSERT_EQ(CProjectionCatalogue::GetDefinition(77, definition), 1);
    ASSERT_STREQ(definition, "GEOGCS[\"aaaa\"]\n");

    // StatusReads counts the index's reads of the file status. A hundred lookups must add none, so
    // they answer from the index.
    const unsigned long reads = CProjectionCatalogueIndex::StatusReads();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(CProjectionCatalogue::GetDefinition(77, definition), 1);
        delete CProjectionCatalogue::CreateSpatialReference(77);
    }
    EXPECT_EQ(CProjectionCatalogueIndex::StatusReads(), reads);

    struct stat before {};
    ASSERT_EQ(stat(m_catalogue.GetString(), &before), 0);
    Write(head + Entry(77, "Seventy-seven", "GEOGCS[\"bbbb\"]"));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // utimensat puts back the access and modification times taken before the write.
    ASSERT_EQ(utimensat(AT_FDCWD, m_catalogue.GetString(), times, 0), 0);
    // The watch's thread takes the change a moment after the write.
    bool seen = false;
    // Polls up to 20000 times, 1 ms apart, until a lookup returns the new definition.
    for (int poll = 0; poll < 20000 && !seen; ++poll) {
        ASSERT_EQ(CProjectionCatalogue::GetDefinition(77, definition), 1);
        seen = std::strcmp(definition, "GEOGCS[\"bbbb\"]\n") == 0;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(seen) << definition;
    EXPECT_TRUE(BoxTexts().empty());
}

} // namespace
