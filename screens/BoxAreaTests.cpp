/*
 * Answers whether a point lies in one part of the conversation box by shifting or placing that
 * part's rectangle and testing the point against it.
 */
#include "screens/BoxAreaTests.h"

#include "core/LayoutConstants.h"
#include "media/TextListBox.h"

namespace {

// Adds the box's place to an area laid out relative to the box: a left edge of 10 with the box at
// x 100 is tested at 110. The rectangle comes in by value, so the layout constant keeps its place.
bool InMoved(Rect area, const Point& by, const Point& point) { return area.Offset(by).Contains(point); }

// Replaces the frame's own corner instead of adding to it, so where the graphic stood before does
// not count.
bool InPlaced(Rect frame, const Point& at, const Point& point) { return frame.MoveTo(at).Contains(point); }

}  // namespace

bool InBoxRightTab(const std::optional<Point>& box, const Point& point)
{
    return box.has_value() && InMoved(kBoxRightTab, *box, point);
}

bool InBoxLeftTab(const std::optional<Point>& box, const Point& point)
{
    // The box's place only tells that a box is live here.
    return box.has_value() && kBoxLeftTab.Contains(point);
}

bool InBoxClose(const std::optional<Point>& box, const Point& point)
{
    return box.has_value() && InMoved(kBoxCloseArea, *box, point);
}

bool InBoxFrame(const std::optional<Point>& box, const std::optional<Rect>& frame, const Point& point)
{
    return box.has_value() && frame.has_value() && InPlaced(*frame, *box, point);
}

bool InBoxText(const std::optional<Point>& box, const std::optional<Rect>& text, const Point& point)
{
    // Here too the box only has to be live; the text's place is fixed by kBoxTextPoint.
    return box.has_value() && text.has_value() && InPlaced(*text, kBoxTextPoint, point);
}

bool InHeldList(bool heldListLive, const Point& point)
{
    const TextListBox* list = MainScrollList();
    return heldListLive && list != nullptr && list->ListRect().Contains(point);
}
