// The record lists' progress window (BrowseProgressWindow.h).
#include "app/BrowseProgressWindow.h"

#include "dialogs/controls/ProgressWindow.h"
#include "dialogs/controls/StatusBarProgress.h"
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
        // queue. Cancel stops the reading, and the list keeps its order.
        if (++m_rows % kRowsPerPump != 0)
            return;
        m_window.SetPos(m_rows);
        m_window.PumpMessages(TRUE);
    }
    bool IsCancelled() const override { return m_window.IsCancelled(); }

private:
    static constexpr int kRowsPerPump = 1024;
    CProgressWindow m_window;
    int m_rows = 0;
};

// Goes round: back to 0 at the upper bound, since the number of values is not
// known until they are read.
class CValuesActivity : public CBrowseProgress {
public:
    CValuesActivity(CWnd* target, int upper) : m_indicator(target, upper), m_upper(upper) { m_indicator.Show(); }

    void Step() override
    {
        if (++m_position >= m_upper)
            m_position = 0;
        m_indicator.SetPos(m_position, TRUE);
    }

private:
    CStatusBarProgress m_indicator;
    int m_upper;
    int m_position = 0;
};

} // namespace

void InstallBrowseProgressWindow()
{
    SetBrowseActivityFactory([](CWnd* target, int upper) -> std::unique_ptr<CBrowseProgress> {
        return std::make_unique<CValuesActivity>(target, upper);
    });
    SetBrowseProgressFactory([](CWnd* owner, int upper) -> std::unique_ptr<CBrowseProgress> {
        return std::make_unique<CSortProgress>(owner, upper);
    });
}
