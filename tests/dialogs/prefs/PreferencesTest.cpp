// The preferences through the profile: defaults of an empty profile, flags,
// fonts, the "New Object" fields, bad numbers, a save and load round trip, and
// saves killed at any moment or meeting a stale lock.
#include <gtest/gtest.h>

#include "dialogs/MUIApp.h"
#include "core/Settings.h"
#include "dialogs/WindowFonts.h"
#include "dialogs/controls/TextFont.h"


#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Deletes each of the five window fonts and sets its global to null. This lets every test start
// with no font objects, so a load must create them. The null also makes the delete in TearDown
// harmless when SaveSettings or ExitInstance has already deleted a font.
void DeleteFonts()
{
    for (CTextFont** font : {&g_MapWindowFont, &g_InfoWindowFont, &g_DataWindowFont, &g_DialogWindowFont,
                             &g_ReportWindowFont}) {
        delete *font;
        *font = nullptr;
    }
}

// Values no profile default has, so that a global the loader forgets shows up.
void ScrambleGlobals()
{
    g_CoordinationSystem = -7;
    g_ZoomSize = -7.0f;
    g_SnapPoints = g_RuleColor = g_DistanceUnit = g_AreaUnit = g_CoordinateUnit = g_UseSpherical = -7;
    g_ShowInfoTool = g_StoreWorkspaceAutomatically = g_SaveSettingsOnExit = g_QuickInfoTool = -7;
    g_DefaultGridWidth = g_DefaultGridHeight = -7;
    g_NewObjectBrushStyle = g_NewObjectBrushColor = g_NewObjectBkOpaque = g_NewObjectBkColor = -7;
    g_NewObjectPenStyle = g_NewObjectPenColor = g_NewObjectSymbolColor = -7;
    g_NewObjectBeginArrowStyle = g_NewObjectEndArrowStyle = -7;
    // These four take 99 rather than -7. Like -7, it matches none of their defaults and none of
    // the values the tests store.
    g_NewObjectPenWidth = g_NewObjectSymbolFontStyle = g_NewObjectSymbolSize = g_NewObjectSymbolChar = 99;
    g_NewObjectSymbolFontName = "scrambled";
}

// Each test gets a new fixture, and with it a new m_app. SetUp empties both profile sections and
// scrambles the globals, so any value the loader fails to read or default stays visibly wrong.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxWriteProfileString("Fonts", nullptr, nullptr);
        AfxWriteProfileString("Settings", nullptr, nullptr);
        DeleteFonts();
        ScrambleGlobals();
    }
    void TearDown() override
    {
        DeleteFonts();
        // Puts the flag back to TRUE, the value an empty profile gives, after tests that set it
        // FALSE.
        g_SaveSettingsOnExit = TRUE;
    }

    static void Put(const char* key, const char* value) { AfxWriteProfileString("Settings", key, value); }
    static CString Get(const char* section, const char* key) { return AfxGetProfileString(section, key, "<none>"); }

    CMUIApp m_app;
};

// Holds the address of the global pointer, not the font itself, because loading replaces the font
// object and the pointer must be read after the load.
struct FontExpectation {
    CTextFont** font;
    const char* face;
    int style;
    int height;
};

void ExpectFont(const FontExpectation& e)
{
    // ASSERT in a void helper returns only from the helper, so a null font still lets the calling
    // test continue with its other checks.
    ASSERT_NE(*e.font, nullptr);
    EXPECT_STREQ((*e.font)->GetFaceName(), e.face);
    EXPECT_EQ((*e.font)->GetStyle(), e.style);
    EXPECT_EQ((*e.font)->GetHeight(), e.height);
}

TEST_F(Preferences, EmptyProfileYieldsTheDefaults)
{
    // InitInstance alone must load the preferences. Nothing else here calls LoadSettings before
    // the globals are checked.
    EXPECT_TRUE(m_app.InitInstance());

    for (CTextFont** font : {&g_MapWindowFont, &g_InfoWindowFont, &g_DataWindowFont, &g_DialogWindowFont,
                             &g_ReportWindowFont})
        ExpectFont({font, "MS Sans Serif", 0, 12});

    EXPECT_FLOAT_EQ(g_ZoomSize, 1.5f);
    // The pairs copy each global's value at this point, after the load. The order must match
    // `expected` below, entry by entry.
    const std::vector<std::pair<const char*, int>> numbers = {
        {"Coordination System", g_CoordinationSystem},
        {"Snap Points", g_SnapPoints},
        {"Rule Color", g_RuleColor},
        {"Distance Unit", g_DistanceUnit},
        {"Area Unit", g_AreaUnit},
        {"Coordinate Unit", g_CoordinateUnit},
        {"Use Spherical", g_UseSpherical},
        {"Show Info Tool", g_ShowInfoTool},
        {"Store Workspace Automatically", g_StoreWorkspaceAutomatically},
        {"Save settings on exit", g_SaveSettingsOnExit},
        {"Default Grid Width", g_DefaultGridWidth},
        {"Default Grid Height", g_DefaultGridHeight},
        {"Quick Info Tool", g_QuickInfoTool},
        {"brush style", g_NewObjectBrushStyle},
        {"brush colour", g_NewObjectBrushColor},
        {"background opaque", g_NewObjectBkOpaque},
        {"background colour", g_NewObjectBkColor},
        {"pen style", g_NewObjectPenStyle},
        {"pen width", g_NewObjectPenWidth},
        {"pen colour", g_NewObjectPenColor},
        {"symbol style", g_NewObjectSymbolFontStyle},
        {"symbol size", g_NewObjectSymbolSize},
        {"symbol char", g_NewObjectSymbolChar},
        {"symbol colour", g_NewObjectSymbolColor},
        {"begin arrow", g_NewObjectBeginArrowStyle},
        {"end arrow", g_NewObjectEndArrowStyle},
    };
    const int expected[] = {4803, 2, 0, 1, 1, 11, 1, TRUE, TRUE, TRUE, 250, 250, TRUE,
                            1, 16777215, 0, 16777215, 1, 1, 0, 0, 12, 60, 1, 0, 0};
    // Guards against the two lists drifting apart when a setting is added to only one of them.
    ASSERT_EQ(numbers.size(), std::size(expected));
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i].second, expected[i]) << numbers[i].first;
    EXPECT_STREQ(g_NewObjectSymbolFontName, "Map Symbols");
}

TEST_F(Preferences, FlagsAreTrueOnlyForExactlyT)
{
    // Only the single capital letter counts as true. Lower case, whole words, a trailing blank,
    // "F" and empty text all give FALSE.
    const std::pair<const char*, BOOL> cases[] = {
        {"T", TRUE}, {"t", FALSE}, {"True", FALSE}, {"TRUE", FALSE}, {"T ", FALSE}, {"F", FALSE}, {"", FALSE},
    };
    const std::pair<const char*, BOOL*> flags[] = {
        {"Show Info Tool", &g_ShowInfoTool},
        {"Store Workspace Automatically", &g_StoreWorkspaceAutomatically},
        {"Save settings on exit", &g_SaveSettingsOnExit},
        {"Quick Info Tool", &g_QuickInfoTool},
    };
    for (const auto& [text, value] : cases) {
        // Each flag is written and loaded on its own. The other flags keep whatever the previous
        // round left, and only this one is checked.
        for (const auto& [key, global] : flags) {
            SCOPED_TRACE(testing::Message() << key << " = \"" << text << "\"");
            Put(key, text);
            m_app.LoadSettings();
            EXPECT_EQ(*global, value);
        }
    }
}

TEST_F(Preferences, FontValuesKeepHeightsAndKnownStyles)
{
    struct Case {
        const char* stored;
        const char* face;
        int style;
        int height;
    };
    // Worked heights: 300 is kept whole, while 70000 = 273 * 256 + 112 comes back as 112. Style
    // 257 = 256 + 1 reads as 1, and style 4 falls back to 0.
    const Case cases[] = {
        {"Arial,2,300", "Arial", 2, 300},         // heights above a byte survive
        {"Arial,2,70000", "Arial", 2, 112},       // nonsense keeps its low byte
        {"Arial,4,10", "Arial", 0, 10},           // unknown style reads as regular
        {"Arial,257,10", "Arial", 1, 10},         // style 257 keeps its low byte
        {"Times New Roman, 3, 20", "Times New Roman", 3, 20},
        {" Courier New,1", " Courier New", 1, 0}, // face untrimmed, missing height 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        AfxWriteProfileString("Fonts", "Info Window", c.stored);
        m_app.LoadSettings();
        ExpectFont({&g_InfoWindowFont, c.face, c.style, c.height});
        // Only "Info Window" was written, so the report font must still be the default after every
        // reload.
        ExpectFont({&g_ReportWindowFont, "MS Sans Serif", 0, 12});
    }
}

TEST_F(Preferences, NewObjectFieldsByIndex)
{
    // Short list: missing fields read as empty text.
    Put("New Object", "300,255,1");
    m_app.LoadSettings();
    // 300 - 256 = 44: the brush style keeps only its low byte.
    EXPECT_EQ(g_NewObjectBrushStyle, 44);
    EXPECT_EQ(g_NewObjectBrushColor, 255);
    EXPECT_EQ(g_NewObjectBkOpaque, 1);
    // The casts give every element the type int, which a braced list in a range-for needs in order
    // to deduce a single element type.
    for (int value : {g_NewObjectBkColor, g_NewObjectPenStyle, (int)g_NewObjectPenWidth, g_NewObjectPenColor,
                      (int)g_NewObjectSymbolFontStyle, (int)g_NewObjectSymbolSize, (int)g_NewObjectSymbolChar,
                      g_NewObjectSymbolColor, g_NewObjectBeginArrowStyle, g_NewObjectEndArrowStyle})
        EXPECT_EQ(value, 0);
    EXPECT_STREQ(g_NewObjectSymbolFontName, "");

    // Long list: colours whole, the rest low bytes, extra fields ignored.
    Put("New Object", "2,65280,1,8421504,3,260,16711680,Wingdings,258,20,511,12345678,1,257,99,98");
    m_app.LoadSettings();
    // Traced from the stored list: pen width 260 gives 4, symbol style 258 gives 2, and symbol
    // char 511 gives 255. The begin arrow of 1 and the end arrow of 257, which becomes 1, come
    // next, and the trailing 99 and 98 are dropped.
    const int expected[] = {2, 65280, 1, 8421504, 3, 4, 16711680, 2, 20, 255, 12345678, 1, 1};
    const int actual[] = {g_NewObjectBrushStyle, g_NewObjectBrushColor, g_NewObjectBkOpaque,
                          g_NewObjectBkColor, g_NewObjectPenStyle, g_NewObjectPenWidth,
                          g_NewObjectPenColor, g_NewObjectSymbolFontStyle, g_NewObjectSymbolSize,
                          g_NewObjectSymbolChar, g_NewObjectSymbolColor, g_NewObjectBeginArrowStyle,
                          g_NewObjectEndArrowStyle};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "field " << (i < 7 ? i : i + 1);
    EXPECT_STREQ(g_NewObjectSymbolFontName, "Wingdings");
}

TEST_F(Preferences, UnparsableNumbersReadAsZero)
{
    // Text that is not a number, and empty text, both load as 0 rather than keeping the scrambled
    // -7.
    Put("Coordination System", "abc");
    Put("Snap Points", "");
    m_app.LoadSettings();
    EXPECT_EQ(g_CoordinationSystem, 0);
    EXPECT_EQ(g_SnapPoints, 0);
}

// The zoom step must be one the preference page can show (100 % to 500 %): anything else would stop
// or invert the zoom tools, or blow the zoom up.
TEST_F(Preferences, ZoomSizeOutsideThePagesRangeTakesTheDefault)
{
    // Leading junk, zero, negatives, values below 1 or above 5, NaN, infinity and overflow all
    // fall back to 1.5. The bounds 1 and 5 themselves are kept.
    const std::pair<const char*, float> cases[] = {
        {"x1.5", 1.5f}, {"0", 1.5f}, {"-2", 1.5f},  {"0.5", 1.5f}, {"5.5", 1.5f}, {"nan", 1.5f},
        {"inf", 1.5f},  {"1e300", 1.5f}, {"1", 1.0f}, {"2.75", 2.75f}, {"5", 5.0f},
    };
    for (const auto& [text, expected] : cases) {
        Put("Zoom Size", text);
        m_app.LoadSettings();
        // An exact float comparison is fine here, because each accepted text parses to a float
        // that is written exactly in the expected list.
        EXPECT_EQ(g_ZoomSize, expected) << text;
    }
}

TEST_F(Preferences, SaveThenLoadReproducesEveryGlobal)
{
    m_app.LoadSettings();
    g_MapWindowFont->SetFaceName("Arial");
    g_MapWindowFont->SetStyle(3);
    g_MapWindowFont->SetHeight(16);
    // A weight of 600 is stored as style 1 and italic as style 2. So "Arial,3" on the map font
    // carries both.
    g_InfoWindowFont->SetWeight(600);   // bold from 500 on
    g_DataWindowFont->SetItalic(TRUE);
    g_ReportWindowFont->SetHeight(300); // written and read back in full
    g_CoordinationSystem = 31467;
    // Saved with six decimals as "1.234568", so the reload below expects 1.234568f, not this
    // value.
    g_ZoomSize = 1.2345678f;
    g_SnapPoints = 5;
    g_RuleColor = 0x0000FF;
    g_DistanceUnit = 4;
    g_AreaUnit = 7;
    g_CoordinateUnit = 3;
    g_UseSpherical = 0;
    g_ShowInfoTool = FALSE;
    g_StoreWorkspaceAutomatically = FALSE;
    g_SaveSettingsOnExit = TRUE;
    g_DefaultGridWidth = 300;
    g_DefaultGridHeight = 120;
    g_NewObjectBrushStyle = 7;
    // Colours are written in decimal. 0x123456 appears as 1193046, 0x654321 as 6636321 and
    // 0xABCDEF as 11259375 in the "New Object" line.
    g_NewObjectBrushColor = 0x123456;
    g_NewObjectBkOpaque = 1;
    g_NewObjectBkColor = 0x654321;
    g_NewObjectPenStyle = 3;
    g_NewObjectPenWidth = 200;
    g_NewObjectPenColor = 0xABCDEF;
    g_NewObjectSymbolFontName = "Map Symbols";
    g_NewObjectSymbolFontStyle = 3;
    g_NewObjectSymbolSize = 24;
    g_NewObjectSymbolChar = 230;
    g_NewObjectSymbolColor = 0x0000FF;
    g_NewObjectBeginArrowStyle = 2;
    g_NewObjectEndArrowStyle = 5;
    g_QuickInfoTool = FALSE;

    // SaveSettings deletes the fonts and nulls their globals. Any use of a font after a save needs
    // a LoadSettings first.
    m_app.SaveSettings();
    EXPECT_EQ(g_MapWindowFont, nullptr);
    EXPECT_EQ(g_ReportWindowFont, nullptr);

    const std::pair<const char*, const char*> stored[] = {
        {"Map Window", "Arial,3,16"},
        {"Info Window", "MS Sans Serif,1,12"},
        {"Data Window", "MS Sans Serif,2,12"},
        {"Dialog Window", "MS Sans Serif,0,12"},
        {"Report Window", "MS Sans Serif,0,300"},
    };
    for (const auto& [key, text] : stored)
        EXPECT_STREQ(Get("Fonts", key), text) << key;
    EXPECT_STREQ(Get("Settings", "Zoom Size"), "1.234568");
    EXPECT_STREQ(Get("Settings", "Show Info Tool"), "F");
    EXPECT_STREQ(Get("Settings", "Rule Color"), "255");
    // Same field order as the one NewObjectFieldsByIndex reads: brush, background, pen, font name,
    // symbol, arrows.
    EXPECT_STREQ(Get("Settings", "New Object"),
                 "7,1193046,1,6636321,3,200,11259375,Map Symbols,3,24,230,255,2,5");

    // Scrambling before the reload makes sure each checked value comes from the profile, not from
    // what the globals already held.
    ScrambleGlobals();
    m_app.LoadSettings();
    ExpectFont({&g_MapWindowFont, "Arial", 3, 16});
    ExpectFont({&g_InfoWindowFont, "MS Sans Serif", 1, 12});
    ExpectFont({&g_DataWindowFont, "MS Sans Serif", 2, 12});
    ExpectFont({&g_DialogWindowFont, "MS Sans Serif", 0, 12});
    ExpectFont({&g_ReportWindowFont, "MS Sans Serif", 0, 300});
    EXPECT_EQ(g_CoordinationSystem, 31467);
    EXPECT_EQ(g_ZoomSize, 1.234568f);
    // Follows the order of `actual` below. It starts at g_SnapPoints, because the coordination
    // system and zoom are checked above.
    const int expected[] = {5, 0x0000FF, 4, 7, 3, 0, FALSE, FALSE, TRUE, 300, 120, FALSE,
                            7, 0x123456, 1, 0x654321, 3, 200, 0xABCDEF, 3, 24, 230, 0x0000FF, 2, 5};
    const int actual[] = {g_SnapPoints, g_RuleColor, g_DistanceUnit, g_AreaUnit, g_CoordinateUnit,
                          g_UseSpherical, g_ShowInfoTool, g_StoreWorkspaceAutomatically, g_SaveSettingsOnExit,
                          g_DefaultGridWidth, g_DefaultGridHeight, g_QuickInfoTool,
                          g_NewObjectBrushStyle, g_NewObjectBrushColor, g_NewObjectBkOpaque,
                          g_NewObjectBkColor, g_NewObjectPenStyle, g_NewObjectPenWidth, g_NewObjectPenColor,
                          g_NewObjectSymbolFontStyle, g_NewObjectSymbolSize, g_NewObjectSymbolChar,
                          g_NewObjectSymbolColor, g_NewObjectBeginArrowStyle, g_NewObjectEndArrowStyle};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "value " << i;
    EXPECT_STREQ(g_NewObjectSymbolFontName, "Map Symbols");
}

std::string ProfileBytes()
{
    // Reads the profile file's raw bytes, so comparisons see every byte of the file.
    std::ifstream file(AfxGetProfilePath().GetString(), std::ios::binary);
    // A missing file yields "<missing>", which lets before-and-after comparisons run without the
    // file existing.
    if (!file)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(Preferences, ExitWritesOnlyWhenSaveOnExitIsSet)
{
    m_app.LoadSettings();
    g_SaveSettingsOnExit = FALSE;
    g_SnapPoints = 9;
    const std::string before = ProfileBytes();
    // With the flag off, ExitInstance must neither touch the file nor delete the fonts.
    m_app.ExitInstance();
    EXPECT_EQ(ProfileBytes(), before);
    // SetUp emptied the section and LoadSettings does not write, so the key is still absent.
    EXPECT_STREQ(Get("Settings", "Snap Points"), "<none>");
    EXPECT_NE(g_DialogWindowFont, nullptr);   // not saved, so not deleted

    g_SaveSettingsOnExit = TRUE;
    // The same app exits a second time, now with the flag on. This write stores every global, the
    // flag included as "T".
    m_app.ExitInstance();
    EXPECT_STREQ(Get("Settings", "Snap Points"), "9");
    EXPECT_STREQ(Get("Settings", "Save settings on exit"), "T");
    EXPECT_STREQ(Get("Fonts", "Dialog Window"), "MS Sans Serif,0,12");
    EXPECT_EQ(g_DialogWindowFont, nullptr);
}

void SetProfileBytes(const std::string& bytes)
{
    // Truncates first, so the file holds exactly these bytes and nothing left over from a longer
    // profile.
    std::ofstream(AfxGetProfilePath().GetString(), std::ios::binary | std::ios::trunc) << bytes;
}

// Saves the preferences in a child process and kills it `delayUs` microseconds after the save
// starts (never, when negative); answers how long the save took, from its start to the child's end.
std::chrono::microseconds SaveInChild(CMUIApp& app, long delayUs)
{
    int ready[2];
    // With no pipe, no child is started and the answer is zero microseconds.
    if (pipe(ready) != 0)
        return {};
    // The child works on its own copy of the globals and of the app. Its changes reach the parent
    // only through the profile file it writes.
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        // These changes make the child's save differ from the profile the test restores, so
        // "after" and "before" can be told apart.
        g_CoordinationSystem = 4326;
        g_SnapPoints = 8;
        g_RuleColor = 0x00FF00;
        g_DefaultGridWidth = 640;
        g_NewObjectSymbolFontName = "Changed";
        const char go = 1;
        // The byte is written only once the globals are set. This way the parent's clock starts
        // just before the save, not at the fork.
        if (write(ready[1], &go, 1) != 1)
            _exit(2);
        app.SaveSettings();
        // _exit skips the exit handlers and static destructors that the child's copied state would
        // otherwise run a second time.
        _exit(0);
    }
    close(ready[1]);
    char go = 0;
    // If the child ended before writing the byte, the read fails and no kill is sent.
    const bool started = read(ready[0], &go, 1) == 1;
    const auto start = std::chrono::steady_clock::now();
    // A negative delay sends no kill, so the parent waits for the whole save.
    if (started && delayUs >= 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        kill(child, SIGKILL);
    }
    close(ready[0]);
    int status = 0;
    // Reaps the child. The time answered runs up to this point, killed or not.
    waitpid(child, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// A kill at any moment of the save leaves the old profile or the new one, whole: never some
// settings of each.
TEST_F(Preferences, SaveKilledAtAnyMomentLeavesTheOldOrTheNewProfile)
{
    // Loads, saves and reloads, so that "before" is a file written by SaveSettings itself. It then
    // differs from the child's save only in the values the child changed.
    m_app.LoadSettings();
    m_app.SaveSettings();
    m_app.LoadSettings();
    const std::string before = ProfileBytes();
    // The kills spread over the shortest of a few whole saves, so that they land inside the save.
    long took = LONG_MAX;
    std::string after;
    // Each of the three saves starts from the same bytes. The shortest time keeps the kill delays
    // below inside a save.
    for (int i = 0; i < 3; ++i) {
        SetProfileBytes(before);
        took = std::min(took, (long)SaveInChild(m_app, -1).count());
        after = ProfileBytes();
    }
    // Without a difference, a torn file could not be told from either whole one.
    ASSERT_NE(before, after);
    constexpr int kKills = 20;
    int mixed = 0;
    for (int i = 0; i < kKills; ++i) {
        SetProfileBytes(before);
        // The delays run from 0 to 19/20 of the save. For example, a 2000 µs save gives kills at
        // 0, 100, ..., 1900 µs.
        SaveInChild(m_app, took * i / kKills);
        const std::string left = ProfileBytes();
        // Bytes equal to neither whole profile mean the kill left a partly written file.
        if (left != before && left != after)
            ++mixed;
    }
    EXPECT_EQ(mixed, 0) << "of " << kKills << " kills";
    // Restores the starting profile bytes before the test ends.
    SetProfileBytes(before);
}

// The empty lock file a kill leaves beside the profile, a few seconds old, is cleared before the
// save: QSettings itself would wait until it is 30 s old.
TEST_F(Preferences, StaleLockFileDoesNotHoldUpASave)
{
    // The lock file sits beside the profile, with ".lock" added to its path.
    const std::string lock = std::string(AfxGetProfilePath().GetString()) + ".lock";
    std::ofstream(lock, std::ios::trunc).close();
    // Five seconds old: well past a save's own lifetime, yet under the 30 s age QSettings waits
    // for.
    std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(5));
    // The write must succeed and remove the lock, not wait for it to expire.
    EXPECT_TRUE(AfxWriteProfileString("Settings", "Snap Points", "6"));
    EXPECT_FALSE(std::filesystem::exists(lock)) << "the stale lock was left";
    EXPECT_STREQ(Get("Settings", "Snap Points"), "6");
}

} // namespace
