// The PDA address book's pages.
#include "runtime/AddressPages.h"

#include "content/KVAssetRef.h"
#include "core/Color.h"
#include "core/Font.h"
#include "core/String.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/TextEntryServices.h"

namespace {

// Keeps the address pages in one shared book and shows the current page through the text entry
// services. InitAddressPages refills the book and then shows a page, while FlipAddressPages moves
// the index and shows the result. The other functions test the count rather than the list, so the
// two must change together.
constexpr int32_t kAddressFontSize = 14;
// The class id of the assets that the arrow operations switch.
constexpr int32_t kAddressAssetClass = 53;

Color AddressTextColour()
{
    Color colour;
    Color::FromStandardIndex(colour, Color::kBlack);
    return colour;
}

void RefillAddressPages()
{
    AddressBook& book = CurrentAddressBook();
    ClearAddressPages();
    CurrentTextEntryServices().CollectEnabledAssets(book.fPages, kAddressEntriesItem);
    book.fCount = static_cast<int32_t>(book.fPages.size());
}

void ShowCurrentAddressPage(EventQueue& queue)
{
    AddressBook& book = CurrentAddressBook();
    if (book.fCount <= 0) return;
    // An index outside the list falls back to the last page: index 5 with 3 pages becomes 2, and
    // stays 2 for the next flip.
    if (book.fIndex < 0 || book.fIndex >= book.fCount) book.fIndex = book.fCount - 1;
    Font font;
    font.SetKind(Font::kCourierNewKind, kAddressFontSize, false, false, 0);
    CurrentTextEntryServices().ShowAsset(kAddressPageItem, book.fPages[static_cast<size_t>(book.fIndex)].Get(),
                                         queue, AddressTextColour(), font, 0, 1, 1);
}

}  // namespace

AddressBook& CurrentAddressBook()
{
    static AddressBook book;
    return book;
}

void InitAddressPages(EventQueue& queue)
{
    RefillAddressPages();
    if (CurrentAddressBook().fCount == 0) {
        Font font;
        font.SetKind(Font::kCourierNewKind, 0, false, false, 0);
        CurrentTextEntryServices().ShowText(kAddressPageItem, SafeString(""), queue, AddressTextColour(), font, 0,
                                            1, 0);
        return;
    }
    ShowCurrentAddressPage(queue);
}

void FlipAddressPages(int32_t operation, EventQueue& queue)
{
    AddressBook& book = CurrentAddressBook();
    // With a single page the arrow operations are ignored too, so the arrows keep the state they
    // had.
    if (book.fCount < 2) return;
    switch (operation) {
        case kAddressFlipRefill:
            // Refilling shows nothing and leaves the index alone; the next flip or
            // InitAddressPages brings it into range.
            RefillAddressPages();
            return;
        case kAddressFlipArrowsOff:
        case kAddressFlipArrowsOn:
            for (const int32_t asset : kAddressArrowAssets) {
                EnableObjectLater(kAddressAssetClass, asset, operation == kAddressFlipArrowsOn);
            }
            return;
        case kAddressFlipForward:
            book.fIndex = static_cast<int32_t>((static_cast<uint32_t>(book.fIndex) + 1) %
                                               static_cast<uint32_t>(book.fCount));
            break;
        default:
            // Adding the count before subtracting 1 keeps the unsigned sum from dropping below
            // zero: from page 0 of 4, (0 + 4 - 1) % 4 gives 3, the last page.
            book.fIndex = static_cast<int32_t>(
                (static_cast<uint32_t>(book.fIndex) + static_cast<uint32_t>(book.fCount) - 1) %
                static_cast<uint32_t>(book.fCount));
            break;
    }
    ShowCurrentAddressPage(queue);
}

void ClearAddressPages()
{
    AddressBook& book = CurrentAddressBook();
    book.fPages.clear();
    book.fCount = 0;
}
