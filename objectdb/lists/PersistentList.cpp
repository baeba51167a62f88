/*
 * Stores an object whose own content is a single list, by forwarding the persistence steps to the
 * part reference inside fList and to the base class. Read and Write both take the base's prefix
 * first and the part reference second, and StoredLength adds up the same two pieces, so the three
 * must change together.
 */
#include "objectdb/lists/PersistentList.h"

#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/PartRef.h"
#include "objectdb/file/Stream.h"

PersistentList::PersistentList() : PersistentList(true) {}

PersistentList::PersistentList(bool sequence)
    : fList(this, CNeoPartRef::kDefaultElementClass, sequence) {}

PersistentList::~PersistentList() = default;

int32_t PersistentList::ClassId() const { return kClassId; }

int32_t PersistentList::StoredLength(const CNeoFormat* format) {
    if (format == nullptr) return 0;
    return CNeoPersist::StoredLength(format) + CNeoPartRef::StoredLength(format);
}

bool PersistentList::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    if (stream == nullptr) return false;
    const bool part = fList.fPart.Commit(stream, force, compact, descend);
    const bool base = CNeoPersist::Commit(stream, force, compact, descend);
    return part || base;
}

void PersistentList::Read(CNeoStream* stream, uint32_t tag) {
    if (stream == nullptr) return;
    CNeoPersist::Read(stream, tag);
    fList.fPart.Read(stream);
}

void PersistentList::Write(CNeoStream* stream, uint32_t tag) {
    if (stream == nullptr) return;
    CNeoPersist::Write(stream, tag);
    fList.fPart.Write(stream);
}

bool PersistentList::ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) {
    // The part's answer is final; the base is not asked.
    return fList.fPart.ReplaceChild(old, replacement);
}

void PersistentList::AddToFile() {
    CNeoPersist::AddToFile();
    fList.fPart.AddToFile();
}

uint32_t PersistentList::Resize(const CNeoFormat* before, const CNeoFormat* after) {
    // The part's tree is converted first, and the returned value is the base's alone.
    fList.fPart.Resize(before, after);
    return CNeoPersist::Resize(before, after);
}

void PersistentList::RemoveFromFile() {
    // The base leaves the file before the part does, the same order as in AddToFile.
    CNeoPersist::RemoveFromFile();
    fList.fPart.RemoveFromFile();
}

void RegisterPersistentListClass() {
    new CNeoMetaClass(PersistentList::kClassId, CNeoPersist::kClassId, "PersistentList",
                      []() -> CNeoPersist* { return new PersistentList(); }, nullptr, kNeoNullTag);
}
