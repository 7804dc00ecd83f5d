// Editing records in the Browse Data bar: a cell of an editable layer edited in
// place reaches the layer file (checked by reading the file itself), marks the
// map modified and is undone by the layer's undo, which the list then shows; a
// text that is no value of the field (a BOOL's included), Escape and a layer
// that is not editable change nothing; records written elsewhere show as they
// are now.
#include "mapwindow/BrowseDataBar.h"
#include "tests/mapwindow/browse/BrowseTestSupport.h"

#include "core/MapField.h"
#include "core/MapFieldValue.h"
#include "model/layers/MapNotify.h"
#include "model/layers/MapObject.h"
#include "platform/controls/CHeaderCtrl.h"
#include "platform/frames/CFrameWnd.h"
#include "platform/wnd/WndTestInput.h"

#include <algorithm>
#include <memory>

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

    // The text the list shows in the cell, read as a paint reads it.
    CString Shown(int row, int column)
    {
        list->RedrawItems(row, row);
        list->UpdateWindow();
        AfxTestProcessEvents();
        return list->GetItemText(row, column);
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
        for (const char* bad : {"abc", "12x", "9223372036854775808", "1e400"})
            EditCell(0, 2, bad, VK_RETURN);
        ASSERT_EQ(boxes.boxes.size(), 4u);
        // Named with the field and what it takes, as the Data page says it.
        EXPECT_EQ(boxes.boxes[2].text, "\"9223372036854775808\" does not fit the field NUM (INTEGER), which takes whole "
                                  "numbers from -9223372036854775808 to 9223372036854775807, or no value.");
    }
    EXPECT_EQ(StoredNum(id), before);
    EditCell(0, 2, "55", VK_ESCAPE);
    EXPECT_EQ(StoredNum(id), before);
    EXPECT_FALSE(records.map.IsModified());

    EXPECT_FALSE(list->StartEdit(0, 0));   // the ID is never edited
    list->SetEditable(FALSE);
    EXPECT_FALSE(list->StartEdit(0, 2));
}

// The report list's editor keys in the record list: Tab writes and goes on to
// the next value cell (past the ID), Down to the same cell of the next record,
// a click elsewhere writes too; a record beyond the rows shown is read alone.
TEST_F(EditTest, EditorKeysWriteAndMoveBetweenValueCells)
{
    const int first = list->GetSortKeys()[0], second = list->GetSortKeys()[1];
    ASSERT_TRUE(list->StartEdit(0, 1));
    CEdit* edit = list->GetEditWnd();
    edit->SetWindowText("tabbed");
    AfxTestKeyStroke(edit->m_hWnd, VK_TAB, "\t");
    EXPECT_EQ(records.Count(("select count(*) from _MapMetaData where NAME='tabbed' and mapeID=" +
                             std::to_string(first)).c_str()),
              1);
    EXPECT_EQ(list->GetEditItem(), 0);
    EXPECT_EQ(list->GetEditSubItem(), 2);
    edit->SetWindowText("41");
    AfxTestKeyStroke(edit->m_hWnd, VK_TAB, "\t");   // the last column: on past the ID to NAME
    EXPECT_EQ(StoredNum(first), 41);
    EXPECT_EQ(list->GetEditSubItem(), 1);
    AfxTestKeyStroke(edit->m_hWnd, VK_DOWN);
    EXPECT_EQ(list->GetEditItem(), 1);
    edit->SetWindowText("down");
    list->SetFocus();   // leaving the cell keeps the text
    AfxTestProcessEvents();
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(records.Count(("select count(*) from _MapMetaData where NAME='down' and mapeID=" +
                             std::to_string(second)).c_str()),
              1);

    // The last record, far below the rows shown: the editor shows its value,
    // read alone, and the rows shown stay cached.
    const int cachedFirst = list->GetCacheFirst(), cachedLast = list->GetCacheLast();
    const long long read = list->GetRowsRead();
    ASSERT_TRUE(list->StartEdit(29, 2));
    CString text;
    list->GetEditWnd()->GetWindowText(text);
    EXPECT_EQ(text, "29");
    EXPECT_EQ(list->GetRowsRead() - read, 1);
    EXPECT_EQ(list->GetCacheFirst(), cachedFirst);
    EXPECT_EQ(list->GetCacheLast(), cachedLast);
    list->EndEdit(FALSE);
}

TEST_F(EditTest, UndoAndRedoShowTheRecordAsItIsNow)
{
    const int id = list->GetSortKeys().front();
    const CString before = Shown(0, 2);
    EditCell(0, 2, "77", VK_RETURN);
    ASSERT_EQ(Shown(0, 2), "77");
    records.layer->Undo();
    AfxTestProcessEvents();
    EXPECT_EQ(StoredNum(id), atoi(before));
    EXPECT_EQ(Shown(0, 2), before);
    records.layer->Redo();
    AfxTestProcessEvents();
    EXPECT_EQ(Shown(0, 2), "77");
    // A later edit shows at once too.
    EditCell(0, 2, "78", VK_RETURN);
    EXPECT_EQ(Shown(0, 2), "78");
}

TEST_F(EditTest, RecordsWrittenElsewhereShowAsTheyAreNow)
{
    const int id = list->GetSortKeys().front();
    ASSERT_EQ(Shown(0, 1), "name0");
    // A value changed by the map's own commands, as the properties dialog does.
    std::unique_ptr<CMapObject> object(records.layer->LoadObject(id, TRUE));
    ASSERT_NE(object, nullptr);
    object->SetAttributeText(0, "renamed");
    object->SetAttributesModified(TRUE);
    object->SaveChanges();
    records.map.NotifyParent(MAPA_OBJECT_CHANGED, object.get(), 0);
    EXPECT_EQ(Shown(0, 1), "renamed");

    // An object added: the list holds one row more, its values shown.
    const int count = list->GetItemCount();
    CMapRectangle box;
    box.SetRect(500.0, 0.0, 505.0, 5.0);
    box.SetLayer(records.layer);
    for (int f = 0; f < records.layer->GetFieldCount(); ++f)
        box.AddAttribute(CMapFieldValue(records.layer->GetField(f)));
    box.SetAttributeText(0, "added");
    records.layer->AddObject(&box, FALSE);
    records.map.NotifyParent(MAPA_OBJECT_ADDED, &box, 0);
    AfxTestProcessEvents();
    ASSERT_EQ(list->GetItemCount(), count + 1);
    const auto& keys = list->GetSortKeys();
    const int row = (int)(std::find(keys.begin(), keys.end(), box.GetMapeID()) - keys.begin());
    ASSERT_LT(row, (int)keys.size());
    list->EnsureVisible(row, FALSE);
    EXPECT_EQ(Shown(row, 1), "added");

    // The first record removed, as Delete does: its row goes.
    std::unique_ptr<CMapObject> removed(records.layer->LoadObject(id, TRUE));
    ASSERT_NE(removed, nullptr);
    records.layer->RemoveObject(removed.get());
    records.map.NotifyParent(MAPA_OBJECT_CHANGED, removed.get(), 0);
    AfxTestProcessEvents();
    EXPECT_EQ(list->GetItemCount(), count);
    EXPECT_EQ(std::count(list->GetSortKeys().begin(), list->GetSortKeys().end(), id), 0);
}

TEST_F(EditTest, ABoolCellTakesTheFormsItsTypeReadsAndRefusesOthers)
{
    CMapLayer* layer = records.layer;
    const CString oldColumns = layer->GetMetaDataColumns();
    layer->AddField(CMapField("OK", FIELD_TYPE_BOOL, 1));
    layer->RebuildMetaDataTable(oldColumns, {"mapeID", "NAME", "NUM"}, layer->GetMetaDataColumns());
    records.map.NotifyParent(MAPA_LAYER_BUILT, layer, 0);
    AfxTestProcessEvents();
    ASSERT_EQ(list->GetHeaderCtrl()->GetItemCount(), 4);
    const int id = list->GetSortKeys().front();
    const auto stored = [&] {
        // -1: no value (NULL), which the cell can be made again.
        return records.Count(("select coalesce(OK='T', -1) from _MapMetaData where mapeID=" + std::to_string(id)).c_str());
    };
    struct Case {
        const char* typed;
        bool taken;
        int isTrue;
    };
    for (const Case& c : {Case{"true", true, 1}, Case{" f ", true, 0}, Case{"T", true, 1}, Case{"yes", true, 1},
                          Case{"1", false, 1}, Case{"FALSE", true, 0}, Case{"no", true, 0}, Case{"?", false, 0},
                          Case{"Y", true, 1}, Case{"", true, -1}}) {
        BoxRecorder boxes;
        EditCell(0, 3, c.typed, VK_RETURN);
        EXPECT_EQ(boxes.boxes.size(), c.taken ? 0u : 1u) << c.typed;
        EXPECT_EQ(stored(), c.isTrue) << c.typed;
    }
}

} // namespace
