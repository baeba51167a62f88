// The carried item's activation steps: an idea icon taken in the hand follows it.
#include "runtime/CarriedItem.h"

#include "media/StageElement.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"

namespace {

// The stage that shows the source when it is a live idea icon that has one;
// a source already ended is not touched.
StageElement* CarriedIdeaStage(RuntimeObject* source)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (source == nullptr || table == nullptr || !table->Contains(source)) return nullptr;
    if (source->GetKind() != kIdeaIconKind) return nullptr;
    return dynamic_cast<StageElement*>(source->GetElementOwner());
}

}  // namespace

void CarriedItem::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    StageElement* const stage = CarriedIdeaStage(fSource);
    if (stage == nullptr) return;
    // The icon stays in its strip, drawn at its place there moved by the
    // stage's offset (none while it rests). With the grab point as hot spot,
    // following sets that offset to the pointer's way from the grab point:
    // the point the player took the icon by stays under the pointer until
    // the release.
    stage->SetHotSpot(fOffset);
    stage->SetFollowFlag(1);
}

void CarriedItem::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDeactivate(event, queue);
    if (StageElement* const stage = CarriedIdeaStage(fSource)) stage->SetFollowFlag(0);
}
