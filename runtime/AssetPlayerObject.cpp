// The asset player (kind 27) and the operations over the live players.

#include "runtime/AssetPlayerObject.h"

#include "media/DisplayElement.h"
#include "runtime/ClipObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "content/KVAssetRef.h"

namespace {

// The asset format of a movie that is not drawn into another element.
constexpr uint32_t kPlainMovieFormat = 23;

}  // namespace

AssetPlayerObject::AssetPlayerObject(RuntimeObject* owner, KVAssetRef* asset, int32_t loop, int32_t skip,
                                     const std::optional<Point>& position)
    : fAsset(asset), fSkip(skip), fLoop(loop)
{
    SetOwner(owner);
    if (position) SetPosition(*position);
}

AssetPlayerObject::~AssetPlayerObject() { LetGoOfMedia(); }

void AssetPlayerObject::Prepare() {}
void AssetPlayerObject::OnActivate(ScreenEvent& event, EventQueue& queue) { RuntimeObject::OnActivate(event, queue); }
void AssetPlayerObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDeactivate(event, queue);
}
void AssetPlayerObject::OnDoubleClick(ScreenEvent&, EventQueue&) {}
RuntimeObject* AssetPlayerObject::Show(ScreenEvent& event, EventQueue& queue)
{
    return RuntimeObject::Show(event, queue);
}
void AssetPlayerObject::Hide(ScreenEvent& event, EventQueue& queue) { RuntimeObject::Hide(event, queue); }
void AssetPlayerObject::OnHook15(ScreenEvent&, EventQueue&) {}
int32_t AssetPlayerObject::SetSuspended(ScreenEvent& event, EventQueue& queue)
{
    return RuntimeObject::SetSuspended(event, queue);
}
void AssetPlayerObject::OnCommand(ScreenEvent&, EventQueue&) {}
void AssetPlayerObject::OnElementEvent(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnElementEvent(event, queue);
}
SurfacePeer* AssetPlayerObject::GetElementLayer() { return nullptr; }
DisplayElement* AssetPlayerObject::GetElementOwner() { return nullptr; }
DisplayElement** AssetPlayerObject::GetElementHolder() { return nullptr; }
std::optional<Rect> AssetPlayerObject::HitArea() const { return AssetPlayerHitArea(*this); }
std::optional<Rect> AssetPlayerObject::CompanionBounds() const { return std::nullopt; }
int32_t AssetPlayerObject::AssetId() const { return fAsset.IsNull() ? 0 : fAsset->fID; }
bool AssetPlayerObject::IsRunning() const { return false; }
int32_t AssetPlayerObject::AssetFormat() const { return 0; }
DisplayElement* AssetPlayerObject::MediaElement() const { return fMedia != nullptr ? fMedia->Element() : nullptr; }

void AssetPlayerObject::SetOwner(RuntimeObject* owner)
{
    fOwner = owner;
    fOwnerKind = owner != nullptr ? owner->GetKind() : kNoOwnerKind;
}

int32_t AssetPlayerObject::SetLoopFlag(int32_t value)
{
    fLoop = value;
    return fLoop;
}

void AssetPlayerObject::SetPosition(const Point& point)
{
    fPosition = point;
    fHasPosition = 1;
}

void AssetPlayerObject::ClearPosition()
{
    fPosition = Point();
    fHasPosition = 0;
}

void AssetPlayerObject::MarkStopped(int32_t) { fStopped = true; }
bool AssetPlayerObject::SetCompletionCallback() { return false; }
void AssetPlayerObject::UpdatePositionalSound(int32_t) {}
void AssetPlayerObject::LetGoOfMedia() {}

bool IsPlainMovieMedia(const ClipObject* media)
{
    return media != nullptr && media->Format() == kPlainMovieFormat && media->Backdrop() == nullptr;
}

bool IsVisibleMovieRunning()
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (table == nullptr) return false;
    for (RuntimeObject* player : table->Snapshot(kAssetPlayerKind)) {
        if (player->IsSuspended()) continue;
        DisplayElement* const element = player->MediaElement();
        if (element != nullptr && !element->GetBounds().IsEmpty() && !element->IsDone()) return true;
    }
    return false;
}

void ServiceAssetPlayers(int32_t) {}
void StartPendingPlayers() {}
void SetFramelessPlayersSuspended(int32_t, EventQueue&) {}
bool IsMovieWaiting() { return false; }
Rect AssetPlayerHitArea(const AssetPlayerObject&) { return Rect(); }
void PlayAssetAtPosition(int32_t, int32_t, int32_t, EventQueue&) {}
void SwitchPlayingAsset(int32_t, int32_t, EventQueue&) {}
void RegisterViewStateVariable(KVVariable*) {}
void MoveMovieToSecondSurface(AssetPlayerObject&) {}
void StopPlayerMedia(AssetPlayerObject&, int32_t) {}
void NotifyPlayerOwner(AssetPlayerObject&, EventQueue&) {}
void SetPlayerInputBlock(AssetPlayerObject&, int32_t) {}
