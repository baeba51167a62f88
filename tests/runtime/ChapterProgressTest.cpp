// The chapter progress done flags, the Vaskel chapter variables, the PDA
// address pages and the forwarding callouts.
#include "runtime/ChapterProgress.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVEnabled.h"
#include "content/KVGameState.h"
#include "content/KVIFaceLayout.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVVariable.h"
#include "runtime/ActionRunner.h"
#include "runtime/AddressPages.h"
#include "runtime/ChapterCallouts.h"
#include "runtime/GameStateHolder.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/VaskelVariables.h"
#include "screens/EnabledTable.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RecordingTextEntryServices.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using text_entry_fixtures::Calls;
using text_entry_fixtures::RecordingServices;

// A game database with variables of chosen ids in its state store.
class ChapterFixture : public WorldFixture {
protected:
    // The store has to be open for writing before Variable() can add to it. The fatal ASSERT
    // macros cannot be used in a constructor, so a failed opening is recorded as a failure and the
    // test body still runs.
    ChapterFixture() { EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite)); }
    ~ChapterFixture() override
    {
        // The registrations are reached through a global accessor and would otherwise carry over
        // into the next test. This runs before the base fixture is torn down, so they are let go
        // while the database still exists.
        TheRegisteredVariables().Release();
    }
    // Makes a variable with a value and puts it in the state store. The result is a borrowed
    // pointer, because the local reference ends with the function and the store's hold keeps the
    // variable alive. Pass an id when the code under test looks the variable up by number.
    KVVariable* Variable(int32_t value, int32_t id = 0)
    {
        auto* const variable = new KVVariable();
        // Id 0 means that no particular id is wanted. A chosen id has to be in place before
        // AddObject, so that the store files the variable under it.
        if (id != 0) variable->fID = id;
        variable->SetInteger(value);
        // Adopts the reference that came with new, so it is dropped on return and nothing leaks.
        const ObjectRef<KVVariable> held(variable, kAdoptRef);
        fDatabase->StateStore().AddObject(variable, 1, 0);
        return variable;
    }
    // Registers a new current-node variable with the node.
    void AtNode(int32_t node) { RegisterCurrentNode(Variable(node)); }
};

// --- Progress flags.

struct ProgressGroupCase {
    // Counts the inputs together with the result variable, so a row needs one input fewer than
    // this: Node2 has size 3 and its rows give two inputs.
    size_t size;
    // Takes the inputs in registration order with the result variable last, and indexes the vector
    // without a bounds check, so the caller has to compare the length with size first.
    std::function<void(const std::vector<KVVariable*>&)> registration;
    std::function<void()> done;
};

// DoneCase::group is an index into this table: 0 to 4 are Node2 to Node6, 5 is Link2 and 6 is
// Link3. Inserting a group in the middle would shift the meaning of the rows below.
const std::vector<ProgressGroupCase>& ProgressGroups()
{
    // Built once, on the first call, and shared by the cases that follow. The entries hold only
    // functions, so no state passes from one case to another through it.
    static const std::vector<ProgressGroupCase> groups = {
        {3, [](const auto& v) { RegisterNode2Variables({v[0], v[1], v[2]}); }, SetIsNode2Done},
        {4, [](const auto& v) { RegisterNode3Variables({v[0], v[1], v[2], v[3]}); }, SetIsNode3Done},
        {2, [](const auto& v) { RegisterNode4Variables({v[0], v[1]}); }, SetIsNode4Done},
        {3, [](const auto& v) { RegisterNode5Variables({v[0], v[1], v[2]}); }, SetIsNode5Done},
        {2, [](const auto& v) { RegisterNode6Variables({v[0], v[1]}); }, SetIsNode6Done},
        {2, [](const auto& v) { RegisterLink2Variables({v[0], v[1]}); }, SetIsLink2Done},
        {2, [](const auto& v) { RegisterLink3Variables({v[0], v[1]}); }, SetIsLink3Done},
    };
    return groups;
}

// The rules write 0 or 1, so a result that still reads 7 was not written at all. This works
// because GetBoolean gives back the stored number and does not reduce it to 0 or 1.
constexpr int32_t kUnwritten = 7;
// Lies outside the values 0 and 1 that the rows give variable 5122, so that "no such variable" and
// "variable is 0" remain two different cases.
constexpr int32_t kMissing = -1;

struct DoneCase {
    const char* name;
    size_t group;
    // The value of the current-node variable. The link rules answer to 12 and 13, not to 2 and 3.
    int32_t node;
    // The result variable is not listed here; the test appends it.
    std::vector<int32_t> inputs;
    int32_t extra;  // variable 5122; kMissing leaves it out
    // The number the result must hold afterwards; kUnwritten says that the rule must leave it
    // alone.
    int32_t expected;
};

class ProgressDoneTest : public ChapterFixture, public testing::WithParamInterface<DoneCase> {};

// Builds the registration from the row, runs the rule once and reads the last variable. Example
// Node3WithHelpNeedsThree: at node 3 with inputs 1, 2, 1 and the extra variable at 1, the count 2
// falls short because the third input is set, so the 7 becomes 0. With that third input at 0 the
// same count gives 1.
TEST_P(ProgressDoneTest, WritesTheFlagOfItsRule)
{
    const DoneCase& row = GetParam();
    const ProgressGroupCase& group = ProgressGroups()[row.group];
    AtNode(row.node);
    // This variable is not part of the registration. The rule finds it in the store by its id, so
    // it has to be stored under that id before the rule runs.
    if (row.extra != kMissing) Variable(row.extra, kNode3ExtraVariable);
    std::vector<KVVariable*> variables;
    for (const int32_t value : row.inputs) variables.push_back(Variable(value));
    // Starts at 7, so that a rule which writes 0 can be told from one which writes nothing.
    KVVariable* const result = Variable(kUnwritten);
    variables.push_back(result);
    // Must be fatal: the registration lambdas read fixed positions of the vector, and a row with
    // too few inputs would make them read past its end.
    ASSERT_EQ(variables.size(), group.size);
    group.registration(variables);
    group.done();
    EXPECT_EQ(result->GetBoolean(), row.expected);
}

// The Node2 rows pin two different comparisons. The first input must be exactly 1, as 2 gives 0,
// while the second is a count that fails at 2 and passes at 3. For Node3 an extra variable of 0
// writes 0, but a missing one writes nothing and leaves the 7.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProgressDoneTest,
    testing::Values(DoneCase{"Node2Done", 0, 2, {1, 3}, kMissing, 1},
                    DoneCase{"Node2CountTooLow", 0, 2, {1, 2}, kMissing, 0},
                    DoneCase{"Node2FlagNotExactlyOne", 0, 2, {2, 3}, kMissing, 0},
                    DoneCase{"Node2OtherNode", 0, 3, {1, 3}, kMissing, 0},
                    DoneCase{"Node3WithoutHelpNeedsTwo", 1, 3, {1, 2, 0}, 1, 1},
                    DoneCase{"Node3WithHelpNeedsThree", 1, 3, {1, 2, 1}, 1, 0},
                    DoneCase{"Node3WithHelpThree", 1, 3, {1, 3, 1}, 1, 1},
                    DoneCase{"Node3ExtraUnset", 1, 3, {1, 3, 1}, 0, 0},
                    DoneCase{"Node3ExtraMissingWritesNothing", 1, 3, {1, 3, 1}, kMissing, kUnwritten},
                    DoneCase{"Node4", 2, 4, {1}, kMissing, 1},
                    DoneCase{"Node4Unset", 2, 4, {0}, kMissing, 0},
                    DoneCase{"Node5", 3, 5, {1, 1}, kMissing, 1},
                    DoneCase{"Node5HalfDone", 3, 5, {1, 0}, kMissing, 0},
                    DoneCase{"Node6", 4, 6, {1}, kMissing, 1},
                    DoneCase{"Link2AtTwelve", 5, 12, {1}, kMissing, 1},
                    DoneCase{"Link2AtTwo", 5, 2, {1}, kMissing, 0},
                    DoneCase{"Link3AtThirteen", 6, 13, {1}, kMissing, 1},
                    DoneCase{"Link3AtThree", 6, 3, {1}, kMissing, 0}),
    [](const testing::TestParamInfo<DoneCase>& info) { return std::string(info.param.name); });

// One null rejects the whole registration, not just its own slot. The second call carries a usable
// result variable, yet the rule still reads the first flag and writes the first result, and the
// second result keeps its 7.
TEST_F(ChapterFixture, ARegistrationWithANullVariableKeepsThePreviousOne)
{
    AtNode(4);
    KVVariable* const flag = Variable(1);
    KVVariable* const result = Variable(kUnwritten);
    RegisterNode4Variables({flag, result});
    KVVariable* const other = Variable(kUnwritten);
    RegisterNode4Variables({nullptr, other});
    SetIsNode4Done();
    EXPECT_EQ(result->GetBoolean(), 1);
    EXPECT_EQ(other->GetBoolean(), kUnwritten);
}

// The flag is 1, so the missing current-node variable is the one thing that can hold the rule
// back. The result stays at 7, which differs from the 0 that is written at a wrong node.
TEST_F(ChapterFixture, NoCurrentNodeWritesNothing)
{
    KVVariable* const result = Variable(kUnwritten);
    RegisterNode6Variables({Variable(1), result});
    SetIsNode6Done();
    EXPECT_EQ(result->GetBoolean(), kUnwritten);
}

// --- Vaskel variables.

struct VaskelCase {
    const char* name;
    int32_t node;
    char line;    // '2', '3' or '6'
    // Index within the line of the variable to update; the rule is found by the variable
    // registered in that slot.
    size_t target;
    // Pairs of slot and value. Slots that are not listed stay at 0, so a row names only what its
    // rule needs set.
    std::vector<std::pair<size_t, int32_t>> values;  // other slots of the line
    int32_t expected;
};

class VaskelRuleTest : public ChapterFixture, public testing::WithParamInterface<VaskelCase> {
protected:
    // Makes size stored variables at 0, without chosen ids, since the rules reach them through the
    // registration.
    std::vector<KVVariable*> Line(size_t size)
    {
        std::vector<KVVariable*> line;
        for (size_t index = 0; index < size; ++index) line.push_back(Variable(0));
        return line;
    }
};

TEST_P(VaskelRuleTest, SetsTheTargetByItsRule)
{
    const VaskelCase& row = GetParam();
    AtNode(row.node);
    // These three are stored by id and not registered. VaskelEmailTest below shows that an update
    // stops when a variable it fetches by id is missing, so they are in place before any rule
    // runs.
    Variable(0, 4553);
    Variable(0, 1990);
    Variable(0, 5155);
    // The sizes must agree with the array lengths in the branches below, because std::copy does
    // not check how much room the target has.
    const size_t size = row.line == '2' ? 20 : row.line == '3' ? 18 : 5;
    std::vector<KVVariable*> line = Line(size);
    for (const auto& [slot, value] : row.values) line[slot]->SetBoolean(value);
    // Comes after the row's own values, so that the target holds 7 whatever the row said. An
    // expected 0 then proves that the rule wrote a 0 and did not just leave the starting value.
    line[row.target]->SetBoolean(kUnwritten);
    if (row.line == '2') {
        // The registration functions take arrays of a fixed length, one length per line, so the
        // vector is copied into the matching type.
        std::array<KVVariable*, 20> slots{};
        std::copy(line.begin(), line.end(), slots.begin());
        RegisterVaskelNode2(slots);
    } else if (row.line == '3') {
        std::array<KVVariable*, 18> slots{};
        std::copy(line.begin(), line.end(), slots.begin());
        RegisterVaskelNode3(slots);
    } else {
        std::array<KVVariable*, 5> slots{};
        std::copy(line.begin(), line.end(), slots.begin());
        RegisterVaskelNode6(slots);
    }
    // The update gets the variable itself and not a slot number, so the pointer must be the very
    // one that was registered.
    UpdateVaskelVariable(line[row.target]);
    EXPECT_EQ(line[row.target]->GetBoolean(), row.expected);
}

// The rules do not agree on what counts as set. For N2.13 a 5 in slot 0 counts, and together with
// slot 1 it gives 0. For N2.18 slot 3 must be exactly 1, so a 2 there gives 0, while slot 7 may
// hold 2. N2.18 gives 1 only while one of slots 7 to 9 is still 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, VaskelRuleTest,
    testing::Values(VaskelCase{"N2_13NotBothSet", 2, '2', 13, {{0, 1}}, 1},
                    VaskelCase{"N2_13BothSet", 2, '2', 13, {{0, 5}, {1, 1}}, 0},
                    VaskelCase{"N2_13AtNode3", 3, '2', 13, {}, 0},
                    VaskelCase{"N2_14", 2, '2', 14, {}, 1},
                    VaskelCase{"N2_14NotZero", 2, '2', 14, {{2, 2}}, 0},
                    VaskelCase{"N2_15", 2, '2', 15, {{3, 1}}, 1},
                    VaskelCase{"N2_16", 2, '2', 16, {{10, 1}}, 1},
                    VaskelCase{"N2_16Blocked", 2, '2', 16, {{10, 1}, {11, 1}}, 0},
                    VaskelCase{"N2_18OneMissing", 2, '2', 18, {{3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}, 1},
                    VaskelCase{"N2_18AllSet", 2, '2', 18,
                               {{3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 1}, {9, 1}}, 0},
                    VaskelCase{"N2_18NotExactlyOne", 2, '2', 18, {{3, 2}, {4, 1}, {5, 1}, {6, 1}}, 0},
                    VaskelCase{"N2_17", 2, '2', 17, {{11, 1}}, 1},
                    VaskelCase{"N2_19AtAnyNode", 9, '2', 19, {}, 1},
                    VaskelCase{"N3_13", 3, '3', 13, {}, 1},
                    VaskelCase{"N3_17", 3, '3', 17, {{1, 1}}, 1},
                    VaskelCase{"N3_14", 3, '3', 14, {{2, 1}}, 1},
                    VaskelCase{"N3_15", 3, '3', 15, {{4, 1}, {5, 1}}, 0},
                    VaskelCase{"N3_16", 3, '3', 16, {{5, 1}, {6, 1}, {7, 1}}, 1},
                    VaskelCase{"N3_12AllSet", 3, '3', 12, {{6, 1}, {9, 1}, {10, 1}, {11, 3}}, 0},
                    VaskelCase{"N3_13AtNode2", 2, '3', 13, {}, 0},
                    VaskelCase{"N6_3", 6, '6', 3, {{0, 1}}, 1},
                    VaskelCase{"N6_4", 6, '6', 4, {{1, 1}}, 1},
                    VaskelCase{"N6_4Blocked", 6, '6', 4, {{1, 1}, {2, 1}}, 0}),
    [](const testing::TestParamInfo<VaskelCase>& info) { return std::string(info.param.name); });

class VaskelEmailTest : public ChapterFixture {
protected:
    // Sets the scene in which the e-mail rule fires: current node 2, gate 0 and sent 0. Each test
    // then changes one of these and watches the sent flag.
    VaskelEmailTest()
    {
        AtNode(2);
        std::array<KVVariable*, 20> slots{};
        for (KVVariable*& slot : slots) slot = Variable(0);
        fLine = slots;
        fLine[0]->SetBoolean(1);
        fLine[1]->SetBoolean(1);  // an update of N2.13 would give 0
        RegisterVaskelNode2(fLine);
        // The gate and sent variables are found by id, so they are stored under their fixed ids
        // and are not part of the registered line.
        fGate = Variable(0, kVaskelEmailGateVariable);
        fSent = Variable(0, kVaskelEmailSentVariable);
    }
    std::array<KVVariable*, 20> fLine{};
    KVVariable* fGate = nullptr;
    KVVariable* fSent = nullptr;
};

// The two parts of an update are separate. A variable outside the line matches no rule and keeps
// its 3, but the e-mail rule still runs and sets the sent flag.
TEST_F(VaskelEmailTest, AnUntargetedVariableStillRunsTheEmailRule)
{
    KVVariable* const other = Variable(3);
    UpdateVaskelVariable(other);
    EXPECT_EQ(other->GetInteger(), 3) << "no rule targets it";
    EXPECT_EQ(fSent->GetBoolean(), 1);
}

// Slot 19 is used because its rule gives 1 at any node. It is written here too, which shows that
// the update ran and that the node alone held back the e-mail.
TEST_F(VaskelEmailTest, OnlyAtNodeTwo)
{
    // Registers a second current-node variable, which takes the place of the one the constructor
    // registered for node 2.
    AtNode(3);
    UpdateVaskelVariable(fLine[19]);
    EXPECT_EQ(fLine[19]->GetBoolean(), 1);
    EXPECT_EQ(fSent->GetBoolean(), 0);
}

TEST_F(VaskelEmailTest, AMissingFetchedVariableStopsTheUpdate)
{
    // The id selects the rule here, not a slot in the line. That rule also needs variable 5054,
    // which is left out at first.
    KVVariable* const target = Variable(kUnwritten, 5053);
    UpdateVaskelVariable(target);
    EXPECT_EQ(target->GetBoolean(), kUnwritten) << "variable 5054 is missing";
    EXPECT_EQ(fSent->GetBoolean(), 0) << "the e-mail rule is skipped too";
    // Adding the missing variable is the only change before the second update, so the writes that
    // follow can be put down to it.
    Variable(0, 5054);
    UpdateVaskelVariable(target);
    EXPECT_EQ(target->GetBoolean(), 1);
    EXPECT_EQ(fSent->GetBoolean(), 1);
}

// Slot 19 still has a rule that applies, so the update is not cut short. Only the gate, now 1
// instead of 0, keeps the sent flag at 0.
TEST_F(VaskelEmailTest, AGateVariableSetKeepsTheEmail)
{
    fGate->SetBoolean(1);
    UpdateVaskelVariable(fLine[19]);
    EXPECT_EQ(fSent->GetBoolean(), 0);
}

// The rule adds its e-mail to the open game's mail once, and only then.
class VaskelEmailStateTest : public VaskelEmailTest {
protected:
    // Builds the chain that the e-mail travels: the context leads to the holder, the holder to the
    // state record, and the record names the mail list by id. A break in this chain leaves the
    // list empty.
    VaskelEmailStateTest()
    {
        auto* const asset = new KVAssetRef();
        // The rule names its asset by a fixed id, so the id is set before the asset is added.
        asset->fID = kVaskelEmailAsset;
        Add(asset);
        fEmail = ObjectRef<KVEmail>(new KVEmail(), kAdoptRef);
        // The list is stored before its id goes into the state record, so that the id names an
        // object the store can find.
        fDatabase->StateStore().AddObject(fEmail.Get(), 1, 0);
        fState = ObjectRef<KVGameState>(new KVGameState(), kAdoptRef);
        fState->SetEmailId(fEmail->fID);
        fHolder.SetDefinition(fState.Get(), 0);
        fWorld.fContext.fGameStateHolder = &fHolder;
    }
    // Lets go of the state record while the database of the base fixture is still there. The
    // holder may already have been released by the test, so Release has to stand a second call.
    ~VaskelEmailStateTest() override { fHolder.Release(); }
    // Lists the asset ids in their stored order, repeats included, so comparing with a one-element
    // vector also proves that nothing was added twice. It reads fEmail directly and works even
    // when the state record no longer names the list.
    std::vector<int32_t> Mail()
    {
        std::vector<int32_t> ids;
        for (Position p = fEmail->Items().FirstPosition(); p != fEmail->Items().EndPosition();
             p = fEmail->Items().NextPosition(p)) {
            ids.push_back(*fEmail->Items().RefAtPosition(p));
        }
        return ids;
    }

    runtime_fixtures::RuntimeWorld fWorld;
    GameStateHolder fHolder;
    ObjectRef<KVEmail> fEmail;
    ObjectRef<KVGameState> fState;
};

TEST_F(VaskelEmailStateTest, TheEmailReachesTheGameStateOnce)
{
    UpdateVaskelVariable(fLine[19]);
    EXPECT_EQ(Mail(), std::vector<int32_t>{kVaskelEmailAsset});
    // The node and the gate are unchanged for this second update; the sent flag, set by the first
    // one, is the only difference.
    UpdateVaskelVariable(fLine[19]);
    EXPECT_EQ(Mail(), std::vector<int32_t>{kVaskelEmailAsset}) << "the sent flag keeps it from coming twice";
}

TEST_F(VaskelEmailStateTest, AGateVariableSetAddsNoMail)
{
    fGate->SetBoolean(1);
    UpdateVaskelVariable(fLine[19]);
    EXPECT_EQ(Mail(), std::vector<int32_t>{});
}

struct EmailAddCase {
    const char* name;
    bool stored;  // the asset exists
    bool record;  // the state record names an e-mail list
    std::vector<int32_t> mail;
};

class EmailAddTest : public VaskelEmailStateTest, public testing::WithParamInterface<EmailAddCase> {};

// Calls the holder directly, without the Vaskel rule, so neither the node nor the gate and sent
// variables play a part. The cases show that AddEmail adds nothing when the asset is not in the
// content or the record names no list.
TEST_P(EmailAddTest, AddsAnExistingAssetToTheRecordsMail)
{
    const EmailAddCase& row = GetParam();
    // The next id up is not in the content, so it stands for an asset that does not exist.
    const int32_t id = row.stored ? kVaskelEmailAsset : kVaskelEmailAsset + 1;
    // Id 0 names no list. The list object itself lives on in fEmail, so Mail() can still show that
    // it stayed empty.
    if (!row.record) fState->SetEmailId(0);
    fHolder.AddEmail(id);
    EXPECT_EQ(Mail(), row.mail);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmailAddTest,
                         testing::Values(EmailAddCase{"Added", true, true, {kVaskelEmailAsset}},
                                         EmailAddCase{"NoSuchAsset", false, true, {}},
                                         EmailAddCase{"NoMailList", true, false, {}}),
                         [](const testing::TestParamInfo<EmailAddCase>& info) { return std::string(info.param.name); });

// The holder is left without a record, which is a different case from a record with e-mail id 0.
// AddEmail must cope with both.
TEST_F(VaskelEmailStateTest, WithoutAStateRecordNothingIsAdded)
{
    fHolder.Release();
    fHolder.AddEmail(kVaskelEmailAsset);
    EXPECT_EQ(Mail(), std::vector<int32_t>{});
}

// --- Address pages.

class AddressPagesTest : public testing::Test {
protected:
    AddressPagesTest()
    {
        fServices.fEntriesItem = kAddressEntriesItem;
        Color::FromStandardIndex(fServices.fAssetColour, Color::kBlack);
        // The current book is shared by the tests, and its index outlives a refill, so each test
        // has to start it at page 0 itself.
        CurrentAddressBook().fIndex = 0;
    }
    ~AddressPagesTest() override
    {
        // Clears the pages first and then puts a fresh book in place, which resets the index and
        // count as well.
        ClearAddressPages();
        CurrentAddressBook() = AddressBook();
    }
    // Changes only what the services would hand out. The book keeps its old pages until
    // InitAddressPages or the refill operation reads them again, and several tests rely on that
    // gap.
    void Pages(uint32_t count)
    {
        std::vector<std::string> names;
        for (uint32_t index = 0; index < count; ++index) names.push_back("p" + std::to_string(index));
        fServices.SetAssets(names);
    }
    // The one call expected when a page is shown: Shown(4) is the page item's number followed by
    // "p4".
    static Calls Shown(int32_t page) { return {"asset " + std::to_string(kAddressPageItem) + " p" + std::to_string(page)}; }

    EventQueue fQueue;
    RecordingServices fServices;
    // Declared after fServices because it refers to it. Members are destroyed in reverse order, so
    // the scope ends before the services do.
    TextEntryServicesScope fScope{fServices};
};

// With five pages the steps run 0, back to 4, forward to 0, forward to 1. The last step uses 99,
// which is none of the named operations, and goes from page 1 to page 0.
TEST_F(AddressPagesTest, FlipsWrapAroundBothEnds)
{
    Pages(5);
    InitAddressPages(fQueue);
    EXPECT_EQ(fServices.Take(), Shown(0));
    const std::vector<std::pair<int32_t, int32_t>> steps = {
        {kAddressFlipBack, 4}, {kAddressFlipForward, 0}, {kAddressFlipForward, 1}, {99, 0}};
    for (const auto& [operation, page] : steps) {
        FlipAddressPages(operation, fQueue);
        EXPECT_EQ(fServices.Take(), Shown(page)) << "operation " << operation;
    }
}

TEST_F(AddressPagesTest, AnEmptyBookShowsAnEmptyText)
{
    Pages(0);
    InitAddressPages(fQueue);
    EXPECT_EQ(fServices.Take(), Calls{"text " + std::to_string(kAddressPageItem) + " ''"});
}

// With a single page even operation 4 does nothing, although the services now offer four pages.
// The count therefore stays 1, and only a new InitAddressPages could pick up the longer list.
TEST_F(AddressPagesTest, FewerThanTwoPagesNeverFlipNorRefill)
{
    Pages(1);
    InitAddressPages(fQueue);
    // Drops the call made by the first filling, so that the check below sees only what the flips
    // do.
    fServices.Take();
    Pages(4);
    for (const int32_t operation : {0, 1, 4}) FlipAddressPages(operation, fQueue);
    EXPECT_TRUE(fServices.Take().empty());
    EXPECT_EQ(CurrentAddressBook().fCount, 1);
}

// The index may point past the end after a refill: it stays at 4 while the book shrinks to two
// pages. InitAddressPages brings it down to the last page, 1, and the next flip forward wraps to
// 0.
TEST_F(AddressPagesTest, AShorterRefillShowsTheLastPageAndReadsNoFurther)
{
    Pages(5);
    InitAddressPages(fQueue);
    FlipAddressPages(kAddressFlipBack, fQueue);
    fServices.Take();
    Pages(2);
    FlipAddressPages(kAddressFlipRefill, fQueue);
    EXPECT_TRUE(fServices.Take().empty()) << "a refill shows nothing";
    EXPECT_EQ(CurrentAddressBook().fIndex, 4) << "the index survives the refill";
    InitAddressPages(fQueue);
    EXPECT_EQ(fServices.Take(), Shown(1));
    FlipAddressPages(kAddressFlipForward, fQueue);
    EXPECT_EQ(fServices.Take(), Shown(0));
}

// Closing the address screen empties the book, its page count with its
// pages, so a flip before the book is filled again shows nothing; the page
// the player stood at survives for the next filling. Closing another screen
// leaves the book as it was.
TEST_F(AddressPagesTest, ClosingTheAddressScreenEmptiesTheBookAndKeepsThePage)
{
    for (const int32_t layoutId : {kAddressScreenLayout, kAddressScreenLayout + 1}) {
        const bool addressScreen = layoutId == kAddressScreenLayout;
        SCOPED_TRACE(layoutId);
        // The previous pass leaves the index at 4, so it is put back before the book is filled
        // again.
        CurrentAddressBook().fIndex = 0;
        Pages(5);
        InitAddressPages(fQueue);
        FlipAddressPages(kAddressFlipBack, fQueue);
        fServices.Take();
        runtime_fixtures::RuntimeWorld world;
        ObjectRef<KVIFaceLayout> definition(new KVIFaceLayout(), kAdoptRef);
        definition->fID = layoutId;
        auto* const screen = new InterfaceLayoutObject(definition.Get());
        // The screen is brought up and then ended through the queue, with a Pump after each post,
        // so that its own closing code runs and decides by layout id what happens to the book.
        world.fQueue.PostAttach(screen);
        world.Pump();
        world.fQueue.PostDetach(screen);
        world.Pump();
        EXPECT_EQ(CurrentAddressBook().fPages.size(), addressScreen ? 0u : 5u);
        EXPECT_EQ(CurrentAddressBook().fCount, addressScreen ? 0 : 5);
        EXPECT_EQ(CurrentAddressBook().fIndex, 4);
        // On the kept book this moves from page 4 round to page 0. On the emptied one it must show
        // nothing, as there are fewer than two pages.
        FlipAddressPages(kAddressFlipForward, fQueue);
        EXPECT_EQ(fServices.Take(), addressScreen ? Calls{} : Shown(0));
        if (!addressScreen) continue;
        // The services still offer five pages, so the filling returns to the remembered page 4.
        InitAddressPages(fQueue);
        EXPECT_EQ(fServices.Take(), Shown(4));
    }
}

// The arrow operations switch the two arrow assets through runners posted on
// the run queue; the enabled table names each asset's record.
class AddressArrowsTest : public ChapterFixture {
protected:
    // Puts one enable record per arrow in the store and loads the table from them. The runners
    // carry only a record id, so fRecords keeps the way back from that id to the asset.
    AddressArrowsTest()
    {
        for (const int32_t asset : kAddressArrowAssets) {
            ObjectRef<KVEnabled> record(new KVEnabled(), kAdoptRef);
            fDatabase->StateStore().AddObject(record.Get(), 1, 0);
            record->fTargetClass = static_cast<uint8_t>(KVAssetRef::kClassId);
            record->fTargetId = asset;
            record->SetEnabled(true);
            fRecords[record->fID] = asset;
        }
        // Has to follow the loop above, since the table is filled from the records that are in the
        // store at this moment.
        EXPECT_TRUE(fEnabled.Load(fDatabase.get()));
        fWorld.fContext.fRunQueue = &fWorld.fQueue;
        fWorld.fContext.fEnabledTable = &fEnabled;
        fServices.fEntriesItem = kAddressEntriesItem;
        Color::FromStandardIndex(fServices.fAssetColour, Color::kBlack);
    }
    ~AddressArrowsTest() override
    {
        // Ends the runners still in the queue first, while the world and the enabled table are
        // still there.
        TakeSwitches();
        ClearAddressPages();
        CurrentAddressBook() = AddressBook();
        fEnabled.Unload();
    }
    // "on"/"off" and the asset of each posted runner, which go with the queue.
    std::vector<std::string> TakeSwitches()
    {
        std::vector<std::string> switches;
        EventQueue& queue = fWorld.fQueue;
        // Reads the targets without delivering the events, so the runners never run and the
        // records keep their values. Each runner is expected in one event only, because its target
        // is ended inside the loop.
        for (uint32_t index = 0; index < queue.Count(); ++index) {
            RuntimeObject* const target = queue.EventAt(static_cast<int32_t>(index))->GetTarget();
            if (target == nullptr) continue;
            if (target->GetKind() == kActionRunnerKind) {
                const KVAction* const action = static_cast<ActionRunner*>(target)->GetAction();
                if (action != nullptr && action->GetActionKind() == KVAction::kEnable) {
                    // Names the switch by its asset, for example "off 42906". A record id that is
                    // not in fRecords would show up as asset 0.
                    switches.push_back(std::string(action->IsEnable() ? "on " : "off ") +
                                       std::to_string(fRecords[action->GetEnableRecordId()]));
                }
            }
            target->Destroy();
        }
        // The events go after their targets and are not read again, so none is left pointing at an
        // ended runner.
        queue.DeleteAll();
        return switches;
    }

    EnabledTable fEnabled;
    runtime_fixtures::RuntimeWorld fWorld;
    RecordingServices fServices;
    TextEntryServicesScope fScope{fServices};
    std::map<int32_t, int32_t> fRecords;
};

// Two pages are the fewest at which the operations act. Each one posts a runner per arrow, in the
// order of kAddressArrowAssets, and touches neither the shown page nor the index.
TEST_F(AddressArrowsTest, OperationsTwoAndThreeSwitchBothArrowsAndShowNothing)
{
    fServices.SetAssets({"p0", "p1"});
    InitAddressPages(fWorld.fQueue);
    fServices.Take();
    FlipAddressPages(kAddressFlipArrowsOff, fWorld.fQueue);
    EXPECT_EQ(TakeSwitches(), (std::vector<std::string>{"off 42906", "off 42908"}));
    FlipAddressPages(kAddressFlipArrowsOn, fWorld.fQueue);
    EXPECT_EQ(TakeSwitches(), (std::vector<std::string>{"on 42906", "on 42908"}));
    EXPECT_TRUE(fServices.Take().empty());
    EXPECT_EQ(CurrentAddressBook().fIndex, 0);
}

TEST_F(AddressArrowsTest, OnePageSwitchesNothing)
{
    fServices.SetAssets({"p0"});
    InitAddressPages(fWorld.fQueue);
    // Drops whatever the filling may have posted, so that the check below concerns the flip alone.
    TakeSwitches();
    FlipAddressPages(kAddressFlipArrowsOff, fWorld.fQueue);
    EXPECT_TRUE(TakeSwitches().empty());
}

// --- Forwarders.

TEST(BreakPointCallout, LetsTheProcessGoOn)
{
    std::ostringstream log;
    // The log stream is pointed at a local buffer. The old buffer is put back before the check, so
    // that the stream does not keep a pointer to a string stream that ends with this test.
    std::streambuf* const before = std::clog.rdbuf(log.rdbuf());
    BreakPoint();
    std::clog.rdbuf(before);
    EXPECT_NE(log.str().find("break point"), std::string::npos) << "the break point is logged";
}

// Asset 13 has no text, and the string keeps "kept" instead of being emptied. Asset 12 has one,
// which replaces the old content.
TEST(AssetTextIntoCallout, CopiesOnlyAnExistingAssetsText)
{
    RecordingServices services;
    TextEntryServicesScope scope(services);
    services.fTexts[12] = "Harbour office";
    SafeString text("kept");
    AssetTextInto(13, text);
    EXPECT_STREQ(text.Text(), "kept");
    AssetTextInto(12, text);
    EXPECT_STREQ(text.Text(), "Harbour office");
}

}  // namespace
