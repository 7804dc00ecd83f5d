// The progress window a database server is waited for under: what is waited
// for, a bar over the rows read, and Cancel. Modal while it shows, so that no
// command starts on a map that is still being read.
#pragma once

#include "model/store/ServerWait.h"

#include <memory>
#include <optional>

class CProgressWindow;
class CWnd;

class CServerWaitWindow : public CServerWait {
public:
    // With `showAfterMs` (on the platform's clock), a wait that ends sooner
    // shows nothing: the window comes up once one has lasted that long (for
    // a save, quick as a rule).
    CServerWaitWindow(CWnd* parent, const CString& caption, DWORD showAfterMs = 0);
    ~CServerWaitWindow() override;
    CServerWaitWindow(const CServerWaitWindow&) = delete;
    CServerWaitWindow& operator=(const CServerWaitWindow&) = delete;

    void Begin(const CString& text, long long rows) override;
    bool Continue(long long rowsDone) override;
    // Takes the window down before a message is shown over its parent.
    void Close();

private:
    // Whether the wait not shown yet lasted long enough to show.
    bool Due() const;
    void Show();

    CWnd* m_Parent;
    CString m_Caption;
    DWORD m_ShowAfterMs;
    // The tick the first wait not shown yet began at, and its text.
    std::optional<DWORD> m_Since;
    CString m_Text;
    std::unique_ptr<CProgressWindow> m_Window;
    long long m_Rows = 0;
};
