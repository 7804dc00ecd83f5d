// The Palm OS databases of the Plotwise handheld: a big-endian database
// header, a record list, and 34-byte position records from the first
// record's offset on.
#pragma once

#include "platform/base/Afx.h"

#include <cstdint>
#include <vector>

struct CPdbRecord {
    long long number = 0;
    double latitude = 0;
    double longitude = 0;
    double third = 0;    // kept, meaning unknown
    double fourth = 0;   // kept, meaning unknown
};

// The double of 8 bytes with the first as the most significant.
double ReadBigEndianDouble(const BYTE* bytes);

// Reads the records of the file at `path` into `records` (emptied first).
// 1 when read; 0 for a file that does not open (no message), of another
// creator than `expectedCreator` (compared exactly) or whose record list or
// records lie beyond its end (each with a message).
int ReadPlotwisePdb(std::vector<CPdbRecord>& records, const CString& path, const CString& expectedCreator);

// The same over bytes in memory; `name` names the file in messages.
int ReadPlotwisePdbBytes(std::vector<CPdbRecord>& records, const std::vector<BYTE>& bytes, const CString& name,
                         const CString& expectedCreator);

// Takes out of `records` those whose latitude or longitude is not a finite
// number or lies beyond what a layer holds: such a position has no place on
// the map. Their record numbers, in file order.
std::vector<long long> DropUnplaceableRecords(std::vector<CPdbRecord>& records);
