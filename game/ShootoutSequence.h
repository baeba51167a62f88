#pragma once

// The shoot-out against three goons, numbered 1 to 3: which goons are down,
// how many of each goon's views have been shown, which goon is on screen, and
// whether a shot hits, drawn against thresholds of the action-scene
// difficulty; beside it the three flags that each answer true once a run.
// (1) Everything lives for the run. Loading a game clears the steps, the shot
//     flags and the goon on screen; the goons' variables and the one-shot
//     flags stay.
// (2) The goons' variables are kept by id and found again whenever they are
//     written, so no game's saved-state store is held open by them.
// (3) A goon's step only grows during one shoot-out: from its third view on
//     that view repeats.

#include <cstdint>

class EventQueue;
class KVVariable;

namespace shootout {

inline constexpr int32_t kGoonCount = 3;
inline constexpr int32_t kStepCount = 3;
// The view shown once every goon is down.
inline constexpr int32_t kAllDownView = 5208;
// The view the drawn gun goes to.
inline constexpr int32_t kDrawnGunView = 39746;
// The sound of the player being hit.
inline constexpr int32_t kPlayerHitAsset = 21168;

// The view of a goon (1 to 3) at a step (0 to 2).
int32_t GoonView(int32_t goon, int32_t step);
// The threshold a draw from 0 to 100 must stay below to hit, at stage 1
// (first) or 2 (second), by difficulty: 'E' easy, 'H' hard, else normal.
int32_t HitThreshold(int32_t stage, char difficulty);
// The goon a draw r (1 to 3) picks when some goons are down; not every goon
// may be down.
int32_t PickGoon(int32_t draw, const bool (&down)[kGoonCount]);

}  // namespace shootout

// Starts a shoot-out on the goons' Boolean variables (null keeps none for
// that goon): every step and shot flag 0, each variable false, no goon shown.
void StartShootout(KVVariable* goon1, KVVariable* goon2, KVVariable* goon3);
// As StartShootout, keeping the variables and leaving their values.
void ResetShootout();
// Forgets the goons' variables.
void ReleaseShootout();
// Goes to the next goon's view, or to the all-down view.
void NextShootoutView(EventQueue& queue);
// A goon shoots at the player at the stage the stage variable holds (2 the
// first threshold, 3 the second, any other misses): the hit flag tells; a
// miss stops the timer that ends the scene.
void RollGoonShot(KVVariable& hit, const KVVariable& stage, int32_t timerId, EventQueue& queue);
// The player shoots at the goon on screen by how far its views went: a hit
// stops the timer and plays the hit sound.
void RollQuelShot(int32_t timerId, EventQueue& queue);
// Downs the goon on screen and writes the three shot flags into the
// variables.
void MarkGoonShot();
// The goon on screen, 1 to 3, or 0.
int32_t CurrentGoon();

// The flags that answer 1 once a run and 0 after.
enum class OneShotFlag { kFBIShot, kBones, kCancer };
int32_t ConsumeOneShot(OneShotFlag flag);
// A new run of the game's logic: each flag answers 1 once more.
void BeginOneShotRun();
