// The state overlay's media, its answers to clicks and pointer moves, and the
// sounds a click at certain locations plays.
#include "runtime/StateOverlay.h"

#include <algorithm>
#include <array>
#include <optional>

#include "content/KVAssetRef.h"
#include "core/LayoutConstants.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/ChapterProgress.h"
#include "runtime/CursorObject.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

namespace {

// Keeps an asset player looping over the view while the overlay is shown and lets clicks pass
// through to the view below. Show creates the player and Hide ends it; both reach it through
// Player(), which checks the pointer against the object table first. A click picks its sound from
// the live location, the current node and the view state, stops the panel media, goes on to the
// view, and last posts a player for the sound. The pointer handlers switch the screen manager's
// alternate pointer on and off, and deactivation switches it off.
constexpr std::array<int32_t, 6> kOverlaySplashLocations{303, 4535, 6523, 10611, 10785, 23807};
constexpr int32_t kOverlaySplashAsset = 19654;
constexpr std::array<int32_t, 4> kOverlayNodeLocations{1713, 2572, 2735, 3059};
constexpr int32_t kOverlayNodeAsset = 43070;
constexpr int32_t kOverlayWetLocation = 3825;
constexpr int32_t kOverlayWetAsset = 19656;

// What the overlay plays: the gun's asset, the third word of the gun-asset
// record.
int32_t OverlayAsset() { return RegisteredAssets().fGunAssets[2]; }

template <size_t N>
bool OverlayListsLocation(const std::array<int32_t, N>& locations, int32_t id)
{
    return std::find(locations.begin(), locations.end(), id) != locations.end();
}

}  // namespace

int32_t StateOverlayReactionAsset(int32_t locationId, int32_t currentNode, int32_t viewState)
{
    if (OverlayListsLocation(kOverlaySplashLocations, locationId)) return kOverlaySplashAsset;
    if (OverlayListsLocation(kOverlayNodeLocations, locationId)) {
        // These locations answer at node 12 in any view state, but at node 11 only in view state
        // 'd'. Location 1713 at node 11 thus gives 43070 in state 'd' and 0 in any other.
        return currentNode == 12 || (currentNode == 11 && viewState == 'd') ? kOverlayNodeAsset : 0;
    }
    return locationId == kOverlayWetLocation ? kOverlayWetAsset : 0;
}

// The bounds are the same rectangle whose top left corner Show uses to place the player, so the
// two have to change together.
StateOverlay::StateOverlay() { SetBounds(kLayoutInset); }

StateOverlay::~StateOverlay() = default;

AssetPlayerObject* StateOverlay::Player() const
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    // The overlay does not own the player, so the table has to confirm that it is still live
    // before anything dereferences the pointer.
    if (fPlayer == nullptr || table == nullptr || !table->ContainsInKind(fPlayer, kAssetPlayerKind)) return nullptr;
    return fPlayer;
}

DisplayElement* StateOverlay::MediaElement() const
{
    AssetPlayerObject* const player = Player();
    return player != nullptr ? player->MediaElement() : nullptr;
}

void StateOverlay::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RectangleObject::OnDeactivate(event, queue);
    // OnPointTarget may have left the alternate pointer on; without this it would stay on after
    // the overlay is gone.
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->SetUseAlternatePointer(false);
}

void StateOverlay::OnMouseClick(ScreenEvent& event, EventQueue& queue)
{
    RectangleObject::OnMouseClick(event, queue);
    const RuntimeContext& context = CurrentRuntimeContext();
    RuntimeObjectTable* const table = context.fRuntimeObjects;
    RuntimeObject* const location = table != nullptr ? table->FirstOfKind(kLocationKind) : nullptr;
    const int32_t viewState = context.fScreenManager != nullptr ? context.fScreenManager->ViewStateValue() : 0;
    // With no live location the id is 0, which is in none of the lists, so the reaction is 0 as
    // well.
    const int32_t reaction =
        StateOverlayReactionAsset(location != nullptr ? location->GetObjectId() : 0, CurrentNodeValue(), viewState);
    // The reaction has to be known by now because it sets the flag: 0 when a sound is to follow, 1
    // when none is.
    StopPanelMedia(this, reaction != 0 ? 0 : 1);

    // An event that carries no point cannot be hit tested, so it is not handed on to the view.
    const auto* const pointer = dynamic_cast<const PointerEvent*>(&event);
    if (table != nullptr && pointer != nullptr) {
        RuntimeObject* const hit = table->HitTest(pointer->GetPoint(), kMouseDownEvent);
        RuntimeObject* const view = table->FirstOfKind4();
        // The view gets the click only when the hit test finds a rectangle with the overlay's hit
        // mode; when it finds another kind of object, the click stops here.
        if (hit != nullptr && hit->GetKind() == kRectangleKind && hit->HitMode() == kOverlayHitMode && view != nullptr) {
            view->OnMouseClick(event, queue);
        }
    }
    if (reaction == 0) return;
    // A reaction whose content is not found stays silent; the click has already reached the view
    // by then.
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(reaction);
    if (!asset.IsNull()) queue.PostAttach(new AssetPlayerObject(this, asset.Get(), 0, 1, std::nullopt));
}

void StateOverlay::OnRoll(ScreenEvent& event, EventQueue& queue)
{
    const auto* const roll = dynamic_cast<const RollEvent*>(&event);
    if (roll != nullptr) queue.PostPointerUpdate(roll->GetEnterFlag(), roll->GetPoint(), this);
}

RuntimeObject* StateOverlay::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = RectangleObject::Show(event, queue);
    // A second Show without a Hide in between would otherwise leave the earlier player looping
    // beside the new one.
    if (AssetPlayerObject* const earlier = Player()) queue.PostDetachAndHide(earlier);
    // Cleared before the asset is looked up, so the early return below leaves no pointer to the
    // player just ended.
    fPlayer = nullptr;
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(OverlayAsset());
    if (asset.IsNull()) return shown;
    // Placed at the view area's corner, the player draws in the timed layer
    // over the view, looping until the overlay ends it.
    fPlayer = new AssetPlayerObject(this, asset.Get(), 1, 0, kLayoutInset.TopLeft());
    queue.PostAttach(fPlayer);
    return shown;
}

void StateOverlay::Hide(ScreenEvent& event, EventQueue& queue)
{
    RectangleObject::Hide(event, queue);
    if (AssetPlayerObject* const player = Player()) queue.PostDetachAndHide(player);
    // The detach is only posted, so the player may still be in the table; clearing the pointer
    // makes Player() return null at once.
    fPlayer = nullptr;
}

void StateOverlay::OnPointTarget(ScreenEvent& event, EventQueue& queue)
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->SetUseAlternatePointer(event.Value() != 0);
    }
    ShowCursorObject(event.Value(), 0, queue);
}

void StateOverlay::OnCommand(ScreenEvent& event, EventQueue&) { ScreenManager::ShowStateOnly(*this, event.Value()); }
