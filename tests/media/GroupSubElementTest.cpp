/*
 * Draws a group holding one red picture onto a black row of four pixels and reads back which
 * pixels turned red. What shows is the overlap of the group's own clip rectangle with the clip
 * passed to Draw, if that one holds anything. A separate test covers the state of a group that was
 * given no elements.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/FillElement.h"
#include "media/GroupSubElement.h"
#include "tests/media/GroupFixtures.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelRows;

using namespace media_test::colors;

// Keeps a clip that was never set apart from one explicitly made an empty region; the cases expect
// both to leave the group's own rectangle in charge.
enum class GivenClip { kNone, kRect, kEmptyRegion };

struct ClipCase {
    const char* name;
    Rect clipRect;
    GivenClip given;
    Rect givenRect;
    const char* rows;
};

class GroupSubElementTest : public media_test::MediaTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(GroupSubElementTest, DrawsOnlyInsideItsClipRectangle)
{
    const ClipCase& c = GetParam();
    // As wide as the target, so a black pixel in the result is due to clipping and not to the
    // picture's size.
    FillElement picture(MakeWorld(Rect(0, 0, 4, 1), kRed));
    GroupSubElement stage(0, c.clipRect, 1000);
    stage.AddElement(&picture, 10, Point());
    RegionHolder clip;
    if (c.given == GivenClip::kRect) clip = c.givenRect;
    if (c.given == GivenClip::kEmptyRegion) clip.MakeEmptyRegion();
    SurfaceRef target = MakeWorld(Rect(0, 0, 4, 1), kBlack);
    EXPECT_TRUE(stage.Draw(target, stage.GetBounds(), stage.GetDrawBounds(), clip));
    EXPECT_EQ(PixelRows(target), std::string(c.rows) + "\n");
}

// In GivenClipWithin, 1 to 3 meets 2 to 4 and leaves only x = 2. An empty clip rectangle draws
// nothing, yet Draw still answers true.
INSTANTIATE_TEST_SUITE_P(
    Clips, GroupSubElementTest,
    testing::Values(
        ClipCase{"NoGivenClip", Rect(1, 0, 3, 1), GivenClip::kNone, Rect(), "000000 FF0000 FF0000 000000"},
        ClipCase{"EmptyGivenRegion", Rect(1, 0, 3, 1), GivenClip::kEmptyRegion, Rect(), "000000 FF0000 FF0000 000000"},
        ClipCase{"GivenClipWithin", Rect(1, 0, 3, 1), GivenClip::kRect, Rect(2, 0, 4, 1), "000000 000000 FF0000 000000"},
        ClipCase{"GivenClipMissesTheFrame", Rect(0, 0, 2, 1), GivenClip::kRect, Rect(3, 0, 4, 1),
                 "000000 000000 000000 000000"},
        ClipCase{"EmptyClipRectangle", Rect(), GivenClip::kNone, Rect(), "000000 000000 000000 000000"}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(GroupSubElementBasics, KeepsItsClipAndFollowsByDefault)
{
    GroupSubElement stage;
    EXPECT_TRUE(stage.FollowsPointer());
    EXPECT_TRUE(stage.ClipRect().IsEmpty());
    stage.SetClipRect(Rect(1, 2, 3, 4));
    EXPECT_EQ(stage.ClipRect(), Rect(1, 2, 3, 4));
    EXPECT_FALSE(stage.IsDirty());
    SurfaceRef nowhere;
    EXPECT_FALSE(stage.Draw(nowhere, Rect(), Rect(), RegionHolder()));
}

}  // namespace
