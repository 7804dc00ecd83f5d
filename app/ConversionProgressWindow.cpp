// The conversions' progress window (ConversionProgressWindow.h).
#include "app/ConversionProgressWindow.h"

#include "convert/ConvertHooks.h"
#include "dialogs/controls/ProgressWindow.h"

namespace {

class CConversionProgress : public CConvertProgress {
public:
    CConversionProgress(CWnd* owner, const CString& text, int upper) : m_window(owner, "Progress", TRUE)
    {
        m_window.SetText("%s", text.GetString());
        // The map and its menus wait while a file is written from or into it.
        m_window.BeginModal("Progress", TRUE);
        m_window.SetRange(0, upper, 1);
    }
    ~CConversionProgress() override { m_window.DestroyWindow(); }

    void SetPos(int pos) override
    {
        m_window.SetPos(pos);
        m_window.PumpMessages(TRUE);
    }
    bool IsCancelled() const override { return m_window.IsCancelled(); }

private:
    CProgressWindow m_window;
};

} // namespace

void InstallConversionProgressWindow()
{
    SetConvertProgressFactory([](CWnd* owner, const CString& text, int upper) -> std::unique_ptr<CConvertProgress> {
        return std::make_unique<CConversionProgress>(owner, text, upper);
    });
}
