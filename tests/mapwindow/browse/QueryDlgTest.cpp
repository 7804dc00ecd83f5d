// The query builder: distinct values from the file, a term added with its
// quotes doubled, Apply on one line, and query files saved and loaded.
#include "mapwindow/browse/BrowseProgress.h"
#include "mapwindow/browse/QueryDlg.h"
#include "mapwindow/browse/QueryFile.h"
#include "resources/BrowseResources.h"
#include "tests/mapwindow/browse/BrowseTestSupport.h"

#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/DialogHook.h"
#include "platform/wnd/WndTestInput.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using browsetest::BoxRecorder;
using browsetest::RecordsMap;

// Four records with one duplicate name and one quote, so three distinct values exist and the quote
// must be doubled in SQL.
const char* const kNames[] = {"O'Neil", "alpha", "alpha", "beta"};

class QueryTest : public ::testing::Test {
protected:
    // Record i has NUM = i, so NUM runs from 0 to 3.
    QueryTest() : records(4, [](int i) { return CString(kNames[i]); }, [](int i) { return i; }) {}
    // The handler captures locals of Run by reference, so it is cleared before a later test could
    // call it.
    ~QueryTest() override { AfxSetDialogHandler(nullptr); }

    // Runs the dialog; `drive` acts on it, `file` answers its file dialogs.
    INT_PTR Run(CQueryDlg& dialog, std::function<void(CQueryDlg&)> drive, CString file = CString())
    {
        // File dialogs are answered with `file`, copied into the dialog's buffer and cut to
        // nMaxFile - 1 characters. Any other dialog must be the query dialog, which `drive` then
        // works on. Its result is read afterwards from the dialog's members.
        AfxSetDialogHandler([&](const DialogRequest& request) -> int {
            if (auto* files = dynamic_cast<CFileDialog*>(request.dialog)) {
                std::strncpy(files->m_ofn.lpstrFile, file.GetString(), files->m_ofn.nMaxFile - 1);
                return IDOK;
            }
            EXPECT_EQ(request.templateId, (UINT)IDD_QUERY);
            drive(*static_cast<CQueryDlg*>(request.dialog));
            return IDCANCEL;
        });
        return dialog.DoModal();
    }
    static void Command(CQueryDlg& d, int id, int code)
    {
        // Sends the notification as the control itself would, with the control's window handle in
        // lParam.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)d.GetDlgItem(id)->GetSafeHwnd());
    }
    static CString EditorText(CQueryDlg& d)
    {
        CString text;
        d.m_Editor.GetWindowText(text);
        return text;
    }

    RecordsMap records;
};

TEST_F(QueryTest, DistinctValuesAndATermWithItsQuoteDoubled)
{
    CQueryDlg dialog(records.layer, nullptr);
    // Answering Yes to the question reads distinct values rather than every record's.
    BoxRecorder boxes([](const MessageBoxRequest&) { return IDYES; });
    Run(dialog, [&](CQueryDlg& d) {
        EXPECT_FALSE(d.GetDlgItem(IDC_QUERY_ADD)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        d.m_cbField.SetCurSel(0);   // NAME
        Command(d, IDC_QUERY_FIELD, CBN_SELCHANGE);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, "Do you want process data field value");
        EXPECT_EQ(d.m_cbValue.GetCount(), 3);   // one per distinct name
        const int oneil = d.m_cbValue.FindStringExact(0, "O'Neil");
        ASSERT_GE(oneil, 0);
        d.m_cbValue.SetCurSel(oneil);
        Command(d, IDC_QUERY_VALUE, CBN_SELCHANGE);
        EXPECT_TRUE(d.GetDlgItem(IDC_QUERY_ADD)->IsWindowEnabled());
        Command(d, IDC_QUERY_ADD, BN_CLICKED);
        // The quote of O'Neil is doubled inside the SQL string literal.
        EXPECT_EQ(EditorText(d), "(NAME = 'O''Neil')");
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        CString second;
        d.m_cbLogical.GetLBText(1, second);
        EXPECT_EQ(second, "or");   // operators switch once there is a condition
        Command(d, IDOK, BN_CLICKED);
    });
    EXPECT_EQ(dialog.m_strCondition, "(NAME = 'O''Neil')");
    // Run as a real query on the layer's database, the condition selects exactly the one O'Neil
    // row.
    EXPECT_EQ(records.Count(("select count(*) from _MapMetaData where " + std::string(dialog.m_strCondition.GetString())).c_str()), 1);
}

// While the distinct values are read, the activity indicator runs over static
// 1008, shown for that time: a step per value, a round per tenth of the records.
TEST_F(QueryTest, TheActivityIndicatorRunsOverItsStaticWhileValuesAreRead)
{
    struct Activity : CBrowseProgress {
        std::function<void()> step;
        // Step is overridden to count calls and to check that the target static stays visible for
        // each one.
        void Step() override { step(); }
    };
    int steps = 0, upper = 0, made = 0;
    bool shownWhileRead = true;
    HWND target = nullptr;
    SetBrowseActivityFactory([&](CWnd* t, int n) -> std::unique_ptr<CBrowseProgress> {
        ++made;
        target = t->m_hWnd;
        upper = n;
        auto activity = std::make_unique<Activity>();
        activity->step = [&] {
            ++steps;
            shownWhileRead = shownWhileRead && ::IsWindowVisible(target);
        };
        return activity;
    });
    CQueryDlg dialog(records.layer, nullptr);
    BoxRecorder boxes([](const MessageBoxRequest&) { return IDYES; });
    Run(dialog, [&](CQueryDlg& d) {
        d.m_cbField.SetCurSel(0);
        Command(d, IDC_QUERY_FIELD, CBN_SELCHANGE);
        ASSERT_EQ(made, 1);
        EXPECT_EQ(target, d.GetDlgItem(IDC_QUERY_ACTIVITY)->m_hWnd);
        EXPECT_EQ(IDC_QUERY_ACTIVITY, 1008);
        EXPECT_FALSE(::IsWindowVisible(target));   // hidden again once read
    });
    SetBrowseActivityFactory(nullptr);
    EXPECT_EQ(upper, 1);   // 4 records: at least 1
    EXPECT_EQ(steps, 3);   // one per distinct name
    EXPECT_TRUE(shownWhileRead);
}

TEST_F(QueryTest, NoListsEveryRecordsValue)
{
    CQueryDlg dialog(records.layer, nullptr);
    BoxRecorder boxes([](const MessageBoxRequest&) { return IDNO; });
    Run(dialog, [&](CQueryDlg& d) {
        d.m_cbField.SetCurSel(0);
        Command(d, IDC_QUERY_FIELD, CBN_SELCHANGE);
        // Answering No lists one value per record in record order, so "alpha" appears twice, at 1
        // and 2.
        ASSERT_EQ(d.m_cbValue.GetCount(), 4);
        EXPECT_EQ(d.m_cbValue.GetItemText(1), "alpha");
        EXPECT_EQ(d.m_cbValue.GetItemText(2), "alpha");
    });
}

TEST(QueryFile, NamesGetTheExtensionUnlessTheyHaveItExactly)
{
    // The extension is added unless the name already ends in ".mqb" exactly, case included. A dot
    // in a folder name does not count.
    EXPECT_EQ(browse::QueryFileName("/tmp/x.txt"), "/tmp/x.txt.mqb");
    EXPECT_EQ(browse::QueryFileName("/tmp/x.mqb"), "/tmp/x.mqb");
    EXPECT_EQ(browse::QueryFileName("/tmp/x.MQB"), "/tmp/x.MQB.mqb");
    EXPECT_EQ(browse::QueryFileName("/tmp/a.b/x"), "/tmp/a.b/x.mqb");
    // A bare "\n" becomes "\r\n", and an existing "\r\n" is not doubled.
    EXPECT_EQ(browse::ToQueryFileText("a\nb\r\nc"), "a\r\nb\r\nc");
}

TEST_F(QueryTest, SavedQueryLoadsBackAndAppliesOnOneLine)
{
    // Because "x.txt" lacks the extension, the save writes "x.txt.mqb", which is then read back.
    const CString chosen = records.folder.File("x.txt");
    {
        CQueryDlg dialog(records.layer, nullptr);
        Run(dialog, [&](CQueryDlg& d) {
            d.m_Editor.SetWindowText("NUM = 1\nor NUM = 2");
            Command(d, IDC_QUERY_SAVE, BN_CLICKED);
        }, chosen);
    }
    // The file is read in binary mode so its "\r\n" pairs reach the comparison unchanged.
    std::ifstream in((chosen + ".mqb").GetString(), std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "NUM = 1\r\nor NUM = 2");

    CQueryDlg dialog(records.layer, nullptr);
    Run(dialog, [&](CQueryDlg& d) {
        Command(d, IDC_QUERY_LOAD, BN_CLICKED);
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        Command(d, IDOK, BN_CLICKED);
    }, chosen + ".mqb");
    // On Apply the two saved lines are joined by a single space into one condition.
    EXPECT_EQ(dialog.m_strCondition, "NUM = 1 or NUM = 2");
}

} // namespace
