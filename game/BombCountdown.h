#pragma once

// The bomb's countdown display lined up with the script timer that counts
// the three minutes down: the display asset plays the part of its three
// minutes that the timer has still to run.
// (1) The display's segment is set on the loaded asset only, which is held
//     for the rest of the run: the content file is never written, so every
//     game's countdown starts from the content as shipped.
// (2) A timer id that no script timer has changes nothing; neither does an
//     asset id that no asset has. The timer itself is never changed.

#include <cstdint>

// The countdown's length, which is also the display asset's.
inline constexpr uint32_t kBombCountdownLength = 180000;

// The point of the countdown a timer with this much left has reached: 0 with
// the whole countdown or more left.
uint32_t BombDisplayStart(uint32_t timeLeft);
// Makes the display asset play from the point the timer has reached.
void StartBombCountdown(int32_t timerId, int32_t assetId);
// Lets go of the display asset held; before the content store closes.
void ReleaseBombCountdown();
