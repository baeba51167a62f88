// The photo object's way into and out of the photo layer, and the picture a
// photo is shown with.
#include "runtime/PhotoObject.h"

#include "content/KVPhoto.h"
#include "media/AssetPlaying.h"
#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

PhotoObject::PhotoObject(const FillElement& source, KVPhoto* photo, const BitFlags& flags)
    : fPicture(source), fPhoto(photo), fFlags(flags)
{
}

RuntimeObject* PhotoObject::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = RuntimeObject::Show(event, queue);
    // Nothing enters the layer at this point: the request is posted with the value 1, and the
    // layer call itself sits in OnCommand, which passes an event's value on.
    queue.PostShowState(1, this);
    return shown;
}

void PhotoObject::Hide(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::Hide(event, queue);
    // Unlike Show, this does not go through the queue: the picture is taken out with value 0
    // before Hide returns.
    ShowInPhotoLayer(0);
}

void PhotoObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    ShowInPhotoLayer(event.Value());
    RuntimeObject::OnCommand(event, queue);
}

void PhotoObject::ShowInPhotoLayer(int32_t show)
{
    // Without a screen manager the call does nothing, and the layer word is left as it was.
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) {
        screen->ShowPhoto(*this, &fPicture, fPosition, LayerKey(), show);
    }
}

SurfaceRef DrawPhotoPicture(KVPhoto& photo, const Rect& size)
{
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fPhotoImaging == nullptr) return SurfaceRef();
    // Without media settings the disc is 0; otherwise the number is narrowed to eight bits.
    const uint8_t disc =
        context.fMediaSettings != nullptr ? static_cast<uint8_t>(context.fMediaSettings->fDiscNumber) : 0;
    return photo.Draw(*context.fPhotoImaging, size, photo.GetAssetPath(), disc);
}
