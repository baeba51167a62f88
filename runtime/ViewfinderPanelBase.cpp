// The viewfinder panel base.
#include "runtime/ViewfinderPanelBase.h"

#include "core/LayoutConstants.h"
#include "media/FillElement.h"
#include "runtime/RuntimeContext.h"
#include "screens/ScreenEvent.h"

// Runs the media of one asset inside a rectangle panel: Show starts it after the base is shown,
// OnCommand lends its picture element to the stage, and Hide takes the element back before the
// media ends. The base class acts first in all three.
RuntimeObject* ViewfinderPanelBase::Show(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject* const shown = RectangleObject::Show(event, queue);
    fMedia.Start(PanelAsset(), event, queue);
    return shown;
}

void ViewfinderPanelBase::Hide(ScreenEvent& event, EventQueue& queue)
{
    RectangleObject::Hide(event, queue);
    // Ending the media deletes its element: the stage lets go of it first.
    fStage.RemoveElement(fMedia.Element());
    fMedia.End(event, queue);
}

void ViewfinderPanelBase::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RectangleObject::OnCommand(event, queue);
    // Once the picture plays in the stage, further commands leave it alone.
    if (event.Code() == 0 || AnyElementPlaying(fStage)) return;
    FillElement* const element = fMedia.PictureElement();
    if (element == nullptr) return;
    fStage.AddElement(element, 0, Point(0, 0));
    fStage.SetClipRect(kLayoutInset);
    fStage.MoveTo(element->GetBounds().Center());
    fStage.SetAllDurations(0);
}
