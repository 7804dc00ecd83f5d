// The connection settings of the test cluster's superuser through its Unix
// socket, as a user would give them to the program.
#pragma once

#include "tests/support/PgTestCluster.h"

#include "model/store/PgConnection.h"

#include <string>

inline PgConnectionSettings PgSocketSettings(const char* database = testsupport::PgTestCluster::kDatabase)
{
    testsupport::PgTestCluster& cluster = testsupport::PgTestCluster::Shared();
    PgConnectionSettings s;
    s.host = cluster.SocketFolder().c_str();
    s.port = std::to_string(cluster.Port()).c_str();
    s.database = database;
    s.user = testsupport::PgTestCluster::kSuperuser;
    return s;
}
