// Advice that a large block be backed by huge pages. Writing fresh memory costs
// a page fault per page on its first touch, and on a virtual machine more than
// the writing itself; with 2 MiB pages a 100 MB block faults 50 times instead of
// 25 000. Only a hint: where the kernel has no such pages nothing changes.
#pragma once

#include <cstddef>

// Advises the whole 2 MiB pages that lie inside [block, block + bytes): the
// advice never reaches memory the caller does not own.
void AdviseHugePages(void* block, size_t bytes);
