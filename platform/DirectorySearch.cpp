/*
 * Searches a folder by taking a snapshot of the matching entries and stepping through it, so files
 * added or deleted later do not affect the walk.
 */
#include "platform/DirectorySearch.h"

#include <string>

#include "core/String.h"

bool DirectorySearch::First(const Path& pattern) {
    const String held = pattern.Text();
    std::string text = held.Text() != nullptr ? held.Text() : "";
    if (text.empty()) text = "*.*";
    // The listing is taken whole here; Next walks it.
    fEntries = FindEntries(text);
    fNext = 0;
    return Next();
}

bool DirectorySearch::Next() {
    fFound = fNext < fEntries.size();
    // The index moves only on a hit, so further calls past the end keep failing.
    fEntry = fFound ? fEntries[fNext++] : kestro::host::DirectoryEntry{};
    return fFound;
}

Path DirectorySearch::Name() const { return Path(String(fEntry.name.c_str())); }

uint32_t DirectorySearch::Size() const { return static_cast<uint32_t>(fEntry.size); }

uint32_t DirectorySearch::AttributeWord() const { return fFound ? AttributeWordOf(fEntry) : 0; }
