#include "core/DebugCheck.h"

#include <gtest/gtest.h>

namespace KESTRO_UNITY_ID {

int sEvaluated = 0;

bool Counted(bool value) {
    ++sEvaluated;
    return value;
}

TEST(DebugCheckTest, AKeptPromiseAnswersFalseAndIsEvaluatedOnce) {
    sEvaluated = 0;
    EXPECT_FALSE(KESTRO_NEVER(Counted(false)));
    EXPECT_EQ(sEvaluated, 1);
}

// Debug builds stop at a broken promise and name it with its place; release
// builds answer true so the caller can fail softly.
TEST(DebugCheckTest, ABrokenPromiseStopsDebugBuildsAndIsAnsweredInRelease) {
    if constexpr (kDebugBuild) {
        testing::FLAGS_gtest_death_test_style = "threadsafe";
        EXPECT_DEATH(KESTRO_NEVER(1 + 1 == 2), "broken promise \\(1 \\+ 1 == 2\\).*DebugCheckTest\\.cpp:[0-9]+");
    } else {
        EXPECT_TRUE(KESTRO_NEVER(1 + 1 == 2));
    }
}

}  // namespace
