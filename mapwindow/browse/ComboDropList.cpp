// The drop-down of a drop-list combo (ComboDropList.h).
#include "mapwindow/browse/ComboDropList.h"

#include "mapwindow/browse/ComboItemSource.h"
#include "mapwindow/browse/DropListCombo.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CComboDropList, CWnd)

BEGIN_MESSAGE_MAP(CComboDropList, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_TIMER()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

namespace {
constexpr int kGrip = 4;          // pixels from the corner that start a resize
constexpr int kMinSide = 30;      // the smallest width and height of the list
constexpr int kCaretWidth = 3;
} // namespace

// Count and CreateList check the owner for null; OnLButtonDown and OnLButtonDblClk use it without
// a check.
CComboDropList::CComboDropList(CDropListCombo* owner) : m_pOwner(owner) {}

CComboDropList::~CComboDropList()
{
    if (m_hWnd)
        DestroyWindow();
}

int CComboDropList::Count() const
{
    return m_pOwner ? m_pOwner->GetCount() : 0;
}

// Creates the popup only once; later calls return TRUE at once. The window class is registered on
// first use, and CS_SAVEBITS lets the screen under the popup come back when it hides. The 100 by
// 100 starting size is always replaced by Place.
BOOL CComboDropList::CreateList()
{
    if (m_hWnd)
        return TRUE;
    WNDCLASS wc{};
    if (!::GetClassInfo(nullptr, "CComboDropList", &wc)) {
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = nullptr;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = "CComboDropList";
        if (!AfxRegisterClass(&wc))
            return FALSE;
    }
    if (!CreateEx(WS_EX_TOPMOST, "CComboDropList", "", WS_POPUP | WS_BORDER, 0, 0, 100, 100,
                  m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
    CRect client;
    GetClientRect(&client);
    // The scroll bar fills a strip at the right of the client area, as wide as the system
    // scroll-bar width; Place moves it again after every resize.
    m_ScrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(client.right - bar, 0, client.right, client.bottom),
                       this, kScrollBarId);

    // The line height: the alphabet in the font of the combo's parent, plus one.
    CClientDC dc(this);
    // The line height is the alphabet's text height plus one. A height of 13 gives 14. The max
    // keeps it at least 2, so LineAt, Place and the snapping code never divide by zero.
    CWnd* parent = m_pOwner ? m_pOwner->GetParent() : nullptr;
    CFont* font = parent ? parent->GetFont() : nullptr;
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    m_nLineHeight = std::max(1, (int)dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZ").cy) + 1;
    if (old)
        dc.SelectObject(old);
    return TRUE;
}

// The list opens below the combo if the wanted height fits above the screen bottom, otherwise
// above it if it fits there. With 8 lines of 14 pixels and a border of 2, wanted is 8*14+2*2 =
// 116. On a 768-pixel screen, a combo ending at 700 leaves 68 below, so the list goes above if the
// combo's top is at least 116.
void CComboDropList::DropDown()
{
    if (!m_pOwner || !CreateList())
        return;
    CRect combo;
    m_pOwner->GetWindowRect(&combo);
    const int screenBottom = ::GetSystemMetrics(SM_CYSCREEN);
    const int wanted = m_nLines * m_nLineHeight + 2 * m_nBorder;
    CRect rect;
    if (combo.bottom + wanted <= screenBottom) {
        rect = CRect(combo.left, combo.bottom, combo.right, combo.bottom + wanted);
        m_nDirection = 1;
    } else if (combo.top - wanted >= 0) {
        rect = CRect(combo.left, combo.top - wanted, combo.right, combo.top);
        m_nDirection = 0;
    } else {
        // Neither side holds the wanted lines: the side with more room, whole lines.
        const bool below = screenBottom - combo.bottom >= combo.top;
        const int room = below ? screenBottom - combo.bottom : combo.top;
        const int lines = std::max(1, (room - 2 * m_nBorder) / m_nLineHeight);
        const int height = lines * m_nLineHeight + 2 * m_nBorder;
        rect = below ? CRect(combo.left, combo.bottom, combo.right, combo.bottom + height)
                     : CRect(combo.left, combo.top - height, combo.right, combo.top);
        m_nDirection = 0;
    }
    // The capture is taken before showing, so every press, even one outside the list, reaches
    // OnLButtonDown. m_bOpeningPress marks that the press which opened the list may still arrive
    // there.
    Capture();
    m_bOpeningPress = true;
    m_nCurrent = m_pOwner->GetCurSel();
    Place(rect);
}

// Counts the captures taken: the open takes one and a resize takes another. CloseUp releases as
// many as were counted.
void CComboDropList::Capture()
{
    SetCapture();
    ++m_nCaptures;
}

// Enforces at least kMinSide pixels on each side. A short list grows away from the combo: a
// downward list moves its bottom, an upward list moves its top. The line count, scroll range and
// visible current item are then recomputed from the real client height.
void CComboDropList::Place(CRect rect)
{
    if (rect.Width() < kMinSide)
        rect.right = rect.left + kMinSide;
    if (rect.Height() < kMinSide) {
        if (m_nDirection)
            rect.bottom = rect.top + kMinSide;
        else
            rect.top = rect.bottom - kMinSide;
    }
    SetWindowPos(&wndTopMost, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The keys stay with the combo, which passes them on.
    if (GetFocus() == this && m_pOwner)
        m_pOwner->SetFocus();
    CRect client;
    GetClientRect(&client);
    const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
    m_ScrollBar.MoveWindow(client.right - bar, 0, bar, client.Height());
    // Example: a client height of 100 with 14-pixel lines gives 7 lines. With 20 items the scroll
    // range is 0 to 13.
    m_nLines = std::max(1, client.Height() / m_nLineHeight);
    m_ScrollBar.SetScrollRange(0, std::max(0, Count() - m_nLines), FALSE);
    EnsureVisible(m_nCurrent);
    ScrollTo(m_nTop);
}

// Clamps so the last page is always full. With 20 items and 7 lines, ScrollTo(50) gives 13. The
// repaint does not erase, since OnPaint covers every pixel.
void CComboDropList::ScrollTo(int top)
{
    m_nTop = std::clamp(top, 0, std::max(0, Count() - m_nLines));
    if (m_ScrollBar.GetSafeHwnd())
        m_ScrollBar.SetScrollPos(m_nTop);
    if (m_hWnd)
        Invalidate(FALSE);
}

// Scrolls as little as possible: an item above the top becomes the first line, and one below the
// last line becomes the last line. With top 0 and 7 lines, item 9 gives top 3. A negative item
// means no selection and leaves the list alone.
void CComboDropList::EnsureVisible(int item)
{
    if (item < 0)
        return;
    if (item < m_nTop)
        ScrollTo(item);
    else if (item >= m_nTop + m_nLines)
        ScrollTo(item - m_nLines + 1);
}

// Hovering passes toCombo false, so only the highlight moves. Keys and typing pass true, so the
// combo's value follows at once.
void CComboDropList::SetCurrent(int item, bool toCombo)
{
    m_nCurrent = item;
    if (toCombo && m_pOwner)
        m_pOwner->SetCurSel(item);
    if (m_hWnd)
        Invalidate(FALSE);
}

// Releases the capture once per counted capture, but only while this window still holds it. All
// drag, resize and hover state is reset so the next DropDown starts fresh. The off-screen bitmap
// is freed, and the next paint rebuilds it.
void CComboDropList::CloseUp()
{
    for (; m_nCaptures > 0; --m_nCaptures)
        if (GetCapture() == this)
            ReleaseCapture();
    m_nCaptures = 0;
    m_bResizing = false;
    m_nCurrent = -1;
    m_DownPoint = m_LastPoint = CPoint(-1, -1);
    if (m_hWnd) {
        KillTimer(kAutoScrollTimer);
        ShowWindow(SW_HIDE);
    }
    m_Buffer.DeleteObject();
    m_BufferSize = CSize(0, 0);
}

BOOL CComboDropList::OnEraseBkgnd(CDC*)
{
    return TRUE;   // every pixel comes from the off-screen bitmap
}

// Draws into an off-screen bitmap the size of the client area minus the scroll bar, then copies it
// with a single BitBlt. The bitmap is recreated only when that size changes. The highlight is
// drawn only while the focus is on the combo or one of its children, because the list passes focus
// back to the combo. Rows start one pixel down, matching LineAt.
void CComboDropList::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
    const int width = std::max(0, (int)client.Width() - bar);
    if (width <= 0 || client.Height() <= 0)
        return;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    if (!m_Buffer.GetSafeHandle() || m_BufferSize != CSize(width, client.Height())) {
        m_Buffer.DeleteObject();
        m_Buffer.CreateCompatibleBitmap(&dc, width, client.Height());
        m_BufferSize = CSize(width, client.Height());
    }
    CBitmap* oldBitmap = memory.SelectObject(&m_Buffer);
    memory.FillSolidRect(0, 0, width, client.Height(), RGB(255, 255, 255));
    CFont* font = m_pOwner ? m_pOwner->GetFont() : nullptr;
    CFont* oldFont = font ? memory.SelectObject(font) : nullptr;
    memory.SetBkMode(TRANSPARENT);

    CWnd* focus = GetFocus();
    const bool focused = m_pOwner && focus && (focus == m_pOwner || m_pOwner->IsChild(focus));
    CComboItemSource* source = m_pOwner ? m_pOwner->GetItemSource() : nullptr;
    const int count = Count();
    // The top is clamped again because the item count may have changed since the last ScrollTo.
    const int top = std::clamp(m_nTop, 0, std::max(0, count - m_nLines));
    for (int line = 0; line < m_nLines && top + line < count && source; ++line) {
        const int item = top + line;
        CRect row(0, 1 + line * m_nLineHeight, width, 1 + (line + 1) * m_nLineHeight);
        const CString text = source->GetItemText(item);
        const bool current = item == m_nCurrent && focused;
        if (current)
            memory.FillSolidRect(&row, ::GetSysColor(COLOR_HIGHLIGHT));
        memory.SetTextColor(::GetSysColor(current ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        CRect textRect(row.left + 2, row.top, row.right, row.bottom);
        memory.DrawText(text, &textRect, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_LEFT);
        // The caret marks the end of the typed prefix. It appears on the current row only when
        // that row's text begins with the prefix, compared byte for byte. It is drawn in highlight
        // text colour on a highlighted row and in black otherwise.
        if (item == m_nCurrent && !m_strPrefix.IsEmpty() &&
            std::strncmp(text.GetString(), m_strPrefix.GetString(), (size_t)m_strPrefix.GetLength()) == 0) {
            const int x = textRect.left + memory.GetTextExtent(m_strPrefix).cx;
            memory.FillSolidRect(x, row.top + 1, kCaretWidth, m_nLineHeight - 2,
                                 current ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
        }
    }
    dc.BitBlt(0, 0, width, client.Height(), &memory, 0, 0, SRCCOPY);
    if (oldFont)
        memory.SelectObject(oldFont);
    memory.SelectObject(oldBitmap);
}

int CComboDropList::LineAt(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    const int width = client.Width() - ::GetSystemMetrics(SM_CXVSCROLL);
    if (point.x < 0 || point.x >= width || point.y < 1)
        return -1;
    const int line = (point.y - 1) / m_nLineHeight;
    const int item = m_nTop + line;
    return line < m_nLines && item < Count() ? item : -1;
}

// The grip is a square reaching kGrip pixels either side of the right-hand corner on the side away
// from the combo: bottom-right when the list opens downward, top-right when it opens upward.
bool CComboDropList::NearGrip(CPoint point) const
{
    if (!m_nResizable)
        return false;
    CRect client;
    GetClientRect(&client);
    const bool nearRight = point.x >= client.right - kGrip && point.x <= client.right + kGrip;
    const int edge = m_nDirection ? client.bottom : client.top;
    return nearRight && point.y >= edge - kGrip && point.y <= edge + kGrip;
}

// The checks run in order: a press on the combo, then the grip, then the scroll-bar strip, then
// outside the list, then a row.
void CComboDropList::OnLButtonDown(UINT flags, CPoint point)
{
    // With the mouse captured, the press that opened the list on the combo may
    // reach the list as well; a later press on the combo closes it.
    CPoint screen = point;
    ClientToScreen(&screen);
    CRect combo;
    m_pOwner->GetWindowRect(&combo);
    if (combo.PtInRect(screen)) {
        if (!m_bOpeningPress)
            CloseUp();
        m_bOpeningPress = false;
        return;
    }
    m_bOpeningPress = false;
    CRect client;
    GetClientRect(&client);
    // The combo's rectangle is stored so OnMouseMove can tell when the pointer crosses it, and a
    // second capture is taken for the drag.
    if (NearGrip(point)) {
        m_bResizing = true;
        m_pOwner->GetWindowRect(&m_ComboRect);
        Capture();
        return;
    }
    const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
    // Example: with a 17-pixel bar and a client height of 100, y below 17 is line up, y from 83 is
    // line down, 17 to 49 is page up and 50 to 82 is page down.
    if (client.PtInRect(point) && point.x >= client.right - bar) {
        // The scroll bar's arrows step by a line, the rest of its track by a page.
        const UINT code = point.y < bar                   ? SB_LINEUP
                          : point.y >= client.bottom - bar ? SB_LINEDOWN
                          : point.y < client.Height() / 2  ? SB_PAGEUP
                                                           : SB_PAGEDOWN;
        OnVScroll(code, 0, &m_ScrollBar);
        return;
    }
    // With the mouse captured, a point outside the client area is elsewhere on screen, so the list
    // closes.
    if (!client.PtInRect(point)) {
        CloseUp();
        return;
    }
    // The stored point means the press began on a row. OnLButtonUp selects only when it is set,
    // and OnMouseMove auto-scrolls while it is set and the pointer leaves the list.
    m_DownPoint = m_LastPoint = point;
    CWnd::OnLButtonDown(flags, point);
}

void CComboDropList::OnLButtonUp(UINT flags, CPoint point)
{
    m_bOpeningPress = false;
    if (m_bResizing) {
        m_bResizing = false;
        if (GetCapture() == this && m_nCaptures > 1) {
            --m_nCaptures;
        }
        CRect window;
        GetWindowRect(&window);
        // Snaps the height to whole lines and keeps the edge next to the combo fixed. With a
        // height of 110, a border of 2 and 14-pixel lines: (110-4)/14 = 7 lines, so the height
        // becomes 7*14+4 = 102.
        const int lines = std::max(1, (window.Height() - 2 * m_nBorder) / m_nLineHeight);
        const int height = lines * m_nLineHeight + 2 * m_nBorder;
        if (m_nDirection)
            window.bottom = window.top + height;
        else
            window.top = window.bottom - height;
        Place(window);
        return;
    }
    // A release whose press did not begin on a row, such as the opening press on the combo,
    // selects nothing.
    const bool pressedHere = m_DownPoint.x >= 0;
    m_DownPoint = m_LastPoint = CPoint(-1, -1);
    KillTimer(kAutoScrollTimer);
    const int item = pressedHere ? LineAt(point) : -1;
    if (item >= 0) {
        if (m_pOwner)
            m_pOwner->SetCurSel(item);
        CloseUp();
        return;
    }
    CWnd::OnLButtonUp(flags, point);
}

// A double click on the combo counts as a press there. A double click anywhere else closes the
// list.
void CComboDropList::OnLButtonDblClk(UINT flags, CPoint point)
{
    CPoint screen = point;
    ClientToScreen(&screen);
    CRect combo;
    m_pOwner->GetWindowRect(&combo);
    if (combo.PtInRect(screen)) {
        OnLButtonDown(flags, point);
        return;
    }
    CloseUp();
}

// While resizing, the right edge follows the pointer, and so does the edge away from the combo.
void CComboDropList::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bResizing) {
        CRect window;
        GetWindowRect(&window);
        CPoint screen = point;
        ClientToScreen(&screen);
        window.right = screen.x;
        // Crossing the combo flips the list to its other side.
        if (m_nDirection && screen.y < m_ComboRect.top) {
            m_nDirection = 0;
            window = CRect(window.left, screen.y, window.right, m_ComboRect.top);
        } else if (!m_nDirection && screen.y > m_ComboRect.bottom) {
            m_nDirection = 1;
            window = CRect(window.left, m_ComboRect.bottom, window.right, screen.y);
        } else if (m_nDirection) {
            window.bottom = screen.y;
        } else {
            window.top = screen.y;
        }
        Place(window);
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (m_DownPoint.x >= 0 && !client.PtInRect(point)) {
        m_LastPoint = point;
        AutoScrollStep(point);
        return;
    }
    const int item = LineAt(point);
    if (item >= 0 && item != m_nCurrent)
        SetCurrent(item, false);
    m_LastPoint = point;
    ::SetCursor(::LoadCursor(nullptr, NearGrip(point) ? (m_nDirection ? IDC_SIZENWSE : IDC_SIZENESW) : IDC_ARROW));
    CWnd::OnMouseMove(flags, point);
}

// Does nothing while another mouse move is queued, so only the latest position drives scrolling.
// It posts a key to itself, so HandleKey moves the current item as well as the view. Up to 100
// pixels away it steps by lines, faster the farther the pointer is: 20 pixels below posts VK_DOWN
// and re-arms after 50 ms. At 250 pixels it pages with a 1 ms timer.
void CComboDropList::AutoScrollStep(CPoint point)
{
    MSG pending;
    if (::PeekMessage(&pending, m_hWnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE))
        return;
    CRect client;
    GetClientRect(&client);
    const int count = Count();
    int d = 0;
    UINT key = 0;
    if (point.y < 0 && m_nTop > 0) {
        d = -point.y;
        key = d <= 100 ? VK_UP : VK_PRIOR;
    } else if (point.y >= client.bottom && m_nTop + m_nLines < count) {
        d = point.y - client.bottom + 1;
        key = d <= 100 ? VK_DOWN : VK_NEXT;
    }
    if (!key)
        return;
    PostMessage(WM_KEYDOWN, key, 0);
    SetTimer(kAutoScrollTimer, d <= 100 ? std::max(1, 1000 / d) : 1, nullptr);
}

// Both timers are one-shot. AutoScrollStep re-arms the scroll timer while the drag lasts. The
// prefix timer clears the typed prefix once kPrefixResetMs pass without typing.
void CComboDropList::OnTimer(UINT_PTR id)
{
    if (id == kAutoScrollTimer) {
        KillTimer(kAutoScrollTimer);
        if (m_DownPoint.x >= 0 && m_LastPoint.x != -1)
            AutoScrollStep(m_LastPoint);
    } else if (id == kPrefixTimer) {
        KillTimer(kPrefixTimer);
        m_strPrefix.Empty();
        if (m_hWnd)
            Invalidate(FALSE);
    }
}

// Each WHEEL_DELTA of rotation scrolls 3 lines, and rotating away from the user scrolls up. The
// division is done first, so a partial delta below WHEEL_DELTA scrolls nothing.
BOOL CComboDropList::OnMouseWheel(UINT, short delta, CPoint)
{
    ScrollTo(m_nTop - delta / WHEEL_DELTA * 3);
    return TRUE;
}

// A page step keeps one line of overlap: with 7 lines it moves 6. SB_BOTTOM asks for count, which
// ScrollTo clamps to the last full page. Codes not listed, such as SB_ENDSCROLL, are ignored.
void CComboDropList::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    const int count = Count();
    int top = m_nTop;
    switch (code) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= m_nLines - 1; break;
    case SB_PAGEDOWN: top += m_nLines - 1; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = count; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = (int)pos; break;
    default: return;
    }
    ScrollTo(top);
}

void CComboDropList::OnKeyDown(UINT key, UINT, UINT)
{
    HandleKey(key);
}

void CComboDropList::OnChar(UINT ch, UINT, UINT)
{
    HandleChar(ch);
}

// Enter and Escape both just close the list, because SetCurrent has already passed every move to
// the combo. Example with 20 items and 7 lines: from 3, PageDown gives 9 and PageUp gives -3,
// which clamps to 0. Keys not listed, and an empty list, change nothing.
void CComboDropList::HandleKey(UINT key)
{
    if (key == VK_RETURN || key == VK_ESCAPE) {
        CloseUp();
        return;
    }
    const int count = Count();
    // A closed list moves the combo's value from where it stands.
    const int from = IsDropped() ? m_nCurrent : (m_pOwner ? m_pOwner->GetCurSel() : -1);
    int item = from;
    switch (key) {
    case VK_PRIOR: item += 1 - m_nLines; break;
    case VK_NEXT: item += m_nLines - 1; break;
    case VK_HOME: item = 0; break;
    case VK_END: item = count - 1; break;
    case VK_UP: item -= 1; break;
    case VK_DOWN: item += 1; break;
    default: return;
    }
    if (count <= 0)
        return;
    item = std::clamp(item, 0, count - 1);
    SetCurrent(item, true);
    EnsureVisible(item);
}

// In a sorted source each character extends the prefix and FindString is asked from the current
// item. If nothing matches, the new character is dropped and the search repeats from the next
// item. So with the prefix "a", typing "a" again fails on "aa", and FindString is asked for "a"
// from the next item. Backspace shortens the prefix and searches back with FindStringBefore. In an
// unsorted source the prefix never outlives one character, and each character searches from the
// next item.
void CComboDropList::HandleChar(UINT ch)
{
    CComboItemSource* source = m_pOwner ? m_pOwner->GetItemSource() : nullptr;
    if (!source)
        return;
    const bool back = ch == VK_BACK;
    if (back) {
        if (!m_strPrefix.IsEmpty())
            m_strPrefix.Delete(m_strPrefix.GetLength() - 1);
    } else {
        m_strPrefix += (char)ch;
    }
    const int from = m_nCurrent >= 0 ? m_nCurrent : (m_pOwner ? std::max(0, m_pOwner->GetCurSel()) : 0);
    int hit = -1;
    if (source->IsSorted()) {
        if (!m_strPrefix.IsEmpty()) {
            hit = back ? source->FindStringBefore(from, m_strPrefix) : source->FindString(from, m_strPrefix);
            if (hit < 0 && !back) {
                if (m_strPrefix.GetLength() == 1) {
                    m_strPrefix.Empty();
                } else {
                    m_strPrefix.Delete(m_strPrefix.GetLength() - 1);
                    hit = source->FindString(from + 1, m_strPrefix);
                }
            }
        }
    } else {
        hit = source->FindString(from + 1, m_strPrefix);
        m_strPrefix.Empty();
    }
    if (hit >= 0) {
        const CString text = source->GetItemText(hit);
        // The prefix is replaced by the found item's own leading characters, so the caret test in
        // OnPaint compares against that item's exact text.
        m_strPrefix = text.Left(m_strPrefix.GetLength());
        SetCurrent(hit, true);
    }
    EnsureVisible(m_nCurrent);
    // The reset timer restarts on every character, so the prefix lasts kPrefixResetMs after the
    // last keystroke.
    if (m_hWnd) {
        KillTimer(kPrefixTimer);
        SetTimer(kPrefixTimer, kPrefixResetMs, nullptr);
        Invalidate(FALSE);
    }
}
