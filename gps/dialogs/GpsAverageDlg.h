// The progress window of GPS > Record Averaged Node (133): how many fixes of
// how many (or seconds of how many) the averaged node has taken, the running
// spread of the fixes about their mean in metres, and Cancel, which places
// nothing. Modeless, owned by the GPS Data window, which feeds it at each poll
// and closes it when the node is placed.
#pragma once

#include "platform/dialogs/CDialog.h"

#include <functional>

class CGpsAverageDlg : public CDialog {
public:
    // `cancel` is called when the user cancels (the button or Escape).
    explicit CGpsAverageDlg(std::function<void()> cancel);

    BOOL Create(CWnd* owner);
    // "12 of 30 fixes, spread 0.008 m" or "12 fixes in 7 of 60 s, spread ...";
    // the bar at `done` of `target`.
    void Show(int fixes, int done, int target, bool bySeconds, double spread);
    CString GetText() const;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}

private:
    std::function<void()> m_Cancel;
};
