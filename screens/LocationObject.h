#pragma once

// The location object: the live presence (kind 2) of the location the player
// is in.
// (1) While it is active every view point of the location links to the
//     location and every view of those view points to its view point; these
//     links exist only in memory and are what the view code follows upward.
// (2) Its deactivation clears those links and purges both stores of what
//     nothing references any more. Lists it walks are left as loaded (or not)
//     as it found them.

#include "runtime/RuntimeObject.h"

class KVLocaton;

class LocationObject : public TriggeredObject {
public:
    LocationObject() = default;
    // Binds the location with its trigger list; null binds nothing.
    explicit LocationObject(KVLocaton* location);

    int32_t GetKind() const override { return kLocationKind; }
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;

    KVLocaton* Location() const;

private:
    // Sets (true) or clears every view point's and view's parent link.
    void LinkViewPoints(bool link);
};

