/*
 * Draws a photo either from its stored picture or afresh from the asset it was taken from, and can
 * make the stored picture from the asset. The frame read from the picture's leading bytes is
 * measured against fCrop; that result, together with the current disc, decides the source in Draw
 * and the size in DrawSize.
 */
#include "content/KVPhoto.h"

#include "content/AssetFormat.h"
#include "content/GameDatabase.h"

namespace {

constexpr int32_t kAssetClassId = 53;
constexpr uint32_t kFrameOffset = 2;
// The frame is four 16-bit values in bytes 2 to 9, so at least 10 bytes are needed to read it.
constexpr uint32_t kFrameEnd = kFrameOffset + 8;

int32_t Signed16At(const uint8_t* bytes, uint32_t at) {
    // The high byte comes first, and the signed cast restores negative edges: bytes FF FE give -2.
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]));
}

// Widening the first factor makes the multiplication 64-bit, so large rectangles do not wrap.
uint64_t Area(const Rect& rect) { return uint64_t{rect.Width()} * rect.Height(); }

}  // namespace

const RecordShape& KVPhoto::Record() {
    static constexpr RecordDescription<KVPhoto, 6> kRecord{
        {
            Blob<&KVPhoto::fPicture>("fPicture", 101),
            Long<&KVPhoto::fAssetId>("fAssetId", 102),
            Long<&KVPhoto::fPosition>("fPosition", 103),
            Value<&KVPhoto::fCrop>("fCrop", 104),
            Byte<&KVPhoto::fDisc>("fDisc", 105),
            Byte<&KVPhoto::fInAlbum>("fInAlbum", 106),
        },
        true};
    return kRecord;
}

KVPhoto::KVPhoto() : fPicture(this) {}

KVPhoto::KVPhoto(const CNeoPersist* asset, const Path& assetPath, const Rect& crop, uint32_t position, uint8_t disc)
    : fPicture(this),
      fAssetId(asset != nullptr ? asset->fID : 0),
      fPosition(position),
      fCrop(crop),
      fAssetPath(assetPath),
      fDisc(disc) {
    ApplyStateEvent(kEventModified);
}

ObjectRef<CNeoPersist> KVPhoto::GetAsset(GameDatabase* database) const {
    return FindContentObject(kAssetClassId, fAssetId, database);
}

bool KVPhoto::SetInAlbum(uint8_t value) {
    // A photo without a picture is refused and left unmarked, so callers must check the answer.
    if (!HasPicture()) return false;
    fInAlbum = value;
    ApplyStateEvent(kEventModified);
    return true;
}

Rect KVPhoto::PictureFrame() {
    if (fPicture.GetSize() < kFrameEnd) return Rect();
    const auto* bytes = static_cast<const uint8_t*>(fPicture.GetDataPtr());
    if (bytes == nullptr) return Rect();
    // The bytes run top, left, bottom, right, while Rect takes left, top, right, bottom.
    const int32_t top = Signed16At(bytes, kFrameOffset);
    const int32_t left = Signed16At(bytes, kFrameOffset + 2);
    const int32_t bottom = Signed16At(bytes, kFrameOffset + 4);
    const int32_t right = Signed16At(bytes, kFrameOffset + 6);
    return Rect(left, top, right, bottom);
}

// Only areas are compared, not shapes: a 320 by 240 frame is complete for a 240 by 320 crop.
bool KVPhoto::PictureIsComplete() { return Area(PictureFrame()) >= Area(fCrop); }

Rect& KVPhoto::DrawSize(Rect& out, uint8_t currentDisc) {
    // Disc 0 switches the disc test off. For an incomplete picture with fDisc 2, current disc 1
    // gives the stored frame, while 0 or 2 gives the crop's size moved to the origin.
    if (PictureIsComplete() || (currentDisc != 0 && currentDisc != fDisc)) {
        out = PictureFrame();
    } else {
        out = Rect(0, 0, fCrop.right - fCrop.left, fCrop.bottom - fCrop.top);
    }
    return out;
}

SurfaceRef KVPhoto::DrawFromAsset(PhotoImaging& imaging, const Rect& destination, const Path& assetPath) {
    const SurfaceRef picture =
        imaging.TakePicture(assetPath, AssetFormat::FromPath(assetPath.Text()).Code(), fPosition);
    if (!picture.IsValid()) return SurfaceRef();
    return imaging.DrawCropped(picture, fCrop, destination);
}

SurfaceRef KVPhoto::DrawStoredPicture(PhotoImaging& imaging, const Rect& destination) {
    const auto* bytes = static_cast<const uint8_t*>(fPicture.GetDataPtr());
    if (fPicture.GetSize() == 0 || bytes == nullptr) return SurfaceRef();
    return imaging.DrawStored(std::span<const uint8_t>(bytes, fPicture.GetSize()), destination);
}

SurfaceRef KVPhoto::Draw(PhotoImaging& imaging, const Rect& destination, const Path& assetPath, uint8_t currentDisc) {
    // Unlike in DrawSize, an empty path also selects the stored picture, but only when currentDisc
    // is not 0; with 0 an incomplete picture goes to the asset whatever the path.
    const bool stored =
        PictureIsComplete() || (currentDisc != 0 && (currentDisc != fDisc || assetPath.IsEmpty()));
    return stored ? DrawStoredPicture(imaging, destination) : DrawFromAsset(imaging, destination, assetPath);
}

bool KVPhoto::MakePicture(PhotoImaging& imaging, const Rect& destination) {
    const SurfaceRef drawn = DrawFromAsset(imaging, destination, fAssetPath);
    if (!drawn.IsValid()) return false;
    const std::vector<uint8_t> picture = imaging.Compress(drawn, kPictureCodec, kPictureQuality);
    if (picture.empty()) return false;
    // Reached only after drawing and compression have both succeeded, so a failure leaves the
    // earlier picture in place.
    fPicture.SetData(picture.data(), static_cast<uint32_t>(picture.size()));
    return true;
}
