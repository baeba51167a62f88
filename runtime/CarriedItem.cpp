// The carried item's activation steps: an idea icon taken in the hand follows it.
#include "runtime/CarriedItem.h"

#include "media/DisplayElement.h"
#include "media/ElementGroup.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"

namespace {

// The element group of the source when it is a live idea icon that has one;
// a source already ended is not touched.
ElementGroup* CarriedIdeaGroup(RuntimeObject* source)
{
    RuntimeObjectTable* const table = CurrentRuntimeContext().fRuntimeObjects;
    if (source == nullptr || table == nullptr || !table->Contains(source)) return nullptr;
    if (source->GetKind() != kIdeaIconKind) return nullptr;
    return dynamic_cast<ElementGroup*>(source->GetElementOwner());
}

}  // namespace

void CarriedItem::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    ElementGroup* const group = CarriedIdeaGroup(fSource);
    if (group == nullptr) return;
    group->MoveTo(fOffset);
    ItemPart::SetEnabled(*group, 1);
}

void CarriedItem::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnDeactivate(event, queue);
    if (ElementGroup* const group = CarriedIdeaGroup(fSource)) ItemPart::SetEnabled(*group, 0);
}
