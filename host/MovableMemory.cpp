/*
 * Keeps two kinds of resizable blocks in process memory, each a byte vector behind a handle.
 * Global blocks are entered in a mutex-guarded set, and their functions look a handle up there
 * before using it. Media handles have no such register: a handle is the address of the block's
 * first member and is cast back, so apart from null it must come from NewMediaHandle and not be
 * disposed yet. The mutex guards the set, not a block's bytes or lock count.
 */
#include "host/MovableMemory.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kestro::host {

struct GlobalBlock {
    std::vector<uint8_t> bytes;
    // Raised by GlobalLock and lowered by GlobalUnlock; resizing and freeing do not look at it.
    uint32_t locks = 0;
};

namespace {

// The live blocks, so that a stale or made-up handle is refused, not used.
struct LiveBlocks {
    std::mutex lock;
    std::unordered_set<GlobalBlock*> blocks;
};

// Built on first use, so a call made while other statics are still being set up finds it ready.
LiveBlocks& Live() {
    static LiveBlocks live;
    return live;
}

// The pointer is only compared with the set's entries, not followed, so asking about a freed block
// is allowed.
bool IsLive(GlobalHandle block) {
    std::lock_guard<std::mutex> guard(Live().lock);
    return block != nullptr && Live().blocks.count(block) != 0;
}

// A media block: the master pointer comes first, so that the handle (its
// address) leads to the block's bytes as the media library's handles do.
struct MediaBlock {
    uint8_t* master = nullptr;
    std::vector<uint8_t> bytes;
    uint8_t state = 0;
};
// BlockOf's cast holds only while master sits at offset 0; a field put before it stops the build
// here.
static_assert(offsetof(MediaBlock, master) == 0);

MediaBlock* BlockOf(MediaHandle handle) { return reinterpret_cast<MediaBlock*>(handle); }

// The empty block still has an address: a locked handle never answers null.
uint8_t gEmpty[1];

// All empty blocks share this one address, so it cannot tell two blocks apart.
uint8_t* AddressOf(std::vector<uint8_t>& bytes) { return bytes.empty() ? gEmpty : bytes.data(); }

std::atomic<size_t> gMediaHandles{0};
std::atomic<size_t> gLargestMediaHandle{SIZE_MAX};

}  // namespace

GlobalHandle GlobalAlloc(uint32_t /*flags*/, size_t size) {
    // Blocks always start zeroed: a caller that forgot kGlobalZeroInit reads
    // zeros, not what the heap held before.
    auto* block = new (std::nothrow) GlobalBlock;
    if (block == nullptr) return nullptr;
    try {
        block->bytes.resize(size);
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    // Entered only once the bytes are there, so a failed allocation leaves nothing in the set.
    std::lock_guard<std::mutex> guard(Live().lock);
    Live().blocks.insert(block);
    return block;
}

GlobalHandle GlobalReAlloc(GlobalHandle block, size_t size, uint32_t /*flags*/) {
    if (!IsLive(block)) return nullptr;
    try {
        // Keeps the bytes up to the smaller size and zeroes added ones; when bad_alloc is thrown
        // the old contents stand.
        block->bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return block;
}

GlobalHandle GlobalFree(GlobalHandle block) {
    {
        std::lock_guard<std::mutex> guard(Live().lock);
        // Erasing decides who deletes: of two frees of one handle, only the first gets past this
        // line.
        if (block == nullptr || Live().blocks.erase(block) == 0) return block;
    }
    delete block;
    return nullptr;
}

size_t GlobalSize(GlobalHandle block) { return IsLive(block) ? block->bytes.size() : 0; }

uint32_t GlobalFlags(GlobalHandle block) {
    if (!IsLive(block)) return kGlobalInvalidHandle;
    // Capped, not masked: 300 locks answer 255, so the count never spills into the higher flag
    // bits.
    return block->locks < kGlobalLockCount ? block->locks : kGlobalLockCount;
}

void* GlobalLock(GlobalHandle block) {
    if (!IsLive(block)) return nullptr;
    ++block->locks;
    return AddressOf(block->bytes);
}

bool GlobalUnlock(GlobalHandle block) {
    if (!IsLive(block) || block->locks == 0) return false;
    --block->locks;
    // After two locks the first unlock answers true and the second false; an unlock at 0 also
    // answers false.
    return block->locks != 0;
}

size_t GlobalBlockCount() {
    std::lock_guard<std::mutex> guard(Live().lock);
    return Live().blocks.size();
}

MediaHandle NewMediaHandle(size_t size) {
    if (size > gLargestMediaHandle.load()) return nullptr;
    auto* block = new (std::nothrow) MediaBlock;
    if (block == nullptr) return nullptr;
    try {
        block->bytes.resize(size);
    } catch (const std::bad_alloc&) {
        delete block;
        return nullptr;
    }
    block->master = AddressOf(block->bytes);
    ++gMediaHandles;
    return &block->master;
}

void DisposeMediaHandle(MediaHandle handle) {
    if (handle == nullptr) return;
    delete BlockOf(handle);
    --gMediaHandles;
}

std::vector<uint8_t> TakeMediaHandleBytes(MediaHandle handle) {
    if (handle == nullptr) return {};
    // Moved out first, because disposing deletes the block with whatever it still holds.
    std::vector<uint8_t> bytes = std::move(BlockOf(handle)->bytes);
    DisposeMediaHandle(handle);
    return bytes;
}

bool SetMediaHandleSize(MediaHandle handle, size_t size) {
    if (handle == nullptr || size > gLargestMediaHandle.load()) return false;
    MediaBlock* block = BlockOf(handle);
    // A locked block must stay where it is.
    if ((block->state & kMediaHandleLocked) != 0 && size > block->bytes.capacity()) return false;
    // Within capacity nothing is reallocated: a locked block of 100 bytes cut to 40 can grow back
    // to 100 in place.
    try {
        block->bytes.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The vector may have moved, or become empty or non-empty, so the master pointer is read
    // afresh; the handle itself stays the same.
    block->master = AddressOf(block->bytes);
    return true;
}

size_t GetMediaHandleSize(MediaHandle handle) { return handle != nullptr ? BlockOf(handle)->bytes.size() : 0; }

uint8_t MediaHandleState(MediaHandle handle) { return handle != nullptr ? BlockOf(handle)->state : 0; }

void LockMediaHandle(MediaHandle handle) {
    if (handle != nullptr) BlockOf(handle)->state |= kMediaHandleLocked;
}

void LockMediaHandleHigh(MediaHandle handle) { LockMediaHandle(handle); }

void UnlockMediaHandle(MediaHandle handle) {
    if (handle != nullptr) BlockOf(handle)->state &= static_cast<uint8_t>(~kMediaHandleLocked);
}

size_t MediaHandleCount() { return gMediaHandles.load(); }

void LimitMediaHandles(size_t largest) { gLargestMediaHandle.store(largest); }

}  // namespace kestro::host
