// The photo album's page of thumbnails, its scrolling, the enlarged photo,
// deleting it, and downloading the camera's photos.
#include "gadgets/PhotoAlbum.h"

#include <cstddef>
#include <vector>

#include "app/AssetPresentation.h"
#include "content/GameDatabase.h"
#include "content/KVAssetRef.h"
#include "content/KVInterfaceItem.h"
#include "content/KVPhoto.h"
#include "media/AssetPlaying.h"
#include "media/FillElement.h"
#include "runtime/GameStateHolder.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/PhotoObject.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeKinds.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/EventQueue.h"

namespace {

// Keeps a page of up to twenty album photos in one static State and turns each user action into
// posted attach and detach events. Every operation that needs the photos reads them afresh from
// the database, so an album position is an index into the list as it stands at that moment. The
// page, top index and count change at once, while the runtime objects follow through the event
// queue. Open sets the count and top index that scrolling, enlarging and deleting then rely on.
const Rect kThumbnailSize(0, 0, 80, 60);
const Rect kEnlargedSize(0, 0, 160, 120);

void EnableItem(int32_t itemId, bool on) { EnableObjectLater(KVInterfaceItem::kClassId, itemId, on); }

void PostAdd(PhotoObject* item, EventQueue& queue)
{
    if (item != nullptr) queue.PostAttach(item);
}

void PostRemoval(PhotoObject* item, EventQueue& queue)
{
    if (item != nullptr) queue.PostDetach(item);
}

// Finds photos by their kind in the runtime table instead of through the page, so the enlarged
// photo goes too. It walks a snapshot and does nothing without a table.
void PostRemovalOfEveryPhoto(EventQueue& queue)
{
    if (RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects) {
        for (RuntimeObject* const photo : table->Snapshot(kPhotoKind)) queue.PostDetach(photo);
    }
}

}  // namespace

BitFlags CopyLiveItemFlags(int32_t itemId)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    RuntimeObject* const item = table != nullptr ? table->FindInterfaceItemById(itemId) : nullptr;
    return item != nullptr ? BitFlags(item->LayerKey()) : BitFlags();
}

Point InterfaceItemOrigin(int32_t itemId)
{
    const ObjectRef<KVInterfaceItem> item = FindContent<KVInterfaceItem>(itemId);
    if (item.IsNull()) return Point();
    return item->Bounds().Bounds().TopLeft();
}

std::vector<ObjectRef<KVPhoto>> StoredPhotos(GameDatabase* database)
{
    std::vector<ObjectRef<KVPhoto>> photos;
    ObjectSelection walk = SelectClass(KVPhoto::kClassId, database);
    for (;;) {
        // The walk hands over a reference that is adopted here, so it is released when next goes
        // out of scope. A null object ends the walk.
        const ObjectRef<CNeoPersist> next(walk.NextObject(), kAdoptRef);
        if (next.IsNull()) break;
        if (auto* const photo = dynamic_cast<KVPhoto*>(next.Get())) photos.emplace_back(photo);
    }
    return photos;
}

std::vector<ObjectRef<KVPhoto>> AlbumPhotos(GameDatabase* database)
{
    std::vector<ObjectRef<KVPhoto>> photos = StoredPhotos(database);
    // Erasing keeps the order of what remains, which lets callers use an index into the result as
    // the album position.
    std::erase_if(photos, [](const ObjectRef<KVPhoto>& photo) { return photo->InAlbum() == 0; });
    return photos;
}

uint32_t CountCameraPhotos(GameDatabase* database)
{
    uint32_t count = 0;
    for (const ObjectRef<KVPhoto>& photo : StoredPhotos(database)) {
        if (photo->InAlbum() == 0) ++count;
    }
    return count;
}

// Returns a new item that is not yet attached; the caller posts it. Null means there was no photo
// or its asset is not a KVAssetRef. A failed drawing is different: the item is still made, with an
// empty fill, and takes its slot.
PhotoObject* MakeAlbumPicture(KVPhoto* photo, int32_t frameItem, const Rect& size)
{
    if (photo == nullptr) return nullptr;
    const ObjectRef<CNeoPersist> found = photo->GetAsset();
    const auto* const asset = dynamic_cast<const KVAssetRef*>(found.Get());
    if (asset == nullptr) return nullptr;
    const RuntimeContext& context = CurrentRuntimeContext();
    // The asset's file is looked for now: the path taken with the photo may
    // name a disc no longer in the drive.
    const Path located =
        context.fMediaSettings != nullptr ? LocateAssetFile(*context.fMediaSettings, asset, nullptr, nullptr) : Path();
    const uint8_t disc =
        context.fMediaSettings != nullptr ? static_cast<uint8_t>(context.fMediaSettings->fDiscNumber) : 0;
    const SurfaceRef picture =
        context.fPhotoImaging != nullptr ? photo->Draw(*context.fPhotoImaging, size, located, disc) : SurfaceRef();
    auto* const item = new PhotoObject(picture.IsValid() ? FillElement(picture) : FillElement(), photo,
                                       CopyLiveItemFlags(frameItem));
    item->SetPosition(InterfaceItemOrigin(frameItem));
    return item;
}

PhotoAlbum::State& PhotoAlbum::Album()
{
    // One album serves the whole program and outlives each opening, so values left by an earlier
    // visit remain until Open resets them.
    static State album;
    return album;
}

int32_t PhotoAlbum::TopIndex() { return Album().fTopIndex; }

uint32_t PhotoAlbum::PhotoCount() { return Album().fPhotoCount; }

const std::vector<PhotoObject*>& PhotoAlbum::Page() { return Album().fPage; }

PhotoObject* PhotoAlbum::Enlarged() { return Album().fEnlarged; }

void PhotoAlbum::ShowEnlargedItems(bool enlarged)
{
    EnableItem(kNothingEnlargedItem, !enlarged);
    EnableItem(kEnlargedItem, enlarged);
}

void PhotoAlbum::RemoveAllPhotos(EventQueue& queue)
{
    State& album = Album();
    // This has to be posted before the page is cleared or not at all through the page: the entries
    // are plain pointers and clearing forgets them.
    PostRemovalOfEveryPhoto(queue);
    album.fPage.clear();
    // The enlarged photo is one of the photos removed: it is forgotten with
    // them, so that nothing later removes it a second time.
    if (album.fEnlarged != nullptr) {
        album.fEnlarged = nullptr;
        ShowEnlargedItems(false);
    }
}

// Does nothing on a full page. A photo that can't be made is still pushed as null, because
// dropping it would shift later entries off their slots.
void PhotoAlbum::AppendThumbnail(const std::vector<ObjectRef<KVPhoto>>& photos, uint32_t position,
                                 EventQueue& queue)
{
    State& album = Album();
    const size_t slot = album.fPage.size();
    if (slot >= kPageSize) return;
    // Position counts through the album and slot through the page. With top index 5 and 15 entries
    // on the page, album position 20 goes into slot 15, whose frame is item 51383.
    PhotoObject* const item =
        position < photos.size() ? MakeAlbumPicture(photos[position].Get(), kSlotItems[slot], kThumbnailSize) : nullptr;
    PostAdd(item, queue);
    album.fPage.push_back(item);
}

// Call this after entries have shifted in the page, with the first shifted index. Empty entries
// are passed over but keep their slot.
void PhotoAlbum::PlaceEntries(size_t first, EventQueue& queue)
{
    State& album = Album();
    for (size_t slot = first; slot < album.fPage.size() && slot < kPageSize; ++slot) {
        PhotoObject* const item = album.fPage[slot];
        if (item == nullptr) continue;
        queue.PostShowState(0, item);
        item->SetPosition(InterfaceItemOrigin(kSlotItems[slot]));
        queue.PostShowState(1, item);
    }
}

// Fills from album position 0 whatever the top index says, so callers set fTopIndex to 0
// themselves.
void PhotoAlbum::FillPage(EventQueue& queue)
{
    RemoveAllPhotos(queue);
    const std::vector<ObjectRef<KVPhoto>> photos = AlbumPhotos(CurrentGameDatabase());
    for (uint32_t position = 0; position < photos.size() && position < kPageSize; ++position) {
        AppendThumbnail(photos, position, queue);
    }
}

void PhotoAlbum::Open(EventQueue& queue)
{
    State& album = Album();
    GameDatabase* const database = CurrentGameDatabase();
    album.fTopIndex = 0;
    // Forgotten before FillPage runs, so the enlarged items are set by the explicit call below and
    // not by RemoveAllPhotos.
    album.fEnlarged = nullptr;
    album.fPhotoCount = static_cast<uint32_t>(AlbumPhotos(database).size());
    const bool cameraHoldsPhotos = CountCameraPhotos(database) != 0;
    EnableItem(kCameraEmptyItem, !cameraHoldsPhotos);
    EnableItem(kCameraPhotosItem, cameraHoldsPhotos);
    ShowEnlargedItems(false);
    FillPage(queue);
}

void PhotoAlbum::Close(EventQueue& queue)
{
    State& album = Album();
    PostRemovalOfEveryPhoto(queue);
    album.fPage.clear();
    album.fEnlarged = nullptr;
}

// With 23 photos and top index 0, the first five go, the other 15 move to slots 0 to 14, and
// positions 20, 21 and 22 are appended. The page then has 18 entries, so a further call does
// nothing.
void PhotoAlbum::ScrollForward(EventQueue& queue)
{
    State& album = Album();
    if (album.fPage.size() < kPageSize) return;
    album.fTopIndex += static_cast<int32_t>(kRowSize);
    // The detaches are posted while the pointers are still in the page; the erase below drops
    // them.
    for (uint32_t i = 0; i < kRowSize; ++i) PostRemoval(album.fPage[i], queue);
    album.fPage.erase(album.fPage.begin(), album.fPage.begin() + kRowSize);
    PlaceEntries(0, queue);
    const std::vector<ObjectRef<KVPhoto>> photos = AlbumPhotos(CurrentGameDatabase());
    // Must be worked out after both the erase and the new top index: 15 entries left plus top
    // index 5 gives 20, the first photo not yet shown.
    auto position = static_cast<uint32_t>(album.fPage.size()) + static_cast<uint32_t>(album.fTopIndex);
    while (album.fPage.size() < kPageSize && position < photos.size()) AppendThumbnail(photos, position++, queue);
}

void PhotoAlbum::ScrollBack(EventQueue& queue)
{
    State& album = Album();
    if (album.fTopIndex <= 0) return;
    album.fTopIndex -= static_cast<int32_t>(kRowSize);
    // Fifteen entries may stay, leaving room for the row put in front. A shorter last page loses
    // just what lies beyond them: of 18 entries, slots 15 to 17 go.
    const size_t kept = kPageSize - kRowSize;
    if (album.fPage.size() > kept) {
        for (size_t i = kept; i < album.fPage.size(); ++i) PostRemoval(album.fPage[i], queue);
        album.fPage.resize(kept);
    }
    // The row above goes in front; every entry keeps the slot of its index.
    const std::vector<ObjectRef<KVPhoto>> photos = AlbumPhotos(CurrentGameDatabase());
    std::vector<PhotoObject*> row;
    for (uint32_t slot = 0; slot < kRowSize; ++slot) {
        const auto position = static_cast<uint32_t>(album.fTopIndex) + slot;
        row.push_back(position < photos.size() ? MakeAlbumPicture(photos[position].Get(), kSlotItems[slot],
                                                                   kThumbnailSize)
                                               : nullptr);
    }
    // Posts the row from slot 4 down to slot 0. The test comes before the decrement, so the
    // unsigned counter ends the loop at 0 without being used after wrapping.
    for (uint32_t slot = kRowSize; slot-- > 0;) PostAdd(row[slot], queue);
    album.fPage.insert(album.fPage.begin(), row.begin(), row.end());
    // The new row was positioned when it was made, so just the older entries, now from index 5 on,
    // need moving.
    PlaceEntries(kRowSize, queue);
}

void PhotoAlbum::Enlarge(uint32_t slot, EventQueue& queue)
{
    State& album = Album();
    // Signed arithmetic keeps a count below the top index from wrapping to a huge number. Seven
    // photos with top index 5 give 2, so slots 0 and 1 are accepted.
    const int64_t shown = static_cast<int64_t>(album.fPhotoCount) - album.fTopIndex;
    if (static_cast<int64_t>(slot) >= shown || slot >= album.fPage.size()) return;
    PhotoObject* const thumbnail = album.fPage[slot];
    if (thumbnail == nullptr) return;
    // The earlier enlargement goes even when the new one can't be made; fEnlarged is then null and
    // the items switch to the nothing-enlarged state.
    PostRemoval(album.fEnlarged, queue);
    album.fEnlarged = MakeAlbumPicture(thumbnail->Photo(), kEnlargedFrame, kEnlargedSize);
    PostAdd(album.fEnlarged, queue);
    ShowEnlargedItems(album.fEnlarged != nullptr);
}

void PhotoAlbum::DeleteEnlarged(EventQueue& queue)
{
    State& album = Album();
    if (album.fEnlarged == nullptr) return;
    // This counted reference keeps the photo alive for the page comparison below, after the store
    // has let it go.
    const ObjectRef<KVPhoto> deleted(album.fEnlarged->Photo());
    GameDatabase* const database = CurrentGameDatabase();
    for (const ObjectRef<KVPhoto>& photo : StoredPhotos(database)) {
        if (photo != deleted) continue;
        database->RemoveSavedStateObject(photo.Get());
        if (album.fPhotoCount > 0) --album.fPhotoCount;
        break;
    }
    for (size_t k = 0; k < album.fPage.size(); ++k) {
        if (album.fPage[k] == nullptr || album.fPage[k]->Photo() != deleted.Get()) continue;
        PostRemoval(album.fPage[k], queue);
        album.fPage.erase(album.fPage.begin() + static_cast<std::ptrdiff_t>(k));
        PlaceEntries(k, queue);
        // The count is already one lower here. With 23 photos and top index 0, deleting one leaves
        // 19 entries and a count of 22, so the photo now at position 19 fills the last slot. With
        // seven photos, position 6 equals the count and nothing is appended.
        const auto position = static_cast<uint32_t>(album.fPage.size()) + static_cast<uint32_t>(album.fTopIndex);
        if (position < album.fPhotoCount) AppendThumbnail(AlbumPhotos(database), position, queue);
        break;
    }
    PostRemoval(album.fEnlarged, queue);
    album.fEnlarged = nullptr;
    ShowEnlargedItems(false);
}

void PhotoAlbum::DownloadCameraPhotos(EventQueue& queue)
{
    State& album = Album();
    GameDatabase* const database = CurrentGameDatabase();
    if (CountCameraPhotos(database) == 0) return;
    for (const ObjectRef<KVPhoto>& photo : StoredPhotos(database)) {
        if (photo->InAlbum() != 0) continue;
        // Tested before each move, so the notice appears when a camera photo is actually left
        // over. Starting from 58 with four in the camera, two move and the third brings the
        // notice.
        if (album.fPhotoCount >= kCapacity) {
            ShowLayoutAndEnableItem(kAlbumFullItem, queue);
            break;
        }
        // A photo without a picture of its own can't be moved and stays.
        if (photo->SetInAlbum(1)) ++album.fPhotoCount;
    }
    // Counted again instead of derived from the moves, since both a full album and a refused
    // SetInAlbum leave photos behind.
    const uint32_t left = CountCameraPhotos(database);
    if (left == 0) {
        EnableItem(kCameraEmptyItem, true);
        EnableItem(kCameraPhotosItem, false);
    }
    if (GameStateHolder* const holder = CurrentRuntimeContext().fGameStateHolder) holder->SetPhotoCount(left);
    FillPage(queue);
    album.fTopIndex = 0;
}
