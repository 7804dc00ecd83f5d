// A message box raised by a handler while input is being dispatched is answered
// by the test hook, and the handler goes on with that answer; a real box
// stands above the window that raised it.
#include "platform/base/Afx.h"
#include "platform/base/MessageBox.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/WndTestInput.h"
#include "platform/testing/ModalRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

class AskingWnd : public CWnd {
public:
    int m_answer = 0;
    int m_clicks = 0;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint p)
    {
        ++m_clicks;
        CString text;
        text.Format("Delete the object at %d,%d?", (int)p.x, (int)p.y);
        m_answer = AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(AskingWnd, CWnd)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST(ModalHook, MessageBoxInsideAMouseHandlerIsAnsweredByTheTest)
{
    AskingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "asking", WS_POPUP | WS_VISIBLE, 10, 10, 200, 150,
                             nullptr, nullptr));
    AfxTestProcessEvents();

    ModalRecorder recorder({IDNO, IDYES});
    AfxTestMouse(wnd.GetSafeHwnd(), WM_LBUTTONDOWN, 20, 30, MK_LBUTTON);
    AfxTestMouse(wnd.GetSafeHwnd(), WM_LBUTTONUP, 20, 30);
    AfxTestProcessEvents();
    EXPECT_EQ(wnd.m_answer, IDNO);

    AfxTestMouse(wnd.GetSafeHwnd(), WM_LBUTTONDOWN, 5, 6, MK_LBUTTON);
    AfxTestMouse(wnd.GetSafeHwnd(), WM_LBUTTONUP, 5, 6);
    AfxTestProcessEvents();
    EXPECT_EQ(wnd.m_answer, IDYES);

    EXPECT_EQ(wnd.m_clicks, 2);
    ASSERT_EQ(recorder.Boxes().size(), 2u);
    EXPECT_STREQ(recorder.Boxes()[0].text, "Delete the object at 20,30?");
    EXPECT_EQ(recorder.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_STREQ(recorder.Boxes()[1].text, "Delete the object at 5,6?");
    wnd.DestroyWindow();
}

}

namespace {

// What a real box showed of itself, read while it ran.
struct SeenBox {
    bool shown = false;
    QString owner;   // the title of the window it belongs to
    bool onTop = false;
};

// Answers the next real box with OK once it shows, noting how it stands.
void AnswerNextRealBox(SeenBox& seen)
{
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.owner = box->parentWidget() ? box->parentWidget()->window()->windowTitle() : QString();
        seen.onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        box->button(QMessageBox::Ok)->click();
    });
}

}

// A real box belongs to the window that raised it, so that it stays above
// it, and comes above a window kept on top (a progress window) while one
// shows; once none shows, it is an ordinary window again.
TEST(ModalHook, ARealBoxStaysAboveTheWindowThatRaisedItAndAnyWindowKeptOnTop)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "raising", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 300,
                               200, nullptr, nullptr));
    owner.SetActiveWindow();
    CWnd kept;
    ASSERT_TRUE(kept.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), "Progress", WS_POPUP | WS_VISIBLE, 50, 50, 200,
                              80, owner.m_hWnd, nullptr));
    AfxTestProcessEvents();
    owner.SetActiveWindow();
    AfxTestProcessEvents();
    ASSERT_EQ(QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QString(), "raising");

    // The real boxes, not the tests' handler: one while the window kept on
    // top shows, one once it has gone.
    const MessageBoxHandler handler = AfxSetMessageBoxHandler({});
    for (const bool keptShows : {true, false}) {
        if (!keptShows) {
            kept.DestroyWindow();
            AfxTestProcessEvents();
        }
        SeenBox seen;
        AnswerNextRealBox(seen);
        EXPECT_EQ(AfxMessageBox("The attribute table holds fewer records than shapes.", MB_OK), IDOK);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.owner, "raising");
        EXPECT_EQ(seen.onTop, keptShows);
    }
    AfxSetMessageBoxHandler(handler);
    owner.DestroyWindow();
}
