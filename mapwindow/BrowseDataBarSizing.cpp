// The Browse Data bar's sizes (BrowseDataBar.h): its sizing edges, dragging
// them, and the layout of the row it is docked in.
//
// Invariants: no size goes below the minimum sizes; the bars of a row that
// take part in sizing are the visible CBrowseDataBar bars of that row, and a
// docked row of them shares one thickness.
#include "mapwindow/BrowseDataBar.h"

#include "platform/frames/CDockBar.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/wnd/WindowDC.h"

#include <algorithm>
#include <numeric>

namespace {
constexpr int kInsetLeft = 3, kInsetTop = 5, kInsetRight = 3, kInsetBottom = 3;
constexpr int kDockedLeft = 2, kDockedTop = 0, kDockedRight = 2, kDockedBottom = 2;
constexpr DWORD kAllEdges[] = {CBrowseDataBar::kEdgeLeft, CBrowseDataBar::kEdgeTop, CBrowseDataBar::kEdgeRight,
                               CBrowseDataBar::kEdgeBottom};

UINT HitOfEdge(DWORD edge)
{
    switch (edge) {
    case CBrowseDataBar::kEdgeLeft: return HTLEFT;
    case CBrowseDataBar::kEdgeTop: return HTTOP;
    case CBrowseDataBar::kEdgeRight: return HTRIGHT;
    default: return HTBOTTOM;
    }
}

// The length of a bar that does not size itself, as its dock bar lays it out.
int FixedLength(CControlBar* bar, bool horz)
{
    const bool dynamic = (bar->GetBarStyle() & CBRS_SIZE_DYNAMIC) != 0;
    const CSize size = dynamic ? bar->CalcDynamicLayout(-1, horz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK)
                               : bar->CalcFixedLayout(FALSE, horz);
    return horz ? size.cx : size.cy;
}
} // namespace

bool CBrowseDataBar::IsDocked() const
{
    return m_pDockBar && !IsFloating();
}

bool CBrowseDataBar::IsHorzDocked() const
{
    return (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
}

DWORD CBrowseDataBar::GetSizingEdges() const
{
    // Floating, the bar's far edges size its floating window, which wraps it.
    if (IsFloating())
        return m_pDockBar ? kEdgeRight | kEdgeBottom : 0;
    if (!IsDocked())
        return 0;
    DWORD edges = 0;
    switch (m_dwStyle & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_BOTTOM: edges = kEdgeTop; break;
    case CBRS_ALIGN_TOP: edges = kEdgeBottom; break;
    case CBRS_ALIGN_LEFT: edges = kEdgeRight; break;
    case CBRS_ALIGN_RIGHT: edges = kEdgeLeft; break;
    default: break;
    }
    const int row = m_pDockBar->GetRowOf(this);
    if (row < 0)
        return edges;
    const std::vector<CControlBar*>& bars = m_pDockBar->GetRow(row);
    const auto self = std::find(bars.begin(), bars.end(), this);
    const auto visible = [](CControlBar* bar) { return bar->IsVisible(); };
    const bool before = std::any_of(bars.begin(), self, visible);
    const bool after = std::any_of(self + 1, bars.end(), visible);
    if (before)
        edges |= IsHorzDocked() ? kEdgeLeft : kEdgeTop;
    if (after)
        edges |= IsHorzDocked() ? kEdgeRight : kEdgeBottom;
    return edges;
}

void CBrowseDataBar::CalcInsideRect(CRect& rect, BOOL) const
{
    rect.left += kInsetLeft;
    rect.top += kInsetTop;
    rect.right -= kInsetRight;
    rect.bottom -= kInsetBottom;
    if (IsDocked()) {
        rect.left += kDockedLeft;
        rect.top += kDockedTop;
        rect.right -= kDockedRight;
        rect.bottom -= kDockedBottom;
    }
    const DWORD edges = GetSizingEdges();
    if (edges & kEdgeLeft)
        rect.left += kEdgeWidth;
    if (edges & kEdgeTop)
        rect.top += kEdgeWidth;
    if (edges & kEdgeRight)
        rect.right -= kEdgeWidth;
    if (edges & kEdgeBottom)
        rect.bottom -= kEdgeWidth;
}

CRect CBrowseDataBar::EdgeRect(DWORD edge) const
{
    CRect window;
    GetWindowRect(&window);
    window.OffsetRect(-window.left, -window.top);
    switch (edge) {
    case kEdgeLeft: window.right = window.left + kEdgeWidth; break;
    case kEdgeTop: window.bottom = window.top + kEdgeWidth; break;
    case kEdgeRight: window.left = window.right - kEdgeWidth; break;
    default: window.top = window.bottom - kEdgeWidth; break;
    }
    return window;
}

LRESULT CBrowseDataBar::OnNcHitTest(CPoint point)
{
    CRect window;
    GetWindowRect(&window);
    const CPoint at(point.x - window.left, point.y - window.top);
    const DWORD edges = GetSizingEdges();
    for (DWORD edge : kAllEdges)
        if ((edges & edge) && EdgeRect(edge).PtInRect(at))
            return HitOfEdge(edge);
    return HTCLIENT;
}

void CBrowseDataBar::OnNcPaint()
{
    CWindowDC dc(this);
    CRect window, client;
    GetNonClientRects(window, client);
    dc.ExcludeClipRect(&client);
    dc.FillSolidRect(&window, ::GetSysColor(COLOR_BTNFACE));
    const DWORD edges = GetSizingEdges();
    for (DWORD edge : kAllEdges)
        if (edges & edge) {
            CRect rect = EdgeRect(edge);
            dc.DrawEdge(&rect, EDGE_RAISED, BF_RECT);
        }
}

BOOL CBrowseDataBar::OnSetCursor(CWnd* wnd, UINT hit, UINT message)
{
    if (hit == HTLEFT || hit == HTRIGHT || hit == HTTOP || hit == HTBOTTOM) {
        ::SetCursor(::LoadCursor(nullptr, hit == HTLEFT || hit == HTRIGHT ? IDC_SIZEWE : IDC_SIZENS));
        return TRUE;
    }
    return CControlBar::OnSetCursor(wnd, hit, message);
}

// ---------------------------------------------------------------- lengths and thicknesses
CSize& CBrowseDataBar::TrackedSize()
{
    return IsFloating() ? m_FloatSize : IsHorzDocked() ? m_HorzSize : m_VertSize;
}

int CBrowseDataBar::Length() const { return IsHorzDocked() ? m_HorzSize.cx : m_VertSize.cy; }
int CBrowseDataBar::Thickness() const { return IsHorzDocked() ? m_HorzSize.cy : m_VertSize.cx; }
int CBrowseDataBar::MinLength() const { return IsHorzDocked() ? kMinHorz.cx : kMinVert.cy; }
int CBrowseDataBar::MinThickness() const { return IsHorzDocked() ? kMinHorz.cy : kMinVert.cx; }

void CBrowseDataBar::SetLength(int length)
{
    length = std::max(length, MinLength());
    (IsHorzDocked() ? m_HorzSize.cx : m_VertSize.cy) = length;
}

void CBrowseDataBar::SetThickness(int thickness)
{
    thickness = std::max(thickness, MinThickness());
    (IsHorzDocked() ? m_HorzSize.cy : m_VertSize.cx) = thickness;
}

std::vector<CBrowseDataBar*> CBrowseDataBar::RowSizingBars() const
{
    std::vector<CBrowseDataBar*> sizing;
    if (!IsDocked())
        return sizing;
    const int row = m_pDockBar->GetRowOf(this);
    if (row < 0)
        return sizing;
    for (CControlBar* bar : m_pDockBar->GetRow(row))
        if (auto* browse = dynamic_cast<CBrowseDataBar*>(bar); browse && (browse == this || bar->IsVisible()))
            sizing.push_back(browse);
    return sizing;
}

// ---------------------------------------------------------------- layout
CSize CBrowseDataBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (bHorz)
        return CSize(bStretch ? 32767 : m_HorzSize.cx, m_HorzSize.cy);
    return CSize(m_VertSize.cx, bStretch ? 32767 : m_VertSize.cy);
}

CSize CBrowseDataBar::CalcDynamicLayout(int nLength, DWORD nMode)
{
    if (!(nMode & (LM_HORZDOCK | LM_VERTDOCK))) {
        // The floating window resized by its border: the floating size follows.
        if ((nMode & LM_COMMIT) && nLength >= 0)
            (nMode & LM_LENGTHY ? m_FloatSize.cy : m_FloatSize.cx) = nLength;
        m_FloatSize.cx = std::max(m_FloatSize.cx, kMinFloat.cx);
        m_FloatSize.cy = std::max(m_FloatSize.cy, kMinFloat.cy);
        return m_FloatSize;
    }
    // The first sizing bar of the row lays the whole row out.
    const std::vector<CBrowseDataBar*> sizing = RowSizingBars();
    if (!sizing.empty() && sizing.front() == this)
        LayOutRow();
    return nMode & LM_HORZDOCK ? m_HorzSize : m_VertSize;
}

void CBrowseDataBar::LayOutRow()
{
    const bool horz = IsHorzDocked();
    const int row = m_pDockBar->GetRowOf(this);
    if (row < 0)
        return;
    // The row is as long as the dock bar's side of the frame.
    CRect dock(0, 0, 0, 0);
    if (CWnd* site = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : m_pDockBar->GetParent())
        site->GetClientRect(&dock);
    const int rowLength = horz ? dock.Width() : dock.Height();
    if (rowLength <= 0)
        return;
    // The row's visible bars with their indices in the row and the lengths
    // they take at the least: a sizing bar its minimum, any other its own.
    struct Entry {
        CControlBar* bar;
        int index;
        CBrowseDataBar* sizing;
        int least;
    };
    std::vector<Entry> entries;
    const std::vector<CControlBar*>& bars = m_pDockBar->GetRow(row);
    for (int i = 0; i < (int)bars.size(); ++i) {
        CControlBar* bar = bars[(size_t)i];
        if (!bar->IsVisible() && bar != this)
            continue;
        auto* browse = dynamic_cast<CBrowseDataBar*>(bar);
        entries.push_back({bar, i, browse, browse ? browse->MinLength() : FixedLength(bar, horz)});
    }
    // Neighbours overlap by kRowOverlap, so the row holds that much more per joint.
    const int room = rowLength + kRowOverlap * ((int)entries.size() - 1);
    const int least = std::accumulate(entries.begin(), entries.end(), 0,
                                      [](int sum, const Entry& e) { return sum + e.least; });
    if (least > room) {
        // The first bar that does not fit: the row breaks before it when it
        // lies after this bar, after it when it lies before; this bar itself
        // shrinks to its minimum.
        size_t self = 0, misfit = 0;
        for (int end = 0; misfit < entries.size(); ++misfit) {
            end += entries[misfit].least - (misfit ? kRowOverlap : 0);
            if (end > rowLength)
                break;
        }
        for (; self < entries.size() && entries[self].bar != this; ++self) {
        }
        if (misfit > self && misfit < entries.size()) {
            m_pDockBar->BreakRow(row, entries[misfit].index);
        } else if (misfit < self) {
            m_pDockBar->BreakRow(row, entries[misfit].index + 1);
        } else {
            SetLength(MinLength());
            m_bJustDocked = false;
            return;
        }
        // This bar's row, as it now stands, is laid out again.
        LayOutRow();
        return;
    }
    std::vector<CBrowseDataBar*> sizing;
    int others = 0;
    for (const Entry& e : entries) {
        if (e.sizing)
            sizing.push_back(e.sizing);
        else
            others += e.least;
    }
    int thickness = 0;
    for (CBrowseDataBar* bar : sizing)
        thickness = std::max(thickness, bar->Thickness());
    for (CBrowseDataBar* bar : sizing)
        bar->SetThickness(thickness);
    int difference = room - others;
    for (CBrowseDataBar* bar : sizing)
        difference -= bar->Length();
    if (sizing.size() == 1) {
        sizing.front()->SetLength(sizing.front()->Length() + difference);
    } else {
        // One pixel at a time over the bars in turn; a bar at its minimum
        // gives nothing, and one just shown docked keeps its size while
        // the others can take the difference.
        for (int pass = 0; pass < 2 && difference != 0; ++pass) {
            bool moved = true;
            while (difference != 0 && moved) {
                moved = false;
                for (CBrowseDataBar* bar : sizing) {
                    if (difference == 0)
                        break;
                    if (pass == 0 && bar->m_bJustDocked)
                        continue;
                    if (difference < 0 && bar->Length() <= bar->MinLength())
                        continue;
                    const int step = difference > 0 ? 1 : -1;
                    bar->SetLength(bar->Length() + step);
                    difference -= step;
                    moved = true;
                }
            }
        }
    }
    for (CBrowseDataBar* bar : sizing)
        bar->m_bJustDocked = false;
    // End to end, in row order, each overlapping the one before.
    int along = 0;
    for (const Entry& e : entries) {
        e.bar->m_nDockOffset = along;
        along += (e.sizing ? e.sizing->Length() : e.least) - kRowOverlap;
    }
}

// ---------------------------------------------------------------- dragging an edge
void CBrowseDataBar::OnNcLButtonDown(UINT hit, CPoint point)
{
    if (hit != HTLEFT && hit != HTRIGHT && hit != HTTOP && hit != HTBOTTOM) {
        CControlBar::OnNcLButtonDown(hit, point);
        return;
    }
    m_nTrackHit = hit;
    m_TrackStart = m_TrackLast = point;
    m_TrackSizes.clear();
    if (IsFloating())
        m_TrackSizes.emplace_back(this, m_FloatSize);
    for (CBrowseDataBar* bar : RowSizingBars())
        m_TrackSizes.emplace_back(bar, bar->TrackedSize());
    m_TrackBar.SetRectEmpty();
    SetCapture();
}

void CBrowseDataBar::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bDragging) {
        ClientToScreen(&point);
        DragTo(point);
        return;
    }
    if (!m_nTrackHit) {
        CControlBar::OnMouseMove(flags, point);
        return;
    }
    ClientToScreen(&point);
    TrackTo(point);
}

void CBrowseDataBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_bDragging) {
        ClientToScreen(&point);
        EndDrag(point, true);
        return;
    }
    if (!m_nTrackHit) {
        CControlBar::OnLButtonUp(flags, point);
        return;
    }
    ClientToScreen(&point);
    m_TrackLast = point;
    EndTracking(true);
}

void CBrowseDataBar::OnCaptureChanged(CWnd* wnd)
{
    if (m_nTrackHit && wnd != this)
        EndTracking(false);
    if (m_bDragging && wnd != this)
        EndDrag(m_DragLast, false);
    CControlBar::OnCaptureChanged(wnd);
}

void CBrowseDataBar::TrackTo(CPoint screen)
{
    m_TrackLast = screen;
    if (!m_bFullWindowDrag) {
        // A halftone bar where the edge would go; the sizes change on release.
        CRect window;
        GetWindowRect(&window);
        CRect edge;
        const int dx = screen.x - m_TrackStart.x, dy = screen.y - m_TrackStart.y;
        switch (m_nTrackHit) {
        case HTLEFT: edge = CRect(window.left + dx, window.top, window.left + dx + kEdgeWidth, window.bottom); break;
        case HTRIGHT: edge = CRect(window.right + dx - kEdgeWidth, window.top, window.right + dx, window.bottom); break;
        case HTTOP: edge = CRect(window.left, window.top + dy, window.right, window.top + dy + kEdgeWidth); break;
        default: edge = CRect(window.left, window.bottom + dy - kEdgeWidth, window.right, window.bottom + dy); break;
        }
        DrawTrackingBar(edge);
        return;
    }
    for (auto& [bar, size] : m_TrackSizes)
        bar->TrackedSize() = size;
    if (IsFloating()) {
        // Right and bottom edges: the floating size, never below its minimum.
        if (m_nTrackHit == HTRIGHT)
            m_FloatSize.cx = std::max((int)kMinFloat.cx, (int)m_FloatSize.cx + (int)(screen.x - m_TrackStart.x));
        else if (m_nTrackHit == HTBOTTOM)
            m_FloatSize.cy = std::max((int)kMinFloat.cy, (int)m_FloatSize.cy + (int)(screen.y - m_TrackStart.y));
        if (CFrameWnd* floating = GetDockingFrame())
            floating->RecalcLayout();
        return;
    }
    const bool horz = IsHorzDocked();
    const int delta = horz ? (m_nTrackHit == HTTOP || m_nTrackHit == HTBOTTOM ? screen.y - m_TrackStart.y
                                                                            : screen.x - m_TrackStart.x)
                           : (m_nTrackHit == HTLEFT || m_nTrackHit == HTRIGHT ? screen.x - m_TrackStart.x
                                                                             : screen.y - m_TrackStart.y);
    const bool acrossRow = horz ? (m_nTrackHit == HTTOP || m_nTrackHit == HTBOTTOM)
                                : (m_nTrackHit == HTLEFT || m_nTrackHit == HTRIGHT);
    std::vector<CBrowseDataBar*> bars;
    for (auto& entry : m_TrackSizes)
        bars.push_back(entry.first);
    if (acrossRow) {
        // The edge facing the client area: the row's thickness, grown towards it.
        const bool growsWithDelta = m_nTrackHit == HTBOTTOM || m_nTrackHit == HTRIGHT;
        const int start = Thickness();
        int wanted = start + (growsWithDelta ? delta : -delta);
        int largestMin = 0;
        for (CBrowseDataBar* bar : bars)
            largestMin = std::max(largestMin, bar->MinThickness());
        // No more than the frame's free client area, less 2 pixels.
        CRect free(0, 0, 0, 0);
        if (m_pDockSite) {
            m_pDockSite->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CFrameWnd::reposQuery, &free);
            wanted = std::min(wanted, start + (int)(horz ? free.Height() : free.Width()) - 2);
        }
        wanted = std::max(wanted, largestMin);
        for (CBrowseDataBar* bar : bars)
            bar->SetThickness(wanted);
    } else {
        // An edge between bars: the nearest sizing bar on the side the edge
        // leaves grows, those on the side it moves to shrink, nearest first.
        const auto self = std::find(bars.begin(), bars.end(), this);
        if (self == bars.end())
            return;
        const bool trailing = m_nTrackHit == HTRIGHT || m_nTrackHit == HTBOTTOM;
        // The bars before the edge and after it, each side ordered from the edge outwards.
        std::vector<CBrowseDataBar*> before(bars.begin(), trailing ? self + 1 : self);
        std::vector<CBrowseDataBar*> after(trailing ? self + 1 : self, bars.end());
        std::reverse(before.begin(), before.end());
        if (before.empty() || after.empty() || delta == 0)
            return;
        std::vector<CBrowseDataBar*>& growing = delta > 0 ? before : after;
        std::vector<CBrowseDataBar*>& shrinking = delta > 0 ? after : before;
        int give = 0;
        int remaining = std::abs(delta);
        for (CBrowseDataBar* bar : shrinking) {
            const int room = std::max(0, bar->Length() - bar->MinLength());
            const int taken = std::min(room, remaining);
            bar->SetLength(bar->Length() - taken);
            remaining -= taken;
            give += taken;
        }
        growing.front()->SetLength(growing.front()->Length() + give);
    }
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
}

void CBrowseDataBar::InvertOnSite(const CRect& screen, int border)
{
    CWnd* site = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetParent();
    if (!site || screen.IsRectEmpty())
        return;
    CWindowDC dc(site);
    CRect origin;
    site->GetWindowRect(&origin);
    CRect r = screen;
    r.OffsetRect(-origin.left, -origin.top);
    static const WORD kHalftone[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    CBitmap pattern;
    pattern.CreateBitmap(8, 8, 1, 1, kHalftone);
    CBrush brush;
    brush.CreatePatternBrush(&pattern);
    CBrush* old = dc.SelectObject(&brush);
    if (border <= 0 || r.Width() <= 2 * border || r.Height() <= 2 * border) {
        dc.PatBlt(r.left, r.top, r.Width(), r.Height(), PATINVERT);
    } else {
        dc.PatBlt(r.left, r.top, r.Width(), border, PATINVERT);
        dc.PatBlt(r.left, r.bottom - border, r.Width(), border, PATINVERT);
        dc.PatBlt(r.left, r.top + border, border, r.Height() - 2 * border, PATINVERT);
        dc.PatBlt(r.right - border, r.top + border, border, r.Height() - 2 * border, PATINVERT);
    }
    dc.SelectObject(old);
}

void CBrowseDataBar::DrawTrackingBar(const CRect& rect)
{
    // Drawn twice in XOR the bar goes: the last one is erased first.
    InvertOnSite(m_TrackBar, 0);
    InvertOnSite(rect, 0);
    m_TrackBar = rect;
}

void CBrowseDataBar::EndTracking(bool apply)
{
    const UINT hit = m_nTrackHit;
    if (!hit)
        return;
    const bool halftone = !m_bFullWindowDrag;
    if (halftone)
        DrawTrackingBar(CRect(0, 0, 0, 0));   // erases the last bar
    if (apply && halftone) {
        m_bFullWindowDrag = TRUE;   // the size is applied as a full drag would
        TrackTo(m_TrackLast);
        m_bFullWindowDrag = FALSE;
    } else if (!apply) {
        for (auto& [bar, size] : m_TrackSizes)
            bar->TrackedSize() = size;
        if (CFrameWnd* frame = GetDockingFrame())
            frame->RecalcLayout();
    }
    m_nTrackHit = 0;
    m_TrackSizes.clear();
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}
