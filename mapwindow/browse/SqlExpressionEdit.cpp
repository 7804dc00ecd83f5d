// The condition editor with word completion (SqlExpressionEdit.h).
#include "mapwindow/browse/SqlExpressionEdit.h"

#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

// Adds word completion to a rich edit in which conditions are typed. The word before the caret is
// matched, regardless of case, against a word list kept in byte order. The rest of a match is
// inserted after the caret as a selected tail, and a list box under the word can show every match.
// m_bCompleting marks the selection as such a tail, and while it is set, OnChar and OnKeyDown give
// letters, Backspace, Tab, Escape, the arrows and Enter their completion meaning; clicks and loss
// of focus end it. Ctrl+Space starts completion from the key-down, and m_bSwallowSpace and
// m_nSwallowChar drop the character message that follows a key already handled.
IMPLEMENT_DYNAMIC(CSqlExpressionEdit, CRichEditCtrl)

BEGIN_MESSAGE_MAP(CSqlExpressionEdit, CRichEditCtrl)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEWHEEL()
    ON_WM_GETDLGCODE()
    ON_LBN_SELCHANGE(CSqlExpressionEdit::kListId, OnListSelChange)
END_MESSAGE_MAP()

namespace {

// SQL operators, keywords and function openings returned by SqlTokens. The static_assert fails the
// build when an edit to the table changes its count.
const char* const kTokens[] = {"||",     "*",      "/",         "%",     "+",       "-",       "<<",      ">>",
                               "&",      "|",      "<",         "<=",    ">",       ">=",      "=",       "==",
                               "!=",     "<>",     "IN",        "AND",   "OR",      "~",       "!",       "like",
                               "LIMIT",  "OFFSET", "abs(",      "coalesce(", "glob(", "ifnull(", "length(", "like(",
                               "lower(", "max(",   "min(",      "nullif(", "quote(", "round(", "substr(", "avg(",
                               "count(", "sum("};
static_assert(sizeof(kTokens) / sizeof(kTokens[0]) == 42);

constexpr int kListWidth = 100;
// Caps the list's height and sets the page step of Page Up and Page Down to one less, 9 rows.
constexpr int kListMaxRows = 10;

// Only these four characters separate words, so punctuation belongs to the word being typed: in
// "a=co" the current word is "a=co".
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool ControlHeld()
{
    // The high bit of GetKeyState is set while the key is down.
    return (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

} // namespace

std::span<const char* const> CSqlExpressionEdit::SqlTokens()
{
    return kTokens;
}

CSqlExpressionEdit::CSqlExpressionEdit() = default;

CSqlExpressionEdit::~CSqlExpressionEdit() = default;

// This binary search needs m_Words kept in strcmp order, which AddWord maintains. The comparison
// is case-sensitive, so "Max" and "max" are two different words.
BOOL CSqlExpressionEdit::HasWord(const CString& word) const
{
    return std::binary_search(m_Words.begin(), m_Words.end(), word, [](const CString& a, const CString& b) {
        return std::strcmp(a.GetString(), b.GetString()) < 0;
    });
}

// Empty words and duplicates are ignored, and upper_bound inserts the new word where it keeps the
// strcmp order.
void CSqlExpressionEdit::AddWord(const CString& word)
{
    if (word.IsEmpty() || HasWord(word))
        return;
    const auto at = std::upper_bound(m_Words.begin(), m_Words.end(), word, [](const CString& a, const CString& b) {
        return std::strcmp(a.GetString(), b.GetString()) < 0;
    });
    m_Words.insert(at, word);
}

// Takes the text from the start of the caret's line up to the selection start and keeps its
// trailing run of non-blank characters. A selected tail is therefore not part of the word, and a
// caret at the start of a line gives an empty word.
CString CSqlExpressionEdit::GetCurrentWord() const
{
    LONG start = 0, end = 0;
    GetSel(start, end);
    const int line = (int)LineFromChar(start);
    const int lineStart = LineIndex(line);
    if (start <= lineStart)
        return CString();
    CString text;
    GetTextRange(lineStart, (int)start, text);
    int i = text.GetLength();
    while (i > 0 && !IsBlank(text[i - 1]))
        --i;
    return text.Mid(i);
}

std::vector<CString> CSqlExpressionEdit::GetMatches(const CString& word, const CString& tail, CString& newTail) const
{
    // Every word whose beginning equals the typed word in any case, in list order.
    // The list is in byte order, so upper- and lower-case words lie apart: a
    // bisection would miss one group, and the list is short enough to scan.
    std::vector<CString> matches;
    const size_t n = (size_t)word.GetLength();
    for (const CString& candidate : m_Words)
        if ((size_t)candidate.GetLength() >= n && ::strncasecmp(candidate.GetString(), word.GetString(), n) == 0)
            matches.push_back(candidate);
    // newTail is the next completion after the current tail. With the matches "max(" and "min("
    // for "m" and the tail "ax(", the first rest greater than "ax(" is "in(". When no rest is
    // greater, the first smaller one in list order is taken, so "in(" wraps back to "ax(". An
    // empty tail picks the first match.
    newTail.Empty();
    bool found = false;
    for (const CString& m : matches) {
        const CString rest = m.Mid((int)n);
        if (std::strcmp(rest.GetString(), tail.GetString()) > 0) {
            newTail = rest;
            found = true;
            break;
        }
    }
    if (!found)
        for (const CString& m : matches) {
            const CString rest = m.Mid((int)n);
            if (std::strcmp(rest.GetString(), tail.GetString()) < 0) {
                newTail = rest;
                break;
            }
        }
    return matches;
}

void CSqlExpressionEdit::Complete(bool advance)
{
    if (!m_nCompletionEnabled)
        return;
    const CString word = GetCurrentWord();
    LONG start = 0, end = 0;
    GetSel(start, end);
    // The tail is whatever is selected, and a collapsed selection means there is no tail.
    const CString tail = end > start ? GetSelText() : CString();
    CString newTail;
    const std::vector<CString> matches = GetMatches(word, tail, newTail);
    // Left and Right call with advance false after adjusting the selection themselves, and the
    // selected text is then kept as the tail.
    if (!advance)
        newTail = tail;
    m_bCompleting = TRUE;
    if (!matches.empty()) {
        // The new tail replaces the old one and is selected again, so the next typed letter
        // replaces it.
        ReplaceSel(newTail, TRUE);
        SetSel(start, start + newTail.GetLength());
        if (m_nShowList)
            PlaceList(start - word.GetLength(), matches, word, newTail);
        return;
    }
    // With no match, any open list scrolls to its first entry that sorts after the word regardless
    // of case, and nothing in it stays selected.
    if (m_pList) {
        m_pList->SetCurSel(-1);
        for (int i = 0; i < m_pList->GetCount(); ++i) {
            CString entry;
            m_pList->GetText(i, entry);
            if (::strcasecmp(entry.GetString(), word.GetString()) > 0) {
                m_pList->SetTopIndex(i);
                break;
            }
        }
    }
}

void CSqlExpressionEdit::PlaceList(LONG wordStart, const std::vector<CString>& matches, const CString& word,
                                   const CString& tail)
{
    // The list goes below the first character of the word. Its vertical offset is the character
    // height divided by 10, or 16 when the format reports no height.
    const CPoint at = PosFromChar((UINT)std::max(0, (int)wordStart));
    CHARFORMAT format{};
    format.cbSize = sizeof(format);
    GetSelectionCharFormat(format);
    const int below = format.yHeight > 0 ? (int)format.yHeight / 10 : 16;
    // The list is created once and refilled on later calls. LBS_SORT lets the list box order its
    // entries itself, so its indexes need not follow `matches`.
    if (!m_pList) {
        m_pList = std::make_unique<CListBox>();
        m_pList->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, CRect(0, 0, 10, 10),
                        this, kListId);
        if (CWnd* parent = GetParent())
            m_pList->SetFont(parent->GetFont());
    } else {
        m_pList->ResetContent();
    }
    for (const CString& m : matches)
        m_pList->AddString(m);
    const int itemHeight = std::max(1, m_pList->GetItemHeight(0));
    // The height allows one row more than the matches, capped at kListMaxRows: 3 matches give 4
    // rows, and 20 matches give 10.
    const int rows = std::min((int)matches.size() + 1, kListMaxRows);
    m_pList->SetWindowPos(&wndTop, at.x, at.y + below, kListWidth, rows * itemHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Selects the first entry that begins with the word plus the tail, which is the completion now
    // shown in the edit.
    const CString full = word + tail;
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        CString entry;
        m_pList->GetText(i, entry);
        if (::strncasecmp(entry.GetString(), full.GetString(), (size_t)full.GetLength()) == 0) {
            m_pList->SetCurSel(i);
            break;
        }
    }
}

void CSqlExpressionEdit::CloseList()
{
    if (m_pList) {
        // The list may be the window handling this very message: destroy it later.
        std::unique_ptr<CListBox> list = std::move(m_pList);
        list->DestroyWindow();
    }
}

// Collapses the selection to its end, which leaves the tail as typed text with the caret after it.
void CSqlExpressionEdit::AcceptTail()
{
    LONG start = 0, end = 0;
    GetSel(start, end);
    SetSel(end, end);
    CloseList();
    m_bCompleting = FALSE;
}

void CSqlExpressionEdit::DeleteTail()
{
    LONG start = 0, end = 0;
    GetSel(start, end);
    if (end > start)
        ReplaceSel("", TRUE);
    CloseList();
    m_bCompleting = FALSE;
}

void CSqlExpressionEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // Drops the one character message that follows a Tab or Escape key already handled in
    // OnKeyDown. Any other character clears the pending swallow.
    if (m_nSwallowChar && ch == m_nSwallowChar) {
        m_nSwallowChar = 0;
        return;
    }
    m_nSwallowChar = 0;
    if ((ch == ' ' || ch == 0) && (m_bSwallowSpace || ControlHeld())) {
        // Ctrl+Space completes; it was handled with the key when the key came first.
        if (!m_bSwallowSpace)
            Complete(true);
        m_bSwallowSpace = false;
        return;
    }
    m_bSwallowSpace = false;
    if (!m_bCompleting) {
        CRichEditCtrl::OnChar(ch, repeat, flags);
        return;
    }
    // Backspace while completing widens the selection one character to the left and removes that
    // character together with the tail, then completes the shorter word. On an empty word it is an
    // ordinary Backspace, and completion ends.
    if (ch == VK_BACK) {
        if (!GetCurrentWord().IsEmpty()) {
            LONG start = 0, end = 0;
            GetSel(start, end);
            SetSel(start - 1, end);
            ReplaceSel("", TRUE);
            Complete(true);
        } else {
            CRichEditCtrl::OnChar(ch, repeat, flags);
            CloseList();
            m_bCompleting = FALSE;
        }
        return;
    }
    // The letter replaces the tail, and completion runs for the longer word. m_bCompleting is
    // cleared first, so when completion is disabled, Complete returns and the letter stays as
    // plain text.
    if (std::isalpha((unsigned char)ch)) {
        m_bCompleting = FALSE;
        const char letter[2] = {(char)ch, 0};
        ReplaceSel(letter, TRUE);
        Complete(true);
        return;
    }
    // Any other character first keeps the tail and is then typed after it. Enter only keeps the
    // tail and adds no line.
    AcceptTail();
    if (ch == VK_RETURN)
        return;
    CRichEditCtrl::OnChar(ch, repeat, flags);
}

void CSqlExpressionEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_SPACE && ControlHeld()) {
        Complete(true);
        m_bSwallowSpace = true;
        return;
    }
    // Tab, Escape, the arrows and the paging keys are taken over only while the list is shown;
    // without the list they go to the rich edit.
    if (!m_pList) {
        CRichEditCtrl::OnKeyDown(key, repeat, flags);
        return;
    }
    switch (key) {
    case VK_TAB:
        AcceptTail();
        // The character message that follows the Tab key is swallowed in OnChar, so no tab is
        // typed after the accepted tail.
        m_nSwallowChar = '\t';
        return;
    case VK_ESCAPE:
        DeleteTail();
        m_nSwallowChar = 0x1b;
        return;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: MoveListSelection(key); return;
    // Widens the selection one character to the left, so that character joins the tail and the
    // word shrinks by one. At an empty word the tail is deleted instead.
    case VK_LEFT: {
        if (GetCurrentWord().IsEmpty()) {
            DeleteTail();
            return;
        }
        LONG start = 0, end = 0;
        GetSel(start, end);
        SetSel(start - 1, end);
        Complete(false);
        return;
    }
    // Moves the first tail character into the word. With the word "m" and the tail "ax(", the word
    // becomes "ma" and the tail "x(", and Complete keeps that tail.
    case VK_RIGHT: {
        LONG start = 0, end = 0;
        GetSel(start, end);
        if (end > start)
            SetSel(start + 1, end);
        Complete(false);
        return;
    }
    default: CRichEditCtrl::OnKeyDown(key, repeat, flags); return;
    }
}

void CSqlExpressionEdit::MoveListSelection(UINT key)
{
    const int count = m_pList->GetCount();
    if (count <= 0)
        return;
    // A page is kListMaxRows - 1 = 9 rows. The result is clamped to the list, and Down with
    // nothing selected goes to the first entry.
    const int page = std::max(1, kListMaxRows - 1);
    int sel = m_pList->GetCurSel();
    switch (key) {
    case VK_PRIOR: sel -= page; break;
    case VK_NEXT: sel += page; break;
    case VK_HOME: sel = 0; break;
    case VK_END: sel = count - 1; break;
    case VK_UP: sel -= 1; break;
    case VK_DOWN: sel = sel < 0 ? 0 : sel + 1; break;
    default: break;
    }
    m_pList->SetCurSel(std::clamp(sel, 0, count - 1));
    // Each move writes the chosen entry into the edit at once.
    OnListSelChange();
}

void CSqlExpressionEdit::OnListSelChange()
{
    if (!m_pList)
        return;
    const int sel = m_pList->GetCurSel();
    if (sel < 0)
        return;
    CString entry;
    m_pList->GetText(sel, entry);
    const CString word = GetCurrentWord();
    // Only the part of the entry beyond the typed word's length is inserted, so the word keeps the
    // case it was typed in: with the word "MA" and the entry "max(", the edit shows "MA" followed
    // by the selected tail "x(".
    const CString rest = entry.Mid(std::min(word.GetLength(), entry.GetLength()));
    LONG start = 0, end = 0;
    GetSel(start, end);
    ReplaceSel(rest, TRUE);
    SetSel(start, start + rest.GetLength());
    m_bCompleting = TRUE;
    // Focus returns to the edit after a click in the list, so typing goes on there.
    SetFocus();
}

void CSqlExpressionEdit::OnLButtonDown(UINT flags, CPoint point)
{
    // A click ends completion and closes the list; the tail stays in the text as it is.
    CloseList();
    m_bCompleting = FALSE;
    CRichEditCtrl::OnLButtonDown(flags, point);
}

void CSqlExpressionEdit::OnRButtonDown(UINT flags, CPoint point)
{
    CloseList();
    m_bCompleting = FALSE;
    CRichEditCtrl::OnRButtonDown(flags, point);
}

void CSqlExpressionEdit::OnKillFocus(CWnd* newWnd)
{
    // A click in the completion list keeps it: its choice is what the user is making.
    if (!(m_pList && newWnd && newWnd->GetSafeHwnd() == m_pList->GetSafeHwnd())) {
        CloseList();
        m_bCompleting = FALSE;
    }
    CRichEditCtrl::OnKillFocus(newWnd);
}

BOOL CSqlExpressionEdit::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (m_pList) {
        // While the list is shown, the wheel scrolls it instead of the edit. One notch
        // (WHEEL_DELTA) moves one row, and a positive delta moves toward the top.
        m_pList->SetTopIndex(std::max(0, m_pList->GetTopIndex() - delta / WHEEL_DELTA));
        return TRUE;
    }
    return CRichEditCtrl::OnMouseWheel(flags, delta, point);
}

UINT CSqlExpressionEdit::OnGetDlgCode()
{
    UINT code = CRichEditCtrl::OnGetDlgCode();
    // While the list is shown, the edit asks for all keys and Tab, so Tab, Escape and Enter reach
    // OnKeyDown and OnChar instead of going to the dialog.
    if (m_pList)
        code |= DLGC_WANTALLKEYS | DLGC_WANTTAB;
    return code;
}
