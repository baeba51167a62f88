#pragma once

// What the hit test asks the screen about the conversation box: which topic
// lies under a point and whether a point lies in the box's frame or its right
// tab. The screen manager answers; without one the box takes no hits.

#include <cstdint>

#include "core/Rect.h"

class ConversationBoxAreas {
public:
    virtual ~ConversationBoxAreas() = default;

    // The topic item id under the point for a release, a press and any other
    // event; 0 for none.
    virtual int32_t ItemAtForRelease(const Point& point) = 0;
    virtual int32_t ItemAtForPress(const Point& point) = 0;
    virtual int32_t ItemAt(const Point& point) = 0;
    virtual bool InBoxFrame(const Point& point) = 0;
    virtual bool InBoxRightTab(const Point& point) = 0;
    virtual bool MarkLayerShown() = 0;
};
