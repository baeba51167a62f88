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
    // The fallback also stands in when the definition is of another type, so a caller cannot tell
    // a missing record from one that really holds the fallback value.
    KVGameState* const state = holder.Definition();
    return state != nullptr ? read(*state) : fallback;
}

// Applies write to the record; nothing without one.
template <class Write>
void WriteHeldState(const GameStateHolder& holder, Write write)
{
    // The holder is const but the record it gives is not, which is why the const list getters
    // below can use this helper too.
    if (KVGameState* const state = holder.Definition()) write(*state);
}

}  // namespace

KVGameState* GameStateHolder::Definition() const
{
    // The checked cast gives null for no definition and for one of another type alike. The
    // accessors in this file go through here, so both cases count as having no record.
    return dynamic_cast<KVGameState*>(GetDefinition());
}

void GameStateHolder::WriteBackEnabledFlags()
{
    // The changed flags sit in the runtime context's table, not in this holder. Without a table
    // there is nothing to write back.
    if (EnabledTable* const table = CurrentRuntimeContext().fEnabledTable) table->WriteBackChanges();
}

PlaceIds GameStateHolder::GetPlace() const
{
    return ReadHeldState(*this, PlaceIds{}, [](KVGameState& state) {
        // The ids are matched by position, so this order must follow PlaceIds: node, location,
        // view point, view.
        return PlaceIds{state.GetNodeId(), state.GetLocationId(), state.GetViewPointId(), state.GetViewId()};
    });
}

void GameStateHolder::SetPlace(const PlaceIds& place)
{
    // Capturing place by reference is fine because the lambda runs before this call returns. The
    // four ids are written together or, without a record, not at all.
    WriteHeldState(*this, [&place](KVGameState& state) {
        state.SetNodeId(place.fNode);
        state.SetLocationId(place.fLocation);
        state.SetViewPointId(place.fViewPoint);
        state.SetViewId(place.fView);
    });
}

uint32_t GameStateHolder::GetDisc() const
{
    // Without a record this reads 0, the same as a stored 0.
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
    // The holder and the record use different words for one value: the hint action list is the
    // record's run action list id. Getter and setter must name the same field.
    return ReadHeldState(*this, 0, [](KVGameState& state) { return state.GetRunActionListId(); });
}

void GameStateHolder::SetHintActionList(int32_t id)
{
    WriteHeldState(*this, [id](KVGameState& state) { state.SetRunActionListId(id); });
}

int32_t GameStateHolder::GetHintTrigger() const
{
    // Kept as the record's run trigger id, apart from the action list: setting one does not clear
    // the other.
    return ReadHeldState(*this, 0, [](KVGameState& state) { return state.GetRunTriggerId(); });
}

void GameStateHolder::SetHintTrigger(int32_t id)
{
    WriteHeldState(*this, [id](KVGameState& state) { state.SetRunTriggerId(id); });
}

int32_t GameStateHolder::GetHintGlow() const
{
    // The glow is stored in the record's focus highlight.
    return ReadHeldState(*this, 0, [](KVGameState& state) { return state.GetFocusHighlight(); });
}

void GameStateHolder::SetHintGlow(int32_t value)
{
    WriteHeldState(*this, [value](KVGameState& state) { state.SetFocusHighlight(value); });
}

int32_t GameStateHolder::GetCaptionString() const
{
    // The record keeps this number unsigned, and the two casts undo each other: -1 is stored as
    // 4294967295 and reads back as -1.
    return ReadHeldState(*this, 0, [](KVGameState& state) { return static_cast<int32_t>(state.GetTypistValue()); });
}

void GameStateHolder::SetCaptionString(int32_t number)
{
    WriteHeldState(*this, [number](KVGameState& state) { state.SetTypistValue(static_cast<uint32_t>(number)); });
}

int32_t GameStateHolder::GetConversationView() const
{
    // Stored as the record's open character view id; 0 is also the answer without a record.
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
    // The fallback is 1 here, not 0 as in the other number getters, so a holder without a record
    // reports source 1.
    return ReadHeldState(*this, 1, [](KVGameState& state) { return state.GetActivationMode(); });
}

void GameStateHolder::SetPlaceSource(int32_t source)
{
    WriteHeldState(*this, [source](KVGameState& state) { state.SetActivationMode(source); });
}

KVGameState::Flags GameStateHolder::GetDisplayState() const
{
    // Without a record the caller gets value-initialized flags. The whole set is read and written
    // as one value, so to change one flag, read the set, alter it and write it back.
    return ReadHeldState(*this, KVGameState::Flags{}, [](KVGameState& state) { return state.GetFlags(); });
}

void GameStateHolder::SetDisplayState(const KVGameState::Flags& display)
{
    WriteHeldState(*this, [&display](KVGameState& state) { state.SetFlags(display); });
}

void GameStateHolder::GetPlayingAssets(Sequence<TimedEntry>& list) const
{
    // The write helper serves for reading here because the result goes into list and there is
    // nothing to return. Without a record list is left as the caller passed it, so old entries
    // stay in it.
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
    // The evidence icons use the record's evidence entries, which carry flags, while the kit icons
    // below use its evidence ids. The names are close, but the two lists are separate and must not
    // be swapped.
    WriteHeldState(*this, [&list](KVGameState& state) { state.LoadEvidenceEntries(list); });
}

void GameStateHolder::SetEvidenceIcons(Sequence<FlaggedEntry>& list)
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.StoreEvidenceEntries(list); });
}

void GameStateHolder::GetKitIcons(Sequence<int32_t>& list) const
{
    // The kit icons live in the record's evidence ids, plain numbers without flags.
    WriteHeldState(*this, [&list](KVGameState& state) { state.LoadEvidenceIds(list); });
}

void GameStateHolder::SetKitIcons(Sequence<int32_t>& list)
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.StoreEvidenceIds(list); });
}

void GameStateHolder::GetScriptTimers(Sequence<TimedEntry>& list) const
{
    // Script timers share the TimedEntry type with the playing assets but have their own list in
    // the record, so the compiler would not notice a mix-up of the two.
    WriteHeldState(*this, [&list](KVGameState& state) { state.LoadTimers(list); });
}

void GameStateHolder::SetScriptTimers(Sequence<TimedEntry>& list)
{
    WriteHeldState(*this, [&list](KVGameState& state) { state.StoreTimers(list); });
}

namespace {

// Applies change to the list record that get finds on the held state record
// and the asset; 0 when any of the three is missing.
template <class Get, class Change>
int32_t ChangeSavedList(const GameStateHolder& holder, const KVAssetRef* asset, Get get, Change change)
{
    const KVGameState* const state = holder.Definition();
    if (state == nullptr || asset == nullptr) return 0;
    // The reference is kept in a local so that the list record stays held while it is changed. The
    // state record itself is only read: the change is made in the separate list record it points
    // to.
    auto record = get(*state);
    if (record.IsNull()) return 0;
    change(*record.Get(), asset);
    // 1 says that the change was handed to the list, not that the list is different: whatever Add
    // or Remove answers is not passed on.
    return 1;
}

template <class Get, class Change>
int32_t ChangeSavedListById(const GameStateHolder& holder, int32_t assetId, Get get, Change change)
{
    // Checked first so that no content is looked up when there is no record to change.
    if (holder.Definition() == nullptr) return 0;
    const ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    // The local reference lasts until this call returns, so the raw pointer passed on stays valid.
    // An id that finds nothing gives null, which ChangeSavedList answers with 0.
    return ChangeSavedList(holder, asset.Get(), get, change);
}

// Each selector picks one list and each change below is one action; the public methods only pair
// them. A new list needs one more selector and its methods.
constexpr auto kNotes = [](const KVGameState& state) { return state.GetPDANotes(); };
constexpr auto kEmail = [](const KVGameState& state) { return state.GetEmail(); };
constexpr auto kEmailRead = [](const KVGameState& state) { return state.GetEmailRead(); };
constexpr auto kEmailPending = [](const KVGameState& state) { return state.GetEmailPending(); };
// The record parameter is generic so that one lambda serves the lists' different record types, as
// long as they have Add and Remove for an asset.
constexpr auto kAdd = [](auto& record, const KVAssetRef* asset) { record.Add(asset); };
constexpr auto kRemove = [](auto& record, const KVAssetRef* asset) { record.Remove(asset); };

}  // namespace

// The methods come in pairs: this form looks the asset up by id, the Object form takes one the
// caller already has. Both end in ChangeSavedList and answer alike.
int32_t GameStateHolder::AddPDANote(int32_t assetId) { return ChangeSavedListById(*this, assetId, kNotes, kAdd); }
int32_t GameStateHolder::AddPDANoteObject(const KVAssetRef* asset)
{
    return ChangeSavedList(*this, asset, kNotes, kAdd);
}
int32_t GameStateHolder::AddEmail(int32_t assetId) { return ChangeSavedListById(*this, assetId, kEmail, kAdd); }
int32_t GameStateHolder::AddEmailObject(const KVAssetRef* asset) { return ChangeSavedList(*this, asset, kEmail, kAdd); }
// Changes the read list alone. The mail, read and pending lists are independent, so moving a
// message from pending to mail takes a RemoveEmailPending and an AddEmail by the caller.
int32_t GameStateHolder::AddEmailRead(int32_t assetId)
{
    return ChangeSavedListById(*this, assetId, kEmailRead, kAdd);
}
int32_t GameStateHolder::AddEmailReadObject(const KVAssetRef* asset)
{
    return ChangeSavedList(*this, asset, kEmailRead, kAdd);
}
int32_t GameStateHolder::AddEmailPending(int32_t assetId)
{
    return ChangeSavedListById(*this, assetId, kEmailPending, kAdd);
}
int32_t GameStateHolder::AddEmailPendingObject(const KVAssetRef* asset)
{
    return ChangeSavedList(*this, asset, kEmailPending, kAdd);
}
int32_t GameStateHolder::RemoveEmailPending(int32_t assetId)
{
    // The same selector as for adding, paired with kRemove, so both work on one list.
    return ChangeSavedListById(*this, assetId, kEmailPending, kRemove);
}
int32_t GameStateHolder::RemoveEmailPendingObject(const KVAssetRef* asset)
{
    return ChangeSavedList(*this, asset, kEmailPending, kRemove);
}

// Takes a whole visit rather than an asset, so it does not go through ChangeSavedList but keeps
// the same answers: 0 without a state record or history, 1 once the entry was handed over.
int32_t GameStateHolder::AddConversationEntry(const ConversationVisit& entry)
{
    const KVGameState* const state = Definition();
    if (state == nullptr) return 0;
    ObjectRef<KVConversationHistory> history = state->GetConversationHistory();
    if (history.IsNull()) return 0;
    history->Add(entry);
    return 1;
}

int32_t GameStateHolder::HasConversationEntry(const CNeoPersist* object) const
{
    // Built on the finder so that the two cannot disagree; a null object or a missing record
    // counts as no entry.
    return FindConversationEntry(object).has_value() ? 1 : 0;
}

std::optional<ConversationVisit> GameStateHolder::FindConversationEntry(const CNeoPersist* object) const
{
    const KVGameState* const state = Definition();
    if (state == nullptr || object == nullptr) return std::nullopt;
    ObjectRef<KVConversationHistory> history = state->GetConversationHistory();
    if (history.IsNull()) return std::nullopt;
    const ConversationVisit* const entry = history->Find(object);
    // The entry is copied out, so the caller's result does not depend on the history staying as it
    // is. The optional type is spelled out because a visit and nullopt have no common type for the
    // conditional.
    return entry != nullptr ? std::optional<ConversationVisit>(*entry) : std::nullopt;
}
