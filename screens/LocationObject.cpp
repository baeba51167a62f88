// The location object: the parent links of its view points and their views,
// and the purge that follows its deactivation.
#include "screens/LocationObject.h"

#include "content/GameDatabase.h"
#include "content/KVNode.h"
#include "runtime/Triggers.h"

LocationObject::LocationObject(KVLocaton* location)
{
    if (location != nullptr) SetDefinition(location, static_cast<int32_t>(location->GetTriggerListId()));
}

// Null when nothing is bound or the definition is of another type; the callers here test for it.
KVLocaton* LocationObject::Location() const { return dynamic_cast<KVLocaton*>(GetDefinition()); }

void LocationObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnActivate(event, queue);
    LinkViewPoints(true);
}

void LocationObject::OnDeactivate(ScreenEvent& event, EventQueue& queue)
{
    TriggeredObject::OnDeactivate(event, queue);
    // With no location bound there are no links to clear, and the purge is skipped too.
    if (Location() == nullptr) return;
    // The links are cleared before the purge, since the purge may drop the very view points and
    // views that this walk has to reach.
    LinkViewPoints(false);
    if (GameDatabase* const database = CurrentGameDatabase()) database->Purge();
}

void LocationObject::LinkViewPoints(bool link)
{
    KVLocaton* const location = Location();
    if (location == nullptr) return;
    // Serves both directions: each child gets its parent's address or null. The views of a view
    // point are done before its own link to the location.
    WalkStoredList(location->ViewPoints(), [location, link](KVViewPoint& viewPoint) {
        WalkStoredList(viewPoint.Views(), [&viewPoint, link](KVView& view) {
            view.SetViewPoint(link ? &viewPoint : nullptr);
            return true;
        });
        viewPoint.SetLocation(link ? location : nullptr);
        return true;
    });
}
