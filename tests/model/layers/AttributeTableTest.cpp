// The attribute table: fields added and removed in memory and the rebuild of
// _MapMetaData that keeps the kept columns' values.
#include "tests/model/layers/LayersTestSupport.h"

#include "core/SQLiteException.h"
#include "core/SQLiteStatement.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Fixture with three fields, Name (string, width 20), Depth (double) and Order (integer). The
// tests address them as attribute indexes 0, 1 and 2.
class Attributes : public LayerTest {
protected:
    std::vector<CMapField> Fields() const override
    {
        return {CMapField("Name", FIELD_TYPE_STRING, 20), CMapField("Depth", FIELD_TYPE_DOUBLE, 0),
                CMapField("Order", FIELD_TYPE_INTEGER, 0)};
    }
    // Builds a unit box with one attribute per current field, in field order, sets the first three
    // texts, adds it to the layer and returns its mapeID. Those three indexes need at least three
    // fields.
    int AddWithValues(const char* name, const char* depth, const char* order)
    {
        std::unique_ptr<TestBox> box(new TestBox(0, 0, 1, 1));
        box->SetLayer(layer);
        for (int i = 0; i < layer->GetFieldCount(); ++i)
            box->AddAttribute(CMapFieldValue(layer->GetField(i)));
        box->SetAttributeText(0, name);
        box->SetAttributeText(1, depth);
        box->SetAttributeText(2, order);
        layer->AddObject(box.get(), FALSE);
        return box->GetMapeID();
    }
    // The calling order of the structure dialog.
    void ChangeFields(const std::function<void()>& change)
    {
        // Both the old column definitions and the old field list are captured before `change`
        // runs, because afterwards the layer only describes the new layout and the rebuild needs
        // both.
        const CString oldColumns = layer->GetMetaDataColumns();
        std::vector<CMapField> old;
        for (int i = 0; i < layer->GetFieldCount(); ++i)
            old.push_back(layer->GetField(i));
        change();
        // The kept list starts with mapeID. Each old field that `HasField` still finds is added
        // under its safe column name. `HasField` wants name, type and width equal in case and
        // value, so a field whose width changed is copied as a new, empty column. Example:
        // removing Depth keeps mapeID, Name, Order.
        std::vector<CString> kept{"mapeID"};
        for (const CMapField& field : old) {
            if (layer->HasField(field)) {
                CString name = field.GetName();
                CMapLayer::MakeFieldNameSafe(name);
                kept.push_back(name);
            }
        }
        // Copies only the kept columns from the old table into one built from the new columns, so
        // an added column starts null for every old row.
        layer->RebuildMetaDataTable(oldColumns, kept, layer->GetMetaDataColumns());
    }
};

TEST_F(Attributes, RebuildKeepsTheKeptColumnsValues)
{
    const int a = AddWithValues("alpha", "1.5", "3");
    // A quote in the text and an empty Depth go through the rebuild on this row.
    const int b = AddWithValues("O'Neil", "", "4");
    ChangeFields([this] {
        // Depth leaves index 1, so the field count is 2 and the appended Note gets index 2.
        layer->RemoveField(1);
        EXPECT_EQ(layer->AddField(CMapField("Note", FIELD_TYPE_STRING, 10)), 2);
    });
    RawFile raw(path);
    layer->SaveProperties();
    // Depth is gone, Order is quoted as a keyword and Note comes last.
    EXPECT_EQ(raw.Text("select sql from sqlite_master where name='_MapMetaData';"),
              "CREATE TABLE _MapMetaData (mapeID INTEGER PRIMARY KEY,Name VARCHAR(20),\"Order\" INT,Note VARCHAR(10))");
    EXPECT_EQ(raw.Text("select Name from _MapMetaData where mapeID=" + std::to_string(b)), "O'Neil");
    EXPECT_EQ(raw.Int("select \"Order\" from _MapMetaData where mapeID=" + std::to_string(a)), 3);
    // The new column is null for old rows, which `Text` renders as "<null>".
    EXPECT_EQ(raw.Text("select Note from _MapMetaData where mapeID=" + std::to_string(a)), "<null>");
    std::unique_ptr<CMapObject> read(layer->ReadObject(b, FALSE, TRUE));
    ASSERT_NE(read, nullptr);
    // With Depth removed, Order sits at index 1, so row b reads "4" there.
    EXPECT_EQ(read->GetAttributeText(1), "4");
}

// Names with a comma or a quote are one column each through every rebuild:
// fields added before, between and after them, removed around them, and the
// file reopened.
class OddNames : public LayerTest {
protected:
    // Each name holds a comma, a quote, or both, so a column list split on commas or cut at quotes
    // would get them wrong.
    std::vector<CMapField> Fields() const override
    {
        return {CMapField("a,b", FIELD_TYPE_STRING, 20), CMapField("say\"hi\",x", FIELD_TYPE_INTEGER, 0),
                CMapField("\"q", FIELD_TYPE_DOUBLE, 0)};
    }
    // Same calling order as in Attributes: capture the old columns and fields, change, keep the
    // surviving safe names, rebuild.
    void ChangeFields(const std::function<void()>& change)
    {
        const CString oldColumns = layer->GetMetaDataColumns();
        std::vector<CMapField> old;
        for (int i = 0; i < layer->GetFieldCount(); ++i)
            old.push_back(layer->GetField(i));
        change();
        std::vector<CString> kept{"mapeID"};
        for (const CMapField& field : old) {
            if (layer->HasField(field)) {
                CString name = field.GetName();
                CMapLayer::MakeFieldNameSafe(name);
                kept.push_back(name);
            }
        }
        layer->RebuildMetaDataTable(oldColumns, kept, layer->GetMetaDataColumns());
    }
    // Opens a fresh raw reader on each call and quotes the column with `SqlIdentifier`, so a name
    // with a comma or quote is selected as a single identifier.
    std::string Value(const char* column, int id) const
    {
        RawFile raw(path);
        return raw.Text("select " + std::string(SqlIdentifier(column).GetString()) +
                        " from _MapMetaData where mapeID=" + std::to_string(id) + ";");
    }
};

TEST_F(OddNames, FieldsAddedAndRemovedAroundThemKeepTheirValues)
{
    std::unique_ptr<TestBox> box(new TestBox(0, 0, 1, 1));
    box->SetLayer(layer);
    for (int i = 0; i < layer->GetFieldCount(); ++i)
        box->AddAttribute(CMapFieldValue(layer->GetField(i)));
    box->SetAttributeText(0, "x,y");
    box->SetAttributeText(1, "42");
    box->SetAttributeText(2, "2.5");
    layer->AddObject(box.get(), FALSE);
    const int id = box->GetMapeID();

    // Added after them, one of them removed, another of the kind added.
    ChangeFields([this] { EXPECT_EQ(layer->AddField(CMapField("c,d", FIELD_TYPE_STRING, 10)), 3); });
    // After "c,d" was appended at index 3, index 2 is "\"q", so this removes the double field
    // between the others.
    ChangeFields([this] { layer->RemoveField(2); });
    // The count is back to 3, so "e\"" is appended at index 3 as well.
    ChangeFields([this] { EXPECT_EQ(layer->AddField(CMapField("e\"", FIELD_TYPE_INTEGER, 0)), 3); });
    layer->SaveProperties();
    EXPECT_EQ(Value("a,b", id), "x,y");
    EXPECT_EQ(Value("say\"hi\",x", id), "42");
    EXPECT_EQ(Value("c,d", id), "<null>");
    EXPECT_EQ(Value("e\"", id), "<null>");

    // The file gives the same fields back, and a rebuild after reopening still works.
    Open();
    // Reopening reads the fields from the file in their order, with the odd names unchanged.
    ASSERT_EQ(layer->GetFieldCount(), 4);
    EXPECT_EQ(layer->GetField(0).GetName(), "a,b");
    EXPECT_EQ(layer->GetField(1).GetName(), "say\"hi\",x");
    EXPECT_EQ(layer->GetField(2).GetName(), "c,d");
    EXPECT_EQ(layer->GetField(3).GetName(), "e\"");
    // Index 2 is now "c,d", so the rebuild runs on a layout read back from the file.
    ChangeFields([this] { layer->RemoveField(2); });
    layer->SaveProperties();
    EXPECT_EQ(Value("a,b", id), "x,y");
    EXPECT_EQ(Value("say\"hi\",x", id), "42");
    std::unique_ptr<CMapObject> read(layer->ReadObject(id, FALSE, TRUE));
    ASSERT_NE(read, nullptr);
    // Three attributes remain: "a,b", the quoted-name integer and "e\"", which is still null.
    ASSERT_EQ(read->GetAttributeCount(), 3);
    EXPECT_EQ(read->GetAttributeText(0), "x,y");
    EXPECT_EQ(read->GetAttributeText(1), "42");
}

// A recorded kChanged entry must not survive a field change: after the rebuild `CanUndo` is false.
TEST_F(Attributes, RemovingTheLastFieldKeepsTheOthersAndClearsTheHistory)
{
    const int a = AddWithValues("alpha", "2.25", "7");
    CList<CMapObject*, CMapObject*> copies;
    copies.AddTail(new TestBox(0, 0, 1, 1));
    copies.GetHead()->SetMapeID(a);
    layer->RecordEdit(copies, CMapHistoryEntry::kChanged);
    ChangeFields([this] { layer->RemoveField(2); });
    EXPECT_FALSE(layer->GetHistory().CanUndo());
    RawFile raw(path);
    layer->SaveProperties();
    // Order was the last column; dropping it leaves Depth's "2.25" and Name's "alpha" in the one
    // row.
    EXPECT_EQ(raw.Text("select Depth from _MapMetaData;"), "2.25");
    EXPECT_EQ(raw.Text("select Name from _MapMetaData;"), "alpha");
}

// Old and new columns are the same string and only mapeID is kept. The undo history recorded just
// before stays, so this rebuild leaves things unchanged.
TEST_F(Attributes, IdenticalDefinitionsChangeNothing)
{
    CList<CMapObject*, CMapObject*> copies;
    copies.AddTail(new TestBox(0, 0, 1, 1));
    layer->RecordEdit(copies, CMapHistoryEntry::kAdded);
    const CString columns = layer->GetMetaDataColumns();
    layer->RebuildMetaDataTable(columns, {"mapeID"}, columns);
    EXPECT_TRUE(layer->GetHistory().CanUndo());
}

// Field names match ignoring case for `AddField` and `FindField`, but `HasField` wants the exact
// name, type and width.
TEST_F(Attributes, FieldsAreFoundInAnyCaseAndEqualOnlyInEverything)
{
    EXPECT_EQ(layer->AddField(CMapField("NAME", FIELD_TYPE_STRING, 20)), -1);
    EXPECT_EQ(layer->FindField("depth"), 1);
    EXPECT_TRUE(layer->HasField(CMapField("Order", FIELD_TYPE_INTEGER, layer->GetField(2).GetWidth())));
    EXPECT_FALSE(layer->HasField(CMapField("Order", FIELD_TYPE_INTEGER, layer->GetField(2).GetWidth() + 1)));
    EXPECT_FALSE(layer->HasField(CMapField("order", FIELD_TYPE_INTEGER, layer->GetField(2).GetWidth())));
    // An index past the end reads as FIELD_TYPE_STRING, and removing it changes nothing.
    EXPECT_EQ(layer->GetFieldType(99), FIELD_TYPE_STRING);
    layer->RemoveField(99);
    EXPECT_EQ(layer->GetFieldCount(), 3);
    CMapNode* node = AddNode(1, 1);
    // An existing node gains an attribute when a field is added (3 to 4) and loses one when a
    // field is removed.
    EXPECT_EQ(layer->AddField(CMapField("Extra", FIELD_TYPE_STRING, 5)), 3);
    EXPECT_EQ(node->GetAttributeCount(), 4);
    layer->RemoveField(0);
    EXPECT_EQ(node->GetAttributeCount(), 3);
}

// Each case gives a name, the column it becomes and what `MakeFieldNameSafe` returns. Only the
// reserved names mapeID and mapeGeoData get a trailing underscore and return 1. "MAPEID" differs
// in case and is left alone. Spaces, '#' and inner '?', '%', '.', '-' become '_'; a trailing '%'
// or '?' and trailing blanks are dropped.
TEST(FieldColumns, NamesAreMadeSafeAndQuotedOnlyWhereTheyMustBe)
{
    const struct {
        const char* name;
        const char* column;
        int renamed;
    } cases[] = {
        {"mapeID", "mapeID_", 1},    {"mapeGeoData", "mapeGeoData_", 1}, {"Depth (m)", "Depth_(m)", 0},
        {"Name#", "Name_", 0},       {"Rate%", "Rate", 0},                {"Why?", "Why", 0},
        {"a?b%c.d-e", "a_b_c_d_e", 0}, {"Height  ", "Height", 0},         {"MAPEID", "MAPEID", 0},
    };
    for (const auto& c : cases) {
        CString name(c.name);
        EXPECT_EQ(CMapLayer::MakeFieldNameSafe(name), c.renamed) << c.name;
        EXPECT_EQ(name, c.column) << c.name;
    }
    // A layer built from a name alone, with no file, still gives its column list.
    CMapLayer layer("Columns");
    layer.AddField(CMapField("Name", FIELD_TYPE_STRING, 12));
    layer.AddField(CMapField("Depth (m)", FIELD_TYPE_DOUBLE, 0));
    // The types map to SQL as string to VARCHAR(width), double to DOUBLE, short to SMALLINT, bool
    // to BOOL and integer to INT.
    layer.AddField(CMapField("Order", FIELD_TYPE_SHORT, 0));
    layer.AddField(CMapField("Done", FIELD_TYPE_BOOL, 0));
    layer.AddField(CMapField("Count", FIELD_TYPE_INTEGER, 0));
    // Plain names stand as they are; a keyword or a name with other characters is quoted.
    EXPECT_EQ(layer.GetMetaDataColumns(), "mapeID INTEGER PRIMARY KEY,Name VARCHAR(12),\"Depth_(m)\" DOUBLE,"
                                          "\"Order\" SMALLINT,Done BOOL,Count INT");
    // The create statement wraps exactly the same column list, so the two cannot drift apart.
    EXPECT_EQ(layer.BuildCreateMetaDataSql(), "create table _MapMetaData (" + layer.GetMetaDataColumns() + ");");
}

// A fraction keeps every digit, typed or written by another program: read
// back (row by row and with the nodes) and saved again with another value of
// its object changed, it is the same double.
TEST_F(Attributes, FractionsKeepEveryDigitThroughReadingAndSaving)
{
    // "0.30000000000000004" is the shortest text of the double 0.1 + 0.2, so any lost digit would
    // yield 0.3.
    const int typed = AddWithValues("typed", "0.30000000000000004", "1");
    const int other = AddWithValues("other", "1", "2");
    CMapNode* node = AddNode(2, 2);
    node->SetAttributeText(1, "1e-07");
    node->SaveChanges();
    {
        // 2/3 is written straight through SQLite as a double, as another program would write it,
        // bypassing the layer's own text.
        CSQLiteStatement update;
        ASSERT_EQ(layer->GetDatabase()->Prepare("update _MapMetaData set Depth=? where mapeID=?", update), SQLITE_OK);
        sqlite3_bind_double(update.GetHandle(), 1, 2.0 / 3);
        sqlite3_bind_int(update.GetHandle(), 2, other);
        ASSERT_EQ(update.Step(), SQLITE_DONE);
    }
    SaveAndReopen();
    // The doubles of the file, as another program reads them.
    const auto stored = [this] {
        // Reads Depth through a separate read-only connection in mapeID order: the typed row, the
        // other row, then the node.
        std::vector<double> values;
        sqlite3* db = nullptr;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, "select Depth from _MapMetaData order by mapeID", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            values.push_back(sqlite3_column_double(stmt, 0));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return values;
    };
    // Compared with `==` on doubles, so every bit must match, not just the shown digits.
    const std::vector<double> exact = {0.1 + 0.2, 2.0 / 3, 1e-7};
    EXPECT_EQ(stored(), exact);
    for (const int id : {typed, other}) {
        std::unique_ptr<CMapObject> read(layer->ReadObject(id, FALSE, TRUE));
        ASSERT_NE(read, nullptr);
        // 2/3 reads back as its 16-digit shortest form "0.6666666666666666".
        EXPECT_EQ(read->GetAttributeText(1), id == typed ? "0.30000000000000004" : "0.6666666666666666");
        // Only Order is changed before saving, so Depth is rewritten from the text that was read
        // back.
        read->SetAttributeText(2, "9");
        layer->RewriteObject(read.get());
        read->SetAttributesModified(TRUE);
        read->SaveChanges();
    }
    // The two boxes are not point objects; the single one is the node.
    ASSERT_EQ(layer->GetPointObjects().GetCount(), 1);
    CMapObject* loaded = layer->GetPointObjects().GetHead();
    // Small values keep the exponent form "1e-07".
    EXPECT_EQ(loaded->GetAttributeText(1), "1e-07");
    loaded->SetAttributeText(0, "renamed");
    loaded->SaveChanges();
    layer->SaveProperties();
    EXPECT_EQ(stored(), exact);
}

TEST_F(Attributes, LabelTextsComeFromTheLabelFieldQuotesAndAll)
{
    const int a = AddWithValues("O'Hara", "1", "1");
    CMapNode* node = AddNode(2, 2);
    node->SetAttributeText(0, "node label");
    node->SaveChanges();
    // An index equal to the field count is out of range and gives an empty label field.
    layer->SetLabelFieldIndex(layer->GetFieldCount());
    EXPECT_EQ(layer->GetLabelField(), "");
    layer->SetLabelFieldIndex(0);
    EXPECT_EQ(layer->GetLabelFieldIndex(), 0);
    // Labels are refreshed from field 0 for rows read from the file and for the loaded node alike.
    // The quote in "O'Hara" must come through.
    layer->UpdateLabelTexts();
    std::unique_ptr<CMapObject> read(layer->ReadObject(a, FALSE, FALSE));
    EXPECT_EQ(read->GetLabelText(), "O'Hara");
    ASSERT_EQ(layer->GetPointObjects().GetCount(), 1);
    EXPECT_EQ(layer->GetPointObjects().GetHead()->GetLabelText(), "node label");
}

TEST_F(Attributes, LabelSettingsGoToEveryRowWithAnAnchorNotPlacedYet)
{
    // Default label settings of a new layer: height 13, charset 1, Arial, black text on white, no
    // background and no line.
    MapLabelFontBlock block;
    layer->GetLabelProperties(block);
    EXPECT_EQ(block.font.lfHeight, 13);
    EXPECT_EQ(block.font.lfCharSet, 1);
    EXPECT_EQ(GetLogFontFaceName(block.font), "Arial");
    EXPECT_EQ(block.textColor, 0u);
    EXPECT_EQ(block.backColor, 0xFFFFFFu);
    EXPECT_EQ(block.background, 0);
    EXPECT_EQ(block.line, 0);

    // Without rows only the layer's settings change.
    block.font.lfHeight = 21;
    block.textColor = RGB(1, 2, 3);
    // With no rows, the layer's stored block must equal `block.Write` byte for byte, and no
    // mapeLabelProp is set in _MapGeoData.
    layer->SetLabelPropertiesForAll(block);
    BYTE stored[MapLabelFontBlock::kSize], expected[MapLabelFontBlock::kSize];
    layer->GetLabelProperties(stored);
    block.Write(expected);
    EXPECT_EQ(std::memcmp(stored, expected, sizeof stored), 0);
    RawFile raw(path);
    EXPECT_EQ(raw.Int("select count(*) from _MapGeoData where mapeLabelProp is not null;"), 0);

    // A box and a node now give two rows, and the line color is changed so the new block differs
    // from the stored one.
    AddBoxId(0, 0, 1, 1);
    AddNode(3, 3);
    block.lineColor = RGB(9, 8, 7);
    layer->SetLabelPropertiesForAll(block);
    layer->SaveProperties();
    // The expected record is a label anchored at FLT_MAX, FLT_MAX with the new block, the anchor
    // of a label not placed yet.
    CMapLabel label;
    label.SetAnchor(CFloatPoint(FLT_MAX, FLT_MAX));
    label.SetFontBlock(block);
    const CMapLabel::Record record = label.ToRecord();
    std::string hex;
    // Each byte becomes two lowercase hex digits, forming a SQLite blob literal x'...' to compare
    // the whole column value.
    for (BYTE b : record) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    // Both rows got the same record.
    EXPECT_EQ(raw.Int("select count(*) from _MapGeoData where mapeLabelProp=x'" + hex + "';"), 2);
}

TEST_F(Attributes, AFieldWhoseColumnExistsIsRefusedWithAMessageAndTheTableStillWorks)
{
    AddWithValues("alpha", "1", "2");
    // Clears the messages recorded so far, so only those from the refused adds below are counted.
    m_boxes.Clear();
    // "Depth%" and "ORDER?" make the columns of Depth and Order.
    for (const char* name : {"Depth%", "ORDER?", "order"}) {
        // Each add is refused with -1, and the rebuild after it runs with an unchanged layout.
        ChangeFields([this, name] { EXPECT_EQ(layer->AddField(CMapField(name, FIELD_TYPE_STRING, 8)), -1) << name; });
    }
    EXPECT_EQ(layer->GetFieldCount(), 3);
    // Three refusals give two messages. The first names both the typed "Depth%" and the clashing
    // column "Depth".
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_NE(m_boxes.Boxes()[0].text.Find("\"Depth%\""), -1) << m_boxes.Boxes()[0].text.GetString();
    EXPECT_NE(m_boxes.Boxes()[0].text.Find("\"Depth\""), -1) << m_boxes.Boxes()[0].text.GetString();
    // A name of its own still gets a column.
    ChangeFields([this] { EXPECT_EQ(layer->AddField(CMapField("Rate%", FIELD_TYPE_DOUBLE, 0)), 3); });
    const int b = AddWithValues("beta", "3", "4");
    SaveAndReopen();
    ASSERT_EQ(layer->GetFieldCount(), 4);
    // After reopening, the field carries its column name "Rate", not the typed "Rate%".
    EXPECT_EQ(layer->GetField(3).GetName(), "Rate");
    std::unique_ptr<CMapObject> read(layer->ReadObject(b, FALSE, TRUE));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetAttributeText(0), "beta");
}

// The rebuild is made to fail after the fields have already changed in memory. Fields, node
// attributes and history must come back as before.
TEST_F(Attributes, AFailedRebuildLeavesTableFieldsAndValuesAsTheyWere)
{
    const int a = AddWithValues("alpha", "1.5", "3");
    CMapNode* node = AddNode(5, 5);
    node->SetAttributeText(0, "node");
    node->SetAttributeText(2, "12");
    node->SaveChanges();
    CList<CMapObject*, CMapObject*> copies;
    copies.AddTail(new TestBox(0, 0, 1, 1));
    copies.GetHead()->SetMapeID(a);
    layer->RecordEdit(copies, CMapHistoryEntry::kChanged);

    // The kept columns name one the new table lacks: the copy of the rows fails.
    const CString oldColumns = layer->GetMetaDataColumns();
    // Depth is removed and Note added in memory, but the kept list still names Depth, which the
    // new table lacks, so copying the rows throws.
    layer->RemoveField(1);
    layer->AddField(CMapField("Note", FIELD_TYPE_STRING, 10));
    EXPECT_THROW(layer->RebuildMetaDataTable(oldColumns, {"mapeID", "Name", "Depth"}, layer->GetMetaDataColumns()),
                 CSQLiteException);
    // The column list, the field at index 1 and the node's values are back to their old layout.
    EXPECT_EQ(layer->GetMetaDataColumns(), oldColumns);
    EXPECT_EQ(layer->GetField(1).GetName(), "Depth");
    ASSERT_EQ(node->GetAttributeCount(), 3);
    EXPECT_EQ(node->GetAttributeText(0), "node");
    EXPECT_EQ(node->GetAttributeText(2), "12");
    // A failed rebuild leaves the undo history alone, unlike a successful one.
    EXPECT_TRUE(layer->GetHistory().CanUndo());

    // Objects are still added, and the next rebuild runs (no backup table is left).
    const int b = AddWithValues("beta", "2", "4");
    // A second rebuild succeeds, which it could not do if the failed one had left its backup table
    // behind.
    ChangeFields([this] { layer->AddField(CMapField("Note", FIELD_TYPE_STRING, 10)); });
    EXPECT_EQ(layer->GetFieldCount(), 4);
    layer->SaveProperties();
    // The model is released and the layer pointer cleared before the file is read raw and
    // reopened.
    model.reset();
    layer = nullptr;
    RawFile raw(path);
    EXPECT_EQ(raw.Text("select sql from sqlite_master where name='_MapMetaData';"),
              "CREATE TABLE _MapMetaData (mapeID INTEGER PRIMARY KEY,Name VARCHAR(20),Depth DOUBLE,\"Order\" INT,"
              "Note VARCHAR(10))");
    EXPECT_EQ(raw.Text("select Depth from _MapMetaData where mapeID=" + std::to_string(a)), "1.5");
    EXPECT_EQ(raw.Text("select Name from _MapMetaData where mapeID=" + std::to_string(b)), "beta");
    Open();
    EXPECT_EQ(layer->GetFieldCount(), 4);
}

// Each case gives text, start, result and token. The result is the position after the separator,
// or the text length when no separator follows. At or past the end the result is -1 and the output
// string is left unchanged.
TEST(LineSplitter, CutsAtTheSeparatorAndAnswersMinusOneAtTheEnd)
{
    const struct {
        const char* text;
        int start;
        int result;
        const char* out;
    } cases[] = {
        {"", 0, -1, "<unchanged>"},         {"abc", 3, -1, "<unchanged>"},  {"abc", 7, -1, "<unchanged>"},
        {"ab\r\ncd", 0, 4, "ab"},          {"ab\r\ncd", 4, 6, "cd"},       {"\r\nx", 0, 2, ""},
        {"one line", 2, 8, "e line"},       {"a\r\n\r\nb", 3, 5, ""},
    };
    for (const auto& c : cases) {
        CString out("<unchanged>");
        // "a\r\n\r\nb" from 3 yields the empty token between two separators and continues at 5.
        EXPECT_EQ(ExtractNextToken(c.text, out, c.start, "\r\n"), c.result) << c.text << " from " << c.start;
        EXPECT_EQ(out, c.out) << c.text << " from " << c.start;
    }
}

}
