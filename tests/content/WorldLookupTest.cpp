// The lookups of hot spots, navigation links, character views, explorables,
// icons and the default slots: each stored id finds its object in the store
// of the database given (or the current one), and nothing is found for id 0,
// an id that names no object, or a database whose stores are closed.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "content/IdListClasses.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVCharacter.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVHotSpot.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVNav.h"
#include "content/KVTrigger.h"
#include "content/KVView.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

// One lookup under test, with the classes of owner and target erased so that a single test body
// serves the whole table. The test has the case make a target, then an owner that carries the
// target's id, and then asks that owner for the object. fLookup casts its owner to a concrete
// class, so it may be given only what fMakeOwner of the same case made; Lookup below builds both
// from one Owner type.
struct LookupCase {
    const char* fName;
    std::function<CNeoPersist*()> fMakeTarget;
    // An owner (not stored) that names the object with id.
    std::function<CNeoPersist*(uint32_t id)> fMakeOwner;
    std::function<ObjectRef<CNeoPersist>(CNeoPersist& owner, GameDatabase* database)> fLookup;
};

// GoogleTest finds this overload through the argument's namespace and prints the name of a failing
// case instead of its raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.fName; }

// find(const Owner&, GameDatabase*) answers a counted object.
template <class Target, class Owner, class Find>
LookupCase Lookup(const char* name, void (*setId)(Owner& owner, uint32_t id), Find find) {
    // Target and Owner are named explicitly by the callers, which leaves setId with a fixed
    // pointer type, so a lambda without captures converts to it. Find is deduced and can be any
    // callable.
    return LookupCase{name, [] { return new Target(); },
                      [setId](uint32_t id) -> CNeoPersist* {
                          // The owner is made anew for each id and not added to a store, so the
                          // lookup can depend only on the field that setId fills.
                          auto* owner = new Owner();
                          setId(*owner, id);
                          return owner;
                      },
                      [find](CNeoPersist& owner, GameDatabase* database) {
                          // The cast holds because the owner came from fMakeOwner of this case.
                          // The typed reference that find returns lives until the end of this
                          // statement, long enough for the untyped one to take its own count.
                          return ObjectRef<CNeoPersist>(find(static_cast<Owner&>(owner), database).Get());
                      }};
}

class WorldLookupTest : public WorldFixture, public testing::WithParamInterface<LookupCase> {};

TEST_P(WorldLookupTest, AnIdFindsItsObjectAndNothingElseFindsAnything) {
    const LookupCase& c = GetParam();
    // The target has to be stored first, because the id that the owner will name is assigned on
    // the way into the store.
    ObjectRef<CNeoPersist> target = Add(c.fMakeTarget());
    const auto id = static_cast<uint32_t>(target->fID);
    // Id 0 means "no object", so a target with id 0 could not be told from a missing one.
    ASSERT_NE(id, 0u);
    // The class is noted while the object is still held; it is compared with that of the object
    // found later.
    const int32_t classId = target->ClassId();
    // The reference is dropped before the database is reopened, so the test does not hold on to an
    // object of the earlier session.
    target.Reset();
    Reopen();

    ObjectRef<CNeoPersist> owner(c.fMakeOwner(id), kAdoptRef);
    // The cast gives both elements the same type; a bare nullptr beside a GameDatabase pointer
    // would leave the list's element type undeducible.
    for (GameDatabase* database : {fDatabase.get(), static_cast<GameDatabase*>(nullptr)}) {
        ObjectRef<CNeoPersist> found = c.fLookup(*owner.Get(), database);
        // This must stop the test on failure, since the next lines dereference the result.
        ASSERT_FALSE(found.IsNull());
        EXPECT_EQ(found->fID, static_cast<int32_t>(id));
        // Matching the class as well as the id shows that the lookup searched for the right kind
        // of object.
        EXPECT_EQ(found->ClassId(), classId);
    }
    // This database was never opened. The owner still names a stored object, so an empty result
    // here is due to the database alone.
    GameDatabase closed;
    EXPECT_TRUE(c.fLookup(*owner.Get(), &closed).IsNull());

    // The second id lies well past the one just assigned: with a target of id 5 it would be 1005.
    for (uint32_t other : {0u, id + 1000}) {
        ObjectRef<CNeoPersist> without(c.fMakeOwner(other), kAdoptRef);
        // The null database is the one that found the target above, so here only the id can be the
        // cause of the empty result.
        EXPECT_TRUE(c.fLookup(*without.Get(), nullptr).IsNull()) << "id " << other;
    }
}

// These four write the id fields directly and have exactly the signature that Lookup expects of
// setId for a KVCharView, so the table below can pass their addresses.
void SetCharacter(KVCharView& v, uint32_t id) { v.fCharacterId = id; }
void SetConversations(KVCharView& v, uint32_t id) { v.fConversationListId = id; }
void SetIdeaMaps(KVCharView& v, uint32_t id) { v.fIdeaMapListId = id; }
void SetCharViewTriggers(KVCharView& v, uint32_t id) { v.fTriggerListId = id; }

// The template arguments are the class to be found, then the class that names it. The two slot
// cases use slot 2 and slot 0, the ends of the valid range. The names become part of the test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Lookups, WorldLookupTest,
    testing::Values(
        Lookup<KVCursor, KVHotSpot>(
            "HotSpotCursor", [](KVHotSpot& s, uint32_t id) { s.fBounds.fCursorId = id; },
            [](const KVHotSpot& s, GameDatabase* d) { return s.FindCursor(d); }),
        Lookup<KVHotSpot, KVDefaultHotSpots>(
            "DefaultHotSpot", [](KVDefaultHotSpots& s, uint32_t id) { s.fSlots[2] = id; },
            [](const KVDefaultHotSpots& s, GameDatabase* d) { return s.FindHotSpot(2, d); }),
        Lookup<KVCursor, KVDefaultCursors>(
            "DefaultCursor", [](KVDefaultCursors& s, uint32_t id) { s.fSlots[0] = id; },
            [](const KVDefaultCursors& s, GameDatabase* d) { return s.FindCursor(0, d); }),
        Lookup<KVView, KVNav>(
            "NavDestination", [](KVNav& n, uint32_t id) { n.fDestViewId = id; },
            [](const KVNav& n, GameDatabase* d) { return n.GetDestView(d); }),
        Lookup<KVHotSpot, KVNav>(
            "NavHotSpot", [](KVNav& n, uint32_t id) { n.fHotSpotId = id; },
            [](const KVNav& n, GameDatabase* d) { return n.GetHotSpot(d); }),
        Lookup<KVTriggerList, KVNav>(
            "NavTriggers", [](KVNav& n, uint32_t id) { n.fTriggerListId = id; },
            [](const KVNav& n, GameDatabase* d) { return n.GetTriggerList(d); }),
        Lookup<KVCharacter, KVCharView>(
            "CharViewCharacter", &SetCharacter,
            [](const KVCharView& v, GameDatabase* d) { return v.FindCharacter(d); }),
        Lookup<KVConversationList, KVCharView>(
            "CharViewConversations", &SetConversations,
            [](const KVCharView& v, GameDatabase* d) { return v.FindConversationList(d); }),
        Lookup<KVIdeaMapList, KVCharView>(
            "CharViewIdeaMaps", &SetIdeaMaps,
            [](const KVCharView& v, GameDatabase* d) { return FindIdeaMapListOf(&v, d); }),
        Lookup<KVTriggerList, KVCharView>(
            "CharViewTriggers", &SetCharViewTriggers,
            [](const KVCharView& v, GameDatabase* d) { return v.GetTriggerList(d); }),
        Lookup<KVTriggerList, KVExplorable>(
            "ExplorableTriggers", [](KVExplorable& e, uint32_t id) { e.fTriggerListId = id; },
            [](const KVExplorable& e, GameDatabase* d) { return e.GetTriggerList(d); }),
        Lookup<KVAssetRefList, KVActionIcon>(
            "IconFirstAssets", [](KVActionIcon& i, uint32_t id) { i.fFirstAssetListId = static_cast<int32_t>(id); },
            [](const KVActionIcon& i, GameDatabase* d) { return i.GetFirstAssetRefList(d); }),
        Lookup<KVAssetRefList, KVEmotionIcon>(
            "IconSecondAssets", [](KVEmotionIcon& i, uint32_t id) { i.fSecondAssetListId = static_cast<int32_t>(id); },
            [](const KVEmotionIcon& i, GameDatabase* d) { return i.GetSecondAssetRefList(d); }),
        Lookup<KVAssetRefList, KVEvidenceIcon>(
            "IconThirdAssets", [](KVEvidenceIcon& i, uint32_t id) { i.fThirdAssetListId = static_cast<int32_t>(id); },
            [](const KVEvidenceIcon& i, GameDatabase* d) { return i.GetThirdAssetRefList(d); }),
        Lookup<KVCursor, KVIdeaIcon>(
            "IconFirstCursor", [](KVIdeaIcon& i, uint32_t id) { i.fFirstCursorId = static_cast<int32_t>(id); },
            [](const KVIdeaIcon& i, GameDatabase* d) { return i.FindFirstCursor(d); }),
        Lookup<KVCursor, KVInventory>(
            "IconSecondCursor", [](KVInventory& i, uint32_t id) { i.fSecondCursorId = static_cast<int32_t>(id); },
            [](const KVInventory& i, GameDatabase* d) { return i.FindSecondCursor(d); }),
        Lookup<KVTriggerList, KVInventory>(
            "IconTriggers", [](KVInventory& i, uint32_t id) { i.fTriggerListId = static_cast<int32_t>(id); },
            [](const KVInventory& i, GameDatabase* d) { return i.GetTriggerList(d); })),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.fName); });

// --- Default slots --------------------------------------------------------------

class DefaultSlotLookupTest : public WorldFixture {};

// Only the indexes 0 to 2 name a slot: any other finds nothing, however the
// slots are filled.
TEST_F(DefaultSlotLookupTest, AnIndexOutsideTheSetFindsNothing) {
    ObjectRef<KVHotSpot> spot = Add(new KVHotSpot());
    ObjectRef<KVCursor> cursor = Add(new KVCursor());
    KVDefaultHotSpots spots;
    KVDefaultCursors cursors;
    // With a findable object in all three slots, an empty answer below cannot come from an empty
    // slot.
    for (int32_t i = 0; i < 3; ++i) {
        spots.fSlots[static_cast<size_t>(i)] = static_cast<uint32_t>(spot->fID);
        cursors.fSlots[static_cast<size_t>(i)] = static_cast<uint32_t>(cursor->fID);
    }
    // These are the nearest index on either side of the range 0 to 2, and one far beyond it.
    for (int32_t index : {-1, 3, 100}) {
        EXPECT_TRUE(spots.FindHotSpot(index).IsNull()) << index;
        EXPECT_TRUE(cursors.FindCursor(index).IsNull()) << index;
    }
    // Two valid indexes serve as the control for the loop above. Comparing pointers also shows
    // that a lookup returns the object already in memory, not a second copy of it.
    EXPECT_EQ(spots.FindHotSpot(1).Get(), spot.Get());
    EXPECT_EQ(cursors.FindCursor(2).Get(), cursor.Get());
}

TEST_F(DefaultSlotLookupTest, NoCharacterViewHasNoIdeaMapList) {
    // The database is a usable one, so the empty answer comes from the null view, which the
    // function has to accept.
    EXPECT_TRUE(FindIdeaMapListOf(nullptr, fDatabase.get()).IsNull());
}

}  // namespace
