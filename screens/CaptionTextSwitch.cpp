// Stops and restarts the typing of the application's two caption texts.

#include "screens/CaptionTextSwitch.h"

#include "content/KVVariable.h"
#include "runtime/CaptionText.h"
#include "runtime/RuntimeContext.h"

void SetCaptionTextsRunning(int32_t flag, EventQueue& queue)
{
    (void)queue;
    const RuntimeContext& context = CurrentRuntimeContext();
    for (CaptionText* caption : {context.fCaptionText, context.fSecondCaptionText}) {
        // IsShowing is asked for both directions, so a nonzero flag does not start a caption text
        // that is not up.
        if (caption == nullptr || !caption->IsShowing()) continue;
        if (flag != 0) {
            caption->Resume();
        } else {
            caption->Stop(nullptr);
        }
    }
}

void TextOn(KVVariable* variable, EventQueue& queue)
{
    if (variable == nullptr) return;
    // Brings the variable's value to exactly 1 or 0; a null variable has already left both
    // captions as they were.
    SetCaptionTextsRunning(variable->GetBoolean() != 0 ? 1 : 0, queue);
}
