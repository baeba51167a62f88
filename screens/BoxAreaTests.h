#pragma once

// Whether a screen point lies in a part of the conversation box: the tests
// behind the screen manager's answers to the hit test (ConversationBoxAreas,
// screens/HitTest.h). Each test is given where the box stands, or nothing
// while no box is live, and then answers false. The frames of the box's
// graphics are given the same way: a test whose graphic is missing answers
// false.

#include <optional>

#include "core/Rect.h"

// The right tab, moved with the box.
bool InBoxRightTab(const std::optional<Point>& box, const Point& point);
// The left tab where the box's areas are laid out, not moved with the box.
bool InBoxLeftTab(const std::optional<Point>& box, const Point& point);
// The close mark, moved with the box.
bool InBoxClose(const std::optional<Point>& box, const Point& point);
// The box's frame graphic, moved to the box's place.
bool InBoxFrame(const std::optional<Point>& box, const std::optional<Rect>& frame, const Point& point);
// The topic text graphic, moved to the text point.
bool InBoxText(const std::optional<Point>& box, const std::optional<Rect>& text, const Point& point);
// The main scrolling list's area, while the held list shows it.
bool InHeldList(bool heldListLive, const Point& point);
