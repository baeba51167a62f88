// An idea taken in the hand on the test title, played by the program as it is
// assembled (headless, on the default screen and on a larger one): the
// harbour master's box shows his idea in the idea strip; pressed, the idea
// follows the pointer while the button is held, the point it was taken by
// staying under the pointer, and its place in the strip is left empty;
// released over nothing, it goes back to the strip with the box.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "host/PngFile.h"
#include "platform/QuickTimeMovies.h"
#include "program/Entry.h"
#include "tests/app/AppFixture.h"
#include "tests/app/PicturesAlone.h"
#include "tools/make-test-title-src/TestTitlePanelMedia.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

using kestro::test::PictFileAlone;
using kestro::test::PictureAlone;

// The idea at rest: the first place of the idea strip (its left edge, and its
// bottom edge with the rollover texts on, as a new game has them), the size
// of the key's picture that the idea shows here.
const Rect kIdeaAtRest(20, 74 - kKeyIconPictureHeight, 20 + kKeyIconPictureWidth, 74);
// Where the idea is taken: inside it, away from its corner.
const Point kGrab(kIdeaAtRest.left + 20, kIdeaAtRest.top + 20);

// The pointer's places while the button is held, each with the shot taken
// there: over the view band, then below it.
struct Hold {
    const char* fShot;
    Point fAt;
};
const Hold kHolds[] = {{"over-view", Point(250, 200)}, {"below-view", Point(420, 400)}};

// New game on the main menu; the harbour master clicked, his box opens with
// the idea; the idea pressed, carried through the holds and let go over
// nothing. Coordinates are the frame's.
std::string DragScript()
{
    std::string script =
        "wait 3000\n"
        "move 500 95\n"
        "press\n"
        "release\n"
        "wait 500\n"
        "shot pier\n"
        "move 100 230\n"
        "press\n"
        "release\n"
        "wait 500\n";
    script += "move " + std::to_string(kGrab.x) + " " + std::to_string(kGrab.y) + "\nwait 200\nshot resting\npress\n";
    for (const Hold& hold : kHolds) {
        script += "move " + std::to_string(hold.fAt.x) + " " + std::to_string(hold.fAt.y) + "\nwait 200\nshot " +
                  hold.fShot + "\n";
    }
    script += "release\nwait 500\nshot released\n";
    return script;
}

// A frame's pixel; one outside the frame reads as none of the colours.
uint32_t Pixel(const kestro::host::RgbImage& frame, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return 0xFFFFFFFFu;
    return frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)];
}

// How many pixels of the area differ from the picture drawn alone there.
int64_t AreaDifferences(const kestro::host::RgbImage& frame, const Rect& area, const PictureAlone& alone)
{
    int64_t differences = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            if (Pixel(frame, x, y) != alone(x - area.left, y - area.top)) ++differences;
        }
    }
    return differences;
}

// How many pixels of the area differ between two frames.
int64_t FrameDifferences(const kestro::host::RgbImage& frame, const kestro::host::RgbImage& other, const Rect& area)
{
    return AreaDifferences(frame, area, [&other, &area](int32_t x, int32_t y) {
        return Pixel(other, x + area.left, y + area.top);
    });
}

// Where the idea is drawn with the pointer at a point, the grab point under it.
Rect InHand(const Point& pointer)
{
    Rect moved = kIdeaAtRest;
    moved.Offset(Point(pointer.x - kGrab.x, pointer.y - kGrab.y));
    return moved;
}

class CarriedIdeaTitleTest : public ShotsFixture, public testing::WithParamInterface<const char*> {
protected:
    // Plays the script on a screen of the given size (none: the default).
    void Play(const char* screen)
    {
        // The idea shows the key's picture, so that it has an area to press.
        Install({{"[KVIdeaIcon lamp-idea-icon]\nfNameId = lamp-idea-icon-name\nfFirstAssetListId = icon-art",
                  "[KVIdeaIcon lamp-idea-icon]\nfNameId = lamp-idea-icon-name\nfFirstAssetListId = key-icon-art"}});
        const fs::path script = fRoot / "drag.script";
        std::ofstream(script) << DragScript();
        ASSERT_EQ(PlayScript(script.string(), screen), 0);
    }
    kestro::host::RgbImage Shot(const std::string& name)
    {
        auto frame = kestro::host::ReadPng(Shots() / (name + ".png"));
        EXPECT_TRUE(frame.has_value()) << name;
        return frame.value_or(kestro::host::RgbImage{});
    }
};

TEST_P(CarriedIdeaTitleTest, TheIdeaInHandFollowsThePointerAndGoesBackWhenLetGo)
{
    Play(GetParam());
    if (HasFatalFailure()) return;
    const PictureAlone idea =
        PictFileAlone(ReadHostFile(Installed() / kKeyIconPictureName), kKeyIconPictureWidth, kKeyIconPictureHeight);
    const kestro::host::RgbImage pier = Shot("pier");
    const kestro::host::RgbImage resting = Shot("resting");
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(AreaDifferences(resting, kIdeaAtRest, idea), 0) << "the box shows the idea in the strip";
    ASSERT_NE(FrameDifferences(pier, resting, kIdeaAtRest), 0) << "the strip is empty before the box opens";

    for (const Hold& hold : kHolds) {
        const kestro::host::RgbImage held = Shot(hold.fShot);
        if (held.width == 0) continue;
        EXPECT_EQ(AreaDifferences(held, InHand(hold.fAt), idea), 0) << hold.fShot << ": the idea under the pointer";
        EXPECT_EQ(FrameDifferences(held, pier, kIdeaAtRest), 0) << hold.fShot << ": its place in the strip left empty";
    }

    const kestro::host::RgbImage released = Shot("released");
    EXPECT_EQ(AreaDifferences(released, kIdeaAtRest, idea), 0) << "let go over nothing, the idea is back in the strip";
    EXPECT_EQ(FrameDifferences(released, pier, InHand(kHolds[std::size(kHolds) - 1].fAt)), 0) << "and nothing of it stays where it was let go";
}

INSTANTIATE_TEST_SUITE_P(Screens, CarriedIdeaTitleTest, testing::Values(nullptr, "1024x768"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param != nullptr ? info.param : "Default");
                         });

}  // namespace KESTRO_UNITY_ID
