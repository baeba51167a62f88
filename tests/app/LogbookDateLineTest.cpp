// The typed date line in the program as it is assembled: on the test title,
// a new game, the bollard to the lighthouse, the notebook taken down and a
// click on the lighthouse's logbook, whose "StartVideoText" callout types
// the place, the date and the time into the view band's lower left corner,
// and takes the line away a while after its last character.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "host/PngFile.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/InputScript.h"
#include "tests/app/PicturesAlone.h"
#include "program/Entry.h"
#include "program/ScriptPlayer.h"
#include "screens/ScreenManager.h"
#include "screens/TypedDateLine.h"
#include "tests/app/AppFixture.h"
#include "tools/make-test-title-src/TestTitlePictures.h"

namespace KESTRO_UNITY_ID {

// Up to the lighthouse with the notebook down, then a click on the logbook;
// the line is complete within a second, and gone four seconds later.
constexpr const char* kToTheLogbook =
    "wait 3000\n"
    "move 500 95\npress\nrelease\n"      // New game
    "move 450 320\npress\nrelease\n"     // the bollard: the lighthouse and the notebook
    "move 320 240\npress\nrelease\n"     // the notebook taken down
    "wait 500\nshot before\n"
    "move 550 140\npress\nrelease\n"     // the logbook
    "wait 1000\nshot typed\n";
constexpr const char* kAfterTheLine = "wait 5000\nshot removed\n";

constexpr const char* kLine = "Lighthouse\nApril 3, 1996\n09:30";
// The line's corner: 15 pixels in from the view band's left and bottom.
constexpr int32_t kLineLeft = 35;
constexpr int32_t kLineBottom = 315;

// The lighthouse picture's colour at a frame point of the view band.
uint32_t LighthouseAt(int32_t x)
{
    const ViewPicture& picture = kViewPictures[1];
    return picture.fStripes[static_cast<size_t>((x - kViewCorner.x) / kViewPictureStripe)] & 0xFFFFFF;
}

using kestro::test::Between;

// What the view band of a frame shows besides the lighthouse picture.
struct BandMarks {
    int64_t fDifferent = 0;
    int64_t fWhite = 0;          // the line's colour
    int64_t fNotTextColour = 0;  // neither the picture, the line's colour, nor between
    Rect fBounds;                // around the different pixels
};

BandMarks MarksOnTheLighthouse(const kestro::host::RgbImage& frame)
{
    BandMarks marks;
    const uint32_t white = Color::FromStandard(0).ToRGB24() & 0xFFFFFF;
    int32_t left = frame.width, top = frame.height, right = 0, bottom = 0;
    for (int32_t y = kViewCorner.y; y < kViewCorner.y + kViewPictureHeight; ++y) {
        for (int32_t x = kViewCorner.x; x < kViewCorner.x + kViewPictureWidth; ++x) {
            const uint32_t shown =
                frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)] &
                0xFFFFFF;
            const uint32_t picture = LighthouseAt(x);
            if (shown == picture) continue;
            ++marks.fDifferent;
            if (shown == white) ++marks.fWhite;
            if (!Between(shown, picture, white)) ++marks.fNotTextColour;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (marks.fDifferent > 0) marks.fBounds = Rect(left, top, right, bottom);
    return marks;
}

class LogbookDateLineTest : public AppFixture {};

TEST_F(LogbookDateLineTest, TheLogbooksCalloutTypesThePlaceDateAndTimeIntoTheBandThenTakesThemAway)
{
    Install();
    const std::filesystem::path shots = fRoot / "shots";
    std::filesystem::create_directories(shots);
    std::filesystem::create_directories(Desktop());
    kestro::host::HostPaths paths;
    paths.installFolder = Installed();
    paths.userDataFolder = User();
    paths.desktopFolder = Desktop();

    std::string error;
    const auto toTheLogbook = kestro::host::InputScript::Parse(kToTheLogbook, &error);
    ASSERT_TRUE(toTheLogbook.has_value()) << error;
    const auto afterTheLine = kestro::host::InputScript::Parse(kAfterTheLine, &error);
    ASSERT_TRUE(afterTheLine.has_value()) << error;

    std::optional<ScriptPlayer> player;
    std::string shownText;
    bool lineIsLive = false;
    HeadlessRun run;
    run.reportBoxes = false;
    run.beforeStart = [&](Application& application, kestro::host::HeadlessHost& host) {
        player.emplace(application, host, shots);
        player->Begin(*toTheLogbook);
        application.SetModalWait([&player](uint32_t milliseconds) { return player->ModalWait(milliseconds); });
    };
    run.beforeLoop = [&](Application& application, kestro::host::HeadlessHost&) {
        std::string why;
        if (!player->Play(*toTheLogbook, &why)) {
            ADD_FAILURE() << why;
            return false;
        }
        if (TypedLineText* const line = TypingTarget()) {
            shownText = line->Text().GetText().Text();
            lineIsLive = application.RuntimeObjects()->Contains(line);
        }
        if (!player->Play(*afterTheLine, &why)) {
            ADD_FAILURE() << why;
            return false;
        }
        return true;
    };
    ASSERT_EQ(RunHeadless(paths, run, &error), 0) << error;

    EXPECT_EQ(shownText, kLine) << "the whole line, typed";
    EXPECT_TRUE(lineIsLive) << "the line's text object is a live runtime object";

    const auto before = kestro::host::ReadPng(shots / "before.png");
    const auto typed = kestro::host::ReadPng(shots / "typed.png");
    const auto removed = kestro::host::ReadPng(shots / "removed.png");
    ASSERT_TRUE(before.has_value() && typed.has_value() && removed.has_value());
    EXPECT_EQ(MarksOnTheLighthouse(*before).fDifferent, 0) << "the lighthouse alone before the click";

    const BandMarks line = MarksOnTheLighthouse(*typed);
    EXPECT_GT(line.fDifferent, 200) << "three lines of text";
    EXPECT_GT(line.fWhite, 20) << "drawn white";
    EXPECT_EQ(line.fNotTextColour, 0) << "nothing but the text's colour and its edges";
    EXPECT_GE(line.fBounds.left, kLineLeft);
    EXPECT_LE(line.fBounds.bottom, kLineBottom);
    // Three lines of a 12-point font, the longest "April 3, 1996".
    EXPECT_GT(line.fBounds.Height(), 24);
    EXPECT_LT(line.fBounds.right, kLineLeft + 200);

    EXPECT_EQ(MarksOnTheLighthouse(*removed).fDifferent, 0) << "the line is gone four seconds after it was complete";
}

}  // namespace
