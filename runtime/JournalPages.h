#pragma once

// The journal's pages: the entries the script has enabled, shown two at a
// time as a spread (the left page in one interface item, the right in
// another) in a handwriting font, opened at the first or the last spread and
// turned two pages at a time.
// (1) The left page's entry index is even, except when an odd count opens at
//     its last entry.
// (2) A journal of fewer than three entries never turns.

#include <cstdint>
#include <vector>

#include "core/ObjectRef.h"

class EventQueue;
class Font;
class KVAssetRef;

inline constexpr int32_t kJournalLeftPage = 46370;
inline constexpr int32_t kJournalRightPage = 46371;
inline constexpr int32_t kJournalEntriesItem = 49422;

struct JournalState {
    std::vector<ObjectRef<KVAssetRef>> fEntries;
    uint32_t fEntryCount = 0;
    // The entry on the left page.
    uint32_t fPage = 0;
};

JournalState& CurrentJournal();

// The handwriting font, made on first use.
void PrepareJournalFont();
void ReleaseJournalFont();
// Null until PrepareJournalFont.
const Font* JournalFont();

// Collects the enabled entries again and shows the first spread (atStart 1)
// or the last one.
void OpenJournal(int32_t atStart, EventQueue& queue);
// Turns one spread backwards (nonzero) or forwards; atFirst and atLast tell
// whether the spread shown is the first or the last. Nothing, not even the
// flags, for fewer than three entries.
void FlipJournal(int32_t backwards, int32_t& atFirst, int32_t& atLast, EventQueue& queue);
// Releases every entry.
void ClearJournalEntries();
