#pragma once

#include <cstdint>

#include "objectdb/indexes/Cursor.h"

class CNeoPartRef;

// A cursor over the tree a part reference keeps. Every operation runs under
// the part's databases and tree context; objects are inserted and removed
// through the part. The part's owner is kept alive for the cursor.
class CNeoPartCursor : public CNeoCursor {
public:
    static constexpr uint32_t kKind = NeoCode("Iprt");

    // The fifth argument is not used; restart puts the cursor on its first
    // entry at once.
    CNeoPartCursor(ObjectDatabase* database, CNeoPartRef* part, DatabaseSelect* select, uint8_t direction,
                   int32_t spare, bool restart);
    ~CNeoPartCursor() override;

    uint32_t GetCursorKind() override;
    int32_t GetObjectClass() override;
    int32_t GetIndexClass() override;
    CNeoIndexNode* InsertObject(CNeoPersist* object) override;
    CNeoPersist* CurrentObject() override;
    int32_t ForEach(CNeoCursorFunction function, void* data) override;
    bool Skip(int32_t n) override;
    bool HasCurrentEntry() override;
    CNeoPersist* NextObject() override;
    CNeoPersist* PreviousObject() override;
    CNeoIndexNode* RemoveCurrent() override;
    void Restart() override;
    bool ReplaceRoot(CNeoIndexNode* old, CNeoIndexNode* replacement) override;
    bool Step(int d) override;
    int32_t SkipEntries(int32_t n) override;
    // Inserts object before (or after) the current entry through the part.
    virtual void Insert(CNeoPersist* object, bool before);

    // Puts the cursor on the entry of object: the entry key matches (any
    // entry holding object when there is no key). False when there is none.
    bool SeekObject(DatabaseSelect* key, CNeoPersist* object);

    CNeoPartRef* fPart;
};
