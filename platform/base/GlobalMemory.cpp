/*
 * Each block lives in one process-wide registry keyed by its handle, and every call takes the
 * registry's mutex before looking the handle up. GlobalAlloc creates and registers a block,
 * GlobalLock and GlobalUnlock raise and lower its lock count, GlobalSize reads its size, and
 * GlobalFree erases it, which releases the bytes.
 */
#include "platform/base/GlobalMemory.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    SIZE_T size = 0;
    unsigned locks = 0;
};

// Handles are the blocks' own addresses; the map tells a live handle from a
// stale or foreign one, so a bad handle is refused instead of dereferenced.
struct Registry {
    std::mutex mutex;
    std::map<HGLOBAL, std::unique_ptr<Block>> blocks;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (bytes == 0)
        return nullptr;
    auto block = std::make_unique<Block>();
    // The trailing () value-initialises the array, which gives GMEM_ZEROINIT its zero bytes;
    // without it the contents are indeterminate.
    block->bytes.reset(flags & GMEM_ZEROINIT ? new (std::nothrow) unsigned char[bytes]()
                                             : new (std::nothrow) unsigned char[bytes]);
    if (!block->bytes)
        return nullptr;
    block->size = bytes;
    HGLOBAL handle = block.get();
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    // The handle is the Block's address, and the map owns the Block, so the handle stays unique
    // while the block exists.
    r.blocks[handle] = std::move(block);
    return handle;
}

LPVOID GlobalLock(HGLOBAL handle)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.blocks.find(handle);
    if (it == r.blocks.end())
        return nullptr;
    ++it->second->locks;
    return it->second->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.blocks.find(handle);
    if (it == r.blocks.end() || it->second->locks == 0)
        return FALSE;
    // For example, a count of 2 falls to 1 and gives TRUE, and a count of 1 falls to 0 and gives
    // FALSE.
    return --it->second->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.blocks.find(handle);
    return it == r.blocks.end() ? 0 : it->second->size;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.blocks.find(handle);
    // An unknown handle is returned unchanged; the caller tells failure by a non-null result.
    if (it == r.blocks.end())
        return handle;
    r.blocks.erase(it);
    return nullptr;
}
