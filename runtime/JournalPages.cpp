// The journal's pages: its entries, its spread and its handwriting font.
#include "runtime/JournalPages.h"

#include <memory>

#include "content/KVAssetRef.h"
#include "core/Color.h"
#include "core/Font.h"
#include "core/String.h"
#include "runtime/TextEntryServices.h"

namespace {

constexpr int32_t kJournalFontSize = 14;
// Read as two bits: 2 & 1 is 0 and 2 & 2 is nonzero, so the first flag passed to Create is false
// and the second true.
constexpr int32_t kJournalFontStyle = 2;

std::unique_ptr<Font>& JournalFontSlot()
{
    static std::unique_ptr<Font> font;
    return font;
}

void ShowJournalEntry(int32_t item, uint32_t entry, EventQueue& queue)
{
    // Must run before the font is dereferenced below, since the slot is empty at first and again
    // after ReleaseJournalFont.
    PrepareJournalFont();
    const Color black(0, 0, 0);
    CurrentTextEntryServices().ShowAsset(item, CurrentJournal().fEntries[entry].Get(), queue, black, *JournalFont(),
                                         0, 1, 1);
}

void ShowEmptyJournalPage(int32_t item, EventQueue& queue)
{
    Color colour;
    Color::FromStandardIndex(colour, Color::kBlack);
    Font font;
    font.SetKind(Font::kCourierNewKind, 0, false, false, 0);
    CurrentTextEntryServices().ShowText(item, SafeString(""), queue, colour, font, 0, 1, 0);
}

void ShowJournalSpread(EventQueue& queue)
{
    const JournalState& journal = CurrentJournal();
    ShowJournalEntry(kJournalLeftPage, journal.fPage, queue);
    // With 5 entries and page 4, 5 < 5 fails and the right page is shown empty; with page 2 it
    // shows entry 3.
    if (journal.fPage + 1 < journal.fEntryCount) {
        ShowJournalEntry(kJournalRightPage, journal.fPage + 1, queue);
    } else {
        ShowEmptyJournalPage(kJournalRightPage, queue);
    }
}

}  // namespace

JournalState& CurrentJournal()
{
    static JournalState journal;
    return journal;
}

void PrepareJournalFont()
{
    std::unique_ptr<Font>& font = JournalFontSlot();
    // A font already made is kept, so calling this for every page costs only the check.
    if (font != nullptr) return;
    font = std::make_unique<Font>();
    font->Create(SafeString("BreviltHand"), kJournalFontSize, (kJournalFontStyle & 1) != 0,
                 (kJournalFontStyle & 2) != 0, 0);
}

void ReleaseJournalFont() { JournalFontSlot().reset(); }

const Font* JournalFont() { return JournalFontSlot().get(); }

void OpenJournal(int32_t atStart, EventQueue& queue)
{
    JournalState& journal = CurrentJournal();
    // Emptied first because the collection fills the same vector, and entries disabled since the
    // last opening must drop out.
    ClearJournalEntries();
    CurrentTextEntryServices().CollectEnabledAssets(journal.fEntries, kJournalEntriesItem);
    journal.fEntryCount = static_cast<uint32_t>(journal.fEntries.size());
    if (journal.fEntryCount == 0) {
        ShowEmptyJournalPage(kJournalLeftPage, queue);
        ShowEmptyJournalPage(kJournalRightPage, queue);
        return;
    }
    if (atStart != 0) {
        journal.fPage = 0;
    } else {
        // Both cases give an even page: 5 entries open at 4, with one entry on the spread, and 4
        // entries open at 2. The return for zero entries keeps the unsigned subtraction from
        // wrapping.
        journal.fPage = journal.fEntryCount % 2 != 0 ? journal.fEntryCount - 1 : journal.fEntryCount - 2;
    }
    ShowJournalSpread(queue);
}

void FlipJournal(int32_t backwards, int32_t& atFirst, int32_t& atLast, EventQueue& queue)
{
    JournalState& journal = CurrentJournal();
    // Also keeps the unsigned fEntryCount - 2 below from wrapping.
    if (journal.fEntryCount < 3) return;
    if (backwards != 0) {
        if (journal.fPage != 0) journal.fPage -= 2;
    } else if (journal.fPage < journal.fEntryCount - 2) {
        journal.fPage += 2;
    }
    // With 5 entries the pages run 0, 2, 4 and only 4 >= 3 sets atLast. At either end the page
    // stays put, but the flags are still set and the spread is shown again.
    atLast = journal.fPage >= journal.fEntryCount - 2 ? 1 : 0;
    atFirst = journal.fPage == 0 ? 1 : 0;
    ShowJournalSpread(queue);
}

void ClearJournalEntries()
{
    JournalState& journal = CurrentJournal();
    journal.fEntries.clear();
}
