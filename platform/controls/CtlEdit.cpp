// The "Edit" window class: a Qt line edit (or a plain text edit for ES_MULTILINE)
// in a host widget. Character positions are those of the 8-bit text: bytes of its
// UTF-8 form, each line break of a multi-line control counting as CR LF.
//
// EN_UPDATE and EN_CHANGE follow every change the user makes, once the key or
// mouse message that made it has been handled, and follow WM_SETTEXT (single-line
// controls only, as on Windows) and EM_REPLACESEL.
#include "platform/controls/CtlHost.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace ctl {

namespace {

// Per-window state of an edit: exactly one of `line` or `text` is set, by MakeEdit, matching
// `multi`; both are guarded pointers, so they read as null once Qt has deleted the widget.
struct EditState : ChangeReports {
    QPointer<QLineEdit> line;
    QPointer<QPlainTextEdit> text;
    bool multi = false;
    // EM_LIMITTEXT stores here; the defaults used when it is 0 are 0x7FFE bytes single-line and
    // 0x7FFFFFFE multi-line, as WM_CHAR and EM_GETLIMITTEXT compute them.
    int limit = 0; // 0: the default
};

// Entries are made only by MakeEdit and dropped at WM_NCDESTROY; EditProc leaves a window with no
// entry to DefWindowProc.
States<EditState> g_states;

// Bytes a BMP UTF-16 unit takes in UTF-8; surrogate pairs are counted as 4 by the callers, so a
// lone surrogate falls here and counts 3.
int Utf8Len(QChar c) { return c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3; }

// Converts a Qt (UTF-16) position to an 8-bit index by summing the UTF-8 length of each unit
// before it; e.g. "a\né" with q = 3 gives 1 + 2 + 2 = 5 multi-line, 1 + 1 + 2 = 4 single-line.
int WinFromQt(const QString& t, int q, bool ml)
{
    // An out-of-range Qt position is clamped, so a position past the end yields the full byte
    // length.
    q = std::clamp(q, 0, (int)t.size());
    int n = 0;
    for (int i = 0; i < q; ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('\n')) {
            n += ml ? 2 : 1;
        } else if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            n += 4;
            ++i;
        } else {
            n += Utf8Len(c);
        }
    }
    return n;
}

// A position inside a character, or between CR and LF, is taken as the one before.
int QtFromWin(const QString& t, int w, bool ml)
{
    // A negative index means the end of the text, which EM_SETSEL relies on for an end of -1.
    if (w < 0)
        return (int)t.size();
    int n = 0, i = 0;
    while (i < t.size()) {
        const QChar c = t[i];
        int len, step = 1;
        if (c == QLatin1Char('\n')) {
            len = ml ? 2 : 1;
        } else if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            len = 4;
            step = 2;
        } else {
            len = Utf8Len(c);
        }
        // Stops before a character the index does not fully reach; e.g. "aé" with w = 2: 'a'
        // brings n to 1, 'é' would need 3 > 2, so the result is 1, before 'é'. An index past the
        // end yields t.size().
        if (n + len > w)
            break;
        n += len;
        i += step;
    }
    return i;
}

// Empty when neither editor exists, which every caller then treats as zero length.
QString Current(const EditState& s)
{
    if (s.line)
        return s.line->text();
    if (s.text)
        return s.text->toPlainText();
    return QString();
}

// The text as the 8-bit API returns it: line breaks as CR LF in a multi-line control.
std::string WindowText(const EditState& s) { return s.multi ? ToWindowText(Current(s)) : FromQ(Current(s)); }

// A parent answering EN_UPDATE may destroy the control, so EN_CHANGE is sent only if the window
// still exists.
void SendChange(HWND h)
{
    Command(h, EN_UPDATE);
    if (::IsWindow(h))
        Command(h, EN_CHANGE);
}

// Looks the state up by handle, since the Qt connection captures only `h`; once the window is
// destroyed the lookup fails and nothing is reported.
void UserEdited(HWND h)
{
    if (std::shared_ptr<EditState> s = g_states.Get(h))
        EditorChanged(*s, [h] { SendChange(h); });
}

// Selection in Qt positions: (anchor, position).
void QtSelection(const EditState& s, int* start, int* end)
{
    // For a line edit the result is ordered: start is the lower bound and end adds the selected
    // length, whatever the direction of the selection.
    if (s.line) {
        if (s.line->hasSelectedText()) {
            *start = s.line->selectionStart();
            *end = *start + (int)s.line->selectedText().size();
        } else {
            *start = *end = s.line->cursorPosition();
        }
    } else if (s.text) {
        const QTextCursor c = s.text->textCursor();
        *start = c.selectionStart();
        *end = c.selectionEnd();
    } else {
        *start = *end = 0;
    }
}

// A line edit takes (start, length); when position < anchor the length is negative, which Qt
// accepts, selecting backwards.
void SetQtSelection(EditState& s, int anchor, int position)
{
    if (s.line) {
        if (anchor == position)
            s.line->setCursorPosition(position);
        else
            s.line->setSelection(anchor, position - anchor);
    } else if (s.text) {
        QTextCursor c = s.text->textCursor();
        c.setPosition(anchor);
        c.setPosition(position, QTextCursor::KeepAnchor);
        s.text->setTextCursor(c);
    }
}

void ApplyStyle(EditState& s, DWORD style, DWORD exStyle)
{
    // Any border, client edge or static edge style turns the Qt frame on; there is no separate
    // look for each.
    const bool frame = (style & WS_BORDER) || (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    Qt::Alignment align = Qt::AlignLeft;
    if (style & ES_CENTER)
        align = Qt::AlignHCenter;
    else if (style & ES_RIGHT)
        align = Qt::AlignRight;
    if (s.line) {
        s.line->setFrame(frame);
        s.line->setReadOnly(style & ES_READONLY);
        s.line->setEchoMode((style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        s.line->setAlignment(align | Qt::AlignVCenter);
    } else if (s.text) {
        s.text->setFrameShape(frame ? QFrame::StyledPanel : QFrame::NoFrame);
        s.text->setReadOnly(style & ES_READONLY);
        s.text->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        s.text->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        // Multi-line text wraps at the widget's width unless horizontal scrolling is asked for by
        // ES_AUTOHSCROLL or WS_HSCROLL.
        const bool wrap = !(style & ES_AUTOHSCROLL) && !(style & WS_HSCROLL);
        s.text->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        QTextOption option = s.text->document()->defaultTextOption();
        option.setAlignment(align);
        s.text->document()->setDefaultTextOption(option);
    }
    if (QWidget* editor = s.line ? static_cast<QWidget*>(s.line) : static_cast<QWidget*>(s.text)) {
        QPalette pal = editor->palette();
        const COLORREF face = SysColor(COLOR_BTNFACE);
        const QColor faceColor(GetRValue(face), GetGValue(face), GetBValue(face));
        // A read-only edit gets the button face as its base, otherwise the application's normal
        // base colour, in both active and inactive groups.
        const QColor base = (style & ES_READONLY) ? faceColor : QApplication::palette().color(QPalette::Active, QPalette::Base);
        pal.setColor(QPalette::Active, QPalette::Base, base);
        pal.setColor(QPalette::Inactive, QPalette::Base, base);
        // A disabled edit is grey, as a read-only one: white, it would look as if
        // it took what is typed, which goes to the control that has the keyboard.
        pal.setColor(QPalette::Disabled, QPalette::Base, faceColor);
        editor->setPalette(pal);
    }
}

// Builds the host widget and its editor and creates the window's state, so state exists before
// EditProc's first message.
QWidget* MakeEdit(HWND h, const CREATESTRUCT& cs, QWidget* parent)
{
    auto* host = new HostWidget(h, parent);
    std::shared_ptr<EditState> s = g_states.Make(h);
    const DWORD style = (DWORD)cs.style;
    s->multi = (style & ES_MULTILINE) != 0;
    if (s->multi) {
        auto* text = new QPlainTextEdit(host);
        // Tab is inserted into the text rather than moving Qt's focus; single-line controls drop
        // Tab in WM_CHAR instead.
        text->setTabChangesFocus(false);
        text->setContextMenuPolicy(Qt::DefaultContextMenu);
        s->text = text;
        host->SetEditor(text);
        // textChanged also fires for changes made in code, hence the suppress counter around them;
        // the single-line path uses textEdited, which Qt emits only for the user's edits.
        QObject::connect(text, &QPlainTextEdit::textChanged, host, [h]() { UserEdited(h); });
    } else {
        auto* line = new QLineEdit(host);
        s->line = line;
        host->SetEditor(line);
        QObject::connect(line, &QLineEdit::textEdited, host, [h]() { UserEdited(h); });
    }
    ApplyStyle(*s, style, cs.dwExStyle);
    // The counter is raised around the initial text, as around WM_SETTEXT, while the editor's
    // change signal fires.
    ++s->suppress;
    if (s->line)
        s->line->setText(FromWindowText(cs.lpszName));
    else
        s->text->setPlainText(FromWindowText(cs.lpszName));
    --s->suppress;
    return host;
}

// A single-line control always counts as one line.
int LineCount(const EditState& s) { return s.text ? s.text->document()->blockCount() : 1; }

// Qt position of the start of a line; -1 when there is no such line.
int LineStart(const EditState& s, int line)
{
    if (!s.text)
        return line == 0 ? 0 : -1;
    const QTextBlock b = s.text->document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
}

int LineOf(const EditState& s, int qpos)
{
    if (!s.text)
        return 0;
    // Block numbers are zero-based, matching the line numbers of the EM_ messages.
    return s.text->document()->findBlock(qpos).blockNumber();
}

QString LineText(const EditState& s, int line)
{
    if (!s.text)
        return line == 0 ? Current(s) : QString();
    const QTextBlock b = s.text->document()->findBlockByNumber(line);
    return b.isValid() ? b.text() : QString();
}

// Returns the top-left of the caret at `qpos` in host coordinates; (0,0) when there is no editor.
QPoint PosOf(HWND h, EditState& s, int qpos)
{
    HostWidget* host = HostOf(h);
    if (s.text) {
        QTextCursor c(s.text->document());
        // The document's last character is its closing paragraph separator, so positions are
        // clamped to characterCount() - 1.
        c.setPosition(std::clamp(qpos, 0, (int)s.text->document()->characterCount() - 1));
        const QRect r = s.text->cursorRect(c);
        return s.text->viewport()->mapTo(host, r.topLeft());
    }
    if (s.line) {
        // QLineEdit reports a caret rectangle only for its own cursor, so the cursor is moved to
        // `qpos`, measured, and the old cursor or selection put back.
        const int keep = s.line->cursorPosition();
        int a = 0, b = 0;
        QtSelection(s, &a, &b);
        const bool selected = s.line->hasSelectedText();
        s.line->setCursorPosition(qpos);
        const QRect r = s.line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // If the cursor sat at the selection's start `a`, the anchor was `b`; otherwise the anchor
        // was `a`, restoring the selection's direction.
        if (selected)
            SetQtSelection(s, a == keep ? b : a, keep);
        else
            s.line->setCursorPosition(keep);
        return s.line->mapTo(host, r.topLeft());
    }
    return QPoint();
}

// The Qt position of a character index; for a negative one, the selection's start.
int QtPosOrSelStart(const EditState& s, int index)
{
    if (index >= 0)
        return QtFromWin(Current(s), index, s.multi);
    int a, b;
    QtSelection(s, &a, &b);
    return a;
}

// Runs a change made by a message and reports it when the text changed.
template <class F>
void ChangeText(HWND h, EditState& s, F&& change)
{
    ChangeByMessage(s, [&] { return Current(s); }, change, [h] { SendChange(h); });
}

// Keys a combo box may use to move in or open its list, offered to the combo before the edit sees
// them.
bool IsNavigationKey(UINT vk) { return vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_F4; }

LRESULT Deliver(HWND h, EditState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DeliverInput(h, s, message, wParam, lParam, [h] { SendChange(h); });
}

LRESULT CALLBACK EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The shared pointer keeps the state alive to the end of this call, even after WM_NCDESTROY
    // drops it or a notification destroys the window.
    std::shared_ptr<EditState> sp = g_states.Get(h);
    if (!sp)
        return ::DefWindowProc(h, message, wParam, lParam);
    EditState& s = *sp;
    const bool ml = s.multi;
    switch (message) {
    case WM_NCCREATE:
        AttachEditorInput(h);
        return ::DefWindowProc(h, message, wParam, lParam);
    case WM_CREATE:
        CheckSelfPainted(h);
        return 0;
    case WM_NCDESTROY:
        g_states.Drop(h);
        return ::DefWindowProc(h, message, wParam, lParam);
    case WM_SETTEXT: {
        ++s.suppress;
        if (s.line)
            s.line->setText(FromWindowText(reinterpret_cast<const char*>(lParam)));
        else if (s.text)
            s.text->setPlainText(FromWindowText(reinterpret_cast<const char*>(lParam)));
        --s.suppress;
        // Setting the text resets the modify flag that EM_GETMODIFY reports.
        s.modified = false;
        if (!ml)
            SendChange(h);
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyText(WindowText(s), reinterpret_cast<char*>(lParam), (int)wParam);
    case WM_GETTEXTLENGTH:
        return (LRESULT)WindowText(s).size();
    case WM_GETDLGCODE: {
        // Asks the dialog for characters and arrow keys; Return is claimed only as below, so
        // otherwise it stays the dialog's default-button key.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg && msg->message == WM_KEYDOWN) {
            const DWORD style = Style(h);
            if (ml && msg->wParam == VK_RETURN && (style & ES_WANTRETURN))
                code |= DLGC_WANTMESSAGE;
            // Inside a dropped-down combo, Return and Escape go to the edit so they close the list
            // instead of ending the dialog.
            if (HWND combo = ComboOfEdit(h))
                if ((msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) &&
                    ::SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0))
                    code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    case WM_SETFOCUS:
        Command(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Command(h, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A combo's edit offers navigation keys and Alt+Up/Down to the combo first; a TRUE answer
        // means the combo used it and the editor never sees it.
        if (HWND combo = ComboOfEdit(h)) {
            const bool alt = message == WM_SYSKEYDOWN;
            if ((IsNavigationKey((UINT)wParam) || (alt && (wParam == VK_UP || wParam == VK_DOWN))) &&
                ::SendMessage(combo, CBP_EDITKEY, wParam, alt))
                return 0;
        }
        return Deliver(h, s, message, wParam, lParam);
    case WM_CHAR: {
        const unsigned char c = (unsigned char)wParam;
        const DWORD style = Style(h);
        if (!ml && (c == '\t' || c == '\r' || c == '\n' || c == 0x1b))
            return 0; // the dialog's keys; the editor would move Qt's focus or beep
        // Without ES_WANTRETURN a multi-line control inserts a line break only for Ctrl+Return.
        if (ml && c == '\r' && !(style & ES_WANTRETURN) && (::GetKeyState(VK_CONTROL) & 0x8000) == 0)
            return 0;
        // ES_NUMBER drops printable non-digits; control characters still pass.
        if ((style & ES_NUMBER) && c >= ' ' && (c < '0' || c > '9'))
            return 0;
        // Only characters that add text are checked against the limit; backspace and other control
        // characters pass.
        if (c >= ' ' || c == '\r' || c == '\t') {
            const int limit = s.limit > 0 ? s.limit : (ml ? 0x7FFFFFFE : 0x7FFE);
            int a, b;
            QtSelection(s, &a, &b);
            // With a selection the typed character replaces it, so the check applies only to a
            // bare caret; e.g. a single-line text of 0x7FFE bytes with no selection sends
            // EN_MAXTEXT and drops the character.
            if (a == b && (int)WindowText(s).size() >= limit) {
                Command(h, EN_MAXTEXT);
                return 0;
            }
        }
        return Deliver(h, s, message, wParam, lParam);
    }
    case WM_SETCURSOR:
        return SetCursorMessage(h, wParam, lParam, IDC_IBEAM);

    // ---- selection and text
    case EM_GETSEL: {
        int a, b;
        QtSelection(s, &a, &b);
        const QString t = Current(s);
        // Both ends are converted to byte indexes of the CR LF form, so a multi-line caret after
        // one line break reports 2.
        const DWORD start = (DWORD)WinFromQt(t, a, ml), end = (DWORD)WinFromQt(t, b, ml);
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = end;
        // The out-parameters get full values; the packed result saturates each half, e.g. a start
        // of 70000 returns 0xFFFF in the low word.
        return (LRESULT)(DWORD)MAKELONG(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
    }
    case EM_SETSEL: {
        const QString t = Current(s);
        const int start = (int)wParam, end = (int)lParam;
        // A start of -1 removes the selection, leaving the caret at its end.
        if (start == -1) {
            int a, b;
            QtSelection(s, &a, &b);
            SetQtSelection(s, b, b);
            return 0;
        }
        const int qa = QtFromWin(t, start, ml);
        // A negative end selects to the end of the text; a start after the end selects backwards,
        // leaving the caret at the end given.
        const int qb = end < 0 ? (int)t.size() : QtFromWin(t, end, ml);
        if (start == 0 && end == -1)
            SetQtSelection(s, 0, (int)t.size());
        else
            SetQtSelection(s, qa, qb);
        return 0;
    }
    case EM_REPLACESEL: {
        const QString insert = FromWindowText(reinterpret_cast<const char*>(lParam));
        // In both editors the inserted text replaces the selection, or goes in at the caret when
        // nothing is selected.
        ChangeText(h, s, [&]() {
            if (s.line) {
                s.line->insert(insert);
            } else if (s.text) {
                QTextCursor c = s.text->textCursor();
                c.insertText(insert);
                s.text->setTextCursor(c);
            }
        });
        return 0;
    }
    case EM_GETMODIFY:
        return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return LineCount(s);
    case EM_LINEINDEX: {
        int line = (int)wParam;
        if (line < 0) {
            int a, b;
            QtSelection(s, &a, &b);
            // For -1 the line is the one holding the caret end of the selection.
            line = LineOf(s, b);
        }
        const int q = LineStart(s, line);
        // A line beyond the last one yields -1, as LineStart reports it.
        return q < 0 ? -1 : WinFromQt(Current(s), q, ml);
    }
    case EM_LINEFROMCHAR:
        return LineOf(s, QtPosOrSelStart(s, (int)wParam));
    case EM_LINELENGTH:
        return (LRESULT)FromQ(LineText(s, LineOf(s, QtPosOrSelStart(s, (int)wParam)))).size();
    case EM_GETLINE: {
        char* buffer = reinterpret_cast<char*>(lParam);
        // A missing buffer or a line past the last yields 0 copied.
        if (!buffer || (int)wParam >= LineCount(s))
            return 0;
        return CopyLine(FromQ(LineText(s, (int)wParam)), buffer);
    }
    case EM_LIMITTEXT: {
        s.limit = (int)wParam;
        if (s.line)
            s.line->setMaxLength(s.limit > 0 ? s.limit : 32767);
        return 0;
    }
    case EM_GETLIMITTEXT:
        return s.limit > 0 ? s.limit : (ml ? 0x7FFFFFFE : 0x7FFE);
    case EM_SETREADONLY:
        // Sets the style bit and then reapplies the whole style, so the look (base colour) follows
        // read-only as well as the behaviour.
        ApplyStyle(s, SetStyleBits(h, ES_READONLY, wParam != 0), ExStyle(h));
        return TRUE;
    case EM_SETPASSWORDCHAR:
        ApplyStyle(s, SetStyleBits(h, ES_PASSWORD, wParam != 0), ExStyle(h));
        return 0;
    case EM_GETPASSWORDCHAR:
        // Reports '*' whenever ES_PASSWORD is set; the character EM_SETPASSWORDCHAR passes is used
        // only as on or off.
        return (Style(h) & ES_PASSWORD) ? '*' : 0;
    case EM_CANUNDO:
        if (s.line)
            return s.line->isUndoAvailable();
        return s.text && s.text->document()->isUndoAvailable();
    case EM_UNDO:
    case WM_UNDO:
        ChangeText(h, s, [&]() {
            if (s.line)
                s.line->undo();
            else if (s.text)
                s.text->undo();
        });
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        // QLineEdit has no call to clear its undo history, but setText clears it, so the same text
        // is set again under the suppress counter and the selection saved beforehand is put back.
        if (s.text) {
            s.text->document()->clearUndoRedoStacks();
        } else if (s.line) {
            int a, b;
            QtSelection(s, &a, &b);
            ++s.suppress;
            s.line->setText(s.line->text());
            --s.suppress;
            SetQtSelection(s, a, b);
        }
        return 0;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
        ChangeText(h, s, [&]() {
            if (message == WM_CUT)
                s.line ? s.line->cut() : s.text->cut();
            else if (message == WM_PASTE)
                s.line ? s.line->paste() : s.text->paste();
            else if (s.line)
                s.line->del();
            else
                s.text->textCursor().removeSelectedText();
        });
        return 0;
    case WM_COPY:
        if (s.line)
            s.line->copy();
        else if (s.text)
            s.text->copy();
        return 0;
    case EM_SCROLLCARET:
        if (s.text)
            s.text->ensureCursorVisible();
        return TRUE;
    case EM_GETFIRSTVISIBLELINE:
        // The first visible line is the block under the viewport's top-left corner; a single-line
        // control reports 0.
        return s.text ? s.text->cursorForPosition(QPoint(0, 0)).blockNumber() : 0;
    case EM_LINESCROLL:
        if (s.text) {
            QScrollBar* v = s.text->verticalScrollBar();
            // The vertical bar of a plain text edit counts lines, so lParam lines add directly;
            // the horizontal bar counts pixels, so wParam columns are scaled by the font's average
            // width, e.g. 3 columns × 6 = 18 pixels.
            v->setValue(v->value() + (int)lParam);
            QScrollBar* hb = s.text->horizontalScrollBar();
            hb->setValue(hb->value() + (int)wParam * FontMetrics(Font(h)).aveWidth);
        }
        return TRUE;
    case EM_POSFROMCHAR: {
        const QString t = Current(s);
        const int q = QtFromWin(t, (int)wParam, ml);
        // An index past the text's end gives -1; an index exactly at the end still gets a
        // position.
        if ((int)wParam > WinFromQt(t, (int)t.size(), ml))
            return -1;
        const QPoint p = PosOf(h, s, q);
        return (LRESULT)(DWORD)MAKELONG(p.x(), p.y());
    }
    case EM_CHARFROMPOS: {
        HostWidget* host = HostOf(h);
        const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        int q = 0;
        if (s.text && host)
            q = s.text->cursorForPosition(s.text->viewport()->mapFrom(host, p)).position();
        else if (s.line && host)
            q = s.line->cursorPositionAt(s.line->mapFrom(host, p));
        const QString t = Current(s);
        // The low word is the byte index of the nearest character, the high word its zero-based
        // line; the point is taken in host coordinates.
        return (LRESULT)(DWORD)MAKELONG(WinFromQt(t, q, ml), LineOf(s, q));
    }
    case EM_GETRECT:
        if (RECT* r = reinterpret_cast<RECT*>(lParam))
            *r = Client(h);
        return 0;
    case EM_SETRECT:
    // These layout requests are accepted and ignored; each returns 0.
    case EM_SETRECTNP:
    case EM_SETMARGINS:
    case EM_SETTABSTOPS:
    case EM_FMTLINES:
        return 0;
    default:
        // Mouse input, key releases and system characters go straight to the editor; the other
        // keyboard messages are filtered above first.
        if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_KEYUP || message == WM_SYSKEYUP ||
            message == WM_SYSCHAR)
            return Deliver(h, s, message, wParam, lParam);
        return ::DefWindowProc(h, message, wParam, lParam);
    }
}

} // namespace

HWND ComboOfEdit(HWND edit)
{
    // Only a child with id 1001 whose parent's class name matches WC_COMBOBOX, ignoring case,
    // counts as a combo's edit.
    if (::GetDlgCtrlID(edit) != 1001)
        return nullptr;
    HWND parent = ::GetParent(edit);
    // A class name longer than the buffer is cut short, so it fails the comparison.
    char cls[32] = {};
    if (!parent || !::GetClassName(parent, cls, (int)sizeof cls))
        return nullptr;
    return CompareNoCase(cls, WC_COMBOBOX) == 0 ? parent : nullptr;
}

// Registers the edit's window procedure together with MakeEdit, which builds each window's editor.
void RegisterEdit() { RegisterHostedClass(WC_EDIT, EditProc, MakeEdit); }

} // namespace ctl
