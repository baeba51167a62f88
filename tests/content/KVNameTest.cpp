// Names of world objects: the KVName functions, and the name members that
// every named class offers over its own name id.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "content/KVCharacter.h"
#include "content/KVCursor.h"
#include "content/KVHotSpot.h"
#include "content/KVIcons.h"
#include "content/KVName.h"
#include "content/KVNode.h"
#include "content/KVStdAction.h"
#include "content/KVTitle.h"
#include "content/KVViewPoint.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

class KVNameTest : public WorldFixture {
protected:
    // Owners hold the name id as uint32_t while objects are found by a signed id, hence the cast.
    // The reference Find returns is a temporary, so it is gone before the caller's next statement.
    bool NameExists(uint32_t id) { return !Find<KVName>(static_cast<int32_t>(id)).IsNull(); }
};

TEST_F(KVNameTest, MissingNamesReadAsTheEmptyText) {
    // Id 0 means no name, and 4711 is an id that nothing was stored under here. EXPECT_STREQ tells
    // a null pointer from "", so these checks also require that Text() is never null in these
    // cases.
    EXPECT_STREQ(GetNameText(fDatabase.get(), 0).Text(), "");
    EXPECT_STREQ(GetSecondNameText(fDatabase.get(), 0).Text(), "");
    EXPECT_STREQ(GetNameText(fDatabase.get(), 4711).Text(), "");
    EXPECT_STREQ(GetNameText(nullptr, 4711).Text(), "");
    ObjectRef<KVName> name = Add(new KVName("Harbour", String()));
    EXPECT_STREQ(GetNameText(fDatabase.get(), static_cast<uint32_t>(name->fID)).Text(), "Harbour");
    EXPECT_STREQ(GetSecondNameText(fDatabase.get(), static_cast<uint32_t>(name->fID)).Text(), "");
}

// The first text given to an owner without a name makes its KVName; the
// other text then goes into the same one.
TEST_F(KVNameTest, FirstTextMakesTheNameAndTheOtherReusesIt) {
    ObjectRef<KVNode> node = Add(new KVNode());
    // The second text goes first on purpose: it has to make the KVName by itself and leave the
    // first text empty, before SetName below fills the same one.
    node->SetSecondName("Quay");
    const uint32_t id = node->GetNameId();
    ASSERT_NE(id, 0u);
    EXPECT_STREQ(node->GetName().Text(), "");
    EXPECT_STREQ(node->GetSecondName().Text(), "Quay");

    node->SetName("Harbour");
    EXPECT_EQ(node->GetNameId(), id);
    const int32_t nodeId = node->fID;
    // Only the id is carried across Reopen. The reference is dropped first, and the node and its
    // texts are then looked up afresh.
    node.Reset();
    Reopen();
    node = Find<KVNode>(nodeId);
    ASSERT_FALSE(node.IsNull());
    EXPECT_EQ(node->GetNameId(), id);
    EXPECT_STREQ(node->GetName().Text(), "Harbour");
    EXPECT_STREQ(node->GetSecondName().Text(), "Quay");
}

// fSecondText picks the setter that runs after the name is gone, and with it the text expected to
// be filled.
struct GoneNameCase {
    const char* fName;
    bool fSecondText;
};

class KVNameGoneTest : public KVNameTest, public testing::WithParamInterface<GoneNameCase> {};

// An owner whose KVName was removed gets a new one holding the text instead
// of losing the text and its name id.
TEST_P(KVNameGoneTest, TextForANameThatIsGoneMakesANewName) {
    ObjectRef<KVNode> node = Add(new KVNode());
    node->SetName("Old");
    uint32_t old = node->GetNameId();
    {
        // The inner scope ends this reference to the removed KVName before NameExists looks for
        // its id.
        ObjectRef<KVName> name = Find<KVName>(static_cast<int32_t>(old));
        ASSERT_FALSE(name.IsNull());
        RemoveNameObject(fDatabase.get(), name.Get());
    }
    ASSERT_FALSE(NameExists(old));

    if (GetParam().fSecondText) {
        node->SetSecondName("Quay");
    } else {
        node->SetName("Harbour");
    }
    EXPECT_NE(node->GetNameId(), 0u);
    // The node still held the old id when the setter ran, so a nonzero id alone would not prove
    // that a new name was made.
    EXPECT_NE(node->GetNameId(), old);
    EXPECT_TRUE(NameExists(node->GetNameId()));
    // Nothing of "Old" is carried over: after SetSecondName("Quay") the name reads "" and the
    // second name "Quay"; after SetName("Harbour") it is the other way round.
    EXPECT_STREQ(node->GetName().Text(), GetParam().fSecondText ? "" : "Harbour");
    EXPECT_STREQ(node->GetSecondName().Text(), GetParam().fSecondText ? "Quay" : "");
}

INSTANTIATE_TEST_SUITE_P(Texts, KVNameGoneTest,
                         testing::Values(GoneNameCase{"Name", false}, GoneNameCase{"SecondText", true}),
                         [](const testing::TestParamInfo<GoneNameCase>& info) { return std::string(info.param.fName); });

TEST_F(KVNameTest, DeleteNameRemovesTheNameAndClearsTheFieldEvenWhenItIsGone) {
    // Two null texts and id 0 still make a KVName, and its id is returned.
    uint32_t field = SetNameTexts(fDatabase.get(), nullptr, nullptr, 0);
    const uint32_t id = field;
    ASSERT_TRUE(NameExists(id));
    DeleteName(fDatabase.get(), &field);
    EXPECT_EQ(field, 0u);
    EXPECT_FALSE(NameExists(id));

    // Puts the id of the deleted name back, so that DeleteName meets a field whose KVName no
    // longer exists. It must still set the field to 0.
    field = id;
    DeleteName(fDatabase.get(), &field);
    EXPECT_EQ(field, 0u);
}

// Without a database, or with its content store closed, a name can't be
// stored: the owner keeps the id it had.
TEST_F(KVNameTest, WithoutAStoreSettersChangeNothing) {
    KVNode node;
    // Any nonzero id would do. With 5, both a reset to 0 and a newly given id would show up.
    node.fNameId = 5;
    SetNameText(nullptr, "Harbour", &node, &node.fNameId);
    EXPECT_EQ(node.fNameId, 5u);
    EXPECT_FALSE(AddNameObject(nullptr, nullptr));

    // The database object stays alive and only its store is closed, so the calls below meet a
    // closed store, unlike the null database above.
    fDatabase->CommitContent();
    ASSERT_TRUE(fDatabase->Close());
    node.SetName("Harbour");
    node.SetSecondName("Quay");
    EXPECT_EQ(node.fNameId, 5u);
    EXPECT_STREQ(node.GetName().Text(), "");
    EXPECT_EQ(SetNameTexts(fDatabase.get(), nullptr, nullptr, 0), 0u);
}

// The setter is a plain function pointer, which the lambdas in the value list convert to because
// they capture nothing.
struct MarkCase {
    const char* fName;
    void (*fSet)(KVNode& node, const String& text);
};

class KVNameMarkTest : public KVNameTest, public testing::WithParamInterface<MarkCase> {};

// Both setters mark the owner changed, also when the text is the one it had.
TEST_P(KVNameMarkTest, SettersMarkTheOwnerChangedEvenForTheSameText) {
    ObjectRef<KVNode> node = Add(new KVNode());
    GetParam().fSet(*node.Get(), "Harbour");
    // The commit takes the mark of the first call away. Without a clean node here, kChanged after
    // the second call would prove nothing.
    fDatabase->CommitContent();
    ASSERT_EQ(node->Dirty(), CNeoPersist::kClean);
    GetParam().fSet(*node.Get(), "Harbour");
    EXPECT_EQ(node->Dirty(), CNeoPersist::kChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Setters, KVNameMarkTest,
    testing::Values(MarkCase{"Name", [](KVNode& node, const String& text) { node.SetName(text); }},
                    MarkCase{"SecondName", [](KVNode& node, const String& text) { node.SetSecondName(text); }}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.fName); });

// One row per named class: the constructor from texts, the readers and the
// name id, all through the class's own members.
struct NamedCase {
    // The functions work on CNeoPersist so that one test body serves every class. The readers cast
    // down unchecked, so a row's readers may only be given objects made by that row's fMake.
    const char* fName;
    CNeoPersist* (*fMake)(const String& name, const String& secondText, GameDatabase* database);
    SafeString (*fGetName)(CNeoPersist& object);
    SafeString (*fGetSecondName)(CNeoPersist& object);
    uint32_t (*fNameId)(CNeoPersist& object);
};

// T needs a constructor from two texts and a database, plus GetName, GetSecondName and GetNameId;
// a class lacking one of them fails to compile here.
template <class T>
NamedCase Named(const char* name) {
    return NamedCase{
        name,
        [](const String& text, const String& second, GameDatabase* database) -> CNeoPersist* {
            // The caller takes over the new object: one test hands it to Add, the other to an
            // adopting ObjectRef.
            return new T(text, second, database);
        },
        [](CNeoPersist& object) { return static_cast<T&>(object).GetName(); },
        [](CNeoPersist& object) { return static_cast<T&>(object).GetSecondName(); },
        [](CNeoPersist& object) { return static_cast<uint32_t>(static_cast<T&>(object).GetNameId()); }};
}

template <>
NamedCase Named<KVPlayer>(const char* name) {
    // The readers are those of the KVCharacter row, which work on a player as a KVCharacter. Only
    // fMake is replaced, as this constructor takes no database.
    NamedCase named = Named<KVCharacter>(name);
    // A player is always named on the current database.
    named.fMake = [](const String& text, const String& second, GameDatabase*) -> CNeoPersist* {
        return new KVPlayer(text, second);
    };
    return named;
}

class NamedClassTest : public WorldFixture, public testing::WithParamInterface<NamedCase> {};

TEST_P(NamedClassTest, ConstructorNamesTheObjectInOneNameThatIsStored) {
    const NamedCase& c = GetParam();
    ObjectRef<CNeoPersist> object = Add(c.fMake("Harbour", "Quay", fDatabase.get()));
    const uint32_t nameId = c.fNameId(*object.Get());
    ASSERT_NE(nameId, 0u);
    // Class id and object id are both needed to find the object again, so they are read while the
    // reference is still held.
    const int32_t classId = object->ClassId();
    const int32_t id = object->fID;
    object.Reset();
    Reopen();

    object = FindContentObject(classId, id, fDatabase.get());
    ASSERT_FALSE(object.IsNull());
    EXPECT_EQ(c.fNameId(*object.Get()), nameId);
    EXPECT_STREQ(c.fGetName(*object.Get()).Text(), "Harbour");
    EXPECT_STREQ(c.fGetSecondName(*object.Get()).Text(), "Quay");
}

TEST_P(NamedClassTest, WithoutADatabaseTheObjectHasNoName) {
    const NamedCase& c = GetParam();
    // Passing nullptr to fMake is not enough, since the KVPlayer row ignores that argument. The
    // current database has to be gone as well, which the next line checks.
    fDatabase.reset();
    ASSERT_EQ(CurrentGameDatabase(), nullptr);
    ObjectRef<CNeoPersist> object(c.fMake("Harbour", "Quay", nullptr), kAdoptRef);
    EXPECT_EQ(c.fNameId(*object.Get()), 0u);
    EXPECT_STREQ(c.fGetName(*object.Get()).Text(), "");
}

// A further named class needs just one more row to go through both tests. The label becomes part
// of the test name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Classes, NamedClassTest,
                         testing::Values(Named<KVTitle>("Title"), Named<KVNode>("Node"),
                                         Named<KVLocaton>("Location"), Named<KVViewPoint>("ViewPoint"),
                                         Named<KVCursor>("Cursor"), Named<KVCharacter>("Character"),
                                         Named<KVPlayer>("Player"), Named<KVHotSpot>("HotSpot"),
                                         Named<KVActionIcon>("ActionIcon"), Named<KVEmotionIcon>("EmotionIcon"),
                                         Named<KVEvidenceIcon>("EvidenceIcon"), Named<KVIdeaIcon>("IdeaIcon"),
                                         Named<KVInventory>("Inventory"), Named<KVStdAction>("StdAction")),
                         [](const testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.fName); });

}  // namespace
