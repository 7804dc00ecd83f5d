// The digests of rows' versions by chunk of keys, computed by a real server
// and here: equal for the same rows, whatever the keys (negative, at a
// chunk's edges, the largest bigint) and versions, and differing in just the
// chunks whose rows changed, were added or deleted, whose rows are read
// whole, and only theirs.
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/model/store/PgSocketSettings.h"

#include "model/store/PgConnection.h"
#include "model/store/PgVersionDigest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
CVersionDigests DigestsOf(const std::map<long long, long long>& held)
{
    CVersionDigests here;
    for (const auto& [key, version] : held)
        here.Add(key, version);
    return here;
}

// The digests `here` against the server's of table `digested`.
std::vector<long long> Differing(CPgConnection& c, const CVersionDigests& here)
{
    return here.Differing(c.Exec(CVersionDigests::DigestSql("digested", "key", "version"), {}, true));
}

std::vector<long long> Differing(CPgConnection& c, const std::map<long long, long long>& held)
{
    return Differing(c, DigestsOf(held));
}
}

TEST(VersionDigest, TheServersDigestsAreThoseMadeHereAndDifferOnlyWhereRowsChanged)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    std::unique_ptr<CPgConnection> c(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    std::map<long long, long long> held = {
        {1, 1},           {1023, 4294967295}, {1024, 0},         {-1, 7},          {-2, 5},
        {-1025, 12},      {5000, 2147483647}, {5001, 2147483648}, {9223372036854775807LL, 3},
        {-9223372036854775807LL - 1, 9223372036854775807LL},
    };
    std::string values;
    for (const auto& [key, version] : held)
        values += (values.empty() ? "(" : ", (") + std::to_string(key) + ", " + std::to_string(version) + ")";
    cluster.Psql("DROP TABLE IF EXISTS digested; CREATE TABLE digested (key bigint PRIMARY KEY, version bigint); "
                 "INSERT INTO digested VALUES " + values);
    EXPECT_EQ(Differing(*c, held), std::vector<long long>{});

    // A version moved on, a row added beside others, a row deleted alone in
    // its chunk, one deleted beside another.
    cluster.Psql("UPDATE digested SET version = version + 1 WHERE key = 1023; INSERT INTO digested VALUES (5002, 1); "
                 "DELETE FROM digested WHERE key IN (-1025, -1)");
    EXPECT_EQ(Differing(*c, held), (std::vector<long long>{-2, -1, 0, 4}));
    // The same changes made to the digests here: none differs, a chunk left
    // without rows gone as on the server.
    CVersionDigests kept = DigestsOf(held);
    kept.Remove(1023, 4294967295);
    kept.Add(1023, 4294967296);
    kept.Add(5002, 1);
    kept.Remove(-1025, 12);
    kept.Remove(-1, 7);
    EXPECT_EQ(Differing(*c, kept), std::vector<long long>{});
    // Swapping two rows' versions within a chunk changes it too.
    std::map<long long, long long> swapped = held;
    std::swap(swapped[5000], swapped[5001]);
    cluster.Psql("DELETE FROM digested; INSERT INTO digested VALUES " + values);
    EXPECT_EQ(Differing(*c, swapped), std::vector<long long>{4});

    // The rows of the chunks asked, at both ends of the keys, and no other.
    const CPgResult rows = c->Exec(CVersionDigests::ChunkRowsSql("digested", "key", "version"),
                                   {PgParam::Text("{-9007199254740992,-2,4,9007199254740991}")}, true);
    std::map<long long, long long> read;
    for (int r = 0; r < rows.Rows(); ++r)
        read[rows.Int64(r, 0)] = rows.Int64(r, 1);
    EXPECT_EQ(read, (std::map<long long, long long>{{-9223372036854775807LL - 1, 9223372036854775807LL},
                                                    {-1025, 12},
                                                    {5000, 2147483647},
                                                    {5001, 2147483648},
                                                    {9223372036854775807LL, 3}}));
}
