// Text objects as the hit test sees them: found by the area of their text at
// their position, a shadowed text reaching one pixel further.

#include <gtest/gtest.h>

#include "runtime/TextObject.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

struct TextHitCase {
    const char* name;
    int32_t shadow;
    // Offsets from the text's bottom-right corner at its position.
    Point probe;
    bool found;
};

class TextObjectHitTest : public testing::TestWithParam<TextHitCase> {};

// The text at (100, 150), inside the view band: its last pixel is found, the one past it only for
// a shadowed text, and a point left of the text never.
TEST_P(TextObjectHitTest, TheTextAreaTakesThePointer)
{
    const TextHitCase& c = GetParam();
    RuntimeWorld world;
    auto* const text = new TextObject();
    text->Text().SetText(String("Hello there"));
    text->Text().SetShadow(c.shadow);
    text->SetTextPosition(Point(100, 150));
    world.fQueue.PostAttach(text);
    world.Pump();
    const Rect frame = text->Text().Frame();
    ASSERT_FALSE(frame.IsEmpty());
    const Point corner(100 + frame.right, 150 + frame.bottom);
    const Point probe(corner.x + c.probe.x, corner.y + c.probe.y);
    EXPECT_EQ(world.fTable.HitTest(probe, kMouseDownEvent), c.found ? text : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextObjectHitTest,
                         testing::Values(TextHitCase{"LastPixel", 0, Point(-1, -1), true},
                                         TextHitCase{"PastTheEnd", 0, Point(0, 0), false},
                                         TextHitCase{"PastTheEndShadowed", 1, Point(0, 0), true},
                                         TextHitCase{"LeftOfTheText", 0, Point(-2000, -1), false}),
                         [](const testing::TestParamInfo<TextHitCase>& info) { return std::string(info.param.name); });

}  // namespace
