#pragma once

// What the transition tests draw with: two images of plain colours over a
// green target of the animated screen area, and a row read back as letters.
// A test file takes all of it with `using namespace transition_test;`.

#include <cstdint>
#include <string>

#include "core/Color.h"
#include "core/Rect.h"
#include "core/SurfaceRef.h"
#include "media/FillElement.h"
#include "tests/media/MediaFixtures.h"

namespace transition_test {

using media_test::MakeWorld;
using media_test::PixelAt;

inline const Color kRed(255, 0, 0);
inline const Color kBlue(0, 0, 255);
inline const Color kGreen(0, 255, 0);
inline const Rect kScreen(0, 0, 600, 240);

// One letter per `step` pixels along row 120, from step / 2 on: `red` or
// `blue` for those colours (each within a blend's rounding), m for a mix of
// the two, G for the untouched green, ? for anything else.
inline std::string Strip(SurfaceRef& target, int32_t step, char red, char blue)
{
    std::string row;
    for (int32_t x = step / 2; x < kScreen.right; x += step) {
        const Color c = media_test::PixelAt(target, Point(x, 120));
        const bool isRed = c.red > 15, isBlue = c.blue > 15;
        row += c.green > 15 ? (c == kGreen ? 'G' : '?') : isRed && isBlue ? 'm' : isRed ? red : isBlue ? blue : '?';
    }
    return row;
}

// A red and a blue image of the whole screen, and the green target.
class TwoImageTest : public media_test::MediaTest {
protected:
    FillElement fRedImage{MakeWorld(kScreen, kRed)};
    FillElement fBlueImage{MakeWorld(kScreen, kBlue)};
    SurfaceRef fTarget = MakeWorld(kScreen, kGreen);
};

}  // namespace transition_test
