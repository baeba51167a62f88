// The photo album driven through its callouts: pages of twenty thumbnails in
// album order, scrolling a row at a time, enlarging and deleting a photo, and
// downloading the camera's photos up to the album's capacity. Photos are
// named by their index in the order the test stores them.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "content/KVEnabled.h"
#include "content/KVGameState.h"
#include "content/KVInterfaceItem.h"
#include "content/KVPhoto.h"
#include "gadgets/PhotoAlbum.h"
#include "runtime/ActionRunner.h"
#include "runtime/GameStateHolder.h"
#include "runtime/PhotoObject.h"
#include "runtime/RuntimeKinds.h"
#include "screens/EnabledTable.h"
#include "screens/ScreenEvent.h"
#include "tests/game/CalloutFixture.h"

namespace KESTRO_UNITY_ID {

// Each test stores its photos first, then drives the album with Run and reads the result from
// PhotoAlbum's static functions and from the switches left on fRunQueue. Album state is reached
// through statics, so it would outlive a test if the destructor didn't close the album.
class PhotoAlbumTest : public callout_fixtures::CalloutFixture {
protected:
    PhotoAlbumTest()
    {
        fAsset = Add(new KVAssetRef());
        // Each of these items gets a KVEnabled record of its own. A switch names the record and
        // not the item, so fRecords keeps the way back from record id to item id.
        const int32_t switched[] = {PhotoAlbum::kCameraEmptyItem, PhotoAlbum::kCameraPhotosItem,
                                    PhotoAlbum::kNothingEnlargedItem, PhotoAlbum::kEnlargedItem,
                                    PhotoAlbum::kAlbumFullItem};
        for (const int32_t item : switched) {
            ObjectRef<KVEnabled> record(new KVEnabled(), kAdoptRef);
            fDatabase->StateStore().AddObject(record.Get(), 1, 0);
            record->fTargetClass = static_cast<uint8_t>(KVInterfaceItem::kClassId);
            record->fTargetId = item;
            record->SetEnabled(true);
            fRecords[record->fID] = item;
        }
        // The table is loaded only after all five records are in the store. EXPECT is used because
        // GoogleTest's ASSERT macros return from the function and can't be used in a constructor.
        EXPECT_TRUE(fEnabled.Load(fDatabase.get()));
        fWorld.fContext.fRunQueue = &fRunQueue;
        fWorld.fContext.fEnabledTable = &fEnabled;
        fState = ObjectRef<KVGameState>(new KVGameState(), kAdoptRef);
        fDatabase->StateStore().AddObject(fState.Get(), 1, 0);
        fHolder.SetDefinition(fState.Get(), 0);
        fWorld.fContext.fGameStateHolder = &fHolder;
    }
    // The order matters: the album closes and the world is pumped while the context still points
    // at a working queue, table and holder. TakeSwitches then destroys the runners this leaves
    // behind. The run queue and the table are members of this class, so they are gone before the
    // base class and its fWorld are.
    ~PhotoAlbumTest() override
    {
        PhotoAlbum::Close(fWorld.fQueue);
        fWorld.Pump();
        TakeSwitches();
        fHolder.Release();
        fEnabled.Unload();
    }

    // Stores count photos, in the album or in the camera; a photo without a
    // picture of its own can't leave the camera.
    void Store(int count, bool inAlbum, bool withPicture = true)
    {
        // Indices run on from one call to the next: after Store(2, false) and Store(23, true) the
        // camera has photos 0 and 1, and the album has 2 to 24.
        for (int i = 0; i < count; ++i) {
            ObjectRef<KVPhoto> photo(new KVPhoto(), kAdoptRef);
            photo->fAssetId = fAsset->fID;
            if (withPicture) {
                const uint8_t picture[] = {0, 4, 1, 2};
                photo->fPicture.SetData(picture, sizeof picture);
            }
            photo->fInAlbum = inAlbum ? 1 : 0;
            fDatabase->StateStore().AddObject(photo.Get(), 1, 0);
            fPhotos.push_back(photo);
        }
    }

    // Pumps the world's queue before returning, so a test sees the finished effect of the callout.
    // The run queue is not pumped: switches wait there until TakeSwitches collects them.
    void Run(const char* name, std::initializer_list<Operand> arguments = {})
    {
        ObjectRef<KVAction> action = Callout(name, arguments);
        DispatchCallout(action.Get(), &fWorld.fQueue);
        fWorld.Pump();
    }

    // Compares addresses, so a photo that fPhotos no longer holds gives -1.
    int IndexOf(const KVPhoto* photo) const
    {
        for (size_t i = 0; i < fPhotos.size(); ++i) {
            if (fPhotos[i].Get() == photo) return static_cast<int>(i);
        }
        return -1;
    }
    // The photo of each page entry, slot by slot.
    std::vector<int> Page() const
    {
        std::vector<int> shown;
        // An entry without an item becomes -1, so a hole in the page shows up as a mismatch with
        // the expected range.
        for (const PhotoObject* item : PhotoAlbum::Page()) shown.push_back(item ? IndexOf(item->Photo()) : -1);
        return shown;
    }
    // Both ends are included: Range(2, 21) has twenty numbers, a full page.
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> range;
        for (int i = first; i <= last; ++i) range.push_back(i);
        return range;
    }
    // Counts the enlarged item along with the thumbnails, so seven thumbnails and one enlarged
    // photo make 8.
    size_t LivePhotos() { return fWorld.fTable.Snapshot(kPhotoKind).size(); }

    // "on"/"off" and the item of each runner posted on the run queue, which
    // goes with the queue.
    std::vector<std::string> TakeSwitches()
    {
        std::vector<std::string> switches;
        for (uint32_t index = 0; index < fRunQueue.Count(); ++index) {
            RuntimeObject* const target = fRunQueue.EventAt(static_cast<int32_t>(index))->GetTarget();
            if (target == nullptr) continue;
            // The kind is checked before the cast, since the queue may also hold events for other
            // kinds of objects.
            if (target->GetKind() == kActionRunnerKind) {
                const KVAction* const action = static_cast<ActionRunner*>(target)->GetAction();
                if (action != nullptr && action->GetActionKind() == KVAction::kEnable) {
                    // The text is built before the target is destroyed below, because the action
                    // is reached through it. A record id that is not in fRecords would read as
                    // item 0.
                    switches.push_back(std::string(action->IsEnable() ? "on " : "off ") +
                                       std::to_string(fRecords[action->GetEnableRecordId()]));
                }
            }
            // Every target is destroyed, not just the runners that were listed. With the queue
            // emptied afterwards, the next call returns only what was posted in between; tests
            // call this and drop the result to ignore earlier switches.
            target->Destroy();
        }
        fRunQueue.DeleteAll();
        return switches;
    }

    ObjectRef<KVAssetRef> fAsset;
    // Holds a reference to each stored photo; the position here is the number the tests use for
    // it.
    std::vector<ObjectRef<KVPhoto>> fPhotos;
    EventQueue fRunQueue;
    EnabledTable fEnabled;
    // From the id of a KVEnabled record to the item it switches.
    std::map<int32_t, int32_t> fRecords;
    ObjectRef<KVGameState> fState;
    GameStateHolder fHolder;
};

// The two camera photos come first in the store, so the first page starts at photo 2 and ends at
// 21, with 22 to 24 left over. Since the camera has photos, 70853 goes off and 51397 on; since
// nothing is enlarged, 70855 goes on and 51398 off.
TEST_F(PhotoAlbumTest, OpeningShowsTheFirstTwentyAlbumPhotosAndSwitchesTheItems)
{
    Store(2, false);
    Store(23, true);
    Run("PhotoInit");
    EXPECT_EQ(Page(), Range(2, 21));
    EXPECT_EQ(LivePhotos(), 20u);
    EXPECT_EQ(PhotoAlbum::PhotoCount(), 23u);
    EXPECT_EQ(TakeSwitches(), (std::vector<std::string>{"off 70853", "on 51397", "on 70855", "off 51398"}));
    Run("PhotoClose");
    EXPECT_TRUE(PhotoAlbum::Page().empty());
    EXPECT_EQ(LivePhotos(), 0u);
}

// A row is five photos. Twenty fill the page exactly, and that is enough for one scroll forward,
// which leaves fifteen. The live count shows that the five thumbnails scrolled away are destroyed
// and not merely hidden.
TEST_F(PhotoAlbumTest, TwentyPhotosScrollOneRowForwardOnlyOnceAndBackAgain)
{
    Store(20, true);
    Run("PhotoInit");
    // The argument gives the direction: 1 is forward, 0 is back.
    Run("PhotoScroll", {Int(1)});
    EXPECT_EQ(PhotoAlbum::TopIndex(), 5);
    EXPECT_EQ(Page(), Range(5, 19));
    EXPECT_EQ(LivePhotos(), 15u);
    Run("PhotoScroll", {Int(1)});  // no full page: refused
    EXPECT_EQ(PhotoAlbum::TopIndex(), 5);
    EXPECT_EQ(Page(), Range(5, 19));
    Run("PhotoScroll", {Int(0)});
    EXPECT_EQ(PhotoAlbum::TopIndex(), 0);
    EXPECT_EQ(Page(), Range(0, 19));
    EXPECT_EQ(LivePhotos(), 20u);
    Run("PhotoScroll", {Int(0)});  // on the first row: refused
    EXPECT_EQ(Page(), Range(0, 19));
}

// Two rows forward put photo 10 on top and leave 30 and 31 below the page; one row back gives 5 to
// 24. The count stays at 20 because each scroll drops as many thumbnails as it makes.
TEST_F(PhotoAlbumTest, ScrollingWithMorePhotosFillsTheLastRowAndBringsTheFirstBack)
{
    Store(32, true);
    Run("PhotoInit");
    Run("PhotoScroll", {Int(1)});
    Run("PhotoScroll", {Int(1)});
    EXPECT_EQ(Page(), Range(10, 29));
    Run("PhotoScroll", {Int(0)});
    EXPECT_EQ(Page(), Range(5, 24));
    EXPECT_EQ(LivePhotos(), 20u);
}

TEST_F(PhotoAlbumTest, SevenPhotosFillSevenSlotsAndDoNotScroll)
{
    Store(7, true);
    Run("PhotoInit");
    Run("PhotoScroll", {Int(1)});
    EXPECT_EQ(PhotoAlbum::TopIndex(), 0);
    EXPECT_EQ(Page(), Range(0, 6));
    EXPECT_EQ(LivePhotos(), 7u);
}

// Photo 20 is in the camera, so position in the store and position in the album differ from there
// on. The scroll has to pass over it and put 21 after 19.
TEST_F(PhotoAlbumTest, AnAlbumPhotoStoredAfterACameraPhotoIsStillFoundByScrolling)
{
    Store(20, true);
    Store(1, false);
    Store(1, true);
    Run("PhotoInit");
    Run("PhotoScroll", {Int(1)});
    std::vector<int> expected = Range(5, 19);
    expected.push_back(21);
    EXPECT_EQ(Page(), expected);
    Run("PhotoScroll", {Int(0)});
    EXPECT_EQ(Page(), Range(0, 19));
}

TEST_F(PhotoAlbumTest, DeletingSlotThreeClosesTheGapAndFillsTheLastSlot)
{
    Store(22, true);
    Run("PhotoInit");
    Run("PhotoEnlarge", {Int(3)});
    ASSERT_NE(PhotoAlbum::Enlarged(), nullptr);
    EXPECT_EQ(IndexOf(PhotoAlbum::Enlarged()->Photo()), 3);
    // Drops the switches of opening and enlarging, so that the check further down sees those of
    // the deletion alone.
    TakeSwitches();

    // The thumbnail and the enlarged item keep the photo whole after it has
    // left the store, until they are gone themselves.
    const int32_t deletedId = fPhotos[3]->fID;
    // Lets go of the fixture's reference, so the photo lives on only through the others that hold
    // it. The empty entry stays in the vector, which keeps the numbers of the later photos
    // unchanged.
    fPhotos[3] = ObjectRef<KVPhoto>();
    PhotoObject* const enlarged = PhotoAlbum::Enlarged();
    ObjectRef<KVAction> remove = Callout("PhotoDelete", {});
    // Dispatched without Run, because the next two checks must come before the pump, while the
    // enlarged item still exists.
    DispatchCallout(remove.Get(), &fWorld.fQueue);
    EXPECT_EQ(enlarged->Photo()->fID, deletedId);
    EXPECT_EQ(enlarged->Photo()->GetAssetId(), fAsset->fID);
    fWorld.Pump();

    // Photos 4 to 19 move up one slot and 20 enters the last one. Photo 21 stays off the page, so
    // twenty thumbnails show out of 21 photos.
    std::vector<int> expected = {0, 1, 2};
    for (int i = 4; i <= 20; ++i) expected.push_back(i);
    EXPECT_EQ(Page(), expected);
    EXPECT_EQ(PhotoAlbum::PhotoCount(), 21u);
    EXPECT_EQ(PhotoAlbum::Enlarged(), nullptr);
    EXPECT_EQ(LivePhotos(), 20u);
    EXPECT_EQ(AlbumPhotos(fDatabase.get()).size(), 21u);
    EXPECT_EQ(TakeSwitches(), (std::vector<std::string>{"on 70855", "off 51398"}));
    Run("PhotoDelete");  // nothing enlarged
    EXPECT_EQ(AlbumPhotos(fDatabase.get()).size(), 21u);
}

struct EnlargeCase {
    const char* fLabel;
    int32_t fSlot;
    int fEnlarged;  // the photo enlarged, -1 for none
};

class PhotoEnlargeTest : public PhotoAlbumTest, public testing::WithParamInterface<EnlargeCase> {};

// A refused slot must leave no trace: still seven live photos and no switch. An accepted one adds
// one item and two switches.
TEST_P(PhotoEnlargeTest, EnlargesOnlyAShownThumbnail)
{
    Store(7, true);
    Run("PhotoInit");
    TakeSwitches();
    Run("PhotoEnlarge", {Int(GetParam().fSlot)});
    const PhotoObject* const enlarged = PhotoAlbum::Enlarged();
    EXPECT_EQ(enlarged != nullptr ? IndexOf(enlarged->Photo()) : -1, GetParam().fEnlarged);
    EXPECT_EQ(LivePhotos(), enlarged != nullptr ? 8u : 7u);
    EXPECT_EQ(TakeSwitches().size(), enlarged != nullptr ? 2u : 0u);
}

// With seven photos, slots 0 and 6 are the two ends, 7 is inside the page of twenty but has no
// thumbnail, and 20 and -1 lie outside the page. The labels become part of the test names, so they
// must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Slots, PhotoEnlargeTest,
                         testing::Values(EnlargeCase{"First", 0, 0}, EnlargeCase{"Last", 6, 6},
                                         EnlargeCase{"PastTheLast", 7, -1}, EnlargeCase{"PastThePage", 20, -1},
                                         EnlargeCase{"BelowZero", -1, -1}),
                         [](const testing::TestParamInfo<EnlargeCase>& info) { return std::string(info.param.fLabel); });

// Seven thumbnails and one enlarged item make 8; a first enlarged item left alive would make 9.
TEST_F(PhotoAlbumTest, EnlargingASecondPhotoReplacesTheFirst)
{
    Store(7, true);
    Run("PhotoInit");
    Run("PhotoEnlarge", {Int(1)});
    Run("PhotoEnlarge", {Int(4)});
    EXPECT_EQ(IndexOf(PhotoAlbum::Enlarged()->Photo()), 4);
    EXPECT_EQ(LivePhotos(), 8u);
}

TEST_F(PhotoAlbumTest, DownloadingFiveOntoFiftyEightStopsAtTheCapacity)
{
    Store(58, true);
    Store(5, false);
    // Store doesn't touch the holder's count, so it is set by hand to match the five camera
    // photos.
    fHolder.SetPhotoCount(5);
    Run("PhotoInit");
    TakeSwitches();
    Run("PhotoDownload");
    // Two of the five fit, 58 + 2 = 60, and three stay in the camera.
    EXPECT_EQ(PhotoAlbum::PhotoCount(), 60u);
    EXPECT_EQ(AlbumPhotos(fDatabase.get()).size(), 60u);
    EXPECT_EQ(CountCameraPhotos(fDatabase.get()), 3u);
    EXPECT_EQ(fHolder.GetPhotoCount(), 3u);
    // The album-full notice: its item is switched on; the camera items stay.
    EXPECT_EQ(TakeSwitches(), (std::vector<std::string>{"on 67505"}));
    EXPECT_EQ(Page(), Range(0, 19));
    EXPECT_EQ(PhotoAlbum::TopIndex(), 0);
}

TEST_F(PhotoAlbumTest, DownloadingEmptiesTheCameraButForAPhotoWithoutAPicture)
{
    Store(3, false);
    Store(1, false, false);
    Run("PhotoInit");
    // The album is still empty, so this must not move the top: the page after the download starts
    // with photo 0.
    Run("PhotoScroll", {Int(1)});
    TakeSwitches();
    Run("PhotoDownload");
    EXPECT_EQ(Page(), Range(0, 2));
    EXPECT_EQ(CountCameraPhotos(fDatabase.get()), 1u);
    // This test never set a count in the holder, yet it now agrees with the one photo left in the
    // camera.
    EXPECT_EQ(fHolder.GetPhotoCount(), 1u);
    EXPECT_TRUE(TakeSwitches().empty());

    const uint8_t picture[] = {0, 4, 1, 2};
    // With a picture, the last photo can leave too. The camera is then empty, and only now do its
    // two items change over.
    fPhotos[3]->fPicture.SetData(picture, sizeof picture);
    Run("PhotoDownload");
    EXPECT_EQ(Page(), Range(0, 3));
    EXPECT_EQ(fHolder.GetPhotoCount(), 0u);
    EXPECT_EQ(TakeSwitches(), (std::vector<std::string>{"on 70853", "off 51397"}));
}

// The three live photos are the three thumbnails of the new page, with no enlarged item among
// them. The camera's pair of switches comes first, then the pair for nothing enlarged.
TEST_F(PhotoAlbumTest, DownloadingWhileAPhotoIsEnlargedTakesItDownWithThePage)
{
    Store(2, true);
    Store(1, false);
    Run("PhotoInit");
    Run("PhotoEnlarge", {Int(0)});
    TakeSwitches();
    Run("PhotoDownload");
    EXPECT_EQ(PhotoAlbum::Enlarged(), nullptr);
    EXPECT_EQ(LivePhotos(), 3u);
    EXPECT_EQ(TakeSwitches(), (std::vector<std::string>{"on 70853", "off 51397", "on 70855", "off 51398"}));
    Run("PhotoDelete");  // the enlarged item went with the page: nothing is left to delete
    EXPECT_EQ(AlbumPhotos(fDatabase.get()).size(), 3u);
}

}  // namespace
