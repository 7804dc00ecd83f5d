// Message boxes through the one hook (MessageBox.h): the installed handler answers, else a real Qt
// box with the Windows buttons and default.
#include "platform/base/MessageBox.h"
#include "platform/base/ModalScope.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_handlerMutex;
MessageBoxHandler g_handler;
CString g_appTitle = "Map Editor";

QMessageBox::StandardButton ToQt(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

int FromQt(int button)
{
    switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

// The buttons of each MB_ type, in order; the escape answer is the last "no" kind.
void Buttons(UINT type, int ids[3], int& count, int& escape)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: ids[0] = IDOK, ids[1] = IDCANCEL, count = 2, escape = IDCANCEL; break;
    case MB_ABORTRETRYIGNORE: ids[0] = IDABORT, ids[1] = IDRETRY, ids[2] = IDIGNORE, count = 3, escape = IDABORT; break;
    case MB_YESNOCANCEL: ids[0] = IDYES, ids[1] = IDNO, ids[2] = IDCANCEL, count = 3, escape = IDCANCEL; break;
    case MB_YESNO: ids[0] = IDYES, ids[1] = IDNO, count = 2, escape = IDNO; break;
    case MB_RETRYCANCEL: ids[0] = IDRETRY, ids[1] = IDCANCEL, count = 2, escape = IDCANCEL; break;
    default: ids[0] = IDOK, count = 1, escape = IDOK; break;
    }
}

// The MB_DEFBUTTONn button among `ids`; the first when the type has no such button.
int DefaultButton(UINT type, const int ids[3], int count)
{
    const int def = (int)((type & MB_DEFMASK) >> 8);
    return ids[def < count ? def : 0];
}

MessageBoxFocusKeeper& KeeperSlot()
{
    static MessageBoxFocusKeeper keeper;
    return keeper;
}

MessageBoxFocusKeeper FocusKeeper()
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    return KeeperSlot();
}

// Room a window manager's title bar takes besides the title: the window's icon,
// its buttons and the spaces between them.
constexpr int kTitleBarRoom = 110;

// A box with a short text is narrower than its caption in a title bar, which
// the window manager then cuts ("Ter... op"): the box is made as wide as the
// caption in a bold title font and the bar's room around it.
void KeepTitleWhole(QMessageBox& box)
{
    QFont title = box.font();
    title.setBold(true);
    const int width = QFontMetrics(title).horizontalAdvance(box.windowTitle()) + kTitleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// The window a box belongs to: the modal dialog that raised it, else the
// active window.
QWidget* OwnerWidget()
{
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    return owner && owner->isVisible() ? owner->window() : nullptr;
}

// Whether a window kept above the others (a progress window) shows: a box
// must come above it too, or it would wait unseen under it.
bool StayOnTopWindowShows()
{
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint) && type != Qt::Popup &&
            type != Qt::ToolTip)
            return true;
    }
    return false;
}

int ShowReal(const MessageBoxRequest& r)
{
    int ids[3] = {IDOK, 0, 0};
    int count = 1, escape = IDOK;
    Buttons(r.type, ids, count, escape);
    const int defaultId = DefaultButton(r.type, ids, count);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No GUI (a command-line run): report on stderr and take the default answer.
        std::fprintf(stderr, "%s: %s\n", r.caption.GetString(), r.text.GetString());
        return defaultId;
    }
    // A box stays above the window that raised it, as that window's own
    // (the toolkit then keeps it over its owner), and above any window kept
    // on top. The owner may go while the box shows (a window closed by a
    // message the box's loop handles), taking the box with it.
    QPointer<QMessageBox> guard = new QMessageBox(OwnerWidget());
    QMessageBox& box = *guard;
    if (StayOnTopWindowShows())
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowTitle(QString::fromUtf8(r.caption.GetString()));
    box.setText(QString::fromUtf8(r.text.GetString()));
    switch (r.type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QMessageBox::StandardButtons buttons;
    for (int i = 0; i < count; ++i)
        buttons |= ToQt(ids[i]);
    box.setStandardButtons(buttons);
    box.setDefaultButton(ToQt(defaultId));
    box.setEscapeButton(ToQt(escape));
    KeepTitleWhole(box);
    // As a Windows message box does, the window that had the keyboard gets it
    // back: Qt hands it to the frame, not to the window inside that had it.
    const MessageBoxFocusKeeper keeper = FocusKeeper();
    const HWND focus = keeper.save ? keeper.save() : nullptr;
    const int result = box.exec();
    const int answer = guard ? FromQt(result) : escape;
    delete guard.data();
    if (keeper.restore)
        keeper.restore(focus);
    return answer;
}

// The installed handler answers, or else a real box. The handler is copied out
// of the lock so that it may itself show a box or install another handler.
int Show(const MessageBoxRequest& r)
{
    MessageBoxHandler h;
    {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        h = g_handler;
    }
    const AfxModalScope modal;
    return h ? h(r) : ShowReal(r);
}
}

MessageBoxHandler AfxSetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    std::swap(g_handler, handler);
    return handler;
}

void AfxSetMessageBoxFocusKeeper(MessageBoxFocusKeeper keeper)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    KeeperSlot() = std::move(keeper);
}

int AfxMessageBoxDefaultAnswer(UINT type)
{
    int ids[3] = {IDOK, 0, 0};
    int count = 1, escape = IDOK;
    Buttons(type, ids, count, escape);
    return DefaultButton(type, ids, count);
}

void AfxSetAppTitle(const char* title) { g_appTitle = title; }
CString AfxGetAppTitle() { return g_appTitle; }

int MessageBox(HWND, const char* text, const char* caption, UINT type)
{
    MessageBoxRequest r;
    r.text = text;
    r.caption = caption ? CString(caption) : g_appTitle;
    r.type = type;
    return Show(r);
}

int AfxMessageBox(const char* text, UINT type, UINT helpId)
{
    MessageBoxRequest r;
    r.text = text;
    r.caption = g_appTitle;
    r.type = type;
    r.helpId = helpId;
    return Show(r);
}

int AfxMessageBox(UINT idPrompt, UINT type, UINT helpId)
{
    CString text;
    text.LoadString(idPrompt);
    return AfxMessageBox(text, type, helpId == (UINT)-1 ? idPrompt : helpId);
}
