// Stops and restarts the typing of the application's two caption texts.

#include "screens/CaptionTextSwitch.h"

#include "app/Application.h"
#include "content/KVVariable.h"
#include "runtime/CaptionText.h"

void SetCaptionTextsRunning(int32_t flag, EventQueue& queue)
{
    (void)queue;
    Application* const application = TheApplication();
    if (application == nullptr) return;
    for (CaptionText* caption : {application->GetCaptionText(), application->GetSecondCaptionText()}) {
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
    SetCaptionTextsRunning(variable->GetBoolean() != 0 ? 1 : 0, queue);
}
