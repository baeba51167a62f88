#pragma once

// Movable memory as the program's platforms hand it out: blocks of the
// Windows global heap (data of pictures and bitmaps) and the media library's
// memory handles. Both are kept in process memory; what callers rely on is
// their behaviour:
// (1) A global block counts its locks (GlobalFlags' low byte); GlobalUnlock
//     of an unlocked block changes nothing. GlobalFlags of anything that is
//     not a live block answers kGlobalInvalidHandle.
// (2) A media handle points at its master pointer, which holds the block's
//     address; its state byte has bit 7 set while it is locked. Locking is
//     not counted: one unlock undoes any number of locks.
// (3) Resizing may move a block: data pointers taken before are stale.
// (4) A media handle's bytes can be taken out whole, without a copy, by
//     whatever keeps them from then on; the handle is gone after that.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestro::host {

struct GlobalBlock;
using GlobalHandle = GlobalBlock*;

constexpr uint32_t kGlobalFixed = 0x0000;
constexpr uint32_t kGlobalMoveable = 0x0002;
constexpr uint32_t kGlobalZeroInit = 0x0040;
constexpr uint32_t kGlobalLockCount = 0x00FF;
constexpr uint32_t kGlobalDiscarded = 0x4000;
constexpr uint32_t kGlobalInvalidHandle = 0x8000;

// Null when size bytes cannot be had.
GlobalHandle GlobalAlloc(uint32_t flags, size_t size);
// The resized block (the same handle), or null, leaving the block as it was.
GlobalHandle GlobalReAlloc(GlobalHandle block, size_t size, uint32_t flags);
// Null on success, the block when it is not a live block.
GlobalHandle GlobalFree(GlobalHandle block);
size_t GlobalSize(GlobalHandle block);
uint32_t GlobalFlags(GlobalHandle block);
// The block's bytes (never null for a live block, even of 0 bytes); null for
// anything else.
void* GlobalLock(GlobalHandle block);
// True while the block stays locked.
bool GlobalUnlock(GlobalHandle block);
// Live blocks of the process, for leak checks in tests.
size_t GlobalBlockCount();

using MediaHandle = uint8_t**;
constexpr uint8_t kMediaHandleLocked = 0x80;

// Null when size bytes cannot be had.
MediaHandle NewMediaHandle(size_t size);
void DisposeMediaHandle(MediaHandle handle);
// Disposes the handle and answers the bytes it held, moved, not copied;
// empty for a null handle.
std::vector<uint8_t> TakeMediaHandleBytes(MediaHandle handle);
// False, leaving the block as it was, when the block is locked and would have
// to move, or when the memory cannot be had.
bool SetMediaHandleSize(MediaHandle handle, size_t size);
size_t GetMediaHandleSize(MediaHandle handle);
uint8_t MediaHandleState(MediaHandle handle);
void LockMediaHandle(MediaHandle handle);
// Locks the block, first moving it high in memory, where a long lock hinders
// no other block (here: the same as LockMediaHandle).
void LockMediaHandleHigh(MediaHandle handle);
void UnlockMediaHandle(MediaHandle handle);
// Live media handles of the process, for leak checks in tests.
size_t MediaHandleCount();
// From now on a media handle of more than largest bytes cannot be had, as
// when memory runs out; SIZE_MAX, the start value, refuses none. For tests of
// what callers do then.
void LimitMediaHandles(size_t largest);

}  // namespace kestro::host
