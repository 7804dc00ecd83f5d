// The records a conversion left out, as one message names them.
#pragma once

#include "platform/base/Afx.h"

#include <vector>

// "3, 7, 12": the first ten, then ", ..." when there are more.
CString LeftOutList(const std::vector<CString>& names);
CString LeftOutList(const std::vector<long long>& numbers);
