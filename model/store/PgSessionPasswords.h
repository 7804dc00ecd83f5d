// Passwords the user typed for a connection in this session, by the
// connection's settings: a command, or a workspace opened again, that
// reaches the same server as the same user does not ask for it again. They
// live in this process's memory only and are never written anywhere (not
// to the profile, not to a workspace).
#pragma once

#include "model/store/PgConnection.h"

// Keeps `password` for `settings`, replacing one kept before; an empty one
// keeps nothing.
void KeepSessionPassword(const PgConnectionSettings& settings, const CString& password);
// The password kept for `settings`; empty for none.
CString SessionPassword(const PgConnectionSettings& settings);
// Lets the password kept for `settings` go (the server refused it).
void ForgetSessionPassword(const PgConnectionSettings& settings);
