#pragma once

// Movable memory of the two kinds the engine is handed: global blocks (data of
// pictures and bitmaps) and the media library's memory handles, and
// HandleLock, which keeps either kind locked while its data pointer is used.
// (1) A HandleLock undoes only a lock it took: a media handle that was locked
//     before stays locked; each global lock is paired with one unlock.
// (2) A null handle of either kind gives null data and no call at all.

#include <cstdint>

#include "host/MovableMemory.h"

using GlobalHandle = kestro::host::GlobalHandle;
using QuickTimeHandle = kestro::host::MediaHandle;

class HandleLock {
public:
    HandleLock(QuickTimeHandle handle, int32_t lockHigh);
    explicit HandleLock(GlobalHandle handle);
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;
    virtual ~HandleLock();

    void* Data() const { return data; }
    uint8_t* Bytes() const { return static_cast<uint8_t*>(data); }
    QuickTimeHandle MediaHandle() const { return isGlobal != 0 ? nullptr : static_cast<QuickTimeHandle>(handle); }
    GlobalHandle Global() const { return isGlobal != 0 ? static_cast<GlobalHandle>(handle) : nullptr; }

private:
    void* handle = nullptr;
    int32_t isGlobal = 0;
    void* data = nullptr;
    int32_t unlockOnDestroy = 0;
};

class GlobalMemory {
public:
    virtual ~GlobalMemory() = default;

    static GlobalHandle Allocate(uint32_t size);
    // Size 0 frees the block and answers null; a null block is allocated.
    static GlobalHandle Resize(GlobalHandle block, uint32_t size);
    static void Release(GlobalHandle block);
    static uint32_t SizeOf(GlobalHandle block);
};

// A fixed copy of the block; null for a null, invalid or discarded block or
// when the memory cannot be had.
GlobalHandle CopyGlobalBlock(GlobalHandle block);

// Kinds 0 to 4 allocate size bytes (kind 4 also takes second); any other
// kind answers null.
QuickTimeHandle NewQuickTimeHandle(uint32_t size, int32_t kind, uint32_t second);
void ReleaseQuickTimeHandle(QuickTimeHandle handle);
void ResizeQuickTimeHandle(QuickTimeHandle handle, uint32_t size);
uint32_t QuickTimeHandleSize(QuickTimeHandle handle);
// A new handle with the same bytes; null for a null handle or when none can be had.
QuickTimeHandle CopyQuickTimeHandle(QuickTimeHandle handle);
