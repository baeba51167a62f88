#pragma once

// The runtime object of kind 35 that shows one text element at a position on
// the screen; texts that come and go (typed, flashed, subliminal) are made of
// it or of classes derived from it.

#include <cstdint>
#include <optional>

#include "core/Rect.h"
#include "media/TextElement.h"
#include "runtime/RuntimeObject.h"

class TextObject : public RuntimeObject {
public:
    TextObject() = default;
    ~TextObject() override = default;

    int32_t GetKind() const override { return kTextObjectKind; }

    TextElement& Text() { return fText; }
    std::optional<Point> Position() const override { return fPosition; }
    void SetPosition(const Point& position) { fPosition = position; }

private:
    TextElement fText;
    Point fPosition;
};
