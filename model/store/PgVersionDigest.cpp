// The chunk digests of rows' versions, computed alike by the server and here.
#include "model/store/PgVersionDigest.h"

#include <algorithm>
#include <cstdio>

namespace {
// A prime below 2^31: every product of two remainders stays below 2^62.
constexpr long long kPrime = 2147483647;
constexpr long long kFirstFactor = 1103515245;
constexpr long long kSecondFactor = 48271;

// The first 8 bytes of `key`, the first the highest, zeros past its end.
unsigned long long Prefix(const std::string& key)
{
    unsigned long long prefix = 0;
    for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < key.size() ? (unsigned char)key[i] : 0u);
    return prefix;
}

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

namespace {
std::string MixedSql(const std::string& inner)
{
    const std::string p = std::to_string(kPrime);
    const std::string h1 = "((k % " + p + ") * " + std::to_string(kFirstFactor) + " + v % " + p + ") % " + p;
    const std::string h2 = "((v % " + p + ") * " + std::to_string(kSecondFactor) + " + k % " + p + ") % " + p;
    return "SELECT c, count(*), sum((h1 * h1) % " + p + ")::bigint, sum((h2 * h2 + h1) % " + p +
           ")::bigint FROM (SELECT c, " + h1 + " AS h1, " + h2 + " AS h2 FROM (" + inner + ") r) s GROUP BY c";
}

// Differing of `here` against the server's digests.
std::vector<long long> DifferingChunks(const std::unordered_map<long long, VersionDigest>& here,
                                       const CPgResult& server)
{
    std::vector<long long> chunks;
    size_t matched = 0;
    for (int r = 0; r < server.Rows(); ++r) {
        const long long chunk = server.Int64(r, 0);
        const VersionDigest there{server.Int64(r, 1), server.Int64(r, 2), server.Int64(r, 3)};
        const auto at = here.find(chunk);
        if (at != here.end())
            ++matched;
        if (at == here.end() || !(at->second == there))
            chunks.push_back(chunk);
    }
    // Chunks held here that the server has no row of.
    if (matched != here.size()) {
        std::vector<long long> onServer;
        onServer.reserve((size_t)server.Rows());
        for (int r = 0; r < server.Rows(); ++r)
            onServer.push_back(server.Int64(r, 0));
        std::sort(onServer.begin(), onServer.end());
        for (const auto& [chunk, digest] : here)
            if (!std::binary_search(onServer.begin(), onServer.end(), chunk))
                chunks.push_back(chunk);
    }
    std::sort(chunks.begin(), chunks.end());
    return chunks;
}

void AddTo(std::unordered_map<long long, VersionDigest>& chunks, long long chunk, long long key, long long version)
{
    long long first = 0, second = 0;
    Mix(key, version, first, second);
    VersionDigest& d = chunks[chunk];
    ++d.rows;
    d.first += first;
    d.second += second;
}

void RemoveFrom(std::unordered_map<long long, VersionDigest>& chunks, long long chunk, long long key,
                long long version)
{
    long long first = 0, second = 0;
    Mix(key, version, first, second);
    const auto at = chunks.find(chunk);
    if (at == chunks.end())
        return;
    // A chunk left without rows is none, as on the server.
    if (--at->second.rows == 0) {
        chunks.erase(at);
        return;
    }
    at->second.first -= first;
    at->second.second -= second;
}
}

void CVersionDigests::Add(long long key, long long version)
{
    AddTo(m_Chunks, ChunkOf(key), key, version);
}

void CVersionDigests::Remove(long long key, long long version)
{
    RemoveFrom(m_Chunks, ChunkOf(key), key, version);
}

std::vector<long long> CVersionDigests::Differing(const CPgResult& server) const
{
    return DifferingChunks(m_Chunks, server);
}

// ---------------------------------------------------------------- by rank
CRankDigests::CRankDigests(std::vector<Held> held) : m_Cut(held.size())
{
    std::sort(held.begin(), held.end());
    for (size_t i = kChunkRows; i < held.size(); i += kChunkRows)
        m_Bounds.push_back(held[i].key);
    Cut();
    for (const Held& row : held)
        Add(row.key, row.version, row.id);
}

CRankDigests::CRankDigests(std::vector<std::string> sample, size_t rows) : m_Cut(rows)
{
    static_assert(kChunkRows % kSampleEvery == 0);
    constexpr size_t step = kChunkRows / kSampleEvery;
    std::sort(sample.begin(), sample.end());
    for (size_t i = step; i < sample.size(); i += step)
        m_Bounds.push_back(std::move(sample[i]));
    // Equal keys (a sample of rows held twice) would cut empty chunks.
    m_Bounds.erase(std::unique(m_Bounds.begin(), m_Bounds.end()), m_Bounds.end());
    Cut();
}

void CRankDigests::Cut()
{
    m_Prefixes.clear();
    for (const std::string& bound : m_Bounds)
        m_Prefixes.push_back(Prefix(bound));
    m_Chunks.assign(m_Bounds.size() + 1, VersionDigest{});
    m_Members.assign(m_Bounds.size() + 1, {});
}

std::string CRankDigests::DigestSql(const std::string& qualified, const std::string& key, const std::string& version)
{
    return MixedSql("SELECT width_bucket(kb, $1::bytea[])::bigint AS c, length(kb)::bigint AS k, v FROM (SELECT "
                    "convert_to(" + key + ", 'UTF8') AS kb, (" + version + ")::bigint AS v FROM " + qualified +
                    ") t");
}

std::string CRankDigests::ChunkRowsSql(const std::string& qualified, const std::string& key,
                                       const std::string& version)
{
    return "SELECT k, v FROM (SELECT " + key + " AS k, (" + version + ")::bigint AS v FROM " + qualified +
           ") r WHERE width_bucket(convert_to(k, 'UTF8'), $1::bytea[]) IN (SELECT unnest($2::int[]))";
}

std::string CRankDigests::ChunkRangeSql(const std::string& qualified, const std::string& column,
                                        const std::string& type, const std::string& collate, const std::string& key,
                                        const std::string& version)
{
    const std::string collated = collate.empty() ? std::string() : " COLLATE " + collate;
    // The key as the index orders it.
    const std::string keyed = column + collated;
    // An open end is closed at the table's first or last key (one step of
    // the index each; not min or max, which uuids have none of): a range open at an end was taken for a third of the
    // table, and read whole rather than through the index.
    const std::string rows = "SELECT " + key + " AS k, (" + version + ")::bigint AS v FROM " + qualified + " WHERE " +
                             keyed + " >= coalesce(b.lo::" + type + collated + ", (SELECT " + keyed + " FROM " +
                             qualified + " ORDER BY 1 LIMIT 1)) AND ";
    return "SELECT r.k, r.v FROM unnest($1::text[], $2::text[]) AS b(lo, hi), LATERAL (" + rows + keyed + " < b.hi::" +
           type + collated + " UNION ALL " + rows + "b.hi IS NULL AND " + keyed + " <= (SELECT " + keyed + " FROM " +
           qualified + " ORDER BY 1 DESC LIMIT 1)) r";
}

std::vector<PgParam> CRankDigests::RangeParams(const std::vector<long long>& chunks) const
{
    std::string low = "{", high = "{";
    const auto append = [](std::string& array, const std::string* value) {
        if (array.size() > 1)
            array += ',';
        if (!value) {
            array += "NULL";
            return;
        }
        array += '"';
        for (char c : *value) {
            if (c == '"' || c == '\\')
                array += '\\';
            array += c;
        }
        array += '"';
    };
    // Chunk c holds the keys from bound c - 1 up to bound c, as width_bucket counts them.
    const long long bounds = (long long)m_Bounds.size();
    for (long long c : chunks) {
        append(low, c >= 1 && c <= bounds ? &m_Bounds[(size_t)(c - 1)] : nullptr);
        append(high, c >= 0 && c < bounds ? &m_Bounds[(size_t)c] : nullptr);
    }
    return {PgParam::Text(low + "}"), PgParam::Text(high + "}")};
}

PgParam CRankDigests::Boundaries() const
{
    std::string array = "{";
    for (size_t i = 0; i < m_Bounds.size(); ++i) {
        array += i ? ",\"\\\\x" : "\"\\\\x";
        for (unsigned char c : m_Bounds[i]) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            array += hex;
        }
        array += '"';
    }
    return PgParam::Text(array + "}");
}

long long CRankDigests::ChunkOf(const std::string& key) const
{
    // As width_bucket: the boundaries at or below the key. Those whose first
    // bytes are below the key's are, those whose are above are not.
    const unsigned long long prefix = Prefix(key);
    const auto low = std::lower_bound(m_Prefixes.begin(), m_Prefixes.end(), prefix);
    const auto high = std::upper_bound(low, m_Prefixes.end(), prefix);
    const auto first = m_Bounds.begin() + (low - m_Prefixes.begin());
    const auto last = m_Bounds.begin() + (high - m_Prefixes.begin());
    return (long long)(std::upper_bound(first, last, key) - m_Bounds.begin());
}

void CRankDigests::Add(const std::string& key, long long version, long long id)
{
    const size_t chunk = (size_t)ChunkOf(key);
    long long first = 0, second = 0;
    Mix((long long)key.size(), version, first, second);
    VersionDigest& d = m_Chunks[chunk];
    ++d.rows;
    d.first += first;
    d.second += second;
    m_Members[chunk].push_back(id);
}

void CRankDigests::Remove(const std::string& key, long long version, long long id)
{
    const size_t chunk = (size_t)ChunkOf(key);
    VersionDigest& d = m_Chunks[chunk];
    if (d.rows == 0)
        return;
    long long first = 0, second = 0;
    Mix((long long)key.size(), version, first, second);
    // A chunk left without rows is none, as on the server.
    if (--d.rows == 0)
        d = VersionDigest{};
    else {
        d.first -= first;
        d.second -= second;
    }
    std::vector<long long>& ids = m_Members[chunk];
    const auto at = std::find(ids.begin(), ids.end(), id);
    if (at != ids.end()) {
        *at = ids.back();
        ids.pop_back();
    }
}

const std::vector<long long>& CRankDigests::Members(long long chunk) const
{
    static const std::vector<long long> kNone;
    return chunk >= 0 && chunk < (long long)m_Members.size() ? m_Members[(size_t)chunk] : kNone;
}

std::vector<long long> CRankDigests::Differing(const CPgResult& server) const
{
    // A thousandth of the rows: made for each comparison.
    std::unordered_map<long long, VersionDigest> held;
    for (size_t c = 0; c < m_Chunks.size(); ++c)
        if (m_Chunks[c].rows > 0)
            held.emplace((long long)c, m_Chunks[c]);
    return DifferingChunks(held, server);
}
