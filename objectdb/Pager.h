#pragma once

// The pager: the one layer between a database stream and its host file. It
// makes the changes between two commits all-or-nothing with a rollback journal
// beside the file (JournalPath): the journal holds the original bytes of every
// page the changes touch below the committed length, and that length.
// (1) No byte below the committed length is overwritten, and the file is not
//     cut below it, before the journal holding its page is synced. Until then
//     the changed page waits in memory.
// (2) No byte past the committed length is written before the journal's
//     header (which holds that length) is synced.
// (3) The journal is deleted, and its folder synced, only after the file was
//     synced: that deletion is the commit point.
// (4) Open rolls back a journal left behind with a valid header before the
//     file is read; one with a torn header is deleted, as nothing was written
//     in place before its header was synced.
// (5) The file is changed in place: it keeps its identity and its mode.
// A file attached without a path has no journal: its changes go straight to it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/FileSystem.h"

class Pager {
public:
    static constexpr uint32_t kPageSize = 4096;
    // Changed pages kept in memory before they are journaled and written out.
    static constexpr size_t kCachePages = 256;

    static std::string JournalPath(const std::string& path) { return path + "-journal"; }

    Pager() = default;
    // Pending changes are committed, as Close does; a failure is dropped.
    ~Pager();
    Pager(const Pager&) = delete;
    Pager& operator=(const Pager&) = delete;

    // Opens the file at path, rolling back a journal left behind first. A
    // read-only open rolls back too when the file may be written; when it may
    // not, the open fails with AccessDenied, RecoveryFailed() answers true, and
    // nothing is changed.
    kestro::host::FileError Open(kestro::host::FileSystem& files, const std::string& path, bool writable);
    // Takes a file that no path names.
    void Attach(std::unique_ptr<kestro::host::File> file);
    // Commits pending changes and lets go of the file; the file is let go of
    // even when the commit fails (and its journal then rolls it back at the
    // next open).
    kestro::host::FileError Close();
    bool IsOpen() const { return fFile != nullptr; }
    bool RecoveryFailed() const { return fRecoveryFailed; }

    // The length with the pending changes.
    uint64_t Length() const;
    // The length at the last commit (or open).
    uint64_t CommittedLength() const { return fCommitted; }
    // Exact transfers: true only when every byte moved. A read past the end
    // moves what there is and answers false with LastError() None.
    bool Read(uint64_t position, void* buffer, size_t count);
    bool Write(uint64_t position, const void* buffer, size_t count);
    bool SetLength(uint64_t length);
    // Writes the pending pages out (journal first) and syncs the file; the
    // changes stay pending.
    bool Sync();
    // Makes the pending changes the committed state. A failure rolls them back.
    bool Commit();
    // Drops the pending changes: the file is what the last commit left.
    bool Rollback();
    // Whether there are changes since the last commit.
    bool HasChanges() const { return fJournal != nullptr || !fCache.empty(); }
    kestro::host::FileError LastError() const { return fLastError; }

private:
    bool Fail(kestro::host::FileError error);
    bool Begin();
    bool WriteInPlace(uint64_t position, const uint8_t* bytes, size_t count);
    // Journals the cached pages and the pages from firstExtra up to the
    // committed length, syncs the journal, then writes the cached pages in place.
    bool Spill(uint64_t firstExtra);
    bool AppendRecord(uint64_t page);
    bool IsJournaled(uint64_t page) const { return page < fJournaled.size() && fJournaled[page]; }
    bool EndJournal();
    uint64_t CommittedPages() const { return (fCommitted + kPageSize - 1) / kPageSize; }

    kestro::host::FileSystem* fFiles = nullptr;
    std::string fPath;
    std::unique_ptr<kestro::host::File> fFile;
    bool fWritable = false;
    uint64_t fCommitted = 0;
    uint64_t fLength = 0;
    // Pages below the committed length changed but not yet in the synced journal.
    std::map<uint64_t, std::vector<uint8_t>> fCache;
    // Pages whose originals are in the synced journal, and may be written in place.
    std::vector<bool> fJournaled;
    std::unique_ptr<kestro::host::File> fJournal;
    uint64_t fJournalEnd = 0;
    uint32_t fSalt = 0;
    // A transfer of this transaction failed: it can't be committed.
    bool fFailed = false;
    // A rollback failed: the file must be rolled back before it is used.
    bool fBroken = false;
    bool fRecoveryFailed = false;
    kestro::host::FileError fLastError = kestro::host::FileError::None;
};
