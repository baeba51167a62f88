// The clickable area of a hotspot at each action-scene difficulty.

#include "app/HotspotArea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KESTRO_UNITY_ID {

struct AreaCase {
    const char* fName;
    char fDifficulty;
    Rect fHotspot;
    Rect fArea;
};

class HotspotAreaTest : public testing::TestWithParam<AreaCase> {};

TEST_P(HotspotAreaTest, FollowsTheDifficulty) {
    const Rect area = HotspotArea(GetParam().fHotspot, GetParam().fDifficulty);
    const Rect& expected = GetParam().fArea;
    EXPECT_EQ((std::vector<int32_t>{area.left, area.top, area.right, area.bottom}),
              (std::vector<int32_t>{expected.left, expected.top, expected.right, expected.bottom}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HotspotAreaTest,
    testing::Values(
        // Grown by 15 and 6, then clipped at the play area's left edge.
        AreaCase{"EasyGrowsAndClipsLeft", 'E', Rect(10, 10, 110, 50), Rect(0, 4, 125, 56)},
        AreaCase{"EasyClipsRightAndBottom", 'E', Rect(550, 200, 600, 240), Rect(543, 194, 600, 240)},
        AreaCase{"EasyWithoutHeightIsNothing", 'E', Rect(5, 5, 6, 5), Rect()},
        AreaCase{"EasyOutsideThePlayAreaIsNothing", 'E', Rect(700, 300, 710, 310), Rect()},
        // Only sides longer than 10 shrink, by an eighth on each end.
        AreaCase{"HardShrinksOnlyTheLongSide", 'H', Rect(10, 10, 110, 18), Rect(22, 10, 98, 18)},
        AreaCase{"HardKeepsTenBySide", 'H', Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},
        AreaCase{"HardShrinksElevenBySide", 'H', Rect(0, 0, 11, 11), Rect(1, 1, 10, 10)},
        AreaCase{"NormalKeepsTheHotspot", 'N', Rect(10, 10, 110, 50), Rect(10, 10, 110, 50)},
        AreaCase{"AnyOtherValueIsNormal", 'x', Rect(550, 200, 600, 240), Rect(550, 200, 600, 240)}),
    [](const auto& info) { return std::string(info.param.fName); });

}  // namespace
