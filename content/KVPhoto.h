#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "content/EmbeddedBlob.h"
#include "content/IdRect.h"
#include "core/Path.h"
#include "core/Rect.h"
#include "core/SurfaceRef.h"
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

// The pictures a photo is drawn from and stored as, which the graphics and media
// layers above make; every operation answers an empty result for a failure.
class PhotoImaging {
public:
    // The asset at position: a frame file's frame (format 18), the picture file
    // itself (19), a movie's frame at position in the movie's own time scale
    // (22, 23); any other format gives nothing.
    virtual SurfaceRef TakePicture(const Path& assetPath, uint32_t format, uint32_t position) = 0;
    // An off-screen surface of the destination's size holding the crop part of
    // the picture, scaled to fill it.
    virtual SurfaceRef DrawCropped(const SurfaceRef& picture, const Rect& crop, const Rect& destination) = 0;
    // A stored picture's bytes drawn scaled into an off-screen surface of the
    // destination's size.
    virtual SurfaceRef DrawStored(std::span<const uint8_t> picture, const Rect& destination) = 0;
    // The surface compressed into a picture by the still-image codec of the
    // four-character type at the quality.
    virtual std::vector<uint8_t> Compress(const SurfaceRef& surface, uint32_t codecType, int32_t quality) = 0;

protected:
    ~PhotoImaging() = default;
};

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

    // Gives the photo its own picture of the asset at fAssetPath, drawn at the
    // destination's size; false, the picture unchanged, when none can be made.
    bool MakePicture(PhotoImaging& imaging, const Rect& destination);
    // The stored picture when it is complete, or when the disc in use is known
    // and either is not the photo's or the asset's path is empty; else the
    // asset's crop drawn afresh. Empty when nothing can be drawn.
    SurfaceRef Draw(PhotoImaging& imaging, const Rect& destination, const Path& assetPath, uint8_t currentDisc);
    SurfaceRef DrawFromAsset(PhotoImaging& imaging, const Rect& destination, const Path& assetPath);
    SurfaceRef DrawStoredPicture(PhotoImaging& imaging, const Rect& destination);

    // The still-image codec and quality a photo's own picture is made with.
    static constexpr uint32_t kPictureCodec = 0x6A706567;  // 'jpeg'
    static constexpr int32_t kPictureQuality = 768;

    EmbeddedBlob fPicture;
    int32_t fAssetId = 0;
    uint32_t fPosition = 0;
    PackedRect fCrop;
    Path fAssetPath;
    uint8_t fDisc = 0;
    uint8_t fInAlbum = 0;
};
