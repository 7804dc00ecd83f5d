// Fuzz target: the Plotwise database reader. Whatever the bytes, it takes a file only when the
// records its count and first offset name lie inside it, and then reads every one of them.
#include "fuzz/FuzzTarget.h"

#include "dialogs/convert/PlotwisePdb.h"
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
    } else {
        FuzzCheck(records.empty(), "a refused file leaves no records");
    }
    return 0;
}
