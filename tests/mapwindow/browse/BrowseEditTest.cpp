// Editing records in the Browse Data bar: a cell of an editable layer edited in
// place reaches the layer file (checked by reading the file itself), marks the
// map modified and is undone by the layer's undo; a text that is no value of
// the field, Escape and a layer that is not editable change nothing.
#include "mapwindow/BrowseDataBar.h"
#include "tests/mapwindow/browse/BrowseTestSupport.h"

#include "platform/frames/CFrameWnd.h"
#include "platform/wnd/WndTestInput.h"

namespace {

using browsetest::BoxRecorder;
using browsetest::RecordsMap;

class EditTest : public ::testing::Test {
protected:
    EditTest() : records(30, [](int i) { CString s; s.Format("name%d", i); return s; }, [](int i) { return i; }) {}
    void SetUp() override
    {
        records.layer->SetEditable(TRUE);
        bar.SetMapWindow(&records.map);
        AfxTestProcessEvents();
        list = bar.GetCurrentList();
        ASSERT_NE(list, nullptr);
    }
    int StoredNum(int id)
    {
        return records.Count(("select NUM from _MapMetaData where mapeID=" + std::to_string(id)).c_str());
    }
    // Double-clicks the cell and types `text` into the editor, ending with `key`.
    void EditCell(int row, int column, const char* text, UINT key)
    {
        CRect cell;
        ASSERT_TRUE(list->GetSubItemRect(row, column, LVIR_LABEL, cell));
        AfxTestMouse(list->m_hWnd, WM_LBUTTONDOWN, cell.left + 5, cell.CenterPoint().y);
        AfxTestMouse(list->m_hWnd, WM_LBUTTONUP, cell.left + 5, cell.CenterPoint().y);
        AfxTestMouse(list->m_hWnd, WM_LBUTTONDBLCLK, cell.left + 5, cell.CenterPoint().y);
        AfxTestMouse(list->m_hWnd, WM_LBUTTONUP, cell.left + 5, cell.CenterPoint().y);
        AfxTestProcessEvents();
        ASSERT_TRUE(list->IsEditing());
        CEdit* edit = list->GetEditWnd();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(::GetFocus(), edit->m_hWnd);
        edit->SetWindowText(text);
        AfxTestKeyStroke(edit->m_hWnd, key);
        AfxTestProcessEvents();
        EXPECT_FALSE(list->IsEditing());
    }

    RecordsMap records;
    browsetest::ShownBar shown;
    CBrowseDataBar& bar = shown.bar;
    CRecordListCtrl* list = nullptr;
};

TEST_F(EditTest, AnEditedCellIsWrittenToTheFileAndUndone)
{
    list->SortByColumn(0);   // descending: row 0 is the last record
    const int id = list->GetSortKeys().front();
    const int before = StoredNum(id);
    EditCell(0, 2, "77", VK_RETURN);
    EXPECT_EQ(StoredNum(id), 77);
    EXPECT_EQ(list->GetItemText(0, 2), "77");
    EXPECT_TRUE(records.map.IsModified());

    records.layer->Undo();
    EXPECT_EQ(StoredNum(id), before);
    records.layer->Redo();
    EXPECT_EQ(StoredNum(id), 77);

    // The text field takes any text, quotes included.
    EditCell(1, 1, "O'Neill", VK_RETURN);
    const int next = list->GetSortKeys()[1];
    EXPECT_EQ(records.Count(("select count(*) from _MapMetaData where NAME='O''Neill' and mapeID=" +
                             std::to_string(next)).c_str()),
              1);
}

TEST_F(EditTest, NoValueEscapeAndALockedLayerChangeNothing)
{
    const int id = list->GetSortKeys().front();
    const int before = StoredNum(id);
    {
        BoxRecorder boxes;
        for (const char* bad : {"abc", "12x", "99999999999"})
            EditCell(0, 2, bad, VK_RETURN);
        EXPECT_EQ(boxes.boxes.size(), 3u);
    }
    EXPECT_EQ(StoredNum(id), before);
    EditCell(0, 2, "55", VK_ESCAPE);
    EXPECT_EQ(StoredNum(id), before);
    EXPECT_FALSE(records.map.IsModified());

    EXPECT_FALSE(list->StartEdit(0, 0));   // the ID is never edited
    list->SetEditable(FALSE);
    EXPECT_FALSE(list->StartEdit(0, 2));
}

} // namespace
