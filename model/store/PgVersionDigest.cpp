// The chunk digests of rows' versions, computed alike by the server and here.
#include "model/store/PgVersionDigest.h"

#include <algorithm>

namespace {
// A prime below 2^31: every product of two remainders stays below 2^62.
constexpr long long kPrime = 2147483647;
constexpr long long kFirstFactor = 1103515245;
constexpr long long kSecondFactor = 48271;

// The two mixes of a row, as DigestSql computes them.
void Mix(long long key, long long version, long long& first, long long& second)
{
    const long long h1 = ((key % kPrime) * kFirstFactor + version % kPrime) % kPrime;
    const long long h2 = ((version % kPrime) * kSecondFactor + key % kPrime) % kPrime;
    first = (h1 * h1) % kPrime;
    second = (h2 * h2 + h1) % kPrime;
}
}

std::string CVersionDigests::DigestSql(const std::string& qualified, const std::string& key, const std::string& version)
{
    const std::string p = std::to_string(kPrime);
    const std::string h1 = "((k % " + p + ") * " + std::to_string(kFirstFactor) + " + v % " + p + ") % " + p;
    const std::string h2 = "((v % " + p + ") * " + std::to_string(kSecondFactor) + " + k % " + p + ") % " + p;
    // Each chunk holds at most 1024 rows of mixes below 2^31: its sums fit a bigint.
    return "SELECT k >> " + std::to_string(kChunkBits) + " AS c, count(*), sum((h1 * h1) % " + p +
           ")::bigint, sum((h2 * h2 + h1) % " + p + ")::bigint FROM (SELECT k, " + h1 + " AS h1, " + h2 +
           " AS h2 FROM (SELECT " + key + "::bigint AS k, (" + version + ")::bigint AS v FROM " + qualified +
           ") r) s GROUP BY c";
}

std::string CVersionDigests::ChunkRowsSql(const std::string& qualified, const std::string& key,
                                          const std::string& version)
{
    const std::string first = "(c.c << " + std::to_string(kChunkBits) + ")";
    return "SELECT r.k, r.v FROM unnest($1::bigint[]) AS c(c), LATERAL (SELECT " + key + "::bigint AS k, (" +
           version + ")::bigint AS v FROM " + qualified + " WHERE " + key + " BETWEEN " + first + " AND " + first +
           " + " + std::to_string((1 << kChunkBits) - 1) + ") r";
}

void CVersionDigests::Add(long long key, long long version)
{
    long long first = 0, second = 0;
    Mix(key, version, first, second);
    VersionDigest& d = m_Chunks[ChunkOf(key)];
    ++d.rows;
    d.first += first;
    d.second += second;
}

void CVersionDigests::Remove(long long key, long long version)
{
    long long first = 0, second = 0;
    Mix(key, version, first, second);
    const auto at = m_Chunks.find(ChunkOf(key));
    if (at == m_Chunks.end())
        return;
    // A chunk left without rows is none, as on the server.
    if (--at->second.rows == 0) {
        m_Chunks.erase(at);
        return;
    }
    at->second.first -= first;
    at->second.second -= second;
}

std::vector<long long> CVersionDigests::Differing(const CPgResult& server) const
{
    std::vector<long long> chunks;
    size_t matched = 0;
    for (int r = 0; r < server.Rows(); ++r) {
        const long long chunk = server.Int64(r, 0);
        const VersionDigest there{server.Int64(r, 1), server.Int64(r, 2), server.Int64(r, 3)};
        const auto here = m_Chunks.find(chunk);
        if (here != m_Chunks.end())
            ++matched;
        if (here == m_Chunks.end() || !(here->second == there))
            chunks.push_back(chunk);
    }
    // Chunks held here that the server has no row of.
    if (matched != m_Chunks.size()) {
        std::vector<long long> onServer;
        onServer.reserve((size_t)server.Rows());
        for (int r = 0; r < server.Rows(); ++r)
            onServer.push_back(server.Int64(r, 0));
        std::sort(onServer.begin(), onServer.end());
        for (const auto& [chunk, digest] : m_Chunks)
            if (!std::binary_search(onServer.begin(), onServer.end(), chunk))
                chunks.push_back(chunk);
    }
    std::sort(chunks.begin(), chunks.end());
    return chunks;
}
