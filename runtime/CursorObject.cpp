// The drawn pointer's live object: its media, its stage and the command that
// shows it, and the lookup that finds or makes the object of a cursor id.
#include "runtime/CursorObject.h"

#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCursor.h"
#include "media/AssetPlaying.h"
#include "runtime/ClipObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenManager.h"

namespace {

constexpr uint32_t kCursorTimeScale = 1000;

ScreenManager* CursorScreen() { return CurrentRuntimeContext().fScreenManager; }

}  // namespace

CursorObject::CursorObject() : fStage(0, kCursorTimeScale) {}

CursorObject::CursorObject(KVCursor* definition, int32_t keepFlag)
    : fStage(definition != nullptr ? 1 : 0, kCursorTimeScale), fValue(keepFlag)
{
    if (definition == nullptr) return;
    fStage.SetHotSpot(definition->GetHotPoint());
    SetDefinition(definition, 0);
}

CursorObject::~CursorObject()
{
    ClearStage();
    // Without an event to stop it with, a play request still held stays with
    // the media, whose own end deletes the element.
    if (fMediaHolder != nullptr) fMediaHolder->Release();
}

void CursorObject::ClearStage()
{
    fStage.RemoveAll();
    if (ScreenManager* const screen = CursorScreen()) screen->LayerOf(ScreenManager::Layer::kCursor).RemoveElement(&fStage);
}

void CursorObject::ReleaseMedia(ScreenEvent& event, EventQueue& queue)
{
    if (fMediaHolder == nullptr) return;
    ClearStage();
    ClipObject* const media = fMediaHolder;
    fMediaHolder = nullptr;
    if (fPlayRequested) media->Stop(event, queue);
    fPlayRequested = false;
    media->Release();
}

RuntimeObject* CursorObject::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = TriggeredObject::Show(event, queue);
    const auto* const cursor = dynamic_cast<const KVCursor*>(GetDefinition());
    if (cursor == nullptr) return shown;
    ObjectRef<KVAssetRefList> list = FindContent<KVAssetRefList>(static_cast<int32_t>(cursor->GetAssetListId()));
    ObjectRef<KVAssetRef> asset = FirstEnabledAssetOf(list.Get());
    if (asset.IsNull() || asset->GetKind() == 0) return shown;
    ClipObject* const media = GetMediaObject(asset.Get(), queue, nullptr);
    ReleaseMedia(event, queue);
    fMediaHolder = media;
    return shown;
}

void CursorObject::Hide(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::Hide(event, queue);
    if (fMediaHolder == nullptr) return;
    queue.PostDetachAndHide(fMediaHolder);
    ReleaseMedia(event, queue);
}

bool CursorObject::FillStage(ScreenEvent& event, EventQueue& queue)
{
    if (fMediaHolder == nullptr) return false;
    // The media builds its element on its first play request; this object
    // makes one request and gives it back when it lets the media go.
    if (!fPlayRequested) {
        fMediaHolder->Play(event, queue);
        fPlayRequested = true;
    }
    DisplayElement* const element = fMediaHolder->Element();
    if (element == nullptr) return false;
    switch (fMediaHolder->BuildStatus()) {
    case kBuiltPicture:
        fStage.AddElement(element, 0, Point(0, 0));
        return true;
    case kBuiltAnimation: {
        auto* const frames = dynamic_cast<ElementGroup*>(element);
        if (frames == nullptr) return false;
        frames->ToFirst();
        for (int32_t left = frames->Count(); left > 0; --left) {
            if (const ElementEntry* const entry = frames->CurrentEntry()) {
                fStage.AddElement(entry->fElement, frames->CurrentDuration(), entry->fPosition);
            }
            frames->AdvanceFrame();
        }
        return fStage.Count() != 0;
    }
    default:
        return false;
    }
}

void CursorObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnCommand(event, queue);
    const auto* const cursor = dynamic_cast<const KVCursor*>(GetDefinition());
    if (cursor != nullptr && fStage.Count() == 0 && !FillStage(event, queue)) return;
    ScreenManager* const screen = CursorScreen();
    fStage.ToFirst();
    fStage.Play(1);
    fStage.Invalidate();
    if (cursor != nullptr) {
        // Only the first frame stands here: from then on the drawn pointer's
        // stage is placed by the pointer source in every frame the screen
        // composes (StageElement::Follow).
        fStage.MoveTo(cursor->GetHotPoint());
    }
    if (screen != nullptr) {
        screen->ShowPointer(*this, &fStage, event.Value());
    } else {
        SetState(event.Value());
    }
}

void ShowCursorObject(int32_t show, int32_t cursorId, EventQueue& queue)
{
    RuntimeObject* found = nullptr;
    if (RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects) {
        for (RuntimeObject* const object : table->Snapshot(kCursorObjectKind)) {
            const bool defined = object->GetDefinition() != nullptr;
            if (cursorId == 0 ? !defined : defined && object->GetObjectId() == cursorId) {
                found = object;
                break;
            }
        }
    }
    if (show == 0) {
        if (found != nullptr) queue.PostShowState(0, found);
        return;
    }
    if (found == nullptr) {
        ObjectRef<KVCursor> cursor = FindContent<KVCursor>(cursorId);
        if (!cursor.IsNull()) {
            found = new CursorObject(cursor.Get(), 0);
            queue.PostAttach(found);
        }
    }
    queue.PostShowState(1, found);
}
