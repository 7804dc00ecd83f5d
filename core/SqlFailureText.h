// What a user is told when a layer file refuses a write: the reason in the
// user's words, never SQLite's own text.
#pragma once

#include "platform/base/CString.h"

class CSQLiteException;

// "it is read-only", "the disk is full" and the like, for the end of a
// sentence that says what was not done.
CString SqlFailureReason(const CSQLiteException& failure);
