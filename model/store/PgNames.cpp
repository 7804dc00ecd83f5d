/*
 * Builds the quoted identifiers and qualified table names put into server statements, and picks
 * the column name for a field so that it never takes one of the layout's columns.
 */
#include "model/store/PgNames.h"

#include <cstring>

std::string QuoteIdentifier(const CString& name)
{
    std::string quoted = "\"";
    for (int i = 0; i < name.GetLength(); ++i) {
        // Each double quote is doubled, so a"b becomes "a""b".
        const char c = name[i];
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string QualifiedTable(const CString& schema, const CString& table)
{
    return schema.IsEmpty() ? QuoteIdentifier(table) : QuoteIdentifier(schema) + "." + QuoteIdentifier(table);
}

CString FieldColumnName(const CString& fieldName)
{
    using namespace PgLayerColumns;
    CString lower = fieldName;
    lower.MakeLower();
    // The check is on the lowercased name, so KV_x also gets the prefix and becomes f_KV_x.
    if (std::strncmp(lower.GetString(), "kv_", 3) == 0)
        return "f_" + fieldName;
    // ID or Geom clash as well and become ID_ and Geom_.
    const bool taken =
        lower == kId || lower == kGeometry || lower == kVersion || lower == kEditor || lower == kEdited;
    return taken ? fieldName + "_" : fieldName;
}
