#pragma once

#include <cstddef>
#include <cstdint>

// The persistent memory budget. Every persistent object, and every data block
// charged through ReservePersistentMemory, counts against PersistentMemoryBudget
// (objectdb/base/NeoApp.h). When an allocation would go over it, the open databases
// are asked to purge, in passes of rising urgency; the reserve at the top of the
// budget is given up only after five passes that freed nothing, and a sixth
// fruitless pass fails with code 12.

constexpr int32_t kPersistentMemoryReserve = 25600;
// A database asked to purge always tries to free at least this much.
constexpr int32_t kMinimumPurgeRequest = 65536;
// Fruitless passes after which the reserve is released, and the last one.
constexpr int16_t kReservePasses = 5;
constexpr int16_t kLastPurgePass = 6;

// Bytes of persistent objects and charged blocks now allocated.
extern int32_t PersistentMemoryInUse;
// While a purge pass runs: earlier passes of the same allocation that freed
// nothing, and the memory in use when the pass began. The databases' purge
// reads them.
extern int16_t PersistentPurgePass;
extern int32_t PersistentInUseAtPassStart;

// A block of size bytes charged to the budget; never null. When purging
// cannot make room, or the heap has none, it fails with 12. Blocks of up to
// SmallBlockPool::kLargest bytes come from its pools (SmallBlockPool.h), the
// others from the heap.
void* AllocatePersistentMemory(size_t size);
// Takes size off the memory in use and frees the block, which
// AllocatePersistentMemory answered for the same size. Taking off more than
// is in use is a caller bug; the count stays at 0.
void ReleasePersistentMemory(void* block, size_t size);

// Charges size bytes that are allocated elsewhere (data blocks) against the
// whole budget with the same purge passes; from the fifth fruitless pass on it
// fails with 12 and charges nothing.
void ReservePersistentMemory(int32_t size);
// Takes a charge made by ReservePersistentMemory off again; as
// ReleasePersistentMemory, never below 0.
void UnreservePersistentMemory(int32_t size);

// The file blocks that the pagers keep (objectdb/file/BlockCache.h) are charged
// here too, but take only room that is free: when an allocation needs room,
// blocks beyond this share of the budget go first, then the databases purge,
// and the blocks within the share go only when that frees nothing. The share
// is none for now: objects held by a walk or a find cost a read each to get
// back, a block the cost of one read, so blocks always give way first.
int64_t PersistentBlockShare();

// Makes the streams charge the data blocks they read to this budget. Done at
// start-up; a test that replaced the stream's hooks calls it again.
void InstallPersistentMemoryBudget();
