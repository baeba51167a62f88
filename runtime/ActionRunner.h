#pragma once

// One action being executed. Here it carries a transient interface action
// (a layout and a verb) and ends itself once activated.

#include <cstdint>

#include "runtime/RuntimeObject.h"

class ActionRunner : public TriggeredObject {
public:
    ActionRunner() = default;
    ~ActionRunner() override = default;

    int32_t GetKind() const override { return kActionRunnerKind; }
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;

    // Verb 0 shows the layout, 1 takes it down.
    void SetInterfaceAction(int32_t layoutId, int32_t verb)
    {
        fLayoutId = layoutId;
        fVerb = verb;
    }
    int32_t LayoutId() const { return fLayoutId; }
    int32_t Verb() const { return fVerb; }

private:
    int32_t fLayoutId = 0;
    int32_t fVerb = 0;
};
