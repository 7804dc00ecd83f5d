/*
 * Holds back the progress window until a wait has lasted m_ShowAfterMs. Begin stores the text and
 * row count and starts timing the first wait that is not shown yet. Continue brings the window up
 * late with that stored text once the time is due, moves the bar, pumps messages and reports
 * Cancel. Close resets everything, so the next wait starts its own timing.
 */
#include "dialogs/database/ServerWaitWindow.h"

#include "dialogs/controls/ProgressWindow.h"
#include "platform/base/Clock.h"

#include <algorithm>

namespace {
// The bar runs over 0..1000 rather than over the row count, so that any count fits an int.
constexpr int kBarSteps = 1000;
}

CServerWaitWindow::CServerWaitWindow(CWnd* parent, const CString& caption, DWORD showAfterMs)
    : m_Parent(parent), m_Caption(caption), m_ShowAfterMs(showAfterMs)
{
}

CServerWaitWindow::~CServerWaitWindow()
{
    Close();
}

void CServerWaitWindow::Close()
{
    if (m_Window)
        m_Window->DestroyWindow();
    m_Window.reset();
    m_Since.reset();
}

bool CServerWaitWindow::Due() const
{
    // Unsigned: right across the tick count's wrap.
    return GetTickCount() - *m_Since >= m_ShowAfterMs;
}

void CServerWaitWindow::Show()
{
    m_Window = std::make_unique<CProgressWindow>(m_Parent, m_Caption, TRUE);
    m_Window->BeginModal(m_Caption, TRUE);
}

void CServerWaitWindow::Begin(const CString& text, long long rows)
{
    // A cancelled window stays cancelled: the next wait gets a window of its own.
    if (m_Window && m_Window->IsCancelled())
        Close();
    m_Rows = rows;
    m_Text = text;
    if (!m_Window) {
        // m_Since survives until the window shows or Close runs, so a chain of short waits adds up
        // toward the delay.
        if (!m_Since)
            m_Since = GetTickCount();
        if (!Due())
            return;
        Show();
    }
    m_Window->SetText("%s", (LPCTSTR)text);
    // When the count is unknown (rows ≤ 0), the range is 0..1 and the bar stays at 0.
    m_Window->SetRange(0, rows > 0 ? kBarSteps : 1, 1);
    m_Window->SetPos(0);
    m_Window->PumpMessages(TRUE);
}

bool CServerWaitWindow::Continue(long long rowsDone)
{
    if (!m_Window) {
        if (!m_Since || !Due())
            return true;
        Begin(m_Text, m_Rows);
    }
    if (m_Rows > 0 && rowsDone >= 0)
        m_Window->SetPos((int)std::min<long long>(kBarSteps, rowsDone * kBarSteps / m_Rows));
    m_Window->PumpMessages(TRUE);
    return !m_Window->IsCancelled();
}
