#pragma once

#include <cstddef>
#include <cstdint>

#include "objectdb/indexes/Select.h"

// The ID key: the key of the ID index and of the ID list, an ID select on
// "ID  " with an object's fID. One shared instance serves while it is free,
// so the common case of one key at a time allocates nothing; deleting a key
// frees it, or marks the shared instance free again.
class CNeoIDKey : public CNeoIDSelect {
public:
    explicit CNeoIDKey(int32_t id) : CNeoIDSelect(id) {}

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    // Whether the shared instance is in use.
    static bool SharedKeyInUse();
};

// The ID key maker (classes 7 and 11):
// - "ngky", subject a CNeoPersist*: a new ID key for the object's fID, owned
//   by the caller (delete it); null for no object.
// - "ncsp", subject a DatabaseSelect*: whether an index keyed by
//   CurrentKeyTag ("null" meaning "ID  ") can answer the select: 1 when the
//   select's kind is that tag (a null select counts as it), otherwise the
//   number of leading parts of an AND select that it can use.
// Other requests answer 0.
uintptr_t IDKeyMaker(uint32_t request, void* subject, uintptr_t, uintptr_t);

constexpr uint32_t kMakeKeyRequest = NeoCode("ngky");
constexpr uint32_t kCanSearchRequest = NeoCode("ncsp");
