/*
 * Keeps the passwords typed in this session in one process-wide list behind a mutex, matched by
 * comparing whole connection settings with ==. Each of the three functions takes the lock,
 * searches the list linearly, then replaces or adds, reads, or erases the one entry found.
 */
#include "model/store/PgSessionPasswords.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {
struct Kept {
    PgConnectionSettings settings;
    CString password;
};

// Few connections in a session: a list compared by settings is enough.
struct SessionPasswords {
    std::mutex lock;
    std::vector<Kept> kept;

    std::vector<Kept>::iterator Find(const PgConnectionSettings& settings)
    {
        return std::find_if(kept.begin(), kept.end(), [&settings](const Kept& k) { return k.settings == settings; });
    }
};

SessionPasswords& Passwords()
{
    // A function-local static is built on the first call, and C++ makes that first construction
    // thread-safe.
    static SessionPasswords passwords;
    return passwords;
}
} // namespace

void KeepSessionPassword(const PgConnectionSettings& settings, const CString& password)
{
    // An empty password returns before the lock, so it leaves any password kept before in place.
    if (password.IsEmpty())
        return;
    SessionPasswords& p = Passwords();
    std::lock_guard<std::mutex> hold(p.lock);
    const auto at = p.Find(settings);
    if (at != p.kept.end())
        at->password = password;
    else
        p.kept.push_back({settings, password});
}

CString SessionPassword(const PgConnectionSettings& settings)
{
    SessionPasswords& p = Passwords();
    std::lock_guard<std::mutex> hold(p.lock);
    const auto at = p.Find(settings);
    // The password is copied out while the lock is held, so a later Keep or Forget cannot change
    // what the caller got.
    return at == p.kept.end() ? CString() : at->password;
}

void ForgetSessionPassword(const PgConnectionSettings& settings)
{
    SessionPasswords& p = Passwords();
    std::lock_guard<std::mutex> hold(p.lock);
    const auto at = p.Find(settings);
    if (at != p.kept.end())
        p.kept.erase(at);
}
