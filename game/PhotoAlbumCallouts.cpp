// The photo album's callouts: open and close it, scroll it, enlarge a
// thumbnail, delete the enlarged photo and download the camera's photos.

#include "content/GameDatabase.h"
#include "content/PhotoPictures.h"
#include "gadgets/PhotoAlbum.h"
#include "game/CalloutArguments.h"
#include "game/Callouts.h"
#include "runtime/RuntimeContext.h"

namespace callouts {

void PhotoInit(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    GameDatabase* const database = CurrentGameDatabase();
    PhotoImaging* const imaging = CurrentRuntimeContext().fPhotoImaging;
    if (database != nullptr && imaging != nullptr) MakeMissingPhotoImages(*database, *imaging);
    PhotoAlbum::Open(*queue);
}

void PhotoClose(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    PhotoAlbum::Close(*queue);
}

void PhotoScroll(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    if (DatumArgument(*action, 0) != 0) {
        PhotoAlbum::ScrollForward(*queue);
    } else {
        PhotoAlbum::ScrollBack(*queue);
    }
}

// The slot is unsigned: a negative one lies past every thumbnail.
void PhotoEnlarge(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    PhotoAlbum::Enlarge(static_cast<uint32_t>(DatumArgument(*action, 0)), *queue);
}

void PhotoDelete(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    PhotoAlbum::DeleteEnlarged(*queue);
}

void PhotoDownload(KVAction* action, EventQueue* queue) {
    if (action == nullptr) return;
    PhotoAlbum::DownloadCameraPhotos(*queue);
}

void PhotoForward(KVAction*, EventQueue*) {}

}  // namespace callouts
