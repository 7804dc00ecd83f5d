// CStatusBar (CStatusBar.h): panes, their layout and texts, and their command updates.
#include "platform/frames/CStatusBar.h"

#include "platform/frames/CFrameWnd.h"
#include "platform/frames/FrameInternal.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/WindowDC.h"

#include <algorithm>
#include <cstring>

namespace {
// Each pane is its measured text width plus twice this inset: a 40-pixel text gives a 46-pixel
// pane.
constexpr int kPaneInset = 3; // one pixel of edge and two of margin on each side of the text

// Maps the command-update calls onto pane styles: Enable sets or clears SBPS_DISABLED, SetCheck
// sets or clears SBPS_POPOUT, and SetText replaces the pane's text.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusBar* bar = nullptr;

    void Enable(BOOL bOn) override
    {
        // Marks the enabled state as handled for the command update machinery.
        m_bEnableChanged = TRUE;
        const UINT style = bar->GetPaneStyle((int)m_nIndex);
        const UINT now = bOn ? (style & ~(UINT)SBPS_DISABLED) : (style | SBPS_DISABLED);
        // The style is written only when it differs, so an unchanged pane is not repainted on
        // every idle update.
        if (now != style)
            bar->SetPaneStyle((int)m_nIndex, now);
    }
    void SetCheck(int nCheck) override
    {
        const UINT style = bar->GetPaneStyle((int)m_nIndex);
        // A checked pane gets the raised (popout) edges; unchecked returns to the sunken ones.
        const UINT now = nCheck ? (style | SBPS_POPOUT) : (style & ~(UINT)SBPS_POPOUT);
        if (now != style)
            bar->SetPaneStyle((int)m_nIndex, now);
    }
    // A null text empties the pane.
    void SetText(LPCTSTR lpszText) override { bar->SetPaneText((int)m_nIndex, lpszText ? lpszText : ""); }
};
} // namespace

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

CStatusBar::CStatusBar()
{
    // Only a 2-pixel top border; the sides and bottom get none.
    m_cxLeftBorder = 0;
    m_cxRightBorder = 0;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 0;
}

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID)
{
    return CreateBar(nullptr, dwStyle, pParentWnd, nID);
}

CFont* CStatusBar::GetBarFont() const
{
    // The window's font is asked for only once the window exists.
    HFONT font = m_hWnd ? (HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0) : nullptr;
    // Before the window exists the GUI font measures, as it will once the bar is created.
    if (!font)
        font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    return CFont::FromHandle(font);
}

int CStatusBar::TextHeight() const
{
    CClientDC dc(const_cast<CStatusBar*>(this));
    CFont* old = dc.SelectObject(GetBarFont());
    TEXTMETRIC tm{};
    const BOOL ok = dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    // Falls back to 13 pixels when the metrics fail or report no height.
    return ok && tm.tmHeight > 0 ? (int)tm.tmHeight : 13;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    // A negative count or a missing array with a positive count is rejected; a count of 0 clears
    // all panes.
    if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    // The panes are built in a local vector and moved in only on success, so a failing id leaves
    // the current panes untouched.
    std::vector<Pane> panes((size_t)nIDCount);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetBarFont());
    BOOL ok = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane& pane = panes[(size_t)i];
        pane.nID = lpIDArray[i];
        if (pane.nID == ID_SEPARATOR) {
            // A separator's width is a quarter of the screen width, 480 on a 1920-pixel screen.
            pane.cxText = ::GetSystemMetrics(SM_CXSCREEN) / 4;
            // Only a separator at index 0 gets the stretching, borderless style here; later
            // separators keep the fixed quarter-screen width.
            if (i == 0)
                pane.nStyle = SBPS_STRETCH | SBPS_NOBORDERS;
            continue;
        }
        // One id without a string fails the whole call.
        if (!frame::HasString(pane.nID)) {
            ok = FALSE;
            break;
        }
        pane.strText = frame::LoadString(pane.nID);
        pane.cxText = dc.GetTextExtent(pane.strText).cx;
    }
    // The old font goes back into the DC before the failure return as well.
    dc.SelectObject(old);
    if (!ok)
        return FALSE;
    m_panes = std::move(panes);
    // m_nCount is kept equal to the number of panes.
    m_nCount = nIDCount;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const { return frame::ItemIndexOfID(m_panes, nIDFind); }

UINT CStatusBar::GetItemID(int nIndex) const { return frame::ItemIDAt(m_panes, nIndex); }

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    *lpRect = RECT{0, 0, 0, 0};
    // Without a window the client size is unknown, so the rectangle stays empty.
    if (nIndex < 0 || nIndex >= (int)m_panes.size() || !m_hWnd)
        return;
    CRect inside; // the borders are the non-client area
    GetClientRect(&inside);
    // fixed sums the gaps and every pane's width except the first SBPS_STRETCH pane, whose index
    // goes in stretch; any later stretch pane counts as fixed.
    int fixed = 0;
    int stretch = -1;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (i > 0)
            fixed += m_cxDefaultGap;
        if ((m_panes[i].nStyle & SBPS_STRETCH) && stretch < 0)
            stretch = (int)i;
        else
            fixed += m_panes[i].cxText + 2 * kPaneInset;
    }
    int x = inside.left;
    for (int i = 0; i <= nIndex; ++i) {
        // The stretch pane takes what the others leave, never below 0. With a 600-pixel client, a
        // gap of 2 and panes (stretch, 40, 50): fixed is 2+46+2+56 = 106, so pane 0 is 494 wide
        // and pane 1 starts at 496, 46 wide.
        const int width = i == stretch ? std::max(0, (int)inside.Width() - fixed)
                                       : m_panes[(size_t)i].cxText + 2 * kPaneInset;
        if (i == nIndex) {
            *lpRect = RECT{x, inside.top, x + width, inside.bottom};
            return;
        }
        x += width + m_cxDefaultGap;
    }
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    // An index out of range reports zeros for all three outputs.
    if (nIndex < 0 || nIndex >= (int)m_panes.size()) {
        nID = 0;
        nStyle = 0;
        cxWidth = 0;
        return;
    }
    const Pane& pane = m_panes[(size_t)nIndex];
    nID = pane.nID;
    nStyle = pane.nStyle;
    // The width reported is the text width alone, without the insets.
    cxWidth = pane.cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= (int)m_panes.size())
        return;
    Pane& pane = m_panes[(size_t)nIndex];
    const bool changed = pane.nID != nID || pane.nStyle != nStyle || pane.cxText != cxWidth;
    pane.nID = nID;
    pane.nStyle = nStyle;
    // A negative width is stored as 0.
    pane.cxText = std::max(0, cxWidth);
    if (changed && m_hWnd)
        Invalidate(); // the panes after it move
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < (int)m_panes.size() ? m_panes[(size_t)nIndex].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= (int)m_panes.size() || m_panes[(size_t)nIndex].nStyle == nStyle)
        return;
    // Only a change of the SBPS_STRETCH bit changes the layout and repaints the whole bar; any
    // other style change repaints just that pane.
    const bool relayout = ((m_panes[(size_t)nIndex].nStyle ^ nStyle) & SBPS_STRETCH) != 0;
    m_panes[(size_t)nIndex].nStyle = nStyle;
    if (relayout && m_hWnd)
        Invalidate();
    else
        InvalidatePane(nIndex);
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < (int)m_panes.size() ? m_panes[(size_t)nIndex].strText : CString();
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const { rString = GetPaneText(nIndex); }

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= (int)m_panes.size())
        return FALSE;
    Pane& pane = m_panes[(size_t)nIndex];
    const char* text = lpszNewText ? lpszNewText : "";
    // Setting the same text returns TRUE without repainting.
    if (pane.strText == text)
        return TRUE;
    pane.strText = text;
    // With bUpdate FALSE the repaint is left to the caller.
    if (bUpdate)
        InvalidatePane(nIndex);
    return TRUE;
}

void CStatusBar::InvalidatePane(int nIndex) { frame::InvalidateItem(this, nIndex); }

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CRect inside(0, 0, 0, 0);
    // CalcInsideRect on an empty rectangle yields the negative insets, so subtracting its size
    // adds the borders back; with only the 2-pixel top border, a 13-pixel font gives 13 + 4 + 2 =
    // 19.
    CalcInsideRect(inside, TRUE);
    const int height = TextHeight() + 4 - inside.Height(); // a pixel of edge and one of margin above and below
    int width = -inside.Width();
    for (size_t i = 0; i < m_panes.size(); ++i)
        width += m_panes[i].cxText + 2 * kPaneInset + (i > 0 ? m_cxDefaultGap : 0);
    // A horizontal stretching bar asks for the largest 16-bit width instead of the sum of its
    // panes.
    if (bStretch && bHorz)
        width = 32767;
    return CSize(width, height);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    // One update object serves every pane in turn; only its index and id change per pane.
    CStatusCmdUI state;
    state.bar = this;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)m_panes.size();
    for (size_t i = 0; i < m_panes.size(); ++i) {
        state.m_nIndex = (UINT)i;
        state.m_nID = m_panes[i].nID;
        // Panes keep their state when nothing handles them.
        state.DoUpdate(pTarget, FALSE);
    }
}

void CStatusBar::DrawPane(CDC* pDC, int nIndex, const CRect& rect)
{
    const Pane& pane = m_panes[(size_t)nIndex];
    if (pane.nStyle & SBPS_OWNERDRAW) {
        // The owner draws the pane inside its border, told the pane's text as its data.
        DRAWITEMSTRUCT dis{};
        dis.CtlID = GetDlgCtrlID();
        dis.itemID = (UINT)nIndex;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = m_hWnd;
        dis.hDC = pDC->GetSafeHdc();
        dis.rcItem = rect;
        // The pointer is the pane's own string, valid only while the WM_DRAWITEM message is being
        // handled.
        dis.itemData = (UINT_PTR)pane.strText.GetString();
        if (CWnd* owner = GetParent(); owner && dis.hDC) {
            // The DC is saved around the owner's drawing so whatever the owner selects or changes
            // does not carry into the next pane.
            const int saved = pDC->SaveDC();
            owner->SendMessage(WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
            pDC->RestoreDC(saved);
        }
        return;
    }
    if (!(pane.nStyle & SBPS_NOBORDERS)) {
        const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
        const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
        // Popout reverses the highlight and shadow colours, so the pane looks raised instead of
        // sunken.
        if (pane.nStyle & SBPS_POPOUT)
            pDC->Draw3dRect(&rect, light, shadow);
        else
            pDC->Draw3dRect(&rect, shadow, light);
    }
    // A disabled or empty pane keeps its border but draws no text.
    if ((pane.nStyle & SBPS_DISABLED) || pane.strText.IsEmpty())
        return;
    CRect text = rect;
    // The text sits 3 pixels in from the sides and 1 from top and bottom, clipped there so a long
    // text cannot spill into the next pane.
    text.DeflateRect(kPaneInset, 1);
    pDC->SaveDC();
    pDC->IntersectClipRect(&text);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    pDC->SelectObject(GetBarFont());
    pDC->DrawText(pane.strText, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Restoring the saved DC undoes the clip, font, colour and background mode set above.
    pDC->RestoreDC(-1);
}

void CStatusBar::DoPaint(CDC* pDC)
{
    CControlBar::DoPaint(pDC);
    for (int i = 0; i < (int)m_panes.size(); ++i) {
        CRect rect;
        GetItemRect(i, &rect);
        // Panes with an empty rectangle, such as a stretch pane squeezed to zero width, are
        // skipped.
        if (!rect.IsRectEmpty())
            DrawPane(pDC, i, rect);
    }
}

void CStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    Invalidate(); // the stretching pane follows the width
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    // The message text lands in the first ID_SEPARATOR pane; without one the message fails with
    // FALSE.
    const int index = CommandToIndex(ID_SEPARATOR);
    if (index < 0)
        return FALSE;
    return SetPaneText(index, reinterpret_cast<LPCTSTR>(lParam));
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    char* buffer = reinterpret_cast<char*>(lParam);
    // A null or zero-sized buffer gets nothing written and 0 returned.
    if (!buffer || wParam == 0)
        return 0;
    // With no separator pane the index is -1 and the text is empty, so only the terminator is
    // written.
    const CString text = GetPaneText(CommandToIndex(ID_SEPARATOR));
    // The copy is cut to leave room for the terminator: a 5-byte buffer receives 4 characters and
    // 4 is returned.
    const size_t n = std::min((size_t)text.GetLength(), (size_t)wParam - 1);
    std::memcpy(buffer, text.GetString(), n);
    buffer[n] = 0;
    return (LRESULT)n;
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM)
{
    // The length excludes the terminator and is 0 when there is no separator pane.
    return GetPaneText(CommandToIndex(ID_SEPARATOR)).GetLength();
}
