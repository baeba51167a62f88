// The typed date line on the headless host's manual clock: its text from day
// and time values, its typing three characters a tick through the idle turn,
// its removal after its last character, and a target destroyed mid-line.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/KVVariable.h"
#include "host/TimerService.h"
#include "screens/TypedDateLine.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

struct LineCase {
    const char* name;
    int32_t day;
    int32_t time;
    int32_t withTime;
    int32_t language;
    const char* text;
};
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class DateLineTextTest : public testing::TestWithParam<LineCase> {};

TEST_P(DateLineTextTest, PlaceDateAndTimeEachOnTheirOwnLine)
{
    const LineCase& c = GetParam();
    EXPECT_EQ(std::string(DateLineText(String("Pier"), c.day, c.time, c.withTime, c.language).Text()), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DateLineTextTest,
    testing::Values(LineCase{"DayThirteen", 13, 0, 0, 0, "Pier\nApril 3, 1996"},
                    LineCase{"DayZero", 0, 0, 0, 0, "Pier\nMarch 29, 1996"},
                    LineCase{"DayTwelve", 12, 0, 0, 0, "Pier\nApril 2, 1996"},
                    LineCase{"DaySeventeen", 17, 0, 0, 0, "Pier\nApril 7, 1996"},
                    LineCase{"DayEighteen", 18, 0, 0, 0, "Pier\nApril 8, 1996"},
                    LineCase{"PastTheTable", 40, 0, 0, 0, "Pier\nApril 8, 1996"},
                    LineCase{"NegativeDay", -4, 0, 0, 0, "Pier\nMarch 29, 1996"},
                    LineCase{"ShortDate", 13, 0, 0, 6, "Pier\n4/3/96"},
                    LineCase{"ThreeDigitTime", 13, 930, 1, 0, "Pier\nApril 3, 1996\n09:30"},
                    LineCase{"FourDigitTime", 13, 1745, 1, 6, "Pier\n4/3/96\n17:45"},
                    LineCase{"TwoDigitTime", 13, 45, 1, 0, "Pier\nApril 3, 1996\n00:45"},
                    LineCase{"NegativeTime", 13, -930, 1, 0, "Pier\nApril 3, 1996\n00:00"},
                    LineCase{"TimeNotAskedFor", 13, 930, 2, 0, "Pier\nApril 3, 1996"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

class TypedDateLineTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        std::filesystem::create_directories(Installed());
        Start();
        ASSERT_TRUE(fApplication->CreateManagers());
    }
    void TearDown() override
    {
        StopTypingTimer();
        DestroyLiveObjects();
        AppFixture::TearDown();
    }

    // Moves the clock and runs an idle turn.
    void After(uint64_t milliseconds)
    {
        fHost->Advance(milliseconds);
        fApplication->OnIdle();
    }
    std::string Shown(TypedLineText* object) { return object->Text().GetText().Text(); }
    bool Live(RuntimeObject* object) { return fApplication->RuntimeObjects()->Contains(object); }
    TypedLineText* Line(const char* text)
    {
        auto* const object = new TypedLineText();
        object->Text().SetTextAndFont(String(text), Font::FromKind(Font::kCourierNewKind));
        fHeight = object->Text().Frame().Height();
        StartTypedLine(object, String(text));
        return object;
    }

    // The height of the last line started, whole.
    int32_t fHeight = 0;
};

// A 10-character line is typed 3, 6, 9 and 10 characters on the first four
// ticks, appears once activated and is gone 4 s after its last character.
TEST_F(TypedDateLineTest, TypesThreeCharactersATickAndGoesFourSecondsAfterItsLast)
{
    TypedLineText* const object = Line("Pier 9\n6am");
    ASSERT_GT(fHeight, 0);
    EXPECT_EQ(object->Position().value(), Point(35, 315 - fHeight));
    EXPECT_EQ(Shown(object), "");
    std::vector<std::string> typed;
    for (int tick = 0; tick < 4; ++tick) {
        After(kTypingIntervalMs);
        typed.push_back(Shown(object));
    }
    EXPECT_EQ(typed, (std::vector<std::string>{"Pie", "Pier 9", "Pier 9\n6a", "Pier 9\n6am"}));
    EXPECT_TRUE(Live(object));
    EXPECT_EQ(TypingTarget(), object);

    After(kTypedLineRemovalMs - 1);
    EXPECT_TRUE(Live(object));
    EXPECT_EQ(Shown(object), "Pier 9\n6am");
    After(1);
    EXPECT_FALSE(Live(object));
    EXPECT_EQ(TypingTarget(), nullptr);
    EXPECT_EQ(fHost->GetTimers().MillisecondsToNextExpiry(), kestro::host::TimerService::kNoExpiry);
}

// A line whose object is destroyed while it is typed stops typing: the next
// tick touches nothing and no timer is left.
TEST_F(TypedDateLineTest, ADestroyedTargetStopsTheTyping)
{
    TypedLineText* const object = Line("The harbour at dawn");
    After(kTypedLineActivationMs);
    ASSERT_TRUE(Live(object));
    fApplication->RunQueue()->PostDetach(object);
    fApplication->ProcessEventQueue();
    ASSERT_FALSE(Live(object));
    EXPECT_EQ(TypingTarget(), nullptr);
    After(kTypingIntervalMs);
    EXPECT_EQ(fHost->GetTimers().MillisecondsToNextExpiry(), kestro::host::TimerService::kNoExpiry);
    EXPECT_EQ(fApplication->IdleWaitMs(), kestro::host::TimerService::kNoExpiry);
}

// A new line takes the typing over; the earlier object keeps what it showed.
TEST_F(TypedDateLineTest, ANewLineTakesTheTypingOver)
{
    TypedLineText* const first = Line("The harbour at dawn");
    After(kTypingIntervalMs);
    TypedLineText* const second = Line("Office");
    After(kTypingIntervalMs);
    After(kTypingIntervalMs);
    EXPECT_EQ(Shown(first), "The");
    EXPECT_EQ(Shown(second), "Office");
    After(kTypedLineActivationMs);
    EXPECT_TRUE(Live(first));
    EXPECT_TRUE(Live(second));
}

// The whole road from the values: no place text, day 13 and 930.
TEST_F(TypedDateLineTest, ShowTypedDateLineTypesTheComposedLine)
{
    ShowTypedDateLine(0, 13, 930, 1);
    TypedLineText* const object = TypingTarget();
    ASSERT_NE(object, nullptr);
    for (int tick = 0; tick < 7; ++tick) After(kTypingIntervalMs);
    EXPECT_EQ(Shown(object), "\nApril 3, 1996\n09:30");
    EXPECT_TRUE(Live(object));
    EXPECT_EQ(object->Text().GetTextColor(), Color::FromStandard(0));
}

// A line whose activation is never delivered (the game left before it)
// goes with the dropped hand-over: nothing of it is left.
TEST_F(TypedDateLineTest, ALineNeverActivatedGoesWithItsDroppedActivation)
{
    ShowTypedDateLine(0, 13, 930, 1);
    TypedLineText* const object = TypingTarget();
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(Live(object));
    fApplication->HandOvers().DropWaitRecords();
    EXPECT_EQ(TypingTarget(), nullptr);
    After(kTypedLineActivationMs);
    EXPECT_EQ(TypingTarget(), nullptr);
}

struct VariableCase {
    const char* name;
    // Null stands for a missing variable, read as 0.
    std::optional<int32_t> day;
    std::optional<int32_t> time;
    const char* text;
};
void PrintTo(const VariableCase& c, std::ostream* out) { *out << c.name; }

class TypedDateLineForTest : public TypedDateLineTest, public testing::WithParamInterface<VariableCase> {};

// The callout's form reads the day and the time from its variables and
// leaves them as they were.
TEST_P(TypedDateLineForTest, TheValuesComeFromTheVariables)
{
    const VariableCase& c = GetParam();
    KVVariable day;
    KVVariable time;
    if (c.day) day.SetInteger(*c.day);
    if (c.time) time.SetInteger(*c.time);
    ShowTypedDateLineFor(0, c.day ? &day : nullptr, c.time ? &time : nullptr, 1);
    TypedLineText* const object = TypingTarget();
    ASSERT_NE(object, nullptr);
    for (int tick = 0; tick < 10; ++tick) After(kTypingIntervalMs);
    EXPECT_EQ(Shown(object), c.text);
    EXPECT_EQ(day.GetInteger(), c.day.value_or(0));
    EXPECT_EQ(time.GetInteger(), c.time.value_or(0));
}

INSTANTIATE_TEST_SUITE_P(
    Values, TypedDateLineForTest,
    testing::Values(VariableCase{"BothGiven", 13, 930, "\nApril 3, 1996\n09:30"},
                    VariableCase{"OutOfRange", -3, 2400, "\nMarch 29, 1996\n23:59"},
                    VariableCase{"NoVariables", std::nullopt, std::nullopt, "\nMarch 29, 1996\n00:00"}),
    [](const testing::TestParamInfo<VariableCase>& info) { return std::string(info.param.name); });

}  // namespace
