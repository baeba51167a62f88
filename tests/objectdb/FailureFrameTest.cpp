/*
 * Checks a failure mechanism that unwinds by C++ exceptions and keeps a chain of frames beside
 * them. Try runs a callable and returns 0, or the value of the failure that ended it; Guard runs
 * an undo step on failure and raises the same failure again. The last failure's code, message and
 * place stay readable after it has been handled, and Reraise and the undo steps depend on that.
 * This state and the frame chain are shared by the tests, so several of them check that no frame
 * is left linked.
 */
#include "objectdb/base/FailureFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/SavedValue.h"

namespace KESTRO_UNITY_ID {

// Records its destruction, as the database's scoped guards would act.
struct DestroyLog {
    // Must outlive the object, because the entry is added during destruction.
    std::vector<std::string>* fLog;
    const char* fName;
    ~DestroyLog() { fLog->push_back(fName); }
};

const char kOpenFailed[] = "File open failed!";

struct RaiseCase {
    const char* name;
    std::function<void()> raise;
    // The low 16 bits of the raised number, read as signed.
    int16_t code;
    const char* message;
    // What Try returns: the code, or 1 when the code is 0, since a return of 0 means that nothing
    // failed.
    int32_t value;
};

class FailureRaiseTest : public testing::TestWithParam<RaiseCase> {};

TEST_P(FailureRaiseTest, ReachesTheFrameWithCodeMessageAndValue) {
    const RaiseCase& c = GetParam();
    int32_t value = CNeoFailure::Try([&] {
        c.raise();
        ADD_FAILURE() << "the raise returned";
    });
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(CNeoFailure::LastCode(), c.code);
    // This compares pointers, not text: the very pointer that was raised must come back, null
    // included.
    EXPECT_EQ(CNeoFailure::LastMessage(), c.message);
    EXPECT_EQ(CNeoFailure::Innermost(), nullptr);
}

// With no frame live a raise unwinds all the same: to whatever catches the
// failure, never back to the code after it.
TEST_P(FailureRaiseTest, UnwindsWithoutAFrameToTheNearestHandler) {
    const RaiseCase& c = GetParam();
    // A frame left linked by an earlier test would make this a different case, so the empty chain
    // is checked first.
    ASSERT_EQ(CNeoFailure::Innermost(), nullptr);
    try {
        c.raise();
        ADD_FAILURE() << "the raise returned";
    } catch (const CNeoFailureError& failure) {
        EXPECT_EQ(failure.Code(), c.code);
        EXPECT_EQ(failure.Message(), c.message);
        EXPECT_EQ(failure.Value(), c.value);
    } catch (const std::bad_alloc&) {
        // Only the frames turn a foreign allocation failure into code 12.
        EXPECT_EQ(c.code, CNeoFailure::kMemoryExhausted);
    }
}

// 65452 has the top one of its 16 bits set and becomes 65452 - 65536 = -84; 0x12345 keeps 0x2345.
// For 0x30000 the low bits are all zero, which gives code 0 but value 1. FailWithMessage raises
// even for a plain 0, which Fail ignores.
INSTANTIATE_TEST_SUITE_P(
    FailureRaises, FailureRaiseTest,
    testing::Values(
        RaiseCase{"Fail", [] { CNeoFailure::Fail(28787); }, 28787, nullptr, 28787},
        RaiseCase{"FailKeepsLow16BitsSigned", [] { CNeoFailure::Fail(65452); }, -84, nullptr, -84},
        RaiseCase{"FailLow16BitsZero", [] { CNeoFailure::Fail(0x30000); }, 0, nullptr, 1},
        RaiseCase{"FailWithMessage", [] { CNeoFailure::FailWithMessage(2, kOpenFailed); }, 2, kOpenFailed, 2},
        RaiseCase{"FailWithMessageZero", [] { CNeoFailure::FailWithMessage(0, kOpenFailed); }, 0, kOpenFailed, 1},
        RaiseCase{"FailWithMessageLow16BitsZero", [] { CNeoFailure::FailWithMessage(0x10000, kOpenFailed); }, 0,
                  kOpenFailed, 1},
        RaiseCase{"FailWithMessageOsCode", [] { CNeoFailure::FailWithMessage(0x12345, nullptr); }, 0x2345, nullptr,
                  0x2345},
        RaiseCase{"FailIfNull", [] { CNeoFailure::FailIfNull(static_cast<int*>(nullptr)); }, 12, nullptr, 12},
        RaiseCase{"FailBadData", [] { CNeoFailure::FailBadData(); }, 28787, nullptr, 28787},
        RaiseCase{"FailBadDataWithMessage", [] { CNeoFailure::FailBadData(kOpenFailed); }, 28787, kOpenFailed,
                  28787},
        RaiseCase{"Reraise",
                  [] {
                      // The inner Try handles the failure completely; Reraise then works from the
                      // code and message that it left behind.
                      CNeoFailure::Try([] { CNeoFailure::FailWithMessage(5, kOpenFailed); });
                      CNeoFailure::Reraise();
                  },
                  5, kOpenFailed, 5},
        RaiseCase{"BadAlloc", [] { throw std::bad_alloc(); }, 12, nullptr, 12}),
    [](const testing::TestParamInfo<RaiseCase>& info) { return std::string(info.param.name); });

// Only a number that is 0 as a whole is ignored. 0x30000, with just its low 16 bits zero, still
// raises.
TEST(FailureFrameTest, FailZeroInsideAFrameDoesNothing) {
    bool reachedEnd = false;
    EXPECT_EQ(CNeoFailure::Try([&] {
                  CNeoFailure::Fail(0);
                  reachedEnd = true;
              }),
              0);
    EXPECT_TRUE(reachedEnd);
}

TEST(FailureFrameTest, FailIfNullPassesAPointerThrough) {
    int x = 0;
    EXPECT_EQ(CNeoFailure::Try([&] { EXPECT_EQ(CNeoFailure::FailIfNull(&x), &x); }), 0);
}

TEST(FailureFrameTest, FailZeroWithoutAFrameDoesNothing) {
    ASSERT_EQ(CNeoFailure::Innermost(), nullptr);
    // Leaves a known last failure behind, so the checks below can show that Fail(0) does not clear
    // it either.
    CNeoFailure::Try([] { CNeoFailure::FailWithMessage(7, kOpenFailed); });
    CNeoFailure::Fail(0);
    EXPECT_EQ(CNeoFailure::LastCode(), 7);
    EXPECT_STREQ(CNeoFailure::LastMessage(), kOpenFailed);
}

TEST(FailureFrameTest, UnwindingRunsDestructorsOfEveryCallInBetween) {
    std::vector<std::string> log;
    // Ends at 1 only if both saved values are put back, the inner one first: it restores 2, then
    // the outer one restores 1. The other order would leave 2.
    int variable = 1;
    auto inner = [&] {
        DestroyLog guard{&log, "inner"};
        SavedValue<int> saved(&variable, 3);
        CNeoFailure::Fail(27502);
        log.push_back("after fail");
    };
    auto outer = [&] {
        DestroyLog guard{&log, "outer"};
        SavedValue<int> saved(&variable, 2);
        inner();
        log.push_back("after inner");
    };
    EXPECT_EQ(CNeoFailure::Try(outer), 27502);
    // The missing "after" entries show that neither function resumed once the failure had passed
    // through it.
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(variable, 1);
}

TEST(FailureFrameTest, NestedGuardsUndoInnerFirstAndPassTheSameFailureOut) {
    std::vector<std::string> log;
    const int32_t value = CNeoFailure::Try([&] {
        // The failure travels from the inner Guard to the outer one and then to Try. Each undo can
        // already read the code, 65452 cut down to -84, and neither "returned" entry may appear,
        // because a Guard whose action failed does not return.
        CNeoFailure::Guard(
            [&] {
                CNeoFailure::Guard([&] { CNeoFailure::FailWithMessage(65452, kOpenFailed); },
                                   [&] {
                                       log.push_back("inner undo " + std::to_string(CNeoFailure::LastCode()));
                                   });
                log.push_back("inner returned");
            },
            [&] { log.push_back("outer undo " + std::to_string(CNeoFailure::LastCode())); });
        log.push_back("outer returned");
    });
    EXPECT_EQ(value, -84);
    EXPECT_EQ(log, (std::vector<std::string>{"inner undo -84", "outer undo -84"}));
    EXPECT_EQ(CNeoFailure::LastCode(), -84);
    EXPECT_STREQ(CNeoFailure::LastMessage(), kOpenFailed);
    EXPECT_EQ(CNeoFailure::Innermost(), nullptr);
}

TEST(FailureFrameTest, GuardPassesOnItsOwnFailureAfterTheUndoHandledAnother) {
    const int32_t value = CNeoFailure::Try([] {
        // The undo's own failure overwrites the last code with 28532. Guard has to keep its
        // failure across the undo and restore it, or 28532 would be reported outside.
        CNeoFailure::Guard([] { CNeoFailure::Fail(29798); },
                           [] { EXPECT_EQ(CNeoFailure::Try([] { CNeoFailure::Fail(28532); }), 28532); });
    });
    EXPECT_EQ(value, 29798);
    EXPECT_EQ(CNeoFailure::LastCode(), 29798);
}

TEST(FailureFrameTest, GuardWithoutAnOuterFrameUndoesAndRaisesAgain) {
    bool undone = false;
    bool returned = false;
    try {
        // The low 16 bits of 0x50000 are zero, so the failure arrives with value 1. With no outer
        // frame it leaves Guard as an ordinary exception, after the undo has run.
        CNeoFailure::Guard([] { CNeoFailure::Fail(0x50000); }, [&] { undone = true; });
        returned = true;
    } catch (const CNeoFailureError& failure) {
        EXPECT_EQ(failure.Value(), 1);
    }
    EXPECT_TRUE(undone);
    EXPECT_FALSE(returned);
    EXPECT_EQ(CNeoFailure::Innermost(), nullptr);
}

TEST(FailureFrameTest, GuardTurnsAnAllocationFailureIntoCode12) {
    bool undone = false;
    // The foreign exception is treated like a raise: the undo runs, and what leaves the Guard is
    // the same code 12 that FailIfNull gives.
    EXPECT_EQ(CNeoFailure::Try([&] { CNeoFailure::Guard([] { throw std::bad_alloc(); }, [&] { undone = true; }); }),
              12);
    EXPECT_TRUE(undone);
    EXPECT_EQ(CNeoFailure::LastCode(), 12);
}

TEST(FailureFrameTest, GuardThatFinishesRunsNoUndo) {
    bool undone = false;
    bool after = false;
    EXPECT_EQ(CNeoFailure::Try([&] {
                  // The undo is no general clean-up step: work needed on success too must stand
                  // after the Guard.
                  CNeoFailure::Guard([] {}, [&] { undone = true; });
                  after = true;
              }),
              0);
    EXPECT_FALSE(undone);
    EXPECT_TRUE(after);
}

TEST(FailureFrameTest, AHandledFailureLeavesTheOuterFrameInnermost) {
    CNeoFailure::Try([] {
        FailureFrame* outer = CNeoFailure::Innermost();
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(CNeoFailure::Try([] { CNeoFailure::Fail(5); }), 5);
        EXPECT_EQ(CNeoFailure::Innermost(), outer);
        // A new frame links to the one that was innermost before it, so inside this Try the next
        // frame is the enclosing one.
        CNeoFailure::Try([&] { EXPECT_EQ(CNeoFailure::Innermost()->fNext, outer); });
        // Raises still reach this frame after the inner one failed.
        CNeoFailure::Fail(6);
        ADD_FAILURE() << "the raise returned";
    });
    EXPECT_EQ(CNeoFailure::LastCode(), 6);
}

TEST(FailureFrameTest, PushAndPopLinkFramesInOrder) {
    // Popping an empty chain is allowed and gives null.
    EXPECT_EQ(CNeoFailure::PopFrame(), nullptr);
    try {
        // Constructing a frame links it at the front of the chain; no separate push is needed.
        FailureFrame a;
        EXPECT_EQ(a.fPropagate, 1);
        EXPECT_EQ(a.fNext, nullptr);
        {
            FailureFrame b;
            EXPECT_EQ(b.fNext, &a);
            EXPECT_EQ(CNeoFailure::Innermost(), &b);
            // Popping by hand takes b out of the chain while the object lives on, so its
            // destructor must notice that it is no longer linked.
            EXPECT_EQ(CNeoFailure::PopFrame(), &b);
            EXPECT_FALSE(b.IsLinked());
            EXPECT_EQ(CNeoFailure::Innermost(), &a);
        }
        // b's end must not unlink a.
        EXPECT_EQ(CNeoFailure::Innermost(), &a);
    } catch (const CNeoFailureError&) {
        ADD_FAILURE();
    }
    // Nothing popped a by hand, so its destructor must have emptied the chain.
    EXPECT_EQ(CNeoFailure::Innermost(), nullptr);
}

TEST(FailureFrameTest, ErrorCarriesItsMessageAsWhat) {
    const CNeoFailureError withMessage(2, kOpenFailed, 2);
    const CNeoFailureError without(12, nullptr, 12);
    EXPECT_STREQ(withMessage.what(), kOpenFailed);
    // A failure without a message must still give a valid, non-empty text; the wording is left
    // open.
    EXPECT_NE(std::strlen(without.what()), 0u);
}

// Where bad data was found travels with its failure, through undo steps that
// handle failures of their own; other failures carry no place.
struct PlaceCase {
    const char* name;
    // Raises; sets line to that of the raise that found bad data first.
    std::function<void(unsigned& line)> raise;
};

class FailurePlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(FailurePlaceTest, DebugBuildsKeepWhereBadDataWasFound) {
    // Stays 0 in the cases whose failure must carry no place, and so selects the check below.
    unsigned line = 0;
    bool ran = false;
    EXPECT_NE(CNeoFailure::Try([&] {
                  ran = true;
                  GetParam().raise(line);
              }),
              0);
    ASSERT_TRUE(ran);
    const SourcePlace& where = CNeoFailure::LastWhere();
    if (!kDebugBuild || line == 0) {
        EXPECT_EQ(where.fLine, 0u);
        return;
    }
    EXPECT_EQ(where.fLine, line);
    // Searched for rather than compared, because the recorded file name may include directories,
    // depending on how the compiler was called.
    EXPECT_NE(std::string(where.fFile).find("FailureFrameTest.cpp"), std::string::npos) << where.fFile;
    const std::string described =
        CNeoFailure::Describe(CNeoFailureError(CNeoFailure::LastCode(), nullptr, 0, where));
    EXPECT_NE(described.find("FailureFrameTest.cpp:" + std::to_string(line)), std::string::npos) << described;
}

// Each case keeps the line of its raise in line (the one after its __LINE__).
// They stand outside the instantiation: inside a macro's arguments a default
// argument's place is that of the macro.
void BadDataReraised(unsigned& line) {
    CNeoFailure::Try([&] {
        // Nothing may come between this line and the raise, not even a comment, or the + 1 names
        // the wrong line. The same holds for the other cases that set line.
        line = __LINE__ + 1;
        CNeoFailure::FailBadData();
    });
    // This raise stands on a different line, yet the place reported must remain that of the first
    // one.
    CNeoFailure::Reraise();
}

void BadDataThroughAGuardWhoseUndoFailsToo(unsigned& line) {
    // The undo handles a failure 12, which has no place. The place of the bad data must come back
    // with its code when the Guard raises again.
    CNeoFailure::Guard(
        [&] {
            line = __LINE__ + 1;
            CNeoFailure::FailBadData();
        },
        [] { CNeoFailure::Try([] { CNeoFailure::Fail(12); }); });
}

void BadDataWithAMessage(unsigned& line) {
    line = __LINE__ + 1;
    CNeoFailure::FailBadData(kOpenFailed);
}

void BadDataCodeWithoutAPlace(unsigned&) {
    // Leaves a place in the last failure. The next raise has the same code but no place of its
    // own, so it must not inherit this one.
    CNeoFailure::Try([] { CNeoFailure::FailBadData(); });
    CNeoFailure::Fail(CNeoFailure::kBadData);
}

void OtherFailureAfterBadData(unsigned&) {
    // Here too a recorded place must disappear, this time under a failure with another code and a
    // message.
    CNeoFailure::Try([] { CNeoFailure::FailBadData(); });
    CNeoFailure::FailWithMessage(2, kOpenFailed);
}

INSTANTIATE_TEST_SUITE_P(FailurePlaces, FailurePlaceTest,
                         testing::Values(PlaceCase{"FailBadDataReraised", BadDataReraised},
                                         PlaceCase{"ThroughAGuardWhoseUndoFailsToo",
                                                   BadDataThroughAGuardWhoseUndoFailsToo},
                                         PlaceCase{"BadDataWithAMessage", BadDataWithAMessage},
                                         PlaceCase{"BadDataCodeWithoutAPlace", BadDataCodeWithoutAPlace},
                                         PlaceCase{"OtherFailureAfterBadData", OtherFailureAfterBadData}),
                         [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
