#pragma once

// The object store bound to a file path: named, read back and saved by the
// engine's own Path. The game's stores derive from it.
// (1) A file is named by at most the first 255 characters of the path's text.
// (2) Saving to a path never leaves that path half-written: a file already
//     there is replaced through the pager's journal, so until the commit
//     point it still holds what it held, and the commit syncs the file and
//     its folder before the save answers.
// Failures of the file steps pass through the failure frames (CNeoFailure).

#include "core/Path.h"
#include "objectdb/store/ObjectStore.h"

class DatabaseFile : public ClosingObjectStore {
public:
    static constexpr uint32_t kMaxFileName = 255;

    DatabaseFile() = default;
    // Names the file; nothing is created or opened.
    explicit DatabaseFile(const Path& path);
    ~DatabaseFile() override = default;

    // Saves the store into the file at path and leaves it open there.
    // Open on that very file: commits. Open on another file, or not open: a
    // new database file takes the path's place (a fresh, empty database when
    // the store was not open) and is committed. Answers 1 whenever it returns.
    virtual bool SaveToPath(const Path& path);

    // The name the store's file was given; empty when it has none.
    Path GetPath();
};

// Names store's file after path (its first 255 characters).
void SetFixedText255(CNeoObjectStore& store, const Path& path);
