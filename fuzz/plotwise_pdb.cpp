// Fuzz target: the Plotwise database reader. Whatever the bytes, it reads only records that lie
// inside them, and a file it takes holds the records it says.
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
        FuzzCheck(records.size() * 34 + 78 <= size || records.empty(), "the records lie inside the file");
        FuzzCheck(size >= 78 && records.size() == (size_t)(data[76] << 8 | data[77]), "every record counted is read");
    } else {
        FuzzCheck(records.empty(), "a refused file leaves no records");
    }
    return 0;
}
