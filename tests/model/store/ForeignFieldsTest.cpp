// The fields of a table another program made (made here with psql as that
// program would), changed in the map's Layer Structure and carried into its
// columns at the save: psql reads the columns and values back.
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/model/store/HeldServer.h"
#include "tests/model/store/PgSocketSettings.h"

#include "core/MapField.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "model/store/PgConnection.h"
#include "model/store/PgForeignFields.h"
#include "model/store/PgLayerStore.h"
#include "platform/testing/ModalRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class ForeignFieldsTest : public ::testing::Test {
protected:
    void SetUp() override { CThrowawayPgCluster::ForTests(); }

    static std::string Psql(const std::string& sql) { return CThrowawayPgCluster::ForTests().Psql(sql); }

    static CMapLayer* Open(std::unique_ptr<CMapModel>& map, const CString& table,
                           const PgConnectionSettings& settings = PgSocketSettings(), const CString& password = {})
    {
        map = std::make_unique<CMapModel>();
        CString error, told;
        CMapLayer* layer = map->OpenTableLayer(
            std::shared_ptr<CPgConnection>(CPgConnection::Connect(settings, password, 10, nullptr)), "public", table,
            nullptr, error, told);
        EXPECT_NE(layer, nullptr) << error.GetString();
        return layer;
    }

    // The layer's fields changed as Layer Structure changes them: the
    // fields named in `removed` go (with their values), `added` come empty.
    static void ChangeFields(CMapLayer* layer, const std::vector<CString>& removed, const std::vector<CMapField>& added)
    {
        const CString oldColumns = layer->GetMetaDataColumns();
        std::vector<CMapField> kept;
        for (int i = 0; i < layer->GetFieldCount(); ++i)
            kept.push_back(layer->GetField(i));
        for (const CString& name : removed) {
            const int index = layer->FindField(name);
            ASSERT_GE(index, 0) << name.GetString();
            layer->RemoveField(index);
        }
        for (const CMapField& field : added)
            ASSERT_GE(layer->AddField(field), 0) << field.GetName().GetString();
        std::vector<CString> copied{"mapeID"};
        for (const CMapField& field : kept)
            if (layer->HasField(field))
                copied.push_back(field.GetColumnName());
        layer->RebuildMetaDataTable(oldColumns, copied, layer->GetMetaDataColumns());
    }

    static void SetValue(CMapLayer* layer, int id, const char* field, const char* text)
    {
        CMapObject* object = layer->LoadObject(id, TRUE);
        ASSERT_NE(object, nullptr) << id;
        ASSERT_TRUE(object->SetAttributeText(layer->FindField(field), text)) << text;
        object->SaveChanges();
    }

    static CString ValueOf(CMapLayer* layer, int id, const char* field)
    {
        CMapObject* object = layer->LoadObject(id, TRUE);
        return object ? object->GetAttributeText(layer->FindField(field)) : CString("(none)");
    }

    // "name:type" of each column of `table`, in order.
    static std::string Columns(const std::string& table)
    {
        return Psql("SELECT string_agg(attname || ':' || format_type(atttypid, atttypmod), ',' ORDER BY attnum) FROM "
                    "pg_attribute WHERE attrelid = '" + table + "'::regclass AND attnum > 0 AND NOT attisdropped");
    }

    // The one message of a save of `map` that must fail.
    CString RefusedSave(CMapModel& map)
    {
        m_Boxes.Clear();
        EXPECT_FALSE(map.SaveTableLayers());
        EXPECT_EQ(m_Boxes.Boxes().size(), 1u);
        return m_Boxes.Boxes().empty() ? CString() : m_Boxes.Boxes().back().text;
    }

    ModalRecorder m_Boxes;
};

// Points of a survey with what another program keeps beside them: a bytea
// and a column it computes, which no field of the map shows or writes.
void MakeStations()
{
    CThrowawayPgCluster::ForTests().Psql(
        "DROP TABLE IF EXISTS stations; CREATE TABLE stations (gid serial PRIMARY KEY, name text, "
        "note varchar(30), photo bytea, code integer, twice integer GENERATED ALWAYS AS (code * 2) STORED, "
        "geom geometry(Point, 0));"
        "INSERT INTO stations (name, note, photo, code, geom) VALUES "
        "('A', 'first', '\\x0102', 7, 'POINT(1 1)'), ('B', 'second', '\\x03', 8, 'POINT(2 2)');");
}
} // namespace

// A field added for the survey becomes a column of the table, of a type the
// table reads back as the same field; a removed one drops its column only
// after the user said yes for that table, and a no saves nothing at all.
TEST_F(ForeignFieldsTest, FieldsAddedAndRemovedBecomeTheTablesColumnsOnlyAsConfirmed)
{
    MakeStations();
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "stations");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, {},
                                         {CMapField("Depth", FIELD_TYPE_DOUBLE, 20), CMapField("Remark", FIELD_TYPE_STRING, 12),
                                          CMapField("Visits", FIELD_TYPE_SHORT, 6), CMapField("Total", FIELD_TYPE_INTEGER, 10),
                                          CMapField("Checked", FIELD_TYPE_BOOL, 1), CMapField("Since", FIELD_TYPE_DATE, 10)}));
    SetValue(layer, 1, "Depth", "2.25");
    SetValue(layer, 1, "Remark", "dry");
    SetValue(layer, 2, "Checked", "T");
    m_Boxes.Clear();
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_TRUE(m_Boxes.Boxes().empty());
    EXPECT_EQ(Columns("stations"), "gid:integer,name:text,note:character varying(30),photo:bytea,code:integer,"
                                   "twice:integer,geom:geometry(Point),Depth:double precision,"
                                   "Remark:character varying(12),Visits:smallint,Total:bigint,Checked:boolean,Since:date");
    EXPECT_EQ(Psql("SELECT string_agg(gid || ':' || coalesce(\"Depth\"::text, '-') || ':' || coalesce(\"Remark\", '-') || "
                   "':' || coalesce(\"Checked\"::text, '-') || ':' || encode(photo, 'hex') || ':' || twice, ' ' "
                   "ORDER BY gid) FROM stations"),
              "1:2.25:dry:-:0102:14 2:-:-:true:03:16");

    // Read back by a map opened anew as the fields they were given.
    {
        std::unique_ptr<CMapModel> again;
        CMapLayer* read = Open(again, "stations");
        ASSERT_NE(read, nullptr);
        for (const CMapField& f : {CMapField("Depth", FIELD_TYPE_DOUBLE, 20), CMapField("Remark", FIELD_TYPE_STRING, 12),
                                   CMapField("Visits", FIELD_TYPE_SHORT, 20), CMapField("Total", FIELD_TYPE_INTEGER, 20),
                                   CMapField("Checked", FIELD_TYPE_BOOL, 20), CMapField("Since", FIELD_TYPE_DATE, 10)}) {
            const int at = read->FindField(f.GetName());
            ASSERT_GE(at, 0) << f.GetName().GetString();
            EXPECT_EQ(read->GetField(at).GetType(), f.GetType()) << f.GetName().GetString();
            EXPECT_EQ(read->GetField(at).GetWidth(), f.GetWidth()) << f.GetName().GetString();
        }
        EXPECT_EQ(ValueOf(read, 1, "Remark"), "dry");
    }

    // A removal answered No: nothing of the save is written, every change kept.
    ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, {"note", "Visits"}, {}));
    SetValue(layer, 2, "name", "B2");
    {
        ModalRecorder no({IDNO});
        EXPECT_FALSE(map->SaveTableLayers());
        ASSERT_EQ(no.Boxes().size(), 1u);
        EXPECT_EQ(no.Boxes()[0].type & 0xFu, (UINT)MB_YESNO);
        const CString asked = no.Boxes()[0].text;
        EXPECT_NE(asked.Find("\"note\", \"Visits\""), -1) << asked.GetString();
        EXPECT_NE(asked.Find("another program"), -1) << asked.GetString();
    }
    EXPECT_EQ(Psql("SELECT note || ':' || name FROM stations WHERE gid = 2"), "second:B");
    EXPECT_NE(Columns("stations").find("note:"), std::string::npos);
    EXPECT_EQ(layer->FindField("note"), -1);
    EXPECT_EQ(ValueOf(layer, 2, "name"), "B2");

    // Yes: the columns go, the rows' other values and the columns no field shows stay.
    {
        ModalRecorder yes({IDYES});
        EXPECT_TRUE(map->SaveTableLayers());
        EXPECT_EQ(yes.Boxes().size(), 1u);
    }
    EXPECT_EQ(Columns("stations"), "gid:integer,name:text,photo:bytea,code:integer,twice:integer,geom:geometry(Point),"
                                   "Depth:double precision,Remark:character varying(12),Total:bigint,Checked:boolean,"
                                   "Since:date");
    EXPECT_EQ(Psql("SELECT string_agg(name || ':' || encode(photo, 'hex') || ':' || coalesce(\"Depth\"::text, '-'), ' ' "
                   "ORDER BY gid) FROM stations"),
              "A:0102:2.25 B2:03:-");
    // Saved: nothing more to ask nor to write.
    m_Boxes.Clear();
    EXPECT_TRUE(map->SaveTableLayers());
    EXPECT_TRUE(m_Boxes.Boxes().empty());
}

// What the table cannot take from the map stops the save saying why, the
// columns as they were and the layer's changes kept.
TEST_F(ForeignFieldsTest, AChangeTheTableCannotTakeIsRefusedSayingWhy)
{
    struct Case {
        const char* what;
        std::vector<CString> removed;
        std::vector<CMapField> added;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a bytea's name", {}, {CMapField("photo", FIELD_TYPE_STRING, 10)},
         "column named \"photo\" that this layer does not show"},
        {"the geometry's name", {}, {CMapField("geom", FIELD_TYPE_INTEGER, 10)}, "does not show"},
        {"the key's name", {}, {CMapField("gid", FIELD_TYPE_INTEGER, 10)}, "does not show"},
        {"a computed column removed", {"twice"}, {}, "computes the column \"twice\""},
        {"a name the server would cut", {}, {CMapField(std::string(64, 'n').c_str(), FIELD_TYPE_STRING, 10)},
         "longer than a column name"},
    };
    for (const Case& c : cases) {
        MakeStations();
        const std::string before = Columns("stations");
        std::unique_ptr<CMapModel> map;
        CMapLayer* layer = Open(map, "stations");
        ASSERT_NE(layer, nullptr) << c.what;
        ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, c.removed, c.added)) << c.what;
        SetValue(layer, 1, "name", "changed");
        ModalRecorder yes({}, IDYES);
        EXPECT_FALSE(map->SaveTableLayers()) << c.what;
        ASSERT_FALSE(yes.Boxes().empty()) << c.what;
        const CString told = yes.Boxes().back().text;
        EXPECT_NE(told.Find(c.says), -1) << c.what << ": " << told.GetString();
        EXPECT_NE(told.Find("every change of this layer is kept"), -1) << c.what << ": " << told.GetString();
        EXPECT_EQ(Columns("stations"), before) << c.what;
        EXPECT_EQ(Psql("SELECT name FROM stations WHERE gid = 1"), "A") << c.what;
        EXPECT_EQ(ValueOf(layer, 1, "name"), "changed") << c.what;
    }
}

// A table whose rows are named by a text code, kept beside the objects and
// shown as a field: that field is never removed nor retyped, and a retype
// of another field puts each value back on the row of its code.
TEST_F(ForeignFieldsTest, AKeyKeptBesideTheObjectsStaysAndOtherFieldsChangeByIt)
{
    const auto make = [] {
        CThrowawayPgCluster::ForTests().Psql(
            "DROP TABLE IF EXISTS wells; CREATE TABLE wells (code text PRIMARY KEY, depth integer, "
            "geom geometry(Point, 0)); INSERT INTO wells VALUES ('w''1', 12, 'POINT(1 1)'), ('w2', 30, 'POINT(2 2)');");
    };
    struct Case {
        const char* what;
        std::vector<CString> removed;
        std::vector<CMapField> added;
    };
    const std::vector<Case> refused = {
        {"the key removed", {"code"}, {}},
        {"the key retyped", {"code"}, {CMapField("code", FIELD_TYPE_INTEGER, 10)}},
    };
    for (const Case& c : refused) {
        make();
        const std::string before = Columns("wells");
        std::unique_ptr<CMapModel> map;
        CMapLayer* layer = Open(map, "wells");
        ASSERT_NE(layer, nullptr) << c.what;
        ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
        ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, c.removed, c.added)) << c.what;
        ModalRecorder yes({}, IDYES);
        EXPECT_FALSE(map->SaveTableLayers()) << c.what;
        ASSERT_FALSE(yes.Boxes().empty()) << c.what;
        const CString told = yes.Boxes().back().text;
        EXPECT_NE(told.Find("\"code\" names the table's rows"), -1) << c.what << ": " << told.GetString();
        EXPECT_EQ(Columns("wells"), before) << c.what;
    }

    make();
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "wells");
    ASSERT_NE(layer, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, {"depth"}, {CMapField("depth", FIELD_TYPE_DOUBLE, 20)}));
    ModalRecorder yes({}, IDYES);
    ASSERT_TRUE(map->SaveTableLayers()) << (yes.Boxes().empty() ? "" : yes.Boxes().back().text.GetString());
    EXPECT_EQ(Columns("wells"), "code:text,depth:double precision,geom:geometry(Point)");
    std::vector<std::string> depths;
    for (int id = 1; id <= layer->GetObjectCount() + 2; ++id)
        if (CMapObject* object = layer->LoadObject(id, TRUE))
            depths.push_back(std::string(object->GetAttributeText(layer->FindField("code")).GetString()) + "=" +
                             std::to_string(std::atof(object->GetAttributeText(layer->FindField("depth")))));
    std::sort(depths.begin(), depths.end());
    EXPECT_EQ(depths, (std::vector<std::string>{"w'1=" + std::to_string(12.0), "w2=" + std::to_string(30.0)}));
}

// Two editors of one table: a field change the other saved first stands,
// the same field added by both is one column, and a field this layer keeps
// that the other removed, or added by both of two types, stops the save
// until the layer lets it go.
TEST_F(ForeignFieldsTest, AnotherEditorsFieldChangeIsMetAsItStands)
{
    MakeStations();
    std::unique_ptr<CMapModel> mapA, mapB;
    CMapLayer* a = Open(mapA, "stations");
    CMapLayer* b = Open(mapB, "stations");
    ASSERT_TRUE(a && b);
    ModalRecorder yes({}, IDYES);
    ASSERT_NO_FATAL_FAILURE(ChangeFields(a, {"note"}, {CMapField("Depth", FIELD_TYPE_DOUBLE, 20),
                                                       CMapField("Level", FIELD_TYPE_INTEGER, 10)}));
    ASSERT_TRUE(mapA->SaveTableLayers());
    const std::string afterA = Columns("stations");

    ASSERT_NO_FATAL_FAILURE(ChangeFields(b, {}, {CMapField("Depth", FIELD_TYPE_DOUBLE, 20),
                                                 CMapField("Level", FIELD_TYPE_STRING, 10)}));
    SetValue(b, 2, "Depth", "4.5");
    EXPECT_FALSE(mapB->SaveTableLayers());
    ASSERT_FALSE(yes.Boxes().empty());
    const CString told = yes.Boxes().back().text;
    EXPECT_NE(told.Find("no longer has the field \"note\""), -1) << told.GetString();
    EXPECT_NE(told.Find("column \"Level\" of another type"), -1) << told.GetString();
    EXPECT_EQ(told.Find("Depth"), -1) << told.GetString();
    EXPECT_EQ(Columns("stations"), afterA);

    ASSERT_NO_FATAL_FAILURE(ChangeFields(b, {"note", "Level"}, {CMapField("Level", FIELD_TYPE_INTEGER, 10)}));
    SetValue(b, 1, "Level", "3");
    EXPECT_TRUE(mapB->SaveTableLayers()) << yes.Boxes().back().text.GetString();
    EXPECT_EQ(Columns("stations"), afterA);
    EXPECT_EQ(Psql("SELECT string_agg(coalesce(\"Depth\"::text, '-') || ':' || coalesce(\"Level\"::text, '-'), ' ' "
                   "ORDER BY gid) FROM stations"),
              "-:3 4.5:-");
}

// Columns of another program's table that fields show, dropped or renamed
// by hand: the rows changed meanwhile cannot be read as the layer names
// them, so the layer takes the table's fields by itself where no change of
// this map gave the columns gone a value, saying so once with their names:
// a renamed column's values come back under its new name, what changed
// meanwhile is read in, and the change made here stays and saves. A column
// gone that holds a value given here stays, named with what to do.
TEST_F(ForeignFieldsTest, ColumnsDroppedOrRenamedUnderTheLayerAreTakenByItNamed)
{
    MakeStations();
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "stations");
    ASSERT_NE(layer, nullptr);
    CPgConnection& connection = TableOfStore(layer->GetStore())->GetConnection();
    // Made anew, the connection has every row's version compared with the one read.
    const auto compareAll = [&connection] {
        CPgConnection::WaitScope scope(connection, [] { return false; });
        EXPECT_THROW(connection.Exec("SELECT 1"), CPgError);
    };
    SetValue(layer, 1, "code", "70");
    Psql("ALTER TABLE stations DROP COLUMN note; ALTER TABLE stations RENAME COLUMN name TO title; "
         "UPDATE stations SET title = 'renamed' WHERE gid = 2");
    compareAll();
    // Read once or, the full comparison crossing the read of the row kept
    // asked for, twice alike; the fields are taken first.
    EXPECT_GE(PollUntilRead(*map, connection, 10), 1);
    EXPECT_EQ(layer->FindField("note"), -1);
    EXPECT_EQ(layer->FindField("name"), -1);
    EXPECT_EQ(ValueOf(layer, 1, "title"), "A");
    EXPECT_EQ(ValueOf(layer, 2, "title"), "renamed");
    EXPECT_EQ(ValueOf(layer, 1, "code"), "70");
    const CString told = map->TakeTableServerLoss();
    for (const char* name : {"\"note\"", "\"name\"", "\"title\"", "public.stations"})
        EXPECT_NE(told.Find(name), -1) << name << ": " << told.GetString();
    EXPECT_EQ(told.Find("does not exist"), -1) << told.GetString();
    // Told once, whatever the looks that follow read again.
    PollUntilRead(*map, connection);
    EXPECT_TRUE(map->TakeTableServerLoss().IsEmpty());
    EXPECT_EQ(ValueOf(layer, 2, "title"), "renamed");

    m_Boxes.Clear();
    ASSERT_TRUE(map->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes().back().text.GetString());
    EXPECT_TRUE(m_Boxes.Boxes().empty());
    EXPECT_EQ(Psql("SELECT string_agg(gid || ':' || title || ':' || code, ' ' ORDER BY gid) FROM stations"),
              "1:A:70 2:renamed:8");

    // A value given here in a column then renamed: kept, and named.
    SetValue(layer, 2, "code", "80");
    Psql("ALTER TABLE stations RENAME COLUMN code TO number; UPDATE stations SET title = 'later' WHERE gid = 1");
    compareAll();
    EXPECT_EQ(PollUntilRead(*map, connection, 10), 0);
    EXPECT_EQ(ValueOf(layer, 2, "code"), "80");
    EXPECT_EQ(layer->FindField("number"), -1);
    const CString kept = map->TakeTableServerLoss();
    EXPECT_NE(kept.Find("\"code\""), -1) << kept.GetString();
    EXPECT_NE(kept.Find("Layer Structure"), -1) << kept.GetString();
    EXPECT_EQ(kept.Find("does not exist"), -1) << kept.GetString();
    const CString refused = RefusedSave(*map);
    EXPECT_NE(refused.Find("\"code\""), -1) << refused.GetString();
    EXPECT_EQ(Psql("SELECT number FROM stations WHERE gid = 2"), "8");
    EXPECT_EQ(ValueOf(layer, 2, "code"), "80");

    // Once the user let the field go (no drop to confirm: its column is
    // gone), the save writes the rest and the column's new name joins with
    // the values the table holds.
    SetValue(layer, 2, "title", "B2");
    ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, {"code"}, {}));
    m_Boxes.Clear();
    ASSERT_TRUE(map->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes().back().text.GetString());
    EXPECT_TRUE(m_Boxes.Boxes().empty());
    EXPECT_EQ(Psql("SELECT title FROM stations WHERE gid = 2"), "B2");
    PollUntilRead(*map, connection, 10);
    EXPECT_EQ(ValueOf(layer, 1, "number"), "70");
    EXPECT_EQ(ValueOf(layer, 2, "number"), "8");
    EXPECT_EQ(ValueOf(layer, 1, "title"), "later");
    const CString joined = map->TakeTableServerLoss();
    EXPECT_NE(joined.Find("\"number\""), -1) << joined.GetString();
}

// A role that may write the rows but not change the table is told so, as
// for this program's tables: no column added, the field and values kept.
TEST_F(ForeignFieldsTest, ARoleThatMayNotAlterTheTableIsTold)
{
    MakeStations();
    Psql("DROP ROLE IF EXISTS surveyor; CREATE ROLE surveyor LOGIN PASSWORD 'gps'; "
         "GRANT SELECT, INSERT, UPDATE, DELETE ON stations TO surveyor; "
         "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO surveyor;");
    PgConnectionSettings settings = PgSocketSettings();
    settings.host = "127.0.0.1";
    settings.user = "surveyor";
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "stations", settings, "gps");
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(layer->IsReadOnly()) << layer->GetStore().GetReadOnlyReason().GetString();
    const std::string before = Columns("stations");
    ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, {}, {CMapField("Depth", FIELD_TYPE_DOUBLE, 20)}));
    SetValue(layer, 1, "Depth", "1.5");
    const CString told = RefusedSave(*map);
    EXPECT_NE(told.Find("The role surveyor may not change the fields of the table public.stations"), -1)
        << told.GetString();
    EXPECT_EQ(Columns("stations"), before);
    EXPECT_EQ(ValueOf(layer, 1, "Depth"), "1.500000");
}

namespace {
void MakeWells()
{
    CThrowawayPgCluster::ForTests().Psql(
        "DROP TABLE IF EXISTS wells CASCADE; CREATE TABLE wells (gid serial PRIMARY KEY, depth integer, "
        "label varchar(10), amount numeric, name text, geom geometry(Point, 0));"
        "INSERT INTO wells (depth, label, amount, name, geom) VALUES "
        "(7, 'w1', 2.50, 'A', 'POINT(1 1)'), (8, 'w2', 3, 'B', 'POINT(2 2)');");
}
} // namespace

// A field given another type (removed and added again under its name, as
// Layer Structure does it) changes its column's type where every value
// converts and back unchanged: the table keeps them and the layer shows
// them again, a row saved with it included; its rows, rewritten by the
// server, are no conflict at the next save.
TEST_F(ForeignFieldsTest, ARetypedFieldKeepsEveryValue)
{
    MakeWells();
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "wells");
    ASSERT_NE(layer, nullptr);
    // A text column takes the width given as its declared one; a numeric
    // read as text stays as it is, its width the map's own.
    ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, {"depth", "label", "name", "amount"},
                                         {CMapField("depth", FIELD_TYPE_DOUBLE, 20),
                                          CMapField("label", FIELD_TYPE_STRING, 20),
                                          CMapField("name", FIELD_TYPE_STRING, 50),
                                          CMapField("amount", FIELD_TYPE_STRING, 30)}));
    EXPECT_EQ(ValueOf(layer, 2, "depth"), "");
    SetValue(layer, 2, "name", "B2");
    SetValue(layer, 1, "amount", "2.50");
    m_Boxes.Clear();
    ASSERT_TRUE(map->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes()[0].text.GetString());
    EXPECT_EQ(Columns("wells"), "gid:integer,depth:double precision,label:character varying(20),amount:numeric,"
                                "name:character varying(50),geom:geometry(Point)");
    EXPECT_EQ(Psql("SELECT string_agg(gid || ':' || depth || ':' || label || ':' || name || ':' || amount, ' ' "
                   "ORDER BY gid) FROM wells"),
              "1:7:w1:A:2.50 2:8:w2:B2:3");
    {
        std::unique_ptr<CMapModel> again;
        CMapLayer* reopened = Open(again, "wells");
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->GetField(reopened->FindField("name")).GetWidth(), 50);
        EXPECT_EQ(reopened->GetField(reopened->FindField("label")).GetWidth(), 20);
    }
    EXPECT_EQ(ValueOf(layer, 1, "depth"), "7.000000");
    EXPECT_EQ(ValueOf(layer, 2, "label"), "w2");
    EXPECT_EQ(ValueOf(layer, 1, "name"), "A");

    SetValue(layer, 1, "label", "w1b");
    SetValue(layer, 2, "depth", "8.5");
    EXPECT_TRUE(map->SaveTableLayers());
    EXPECT_TRUE(m_Boxes.Boxes().empty());
    EXPECT_EQ(Psql("SELECT string_agg(gid || ':' || depth || ':' || label, ' ' ORDER BY gid) FROM wells"),
              "1:7:w1b 2:8.5:w2");
}

// The records the map shows (Browse Data follows the model's records
// listener) are told of the values a retype kept: before the save the
// working copy held the new field empty, after it the table's values.
TEST_F(ForeignFieldsTest, TheRecordsShownAreToldOfTheValuesARetypeKept)
{
    MakeWells();
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "wells");
    ASSERT_NE(layer, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, {"depth"}, {CMapField("depth", FIELD_TYPE_STRING, 20)}));
    std::vector<CMapLayer*> told;
    map->SetRecordsListener([&told](CMapLayer* changed) { told.push_back(changed); });
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_EQ(ValueOf(layer, 2, "depth"), "8");
    EXPECT_NE(std::find(told.begin(), told.end(), layer), told.end());

    // A save that took nothing from the table tells nothing.
    told.clear();
    SetValue(layer, 1, "name", "A2");
    ASSERT_TRUE(map->SaveTableLayers());
    EXPECT_TRUE(told.empty());
}

// A retype that would lose a value, or that another object of the database
// depends on, is refused saying why, the column as it was.
TEST_F(ForeignFieldsTest, ARetypeThatWouldLoseAValueIsRefused)
{
    struct Case {
        const char* field;
        CMapField to;
        const char* first;   // run before the map opens the table
        const char* says;
    };
    const std::vector<Case> cases = {
        {"amount", CMapField("amount", FIELD_TYPE_DOUBLE, 20), "",
         "not every value its column holds would be kept (such as \"2.50\")"},
        {"name", CMapField("name", FIELD_TYPE_INTEGER, 10), "", "cannot be given the type bigint"},
        {"depth", CMapField("depth", FIELD_TYPE_SHORT, 10), "UPDATE wells SET depth = 70000 WHERE gid = 2",
         "cannot be given the type smallint"},
        {"label", CMapField("label", FIELD_TYPE_STRING, 20), "CREATE VIEW wells_labels AS SELECT label FROM wells",
         "another object of the database"},
        // A width narrower than a text held: the text is never cut.
        {"name", CMapField("name", FIELD_TYPE_STRING, 3), "UPDATE wells SET name = 'Borehole' WHERE gid = 2",
         "not every value its column holds would be kept (such as \"Borehole\")"},
    };
    for (const Case& c : cases) {
        MakeWells();
        if (*c.first)
            Psql(c.first);
        const std::string before = Columns("wells");
        std::unique_ptr<CMapModel> map;
        CMapLayer* layer = Open(map, "wells");
        ASSERT_NE(layer, nullptr) << c.field;
        ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, {c.field}, {c.to})) << c.field;
        const CString told = RefusedSave(*map);
        EXPECT_NE(told.Find(c.says), -1) << c.field << ": " << told.GetString();
        EXPECT_NE(told.Find("every change of this layer is kept"), -1) << c.field << ": " << told.GetString();
        EXPECT_EQ(Columns("wells"), before) << c.field;
        EXPECT_EQ(layer->GetField(layer->FindField(c.field)).GetType(), c.to.GetType()) << c.field;
    }
}

// Layer Structure renames a field by removing it and adding another: asked
// whether the pair is a rename, a yes renames the column keeping its values
// (the layer shows them again), a no removes it with them and adds the new
// one empty, a cancel saves nothing.
TEST_F(ForeignFieldsTest, AFieldRemovedAndAnotherAddedIsARenameWhenTheUserSaysSo)
{
    MakeWells();
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "wells");
    ASSERT_NE(layer, nullptr);
    const std::string before = Columns("wells");
    ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, {"label"}, {CMapField("tag", FIELD_TYPE_STRING, 10)}));
    SetValue(layer, 2, "tag", "new");
    {
        ModalRecorder cancel({IDCANCEL});
        EXPECT_FALSE(map->SaveTableLayers());
        ASSERT_EQ(cancel.Boxes().size(), 1u);
        EXPECT_EQ(cancel.Boxes()[0].type & 0xFu, (UINT)MB_YESNOCANCEL);
        EXPECT_NE(cancel.Boxes()[0].text.Find("Was \"label\" renamed \"tag\"?"), -1)
            << cancel.Boxes()[0].text.GetString();
    }
    EXPECT_EQ(Columns("wells"), before);
    {
        ModalRecorder yes({IDYES});
        EXPECT_TRUE(map->SaveTableLayers());
        EXPECT_EQ(yes.Boxes().size(), 1u);
    }
    EXPECT_EQ(Columns("wells"), "gid:integer,depth:integer,tag:character varying(10),amount:numeric,name:text,"
                                "geom:geometry(Point)");
    // The value given since stays the user's; the others come back from the column.
    EXPECT_EQ(Psql("SELECT string_agg(gid || ':' || tag, ' ' ORDER BY gid) FROM wells"), "1:w1 2:new");
    EXPECT_EQ(ValueOf(layer, 1, "tag"), "w1");
    EXPECT_EQ(ValueOf(layer, 2, "tag"), "new");

    ASSERT_NO_FATAL_FAILURE(ChangeFields(layer, {"tag"}, {CMapField("mark", FIELD_TYPE_STRING, 10)}));
    {
        ModalRecorder no({IDNO}, IDCANCEL);
        EXPECT_TRUE(map->SaveTableLayers());
        EXPECT_EQ(no.Boxes().size(), 1u);
    }
    EXPECT_EQ(Columns("wells"), "gid:integer,depth:integer,amount:numeric,name:text,geom:geometry(Point),"
                                "mark:character varying(10)");
    EXPECT_EQ(Psql("SELECT count(mark) FROM wells"), "0");
}

namespace {
TableField Field(const char* name, int type, int width, bool generated = false)
{
    TableField f;
    f.name = name;
    f.type = type;
    f.width = width;
    f.generated = generated;
    return f;
}
} // namespace

// A column the map adds is read back, at the next opening, as the field it was made for.
TEST(ForeignFieldPlan, AnAddedColumnIsReadBackAsItsField)
{
    for (const auto& [type, width] : std::vector<std::pair<int, int>>{{FIELD_TYPE_SHORT, 20},
                                                                      {FIELD_TYPE_INTEGER, 20},
                                                                      {FIELD_TYPE_DOUBLE, 20},
                                                                      {FIELD_TYPE_BOOL, 20},
                                                                      {FIELD_TYPE_DATE, 10},
                                                                      {FIELD_TYPE_STRING, 1},
                                                                      {FIELD_TYPE_STRING, 254}}) {
        int readType = -1, readWidth = -1;
        const std::string column = ForeignColumnType(type, width);
        ASSERT_TRUE(ForeignFieldOfColumn(column.c_str(), readType, readWidth)) << column;
        EXPECT_EQ(readType, type) << column;
        EXPECT_EQ(readWidth, width) << column;
    }
}

// Only a pair no other field could make is offered as a rename.
TEST(ForeignFieldPlan, ARenameIsOfferedOnlyForAPairNoOtherFieldCouldMake)
{
    const TableField a = Field("a", FIELD_TYPE_STRING, 10), b = Field("b", FIELD_TYPE_STRING, 10),
                     c = Field("c", FIELD_TYPE_STRING, 10), wide = Field("b", FIELD_TYPE_STRING, 12),
                     x = Field("x", FIELD_TYPE_INTEGER, 20), y = Field("y", FIELD_TYPE_INTEGER, 20),
                     y10 = Field("y", FIELD_TYPE_INTEGER, 10), computed = Field("a", FIELD_TYPE_STRING, 10, true);
    struct Case {
        const char* what;
        std::vector<TableField> known, mine;
        const char* offered;
    };
    const std::vector<Case> cases = {
        {"one of each", {a}, {b}, "a>b"},
        {"two removed alike", {a, c}, {b}, ""},
        {"two added alike", {a}, {b, c}, ""},
        {"another width", {a}, {wide}, ""},
        {"a number of another width", {x}, {y10}, "x>y"},
        {"a computed column", {computed}, {b}, ""},
        {"two pairs of two types", {a, x}, {b, y}, "a>b x>y"},
        {"kept fields are no pair", {a, x}, {a, x, b}, ""},
    };
    for (const Case& t : cases) {
        std::string offered;
        for (const FieldRename& r : ForeignRenameCandidates(t.known, t.mine))
            offered += (offered.empty() ? "" : " ") + std::string(r.from.GetString()) + ">" + r.to.GetString();
        EXPECT_EQ(offered, t.offered) << t.what;
    }
}

// Columns another program tells apart that the working copy would not (its
// column names ignore case, and a field's name is made safe for it): each is
// a field of its own, holding and writing back its own column's values.
TEST_F(ForeignFieldsTest, ColumnsTheWorkingCopyWouldConfuseAreEachAFieldOfTheirOwn)
{
    Psql("DROP TABLE IF EXISTS confusable; CREATE TABLE confusable (gid serial PRIMARY KEY, \"Name\" text, name text, "
         "\"a b\" text, a_b text, \"mapeID\" text, geom geometry(Point, 0));"
         "INSERT INTO confusable (\"Name\", name, \"a b\", a_b, \"mapeID\", geom) VALUES "
         "('N1', 'n1', 'space1', 'under1', 'm1', 'POINT(1 1)');");
    std::unique_ptr<CMapModel> map;
    CMapLayer* layer = Open(map, "confusable");
    ASSERT_NE(layer, nullptr);
    std::vector<CString> names;
    std::string listed;
    for (int i = 0; i < layer->GetFieldCount(); ++i) {
        names.push_back(layer->GetField(i).GetName());
        listed += names.back().GetString() + std::string(" ");
    }
    // No column twice ("a b" once more as the working copy's a_b).
    ASSERT_EQ(names.size(), 5u) << listed;
    // The first of each clash keeps its name; each value stays with its column.
    std::vector<CString> values;
    for (int i = 0; i < layer->GetFieldCount(); ++i) {
        CMapObject* object = layer->LoadObject(1, TRUE);
        ASSERT_NE(object, nullptr);
        values.push_back(object->GetAttributeText(i));
    }
    EXPECT_EQ(names[0], "Name");
    EXPECT_EQ(values, (std::vector<CString>{"N1", "n1", "space1", "under1", "m1"}));
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(layer->GetField((int)i).GetColumnName().CompareNoCase(layer->GetField((int)j).GetColumnName()), 0)
                << names[i].GetString() << " " << names[j].GetString();

    // Each value changed goes to its own column, and others stay.
    for (int i = 0; i < layer->GetFieldCount(); ++i) {
        CMapObject* object = layer->LoadObject(1, TRUE);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->SetAttributeText(i, values[(size_t)i] + "x"));
        object->SaveChanges();
    }
    ASSERT_TRUE(map->SaveTableLayers()) << (m_Boxes.Boxes().empty() ? "" : m_Boxes.Boxes()[0].text.GetString());
    EXPECT_EQ(Psql("SELECT \"Name\" || ':' || name || ':' || \"a b\" || ':' || a_b || ':' || \"mapeID\" FROM "
                   "confusable"),
              "N1x:n1x:space1x:under1x:m1x");
}
