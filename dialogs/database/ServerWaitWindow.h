// The progress window a database server is waited for under: what is waited
// for, a bar over the rows read, and Cancel. Modal while it shows, so that no
// command starts on a map that is still being read.
#pragma once

#include "model/store/ServerWait.h"

#include <memory>

class CProgressWindow;
class CWnd;

class CServerWaitWindow : public CServerWait {
public:
    CServerWaitWindow(CWnd* parent, const CString& caption);
    ~CServerWaitWindow() override;
    CServerWaitWindow(const CServerWaitWindow&) = delete;
    CServerWaitWindow& operator=(const CServerWaitWindow&) = delete;

    void Begin(const CString& text, long long rows) override;
    bool Continue(long long rowsDone) override;
    // Takes the window down before a message is shown over its parent.
    void Close();

private:
    CWnd* m_Parent;
    CString m_Caption;
    std::unique_ptr<CProgressWindow> m_Window;
    long long m_Rows = 0;
};
