// The drop-list combo (DropListCombo.h).
#include "mapwindow/browse/DropListCombo.h"

#include "mapwindow/browse/ComboItemSource.h"

IMPLEMENT_DYNAMIC(CDropListCombo, CComboBox)

BEGIN_MESSAGE_MAP(CDropListCombo, CComboBox)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_SYSKEYDOWN()
    ON_WM_CHAR()
    ON_WM_SYSCHAR()
    ON_WM_KILLFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CDropListCombo::CDropListCombo() : m_List(this) {}

CDropListCombo::~CDropListCombo() = default;

void CDropListCombo::EnsureList()
{
    // The drop-down is created on first need and only once the combo's own window exists. Later
    // calls find its window and do nothing.
    if (m_hWnd && !m_List.GetSafeHwnd())
        m_List.CreateList();
}

int CDropListCombo::GetCount() const
{
    return m_pSource ? m_pSource->GetCount() : 0;
}

int CDropListCombo::GetCurSel() const
{
    if (!m_hWnd || CComboBox::GetCount() < 1)
        return -1;
    // The native list holds at most one entry, whose item data is the source index. So the current
    // selection is that index, not 0.
    return (int)GetItemData(0);
}

int CDropListCombo::SetCurSel(int index)
{
    // The previous index is read before ResetContent clears the entry. An index out of range, such
    // as 5 with 3 items, leaves the combo empty and returns -1.
    const int previous = GetCurSel();
    ResetContent();
    if (index < 0 || index >= GetCount())
        return -1;
    // A source exists here, since a count above 0 needs one.
    AddString(m_pSource->GetItemText(index));
    SetItemData(0, (DWORD_PTR)index);
    CComboBox::SetCurSel(0);
    return previous;
}

CString CDropListCombo::GetItemText(int index) const
{
    return m_pSource && index >= 0 && index < GetCount() ? m_pSource->GetItemText(index) : CString();
}

int CDropListCombo::FindString(int start, const CString& text) const
{
    return m_pSource ? m_pSource->FindString(start, text) : -1;
}

int CDropListCombo::FindStringExact(int start, const CString& text) const
{
    return m_pSource ? m_pSource->FindStringExact(start, text) : -1;
}

int CDropListCombo::SelectString(int start, const CString& text)
{
    // The source's prefix find wraps around from start. A miss leaves the current entry as it is.
    const int found = FindString(start, text);
    if (found >= 0)
        SetCurSel(found);
    return found;
}

BOOL CDropListCombo::OnEraseBkgnd(CDC* dc)
{
    // Erasing the background comes early, so the list usually exists before the first click or
    // key.
    EnsureList();
    return CComboBox::OnEraseBkgnd(dc);
}

void CDropListCombo::OnLButtonDown(UINT, CPoint)
{

    // The combo's own list never opens: ours stands in for it.
    EnsureList();
    // A press on the focused combo with its list open closes the list, so clicks toggle it.
    if (GetFocus() == this && m_List.IsDropped()) {
        m_List.CloseUp();
        return;
    }
    // The focus comes first, so later keys reach the list through OnKeyDown.
    SetFocus();
    m_List.DropDown();
}

void CDropListCombo::OnLButtonDblClk(UINT flags, CPoint point)
{
    OnLButtonDown(flags, point);
}

void CDropListCombo::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // With Alt held the key goes the system-key way, so Alt+Up or Alt+Down opens the list.
    if (::GetKeyState(VK_MENU) & 0x8000) {
        OnSysKeyDown(key, repeat, flags);
        return;
    }
    EnsureList();
    m_List.HandleKey(key);
}

void CDropListCombo::OnSysKeyDown(UINT key, UINT, UINT)
{
    EnsureList();
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT)
        m_List.DropDown();
}

void CDropListCombo::OnChar(UINT ch, UINT, UINT)
{
    EnsureList();
    m_List.HandleChar(ch);
}

// System characters are swallowed, so Alt+letter selects nothing here.
void CDropListCombo::OnSysChar(UINT, UINT, UINT) {}

void CDropListCombo::OnKillFocus(CWnd* newWnd)
{
    // The list's own window taking the focus is part of the drop-down, not a
    // move away from it.
    const HWND to = newWnd ? newWnd->GetSafeHwnd() : nullptr;
    // Focus going nowhere is the window system activating the popup itself.
    if (to && to != m_List.GetSafeHwnd() && !::IsChild(m_List.GetSafeHwnd(), to))
        m_List.CloseUp();
    CComboBox::OnKillFocus(newWnd);
}

BOOL CDropListCombo::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // The single entry must not be wheeled away; an open list scrolls instead.
    if (m_List.IsDropped())
        m_List.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, (WORD)delta), MAKELPARAM(point.x, point.y));
    // TRUE is returned even when closed, so the base combo never receives the wheel. An open list
    // gets the same flags, delta and point.
    return TRUE;
}
