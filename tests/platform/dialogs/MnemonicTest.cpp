// Alt+letter in dialogs: a button whose caption underlines the letter is pressed,
// a label sends the focus to the control after it, "&&" underlines nothing, and a
// letter no caption has does nothing.
#include "DialogTestSupport.h"

#include "platform/base/DialogTemplates.h"
#include "platform/controls/CButton.h"

namespace {

// IDD_TEST_MNEMONIC is the id under which the template below is registered and the id
// MnemonicDialog asks for; the others name the controls the letters should reach.
enum : UINT {
    IDD_TEST_MNEMONIC = 40041,
    IDC_M_NAME = 1701,
    IDC_M_VISIBLE = 1702,
    IDC_M_APPLY = 1703,
    IDC_M_PLAIN = 1704,
};

constexpr DWORD kStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
// "&Name:" is a label placed just before the edit, so its letter moves the focus there. In "Salt
// && &Pepper" the doubled ampersand shows a literal "&" and only the P is underlined. OK and
// Cancel have no underlined letter.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, IDC_STATIC, "&Name:", 7, 9, 30, 8, WS_VISIBLE | SS_LEFT},
    {WC_EDIT, IDC_M_NAME, "", 40, 7, 100, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {WC_BUTTON, IDC_M_VISIBLE, "&Visible", 7, 24, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {WC_BUTTON, IDC_M_PLAIN, "Salt && &Pepper", 7, 38, 60, 14, WS_VISIBLE | WS_TABSTOP},
    {WC_BUTTON, IDC_M_APPLY, "&Apply", 70, 38, 50, 14, WS_VISIBLE | WS_TABSTOP},
    {WC_BUTTON, IDOK, "OK", 40, 60, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {WC_BUTTON, IDCANCEL, "Cancel", 95, 60, 50, 14, WS_VISIBLE | WS_TABSTOP},
};
const DialogTemplate kMnemonic = {IDD_TEST_MNEMONIC, "Mnemonics", 0, 0, 150, 80, kStyle, 0, nullptr, 0, kItems};
// A namespace-scope object, so the template is registered during static initialization, before any
// test constructs a MnemonicDialog.
const DialogTemplateRegistration kRegistration(kMnemonic);

// Records, in order, the ids of the buttons that report BN_CLICKED, so a test can tell which
// button a letter pressed.
class MnemonicDialog : public CDialog {
public:
    MnemonicDialog() : CDialog(IDD_TEST_MNEMONIC) {}
    std::vector<UINT> pressed;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // OK and Cancel are left out, so `pressed` holds only the buttons that a letter pressed.
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
            pressed.push_back(LOWORD(wParam));
        // The base class still handles every command, including OK and Cancel.
        return CDialog::OnCommand(wParam, lParam);
    }
};

// Sends Alt down, the letter down and up, then Alt up. The key code is the upper-case letter,
// because letter key codes are their upper-case ASCII values, while the text keeps the letter as
// typed: 'a' sends key 'A' with text "a".
void AltLetter(char letter)
{
    const char text[2] = {letter, 0};
    // The focus is read once, so all four key events go to the same window even when the letter
    // moves the focus.
    const HWND focus = ::GetFocus();
    AfxTestKey(focus, VK_MENU, true, nullptr, 0, true);
    AfxTestKey(focus, (UINT)std::toupper((unsigned char)letter), true, text, 0, true);
    AfxTestKey(focus, (UINT)std::toupper((unsigned char)letter), false, nullptr, 0, true);
    AfxTestKey(focus, VK_MENU, false);
    // The dialog's reaction to the keys is complete before the caller checks it.
    AfxTestProcessEvents();
}

TEST(DialogMnemonics, AltLetterPressesButtonsAndFollowsLabels)
{
    OwnerWindow owner;
    MnemonicDialog dialog;
    DialogAnswerer answers;
    answers.Then([&](CWnd& w) {
        // Start on Cancel, away from every control a letter names.
        ::SetFocus(::GetDlgItem(w.m_hWnd, IDCANCEL));
        AltLetter('a');
        EXPECT_EQ(dialog.pressed, std::vector<UINT>{IDC_M_APPLY});
        // The upper-case 'V' matches "&Visible". The auto check box becomes checked and also takes
        // the focus.
        AltLetter('V');
        EXPECT_EQ(::IsDlgButtonChecked(w.m_hWnd, IDC_M_VISIBLE), (UINT)BST_CHECKED) << "upper case too";
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(w.m_hWnd, IDC_M_VISIBLE));
        // 'n' names a static label, which cannot take the focus, so the control after it does.
        AltLetter('n');
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(w.m_hWnd, IDC_M_NAME)) << "the label's edit";
        // Cleared so that the checks below see only the presses that follow.
        dialog.pressed.clear();
        AltLetter('s'); // "Salt && ..." underlines no s
        AltLetter('z');
        EXPECT_TRUE(dialog.pressed.empty());
        // After the literal "&&", the underlined letter is P, so 'p' presses that button.
        AltLetter('p');
        EXPECT_EQ(dialog.pressed, std::vector<UINT>{IDC_M_PLAIN});
        EXPECT_TRUE(dialog.ContinueModal()) << "no letter closed the dialog";
        return IDCANCEL;
    });
    dialog.DoModal();
}

} // namespace
