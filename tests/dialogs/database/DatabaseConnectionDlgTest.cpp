// The connection dialog refuses a port the server's library would name in
// its own words, and keeps the new table's name it asks when a layer is made
// in the database.
#include "dialogs/database/DatabaseConnectionDlg.h"

#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

// Each case runs on its own dialog, answerer and box recorder, so a box from one port never counts
// for another. The host is always filled, so only the port decides. Accepted ports are empty or 1
// to 65535 once trimmed. Refusals include zero, 65536, an inner space, a sign and leading zeros
// ("000005432"), even though the last one has a value in range.
TEST(DatabaseConnectionDlg, APortThatIsNoPortIsAskedAgainBeforeConnecting)
{
    struct Case {
        const char* port;
        bool accepted;
    } cases[] = {{"", true},         {"5432", true},   {" 5433 ", true}, {"65535", true}, {"abc", false},
                 {"0", false},       {"65536", false}, {"54 32", false}, {"-1", false},   {"000005432", false}};
    for (const Case& c : cases) {
        CDatabaseConnectionDlg dialog(CDatabaseConnectionDlg::kAddLayer);
        int pressed = 0;
        DialogAnswerer answers;
        // The answer presses OK once. If that press does not end the dialog with IDOK, it presses
        // Cancel, so DoModal returns IDCANCEL exactly when the port was refused.
        answers.Then([&](CWnd& w) {
            w.SetDlgItemText(IDC_DB_HOST, "127.0.0.1");
            w.SetDlgItemText(IDC_DB_PORT, c.port);
            pressed = DialogAnswerer::Press(w, IDOK);
            return pressed == IDOK ? IDOK : DialogAnswerer::Press(w, IDCANCEL);
        });
        ModalRecorder boxes;
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL) << "port '" << c.port << "'";
        // A refusal shows exactly one message box and an accepted port shows none. That box must
        // name the port (Find returns -1 when "port" is missing).
        EXPECT_EQ(boxes.Boxes().size(), c.accepted ? 0u : 1u) << "port '" << c.port << "'";
        if (!c.accepted && !boxes.Boxes().empty()) {
            EXPECT_NE(boxes.Boxes()[0].text.Find("port"), -1) << boxes.Boxes()[0].text.GetString();
        }
        if (c.accepted) {
            // The stored port is the typed text trimmed, for example " 5433 " is stored as "5433"
            // and "" stays "".
            EXPECT_EQ(dialog.GetSettings().port, CString(c.port).Trim()) << "port '" << c.port << "'";
        }
    }
}

// In kNewLayer mode the table-name field must be visible and enabled, must start from m_strTable,
// and the OK button must read "Create".
TEST(DatabaseConnectionDlg, ANewLayerInTheDatabaseAsksItsTableByItsOwnName)
{
    CDatabaseConnectionDlg dialog(CDatabaseConnectionDlg::kNewLayer);
    dialog.m_strTable = "fresh";
    bool asked = false;
    CString table, button;
    DialogAnswerer answers;
    answers.Then([&](CWnd& w) {
        asked = (w.GetDlgItem(IDC_DB_TABLE_NAME)->GetStyle() & WS_VISIBLE) != 0 &&
                w.GetDlgItem(IDC_DB_TABLE_NAME)->IsWindowEnabled();
        w.GetDlgItemText(IDC_DB_TABLE_NAME, table);
        w.GetDlgItemText(IDOK, button);
        // An empty name is asked again, not taken.
        w.SetDlgItemText(IDC_DB_TABLE_NAME, "  ");
        // A name of only spaces counts as empty. OK is refused, and that refusal is the one
        // message box counted after DoModal.
        EXPECT_EQ(DialogAnswerer::Press(w, IDOK), IDCANCEL);
        w.SetDlgItemText(IDC_DB_TABLE_NAME, "plots");
        return DialogAnswerer::Press(w, IDOK);
    });
    ModalRecorder boxes;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The refusal is a message box and not a second dialog, so only the connection dialog is
    // recorded.
    ASSERT_EQ(answers.Dialogs().size(), 1u);
    EXPECT_EQ(answers.Dialogs()[0].caption, "New Layer In Database");
    EXPECT_TRUE(asked);
    EXPECT_EQ(table, "fresh");
    EXPECT_EQ(button, "Create");
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // The first name typed was refused, so m_strTable ends up with the second one, not "fresh".
    EXPECT_EQ(dialog.m_strTable, "plots");
}
