// Dock bars (CDockBar.h): docked bars in rows along a frame's edge; an empty dock bar takes no
// room.
#include "platform/frames/CDockBar.h"

#include "platform/frames/CFrameWnd.h"
#include "platform/frames/FrameInternal.h"

#include <algorithm>

// Keeps docked control bars in a vector of rows and lays them out along one edge of the frame.
// DockControlBar chooses a row from the middle of a drop rectangle and inserts the bar by dock
// offset. RemoveControlBar takes a bar out and drops a row that becomes empty, and BreakRow splits
// a row in two. LayoutBars walks the rows, asks each visible bar for its size through BarSize, and
// adds up the row thicknesses. CalcFixedLayout uses it to measure this bar, and OnSizeParent runs
// it with moving turned on during the frame's layout pass. Each docked bar's m_pDockBar points
// back here, and the destructor clears that link for bars still in the rows.
IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating)
{
    // Dock bars have no border of their own, so their size is exactly the size of their rows.
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

CDockBar::~CDockBar()
{
    // Bars can outlive their dock bar, so any bar still in a row that names this dock bar loses
    // the link. A bar whose link already points to another dock bar keeps it.
    for (auto& row : m_rows)
        for (CControlBar* bar : row)
            if (bar->m_pDockBar == this)
                bar->m_pDockBar = nullptr;
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // Only the side bits of the caller's style are kept. For example, CBRS_ALIGN_TOP together with
    // any other flags becomes CBRS_ALIGN_TOP | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS |
    // WS_CLIPCHILDREN.
    const DWORD style = (dwStyle & CBRS_ALIGN_ANY) | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CreateBar(nullptr, style, pParentWnd, nID);
}

int CDockBar::GetDockedCount() const
{
    // Adds up the row sizes, hidden bars included. LayoutBars uses this count to limit how often a
    // changed row is taken again.
    int n = 0;
    for (const auto& row : m_rows)
        n += (int)row.size();
    return n;
}

int CDockBar::GetRowOf(const CControlBar* pBar) const
{
    // Searches row by row and returns the index of the first row that holds the bar, or -1 after
    // the last row.
    for (size_t r = 0; r < m_rows.size(); ++r)
        if (std::find(m_rows[r].begin(), m_rows[r].end(), pBar) != m_rows[r].end())
            return (int)r;
    return -1;
}

CSize CDockBar::BarSize(CControlBar* pBar) const
{
    // A bar with CBRS_SIZE_DYNAMIC gets a dynamic layout in the mode that matches where it sits.
    // Any other bar gives its fixed size, measured horizontally unless it is docked on a vertical
    // side.
    const bool dynamic = (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) != 0;
    // A floating dock bar lets dynamic bars keep their most recently used width (LM_MRUWIDTH).
    // IsHorz also reports TRUE when floating.
    if (m_bFloating)
        return dynamic ? pBar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH) : pBar->CalcFixedLayout(FALSE, TRUE);
    if (IsHorz())
        return dynamic ? pBar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK) : pBar->CalcFixedLayout(FALSE, TRUE);
    return dynamic ? pBar->CalcDynamicLayout(-1, LM_VERTDOCK) : pBar->CalcFixedLayout(FALSE, FALSE);
}

void CDockBar::BreakRow(int nRow, int nAt)
{
    // A row index outside the rows is ignored.
    if (nRow < 0 || (size_t)nRow >= m_rows.size())
        return;
    std::vector<CControlBar*>& bars = m_rows[(size_t)nRow];
    // Breaking at 0 would leave an empty row, and breaking at the end would make an empty new one,
    // so both are ignored. For example, a row of 3 bars can only break at 1 or 2.
    if (nAt <= 0 || (size_t)nAt >= bars.size())
        return;
    std::vector<CControlBar*> rest(bars.begin() + nAt, bars.end());
    bars.erase(bars.begin() + nAt, bars.end());
    for (CControlBar* bar : rest)
        bar->m_nDockOffset = 0;
    // The new row goes right after the broken one, so every row below moves down one index.
    m_rows.insert(m_rows.begin() + nRow + 1, std::move(rest));
}

int CDockBar::RowOverlap(int nRow) const
{
    int overlap = 0;
    // An invalid row has an overlap of 0, and hidden bars add nothing.
    if (nRow >= 0 && (size_t)nRow < m_rows.size())
        for (CControlBar* bar : m_rows[(size_t)nRow])
            if (bar->IsVisible())
                overlap = std::max(overlap, bar->GetRowOverlap());
    return overlap;
}

int CDockBar::LayoutBars(int length, BOOL bMove)
{
    const bool horz = IsHorz();
    int across = 0;
    // A bar asked for its size may break its row; the row is then taken again
    // as it now stands. Every break adds a row, so this ends.
    size_t retakes = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        // This is a copy because BarSize may call BreakRow and change m_rows[r] while the sizes
        // are gathered. The comparison below detects that change.
        const std::vector<CControlBar*> row = m_rows[r];
        std::vector<CSize> sizes(row.size());
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i]->IsVisible())
                sizes[i] = BarSize(row[i]);
        // When the row changed, r steps back and the same index is taken again. Retakes stop after
        // four times the number of docked bars; after that, the sizes just gathered for the copy
        // are laid out as they are.
        if (m_rows[r] != row && retakes++ < 4 * (size_t)GetDockedCount()) {
            --r;
            continue;
        }
        // The overlap is read from the row as it now stands in m_rows.
        const int overlap = RowOverlap((int)r);
        int along = 0;
        int thickness = 0;
        bool first = true;
        for (size_t i = 0; i < row.size(); ++i) {
            CControlBar* bar = row[i];
            if (!bar->IsVisible())
                continue;
            const CSize size = sizes[i];
            const int barLength = horz ? size.cx : size.cy;
            const int barThickness = horz ? size.cy : size.cx;
            // A bar keeps the offset it was docked at while it fits; it overlaps its left
            // neighbour only by the row's overlap.
            const int pos = std::max(first ? 0 : along - overlap, std::min(bar->m_nDockOffset, length - barLength));
            first = false;
            if (bMove) {
                const CRect rect = horz ? CRect(pos, across, pos + barLength, across + barThickness)
                                        : CRect(across, pos, across + barThickness, pos + barLength);
                CRect current;
                bar->GetWindowRect(&current);
                ScreenToClient(&current);
                // A bar is only moved when its client rectangle differs, so repeated layout passes
                // leave bars that are in place alone.
                if (current != rect)
                    bar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                                      SWP_NOZORDER | SWP_NOACTIVATE);
            }
            // The next bar measures its start from where this bar ends.
            along = pos + barLength;
            thickness = std::max(thickness, barThickness);
        }
        // A row is as thick as its thickest visible bar. A row of hidden bars adds 0, which is how
        // an empty dock bar takes no room.
        across += thickness;
    }
    return across;
}

CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    const bool horz = IsHorz();
    // A floating dock bar sizes itself from its bars instead of from a parent's client area.
    if (m_bFloating) {
        // As long as the longest row needs.
        int longest = 0;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const std::vector<CControlBar*> row = m_rows[r];
            int along = 0;
            for (CControlBar* bar : row)
                if (bar->IsVisible()) {
                    const CSize size = BarSize(bar);
                    along += horz ? size.cx : size.cy;
                }
            // The longest row is the sum of its visible bar lengths. For example, rows of 100+80
            // and 150 give 180.
            longest = std::max(longest, along);
        }
        // The bars are laid out without moving, only to measure the rows' total thickness at that
        // length.
        const int thickness = LayoutBars(longest, FALSE);
        return horz ? CSize(longest, thickness) : CSize(thickness, longest);
    }
    // During OnSizeParent, m_nLayoutLength holds the space the frame offers. Otherwise it is 0,
    // and the parent's client width (or height when vertical) is used.
    int length = m_nLayoutLength;
    if (length <= 0 && GetParent()) {
        CRect client;
        GetParent()->GetClientRect(&client);
        length = horz ? client.Width() : client.Height();
    }
    const int thickness = LayoutBars(length, FALSE);
    if (horz)
        return CSize(bStretch ? 32767 : length, thickness);
    return CSize(thickness, bStretch ? 32767 : length);
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    AFX_SIZEPARENTPARAMS* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!layout)
        return 0;
    const CRect avail(layout->rect);
    // The offered length is stored before the base handler asks for CalcFixedLayout, so the
    // thickness is computed for the real space. It is reset afterwards, so later queries go back
    // to the parent's client size.
    m_nLayoutLength = IsHorz() ? avail.Width() : avail.Height();
    const LRESULT result = CControlBar::OnSizeParent(wParam, lParam);
    // hDWP is null on a query pass, so the docked bars are only placed on a pass that moves
    // windows.
    if (layout->hDWP)
        LayoutBars(m_nLayoutLength, TRUE);
    m_nLayoutLength = 0;
    return result;
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect)
{
    if (!pBar || !pBar->m_hWnd || !m_hWnd)
        return;
    CDockBar* previous = pBar->m_pDockBar;

    // The row and offset the rectangle asks for, in this bar's client coordinates,
    // found among the rows as they stand now: the bar itself is still in its row,
    // so the rectangle of a bar below it names that bar's row.
    const bool horz = IsHorz();
    // The new row goes after the others when there is no rectangle or the rectangle is past every
    // row.
    int row = (int)m_rows.size(); // a new row after the others
    bool newRow = true;
    int offset = 0;
    if (lpRect) {
        CRect rect(lpRect);
        ScreenToClient(&rect);
        // The offset never goes below 0, so a rectangle that starts before the dock bar docks at
        // the start of the row.
        offset = std::max(0, (int)(horz ? rect.left : rect.top));
        const int middle = horz ? (rect.top + rect.bottom) / 2 : (rect.left + rect.right) / 2;
        // A middle above (or left of) the dock bar makes a new first row.
        if (middle < 0) {
            row = 0;
        } else {
            int across = 0;
            for (size_t r = 0; r < m_rows.size(); ++r) {
                int thickness = 0;
                const std::vector<CControlBar*> bars = m_rows[r];
                for (CControlBar* bar : bars)
                    if (bar->IsVisible()) {
                        const CSize size = BarSize(bar);
                        thickness = std::max(thickness, (int)(horz ? size.cy : size.cx));
                    }
                // For example, with rows 26 and 30 thick, a middle of 40 lies in [26, 56) and
                // joins row 1, while a middle of 70 passes every row and keeps the new row at the
                // end. A row whose bars are all hidden is 0 thick and never matches.
                if (middle >= across && middle < across + thickness) {
                    row = (int)r;
                    newRow = false;
                    break;
                }
                across += thickness;
            }
        }
    }
    if (previous == this) {
        // Leaving its own row may remove that row: the rows after it move up.
        const int own = GetRowOf(pBar);
        const size_t rowsBefore = m_rows.size();
        RemoveControlBar(pBar);
        // For example, a bar alone in row 1 that asks for row 3: row 1 disappears, so the target
        // becomes row 2.
        if (m_rows.size() < rowsBefore) {
            if (own < row)
                --row;
            else if (own == row)
                newRow = true; // alone in the row it asked for: it takes that place again
        }
    }

    // The bar changes parent before it leaves its old dock bar: a floating frame
    // that loses its last bar is destroyed.
    pBar->m_nDockOffset = offset;
    // The bar takes this dock bar's side and drops its earlier side and floating bits.
    // CBRS_FLOATING is set again only inside a floating dock bar.
    DWORD style = (pBar->m_dwStyle & ~(DWORD)(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY);
    if (m_bFloating)
        style |= CBRS_FLOATING;
    if (pBar->GetParent() != this)
        pBar->SetParent(this);
    // Removal from a different dock bar comes after SetParent. Removal from this dock bar already
    // happened above, with the row index adjusted.
    if (previous && previous != this) {
        pBar->m_pDockBar = nullptr;
        previous->RemoveControlBar(pBar);
    }
    pBar->m_pDockBar = this;
    pBar->SetBarStyle(style);

    if (newRow) {
        // A new row holds just this bar, at the index worked out above.
        m_rows.insert(m_rows.begin() + row, std::vector<CControlBar*>{pBar});
    } else {
        auto& bars = m_rows[(size_t)row];
        // Bars in a row stay sorted by dock offset. The bar goes before the first bar docked
        // further along, and after any bar with an equal offset.
        auto at = std::find_if(bars.begin(), bars.end(),
                               [offset](CControlBar* other) { return other->m_nDockOffset > offset; });
        bars.insert(at, pBar);
    }
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar)
{
    // A bar that is not docked here leaves everything unchanged.
    const int row = GetRowOf(pBar);
    if (row < 0)
        return FALSE;
    auto& bars = m_rows[(size_t)row];
    bars.erase(std::find(bars.begin(), bars.end(), pBar));
    // A row that becomes empty is dropped, so no empty row remains and the rows after it move up.
    if (bars.empty())
        m_rows.erase(m_rows.begin() + row);
    if (pBar->m_pDockBar == this)
        pBar->m_pDockBar = nullptr;
    // A floating dock bar that loses its last bar destroys its parent, but only when that parent
    // is a top-level window (no WS_CHILD).
    if (m_bFloating && m_rows.empty() && m_hWnd) {
        if (CWnd* floating = GetParent())
            if (!(::GetWindowLongPtr(floating->m_hWnd, GWL_STYLE) & WS_CHILD) && ::IsWindow(floating->m_hWnd))
                floating->DestroyWindow();
    }
    return TRUE;
}

// Dock bars update no command UI and paint nothing themselves.
void CDockBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CDockBar::DoPaint(CDC*) {}
