#pragma once

#include <cstdint>

#include "objectdb/base/NeoApp.h"

class ObjectDatabase;

// File space of a database is handed out and taken back in units of 8 bytes.
// Every length is rounded up to a multiple of 8 first.
int32_t RoundFileSpaceLength(int32_t length);

// Space for length bytes in the current database; 0 for a length of 0 or less
// (or when there is no current database).
uint32_t AllocateFileSpace(int32_t length);
uint32_t AllocateFileSpaceIn(ObjectDatabase* database, int32_t length);
// A free extent of the current database for length bytes below a non-zero
// limit, taken out of the free list; 0 when there is none, or while another
// space operation is changing the free list.
uint32_t FindFreeSpace(int32_t length, uint32_t limit, bool exact);
uint32_t FindFreeSpaceIn(ObjectDatabase* database, int32_t length, uint32_t limit, bool exact);
// Gives an extent back to the current database; nothing for a length of 0 or
// less or a mark of 0. While another space operation runs, the free is
// deferred as a request of kind -5.
void FreeFileSpace(uint32_t mark, int32_t length);
void FreeFileSpaceIn(ObjectDatabase* database, uint32_t mark, int32_t length);

// Queues a free of (mark, length) in database as a request of kind -5 with the
// application; the database's pending-free count stays raised until it is done.
void DeferFileSpaceFree(ObjectDatabase* database, uint32_t mark, int32_t length);

// Set while a space operation changes the free list.
extern bool FileSpaceBusy;

// The deferred free: done in the application's idle turn, or by the database's
// close and commit, which process the requests of kind -5.
class CNeoDeferredFree : public CNeoRequest {
public:
    // Raises the database's pending-free count.
    CNeoDeferredFree(ObjectDatabase* database, uint32_t mark, int32_t length);

    int32_t Kind() const override { return kDeferredFree; }
    // Frees the extent in its database and lowers the count; always finished.
    bool Perform(int32_t* units) override;

    uint8_t fFlag = 0;
    int32_t fLength;
    uint32_t fMark;
    ObjectDatabase* fDatabase;
};
