#pragma once

// What the player's preferences do to the running game at once: the
// keyboard's shortcuts and the options screen apply the volumes or the
// captions, and a game that starts or comes back applies them all.

#include "core/Paint.h"

class EventQueue;
class KVAssetRef;
class Preferences;

// The volumes take effect: the whole mix plays at the game volume, each media
// object of a sound category at its category's volume, and each asset player
// works its positioned sound out again.
void ApplyVolumes(const Preferences& preferences);
// The closed-captioning preference takes effect: the movies with caption text
// show or hide their text, and the screen is laid out for captions on or off.
// Caption text draws through the renderer, so the text-smoothing flag
// reaches it too.
void ApplyClosedCaptions(const Preferences& preferences, EventQueue& queue);
// With closed captions on, the text tracks of the live movies with caption
// text take the smooth-text preference as their quality (best or normal),
// those already playing too; with them off nothing changes.
void ApplyCaptionSmoothing(const Preferences& preferences);
// The subliminal line starts when the preference is on and stops when it is
// off.
void ApplySubliminalMessages(const Preferences& preferences);
// The inventory panel, when one lives: with 'V' it is pinned (it keeps its
// state when the pointer rolls across it) and shown with the items it holds;
// with any other code it is unpinned and hidden.
void ApplyInventoryPresentation(const Preferences& preferences, EventQueue& queue);
// The translucency preference takes effect on what is shown, without
// building anything again: each drawn pointer's picture takes the paint its
// asset is given when built, and the two panel elements are blended (on) or
// drawn with standard colour 3 as their see-through colour (off).
void ApplyTranslucency(const Preferences& preferences);
// The paint an asset's picture is built with, and takes again when the
// translucency preference changes: for an asset listed as translucent a blend
// when the player wants translucency, else a solid paint of standard colour 3;
// the default paint for any other asset.
Paint AssetPaint(const KVAssetRef& asset, const Preferences* preferences);
// The preferences take effect on the running game: the hint feature, the
// volumes, the closed captions, the text smoothing, the subliminal line, the
// inventory and the translucency.
void ApplyPreferences(const Preferences& preferences, EventQueue& queue);
