#pragma once

// One action being executed. Here it carries a transient interface action
// (a layout and a verb) or a transient enable action (an object of a class
// enabled or disabled in the enabled table) and ends itself once activated.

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

    // Activation sets the object's entry of the enabled table to the flag;
    // an object without an entry is left as it is.
    void SetEnableAction(int32_t classId, int32_t objectId, bool enable)
    {
        fEnableClass = classId;
        fEnableObject = objectId;
        fEnable = enable ? 1 : 0;
    }
    int32_t EnableClassId() const { return fEnableClass; }
    int32_t EnableObjectId() const { return fEnableObject; }
    bool EnableFlag() const { return fEnable != 0; }

private:
    int32_t fLayoutId = 0;
    int32_t fVerb = 0;
    int32_t fEnableClass = 0;
    int32_t fEnableObject = 0;
    int32_t fEnable = 0;
};
