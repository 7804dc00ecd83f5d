// The kinds of map objects as a conversion's closing message names them.
#pragma once

#include "platform/base/Afx.h"

#include <map>

// "polygon", "multi-part polyline" and so on; "object of an unknown kind" for
// a type no object has.
const char* ObjectKindName(int objectType);

// "2 rectangle(s), 1 text(s)": the count of each kind, in the order of their types.
CString ObjectKindCounts(const std::map<int, int>& counts);
