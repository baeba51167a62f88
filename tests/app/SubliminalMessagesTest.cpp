// The subliminal messages: the range the largest of the three script
// variables chooses, picks within it, three flashes in four, where a flash
// stands and how it looks, the preference that arms them, and a series that
// goes on past numbers the library lacks.

#include <gtest/gtest.h>

#include <vector>

#include "content/KVVariable.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/TextObject.h"
#include "tests/app/CaptionFixture.h"

namespace KESTRO_UNITY_ID {

// Records the look of flashes as they are dispatched and supplies three variables for choosing the
// range they are picked from. An observer on the application's dispatch copies each flash's area,
// colour, font size and text into a list, so tests queue flashes or step time, let the queue run
// and then read the list. SetValues must run before a test that depends on a particular range,
// since it both fills the variables and registers them.
class SubliminalMessagesTest : public CaptionFixture {
protected:
    void SetUp() override {
        CaptionFixture::SetUp();
        // The details are copied during dispatch because a handled flash detaches itself, so
        // looking through the object table afterwards would find nothing. The kind check has to
        // come before the cast, which is unchecked.
        fApplication->SetDispatchObserver([this](ScreenEvent& event) {
            if (event.GetKind() == kActivationEvent && event.GetTarget() != nullptr &&
                event.GetTarget()->GetKind() == kFlashTextKind) {
                const auto& flash = static_cast<FlashText&>(*event.GetTarget());
                fFlashes.push_back({TextObjectArea(flash), flash.Text().GetTextColor(), flash.Text().GetFont().Size(),
                                    flash.Text().GetText().Text()});
            }
        });
    }
    // Registers the fixture's own fields by address, so a later write through the registered set
    // shows up in fA, fB or fC.
    void SetValues(int32_t a, int32_t b, int32_t c) {
        fA.SetInteger(a);
        fB.SetInteger(b);
        fC.SetInteger(c);
        SetSubliminalVariables(&fA, &fB, &fC);
    }

    struct Flash {
        Rect area;
        Color colour;
        int32_t size;
        std::string text;
    };
    // In dispatch order. Silent picks add no entry, so the size counts only flashes that were
    // really shown.
    std::vector<Flash> fFlashes;
    KVVariable fA;
    KVVariable fB;
    KVVariable fC;
};

struct RangeCase {
    const char* name;
    int32_t a, b, c;
    SubliminalMessages::Range range;
};

class SubliminalRangeTest : public SubliminalMessagesTest, public testing::WithParamInterface<RangeCase> {};

// Checks the range function directly, then the picker fed by the same values through the
// registered variables. Both ends of the range are allowed picks, and the fixed seed keeps the 200
// draws repeatable.
TEST_P(SubliminalRangeTest, TheLargestVariableChoosesTheRangeAndEveryPickLiesInIt) {
    const RangeCase& c = GetParam();
    const SubliminalMessages::Range range = SubliminalRange(c.a, c.b, c.c);
    EXPECT_EQ(range.fLow, c.range.fLow);
    EXPECT_EQ(range.fHigh, c.range.fHigh);
    SetValues(c.a, c.b, c.c);
    Subliminal().SetSeed(12345);
    for (int i = 0; i < 200; ++i) {
        const int32_t pick = Subliminal().PickSubliminalText();
        ASSERT_GE(pick, c.range.fLow);
        ASSERT_LE(pick, c.range.fHigh);
    }
}

// Ties go to the later variable: 1, 4, 4 gives C's range and 7, 7, 3 gives B's, so A's is chosen
// only when A is strictly largest. The comparison is signed: of -1, -5 and -3, A's -1 wins. The
// names become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SubliminalRangeTest,
    testing::Values(RangeCase{"AllEqual", 5, 5, 5, SubliminalMessages::kRangeC},
                    RangeCase{"CLargest", 1, 2, 3, SubliminalMessages::kRangeC},
                    RangeCase{"BAndCTieAboveA", 1, 4, 4, SubliminalMessages::kRangeC},
                    RangeCase{"BLargest", 1, 9, 3, SubliminalMessages::kRangeB},
                    RangeCase{"AAndBTieAboveC", 7, 7, 3, SubliminalMessages::kRangeB},
                    RangeCase{"ALargest", 9, 2, 3, SubliminalMessages::kRangeA},
                    RangeCase{"NegativeValues", -1, -5, -3, SubliminalMessages::kRangeA}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SubliminalMessagesTest, WithoutVariablesTheTextsComeFromTheSecondThousands) {
    Subliminal().SetSeed(99);
    for (int i = 0; i < 50; ++i) {
        const int32_t pick = Subliminal().PickSubliminalText();
        ASSERT_GE(pick, SubliminalMessages::kRangeC.fLow);
        ASSERT_LE(pick, SubliminalMessages::kRangeC.fHigh);
    }
}

TEST_F(SubliminalMessagesTest, OnlyAFullSetOfVariablesReplacesTheOneHeldAndReleaseForgetsThem) {
    SetValues(1, 2, 3);
    KVVariable other;
    other.SetInteger(50);
    // One null is enough for the whole set to be refused: the values stay 1, 2, 3 and none becomes
    // 50.
    SetSubliminalVariables(&other, nullptr, &other);
    EXPECT_EQ(SublimVarAValue(), 1);
    EXPECT_EQ(SublimVarBValue(), 2);
    EXPECT_EQ(SublimVarCValue(), 3);
    SetSublimVarB(8);
    EXPECT_EQ(fB.GetInteger(), 8);
    TheRegisteredVariables().Release();
    EXPECT_EQ(SublimVarAValue(), 0);
    EXPECT_EQ(SublimVarBValue(), 0);
    EXPECT_EQ(SublimVarCValue(), 0);
    // With nothing registered the write is dropped, so fB keeps the 8 written before the release.
    SetSublimVarB(9);
    EXPECT_EQ(fB.GetInteger(), 8);
}

TEST_F(SubliminalMessagesTest, AboutOnePickInFourShowsNothing) {
    Subliminal().SetSeed(4242);
    constexpr int kPicks = 200;
    for (int i = 0; i < kPicks; ++i) Subliminal().ShowSubliminalText(String("WAKE UP"), Queue());
    fApplication->ProcessEventQueue();
    const int silent = kPicks - static_cast<int>(fFlashes.size());
    // A quarter of 200 is 50 silent picks; the bounds accept 26 to 74.
    EXPECT_GT(silent, kPicks / 8);
    EXPECT_LT(silent, kPicks * 3 / 8);
    // Each flash detached itself once its command was handled.
    EXPECT_TRUE(fApplication->RuntimeObjects()->Snapshot(kFlashTextKind).empty());
}

TEST_F(SubliminalMessagesTest, AFlashIsCentredWithItsBottomOnTheMiddleLineInThePreferencesGrey) {
    fPreferences.grey = 80;
    Subliminal().SetSeed(1);
    // One call may show nothing, so it tries up to 20 times and stops at the first flash.
    for (int i = 0; i < 20 && fFlashes.empty(); ++i) {
        Subliminal().ShowSubliminalText(String("REMEMBER THE BELL"), Queue());
        fApplication->ProcessEventQueue();
    }
    ASSERT_FALSE(fFlashes.empty());
    const Flash& flash = fFlashes.front();
    EXPECT_EQ(flash.area.bottom, 240);
    EXPECT_GT(flash.area.bottom, flash.area.top);
    // Left plus right is twice the centre, 640 for a centre of 320. An odd width cannot be split
    // evenly, hence the tolerance of 1.
    EXPECT_LE(std::abs((flash.area.left + flash.area.right) - 640), 1) << flash.area.left << ".." << flash.area.right;
    EXPECT_EQ(flash.colour, Color(80, 80, 80));
    EXPECT_EQ(flash.size, SubliminalMessages::kFontSize);
    EXPECT_EQ(flash.text, "REMEMBER THE BELL");
}

class SubliminalArmedTest : public SubliminalMessagesTest, public testing::WithParamInterface<bool> {};

TEST_P(SubliminalArmedTest, ThePreferenceArmsThemWhateverTheWordGiven) {
    fPreferences.subliminal = GetParam();
    // The word passed is deliberately the opposite of the preference, so the result can only match
    // if the preference decides.
    Subliminal().SetArmed(GetParam() ? 0 : 1);
    EXPECT_EQ(Subliminal().IsArmed(), GetParam() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Preference, SubliminalArmedTest, testing::Bool());

TEST_F(SubliminalMessagesTest, TheSeriesTicksEverySixSecondsWithNoShowTimerAndGoesOnPastMissingNumbers) {
    fPreferences.subliminal = true;
    // The test title's library holds only a few numbers of each range.
    SetValues(9, 0, 0);
    Subliminal().SetSeed(3);
    Subliminal().SetActive(1);
    // Stops 100 ms short of the first tick, so no text has been picked yet and the id is still -1.
    // Each 6000 ms step after that crosses exactly one tick: the first runs from 5900 to 11900 and
    // passes 6000.
    Step(5900);
    EXPECT_EQ(Subliminal().GetCurrentId(), -1);
    for (int tick = 0; tick < 8; ++tick) {
        Step(6000);
        EXPECT_TRUE(Subliminal().IsShowing());
        EXPECT_GE(Subliminal().GetCurrentId(), SubliminalMessages::kRangeA.fLow);
        EXPECT_LE(Subliminal().GetCurrentId(), SubliminalMessages::kRangeA.fHigh);
        EXPECT_FALSE(Subliminal().ShowTimer().IsRunning());
    }
}

}  // namespace
