// The field list of a table's settings row, which any program may have
// written: a damaged one is refused whole, never half read.
#include "core/MapField.h"
#include "model/store/PgFieldList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FieldList, EveryFieldIsReadAsItWasWritten)
{
    std::vector<TableField> fields(3);
    fields[0].name = "Name";
    fields[1].name = "semi;colon,comma";
    fields[1].type = FIELD_TYPE_DOUBLE;
    fields[1].width = 12;
    fields[2].name = "\xc3\xa9tage";
    fields[2].type = FIELD_TYPE_DATE;
    fields[2].width = 0;
    std::vector<TableField> read;
    ASSERT_TRUE(DecodeTableFields(EncodeTableFields(fields), read));
    ASSERT_EQ(read.size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(read[i].name, fields[i].name);
        EXPECT_EQ(read[i].type, fields[i].type);
        EXPECT_EQ(read[i].width, fields[i].width);
        EXPECT_FALSE(read[i].column.empty());
    }
    EXPECT_TRUE(DecodeTableFields("", read));
    EXPECT_TRUE(read.empty());
}

TEST(FieldList, ADamagedListIsRefusedWhole)
{
    const char* damaged[] = {
        "3,40,4e616d65;3,40",          // a field without its name
        "3,40,4e616d6",                // half a byte of name
        "3,40,4e61zz",                 // not hex
        "3x,40,4e",                    // a type that is no number
        "3,,4e",                       // no width
        "9,10,4e",                     // a type the map does not know
        "-1,10,4e",
        "3,-5,4e",                     // a negative width
        "3,99999999999,4e",            // beyond an int
    };
    for (const char* text : damaged) {
        std::vector<TableField> read(1);
        EXPECT_FALSE(DecodeTableFields(text, read)) << text;
        EXPECT_TRUE(read.empty()) << text;
    }
}
