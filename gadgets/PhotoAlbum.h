#pragma once

// The photo album: the photos moved out of the camera, shown as thumbnails on
// a page of four rows of five, scrolled a row at a time, one of them enlarged
// beside the page and deletable from there.
// (1) A page entry's index is its slot: entry k shows the album photo at
//     position TopIndex() + k, counting album photos only in the store's
//     order. An entry is empty (null) when its photo's asset is gone.
// (2) The top index is a multiple of five; a forward scroll needs a full
//     page and a back scroll a top index above 0.
// (3) Thumbnails and the enlarged item are runtime objects added and removed
//     by posted events only; each holds its photo by a counted reference, so
//     a deleted photo stays whole until its items are gone.
// (4) The album holds no more than kCapacity photos; a download stops there
//     and leaves the rest in the camera.
// (5) Nothing of the album is saved: every open recounts the photos and
//     starts on the first page.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/BitFlags.h"
#include "core/ObjectRef.h"
#include "core/Rect.h"

class EventQueue;
class GameDatabase;
class KVPhoto;
class PhotoObject;

class PhotoAlbum {
public:
    static constexpr uint32_t kPageSize = 20;
    static constexpr uint32_t kRowSize = 5;
    static constexpr uint32_t kCapacity = 60;
    // The interface items of the thumbnail frames, slot 0 to 19.
    static constexpr std::array<int32_t, kPageSize> kSlotItems = {
        51376, 51378, 51379, 51377, 51380, 51381, 51384, 51385, 51386, 51387,
        51382, 51388, 51389, 51390, 51391, 51383, 51392, 51393, 51394, 51395};
    static constexpr int32_t kEnlargedFrame = 51396;
    // Enabled while the camera is empty / holds photos.
    static constexpr int32_t kCameraEmptyItem = 70853;
    static constexpr int32_t kCameraPhotosItem = 51397;
    // Enabled without / with an enlarged photo.
    static constexpr int32_t kNothingEnlargedItem = 70855;
    static constexpr int32_t kEnlargedItem = 51398;
    // The item the album-full notice enables.
    static constexpr int32_t kAlbumFullItem = 67505;

    // Recounts the photos, sets the camera and enlarged items and shows the
    // first page. Photos without a picture of their own should have been
    // given theirs first: only those can leave the camera.
    static void Open(EventQueue& queue);
    // Removes every photo shown.
    static void Close(EventQueue& queue);
    // One row on; nothing without a full page.
    static void ScrollForward(EventQueue& queue);
    // One row back; nothing on the first row.
    static void ScrollBack(EventQueue& queue);
    // Enlarges the slot's photo, replacing one enlarged before; nothing for
    // a slot past the last thumbnail or an empty one.
    static void Enlarge(uint32_t slot, EventQueue& queue);
    // Takes the enlarged photo out of the store and off the page, closing
    // the gap and filling the last slot.
    static void DeleteEnlarged(EventQueue& queue);
    // Moves the camera's photos into the album, up to its capacity, and
    // shows the first page.
    static void DownloadCameraPhotos(EventQueue& queue);

    // What the album shows, for its callers' checks.
    static int32_t TopIndex();
    static uint32_t PhotoCount();
    static const std::vector<PhotoObject*>& Page();
    static PhotoObject* Enlarged();

private:
    struct State {
        std::vector<PhotoObject*> fPage;
        int32_t fTopIndex = 0;
        uint32_t fPhotoCount = 0;
        PhotoObject* fEnlarged = nullptr;
    };
    static State& Album();
    static void FillPage(EventQueue& queue);
    static void RemoveAllPhotos(EventQueue& queue);
    // Appends a thumbnail for the next slot of the album photo at position,
    // posted; an empty entry when it can't be made.
    static void AppendThumbnail(const std::vector<ObjectRef<KVPhoto>>& photos, uint32_t position,
                                EventQueue& queue);
    // Moves the entries from first on to the slots of their indexes.
    static void PlaceEntries(size_t first, EventQueue& queue);
    static void ShowEnlargedItems(bool enlarged);
};

// The photo shown in the frame item's place at the size, with the display
// flags of the frame's live item; null without a photo or its asset.
PhotoObject* MakeAlbumPicture(KVPhoto* photo, int32_t frameItem, const Rect& size);
// The display flags of the live interface item of the id; empty when none.
BitFlags CopyLiveItemFlags(int32_t itemId);
// The top-left corner of the interface item's bounds; (0, 0) when there is
// no such item.
Point InterfaceItemOrigin(int32_t itemId);
// The stored photos, all of them or those in the album, in store order.
std::vector<ObjectRef<KVPhoto>> StoredPhotos(GameDatabase* database);
std::vector<ObjectRef<KVPhoto>> AlbumPhotos(GameDatabase* database);
// The stored photos still in the camera.
uint32_t CountCameraPhotos(GameDatabase* database);
