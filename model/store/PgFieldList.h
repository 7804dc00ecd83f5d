// The field list a table's settings row keeps: per field "type,width,hex of
// the name", ";" between. The row is the server's, so any program (or hand)
// may have written it: a list that is not of this form, or names a type code
// the map does not know or a negative width, is damaged and read as nothing.
#pragma once

#include "model/store/PgTableStore.h"

#include <string>
#include <vector>

std::string EncodeTableFields(const std::vector<TableField>& fields);
// False for a damaged list; `fields` then holds nothing.
bool DecodeTableFields(const std::string& text, std::vector<TableField>& fields);
