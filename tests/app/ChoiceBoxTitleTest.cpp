// The choice box in the program as it is assembled, on the test title with
// the box's pictures given (a background and the Yes and No buttons): the
// program's own game session asks whether to save before leaving in the
// choice box, not in a message box, while the player's lighthouse stays
// beneath; the button clicked is the answer, and the box goes with it.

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
#include "runtime/GameControl.h"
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
// the first covers the second where they meet.
const Rect kYes(kBoxLeft + 88, kBoxTop + ChoiceBox::kButtonTop, kBoxLeft + 88 + 160,
                kBoxTop + ChoiceBox::kButtonTop + 40);
const Rect kNo(kBoxLeft + 180, kBoxTop + ChoiceBox::kButtonTop, kBoxLeft + 180 + 160,
               kBoxTop + ChoiceBox::kButtonTop + 40);

// Up to the lighthouse, the notebook taken down; then, while the question
// is up, a shot and the click that answers it.
constexpr const char* kToTheLighthouse =
    "wait 3000\n"
    "move 500 95\npress\nrelease\n"
    "move 450 320\npress\nrelease\n"
    "move 320 240\npress\nrelease\nwait 500\n";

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
    int32_t fClickX;  // on the button's own part, at mid-height
    bool fYes;
};
void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.fName; }

class ChoiceBoxTitleTest : public AppFixture, public testing::WithParamInterface<Answer> {};

TEST_P(ChoiceBoxTitleTest, TheLeaveQuestionIsAskedInTheChoiceBoxAndItsButtonAnswers)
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
    const auto toTheLighthouse = kestro::host::InputScript::Parse(kToTheLighthouse, &error);
    ASSERT_TRUE(toTheLighthouse.has_value()) << error;
    const auto answering = kestro::host::InputScript::Parse(
        "wait 100\nshot asked\nmove " + std::to_string(answer.fClickX) + " " + std::to_string(kYes.top + 20) +
            "\npress\nrelease\nwait 100\nshot answered\n",
        &error);
    ASSERT_TRUE(answering.has_value()) << error;
    std::optional<ScriptPlayer> player;
    std::optional<bool> answered;
    size_t hostBoxes = 0;
    HeadlessRun run;
    run.reportBoxes = false;
    run.beforeStart = [&](Application& application, kestro::host::HeadlessHost& host) {
        player.emplace(application, host, shots);
        player->Begin(*toTheLighthouse);
        application.SetModalWait([&player](uint32_t milliseconds) { return player->ModalWait(milliseconds); });
    };
    run.beforeLoop = [&](Application&, kestro::host::HeadlessHost&) {
        std::string why;
        bool played = player->Play(*toTheLighthouse, &why);
        EXPECT_TRUE(played) << why;
        GameSession* const session = CurrentGameSession();
        EXPECT_NE(session, nullptr);
        if (!played || session == nullptr) return false;
        // The box plays the steps while it waits.
        player->Begin(*answering);
        answered = session->Ask(kSaveBeforeLeavingMessage);
        played = player->Play(*answering, &why);
        EXPECT_TRUE(played) << why;
        return played;
    };
    run.afterRun = [&hostBoxes](kestro::host::HeadlessHost& host) { hostBoxes = host.Answers().Log().size(); };
    ASSERT_EQ(RunHeadless(paths, run, &error), 0) << error;
    EXPECT_EQ(answered, std::optional<bool>(answer.fYes)) << "the button clicked is the answer";
    EXPECT_EQ(hostBoxes, 0u) << "no message box: the question is the choice box's";

    const auto asked = kestro::host::ReadPng(shots / "asked.png");
    const auto after = kestro::host::ReadPng(shots / "answered.png");
    ASSERT_TRUE(asked.has_value() && after.has_value());
    const PictureAlone background = PictFileAlone(Installed() / "load-screen.pic", kBox.Width(), kBox.Height());
    const PictureAlone yes = PictFileAlone(Installed() / kMenuScreens[0].fBackPicture, 160, 40);
    const PictureAlone no = PictFileAlone(Installed() / kMenuScreens[1].fBackPicture, 160, 40);
    const Point boxCorner(kBox.left, kBox.top);
    EXPECT_EQ(Differences(*asked, Rect(kBox.left, kYes.bottom, kBox.right, kBox.bottom), background, boxCorner), 0)
        << "the box's background below its buttons";
    EXPECT_EQ(Differences(*asked, kYes, yes, Point(kYes.left, kYes.top)), 0) << "the Yes button";
    EXPECT_EQ(Differences(*asked, Rect(kYes.right, kNo.top, kNo.right, kNo.bottom), no, Point(kNo.left, kNo.top)), 0)
        << "the No button where the Yes button leaves it";
    const Rect textBand(kBox.left, kBox.top, kBox.right, kYes.top);
    EXPECT_GT(Differences(*asked, textBand, background, boxCorner), 100) << "the question's text over the background";

    // Where the box stood, the lighthouse again.
    const PictureAlone lighthouse = [](int32_t x, int32_t) {
        return kViewPictures[1].fStripes[static_cast<size_t>(x / kViewPictureStripe)] & 0xFFFFFF;
    };
    const Rect inBand(kBox.left, kBox.top, kBox.right, kViewCorner.y + kViewPictureHeight);
    EXPECT_EQ(Differences(*after, inBand, lighthouse, kViewCorner), 0) << "the box is gone";
}

INSTANTIATE_TEST_SUITE_P(Buttons, ChoiceBoxTitleTest,
                         testing::Values(Answer{"Yes", kYes.left + 20, true}, Answer{"No", kNo.right - 20, false}),
                         [](const testing::TestParamInfo<Answer>& info) { return std::string(info.param.fName); });

}  // namespace
