// This editor's change of a table's fields carried onto the fields the table
// has now, whatever another editor did to them since they were read.
#include "core/MapField.h"
#include "model/store/PgFieldMerge.h"
#include "model/store/PgNames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {
// Builds a field whose column is the quoted column name made from its name, with width 20 unless
// one is given.
TableField F(const char* name, int type, int width = 20)
{
    TableField f;
    f.name = name;
    f.type = type;
    f.width = width;
    f.column = QuoteIdentifier(FieldColumnName(f.name));
    return f;
}

// "name:type:width" of each field.
std::string Names(const std::vector<TableField>& fields)
{
    // Joins each field as name, column type and width, comma-separated, such as "Name:text:40" for
    // kName; an empty list gives "", which is how a case says nothing was dropped or added.
    std::string text;
    for (const TableField& f : fields)
        text += (text.empty() ? "" : ",") + std::string(f.name.GetString()) + ":" + PgColumnType(f.type) + ":" +
                std::to_string(f.width);
    return text;
}

// The table's columns as the merge sees them: id and geom always, then each of the other editor's
// fields under its column name with its column type.
std::map<CString, std::string> ColumnsOf(const std::vector<TableField>& fields)
{
    std::map<CString, std::string> columns{{"id", "bigint"}, {"geom", "geometry(Geometry)"}};
    for (const TableField& f : fields)
        columns[FieldColumnName(f.name)] = PgColumnType(f.type);
    return columns;
}

// The fields as this editor first read them, shared as the starting point of every case.
const TableField kName = F("Name", FIELD_TYPE_STRING, 40), kCount = F("Count", FIELD_TYPE_INTEGER, 10),
                 kSeen = F("Seen", FIELD_TYPE_DATE, 10);
}

TEST(FieldMerge, CarriesThisEditorsChangeOntoTheTablesFieldsOrNamesWhatCannotHold)
{
    // In each case `mine` is this editor's list, `theirs` the table's fields now, and `fields`,
    // `dropped` and `added` the expected merge, or `problem` a text the refusal must contain.
    const std::vector<TableField> known{kName, kCount, kSeen};
    struct Case {
        const char* what;
        std::vector<TableField> mine, theirs;
        std::string fields, dropped, added, problem;
    } cases[] = {
        {"nobody changed anything", known, known, "Name:text:40,Count:bigint:10,Seen:date:10", "", "", ""},
        {"retyped here, its column still as read", {kName, F("Count", FIELD_TYPE_STRING, 20), kSeen}, known,
         "Name:text:40,Seen:date:10,Count:text:20", "Count:bigint:10", "Count:text:20", ""},
        {"removed here while another added", {kName, kCount}, {kName, kCount, kSeen, F("Tag", FIELD_TYPE_BOOL, 1)},
         "Name:text:40,Count:bigint:10,Tag:boolean:1", "Seen:date:10", "", ""},
        {"added by both alike", {kName, kCount, kSeen, F("Owner", FIELD_TYPE_STRING, 30)},
         {kName, kCount, kSeen, F("Owner", FIELD_TYPE_STRING, 30)},
         "Name:text:40,Count:bigint:10,Seen:date:10,Owner:text:30", "", "", ""},
        {"widened here, kept there", {F("Name", FIELD_TYPE_STRING, 60), kCount, kSeen}, known,
         "Name:text:60,Count:bigint:10,Seen:date:10", "", "", ""},
        {"widened there, kept here", known, {F("Name", FIELD_TYPE_STRING, 80), kCount, kSeen},
         "Name:text:80,Count:bigint:10,Seen:date:10", "", "", ""},
        {"removed there, still shown here", known, {kName, kSeen}, "", "", "", "\"Count\""},
        {"retyped there, still shown here", known, {kName, F("Count", FIELD_TYPE_DOUBLE, 12), kSeen}, "", "", "",
         "\"Count\""},
        {"added here, the name taken there by another type", {kName, kCount, kSeen, F("Tag", FIELD_TYPE_STRING)},
         {kName, kCount, kSeen, F("Tag", FIELD_TYPE_INTEGER)}, "", "", "", "\"Tag\" of another type"},
    };
    for (const Case& c : cases) {
        const FieldMerge merge = MergeFields(known, c.mine, c.theirs, ColumnsOf(c.theirs));
        // When a problem is expected only its text is checked; the merged lists are not compared.
        if (!c.problem.empty()) {
            EXPECT_NE(merge.problem.Find(c.problem.c_str()), -1) << c.what << ": " << merge.problem.GetString();
            continue;
        }
        EXPECT_TRUE(merge.problem.IsEmpty()) << c.what << ": " << merge.problem.GetString();
        // For the retyped Count, the merge drops the bigint column and adds a text one, so Count
        // moves last after Seen.
        EXPECT_EQ(Names(merge.fields), c.fields) << c.what;
        EXPECT_EQ(Names(merge.dropped), c.dropped) << c.what;
        EXPECT_EQ(Names(merge.added), c.added) << c.what;
    }
}
