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

#include <algorithm>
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

// By the rank of the keys held: the server cuts its rows at the boundaries
// made here in the same order (the keys' bytes, whatever the database's
// collation says of case, accents or punctuation), so that its digests are
// those made here, and only the chunks whose rows changed differ.
TEST(VersionDigest, ChunksByRankOfTextKeysAreCutAlikeOnTheServerAndHere)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    std::unique_ptr<CPgConnection> c(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    std::map<std::string, long long> held;
    for (int i = 0; i < 3000; ++i)
        held["k" + std::to_string(i)] = 1000 + i;
    // Keys a collation would order otherwise than their bytes, and ones a
    // statement or an array would take for its own syntax.
    for (const char* odd : {"", "Z", "a", "\xc3\xa4", "\xf0\x9f\x8c\xb2", "it's", "say \"x\"", "back\\slash", "{a,b}",
                            "NULL", " lead", "k1024 "})
        held[odd] = 77;
    std::string values;
    for (const auto& [key, version] : held) {
        std::string quoted;
        for (char ch : key)
            quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        values += (values.empty() ? "('" : ", ('") + quoted + "', " + std::to_string(version) + ")";
    }
    cluster.Psql("DROP TABLE IF EXISTS ranked; CREATE TABLE ranked (key text COLLATE \"en-US-x-icu\" PRIMARY KEY, "
                 "version bigint); INSERT INTO ranked VALUES " + values);
    const auto cut = [&held] {
        std::vector<CRankDigests::Held> rows;
        for (const auto& [key, version] : held)
            rows.push_back({key, version, (long long)rows.size()});
        return CRankDigests(rows);
    };
    CRankDigests here = cut();
    const auto differing = [&](const CRankDigests& digests) {
        return digests.Differing(
            c->Exec(CRankDigests::DigestSql("ranked", "key", "version"), {digests.Boundaries()}, true));
    };
    EXPECT_EQ(differing(here), std::vector<long long>{});

    // A version moved on, a row deleted, one added: their chunks alone differ.
    cluster.Psql("UPDATE ranked SET version = 5 WHERE key = 'it''s'; DELETE FROM ranked WHERE key = 'k500'; "
                 "INSERT INTO ranked VALUES ('k1999x', 3)");
    const std::vector<long long> expected = {here.ChunkOf("it's"), here.ChunkOf("k1999x"), here.ChunkOf("k500")};
    std::vector<long long> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    ASSERT_EQ(sorted.size(), 3u) << "the changes fell into fewer chunks than the test needs";
    EXPECT_EQ(differing(here), sorted);

    // The rows of those chunks, with their keys' text as stored, and no other.
    std::string chunks;
    for (long long chunk : sorted)
        chunks += (chunks.empty() ? "{" : ",") + std::to_string(chunk);
    const CPgResult rows = c->Exec(CRankDigests::ChunkRowsSql("ranked", "key", "version"),
                                   {here.Boundaries(), PgParam::Text(chunks + "}")}, true);
    std::map<std::string, long long> read;
    for (int r = 0; r < rows.Rows(); ++r)
        read[std::string(rows.View(r, 0))] = rows.Int64(r, 1);
    held["it's"] = 5;
    held.erase("k500");
    held["k1999x"] = 3;
    std::map<std::string, long long> inChunks;
    for (const auto& [key, version] : held)
        if (std::binary_search(sorted.begin(), sorted.end(), here.ChunkOf(key)))
            inChunks[key] = version;
    EXPECT_EQ(read, inChunks);

    // The same changes made here: none differs.
    here.Remove("it's", 77);
    here.Add("it's", 5);
    here.Remove("k500", 1500);
    here.Add("k1999x", 3);
    EXPECT_EQ(differing(here), std::vector<long long>{});
    EXPECT_EQ(differing(cut()), std::vector<long long>{});
}

// Whole-number keys spread wide: chunks of 1024 key values held about a row
// each, so that a comparison read as many digests as rows, and every row of
// the chunks of a few changes meant reading a row per chunk. By rank, the
// digests are a few, and one changed row reads its chunk's rows alone.
TEST(VersionDigest, SpreadKeysAreComparedByAFewChunksOfTheKeysHeld)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    std::unique_ptr<CPgConnection> c(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    cluster.Psql("DROP TABLE IF EXISTS spread; CREATE TABLE spread (key bigint PRIMARY KEY, version bigint); "
                 "INSERT INTO spread SELECT i * 1000003 - 2500000000, 7 FROM generate_series(1::bigint, 5000) i");
    std::vector<CRankDigests::Held> held;
    for (long long i = 1; i <= 5000; ++i)
        held.push_back({std::to_string(i * 1000003 - 2500000000LL), 7, i});
    const CRankDigests here(held);
    const CPgResult digests =
        c->Exec(CRankDigests::DigestSql("spread", "key::text", "version"), {here.Boundaries()}, true);
    EXPECT_EQ(digests.Rows(), 5);
    EXPECT_EQ(here.Differing(digests), std::vector<long long>{});
    EXPECT_EQ(c->Exec(CVersionDigests::DigestSql("spread", "key", "version"), {}, true).Rows(), 5000);

    const std::string changed = std::to_string(3210 * 1000003LL - 2500000000LL);
    cluster.Psql("UPDATE spread SET version = 8 WHERE key = " + changed);
    const std::vector<long long> chunks = here.Differing(
        c->Exec(CRankDigests::DigestSql("spread", "key::text", "version"), {here.Boundaries()}, true));
    ASSERT_EQ(chunks, std::vector<long long>{here.ChunkOf(changed)});
    const CPgResult rows = c->Exec(CRankDigests::ChunkRowsSql("spread", "key::text", "version"),
                                   {here.Boundaries(), PgParam::Text("{" + std::to_string(chunks[0]) + "}")}, true);
    EXPECT_LE(rows.Rows(), (int)CRankDigests::kChunkRows);
    // The rows held in the chunk are those the server has in it.
    EXPECT_EQ(here.Members(chunks[0]).size(), (size_t)rows.Rows());
    EXPECT_GE(rows.Rows(), (int)CRankDigests::kChunkRows / 2);
    bool found = false;
    for (int r = 0; r < rows.Rows(); ++r)
        found = found || (rows.View(r, 0) == changed && rows.Int64(r, 1) == 8);
    EXPECT_TRUE(found);
}

// Cut from a sample of the keys held, taken in any order (as a table keeps
// its rows): the server cuts its rows alike, and the chunks hold about
// kChunkRows rows each, without every key having been sorted.
TEST(VersionDigest, ChunksCutFromASampleOfTheKeysAreAlikeOnTheServerAndOfAboutEqualRows)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    std::unique_ptr<CPgConnection> c(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    cluster.Psql("DROP TABLE IF EXISTS sampled; CREATE TABLE sampled (key uuid PRIMARY KEY, version bigint);"
                 "INSERT INTO sampled SELECT md5(i::text)::uuid, i FROM generate_series(1, 20000) i");
    // The rows as the table keeps them: in the order they were written, not the keys'.
    const CPgResult rows = c->Exec("SELECT key::text, version FROM sampled", {}, true);
    ASSERT_EQ(rows.Rows(), 20000);
    std::vector<std::string> sample;
    for (int r = 0; r < rows.Rows(); r += (int)CRankDigests::kSampleEvery)
        sample.emplace_back(rows.View(r, 0));
    CRankDigests here(std::move(sample), (size_t)rows.Rows());
    for (int r = 0; r < rows.Rows(); ++r)
        here.Add(std::string(rows.View(r, 0)), rows.Int64(r, 1), r);
    const CPgResult digests =
        c->Exec(CRankDigests::DigestSql("sampled", "key::text", "version"), {here.Boundaries()}, true);
    EXPECT_EQ(here.Differing(digests), std::vector<long long>{});
    ASSERT_GE(digests.Rows(), 15);
    ASSERT_LE(digests.Rows(), 25);
    for (int r = 0; r < digests.Rows(); ++r) {
        EXPECT_GE(digests.Int64(r, 1), (long long)CRankDigests::kChunkRows / 2) << "chunk " << digests.Int64(r, 0);
        EXPECT_LE(digests.Int64(r, 1), (long long)CRankDigests::kChunkRows * 2) << "chunk " << digests.Int64(r, 0);
        EXPECT_EQ(here.Members(digests.Int64(r, 0)).size(), (size_t)digests.Int64(r, 1));
    }
}

// A key of one column whose index orders it as its text's bytes (uuids,
// bytea, text of the C collation): each chunk's rows are a range of the
// index, the same rows the whole table read by rank finds, those beyond
// the first and last key held among them, and no table is read whole.
TEST(VersionDigest, TheRowsOfAChunkAreARangeOfTheKeysIndexWhereItOrdersTheKeysAsTheirBytes)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    std::unique_ptr<CPgConnection> c(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr));
    struct Case {
        const char* column;   // the key column's declaration
        const char* type;     // a bound's cast
        const char* collate;
        const char* keys;     // of i
        const char* first;    // a key before every other, and one after
        const char* last;
    };
    const Case cases[] = {
        {"uuid", "uuid", "", "md5(i::text)::uuid", "'00000000-0000-0000-0000-000000000000'",
         "'ffffffff-ffff-ffff-ffff-ffffffffffff'"},
        // Mixed case, accents and letters beyond the BMP, which a language's collation orders otherwise.
        {"text COLLATE \"C\"", "text", "\"C\"",
         "CASE i % 4 WHEN 0 THEN upper(md5(i::text)) WHEN 1 THEN md5(i::text) WHEN 2 THEN '\xc3\xa9' || md5(i::text) "
         "ELSE '\xf0\x9f\x8c\xb2' || i END",
         "''", "'\xf4\x8f\xbf\xbf'"},
        // Zero bytes and bytes over 0x7f.
        {"bytea", "bytea", "", "CASE WHEN i % 3 = 0 THEN '\\x00'::bytea ELSE '\\x'::bytea END || decode(md5(i::text), 'hex')",
         "'\\x'::bytea", "'\\xffffffffffffffffffffffffffffffffff'::bytea"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.column);
        cluster.Psql(std::string("DROP TABLE IF EXISTS ranged; CREATE TABLE ranged (key ") + k.column +
                     " PRIMARY KEY, version bigint); INSERT INTO ranged SELECT " + k.keys +
                     ", i FROM generate_series(1, 100000) i; ANALYZE ranged");
        const CPgResult held = c->Exec("SELECT key::text, version FROM ranged", {}, true);
        std::vector<std::string> sample;
        for (int r = 0; r < held.Rows(); r += (int)CRankDigests::kSampleEvery)
            sample.emplace_back(held.View(r, 0));
        const CRankDigests here(std::move(sample), (size_t)held.Rows());
        // Rows beyond the keys held fall into the first and last chunks.
        cluster.Psql(std::string("INSERT INTO ranged VALUES (") + k.first + ", -1), (" + k.last + ", -2)");
        const long long last = here.ChunkOf(std::string(c->Exec("SELECT key::text FROM ranged ORDER BY key DESC LIMIT 1").View(0, 0)));
        ASSERT_GE(last, 50);
        const std::vector<long long> chunks = {0, 1, last / 2, last - 1, last};
        std::string ids;
        for (long long chunk : chunks)
            ids += (ids.empty() ? "{" : ",") + std::to_string(chunk);
        const auto read = [](const CPgResult& rows) {
            std::map<std::string, long long> keys;
            for (int r = 0; r < rows.Rows(); ++r)
                keys[std::string(rows.View(r, 0))] = rows.Int64(r, 1);
            return keys;
        };
        const std::string ranged =
            CRankDigests::ChunkRangeSql("ranged", "key", k.type, k.collate, "key::text", "version");
        const std::map<std::string, long long> byIndex = read(c->Exec(ranged, here.RangeParams(chunks), true));
        const std::map<std::string, long long> byScan = read(c->Exec(
            CRankDigests::ChunkRowsSql("ranged", "key::text", "version"),
            {here.Boundaries(), PgParam::Text(ids + "}")}, true));
        EXPECT_EQ(byIndex, byScan);
        EXPECT_GE(byScan.size(), 4 * CRankDigests::kChunkRows);
        long long ends = 0;
        for (const auto& [key, version] : byIndex)
            ends += version < 0;
        EXPECT_EQ(ends, 2);

        const CPgResult plan = c->Exec("EXPLAIN " + ranged, here.RangeParams(chunks));
        std::string text;
        for (int r = 0; r < plan.Rows(); ++r)
            text += std::string(plan.View(r, 0)) + "\n";
        EXPECT_EQ(text.find("Seq Scan"), std::string::npos) << text;
        EXPECT_NE(text.find("ranged_pkey"), std::string::npos) << text;
    }
}
