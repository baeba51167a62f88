/*
 * Checks how SoundVolume and SoundBalance convert between their own levels and the scales of the
 * media library, the output device and thousandths. Most tests run over tables of Conversion rows,
 * an input with its expected result; the others cover what a row cannot express, such as levels
 * stepped out of range. Volumes are rounded to and from the media scale, while the device,
 * thousandths and balance conversions drop the remainder. SoundVolume::sVolumeStep is shared
 * static state, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/SoundBalance.h"
#include "core/SoundVolume.h"
#include "host/headless/HeadlessMachine.h"

namespace KESTRO_UNITY_ID {

struct Conversion {
    // It becomes part of the googletest name, so it must be unique within its table and made of
    // letters, digits or underscores.
    const char* name;
    // Wide enough for all tables. Tests of 16-bit scales cast it down, so their rows must stay
    // within the range of the 16-bit type.
    int32_t from;
    int32_t to;
};

std::string NameOf(const testing::TestParamInfo<Conversion>& info) { return info.param.name; }

// --- SoundVolume from and to the media library's volume ---

class VolumeFromQuickTime : public testing::TestWithParam<Conversion> {};

TEST_P(VolumeFromQuickTime, RoundsHalvesAwayFromZeroAndClamps) {
    // Full volume is 256 on the media scale, so a level is the value times 100 / 256: 1 gives 0.39
    // and becomes 0, 2 gives 0.78 and becomes 1, and 300 gives 117, which is clamped to 100.
    EXPECT_EQ(SoundVolume::FromQuickTimeVolume(int16_t(GetParam().from)).Level(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeFromQuickTime,
                         testing::Values(Conversion{"Full", 256, 100}, Conversion{"Half", 128, 50},
                                         Conversion{"OneRoundsDown", 1, 0}, Conversion{"TwoRoundsUp", 2, 1},
                                         Conversion{"HalfLevelRoundsUp", 130, 51},
                                         Conversion{"NegativeIsSilent", -10, 0},
                                         Conversion{"LouderThanFullIsFull", 300, 100},
                                         Conversion{"Largest", 32767, 100}, Conversion{"Smallest", -32768, 0}),
                         NameOf);

class VolumeToQuickTime : public testing::TestWithParam<Conversion> {};

TEST_P(VolumeToQuickTime, RoundsHalvesAwayFromZero) {
    // The way back is the level times 256 / 100: level 1 gives 2.56 and becomes 3. Read back, 3
    // gives 1.17, which is level 1 again.
    EXPECT_EQ(SoundVolume(GetParam().from).ToQuickTimeVolume(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeToQuickTime,
                         testing::Values(Conversion{"Full", 100, 256}, Conversion{"Half", 50, 128},
                                         Conversion{"OneRoundsUp", 1, 3}, Conversion{"Silent", 0, 0},
                                         Conversion{"ThreeRoundsDown", 3, 8}),
                         NameOf);

TEST(SoundVolumeTest, SteppedOutOfRangeGivesTheNearestMediaVolume) {
    SoundVolume loud(100);
    // Level 101 would come to 258.56 and the -1 below to -2.56; both are held to the ends of the
    // media scale, 256 and 0.
    ++loud;
    EXPECT_EQ(loud.ToQuickTimeVolume(), 256);
    SoundVolume quiet(0);
    --quiet;
    EXPECT_EQ(quiet.ToQuickTimeVolume(), 0);
}

// --- SoundVolume from the output device ---

class VolumeFromDevice : public testing::TestWithParam<Conversion> {};

TEST_P(VolumeFromDevice, ReadsTheRightChannelDroppingTheRemainder) {
    kestro::host::HeadlessMachine machine;
    // The left channel is set apart from the right so that reading the wrong one shows.
    machine.SetDeviceVolume({uint16_t(0xFFFF - GetParam().from), uint16_t(GetParam().from)});
    // The device scale ends at 0xFFFF. For 0xFFFE the share is 99.998 and the dropped remainder
    // leaves 99. In the row for 0x8000 the left channel holds 0x7FFF, which would give 49 instead
    // of 50.
    EXPECT_EQ(SoundVolume::FromSystemVolume(machine.System()).Level(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeFromDevice,
                         testing::Values(Conversion{"Full", 0xFFFF, 100}, Conversion{"Half", 0x8000, 50},
                                         Conversion{"JustBelowFull", 0xFFFE, 99}, Conversion{"Silent", 0, 0}),
                         NameOf);

TEST(SoundVolumeTest, DeviceOfUntoldVolumeIsFull) {
    // No device volume is set on this machine, and the answer is full volume rather than silence.
    kestro::host::HeadlessMachine machine;
    EXPECT_EQ(SoundVolume::FromSystemVolume(machine.System()).Level(), 100);
}

// --- SoundVolume in thousandths ---

class VolumeFromThousandths : public testing::TestWithParam<Conversion> {};

TEST_P(VolumeFromThousandths, DividesByTheStepWithinRange) {
    // With the step at 10, 455 gives 45 and the remainder 5 is dropped; 5000 gives 500, which is
    // clamped to 100.
    EXPECT_EQ(SoundVolume::FromThousandths(GetParam().from).Level(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, VolumeFromThousandths,
                         testing::Values(Conversion{"Full", 1000, 100}, Conversion{"Part", 455, 45},
                                         Conversion{"BeyondFull", 5000, 100}, Conversion{"Silent", 0, 0},
                                         // Read as unsigned, -1 would be the loudest volume of all.
                                         Conversion{"NegativeIsSilent", -1, 0},
                                         Conversion{"MostNegativeIsSilent", INT32_MIN, 0}),
                         NameOf);

TEST(SoundVolumeTest, ThousandthsFollowTheStep) {
    EXPECT_EQ(SoundVolume(37).Thousandths(), 370);
    // The step belongs to the class, not to one volume, so a changed value would reach later tests
    // in the same process. The checks up to the restoring line use EXPECT because a failing ASSERT
    // would return before it.
    const int32_t saved = SoundVolume::sVolumeStep;
    SoundVolume::sVolumeStep = 20;
    // 37 * 20 is 740, and 740 / 20 leads back to 37, so both directions must read the same step.
    EXPECT_EQ(SoundVolume(37).Thousandths(), 740);
    EXPECT_EQ(SoundVolume::FromThousandths(740).Level(), 37);
    // A step of 0 must not divide by zero.
    SoundVolume::sVolumeStep = 0;
    // Without a usable step the answer is full volume, whatever part of it was asked for.
    EXPECT_EQ(SoundVolume::FromThousandths(500).Level(), 100);
    SoundVolume::sVolumeStep = saved;
}

TEST(SoundVolumeTest, CopyAssignAndSetClampButSelfAssignmentKeepsTheLevel) {
    SoundVolume loud(100);
    ++loud;
    // The source stands at 101. Copy construction, Assign and operator= each give the new object
    // 100 and leave the source alone.
    EXPECT_EQ(SoundVolume(loud).Level(), 100);
    SoundVolume target(5);
    target.Assign(loud);
    EXPECT_EQ(target.Level(), 100);
    SoundVolume assigned;
    assigned = loud;
    EXPECT_EQ(assigned.Level(), 100);
    // Assigning an object to itself must leave it untouched; clamping here would turn 101 into
    // 100.
    loud.Assign(loud);
    EXPECT_EQ(loud.Level(), 101);
    target.Set(-7);
    EXPECT_EQ(target.Level(), 0);
    target.Set(70);
    EXPECT_EQ(target.Level(), 70);
    EXPECT_EQ(SoundVolume::Min(), 0);
    EXPECT_EQ(SoundVolume::Max(), 100);
}

// --- SoundBalance ---

class BalanceToQuickTime : public testing::TestWithParam<Conversion> {};

TEST_P(BalanceToQuickTime, TruncatesTowardZero) {
    // A full balance is 128 on the media scale: 99 gives 126.72 and becomes 126, and -1 gives
    // -1.28 and becomes -1, where rounding down would give -2.
    EXPECT_EQ(SoundBalance(GetParam().from).ToQuickTimeBalance(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, BalanceToQuickTime,
                         testing::Values(Conversion{"HalfLeft", -50, -64}, Conversion{"AlmostRight", 99, 126},
                                         Conversion{"Right", 100, 128}, Conversion{"Left", -100, -128},
                                         Conversion{"NegativeTruncatesUp", -1, -1},
                                         Conversion{"Centre", 0, 0}),
                         NameOf);

class BalanceFromQuickTime : public testing::TestWithParam<Conversion> {};

TEST_P(BalanceFromQuickTime, TruncatesTowardZeroAndClamps) {
    // The way back is times 100 / 128: -1 gives -0.78 and becomes 0, -3 gives -2.34 and becomes
    // -2, and 200 gives 156.25, which is clamped to 100.
    EXPECT_EQ(SoundBalance::FromQuickTimeBalance(int16_t(GetParam().from)).Get(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, BalanceFromQuickTime,
                         testing::Values(Conversion{"Left", -128, -100}, Conversion{"HalfRight", 64, 50},
                                         Conversion{"SlightlyLeftIsCentre", -1, 0},
                                         Conversion{"NegativeTruncatesUp", -3, -2},
                                         Conversion{"BeyondRight", 200, 100}, Conversion{"BeyondLeft", -32768, -100}),
                         NameOf);

class BalanceConstruction : public testing::TestWithParam<Conversion> {};

TEST_P(BalanceConstruction, ClampsToTheRange) {
    EXPECT_EQ(SoundBalance(GetParam().from).Get(), GetParam().to);
    // Set has to clamp as the constructor does, so each row goes through both.
    SoundBalance set;
    set.Set(GetParam().from);
    EXPECT_EQ(set.Get(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Table, BalanceConstruction,
                         testing::Values(Conversion{"Inside", -42, -42}, Conversion{"FarLeft", -101, -100},
                                         Conversion{"FarRight", 1000, 100}, Conversion{"Lowest", INT32_MIN, -100}),
                         NameOf);

TEST(SoundBalanceTest, StepsAreUnboundedUntilCopied) {
    SoundBalance balance(100);
    ++balance;
    EXPECT_EQ(balance.Get(), 101);
    EXPECT_EQ(SoundBalance(balance).Get(), 100);
    // The old balance of 101 is answered as 100, while the object itself steps on to 102.
    const SoundBalance old = balance++;
    EXPECT_EQ(old.Get(), 100);
    EXPECT_EQ(balance.Get(), 102);

    SoundBalance left(-100);
    EXPECT_EQ((left--).Get(), -100);
    EXPECT_EQ(left.Get(), -101);
    --left;
    EXPECT_EQ(left.Get(), -102);
    SoundBalance assigned;
    assigned = left;
    EXPECT_EQ(assigned.Get(), -100);
    // Comparison uses the levels as they stand: the clamped copy is -100 and its source is still
    // -102.
    EXPECT_TRUE(assigned != left);
    EXPECT_TRUE(assigned == SoundBalance(-100));
    EXPECT_EQ(SoundBalance().Get(), 0);
    EXPECT_EQ(SoundBalance::Min(), -100);
    EXPECT_EQ(SoundBalance::Max(), 100);
}

}  // namespace
