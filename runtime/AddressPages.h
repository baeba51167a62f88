#pragma once

// The PDA address book: the enabled text assets of one interface item, shown
// one page at a time in the address item and flipped forwards and backwards.
// (1) The current page index survives a refill and the closing of the
//     address screen.
// (2) No page beyond the list is ever read: when a refill left the index at
//     or past the count, the last page is shown and becomes the current one.
// (3) A book of fewer than two pages never flips and never refills.
// (4) The page count is the number of pages held: emptying the pages (when
//     the address screen closes) sets it to 0 with them.

#include <cstdint>
#include <vector>

#include "core/ObjectRef.h"

class EventQueue;
class KVAssetRef;

// The PDA screen whose closing empties the book.
inline constexpr int32_t kAddressScreenLayout = 32823;
inline constexpr int32_t kAddressPageItem = 35320;
inline constexpr int32_t kAddressEntriesItem = 45307;
// The two assets that the flip operations 2 and 3 switch on and off.
inline constexpr int32_t kAddressArrowAssets[] = {42906, 42908};

// The operations of FlipAddressPages.
enum AddressFlip : int32_t {
    kAddressFlipForward = 0,
    kAddressFlipBack = 1,
    kAddressFlipArrowsOn = 2,
    kAddressFlipArrowsOff = 3,
    kAddressFlipRefill = 4,
};

struct AddressBook {
    std::vector<ObjectRef<KVAssetRef>> fPages;
    int32_t fCount = 0;
    int32_t fIndex = 0;
};

AddressBook& CurrentAddressBook();

// The body of PDAInitAddr: refills the pages and shows the current one, or an
// empty text when there are none.
void InitAddressPages(EventQueue& queue);
// The body of PDAFlipAddr.
void FlipAddressPages(int32_t operation, EventQueue& queue);
// Releases every page and sets the count to 0; the index stays.
void ClearAddressPages();
