// Fields read as their columns are declared, whatever a row holds, and edits
// that write only the cells the user changed: every other cell of a table of
// the program's own, SQLite's and odd declared types stays byte for byte what
// the file held, through edits of other fields, Delete and Undo.
#include "tests/model/layers/LayersTestSupport.h"

#include "core/SQLiteException.h"

#include <map>
#include <set>

namespace {

struct DeclaredColumn {
    const char* definition;   // as the CREATE TABLE gives it
    const char* column;       // its name in SQL
    const char* values[3];    // SQL literals of rows a, b, c
    int type;                 // the field it is read as
    int width;                // of a STRING field
};

const DeclaredColumn kColumns[] = {
    {"Name VARCHAR(20)", "Name", {"'one'", "'two'", "'three'"}, FIELD_TYPE_STRING, 20},
    {"Price NUMERIC(10,2)", "Price", {"12", "12.5", "0.05"}, FIELD_TYPE_DOUBLE, 0},
    {"Kind KINDOF", "Kind", {"'abc'", "7", "NULL"}, FIELD_TYPE_DOUBLE, 0},
    {"Count SMALLINT", "Count", {"40000", "-5", "NULL"}, FIELD_TYPE_SHORT, 0},
    {"Big INT", "Big", {"'abc'", "9223372036854775807", "12.5"}, FIELD_TYPE_INTEGER, 0},
    {"Flag BOOL", "Flag", {"'T'", "NULL", "'Y'"}, FIELD_TYPE_BOOL, 0},
    {"Day DATE", "Day", {"'2024-02-29'", "NULL", "'20240101'"}, FIELD_TYPE_DATE, 0},
    {"Note TEXT", "Note", {"substr(hex(zeroblob(150)), 1, 300)", "''", "NULL"}, FIELD_TYPE_STRING, 300},
    {"Wide VARCHAR(3)", "Wide", {"'abcdef'", "'ab'", "NULL"}, FIELD_TYPE_STRING, 3},
    {"Loose", "Loose", {"X'0001'", "12", "'text'"}, FIELD_TYPE_STRING, 128},
    {"\"Code Region\" VARCHAR(10)", "\"Code Region\"", {"'r1'", "'r2'", "NULL"}, FIELD_TYPE_STRING, 10},
    {"\"Code, Region\" CHAR(5)", "\"Code, Region\"", {"'c1'", "NULL", "'c3'"}, FIELD_TYPE_STRING, 5},
    {"Real REAL", "Real", {"9e999", "0.1", "NULL"}, FIELD_TYPE_DOUBLE, 0},
};
constexpr int kColumnCount = (int)(sizeof kColumns / sizeof kColumns[0]);

class DeclaredTypes : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        for (int k = 0; k < 3; ++k)
            ids[k] = AddBoxId(k, k, k + 1, k + 1);
        layer->SaveProperties();
        model.reset();
        CSQLiteDatabase db;
        ASSERT_EQ(db.Open(path), SQLITE_OK);
        CString create = "create table _MapMetaData(mapeID INTEGER PRIMARY KEY";
        for (const DeclaredColumn& c : kColumns)
            create += CString(",") + c.definition;
        db.ExecuteChecked("drop table _MapMetaData;");
        db.ExecuteChecked(create + ");");
        for (int k = 0; k < 3; ++k) {
            CString insert;
            insert.Format("insert into _MapMetaData values(%d", ids[k]);
            for (const DeclaredColumn& c : kColumns)
                insert += CString(",") + c.values[k];
            db.ExecuteChecked(insert + ");");
        }
        db.Close();
        Open();
    }

    // Every cell as SQLite quotes it (storage class and bytes), by column and
    // row, once the layer's changes are saved.
    std::map<std::string, std::string> Cells() const
    {
        layer->SaveProperties();
        RawFile raw(path);
        std::map<std::string, std::string> cells;
        for (const DeclaredColumn& c : kColumns) {
            for (int k = 0; k < 3; ++k) {
                cells[std::string(c.column) + "/" + std::to_string(k)] =
                    raw.Text("select typeof(" + std::string(c.column) + ") || ':' || quote(" + c.column +
                             ") from _MapMetaData where mapeID=" + std::to_string(ids[k]) + ";");
            }
        }
        return cells;
    }
    static void ExpectSameBut(const std::map<std::string, std::string>& before,
                              const std::map<std::string, std::string>& after, const std::set<std::string>& changed)
    {
        for (const auto& [cell, value] : before) {
            if (!changed.count(cell.substr(0, cell.rfind('/')))) {
                const auto found = after.find(cell);
                ASSERT_NE(found, after.end());
                EXPECT_EQ(found->second, value) << cell;
            }
        }
    }
    int FieldOf(const char* column) const
    {
        for (int i = 0; i < kColumnCount; ++i) {
            if (std::string(kColumns[i].column) == column)
                return i;
        }
        return -1;
    }
    // Sets field `field` of object `k` as an edit does, with its undo record.
    void Edit(int k, int field, const char* text)
    {
        std::unique_ptr<CMapObject> object(layer->LoadObject(ids[k], TRUE));
        ASSERT_NE(object, nullptr);
        CList<CMapObject*, CMapObject*> copies;
        copies.AddTail(object->Clone(nullptr));
        ASSERT_TRUE(object->SetAttributeText(field, text)) << text;
        object->SaveChanges();
        layer->RecordEdit(copies, CMapHistoryEntry::kChanged);
    }

    int ids[3] = {};
};

TEST_F(DeclaredTypes, FieldsAreTheirDeclaredTypesAndShowWhatTheFileHolds)
{
    ASSERT_EQ(layer->GetFieldCount(), kColumnCount);
    for (int i = 0; i < kColumnCount; ++i) {
        SCOPED_TRACE(kColumns[i].definition);
        EXPECT_EQ(layer->GetField(i).GetType(), kColumns[i].type);
        if (kColumns[i].type == FIELD_TYPE_STRING) {
            EXPECT_EQ(layer->GetField(i).GetWidth(), kColumns[i].width);
        }
    }
    EXPECT_EQ(layer->GetField(FieldOf("\"Code, Region\"")).GetName(), "Code, Region");
    std::unique_ptr<CMapObject> a(layer->LoadObject(ids[0], TRUE)), b(layer->LoadObject(ids[1], TRUE)),
        c(layer->LoadObject(ids[2], TRUE));
    ASSERT_TRUE(a && b && c);
    // A value that does not fit its field shows as the file holds it, never as another.
    const std::pair<CMapObject*, std::pair<const char*, const char*>> shown[] = {
        {a.get(), {"Price", "12.000000"}}, {b.get(), {"Price", "12.500000"}}, {c.get(), {"Price", "0.050000"}},
        {a.get(), {"Kind", "abc"}},        {a.get(), {"Count", "40000"}},     {a.get(), {"Big", "abc"}},
        {b.get(), {"Flag", ""}},           {c.get(), {"Flag", "Y"}},          {c.get(), {"Day", "20240101"}},
        {a.get(), {"Wide", "abcdef"}},     {c.get(), {"Big", "12.5"}},        {a.get(), {"Day", "2024-02-29"}},
    };
    for (const auto& [object, expected] : shown)
        EXPECT_EQ(object->GetAttributeText(FieldOf(expected.first)), expected.second) << expected.first;
}

TEST_F(DeclaredTypes, AnEditWritesOnlyTheCellItChanged)
{
    const auto before = Cells();
    for (int k = 0; k < 3; ++k)
        Edit(k, FieldOf("Name"), "edited");
    const auto after = Cells();
    ExpectSameBut(before, after, {"Name"});
    EXPECT_EQ(after.at("Name/1"), "text:'edited'");

    // Names with a blank or a comma are their columns as they stand.
    Edit(0, FieldOf("\"Code Region\""), "north");
    Edit(1, FieldOf("\"Code, Region\""), "south");
    const auto renamed = Cells();
    EXPECT_EQ(renamed.at("\"Code Region\"/0"), "text:'north'");
    EXPECT_EQ(renamed.at("\"Code, Region\"/1"), "text:'south'");
    ExpectSameBut(after, renamed, {"\"Code Region\"", "\"Code, Region\""});
}

TEST_F(DeclaredTypes, UndoOfAnEditAndOfADeleteGivesEveryCellBack)
{
    const auto before = Cells();
    Edit(0, FieldOf("Count"), "12");
    Edit(2, FieldOf("Flag"), "");
    Edit(0, FieldOf("Flag"), "F");
    EXPECT_NE(Cells().at("Count/0"), before.at("Count/0"));
    layer->Undo();
    layer->Undo();
    layer->Undo();
    EXPECT_EQ(Cells(), before);

    for (int k = 0; k < 3; ++k) {
        CMapObject* object = layer->LoadObject(ids[k], TRUE);
        ASSERT_NE(object, nullptr);
        layer->RemoveObject(object);
        CList<CMapObject*, CMapObject*> removed;
        removed.AddTail(object);
        layer->RecordEdit(removed, CMapHistoryEntry::kDeleted);
    }
    EXPECT_EQ(Cells().at("Name/0"), "<no row>");
    for (int k = 0; k < 3; ++k)
        layer->Undo();
    EXPECT_EQ(Cells(), before);
}

// An empty BOOL stays empty through an edit of another cell, is made empty
// again, and a text it cannot hold is refused with what it takes.
TEST_F(DeclaredTypes, AnEmptyBoolStaysEmptyAndCanBeMadeEmpty)
{
    const int flag = FieldOf("Flag");
    Edit(1, FieldOf("Count"), "7");
    Edit(0, flag, "");
    RawFile raw(path);
    layer->SaveProperties();
    EXPECT_EQ(raw.Text("select quote(Flag) from _MapMetaData where mapeID=" + std::to_string(ids[1])), "NULL");
    EXPECT_EQ(raw.Text("select quote(Flag) from _MapMetaData where mapeID=" + std::to_string(ids[0])), "NULL");
    std::unique_ptr<CMapObject> a(layer->LoadObject(ids[0], TRUE));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetAttributeText(flag), "");
    EXPECT_FALSE(a->SetAttributeText(flag, "maybe"));
    const CString why = a->GetAttribute(flag).RefusalOf("maybe");
    EXPECT_NE(why.Find("Flag"), -1) << why.GetString();
    EXPECT_NE(why.Find("TRUE"), -1) << why.GetString();
}

// A layer of every type the program writes reads back with the same types and
// widths, and an added field is declared as the program declares it.
TEST(OwnDeclarations, AFileOfEveryTypeReadsBackAsItWasWritten)
{
    testsupport::TempFolder folder("kvdecl");
    const CString path = folder.File("Own.klz");
    const std::vector<CMapField> fields = {
        CMapField("S", FIELD_TYPE_SHORT, 0),   CMapField("I", FIELD_TYPE_INTEGER, 0),
        CMapField("D", FIELD_TYPE_DOUBLE, 0),  CMapField("T", FIELD_TYPE_STRING, 17),
        CMapField("B", FIELD_TYPE_BOOL, 0),    CMapField("When", FIELD_TYPE_DATE, 0),
    };
    ASSERT_TRUE(layerfile::CreateLayerFile(path, "Own", fields));
    std::unique_ptr<CMapModel> model;
    CMapLayer* layer = layerfile::OpenInNewMap(model, path, 100, 1.0);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetFieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(layer->GetField(i).GetType(), fields[(size_t)i].GetType()) << i;
        EXPECT_EQ(layer->GetField(i).GetTypeName(), fields[(size_t)i].GetTypeName()) << i;
    }
    EXPECT_EQ(layer->GetField(3).GetWidth(), 17);
    EXPECT_EQ(layer->GetMetaDataColumns(),
              "mapeID INTEGER PRIMARY KEY,S SMALLINT,I INT,D DOUBLE,T VARCHAR(17),B BOOL,\"When\" DATE");
}

} // namespace
