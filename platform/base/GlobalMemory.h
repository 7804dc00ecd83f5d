// Global memory blocks: movable byte blocks identified by a handle, the form
// packed bitmaps travel in between the program and the platform. A block is
// reached through GlobalLock and stays at one address while it exists.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

typedef HANDLE HGLOBAL;
typedef size_t SIZE_T;

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A new block of `bytes` (zero-filled with GMEM_ZEROINIT); none when it cannot
// be allocated or `bytes` is 0.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's first byte (the lock count grows by one); none for an unknown handle.
LPVOID GlobalLock(HGLOBAL block);
// TRUE while the block stays locked after this release.
BOOL GlobalUnlock(HGLOBAL block);
// The block's size in bytes; 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL block);
// Frees the block; none on success, the handle itself when it is unknown.
HGLOBAL GlobalFree(HGLOBAL block);
