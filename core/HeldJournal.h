// Committing a database while keeping its rollback journal. SQLite commits a
// file in rollback-journal mode by writing its old pages to the journal, the
// new pages into the file, and then deleting the journal: that deletion is
// the commit point. While the journal of a file is held, the deletion does
// not happen: the file holds its new content and, beside it, a hot journal,
// which the next connection to open the file plays back as it plays back one
// left by a process that ended inside a transaction. Removing the held
// journal makes the commit final. Several files each committed with their
// journals held therefore become new together, at whatever moment their
// journals are known to be gone (see CFileSetCommit).
//
// No connection may read a file between its held commit and the journal's
// removal: it would take the journal for a hot one and play it back.
//
// The deletion is caught by a VFS that is the platform's default one with its
// delete wrapped; CSQLiteDatabase opens every connection through it.
#pragma once

#include "platform/base/Afx.h"

// The name of the VFS, registered on the first call.
const char* HoldingVfsName();

// From now until ReleaseJournal, SQLite's deletion of the file `journal` is
// skipped. The path is the one SQLite uses (sqlite3_filename_journal).
void HoldJournal(const CString& journal);
// SQLite deletes `journal` again; the held file itself stays where it is.
void ReleaseJournal(const CString& journal);
