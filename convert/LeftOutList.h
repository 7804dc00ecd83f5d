// The numbers of the records a conversion left out, as one message names them.
#pragma once

#include "platform/base/Afx.h"

#include <vector>

// "3, 7, 12": the first ten numbers, then ", ..." when there are more.
CString LeftOutList(const std::vector<long long>& numbers);
