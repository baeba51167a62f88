#pragma once

// The book viewer: an in-game book shown two pages at a time, the left page
// in one interface item and the right page in another, with a previous and a
// next button. The pages are the enabled text assets of the book's item, in
// its list order.
// (1) The left page's index is even and at most kLastSpread: at most five
//     spreads (ten pages) are ever reachable.
// (2) A turn that would pass the last page, or a spread whose right page is
//     missing, leaves what the page items show as it was.
// (3) The previous button is hidden on the first spread and the next button
//     on the last reachable one.
// (4) The pages are held from an open to the next open or close; Close leaves
//     the spread where it was.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ObjectRef.h"

class EventQueue;
class Font;
class KVAssetRef;

class BookViewer {
public:
    // The interface item whose asset list holds the pages.
    static constexpr int32_t kPagesItem = 80907;
    static constexpr int32_t kLeftPage = 80868;
    static constexpr int32_t kRightPage = 80869;
    static constexpr int32_t kPreviousButton = 80870;
    static constexpr int32_t kNextButton = 80871;
    // The interface layout whose closing closes the book.
    static constexpr int32_t kBookLayout = 60518;
    static constexpr int32_t kLastSpread = 8;
    static constexpr int32_t kBackward = 1;

    // Collects the pages again and shows the first spread.
    static void Open(EventQueue& queue);
    // Turns back one spread with direction kBackward, forward with any other.
    static void Flip(int32_t direction, EventQueue& queue);
    // Releases the pages and the font.
    static void Close();

    // What the viewer holds, for its callers' checks.
    static int32_t Spread();
    static size_t PageCount();
    static const Font* BookFont();

private:
    struct State {
        std::vector<ObjectRef<KVAssetRef>> fPages;
        int32_t fSpread = 0;
        std::unique_ptr<Font> fBookFont;
    };
    static State& Book();
    static void ShowPage(int32_t item, size_t page, EventQueue& queue);
};
