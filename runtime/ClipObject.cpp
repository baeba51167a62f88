// The shared media object of an asset: its counts, its element's life and the
// lookups that share one object among the asset's users.
#include "runtime/ClipObject.h"

#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "media/AssetPlaying.h"
#include "media/DisplayElement.h"
#include "media/MovieCache.h"
#include "media/MovieElement.h"
#include "media/TextElement.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

// Shares one playable element among the users of an asset. GetMediaObject finds or makes the clip,
// counts it for the caller and posts its show and activation; Play then builds the element and
// Stop takes it down again. Plays, activations and holders are counted separately, so one of them
// reaching 0 does not end the others. Release and Destroy each check what the other has left, and
// the later one deletes the clip.
ClipObject::ClipObject(KVAssetRef* asset, DisplayElement* backdrop) : fBackdrop(backdrop)
{
    const MediaSettings* const settings = CurrentRuntimeContext().fMediaSettings;
    // Without media settings a default set is used, so the format is still worked out.
    fFormat = settings != nullptr ? GetAssetFormat(*settings, asset) : GetAssetFormat(MediaSettings(), asset);
    // Without an asset no definition is bound, and Play later builds nothing.
    if (asset != nullptr) SetDefinition(asset, static_cast<int32_t>(asset->GetTriggerListId()));
    const RuntimeContext& context = CurrentRuntimeContext();
    if (asset != nullptr && context.fAssetCaption) fCaptionText = context.fAssetCaption(static_cast<int32_t>(asset->fID));
}

// Covers a clip that goes while plays are still counted and its element still stands.
ClipObject::~ClipObject() { DeleteElement(); }

void ClipObject::Prepare()
{
    if (fElement != nullptr && fElement->IsPlaying()) fElement->Task(Milliseconds(0));
}

void ClipObject::Destroy()
{
    // Cleared before the count is tested: when holders remain, the last Release must find the flag
    // down to delete the clip.
    fRegistered = false;
    if (RefCount() == 0) delete this;
}

void ClipObject::Release()
{
    // While the dispatcher still has the clip registered, the last holder leaves the deletion to
    // Destroy. A clip that was never registered goes here.
    if (RefCounted::ReleaseRef(&fRefCounted) && !fRegistered) delete this;
}

void ClipObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    // The posted attach and the first Play both activate the clip, so the count commonly reaches 2
    // while the triggers fire once.
    if (fActiveCount == 0) TriggeredObject::OnActivate(event, queue);
    ++fActiveCount;
}

void ClipObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    // Runs on every deactivation, before the count is looked at, so a playing element halts even
    // when other activations remain.
    if (fElement != nullptr && fElement->IsPlaying()) fElement->Stop();
    // A surplus deactivation stops here; the count never falls below 0.
    if (fActiveCount <= 0) return;
    if (--fActiveCount != 0) return;
    // Set by EndLoop: going straight to RuntimeObject passes over the trigger firing of
    // TriggeredObject.
    if (fQuietDeactivate != 0) {
        RuntimeObject::OnDeactivate(event, queue);
    } else {
        TriggeredObject::OnDeactivate(event, queue);
    }
}

void ClipObject::Play(ScreenEvent& event, EventQueue& queue)
{
    // A request while the element plays is served by it: one more stop to come.
    if (fPlayCount != 0) {
        ++fPlayCount;
        return;
    }
    OnActivate(event, queue);
    const RuntimeContext& context = CurrentRuntimeContext();
    const auto* const asset = dynamic_cast<const KVAssetRef*>(GetDefinition());
    // Reset first, so that a play without settings, players or asset does not keep the status of
    // an earlier build.
    fStatus = kBuiltNothing;
    if (context.fMediaSettings != nullptr && context.fAssetPlayers != nullptr && asset != nullptr) {
        int32_t movieResult = 0;
        // The backdrop and its ownership flag go in by address, since the builder may supply a
        // backdrop of its own; DeleteElement reads the flag to know whether to delete it.
        fElement = PlayAsset(*context.fMediaSettings, *context.fAssetPlayers, asset, fStart, fEnd, &fStatus, &fFormat,
                             nullptr, &movieResult, &fBackdrop, &fBackdropOwned);
    }
    // Counted even when nothing was built, so that the matching Stop still undoes the activation.
    // Play, Play, Stop, Stop takes the count through 1, 2, 1, 0, and only the last step tears
    // down.
    ++fPlayCount;
}

void ClipObject::Stop(ScreenEvent& event, EventQueue& queue)
{
    if (fPlayCount == 0) return;
    if (--fPlayCount > 0) return;
    // Must come before the deletion, because OnDeactivate stops the element through fElement.
    OnDeactivate(event, queue);
    DeleteElement();
}

void ClipObject::DeleteElement()
{
    if (fElement != nullptr) {
        // A movie shared by the assets of its file stays with the cache.
        auto* const movie = dynamic_cast<MovieElement*>(fElement);
        // A cached movie is handed back, not deleted, as other clips may be using it; any other
        // element is owned here, stopped and deleted.
        if (movie != nullptr && TheMovieCache().Contains(movie)) {
            // It outlives our backdrop: it draws into a world of its own again.
            if (fBackdropOwned) movie->SetTargetWindow(nullptr);
            TheMovieCache().Release(movie);
        } else {
            if (fElement->IsPlaying()) fElement->Stop();
            delete fElement;
        }
        fElement = nullptr;
    }
    // A backdrop the movie builder made goes with the element it was made for.
    if (!fBackdropOwned) return;
    fBackdropOwned = false;
    if (fBackdrop != nullptr) {
        // Taken off the screen before it is deleted, so the screen manager is not left showing a
        // dead element.
        if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->HideBackdrop(*fBackdrop);
        delete fBackdrop;
        fBackdrop = nullptr;
    }
}

void ClipObject::EndLoop(bool quiet)
{
    // Only a built movie is affected; for anything else the quiet flag keeps its value too.
    if (fElement == nullptr || fStatus != kBuiltMovie) return;
    fElement->NoLoop();
    ScaledTime start(static_cast<uint32_t>(fElement->TimeScale()), 0);
    ScaledTime end = start;
    if (!fElement->GetSelection(start, end)) end = ScaledTime(static_cast<uint32_t>(fElement->TimeScale()), 0);
    fElement->SetTime(end);
    // Read by OnDeactivate when the activation count comes down to 0.
    fQuietDeactivate = quiet ? 1 : 0;
}

KVAssetRef* ClipObject::Asset() const { return dynamic_cast<KVAssetRef*>(GetDefinition()); }

bool ClipObject::IsPlaying() { return fElement != nullptr && fElement->IsOpen() && fElement->IsPlaying(); }

SafeString ClipObject::ElementText()
{
    if (fStatus != kBuiltText) return SafeString();
    const auto* const text = dynamic_cast<const TextElement*>(fElement);
    return text != nullptr ? text->GetText() : SafeString();
}

// Selects a stretch from the asset's start and plays it. With a stored range of 2000 to 5000 ms, a
// length of 1000 selects 2000 to 3000, while a length of 9000 is cut to the range's 3000 and
// selects 2000 to 5000.
int32_t ClipObject::SeekInClip(const Milliseconds& length, const bool* loop)
{
    const auto* const asset = dynamic_cast<const KVAssetRef*>(GetDefinition());
    if (fElement == nullptr || asset == nullptr) return 0;
    uint32_t startMs = 0;
    uint32_t endMs = 0;
    asset->GetFileName(&startMs, &endMs);
    const auto scale = static_cast<uint32_t>(fElement->TimeScale());
    const ScaledTime start(Milliseconds(startMs), scale);
    const ScaledTime end(Milliseconds(endMs), scale);
    const ScaledTime wanted(length, scale);
    // Equal start and end mean that no range is stored, so the element's whole duration is the
    // limit.
    const ScaledTime range = startMs == endMs ? fElement->Duration() : end - start;
    const ScaledTime span = ScaledTime::Less(wanted, range) ? wanted : range;
    // A null loop leaves the looping as it was.
    if (loop != nullptr) {
        if (*loop) {
            fElement->LoopForever();
        } else {
            fElement->NoLoop();
        }
    }
    // A refused selection starts nothing and answers 0.
    if (!fElement->SetSelection(start, start + span)) return 0;
    fElement->Play(1);
    return 1;
}

ClipObject* GetMediaObject(KVAssetRef* asset, EventQueue& queue, DisplayElement* backdrop)
{
    if (asset == nullptr) return nullptr;
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    auto* clip = table != nullptr ? dynamic_cast<ClipObject*>(table->FindKind28ByDefinition(asset)) : nullptr;
    // The backdrop matters only for a new clip; one that is already live keeps its own.
    if (clip == nullptr) clip = new ClipObject(asset, backdrop);
    // This count belongs to the caller, who must give it back with Release.
    clip->AddRef();
    queue.PostShow(clip);
    queue.PostAttach(clip);
    return clip;
}

ClipObject* PlayAssetReference(int32_t assetId, EventQueue& queue, DisplayElement* backdrop)
{
    ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(assetId);
    return GetMediaObject(asset.Get(), queue, backdrop);
}

ObjectRef<KVAssetRef> FirstEnabledAssetOf(KVAssetRefList* assetList)
{
    if (assetList == nullptr) return ObjectRef<KVAssetRef>();
    const EnabledTable* const enabled = CurrentRuntimeContext().fEnabledTable;
    // The running game's table takes precedence over the stored enabled records.
    return enabled != nullptr ? enabled->FirstEnabledMember(assetList) : assetList->FirstEnabledAsset();
}

ClipObject* PlayFirstEnabledAsset(KVAssetRefList* assetList, EventQueue& queue, DisplayElement* backdrop)
{
    if (assetList == nullptr) return nullptr;
    ObjectRef<KVAssetRef> asset = FirstEnabledAssetOf(assetList);
    return GetMediaObject(asset.Get(), queue, backdrop);
}
