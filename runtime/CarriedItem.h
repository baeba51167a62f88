#pragma once

// The item the player carries in the hand: the object it was picked up from,
// the grab offset (the point of the press that picked it up) and the moved
// word that a drag sets. While it is live, an idea icon it was taken from
// follows the hand.
// (1) The item owns nothing: its source is not released with it, and a
//     source that has already left the runtime object table is not touched.

#include <cstdint>

#include "core/Rect.h"
#include "runtime/RuntimeObject.h"

class CarriedItem : public RuntimeObject {
public:
    CarriedItem() = default;
    CarriedItem(RuntimeObject* source, const Point& offset) : fSource(source), fOffset(offset) {}
    ~CarriedItem() override = default;

    int32_t GetKind() const override { return kCarriedItemKind; }
    // The root's steps; then an idea icon source's stage starts following the
    // pointer, holding the grab offset under it.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // The root's steps; then an idea icon source's stage stops following.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;

    RuntimeObject* SourceObject() const { return fSource; }
    Point Offset() const { return fOffset; }
    void SetOffset(const Point& offset) { fOffset = offset; }
    void SetMoved(int32_t value = 1) { fMoved = value; }
    // The moved word.
    int32_t ItemValue() const { return fMoved; }

private:
    RuntimeObject* fSource = nullptr;
    Point fOffset;
    int32_t fMoved = 0;
};
