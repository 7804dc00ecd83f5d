// Query files (mqb): the condition text as plain 8-bit text with CR LF line
// breaks, nothing else.
#pragma once

#include "platform/base/CString.h"

namespace browse {

// The name a chosen file is saved under: ".mqb" is appended unless the name's
// extension is already "mqb" in that case.
CString QueryFileName(const CString& chosen);
// The text with every line break written as CR LF.
CString ToQueryFileText(const CString& text);

} // namespace browse
