// A hot spot's copy and content comparison: both go by the name text, read
// through the current database, and the bounds; the name ids may differ.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "content/KVHotSpot.h"
#include "content/KVName.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

const IdRect kPier(Rect(260, 90, 380, 330), 7);
const IdRect kQuay(Rect(0, 90, 140, 330), 8);

class HotSpotTest : public WorldFixture {
protected:
    // A stored hot spot with the given texts (none when name is null) and
    // bounds, written and clean.
    ObjectRef<KVHotSpot> Spot(const char* name, const char* secondText, const IdRect& bounds) {
        ObjectRef<KVHotSpot> spot =
            Add(name != nullptr ? new KVHotSpot(name, secondText, fDatabase.get()) : new KVHotSpot());
        spot->fBounds = bounds;
        fDatabase->CommitContent();
        return spot;
    }
    int32_t Names() { return fDatabase->CountObjects(KVName::kClassId, false); }
};

struct AssignCase {
    const char* fName;
    const char* fTargetName;  // null: the target has no name
    const char* fTargetSecond;
    const char* fSourceName;
    const char* fSourceSecond;
    const char* fNameAfter;     // the target's name afterwards
    const char* fSecondAfter;   // and its second text
    int32_t fNewNames;          // KVNames made by the copy
};

void PrintTo(const AssignCase& c, std::ostream* os) { *os << c.fName; }

class HotSpotAssignTest : public HotSpotTest, public testing::WithParamInterface<AssignCase> {};

// The name text moves into the target's own KVName (made when it has none);
// the second text stays the target's; the bounds are copied.
TEST_P(HotSpotAssignTest, TakesTheNameTextAndTheBounds) {
    const AssignCase& c = GetParam();
    ObjectRef<KVHotSpot> target = Spot(c.fTargetName, c.fTargetSecond, kQuay);
    ObjectRef<KVHotSpot> source = Spot(c.fSourceName, c.fSourceSecond, kPier);
    const uint32_t targetNameId = target->GetNameId();
    const int32_t namesBefore = Names();

    EXPECT_EQ(&target->Assign(*source.Get()), target.Get());
    EXPECT_EQ(target->Dirty(), CNeoPersist::kChanged);
    EXPECT_TRUE(target->Bounds().Equals(kPier));
    EXPECT_STREQ(target->GetName().Text(), c.fNameAfter);
    EXPECT_STREQ(target->GetSecondName().Text(), c.fSecondAfter);
    EXPECT_EQ(Names() - namesBefore, c.fNewNames);
    EXPECT_NE(target->GetNameId(), source->GetNameId());
    if (targetNameId != 0) {
        EXPECT_EQ(target->GetNameId(), targetNameId);
    }
    EXPECT_TRUE(target->Equals(*source.Get()));
    // The source is read, never written.
    EXPECT_EQ(source->Dirty(), CNeoPersist::kClean);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, HotSpotAssignTest,
    testing::Values(AssignCase{"OntoANamelessHotSpot", nullptr, nullptr, "Pier", "Rope", "Pier", "", 1},
                    AssignCase{"OntoANamedHotSpot", "Quay", "Crane", "Pier", "Rope", "Pier", "Crane", 0},
                    // Even an empty name text is given: the target gets a name.
                    AssignCase{"FromANamelessHotSpot", nullptr, nullptr, nullptr, nullptr, "", "", 1}),
    [](const testing::TestParamInfo<AssignCase>& info) { return std::string(info.param.fName); });

TEST_F(HotSpotTest, AssigningAHotSpotToItselfChangesNothing) {
    ObjectRef<KVHotSpot> spot = Spot("Pier", "Rope", kPier);
    const int32_t names = Names();
    spot->Assign(*spot.Get());
    EXPECT_EQ(spot->Dirty(), CNeoPersist::kClean);
    EXPECT_EQ(Names(), names);
    EXPECT_STREQ(spot->GetName().Text(), "Pier");
}

// Without a current database the name can't be read or stored: only the
// bounds are copied.
TEST_F(HotSpotTest, WithoutACurrentDatabaseOnlyTheBoundsAreCopied) {
    KVHotSpot source(kPier);
    source.fNameId = 3;
    KVHotSpot target(kQuay);
    target.fNameId = 5;
    fDatabase.reset();
    ASSERT_EQ(CurrentGameDatabase(), nullptr);
    target.Assign(source);
    EXPECT_EQ(target.GetNameId(), 5u);
    EXPECT_TRUE(target.Bounds().Equals(kPier));
}

struct EqualsCase {
    const char* fName;
    const char* fFirstName;  // null: no name
    const char* fFirstSecond;
    IdRect fFirstBounds;
    const char* fOtherName;
    const char* fOtherSecond;
    IdRect fOtherBounds;
    bool fEqual;
};

void PrintTo(const EqualsCase& c, std::ostream* os) { *os << c.fName; }

class HotSpotEqualsTest : public HotSpotTest, public testing::WithParamInterface<EqualsCase> {};

TEST_P(HotSpotEqualsTest, ComparesNameTextsAndBounds) {
    const EqualsCase& c = GetParam();
    ObjectRef<KVHotSpot> first = Spot(c.fFirstName, c.fFirstSecond, c.fFirstBounds);
    ObjectRef<KVHotSpot> other = Spot(c.fOtherName, c.fOtherSecond, c.fOtherBounds);
    EXPECT_EQ(first->Equals(*other.Get()), c.fEqual);
    EXPECT_EQ(other->Equals(*first.Get()), c.fEqual);
    EXPECT_EQ(first->NotEquals(*other.Get()), !c.fEqual);
    EXPECT_FALSE(first->Greater(*other.Get()));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, HotSpotEqualsTest,
    testing::Values(EqualsCase{"SameTextInTwoNames", "Pier", "", kPier, "Pier", "", kPier, true},
                    EqualsCase{"SecondTextsDiffer", "Pier", "Rope", kPier, "Pier", "Net", kPier, true},
                    EqualsCase{"BothNameless", nullptr, nullptr, kPier, nullptr, nullptr, kPier, true},
                    EqualsCase{"EmptyNameAndNoName", "", "", kPier, nullptr, nullptr, kPier, true},
                    EqualsCase{"NamesDifferInCase", "Pier", "", kPier, "pier", "", kPier, false},
                    EqualsCase{"CursorsDiffer", "Pier", "", kPier, "Pier", "", IdRect(kPier.fRect, 8), false},
                    EqualsCase{"EdgesDiffer", "Pier", "", kPier, "Pier", "", IdRect(Rect(260, 90, 380, 331), 7),
                               false}),
    [](const testing::TestParamInfo<EqualsCase>& info) { return std::string(info.param.fName); });

// A name id that names nothing reads as the empty name, also after a load.
TEST_F(HotSpotTest, ANameIdThatNamesNothingReadsAsTheEmptyName) {
    ObjectRef<KVHotSpot> spot = Add(new KVHotSpot(kPier));
    spot->SetNameId(999);
    const int32_t id = spot->fID;
    spot.Reset();
    Reopen();
    spot = Find<KVHotSpot>(id);
    ASSERT_FALSE(spot.IsNull());
    EXPECT_EQ(spot->GetNameId(), 999u);
    EXPECT_STREQ(spot->GetName().Text(), "");
    EXPECT_STREQ(spot->GetSecondName().Text(), "");
}

}  // namespace
