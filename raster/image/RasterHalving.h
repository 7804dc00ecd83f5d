// The row kernel of halving a 24-bit picture both ways: each result pixel is
// the truncated mean (a + b + c + d) >> 2, channel by channel, of a 2 x 2
// block. Internal to the image library.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

// `pixels` result pixels into `out` from the 2 x `pixels` source pixels of
// rows `a` and `b`; reads and writes no byte past them. Wide instructions
// where the processor has them, else HalveRow24Plain.
void HalveRow24(const BYTE* a, const BYTE* b, BYTE* out, size_t pixels);

// The same, one byte at a time.
void HalveRow24Plain(const BYTE* a, const BYTE* b, BYTE* out, size_t pixels);
