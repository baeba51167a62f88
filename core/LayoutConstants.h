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

// The screen manager's own places. The conversation box's areas are relative
// to the box.
inline const Rect kBoxArea(11, 20, 223, 110);
inline const Rect kBoxLeftTab(10, 0, 102, 12);
inline const Rect kBoxRightTab(110, 0, 202, 12);
inline const Point kBoxTextPoint(232, 41);
inline const Point kBoxTextPointAbove(232, 31);
inline const Point kBoxTextPointBelow(232, 109);
inline const Rect kBoxCloseArea(234, 16, 241, 24);
// Where the item strips start, captions off then on for each strip.
inline const Point kStripOrigins[] = {{20, 74},  {20, 80},   {520, 340}, {520, 351}, {10, 420},
                                          {10, 425},  {180, 340}, {180, 351}, {20, 390},  {20, 390},
                                          {10, 418},  {10, 422},  {530, 48}};
// The view area while captions are on; without them it is kLayoutInset.
inline const Rect kCaptionViewArea(20, 90, 620, 350);
// The caption band starts at this rectangle's bottom, in view stage coordinates.
inline const Rect kCaptionBandBase(0, 0, 600, 240);
inline const Rect kCaptionArea(20, 74, 620, 90);
inline constexpr Color kBackdropGreen(0, 150, 100);
inline constexpr Color kBoxTextBlue(65, 140, 175);
inline constexpr Color kBoxTextGrey(205, 205, 205);
