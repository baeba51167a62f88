#include "tests/reports/DanglingIds.h"

#include <functional>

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

namespace KESTRO_UNITY_ID {

constexpr int32_t kNameClass = 47;

class Checker {
public:
    explicit Checker(GameDatabase& database) : fDatabase(database) {}

    // An id field: 0 names nothing; anything else must resolve in classId
    // (or, for a character, the player class that derives from it).
    void Field(const CNeoPersist& owner, const char* field, int64_t id, int32_t classId) {
        if (id == 0 || Resolves(static_cast<int32_t>(id), classId)) return;
        if (classId == KVCharacter::kClassId && Resolves(static_cast<int32_t>(id), KVPlayer::kClassId)) return;
        fFaults.push_back(Describe(owner) + " " + field + " " + std::to_string(id) + " -> " + std::to_string(classId));
    }
    void List(const CNeoPersist& owner, ObjectRefListBase& list, int32_t classId) {
        std::vector<int32_t> ids;
        list.CollectIds(ids);
        for (int32_t id : ids) {
            if (id == 0 || !Resolves(id, classId)) {
                fFaults.push_back(Describe(owner) + " entry " + std::to_string(id) + " -> " + std::to_string(classId));
            }
        }
    }

    template <class T>
    void Each(const std::function<void(T&)>& check, int32_t classId = T::kClassId) {
        ObjectSelection walk = SelectClass(classId, &fDatabase);
        while (CNeoPersist* next = walk.NextObject()) {
            ObjectRef<CNeoPersist> held(next, kAdoptRef);
            if (T* typed = dynamic_cast<T*>(next)) check(*typed);
        }
    }

    std::vector<std::string> fFaults;

private:
    bool Resolves(int32_t id, int32_t classId) {
        ObjectRef<CNeoPersist> found = FindContentObject(classId, id, &fDatabase);
        return !found.IsNull() && found->ClassId() == classId;
    }
    static std::string Describe(const CNeoPersist& owner) {
        return "class " + std::to_string(owner.ClassId()) + " id " + std::to_string(owner.fID);
    }

    GameDatabase& fDatabase;
};

void CheckAction(Checker& check, KVAction& action) {
    const auto variable = [&](const Operand& operand, const char* field) {
        if (operand.GetKind() == Operand::kVariable) check.Field(action, field, operand.GetData(), KVVariable::kClassId);
    };
    if (action.HasCondition()) {
        variable(action.GetConditionLeft(), "condition left");
        variable(action.GetConditionRight(), "condition right");
    }
    switch (action.GetActionKind()) {
        case KVAction::kStatement:
            variable(action.GetStatementLeft(), "statement left");
            variable(action.GetStatementRight(), "statement right");
            break;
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
            for (uint32_t i = 0; i < action.GetArgumentCount(); ++i) variable(action.GetArgument(i), "argument");
            break;
        default:
            break;
    }
}

}  // namespace KESTRO_UNITY_ID

std::vector<std::string> FindDanglingIds(GameDatabase& database) {
    KESTRO_UNITY_ID::Checker check(database);
    constexpr int32_t kNameClass = KESTRO_UNITY_ID::kNameClass;
    check.Each<KVTitle>([&](KVTitle& o) {
        check.List(o, o.Nodes(), KVNode::kClassId);
        check.Field(o, "fNameId", o.fNameId, kNameClass);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVNode>([&](KVNode& o) {
        check.List(o, o.Locations(), KVLocaton::kClassId);
        check.Field(o, "fNameId", o.fNameId, kNameClass);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVLocaton>([&](KVLocaton& o) {
        check.List(o, o.ViewPoints(), KVViewPoint::kClassId);
        check.Field(o, "fNameId", o.fNameId, kNameClass);
        check.Field(o, "fAssetListId", o.GetAssetListId(), KVAssetRefList::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVViewPoint>([&](KVViewPoint& o) {
        check.List(o, o.Views(), KVView::kClassId);
        check.Field(o, "fNameId", o.fNameId, kNameClass);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVView>([&](KVView& o) {
        if (o.GetNameCode() > 9) check.Field(o, "fNameCode", o.GetNameCode(), kNameClass);
        check.Field(o, "fAssetListId", o.GetAssetListId(), KVAssetRefList::kClassId);
        check.Field(o, "fCharViewListId", o.GetCharViewListId(), KVCharViewList::kClassId);
        check.Field(o, "fNavListId", o.GetNavListId(), KVNav_List::kClassId);
        check.Field(o, "fExplorableListId", o.GetExplorableListId(), KVExplorableList::kClassId);
        check.Field(o, "fTriggerListId", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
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
    check.Each<KVHotSpot>([&](KVHotSpot& o) { check.Field(o, "fNameId", o.fNameId, kNameClass); });
    for (int32_t listClass : {KVHotSpotList::kClassId, KVStdHotSpotList::kClassId}) {
        check.Each<KVHotSpotList>([&](KVHotSpotList& o) { check.List(o, o.Items(), KVHotSpot::kClassId); },
                                  listClass);
    }
    check.Each<KVDefaultHotSpots>([&](KVDefaultHotSpots& o) {
        for (int32_t i = 0; i < KVDefaultHotSpots::kSlotCount; ++i) {
            check.Field(o, "fSlots", o.SlotId(i), KVHotSpot::kClassId);
        }
    });
    check.Each<KVConversation>([&](KVConversation& o) {
        check.Field(o, "fNameId", o.fNameId, kNameClass);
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
        check.Field(o, "name", o.GetNameId(), kNameClass);
        check.Field(o, "trigger list", o.GetTriggerListId(), KVTriggerList::kClassId);
    });
    check.Each<KVAssetRefList>([&](KVAssetRefList& o) { check.List(o, o.Items(), KVAssetRef::kClassId); });
    check.Each<KVCursor>([&](KVCursor& o) {
        check.Field(o, "fNameId", o.fNameId, kNameClass);
        check.Field(o, "fAssetListId", o.GetAssetListId(), KVAssetRefList::kClassId);
    });
    for (int32_t iconClass = KVActionIcon::kClassId; iconClass <= KVInventory::kClassId; ++iconClass) {
        check.Each<KVIcon>(
            [&](KVIcon& o) {
                check.Field(o, "fNameId", o.GetNameId(), kNameClass);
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
    check.Each<KVAction>([&](KVAction& o) { KESTRO_UNITY_ID::CheckAction(check, o); });
    check.Each<KVStdAction>([&](KVStdAction& o) {
        check.Field(o, "fNameId", o.fNameId, kNameClass);
        check.Field(o, "fActionId", o.GetActionId(), KVAction::kClassId);
    });
    check.Each<KVStdActionList>([&](KVStdActionList& o) { check.List(o, o.Items(), KVStdAction::kClassId); });
    check.Each<KVVariable>([&](KVVariable& o) {
        if (o.GetOwnerClass() != 0) check.Field(o, "owner", o.GetOwnerId(), o.GetOwnerClass());
        const int32_t valueClass = o.GetType() == KVVariable::kString ? KVString::kClassId
                                   : o.GetType() == KVVariable::kBlob ? KVBlob::kClassId
                                   : o.GetType() == KVVariable::kList ? PersistentList::kClassId
                                                                      : 0;
        if (valueClass != 0) check.Field(o, "value", o.GetValueId(), valueClass);
    });
    check.Each<KVEnabled>([&](KVEnabled& o) { check.Field(o, "target", o.GetTargetId(), o.GetTargetClass()); });
    return check.fFaults;
}

std::map<int32_t, int32_t> CountsByClass(GameDatabase& database) {
    std::map<int32_t, int32_t> counts;
    for (int32_t classId = 30; classId <= 92; ++classId) {
        const int32_t count = database.CountObjects(classId, false);
        if (count != 0) counts[classId] = count;
    }
    return counts;
}
