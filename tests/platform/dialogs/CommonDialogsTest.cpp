// File, colour and font dialogs: answered through the hook, and the real toolkit
// dialogs they show without one.
#include "DialogTestSupport.h"

#include "platform/dialogs/CommonDialogs.h"
#include "platform/testing/CommonDialogProbe.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <string>

namespace {

// One filter string and the (description, patterns) pairs expected from it.
struct FilterCase {
    const char* filter;
    std::vector<std::pair<std::string, std::vector<std::string>>> expected;
};

TEST(FileDialog, FilterStringsSplitIntoDescriptionsAndPatterns)
{
    // The cases cover several pairs, patterns split at ';' with the spaces after them trimmed, a
    // filter without the closing "||", a description with no pattern (which yields nothing), and
    // an empty string.
    const FilterCase cases[] = {
        {"Terravue Layer(*.klz)|*.klz||", {{"Terravue Layer(*.klz)", {"*.klz"}}}},
        {"Predefined color set (*.pcs)|*.pcs|All files (*.*)|*.*||",
         {{"Predefined color set (*.pcs)", {"*.pcs"}}, {"All files (*.*)", {"*.*"}}}},
        {"Shape file (*.shx;*.shp)|*.shx; *.shp||", {{"Shape file (*.shx;*.shp)", {"*.shx", "*.shp"}}}},
        {"Without its end|*.a", {{"Without its end", {"*.a"}}}},
        {"A description without patterns||", {}},
        {"", {}},
    };
    for (const FilterCase& c : cases) {
        // The filter is parsed as the dialog stored it in m_ofn.lpstrFilter, not as the
        // '|'-separated string given to the constructor.
        CFileDialog dlg(TRUE, nullptr, nullptr, 0, c.filter);
        std::vector<std::pair<std::string, std::vector<std::string>>> got;
        for (const FileFilter& f : AfxParseFileFilter(dlg.m_ofn.lpstrFilter)) {
            got.emplace_back(f.description.str(), std::vector<std::string>{});
            for (const CString& p : f.patterns)
                got.back().second.push_back(p.str());
        }
        EXPECT_EQ(got, c.expected) << c.filter;
    }
    // Without a filter, lpstrFilter stays null, and parsing null gives no filters.
    CFileDialog none(TRUE);
    EXPECT_EQ(none.m_ofn.lpstrFilter, nullptr);
    EXPECT_TRUE(AfxParseFileFilter(nullptr).empty());
}

TEST(FileDialog, TheAnswerBecomesPathNameTitleAndExtension)
{
    // Each Then queues an answer that stands in for the user when the next dialog is shown. It
    // receives the dialog, and its return value is what DoModal returns. Dialogs lists every
    // dialog answered, in order.
    DialogAnswerer answers;
    CFileDialog dlg(FALSE, "*.klz", "Roads.klz", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                    "Terravue Layer(*.klz)|*.klz|All files (*.*)|*.*||");
    answers.Then([&](CWnd& w) {
        auto& file = dynamic_cast<CFileDialog&>(w);
        EXPECT_STREQ(file.m_ofn.lpstrFile, "Roads.klz");
        // Filter indexes count from 1, so the first filter is 1.
        EXPECT_EQ(file.m_ofn.nFilterIndex, 1u);
        EXPECT_TRUE(file.m_ofn.Flags & OFN_OVERWRITEPROMPT);
        // The default extension is stored without its "*." prefix.
        EXPECT_STREQ(file.m_ofn.lpstrDefExt, "klz");
        // The answer types a path without an extension and chooses the second filter.
        std::strcpy(file.m_ofn.lpstrFile, "/tmp/maps.v2/roads");
        file.m_ofn.nFilterIndex = 2;
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), "/tmp/maps.v2/roads.klz"); // typed without extension: the default one
    EXPECT_EQ(dlg.GetFileName(), "roads.klz");
    EXPECT_EQ(dlg.GetFileTitle(), "roads");
    EXPECT_EQ(dlg.GetFileExt(), "klz");
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
    ASSERT_EQ(answers.Dialogs().size(), 1u);
    // A dialog constructed with FALSE is a save dialog, captioned "Save As". A dialog constructed
    // with TRUE is captioned "Open".
    EXPECT_EQ(answers.Dialogs()[0].caption, "Save As");
    EXPECT_EQ(answers.Dialogs()[0].className, "CFileDialog");

    CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "Query(*.mqb)|*.mqb||");
    answers.ThenFile("/data/query.MQB");
    ASSERT_EQ(open.DoModal(), IDOK);
    // The extension comes back in the case it was typed.
    EXPECT_EQ(open.GetFileExt(), "MQB");
    EXPECT_EQ(answers.Dialogs()[1].caption, "Open");

    // With neither an extension nor a default one, the extension is empty and the title is the
    // whole name.
    answers.ThenFile("/data/noext");
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetFileExt(), "");
    EXPECT_EQ(open.GetFileTitle(), "noext");
}

TEST(FileDialog, CancelAndPathsTooLongForTheBufferChooseNothing)
{
    DialogAnswerer answers;
    CFileDialog dlg(TRUE, nullptr, "start.txt");
    answers.Then([](CWnd&) { return IDCANCEL; });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Cancelling leaves the path name the dialog started with.
    EXPECT_EQ(dlg.GetPathName(), "start.txt");

    answers.Then([](CWnd& w) {
        auto& file = dynamic_cast<CFileDialog&>(w);
        // Fills the buffer to its last character. With the default extension "txt", appending
        // ".txt" cannot fit, so nothing is chosen.
        std::memset(file.m_ofn.lpstrFile, 'a', file.m_ofn.nMaxFile - 1);
        file.m_ofn.lpstrFile[file.m_ofn.nMaxFile - 1] = 0;
        return IDOK;
    });
    CFileDialog withExtension(TRUE, "txt");
    EXPECT_EQ(withExtension.DoModal(), IDCANCEL); // the name and ".txt" do not fit
}

TEST(FileDialog, TheRealDialogShowsTheFiltersAndReturnsTheChosenFile)
{
    const testsupport::TempFolder dir("commondialogs-");
    const std::string chosen = dir.File("Layer.SHP").str();
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
                    "Shape file (*.shx;*.shp)|*.shx;*.shp|GPS data log file (*.*)|*.*||");
    // nFilterIndex 2 makes the second filter the one selected when the real dialog opens.
    dlg.m_ofn.nFilterIndex = 2;
    dlg.m_ofn.lpstrTitle = "Import";
    // The callback drives the dialog that is actually shown: it checks what it displays, then
    // picks a filter and a file and accepts.
    WhenFileDialogShown([&](FileDialogView& d) {
        EXPECT_EQ(d.Title(), "Import");
        // The descriptions as they stand, their patterns not repeated after them.
        EXPECT_EQ(d.NameFilters(),
                  (std::vector<std::string>{"Shape file (*.shx;*.shp)", "GPS data log file (*.*)"}));
        EXPECT_EQ(d.SelectedNameFilter(), "GPS data log file (*.*)");
        d.SelectNameFilter(d.NameFilters()[0]);
        d.SelectFile(chosen);
        d.Accept();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), chosen);
    // Choosing the first filter in the dialog comes back as filter index 1.
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u);
}

TEST(ColorDialog, TheAnswerIsTheColourAndCustomColoursAreShared)
{
    CColorDialog black;
    // Without an initial colour, CC_RGBINIT is not set.
    EXPECT_EQ(black.m_cc.Flags & CC_RGBINIT, 0u);
    CColorDialog red(RGB(255, 0, 0), CC_FULLOPEN | CC_ANYCOLOR);
    // Passing a colour adds CC_RGBINIT to the given flags.
    EXPECT_EQ(red.m_cc.Flags, (DWORD)(CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT));
    // Both dialogs point to the same custom colours. The 16th entry, index 15, is white.
    EXPECT_EQ(red.m_cc.lpCustColors, black.m_cc.lpCustColors);
    EXPECT_EQ(red.m_cc.lpCustColors[15], RGB(255, 255, 255));

    DialogAnswerer answers;
    answers.ThenColor(RGB(10, 20, 30));
    ASSERT_EQ(red.DoModal(), IDOK);
    EXPECT_EQ(red.GetColor(), RGB(10, 20, 30));
    answers.Then([](CWnd&) { return IDCANCEL; });
    EXPECT_EQ(red.DoModal(), IDCANCEL);
    // The second dialog answered, the one cancelled, is recorded under its class name.
    EXPECT_EQ(answers.Dialogs()[1].className, "CColorDialog");
}

TEST(ColorDialog, TheRealDialogStartsFromTheColourAndReturnsTheChosenOne)
{
    CColorDialog dlg(RGB(0, 128, 255));
    WhenColorDialogShown([](ColorDialogView& d) {
        EXPECT_EQ(d.CurrentColor(), RGB(0, 128, 255));
        d.SetCurrentColor(RGB(200, 100, 50));
        d.Accept();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetColor(), RGB(200, 100, 50));
}

LOGFONT MakeFont(const char* face, LONG height, LONG weight, BYTE italic)
{
    // Zero-initialised, so every field not set here is 0. The face name must fit lfFaceName.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    std::strcpy(lf.lfFaceName, face);
    return lf;
}

TEST(FontDialog, TheAnswerIsTheFontAndItsColour)
{
    LOGFONT initial = MakeFont("Arial", -13, FW_NORMAL, 0);
    CFontDialog dlg(&initial);
    // Passing a LOGFONT sets CF_INITTOLOGFONTSTRUCT, and CF_EFFECTS is on as well.
    EXPECT_TRUE(dlg.m_cf.Flags & CF_INITTOLOGFONTSTRUCT);
    EXPECT_TRUE(dlg.m_cf.Flags & CF_EFFECTS);
    DialogAnswerer answers;
    answers.Then([](CWnd&) { return IDCANCEL; });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // After cancel, the face is still the initial one.
    EXPECT_EQ(dlg.GetFaceName(), "Arial");

    // The answer gives the font and its colour together.
    answers.ThenFont(MakeFont("Times New Roman", -16, FW_BOLD, 1), RGB(0, 0, 255));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    LOGFONT chosen{};
    dlg.GetCurrentFont(&chosen);
    EXPECT_STREQ(chosen.lfFaceName, "Times New Roman");
    EXPECT_EQ(chosen.lfHeight, -16);
    EXPECT_EQ(dlg.GetSize(), 120); // 16 pixels at 96 pixels per inch
    EXPECT_TRUE(dlg.IsBold());
    EXPECT_TRUE(dlg.IsItalic());
    EXPECT_EQ(dlg.GetColor(), RGB(0, 0, 255));
}

TEST(FontDialog, TheRealDialogStartsFromTheFontAndReturnsTheChosenOne)
{
    LOGFONT initial = MakeFont("DejaVu Sans", -16, FW_NORMAL, 1);
    CFontDialog dlg(&initial);
    dlg.m_cf.rgbColors = RGB(1, 2, 3);
    WhenFontDialogShown([](FontDialogView& d) {
        EXPECT_TRUE(d.Italic());
        // -16 pixels at 96 pixels per inch is 12 points.
        EXPECT_EQ(d.PointSize(), 12);
        d.SetFont("DejaVu Serif", 18, FW_BOLD, false);
        d.Accept();
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.m_lf.lfFaceName, "DejaVu Serif");
    // 18 points at 96 pixels per inch is 24 pixels, stored as a negative height, and GetSize
    // reports 180 tenths of a point.
    EXPECT_EQ(dlg.m_lf.lfHeight, -24);
    EXPECT_EQ(dlg.GetSize(), 180);
    EXPECT_TRUE(dlg.IsBold());
    EXPECT_FALSE(dlg.IsItalic());
    // SetFont sets no colour, so the colour set before showing comes back unchanged.
    EXPECT_EQ(dlg.GetColor(), RGB(1, 2, 3));
}

} // namespace
