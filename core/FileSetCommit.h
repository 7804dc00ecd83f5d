// Replacing several files so that they change together. A file changes in
// one of two ways: written whole under its staging name (its own name +
// ".part") and moved onto its name, or, for a database open in a transaction,
// committed in place with its rollback journal held (core/HeldJournal.h),
// which writes only the pages that changed. Commit first commits the enlisted
// databases, then writes a journal naming the set, moves every staged file
// onto its own name, removes the held rollback journals and removes the set's
// journal. The set's journal is the commit point:
//   - a process ended before it exists leaves every staged file unread and
//     every enlisted database beside a hot rollback journal, which SQLite
//     plays back at the next open: all old;
//   - one ended after leaves the set's journal, and RecoverFileSet, run by
//     the reader of the set before it opens any of it, finishes the moves and
//     removes the rollback journals it names: all new.
// The files are SQLite databases: a rollback journal left beside a replaced
// file belongs to its old content and goes with it, or SQLite would play it
// back into the new one.
#pragma once

#include "platform/base/Afx.h"

#include <vector>

class CSQLiteDatabase;

class CFileSetCommit {
public:
    // The journal is `anchor` + ".journal"; RecoverFileSet(anchor) reads it.
    explicit CFileSetCommit(const CString& anchor);
    // Removes the staged files of a set that was not committed.
    ~CFileSetCommit();
    CFileSetCommit(const CFileSetCommit&) = delete;
    CFileSetCommit& operator=(const CFileSetCommit&) = delete;

    // Adds `path` to the set; the name under which its new content is to be
    // written whole before Commit. Files move in the order they were added.
    CString Stage(const CString& path);
    bool IsEmpty() const { return m_Paths.empty() && m_Enlisted.empty(); }

    // Whether the open transaction of `db` can join a set: a file in
    // rollback-journal ("delete") mode, whose journal Commit can hold.
    static bool CanEnlist(CSQLiteDatabase& db);
    // Adds the open transaction of `db` (CanEnlist) to the set: Commit runs
    // its COMMIT and leaves the connection outside any transaction. Databases
    // commit in the order they were enlisted, before any file moves.
    void Enlist(CSQLiteDatabase& db);

    // Commits the enlisted databases and moves every staged file onto its
    // own name. Throws CSQLiteException when a database does not commit or
    // the journal cannot be written: no staged file was moved, and the
    // databases committed before the failure keep what they committed (their
    // writes are the user's, and are not thrown away); or when a move fails
    // (the journal stays, for RecoverFileSet to finish).
    void Commit();

private:
    void CommitEnlisted();

    CString m_strJournal;
    std::vector<CString> m_Paths;
    std::vector<CSQLiteDatabase*> m_Enlisted;
    // The rollback journals of the enlisted databases, held from their commit.
    std::vector<CString> m_Held;
    bool m_bCommitted = false;
};

// Called at every step of a commit with the step's number: 0 once the
// enlisted databases are committed, before the journal is written, 1 once
// it is, then 2, 3, ... after each move and after each held rollback
// journal is removed, and last after the journal is gone. A test stops a
// process there to see what an interruption at that very point leaves.
// None by default.
using FileSetCommitProbe = void (*)(int step);
void SetFileSetCommitProbe(FileSetCommitProbe probe);

// Moves the whole new database file `staged` onto `path`, first dropping a
// rollback journal left beside the file it replaces. Throws CSQLiteException.
void MoveStagedFile(const CString& staged, const CString& path);

// Finishes a commit of the set anchored at `anchor` that was cut off after its
// journal was written; nothing when there is no journal. Throws
// CSQLiteException when a move fails (the journal stays).
void RecoverFileSet(const CString& anchor);
