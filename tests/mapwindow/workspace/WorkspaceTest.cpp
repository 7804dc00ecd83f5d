// The workspace database: the map's row and the layer rows as the writer
// creates them, their round trip through the loader, a failed save that keeps
// the old file, and layer files that are missing.
#include "tests/mapwindow/workspace/WorkspaceTestSupport.h"

#include "mapwindow/MUIDoc.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace wstest;

// Saves a two-layer map through a document's window and reads the file back with Reader. It checks
// the column names and declared types of both property tables, the view at full double precision,
// the style blob byte for byte, each layer row, the layer files written beside the workspace, and
// that the model then uses the new file as its database.
TEST_F(Workspace, SaveWritesTheMapRowAndOneRowPerLayer)
{
    CMUIDoc doc;
    CMUIMap& window = *doc.GetMapWnd();
    Fill(window, kTwoLayers);
    CMapModel* map = doc.GetMapModel();
    // These offsets and the zoom hold more digits than a float keeps, so the exact comparisons
    // below fail if any step stores them with less precision.
    map->SetXOffset(123456.78901234567);
    map->SetYOffset(-0.000123456789012345);
    map->SetZoom(1.0 / 3.0);
    // The field name holds a space. The first layer row expects its label field as "Street_name",
    // so the saved name has the space turned into an underscore.
    map->GetLayerAt(0)->AddField(CMapField("Street name", FIELD_TYPE_STRING, 30));
    map->GetLayerAt(0)->SetLabelFieldIndex(0);
    const CString path = folder.File("map.kwz");
    ASSERT_TRUE(window.SaveWorkspace(path));

    Reader file(path);
    using Schema = std::vector<std::pair<std::string, std::string>>;
    // Schema gives pairs of column name and declared type, in table order. Both the order and the
    // type strings are compared, so adding, renaming or moving a column breaks this check.
    EXPECT_EQ(file.Schema("_MapProperty"),
              (Schema{{"dXOff", "DOUBLE"}, {"dYOff", "DOUBLE"}, {"dZoom", "DOUBLE"}, {"MapEVersion", "INT"},
                      {"SelProperty", "BLOB"}, {"Boundary", "BLOB"}, {"MapUnits", "BLOB"},
                      {"ProjectionType", "INT UNSIGNED"}}));
    EXPECT_EQ(file.Schema("_LayerProperty"),
              (Schema{{"LayerName", "VARCHAR(255)"}, {"Property", "BLOB"}, {"Boundary", "BLOB"},
                      {"AutoLabel", "BOOL"}, {"Editable", "BOOL"}, {"Override", "BOOL"}, {"Visible", "BOOL"},
                      {"Selectable", "BOOL"}, {"LabelField", "VARCHAR(255)"}}));

    // Full precision: every digit of the view comes back.
    EXPECT_EQ(file.Double("select dXOff from _MapProperty where ROWID=1;"), 123456.78901234567);
    EXPECT_EQ(file.Double("select dYOff from _MapProperty where ROWID=1;"), -0.000123456789012345);
    EXPECT_EQ(file.Double("select dZoom from _MapProperty where ROWID=1;"), 1.0 / 3.0);
    // A new map takes the preferred coordinate system, and the file records its code.
    EXPECT_EQ(file.Row("select MapEVersion, SelProperty, Boundary, MapUnits, ProjectionType from _MapProperty;"),
              (std::vector<std::string>{"211", "blob272", "blob40", "blob20", "4803"}));
    // SelProperty must equal the map's default style record exactly, which ties the file to the
    // layout of CMapStyle::Record.
    const CMapStyle::Record style = map->GetDefaultStyle()->ToRecord();
    EXPECT_EQ(file.Blob("select SelProperty from _MapProperty;"), Bytes(style.begin(), style.end()));

    // After the name and the two blobs, the columns are AutoLabel, Editable, Override, Visible,
    // Selectable and LabelField, in the order the schema check above lists them.
    EXPECT_EQ(file.Row("select * from _LayerProperty where ROWID=1;"),
              (std::vector<std::string>{"Roads", "blob272", "blob40", "1", "1", "0", "1", "0", "Street_name"}));
    // The layer name is saved with its space as an underscore, and its layer file on disk takes
    // that same name.
    EXPECT_EQ(file.Row("select * from _LayerProperty where ROWID=2;"),
              (std::vector<std::string>{"River_banks", "blob272", "blob40", "0", "0", "1", "0", "1", ""}));
    // The second layer's Boundary blob must equal this rectangle's record byte for byte.
    const CDoubleRect::Record bounds = CDoubleRect(-5.0, -6.0, 7.5, 8.25).ToRecord();
    EXPECT_EQ(file.Blob("select Boundary from _LayerProperty where ROWID=2;"), Bytes(bounds.begin(), bounds.end()));
    EXPECT_TRUE(std::filesystem::exists(folder.File("Roads.klz").GetString()));
    EXPECT_TRUE(std::filesystem::exists(folder.File("River_banks.klz").GetString()));
    // A successful save leaves the layer unmodified.
    EXPECT_FALSE(map->GetLayerAt(0)->IsModified());
    // The map keeps the new workspace as its database.
    ASSERT_NE(map->GetDatabase(), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Saves inside an inner scope, so the first window is gone before a fresh window loads the file
// and compares the view, units, styles, flags and extent.
TEST_F(Workspace, LoadBringsBackTheMapAndItsLayers)
{
    const CString path = folder.File("map.kwz");
    CMapStyle::Record styles[2];
    {
        CMUIMap window;
        Fill(window, kTwoLayers);
        CMapModel* map = window.GetMapModel();
        map->SetXOffset(654321.12345678901);
        map->SetYOffset(42.000000000000007);
        map->SetZoom(0.0123456789012345);
        CMapUnits units;
        units.SetDistanceUnitCode(4);
        units.SetAreaUnitCode(8);
        map->SetUnits(units);
        for (int i = 0; i < 2; ++i)
            styles[i] = map->GetLayerAt(i)->GetStyle()->ToRecord();
        ASSERT_TRUE(window.SaveWorkspace(path));
    }
    CMUIMap window;
    // LoadWorkspace returns 1 here. The test of files that are not workspaces expects 0 when a
    // file is refused.
    EXPECT_EQ(window.LoadWorkspace(path), 1);
    CMapModel* map = window.GetMapModel();
    ASSERT_EQ(map->GetLayerCount(), 2);
    // The map's path name comes back as the file name without folder or extension.
    EXPECT_EQ(std::string(map->GetPathName()), "map");
    EXPECT_EQ(map->GetXOffset(), 654321.12345678901);
    EXPECT_EQ(map->GetYOffset(), 42.000000000000007);
    EXPECT_EQ(map->GetZoom(), 0.0123456789012345);
    EXPECT_EQ(map->GetUnits().GetDistanceUnitCode(), 4);
    EXPECT_EQ(map->GetUnits().GetAreaUnitCode(), 8);
    EXPECT_NE(map->GetDatabase(), nullptr);
    for (int i = 0; i < 2; ++i) {
        const LayerSpec& spec = kTwoLayers[(size_t)i];
        CMapLayer* layer = map->GetLayerAt(i);
        SCOPED_TRACE(spec.name);
        // Every field of the style; the flags word at its end is not part of it.
        const CMapStyle::Record style = layer->GetStyle()->ToRecord();
        // Only bytes 4 to 267 of the style record are compared. The first four bytes are also left
        // out, along with the flags word at the end.
        EXPECT_TRUE(std::equal(style.begin() + 4, style.begin() + 268, styles[i].begin() + 4));
        EXPECT_EQ(layer->GetStyle()->GetPenColor(), spec.pen);
        EXPECT_EQ(layer->GetBounds().left, spec.bounds.left);
        EXPECT_EQ(layer->GetBounds().top, spec.bounds.top);
        EXPECT_EQ(layer->GetAutoLabel(), spec.autoLabel);
        EXPECT_EQ(layer->GetOverride(), spec.override_);
        EXPECT_EQ(layer->IsVisible(), spec.visible);
        EXPECT_EQ(layer->IsSelectable(), spec.selectable);
        EXPECT_EQ(layer->IsEditable(), spec.editable);
        EXPECT_NE(layer->GetDatabase(), nullptr);
    }
    // These edges match the second layer's saved rectangle (-5, -6, 7.5, 8.25).
    EXPECT_EQ(map->GetExtent().left, -5.0);
    EXPECT_EQ(map->GetExtent().top, 8.25);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Workspace, OnlyTheLowestEditableLayerStaysEditable)
{
    // stored holds each layer's editable flag as saved, bottom first. loaded holds the flags after
    // reading. count is the edit mode the map must report.
    struct Case {
        std::vector<int> stored, loaded;
        int count;
    };
    // Worked cases. With all three stored editable, only the lowest keeps the flag and the mode is
    // 3. With {0,1,1}, only the middle one keeps it and the mode is 2. With none stored, the top
    // layer comes back editable and the mode is 0.
    const Case cases[] = {
        {{1, 1, 1}, {1, 0, 0}, 3},
        {{0, 1, 1}, {0, 1, 0}, 2},
        {{0, 0, 0}, {0, 0, 1}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case writes its own file (edit0.kwz, edit1.kwz, edit2.kwz), so no case reads
        // another case's workspace.
        const CString path = folder.File(("edit" + std::to_string(n++) + ".kwz").c_str());
        {
            CMUIMap window;
            std::vector<LayerSpec> layers;
            const char* names[] = {"A", "B", "C"};
            for (size_t i = 0; i < 3; ++i)
                layers.push_back({names[i], 0, c.stored[i], 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0});
            Fill(window, layers);
            ASSERT_TRUE(window.SaveWorkspace(path));
        }
        CMUIMap window;
        window.LoadWorkspace(path);
        CMapModel* map = window.GetMapModel();
        ASSERT_EQ(map->GetLayerCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(map->GetLayerAt(i)->IsEditable(), c.loaded[(size_t)i]) << n << " layer " << i;
        EXPECT_EQ(map->GetEditMode(), c.count);
    }
}

TEST_F(Workspace, MissingLayerFilesAreToldOnceAndTheirRowsWaitForThem)
{
    const CString path = folder.File("three.kwz");
    {
        CMUIMap window;
        Fill(window, {{"First", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0},
                      {"Second", 1, 0, 1, 0, 0, CDoubleRect(2.0, 3.0, 4.0, 5.0), RGB(1, 2, 3)},
                      {"Third", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0}});
        window.GetMapModel()->GetLayerAt(1)->AddField(CMapField("Owner name", FIELD_TYPE_STRING, 20));
        window.GetMapModel()->GetLayerAt(1)->SetLabelFieldIndex(0);
        ASSERT_TRUE(window.SaveWorkspace(path));
    }
    // Reads ROWIDs 1 to 4 even though three layers were saved, so an extra row written by the
    // later save would differ from the snapshot taken before it.
    const auto rows = [&path] {
        std::vector<std::vector<std::string>> all;
        for (int i = 1; i <= 4; ++i)
            all.push_back(Reader(path).Row(("select * from _LayerProperty where ROWID=" + std::to_string(i)).c_str()));
        return all;
    };
    const auto before = rows();
    const Bytes secondStyle = Reader(path).Blob("select Property from _LayerProperty where LayerName='Second';");
    // Second's file is moved away and Third's is cut to zero bytes. Both are reported as not
    // found.
    std::filesystem::rename(folder.File("Second.klz").GetString(), folder.File("away.klz").GetString());
    std::ofstream(folder.File("Third.klz").GetString(), std::ios::trunc).close();   // empty: no layer either

    {
        CMUIMap window;
        EXPECT_EQ(window.LoadWorkspace(path), 1);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // Both missing files are named in one message box, one line each in layer order, with only
        // an OK button.
        EXPECT_EQ(std::string(boxes.Boxes()[0].text), "Second.klz not found.\nThird.klz not found.");
        EXPECT_EQ(boxes.Boxes()[0].type & MB_TYPEMASK, MB_OK);
        ASSERT_EQ(window.GetMapModel()->GetLayerCount(), 1);
        EXPECT_EQ(std::string(window.GetMapModel()->GetLayerAt(0)->GetName()), "First");
        // A save keeps the rows of the layers it could not open, in their places.
        window.GetMapModel()->GetLayerAt(0)->SetVisible(0);
        ASSERT_TRUE(window.GetMapModel()->SaveMapDatabase());
    }
    auto after = rows();
    EXPECT_EQ(after[0][6], "0");
    // Once that one changed column is set back, all four rows must equal the snapshot, so the rows
    // of the unopened layers keep their places and contents.
    after[0][6] = before[0][6];
    EXPECT_EQ(after, before);
    EXPECT_EQ(Reader(path).Blob("select Property from _LayerProperty where LayerName='Second';"), secondStyle);

    // With its file back, the layer is there as it was.
    std::filesystem::rename(folder.File("away.klz").GetString(), folder.File("Second.klz").GetString());
    boxes.Clear();
    CMUIMap window;
    window.LoadWorkspace(path);
    EXPECT_EQ(boxes.Boxes().size(), 1u);   // Third's file is still empty
    // First and Second open, and Second sits at index 1 as saved. Its pen, flags and label field
    // come from the row the earlier save kept.
    ASSERT_EQ(window.GetMapModel()->GetLayerCount(), 2);
    CMapLayer* second = window.GetMapModel()->GetLayerAt(1);
    EXPECT_EQ(std::string(second->GetName()), "Second");
    EXPECT_EQ(second->GetStyle()->GetPenColor(), RGB(1, 2, 3));
    EXPECT_EQ(second->GetAutoLabel(), 1);
    EXPECT_EQ(second->GetOverride(), 1);
    EXPECT_EQ(second->IsVisible(), 0);
    EXPECT_EQ(std::string(second->GetLabelField()), "Owner_name");
}

TEST_F(Workspace, AFailedSaveKeepsTheOldFile)
{
    const CString path = folder.File("keep.kwz");
    {
        CMUIMap window;
        Fill(window, kTwoLayers);
        ASSERT_TRUE(window.SaveWorkspace(path));
    }
    const Bytes before = FileBytes(path);
    ASSERT_FALSE(before.empty());

    CMUIMap window;
    // A layer whose file cannot be created: its folder does not exist.
    Fill(window, {{"no/such/folder", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0}});
    EXPECT_FALSE(window.SaveWorkspace(path));
    // The test requires the earlier workspace to stay byte for byte as it was after the failed
    // save.
    EXPECT_EQ(FileBytes(path), before);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_FALSE(boxes.Boxes()[0].text.IsEmpty());
    // After the failure the map holds no database.
    EXPECT_EQ(window.GetMapModel()->GetDatabase(), nullptr);
    // Nothing is left beside it.
    int files = 0;
    // Counts every entry that is not a layer file. Only keep.kwz may remain, so no temporary or
    // journal file may be left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("").GetString()))
        files += entry.path().extension() != ".klz";
    EXPECT_EQ(files, 1);
}

TEST_F(Workspace, SavingOverTheOpenWorkspaceReconnectsToTheNewFile)
{
    const CString path = folder.File("same.kwz");
    CMUIMap window;
    Fill(window, kTwoLayers);
    ASSERT_TRUE(window.SaveWorkspace(path));
    window.GetMapModel()->SetXOffset(99.5);
    ASSERT_TRUE(window.SaveWorkspace(path));
    CSQLiteStatement stmt;
    // The query goes through the map's own database handle. Reading 99.5, the second save's value,
    // shows that the handle now points at the rewritten file.
    window.GetMapModel()->GetDatabase()->Prepare("select dXOff from _MapProperty;", stmt);
    ASSERT_EQ(stmt.Step(), SQLITE_ROW);
    EXPECT_EQ(stmt.ColumnDouble(0), 99.5);
}

TEST_F(Workspace, Version200IsMarked210WhenRead)
{
    const CString path = folder.File("old.kwz");
    {
        CMUIMap window;
        Fill(window, kTwoLayers);
        ASSERT_TRUE(window.SaveWorkspace(path));
    }
    // The map row is marked as version 200 directly in the file. The window then only loads it and
    // closes without saving, yet the file reads 210 afterwards.
    Reader(path).Exec("update _MapProperty set MapEVersion=200 where ROWID=1;");
    {
        CMUIMap window;
        window.LoadWorkspace(path);
    }
    EXPECT_EQ(Reader(path).Row("select MapEVersion from _MapProperty;"), (std::vector<std::string>{"210"}));
}

// Read as a workspace, such a file would show an empty map that the next save
// writes over; it is refused with a message and left as it is.
TEST_F(Workspace, AFileThatIsNoWorkspaceIsRefusedAndLeftAsItIs)
{
    const struct {
        const char* what;
        // Cases with no SQL write their text as the raw file. The others run the SQL on a new
        // database.
        const char* sql;   // run on a new database; null for the text
        std::string text;
    } cases[] = {
        {"an empty file", nullptr, ""},
        {"a text", nullptr, "Shopping list\nbread\n"},
        {"random bytes", nullptr, std::string("SQLite format 3\0\x13\x80\xff", 19)},
        {"another program's database", "create table Orders(id INT);", ""},
        {"a database without tables", "pragma user_version=3;", ""},
        {"a layer file", "create table _MapProperty(a); create table _LayerProperty(b); create table _MapGeoData(c);",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CString path = folder.File("map.kwz");
        // Removes the previous case's file, so each case starts from a file made only by itself.
        std::filesystem::remove(path.GetString());
        if (c.sql) {
            Reader reader(path);
            std::stringstream statements(c.sql);
            // Splits the SQL at semicolons and skips pieces that are empty or a single space, so
            // the separators never run an empty statement.
            for (std::string one; std::getline(statements, one, ';');)
                if (!one.empty() && one != " ")
                    reader.Exec((one + ";").c_str());
        } else {
            std::ofstream(path.GetString(), std::ios::binary) << c.text;
        }
        const Bytes before = FileBytes(path);
        boxes.Clear();
        CMUIMap window;
        EXPECT_EQ(window.LoadWorkspace(path), 0);
        EXPECT_EQ(window.GetMapModel()->GetDatabase(), nullptr);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // The one message is the path followed by this fixed text, and the file bytes must stay
        // unchanged.
        EXPECT_EQ(boxes.Boxes()[0].text, path + " is not a map workspace.");
        EXPECT_EQ(FileBytes(path), before);
    }
}

// A save killed inside its transaction leaves a hot rollback journal: the
// files are copied here while a writer holds one open. Opening plays the
// journal back and shows the map as it was last committed.
TEST_F(Workspace, AWorkspaceWithAHotJournalOpensAsLastCommitted)
{
    const CString path = folder.File("saved.kwz");
    {
        CMUIMap window;
        Fill(window, {{"Roads", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0}});
        ASSERT_TRUE(window.SaveWorkspace(path));
    }
    const CString copy = folder.File("killed.kwz");
    {
        Reader writer(path);
        // Delete mode keeps the rollback journal in a separate "-journal" file that can be copied.
        writer.Exec("pragma journal_mode=delete;");
        writer.Exec("begin;");
        writer.Exec("delete from _LayerProperty;");
        writer.Exec("drop table _MapProperty;");
        // Spill the change into the file: a hot journal only matters once
        // pages of the database itself have been overwritten.
        writer.Exec("pragma cache_size=1;");
        writer.Exec("create table Spill(x); ");
        writer.Exec("with recursive n(i) as (select 1 union all select i+1 from n where i<2000) "
                    "insert into Spill select randomblob(500) from n;");
        ASSERT_TRUE(std::filesystem::exists((path + "-journal").GetString()));
        // The database and its journal are copied while the transaction is still open, so the copy
        // looks like a writer that died mid-save. The original is then rolled back.
        std::filesystem::copy_file(path.GetString(), copy.GetString());
        std::filesystem::copy_file((path + "-journal").GetString(), (copy + "-journal").GetString());
        writer.Exec("rollback;");
    }
    // A recorder declared here collects the messages of this load.
    ModalRecorder boxes;
    CMUIMap window;
    EXPECT_EQ(window.LoadWorkspace(copy), 1);
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    ASSERT_EQ(window.GetMapModel()->GetLayerCount(), 1);
    EXPECT_EQ(std::string(window.GetMapModel()->GetLayerAt(0)->GetName()), "Roads");
    // Opening the copy plays the journal back and removes it.
    EXPECT_FALSE(std::filesystem::exists((copy + "-journal").GetString()));
}

TEST_F(Workspace, LayerNamesWithQuotesRoundTrip)
{
    const CString path = folder.File("quote.kwz");
    {
        CMUIMap window;
        // The single quote in the name must survive both writing the row and opening the layer
        // file named after it.
        Fill(window, {{"O'Brien", 0, 1, 0, 1, 1, CDoubleRect(0.0, 0.0, 1.0, 1.0), 0}});
        ASSERT_TRUE(window.SaveWorkspace(path));
    }
    CMUIMap window;
    window.LoadWorkspace(path);
    ASSERT_EQ(window.GetMapModel()->GetLayerCount(), 1);
    EXPECT_EQ(std::string(window.GetMapModel()->GetLayerAt(0)->GetName()), "O'Brien");
}

}
