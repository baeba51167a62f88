#include <gtest/gtest.h>

#include "core/Paint.h"
#include "core/SurfaceRef.h"
#include "tests/core/FakeSurface.h"

namespace {

// --- The copy routed by the destination's kind ---

struct BlitCase {
    const char* name;
    int32_t destinationKind;
    const char* copy;  // the source's copy called, or null for none
};

class BlitSurfaceTest : public ::testing::TestWithParam<BlitCase> {};

TEST_P(BlitSurfaceTest, TakesTheSourcesCopyForTheDestinationKind) {
    const BlitCase& c = GetParam();
    FakeSurface source(2);
    FakeSurface destination(c.destinationKind);
    source.fResult = 5;
    const Paint paint(true);
    const int32_t result =
        BlitSurface(source, destination, Rect(0, 0, 2, 2), Rect(4, 4, 6, 6), TestClip(), paint);
    if (c.copy == nullptr) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(source.fCalls.empty());
        return;
    }
    EXPECT_EQ(result, 5);
    ASSERT_EQ(source.fCalls.size(), 1u);
    EXPECT_EQ(source.fCalls[0].name, c.copy);
    EXPECT_EQ(source.fCalls[0].destination, &destination);
    EXPECT_TRUE(source.fCalls[0].rect.Equals(Rect(4, 4, 6, 6)));
    EXPECT_EQ(source.fCalls[0].paintKind, static_cast<uint32_t>(Paint::kBlend));
    EXPECT_TRUE(destination.fCalls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    SurfaceRef, BlitSurfaceTest,
    ::testing::Values(BlitCase{"Picture", 0, "picture"}, BlitCase{"GWorld", 1, "gworld"},
                      BlitCase{"Dc", 2, "dc"}, BlitCase{"Dib", 3, "dib"},
                      BlitCase{"Bitmap", 4, "bitmap"}, BlitCase{"DirectDraw", 5, "directdraw"},
                      BlitCase{"KindAboveFive", 6, nullptr}, BlitCase{"NegativeKind", -1, nullptr}),
    [](const ::testing::TestParamInfo<BlitCase>& info) { return std::string(info.param.name); });

TEST(BlitSurfaceTest, InvalidDestinationGetsNothing) {
    FakeSurface source(2);
    FakeSurface destination(3);
    destination.fValid = false;
    EXPECT_EQ(BlitSurface(source, destination, Rect(), Rect(), TestClip(), Paint()), 0);
    EXPECT_TRUE(source.fCalls.empty());
}

// --- The reference ---

TEST(SurfaceRefTest, WithoutSurfaceEverythingAnswersNothing) {
    SurfaceRef empty;
    SurfaceRef other(new FakeSurface());
    Rect bounds(1, 2, 3, 4);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(empty.GetBounds(bounds).Equals(Rect()));
    EXPECT_EQ(empty.HasAlpha(), 0);
    EXPECT_EQ(empty.Kind(), Surface::kNone);
    EXPECT_TRUE(empty.MakeUnique(true));
    EXPECT_EQ(empty.PrepareMask(), 0);
    EXPECT_EQ(empty.PrepareMask(Color(1, 2, 3)), 0);
    EXPECT_EQ(SurfaceRef::CopyBitsFrom(empty, other, Rect(), Rect(), TestClip(), Paint()), 0);
    EXPECT_EQ(SurfaceRef::CopyBitsFrom(other, empty, Rect(), Rect(), TestClip(), Paint()), 0);
    EXPECT_EQ(empty.DrawImage(TestWindow(), Rect(), Rect(), TestClip(), Paint()), 0);
}

TEST(SurfaceRefTest, OwnSurfaceIsAlreadyUnique) {
    FakeSurface* surface = new FakeSurface();
    SurfaceRef ref(surface);
    EXPECT_TRUE(ref.MakeUnique(true));
    EXPECT_EQ(ref.GetSurface(), surface);

    SurfaceRef second(ref);
    RefCounted::SetShared(surface, 1);
    EXPECT_TRUE(ref.MakeUnique(true));  // shared: both keep the one surface
    EXPECT_EQ(ref.GetSurface(), surface);
    EXPECT_EQ(RefCounted::Count(surface), 2u);
}

TEST(SurfaceRefTest, CopyBitsNeedsTwoValidSurfaces) {
    FakeSurface* source = new FakeSurface(2);
    FakeSurface* destination = new FakeSurface(0);
    SurfaceRef sourceRef(source);
    SurfaceRef destinationRef(destination);

    source->fValid = false;
    EXPECT_EQ(
        SurfaceRef::CopyBitsFrom(sourceRef, destinationRef, Rect(), Rect(), TestClip(), Paint()),
        0);
    source->fValid = true;
    EXPECT_EQ(
        SurfaceRef::CopyBitsFrom(sourceRef, destinationRef, Rect(), Rect(), TestClip(), Paint()),
        1);
    ASSERT_EQ(source->fCalls.size(), 1u);
    EXPECT_EQ(source->fCalls[0].name, "picture");
}

}  // namespace
