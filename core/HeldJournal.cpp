// The VFS is a copy of the default one (its methods keep their own data
// through pAppData) with a different name and its xDelete wrapped, so every
// other call goes straight to the platform's code.
#include "core/HeldJournal.h"

#include <sqlite3.h>

#include <mutex>
#include <set>
#include <string>

namespace {
std::mutex g_lock;
std::set<std::string>& Held()
{
    static std::set<std::string> held;
    return held;
}

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_holding;

int HoldingDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (name && Held().count(name))
            return SQLITE_OK;
    }
    return g_base->xDelete(g_base, name, syncDir);
}
}

const char* HoldingVfsName()
{
    static const char* const name = [] {
        g_base = sqlite3_vfs_find(nullptr);
        g_holding = *g_base;
        g_holding.zName = "kv-holding";
        g_holding.pNext = nullptr;
        g_holding.xDelete = HoldingDelete;
        sqlite3_vfs_register(&g_holding, 0);
        return g_holding.zName;
    }();
    return name;
}

void HoldJournal(const CString& journal)
{
    std::lock_guard<std::mutex> guard(g_lock);
    Held().insert(journal.GetString());
}

void ReleaseJournal(const CString& journal)
{
    std::lock_guard<std::mutex> guard(g_lock);
    Held().erase(journal.GetString());
}
