// Fuzz target: the Plotwise database reader. Whatever the bytes, it takes a file only when the
// records its count and first offset name lie inside it, and then reads every one of them; of
// those, the ones whose positions a layer cannot hold are taken out and named, and no other.
#include "fuzz/FuzzTarget.h"

#include "convert/PlotwisePdb.h"
#include "convert/StorableCoordinates.h"
#include "platform/testing/FuzzPlatform.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzPlatform();
    const std::vector<BYTE> bytes(data, data + size);
    std::vector<CPdbRecord> records;
    if (ReadPlotwisePdbBytes(records, bytes, "fuzzed.PDB", "pltW")) {
        FuzzCheck(size >= 78 && records.size() == (size_t)(data[76] << 8 | data[77]), "every record counted is read");
        if (!records.empty()) {
            const size_t offset = (size_t)(data[80] << 8 | data[81]);
            FuzzCheck(size >= 86 && offset + records.size() * 34 <= size, "the records lie inside the file");
        }
        const size_t read = records.size();
        const std::vector<long long> dropped = DropUnplaceableRecords(records);
        FuzzCheck(records.size() + dropped.size() == read, "every record is kept or named");
        for (const CPdbRecord& r : records)
            FuzzCheck(IsStorableVertex(r.longitude, r.latitude), "every record kept has a place on the map");
    } else {
        FuzzCheck(records.empty(), "a refused file leaves no records");
    }
    return 0;
}
