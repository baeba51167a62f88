/*
 * Makes ID keys and tells whether an index keyed by ID can answer a select. Key storage is one
 * static block while that is free, else the heap, and deletion compares the address to tell which
 * it was.
 */
#include "objectdb/indexes/IDKey.h"

#include <new>

#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/Persist.h"

namespace {

alignas(CNeoIDKey) unsigned char sSharedKey[sizeof(CNeoIDKey)];
bool sSharedKeyInUse = false;

}  // namespace

void* CNeoIDKey::operator new(std::size_t size) {
    // A second key made while the first is alive goes to the heap, as does a larger subclass.
    if (!sSharedKeyInUse && size <= sizeof(sSharedKey)) {
        sSharedKeyInUse = true;
        return sSharedKey;
    }
    return ::operator new(size);
}

void CNeoIDKey::operator delete(void* block, std::size_t /*size*/) {
    if (block == nullptr) return;
    if (block == sSharedKey) {
        sSharedKeyInUse = false;
        return;
    }
    ::operator delete(block);
}

bool CNeoIDKey::SharedKeyInUse() { return sSharedKeyInUse; }

uintptr_t IDKeyMaker(uint32_t request, void* subject, uintptr_t, uintptr_t) {
    if (request == kMakeKeyRequest) {
        if (subject == nullptr) return 0;
        DatabaseSelect* key = new CNeoIDKey(static_cast<CNeoPersist*>(subject)->fID);
        return reinterpret_cast<uintptr_t>(key);
    }
    if (request == kCanSearchRequest) {
        const uint32_t wanted = CurrentKeyTag == kNeoNullTag ? DatabaseSelect::kIDKind : CurrentKeyTag;
        auto* select = static_cast<DatabaseSelect*>(subject);
        if (select == nullptr || select->Kind() == wanted) return 1;
        // The list ends at kNeoNullTag. When wanted is already the ID tag, the second slot becomes
        // that end, so the tag isn't listed twice.
        uint32_t tags[3] = {wanted, DatabaseSelect::kIDKind, kNeoNullTag};
        if (wanted == DatabaseSelect::kIDKind) tags[1] = kNeoNullTag;
        return static_cast<uintptr_t>(CNeoAndSelect::AnalyseKey(select, tags));
    }
    return 0;
}
