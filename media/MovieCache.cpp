/*
 * Keeps a list of open movie elements by file path and counts the uses of each. Find scans the
 * list and takes a use on a hit; a miss adds nothing, so a new element enters through Add, which
 * counts its caller as first user. Release just lowers the count; closing and deleting wait for
 * ReleaseUnused.
 */
#include "media/MovieCache.h"

#include <algorithm>

#include "media/MovieElement.h"

MovieCache::~MovieCache() {
    ReleaseUnused();
    // A movie still in use belongs to a player that outlives the cache: it is
    // left to that player rather than deleted under it.
    for (Entry& entry : fEntries) static_cast<void>(entry.element.release());
}

MovieElement* MovieCache::Find(const Path& path, uint32_t* scale) {
    for (Entry& entry : fEntries) {
        if (!entry.path.Equals(path)) continue;
        ++entry.useCount;
        if (scale != nullptr) *scale = entry.scale;
        return entry.element.get();
    }
    return nullptr;
}

// An idle entry has count 0 and still counts as cached; UseCount gives -1 when there is no entry.
bool MovieCache::Contains(const MovieElement* element) const { return UseCount(element) >= 0; }

void MovieCache::Release(const MovieElement* element) {
    for (Entry& entry : fEntries) {
        if (entry.element.get() == element && entry.useCount > 0) --entry.useCount;
    }
}

void MovieCache::Add(const Path& path, MovieElement* element, uint32_t scale) {
    if (element == nullptr) return;
    fEntries.push_back(Entry{path, std::unique_ptr<MovieElement>(element), scale, 1});
}

int32_t MovieCache::UseCount(const MovieElement* element) const {
    if (element == nullptr) return -1;
    for (const Entry& entry : fEntries) {
        if (entry.element.get() == element) return entry.useCount;
    }
    return -1;
}

void MovieCache::ReleaseUnused() {
    for (Entry& entry : fEntries) {
        // Close comes before the erase below, which destroys the entry and, through its
        // unique_ptr, the element.
        if (entry.useCount == 0 && entry.element != nullptr) entry.element->Close();
    }
    fEntries.erase(std::remove_if(fEntries.begin(), fEntries.end(), [](const Entry& entry) { return entry.useCount == 0; }),
                   fEntries.end());
}

MovieCache& TheMovieCache() {
    static MovieCache cache;
    return cache;
}
