#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/indexes/Cursor.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/Inode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "tests/objectdb/TestObjectStore.h"

namespace nodetest {

constexpr uint32_t kKeyTag = NeoCode("long");

// A leaf whose entries are one signed 32-bit key each, stored big-endian.
template <int16_t kCap, int32_t kId>
class KeyLeaf : public CNeoArrayNode {
public:
    static constexpr int32_t kClassId = kId;

    KeyLeaf() : CNeoArrayNode(0, true, nullptr) {}
    static CNeoPersist* New() { return new KeyLeaf(); }

    int32_t ClassId() const override { return kId; }
    int16_t Capacity() override { return kCap; }
    int32_t StoredLength(const CNeoFormat* format) override { return CNeoArrayNode::StoredLength(format) + kCap * 4; }
    void* EntryAt(int16_t index) override { return &fKeys[index]; }
    void SetEntry(int16_t index, const void* entry, int) override { fKeys[index] = *static_cast<const int32_t*>(entry); }
    bool GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) override {
        if (tag != kKeyTag) return false;
        ConvertValue(&fKeys[index], kValueLong, value, type);
        return true;
    }
    void Read(CNeoStream* stream, uint32_t tag) override {
        CNeoArrayNode::Read(stream, tag);
        for (int16_t i = 0; i < fCount; ++i) fKeys[i] = stream->ReadLong(kNeoNullTag);
    }
    void Write(CNeoStream* stream, uint32_t tag) override {
        CNeoArrayNode::Write(stream, tag);
        for (int16_t i = 0; i < fCount; ++i) stream->WriteLong(fKeys[i], kNeoNullTag);
    }

    int32_t fKeys[kCap] = {};
};

using Leaf32 = KeyLeaf<32, 95>;
using Leaf8 = KeyLeaf<8, 96>;

inline void RegisterLeaves() {
    if (CNeoMetaClass::FromClassId(Leaf32::kClassId) == nullptr) {
        new CNeoMetaClass(Leaf32::kClassId, 0, "Leaf32", &Leaf32::New, nullptr, kNeoNullTag);
    }
    if (CNeoMetaClass::FromClassId(Leaf8::kClassId) == nullptr) {
        new CNeoMetaClass(Leaf8::kClassId, 0, "Leaf8", &Leaf8::New, nullptr, kNeoNullTag);
    }
    RegisterInodeClass();
}

inline int32_t KeyAt(CNeoIndexNode* leaf, int16_t index) { return *static_cast<int32_t*>(leaf->EntryAt(index)); }

// The object that holds a tree's root; it learns of new roots through
// ReplaceChild, as a part reference's owner does.
class Holder : public CNeoPersist {
public:
    bool ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) override {
        ++fReplaceCalls;
        if (old != fRoot) return false;
        fRoot = dynamic_cast<CNeoIndexNode*>(replacement);
        if (fRoot == nullptr) old->fParent = nullptr;
        return true;
    }
    CNeoIndexNode* fRoot = nullptr;
    int fReplaceCalls = 0;
};

// A tree of test leaves: the root, its holder when it has one, and the
// insertion and removal by key that a key index would do.
template <class LeafT>
class Tree {
public:
    // treeId: the root's fID. With a holder the root's fParent is the holder.
    explicit Tree(int32_t treeId, bool withHolder = true) : fTreeId(treeId) {
        auto* root = new LeafT();
        root->SetRoot(true);
        root->fID = treeId;
        if (withHolder) {
            fHolder = new Holder();
            root->fParent = fHolder;
            fHolder->fRoot = root;
        }
        fRoot = root;
    }
    ~Tree() {
        CNeoIndexNode* root = Root();
        if (root != nullptr) {
            root->fParent = nullptr;
            root->ReleaseRef();
        }
        if (fHolder != nullptr) fHolder->ReleaseRef();
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    CNeoIndexNode* Root() const { return fHolder != nullptr ? fHolder->fRoot : fRoot; }
    void Take(CNeoIndexNode* answer) {
        if (answer == nullptr) return;
        if (fHolder != nullptr) {
            fHolder->fRoot = answer;
        } else {
            fRoot = answer;
        }
    }

    void Insert(int32_t key) {
        SavedValue<int32_t> indexClass(&CurrentIndexClass, LeafT::kClassId);
        CNeoLongSelect select(kKeyTag, key);
        int16_t index = 0;
        int32_t outcome = 0;
        int32_t result = 0;
        CNeoIndexNode* leaf = Root()->Search(&select, index, outcome, result);
        if (leaf == nullptr) leaf = Root();
        Take(leaf->InsertAt(index, &key, 0));
    }
    bool Remove(int32_t key) {
        SavedValue<int32_t> indexClass(&CurrentIndexClass, LeafT::kClassId);
        CNeoLongSelect select(kKeyTag, key);
        int16_t index = 0;
        CNeoIndexNode* leaf = Root()->FindExact(&select, index);
        if (leaf == nullptr) return false;
        Take(leaf->RemoveEntry(index));
        return true;
    }
    void Append(int32_t key) {
        CNeoIndexNode* last = Root()->LastLeaf();
        Take(last->InsertAt(last->Count(), &key, 0));
    }

    int32_t fTreeId;
    Holder* fHolder = nullptr;
    CNeoIndexNode* fRoot = nullptr;
};

// Builds an inner root over leaves holding the given keys.
template <class LeafT>
CNeoInode* BuildTwoLevel(const std::vector<std::vector<int32_t>>& leaves, int32_t treeId, CNeoPersist* holder) {
    auto* root = new CNeoInode();
    for (size_t i = 0; i < leaves.size(); ++i) {
        auto* leaf = new LeafT();
        for (int32_t key : leaves[i]) leaf->fKeys[leaf->fCount++] = key;
        leaf->SetRoot(false);
        root->InsertObject(static_cast<int16_t>(i), leaf);
    }
    root->SetRoot(true);
    root->fID = treeId;
    root->fParent = holder;
    return root;
}

struct Shape {
    std::vector<int32_t> fKeys;
    std::vector<int> fLeafDepths;
};

// Walks the tree and checks what must hold after every operation: links
// (fParent, fID = position, cached marks), counts within capacity, non-root
// leaves never empty and non-root inner nodes never below two children, no
// node left busy, one reference per node (its parent's cache, or the holder's
// for the root). Answers the keys in order and the depth of each leaf.
inline void CheckNode(CNeoIndexNode* node, int depth, Shape& shape, bool isRoot, const std::string& path) {
    SCOPED_TRACE(path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Root(), isRoot);
    EXPECT_FALSE(node->Busy());
    EXPECT_LE(node->Count(), node->Capacity());
    int cursors = 0;
    for (CNeoCursor* c = node->fCursors; c != nullptr; c = c->fNext) ++cursors;
    EXPECT_EQ(node->fRefCnt, 1 + cursors);
    if (!isRoot) {
        EXPECT_GE(node->Count(), node->Leaf() ? 1 : 2);
    }
    if (node->Leaf()) {
        for (int16_t i = 0; i < node->Count(); ++i) shape.fKeys.push_back(KeyAt(node, i));
        shape.fLeafDepths.push_back(depth);
        return;
    }
    auto* inner = dynamic_cast<CNeoInode*>(node);
    ASSERT_NE(inner, nullptr);
    if (isRoot) {
        EXPECT_GE(inner->Count(), 1);
    }
    for (int16_t i = 0; i < inner->Count(); ++i) {
        CNeoIndexNode* child = inner->fEntries[i].fChild;
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->fParent, inner);
        EXPECT_EQ(child->fID, i);
        EXPECT_EQ(inner->fEntries[i].fMark, child->fMark);
        CheckNode(child, depth + 1, shape, false, path + "/" + std::to_string(i));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

inline Shape CheckTree(CNeoIndexNode* root, PersistentObject* holder, int32_t treeId) {
    Shape shape;
    EXPECT_EQ(root->fParent, holder);
    EXPECT_EQ(root->fID, treeId);
    CheckNode(root, 0, shape, true, "root");
    return shape;
}

}  // namespace nodetest
