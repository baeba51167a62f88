/*
 * Checks the application object: its queue of requests, the format descriptors it hands out, the
 * memory budget, and the purging of databases when memory runs short. A pass over the queue
 * performs the requests of a given kind, or of every kind when given 0, destroys those that answer
 * true and keeps the others for the next pass. Scripted requests and fake databases write to a
 * log, so the tests compare the exact order of calls and destructions. PlainApp stands beside
 * NeoApp to show what the base class does where the application overrides it.
 */
#include "objectdb/base/NeoApp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/DatabaseRing.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "tests/objectdb/RegistrySnapshot.h"

namespace KESTRO_UNITY_ID {

// A request that logs what happens to it and runs a scripted body.
class ScriptedRequest : public CNeoRequest {
public:
    ScriptedRequest(std::vector<std::string>* log, std::string name, int32_t kind, std::function<bool()> body = {})
        : fLog(log), fName(std::move(name)), fKind(kind), fBody(std::move(body)) {}
    ~ScriptedRequest() override { fLog->push_back("~" + fName); }
    int32_t Kind() const override { return fKind; }
    // Answering true means finished, which lets the pass destroy the request; a request without a
    // body finishes at once. The request must be marked busy during the call, which is what nested
    // passes go by.
    bool Perform(int32_t* units) override {
        fLog->push_back(fName);
        EXPECT_EQ(*units, 10);
        EXPECT_EQ(fBusy, 1);
        return fBody ? fBody() : true;
    }

    std::vector<std::string>* fLog;
    std::string fName;
    int32_t fKind;
    std::function<bool()> fBody;
};

class NeoAppTest : public testing::Test {
protected:
    // Hands the request to the queue, which owns it from then on. The pointer returned is good
    // only until the request finishes or is removed.
    ScriptedRequest* Add(const std::string& name, int32_t kind, std::function<bool()> body = {}) {
        auto* request = new ScriptedRequest(&fLog, name, kind, std::move(body));
        EXPECT_TRUE(fApp->AddRequest(request));
        return request;
    }
    // The list itself is given up when its last request leaves, so null counts as empty.
    int32_t Count() const { return fApp->fRequests != nullptr ? fApp->fRequests->Count() : 0; }

    // Members are destroyed in reverse order, and this order matters: the application goes first,
    // while fLog can still take the lines its requests write on destruction, and the snapshot goes
    // last, after the application has emptied the table of meta classes.
    RegistrySnapshot fSnapshot;
    std::vector<std::string> fLog;
    std::unique_ptr<NeoApp> fApp = std::make_unique<NeoApp>();
};

TEST_F(NeoAppTest, ProcessingAKindPerformsOnlyThatKind) {
    Add("a", -5);
    Add("b", 3);
    Add("c", -5);
    // Skips "b" but goes on to "c", and each request is destroyed before the next is performed.
    fApp->ProcessRequests(-5);
    EXPECT_EQ(fLog, (std::vector<std::string>{"a", "~a", "c", "~c"}));
    EXPECT_EQ(Count(), 1);
    fLog.clear();
    fApp->ProcessRequests(0);
    EXPECT_EQ(fLog, (std::vector<std::string>{"b", "~b"}));
    EXPECT_EQ(fApp->fRequests, nullptr);
}

TEST_F(NeoAppTest, AnUnfinishedRequestStaysAndIsOfferedAgain) {
    int rounds = 0;
    // Answers false in the first pass and true in the second. One pass offers it once, or the
    // first call would already have finished it.
    ScriptedRequest* slow = Add("slow", -5, [&] { return ++rounds == 2; });
    fApp->ProcessRequests(0);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(slow->fBusy, 0);
    fApp->ProcessRequests(0);
    EXPECT_EQ(fLog, (std::vector<std::string>{"slow", "slow", "~slow"}));
    EXPECT_EQ(fApp->fRequests, nullptr);
}

TEST_F(NeoAppTest, ARequestAddedWhileProcessingIsReachedInTheSamePass) {
    Add("first", 0, [&] {
        // Adds to the list while the pass is walking it, so the pass must not rely on a count or a
        // list pointer taken at its start.
        Add("added", 0);
        return true;
    });
    fApp->ProcessRequests(0);
    EXPECT_EQ(fLog, (std::vector<std::string>{"first", "~first", "added", "~added"}));
}

TEST_F(NeoAppTest, ANestedPassPassesOverTheBusyRequest) {
    Add("outer", -5, [&] {
        // The inner pass takes every kind, but "outer" is busy and is skipped; performing it again
        // would recurse without end. "other" is of kind 1, so only the inner pass reaches it.
        fApp->ProcessRequests(0);
        return true;
    });
    Add("other", 1);
    fApp->ProcessRequests(-5);
    EXPECT_EQ(fLog, (std::vector<std::string>{"outer", "other", "~other", "~outer"}));
    EXPECT_EQ(fApp->fRequests, nullptr);
}

TEST_F(NeoAppTest, ARequestRemovingAnEarlierOneKeepsThePassInStep) {
    ScriptedRequest* early = Add("early", 1, [] { return false; });
    Add("remover", 0, [&] {
        // "early" answered false and still sits at position 0, so removing it moves "remover" and
        // "last" down by one. The pass has to move its position back as well, or it would step
        // over "last".
        fApp->RemoveRequest(early);
        return true;
    });
    Add("last", 0);
    fApp->ProcessRequests(0);
    EXPECT_EQ(fLog, (std::vector<std::string>{"early", "remover", "~early", "~remover", "last", "~last"}));
}

TEST_F(NeoAppTest, AFailingRequestStaysReadyForTheNextPass) {
    bool fail = true;
    ScriptedRequest* request = Add("r", 0, [&] {
        if (fail) CNeoFailure::Fail(28787);
        return true;
    });
    // The failure leaves ProcessRequests and reaches Try, which answers its code. On the way out
    // the busy mark must be cleared; a request left busy would be skipped by later passes.
    EXPECT_EQ(CNeoFailure::Try([&] { fApp->ProcessRequests(0); }), 28787);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(request->fBusy, 0);
    fail = false;
    // Idle performs the waiting request too, which now finishes.
    fApp->Idle();
    EXPECT_EQ(fApp->fRequests, nullptr);
}

TEST_F(NeoAppTest, TheListGrowsAndShrinksInStepsOfFour) {
    std::vector<ScriptedRequest*> requests;
    for (int i = 0; i < 9; ++i) requests.push_back(Add(std::to_string(i), 0));
    // Nine requests need three steps of four.
    EXPECT_EQ(fApp->fRequests->Capacity(), 12);
    for (int i = 0; i < 5; ++i) fApp->RemoveRequest(requests[i]);
    // 4 left: 4 + 4 < 12 shrank to 8.
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(fApp->fRequests->Capacity(), 8);
    // Removing the first five moved the rest down in their old order.
    EXPECT_EQ(fApp->fRequests->At(0), requests[5]);
}

TEST_F(NeoAppTest, RemoveRequestDestroysOnlyWhatIsInTheList) {
    // Lives on the stack, so RemoveRequest must leave a request it does not find alone; deleting
    // it would be an error.
    ScriptedRequest outside(&fLog, "outside", 0);
    Add("inside", 0);
    fApp->RemoveRequest(&outside);
    EXPECT_TRUE(fLog.empty());
    fApp->RemoveRequest(fApp->fRequests->At(0));
    EXPECT_EQ(fLog, (std::vector<std::string>{"~inside"}));
}

TEST_F(NeoAppTest, ADisposeRequestWithdrawsOrDestroysItsObject) {
    ScriptedRequest* queued = Add("queued", 7, [] { return false; });
    // "queued" is offered first and stays. The dispose request then finds it in the queue and
    // takes it out, which destroys it once, and finishes itself.
    fApp->AddRequest(new CNeoDisposeRequest(queued));
    fApp->ProcessRequests(0);
    EXPECT_EQ(fLog, (std::vector<std::string>{"queued", "~queued"}));
    EXPECT_EQ(fApp->fRequests, nullptr);

    fLog.clear();
    // This object is in no queue, so the dispose request destroys it directly.
    fApp->AddRequest(new CNeoDisposeRequest(new ScriptedRequest(&fLog, "loose", 0)));
    fApp->ProcessRequests(0);
    EXPECT_EQ(fLog, (std::vector<std::string>{"~loose"}));
}

TEST_F(NeoAppTest, DestroyingTheApplicationDestroysRequestsAndMetaClasses) {
    Add("pending", -5);
    // The constructor enters it in the table, and the application's destructor releases that
    // table, so the pointer need not be kept.
    new CNeoMetaClass(80, 1, "KVGone", nullptr, nullptr, CNeoMetaClass::kNullTag);
    EXPECT_EQ(TheNeoApp, fApp.get());
    fApp.reset();
    EXPECT_EQ(fLog, (std::vector<std::string>{"~pending"}));
    EXPECT_EQ(CNeoMetaClass::FromClassId(80), nullptr);
    EXPECT_EQ(TheNeoApp, nullptr);
}

TEST_F(NeoAppTest, AnswersItsNameDataVersionAndBudget) {
    EXPECT_STREQ(fApp->ClassName(), "NeoApp");
    EXPECT_EQ(fApp->CurrentDataVersion(nullptr), 5u);
    EXPECT_EQ(PersistentMemoryBudget, 4194304);
}

TEST_F(NeoAppTest, DataVersionsZeroAndFiveShareOneDescriptor) {
    CNeoFormat* first = fApp->MakeFormat(nullptr, false, 0x400, 5);
    ASSERT_NE(first, nullptr);
    // Asks for format 0x501 but gets the descriptor made for 0x400, unchanged: for data versions 0
    // and 5 the first call settles the format version.
    EXPECT_EQ(fApp->MakeFormat(nullptr, true, 0x501, 5), first);
    EXPECT_EQ(fApp->MakeFormat(nullptr, false, 0x501, 0), first);
    EXPECT_EQ(first->fFormatVersion, 0x400u);
    EXPECT_EQ(first->fDataVersion, 5u);
}

TEST_F(NeoAppTest, OtherDataVersionsShareOneDescriptorRestampedEachTime) {
    CNeoFormat* other = fApp->MakeFormat(nullptr, false, 0x501, 9);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->fDataVersion, 9u);
    // The same object is stamped anew, so whoever kept the pointer from the earlier call now sees
    // 7 and 0x400 in place of 9 and 0x501.
    EXPECT_EQ(fApp->MakeFormat(nullptr, false, 0x400, 7), other);
    EXPECT_EQ(other->fDataVersion, 7u);
    EXPECT_EQ(other->fFormatVersion, 0x400u);
    EXPECT_NE(fApp->MakeFormat(nullptr, false, 0x501, 5), other);
}

// The storage layer's own table, without the application's replacement.
class PlainApp : public NeoAppBase {
public:
    bool AddRequest(CNeoRequest*) override { return false; }
    void ProcessRequests(int32_t) override {}
    void RemoveRequest(CNeoRequest*) override {}
};

// What differs between format versions: part elements are stored from 0x301 on, part keys from
// 0x400 on, and the slots per class entry rise from 4 to 6 at 0x400.
struct FormatCase {
    const char* name;
    uint32_t format;
    bool partKeyStored;
    bool partElementStored;
    uint16_t slots;
};

class FormatTableTest : public testing::TestWithParam<FormatCase> {
protected:
    RegistrySnapshot fSnapshot;
};

TEST_P(FormatTableTest, OneDescriptorPerFormatVersion) {
    const FormatCase& c = GetParam();
    PlainApp app;
    CNeoFormat* format = app.MakeFormat(nullptr, false, c.format, 3);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->fFormatVersion, c.format);
    EXPECT_EQ(format->fDataVersion, 3u);
    EXPECT_TRUE(format->fVersionsStored);
    EXPECT_TRUE(format->fPartClassStored);
    EXPECT_EQ(format->fPartKeyStored, c.partKeyStored);
    EXPECT_EQ(format->fPartElementStored, c.partElementStored);
    EXPECT_EQ(format->fClassEntriesPerNode, 16);
    EXPECT_EQ(format->fSlotsPerClassEntry, c.slots);
    EXPECT_EQ(format->fMarkSize, 4);
    EXPECT_EQ(format->fIDSize, 4);
    EXPECT_EQ(format->fTagSize, 4);
    EXPECT_EQ(format->fNodeEntries, 32);
    EXPECT_EQ(format->fHeaderLength, 256);
    // Later requests get the same descriptor whatever their data version.
    EXPECT_EQ(app.MakeFormat(nullptr, true, c.format, 5), format);
    // Unlike NeoApp's shared descriptor, the base's keeps the data version of the first request,
    // 3, though 5 was asked for later.
    EXPECT_EQ(format->fDataVersion, 3u);
    EXPECT_EQ(app.CurrentDataVersion(nullptr), 0u);
}

INSTANTIATE_TEST_SUITE_P(NeoAppFormats, FormatTableTest,
                         testing::Values(FormatCase{"F200", 0x200, false, false, 4},
                                         FormatCase{"F300", 0x300, false, false, 4},
                                         FormatCase{"F301", 0x301, false, true, 4},
                                         FormatCase{"F400", 0x400, true, true, 6},
                                         FormatCase{"F500", 0x500, true, true, 6},
                                         FormatCase{"F501", 0x501, true, true, 6}),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(NeoAppBaseTest, AnUnknownFormatHasNoDescriptor) {
    RegistrySnapshot snapshot;
    PlainApp app;
    EXPECT_EQ(app.MakeFormat(nullptr, false, 0x502, 5), nullptr);
    // The whole number has to match a known version; 0x301 in the upper half is not enough.
    EXPECT_EQ(app.MakeFormat(nullptr, false, 0x0301'0005, 5), nullptr);
}

// Bytes available and the budget expected from them: three quarters, rounded down, at most
// 4194304. For 7 bytes that is 5.25, so 5; for 5592405 it is 4194303.75, so 4194303, still one
// below the cap.
struct BudgetCase {
    const char* name;
    uint64_t available;
    int32_t budget;
};

class BudgetTest : public testing::TestWithParam<BudgetCase> {};

TEST_P(BudgetTest, ThreeQuartersOfTheAvailableAtMostTheCap) {
    EXPECT_EQ(NeoApp::BudgetFor(GetParam().available), GetParam().budget);
}

INSTANTIATE_TEST_SUITE_P(
    NeoAppBudget, BudgetTest,
    testing::Values(BudgetCase{"Small", 4000000, 3000000}, BudgetCase{"RoundsDown", 7, 5},
                    BudgetCase{"JustUnderCap", 5592404, 4194303}, BudgetCase{"AtCap", 5592405, 4194303},
                    BudgetCase{"Capped", 8388608, 4194304}, BudgetCase{"NoOverflow", std::numeric_limits<uint64_t>::max(), 4194304},
                    BudgetCase{"Nothing", 0, 0}),
    [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

// A database of the ring that logs the purges asked of it.
class FakeDatabase : public PurgeableDatabase {
public:
    FakeDatabase(std::vector<std::string>* log, std::string name, bool succeeds)
        : fLog(log), fName(std::move(name)), fSucceeds(succeeds) {}
    bool Purge(const int32_t* bytes) override {
        fLog->push_back(fName + ":" + std::to_string(*bytes));
        return fSucceeds;
    }
    // The pointer serves only to tell databases apart, as when CurrentDatabase is matched against
    // the ring. No ObjectDatabase lies behind it, so nothing may call through it.
    ObjectDatabase* AsDatabase() override { return reinterpret_cast<ObjectDatabase*>(this); }

    std::vector<std::string>* fLog;
    std::string fName;
    bool fSucceeds;
};

class PurgeTest : public testing::Test {
protected:
    // A test may have pointed CurrentDatabase at a database on its own stack, which is gone by
    // now; left set, it would mislead the next walk.
    void TearDown() override { CurrentDatabase = nullptr; }
    std::vector<std::string> fLog;
};

TEST_F(PurgeTest, WithNoDatabaseTheAmountComesBack) {
    EXPECT_EQ(PurgeableDatabase::RingHead(), nullptr);
    EXPECT_EQ(PurgeDatabases(5000), 5000);
    // PurgeDatabases answers the amount itself when there is no database, and 5000 would pass for
    // success if tested as a truth value. PurgeDatabasesFreed keeps the two apart.
    EXPECT_FALSE(PurgeDatabasesFreed(5000));
}

TEST_F(PurgeTest, TheRingRunsFromTheNewestThroughTheOldest) {
    FakeDatabase a(&fLog, "A", false);
    FakeDatabase b(&fLog, "B", false);
    FakeDatabase c(&fLog, "C", false);
    EXPECT_EQ(PurgeableDatabase::RingHead(), &c);
    // Each database was asked once and none succeeded, which gives 0. The ring closes from the
    // newest, C, to the oldest, A, hence the order C, A, B.
    EXPECT_EQ(PurgeDatabases(100), 0);
    EXPECT_EQ(fLog, (std::vector<std::string>{"C:100", "A:100", "B:100"}));
}

TEST_F(PurgeTest, TheWalkStartsAtTheCurrentDatabaseAndStopsAtASuccess) {
    FakeDatabase a(&fLog, "A", false);
    FakeDatabase b(&fLog, "B", true);
    FakeDatabase c(&fLog, "C", false);
    CurrentDatabase = a.AsDatabase();
    // Starts at A rather than at the head C, and ends with 1 at B, so C is not asked.
    EXPECT_EQ(PurgeDatabases(7), 1);
    EXPECT_EQ(fLog, (std::vector<std::string>{"A:7", "B:7"}));
}

TEST_F(PurgeTest, DestroyedDatabasesLeaveTheRing) {
    FakeDatabase a(&fLog, "A", false);
    {
        FakeDatabase b(&fLog, "B", false);
        FakeDatabase c(&fLog, "C", false);
    }
    EXPECT_EQ(PurgeableDatabase::RingHead(), &a);
    // The last one left links to itself, so a walk from it ends after one step.
    EXPECT_EQ(a.RingNext(), &a);
    {
        auto b = std::make_unique<FakeDatabase>(&fLog, "B", false);
        FakeDatabase c(&fLog, "C", false);
        b.reset();  // from the middle of the ring
        // B stood between A and C. With the ring closed over the gap the walk asks C, then A, and
        // is back at its start.
        PurgeDatabases(1);
    }
    EXPECT_EQ(fLog, (std::vector<std::string>{"C:1", "A:1"}));
}

TEST_F(PurgeTest, TheApplicationAlwaysAnswersTrue) {
    // Needed here because PurgeTest has no snapshot and destroying a NeoApp empties the table of
    // meta classes. Declared first, it is destroyed last.
    RegistrySnapshot snapshot;
    FakeDatabase a(&fLog, "A", false);
    NeoApp app;
    PlainApp plain;
    // The only database fails, so the walk gives 0; the base passes that on, while NeoApp answers
    // 1 whatever the outcome.
    EXPECT_EQ(app.PurgeMemory(10), 1);
    EXPECT_EQ(plain.PurgeMemory(10), 0);
}

int gEarlierHandlerCalls = 0;
void EarlierHandler() { ++gEarlierHandlerCalls; }

TEST_F(PurgeTest, TheOutOfMemoryHandlerRetriesOnlyAfterADatabaseFreedMemory) {
    // The handler is shared by the whole process, so it is put back at the end of the test.
    const std::new_handler saved = PreviousNewHandler;
    PreviousNewHandler = nullptr;
    // With no database the allocation fails rather than retrying forever.
    EXPECT_THROW(NeoOutOfMemoryHandler(), std::bad_alloc);
    {
        FakeDatabase freeing(&fLog, "F", true);
        // When a new handler returns, operator new tries the allocation again. Returning is
        // therefore right only if something was freed; otherwise the handler has to throw.
        EXPECT_NO_THROW(NeoOutOfMemoryHandler());
    }
    FakeDatabase stuck(&fLog, "S", false);
    gEarlierHandlerCalls = 0;
    PreviousNewHandler = EarlierHandler;
    // No database frees anything here, but an earlier handler is set: it is called once and its
    // normal return counts as leave to try again.
    EXPECT_NO_THROW(NeoOutOfMemoryHandler());
    EXPECT_EQ(gEarlierHandlerCalls, 1);
    PreviousNewHandler = saved;
}

}  // namespace
