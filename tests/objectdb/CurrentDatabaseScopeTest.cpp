/*
 * Checks that a scope object swaps the global CurrentDatabase while it lives and puts the earlier
 * pointer back when it ends, be it normally, by CNeoFailure::Fail or by a C++ exception. The
 * fixture makes kA current before each test, so a restored pointer can be told from a merely
 * cleared one. The last test asks the same of ValueOnExit, which writes its value through a
 * pointer.
 */
#include "objectdb/base/CurrentDatabaseScope.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "objectdb/base/FailureFrame.h"

namespace KESTRO_UNITY_ID {

// The scope only keeps pointers; stand-ins of any type will do.
int gStoreA;
int gStoreB;
ObjectDatabase* const kA = reinterpret_cast<ObjectDatabase*>(&gStoreA);
ObjectDatabase* const kB = reinterpret_cast<ObjectDatabase*>(&gStoreB);

class CurrentDatabaseScopeTest : public testing::Test {
protected:
    void SetUp() override { CurrentDatabase = kA; }
    void TearDown() override { CurrentDatabase = nullptr; }
};

TEST_F(CurrentDatabaseScopeTest, NoneMakesNoDatabaseCurrentAndRestores) {
    {
        CurrentDatabaseScope scope(nullptr);
        EXPECT_EQ(CurrentDatabase, nullptr);
        EXPECT_EQ(scope.fSaved, kA);
    }
    EXPECT_EQ(CurrentDatabase, kA);
}

TEST_F(CurrentDatabaseScopeTest, NestedScopesUnwindInReverseOrder) {
    // Replaces the fixture's kA so that null is what the outer scope must restore: null, kA, kB,
    // then back to kA and null.
    CurrentDatabase = nullptr;
    {
        CurrentDatabaseScope outer(kA);
        {
            CurrentDatabaseScope inner(kB);
            EXPECT_EQ(CurrentDatabase, kB);
        }
        EXPECT_EQ(CurrentDatabase, kA);
    }
    EXPECT_EQ(CurrentDatabase, nullptr);
}

TEST_F(CurrentDatabaseScopeTest, AFailureRestoresEveryScopeOnItsWay) {
    // Try returns the code given to Fail, and by then both scopes have unwound: null to kB, then
    // kB to kA.
    const int32_t value = CNeoFailure::Try([] {
        CurrentDatabaseScope outer(kB);
        CurrentDatabaseScope inner(nullptr);
        CNeoFailure::Fail(28787);
    });
    EXPECT_EQ(value, 28787);
    EXPECT_EQ(CurrentDatabase, kA);
}

TEST_F(CurrentDatabaseScopeTest, AnyExceptionRestores) {
    EXPECT_THROW(
        {
            CurrentDatabaseScope scope(kB);
            throw std::runtime_error("x");
        },
        std::runtime_error);
    EXPECT_EQ(CurrentDatabase, kA);
}

TEST_F(CurrentDatabaseScopeTest, ADestroyedDatabaseIsPutBackAsSaved) {
    {
        CurrentDatabaseScope scope(kB);
        // What destroying the current database does.
        CurrentDatabase = nullptr;
    }
    // The pointer put back is the one saved at construction, whatever was assigned in between.
    EXPECT_EQ(CurrentDatabase, kA);
}

TEST(ValueOnExitTest, StoresItsValueHoweverTheScopeEnds) {
    bool changed = false;
    {
        ValueOnExit<bool> mark(&changed, true);
        EXPECT_FALSE(changed);
    }
    EXPECT_TRUE(changed);

    // Without this reset the first half's true would satisfy the final check.
    changed = false;
    EXPECT_EQ(CNeoFailure::Try([&] {
                  ValueOnExit<bool> mark(&changed, true);
                  CNeoFailure::Fail(12);
              }),
              12);
    EXPECT_TRUE(changed);
}

}  // namespace
