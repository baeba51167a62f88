#pragma once

// The photo object (kind 33): one photograph of the album or the camera on
// screen. It owns the picture's fill element and puts it into the screen
// manager's photo layer at its position, or takes it out.
// (1) The layer word is the object's state: the show value last applied in
//     the photo layer, 0 while the picture is not in it; the photo layer acts
//     only when a new value differs from it.
// (2) The photo is held by a counted reference, given back when the object
//     goes: a photo taken out of its store stays whole while it is shown.
// (3) The photo's layer key is its flags' value.

#include <cstdint>
#include <optional>

#include "content/KVPhoto.h"
#include "core/BitFlags.h"
#include "core/ObjectRef.h"
#include "core/Rect.h"
#include "core/SurfaceRef.h"
#include "media/FillElement.h"
#include "runtime/RuntimeObject.h"

class PhotoObject : public RuntimeObject {
public:
    PhotoObject() = default;
    // The picture shares the source's image and fill.
    PhotoObject(const FillElement& source, KVPhoto* photo, const BitFlags& flags);
    ~PhotoObject() override = default;
    PhotoObject(const PhotoObject&) = delete;
    PhotoObject& operator=(const PhotoObject&) = delete;

    int32_t GetKind() const override { return kPhotoKind; }
    // Shown, the object asks for its picture to enter the photo layer.
    RuntimeObject* Show(ScreenEvent& event, EventQueue& queue) override;
    void Hide(ScreenEvent& event, EventQueue& queue) override;
    // The event's value shows (nonzero) or hides (0) the picture.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;
    uint32_t LayerKey() const override { return fFlags.Value(); }
    // Where the photo layer places the picture.
    std::optional<Point> Position() const override { return fPosition; }

    FillElement& Picture() { return fPicture; }
    void SetPicture(const FillElement& source) { fPicture = source; }
    KVPhoto* Photo() const { return fPhoto.Get(); }
    void SetPhoto(KVPhoto* photo) { fPhoto = ObjectRef<KVPhoto>(photo); }
    BitFlags Flags() const { return fFlags; }
    void SetFlags(const BitFlags& flags) { fFlags = flags; }
    int32_t LayerWord() const { return GetState(); }
    void SetLayerWord(int32_t word) { SetState(word); }
    void SetPosition(const Point& position) { fPosition = position; }

private:
    // Puts the picture into the photo layer or takes it out.
    void ShowInPhotoLayer(int32_t show);

    FillElement fPicture;
    ObjectRef<KVPhoto> fPhoto;
    BitFlags fFlags;
    Point fPosition;
};

// The photo's picture at the size's dimensions, drawn by the photo itself
// (KVPhoto::Draw) with the running game's photo imaging, from its asset's
// file and the disc in use; empty without photo imaging or when nothing can
// be drawn.
SurfaceRef DrawPhotoPicture(KVPhoto& photo, const Rect& size);
