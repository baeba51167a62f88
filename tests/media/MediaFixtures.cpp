/*
 * Makes worlds filled with one colour and reads surfaces back as a single colour, as text or as a
 * hash, so that tests can compare pictures. PixelRows and PixelHash take the same path: they ask
 * the surface for its bounds, put a PixelReader on it and walk the rows from the top, left to
 * right.
 */
#include "tests/media/MediaFixtures.h"

#include <cstdio>

#include "graphics/GraphicsSurfaceKinds.h"
#include "graphics/PixelReader.h"

namespace media_test {

MediaTest::MediaTest() { InstallGraphicsSurfaceKinds(); }

SurfaceRef MakeWorld(const Rect& bounds, const Color& color, int32_t depth)
{
    SurfaceRef ref;
    EXPECT_EQ(ref.DrawWithMode(bounds, 1, PixelDepth(depth), PixelFormat(), 0, 0), 1);
    ref.FillAll(color);
    return ref;
}

Color PixelAt(SurfaceRef& surface, const Point& point)
{
    PixelReader reader(surface);
    Color color = reader.GetPixel(point);
    // The spare byte is set to 0 so that it is the same in each result, whatever the surface
    // stored.
    color.extra = 0;
    return color;
}

std::string PixelRows(SurfaceRef& surface)
{
    Rect bounds;
    surface.GetBounds(bounds);
    PixelReader reader(surface);
    std::string rows;
    for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
        for (int32_t x = bounds.left; x < bounds.right; ++x) {
            // Points are given to the reader relative to the bounds' corner: for bounds starting
            // at (2, 3) the first pixel is read at (0, 0).
            const Color c = reader.GetPixel(Point(x - bounds.left, y - bounds.top));
            char word[8];
            std::snprintf(word, sizeof word, "%02X%02X%02X", c.red, c.green, c.blue);
            if (x != bounds.left) rows += ' ';
            rows += word;
        }
        rows += '\n';
    }
    return rows;
}

uint64_t PixelHash(SurfaceRef& surface)
{
    Rect bounds;
    surface.GetBounds(bounds);
    PixelReader reader(surface);
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
        for (int32_t x = bounds.left; x < bounds.right; ++x) {
            const Color c = reader.GetPixel(Point(x - bounds.left, y - bounds.top));
            mix(c.red);
            mix(c.green);
            mix(c.blue);
        }
    }
    return hash;
}

}  // namespace media_test
