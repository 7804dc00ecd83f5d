// The dialog of one control point: the values it starts from, the framework's
// refusal of a value that is no number, and the point it gives back.
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/ImageRegistrationResources.h"
#include "tests/dialogs/imageregistration/ImageRegistrationTestSupport.h"

using namespace imagereg;

namespace {

// Reads a control's text so the checks can compare what the dialog shows.
CString TextOf(CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

// The map coordinates of the start point are shown in their shortest form ("5.5", "-6.25"), and
// the image coordinates are shown as plain integers.
TEST(ControlPointDialog, StartsFromThePointAndRefusesAValueThatIsNoNumber)
{
    DialogAnswerer answers;
    ModalRecorder boxes;
    const CImageControlPoint start{3, 4, CFloatPoint(5.5, -6.25)};
    answers.Then([&](CWnd& w) {
        auto& dlg = dynamic_cast<CDialog&>(w);
        EXPECT_EQ(TextOf(dlg, IDC_POINT_IMAGE_X), "3");
        EXPECT_EQ(TextOf(dlg, IDC_POINT_IMAGE_Y), "4");
        EXPECT_EQ(TextOf(dlg, IDC_POINT_MAP_X), "5.5");
        EXPECT_EQ(TextOf(dlg, IDC_POINT_MAP_Y), "-6.25");
        // ClickButton returns -1 while the dialog stays open. Each refusal adds one message box.
        TypeInto(dlg, IDC_POINT_MAP_X, "east");
        EXPECT_EQ(ClickButton(dlg, IDOK), -1) << "the dialog stays open";
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        // 4294967295 does not fit the stored record's column. Map X is set back to a number so
        // that the image X alone causes this second refusal. Only the first box's text is checked.
        TypeInto(dlg, IDC_POINT_IMAGE_X, "4294967295");
        TypeInto(dlg, IDC_POINT_MAP_X, "1");
        EXPECT_EQ(ClickButton(dlg, IDOK), -1) << "a column the stored record cannot hold";
        return ClickButton(dlg, IDCANCEL);
    });
    CControlPointDlg dialog(&start, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Please enter a number.");
    // Cancel leaves m_Point as it was built from `start`, even though the fields were edited.
    EXPECT_EQ(dialog.m_Point.imageX, 3);
    EXPECT_EQ(dialog.m_Point.mapPoint.x, 5.5f) << "Cancel leaves the point as constructed";
}

// With no start point every field begins at "0".
TEST(ControlPointDialog, OkGivesTheValuesWithTheMapPointAsTyped)
{
    DialogAnswerer answers;
    answers.Then([](CWnd& w) {
        auto& dlg = dynamic_cast<CDialog&>(w);
        EXPECT_EQ(TextOf(dlg, IDC_POINT_IMAGE_X), "0");
        EXPECT_EQ(TextOf(dlg, IDC_POINT_MAP_Y), "0");
        TypeInto(dlg, IDC_POINT_IMAGE_X, "7");
        TypeInto(dlg, IDC_POINT_IMAGE_Y, "8");
        TypeInto(dlg, IDC_POINT_MAP_X, "1000.1");
        TypeInto(dlg, IDC_POINT_MAP_Y, "5827999.901234567");
        return ClickButton(dlg, IDOK);
    });
    CControlPointDlg dialog(nullptr, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_Point.imageX, 7);
    EXPECT_EQ(dialog.m_Point.imageY, 8);
    // The expected values are double literals with many digits, so the map point must keep them
    // without float rounding.
    EXPECT_EQ(dialog.m_Point.mapPoint.x, 1000.1);   // every digit typed
    EXPECT_EQ(dialog.m_Point.mapPoint.y, 5827999.901234567);
}

} // namespace
