// The pictures photos keep of their own.
#include "content/PhotoPictures.h"

#include "content/GameDatabase.h"
#include "content/KVPhoto.h"

// Walks the photos until the selection runs out; each is released at the end of its turn.
void MakeMissingPhotoImages(GameDatabase& database, PhotoImaging& imaging) {
    ObjectSelection photos = SelectClass(KVPhoto::kClassId, &database);
    for (;;) {
        const ObjectRef<CNeoPersist> next(photos.NextObject(), kAdoptRef);
        if (next.IsNull()) break;
        auto* const photo = dynamic_cast<KVPhoto*>(next.Get());
        if (photo == nullptr || photo->HasPicture()) continue;
        // Only a photo that really got a picture is marked modified, so that the store writes it
        // back.
        if (photo->MakePicture(imaging, kPhotoPictureRect)) photo->ApplyStateEvent(CNeoPersist::kEventModified);
    }
}
