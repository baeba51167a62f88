#pragma once

#include <cstdint>

class ObjectDatabase;

// The process-wide ring of open databases, which memory purging walks. The
// object store derives from it: construction links the database in right
// behind the ring head and makes it the head; destruction unlinks it.
class PurgeableDatabase {
public:
    PurgeableDatabase();
    virtual ~PurgeableDatabase();
    PurgeableDatabase(const PurgeableDatabase&) = delete;
    PurgeableDatabase& operator=(const PurgeableDatabase&) = delete;

    // Frees memory held by objects of this database; *bytes is the amount
    // wanted and is only read. True when enough was freed.
    virtual bool Purge(const int32_t* bytes) = 0;
    // The database this ring member is, compared with CurrentDatabase.
    virtual ObjectDatabase* AsDatabase() = 0;

    // The most recently constructed database, or null.
    static PurgeableDatabase* RingHead();
    PurgeableDatabase* RingNext() const { return fRingNext; }

    PurgeableDatabase* fRingNext;
};
