// The rows' versions of a table compared with those the map holds without
// reading every row: the keys are cut into chunks of 1024 consecutive ones,
// the server sums a mix of each row's key and version by chunk, the map does
// the same with what it holds, and only the rows of the chunks that differ
// are read. A million rows of consecutive keys are some thousand sums: read
// a piece at each look of the map's timer (which never waits for the
// server), every row's key and version took minutes.
//
// A row changed, added or deleted changes its chunk's count or sums, but
// for a chance of about 2^-62 per chunk that the sums of two mixes meet.
// The server's and the map's mix are the same integer steps (truncated
// remainders, arithmetic shifts), none beyond 63 bits.
#pragma once

#include "model/store/PgConnection.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

struct VersionDigest {
    long long rows = 0;
    long long first = 0;
    long long second = 0;
    bool operator==(const VersionDigest&) const = default;
};

class CVersionDigests {
public:
    static constexpr int kChunkBits = 10;
    static long long ChunkOf(long long key) { return key >> kChunkBits; }

    // The server's digests of `qualified`, by chunk: (chunk, rows, first,
    // second). `key` and `version` are the column expressions.
    static std::string DigestSql(const std::string& qualified, const std::string& key, const std::string& version);
    // Every row's key and version in the chunks of $1 (a bigint array), each
    // chunk read through the key's index.
    static std::string ChunkRowsSql(const std::string& qualified, const std::string& key, const std::string& version);

    void Add(long long key, long long version);
    // Takes back what Add(key, version) added.
    void Remove(long long key, long long version);
    // The chunks whose digest on the server (a result of DigestSql) is not
    // the one here, sorted.
    std::vector<long long> Differing(const CPgResult& server) const;

private:
    std::unordered_map<long long, VersionDigest> m_Chunks;
};

// The same by the keys' text, for keys whose values are not consecutive
// numbers (text codes, uuids, several columns, whole numbers spread wide,
// where chunks of 1024 values held about a row each and a comparison read
// nearly every row): the chunks are cut at every 1024th key the map holds,
// in the order of the keys' bytes (the server's order of bytea, so that no
// collation of either side's tells another order), and the boundaries go to
// the server with each comparison. Each row's mix is of its key's length in
// bytes and its version: any write of a row, of any program, gives it the
// version of a transaction no other row held before, so that the version
// tells a changed row (and a row written in another's place) apart.
//
// Keys added or removed since the boundaries were cut land in the chunks
// between them, so that the chunks grow or shrink; NeedsCutting tells when
// they should be cut anew.
class CRankDigests {
public:
    static constexpr size_t kChunkRows = 1024;

    struct Held {
        std::string key;
        long long version = 0;
        long long id = 0;
        bool operator<(const Held& other) const { return key < other.key; }
    };
    // Cut at every kChunkRows-th of `held`, the keys held with their versions.
    explicit CRankDigests(std::vector<Held> held);
    // Cut from `sample`, one of every kSampleEvery of the keys held (`rows`
    // of them), in any order: its quantiles cut chunks of about kChunkRows
    // rows (a tenth more or less), without sorting every key, which took
    // the window a second per 5x10^5 of them. The rows are Added after.
    static constexpr size_t kSampleEvery = 16;
    CRankDigests(std::vector<std::string> sample, size_t rows);

    // The server's digests of `qualified` by the chunks of the boundaries of
    // $1 (a bytea array): (chunk, rows, first, second). `key` is the key's
    // text expression, `version` the version's.
    static std::string DigestSql(const std::string& qualified, const std::string& key, const std::string& version);
    // Every row's key text and version in the chunks of $2 (an integer
    // array) of the boundaries of $1.
    static std::string ChunkRowsSql(const std::string& qualified, const std::string& key, const std::string& version);
    // The same, each chunk read as a range of the key's index, for a key of
    // one column whose index orders it as its text's bytes (uuids, bytea,
    // text of the C collation): `column` is the key column, `type` what a
    // bound's text is cast to, `collate` the index's collation (empty for
    // none). $1 and $2 are each chunk's first and next bound (text arrays,
    // NULL where the chunk is open), as RangeParams gives them.
    static std::string ChunkRangeSql(const std::string& qualified, const std::string& column, const std::string& type,
                                     const std::string& collate, const std::string& key, const std::string& version);
    std::vector<PgParam> RangeParams(const std::vector<long long>& chunks) const;
    // The boundaries as the statements' $1.
    PgParam Boundaries() const;

    // `id` names the row of `key` among the chunk's (Members).
    void Add(const std::string& key, long long version, long long id = 0);
    void Remove(const std::string& key, long long version, long long id = 0);
    long long ChunkOf(const std::string& key) const;
    // The ids of the rows held in `chunk`, so that those gone from a few
    // differing chunks are found without looking at every row held.
    const std::vector<long long>& Members(long long chunk) const;
    // As CVersionDigests::Differing.
    std::vector<long long> Differing(const CPgResult& server) const;
    // Whether the keys held (`rows` of them now) changed so much since the
    // cut that chunks of many rows (or of a few) would be compared.
    bool NeedsCutting(size_t rows) const { return rows > 2 * m_Cut + kChunkRows || 2 * rows + kChunkRows < m_Cut; }
    // The rows held when cut, once counted (a cut from a sample the server
    // took knew them only about).
    void SetCutRows(size_t rows) { m_Cut = rows; }

private:
    std::vector<std::string> m_Bounds;
    // The first 8 bytes of each boundary as a number (zeros past its end),
    // which orders them as their bytes do where they differ: ChunkOf
    // compares whole keys only among boundaries of the same first bytes.
    std::vector<unsigned long long> m_Prefixes;
    void Cut();
    // By chunk, 0 to the number of boundaries: a vector, not a map, as a
    // million keys cost the map's lookups a second at the opening. A chunk
    // of no rows has a digest of none.
    std::vector<VersionDigest> m_Chunks;
    std::vector<std::vector<long long>> m_Members;
    size_t m_Cut = 0;
};
