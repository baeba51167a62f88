#pragma once

#include <cstdint>
#include <vector>

#include "core/FileFlags.h"
#include "core/Path.h"
#include "host/FileSystem.h"

// Walks the entries of a folder that match a Windows pattern ("C:\SAVES\*.GAM"),
// one at a time, and tells each one's name, size and attributes.
//
// (1) After a failed First or Next the entry is cleared: empty name, size 0,
//     attribute word 0.
// (2) Attributes() never marks an entry as a program: a listing does not look
//     at extensions.
class DirectorySearch {
public:
    DirectorySearch() = default;
    virtual ~DirectorySearch() = default;

    // An empty pattern lists the current folder ("*.*"); trailing backslashes are
    // dropped, so a folder's path finds the folder's own entry.
    bool First(const Path& pattern);
    bool Next();

    Path Name() const;
    uint32_t Size() const;
    uint32_t AttributeWord() const;
    FileFlags Attributes() const { return FileFlags(AttributeWord(), false); }

private:
    std::vector<kestro::host::DirectoryEntry> fEntries;
    size_t fNext = 0;
    bool fFound = false;
    kestro::host::DirectoryEntry fEntry;
};
