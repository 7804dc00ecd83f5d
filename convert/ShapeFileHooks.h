// The file hooks shapelib reads and writes a conversion's files through.
// shapelib seeks before every record; on plain C files each such seek drops
// the stream's buffer and costs system calls. These hooks keep one window of
// the file in memory instead: a seek only moves the position, reads are served
// from the window, and writes gather in it until a write lands outside it, a
// flush or the close. Every byte reaches the file in the order shapelib meant:
// the files written are the same as through the default hooks.
#pragma once

#include "platform/base/CString.h"

#include <shapefil.h>

// Buffered hooks; numbers parsed as atof does. shapelib's complaints are kept
// for TakeShapeLibError instead of going to the standard error.
SAHooks BufferedShapeHooks();

// The first complaint shapelib made through these hooks on this thread since
// the last call (empty when none), and forgets it and those after it.
CString TakeShapeLibError();

// The hooks' open: the file at `path` opened with the C access mode `access`,
// buffered; null when it does not open.
SAFile OpenBufferedShapeFile(const char* path, const char* access);
