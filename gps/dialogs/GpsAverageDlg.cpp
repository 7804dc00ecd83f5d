// The averaging progress window.
#include "gps/dialogs/GpsAverageDlg.h"

#include "gps/recording/GpsQualityRequirement.h"

#include "platform/controls/CProgressCtrl.h"
#include "resources/resource.h"

#include <algorithm>

CGpsAverageDlg::CGpsAverageDlg(std::function<void()> cancel)
    : CDialog(IDD_GPS_AVERAGE, nullptr), m_Cancel(std::move(cancel))
{
}

BOOL CGpsAverageDlg::Create(CWnd* owner)
{
    return CDialog::Create(IDD_GPS_AVERAGE, owner);
}

BOOL CGpsAverageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_GPS_AVERAGE_TEXT, "Waiting for the first fix...");
    return TRUE;
}

// In the seconds form the text caps done at target, so a poll past the end still reads 60 of 60 s.
// The spread is added only from two fixes on, since one fix has nothing to spread about its mean.
void CGpsAverageDlg::Show(int fixes, int done, int target, bool bySeconds, double spread)
{
    CString text;
    if (bySeconds)
        text.Format("%d fixes in %d of %d s", fixes, std::min(done, target), target);
    else
        text.Format("%d of %d fixes", fixes, target);
    if (fixes >= 2)
        text += ", spread " + GpsMetresText(spread);
    SetDlgItemText(IDC_GPS_AVERAGE_TEXT, text);
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_GPS_AVERAGE_PROGRESS))) {
        // A range of at least 1 keeps a target of 0 from giving the bar an empty range, and the
        // position is clamped into 0..target to match.
        bar->SetRange32(0, std::max(target, 1));
        bar->SetPos(std::clamp(done, 0, target));
    }
}

CString CGpsAverageDlg::GetText() const
{
    CString text;
    GetDlgItemText(IDC_GPS_AVERAGE_TEXT, text);
    return text;
}

void CGpsAverageDlg::OnCancel()
{
    // The owner ends the averaging and destroys this window.
    if (m_Cancel)
        m_Cancel();
}
