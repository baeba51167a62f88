#include <gtest/gtest.h>

#include "core/SurfaceRef.h"
#include "graphics/GraphicBase.h"

namespace {

class Drawable : public GraphicBase {
public:
    using GraphicBase::GraphicBase;
    int32_t Draw(uintptr_t, SurfaceRef&, const Rect&, const Rect&, const RegionHolder&) override
    {
        return 1;
    }
};

TEST(GraphicBaseTest, DirtyFromTheFirstInvalidationUntilCleared)
{
    Drawable drawable(Rect(10, 10, 50, 30));
    EXPECT_EQ(drawable.IsDirty(), 0);
    RegionHolder collected(Rect(0, 0, 2, 2));
    EXPECT_EQ(drawable.CollectDirty(collected), 0);
    EXPECT_TRUE(collected == RegionHolder(Rect(0, 0, 2, 2))) << "left as it was";

    EXPECT_EQ(drawable.AddDirtyRect(Rect(5, 5, 5, 9)), 1);
    EXPECT_EQ(drawable.IsDirty(), 0) << "an empty rectangle adds nothing";
    drawable.AddDirtyRegion(Region());
    EXPECT_EQ(drawable.IsDirty(), 0);

    drawable.Invalidate();
    drawable.AddDirtyRect(Rect(100, 100, 110, 105));
    EXPECT_EQ(drawable.IsDirty(), 1);
    EXPECT_EQ(drawable.CollectDirty(collected), 1);
    const Rect parts[] = {Rect(0, 0, 2, 2), Rect(10, 10, 50, 30), Rect(100, 100, 110, 105)};
    EXPECT_TRUE(collected == RegionHolder(parts));
    EXPECT_EQ(drawable.IsDirty(), 1) << "collecting does not clear";
    EXPECT_EQ(drawable.GetDirty().GetBounds(), Rect(10, 10, 110, 105));

    drawable.ClearDirty();
    EXPECT_EQ(drawable.IsDirty(), 0);
}

TEST(GraphicBaseTest, BoundsAreItsOwn)
{
    Drawable drawable(Rect(1, 2, 11, 7));
    EXPECT_EQ(drawable.GetSize(), Size(10, 5));
    EXPECT_EQ(drawable.SetBounds(Rect(0, 0, 3, 3)), 1);
    drawable.Invalidate();
    EXPECT_EQ(drawable.GetDirty().GetBounds(), Rect(0, 0, 3, 3));
    EXPECT_EQ(drawable.IsDone(), 0);
    EXPECT_EQ(drawable.CanDraw(), 1);
}

}  // namespace
