// Attribute fields and values: normalising by type, type names, the archive
// form and the SQL forms through a real database.
#include "core/MapField.h"
#include "core/MapFieldValue.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "tests/core/values/ValuesTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Reads a whole file into memory so a test can compare an archive's exact bytes. The buffer is
// sized from the file's length, so an empty file gives an empty vector.
std::vector<BYTE> ReadAll(const char* path)
{
    CFile file(path, CFile::modeRead);
    std::vector<BYTE> bytes((size_t)file.GetLength());
    file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}

// A value whose stored text is `raw` as it stands, as an archive can hold it.
CMapFieldValue Stored(int type, int width, const char* raw)
{
    // Writes the archive form by hand in the order Serialize reads it back: a SHORT type, a LONG
    // width, the field name "F", then the raw text. The text therefore reaches the value without
    // passing through SetValueText's checks.
    TempPath path("value.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << (SHORT)type << (LONG)width << CString("F") << CString(raw);
        // Closing the archive flushes its buffered bytes while the file is still open. They must
        // be in the file before it is reopened for reading below.
        ar.Close();
    }
    // Serialize replaces everything in this default value, its field included, so the type and
    // width come from the archive.
    CMapFieldValue value;
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    value.Serialize(ar);
    return value;
}

// Each case checks the form GetValueText returns after SetValueText. SHORT and INTEGER lose
// blanks, a plus sign and leading zeros. DOUBLE is written with six decimals unless that would not
// give the number back. STRING is cut to its width in bytes. BOOL becomes T or F, and DATE becomes
// YYYY-MM-DD.
TEST(MapFieldValue, SetValueTextNormalisesByType)
{
    struct {
        int type;
        int width;
        const char* text;
        const char* stored;
    } cases[] = {
        {FIELD_TYPE_SHORT, 0, "32767", "32767"},
        {FIELD_TYPE_SHORT, 0, "-32768", "-32768"},
        {FIELD_TYPE_SHORT, 0, " +12 ", "12"},
        {FIELD_TYPE_INTEGER, 0, " -12", "-12"},
        // A file's INTEGER holds 64 bits.
        {FIELD_TYPE_INTEGER, 0, "99999999999", "99999999999"},
        {FIELD_TYPE_INTEGER, 0, "-9223372036854775808", "-9223372036854775808"},
        {FIELD_TYPE_INTEGER, 0, "9223372036854775807", "9223372036854775807"},
        {FIELD_TYPE_INTEGER, 0, "012345678901", "12345678901"},
        {FIELD_TYPE_DOUBLE, 0, "2.5", "2.500000"},
        // An empty number stays empty: stored as NULL, never as 0.
        {FIELD_TYPE_DOUBLE, 0, "", ""},
        {FIELD_TYPE_INTEGER, 0, "", ""},
        {FIELD_TYPE_SHORT, 0, "", ""},
        // Numbers already as the type writes them stay; look-alikes are written anew.
        {FIELD_TYPE_SHORT, 0, "-1234", "-1234"},
        {FIELD_TYPE_SHORT, 0, "0012", "12"},
        {FIELD_TYPE_SHORT, 0, "-0", "0"},
        {FIELD_TYPE_INTEGER, 0, "-123456789", "-123456789"},
        {FIELD_TYPE_INTEGER, 0, "007", "7"},
        {FIELD_TYPE_INTEGER, 0, "-0", "0"},
        // Zero has no sign: -0 would come back from the file as 0.
        {FIELD_TYPE_DOUBLE, 0, "-0.000000", "0.000000"},
        {FIELD_TYPE_DOUBLE, 0, "-0.0", "0.000000"},
        // A number six decimals do not give back keeps its shortest exact text.
        {FIELD_TYPE_DOUBLE, 0, "-0.0000001", "-1e-07"},
        {FIELD_TYPE_DOUBLE, 0, "-1e-300", "-1e-300"},
        {FIELD_TYPE_DOUBLE, 0, "3.14159265358979", "3.14159265358979"},
        {FIELD_TYPE_DOUBLE, 0, "0.30000000000000004", "0.30000000000000004"},
        {FIELD_TYPE_DOUBLE, 0, "123456789.123456", "123456789.123456"},
        {FIELD_TYPE_DOUBLE, 0, "01.500000", "1.500000"},
        {FIELD_TYPE_DOUBLE, 0, "2.50000", "2.500000"},
        {FIELD_TYPE_DOUBLE, 0, "2.5000000", "2.500000"},
        {FIELD_TYPE_DOUBLE, 0, "-.500000", "-0.500000"},
        {FIELD_TYPE_DOUBLE, 0, "0.25", "0.250000"},   // as SQLite gives a REAL back
        {FIELD_TYPE_DOUBLE, 0, "12.0", "12.000000"},
        {FIELD_TYPE_DOUBLE, 0, "-0", "0.000000"},
        {FIELD_TYPE_DOUBLE, 0, "1e-05", "0.000010"},
        {FIELD_TYPE_DOUBLE, 0, "1234567890.5", "1234567890.500000"},
        {FIELD_TYPE_DOUBLE, 0, "0.1234564", "0.1234564"},
        {FIELD_TYPE_DOUBLE, 0, "-1e20", "-100000000000000000000.000000"},
        {FIELD_TYPE_STRING, 3, "abcdef", "abc"},
        {FIELD_TYPE_STRING, 0, "abcdef", ""},
        {FIELD_TYPE_STRING, 10, "O'Hara", "O'Hara"},
        {FIELD_TYPE_STRING, 3, "aé", "aé"},   // é is two bytes: exactly 3
        {FIELD_TYPE_STRING, 2, "aé", "a"},    // never half a character
        {FIELD_TYPE_BOOL, 1, "true", "T"},
        {FIELD_TYPE_BOOL, 1, "t", "T"},
        {FIELD_TYPE_BOOL, 1, "yes", "T"},
        {FIELD_TYPE_BOOL, 1, " y", "T"},
        {FIELD_TYPE_BOOL, 1, "No", "F"},
        {FIELD_TYPE_BOOL, 1, "n", "F"},
        {FIELD_TYPE_BOOL, 1, "", ""},
        {FIELD_TYPE_DATE, 10, "2024-02-29", "2024-02-29"},
        {FIELD_TYPE_DATE, 10, "20000229", "2000-02-29"},
        {FIELD_TYPE_DATE, 10, " 0001-01-01 ", "0001-01-01"},
        {FIELD_TYPE_DATE, 10, "", ""},
    };
    for (const auto& c : cases) {
        // A fresh value per case means no earlier text can remain. Number cases pass width 0 and
        // still keep every digit, while a STRING of width 0 keeps nothing, as the "abcdef" case
        // shows.
        CMapFieldValue value(CMapField("F", c.type, c.width));
        value.SetValueText(c.text);
        EXPECT_EQ(value.GetValueText(), c.stored) << c.type << " '" << c.text << "'";
    }
}

// What a field cannot hold is refused, the value left as it was, with a
// message naming the field and what it takes: never wrapped, clamped or
// read as another value.
TEST(MapFieldValue, AValueThatDoesNotFitItsFieldIsRefused)
{
    // Pairs each text the field must refuse with a piece the refusal message must contain, naming
    // the accepted range or form.
    struct {
        int type;
        const char* text;
        const char* takes;
    } cases[] = {
        {FIELD_TYPE_SHORT, "40000", "-32768 to 32767"},
        {FIELD_TYPE_SHORT, "32768", "-32768 to 32767"},
        {FIELD_TYPE_SHORT, "-40000", "-32768 to 32767"},
        {FIELD_TYPE_SHORT, "-5x", "-32768 to 32767"},
        {FIELD_TYPE_INTEGER, "9223372036854775808", "9223372036854775807"},
        {FIELD_TYPE_INTEGER, "99999999999999999999", "9223372036854775807"},
        {FIELD_TYPE_INTEGER, "1e400", "9223372036854775807"},
        {FIELD_TYPE_INTEGER, "abc", "whole numbers"},
        {FIELD_TYPE_INTEGER, "2.5", "whole numbers"},
        {FIELD_TYPE_DOUBLE, "1e400", "1.7976931348623157e308"},
        {FIELD_TYPE_DOUBLE, "1e3x", "numbers"},
        {FIELD_TYPE_BOOL, "Tx", "T, TRUE, Y or YES"},
        {FIELD_TYPE_BOOL, "?", "F, FALSE, N or NO"},
        {FIELD_TYPE_DATE, "2023-02-29", "YYYY-MM-DD"},
        {FIELD_TYPE_DATE, "2024-13-01", "YYYY-MM-DD"},
        {FIELD_TYPE_DATE, "2024-01-01T10:00", "YYYY-MM-DD"},
        {FIELD_TYPE_DATE, "00000000", "YYYY-MM-DD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Width 10 is enough for every starting value below, so only the type decides whether the
        // tested text fits.
        CMapFieldValue value(CMapField("Count", c.type, 10));
        // Gives each type a valid starting value first: T for BOOL, a date for DATE and 7 for
        // numbers. The checks below can then see that a refused text leaves this value in place
        // rather than an empty one.
        ASSERT_TRUE(value.SetValueText(c.type == FIELD_TYPE_BOOL ? "T" : c.type == FIELD_TYPE_DATE ? "2020-01-01" : "7"));
        const CString kept = value.GetValueText();
        // AcceptsText answers the same question as SetValueText without storing anything, and the
        // two must agree on every case.
        EXPECT_FALSE(value.AcceptsText(c.text));
        EXPECT_FALSE(value.SetValueText(c.text));
        EXPECT_EQ(value.GetValueText(), kept);
        // The refusal must contain the field name "Count", what the field takes, and the refused
        // text itself; each Find checks one of the three.
        const CString why = value.RefusalOf(c.text);
        EXPECT_NE(why.Find("Count"), -1) << why.GetString();
        EXPECT_NE(why.Find(c.takes), -1) << why.GetString();
        EXPECT_NE(why.Find(c.text), -1) << why.GetString();
        // No value is always taken.
        EXPECT_TRUE(value.SetValueText(""));
        EXPECT_EQ(value.GetValueText(), "");
        EXPECT_EQ(value.RefusalOf("").GetLength(), 0);
    }
}

// The text worked out from a REAL alone is the text SQLite's own rendering of it
// gives a DOUBLE field, over the whole range where it is offered.
TEST(MapFieldValue, DoubleFieldTextIsWhatSQLitesRenderingGives)
{
    // Every listed real is an exact multiple of 1/64. The values ±999999999.984375 are the largest
    // magnitudes the random draw below can reach: 63999999999 / 64 = 999999999.984375.
    std::vector<double> reals = {0.0, -0.0, 0.25, -0.25, 12.0, 1.0 / 64, -1.0 / 64, 999999999.984375,
                                 -999999999.984375, 123456789.125, 1048576.5};
    // A fixed seed gives the same 20000 values on every run, so a failure can be repeated.
    std::mt19937_64 random(20261210);
    // Drawing whole sixty-fourths and dividing by 64 gives values with at most six binary fraction
    // digits and magnitude below 1e9. The test treats that as the offered range; 1/128 and 1e9,
    // tried below, lie just outside it.
    std::uniform_int_distribution<long long> sixtyFourths(-63999999999LL, 63999999999LL);
    for (int i = 0; i < 20000; ++i)
        reals.push_back((double)sixtyFourths(random) / 64.0);

    // An in-memory database makes SQLite itself render each REAL as the text a DOUBLE field is
    // then given.
    CSQLiteDatabase db;
    ASSERT_EQ(db.Open(":memory:"), SQLITE_OK);
    db.Execute("create table t(v DOUBLE);");
    CSQLiteStatement insert;
    db.Prepare("insert into t values (?);", insert);
    for (double v : reals) {
        // Binding the raw double stores the exact value rather than a text form. Reset lets the
        // one prepared insert run again for every value.
        sqlite3_bind_double(insert.GetHandle(), 1, v);
        insert.Step();
        insert.Reset();
    }
    insert.Finalize();
    CSQLiteStatement rows;
    db.Prepare("select v from t;", rows);
    int compared = 0;
    while (rows.Step() == SQLITE_ROW) {
        // Each row must come back as SQLITE_FLOAT, so ColumnText is SQLite's rendering of a REAL
        // and not a stored text.
        ASSERT_EQ(rows.ColumnType(0), SQLITE_FLOAT);
        const double v = rows.ColumnDouble(0);
        CString worked;
        // The text worked out from the double alone must match what SetValueText makes of SQLite's
        // text. For example, 0.25 renders as "0.25", and the field turns that into "0.250000".
        ASSERT_TRUE(CMapFieldValue::DoubleFieldText(v, worked)) << v;
        CMapFieldValue rendered(CMapField("F", FIELD_TYPE_DOUBLE, 8));
        rendered.SetValueText(rows.ColumnText(0));
        ASSERT_EQ(worked, rendered.GetValueText()) << rows.ColumnText(0).GetString();
        ++compared;
    }
    // Counting the rows catches a loop that saw fewer rows than were inserted.
    EXPECT_EQ(compared, (int)reals.size());

    // Where the rendering could round otherwise, nothing is offered.
    for (double v : {0.1, 1.0 / 128, 1e9, -1e9, 1e300, std::nan(""), (double)INFINITY}) {
        CString text("kept");
        EXPECT_FALSE(CMapFieldValue::DoubleFieldText(v, text)) << v;
        EXPECT_EQ(text, "kept");
    }
}

// A number a DOUBLE field cannot hold is refused and the value stays; a row
// that holds one already reads as it is, so that writing it back loses nothing.
TEST(MapFieldValue, ANumberADoubleFieldCannotHoldIsRefused)
{
    // Each text here parses to an infinity or a NaN, 1e400 by overflow. A DOUBLE field refuses
    // them all and keeps showing its earlier 2.5 as 2.500000.
    for (const char* text : {"1e400", "-1e400", "inf", "-Infinity", "nan", "NAN(123)"}) {
        SCOPED_TRACE(text);
        CMapFieldValue value(CMapField("D", FIELD_TYPE_DOUBLE, 8));
        ASSERT_TRUE(value.SetValueText("2.5"));
        EXPECT_FALSE(value.AcceptsText(text));
        EXPECT_FALSE(value.SetValueText(text));
        EXPECT_EQ(value.GetValueText(), "2.500000");
        // Other types take such texts as they always did.
        CMapFieldValue string(CMapField("S", FIELD_TYPE_STRING, 20));
        EXPECT_TRUE(string.SetValueText(text));
        EXPECT_EQ(string.GetValueText(), text);
    }
    // Large finite numbers, negatives, padded numbers and the empty text are all taken.
    for (const char* text : {"1e300", "-2.5", " 3 ", ""}) {
        CMapFieldValue value(CMapField("D", FIELD_TYPE_DOUBLE, 8));
        EXPECT_TRUE(value.SetValueText(text)) << text;
    }
    CMapFieldValue stored(CMapField("D", FIELD_TYPE_DOUBLE, 8));
    // SetStoredText skips the check that SetValueText makes, and GetValueText shows "inf" as it is
    // rather than normalising it away.
    stored.SetStoredText("inf");
    EXPECT_EQ(stored.GetValueText(), "inf");
}

// Each case loads a raw text through the archive, bypassing SetValueText, to show how GetValueText
// presents stored data. A SHORT too large for 16 bits, BOOL texts such as "Tx" (shown as T) or "?"
// (shown as empty), an undashed DATE, and the unknown type number 7 (shown as nothing) are all
// covered.
TEST(MapFieldValue, GetValueTextNormalisesWithoutChangingTheStoredText)
{
    struct {
        int type;
        int width;
        const char* raw;
        const char* shown;
    } cases[] = {
        // What a file holds is shown, not wrapped to 16 bits.
        {FIELD_TYPE_SHORT, 0, "70000", "70000"},
        {FIELD_TYPE_DOUBLE, 0, "2.5", "2.500000"},
        {FIELD_TYPE_STRING, 3, "abcdef", "abc"},
        {FIELD_TYPE_BOOL, 1, "Tx", "T"},
        {FIELD_TYPE_BOOL, 1, "true", "T"},
        {FIELD_TYPE_BOOL, 1, "", ""},
        {FIELD_TYPE_BOOL, 1, "?", ""},
        {FIELD_TYPE_BOOL, 1, "no", "F"},
        {FIELD_TYPE_BOOL, 1, "Y", "T"},
        {FIELD_TYPE_DATE, 10, "20240131", "2024-01-31"},
        {7, 5, "xyz", ""},
    };
    for (const auto& c : cases) {
        const CMapFieldValue value = Stored(c.type, c.width, c.raw);
        EXPECT_EQ(value.GetValueText(), c.shown) << c.type << " '" << c.raw << "'";
        // A second read must give the same text, so the first read cannot have changed what the
        // value holds.
        EXPECT_EQ(value.GetValueText(), c.shown) << "reading twice";
    }
    // A stored "Tx" reads as T, but is no text a user may give.
    CMapFieldValue b = Stored(FIELD_TYPE_BOOL, 1, "Tx");
    // Reading "Tx" as T does not make it an accepted input: SetValueText refuses it and the shown
    // T stays.
    EXPECT_FALSE(b.SetValueText("Tx"));
    EXPECT_EQ(b.GetValueText(), "T");
}

TEST(MapField, TypeNamesAndEquality)
{
    // Type names map to numbers in any letter case: SHORT 0, INTEGER 1, DOUBLE 2, STRING 3, BOOL
    // 4, DATE 5. An empty name gives STRING.
    struct {
        const char* name;
        int type;
    } names[] = {{"double", 2}, {"DATE", 5}, {"date", 5}, {"Short", 0}, {"integer", 1}, {"bool", 4}, {"string", 3}, {"", 3}};
    for (const auto& c : names) {
        // Each field starts as type 1, so a name that changed nothing would read 1, and the
        // empty-name case proves a real switch to 3.
        CMapField f("x", 1, 0);
        f.TypeFromName(c.name);
        EXPECT_EQ(f.GetType(), c.type) << c.name;
    }
    const char* typeNames[] = {"SHORT", "INTEGER", "DOUBLE", "STRING", "BOOL", "DATE", "STRING"};
    // Index 6 passes 42, a number with no name of its own, which GetTypeName reports as STRING.
    for (int type = 0; type < 7; ++type)
        EXPECT_EQ(CMapField("x", type == 6 ? 42 : type, 0).GetTypeName(), typeNames[type]) << type;

    // IsEqual and IsDifferent compare name, type and width. Names are compared case-sensitively,
    // so "NAME" differs from "Name".
    const CMapField a("Name", FIELD_TYPE_STRING, 20);
    EXPECT_TRUE(a.IsEqual(CMapField("Name", FIELD_TYPE_STRING, 20)));
    EXPECT_TRUE(a.IsDifferent(CMapField("NAME", FIELD_TYPE_STRING, 20)));
    EXPECT_TRUE(a.IsDifferent(CMapField("Name", FIELD_TYPE_STRING, 21)));
    EXPECT_TRUE(a.IsDifferent(CMapField("Name", FIELD_TYPE_INTEGER, 20)));

    // A default value has a STRING field called "Field" of width 20 and an empty text.
    const CMapFieldValue def;
    EXPECT_EQ(def.GetField().GetName(), "Field");
    EXPECT_EQ(def.GetField().GetType(), FIELD_TYPE_STRING);
    EXPECT_EQ(def.GetField().GetWidth(), 20);
    EXPECT_EQ(def.GetValueText(), "");
}

TEST(MapField, ArchiveForm)
{
    TempPath path("field.bin");
    CMapFieldValue value(CMapField("NAME", FIELD_TYPE_INTEGER, 10));
    value.SetValueText("42");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        value.Serialize(ar);
        ar.Close();
    }
    // The bytes are the type as a little-endian 2-byte SHORT (1, INTEGER) and the width as a
    // 4-byte LONG (10). Then come the two CStrings, each after a one-byte length: 4 then NAME, 2
    // then "42".
    const std::vector<BYTE> expected = {1, 0, 10, 0, 0, 0, 4, 'N', 'A', 'M', 'E', 2, '4', '2'};
    EXPECT_EQ(ReadAll(path.c_str()), expected);

    CMapFieldValue loaded;
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    // Loading replaces the default "Field" STRING field with the stored one, which IsEqual then
    // confirms.
    loaded.Serialize(ar);
    EXPECT_TRUE(loaded.GetField().IsEqual(value.GetField()));
    EXPECT_EQ(loaded.GetValueText(), "42");
}

TEST(MapField, SqlFormsStoreAndReadBack)
{
    TempPath path("fields.db");
    CSQLiteDatabase db;
    ASSERT_EQ(db.Open(path.c_str()), 0);
    const CMapField fields[] = {
        CMapField("S", FIELD_TYPE_SHORT, 0), CMapField("I", FIELD_TYPE_INTEGER, 0),
        CMapField("D", FIELD_TYPE_DOUBLE, 0), CMapField("T", FIELD_TYPE_STRING, 12),
        CMapField("B", FIELD_TYPE_BOOL, 1), CMapField("E", FIELD_TYPE_STRING, 12),
        CMapField("W", FIELD_TYPE_DATE, 10), CMapField("N", FIELD_TYPE_BOOL, 1),
    };
    const char* const declared[] = {"SMALLINT", "INT", "DOUBLE", "VARCHAR(12)", "BOOL", "VARCHAR(12)", "DATE", "BOOL"};
    // These texts pass through SetValueText first, so the row holds normalised values: "true"
    // becomes T, "19991231" becomes 1999-12-31, and both empty texts become NULL.
    const char* const texts[] = {"-7000", "-7", "2.5", "O'Hara", "true", "", "19991231", ""};

    CString columns = "mapeID INTEGER PRIMARY KEY";
    CString assignments = "1";
    for (int i = 0; i < 8; ++i) {
        // The name and suffix are joined directly, so the suffix itself supplies the blank before
        // the type; the declared types read back below bear this out.
        columns += "," + fields[i].GetName() + fields[i].GetSqlTypeSuffix();
        CMapFieldValue v(fields[i]);
        v.SetValueText(texts[i]);
        // GetSqlText yields a literal pasted straight into the statement. "O'Hara" must come back
        // with its apostrophe, and an empty value must arrive as NULL.
        assignments += "," + v.GetSqlText();
    }
    CSQLiteStatement st;
    ASSERT_EQ(db.Prepare("create table _MapMetaData (" + columns + ");", st), 0);
    // 101 is SQLITE_DONE; 100 in the reads below is SQLITE_ROW.
    EXPECT_EQ(st.Execute(), 101);
    ASSERT_EQ(db.Prepare("insert into _MapMetaData values(" + assignments + ");", st), 0);
    EXPECT_EQ(st.Execute(), 101);

    ASSERT_EQ(db.Prepare("pragma table_info(_MapMetaData);", st), 0);
    int row = 0;
    while (st.Step() == 100) {
        // Row 0 of table_info is mapeID, so declared types are compared from row 1 on. Nine rows
        // in all means the eight fields plus the key.
        if (row > 0) {
            EXPECT_EQ(st.ColumnText(2), declared[row - 1]) << row;
        }
        ++row;
    }
    st.Finalize();
    EXPECT_EQ(row, 9);

    ASSERT_EQ(db.Prepare("select S, I, D, T, B, E, W, N from _MapMetaData;", st), 0);
    ASSERT_EQ(st.Step(), 100);
    EXPECT_EQ(st.ColumnText(0), "-7000");
    EXPECT_EQ(st.ColumnText(1), "-7");
    // D is read with ColumnDouble, so the check does not rest on how SQLite writes a REAL as text.
    EXPECT_EQ(st.ColumnDouble(2), 2.5);
    EXPECT_EQ(st.ColumnText(3), "O'Hara");
    EXPECT_EQ(st.ColumnText(4), "T");
    EXPECT_EQ(st.ColumnType(5), 5); // SQLITE_NULL: an empty value is stored as NULL
    EXPECT_EQ(st.ColumnText(6), "1999-12-31");
    EXPECT_EQ(st.ColumnType(7), 5); // an empty BOOL too, never F
    st.Finalize();
}

} // namespace
