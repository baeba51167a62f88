// Stand-ins for screen manager operations whose own code comes with the
// screen's show operations.

#include "runtime/TextObject.h"
#include "screens/ScreenManager.h"

void ScreenManager::ShowTextObject(TextObject& object, int32_t show)
{
    if (object.GetState() == show) return;
    object.SetState(show);
    if (show != 0) {
        SetViewMode(1);
        fTextLayer.Add(&object.Text(), object.TextPosition());
    } else {
        fTextLayer.RemoveElement(&object.Text());
    }
    SyncLayer(&fTextLayer, kTextLayerKey);
}

void ScreenManager::FlashElement(TextObject& object, int32_t value)
{
    (void)object;
    (void)value;
}
