// The record lists' progress window (BrowseProgressWindow.h).
#include "app/BrowseProgressWindow.h"

#include "dialogs/controls/ProgressWindow.h"
#include "mapwindow/browse/BrowseProgress.h"

namespace {

class CSortProgress : public CBrowseProgress {
public:
    CSortProgress(CWnd* owner, int upper) : m_window(owner, "Progress...", TRUE)
    {
        m_window.SetText("Loading data...");
        m_window.BeginModal("Progress...", TRUE);
        m_window.SetRange(0, upper, 1);
    }
    ~CSortProgress() override { m_window.DestroyWindow(); }

    void Step() override
    {
        // The bar moves and messages are let through every few rows: a column of
        // a million rows would otherwise spend its time drawing and in the
        // queue. Cancel does not stop the reading, which the sort needs whole.
        if (++m_rows % kRowsPerPump != 0)
            return;
        m_window.SetPos(m_rows);
        m_window.PumpMessages(TRUE);
    }

private:
    static constexpr int kRowsPerPump = 1024;
    CProgressWindow m_window;
    int m_rows = 0;
};

} // namespace

void InstallBrowseProgressWindow()
{
    SetBrowseProgressFactory([](CWnd* owner, int upper) -> std::unique_ptr<CBrowseProgress> {
        return std::make_unique<CSortProgress>(owner, upper);
    });
}
