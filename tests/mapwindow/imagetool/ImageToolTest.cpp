// The New Image tool offscreen: the file dialog and the Image Registration are
// answered by the test; a cancelled dialog, no active layer, a file that does
// not load and a cancelled registration add nothing; OK stores the image,
// announces it, records it for undo and brings the Select tool back.
#include "tests/mapwindow/tools/ToolsTestSupport.h"

#include "mapwindow/MapDialogHooks.h"
#include "mapwindow/tools/ImageTool.h"
#include "model/objects/MapImage.h"
#include "platform/testing/DialogAnswerer.h"

#include <algorithm>
#include <fstream>

namespace {

using tooltest::ToolTest;

// Fixture for the image tool: it swaps in a registration hook that counts its calls and returns
// `answer`, and it writes a small bitmap that each test can pick in the file dialog.
class ImageToolTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // The hook is saved before it is replaced so that TearDown can put it back for the tests
        // that follow.
        savedHook = MapDialogHooks().imageRegistration;
        // On IDOK the hook places image pixel (0, 0) at map (100, 300) and the far corner pixel
        // (4, 2) at map (140, 280), so the expected boundary is x 100..140 and y 280..300.
        MapDialogHooks().imageRegistration = [this](CMapImage& image, CWnd*) {
            ++registrations;
            if (answer == IDOK) {
                CImageControlPointList points;
                points.AddTail(CImageControlPoint{0, 0, CFloatPoint(100, 300)});
                points.AddTail(CImageControlPoint{4, 2, CFloatPoint(140, 280)});
                image.SetControlPoints(points);
            }
            // On IDCANCEL no control points are set, and the tool is expected to add nothing.
            return answer;
        };
        // A 4 x 2 picture in a file of its own.
        CRasterImage picture(4, 2, 24);
        // Every pixel is 0x40, which the first test reads back from the window as RGB(0x40, 0x40,
        // 0x40).
        picture.Clear(0x40);
        ASSERT_TRUE(picture.Save(folder.File("small.bmp"), 1));
        map.SetTool(TOOL_IMAGE);
        Show();
        // Notices raised during setup are cleared so that they do not count against a test.
        host.notices.clear();
    }
    void TearDown() override
    {
        // The hook is restored before the base teardown, in the reverse order of SetUp.
        MapDialogHooks().imageRegistration = savedHook;
        ToolTest::TearDown();
    }
    // Counts the MAPA_OBJECT_ADDED actions the host has seen; one stored image gives 1.
    int Added() const
    {
        const auto actions = host.Actions();
        return (int)std::count(actions.begin(), actions.end(), MAPA_OBJECT_ADDED);
    }

    std::function<INT_PTR(CMapImage&, CWnd*)> savedHook;
    // The value the hook returns; PathsThatAddNothing sets it for each case.
    int answer = IDOK;
    int registrations = 0;
};

TEST_F(ImageToolTest, OkStoresTheRegisteredImageAndReturnsToSelect)
{
    DialogAnswerer answers;
    answers.ThenFile(folder.File("small.bmp"));
    // The click opens the file dialog, and the registration hook runs after it; only the file
    // dialog goes through the answerer.
    Click(CPoint(50, 100));
    ASSERT_EQ(answers.Dialogs().size(), 1u);
    EXPECT_STREQ(answers.Dialogs()[0].caption, "Open image file");
    EXPECT_EQ(registrations, 1);
    ASSERT_EQ(lower->GetObjectCount(), 1);
    EXPECT_EQ(Added(), 1);
    EXPECT_EQ(g_currentTool, TOOL_SELECT);
    EXPECT_EQ(UndoCount(lower), 1);
    EXPECT_TRUE(SelectedIds(lower).empty()); // the image is not selected

    // The tool's own image is gone once stored: the layer's one row is it.
    CArray<int, int> ids;
    // GetAllIDs returns the number of stored rows, so exactly one means the tool's working image
    // was not also stored.
    ASSERT_EQ(lower->GetAllIDs(ids, TRUE), 1);
    const int id = ids[0];
    auto stored = Stored(lower, id);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->GetType(), MAP_OBJECT_IMAGE);
    auto* image = static_cast<CMapImage*>(stored.get());
    EXPECT_EQ(image->GetImageSize(), CSize(4, 2));
    // The boundary spans the two control points: x from 100 to 140, y from 280 to 300.
    EXPECT_EQ(image->GetBoundary(), CDoubleRect(100.0, 280.0, 140.0, 300.0));
    EXPECT_EQ(image->GetControlPoints().GetCount(), 2);

    // The map shows it: its pixels on the window where its rectangle lies.
    Show();
    // The map point (120, 290) lies in the middle of that boundary.
    const CPoint inside = Device(120, 290);
    EXPECT_EQ(map.GetSurfacePixel(inside.x, inside.y), RGB(0x40, 0x40, 0x40));

    lower->Undo();
    EXPECT_EQ(lower->GetObjectCount(), 0);
    lower->Redo();
    EXPECT_EQ(lower->GetObjectCount(), 1);
    // After Redo the same id holds the image again, still 4 x 2.
    auto redone = Stored(lower, id);
    ASSERT_TRUE(redone);
    EXPECT_EQ(static_cast<CMapImage*>(redone.get())->GetImageSize(), CSize(4, 2));
}

TEST_F(ImageToolTest, PathsThatAddNothing)
{
    // The file is a copy of the bitmap with no extension; the cases expect it to fail to load,
    // with a message box and no registration.
    const CString missing = folder.File("noext");
    std::filesystem::copy_file(folder.File("small.bmp").GetString(), missing.GetString());
    struct Case {
        const char* name;
        bool fileDialogOk;
        CString path;
        bool noLayer;
        int registration;
        int expectBoxes;
        int expectRegistrations;
    };
    const Case cases[] = {
        {"file dialog cancelled", false, "", false, IDOK, 0, 0},
        {"no active layer", true, folder.File("small.bmp"), true, IDOK, 0, 0},
        {"no extension", true, missing, false, IDOK, 1, 0},
        {"not a picture", true, folder.File("junk.png"), false, IDOK, 1, 0},
        {"registration cancelled", true, folder.File("small.bmp"), false, IDCANCEL, 0, 1},
    };
    // The junk file only has to exist when the click comes, so writing it after the table is
    // enough.
    std::ofstream(folder.File("junk.png").GetString()) << "junk";
    // Tool, message boxes, notices, registration count, hook answer and editability are all reset
    // in each case so that no case depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map.SetTool(TOOL_IMAGE);
        boxes.Clear();
        host.notices.clear();
        registrations = 0;
        answer = c.registration;
        // With both layers not editable there is no active layer.
        lower->SetEditable(c.noLayer ? 0 : 1);
        upper->SetEditable(c.noLayer ? 0 : 1);
        DialogAnswerer answers;
        if (c.fileDialogOk)
            answers.ThenFile(c.path);
        else
            answers.Then([](CWnd&) { return IDCANCEL; });
        Click(CPoint(50, 100));
        // Registration goes through the hook and not the answerer, so exactly one dialog is
        // expected in every case.
        EXPECT_EQ(answers.Dialogs().size(), 1u);
        EXPECT_EQ(lower->GetObjectCount() + upper->GetObjectCount(), 0);
        EXPECT_EQ(UndoCount(lower) + UndoCount(upper), 0);
        EXPECT_EQ(Added(), 0);
        EXPECT_EQ(registrations, c.expectRegistrations);
        ASSERT_EQ((int)boxes.Boxes().size(), c.expectBoxes);
        if (c.expectBoxes) {
            EXPECT_STREQ(boxes.Boxes()[0].text, "Failed to load bitmap from file");
        }
        EXPECT_EQ(g_currentTool, TOOL_IMAGE); // the tool stays current
    }
}

// Opening a dialog that shows row start + 1 when the start format fits and row 1 otherwise (-1 and
// 42 both show row 1). Choosing row 3 gives format 2, while the extension comes from the row that
// was shown.
TEST_F(ImageToolTest, TheFileDialogOffersTheImageFilters)
{
    const struct {
        LONG start;
        DWORD shownIndex;
        const char* name; // a name typed without extension gets the shown row's
    } cases[] = {
        {-1, 1, "/tmp/x.bmp"}, {0, 2, "/tmp/x.bmp"}, {2, 3, "/tmp/x.jpg"}, {6, 7, "/tmp/x.wmf"}, {42, 1, "/tmp/x.bmp"},
    };
    for (const auto& c : cases) {
        DialogAnswerer answers;
        DWORD shown = 0;
        answers.Then([&](CWnd& w) {
            auto& dialog = dynamic_cast<CFileDialog&>(w);
            // The open dialog lists 12 filters: a combined first row with 23 patterns, and the RAS
            // row at index 10.
            const std::vector<FileFilter> filters = AfxParseFileFilter(dialog.m_ofn.lpstrFilter);
            EXPECT_EQ(filters.size(), 12u);
            EXPECT_STREQ(filters.at(0).description, "Supported files");
            EXPECT_EQ(filters.at(0).patterns.size(), 23u);
            EXPECT_STREQ(filters.at(10).description, "RAS files");
            EXPECT_STREQ(dialog.m_ofn.lpstrTitle, "Open image file");
            shown = dialog.m_ofn.nFilterIndex;
            // The name is written without an extension, so the dialog has to supply one.
            std::snprintf(dialog.m_ofn.lpstrFile, dialog.m_ofn.nMaxFile, "/tmp/x");
            dialog.m_ofn.nFilterIndex = 3; // "JPG files"
            return IDOK;
        });
        LONG format = c.start;
        CString name;
        ASSERT_TRUE(CImageTool::ShowImageFileDialog(name, OFN_FILEMUSTEXIST, true, &format));
        EXPECT_EQ(shown, c.shownIndex) << c.start;
        EXPECT_EQ(format, 2) << c.start;
        EXPECT_STREQ(name, c.name) << c.start;
    }

    // The save dialog has 11 rows and a different title; when it is cancelled the call returns
    // false, and a null format pointer is accepted.
    DialogAnswerer saving;
    saving.Then([](CWnd& w) {
        auto& dialog = dynamic_cast<CFileDialog&>(w);
        EXPECT_EQ(AfxParseFileFilter(dialog.m_ofn.lpstrFilter).size(), 11u); // no metafiles
        EXPECT_STREQ(dialog.m_ofn.lpstrTitle, "Save image file");
        return IDCANCEL;
    });
    CString name;
    EXPECT_FALSE(CImageTool::ShowImageFileDialog(name, 0, false, nullptr));
}

} // namespace
