#pragma once

// What a changed volume or captioning preference does to the running game at
// once: the keyboard's shortcuts and the options screen apply them, and a
// game that starts applies them all.

class EventQueue;
class Preferences;

// The volumes take effect on the live players: each media object of a sound
// category plays at its category's volume, and each asset player works its
// positioned sound out again.
void ApplyVolumes(const Preferences& preferences);
// The closed-captioning preference takes effect: the screen is laid out for
// captions on or off.
void ApplyClosedCaptions(const Preferences& preferences, EventQueue& queue);
// The preferences take effect on the running game: the volumes, then the
// closed captions.
void ApplyPreferences(const Preferences& preferences, EventQueue& queue);
