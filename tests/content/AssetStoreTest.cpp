// Assets, asset lists and categories in a content store: copying (the name
// text travels into a KVName of the target's own, and the locale marks 8-15
// of an assignment add to the target's), list positions, category equality.
#include <cstdint>

#include <gtest/gtest.h>

#include "content/EnabledQuery.h"
#include "content/KVAssetCategory.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVTrigger.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

class AssetStoreTest : public WorldFixture {};

TEST_F(AssetStoreTest, CopyGetsItsOwnNameAndTheSourceMarks)
{
    ObjectRef<KVAssetRef> source = Add(new KVAssetRef());
    source->SetName("Gull");
    source->SetSecondName("second");
    source->SetFile("C:\\gull.mov");
    source->SetExtraLocale(2, true);
    source->SetLocale(1, true);
    source->SetCategoryNumber(4);

    KVAssetRef copy(*source.Get());
    EXPECT_NE(copy.GetNameId(), 0u);
    EXPECT_NE(copy.GetNameId(), source->GetNameId());
    EXPECT_STREQ(copy.GetName().Text(), "Gull");
    // The second name stays behind: the source has "second", the copy has none, and Equals below
    // still holds.
    EXPECT_STREQ(copy.GetSecondName().Text(), "");
    // Only the top eight bits are compared; the rest of the word is not expected to match.
    EXPECT_EQ(copy.fNameAndLocales & 0xFF000000u, source->fNameAndLocales & 0xFF000000u);
    EXPECT_TRUE(copy.Equals(*source.Get()));
    EXPECT_STREQ(copy.GetFileName().Text(), "C:\\gull.mov");
}

TEST_F(AssetStoreTest, AssignmentReusesTheTargetNameAndAddsMarks)
{
    ObjectRef<KVAssetRef> source = Add(new KVAssetRef());
    ObjectRef<KVAssetRef> target = Add(new KVAssetRef());
    source->SetName("Gull");
    source->SetExtraLocale(1, true);
    target->SetName("Old");
    target->SetExtraLocale(3, true);
    // Taken before the assignment, so the check after it can tell a reused name object with new
    // text from a replaced one.
    const uint32_t targetName = target->GetNameId();

    *target.Get() = *source.Get();
    EXPECT_EQ(target->GetNameId(), targetName);
    EXPECT_STREQ(target->GetName().Text(), "Gull");
    EXPECT_TRUE(target->HasExtraLocale(1));
    // The marks are merged, not replaced: 1 comes from the source and 3 was the target's own.
    // Equals still holds although the source lacks mark 3, so that difference does not count for
    // equality, while flag 7 below does.
    EXPECT_TRUE(target->HasExtraLocale(3));
    EXPECT_TRUE(target->Equals(*source.Get()));

    target->SetFlag7(true);
    EXPECT_TRUE(target->NotEquals(*source.Get()));
}

TEST_F(AssetStoreTest, RestoreIndexPutsBackOnlyIndexesInTheList)
{
    ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
    ObjectRef<KVAssetRef> first = Add(new KVAssetRef());
    ObjectRef<KVAssetRef> second = Add(new KVAssetRef());
    list->Items().Add(*first.Get());
    list->Items().Add(*second.Get());
    RefListCursorScope walk(&list->Items());

    struct Case {
        int32_t index;
        bool restored;
        int32_t current;
    };
    // The cases share one list and run in order. Index 2 is one past the end and comes after a
    // successful restore to 0, so its -1 shows that a refused index clears the position instead of
    // keeping the old one.
    for (const Case c : {Case{1, true, 1}, Case{0, true, 0}, Case{2, false, -1}, Case{-1, false, -1}}) {
        EXPECT_EQ(list->RestoreIndex(c.index), c.restored) << c.index;
        EXPECT_EQ(list->Items().CurrentIndex(), c.current) << c.index;
    }
    // The last case left the position at -1, so it is set to 1 again. FirstAsset must then return
    // entry 0 without moving the list off entry 1.
    list->RestoreIndex(1);
    ObjectRef<KVAssetRef> firstAsset = list->FirstAsset();
    EXPECT_EQ(firstAsset.Get(), first.Get());
    EXPECT_EQ(list->Items().CurrentIndex(), 1);
}

TEST_F(AssetStoreTest, CategoriesEqualByNameTextAndNumber)
{
    ObjectRef<KVAssetCategory> a = Add(new KVAssetCategory());
    ObjectRef<KVAssetCategory> b = Add(new KVAssetCategory());
    a->SetName("Music");
    a->SetSecondName("one");
    b->SetName("Music");
    b->SetSecondName("two");
    a->SetCategoryNumber(3);
    b->SetCategoryNumber(3);
    EXPECT_NE(a->GetNameId(), b->GetNameId());
    EXPECT_STREQ(a->GetSecondName().Text(), "one");
    // Equal although the name ids and the second names differ: only the name's text and the
    // category number count.
    EXPECT_TRUE(a->Equals(*b.Get()));
    b->SetCategoryNumber(4);
    EXPECT_FALSE(a->Equals(*b.Get()));
    EXPECT_TRUE(a->Less(*b.Get()));
    // The number goes back to 3 so that the case of "music" is the only difference left, which
    // shows that names compare case-sensitively.
    b->SetCategoryNumber(3);
    b->SetName("music");
    EXPECT_FALSE(a->Equals(*b.Get()));
}

// Categories are found by number, the first in the store's order winning;
// number 0 means no category even when a category has it.
TEST_F(AssetStoreTest, CategoryFoundByNumberFirstOneWins)
{
    ObjectRef<KVAssetCategory> zero = Add(new KVAssetCategory(SafeString("Zero"), SafeString("")));
    ObjectRef<KVAssetCategory> music = Add(new KVAssetCategory(SafeString("Music"), SafeString("Songs")));
    ObjectRef<KVAssetCategory> twin = Add(new KVAssetCategory(SafeString("Twin"), SafeString("")));
    music->SetCategoryNumber(3);
    twin->SetCategoryNumber(3);

    // The asset is a plain local that is not passed to Add; the lookup needs only the categories
    // to be in the store.
    KVAssetRef asset;
    struct Case {
        uint8_t number;
        const KVAssetCategory* found;
    };
    // Music and Twin both carry 3, and Music was added first, so it is the one found. No category
    // carries 4, which gives a null reference and the id 0.
    for (const Case c : {Case{0, nullptr}, Case{3, music.Get()}, Case{4, nullptr}}) {
        asset.SetCategoryNumber(c.number);
        // A uint8_t would be streamed as a character, so it is widened to print as a number.
        EXPECT_EQ(asset.FindCategory().Get(), c.found) << int{c.number};
        EXPECT_EQ(asset.FindCategoryId(), c.found != nullptr ? static_cast<uint32_t>(c.found->fID) : 0u)
            << int{c.number};
    }
    EXPECT_STREQ(music->GetSecondName().Text(), "Songs");
    EXPECT_STREQ(music->GetName().Text(), "Music");
}

TEST_F(AssetStoreTest, TriggerListByItsIdKeepingTheMarks)
{
    ObjectRef<KVTriggerList> triggers = Add(new KVTriggerList());
    ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
    EXPECT_TRUE(asset->GetTriggerList().IsNull());
    // The marks are set before the id so that the checks below show that storing an id leaves them
    // alone.
    asset->SetCommonVersion(true);
    asset->SetLocale(3, true);
    asset->SetTriggerListId(static_cast<uint32_t>(triggers->fID));
    EXPECT_EQ(asset->GetTriggerList().Get(), triggers.Get());
    EXPECT_TRUE(asset->HasCommonVersion());
    EXPECT_TRUE(asset->HasLocale(3));
    // This id belongs to a stored object of another class, the asset itself, and must read back as
    // no trigger list.
    asset->SetTriggerListId(static_cast<uint32_t>(asset->fID));
    EXPECT_TRUE(asset->GetTriggerList().IsNull());
}

// The asset a list plays: the first the game's enable test accepts, whatever
// entry the list stands on.
TEST_F(AssetStoreTest, FirstEnabledAssetSkipsDisabledOnesInListOrder)
{
    ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
    ObjectRef<KVAssetRef> off = Add(new KVAssetRef());
    ObjectRef<KVAssetRef> on = Add(new KVAssetRef());
    ObjectRef<KVAssetRef> later = Add(new KVAssetRef());
    // Builds a test that refuses one asset, recognised by its address. With nullptr it accepts
    // every asset, since no asset has a null address.
    const auto enabledUnless = [](const KVAssetRef* disabled) {
        return [disabled](const KVAssetRef& asset) { return &asset != disabled; };
    };
    EXPECT_TRUE(list->FirstEnabledAsset(enabledUnless(nullptr)).IsNull());
    EXPECT_EQ(list->Items().fCursor, nullptr);

    for (KVAssetRef* asset : {off.Get(), on.Get(), later.Get()}) list->Items().Add(*asset);
    RefListCursorScope walk(&list->Items());
    // Standing on the last entry shows that the search starts from the front anyway, and that it
    // leaves the position at 2 afterwards.
    list->Items().ToIndex(2);
    const uint16_t countBefore = on->fRefCnt;
    {
        // The returned reference holds exactly one count on the asset for as long as it lives; the
        // inner block ends it before the checks that follow.
        ObjectRef<KVAssetRef> played = list->FirstEnabledAsset(enabledUnless(off.Get()));
        EXPECT_EQ(played.Get(), on.Get());
        EXPECT_EQ(on->fRefCnt, countBefore + 1);
    }
    EXPECT_EQ(list->Items().CurrentIndex(), 2);
    EXPECT_EQ(list->FirstEnabledAsset(enabledUnless(nullptr)).Get(), off.Get());
    EXPECT_TRUE(list->FirstEnabledAsset([](const KVAssetRef&) { return false; }).IsNull());
}

// Without a test of its own, the list asks the game's enabled-state table.
TEST_F(AssetStoreTest, FirstEnabledAssetAsksTheInstalledTable)
{
    ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
    ObjectRef<KVAssetRef> off = Add(new KVAssetRef());
    ObjectRef<KVAssetRef> on = Add(new KVAssetRef());
    for (KVAssetRef* asset : {off.Get(), on.Get()}) list->Items().Add(*asset);
    // With no table installed by this test, the first entry counts as enabled. This is the
    // baseline that the answer after the install is compared with.
    EXPECT_EQ(list->FirstEnabledAsset().Get(), off.Get());

    // Refuses a single object, matched by class id and object id together; anything else is
    // enabled.
    struct OneOff : EnabledStates {
        int32_t fOffId = 0;
        bool IsEnabled(int32_t classId, int32_t objectId) override
        {
            return classId != KVAssetRef::kClassId || objectId != fOffId;
        }
    } table;
    table.fOffId = off->fID;
    // The table is a local, so the previous one must go back before the test returns, or the
    // installed pointer would outlive it. The check in between is an EXPECT, which carries on
    // after a failure and so still reaches the restore.
    EnabledStates* previous = InstallEnabledStates(&table);
    EXPECT_EQ(list->FirstEnabledAsset().Get(), on.Get());
    InstallEnabledStates(previous);
}

}  // namespace
