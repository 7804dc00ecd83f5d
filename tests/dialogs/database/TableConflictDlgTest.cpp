// The conflicts of a save as the user answers them: each object with who
// changed it and when (or that it was deleted), every one "keep theirs" until
// the user picks "keep mine" for it, and Cancel saving nothing.
#include "dialogs/database/TableConflictDlg.h"

#include "platform/controls/CListBox.h"
#include "platform/testing/DialogAnswerer.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

namespace {
std::vector<TableConflict> Conflicts()
{
    TableConflict changed;
    changed.id = 12;
    changed.editor = "anna";
    changed.when = "2024-05-02 10:11:12";
    TableConflict deleted;
    deleted.id = 40;
    deleted.deleted = true;
    return {changed, deleted};
}

CString LineOf(CWnd& dialog, int index)
{
    CString text;
    static_cast<CListBox*>(dialog.GetDlgItem(IDC_CONFLICT_LIST))->GetText(index, text);
    return text;
}
}

TEST(TableConflictDlg, EachObjectIsChosenApartAndSaveTakesTheChoices)
{
    CTableConflictDlg dialog("Parcels", Conflicts());
    CString first, second;
    DialogAnswerer answers;
    answers.Then([&](CWnd& w) {
        first = LineOf(w, 0);
        auto* list = static_cast<CListBox*>(w.GetDlgItem(IDC_CONFLICT_LIST));
        list->SetCurSel(1);
        DialogAnswerer::Press(w, IDC_KEEP_MINE);
        second = LineOf(w, 1);
        return DialogAnswerer::Press(w, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(first, "Object 12: changed by anna at 2024-05-02 10:11:12 - keep theirs");
    EXPECT_EQ(second, "Object 40: deleted by another editor - keep mine");
    EXPECT_EQ(dialog.m_KeepMine, (std::vector<bool>{false, true}));
    ASSERT_EQ(answers.Dialogs().size(), 1u);
    EXPECT_EQ(answers.Dialogs()[0].caption, "Conflicting Changes in Parcels");
}

TEST(TableConflictDlg, KeepTheirsTakesBackAChoiceAndCancelSavesNothing)
{
    CTableConflictDlg dialog("Parcels", Conflicts());
    DialogAnswerer answers;
    answers.Then([&](CWnd& w) {
        DialogAnswerer::Press(w, IDC_KEEP_MINE);
        static_cast<CListBox*>(w.GetDlgItem(IDC_CONFLICT_LIST))->SetCurSel(0);
        DialogAnswerer::Press(w, IDC_KEEP_THEIRS);
        return DialogAnswerer::Press(w, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_KeepMine, (std::vector<bool>{false, false}));
}

// A table another program made records no editor: the line says so rather
// than showing an empty name and time.
TEST(TableConflictDlg, AChangeOfUnknownEditorSaysSo)
{
    TableConflict unknown;
    unknown.id = 7;
    CTableConflictDlg dialog("Wells", {unknown});
    CString line;
    DialogAnswerer answers;
    answers.Then([&](CWnd& w) {
        line = LineOf(w, 0);
        return DialogAnswerer::Press(w, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(line, "Object 7: changed by another editor (who and when: unknown, the table does not record it) - keep "
                    "theirs");
}
