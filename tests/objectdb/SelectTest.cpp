/*
 * Exercises the selects that search an index: conditions that compare a leaf entry, or an object
 * itself, with a wanted value and answer 1 when the subject sorts below, 2 when it matches and 4
 * when it sorts above. The first half feeds one-entry leaves to single, composite, object and
 * class selects, then checks how an AND is fitted to an index's key tags. The second half writes
 * selects to a test store, compares the bytes and reads them back through the class registry.
 * CurrentKeyTag, the shared ID key and both registries are global, so tests that change them put
 * them back.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/Persist.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

constexpr uint32_t kAge = NeoCode("age ");
constexpr uint32_t kIDTag = DatabaseSelect::kIDKind;

// An object with an "age " attribute, of any class.
class AgedObject : public CNeoPersist {
public:
    // fID belongs to the base class, so it is assigned in the body and not in the initialiser
    // list.
    AgedObject(int32_t classId, int32_t id, int32_t age) : fClass(classId), fAge(age) { fID = id; }

    int32_t ClassId() const override { return fClass; }
    bool GetAttribute(uint32_t tag, uint32_t type, void* value) override {
        if (tag != kAge) return CNeoPersist::GetAttribute(tag, type, value);
        ConvertValue(&fAge, kValueLong, value, type);
        return true;
    }

    int32_t fClass;
    int32_t fAge;
};

// A leaf whose entries are (age, ID) pairs, with an object each when given.
class AgeLeaf : public CNeoArrayNode {
public:
    struct Entry {
        int32_t fAge;
        int32_t fID;
        CNeoPersist* fObject = nullptr;
    };

    // The base is constructed before fEntries, so the size is taken while the argument still holds
    // its entries; only then are they moved.
    explicit AgeLeaf(std::vector<Entry> entries)
        : CNeoArrayNode(static_cast<int16_t>(entries.size()), true, nullptr), fEntries(std::move(entries)) {}

    void* EntryAt(int16_t index) override { return &fEntries[index]; }
    bool GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) override {
        const Entry& entry = fEntries.at(index);
        if (tag == kAge) {
            ConvertValue(&entry.fAge, kValueLong, value, type);
        } else if (tag == kIDTag) {
            ConvertValue(&entry.fID, kValueLong, value, type);
        } else {
            // False means the leaf has no such attribute and value is left untouched. The select
            // then compares as if the attribute were 0, as the case MissingAttributeReadsZero
            // expects.
            return false;
        }
        return true;
    }
    // The pointer is only lent: the leaf takes no reference, so the objects must outlive it. Null
    // stands for an entry without an object.
    CNeoPersist* ObjectAt(int16_t index) override { return fEntries.at(index).fObject; }

    std::vector<Entry> fEntries;
};

// Compares select with a leaf of one entry; answers {code, outcome}.
std::pair<int32_t, int32_t> CompareOne(DatabaseSelect& select, AgeLeaf::Entry entry) {
    AgeLeaf leaf({entry});
    // -1 is no answer a select gives, so finding it afterwards shows that Compare never wrote the
    // outcome.
    int32_t outcome = -1;
    const int32_t code = select.Compare(&leaf, 0, outcome);
    return {code, outcome};
}

// The mask says which comparison results count as a match: 1 for below, 2 for equal, 4 for above,
// added together for combinations such as 6, at least, and 3, at most.
std::unique_ptr<DatabaseSelect> LongSelect(uint32_t kind, int32_t value, uint32_t mask) {
    auto select = std::make_unique<CNeoLongSelect>(kind, value);
    select->fMatchMask = mask;
    return select;
}

// --- The mask rule -------------------------------------------------------

struct MaskCase {
    const char* name;
    // A function and not a select, because the parameter list is built once and each test needs to
    // own a select of its own.
    std::function<std::unique_ptr<DatabaseSelect>()> make;
    int32_t entryAge;
    int32_t entryID;
    int32_t code;
};

// GoogleTest finds this overload through the argument's type and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class SelectMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(SelectMaskTest, AnswersTheMaskedCodeAndStoresItAsOutcome) {
    const MaskCase& c = GetParam();
    std::unique_ptr<DatabaseSelect> select = c.make();
    const auto [code, outcome] = CompareOne(*select, {c.entryAge, c.entryID});
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(outcome, c.code);
}

// A result whose bit is in the mask answers 2. Otherwise the answer tells where the entry lies
// from the matches: with value 7 and mask 1, an entry of 7 is equal but not wanted, and since the
// matches lie below it the answer is 4; with mask 4 the same entry answers 1. The two high-key
// cases store the same bits, 0x80000000: unsigned that is above 0x7FFFFFFF and answers 4, signed
// it is the smallest long and answers 1.
INSTANTIATE_TEST_SUITE_P(
    Selects, SelectMaskTest,
    testing::Values(
        MaskCase{"EqualBelow", [] { return LongSelect(kAge, 7, 2); }, 3, 0, 1},
        MaskCase{"EqualAbove", [] { return LongSelect(kAge, 7, 2); }, 9, 0, 4},
        MaskCase{"EqualMatch", [] { return LongSelect(kAge, 7, 2); }, 7, 0, 2},
        MaskCase{"LessThanAbove", [] { return LongSelect(kAge, 7, 1); }, 9, 0, 4},
        MaskCase{"LessThanBelow", [] { return LongSelect(kAge, 7, 1); }, 3, 0, 2},
        MaskCase{"LessThanEqual", [] { return LongSelect(kAge, 7, 1); }, 7, 0, 4},
        MaskCase{"GreaterThanBelow", [] { return LongSelect(kAge, 7, 4); }, 3, 0, 1},
        MaskCase{"GreaterThanAbove", [] { return LongSelect(kAge, 7, 4); }, 9, 0, 2},
        MaskCase{"GreaterThanEqual", [] { return LongSelect(kAge, 7, 4); }, 7, 0, 1},
        MaskCase{"AtLeastBelow", [] { return LongSelect(kAge, 7, 6); }, 3, 0, 1},
        MaskCase{"AtMostAbove", [] { return LongSelect(kAge, 7, 3); }, 9, 0, 4},
        MaskCase{"NegativeValuesAreSigned", [] { return LongSelect(kAge, -1, 2); }, 1, 0, 4},
        MaskCase{"IDSelect", [] { return std::make_unique<CNeoIDSelect>(12); }, 0, 10, 1},
        MaskCase{"IDZeroMatchesAll", [] { return std::make_unique<CNeoIDSelect>(0); }, 0, 10, 2},
        MaskCase{"IDZeroMatchesAllEvenZero", [] { return std::make_unique<CNeoIDSelect>(0); }, 0, 0, 2},
        MaskCase{"ULongHighKeyIsGreater",
                 [] { return std::make_unique<CNeoULongSelect>(kAge, 0x7FFFFFFFu); },
                 static_cast<int32_t>(0x80000000u), 0, 4},
        MaskCase{"LongHighKeyIsLess", [] { return LongSelect(kAge, 0x7FFFFFFF, 2); },
                 static_cast<int32_t>(0x80000000u), 0, 1},
        MaskCase{"MissingAttributeReadsZero", [] { return LongSelect(NeoCode("none"), 5, 2); }, 9, 0, 1}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST(SelectCompare, SubjectIndexComparesTheSubjectsOwnAttribute) {
    AgedObject object(90, 4, 30);
    CNeoLongSelect select(kAge, 20);
    int32_t outcome = 0;
    // With kSubjectIndex the first argument is the object to test and not a node holding entries,
    // so its own age of 30 is compared with 20.
    EXPECT_EQ(select.Compare(&object, DatabaseSelect::kSubjectIndex, outcome), 4);
    EXPECT_EQ(outcome, 4);
    select.fValue = 30;
    EXPECT_EQ(select.Compare(&object, DatabaseSelect::kSubjectIndex, outcome), 2);
}

// --- Long-index key ------------------------------------------------------

struct KeyCase {
    const char* name;
    int32_t keyID;
    int32_t entryAge;
    int32_t entryID;
    int32_t code;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class LongKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(LongKeyTest, OrdersByValueThenByID) {
    const KeyCase& c = GetParam();
    // The wanted value is always 5; the cases vary the key's ID and the entry.
    CNeoLongKey key(kAge, 5, c.keyID);
    const auto [code, outcome] = CompareOne(key, {c.entryAge, c.entryID});
    EXPECT_EQ(code, c.code);
    // Both parts lead: the outcome is the last part compared.
    EXPECT_EQ(outcome, c.code);
}

// The value decides first, and the ID only breaks ties: age 4 with ID 99 answers 1 although 99 is
// above 12. A key ID of 0 matches any ID, so such a key finds entries by value alone.
INSTANTIATE_TEST_SUITE_P(Selects, LongKeyTest,
                         testing::Values(KeyCase{"SmallerIDSameValue", 12, 5, 10, 1},
                                         KeyCase{"SameValueSameID", 12, 5, 12, 2},
                                         KeyCase{"LargerIDSameValue", 12, 5, 14, 4},
                                         KeyCase{"SmallerValueAnyID", 12, 4, 99, 1},
                                         KeyCase{"LargerValueAnyID", 12, 6, 1, 4},
                                         KeyCase{"KeyWithoutIDMatchesAnyID", 0, 5, 10, 2}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(LongKey, TakesTheCurrentKeyTagAndOwnsNothingItCannotDelete) {
    // The two-argument constructor of the key takes its tag from this global. SavedValue sets it
    // for the test and puts the old value back at the end of the scope.
    SavedValue<uint32_t> tag(&CurrentKeyTag, kAge);
    auto* key = new CNeoLongKey(5, 12);
    EXPECT_EQ(key->Kind(), DatabaseSelect::kAndKind);
    ASSERT_EQ(key->Count(), 2);
    EXPECT_EQ(key->PartAt(0)->Kind(), kAge);
    EXPECT_EQ(key->PartAt(1)->Kind(), kIDTag);
    EXPECT_EQ(key->fLeadingCount, 2);
    // A long index is ordered by value and then by ID, so the parts of its key have to stay in
    // that order.
    EXPECT_FALSE(key->IsReorderable());
    EXPECT_EQ(key->PrimarySelect(), &key->fValuePart);
    // Destroying it must not free the embedded parts (the sanitizer watches).
    key->SwapParts(0, 1);
    // After the swap the ID part stands first, so the key cannot tell its embedded parts by their
    // position. Deleting through the base type also relies on a virtual destructor.
    delete static_cast<DatabaseSelect*>(key);
}

// --- AND and OR ----------------------------------------------------------

struct CompositeCase {
    const char* name;
    std::function<std::unique_ptr<CNeoCompositeSelect>()> make;
    int32_t entryAge;
    int32_t entryID;
    int32_t code;
    int32_t outcome;  // -1: left as it was
};

void PrintTo(const CompositeCase& c, std::ostream* os) { *os << c.name; }

// The composite owns what AddPart accepts, which is why each part is released into it. The leading
// count says how many parts, from the front, may write the outcome.
std::unique_ptr<CNeoCompositeSelect> AndOf(std::vector<std::unique_ptr<DatabaseSelect>> parts, int16_t leading,
                                           uint32_t mask = 2) {
    auto select = std::make_unique<CNeoAndSelect>();
    for (auto& part : parts) EXPECT_TRUE(select->AddPart(part.release()));
    select->fLeadingCount = leading;
    select->fMatchMask = mask;
    return select;
}

std::unique_ptr<CNeoCompositeSelect> OrOf(std::vector<std::unique_ptr<DatabaseSelect>> parts, uint32_t mask = 2) {
    auto select = std::make_unique<CNeoOrSelect>();
    for (auto& part : parts) EXPECT_TRUE(select->AddPart(part.release()));
    select->fMatchMask = mask;
    return select;
}

// An initialiser list would have to copy its elements, which unique_ptr forbids, so the raw
// pointers are wrapped one by one. Each argument must be an owning pointer; no arguments give an
// empty list.
template <typename... T>
std::vector<std::unique_ptr<DatabaseSelect>> Parts(T... parts) {
    std::vector<std::unique_ptr<DatabaseSelect>> list;
    (list.emplace_back(parts), ...);
    return list;
}

// Returns an owning raw pointer, meant to be handed straight to a composite, to Parts or to a
// smart pointer.
DatabaseSelect* Age(int32_t value, uint32_t mask = 2) { return LongSelect(kAge, value, mask).release(); }
DatabaseSelect* ID(int32_t value) { return new CNeoIDSelect(value); }

class CompositeCompareTest : public testing::TestWithParam<CompositeCase> {};

TEST_P(CompositeCompareTest, MapsTheFinalCodeAndSetsTheOutcome) {
    const CompositeCase& c = GetParam();
    std::unique_ptr<CNeoCompositeSelect> select = c.make();
    const auto [code, outcome] = CompareOne(*select, {c.entryAge, c.entryID});
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(outcome, c.outcome);
}

// An AND goes through its parts until one does not match. For entry (5, 10), Age(5) answers 2 and
// ID(12) answers 1; with one leading part the outcome stays 2 while the code is 1. An OR goes on
// until one matches, and its outcome comes from the first part: Age(3) gives 4, then Age(5) gives
// code 2. The composite's own mask is applied to the code last and leaves the outcome alone, so a
// part's 1 becomes 2 under mask 1.
INSTANTIATE_TEST_SUITE_P(
    Selects, CompositeCompareTest,
    testing::Values(
        CompositeCase{"AndAllMatch", [] { return AndOf(Parts(Age(5), ID(10)), 2); }, 5, 10, 2, 2},
        // Only the leading parts set the outcome; the code is the last part's.
        CompositeCase{"AndOneLeadingPart", [] { return AndOf(Parts(Age(5), ID(12)), 1); }, 5, 10, 1, 2},
        CompositeCase{"AndNoLeadingCountCountsAsOne", [] { return AndOf(Parts(Age(5), ID(12)), 0); }, 5, 10, 1, 2},
        CompositeCase{"AndTwoLeadingParts", [] { return AndOf(Parts(Age(5), ID(12)), 2); }, 5, 10, 1, 1},
        CompositeCase{"AndStopsAtFirstMiss", [] { return AndOf(Parts(Age(9), ID(1)), 2); }, 5, 10, 1, 1},
        CompositeCase{"AndOwnMaskHitsTheCode", [] { return AndOf(Parts(Age(9)), 1, 1); }, 5, 10, 2, 1},
        CompositeCase{"AndOwnMaskWithoutEqual", [] { return AndOf(Parts(Age(5)), 1, 4); }, 5, 10, 1, 2},
        CompositeCase{"AndOwnMaskLessWithoutEqual", [] { return AndOf(Parts(Age(5)), 1, 1); }, 5, 10, 4, 2},
        CompositeCase{"AndEmptyMatches", [] { return AndOf(Parts(), 0); }, 5, 10, 2, -1},
        CompositeCase{"OrSecondPartMatches", [] { return OrOf(Parts(Age(3), Age(5))); }, 5, 10, 2, 4},
        CompositeCase{"OrNonePartMatches", [] { return OrOf(Parts(Age(3), Age(9))); }, 5, 10, 1, 4},
        CompositeCase{"OrFirstPartMatches", [] { return OrOf(Parts(Age(5), Age(9))); }, 5, 10, 2, 2},
        CompositeCase{"OrEmptyAnswersZero", [] { return OrOf(Parts()); }, 5, 10, 0, -1},
        CompositeCase{"OrEmptyUnderLessMask", [] { return OrOf(Parts(), 1); }, 5, 10, 4, -1}),
    [](const testing::TestParamInfo<CompositeCase>& info) { return std::string(info.param.name); });

// --- Composite parts -----------------------------------------------------

TEST(CompositeParts, AFifthPartFailsAndStaysTheCallers) {
    CNeoAndSelect select;
    for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(select.AddPart(Age(i)));
    // The test keeps ownership and passes only get(), because a refused part is not taken over;
    // releasing it into AddPart would leak it.
    std::unique_ptr<DatabaseSelect> fifth(Age(4));
    bool added = true;
    EXPECT_EQ(CNeoFailure::Try([&] { added = select.AddPart(fifth.get()); }), CNeoFailure::kBadData);
    EXPECT_EQ(select.Count(), 4);
    // Without a frame it fails all the same.
    EXPECT_THROW(select.AddPart(fifth.get()), CNeoFailureError);
    EXPECT_EQ(select.Count(), 4);
}

TEST(CompositeParts, InsertRemoveAndSwapKeepTheOrder) {
    CNeoOrSelect select;
    DatabaseSelect* a = Age(1);
    DatabaseSelect* b = Age(2);
    DatabaseSelect* c = Age(3);
    select.AddPart(a);
    select.AddPart(c);
    // Inserting at index 1 moves c up to 2, which gives a, b, c although c was added before b.
    select.AddPart(b, 1);
    EXPECT_EQ(select.PartAt(0), a);
    EXPECT_EQ(select.PartAt(1), b);
    EXPECT_EQ(select.PartAt(2), c);
    EXPECT_EQ(select.PrimarySelect(), a);

    // RemovePart hands ownership back to the caller, hence the unique_ptr. The remaining parts
    // move down, and an index past the end answers null, here and in PartAt.
    std::unique_ptr<DatabaseSelect> removed(select.RemovePart(0));
    EXPECT_EQ(removed.get(), a);
    EXPECT_EQ(select.Count(), 2);
    EXPECT_EQ(select.PartAt(0), b);
    EXPECT_EQ(select.PartAt(1), c);
    EXPECT_EQ(select.PartAt(2), nullptr);
    EXPECT_EQ(select.RemovePart(5), nullptr);

    select.SwapParts(0, 1);
    EXPECT_EQ(select.PartAt(0), c);
    // 15 for the composite itself and 16 for each of its two long selects.
    EXPECT_EQ(select.StoredSize(), 15 + 16 + 16);
}

TEST(CompositeParts, EmptyCompositeIsItsOwnPrimarySelect) {
    CNeoAndSelect select;
    // With no part to lead the search, the composite answers itself, so a caller gets a select and
    // not null.
    EXPECT_EQ(select.PrimarySelect(), &select);
    EXPECT_EQ(select.StoredSize(), 15);
}

TEST(RangeSelect, MakesItsPartsAtLeastAndAtMost) {
    // The range sets the masks of the parts it is given: Age makes them with 2, and they become 6
    // and 3. Both ends belong to the range, so 3 and 6 match, while 2 answers 1 from the lower
    // part and 7 answers 4 from the upper.
    CNeoRangeSelect range(Age(3), Age(6));
    EXPECT_EQ(range.Kind(), DatabaseSelect::kAndKind);
    EXPECT_EQ(range.PartAt(0)->fMatchMask, 6u);
    EXPECT_EQ(range.PartAt(1)->fMatchMask, 3u);
    EXPECT_EQ(CompareOne(range, {2, 0}).first, 1);
    EXPECT_EQ(CompareOne(range, {3, 0}).first, 2);
    EXPECT_EQ(CompareOne(range, {6, 0}).first, 2);
    EXPECT_EQ(CompareOne(range, {7, 0}).first, 4);
}

// --- Object and class selects -------------------------------------------

TEST(ObjectSelect, MatchesOnlyItsObjectAndHoldsAReference) {
    AgedObject mine(90, 1, 0);
    AgedObject other(90, 2, 0);
    {
        CNeoObjectSelect select(&mine);
        // A new object starts with one reference, and the select adds its own. The inner block
        // destroys the select, so that the count can be seen to return to 1.
        EXPECT_EQ(mine.fRefCnt, 2);
        AgeLeaf leaf({{0, 1, &mine}, {0, 2, &other}, {0, 3, nullptr}});
        int32_t outcome = 0;
        EXPECT_EQ(select.Compare(&leaf, 0, outcome), 2);
        EXPECT_EQ(outcome, 2);
        const int32_t otherCode = select.Compare(&leaf, 1, outcome);
        // Objects are ordered by address, and the placement of two locals is not fixed, so the
        // expected code is worked out from the addresses themselves.
        EXPECT_EQ(otherCode, &other < &mine ? 1 : 4);
        EXPECT_EQ(select.Compare(&leaf, 2, outcome), 1);  // no object sorts first
        EXPECT_EQ(select.Compare(&mine, DatabaseSelect::kSubjectIndex, outcome), 2);
    }
    EXPECT_EQ(mine.fRefCnt, 1);
}

struct ClassCase {
    const char* name;
    int32_t selectClass;
    bool subclasses;
    // An entry without an object has no class to test.
    int32_t objectClass;  // 0: the entry has no object
    int32_t code;
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class ClassSelectTest : public testing::TestWithParam<ClassCase> {
protected:
    // The fixture's members are built before SetUp runs, so fRegistry has recorded the registry by
    // the time these two classes join it. Class 91 is made a child of 90, and neither gets a
    // factory because no object is created through them.
    void SetUp() override {
        new CNeoMetaClass(90, 1, "Base", nullptr, nullptr, kNeoNullTag);
        new CNeoMetaClass(91, 90, "Derived", nullptr, nullptr, kNeoNullTag);
    }

    RegistrySnapshot fRegistry;
};

TEST_P(ClassSelectTest, MatchesTheClassOrItsDescendantsAndIgnoresTheMask) {
    const ClassCase& c = GetParam();
    AgedObject object(c.objectClass, 1, 0);
    CNeoClassSelect select(c.selectClass, c.subclasses);
    // Under the mask rule a match with mask 1 would turn into 4; the expected 2 shows that a class
    // select does not apply it.
    select.fMatchMask = 1;
    AgeLeaf leaf({{0, 1, c.objectClass != 0 ? &object : nullptr}});
    int32_t outcome = -1;
    EXPECT_EQ(select.Compare(&leaf, 0, outcome), c.code);
    EXPECT_EQ(outcome, c.code);
}

// The answer is only 2 or 0, since classes have no order to search by. Class 95 is not registered,
// so no chain of parents leads from it to 90.
INSTANTIATE_TEST_SUITE_P(Selects, ClassSelectTest,
                         testing::Values(ClassCase{"SameClass", 90, false, 90, 2},
                                         ClassCase{"DerivedWithSubclasses", 90, true, 91, 2},
                                         ClassCase{"DerivedWithoutSubclasses", 90, false, 91, 0},
                                         ClassCase{"BaseIsNoDerived", 91, true, 90, 0},
                                         ClassCase{"UnregisteredClass", 90, true, 95, 0},
                                         ClassCase{"NoObject", 90, true, 0, 0}),
                         [](const testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

// --- Key analysis and the ID key maker ----------------------------------

struct AnalysisCase {
    const char* name;
    std::vector<uint32_t> partKinds;
    bool reorderable;
    std::vector<uint32_t> tags;  // "null" is appended
    // How many parts, from the front, can be used with the index; the same number must end up in
    // fLeadingCount.
    int16_t used;
    std::vector<uint32_t> kindsAfter;
};

void PrintTo(const AnalysisCase& c, std::ostream* os) { *os << c.name; }

class KeyAnalysisTest : public testing::TestWithParam<AnalysisCase> {};

TEST_P(KeyAnalysisTest, CountsAndBringsForwardTheUsableParts) {
    const AnalysisCase& c = GetParam();
    CNeoAndSelect select;
    for (uint32_t kind : c.partKinds) select.AddPart(LongSelect(kind, 1, 2).release());
    select.SetReorderable(c.reorderable);
    // The parameter is constant and AnalyseKey reads tags up to a null tag, so the list is copied
    // and its end mark added.
    std::vector<uint32_t> tags = c.tags;
    tags.push_back(kNeoNullTag);
    EXPECT_EQ(CNeoAndSelect::AnalyseKey(&select, tags.data()), c.used);
    EXPECT_EQ(select.fLeadingCount, c.used);
    std::vector<uint32_t> kinds;
    for (int16_t i = 0; i < select.Count(); ++i) kinds.push_back(select.PartAt(i)->Kind());
    EXPECT_EQ(kinds, c.kindsAfter);
}

constexpr uint32_t kName = NeoCode("name");

// Tags are taken in index order, and each needs a part of its kind at the next position. With
// parts name, age, ID and tags age, ID, a reorderable AND moves age and ID to the front and counts
// 2, while a fixed one finds name first and counts 0. A tag that no part has ends the count at
// once: for tags name, age the age part is not used, because an index cannot be searched by its
// second tag alone.
INSTANTIATE_TEST_SUITE_P(
    Selects, KeyAnalysisTest,
    testing::Values(
        AnalysisCase{"InOrder", {kAge, kIDTag}, false, {kAge, kIDTag}, 2, {kAge, kIDTag}},
        AnalysisCase{"OutOfPlaceStopsWhenFixed", {kName, kAge, kIDTag}, false, {kAge, kIDTag}, 0,
                     {kName, kAge, kIDTag}},
        AnalysisCase{"OutOfPlaceMovesWhenReorderable", {kName, kAge, kIDTag}, true, {kAge, kIDTag}, 2,
                     {kAge, kIDTag, kName}},
        AnalysisCase{"IDFirstForAnIDIndex", {kAge, kIDTag}, true, {kIDTag}, 1, {kIDTag, kAge}},
        AnalysisCase{"IDOutOfPlaceFixed", {kAge, kIDTag}, false, {kIDTag}, 0, {kAge, kIDTag}},
        AnalysisCase{"MissingTagEndsTheRound", {kAge, kIDTag}, true, {kName, kAge}, 0, {kAge, kIDTag}},
        AnalysisCase{"PartsUsedUp", {kAge}, false, {kAge, kIDTag}, 1, {kAge}},
        AnalysisCase{"NoTags", {kAge}, false, {}, 0, {kAge}}),
    [](const testing::TestParamInfo<AnalysisCase>& info) { return std::string(info.param.name); });

TEST(KeyAnalysis, ANestedAndThatQualifiesCounts) {
    CNeoAndSelect select;
    select.AddPart(Age(1));
    auto* nested = new CNeoAndSelect();
    nested->AddPart(ID(3));
    // The outer AND now owns the nested one; the pointer stays valid for the check below as long
    // as select lives.
    select.AddPart(nested);
    const uint32_t tags[] = {kAge, kIDTag, kNeoNullTag};
    // Age takes the first tag. The nested AND takes the second because its own analysis against
    // the remaining tag counts at least one part.
    EXPECT_EQ(CNeoAndSelect::AnalyseKey(&select, tags), 2);
    EXPECT_EQ(nested->fLeadingCount, 1);
}

TEST(KeyAnalysis, ASelectThatIsNoAndAnswersZero) {
    CNeoOrSelect orSelect;
    orSelect.AddPart(Age(1));
    CNeoLongSelect age(kAge, 1);
    const uint32_t tags[] = {kAge, kNeoNullTag};
    EXPECT_EQ(CNeoAndSelect::AnalyseKey(&orSelect, tags), 0);
    // The age select has the kind the tag asks for, yet it answers 0 too: only an AND has parts to
    // count.
    EXPECT_EQ(CNeoAndSelect::AnalyseKey(&age, tags), 0);
}

struct CanSearchCase {
    const char* name;
    uint32_t keyTag;
    std::function<std::unique_ptr<DatabaseSelect>()> make;
    // The maker returns a uintptr_t, because the same function answers a score for one request and
    // a pointer for another.
    uintptr_t answer;
};

void PrintTo(const CanSearchCase& c, std::ostream* os) { *os << c.name; }

class IDKeyMakerCanSearchTest : public testing::TestWithParam<CanSearchCase> {};

TEST_P(IDKeyMakerCanSearchTest, ScoresTheSelect) {
    const CanSearchCase& c = GetParam();
    SavedValue<uint32_t> tag(&CurrentKeyTag, c.keyTag);
    // An empty function stands for a search without any select, which is passed on as null.
    std::unique_ptr<DatabaseSelect> select = c.make ? c.make() : nullptr;
    EXPECT_EQ(IDKeyMaker(kCanSearchRequest, select.get(), 0, 0), c.answer);
}

std::unique_ptr<DatabaseSelect> KeyOf(bool reorderable) {
    auto key = std::make_unique<CNeoLongKey>(kAge, 5, 12);
    key->SetReorderable(reorderable);
    return key;
}

// Under the null tag the entries are ordered by ID. A long key leads with its value, so it scores
// 0 when fixed and 1 when its ID part may move to the front. Under the age tag the same key scores
// 2, one for each part in index order, and a plain age select scores 1.
INSTANTIATE_TEST_SUITE_P(
    Selects, IDKeyMakerCanSearchTest,
    testing::Values(CanSearchCase{"NoSelect", kNeoNullTag, nullptr, 1},
                    CanSearchCase{"IDSelectOnNullTag", kNeoNullTag, [] { return std::make_unique<CNeoIDSelect>(4); }, 1},
                    CanSearchCase{"AgeSelectOnNullTag", kNeoNullTag, [] { return LongSelect(kAge, 1, 2); }, 0},
                    CanSearchCase{"LongKeyFixedOnNullTag", kNeoNullTag, [] { return KeyOf(false); }, 0},
                    CanSearchCase{"LongKeyReorderableOnNullTag", kNeoNullTag, [] { return KeyOf(true); }, 1},
                    CanSearchCase{"LongKeyOnItsOwnTag", kAge, [] { return KeyOf(false); }, 2},
                    CanSearchCase{"AgeSelectOnItsOwnTag", kAge, [] { return LongSelect(kAge, 1, 2); }, 1}),
    [](const testing::TestParamInfo<CanSearchCase>& info) { return std::string(info.param.name); });

TEST(IDKeyMaker, SharesOneKeyWhileItIsFree) {
    AgedObject first(90, 21, 0);
    AgedObject second(90, 22, 0);
    // The shared key belongs to the whole process, so a key left alive by an earlier test would
    // make the checks below meaningless; the test stops here in that case.
    ASSERT_FALSE(CNeoIDKey::SharedKeyInUse());
    auto* a = reinterpret_cast<DatabaseSelect*>(IDKeyMaker(kMakeKeyRequest, &first, 0, 0));
    EXPECT_TRUE(CNeoIDKey::SharedKeyInUse());
    // The shared key is still held, so this request gets a separate key. Both must keep their own
    // value, which the checks for 21 and 22 show.
    auto* b = reinterpret_cast<DatabaseSelect*>(IDKeyMaker(kMakeKeyRequest, &second, 0, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(static_cast<CNeoIDSelect*>(a)->fValue, 21);
    EXPECT_EQ(static_cast<CNeoIDSelect*>(b)->fValue, 22);
    EXPECT_EQ(a->Kind(), kIDTag);
    EXPECT_EQ(a->fMatchMask, 2u);
    // Deleting the shared key marks it free for the next request, which then gets the same address
    // back.
    delete a;
    EXPECT_FALSE(CNeoIDKey::SharedKeyInUse());
    auto* c = reinterpret_cast<DatabaseSelect*>(IDKeyMaker(kMakeKeyRequest, &first, 0, 0));
    EXPECT_EQ(c, a);  // the shared one again
    delete b;
    delete c;
    EXPECT_FALSE(CNeoIDKey::SharedKeyInUse());
}

TEST(IDKeyMaker, TheKeyOfAnObjectWithoutIDMatchesEveryEntry) {
    AgedObject fresh(90, 0, 0);
    std::unique_ptr<DatabaseSelect> key(reinterpret_cast<DatabaseSelect*>(IDKeyMaker(kMakeKeyRequest, &fresh, 0, 0)));
    ASSERT_NE(key, nullptr);
    // The object's ID of 0 becomes the key's value, and an ID select for 0 matches any entry, here
    // 1, 7 and 1000.
    for (int32_t id : {1, 7, 1000}) EXPECT_EQ(CompareOne(*key, {0, id}).first, 2) << id;
    // Without an object there is no key to make, and an unknown request is answered with 0 as
    // well, so a caller must test for 0 before using the result as a pointer.
    EXPECT_EQ(IDKeyMaker(kMakeKeyRequest, nullptr, 0, 0), 0u);
    EXPECT_EQ(IDKeyMaker(NeoCode("what"), &fresh, 0, 0), 0u);
}

// --- Stored forms --------------------------------------------------------

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    // The arguments are ints so that characters, masks and loop counters can be mixed; placed
    // straight into a byte list, a variable int would not compile.
    std::vector<uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Header of an attribute select: class tag, mask, kind, empty list count, flag.
std::vector<uint8_t> Header(const char* classTag, int mask, const char* kind, bool matchesAll) {
    // 15 bytes: four of class tag, a big-endian mask in four, four of kind, two of count and one
    // flag. A mask of 6 gives 0, 0, 0, 6. The value follows as four more bytes unless the flag is
    // 0xFF.
    return Bytes({classTag[0], classTag[1], classTag[2], classTag[3], 0, 0, 0, mask, kind[0], kind[1], kind[2],
                  kind[3], 0, 0, matchesAll ? 0xFF : 0x00});
}

// Writes and reads selects through a file stream of a test database, from
// the end of its header on.
class StoredSelectTest : public testing::Test {
protected:
    static constexpr uint32_t kStart = TestObjectStore::kHeaderLength;

    CNeoContainerStream* Stream() { return fStore.GetStream(); }

    std::vector<uint8_t> Write(const std::function<void(CNeoStream*)>& write) {
        // Each write starts at the same place and overwrites the one before, so the stream's mark
        // afterwards gives the length of what was written.
        Stream()->SetMark(kStart);
        EXPECT_EQ(CNeoFailure::Try([&] { write(Stream()); }), 0);
        const uint32_t end = Stream()->GetMark();
        return fStore.FileBytes(kStart, end - kStart);
    }
    std::vector<uint8_t> Write(DatabaseSelect& select) {
        return Write([&](CNeoStream* stream) { select.WriteTo(stream); });
    }
    // Reads one select back from the start; the failure code, 0 when none.
    int32_t Read(std::unique_ptr<DatabaseSelect>& read) {
        Stream()->SetMark(kStart);
        // Stays null when reading fails, so reset also clears a select that the caller's pointer
        // still held from before.
        StreamSelect* raw = nullptr;
        const int32_t failed = CNeoFailure::Try([&] { raw = Stream()->ReadSelect(kNeoNullTag); });
        read.reset(static_cast<DatabaseSelect*>(raw));
        return failed;
    }
    // Puts hand-made bytes where Read expects a select, for records that the select classes would
    // not write themselves.
    void Replace(const std::vector<uint8_t>& bytes) {
        Write([&](CNeoStream* stream) { stream->WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), 0); });
    }

    TestObjectStore fStore;
};

struct StoredCase {
    const char* name;
    std::function<std::unique_ptr<DatabaseSelect>()> make;
    std::vector<uint8_t> bytes;
    uint32_t kind;
    uint32_t mask;
    bool matchesAll;
    bool unsignedValue;
    // Wide enough for both -2 and 0xFFFFFFFE; the test narrows it to the type of the select it got
    // back.
    int64_t value;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredAttributeSelectTest : public StoredSelectTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredAttributeSelectTest, WritesTheGoldenBytesAndReadsTheSelectBack) {
    const StoredCase& c = GetParam();
    std::unique_ptr<DatabaseSelect> select = c.make();
    EXPECT_EQ(Write(*select), c.bytes);

    std::unique_ptr<DatabaseSelect> read;
    ASSERT_EQ(Read(read), 0);
    ASSERT_NE(read, nullptr);
    // The reader must stop right behind the record, since whatever follows in the file is read
    // from there.
    EXPECT_EQ(Stream()->GetMark(), kStart + c.bytes.size());
    EXPECT_EQ(read->Kind(), c.kind);
    EXPECT_EQ(read->fMatchMask, c.mask);
    EXPECT_EQ(read->MatchesEverything(), c.matchesAll);
    if (c.unsignedValue) {
        auto* back = dynamic_cast<CNeoULongSelect*>(read.get());
        ASSERT_NE(back, nullptr);
        // A select that matches everything is stored without its value, so there is none to
        // compare.
        if (!c.matchesAll) {
            EXPECT_EQ(back->fValue, static_cast<uint32_t>(c.value));
        }
    } else {
        // "ID  " selects come back as long selects of kind "ID  ".
        auto* back = dynamic_cast<CNeoLongSelect*>(read.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(dynamic_cast<CNeoIDSelect*>(read.get()), nullptr);
        if (!c.matchesAll) {
            EXPECT_EQ(back->fValue, static_cast<int32_t>(c.value));
        }
    }
}

// The long -2 and the unsigned 0xFFFFFFFE are stored as the same four bytes, FF FF FF FE; only the
// class tag tells the reader which class to make.
INSTANTIATE_TEST_SUITE_P(
    Selects, StoredAttributeSelectTest,
    testing::Values(
        StoredCase{"LongSelect", [] { return LongSelect(kAge, -2, 6); },
                   Concat({Header("long", 6, "age ", false), Bytes({0xFF, 0xFF, 0xFF, 0xFE})}), kAge, 6, false,
                   false, -2},
        StoredCase{"IDSelect", [] { return std::make_unique<CNeoIDSelect>(0x01020304); },
                   Concat({Header("ID  ", 2, "ID  ", false), Bytes({1, 2, 3, 4})}), kIDTag, 2, false, false,
                   0x01020304},
        StoredCase{"IDSelectMatchingAll", [] { return std::make_unique<CNeoIDSelect>(0); },
                   Header("ID  ", 2, "ID  ", true), kIDTag, 2, true, false, 0},
        // Mask 7 is stored as matching everything, so no value follows it.
        StoredCase{"MaskSevenStoresNoValue", [] { return LongSelect(kAge, 9, 7); }, Header("long", 7, "age ", true),
                   kAge, 7, true, false, 0},
        StoredCase{"ULongSelect", [] { return std::make_unique<CNeoULongSelect>(kAge, 0xFFFFFFFEu); },
                   Concat({Header("ul~g", 2, "age ", false), Bytes({0xFF, 0xFF, 0xFF, 0xFE})}), kAge, 2, false, true,
                   0xFFFFFFFE}),
    [](const testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST_F(StoredSelectTest, AnIDSelectReadBackIsWrittenAgainAsALongSelect) {
    CNeoIDSelect select(12);
    Write(select);
    std::unique_ptr<DatabaseSelect> read;
    ASSERT_EQ(Read(read), 0);
    // Only the class tag changes from "ID  " to "long". The kind stays "ID  ", so the select still
    // compares IDs.
    EXPECT_EQ(Write(*read), Concat({Header("long", 2, "ID  ", false), Bytes({0, 0, 0, 12})}));
}

std::vector<uint8_t> AgeAndIDComposite() {
    // The composite starts with its tag, a mask, its kind and a two-byte count, 14 bytes in all.
    // Each part follows in its own full form of 19 bytes, and one last byte holds the reorder
    // flag, which makes 53.
    return Concat({Bytes({'A', 'N', 'D', ' ', 0, 0, 0, 2, 'A', 'N', 'D', ' ', 0, 2}),
                   Header("long", 2, "age ", false), Bytes({0, 0, 0, 5}),  //
                   Header("ID  ", 2, "ID  ", false), Bytes({0, 0, 0, 12}),  //
                   Bytes({0xFF})});
}

TEST_F(StoredSelectTest, ACompositeIsStoredAsItsHeaderPartsAndReorderFlag) {
    CNeoAndSelect select;
    select.AddPart(Age(5));
    select.AddPart(ID(12));
    select.SetReorderable(true);
    select.fMatchMask = 6;  // the header holds 2 whatever the mask
    EXPECT_EQ(Write(select), AgeAndIDComposite());
}

// An owner that keeps a select in its record reserves WrittenSize: it must be
// exactly what the file stream takes.
TEST_F(StoredSelectTest, WrittenSizeIsWhatTheStreamWrites) {
    struct SizeCase {
        const char* name;
        std::function<std::unique_ptr<DatabaseSelect>()> make;
    };
    const SizeCase cases[] = {
        {"long", [] { return std::unique_ptr<DatabaseSelect>(Age(5)); }},
        {"longMask7", [] { return std::unique_ptr<DatabaseSelect>(Age(5, 7)); }},
        {"id", [] { return std::unique_ptr<DatabaseSelect>(ID(12)); }},
        {"idMatchingAll", [] { return std::unique_ptr<DatabaseSelect>(ID(0)); }},
        {"ulong", [] { return std::unique_ptr<DatabaseSelect>(new CNeoULongSelect(kAge, 0x80000000u)); }},
        {"class", [] { return std::unique_ptr<DatabaseSelect>(new CNeoClassSelect(60, true)); }},
        {"and", [] { return std::unique_ptr<DatabaseSelect>(AndOf(Parts(Age(5), ID(12)), 2).release()); }},
        {"orOfAnd",
         [] {
             // A composite inside a composite checks that the size is added up through every level
             // and not only for direct parts.
             std::unique_ptr<CNeoCompositeSelect> inner = AndOf(Parts(Age(5), ID(12)), 2);
             return std::unique_ptr<DatabaseSelect>(OrOf(Parts(inner.release(), Age(9))).release());
         }},
        {"range", [] { return std::unique_ptr<DatabaseSelect>(new CNeoRangeSelect(Age(3), Age(8))); }},
    };
    for (const SizeCase& c : cases) {
        std::unique_ptr<DatabaseSelect> select = c.make();
        // Mask 7 and ID 0 drop the four value bytes, so those selects take 15 bytes where the
        // others of their class take 19.
        EXPECT_EQ(static_cast<size_t>(select->WrittenSize()), Write(*select).size()) << c.name;
    }
}

TEST_F(StoredSelectTest, ACompositeWithoutRecordFailsAsBadData) {
    Replace(AgeAndIDComposite());
    std::unique_ptr<DatabaseSelect> read;
    // These bytes are well formed and are read successfully by the next fixture. They fail here
    // because no record for the AND tag is registered, so the stream cannot make the select.
    EXPECT_EQ(Read(read), CNeoFailure::kBadData);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(Stream()->GetListDepth(), 0);
}

class RegisteredCompositeTest : public StoredSelectTest {
protected:
    static DatabaseSelect* NewAnd() { return new CNeoAndSelect(); }

    // The record joins the registry when it is constructed and leaves it when destroyed, so ANDs
    // are readable only while one of these tests runs. The registry test further down expects the
    // AND tag to be unknown.
    SelectClassRecord fRecord{DatabaseSelect::kAndKind, 0, "TestAndSelect", &NewAnd};
};

TEST_F(RegisteredCompositeTest, ReadsItsPartsBack) {
    Replace(AgeAndIDComposite());
    std::unique_ptr<DatabaseSelect> read;
    ASSERT_EQ(Read(read), 0);
    auto* select = dynamic_cast<CNeoAndSelect*>(read.get());
    ASSERT_NE(select, nullptr);
    // Covers the reorder flag too: it stands after the last part, so a reader that stopped at the
    // parts would end one byte short.
    EXPECT_EQ(Stream()->GetMark(), kStart + AgeAndIDComposite().size());
    EXPECT_TRUE(select->IsReorderable());
    ASSERT_EQ(select->Count(), 2);
    EXPECT_EQ(select->PartAt(0)->Kind(), kAge);
    EXPECT_EQ(static_cast<CNeoLongSelect*>(select->PartAt(0))->fValue, 5);
    EXPECT_EQ(select->PartAt(1)->Kind(), kIDTag);
    EXPECT_EQ(static_cast<CNeoLongSelect*>(select->PartAt(1))->fValue, 12);
}

TEST_F(RegisteredCompositeTest, MoreThanFourStoredPartsFailAsBadData) {
    std::vector<uint8_t> bytes = Bytes({'A', 'N', 'D', ' ', 0, 0, 0, 2, 'A', 'N', 'D', ' ', 0, 5});
    // All five parts are really there, so the failure comes from the limit of four and not from
    // running out of bytes. The parts already read must be freed, and the list depth must return
    // to 0.
    for (int i = 0; i < 5; ++i) bytes = Concat({bytes, Header("long", 2, "age ", false), Bytes({0, 0, 0, i})});
    bytes.push_back(0);
    Replace(bytes);
    std::unique_ptr<DatabaseSelect> read;
    EXPECT_EQ(Read(read), CNeoFailure::kBadData);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(Stream()->GetListDepth(), 0);
}

TEST_F(RegisteredCompositeTest, ANegativeStoredCountFailsAsBadData) {
    // The count is a signed 16-bit number, so FF FF reads as -1, which a check against the upper
    // limit of four alone would let through.
    Replace(Bytes({'A', 'N', 'D', ' ', 0, 0, 0, 2, 'A', 'N', 'D', ' ', 0xFF, 0xFF, 0}));
    std::unique_ptr<DatabaseSelect> read;
    EXPECT_EQ(Read(read), CNeoFailure::kBadData);
}

struct BadStoredCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

void PrintTo(const BadStoredCase& c, std::ostream* os) { *os << c.name; }

class BadStoredSelectTest : public StoredSelectTest, public testing::WithParamInterface<BadStoredCase> {};

TEST_P(BadStoredSelectTest, FailsWithNothingLeftBehind) {
    const BadStoredCase& c = GetParam();
    Replace(c.bytes);
    // Cut the file after the bytes, so that a short record runs out.
    fStore.GetStream()->Flush(false);
    // The flush comes before the cut so that no buffered bytes are written behind it later. Both
    // lengths of the file stream are then set to the new size, since the stream goes by them and
    // not by the vector.
    fStore.fData->fBytes.resize(kStart + c.bytes.size());
    fStore.FileStream()->fLength = fStore.FileStream()->fPhysicalLength =
        static_cast<uint32_t>(fStore.fData->fBytes.size());
    std::unique_ptr<DatabaseSelect> read;
    // Only some failure is asked for, because the cases fail for different reasons; the code for
    // an unknown tag is checked in a test of its own.
    EXPECT_NE(Read(read), 0);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(Stream()->GetListDepth(), 0);
}

// TruncatedValue has two of the four value bytes, and TruncatedHeader has six of the fifteen
// header bytes, so the data ends once after the header and once inside the mask.
INSTANTIATE_TEST_SUITE_P(
    Selects, BadStoredSelectTest,
    testing::Values(BadStoredCase{"UnknownClassTag", Concat({Header("xyzw", 2, "age ", false), Bytes({0, 0, 0, 1})})},
                    BadStoredCase{"ObjectSelectTag", Header("jbos", 2, "jbos", false)},
                    BadStoredCase{"TruncatedValue", Concat({Header("long", 2, "age ", false), Bytes({0, 0})})},
                    BadStoredCase{"TruncatedHeader", Bytes({'l', 'o', 'n', 'g', 0, 0})}),
    [](const testing::TestParamInfo<BadStoredCase>& info) { return std::string(info.param.name); });

TEST_F(StoredSelectTest, AnUnknownClassTagFailsAsBadData) {
    Replace(Concat({Header("xyzw", 2, "age ", false), Bytes({0, 0, 0, 1})}));
    std::unique_ptr<DatabaseSelect> read;
    EXPECT_EQ(Read(read), CNeoFailure::kBadData);
}

TEST_F(StoredSelectTest, ARangeIsStoredAsItsKindTaggedPair) {
    CNeoRangeSelect range(Age(1), Age(9));
    // Unlike other composites, a range has no header, count or reorder flag: each part is preceded
    // by its kind, 23 bytes a part and 46 in all. The masks 6 and 3 are stored with the parts.
    EXPECT_EQ(Write(range), Concat({Bytes({'a', 'g', 'e', ' '}), Header("long", 6, "age ", false), Bytes({0, 0, 0, 1}),
                                    Bytes({'a', 'g', 'e', ' '}), Header("long", 3, "age ", false),
                                    Bytes({0, 0, 0, 9})}));
}

TEST(SelectStoredSize, FollowsTheClass) {
    // StoredSize is not the number of bytes on the stream: a long select answers 16 here but
    // writes 19. Use WrittenSize to reserve room in a record.
    EXPECT_EQ(CNeoLongSelect(kAge, 1).StoredSize(), 16);
    EXPECT_EQ(CNeoIDSelect(1).StoredSize(), 16);
    EXPECT_EQ(CNeoULongSelect(kAge, 1).StoredSize(), 16);
    EXPECT_EQ(CNeoClassSelect(90, true).StoredSize(), 12);
    EXPECT_EQ(CNeoLongKey(kAge, 1, 2).StoredSize(), 15 + 32);
}

// --- Select class registry ----------------------------------------------

TEST(SelectClassRegistry, HoldsTheThreeSelectClasses) {
    SelectClassRecord* longRecord = SelectClassRecord::Find(DatabaseSelect::kLongTag);
    SelectClassRecord* idRecord = SelectClassRecord::Find(kIDTag);
    SelectClassRecord* ulongRecord = SelectClassRecord::Find(DatabaseSelect::kULongTag);
    ASSERT_NE(longRecord, nullptr);
    ASSERT_NE(idRecord, nullptr);
    ASSERT_NE(ulongRecord, nullptr);
    EXPECT_STREQ(longRecord->Name(), "CNeoLongSelect");
    EXPECT_STREQ(idRecord->Name(), "CNeoIDSelect");
    EXPECT_STREQ(ulongRecord->Name(), "CNeoULongSelect");
    EXPECT_EQ(longRecord->fParentId, -7);
    EXPECT_EQ(ulongRecord->fParentId, -8);
    // A parent is found by tag or by class ID, and only a tag leads to another select record. The
    // ID select names the long select by tag; the long select's parent is the number -7, so it
    // answers null.
    EXPECT_EQ(idRecord->ParentMetaClass(0), longRecord);  // related by tag
    EXPECT_EQ(longRecord->ParentMetaClass(0), nullptr);   // related by class id: no record
    EXPECT_EQ(idRecord->ParentMetaClass(1), nullptr);
    EXPECT_EQ(idRecord->MetaClassFor(static_cast<int32_t>(DatabaseSelect::kULongTag)), ulongRecord);
    EXPECT_EQ(SelectClassRecord::Find(DatabaseSelect::kAndKind), nullptr);
    // ReadSelect makes its selects through this factory, so the reading tests above depend on it
    // being installed.
    EXPECT_EQ(CNeoStream::GetSelectFactory(), &SelectClassRecord::StreamFactory);

    std::unique_ptr<DatabaseSelect> made(SelectClassRecord::NewSelect(kIDTag));
    // The record for the ID tag makes a plain long select, which is why a stored ID select comes
    // back as one. Its kind is the null tag until the stored kind has been read.
    ASSERT_NE(dynamic_cast<CNeoLongSelect*>(made.get()), nullptr);
    EXPECT_EQ(made->Kind(), kNeoNullTag);
    std::unique_ptr<DatabaseSelect> unsignedMade(SelectClassRecord::NewSelect(DatabaseSelect::kULongTag));
    EXPECT_NE(dynamic_cast<CNeoULongSelect*>(unsignedMade.get()), nullptr);
}

TEST(SelectClassRegistry, ARecordLeavesTheRingWhenDestroyed) {
    const uint32_t tag = NeoCode("tst1");
    {
        SelectClassRecord first(tag, 0, "First", nullptr);
        SelectClassRecord second(NeoCode("tst2"), 0, "Second", nullptr);
        EXPECT_EQ(SelectClassRecord::Find(tag), &first);
        // A record may exist without a factory; making a select from it answers null and does not
        // fail.
        EXPECT_EQ(SelectClassRecord::NewSelect(tag), nullptr);  // no factory
    }
    EXPECT_EQ(SelectClassRecord::Find(tag), nullptr);
    EXPECT_EQ(SelectClassRecord::Find(NeoCode("tst2")), nullptr);
    // Taking the two records out must leave the rest of the ring linked, so a record registered
    // outside this test is looked up as well.
    EXPECT_NE(SelectClassRecord::Find(DatabaseSelect::kLongTag), nullptr);
}

TEST(SelectClassRegistry, ALongNameIsCutAt255Characters) {
    // 300 characters are well past the limit, so the kept name must be exactly the first 255 and
    // still end properly as a C string.
    const std::string name(300, 'n');
    SelectClassRecord record(NeoCode("tst3"), 0, name.c_str(), nullptr);
    EXPECT_EQ(std::string(record.Name()), std::string(255, 'n'));
}

}  // namespace
