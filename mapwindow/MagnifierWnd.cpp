// The magnifier (MagnifierWnd.h). A source square cut by an edge of the screen
// keeps the magnification: only the part of the window it covers is drawn.
#include "mapwindow/MagnifierWnd.h"

#include "mapwindow/MagnifierGeometry.h"

#include "platform/wnd/WindowDC.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CMagnifierWnd, CWnd)

BEGIN_MESSAGE_MAP(CMagnifierWnd, CWnd)
    ON_WM_MOUSEMOVE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CMagnifierWnd::CMagnifierWnd() = default;

CMagnifierWnd::~CMagnifierWnd()
{
    // The snapshot is freed first, so the bitmap it holds is released even if the magnifier is
    // destroyed while still shown.
    FreeSnapshot();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMagnifierWnd::Create(int size, int sourceSize, CWnd* owner)
{
    m_pOwner = owner;
    // At least 10 pixels wide and high in all later geometry.
    m_nWindowSize = std::max(size, 10);
    // The source size is kept odd so the cursor pixel sits in the exact centre of the square: 100
    // becomes 101, which spans from the cursor minus 50 to the cursor plus 50. A non-positive size
    // becomes 1.
    if (sourceSize <= 0)
        m_nSourceSize = 1;
    else
        m_nSourceSize = sourceSize % 2 ? sourceSize : sourceSize + 1;
    // A null background brush means nothing is erased before a paint; the paint draws or fills
    // every pixel itself.
    const CString windowClass = AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(NULL_BRUSH));
    return CreateEx(0, windowClass, "", WS_POPUP | WS_BORDER, 0, 0, size, size,
                    owner ? owner->GetSafeHwnd() : nullptr, nullptr);
}

// Enlarges a still copy of the whole screen taken here, not the live screen, so the magnifier
// never shows itself. Returns 0 when the window was never created.
int CMagnifierWnd::Show()
{
    if (!m_hWnd)
        return 0;
    SetFocus();
    // A second Show drops the previous snapshot before taking a new one.
    FreeSnapshot();
    CDC* screen = CDC::FromHandle(::GetDC(nullptr));
    m_nScreenWidth = screen->GetDeviceCaps(HORZRES);
    m_nScreenHeight = screen->GetDeviceCaps(VERTRES);
    m_pSnapshotDC = std::make_unique<CDC>();
    m_pSnapshotDC->CreateCompatibleDC(screen);
    // The saved state lets FreeSnapshot select the context's own bitmap back before the snapshot
    // bitmap is deleted.
    m_nSavedState = m_pSnapshotDC->SaveDC();
    m_Snapshot.CreateCompatibleBitmap(screen, m_nScreenWidth, m_nScreenHeight);
    m_pSnapshotDC->SelectObject(&m_Snapshot);
    m_pSnapshotDC->BitBlt(0, 0, m_nScreenWidth, m_nScreenHeight, screen, 0, 0, SRCCOPY);
    ::ReleaseDC(nullptr, screen->GetSafeHdc());

    CPoint cursor;
    GetCursorPos(&cursor);
    const int half = m_nWindowSize / 2;
    SetWindowPos(&wndTopMost, cursor.x - half, cursor.y - half, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    // With capture, mouse moves and the first click reach the magnifier wherever the cursor is;
    // losing capture ends it.
    SetCapture();
    m_nActive = 1;
    return 1;
}

void CMagnifierWnd::End()
{
    if (!m_nActive)
        return;
    // Cleared before ReleaseCapture, so the OnCaptureChanged that ReleaseCapture triggers calls
    // End again and returns at once.
    m_nActive = 0;
    ReleaseCapture();
    SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FreeSnapshot();
    if (m_pOwner)
        if (CWnd* parent = m_pOwner->GetParent())
            parent->SetFocus();
}

void CMagnifierWnd::FreeSnapshot()
{
    if (m_pSnapshotDC) {
        m_pSnapshotDC->RestoreDC(m_nSavedState);
        m_pSnapshotDC.reset();
    }
    m_Snapshot.DeleteObject();
}

void CMagnifierWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (GetCapture() != this)
        SetCapture();
    ClientToScreen(&point);
    const int half = m_nWindowSize / 2;
    // The square is centred on the cursor and cut to the owner's window: with the owner's left
    // edge at 0, size 200 and the cursor at x 30, the left edge -70 becomes 0, and the window is
    // 130 wide.
    CRect square(point.x - half, point.y - half, point.x - half + m_nWindowSize, point.y - half + m_nWindowSize);
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        CRect bounds;
        m_pOwner->GetWindowRect(&bounds);
        square.left = std::max(square.left, bounds.left);
        square.top = std::max(square.top, bounds.top);
        square.right = std::min(square.right, bounds.right);
        square.bottom = std::min(square.bottom, bounds.bottom);
    }
    MoveWindow(&square, TRUE);
    // Paints at once, so the enlargement keeps up with the cursor.
    RedrawWindow();
    CWnd::OnMouseMove(flags, point);
}

BOOL CMagnifierWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CMagnifierWnd::OnPaint()
{
    CPaintDC dc(this);
    if (!m_pSnapshotDC)
        return;
    CPoint cursor;
    GetCursorPos(&cursor);
    // The cursor is read again here, so the source follows the cursor, not the window's place.
    const MagnifierBlit blit = MagnifierStretch(cursor, m_nSourceSize, m_nWindowSize, m_nScreenWidth, m_nScreenHeight);
    // Beyond the screen's edge there is nothing to enlarge: that part stays black.
    if (blit.destination != CRect(0, 0, m_nWindowSize, m_nWindowSize))
        dc.FillSolidRect(0, 0, m_nWindowSize, m_nWindowSize, RGB(0, 0, 0));
    const int oldMode = dc.SetStretchBltMode(HALFTONE);
    // The source is empty when the cursor's square lies wholly off the screen.
    if (!blit.source.IsRectEmpty())
        dc.StretchBlt(blit.destination.left, blit.destination.top, blit.destination.Width(),
                      blit.destination.Height(), m_pSnapshotDC.get(), blit.source.left, blit.source.top,
                      blit.source.Width(), blit.source.Height(), SRCCOPY);
    dc.SetStretchBltMode(oldMode);
}

void CMagnifierWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    CPoint cursor;
    GetCursorPos(&cursor);
    switch (key) {
    case VK_RETURN:
    case VK_ESCAPE: End(); return;
    // The arrow keys nudge the cursor one screen pixel for fine placing.
    case VK_LEFT: SetCursorPos(cursor.x - 1, cursor.y); return;
    case VK_UP: SetCursorPos(cursor.x, cursor.y - 1); return;
    case VK_RIGHT: SetCursorPos(cursor.x + 1, cursor.y); return;
    case VK_DOWN: SetCursorPos(cursor.x, cursor.y + 1); return;
    default: CWnd::OnKeyDown(key, repeat, flags);
    }
}

void CMagnifierWnd::OnLButtonDown(UINT, CPoint)
{
    End();
}

void CMagnifierWnd::OnCaptureChanged(CWnd* wnd)
{
    End();
    CWnd::OnCaptureChanged(wnd);
}
