/*
 * Allocates, resizes, frees and copies memory blocks of two kinds, global blocks and media
 * handles, through the host layer. HandleLock pins a block for the length of a scope: its
 * constructor takes the lock and reads the address, its destructor gives the lock back. The two
 * copy functions measure the source, allocate a block of that size and hold a HandleLock on both
 * blocks while the bytes move.
 */
#include "platform/GlobalMemory.h"

#include <cstring>

namespace host = kestro::host;

HandleLock::HandleLock(QuickTimeHandle qtHandle, int32_t lockHigh) : handle(qtHandle) {
    if (qtHandle == nullptr) return;
    // Only a lock taken here sets unlockOnDestroy, so of two nested HandleLocks on one media
    // handle the inner one leaves the block locked for the outer.
    if ((host::MediaHandleState(qtHandle) & host::kMediaHandleLocked) == 0) {
        if (lockHigh != 0) {
            host::LockMediaHandleHigh(qtHandle);
        } else {
            host::LockMediaHandle(qtHandle);
        }
        unlockOnDestroy = 1;
    }
    // Read after locking, because moving the block high can change the address the handle points
    // to.
    data = *qtHandle;
}

HandleLock::HandleLock(GlobalHandle globalHandle) : handle(globalHandle), isGlobal(1), unlockOnDestroy(1) {
    if (globalHandle != nullptr) data = host::GlobalLock(globalHandle);
}

HandleLock::~HandleLock() {
    if (handle == nullptr) return;
    if (isGlobal != 0) {
        host::GlobalUnlock(static_cast<GlobalHandle>(handle));
    } else if (unlockOnDestroy != 0) {
        host::UnlockMediaHandle(static_cast<QuickTimeHandle>(handle));
    }
}

GlobalHandle GlobalMemory::Allocate(uint32_t size) { return host::GlobalAlloc(host::kGlobalFixed, size); }

GlobalHandle GlobalMemory::Resize(GlobalHandle block, uint32_t size) {
    if (size == 0) {
        Release(block);
        return nullptr;
    }
    if (block == nullptr) return Allocate(size);
    // The flag lets a block from Allocate, which is fixed, move when it grows, so the caller must
    // go on with the returned handle.
    return host::GlobalReAlloc(block, size, host::kGlobalMoveable);
}

void GlobalMemory::Release(GlobalHandle block) {
    if (block != nullptr) host::GlobalFree(block);
}

uint32_t GlobalMemory::SizeOf(GlobalHandle block) {
    return block != nullptr ? static_cast<uint32_t>(host::GlobalSize(block)) : 0;
}

GlobalHandle CopyGlobalBlock(GlobalHandle block) {
    if (block == nullptr) return nullptr;
    const uint32_t flags = host::GlobalFlags(block);
    // Tested before the size and the lock, since a discarded block still has a handle but no bytes
    // to copy.
    if (flags == host::kGlobalInvalidHandle || (flags & host::kGlobalDiscarded) != 0) return nullptr;
    const size_t size = host::GlobalSize(block);
    GlobalHandle copy = host::GlobalAlloc(host::kGlobalFixed, size);
    if (copy == nullptr) return nullptr;
    HandleLock from(block);
    HandleLock to(copy);
    if (size != 0) std::memcpy(to.Data(), from.Data(), size);
    return copy;
}

QuickTimeHandle NewQuickTimeHandle(uint32_t size, int32_t kind, uint32_t /*second*/) {
    if (kind < 0 || kind > 4) return nullptr;
    return host::NewMediaHandle(size);
}

void ReleaseQuickTimeHandle(QuickTimeHandle handle) { host::DisposeMediaHandle(handle); }

void ResizeQuickTimeHandle(QuickTimeHandle handle, uint32_t size) { host::SetMediaHandleSize(handle, size); }

uint32_t QuickTimeHandleSize(QuickTimeHandle handle) {
    return static_cast<uint32_t>(host::GetMediaHandleSize(handle));
}

QuickTimeHandle CopyQuickTimeHandle(QuickTimeHandle handle) {
    if (handle == nullptr) return nullptr;
    const uint32_t size = QuickTimeHandleSize(handle);
    QuickTimeHandle copy = NewQuickTimeHandle(size, 0, 0);
    if (copy == nullptr) return nullptr;
    HandleLock from(handle, 0);
    HandleLock to(copy, 0);
    if (size != 0) std::memmove(to.Data(), from.Data(), size);
    return copy;
}
