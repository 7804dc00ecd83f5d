// BOOL values set in any letter case and without the blanks around them;
// a text that names no truth value is refused and stores nothing.
#include "core/MapField.h"
#include "core/MapFieldValue.h"

#include <gtest/gtest.h>

namespace {

TEST(MapFieldBool, SetValueTextComparesInUpperCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"TRUE", "T"}, {"True", "T"}, {"T", "T"}, {"FALSE", "F"}, {"F", "F"}, {"TRUE ", "T"}, {"TRUEX", ""},
    };
    for (const auto& [text, stored] : cases) {
        CMapFieldValue value(CMapField("Flag", FIELD_TYPE_BOOL, 1));
        value.SetValueText(text);
        EXPECT_EQ(value.GetValueText(), stored) << "'" << text << "'";
    }
}

} // namespace
