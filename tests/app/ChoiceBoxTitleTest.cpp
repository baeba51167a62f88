// The choice box in the program as it is assembled, on the test title with
// the box's pictures given (a background and the Yes and No buttons): a
// second save into slot 0 asks whether to replace the first in the choice
// box, not in a message box, and the button clicked decides: Yes saves and
// takes the save screen down, No leaves the save screen up.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/Application.h"
#include "host/PngFile.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/InputScript.h"
#include "host/quickdraw/PictReader.h"
#include "host/raster/PixelBuffer.h"
#include "program/Entry.h"
#include "program/ScriptPlayer.h"
#include "screens/ChoiceBox.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"
#include "tools/make-test-title-src/TestTitleMenuMedia.h"
#include "tools/make-test-title-src/TestTitlePictures.h"
#include "tools/make-test-title-src/TestTitleSaveScreenMedia.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

// The box's pictures, from pictures the title has: its background is the
// load screen's (340 by 220, so the box stands at (150, 130)), its Yes and No
// buttons the menu screens' back buttons (160 by 40).
const AppFixture::Edits kChoiceBoxPictures{
    {"[KVAssetRefList pier-north-assets]",
     "[KVAssetRef choice-background]\nfID = 54200\n"
     "fDescriptor = \"\\x0215load-screen.pic\\x010\\x010\\x0215load-screen.pic\\x010\\x010\"\n"
     "fTriggersAndLocales = 0x80000000\nfFlags = 1\n\n"
     "[KVAssetRef choice-yes]\nfID = 72700\n"
     "fDescriptor = \"\\x0216options-back.pic\\x010\\x010\\x0216options-back.pic\\x010\\x010\"\n"
     "fTriggersAndLocales = 0x80000000\nfFlags = 1\n\n"
     "[KVAssetRef choice-no]\nfID = 72698\n"
     "fDescriptor = \"\\x0215second-back.pic\\x010\\x010\\x0215second-back.pic\\x010\\x010\"\n"
     "fTriggersAndLocales = 0x80000000\nfFlags = 1\n\n"
     "[KVAssetRefList pier-north-assets]"}};

constexpr int32_t kBoxLeft = 150;
constexpr int32_t kBoxTop = 130;
const Rect kBox(kBoxLeft, kBoxTop, kBoxLeft + 340, kBoxTop + 220);
// Two buttons stand at 88 and 180 from the box's left, 95 below its top;
// the second, laid later, covers the first where they meet.
const Rect kYes(kBoxLeft + 88, kBoxTop + ChoiceBox::kButtonTop, kBoxLeft + 88 + 160,
                kBoxTop + ChoiceBox::kButtonTop + 40);
const Rect kNo(kBoxLeft + 180, kBoxTop + ChoiceBox::kButtonTop, kBoxLeft + 180 + 160,
               kBoxTop + ChoiceBox::kButtonTop + 40);

// Up to the question: a new game, the lighthouse with the notebook taken
// down, a save named "A" into slot 0, and the save screen again with Return.
constexpr const char* kToTheQuestion =
    "wait 3000\n"
    "move 500 95\npress\nrelease\n"
    "move 450 320\npress\nrelease\n"
    "move 320 240\npress\nrelease\nwait 500\n"
    "key Alt+S\nwait 50\nkey A\nkey Return\nwait 50\n"
    "key Alt+S\nwait 50\nkey Return\n"
    "wait 100\nshot asked\n";

using PictureAlone = std::function<uint32_t(int32_t x, int32_t y)>;

// A picture file of the title drawn alone.
PictureAlone PictFileAlone(const fs::path& file, int32_t width, int32_t height)
{
    const std::string bytes = ReadHostFile(file);
    auto drawn = std::make_shared<kestro::host::PixelBuffer>();
    EXPECT_TRUE(drawn->Allocate(width, height, 17));
    const auto* const data = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_TRUE(kestro::host::DrawPict(kestro::host::PictFileData(std::span<const uint8_t>(data, bytes.size())),
                                       *drawn, drawn->Bounds()))
        << file;
    return [drawn](int32_t x, int32_t y) { return drawn->GetColor(x, y) & 0xFFFFFF; };
}

// How many pixels of the frame's area differ from the picture whose corner
// stands at corner.
int64_t Differences(const kestro::host::RgbImage& frame, const Rect& area, const PictureAlone& alone,
                    const Point& corner)
{
    int64_t differences = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            const uint32_t shown =
                frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)] &
                0xFFFFFF;
            if (shown != alone(x - corner.x, y - corner.y)) ++differences;
        }
    }
    return differences;
}

struct Answer {
    const char* fName;
    int32_t fClickX;      // on the button's own part, at mid-height
    bool fScreenStays;    // else the lighthouse comes back
};
void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.fName; }

class ChoiceBoxTitleTest : public AppFixture, public testing::WithParamInterface<Answer> {};

TEST_P(ChoiceBoxTitleTest, TheReplaceQuestionIsAskedInTheChoiceBoxAndItsButtonDecides)
{
    const Answer& answer = GetParam();
    Install(kChoiceBoxPictures);
    const fs::path shots = fRoot / "shots";
    fs::create_directories(shots);
    fs::create_directories(Desktop());
    kestro::host::HostPaths paths;
    paths.installFolder = Installed();
    paths.userDataFolder = User();
    paths.desktopFolder = Desktop();

    std::string error;
    const auto steps = kestro::host::InputScript::Parse(
        std::string(kToTheQuestion) + "move " + std::to_string(answer.fClickX) + " " +
            std::to_string(kYes.top + 20) + "\npress\nrelease\nwait 100\nshot answered\n",
        &error);
    ASSERT_TRUE(steps.has_value()) << error;
    std::optional<ScriptPlayer> player;
    size_t hostBoxes = 0;
    HeadlessRun run;
    run.reportBoxes = false;
    run.beforeStart = [&](Application& application, kestro::host::HeadlessHost& host) {
        player.emplace(application, host, shots);
        player->Begin(*steps);
        application.SetModalWait([&player](uint32_t milliseconds) { return player->ModalWait(milliseconds); });
    };
    run.beforeLoop = [&](Application&, kestro::host::HeadlessHost&) {
        std::string why;
        const bool played = player->Play(*steps, &why);
        EXPECT_TRUE(played) << why;
        return played;
    };
    run.afterRun = [&hostBoxes](kestro::host::HeadlessHost& host) { hostBoxes = host.Answers().Log().size(); };
    ASSERT_EQ(RunHeadless(paths, run, &error), 0) << error;
    EXPECT_EQ(hostBoxes, 0u) << "no message box: the question is the choice box's";

    const auto asked = kestro::host::ReadPng(shots / "asked.png");
    const auto answered = kestro::host::ReadPng(shots / "answered.png");
    ASSERT_TRUE(asked.has_value() && answered.has_value());
    const PictureAlone background = PictFileAlone(Installed() / "load-screen.pic", kBox.Width(), kBox.Height());
    const PictureAlone yes = PictFileAlone(Installed() / kMenuScreens[0].fBackPicture, 160, 40);
    const PictureAlone no = PictFileAlone(Installed() / kMenuScreens[1].fBackPicture, 160, 40);
    const Point boxCorner(kBox.left, kBox.top);
    EXPECT_EQ(Differences(*asked, Rect(kBox.left, kYes.bottom, kBox.right, kBox.bottom), background, boxCorner), 0)
        << "the box's background below its buttons";
    EXPECT_EQ(Differences(*asked, kNo, no, Point(kNo.left, kNo.top)), 0) << "the No button";
    EXPECT_EQ(Differences(*asked, Rect(kYes.left, kYes.top, kNo.left, kYes.bottom), yes, Point(kYes.left, kYes.top)),
              0)
        << "the Yes button where the No button leaves it";
    const Rect textBand(kBox.left, kBox.top, kBox.right, kYes.top);
    EXPECT_GT(Differences(*asked, textBand, background, boxCorner), 100) << "the question's text over the background";

    // Where the box stood: the save screen still, or the lighthouse again.
    const PictureAlone lighthouse = [](int32_t x, int32_t) {
        return kViewPictures[1].fStripes[static_cast<size_t>(x / kViewPictureStripe)] & 0xFFFFFF;
    };
    const Rect inBand(kBox.left, kBox.top, kBox.right, kViewCorner.y + kViewPictureHeight);
    const int64_t notLighthouse = Differences(*answered, inBand, lighthouse, kViewCorner);
    if (answer.fScreenStays) {
        EXPECT_GT(notLighthouse, inBand.Width() * inBand.Height() / 2) << "the save screen stays up";
    } else {
        EXPECT_EQ(notLighthouse, 0) << "saved: the save screen is down";
    }
    EXPECT_NE(Differences(*answered, kNo, no, Point(kNo.left, kNo.top)), 0) << "the box is gone";
}

INSTANTIATE_TEST_SUITE_P(Buttons, ChoiceBoxTitleTest,
                         testing::Values(Answer{"Yes", kYes.left + 20, false}, Answer{"No", kNo.right - 20, true}),
                         [](const testing::TestParamInfo<Answer>& info) { return std::string(info.param.fName); });

}  // namespace
