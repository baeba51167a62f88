#include "objectdb/FailureFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "core/SavedValue.h"

namespace {

// Records its destruction, as the database's scoped guards would act.
struct DestroyLog {
    std::vector<std::string>* fLog;
    const char* fName;
    ~DestroyLog() { fLog->push_back(fName); }
};

const char kOpenFailed[] = "File open failed!";

struct RaiseCase {
    const char* name;
    std::function<void()> raise;
    int16_t code;
    const char* message;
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
    EXPECT_EQ(CNeoFailure::LastMessage(), c.message);
    EXPECT_EQ(CNeoFailure::Innermost(), nullptr);
}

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
        RaiseCase{"BadAlloc", [] { throw std::bad_alloc(); }, 12, nullptr, 12}),
    [](const testing::TestParamInfo<RaiseCase>& info) { return std::string(info.param.name); });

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

TEST(FailureFrameTest, WithoutAFrameRaisesReturnAndChangeNothing) {
    CNeoFailure::Try([] { CNeoFailure::FailWithMessage(7, kOpenFailed); });
    ASSERT_EQ(CNeoFailure::Innermost(), nullptr);
    CNeoFailure::Fail(99);
    EXPECT_EQ(CNeoFailure::FailWithMessage(98, "other"), 0);
    EXPECT_EQ(CNeoFailure::FailIfNull(static_cast<char*>(nullptr)), nullptr);
    EXPECT_EQ(CNeoFailure::LastCode(), 7);
    EXPECT_STREQ(CNeoFailure::LastMessage(), kOpenFailed);
}

TEST(FailureFrameTest, UnwindingRunsDestructorsOfEveryCallInBetween) {
    std::vector<std::string> log;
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
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_EQ(variable, 1);
}

TEST(FailureFrameTest, NestedGuardsUndoInnerFirstAndPassTheSameFailureOut) {
    std::vector<std::string> log;
    const int32_t value = CNeoFailure::Try([&] {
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
        CNeoFailure::Guard([] { CNeoFailure::Fail(29798); },
                           [] { EXPECT_EQ(CNeoFailure::Try([] { CNeoFailure::Fail(28532); }), 28532); });
    });
    EXPECT_EQ(value, 29798);
    EXPECT_EQ(CNeoFailure::LastCode(), 29798);
}

TEST(FailureFrameTest, GuardWithoutAnOuterFrameAnswersTheFailure) {
    bool undone = false;
    EXPECT_EQ(CNeoFailure::Guard([] { CNeoFailure::Fail(0x50000); }, [&] { undone = true; }), 1);
    EXPECT_TRUE(undone);
    EXPECT_EQ(CNeoFailure::Innermost(), nullptr);
}

TEST(FailureFrameTest, GuardThatFinishesRunsNoUndo) {
    bool undone = false;
    EXPECT_EQ(CNeoFailure::Guard([] {}, [&] { undone = true; }), 0);
    EXPECT_FALSE(undone);
}

TEST(FailureFrameTest, AHandledFailureLeavesTheOuterFrameInnermost) {
    CNeoFailure::Try([] {
        FailureFrame* outer = CNeoFailure::Innermost();
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(CNeoFailure::Try([] { CNeoFailure::Fail(5); }), 5);
        EXPECT_EQ(CNeoFailure::Innermost(), outer);
        CNeoFailure::Try([&] { EXPECT_EQ(CNeoFailure::Innermost()->fNext, outer); });
        // Raises still reach this frame after the inner one failed.
        CNeoFailure::Fail(6);
        ADD_FAILURE() << "the raise returned";
    });
    EXPECT_EQ(CNeoFailure::LastCode(), 6);
}

TEST(FailureFrameTest, PushAndPopLinkFramesInOrder) {
    EXPECT_EQ(CNeoFailure::PopFrame(), nullptr);
    try {
        FailureFrame a;
        EXPECT_EQ(a.fPropagate, 1);
        EXPECT_EQ(a.fNext, nullptr);
        {
            FailureFrame b;
            EXPECT_EQ(b.fNext, &a);
            EXPECT_EQ(CNeoFailure::Innermost(), &b);
            EXPECT_EQ(CNeoFailure::PopFrame(), &b);
            EXPECT_FALSE(b.IsLinked());
            EXPECT_EQ(CNeoFailure::Innermost(), &a);
        }
        // b's end must not unlink a.
        EXPECT_EQ(CNeoFailure::Innermost(), &a);
    } catch (const CNeoFailureError&) {
        ADD_FAILURE();
    }
    EXPECT_EQ(CNeoFailure::Innermost(), nullptr);
}

TEST(FailureFrameTest, ErrorCarriesItsMessageAsWhat) {
    const CNeoFailureError withMessage(2, kOpenFailed, 2);
    const CNeoFailureError without(12, nullptr, 12);
    EXPECT_STREQ(withMessage.what(), kOpenFailed);
    EXPECT_NE(std::strlen(without.what()), 0u);
}

}  // namespace
