#pragma once

// The view point object: the live presence (kind 3) of the view point the
// player stands at. It carries the view point's triggers and nothing else.

#include "runtime/RuntimeObject.h"

class KVViewPoint;

class Kind3Object : public TriggeredObject {
public:
    Kind3Object() = default;
    // Binds the view point with its trigger list; null binds nothing.
    explicit Kind3Object(KVViewPoint* definition);

    int32_t GetKind() const override { return kViewPointKind; }
};
