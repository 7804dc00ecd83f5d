// Fuzz target: the field list of a table's settings row, as a server gives
// it. A list that is taken holds only fields the map knows, and written again
// it is read again as the same fields; one that is refused holds none.
#include "fuzz/FuzzTarget.h"

#include "core/MapField.h"
#include "model/store/PgFieldList.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<TableField> fields;
    if (!DecodeTableFields(text, fields)) {
        FuzzCheck(fields.empty(), "a refused list holds no field");
        return 0;
    }
    for (const TableField& f : fields)
        FuzzCheck(f.type >= FIELD_TYPE_SHORT && f.type <= FIELD_TYPE_DATE && f.width >= 0 && !f.column.empty(),
                  "a taken field has a known type, a width and a column");
    std::vector<TableField> again;
    FuzzCheck(DecodeTableFields(EncodeTableFields(fields), again), "a written list is read again");
    FuzzCheck(again.size() == fields.size(), "a written list keeps every field");
    for (size_t i = 0; i < fields.size() && i < again.size(); ++i)
        FuzzCheck(again[i].name == fields[i].name && again[i].type == fields[i].type &&
                      again[i].width == fields[i].width && again[i].column == fields[i].column,
                  "a written field is read again as it was");
    return 0;
}
