/*
 * Describes the records of locations and nodes, builds both with or without names, and compares
 * locations. The naming constructors first run the default one, which ties the child list to its
 * owner, and then store the texts through NamedObject.
 */
#include "content/KVNode.h"

const RecordShape& KVLocaton::Record() {
    static constexpr RecordDescription<KVLocaton, 5> kRecord{
        {RefList<&KVLocaton::fViewPoints>("fViewPoints", 101), Long<&KVLocaton::fNameId>("fNameId", 102),
         Long<&KVLocaton::fAssetListId>("fAssetListId", 103), Long<&KVLocaton::fTriggerListId>("fTriggerListId", 104),
         Byte<&KVLocaton::fFlag>("fFlag", 105)}};
    return kRecord;
}

KVLocaton::KVLocaton() : fViewPoints(this) {}

KVLocaton::KVLocaton(const String& name, const String& secondText, GameDatabase* database) : KVLocaton() {
    SetNames(name, secondText, database);
}

// KVNode is only declared where the header defines KVLocaton, so the members that handle fNode are
// defined here, after its full definition.
KVLocaton::~KVLocaton() = default;

void KVLocaton::SetNode(KVNode* node) { fNode.Assign(node); }

bool KVLocaton::Equals(KVLocaton& other) {
    if (fAssetListId != other.fAssetListId || fTriggerListId != other.fTriggerListId || fFlag != other.fFlag) {
        return false;
    }
    // Names are compared by text, not id, so two locations with different KVName objects can be
    // equal. The second text is not compared.
    if (!GetName().Equals(other.GetName())) return false;
    RefListCursorScope mine(&fViewPoints);
    RefListCursorScope theirs(&other.fViewPoints);
    return fViewPoints.Equals(other.fViewPoints);
}

const RecordShape& KVNode::Record() {
    static constexpr RecordDescription<KVNode, 3> kRecord{
        {RefList<&KVNode::fLocations>("fLocations", 101), Long<&KVNode::fNameId>("fNameId", 102),
         Long<&KVNode::fTriggerListId>("fTriggerListId", 103)}};
    return kRecord;
}

KVNode::KVNode() : fLocations(this) {}

KVNode::KVNode(const String& name, const String& secondText, GameDatabase* database) : KVNode() {
    SetNames(name, secondText, database);
}

KVNode::~KVNode() = default;
