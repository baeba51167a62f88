// The screen panel base: its running media, its frame over the view stage and
// the stage element that follows the media's picture.
#include "runtime/ScreenPanel.h"

#include "core/LayoutConstants.h"
#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

ScreenPanel::ScreenPanel(int32_t ownerValue) : fOwnerValue(ownerValue) {}

ScreenPanel::~ScreenPanel()
{
    // The element outlives this panel's count of the media: it gets its
    // picture back.
    fPicture.Restore();
}

RuntimeObject* ScreenPanel::Show(ScreenEvent& event, EventQueue& queue)
{
    // The base class shows the panel first and its answer is returned in both cases; starting the
    // media does not change it.
    RuntimeObject* const shown = RectangleObject::Show(event, queue);
    if (fOwnerValue == 0) return shown;
    // The kept picture belongs to the element of the old media, so it must go back before Start
    // replaces that media.
    fPicture.Restore();
    fMedia.Start(PanelAsset(), event, queue);
    return shown;
}

void ScreenPanel::Hide(ScreenEvent& event, EventQueue& queue)
{
    RectangleObject::Hide(event, queue);
    // The same order as in Show: the picture returns to its element while the panel still holds
    // the media, and only then does the media end.
    fPicture.Restore();
    fMedia.End(event, queue);
}

void ScreenPanel::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RectangleObject::OnCommand(event, queue);
    // The answer is dropped here. The call is made for its effect, the refresh that a nonzero
    // command can cause.
    CommandAnswer(event);
}

DisplayElement* ScreenPanel::MediaElement() const { return fMedia.Element(); }

int32_t ScreenPanel::CommandAnswer(const ScreenEvent& command)
{
    if (command.Code() == 0) return 0;
    // While something on the stage plays, the frame is not prepared again.
    if (AnyElementPlaying(fStage)) return 1;
    return Refresh();
}

int32_t ScreenPanel::Refresh()
{
    // PrepareFrame gives the frame the view's fill and bounds, and FollowMedia then replaces them
    // with the picture's. Without an active element the view's values remain.
    PrepareFrame();
    return fOwnerValue != 0 ? FollowMedia() : 0;
}

void ScreenPanel::PrepareFrame()
{
    FillElement& view = ViewStage();
    view.TouchSurface();
    fFrame.SetSurface(*view.SurfaceOf());
    fFrame.SetFill(view.GetFill());
    fFrame.SetBounds(view.GetBounds());
    // Every refresh prepares the frame again; the stage holds it once.
    bool held = false;
    // Looks for the frame by address, so a second refresh finds it held and the stage does not
    // gain another entry.
    for (int32_t index = 0; index < fStage.Count(); ++index) held = held || fStage.EntryAt(index)->fElement == &fFrame;
    if (!held) fStage.AddElement(&fFrame, 0, kLayoutInset.TopLeft());
    fStage.SetAllDurations(0);
    ItemPart::SetEnabled(fStage, 1);
}

int32_t ScreenPanel::FollowMedia()
{
    FillElement* const element = ActiveElement();
    if (element == nullptr) return 0;
    element->TouchSurface();
    Paint picture;
    picture.SetPattern(*element->SurfaceOf(), false);
    fFrame.SetFill(picture);
    const Rect frame = element->GetBounds();
    fFrame.SetBounds(frame);
    // The centre of the picture is shifted by the inset's corner: bounds from (0, 0) to (200, 100)
    // put the stage at (100, 50) plus that corner.
    SetStagePoint(frame.Center() + kLayoutInset.TopLeft());
    return 1;
}

void ScreenPanel::SetFrameBounds(const Rect& bounds) { fFrame.SetBounds(bounds); }

void ScreenPanel::SetStagePoint(const Point& point) { fStage.MoveTo(point); }

FillElement* ScreenPanel::ActiveElement() const { return fMedia.PictureElement(); }
