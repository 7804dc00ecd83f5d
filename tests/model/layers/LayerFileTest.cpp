// Layer files as wholes: the exact schema, the first and later openings, the
// round trip of every kind of object, saving (which commits, writes the index
// even when empty, and survives open statements), creation that is complete or
// absent, refusal of what is not a layer file, old versions, fields read back,
// each layer's own bounds, and what reaches the disk across processes.
#include "tests/model/layers/LayersTestSupport.h"

#include "core/SQLiteException.h"
#include "model/layers/LayerFileCheck.h"
#include "model/objects/MapArc.h"
#include "model/objects/MapSpline.h"
#include "model/layers/RowStatements.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Reads the whole file in binary into a string so that callers can compare a file's bytes before
// and after an operation; callers only pass paths that exist as regular files.
std::string FileBytes(const CString& path)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The CREATE statements are compared as SQLite stores their text, so any change in spacing, column
// order or declared type in the writer fails here. Row 1 must also carry version 212 and records
// of fixed lengths: 272, 40 and 20 bytes.
TEST_F(LayerTest, SchemaIsTheLayerFileFormatWordForWord)
{
    RawFile raw(path);
    EXPECT_EQ(raw.Text("select sql from sqlite_master where name='_MapProperty';"),
              "CREATE TABLE _MapProperty(dXOff DOUBLE, dYOff DOUBLE, dZoom DOUBLE, MapEVersion INT, SelProperty BLOB, "
              "Boundary BLOB, MapUnits BLOB, ProjectionType INT UNSIGNED)");
    EXPECT_EQ(raw.Text("select sql from sqlite_master where name='_MapGeoData';"),
              "CREATE TABLE _MapGeoData(mapeID INTEGER PRIMARY KEY,mapeLabelProp BLOB, mapeLabelText VARCHAR(255), "
              "mapeProperty BLOB, mapeBoundary BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute INT "
              "UNSIGNED, mapeSelHandle INT)");
    EXPECT_EQ(raw.Text("select sql from sqlite_master where name='_MapMetaData';"),
              "CREATE TABLE _MapMetaData (mapeID INTEGER PRIMARY KEY)");
    EXPECT_EQ(raw.Int("select MapEVersion from _MapProperty where ROWID=1;"), 212);
    EXPECT_EQ(raw.Int("select length(SelProperty) from _MapProperty where ROWID=1;"), 272);
    EXPECT_EQ(raw.Int("select length(Boundary) from _MapProperty where ROWID=1;"), 40);
    EXPECT_EQ(raw.Int("select length(MapUnits) from _MapProperty where ROWID=1;"), 20);
}

// Row 2 of _MapProperty holds the index. It is present, but NULL, as soon as a new file has been
// opened once. After a save it holds one fixed-size entry per indexed object: two boxes give 2 ×
// 48 = 96 bytes.
TEST_F(LayerTest, FirstOpeningAppendsTheIndexRowAndLaterOnesReadIt)
{
    // SetUp opened the new file once: row 2 exists, NULL for a layer without indexed objects.
    {
        RawFile raw(path);
        EXPECT_EQ(raw.Int("select count(*) from _MapProperty;"), 2);
        EXPECT_EQ(raw.Text("select SelProperty from _MapProperty where ROWID=2;"), "<null>");
    }
    const int a = AddBoxId(0, 0, 10, 10);
    const int b = AddBoxId(20, 20, 30, 30);
    SaveAndReopen();
    {
        RawFile raw(path);
        EXPECT_EQ(raw.Int("select length(SelProperty) from _MapProperty where ROWID=2;"), 2 * 48);
    }
    // The ids come back in the order the boxes were added, a before b.
    CArray<int, int> ids;
    layer->GetAllIDs(ids, true);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(ids[0], a);
    EXPECT_EQ(ids[1], b);
}

TEST_F(LayerTest, EveryKindRoundTripsWithStyleLabelAndValues)
{
    // With auto-labelling on, the node's label text below must still be written and read back as
    // set.
    layer->SetAutoLabel(1);
    CMapNode* node = AddNode(5, 6);
    node->GetOwnStyle()->SetPenColor(RGB(1, 2, 3));
    node->GetLabel()->SetText("well 1");
    node->SetAttributeText(0, "x");   // no fields: ignored
    // Writes the node's changed style and label to its row. Without this the changes made after
    // AddNode would not reach the file.
    layer->RewriteObject(node);

    // The apostrophe and the CR LF pair test quoting and line endings. The raw check further down
    // expects the stored text to match byte for byte.
    auto* text = new CMapText;
    text->SetText("O'Neil\r\nline 2");
    text->PlaceAt(CDoubleRect(40.0, 40.0, 60.0, 50.0), 1.0);
    layer->AddObject(text, TRUE);

    auto arc = std::make_unique<CMapArc>(MAP_OBJECT_PIE);
    arc->SetEllipseRect(CDoubleRect(0.0, 0.0, 20.0, 10.0));
    arc->SetFirstEndPoint(CFloatPoint(20, 5));
    arc->SetSecondEndPoint(CFloatPoint(10, 10));
    layer->AddObject(arc.get(), TRUE);
    auto spline = std::make_unique<CMapSpline>();
    spline->SetControlPoints({CFloatPoint(1, 1), CFloatPoint(4, 8), CFloatPoint(9, 2)});
    layer->AddObject(spline.get(), TRUE);

    std::unique_ptr<TestBox> box(AddBox(10, 20, 30, 40, RGB(9, 8, 7)));
    box->GetLabel()->SetText("box");
    layer->RewriteObject(box.get());
    const int boxId = box->GetMapeID();
    const int nodeId = node->GetMapeID();
    const int textId = text->GetMapeID();

    SaveAndReopen();
    // The node and the text are the only two of the five objects held in the layer's point list.
    ASSERT_EQ(layer->GetPointObjects().GetCount(), 2);
    CMapObject* loadedNode = layer->LoadObject(nodeId, TRUE);
    ASSERT_NE(loadedNode, nullptr);
    ASSERT_EQ(loadedNode->GetType(), MAP_OBJECT_NODE);
    EXPECT_EQ(static_cast<CMapNode*>(loadedNode)->GetPosition().x, 5.0f);
    EXPECT_EQ(loadedNode->GetStyle()->GetPenColor(), RGB(1, 2, 3));
    EXPECT_EQ(loadedNode->GetLabelText(), "well 1");
    CMapObject* loadedText = layer->LoadObject(textId, TRUE);
    ASSERT_NE(loadedText, nullptr);
    EXPECT_EQ(static_cast<CMapText*>(loadedText)->GetText(), "O'Neil\r\nline 2");

    std::unique_ptr<CMapObject> loadedBox(layer->LoadObject(boxId, TRUE));
    ASSERT_NE(loadedBox, nullptr);
    EXPECT_EQ(loadedBox->GetBoundary(), CDoubleRect(10.0, 20.0, 30.0, 40.0));
    EXPECT_EQ(loadedBox->GetStyle()->GetBrushColor(), RGB(9, 8, 7));
    EXPECT_EQ(loadedBox->GetLabelText(), "box");
    std::unique_ptr<CMapObject> loadedArc(layer->LoadObject(arc->GetMapeID(), TRUE));
    ASSERT_NE(loadedArc, nullptr);
    ASSERT_EQ(loadedArc->GetType(), MAP_OBJECT_PIE);
    EXPECT_EQ(static_cast<CMapArc*>(loadedArc.get())->GetEllipseRect(), CDoubleRect(0.0, 0.0, 20.0, 10.0));
    EXPECT_EQ(static_cast<CMapArc*>(loadedArc.get())->GetSecondEndPoint().y, 10.0f);
    std::unique_ptr<CMapObject> loadedSpline(layer->LoadObject(spline->GetMapeID(), TRUE));
    ASSERT_NE(loadedSpline, nullptr);
    ASSERT_EQ(loadedSpline->GetType(), MAP_OBJECT_SPLINE);
    const auto& points = static_cast<CMapSpline*>(loadedSpline.get())->GetControlPoints();
    ASSERT_EQ(points.GetSize(), 3);
    EXPECT_EQ(points[1].x, 4.0f);
    // The other three objects (box, arc and spline) are the ones in the index: five objects minus
    // the two in the point list.
    EXPECT_EQ(layer->GetIndex().Count(), 3);

    // The layer's bounds must equal the union of all five objects' boundaries, both those in the
    // point list and those in the index.
    CDoubleRect bounds = loadedNode->GetBoundary();
    bounds.UnionOrAssign(arc->GetBoundary());
    bounds.UnionOrAssign(spline->GetBoundary());
    bounds.UnionOrAssign(loadedText->GetBoundary());
    bounds.UnionOrAssign(loadedBox->GetBoundary());
    EXPECT_EQ(layer->GetBounds(), bounds);

    RawFile raw(path);
    EXPECT_EQ(raw.Int("select count(*) from _MapGeoData;"), 5);
    EXPECT_EQ(raw.Int("select count(*) from _MapMetaData;"), 5);
    // Positions are doubles: 16 bytes a point.
    EXPECT_EQ(raw.Int("select length(mapeGeoData) from _MapGeoData where mapeObjectType=15;"), 72);
    // Each object type has its own fixed geo-data length. The text object's row stores its string
    // as is.
    EXPECT_EQ(raw.Int("select length(mapeGeoData) from _MapGeoData where mapeObjectType=16;"), 48);
    EXPECT_EQ(raw.Text("select mapeGeoData from _MapGeoData where mapeObjectType=12;"), "O'Neil\r\nline 2");
    EXPECT_EQ(raw.Int("select length(mapeGeoData) from _MapGeoData where mapeObjectType=5;"), 16);
    // Rows of type 0 store no geo data but carry a 272-byte style record, the same length as row
    // 1's SelProperty, and a 132-byte label record.
    EXPECT_EQ(raw.Text("select mapeGeoData from _MapGeoData where mapeObjectType=0;"), "<null>");
    EXPECT_EQ(raw.Int("select length(mapeProperty) from _MapGeoData where mapeObjectType=0;"), 272);
    EXPECT_EQ(raw.Int("select length(mapeLabelProp) from _MapGeoData where mapeObjectType=0;"), 132);
}

// Removing the only indexed object and saving must write an empty index. If the old index were
// kept, the reopened layer would count an entry for a row that no longer exists.
TEST_F(LayerTest, SavingWithAnEmptyIndexWritesTheEmptyIndex)
{
    std::unique_ptr<TestBox> box(AddBox(0, 0, 10, 10));
    SaveAndReopen();
    std::unique_ptr<CMapObject> stored(layer->LoadObject(box->GetMapeID(), FALSE));
    ASSERT_NE(stored, nullptr);
    layer->RemoveObject(stored.get());
    SaveAndReopen();
    EXPECT_EQ(layer->GetIndex().Count(), 0);
}

// The save must commit while the layer's kept statements are still prepared and another statement
// on the same file is paused in the middle of a read.
TEST_F(LayerTest, SavingSucceedsWhileStatementsOfTheFileAreHeld)
{
    AddBoxId(0, 0, 10, 10);   // leaves the layer's kept insert statements prepared
    std::unique_ptr<CMapObject> read(layer->ReadObject(1, FALSE, FALSE));
    // One Step leaves this statement positioned on a row, so a read is open on the database when
    // SaveProperties commits.
    layer->GetDatabase()->Prepare("select * from _MapGeoData;", g_CurrentRowStatement);
    g_CurrentRowStatement.Step();
    EXPECT_NO_THROW(layer->SaveProperties());
    // Adding after the first save shows that the kept insert statements still work once the commit
    // is done.
    EXPECT_NO_THROW(AddBoxId(1, 1, 2, 2));
    EXPECT_NO_THROW(layer->SaveProperties());
}

// Two layer files are open in one model. Each save must write its own layer's bounds, not the
// model's extent or the other layer's bounds.
TEST_F(LayerTest, EachLayerKeepsItsOwnBoundsAcrossASave)
{
    AddBoxId(0, 0, 10, 10);
    const CString second = m_folder.File("Second.klz");
    CMapLayer other("Second");
    ASSERT_EQ(model->CreateLayerDatabase(second, &other), 1);
    ASSERT_TRUE(model->OpenLayer(second, nullptr));
    CMapLayer* secondLayer = model->GetLastLayer();
    std::unique_ptr<TestBox> far(new TestBox(100, 100, 200, 200));
    secondLayer->AddObject(far.get(), TRUE);
    layer->SaveProperties();
    secondLayer->SaveProperties();

    // A new model drops both connections. Reopening in this order makes the first layer the
    // original file and the last layer the second file.
    model = std::make_unique<CMapModel>();
    ASSERT_TRUE(model->OpenLayer(path, nullptr));
    ASSERT_TRUE(model->OpenLayer(second, nullptr));
    EXPECT_EQ(model->GetFirstLayer()->GetBounds(), CDoubleRect(0.0, 0.0, 10.0, 10.0));
    EXPECT_EQ(model->GetLastLayer()->GetBounds(), CDoubleRect(100.0, 100.0, 200.0, 200.0));
    EXPECT_EQ(model->GetExtent(), CDoubleRect(0.0, 0.0, 200.0, 200.0));
}

// SetUp has already created the file at path. A second creation must return 0, leave the bytes
// unchanged and leave only Test.klz in the folder.
TEST_F(LayerTest, CreationNeverOverwritesAndLeavesNoTemporaryFile)
{
    EXPECT_EQ(CheckLayerFile(path), LayerFileState::Complete);
    const std::string before = FileBytes(path);
    CMapLayer again("Test");
    EXPECT_EQ(model->CreateLayerDatabase(path, &again), 0);
    EXPECT_EQ(FileBytes(path), before);
    for (const std::string& name : m_folder.Names())
        EXPECT_EQ(name, "Test.klz");
}

// Seven cases, none of them a layer file: a missing path, a directory, a named pipe, an unrelated
// SQLite database, a workspace database, plain text, and a layer file whose object table is too
// narrow.
TEST_F(LayerTest, WhatIsNotALayerFileIsRefusedAndLeftAsItWas)
{
    const CString missing = m_folder.File("Missing.klz");
    const CString folder = m_folder.File("Folder.klz");
    const CString fifo = m_folder.File("Pipe.klz");
    const CString foreign = m_folder.File("Foreign.klz");
    const CString workspace = m_folder.File("Map.klz");
    const CString text = m_folder.File("Text.klz");
    const CString narrow = m_folder.File("Narrow.klz");
    std::filesystem::create_directory(folder.GetString());
    // A layer file but for its object table, of three columns (found by fuzzing).
    ASSERT_TRUE(layerfile::CreateLayerFile(narrow, "Narrow", {}));
    {
        CSQLiteDatabase db;
        ASSERT_EQ(db.Open(narrow), SQLITE_OK);
        db.ExecuteChecked("drop table _MapGeoData;");
        db.ExecuteChecked("create table _MapGeoData(mapeID INTEGER PRIMARY KEY, mapeObjectType SMALLINT, "
                          "mapeBoundary BLOB);");
        // Two rows whose boundary is NULL or a single byte, with matching metadata rows, so that
        // an opener reading columns this table lacks would reach real rows.
        db.ExecuteChecked("insert into _MapGeoData values (1, 5, NULL), (2, 6, x'00');");
        db.ExecuteChecked("insert into _MapMetaData(mapeID) values (1), (2);");
    }
    // The pipe is not a regular file, so its bytes are not compared later. Opening a pipe for
    // reading waits for a writer.
    ASSERT_EQ(mkfifo(fifo.GetString(), 0600), 0);
    {
        CSQLiteDatabase db;
        ASSERT_EQ(db.Open(foreign), SQLITE_OK);
        db.ExecuteChecked("create table people(name TEXT);");
        CSQLiteDatabase ws;
        ASSERT_EQ(ws.Open(workspace), SQLITE_OK);
        // The workspace gets the model's map-property and layer tables, but no table of objects.
        model->WriteMapPropertyTable(&ws, CDoubleRect());
        model->WriteLayerTable(workspace, &ws);
    }
    std::ofstream(text.GetString()) << "not a database at all, just some text that is long enough to look at";

    // Each refusal must leave the layer count unchanged, show exactly one message box naming the
    // file, neither create nor delete the path, and leave a regular file's bytes as they were.
    for (const CString& file : {missing, folder, fifo, foreign, workspace, text, narrow}) {
        SCOPED_TRACE(file.GetString());
        const bool existed = std::filesystem::exists(file.GetString());
        // Only regular files are read. Missing paths, the directory and the pipe give an empty
        // string, which skips the byte comparison.
        const std::string before = existed && std::filesystem::is_regular_file(file.GetString()) ? FileBytes(file) : "";
        // Cleared for each file, so that only the message from this opening is counted.
        m_boxes.Clear();
        const int layers = model->GetLayerCount();
        EXPECT_FALSE(model->OpenLayer(file, nullptr));
        EXPECT_EQ(model->GetLayerCount(), layers);
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_NE(m_boxes.Boxes()[0].text.Find(file), -1);
        EXPECT_EQ(std::filesystem::exists(file.GetString()), existed);
        if (!before.empty()) {
            EXPECT_EQ(FileBytes(file), before);
        }
    }
}

TEST_F(LayerTest, AProjectionMismatchLeavesNoHalfOpenLayerAndTheOthersStillSave)
{
    // The layer file is saved under EPSG:4326. The other file below is created by a separate model
    // under EPSG:3857.
    model->SetProjection(4326);
    layer->SaveProperties();
    const CString otherPath = m_folder.File("Other.klz");
    {
        CMapModel other;
        other.SetProjection(3857);
        CMapLayer probe("Other");
        ASSERT_EQ(other.CreateLayerDatabase(otherPath, &probe), 1);
    }
    // SetProjection may not take effect when the catalogue lacks the code; the mismatch would then
    // not arise.
    if (model->GetProjectionCode() != 4326)
        GTEST_SKIP() << "the projection catalogue lacks EPSG:4326";
    // The layer is added to the model before its file is opened. After the refusal it must have no
    // database but stays in the model's list.
    auto* refused = new CMapLayer("Other");
    model->AddLayer(refused);
    EXPECT_FALSE(model->OpenLayer(otherPath, refused));
    EXPECT_EQ(refused->GetDatabase(), nullptr);
    const int id = AddBoxId(1, 1, 2, 2);
    // Every layer saves without throwing, including the refused one that has no database. The
    // object added to the original layer must survive a reopen.
    for (POSITION pos = model->GetFirstLayerPosition(); pos;)
        EXPECT_NO_THROW(model->GetNextLayer(pos)->SaveProperties());
    Open();
    std::unique_ptr<CMapObject> kept(layer->LoadObject(id, FALSE));
    EXPECT_NE(kept, nullptr);
}

// Old files made as an older writer left them.
class OldFiles : public LayerTest {
protected:
    // Resets the model so this process holds no connection to the file, then runs one statement on
    // a connection of its own. It is closed when the method returns, so each statement is
    // committed before the next call.
    void Rewrite(const char* sql)
    {
        model.reset();
        CSQLiteDatabase db;
        ASSERT_EQ(db.Open(path), SQLITE_OK);
        db.ExecuteChecked(sql);
    }
    // The file opened into a layer of a new map, both gone once it is done;
    // the opening's message in `error`.
    CMapLayer::OpenResult OpenFresh(CString& error)
    {
        // The map and the probe layer are local, so both are destroyed on return and the file is
        // closed before the caller compares bytes.
        CMapModel map;
        CMapLayer probe("Test");
        return probe.OpenFile(path, &map, error);
    }
};

// A version-200 file keeps objects and field values in one table named after the layer ("Test")
// and has no index row 2. The test drops the current tables and rebuilds that older layout.
TEST_F(OldFiles, Version200WithOneTableNamedAfterTheLayerIsUpgradedAtItsSave)
{
    Rewrite("drop table _MapGeoData;");
    Rewrite("drop table _MapMetaData;");
    Rewrite("update _MapProperty set MapEVersion=200 where ROWID=1;");
    Rewrite("delete from _MapProperty where ROWID=2;");
    Rewrite("create table Test(mapeID INTEGER PRIMARY KEY, mapeLabelProp BLOB, mapeLabelText VARCHAR(255), "
            "mapeProperty BLOB, mapeBoundary BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute INT "
            "UNSIGNED, mapeSelHandle INT, Depth DOUBLE, Name VARCHAR(30), Price NUMERIC(10,2), Flag BOOL);");
    // The boundary record is hex-encoded into a SQL blob literal: "%02X" writes two uppercase
    // digits per byte (byte 10 becomes "0A"), and h has room for those two and the terminator.
    const CDoubleRect::Record r = CDoubleRect(1.0, 2.0, 3.0, 4.0).ToRecord();
    std::string hex;
    for (BYTE b : r) {
        char h[3];
        snprintf(h, sizeof h, "%02X", b);
        hex += h;
    }
    // The row has id 3, type 0, selection handle -1, and the values 2.5, 'deep', 12 and 'T' for
    // the four field columns.
    Rewrite(("insert into Test values(3, NULL, NULL, NULL, X'" + hex +
             "', NULL, 0, 0, -1, 2.5, 'deep', 12, 'T');").c_str());
    const auto bytes = [this] {
        std::ifstream in(path.GetString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();

    // Opened, read and closed unsaved: the file is byte for byte as it was.
    Open();
    // The four columns after mapeSelHandle become the fields. VARCHAR(30) gives width 30, and
    // NUMERIC(10,2) is read as DOUBLE.
    ASSERT_EQ(layer->GetFieldCount(), 4);
    EXPECT_EQ(layer->GetField(0).GetType(), FIELD_TYPE_DOUBLE);
    EXPECT_EQ(layer->GetField(1).GetWidth(), 30);
    EXPECT_EQ(layer->GetField(2).GetType(), FIELD_TYPE_DOUBLE);
    EXPECT_EQ(layer->GetField(3).GetType(), FIELD_TYPE_BOOL);
    EXPECT_EQ(layer->GetIndex().Count(), 1);
    {
        std::unique_ptr<CMapObject> box(layer->LoadObject(3, TRUE));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetAttributeText(1), "deep");
    }
    // The upgrade counts as an unsaved change. Dropping the model without a save must still leave
    // the file's bytes exactly as they were.
    EXPECT_TRUE(layer->HasUnsavedChanges());
    model.reset();
    EXPECT_EQ(bytes(), before);

    // Saved, it is upgraded, its columns declared as they were.
    Open();
    // Only a save commits the upgrade. The version becomes current, Test is dropped, and the field
    // columns move to _MapMetaData with their declared types unchanged.
    layer->SaveProperties();
    model.reset();
    RawFile raw(path);
    EXPECT_EQ(raw.Int("select MapEVersion from _MapProperty where ROWID=1;"), CMapLayer::kVersionCurrent);
    EXPECT_EQ(raw.Int("select count(*) from sqlite_master where name='Test';"), 0);
    EXPECT_EQ(raw.Text("select sql from sqlite_master where name='_MapMetaData';"),
              "CREATE TABLE _MapMetaData(mapeID INTEGER PRIMARY KEY,Depth DOUBLE,Name VARCHAR(30),"
              "Price NUMERIC(10,2),Flag BOOL)");
    // Price keeps the integer 12 and Flag keeps the text 'T'. The move copies values as stored
    // rather than converting them through the field types.
    EXPECT_EQ(raw.Text("select typeof(Price) || quote(Price) || quote(Flag) from _MapMetaData where mapeID=3;"),
              "integer12'T'");
    Open();
    EXPECT_EQ(layer->GetField(3).GetType(), FIELD_TYPE_BOOL);
    std::unique_ptr<CMapObject> box(layer->LoadObject(3, TRUE));
    ASSERT_NE(box, nullptr);
    // A DOUBLE field's value is shown with six decimals, so the stored 12 reads as "12.000000".
    EXPECT_EQ(box->GetAttributeText(2), "12.000000");
}

// The old table of a version-200 file, with the given further columns, and
// one object (id 3, a box) with the given values in them.
class OldTables : public OldFiles {
protected:
    // Builds the same version-200 layout as the test above. The caller gives the extra column
    // definitions and the values of row 3 for them.
    void MakeOldTable(const std::string& columns, const std::string& values)
    {
        Rewrite("drop table _MapGeoData;");
        Rewrite("drop table _MapMetaData;");
        Rewrite("update _MapProperty set MapEVersion=200 where ROWID=1;");
        Rewrite("delete from _MapProperty where ROWID=2;");
        Rewrite(("create table Test(mapeID INTEGER PRIMARY KEY, mapeLabelProp BLOB, mapeLabelText VARCHAR(255), "
                 "mapeProperty BLOB, mapeBoundary BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute "
                 "INT UNSIGNED, mapeSelHandle INT, " + columns + ");").c_str());
        const CDoubleRect::Record r = CDoubleRect(1.0, 2.0, 3.0, 4.0).ToRecord();
        std::string hex;
        for (BYTE b : r) {
            char h[3];
            snprintf(h, sizeof h, "%02X", b);
            hex += h;
        }
        Rewrite(("insert into Test values(3, NULL, NULL, NULL, X'" + hex + "', NULL, 0, 0, -1, " + values + ");")
                    .c_str());
    }
    // Hides the free FileBytes and always reads this fixture's path.
    std::string FileBytes() const
    {
        std::ifstream in(path.GetString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Declared types that are no plain SQL type reach the new table quoted, with
// their affinity; nothing of the old table is lost.
TEST_F(OldTables, OddDeclaredTypesAreKeptAndEveryValueMoves)
{
    // Declared types with unbalanced parentheses or SQL text inside them, and a column name
    // containing a comma, must all be quoted into the new table's definition rather than pasted
    // in.
    MakeOldTable("Count \"INT))\", Name \"VARCHAR(20\", \"a,b\" TEXT, Odd \"x); drop table _MapProperty; --\"",
                 "NULL, NULL, 'kept', NULL");
    // SQLite gives a declared type containing "INT" integer affinity, so the text '12' is stored
    // as the integer 12. The moved column must keep that affinity.
    Rewrite("insert into Test(mapeID, mapeObjectType, Count, Name, Odd) values(4, 0, '12', 'deep', 'y');");
    Open();
    layer->SaveProperties();
    RawFile raw(path);
    EXPECT_EQ(raw.Int("select MapEVersion from _MapProperty where ROWID=1;"), CMapLayer::kVersionCurrent);
    EXPECT_EQ(raw.Int("select count(*) from sqlite_master where name='Test';"), 0);
    EXPECT_EQ(raw.Int("select count(*) from _MapGeoData;"), 2);
    EXPECT_EQ(raw.Text("select typeof(Count) || Count from _MapMetaData where mapeID=4;"), "integer12");
    EXPECT_EQ(raw.Text("select Name from _MapMetaData where mapeID=4;"), "deep");
    EXPECT_EQ(raw.Text("select \"a,b\" from _MapMetaData where mapeID=3;"), "kept");
    EXPECT_EQ(raw.Text("select Odd from _MapMetaData where mapeID=4;"), "y");
    ASSERT_EQ(layer->GetFieldCount(), 4);
    // The field types come from the odd declared types: "INT))" becomes INTEGER, "VARCHAR(20"
    // becomes width 20, and the quoted name "a,b" stays whole.
    EXPECT_EQ(layer->GetField(0).GetType(), FIELD_TYPE_INTEGER);
    EXPECT_EQ(layer->GetField(1).GetWidth(), 20);
    EXPECT_EQ(layer->GetField(2).GetName(), "a,b");
}

// A step SQLite refuses (here a view that holds the name of the new table)
// takes the upgrade back whole: the file stays byte for byte as it was, the
// layer is not opened, and the message says why.
TEST_F(OldTables, AnUpgradeThatFailsLeavesTheFileAsItWasAndSaysWhy)
{
    MakeOldTable("Depth DOUBLE", "2.5");
    // A view already named _MapMetaData makes creating the new table fail, in the middle of the
    // upgrade.
    Rewrite("create view _MapMetaData as select 1;");
    const std::string before = FileBytes();
    CString error;
    EXPECT_EQ(OpenFresh(error), CMapLayer::kFailed);
    EXPECT_NE(error.Find("could not be upgraded"), -1) << error.GetString();
    EXPECT_NE(error.Find("_MapMetaData"), -1) << error.GetString();
    // The old table still holds row 3's value, so nothing from the failed steps was committed.
    EXPECT_EQ(FileBytes(), before);
    RawFile raw(path);
    EXPECT_EQ(raw.Text("select Depth from Test where mapeID=3;"), "2.5");
}

// An old table another writer made without the columns every object row
// has cannot be moved: the message says which it lacks, in words, never in
// SQLite's, and the file stays as it was.
TEST_F(OldTables, AnOldTableWithoutTheColumnsOfObjectsIsRefusedInWords)
{
    const struct {
        const char* columns;
        const char* named;
    } cases[] = {
        {"Id INTEGER PRIMARY KEY, mapeLabelProp BLOB, mapeLabelText VARCHAR(255), mapeProperty BLOB, mapeBoundary "
         "BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute INT UNSIGNED, mapeSelHandle INT",
         "has no column mapeID,"},
        {"mapeID INTEGER PRIMARY KEY, Shape BLOB, mapeObjectType SMALLINT, Depth DOUBLE",
         "has no column mapeLabelProp, mapeLabelText, mapeProperty, mapeBoundary, mapeGeoData, mapeAttribute and "
         "mapeSelHandle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        model.reset();
        // Each case starts from a newly created layer file, so the previous case's Test table does
        // not carry over.
        std::filesystem::remove(path.GetString());
        ASSERT_TRUE(layerfile::CreateLayerFile(path, "Test", {}));
        Rewrite("drop table _MapGeoData;");
        Rewrite("drop table _MapMetaData;");
        Rewrite("update _MapProperty set MapEVersion=200 where ROWID=1;");
        Rewrite(("create table Test(" + std::string(c.columns) + ");").c_str());
        // One row gives the upgrade something to move, so reading a missing column would actually
        // fail.
        Rewrite("insert into Test(mapeObjectType) values(6);");
        const std::string before = FileBytes();
        CString error;
        EXPECT_EQ(OpenFresh(error), CMapLayer::kFailed);
        const std::string text = error.GetString();
        EXPECT_NE(text.find("could not be upgraded"), std::string::npos) << text;
        EXPECT_NE(text.find("its old table of objects, Test, " + std::string(c.named)), std::string::npos) << text;
        // SQLite's own error text must not reach the user; the missing columns are named by the
        // check before any statement uses them.
        EXPECT_EQ(text.find("no such column"), std::string::npos) << text;
        EXPECT_EQ(FileBytes(), before);
    }
}

// A table of objects whose columns are not a layer's, in number or by name,
// is refused before anything reads or writes it by a column it lacks.
TEST_F(OldFiles, ATableOfObjectsOfOtherColumnsIsRefused)
{
    // The first table has too few columns. The second has the right count but names its key Ident,
    // so a check on count alone would let it through.
    for (const char* columns :
         {"mapeID INTEGER PRIMARY KEY, mapeGeoData BLOB, mapeObjectType SMALLINT",
          "Ident INTEGER PRIMARY KEY, mapeLabelProp BLOB, mapeLabelText VARCHAR(255), mapeProperty BLOB, mapeBoundary "
          "BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute INT UNSIGNED, mapeSelHandle INT"}) {
        SCOPED_TRACE(columns);
        Rewrite("drop table _MapGeoData;");
        Rewrite(("create table _MapGeoData(" + std::string(columns) + ");").c_str());
        CString error;
        EXPECT_EQ(OpenFresh(error), CMapLayer::kFailed);
        EXPECT_NE(error.Find("its table of objects has other columns than a layer's"), -1) << error.GetString();
    }
}

// A version-211 file keeps its objects in _MapData and has neither _MapGeoData nor _MapMetaData;
// the upgrade builds them from _MapData.
TEST_F(OldFiles, Version211WithoutTheTablesIsUpgradedFromMapData)
{
    Rewrite("drop table _MapGeoData;");
    Rewrite("drop table _MapMetaData;");
    Rewrite("create table _MapData(mapeID INTEGER PRIMARY KEY, mapeLabelProp BLOB, mapeLabelText VARCHAR(255), "
            "mapeProperty BLOB, mapeBoundary BLOB, mapeGeoData BLOB, mapeObjectType SMALLINT, mapeAttribute INT "
            "UNSIGNED, mapeSelHandle INT, Count INT);");
    Rewrite("insert into _MapData values(4, NULL, NULL, NULL, NULL, NULL, 5, 0, -1, 12);");
    Rewrite("update _MapProperty set MapEVersion=211 where ROWID=1;");
    Open();
    // This second connection sees only committed data. Before the save it still finds version 211
    // and no _MapMetaData.
    RawFile raw(path);
    // Upgraded in the transaction the next save commits: the file is as it was.
    EXPECT_EQ(raw.Int("select MapEVersion from _MapProperty where ROWID=1;"), 211);
    EXPECT_EQ(raw.Int("select count(*) from sqlite_master where name='_MapMetaData';"), 0);
    // The save commits the upgrade, and only then can the raw connection read the moved Count
    // value.
    layer->SaveProperties();
    EXPECT_EQ(raw.Int("select Count from _MapMetaData where mapeID=4;"), 12);
    ASSERT_EQ(layer->GetFieldCount(), 1);
    EXPECT_EQ(layer->GetField(0).GetType(), FIELD_TYPE_INTEGER);
}

// Nodes of a layer with a field, as the program writes their rows and as
// another writer may leave them.
class NodeRows : public LayerTest {
protected:
    // The fixture creates its layer with this one STRING field of width 20, so each node row has
    // one metadata column.
    std::vector<CMapField> Fields() const override { return {CMapField("Name", FIELD_TYPE_STRING, 20)}; }

    // Writes raw column values into one object row through the layer's own connection. When a blob
    // is given it fills the single "?" in assignments; SQLITE_TRANSIENT makes SQLite copy the
    // bytes before the vector goes away.
    void SetColumns(int id, const char* assignments, const std::vector<BYTE>& blob = {})
    {
        CString sql;
        sql.Format("update _MapGeoData set %s where mapeID=%d;", assignments, id);
        CSQLiteStatement stmt;
        ASSERT_EQ(layer->GetDatabase()->Prepare(sql, stmt), SQLITE_OK);
        if (!blob.empty())
            stmt.BindBlob(0, blob.data(), (int)blob.size(), SQLITE_TRANSIENT);
        stmt.Execute();
    }

    // The node of row `id` filled from its whole row by LoadFromRow, as a
    // layer query fills it.
    std::unique_ptr<CMapObject> ReadRow(int id) const
    {
        CString sql;
        sql.Format("select * from _MapGeoData, _MapMetaData where _MapGeoData.mapeID=%d and _MapMetaData.mapeID=%d;",
                   id, id);
        CSQLiteStatement stmt;
        EXPECT_EQ(layer->GetDatabase()->Prepare(sql, stmt), SQLITE_OK);
        EXPECT_EQ(stmt.Step(), SQLITE_ROW);
        std::unique_ptr<CMapObject> read(layer->CreateMapObject(MAP_OBJECT_NODE));
        for (int i = 0; i < layer->GetFieldCount(); ++i)
            read->AddAttribute(CMapFieldValue(layer->GetField(i)));
        read->LoadFromRow(&stmt);
        return read;
    }
};

// Seven nodes, one in each row shape the opening must handle: plain; with its own style, a label
// and a value; using the layer style; a stale row; an odd row; a label text with no label record;
// and an empty label record.
TEST_F(NodeRows, EachNodeTheOpeningLoadsIsTheNodeItsWholeRowReadsBackAs)
{
    AddNode(1, 2);
    CMapNode* styled = AddNode(3, 4);
    styled->GetOwnStyle()->SetSymbolColor(RGB(200, 0, 0));
    styled->GetOwnStyle()->SetSymbolSize(21);
    styled->GetLabel()->SetText("Nord");
    styled->SetAttributeText(0, "well");
    layer->RewriteObject(styled);
    CMapNode* layerStyled = AddNode(5, 6);
    layerStyled->SetUseLayerStyle(TRUE);
    layer->RewriteObject(layerStyled);
    // No style record, a handle, and a boundary that disagrees with the position.
    const int stale = AddNode(7, 8)->GetMapeID();
    const CDoubleRect::Record bounds = CDoubleRect(0.0, 0.0, 50.0, 60.0).ToRecord();
    // The stored boundary (0, 0)–(50, 60) disagrees with the node's position (7, 8).
    SetColumns(stale, "mapeProperty=NULL, mapeSelHandle=3, mapeBoundary=?",
               std::vector<BYTE>(bounds.begin(), bounds.end()));
    // A label record that is text, a style record too short to be one, and
    // more in the attribute word than the layer-style bit.
    const int odd = AddNode(9, 10)->GetMapeID();
    SetColumns(odd, "mapeLabelProp='label', mapeLabelText=NULL, mapeAttribute=1048583, mapeProperty=?", {1, 2, 3});
    // No label record but a text, and a label record of no bytes.
    SetColumns(AddNode(11, 12)->GetMapeID(), "mapeLabelProp=NULL, mapeLabelText='Sued'");
    SetColumns(AddNode(13, 14)->GetMapeID(), "mapeLabelProp=zeroblob(0)");

    SaveAndReopen();
    const CList<CMapObject*, CMapObject*>& nodes = layer->GetPointObjects();
    ASSERT_EQ(nodes.GetCount(), 7);
    // The layer's bounds must be the union of the node positions, (1, 2) to (13, 14), so the stale
    // stored boundary of (0, 0)–(50, 60) must not widen them.
    CDoubleRect positions = nodes.GetHead()->GetBoundary();
    for (POSITION pos = nodes.GetHeadPosition(); pos;)
        positions.Union(nodes.GetNext(pos)->GetBoundary());
    EXPECT_EQ(layer->GetBounds(), positions);
    EXPECT_EQ(positions, CDoubleRect(1.0, 2.0, 13.0, 14.0));

    // For every node, the loader used when the layer opens must give the same position, flags,
    // boundaries, handle, style records, label and value as LoadFromRow on the full row.
    for (POSITION pos = nodes.GetHeadPosition(); pos;) {
        CMapObject* loaded = nodes.GetNext(pos);
        SCOPED_TRACE(loaded->GetMapeID());
        const std::unique_ptr<CMapObject> read = ReadRow(loaded->GetMapeID());
        EXPECT_EQ(static_cast<CMapNode*>(loaded)->GetPosition().x, static_cast<CMapNode*>(read.get())->GetPosition().x);
        EXPECT_EQ(static_cast<CMapNode*>(loaded)->GetPosition().y, static_cast<CMapNode*>(read.get())->GetPosition().y);
        EXPECT_EQ(loaded->GetFlags(), read->GetFlags());
        EXPECT_EQ(loaded->GetBoundary(), read->GetBoundary());
        EXPECT_EQ(loaded->GetPrevBoundary(), read->GetPrevBoundary());
        EXPECT_EQ(loaded->GetActiveHandle(), read->GetActiveHandle());
        EXPECT_EQ(loaded->GetOwnStyle()->ToRecord(), read->GetOwnStyle()->ToRecord());
        EXPECT_EQ(loaded->GetStyle()->ToRecord(), read->GetStyle()->ToRecord());
        EXPECT_EQ(loaded->GetLabel()->ToRecord(), read->GetLabel()->ToRecord());
        EXPECT_EQ(loaded->GetLabel()->GetText(), read->GetLabel()->GetText());
        // Each label must be tied to its node's id and to the layer's database, so that it can
        // write itself back later.
        EXPECT_EQ(loaded->GetLabel()->GetMapeID(), loaded->GetMapeID());
        EXPECT_EQ(loaded->GetLabel()->GetDatabase(), layer->GetDatabase());
        ASSERT_EQ(loaded->GetAttributeCount(), 1);
        EXPECT_EQ(loaded->GetAttributeText(0), read->GetAttributeText(0));
        // Loading values must not mark them as modified, otherwise the next save would rewrite
        // every row.
        EXPECT_FALSE(loaded->IsAttributesModified());
    }
    // The point list keeps the order the nodes were added, so index 1 is the styled node and index
    // 3 is the stale one.
    EXPECT_EQ(nodes.GetAt(nodes.FindIndex(1))->GetOwnStyle()->GetSymbolColor(), RGB(200, 0, 0));
    EXPECT_EQ(nodes.GetAt(nodes.FindIndex(1))->GetLabel()->GetText(), "Nord");
    EXPECT_EQ(nodes.GetAt(nodes.FindIndex(1))->GetAttributeText(0), "well");
    // The boundary comes from the position (7, 8), while the previous boundary keeps the stored
    // (0, 0)–(50, 60).
    EXPECT_EQ(nodes.GetAt(nodes.FindIndex(3))->GetBoundary(), CDoubleRect(7.0, 8.0, 7.0, 8.0));
    EXPECT_EQ(nodes.GetAt(nodes.FindIndex(3))->GetPrevBoundary(), CDoubleRect(0.0, 0.0, 50.0, 60.0));
    EXPECT_EQ(layer->GetDatabase()->QueryInt64("PRAGMA mmap_size;"), 1073741824);
    EXPECT_EQ(layer->GetDatabase()->QueryInt("PRAGMA cache_size;"), -32768);
}

// Fields come back from the file with their types.
class FieldTypes : public LayerTest {
protected:
    std::vector<CMapField> Fields() const override
    {
        return {CMapField("Depth", FIELD_TYPE_DOUBLE, 0), CMapField("Count", FIELD_TYPE_INTEGER, 0),
                CMapField("Name", FIELD_TYPE_STRING, 40), CMapField("Level", FIELD_TYPE_DOUBLE, 0)};
    }
};

TEST_F(FieldTypes, AFirstRowOfNullsReadsTheDeclaredTypes)
{
    // With every value NULL, the field types must come from the declared column types, because the
    // first row's values give none.
    AddBoxId(0, 0, 1, 1);   // all values empty: NULL
    SaveAndReopen();
    ASSERT_EQ(layer->GetFieldCount(), 4);
    EXPECT_EQ(layer->GetField(0).GetType(), FIELD_TYPE_DOUBLE);
    EXPECT_EQ(layer->GetField(1).GetType(), FIELD_TYPE_INTEGER);
    EXPECT_EQ(layer->GetField(2).GetType(), FIELD_TYPE_STRING);
    EXPECT_EQ(layer->GetField(2).GetWidth(), 40);
    // So the definitions stay as they were: a rebuild keeps numbers numbers.
    EXPECT_EQ(layer->GetMetaDataColumns(),
              "mapeID INTEGER PRIMARY KEY,Depth DOUBLE,Count INT,Name VARCHAR(40),Level DOUBLE");
}

TEST_F(FieldTypes, DoublesHoldingInfinityOrNaNReopenAsDouble)
{
    std::unique_ptr<TestBox> box(new TestBox(0, 0, 1, 1));
    layer->AddObject(box.get(), TRUE);
    // Non-finite values are saved to DOUBLE fields. After the reopen the fields must still be
    // DOUBLE, not re-typed from those values.
    box->SetAttributeText(0, "inf");
    box->SetAttributeText(3, "nan");
    box->SaveChanges();
    SaveAndReopen();
    EXPECT_EQ(layer->GetField(0).GetType(), FIELD_TYPE_DOUBLE);
    EXPECT_EQ(layer->GetField(3).GetType(), FIELD_TYPE_DOUBLE);
}

// A text in the first row makes a STRING field as wide as its column was
// declared, not a fixed 128: a longer text stays whole, a shorter field keeps
// its width; empty numbers reopen empty, not as 0.
TEST_F(FieldTypes, TextsAndEmptyNumbersReopenAsDeclared)
{
    std::unique_ptr<TestBox> box(new TestBox(0, 0, 1, 1));
    layer->AddObject(box.get(), TRUE);
    const std::string wide(200, 'w');
    // A fifth field, Note, of width 254 is added. The rebuild copies the five listed old columns
    // into the new table and leaves Note empty.
    const CString oldColumns = layer->GetMetaDataColumns();
    layer->AddField(CMapField("Note", FIELD_TYPE_STRING, 254));
    layer->RebuildMetaDataTable(oldColumns, {"mapeID", "Depth", "Count", "Name", "Level"}, layer->GetMetaDataColumns());
    std::unique_ptr<CMapObject> loaded(layer->LoadObject(box->GetMapeID(), TRUE));
    ASSERT_NE(loaded, nullptr);
    loaded->SetAttributeText(2, "short");
    loaded->SetAttributeText(4, wide.c_str());
    // Marked so that SaveChanges writes the attribute values rather than only the geometry.
    loaded->SetAttributesModified();
    loaded->SaveChanges();
    SaveAndReopen();
    ASSERT_EQ(layer->GetFieldCount(), 5);
    // A text shorter than the declared 40 must not narrow the field, and Note keeps 254 rather
    // than a fixed default width.
    EXPECT_EQ(layer->GetField(2).GetWidth(), 40);
    EXPECT_EQ(layer->GetField(4).GetWidth(), 254);
    std::unique_ptr<CMapObject> back(layer->LoadObject(1, TRUE));
    ASSERT_NE(back, nullptr);
    // All 200 characters come back, as the declared width allows.
    EXPECT_EQ(std::string(back->GetAttributeText(4)), wide);
    // Depth and Count were never set; they read back empty, not as "0".
    EXPECT_EQ(back->GetAttributeText(0), "");
    EXPECT_EQ(back->GetAttributeText(1), "");
}

// Across processes: what a save commits is on disk for the next process, and
// a process that ends without saving leaves the file as the last save did.
TEST_F(LayerTest, SavedRowsReachTheNextProcessAndUnsavedOnesDoNot)
{
    // The parent releases its connection so that each child writes the file alone.
    model.reset();
    const auto inChild = [this](bool save, int count) {
        // The child opens its own model and connection. Nothing open in the parent is shared with
        // it.
        const pid_t pid = fork();
        if (pid == 0) {
            // The exit code stays 1 unless the layer opened and the loop finished.
            int code = 1;
            try {
                CMapModel map;
                if (map.OpenLayer(path, nullptr)) {
                    CMapLayer* l = map.GetLastLayer();
                    for (int i = 0; i < count; ++i) {
                        TestBox box(i, i, i + 1, i + 1);
                        l->AddObject(&box, TRUE);
                    }
                    if (save)
                        l->SaveProperties();
                    code = 0;
                }
            } catch (...) {
            }
            // The unsaved child is killed with SIGKILL, so no destructor, save or exit handler
            // runs, just as if the process had crashed.
            if (!save)
                kill(getpid(), SIGKILL);   // killed before any save
            // _exit skips the exit handlers and stdio flushes inherited from the parent's test
            // process.
            _exit(code);
        }
        int status = 0;
        // waitpid returns the raw status, which the WIFEXITED and WIFSIGNALED checks below decode.
        waitpid(pid, &status, 0);
        return status;
    };
    // The first child adds 50 boxes, saves, and must exit normally with code 0.
    const int saved = inChild(true, 50);
    ASSERT_TRUE(WIFEXITED(saved) && WEXITSTATUS(saved) == 0);
    // The second child adds 30 boxes without saving and must end by the signal.
    const int killed = inChild(false, 30);
    ASSERT_TRUE(WIFSIGNALED(killed));

    RawFile raw(path);
    // Only the 50 saved rows are on disk; the killed child's 30 rows left nothing behind.
    EXPECT_EQ(raw.Int("select count(*) from _MapGeoData;"), 50);
    EXPECT_EQ(raw.Int("select count(*) from _MapMetaData;"), 50);
    Open();
    EXPECT_EQ(layer->GetIndex().Count(), 50);
    // The largest id is 50, so no id from the killed child's rows remains in the file.
    EXPECT_EQ(layer->GetMaxID(), 50);
}

}
