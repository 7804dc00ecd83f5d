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
