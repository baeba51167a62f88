#pragma once

// The runtime object (kind 9) that plays a set of assets for an owner, one
// asset player each, and keeps the view from changing while they play.
// (1) Segments of one movie file that follow each other by less than 5 ms
//     play as one player: the first keeps the last one's end as its second
//     mark.
// (2) While the sequence is active it holds back the activation, show and
//     command events of the view object; the holds are lifted exactly once,
//     at the last player's report or, failing that, when the sequence is
//     deactivated, so an early end never leaves the view held.
// (3) The player list owns nothing: the dispatcher ends the players.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/RuntimeObject.h"

class AssetPlayerObject;
class KVAssetRef;

class AssetSequence : public RuntimeObject {
public:
    // The owner may be null; its kind is then 40.
    explicit AssetSequence(RuntimeObject* owner);
    ~AssetSequence() override;

    int32_t GetKind() const override { return kAssetSequenceKind; }
    // Merges the segments, activates, attaches every player and holds the
    // view's events back.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // Lifts the holds if the last report has not done so.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // Shows itself, then every player.
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    // A player has reported back: the current one goes; after the last,
    // the sequence ends and tells its owner.
    void OnHook15(ScreenEvent& event, EventQueue& queue) override;
    RuntimeObject* SequenceOwner() const override { return fOwner; }

    // Adds a player (this sequence its owner, once, skippable) for the asset;
    // nothing for null.
    void AddAsset(KVAssetRef* asset);
    // Whether some player plays the asset of that object id.
    bool ContainsAssetId(int32_t id) const;
    // Every player that is shown with a state word of 0 leaves the list and
    // is hidden.
    void RemoveIdlePlayers(EventQueue& queue);
    // Folds the following segments of one movie file into their first player.
    void MergeSegments();

    int32_t OwnerKind() const { return fOwnerKind; }
    const std::vector<AssetPlayerObject*>& Players() const { return fPlayers; }
    bool HoldsViewEvents() const { return fHolding; }

private:
    void HoldViewEvents();
    void LiftViewEvents();

    int32_t fOwnerKind;
    RuntimeObject* fOwner;
    std::vector<AssetPlayerObject*> fPlayers;
    // The player the list stands on; the size of the list when none.
    size_t fCurrent = 0;
    bool fHolding = false;
    // Set once the players are posted; until then the sequence owns them.
    bool fPosted = false;
};
