#pragma once

// The character asset object (kind 22): plays the character view's own
// media, the first enabled asset of its asset list, through an asset player
// it owns, and ends itself when that media has played.
// (1) Without a definition, an asset list or an enabled asset it ends itself
//     at once.
// (2) The object of the view's selected character, when it ends, presses the
//     mouse in the middle of the character's rectangle, so that the game goes
//     on as if the player had clicked the character.

#include <cstdint>

#include "core/ObjectRef.h"
#include "runtime/RuntimeObject.h"

class GameDatabase;
class KVAssetRefList;
class KVCharView;

class CharacterAssetObject : public TriggeredObject {
public:
    CharacterAssetObject() = default;
    // Binds the character view without triggers.
    CharacterAssetObject(KVCharView* definition, bool selected);

    int32_t GetKind() const override { return kCharacterAssetKind; }
    // Starts the asset player of the first enabled asset, or ends itself.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // See (2).
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // The media has played: a live conversation box that shows no state is
    // asked for state 1, and the object ends itself.
    void OnHook15(ScreenEvent& event, EventQueue& queue) override;

    KVCharView* CharView() const;
    bool IsSelected() const { return fSelected; }

private:
    bool fSelected = false;
};

// The character view's asset list; null when it has none or it is missing.
ObjectRef<KVAssetRefList> CharViewAssetList(const KVCharView* charView, GameDatabase* database = nullptr);
