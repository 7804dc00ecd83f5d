// The server keeps a name up to a length (max_identifier_length, in bytes)
// and cuts a longer one short without a word: a table made under a cut name
// would not be the one its settings row, the workspace and every message
// name. Names this program makes on the server are checked first.
#pragma once

#include "platform/base/Afx.h"

class CPgConnection;

// The longest name, in bytes, the server keeps whole.
long long LongestServerName(CPgConnection& connection);
// Why `name` (of a table, "table", or a field, "field") cannot be used.
CString NameTooLongMessage(const char* what, const CString& name, long long longest);
