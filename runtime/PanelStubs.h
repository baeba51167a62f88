#pragma once

// The least bodies of operations that the game logic's preference record
// carries out once it exists; the keyboard's shortcuts call them by their
// final names.

class EventQueue;
class Preferences;

// The volumes take effect on the live players: each media object of a sound
// category plays at its category's volume, and each asset player works its
// positioned sound out again.
void ApplyVolumes(const Preferences& preferences);
// The closed-captioning preference takes effect: the screen is laid out for
// captions on or off.
void ApplyClosedCaptions(const Preferences& preferences, EventQueue& queue);
