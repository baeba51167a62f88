#pragma once

// The base of the icons a carried item can be picked up from and handed back
// to: idea icons and evidence icons.

#include <cstdint>

#include "runtime/RuntimeObject.h"

class IconObject : public TriggeredObject {
public:
    IconObject() = default;
    ~IconObject() override = default;

    // Takes back the carried item's value when it was dropped on nothing.
    virtual void OnHeldDrop(int32_t /*itemValue*/, EventQueue& /*queue*/) {}
};
