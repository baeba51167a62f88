/*
 * Checks SavedValue, which gives a variable a new value for one scope and puts the old one back at
 * its end, and the level rules of SoundVolume. Levels are clamped to 0 to 100 on construction,
 * while ++ and -- may leave that range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "core/SavedValue.h"
#include "core/SoundVolume.h"

namespace KESTRO_UNITY_ID {

TEST(SavedValueTest, RestoresAtTheEndOfTheScope) {
    uint32_t current = 5;
    {
        SavedValue<uint32_t> saved(&current, 9);
        EXPECT_EQ(current, 9u);
        current = 11;
        // Restore puts 5 back early but does not end the guard: the destructor restores again, so
        // the 12 set below is lost.
        saved.Restore();
        EXPECT_EQ(current, 5u);
        current = 12;
    }
    EXPECT_EQ(current, 5u);
}

TEST(SavedValueTest, RestoresWhenAnExceptionLeavesTheScope) {
    const void* current = nullptr;
    int object = 0;
    try {
        SavedValue<const void*> saved(&current, &object);
        // Unwinding destroys the guard before the handler runs, so the variable is null again by
        // then.
        throw std::runtime_error("failure");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(current, nullptr);
}

// There is no value to compare; the test passes if construction, Restore and destruction all get
// by without a variable.
TEST(SavedValueTest, NullVariableIsIgnored) {
    SavedValue<uint8_t> saved(nullptr, 3);
    saved.Restore();
}

// --- SoundVolume ---

TEST(SoundVolumeTest, ConstructionClamps) {
    EXPECT_EQ(SoundVolume().Level(), 0);
    EXPECT_EQ(SoundVolume(-5).Level(), 0);
    EXPECT_EQ(SoundVolume(250).Level(), 100);
    EXPECT_EQ(SoundVolume(42).Level(), 42);
    EXPECT_EQ(SoundVolume::sVolumeStep, 10);
}

TEST(SoundVolumeTest, StepsAreUnboundedButPostFormsAnswerTheOldVolumeClamped) {
    SoundVolume v(100);
    ++v;
    EXPECT_EQ(v.Level(), 101);
    // The level goes from 101 to 102, and the copy of the old 101 is clamped to 100.
    const SoundVolume old = v++;
    EXPECT_EQ(old.Level(), 100);
    EXPECT_EQ(v.Level(), 102);

    SoundVolume low(0);
    --low;
    EXPECT_EQ(low.Level(), -1);
    EXPECT_EQ((low--).Level(), 0);
    EXPECT_EQ(low.Level(), -2);
}

TEST(SoundVolumeTest, ComparisonsAreSigned) {
    SoundVolume below(0);
    // The level is now -1, which would be the greatest value if compared as unsigned.
    --below;
    EXPECT_TRUE(below < SoundVolume(0));
    EXPECT_TRUE(SoundVolume(50) > SoundVolume(49));
    EXPECT_TRUE(SoundVolume(50) >= SoundVolume(50));
    EXPECT_TRUE(SoundVolume(50) <= SoundVolume(50));
    EXPECT_TRUE(SoundVolume(50) == SoundVolume(50));
    EXPECT_TRUE(SoundVolume(50) != SoundVolume(51));
}

}  // namespace
