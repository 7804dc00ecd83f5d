// Running a condition the user typed: the condition goes into one SELECT as the
// user wrote it, and that text must prepare as exactly one read-only statement,
// so that a second statement or a write hidden in it never reaches the file.
#pragma once

#include "platform/base/CString.h"

#include <vector>

class CSQLiteDatabase;

namespace browse {

// The caption of every message about a condition that cannot run.
inline constexpr const char* kConditionErrorCaption = "Error syntax";

struct ConditionResult {
    bool ok = false;
    CString error;          // SQLite's message, or ours for a rejected statement
    std::vector<int> ids;   // column 0 of every row, in the order SQLite returns them
};

// Prepares "Select mapeID from _MapMetaData where <condition>" and collects the
// ids. Fails without running anything when the text is more than one statement
// or not read-only; fails with SQLite's message when it does not prepare or a
// step fails.
ConditionResult SelectIdsWhere(CSQLiteDatabase& db, const CString& condition);

// The same check for any query text with the user's condition in it: true when
// `sql` is a single read-only statement; `error` tells why not.
bool IsSingleReadOnlyStatement(CSQLiteDatabase& db, const CString& sql, CString& error);

} // namespace browse
