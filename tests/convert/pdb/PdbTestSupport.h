// Plotwise databases written byte by byte from the layout the handheld uses.
#pragma once

#include "platform/base/Afx.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace pdbtest {

struct Position {
    unsigned number;
    double latitude, longitude;
};

inline void PutBigEndian(std::vector<BYTE>& bytes, size_t at, uint64_t value, int size)
{
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[at + (size_t)i] = (BYTE)(value & 0xFF);
}

inline void PutDouble(std::vector<BYTE>& bytes, size_t at, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    PutBigEndian(bytes, at, bits, 8);
}

// A database of `creator` whose record list has `listed` entries (the count
// field says `count`) and whose records start at `offset` (with `upper` in
// the offset's upper half).
inline std::vector<BYTE> Pdb(const std::vector<Position>& positions, const char* creator = "pltW", int count = -1,
                      unsigned upper = 0)
{
    const size_t n = positions.size();
    const size_t offset = 78 + 8 * std::max<size_t>(n, 1) + 2;
    std::vector<BYTE> bytes(offset + 34 * n, 0);
    std::memcpy(bytes.data(), "GPS points", 10);
    std::memcpy(&bytes[60], "DATA", 4);
    std::memcpy(&bytes[64], creator, std::strlen(creator));
    PutBigEndian(bytes, 76, count < 0 ? n : (size_t)count, 2);
    for (size_t r = 0; r < std::max<size_t>(n, 1); ++r)
        PutBigEndian(bytes, 78 + 8 * r, (uint64_t)upper << 16 | (offset + 34 * r), 4);
    for (size_t r = 0; r < n; ++r) {
        const size_t at = offset + 34 * r;
        PutBigEndian(bytes, at, positions[r].number, 2);
        PutDouble(bytes, at + 2, positions[r].latitude);
        PutDouble(bytes, at + 10, positions[r].longitude);
        PutDouble(bytes, at + 18, 100.0 + (double)r);
        PutDouble(bytes, at + 26, -1.0);
    }
    return bytes;
}

// The database written to `path`.
inline void WritePdb(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

} // namespace pdbtest
