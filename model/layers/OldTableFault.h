// Why the objects of an older layer file cannot be moved out of its old one
// table, in words a user can act on: SQLite's own texts name its statements,
// not the file.
#pragma once

#include "platform/base/Afx.h"

class CSQLiteDatabase;

// What keeps the old table `oldTable` from being moved into the tables of
// today's layout: a column every object row has that it lacks, or a name the
// new tables need that something other than a table holds. Empty when
// neither (a table that does not exist is no fault: it holds no objects).
CString FindOldTableFault(CSQLiteDatabase& db, const CString& oldTable);

// A step of the upgrade that SQLite refused with `code` (a result code,
// extended or not), in the user's words.
CString UpgradeFailureWords(int code);
