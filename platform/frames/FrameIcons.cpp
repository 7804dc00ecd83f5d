// The frames' icons from the resources (FrameInternal.h).
#include "platform/frames/FrameInternal.h"

#include "platform/wnd/CWinThread.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/WndInternal.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace frame {

void TakeResourceIcon(CWnd& frame, UINT id, bool mainFrame)
{
    HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
    if (!icon || !frame.GetSafeHwnd())
        return;
    frame.SetIcon(icon, TRUE);
    frame.SetIcon(icon, FALSE);
    // The program's icon, not the toolkit's, on its dialogs and tool windows.
    if (mainFrame && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon->image)));
}

} // namespace frame
