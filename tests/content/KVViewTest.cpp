// A view's name: one of eight compass directions kept as a code, or a free
// name (with a second text) kept in a KVName.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "content/KVName.h"
#include "content/KVView.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

struct NamingCase {
    const char* fName;
    void (*fSetUp)(KVView& view);
    void (*fAct)(KVView& view);
    int32_t fDirection;  // GetDirection afterwards
    const char* fViewName;
    const char* fSecondName;
    int32_t fNames;         // KVNames in the store afterwards
    bool fKeepsNameCode;    // fNameCode as the set-up left it
};

class KVViewNamingTest : public WorldFixture, public testing::WithParamInterface<NamingCase> {};

TEST_P(KVViewNamingTest, NameIsADirectionOrAFreeName) {
    const NamingCase& c = GetParam();
    ObjectRef<KVView> view = Add(new KVView());
    c.fSetUp(*view.Get());
    const int32_t before = view->GetNameCode();
    c.fAct(*view.Get());

    EXPECT_EQ(view->GetDirection(), c.fDirection);
    EXPECT_STREQ(view->GetName().Text(), c.fViewName);
    EXPECT_STREQ(view->GetSecondName().Text(), c.fSecondName);
    EXPECT_EQ(fDatabase->CountObjects(KVName::kClassId, false), c.fNames);
    if (c.fKeepsNameCode) {
        EXPECT_EQ(view->GetNameCode(), before);
    }
    // A free name is the id of a KVName holding it, never one that reads as a
    // direction: the game's stores hand out ids from 256 on.
    if (c.fDirection == KVView::kFreeName) {
        EXPECT_GE(view->GetNameCode(), 9);
        ObjectRef<KVName> name = Find<KVName>(view->GetNameCode());
        ASSERT_FALSE(name.IsNull());
        EXPECT_STREQ(name->GetName().Text(), c.fViewName);
    }

    const int32_t id = view->fID;
    view.Reset();
    Reopen();
    view = Find<KVView>(id);
    ASSERT_FALSE(view.IsNull());
    EXPECT_EQ(view->GetDirection(), c.fDirection);
    EXPECT_STREQ(view->GetName().Text(), c.fViewName);
    EXPECT_STREQ(view->GetSecondName().Text(), c.fSecondName);
}

void Nothing(KVView&) {}
void East(KVView& view) { view.SetNameCode(3); }
void North(KVView& view) { view.SetNameCode(1); }
void Hall(KVView& view) { view.SetName("Hall"); }
void HallWithLamp(KVView& view) {
    view.SetName("Hall");
    view.SetSecondName("Lamp");
}

INSTANTIATE_TEST_SUITE_P(
    Names, KVViewNamingTest,
    testing::Values(
        NamingCase{"DirectionInLowerCase", &Nothing, [](KVView& v) { v.SetName("north"); }, 1, "North", "", 0,
                   false},
        NamingCase{"DirectionInMixedCase", &Nothing, [](KVView& v) { v.SetName("nOrThWeSt"); }, 8, "NorthWest", "",
                   0, false},
        NamingCase{"FreeName", &Nothing, [](KVView& v) { v.SetName("Hallway"); }, KVView::kFreeName, "Hallway", "",
                   1, false},
        // The KVName the view held stays in the store.
        NamingCase{"DirectionOverAFreeName", &Hall, [](KVView& v) { v.SetName("West"); }, 7, "West", "", 1, false},
        NamingCase{"SecondNameOnADirection", &East, [](KVView& v) { v.SetSecondName("Lamp"); }, KVView::kFreeName,
                   "East", "Lamp", 1, false},
        // With a second name the text is a free name, even a direction's.
        NamingCase{"DirectionTextWithASecondName", &HallWithLamp, [](KVView& v) { v.SetName("South"); },
                   KVView::kFreeName, "South", "Lamp", 1, true},
        NamingCase{"EmptyNameOnADirection", &North, [](KVView& v) { v.SetName(""); }, KVView::kFreeName, "", "", 1,
                   false},
        NamingCase{"EmptySecondNameChangesNothing", &East, [](KVView& v) { v.SetSecondName(""); }, 3, "East", "", 0,
                   true},
        NamingCase{"NoName", &Nothing, &Nothing, 0, "", "", 0, true}),
    [](const testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.fName); });

class KVViewTest : public WorldFixture {};

// A name code is only read: setting one makes no KVName and removes none.
TEST_F(KVViewTest, NameCodeIsStoredAsGiven) {
    ObjectRef<KVView> view = Add(new KVView("Hallway", "Lamp", fDatabase.get()));
    EXPECT_EQ(fDatabase->CountObjects(KVName::kClassId, false), 1);
    const int32_t nameId = view->GetNameCode();
    view->SetNameCode(5);
    EXPECT_STREQ(view->GetName().Text(), "South");
    EXPECT_EQ(fDatabase->CountObjects(KVName::kClassId, false), 1);
    view->SetNameCode(nameId);
    EXPECT_STREQ(view->GetName().Text(), "Hallway");
    EXPECT_STREQ(view->GetSecondName().Text(), "Lamp");
    // Negative codes are stored by nothing and read as no name.
    view->SetNameCode(-3);
    EXPECT_EQ(view->GetDirection(), -3);
    EXPECT_STREQ(view->GetName().Text(), "");
}

TEST_F(KVViewTest, FreeNameWithoutADatabaseReadsEmpty) {
    ObjectRef<KVView> view = Add(new KVView("Hallway", "", fDatabase.get()));
    fDatabase.reset();
    EXPECT_STREQ(view->GetName().Text(), "");
    EXPECT_STREQ(view->GetSecondName().Text(), "");
    KVView direction(2);
    EXPECT_STREQ(direction.GetName().Text(), "NorthEast");
}

TEST_F(KVViewTest, ClearIdsLeavesTheViewUnchanged) {
    ObjectRef<KVView> view = Add(new KVView(4));
    view->SetTriggerListId(9);
    fDatabase->CommitContent();
    view->ClearIds();
    EXPECT_EQ(view->Dirty(), CNeoPersist::kClean);
    EXPECT_EQ(view->GetNameCode(), 0);
    EXPECT_EQ(view->GetTriggerListId(), 0u);
}

}  // namespace
