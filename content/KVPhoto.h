#pragma once

#include <cstdint>

#include "content/EmbeddedBlob.h"
#include "content/IdRect.h"
#include "core/Path.h"
#include "core/Rect.h"
#include "objectdb/lists/RecordFields.h"

// A photo the player's camera took: which asset, where in it, which part of
// the frame, on which disc, and, once made, a picture of its own that can be
// shown without the asset's disc.
//
// Record after the persistent prefix, big-endian:
//   0  blob  fPicture  (tag 101)  the picture's reference (mark, count)
//   8  u32   fAssetId  (tag 102)  the KVAssetRef photographed
//  12  u32   fPosition (tag 103)  frame number, or time in the movie's scale
//  16  8     fCrop     (tag 104)  PackedRect: left, top, right, bottom, s16 each
//  24  u8    fDisc     (tag 105)
//  25  u8    fInAlbum  (tag 106)
// The asset's path is known in memory only.
//
// Picture bytes: a 2-byte size, then the frame as four s16 big-endian values
// (top, left, bottom, right), then the drawing data.
class GameDatabase;

class KVPhoto : public DescribedPersist<KVPhoto> {
public:
    static constexpr int32_t kClassId = 89;
    static const RecordShape& Record();

    KVPhoto();
    // The photo of asset at position, showing crop, taken with disc in use;
    // not in the album, no picture yet. Marked changed.
    KVPhoto(const CNeoPersist* asset, const Path& assetPath, const Rect& crop, uint32_t position, uint8_t disc);

    int32_t GetAssetId() const { return fAssetId; }
    // The KVAssetRef photographed, from database (null: the current one).
    ObjectRef<CNeoPersist> GetAsset(GameDatabase* database = nullptr) const;
    uint32_t GetPosition() const { return fPosition; }
    const PackedRect& GetCrop() const { return fCrop; }
    const Path& GetAssetPath() const { return fAssetPath; }
    uint8_t GetDisc() const { return fDisc; }
    uint8_t InAlbum() const { return fInAlbum; }
    // A photo without a picture can't go into the album: false, nothing changes.
    bool SetInAlbum(uint8_t value);

    bool HasPicture() const { return fPicture.GetSize() > 0; }
    // The picture's frame; the empty rectangle without a picture, or with one
    // too short to hold a frame.
    Rect PictureFrame();
    // The picture covers at least the crop's area.
    bool PictureIsComplete();
    // The size to draw at: the picture's frame when the picture is complete or
    // the disc in use (0: not known) is not the photo's; else the crop at the
    // origin.
    Rect& DrawSize(Rect& out, uint8_t currentDisc);

    EmbeddedBlob fPicture;
    int32_t fAssetId = 0;
    uint32_t fPosition = 0;
    PackedRect fCrop;
    Path fAssetPath;
    uint8_t fDisc = 0;
    uint8_t fInAlbum = 0;
};
