// The book viewer: its pages, its spread and its font, and the buttons that
// turn it.
#include "gadgets/BookViewer.h"

#include "content/KVAssetRef.h"
#include "core/Color.h"
#include "core/Font.h"
#include "core/String.h"
#include "runtime/TextEntryServices.h"

namespace {

// Draws from one static state: the held pages, the left page's index and the font. Open fills all
// three and shows the first spread, Flip moves the index by two and redraws, and Close drops pages
// and font but keeps the index. A Flip after Close therefore still moves the index and switches
// the buttons, but draws nothing.
constexpr int32_t kBookFontSize = 12;

void ShowEmptyPage(int32_t item, EventQueue& queue)
{
    Color colour;
    Color::FromStandardIndex(colour, Color::kBlack);
    Font font;
    font.SetKind(Font::kCourierNewKind, 0, false, false, 0);
    CurrentTextEntryServices().ShowText(item, SafeString(""), queue, colour, font, 0, 1, 0);
}

}  // namespace

BookViewer::State& BookViewer::Book()
{
    static State book;
    return book;
}

// Checks neither argument nor state: the page must be below the page count and the font must
// exist. Open and Flip make sure of both before they call.
void BookViewer::ShowPage(int32_t item, size_t page, EventQueue& queue)
{
    State& book = Book();
    const Color black(0, 0, 0);
    CurrentTextEntryServices().ShowAsset(item, book.fPages[page].Get(), queue, black, *book.fBookFont, 0, 1, 1);
}

void BookViewer::Open(EventQueue& queue)
{
    State& book = Book();
    book.fBookFont.reset();
    book.fPages.clear();
    book.fSpread = 0;
    book.fBookFont = std::make_unique<Font>();
    book.fBookFont->SetKind(Font::kArialKind, kBookFontSize, false, false, 0);

    TextEntryServices& services = CurrentTextEntryServices();
    services.EnableItem(kPreviousButton, false, queue);
    services.EnableItem(kNextButton, true, queue);
    services.CollectEnabledAssets(book.fPages, kPagesItem);
    if (book.fPages.empty()) {
        ShowEmptyPage(kLeftPage, queue);
        ShowEmptyPage(kRightPage, queue);
        return;
    }
    ShowPage(kLeftPage, 0, queue);
    if (book.fPages.size() > 1) ShowPage(kRightPage, 1, queue);
}

void BookViewer::Flip(int32_t direction, EventQueue& queue)
{
    State& book = Book();
    TextEntryServices& services = CurrentTextEntryServices();
    services.EnableItem(kPreviousButton, true, queue);
    services.EnableItem(kNextButton, true, queue);
    if (direction == kBackward) {
        if (book.fSpread == 0) return;
        book.fSpread -= 2;
        if (book.fSpread == 0) services.EnableItem(kPreviousButton, false, queue);
    } else {
        if (book.fSpread >= kLastSpread) return;
        // The index moves whether or not there are pages at its new place. With three pages a turn
        // from 2 goes to 4 and draws nothing; one turn back returns to 2 and draws page 2 on the
        // left.
        book.fSpread += 2;
        // With a last spread of 8, the turn from 6 to 8 hides the button that was shown above.
        if (book.fSpread >= kLastSpread) services.EnableItem(kNextButton, false, queue);
    }
    const auto left = static_cast<size_t>(book.fSpread);
    // Without a font (a turn before any open) nothing can be shown.
    if (left >= book.fPages.size() || book.fBookFont == nullptr) return;
    ShowPage(kLeftPage, left, queue);
    if (left + 1 < book.fPages.size()) ShowPage(kRightPage, left + 1, queue);
}

void BookViewer::Close()
{
    State& book = Book();
    book.fBookFont.reset();
    book.fPages.clear();
}

int32_t BookViewer::Spread() { return Book().fSpread; }

size_t BookViewer::PageCount() { return Book().fPages.size(); }

const Font* BookViewer::BookFont() { return Book().fBookFont.get(); }
