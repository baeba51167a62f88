#include "objectdb/objects/PersistentMemory.h"

#include <cstdlib>

#include "core/DebugCheck.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/file/BlockCache.h"
#include "objectdb/file/Stream.h"
#include "objectdb/objects/SmallBlockPool.h"

int32_t PersistentMemoryInUse = 0;
int16_t PersistentPurgePass = 0;
int32_t PersistentInUseAtPassStart = 0;

namespace {

int32_t Clamp(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// One purge pass asking for the bytes that size lacks under limit; true when
// the memory in use changed. Kept file blocks beyond their share go first;
// within it they go only when the databases free nothing.
bool PurgePass(int16_t pass, int64_t size, int64_t limit) {
    PersistentPurgePass = pass;
    PersistentInUseAtPassStart = PersistentMemoryInUse;
    const int32_t before = PersistentMemoryInUse;
    BlockCache::Shed(int64_t{PersistentMemoryInUse} + size - limit, PersistentBlockShare());
    if (int64_t{PersistentMemoryInUse} + size <= limit) return true;
    const int32_t beforeDatabases = PersistentMemoryInUse;
    PurgeDatabases(Clamp(int64_t{PersistentMemoryInUse} + size - limit));
    if (PersistentMemoryInUse == beforeDatabases) BlockCache::Shed(int64_t{PersistentMemoryInUse} + size - limit, 0);
    return PersistentMemoryInUse != before;
}

void Charge(int64_t size) { PersistentMemoryInUse = Clamp(int64_t{PersistentMemoryInUse} + size); }

// Takes size bytes off. More than is in use was never charged, or was charged
// under another size: the count stops at 0, so that the budget never counts
// phantom room.
void Discharge(int64_t size) {
    if (KESTRO_NEVER(size > PersistentMemoryInUse)) {
        PersistentMemoryInUse = 0;
        return;
    }
    Charge(-size);
}

void ReserveHook(int32_t bytes) { ReservePersistentMemory(bytes); }
void ReleaseHook(int32_t bytes) { UnreservePersistentMemory(bytes); }

// File blocks take only room that is free below the reserve and one purge
// request more: they never make objects go, nor take the room that a purge
// has just made for them.
bool TakeForBlock(int32_t bytes) {
    if (int64_t{PersistentMemoryInUse} + bytes + kMinimumPurgeRequest >
        int64_t{PersistentMemoryBudget} - kPersistentMemoryReserve) {
        return false;
    }
    Charge(bytes);
    return true;
}
void GiveFromBlock(int32_t bytes) { Discharge(bytes); }

// The streams charge their data blocks here from the start.
[[maybe_unused]] const bool sInstalled = (InstallPersistentMemoryBudget(), true);

}  // namespace

void InstallPersistentMemoryBudget() {
    CNeoStream::SetMemoryBudget({&ReserveHook, &ReleaseHook});
    BlockCache::SetBudget({&TakeForBlock, &GiveFromBlock});
}

int64_t PersistentBlockShare() { return 0; }

void* AllocatePersistentMemory(size_t size) {
    const auto wanted = static_cast<int64_t>(size);
    int64_t limit = int64_t{PersistentMemoryBudget} - kPersistentMemoryReserve;
    int16_t pass = 0;
    while (pass < kLastPurgePass) {
        if (int64_t{PersistentMemoryInUse} + wanted <= limit) {
            // A heap that has nothing counts as a budget that is exceeded.
            void* block = size <= SmallBlockPool::kLargest ? SmallBlockPool::Allocate(size) : std::malloc(size);
            if (block != nullptr) {
                Charge(wanted);
                return block;
            }
        }
        if (!PurgePass(pass, wanted, limit)) ++pass;
        if (pass == kReservePasses) limit = PersistentMemoryBudget;
    }
    return CNeoFailure::FailIfNull(static_cast<void*>(nullptr));
}

void ReleasePersistentMemory(void* block, size_t size) {
    Discharge(static_cast<int64_t>(size));
    if (size <= SmallBlockPool::kLargest) {
        SmallBlockPool::Free(block, size);
    } else {
        std::free(block);
    }
}

void ReservePersistentMemory(int32_t size) {
    int16_t pass = 0;
    while (int64_t{PersistentMemoryInUse} + size > PersistentMemoryBudget) {
        if (!PurgePass(pass, size, PersistentMemoryBudget)) ++pass;
        if (pass >= kReservePasses) CNeoFailure::FailIfNull(static_cast<void*>(nullptr));
    }
    Charge(size);
}

void UnreservePersistentMemory(int32_t size) { Discharge(size); }
