/*
 * Keeps the IDs of a class's direct subclasses as a list spread over a tree of leaves, up to eight
 * to a leaf. AppendSubclass adds at the end of the last leaf, ForEachSubclassId walks the leaves
 * from first to last, and VisitSubclasses turns each ID into a deep class visit. Both tree
 * operations set CurrentIndexClass while they run, because the root's fID holds the parent class's
 * ID.
 */
#include "objectdb/classes/SubclassIndex.h"

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/indexes/ObjectServices.h"

namespace {

[[maybe_unused]] const bool sSubclassIndexRegistered = (RegisterSubclassClass(), true);

}  // namespace

void RegisterSubclassClass() {
    if (CNeoMetaClass::FromClassId(CNeoSubclass::kClassId) == nullptr) {
        (void)new CNeoMetaClass(CNeoSubclass::kClassId, 0, "CNeoSubclass", &CNeoSubclass::New, nullptr,
                                CNeoMetaClass::kNullTag);
    }
}

CNeoSubclass::CNeoSubclass() : CNeoArrayNode(0, true, nullptr) {}

CNeoPersist* CNeoSubclass::New() { return new CNeoSubclass(); }

int32_t CNeoSubclass::StoredLength(const CNeoFormat* format) {
    const int32_t idSize = IDSizeOf(format);
    // The length doesn't depend on the count, so filling a leaf never makes its record outgrow its
    // space. With 4-byte IDs this adds 32 bytes even for a single entry.
    return CNeoArrayNode::StoredLength(format) + kCapacity * idSize;
}

void CNeoSubclass::Read(CNeoStream* stream, uint32_t tag) {
    // A count above the capacity is refused by the node's read.
    CNeoArrayNode::Read(stream, tag);
    for (int16_t i = 0; i < fCount; ++i) fEntries[i] = stream->ReadInteger(kNeoNullTag);
}

void CNeoSubclass::Write(CNeoStream* stream, uint32_t tag) {
    CNeoArrayNode::Write(stream, tag);
    for (int16_t i = 0; i < fCount; ++i) stream->WriteInteger(fEntries[i], kNeoNullTag);
}

void* CNeoSubclass::EntryAt(int16_t index) {
    // The bound is the capacity and not the count, so an insertion can reach the free slot after
    // the last entry. IDAt, by contrast, stops at the count.
    if (index < 0 || index >= kCapacity) return nullptr;
    return &fEntries[index];
}

void CNeoSubclass::SetEntry(int16_t index, const void* entry, int /*copy*/) {
    if (index < 0 || index >= kCapacity || entry == nullptr) return;
    fEntries[index] = *static_cast<const int32_t*>(entry);
}

CNeoSubclass* NewSubclassNode(int16_t count, bool addToFile, CNeoPersist* holder, int32_t classId) {
    auto* node = new CNeoSubclass();
    // The count is clamped to what a leaf can hold: -3 becomes 0 and 20 becomes 8.
    node->fCount = static_cast<uint8_t>(count < 0 ? 0 : count > CNeoSubclass::kCapacity ? CNeoSubclass::kCapacity
                                                                                          : count);
    node->SetLeaf(true);
    node->fParent = holder;
    node->fID = classId;
    if (addToFile) {
        CNeoFailure::Guard([&] { node->AddToFile(); },
                           [&] {
                               // The link to the holder is cut before the release, so the failed
                               // leaf goes away without it.
                               node->fParent = nullptr;
                               node->ReleaseRef();
                           });
    }
    return node;
}

CNeoIndexNode* AppendSubclass(CNeoIndexNode* root, int32_t classId) {
    if (root == nullptr) return nullptr;
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoSubclass::kClassId);
    CNeoIndexNode* leaf = CNeoIndexNode::InsertionLeaf(root->LastLeaf(), root, CNeoSubclass::kClassId);
    return leaf->InsertAt(leaf->Count(), &classId, 0);
}

CNeoPersist* ForEachSubclassId(CNeoIndexNode* root, const std::function<CNeoPersist*(int32_t classId)>& visit) {
    if (root == nullptr) return nullptr;
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoSubclass::kClassId);
    ObjectRef<CNeoPersist> holdRoot(root);
    CNeoIndexNode* leaf = root->FirstLeaf();
    while (leaf != nullptr) {
        // The leaf stays held during the visits, which may run other code, and is still needed for
        // NextLeaf afterwards.
        ObjectRef<CNeoPersist> holdLeaf(leaf);
        auto* node = dynamic_cast<CNeoSubclass*>(leaf);
        if (node == nullptr) CNeoFailure::FailBadData();
        for (int16_t i = 0; i < node->Count(); ++i) {
            if (CNeoPersist* answer = visit(node->IDAt(i))) return answer;
        }
        leaf = leaf->NextLeaf();
    }
    return nullptr;
}

CNeoPersist* VisitSubclasses(CNeoIndexNode* root, int16_t arg, CNeoEntryVisitor visitor, void* data) {
    return ForEachSubclassId(root, [&](int32_t classId) {
        return CNeoClass::VisitObjects(nullptr, classId, arg, true, visitor, data);
    });
}
