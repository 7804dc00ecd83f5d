// The connection settings of the test cluster's superuser through its Unix
// socket, as a user would give them to the program.
#pragma once

#include "platform/tools/ThrowawayPgCluster.h"

#include "model/store/PgConnection.h"

#include <string>

inline PgConnectionSettings PgSocketSettings(const char* database = CThrowawayPgCluster::kTestDatabase)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    PgConnectionSettings s;
    s.host = cluster.Folder().c_str();
    s.port = std::to_string(cluster.Port()).c_str();
    s.database = database;
    s.user = CThrowawayPgCluster::kSuperuser;
    return s;
}
