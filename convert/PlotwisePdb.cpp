/*
 * ReadPlotwisePdb loads the whole file into memory and hands the bytes to ReadPlotwisePdbBytes.
 * That function checks the header's creator, takes the record count and the first record's offset,
 * and decodes each 34-byte record: a 16-bit number and four big-endian doubles. It returns 1 on
 * success and 0 on any refusal. DropUnplaceableRecords then filters the records in place.
 */
#include "convert/PlotwisePdb.h"

#include "convert/StorableCoordinates.h"
#include "platform/base/MessageBox.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Header layout: the creator is 4 bytes at 64, the record count is 2 bytes at 76, and the record
// list starts at 78 with 8 bytes per entry.
constexpr size_t kCreatorOffset = 64;
constexpr size_t kCountOffset = 76;
constexpr size_t kRecordListOffset = 78;
constexpr size_t kRecordListEntrySize = 8;
constexpr size_t kRecordSize = 34;

unsigned ReadBigEndian16(const BYTE* b) { return (unsigned)b[0] << 8 | b[1]; }

void TellDamaged(const CString& name, const char* what)
{
    AfxMessageBox("The PDB file " + name + " " + what + ": it can not be converted.", MB_OK | MB_ICONEXCLAMATION);
}

}

double ReadBigEndianDouble(const BYTE* bytes)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | bytes[i];
    double value;
    // memcpy moves the 64 bits into the double without breaking aliasing rules; bytes 3F F0 00 00
    // 00 00 00 00 read as 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int ReadPlotwisePdb(std::vector<CPdbRecord>& records, const CString& path, const CString& expectedCreator)
{
    records.clear();
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in)
        return 0;
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadPlotwisePdbBytes(records, bytes, path, expectedCreator);
}

int ReadPlotwisePdbBytes(std::vector<CPdbRecord>& records, const std::vector<BYTE>& bytes, const CString& name,
                         const CString& expectedCreator)
{
    records.clear();
    // 78 bytes cover both the creator (64 to 67) and the count (76 to 77).
    if (bytes.size() < kRecordListOffset) {
        TellDamaged(name, "is shorter than a database header");
        return 0;
    }
    // Zero bytes are left out of the creator, as the handheld pads with them.
    CString creator;
    for (size_t i = kCreatorOffset; i < kCreatorOffset + 4; ++i) {
        if (bytes[i] != 0)
            creator += (char)bytes[i];
    }
    if (creator != expectedCreator) {
        MessageBox(nullptr, "The PDB file was not created by Plotwise and can not be converted.", "Terravue",
                   MB_OKCANCEL);
        return 0;
    }
    const size_t count = ReadBigEndian16(&bytes[kCountOffset]);
    // No records is a success with an empty list, checked before the record list has to exist.
    if (count == 0)
        return 1;
    if (bytes.size() < kRecordListOffset + kRecordListEntrySize) {
        TellDamaged(name, "ends inside its record list");
        return 0;
    }
    // Only the low 16 bits of the first entry's offset are used: bytes 80 and 81.
    const size_t offset = ReadBigEndian16(&bytes[kRecordListOffset + 2]);
    // Dividing instead of multiplying avoids overflow of count * 34. A 100-byte file with offset
    // 80 and count 1 leaves 20 / 34 = 0 records, so it is refused.
    if (offset > bytes.size() || (bytes.size() - offset) / kRecordSize < count) {
        TellDamaged(name, "is shorter than its records");
        return 0;
    }
    records.reserve(count);
    for (size_t r = 0; r < count; ++r) {
        // Record layout: the number at 0, latitude at 2, longitude at 10, then two more doubles at
        // 18 and 26.
        const BYTE* b = &bytes[offset + r * kRecordSize];
        CPdbRecord record;
        record.number = ReadBigEndian16(b);
        record.latitude = ReadBigEndianDouble(b + 2);
        record.longitude = ReadBigEndianDouble(b + 10);
        record.third = ReadBigEndianDouble(b + 18);
        record.fourth = ReadBigEndianDouble(b + 26);
        records.push_back(record);
    }
    return 1;
}

std::vector<long long> DropUnplaceableRecords(std::vector<CPdbRecord>& records)
{
    std::vector<long long> dropped;
    size_t kept = 0;
    // Kept records are moved down over dropped ones, so the order stays the same: for numbers 1,
    // 2, 3 with 2 unplaceable, 1 and 3 are kept and {2} is returned.
    for (size_t r = 0; r < records.size(); ++r) {
        if (!IsStorableVertex(records[r].longitude, records[r].latitude)) {
            dropped.push_back(records[r].number);
            continue;
        }
        records[kept++] = records[r];
    }
    records.resize(kept);
    return dropped;
}
