#include "objectdb/objects/PersistentMemory.h"

#include <cstdlib>

#include "core/DebugCheck.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/file/Stream.h"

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
// the memory in use changed.
bool PurgePass(int16_t pass, int64_t size, int64_t limit) {
    PersistentPurgePass = pass;
    PersistentInUseAtPassStart = PersistentMemoryInUse;
    const int32_t before = PersistentMemoryInUse;
    PurgeDatabases(Clamp(int64_t{PersistentMemoryInUse} + size - limit));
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

// The streams charge their data blocks here from the start.
[[maybe_unused]] const bool sInstalled = (InstallPersistentMemoryBudget(), true);

}  // namespace

void InstallPersistentMemoryBudget() { CNeoStream::SetMemoryBudget({&ReserveHook, &ReleaseHook}); }

void* AllocatePersistentMemory(size_t size) {
    const auto wanted = static_cast<int64_t>(size);
    int64_t limit = int64_t{PersistentMemoryBudget} - kPersistentMemoryReserve;
    int16_t pass = 0;
    while (pass < kLastPurgePass) {
        if (int64_t{PersistentMemoryInUse} + wanted <= limit) {
            // A heap that has nothing counts as a budget that is exceeded.
            if (void* block = std::malloc(size != 0 ? size : 1)) {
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
    std::free(block);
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
