// The bomb's countdown display.
#include "game/BombCountdown.h"

#include <optional>

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "runtime/ScriptTimers.h"

namespace {

// The display asset whose segment was set; its loaded copy keeps the segment
// while this holds it.
ObjectRef<KVAssetRef>& HeldDisplay()
{
    static ObjectRef<KVAssetRef> held;
    return held;
}

}  // namespace

uint32_t BombDisplayStart(uint32_t timeLeft)
{
    return timeLeft > kBombCountdownLength ? 0 : kBombCountdownLength - timeLeft;
}

void StartBombCountdown(int32_t timerId, int32_t assetId)
{
    const std::optional<Milliseconds> left = ScriptTimerTimeLeft(timerId);
    if (!left) return;
    const uint32_t start = BombDisplayStart(left->Value());
    const ObjectRef<KVAssetRef> display = FindContent<KVAssetRef>(assetId);
    if (display.IsNull()) return;
    display->SetFileClipInMemory(display->GetFileName(), start, start + kBombCountdownLength);
    HeldDisplay() = display;
}

void ReleaseBombCountdown() { HeldDisplay() = ObjectRef<KVAssetRef>(); }
