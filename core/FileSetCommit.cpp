// The journal is a text file of the set's paths, one a line, written under a
// temporary name, synchronised and renamed: it exists whole or not at all. A
// line is a staged file's own name, or the name of a held rollback journal
// (which ends in "-journal", as no staged file's name does): recovery removes
// those.
#include "core/FileSetCommit.h"

#include "core/HeldJournal.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/WriteFailure.h"
#include "platform/base/CFile.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

namespace {
const char* const kStagedSuffix = ".part";
FileSetCommitProbe g_probe = nullptr;

void Probe(int step)
{
    if (g_probe)
        g_probe(step);
}

CString StagedName(const CString& path)
{
    return path + kStagedSuffix;
}

bool Exists(const CString& path)
{
    std::error_code error;
    return std::filesystem::exists(path.GetString(), error);
}

void Remove(const CString& path)
{
    std::error_code error;
    std::filesystem::remove(path.GetString(), error);
}

const char* const kJournalSuffix = "-journal";

bool IsRollbackJournal(const std::string& line)
{
    const std::string suffix = kJournalSuffix;
    return line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Moves the staged file of `path` onto it; nothing when it was moved already.
// A held rollback journal of the set is removed: its database is new.
void MoveIntoPlace(const CString& path)
{
    if (IsRollbackJournal(path.GetString())) {
        Remove(path);
        return;
    }
    const CString staged = StagedName(path);
    if (Exists(staged))
        MoveStagedFile(staged, path);
}

// Makes the removals and renames in the folders of `paths` durable: the
// set's journal may go only once they cannot come undone.
void SyncFolders(const std::vector<CString>& paths)
{
    std::set<std::string> folders;
    for (const CString& path : paths)
        folders.insert(std::filesystem::path(path.GetString()).parent_path().string());
    for (const std::string& folder : folders) {
        const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
}

void WriteJournal(const CString& journal, const std::vector<CString>& paths)
{
    const CString temporary = journal + kStagedSuffix;
    std::string text;
    for (const CString& path : paths)
        text += std::string(path.GetString()) + "\n";
    try {
        CFile out;
        if (!out.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
            throw CSQLiteException(CannotWriteMessage(journal));
        out.Write(text.data(), (UINT)text.size());
        out.Flush();
        out.Close();
    } catch (CFileException* e) {
        e->Delete();
        Remove(temporary);
        throw CSQLiteException(CannotWriteMessage(journal));
    }
    std::error_code error;
    std::filesystem::rename(temporary.GetString(), journal.GetString(), error);
    if (error) {
        Remove(temporary);
        throw CSQLiteException(CannotWriteMessage(journal));
    }
}
}

void SetFileSetCommitProbe(FileSetCommitProbe probe)
{
    g_probe = probe;
}

void MoveStagedFile(const CString& staged, const CString& path)
{
    Remove(path + "-journal");
    std::error_code error;
    std::filesystem::rename(staged.GetString(), path.GetString(), error);
    if (error)
        throw CSQLiteException("Cannot replace " + path + ": " + error.message().c_str());
}

CFileSetCommit::CFileSetCommit(const CString& anchor) : m_strJournal(anchor + ".journal") {}

CFileSetCommit::~CFileSetCommit()
{
    // A journal still held is one a failed commit left.
    for (const CString& journal : m_Held)
        ReleaseJournal(journal);
    if (m_bCommitted)
        return;
    for (const CString& path : m_Paths)
        Remove(StagedName(path));
}

bool CFileSetCommit::CanEnlist(CSQLiteDatabase& db)
{
    sqlite3* handle = db.GetHandle();
    if (!handle || sqlite3_db_readonly(handle, "main") != 0)
        return false;
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs
        || CString(vfs->zName) != HoldingVfsName())
        return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA main.journal_mode;", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const bool rollback = sqlite3_step(stmt) == SQLITE_ROW
        && sqlite3_stricmp((const char*)sqlite3_column_text(stmt, 0), "delete") == 0;
    sqlite3_finalize(stmt);
    return rollback;
}

void CFileSetCommit::Enlist(CSQLiteDatabase& db)
{
    m_Enlisted.push_back(&db);
}

void CFileSetCommit::CommitEnlisted()
{
    for (CSQLiteDatabase* db : m_Enlisted) {
        sqlite3* handle = db->GetHandle();
        if (sqlite3_get_autocommit(handle))
            continue;
        const CString journal = sqlite3_filename_journal(sqlite3_db_filename(handle, "main"));
        HoldJournal(journal);
        m_Held.push_back(journal);
        int rc = SQLITE_ERROR;
        CString reason;
        try {
            rc = db->Execute("COMMIT TRANSACTION;");
            reason = sqlite3_errmsg(handle);
        } catch (const CSQLiteException& e) {
            reason = e.GetMessage();
        }
        if (rc != SQLITE_DONE) {
            const CString message = CString("Cannot save ") + sqlite3_db_filename(handle, "main") + ": " + reason;
            // The files committed so far stay committed: their journals go.
            ReleaseJournal(journal);
            m_Held.pop_back();
            for (const CString& held : m_Held) {
                Remove(held);
                ReleaseJournal(held);
            }
            m_Held.clear();
            throw CSQLiteException(message);
        }
    }
}

CString CFileSetCommit::Stage(const CString& path)
{
    m_Paths.push_back(path);
    return StagedName(path);
}

void CFileSetCommit::Commit()
{
    if (IsEmpty())
        return;
    CommitEnlisted();
    int step = 0;
    Probe(step++);
    std::vector<CString> lines = m_Paths;
    lines.insert(lines.end(), m_Held.begin(), m_Held.end());
    try {
        WriteJournal(m_strJournal, lines);
    } catch (const CSQLiteException&) {
        for (const CString& held : m_Held) {
            Remove(held);
            ReleaseJournal(held);
        }
        m_Held.clear();
        throw;
    }
    m_bCommitted = true;
    Probe(step++);
    for (const CString& path : m_Paths) {
        MoveIntoPlace(path);
        Probe(step++);
    }
    for (const CString& held : m_Held) {
        Remove(held);
        Probe(step++);
    }
    SyncFolders(lines);
    for (const CString& held : m_Held)
        ReleaseJournal(held);
    m_Held.clear();
    Remove(m_strJournal);
    Probe(step);
}

void RecoverFileSet(const CString& anchor)
{
    const CString journal = anchor + ".journal";
    // A journal still under its temporary name was never complete: its set was
    // not committed.
    Remove(journal + kStagedSuffix);
    std::ifstream in(journal.GetString(), std::ios::binary);
    if (!in)
        return;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            MoveIntoPlace(line.c_str());
    in.close();
    Remove(journal);
}
