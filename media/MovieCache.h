#pragma once

// The movies that flic assets of one media file share: one open movie element
// a file, counted by the players that use it. The cache owns its elements.
// (1) Entries stay for the run: a use count that drops to 0 keeps the entry,
//     so the next asset of that file finds the movie open.
// (2) A user gives its element back with Release, never by deleting it.
// (3) ReleaseUnused (and the destructor) close and delete only the elements
//     that nobody uses; an element still used keeps its entry (the destructor
//     leaves it undeleted).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Path.h"

class MovieElement;

class MovieCache {
public:
    MovieCache() = default;
    MovieCache(const MovieCache&) = delete;
    MovieCache& operator=(const MovieCache&) = delete;
    ~MovieCache();

    // The element of that file, its use count raised and its time scale in
    // scale; null without an entry.
    MovieElement* Find(const Path& path, uint32_t* scale);
    bool Contains(const MovieElement* element) const;
    // One use less of the element's entries, never below 0.
    void Release(const MovieElement* element);
    // A new entry with use count 1; nothing for a null element.
    void Add(const Path& path, MovieElement* element, uint32_t scale);
    // The element's use count; -1 when it is not cached.
    int32_t UseCount(const MovieElement* element) const;
    void ReleaseUnused();
    size_t Count() const { return fEntries.size(); }

private:
    struct Entry {
        Path path;
        std::unique_ptr<MovieElement> element;
        uint32_t scale = 0;
        int32_t useCount = 0;
    };
    std::vector<Entry> fEntries;
};

// The program's one cache.
MovieCache& TheMovieCache();
