// Files a conversion writes whole under a temporary name beside their own
// (the name with ".part" added) and only then puts in place, so that a
// failure leaves no half file and an older one as it was.
#pragma once

#include "platform/base/Afx.h"

// The temporary name of the file at `path`.
CString PartFileOf(const CString& path);

// Removes the file at `path`, if there is one; a failure is not told.
void RemoveFileIfAny(const CString& path);

// Puts the finished file at PartFileOf(`path`) in place of any file at
// `path`; false, told to the user as the `what` ("layer file") that could
// not be written and the temporary file removed, when it cannot be.
bool PutPartFileInPlace(const CString& path, const char* what);
