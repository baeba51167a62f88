/*
 * Holds a link as three ids and resolves each through the content database when asked. GetText
 * combines these lookups into a readable label, going from the hot spot to its cursor and the
 * destination view.
 */
#include "content/KVNav.h"

#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVCursor.h"
#include "content/KVHotSpot.h"
#include "content/KVName.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "content/ObjectText.h"

const RecordShape& KVNav::Record()
{
    static constexpr RecordDescription<KVNav, 3> kRecord{{
        Long<&KVNav::fDestViewId>("fDestViewId", 101),
        Long<&KVNav::fHotSpotId>("fHotSpotId", 102),
        Long<&KVNav::fTriggerListId>("fTriggerListId", 103),
    }};
    return kRecord;
}

bool KVNav::Equals(const KVNav& other) const
{
    return fDestViewId == other.fDestViewId && fHotSpotId == other.fHotSpotId &&
           fTriggerListId == other.fTriggerListId;
}

SafeString& KVNav::GetText(SafeString& out) const
{
    SafeString text;
    ObjectRef<KVHotSpot> hotSpot = GetHotSpot();
    if (!hotSpot.IsNull()) {
        // A hot spot with a name of its own ends the work here; the longer description is built
        // only when that name is empty.
        text = hotSpot->GetName();
        if (text.IsEmpty()) {
            ObjectRef<CNeoPersist> cursor = hotSpot->Bounds().FindCursor();
            // FindCursor answers a general object, so the cast picks out real cursors. Without one
            // the text stays empty and the label starts with the space before the next bracket.
            if (const auto* named = dynamic_cast<const KVCursor*>(cursor.Get())) text = named->GetName();
            ObjectRef<KVView> destination = GetDestView();
            // An unresolved destination drops only its own bracket; the rectangle is still
            // appended.
            if (!destination.IsNull()) {
                text.AppendText(" (Dest: ");
                AppendPlace(text, destination->GetViewPoint());
                text.Append(destination->GetName());
                text.AppendText(")");
            }
            text.AppendText(" (Rect ");
            AppendEdges(text, hotSpot->Bounds().Bounds());
            text.AppendText(")");
        }
    }
    out = text;
    return out;
}

ObjectRef<KVView> KVNav::GetDestView(GameDatabase* database) const
{
    return FindContent<KVView>(static_cast<int32_t>(fDestViewId), database);
}

ObjectRef<KVHotSpot> KVNav::GetHotSpot(GameDatabase* database) const
{
    return FindContent<KVHotSpot>(static_cast<int32_t>(fHotSpotId), database);
}

ObjectRef<KVTriggerList> KVNav::GetTriggerList(GameDatabase* database) const
{
    return FindTriggerList(fTriggerListId, database);
}
