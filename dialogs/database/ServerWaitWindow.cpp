#include "dialogs/database/ServerWaitWindow.h"

#include "dialogs/controls/ProgressWindow.h"

#include <algorithm>

namespace {
constexpr int kBarSteps = 1000;
}

CServerWaitWindow::CServerWaitWindow(CWnd* parent, const CString& caption) : m_Parent(parent), m_Caption(caption) {}

CServerWaitWindow::~CServerWaitWindow()
{
    Close();
}

void CServerWaitWindow::Close()
{
    if (m_Window)
        m_Window->DestroyWindow();
    m_Window.reset();
}

void CServerWaitWindow::Begin(const CString& text, long long rows)
{
    // A cancelled window stays cancelled: the next wait gets a window of its own.
    if (m_Window && m_Window->IsCancelled())
        Close();
    if (!m_Window) {
        m_Window = std::make_unique<CProgressWindow>(m_Parent, m_Caption, TRUE);
        m_Window->BeginModal(m_Caption, TRUE);
    }
    m_Rows = rows;
    m_Window->SetText("%s", (LPCTSTR)text);
    m_Window->SetRange(0, rows > 0 ? kBarSteps : 1, 1);
    m_Window->SetPos(0);
    m_Window->PumpMessages(TRUE);
}

bool CServerWaitWindow::Continue(long long rowsDone)
{
    if (!m_Window)
        return true;
    if (m_Rows > 0 && rowsDone >= 0)
        m_Window->SetPos((int)std::min<long long>(kBarSteps, rowsDone * kBarSteps / m_Rows));
    m_Window->PumpMessages(TRUE);
    return !m_Window->IsCancelled();
}
