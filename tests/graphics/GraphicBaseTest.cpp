/*
 * Checks GraphicBase through a small subclass that paints its destination and records what it was
 * called with. One group follows the dirty region as it is added to, collected and cleared; the
 * other draws into a port and into a window. In both drawing cases the caller passes a port or
 * window, Draw receives it wrapped in a SurfaceRef, and the pixels are read back afterwards. The
 * caller's port or window must still be usable once the drawing is over.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/SurfaceRef.h"
#include "graphics/DcSurface.h"
#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"
#include "platform/Window.h"
#include "graphics/GWorldSurface.h"
#include "graphics/GraphicBase.h"

namespace KESTRO_UNITY_ID {

// Fills the destination rectangle of its target in its colour.
class Drawable : public GraphicBase {
public:
    using GraphicBase::GraphicBase;
    // Ignores the source rectangle, and notes the context and the kind of target so that a test
    // can tell which route led here.
    int32_t Draw(uintptr_t context, SurfaceRef& target, const Rect&, const Rect& destination,
                 const RegionHolder& clip) override
    {
        fContext = context;
        fKind = target.Kind();
        return target.FillRect(Color(200, 100, 50), destination, clip);
    }

    uintptr_t fContext = 0;
    int32_t fKind = -1;
};

TEST(GraphicBaseTest, DirtyFromTheFirstInvalidationUntilCleared)
{
    Drawable drawable(Rect(10, 10, 50, 30));
    EXPECT_EQ(drawable.IsDirty(), 0);
    // Starts with a rectangle of its own, to show that CollectDirty adds to the caller's region
    // and does not replace it.
    RegionHolder collected(Rect(0, 0, 2, 2));
    EXPECT_EQ(drawable.CollectDirty(collected), 0);
    EXPECT_TRUE(collected == RegionHolder(Rect(0, 0, 2, 2))) << "left as it was";

    // Answers 1 although the rectangle has no width and leaves the object clean, so the result
    // does not say whether anything became dirty.
    EXPECT_EQ(drawable.AddDirtyRect(Rect(5, 5, 5, 9)), 1);
    EXPECT_EQ(drawable.IsDirty(), 0) << "an empty rectangle adds nothing";
    drawable.AddDirtyRegion(Region());
    EXPECT_EQ(drawable.IsDirty(), 0);

    // Adds the object's own bounds to the dirty region, while AddDirtyRect accepts areas outside
    // them.
    drawable.Invalidate();
    drawable.AddDirtyRect(Rect(100, 100, 110, 105));
    EXPECT_EQ(drawable.IsDirty(), 1);
    EXPECT_EQ(drawable.CollectDirty(collected), 1);
    const Rect parts[] = {Rect(0, 0, 2, 2), Rect(10, 10, 50, 30), Rect(100, 100, 110, 105)};
    EXPECT_TRUE(collected == RegionHolder(parts));
    EXPECT_EQ(drawable.IsDirty(), 1) << "collecting does not clear";
    // The box around both dirty parts. The caller's rectangle at the origin is absent, as it was
    // never part of the object's own region.
    EXPECT_EQ(drawable.GetDirty().GetBounds(), Rect(10, 10, 110, 105));

    drawable.ClearDirty();
    EXPECT_EQ(drawable.IsDirty(), 0);
}

TEST(GraphicBaseTest, BoundsAreItsOwn)
{
    Drawable drawable(Rect(1, 2, 11, 7));
    EXPECT_EQ(drawable.GetSize(), Size(10, 5));
    // Changing the bounds comes first, because Invalidate uses the bounds of the moment: the dirty
    // area is the new 3 by 3 one.
    EXPECT_EQ(drawable.SetBounds(Rect(0, 0, 3, 3)), 1);
    drawable.Invalidate();
    EXPECT_EQ(drawable.GetDirty().GetBounds(), Rect(0, 0, 3, 3));
    EXPECT_EQ(drawable.IsDone(), 0);
    EXPECT_EQ(drawable.CanDraw(), 1);
}

TEST(GraphicBaseTest, DrawsIntoAPortItDoesNotKeep)
{
    GWorldSurface world;
    ASSERT_EQ(world.Create(Rect(0, 0, 8, 8), PixelDepth(32), PixelFormat(), 0), 1);
    world.Fill(Color(0, 0, 0));
    Drawable drawable(Rect(0, 0, 8, 8));
    EXPECT_EQ(drawable.DrawToPort(7, world.GetWorld(), Rect(0, 0, 2, 2), Rect(2, 2, 4, 4), RegionHolder()), 1);
    EXPECT_EQ(drawable.fContext, 7u);
    EXPECT_EQ(drawable.fKind, Surface::kGWorld);
    ASSERT_EQ(world.IsValid(), 1) << "the port outlives the drawing";
    GWorldPixelAccess pixels(world);
    EXPECT_EQ(pixels.GetPixel(Point(3, 3)), Color(200, 100, 50));
    // The point (1, 1) lies in the source rectangle but not in the destination, so it must keep
    // the black from the fill.
    EXPECT_EQ(pixels.GetPixel(Point(1, 1)), Color(0, 0, 0));
}

namespace host = kestro::host;

// Passes each message on to the default handling, as the window class needs a procedure but the
// test has no use for the messages.
intptr_t Quiet(host::WindowSystem& system, HWND window, uint32_t message, uintptr_t wParam,
               intptr_t lParam)
{
    return host::WindowSystem::DefaultProcedure(system, window, message, wParam, lParam);
}

TEST(GraphicBaseWindowTest, DrawsIntoTheClientAreaAndGivesTheDeviceContextBack)
{
    host::ManualClock clock;
    host::ScriptedEventSource events{clock};
    host::MemoryDisplay display;
    host::WindowSystem system{events, clock, &display};
    // Kept so that it can be put back at the end, after the inner block has destroyed the window
    // wrapper that relies on the local system.
    host::WindowSystem* const previous = UseWindowSystem(&system);
    host::WindowClassInfo info;
    info.procedure = &Quiet;
    info.className = "Drawable";
    system.RegisterClass(info);
    host::WindowCreation creation;
    creation.className = "Drawable";
    creation.width = 64;
    creation.height = 48;
    const HWND handle = system.CreateWindowEx(creation);
    ASSERT_NE(handle, 0u);
    {
        Window window(handle, false);
        Drawable drawable(Rect(0, 0, 64, 48));
        // Twice: a device context kept or freed twice by the first drawing would
        // show in the second.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(drawable.DrawToWindow(3, window, Rect(0, 0, 4, 4), Rect(10, 10, 14, 14),
                                            RegionHolder()),
                      1);
        }
        // A window is reached through a device context, so the target's kind differs from the one
        // seen when drawing into a port.
        EXPECT_EQ(drawable.fKind, Surface::kDc);
        // Reads the pixels back through a separate device context, opened after both drawings are
        // done.
        const WindowDcSurface client(window, 1);
        EXPECT_EQ(client.GetPixel(Point(12, 12)), Color(200, 100, 50));
        EXPECT_NE(client.GetPixel(Point(20, 20)), Color(200, 100, 50));
    }
    UseWindowSystem(previous);
}

}  // namespace
