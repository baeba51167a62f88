#pragma once

// The hotspot notices of action-scene movies, waiting for the idle turn to
// make a hotspot button for each hotspot that comes into view and to take the
// button away again when its hotspot goes.
// (1) A notice names the movie element and the node of its hotspot; it is
//     read through the element, so whoever lets an element go removes its
//     notices first (Application::RemoveHotspotChanges).
// (2) A going-away notice whose button is not live yet stays for a later turn.

#include <functional>

#include "media/HotspotMovieElement.h"

class RuntimeObject;

struct HotspotChange {
    HotspotEntry fHotspot;
    // True when the hotspot came into view, false when it went away.
    bool fEntered = false;
};

// What makes and finds the hotspot buttons (runtime kind 29); given by the
// code that builds them.
struct HotspotButtons {
    // A new button for the record, not live yet; null when none can be made.
    std::function<RuntimeObject*(const HotspotRecord&)> fMake;
    // The record a live button was made from.
    std::function<const HotspotRecord*(RuntimeObject&)> fRecordOf;
};

// The two call-backs that a hotspot movie element is given: each notes a
// notice on the running application's list; a null entry notes nothing.
void HotspotEntered(HotspotEntry* entry);
void HotspotLeft(HotspotEntry* entry);
