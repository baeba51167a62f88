/*
 * Links the live databases into a circular list through fRingNext, with the newest as its head.
 */
#include "objectdb/base/DatabaseRing.h"

namespace {
PurgeableDatabase* sRingHead = nullptr;
}

PurgeableDatabase* PurgeableDatabase::RingHead() { return sRingHead; }

PurgeableDatabase::PurgeableDatabase() : fRingNext(this) {
    if (sRingHead != nullptr) {
        // With A alone in the ring, adding B gives A to B to A, and B becomes the head.
        fRingNext = sRingHead->fRingNext;
        sRingHead->fRingNext = this;
    }
    sRingHead = this;
}

PurgeableDatabase::~PurgeableDatabase() {
    if (sRingHead == nullptr) return;
    if (fRingNext == this) {
        if (sRingHead == this) sRingHead = nullptr;
        return;
    }
    // There are no back links, so the predecessor is found by walking round.
    PurgeableDatabase* previous = sRingHead;
    while (previous->fRingNext != this) {
        previous = previous->fRingNext;
        if (previous == sRingHead) return;  // not in the ring
    }
    previous->fRingNext = fRingNext;
    if (sRingHead == this) sRingHead = fRingNext;
    fRingNext = this;
}
