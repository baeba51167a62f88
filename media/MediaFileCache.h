#pragma once

// The picture-flic files that flic assets keep open: one reader a path, owned
// by the cache until it is emptied (at each game start and before the media
// service goes).

#include <memory>
#include <vector>

#include "core/Path.h"

class PicFlicFile;

class MediaFileCache {
public:
    MediaFileCache() = default;
    MediaFileCache(const MediaFileCache&) = delete;
    MediaFileCache& operator=(const MediaFileCache&) = delete;
    ~MediaFileCache();

    // The reader kept for that path, or null.
    PicFlicFile* Find(const Path& path) const;
    bool ContainsPath(const Path& path) const { return Find(path) != nullptr; }
    // Keeps the reader under the path; nothing for a null reader.
    void Add(const Path& path, std::unique_ptr<PicFlicFile> reader);
    // Deletes every reader and entry, first to last.
    void DeleteAll();
    size_t Count() const { return fEntries.size(); }

private:
    struct Entry {
        Path path;
        std::unique_ptr<PicFlicFile> reader;
    };
    std::vector<Entry> fEntries;
};

// The program's one cache.
MediaFileCache& TheMediaFileCache();
void ClearMediaFileCache();
