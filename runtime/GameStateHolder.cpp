// The game-state holder: the state record it holds and its accessors.
#include "runtime/GameStateHolder.h"

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVGameState.h"
#include "content/KVSavedStateRecords.h"
#include "runtime/RuntimeContext.h"
#include "screens/EnabledTable.h"

namespace {

// What a reader answers: read applied to the record, or fallback without one.
template <class T, class Read>
T ReadHeldState(const GameStateHolder& holder, T fallback, Read read)
{
    KVGameState* const state = holder.Definition();
    return state != nullptr ? read(*state) : fallback;
}

// Applies write to the record; nothing without one.
template <class Write>
void WriteHeldState(const GameStateHolder& holder, Write write)
{
    if (KVGameState* const state = holder.Definition()) write(*state);
}

}  // namespace

KVGameState* GameStateHolder::Definition() const
{
    return dynamic_cast<KVGameState*>(GetDefinition());
}

void GameStateHolder::WriteBackEnabledFlags()
{
    if (EnabledTable* const table = CurrentRuntimeContext().fEnabledTable) table->WriteBackChanges();
}

PlaceIds GameStateHolder::GetPlace() const
{
    return ReadHeldState(*this, PlaceIds{}, [](KVGameState& state) {
        return PlaceIds{state.GetNodeId(), state.GetLocationId(), state.GetViewPointId(), state.GetViewId()};
    });
}

void GameStateHolder::SetPlace(const PlaceIds& place)
{
    WriteHeldState(*this, [&place](KVGameState& state) {
        state.SetNodeId(place.fNode);
        state.SetLocationId(place.fLocation);
        state.SetViewPointId(place.fViewPoint);
        state.SetViewId(place.fView);
    });
}

uint32_t GameStateHolder::GetDisc() const
{
    return ReadHeldState(*this, 0u, [](KVGameState& state) { return state.GetDisc(); });
}

uint32_t GameStateHolder::GetPhotoCount() const
{
    return ReadHeldState(*this, 0u, [](KVGameState& state) { return state.GetPhotoCount(); });
}

void GameStateHolder::SetPhotoCount(uint32_t count)
{
    WriteHeldState(*this, [count](KVGameState& state) { state.SetPhotoCount(count); });
}

int32_t GameStateHolder::GetHintActionList() const
{
    return ReadHeldState(*this, 0, [](KVGameState& state) { return state.GetRunActionListId(); });
}

void GameStateHolder::SetHintActionList(int32_t id)
{
    WriteHeldState(*this, [id](KVGameState& state) { state.SetRunActionListId(id); });
}

int32_t GameStateHolder::GetHintTrigger() const
{
    return ReadHeldState(*this, 0, [](KVGameState& state) { return state.GetRunTriggerId(); });
}

void GameStateHolder::SetHintTrigger(int32_t id)
{
    WriteHeldState(*this, [id](KVGameState& state) { state.SetRunTriggerId(id); });
}

int32_t GameStateHolder::GetHintGlow() const
{
    return ReadHeldState(*this, 0, [](KVGameState& state) { return state.GetFocusHighlight(); });
}

void GameStateHolder::SetHintGlow(int32_t value)
{
    WriteHeldState(*this, [value](KVGameState& state) { state.SetFocusHighlight(value); });
}

int32_t GameStateHolder::GetCaptionString() const
{
    return ReadHeldState(*this, 0, [](KVGameState& state) { return static_cast<int32_t>(state.GetTypistValue()); });
}

void GameStateHolder::SetCaptionString(int32_t number)
{
    WriteHeldState(*this, [number](KVGameState& state) { state.SetTypistValue(static_cast<uint32_t>(number)); });
}

int32_t GameStateHolder::GetConversationView() const
{
    return ReadHeldState(*this, 0, [](KVGameState& state) { return state.GetOpenCharViewId(); });
}

void GameStateHolder::SetConversationView(int32_t id)
{
    WriteHeldState(*this, [id](KVGameState& state) { state.SetOpenCharViewId(id); });
}

int32_t GameStateHolder::GetInterfaceLayout() const
{
    return ReadHeldState(*this, 0, [](KVGameState& state) { return state.GetOpenLayoutId(); });
}

void GameStateHolder::SetInterfaceLayout(int32_t id)
{
    WriteHeldState(*this, [id](KVGameState& state) { state.SetOpenLayoutId(id); });
}

int32_t GameStateHolder::GetPlaceSource() const
{
    return ReadHeldState(*this, 1, [](KVGameState& state) { return state.GetActivationMode(); });
}

void GameStateHolder::SetPlaceSource(int32_t source)
{
    WriteHeldState(*this, [source](KVGameState& state) { state.SetActivationMode(source); });
}

KVGameState::Flags GameStateHolder::GetDisplayState() const
{
    return ReadHeldState(*this, KVGameState::Flags{}, [](KVGameState& state) { return state.GetFlags(); });
}

void GameStateHolder::SetDisplayState(const KVGameState::Flags& display)
{
    WriteHeldState(*this, [&display](KVGameState& state) { state.SetFlags(display); });
}

void GameStateHolder::GetPlayingAssets(Sequence<TimedEntry>& list) const
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.LoadPlayingAssets(list); });
}

void GameStateHolder::SetPlayingAssets(Sequence<TimedEntry>& list)
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.StorePlayingAssets(list); });
}

void GameStateHolder::GetInventoryItems(Sequence<int32_t>& list) const
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.LoadInventoryIds(list); });
}

void GameStateHolder::SetInventoryItems(Sequence<int32_t>& list)
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.StoreInventoryIds(list); });
}

void GameStateHolder::GetEvidenceIcons(Sequence<FlaggedEntry>& list) const
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.LoadEvidenceEntries(list); });
}

void GameStateHolder::SetEvidenceIcons(Sequence<FlaggedEntry>& list)
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.StoreEvidenceEntries(list); });
}

void GameStateHolder::GetKitIcons(Sequence<int32_t>& list) const
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.LoadEvidenceIds(list); });
}

void GameStateHolder::SetKitIcons(Sequence<int32_t>& list)
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.StoreEvidenceIds(list); });
}

void GameStateHolder::GetScriptTimers(Sequence<TimedEntry>& list) const
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.LoadTimers(list); });
}

void GameStateHolder::SetScriptTimers(Sequence<TimedEntry>& list)
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.StoreTimers(list); });
}

void AddPendingEmail(const KVAssetRef* asset, const GameStateHolder& holder)
{
    const KVGameState* const state = holder.Definition();
    if (asset == nullptr || state == nullptr) return;
    ObjectRef<KVEmailPending> pending = state->GetEmailPending();
    if (!pending.IsNull()) pending->Add(asset);
}

void AddEmailToGameState(const GameStateHolder& holder, int32_t assetId)
{
    const KVGameState* const state = holder.Definition();
    const ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    if (asset.IsNull() || state == nullptr) return;
    ObjectRef<KVEmail> email = state->GetEmail();
    if (!email.IsNull()) email->Add(asset.Get());
}
