#pragma once

#include <cstdint>

#include "core/BitFlags.h"
#include "core/Color.h"
#include "core/Rect.h"

// The one set of layout values that the game's screens share, laid out on the
// 640 by 480 screen.

inline const Rect kLayoutScreen(0, 0, 640, 480);
inline const Rect kLayoutInset(20, 90, 620, 330);
inline const Rect kLayoutLeft(0, 90, 140, 330);
inline const Rect kLayoutRight(500, 90, 640, 330);
inline const Rect kLayoutCentre(260, 90, 380, 330);
inline const Rect kLayoutScreenCopy(0, 0, 640, 480);
inline constexpr Color kLayoutColorBlue(46, 107, 140);
inline constexpr Color kLayoutColorGrey(60, 60, 60);
inline const Rect kLayoutBand(0, 90, 640, 330);
inline constexpr int32_t kLayoutValue600 = 600;
inline constexpr int32_t kLayoutMaxValue = 2147483647;
inline const BitFlags kLayoutFlags(255);
