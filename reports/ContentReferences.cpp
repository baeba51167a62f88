/*
 * Walks the stored objects class by class and reports each id they keep as a ContentReference.
 * ForEachContentReference is the table of which class keeps which ids; ReferenceWalk loads the
 * objects and calls the visitor, and ActionReferences handles actions, whose ids depend on their
 * kind. Nothing is looked up during the walk, so ids that lead nowhere are reported too;
 * ReferenceResolves answers that question for one reference at a time. A class or id field missing
 * from the table is invisible to every caller.
 */
#include "reports/ContentReferences.h"

#include <vector>

#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVCharacter.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVEnabled.h"
#include "content/KVHotSpot.h"
#include "content/KVIFaceLayout.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVInterfaceItem.h"
#include "content/KVName.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVStdAction.h"
#include "content/KVTitle.h"
#include "content/KVTrigger.h"
#include "content/KVValueObjects.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "content/Operand.h"
#include "objectdb/lists/PersistentList.h"

namespace {

// Hands each reference of one object to the visitor (rule 1).
class ReferenceWalk {
public:
    // Both arguments are kept by reference, so they must outlive the walk.
    ReferenceWalk(GameDatabase& database, const std::function<void(const ContentReference&)>& visit)
        : fDatabase(database), fVisit(visit) {}

    // The id comes in as 64 bits so that signed and unsigned getters both fit without a conversion
    // at the call. The field label is stored as a bare pointer, which is why the callers pass
    // string literals.
    void Field(const CNeoPersist& owner, const char* field, int64_t id, int32_t classId) {
        if (id == 0) return;
        fVisit(ContentReference{owner.ClassId(), owner.fID, field, static_cast<int32_t>(id), classId});
    }
    void List(const CNeoPersist& owner, ObjectRefListBase& list, int32_t classId) {
        std::vector<int32_t> ids;
        // The ids are copied out before the first visit, so the loop does not depend on the list
        // staying as it was while the visitor runs. Zeros and duplicates are passed on: entries 5,
        // 0, 5 give three visits.
        list.CollectIds(ids);
        for (int32_t id : ids) fVisit(ContentReference{owner.ClassId(), owner.fID, "entry", id, classId});
    }

    // The class to select and the type to treat it as are separate, so one walk can serve several
    // classes that share a base, as the icons and hot spot lists do below.
    template <class T>
    void Each(const std::function<void(T&)>& walk, int32_t classId = T::kClassId) {
        ObjectSelection objects = SelectClass(classId, &fDatabase);
        while (CNeoPersist* next = objects.NextObject()) {
            // Takes over the reference that NextObject returns, before the cast, so an object that
            // fails the cast is released as well.
            ObjectRef<CNeoPersist> held(next, kAdoptRef);
            // An object that is not a T is passed over silently, so a wrong pairing of T and
            // classId shows up as missing references and not as an error.
            if (T* typed = dynamic_cast<T*>(next)) walk(*typed);
        }
    }

private:
    GameDatabase& fDatabase;
    const std::function<void(const ContentReference&)>& fVisit;
};

// What an action names: variables in its condition, statement and
// arguments, and by its kind an asset list, an enable record or a view.
void ActionReferences(ReferenceWalk& check, KVAction& action) {
    const auto variable = [&](const Operand& operand, const char* field) {
        // The data of an operand counts as a variable's id only when its kind says so; for other
        // kinds it is left alone, even if the number happens to match a variable.
        if (operand.GetKind() == Operand::kVariable) check.Field(action, field, operand.GetData(), KVVariable::kClassId);
    };
    // The condition is independent of the action's kind, so it is examined before the switch and
    // adds to whatever the kind contributes.
    if (action.HasCondition()) {
        variable(action.GetConditionLeft(), "condition left");
        variable(action.GetConditionRight(), "condition right");
    }
    // The kind decides which fields are read as ids. A new kind that names an object needs a case
    // here, or its reference falls into the default and goes unreported.
    switch (action.GetActionKind()) {
        case KVAction::kStatement:
            variable(action.GetStatementLeft(), "statement left");
            variable(action.GetStatementRight(), "statement right");
            break;
        // Both kinds keep their list id in the same operand.
        case KVAction::kAsset:
        case KVAction::kPositionedAsset:
            check.Field(action, "asset list", action.GetAssetOperand().GetData(), KVAssetRefList::kClassId);
            break;
        case KVAction::kEnable:
            check.Field(action, "enable record", action.GetEnableRecordId(), KVEnabled::kClassId);
            break;
        case KVAction::kSetView:
            check.Field(action, "view", action.GetViewId(), KVView::kClassId);
            break;
        case KVAction::kCallout:
            // All arguments share one label, so a visitor cannot tell from the reference which
            // argument it came from.
            for (uint32_t i = 0; i < action.GetArgumentCount(); ++i) variable(action.GetArgument(i), "argument");
            break;
        default:
            break;
    }
}

}  // namespace

bool ReferenceResolves(GameDatabase& database, const ContentReference& reference) {
    // List entries of 0 do reach this function, as ReferenceWalk::List does not filter them, and
    // they count as unresolved.
    if (reference.fId == 0) return false;
    // The second candidate is the player's class when a character is asked for, and otherwise 0,
    // which is skipped. A reference to a character tries KVCharacter and then KVPlayer; one to a
    // view tries KVView alone. A reference whose own class is 0 has no candidate and does not
    // resolve.
    for (int32_t classId : {reference.fClassId, reference.fClassId == KVCharacter::kClassId ? KVPlayer::kClassId : 0}) {
        if (classId == 0) continue;
        ObjectRef<CNeoPersist> found = FindContentObject(classId, reference.fId, &database);
        // The class must match exactly, so an object of a derived class does not satisfy its base.
        // That is why the player needs a turn of its own.
        if (!found.IsNull() && found->ClassId() == classId) return true;
    }
    return false;
}

void ForEachContentReference(GameDatabase& database, const std::function<void(const ContentReference&)>& visit) {
    // References come out in the order of the classes below, not from owner to owned. An object
    // named from several places is reported once for each place, so a shared asset list appears
    // several times.
    ReferenceWalk check(database, visit);
    check.Each<KVTitle>([&](KVTitle& o) {
        check.List(o, o.Nodes(), KVNode::kClassId);
        check.Field(o, "fNameId", o.fNameId, KVName::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVNode>([&](KVNode& o) {
        check.List(o, o.Locations(), KVLocaton::kClassId);
        check.Field(o, "fNameId", o.fNameId, KVName::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVLocaton>([&](KVLocaton& o) {
        check.List(o, o.ViewPoints(), KVViewPoint::kClassId);
        check.Field(o, "fNameId", o.fNameId, KVName::kClassId);
        check.Field(o, "fAssetListId", o.GetAssetListId(), KVAssetRefList::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVViewPoint>([&](KVViewPoint& o) {
        check.List(o, o.Views(), KVView::kClassId);
        check.Field(o, "fNameId", o.fNameId, KVName::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVView>([&](KVView& o) {
        // A code of 9 is passed over, while 10 is reported as name record 10.
        if (o.GetNameCode() > 9) check.Field(o, "fNameCode", o.GetNameCode(), KVName::kClassId);
        check.Field(o, "fAssetListId", o.GetAssetListId(), KVAssetRefList::kClassId);
        check.Field(o, "fCharViewListId", o.GetCharViewListId(), KVCharViewList::kClassId);
        check.Field(o, "fNavListId", o.GetNavListId(), KVNav_List::kClassId);
        check.Field(o, "fExplorableListId", o.GetExplorableListId(), KVExplorableList::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    // The view's field reports only the list object; what the list holds is reported here, from
    // the list's own side. Both steps are needed to get from a view to its char views.
    check.Each<KVCharViewList>([&](KVCharViewList& o) { check.List(o, o.Items(), KVCharView::kClassId); });
    check.Each<KVNav_List>([&](KVNav_List& o) { check.List(o, o.Items(), KVNav::kClassId); });
    check.Each<KVExplorableList>([&](KVExplorableList& o) { check.List(o, o.Items(), KVExplorable::kClassId); });
    check.Each<KVCharView>([&](KVCharView& o) {
        check.Field(o, "fCharacterId", o.GetCharacterId(), KVCharacter::kClassId);
        check.Field(o, "fConversationListId", o.GetConversationListId(), KVConversationList::kClassId);
        check.Field(o, "fIdeaMapListId", o.GetIdeaMapListId(), KVIdeaMapList::kClassId);
        check.Field(o, "fAssetListId", o.GetAssetListId(), KVAssetRefList::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVExplorable>([&](KVExplorable& o) {
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVNav>([&](KVNav& o) {
        check.Field(o, "fDestViewId", o.GetDestViewId(), KVView::kClassId);
        check.Field(o, "fHotSpotId", o.GetHotSpotId(), KVHotSpot::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVHotSpot>([&](KVHotSpot& o) { check.Field(o, "fNameId", o.fNameId, KVName::kClassId); });
    // The standard list is walked as a KVHotSpotList under its own class id, which works only as
    // long as the cast in Each succeeds for it.
    for (int32_t listClass : {KVHotSpotList::kClassId, KVStdHotSpotList::kClassId}) {
        check.Each<KVHotSpotList>([&](KVHotSpotList& o) { check.List(o, o.Items(), KVHotSpot::kClassId); },
                                  listClass);
    }
    check.Each<KVDefaultHotSpots>([&](KVDefaultHotSpots& o) {
        // The slots go through Field, so an empty slot of 0 is left out, unlike a 0 in an id list.
        // The label does not carry the slot number.
        for (int32_t i = 0; i < KVDefaultHotSpots::kSlotCount; ++i) {
            check.Field(o, "fSlots", o.SlotId(i), KVHotSpot::kClassId);
        }
    });
    check.Each<KVConversation>([&](KVConversation& o) {
        check.Field(o, "fNameId", o.fNameId, KVName::kClassId);
        check.Field(o, "fFirstAssetListId", o.GetFirstAssetListId(), KVAssetRefList::kClassId);
        check.Field(o, "fSecondAssetListId", o.GetSecondAssetListId(), KVAssetRefList::kClassId);
        check.Field(o, "fThirdAssetListId", o.GetThirdAssetListId(), KVAssetRefList::kClassId);
        check.Field(o, "fFourthAssetListId", o.GetFourthAssetListId(), KVAssetRefList::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVConversationList>([&](KVConversationList& o) { check.List(o, o.Items(), KVConversation::kClassId); });
    check.Each<KVIdeaMap>([&](KVIdeaMap& o) {
        check.Field(o, "fConversationId", o.GetConversationId(), KVConversation::kClassId);
    });
    check.Each<KVIdeaMapList>([&](KVIdeaMapList& o) { check.List(o, o.Items(), KVIdeaMap::kClassId); });
    check.Each<KVAssetRef>([&](KVAssetRef& o) {
        check.Field(o, "name", o.GetNameId(), KVName::kClassId);
        check.Field(o, "trigger list", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVAssetRefList>([&](KVAssetRefList& o) { check.List(o, o.Items(), KVAssetRef::kClassId); });
    check.Each<KVCursor>([&](KVCursor& o) {
        check.Field(o, "fNameId", o.fNameId, KVName::kClassId);
        check.Field(o, "fAssetListId", o.GetAssetListId(), KVAssetRefList::kClassId);
    });
    // The icon classes are taken as an unbroken run of class ids and read through their common
    // base.
    for (int32_t iconClass = KVActionIcon::kClassId; iconClass <= KVInventory::kClassId; ++iconClass) {
        check.Each<KVIcon>(
            [&](KVIcon& o) {
                check.Field(o, "fNameId", o.GetNameId(), KVName::kClassId);
                check.Field(o, "fFirstAssetListId", o.GetFirstAssetListId(), KVAssetRefList::kClassId);
                check.Field(o, "fSecondAssetListId", o.GetSecondAssetListId(), KVAssetRefList::kClassId);
                check.Field(o, "fThirdAssetListId", o.GetThirdAssetListId(), KVAssetRefList::kClassId);
                check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
            },
            iconClass);
    }
    check.Each<KVInterfaceItem>([&](KVInterfaceItem& o) {
        check.Field(o, "fAssetListId", o.GetAssetListId(), KVAssetRefList::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVTrigger>([&](KVTrigger& o) {
        check.Field(o, "fActionListId", o.GetActionListId(), KVActionList::kClassId);
    });
    check.Each<KVTriggerList>([&](KVTriggerList& o) { check.List(o, o.Items(), KVTrigger::kClassId); });
    check.Each<KVActionList>([&](KVActionList& o) { check.List(o, o.Items(), KVAction::kClassId); });
    check.Each<KVAction>([&](KVAction& o) { ActionReferences(check, o); });
    check.Each<KVStdAction>([&](KVStdAction& o) {
        check.Field(o, "fNameId", o.fNameId, KVName::kClassId);
        check.Field(o, "fActionId", o.GetActionId(), KVAction::kClassId);
    });
    check.Each<KVStdActionList>([&](KVStdActionList& o) { check.List(o, o.Items(), KVStdAction::kClassId); });
    check.Each<KVVariable>([&](KVVariable& o) {
        // Without a class there is nothing to look the owner up in, so an owner id with class 0 is
        // not reported.
        if (o.GetOwnerClass() != 0) check.Field(o, "owner", o.GetOwnerId(), o.GetOwnerClass());
        // For the remaining types the result is 0 and the value is not treated as an id. A
        // variable of type kList with value id 12 is reported as PersistentList 12.
        const int32_t valueClass = o.GetType() == KVVariable::kString ? KVString::kClassId
                                   : o.GetType() == KVVariable::kBlob ? KVBlob::kClassId
                                   : o.GetType() == KVVariable::kList ? PersistentList::kClassId
                                                                      : 0;
        if (valueClass != 0) check.Field(o, "value", o.GetValueId(), valueClass);
    });
    // The class is read from the record, so two enable records with the same target id may refer
    // to different objects.
    check.Each<KVEnabled>([&](KVEnabled& o) { check.Field(o, "target", o.GetTargetId(), o.GetTargetClass()); });
}
