// The Image Registration dialog over an image object: the transparent colour
// bound to the last one used, brightness and contrast previewed on the object's
// pixels and given back at Cancel, the control-point rows reaching the object
// only at OK, the preview's scrolling, and picking the colour under the pointer.
#include "platform/controls/CListCtrl.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/ImageRegistrationResources.h"
#include "tests/dialogs/imageregistration/ImageRegistrationTestSupport.h"

#include <cstring>

using namespace imagereg;

namespace {

// The fixture saves g_lastTransparentColor and puts it back afterwards, so a test that changes it
// affects no later test. The answerer and the box recorder live for the whole test. Answers queued
// with Then serve the dialogs in the order they open.
class ImageRegistration : public ::testing::Test {
protected:
    ImageRegistration() : folder("kvimgreg"), savedLast(g_lastTransparentColor) {}
    ~ImageRegistration() override { g_lastTransparentColor = savedLast; }

    // Runs the dialog over `image` with `answer` acting on it as the user.
    INT_PTR Run(CMapImage* image, std::function<int(CImageRegistrationDlg&)> answer)
    {
        // Pending events are processed before the answer runs, so the dialog has painted before
        // any pixel is read.
        answers.Then([answer](CWnd& w) {
            auto& dlg = dynamic_cast<CImageRegistrationDlg&>(w);
            AfxTestProcessEvents();
            return answer(dlg);
        });
        CImageRegistrationDlg dialog(image, nullptr);
        return dialog.DoModal();
    }

    // The original picture with the light values applied as the object applies them.
    static CRasterImage Lit(const CMapImage& image, long brightness, long contrast)
    {
        // Works on a copy of the original. Brightness and contrast go through two separate Light
        // calls, brightness first, and a zero value is skipped.
        CRasterImage picture(image.GetOriginal());
        if (brightness)
            picture.Light(brightness, 0);
        if (contrast)
            picture.Light(0, contrast);
        return picture;
    }

    // What the preview must show of `picture` scrolled to (sx, sy).
    static std::vector<COLORREF> Expected(const CRasterImage& picture, const CRect& preview, int sx = 0, int sy = 0)
    {
        // Lists the pixels row by row in the preview's size, each taken from the picture at the
        // scroll offset. For example, scrolled to (10, 0), the preview's first pixel is picture
        // pixel (10, 0).
        std::vector<COLORREF> pixels;
        for (int y = 0; y < preview.Height(); ++y)
            for (int x = 0; x < preview.Width(); ++x)
                pixels.push_back(PictureColor(picture, sx + x, sy + y));
        return pixels;
    }

    // Whether two pictures show the same colours everywhere.
    static bool SamePixels(const CRasterImage& a, const CRasterImage& b)
    {
        // Pictures of different sizes never match. Otherwise every pixel is compared as a
        // COLORREF.
        if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
            return false;
        for (long y = 0; y < (long)a.GetHeight(); ++y)
            for (long x = 0; x < (long)a.GetWidth(); ++x)
                if (ToColorRef(a.GetPixelColor(x, y, false)) != ToColorRef(b.GetPixelColor(x, y, false)))
                    return false;
        return true;
    }

    testsupport::TempFolder folder;
    COLORREF savedLast;
    DialogAnswerer answers;
    ModalRecorder boxes;
};

// The colour button starts from g_lastTransparentColor (blue), not from the object's own red.
// Enabling transparency and pressing OK gives the object that blue and turns transparency on.
TEST_F(ImageRegistration, TheButtonShowsTheLastTransparentColourWhichOkStores)
{
    auto image = PatternImage(folder, 40, 30);
    image->SetTransparentColor(RGB(255, 0, 0));
    g_lastTransparentColor = RGB(0, 0, 255);
    const INT_PTR result = Run(image.get(), [](CImageRegistrationDlg& dlg) {
        EXPECT_EQ(dlg.m_btnColor.GetColor(), RGB(0, 0, 255));
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_TRANSPARENT_ENABLED), (UINT)BST_UNCHECKED);
        Click(dlg, IDC_TRANSPARENT_ENABLED);
        return ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(image->GetTransparentColor(), RGB(0, 0, 255));
    EXPECT_EQ(image->GetTransparent(), 1);
    EXPECT_EQ(g_lastTransparentColor, RGB(0, 0, 255));
}

TEST_F(ImageRegistration, BrightnessPreviewedThenCancelledGivesThePixelsBackExactly)
{
    // The arrow key moves the slider one step per press, so 20 presses reach position 20. The
    // preview must then match the original lit by 20.
    auto image = PatternImage(folder, 600, 400);
    const INT_PTR result = Run(image.get(), [&](CImageRegistrationDlg& dlg) {
        const CRect preview = dlg.GetPreviewRect();
        EXPECT_EQ(SurfacePixels(dlg, preview), Expected(image->GetOriginal(), preview));
        // Step by step with the arrow key, each step repainting the preview.
        dlg.m_sliderBrightness.SetFocus();
        for (int i = 0; i < 20; ++i)
            Key(dlg.m_sliderBrightness.GetSafeHwnd(), VK_RIGHT);
        EXPECT_EQ(dlg.m_sliderBrightness.GetPos(), 20);
        const CRasterImage lit = Lit(*image, 20, 0);
        EXPECT_EQ(SurfacePixels(dlg, preview), Expected(lit, preview));
        // Guards the preview check: brightness 20 really changes pixel (5, 7), so a preview that
        // never changed would fail.
        EXPECT_NE(PictureColor(lit, 5, 7), PatternColor(5, 7));
        return ClickButton(dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // After Cancel both the stored and the shown brightness are 0, and the drawn picture equals
    // the original in every pixel.
    EXPECT_EQ(image->m_nBrightness, 0);
    EXPECT_EQ(image->GetShownBrightness(), 0);
    // Columns 236 to 255 were driven to the limit by the preview and still come back.
    EXPECT_TRUE(SamePixels(image->GetDrawnImage(), image->GetOriginal()));
    EXPECT_EQ(PictureColor(image->GetDrawnImage(), 250, 3), PatternColor(250, 3));
}

// OK stores the dragged contrast in the object and in its drawn picture.
TEST_F(ImageRegistration, ContrastConfirmedWithOkIsStoredInTheRecord)
{
    auto image = PatternImage(folder, 300, 200);
    const INT_PTR result = Run(image.get(), [](CImageRegistrationDlg& dlg) {
        DragSlider(dlg, dlg.m_sliderContrast, 30);
        return ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(image->m_nContrast, 30);
    EXPECT_EQ(image->m_nBrightness, 0);
    EXPECT_EQ(image->GetShownContrast(), 30);
    EXPECT_TRUE(SamePixels(image->GetDrawnImage(), Lit(*image, 0, 30)));
    // Four bytes of the property record, from offset 284 to 287, are read with the byte at 287 as
    // most significant. So 30 must be stored as 1E 00 00 00.
    std::vector<BYTE> record;
    ASSERT_TRUE(image->WritePropertyColumn(record));
    ASSERT_GE(record.size(), 288u);
    LONG stored = 0;
    for (int i = 3; i >= 0; --i)
        stored = (stored << 8) | record[284 + i];
    EXPECT_EQ(stored, 30);
}

// SetPos moves the thumb without a notification. OK must still read the slider (-40), while Cancel
// returns to 0. Each button gets a fresh image.
TEST_F(ImageRegistration, ASliderMovedWithoutARepaintIsSettledByOkAndByCancel)
{
    for (int button : {IDOK, IDCANCEL}) {
        auto image = PatternImage(folder, 300, 200);
        const INT_PTR result = Run(image.get(), [button](CImageRegistrationDlg& dlg) {
            DragSlider(dlg, dlg.m_sliderBrightness, 25);
            // The thumb is set without a message: no paint follows before the button.
            dlg.m_sliderBrightness.SetPos(-40);
            return ClickButton(dlg, button);
        });
        EXPECT_EQ(result, button);
        const int stored = button == IDOK ? -40 : 0;
        EXPECT_EQ(image->m_nBrightness, stored);
        EXPECT_EQ(image->GetShownBrightness(), stored);
        EXPECT_TRUE(SamePixels(image->GetDrawnImage(), Lit(*image, stored, 0))) << "button " << button;
    }
}

// The positions each slider is dragged to, in order. An empty list leaves that slider at 0.
struct SliderPath {
    std::vector<int> brightness;
    std::vector<int> contrast;
};

TEST_F(ImageRegistration, AnySliderPathShowsWhatItsLastValuesShow)
{
    // The paths reverse, reach both limits and come back to 0. The preview must match only the
    // final values, for example {50, -30, 10} must look like brightness 10 alone, never an
    // accumulation of the steps.
    const SliderPath paths[] = {
        {{50, -30, 10}, {}},
        {{10}, {}},
        {{}, {100, -100, 10}},
        {{-100, 100, 0}, {-100, 0}},
        {{30, 10}, {60, -20}},
    };
    for (const SliderPath& path : paths) {
        auto image = PatternImage(folder, 300, 200);
        // The final value a path leaves on a slider, or 0 when that slider is never moved.
        const int brightness = path.brightness.empty() ? 0 : path.brightness.back();
        const int contrast = path.contrast.empty() ? 0 : path.contrast.back();
        const CRasterImage lit = Lit(*image, brightness, contrast);
        Run(image.get(), [&](CImageRegistrationDlg& dlg) {
            for (int value : path.brightness)
                DragSlider(dlg, dlg.m_sliderBrightness, value);
            for (int value : path.contrast)
                DragSlider(dlg, dlg.m_sliderContrast, value);
            const CRect preview = dlg.GetPreviewRect();
            EXPECT_EQ(SurfacePixels(dlg, preview), Expected(lit, preview))
                << "brightness " << brightness << ", contrast " << contrast;
            return ClickButton(dlg, IDOK);
        });
        EXPECT_TRUE(SamePixels(image->GetDrawnImage(), lit)) << "brightness " << brightness << ", contrast " << contrast;
    }
}

// Repaints with and without erasing must leave every pixel of the preview and a 2-pixel margin
// around it unchanged. That margin covers the control-point crosses, including the one that
// reaches out of the preview. The brightness shown must survive these repaints.
TEST_F(ImageRegistration, RepaintsThatMoveNoSliderLeaveThePixels)
{
    auto image = PatternImage(folder, 300, 200);
    image->AddControlPoint(10, 12, CFloatPoint(0, 0));
    image->AddControlPoint(60, 40, CFloatPoint(50, 28));
    // Its cross reaches out of the preview, where nothing may be left.
    image->AddControlPoint(1, 1, CFloatPoint(-9, 39));
    Run(image.get(), [&](CImageRegistrationDlg& dlg) {
        DragSlider(dlg, dlg.m_sliderBrightness, 30);
        CRect around = dlg.GetPreviewRect();
        around.InflateRect(2, 2);
        const std::vector<COLORREF> shown = SurfacePixels(dlg, around);
        for (BOOL erase : {FALSE, TRUE, FALSE}) {
            dlg.Invalidate(erase);
            AfxTestProcessEvents();
            EXPECT_EQ(SurfacePixels(dlg, around), shown) << "erase " << erase;
        }
        EXPECT_EQ(image->GetShownBrightness(), 30);
        return ClickButton(dlg, IDCANCEL);
    });
    EXPECT_TRUE(SamePixels(image->GetDrawnImage(), image->GetOriginal()));
}

// On a white picture the cross at image pixel (20, 30) is drawn at the preview's top-left plus
// (20, 30), with y not flipped. Its arms reach 4 pixels but not 6 pixels from the centre.
TEST_F(ImageRegistration, ControlPointCrossesAreDrawnAtTheirPixelsCountedFromTheTop)
{
    auto image = PatternImage(folder, 300, 200, [](int, int) { return RGB(255, 255, 255); });
    image->AddControlPoint(20, 30, CFloatPoint(0, 0));
    Run(image.get(), [&](CImageRegistrationDlg& dlg) {
        const CRect preview = dlg.GetPreviewRect();
        const int cx = preview.left + 20, cy = preview.top + 30;
        // Red in R2_NOTXORPEN over white is red.
        EXPECT_EQ(dlg.GetSurfacePixel(cx - 4, cy), RGB(255, 0, 0));
        EXPECT_EQ(dlg.GetSurfacePixel(cx + 4, cy), RGB(255, 0, 0));
        EXPECT_EQ(dlg.GetSurfacePixel(cx, cy - 4), RGB(255, 0, 0));
        EXPECT_EQ(dlg.GetSurfacePixel(cx, cy + 4), RGB(255, 0, 0));
        EXPECT_EQ(dlg.GetSurfacePixel(cx + 6, cy), RGB(255, 255, 255));
        return ClickButton(dlg, IDCANCEL);
    });
}

// Each New opens a control-point dialog, answered in queue order after the main answer. The list
// shows image coordinates as integers and map coordinates with six decimals. The object's points
// and boundary stay unchanged until OK.
TEST_F(ImageRegistration, ANewPointIsListedWithSixDecimalsAndPlacesTheImageOnlyAtOk)
{
    auto image = PatternImage(folder, 200, 100);
    const CDoubleRect placed = image->GetBoundary();
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CImageRegistrationDlg&>(w);
        Click(dlg, IDC_POINT_NEW);
        Click(dlg, IDC_POINT_NEW);
        EXPECT_EQ(dlg.m_listPoints.GetItemCount(), 2);
        EXPECT_EQ(dlg.m_listPoints.GetItemText(0, 0), "0");
        EXPECT_EQ(dlg.m_listPoints.GetItemText(0, 1), "0");
        EXPECT_EQ(dlg.m_listPoints.GetItemText(0, 2), "1000.250000");
        EXPECT_EQ(dlg.m_listPoints.GetItemText(0, 3), "2000.000000");
        EXPECT_EQ(dlg.m_listPoints.GetItemText(1, 0), "100");
        EXPECT_EQ(dlg.m_listPoints.GetItemText(1, 1), "50");
        EXPECT_EQ(dlg.m_ControlPoints.GetCount(), 2);
        EXPECT_EQ(image->GetControlPoints().GetCount(), 0) << "the object waits for OK";
        EXPECT_TRUE(image->GetBoundary() == placed);
        return ClickButton(dlg, IDOK);
    });
    // Builds an answer that fills the four fields of a control-point dialog and presses OK.
    auto enter = [](const char* ix, const char* iy, const char* mx, const char* my) {
        return [=](CWnd& point) {
            TypeInto(point, IDC_POINT_IMAGE_X, ix);
            TypeInto(point, IDC_POINT_IMAGE_Y, iy);
            TypeInto(point, IDC_POINT_MAP_X, mx);
            TypeInto(point, IDC_POINT_MAP_Y, my);
            return ClickButton(dynamic_cast<CDialog&>(point), IDOK);
        };
    };
    answers.Then(enter("0", "0", "1000.25", "2000"));
    answers.Then(enter("100", "50", "1100", "2100"));
    CImageRegistrationDlg dialog(image.get(), nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(answers.Dialogs().size(), 3u);
    // The second dialog recorded is the first control-point dialog opened by New.
    EXPECT_EQ(answers.Dialogs()[1].templateId, (UINT)IDD_CONTROL_POINT);
    EXPECT_EQ(answers.Dialogs()[1].caption, "Dialog");
    ASSERT_EQ(image->GetControlPoints().GetCount(), 2);
    POSITION pos = image->GetControlPoints().GetHeadPosition();
    const CImageControlPoint first = image->GetControlPoints().GetNext(pos);
    EXPECT_EQ(first.mapPoint.x, 1000.25f);
    // Scale x 0.9975 and y 2 from the two points, over 200 x 100 pixels.
    const CDoubleRect rect = image->GetBoundary();
    // Traced from the two points: x scale is (1100 - 1000.25) / 100 = 0.9975, so right = 1000.25 +
    // 200 × 0.9975 = 1199.75. The y scale is (2100 - 2000) / 50 = 2, so top = 2000 + 100 × 2 =
    // 2200.
    EXPECT_DOUBLE_EQ(rect.left, 1000.25);
    EXPECT_DOUBLE_EQ(rect.right, 1199.75);
    EXPECT_DOUBLE_EQ(rect.bottom, 2000);
    EXPECT_DOUBLE_EQ(rect.top, 2200);
}

// The control points (0, 0) -> (0, 0), (100, 50) -> (1100, 2100), (10, 10) -> (5, 5).
void AddThreePoints(CMapImage& image)
{
    // The whole list is handed to the object in one SetControlPoints call.
    CImageControlPointList points;
    points.AddTail({0, 0, CFloatPoint(1000, 2000)});
    points.AddTail({100, 50, CFloatPoint(1100, 2100)});
    points.AddTail({10, 10, CFloatPoint(5, 5)});
    image.SetControlPoints(points);
}

// clickRow selects a row with a real mouse click, 10 pixels in from the row's left at its vertical
// centre. Edit and Remove act only on the selected row.
TEST_F(ImageRegistration, EditAndRemoveChangeTheRowsAndOkHandsThemToTheObject)
{
    auto image = PatternImage(folder, 200, 100);
    AddThreePoints(*image);
    auto clickRow = [](CImageRegistrationDlg& dlg, int row) {
        CRect rect;
        ASSERT_TRUE(dlg.m_listPoints.GetItemRect(row, &rect, LVIR_BOUNDS));
        ClickAt(dlg.m_listPoints.GetSafeHwnd(), rect.left + 10, rect.CenterPoint().y);
    };
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CImageRegistrationDlg&>(w);
        EXPECT_EQ(dlg.m_listPoints.GetItemCount(), 3);
        // Nothing selected: neither asks nor removes.
        Click(dlg, IDC_POINT_EDIT);
        Click(dlg, IDC_POINT_REMOVE);
        EXPECT_EQ(dlg.m_listPoints.GetItemCount(), 3);
        EXPECT_EQ(answers.Dialogs().size(), 1u);
        clickRow(dlg, 1);
        Click(dlg, IDC_POINT_EDIT);
        // The edit answered below changes map Y of row 1, and the list shows it with six decimals
        // at once.
        EXPECT_EQ(dlg.m_listPoints.GetItemText(1, 3), "2200.000000");
        clickRow(dlg, 2);
        Click(dlg, IDC_POINT_REMOVE);
        EXPECT_EQ(dlg.m_listPoints.GetItemCount(), 2);
        EXPECT_EQ(dlg.m_ControlPoints.GetCount(), 2);
        // The rows are the dialog's own copy in m_ControlPoints. The object keeps its three points
        // until OK.
        EXPECT_EQ(image->GetControlPoints().GetCount(), 3) << "the object waits for OK";
        return ClickButton(dlg, IDOK);
    });
    // Answers the dialog opened by Edit, which starts from row 1's values.
    answers.Then([](CWnd& w) {
        auto& point = dynamic_cast<CControlPointDlg&>(w);
        CString text;
        point.GetDlgItemText(IDC_POINT_IMAGE_X, text);
        EXPECT_EQ(text, "100");
        point.GetDlgItemText(IDC_POINT_MAP_Y, text);
        EXPECT_EQ(text, "2100");
        TypeInto(point, IDC_POINT_MAP_Y, "2200");
        return ClickButton(point, IDOK);
    });
    CImageRegistrationDlg dialog(image.get(), nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(image->GetControlPoints().GetCount(), 2);
    POSITION pos = image->GetControlPoints().GetHeadPosition();
    image->GetControlPoints().GetNext(pos);
    EXPECT_EQ(image->GetControlPoints().GetNext(pos).mapPoint.y, 2200.0f);
    // Scale y 4 now: the top edge of the 100 rows at 2000 + 400.
    EXPECT_DOUBLE_EQ(image->GetBoundary().top, 2400);
}

// Removing a row and then pressing Cancel must leave the object's three points and its placement
// as they were.
TEST_F(ImageRegistration, CancelKeepsTheObjectsControlPoints)
{
    auto image = PatternImage(folder, 200, 100);
    AddThreePoints(*image);
    const CDoubleRect placed = image->GetBoundary();
    Run(image.get(), [](CImageRegistrationDlg& dlg) {
        dlg.m_listPoints.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        Click(dlg, IDC_POINT_REMOVE);
        EXPECT_EQ(dlg.m_listPoints.GetItemCount(), 2);
        return ClickButton(dlg, IDCANCEL);
    });
    EXPECT_EQ(image->GetControlPoints().GetCount(), 3);
    EXPECT_TRUE(image->GetBoundary() == placed);
}

// A first run with a 10 × 10 picture only measures the preview. The real picture is 5/2 of it in
// each direction. The scroll range is 0 to size minus page.
TEST_F(ImageRegistration, PageScrollingMovesByThePreviewAndStaysInTheRange)
{
    // A picture two and a half previews large: the second page down meets the end.
    CRect measured;
    auto probe = PatternImage(folder, 10, 10);
    Run(probe.get(), [&](CImageRegistrationDlg& dlg) {
        measured = dlg.GetPreviewRect();
        return ClickButton(dlg, IDCANCEL);
    });
    const int width = measured.Width() * 5 / 2, height = measured.Height() * 5 / 2;
    auto image = PatternImage(folder, width, height);
    Run(image.get(), [&](CImageRegistrationDlg& dlg) {
        const CRect preview = dlg.GetPreviewRect();
        for (bool vertical : {false, true}) {
            CScrollBar& bar = vertical ? dlg.m_scrollVert : dlg.m_scrollHorz;
            const int page = vertical ? preview.Height() : preview.Width();
            const int limit = (vertical ? height : width) - page;
            int low = -1, high = -1;
            bar.GetScrollRange(&low, &high);
            EXPECT_EQ(low, 0);
            EXPECT_EQ(high, limit);
            // Traced with page P and limit about 1.5P: line up stays at 0, line down gives 1, page
            // down gives 1 + P. The next page down would pass the limit and stops at it, and line
            // down stays there. Page up gives limit - P, and the next page up stops at 0.
            const struct {
                UINT code;
                int pos;
            } steps[] = {
                {SB_LINEUP, 0},          {SB_LINEDOWN, 1},          {SB_PAGEDOWN, 1 + page},
                {SB_PAGEDOWN, limit},    {SB_LINEDOWN, limit},      {SB_PAGEUP, limit - page},
                {SB_PAGEUP, 0},          {SB_PAGEUP, 0},            {SB_THUMBPOSITION, 0},
            };
            for (const auto& step : steps) {
                ScrollBy(dlg, bar, step.code, vertical);
                EXPECT_EQ(bar.GetScrollPos(), step.pos) << (vertical ? "vertical" : "horizontal") << " code "
                                                        << step.code;
            }
            // One more page down moves the view away from the origin, so the pixel checks prove
            // that the preview uses the scroll position.
            ScrollBy(dlg, bar, SB_PAGEDOWN, vertical);
            // The preview follows: its top-left pixel is the picture's at the scroll position.
            const int sx = dlg.m_scrollHorz.GetScrollPos(), sy = dlg.m_scrollVert.GetScrollPos();
            EXPECT_EQ(dlg.GetSurfacePixel(preview.left, preview.top), PatternColor(sx, sy));
            EXPECT_EQ(dlg.GetSurfacePixel(preview.right - 1, preview.bottom - 1),
                      PatternColor(sx + preview.Width() - 1, sy + preview.Height() - 1));
        }
        return ClickButton(dlg, IDCANCEL);
    });
}

// A 40 × 30 picture fits in the preview: the range ends at 0, scrolling does not move, and picture
// pixel (39, 29) is drawn at that offset from the preview's corner.
TEST_F(ImageRegistration, APictureWithinThePreviewDoesNotScroll)
{
    auto image = PatternImage(folder, 40, 30);
    Run(image.get(), [&](CImageRegistrationDlg& dlg) {
        int low = -1, high = -1;
        dlg.m_scrollHorz.GetScrollRange(&low, &high);
        EXPECT_EQ(high, 0);
        ScrollBy(dlg, dlg.m_scrollHorz, SB_PAGEDOWN, false);
        ScrollBy(dlg, dlg.m_scrollVert, SB_LINEDOWN, true);
        EXPECT_EQ(dlg.m_scrollHorz.GetScrollPos(), 0);
        EXPECT_EQ(dlg.m_scrollVert.GetScrollPos(), 0);
        const CRect preview = dlg.GetPreviewRect();
        EXPECT_EQ(dlg.GetSurfacePixel(preview.left + 39, preview.top + 29), PatternColor(39, 29));
        return ClickButton(dlg, IDCANCEL);
    });
}

// Pick Up turns pick mode on, and a click inside the preview takes the colour there and ends pick
// mode. The picked colour goes to the button and to m_crColor.
TEST_F(ImageRegistration, APickReadsThePixelUnderThePointer)
{
    auto image = PatternImage(folder, 900, 700);
    image->SetTransparentColor(RGB(1, 2, 3));
    COLORREF picked = 0;
    Run(image.get(), [&](CImageRegistrationDlg& dlg) {
        const CRect preview = dlg.GetPreviewRect();
        const HWND h = dlg.GetSafeHwnd();
        Click(dlg, IDC_PICK_UP);
        EXPECT_TRUE(dlg.m_bPickMode);
        ClickAt(h, preview.left, preview.top);
        EXPECT_FALSE(dlg.m_bPickMode);
        EXPECT_EQ(dlg.m_btnColor.GetColor(), PatternColor(0, 0)) << "the top-left pixel, row 0 from the top";
        EXPECT_EQ(dlg.m_btnColor.GetColor(), dlg.GetSurfacePixel(preview.left, preview.top));

        // With the view scrolled, the pick must add the scroll offset: a click at preview offset
        // (5, 7) takes picture pixel (sx + 5, sy + 7).
        ScrollBy(dlg, dlg.m_scrollHorz, SB_PAGEDOWN, false);
        ScrollBy(dlg, dlg.m_scrollVert, SB_LINEDOWN, true);
        const int sx = dlg.m_scrollHorz.GetScrollPos(), sy = dlg.m_scrollVert.GetScrollPos();
        // Outside P the click is no pick and the mode stays.
        Click(dlg, IDC_PICK_UP);
        ClickAt(h, preview.left - 3, preview.top + 7);
        EXPECT_TRUE(dlg.m_bPickMode);
        ClickAt(h, preview.left + 5, preview.top + 7);
        picked = dlg.m_btnColor.GetColor();
        EXPECT_EQ(picked, PatternColor(sx + 5, sy + 7));
        EXPECT_EQ(picked, dlg.GetSurfacePixel(preview.left + 5, preview.top + 7));
        EXPECT_EQ(dlg.m_crColor, picked);
        dlg.Invalidate();
        AfxTestProcessEvents();
        return ClickButton(dlg, IDCANCEL);
    });
    EXPECT_EQ(image->GetTransparentColor(), RGB(1, 2, 3)) << "Cancel leaves the object's colour";
    EXPECT_EQ(g_lastTransparentColor, picked) << "every exchange from the button stores its colour";
}

// The pick cursor works through the dialog's window-class cursor: a cross over the preview in pick
// mode and an arrow outside it. The last move puts the pointer back over the preview, so the class
// cursor is still the cross when Cancel is pressed. A later control-point dialog must still find
// the class cursor from before.
TEST_F(ImageRegistration, ThePickCursorShowsOverThePreviewOnlyAndTheDialogClassGetsItsOwnBack)
{
    auto image = PatternImage(folder, 300, 200);
    const HCURSOR cross = ::LoadCursor(nullptr, IDC_CROSS);
    const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    HCURSOR classCursor = nullptr;
    Run(image.get(), [&](CImageRegistrationDlg& dlg) {
        const HWND h = dlg.GetSafeHwnd();
        classCursor = (HCURSOR)::GetClassLongPtr(h, GCLP_HCURSOR);
        const CRect preview = dlg.GetPreviewRect();
        AfxTestMouse(h, WM_MOUSEMOVE, preview.left + 10, preview.top + 10);
        EXPECT_NE((HCURSOR)::GetClassLongPtr(h, GCLP_HCURSOR), cross) << "no pick mode yet";
        Click(dlg, IDC_PICK_UP);
        AfxTestMouse(h, WM_MOUSEMOVE, preview.left + 10, preview.top + 10);
        EXPECT_EQ((HCURSOR)::GetClassLongPtr(h, GCLP_HCURSOR), cross);
        AfxTestMouse(h, WM_MOUSEMOVE, preview.left - 5, preview.top + 10);
        EXPECT_EQ((HCURSOR)::GetClassLongPtr(h, GCLP_HCURSOR), arrow);
        AfxTestMouse(h, WM_MOUSEMOVE, preview.left + 10, preview.top + 10);
        return ClickButton(dlg, IDCANCEL);
    });
    // Another dialog of the same class opened later shows its usual cursor.
    HCURSOR later = nullptr;
    answers.Then([&](CWnd& w) {
        later = (HCURSOR)::GetClassLongPtr(w.GetSafeHwnd(), GCLP_HCURSOR);
        return IDCANCEL;
    });
    CControlPointDlg point(nullptr, nullptr);
    point.DoModal();
    EXPECT_EQ(later, classCursor);
}

// Without an image object the list is empty, painting runs without error, and OK leaves
// g_lastTransparentColor untouched.
TEST_F(ImageRegistration, WithoutAnImageObjectTheDialogShowsEmptyAndAppliesNothing)
{
    g_lastTransparentColor = RGB(9, 8, 7);
    const INT_PTR result = Run(nullptr, [](CImageRegistrationDlg& dlg) {
        EXPECT_EQ(dlg.m_listPoints.GetItemCount(), 0);
        dlg.Invalidate();
        AfxTestProcessEvents();
        return ClickButton(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_lastTransparentColor, RGB(9, 8, 7));
}

} // namespace

namespace {

// One child control as the layout test sees it. `group` marks a group box, which may enclose other
// controls.
struct Placed {
    int id;
    CString className;
    CRect rect; // in the dialog's client coordinates
    bool group;
};

// Walks the dialog's direct children in window order. Each rectangle is turned from screen into
// client coordinates. A child is a group box when its class is "Button" and the button-type bits
// of its style equal BS_GROUPBOX.
std::vector<Placed> Children(CWnd& dialog)
{
    std::vector<Placed> children;
    for (HWND child = ::GetWindow(dialog.GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        ::GetClassName(child, name, sizeof(name));
        CRect rect;
        ::GetWindowRect(child, &rect);
        dialog.ScreenToClient(&rect);
        const bool group = CString(name) == "Button" && (::GetWindowLong(child, GWL_STYLE) & 0x0F) == BS_GROUPBOX;
        children.push_back({::GetDlgCtrlID(child), name, rect, group});
    }
    return children;
}

// The dialog has exactly 18 children, each lying wholly inside the client area. No control other
// than a group box may overlap the preview frame (the preview grown by 1 pixel) or another such
// control. Only group boxes are exempt, so IDC_IMAGE_PREVIEW, which must enclose the frame, has to
// be one.
TEST_F(ImageRegistration, TheLayoutKeepsControlsApartAndThePreviewInItsGroup)
{
    auto image = PatternImage(folder, 900, 700);
    Run(image.get(), [&](CImageRegistrationDlg& dlg) {
        CRect client;
        dlg.GetClientRect(&client);
        const std::vector<Placed> children = Children(dlg);
        EXPECT_EQ(children.size(), 18u);
        CRect frame = dlg.GetPreviewRect();
        frame.InflateRect(1, 1);
        CRect group;
        for (const Placed& a : children) {
            CRect inside;
            inside.IntersectRect(&a.rect, &client);
            EXPECT_EQ(inside, a.rect) << "control " << a.id << " lies outside the dialog";
            if (a.id == IDC_IMAGE_PREVIEW)
                group = a.rect;
            if (a.group)
                continue;
            CRect overlap;
            EXPECT_FALSE(overlap.IntersectRect(&a.rect, &frame))
                << "control " << a.id << " (" << a.rect.left << ", " << a.rect.top << ", " << a.rect.right << ", "
                << a.rect.bottom << ") covers the preview (" << frame.left << ", " << frame.top << ", "
                << frame.right << ", " << frame.bottom << ")";
            for (const Placed& b : children) {
                if (&a != &b && !b.group) {
                    EXPECT_FALSE(overlap.IntersectRect(&a.rect, &b.rect))
                        << "controls " << a.id << " and " << b.id << " overlap";
                }
            }
        }
        CRect inGroup;
        inGroup.IntersectRect(&frame, &group);
        EXPECT_EQ(inGroup, frame) << "the preview lies in the Image group";
        // What the user sees: the frame in the pen's black around the picture.
        EXPECT_EQ(dlg.GetSurfacePixel(frame.left, frame.top + 20), RGB(0, 0, 0));
        EXPECT_EQ(dlg.GetSurfacePixel(frame.right - 1, frame.bottom - 1), RGB(0, 0, 0));
        EXPECT_EQ(dlg.GetSurfacePixel(frame.left + 1, frame.top + 1), PatternColor(0, 0));
        return ClickButton(dlg, IDCANCEL);
    });
}

} // namespace
