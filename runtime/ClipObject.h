#pragma once

// The shared media of one asset: the live object (kind 28) that builds and
// plays the asset's display element for every player or item that shows it,
// and the lookups that find the live one or make it.
// (1) One element serves every play request: the element is built by the
//     first Play and deleted by the Stop that brings the play count back to
//     0, so two plays need two stops.
// (2) Nested activations are counted: only the first fires the definition's
//     activation triggers, only the last undoes it.
// (3) The object lives while anyone holds it: it is deleted when both the
//     last counted holder has let go (Release) and the dispatcher has let go
//     of it (Destroy), whichever comes second. A lookup's answer comes with
//     one count for its caller.
// (4) The backdrop is the element the caller showed the clip on, which the
//     clip keeps but never owns; a movie smaller than the screen built
//     without one is given one of its own size, which the clip owns and
//     deletes with the element. A full-screen movie has none.

#include <cstdint>

#include "core/Milliseconds.h"
#include "core/ObjectRef.h"
#include "core/RefCounted.h"
#include "core/String.h"
#include "media/AssetPlaying.h"
#include "runtime/RuntimeObject.h"

class DisplayElement;
class KVAssetRef;
class KVAssetRefList;

class ClipObject : public TriggeredObject {
public:
    // Binds the asset (with its trigger list) as the definition; its format
    // is the one for the disc in the drive.
    ClipObject(KVAssetRef* asset, DisplayElement* backdrop);
    ~ClipObject() override;

    int32_t GetKind() const override { return kMediaObjectKind; }
    // Gives a running element one turn.
    void Prepare() override;
    void OnRegistered() override { fRegistered = true; }
    void Destroy() override;
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;

    void AddRef() { RefCounted::AddRef(&fRefCounted); }
    void Release();
    uint32_t RefCount() const { return RefCounted::Count(&fRefCounted); }

    // A play request: the first builds and starts the element, and activates
    // the object once more; later ones count on the element already playing.
    void Play(ScreenEvent& event, EventQueue& queue);
    // Undoes one play request: the last stops and deletes the element.
    void Stop(ScreenEvent& event, EventQueue& queue);
    // A play request served by the element already playing.
    void AddPlayRequest() { ++fPlayCount; }
    // Ends a looping element at the end of its range; quiet makes the last
    // deactivation fire nothing.
    void EndLoop(bool quiet);
    // Whether the element is open and running.
    bool IsPlaying();
    // The text of a text element; empty for every other.
    SafeString ElementText();
    // Plays the first length milliseconds of the asset's range (all of it when
    // the range is shorter); loop, when given, sets the looping. 0 without an
    // element or without a definition, else whether the range was taken.
    int32_t SeekInClip(const Milliseconds& length, const bool* loop);

    DisplayElement* Element() const { return fElement; }
    // The definition as the asset it is.
    KVAssetRef* Asset() const;
    // The stored play range the element was built with.
    ScaledTime RangeStart() const { return fStart; }
    ScaledTime RangeEnd() const { return fEnd; }
    DisplayElement* Backdrop() const { return fBackdrop; }
    bool OwnsBackdrop() const { return fBackdropOwned; }
    int32_t PlayCount() const { return fPlayCount; }
    int32_t ActiveCount() const { return fActiveCount; }
    uint32_t Format() const { return fFormat; }
    // What Play built, as AssetBuildStatus says.
    int32_t BuildStatus() const { return fStatus; }
    // The closed caption of the asset: what the runtime context's caption
    // source gave for it when the clip was made, empty without one.
    const SafeString& CaptionText() const { return fCaptionText; }
    void SetCaptionText(const String& text) { fCaptionText = SafeString(text); }

private:
    void DeleteElement();

    RefCounted fRefCounted;
    int32_t fPlayCount = 0;
    int32_t fActiveCount = 0;
    uint32_t fFormat = 0;
    DisplayElement* fElement = nullptr;
    DisplayElement* fBackdrop = nullptr;
    bool fBackdropOwned = false;
    int32_t fStatus = kBuiltNothing;
    ScaledTime fStart{1000, 0};
    ScaledTime fEnd{1000, 0};
    int32_t fQuietDeactivate = 0;
    bool fRegistered = false;
    SafeString fCaptionText;
};

// The live clip of the asset, with one more count, or a new one; either way
// its show and activation are posted. Null for no asset.
ClipObject* GetMediaObject(KVAssetRef* asset, EventQueue& queue, DisplayElement* backdrop);
// The same for the stored asset of that id; null, posting nothing, when no
// asset has it.
ClipObject* PlayAssetReference(int32_t assetId, EventQueue& queue, DisplayElement* backdrop);
// The list's first member enabled in the running game's enabled table (by
// the stored records without one), counted; null for no list or none enabled.
ObjectRef<KVAssetRef> FirstEnabledAssetOf(KVAssetRefList* assetList);
// The same for the list's first enabled member; null for no list or none
// enabled.
ClipObject* PlayFirstEnabledAsset(KVAssetRefList* assetList, EventQueue& queue, DisplayElement* backdrop);
