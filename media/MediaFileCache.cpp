/*
 * Finds readers by scanning the paths in order. Each reader lives on the heap, so a pointer from
 * Find outlasts later calls of Add, but not DeleteAll.
 */
#include "media/MediaFileCache.h"

#include "media/PicFlicFile.h"

MediaFileCache::~MediaFileCache() { DeleteAll(); }

PicFlicFile* MediaFileCache::Find(const Path& path) const {
    for (const Entry& entry : fEntries) {
        if (entry.path.Equals(path)) return entry.reader.get();
    }
    return nullptr;
}

void MediaFileCache::Add(const Path& path, std::unique_ptr<PicFlicFile> reader) {
    if (reader == nullptr) return;
    fEntries.push_back(Entry{path, std::move(reader)});
}

void MediaFileCache::DeleteAll() {
    // Resetting one by one fixes the order of deletion, which clear() alone does not promise.
    for (Entry& entry : fEntries) entry.reader.reset();
    fEntries.clear();
}

MediaFileCache& TheMediaFileCache() {
    static MediaFileCache cache;
    return cache;
}

void ClearMediaFileCache() { TheMediaFileCache().DeleteAll(); }
