#pragma once

#include <cstdint>

#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/objects/Persist.h"

class CNeoFormat;
class CNeoStream;

// The list of a PersistentList: objects of any stored class, equal by
// persistent ID, none ordered after another.
using PersistentListIdList = ObjectRefList<CNeoPersist>;

// A stored object whose whole content is one ordered list of references to
// other stored objects (the value of list-typed script variables). The
// references live in an ID list stored apart from the object as a part.
//
// Stored record: the persistent prefix, then the part reference record.
class PersistentList : public CNeoPersist {
public:
    static constexpr int32_t kClassId = 30;
    static constexpr uint32_t kListTag = 101;

    // The registered factory's form: a sequence part.
    PersistentList();
    explicit PersistentList(bool sequence);
    ~PersistentList() override;

    int32_t ClassId() const override;
    // 0 without a format.
    int32_t StoredLength(const CNeoFormat* format) override;
    // False without a stream; else the part's commit or-ed with the base's
    // (both run).
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    // Both do nothing without a stream.
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    bool ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) override;
    // The part's tree joins and leaves the file with the object.
    void AddToFile() override;
    void RemoveFromFile() override;
    // A file converted to another layout converts the part's tree too.
    uint32_t Resize(const CNeoFormat* before, const CNeoFormat* after) override;

    PersistentListIdList& Items() { return fList; }

    PersistentListIdList fList;
};

// Registers class 30 "PersistentList" under CNeoPersist.
void RegisterPersistentListClass();
