// Fuzz target: the text object's property record, read in both layouts of positions (292 bytes
// with a float anchor, 300 with a double one) and written back.
#include "fuzz/FuzzTarget.h"

#include "model/objects/MapText.h"
#include "platform/testing/FuzzPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzPlatform();
    CMapText old;
    FuzzReadLaidOutRecord(old, data, size, "float text record round trip", VertexLayout::Float, VertexLayout::Double);
    CMapText text;
    FuzzReadLaidOutRecord(text, data, size, "text record round trip", VertexLayout::Double, VertexLayout::Double);
    return 0;
}
