#pragma once

// The pager: the one layer between a database stream and its host file. It
// makes the changes between two commits all-or-nothing with a rollback journal
// beside the file (JournalPath, laid out in Journal.h): the journal holds the
// original bytes of every page the changes touch below the committed length,
// and that length.
// (1) No byte below the committed length is overwritten, and the file is not
//     cut below it, before the journal holding its page is synced. Until then
//     the changed page waits in memory.
// (2) No byte past the committed length is written before the journal's
//     header (which holds that length) is synced.
// (3) The journal is deleted, and its folder synced, only after the file was
//     synced: that deletion is the commit point. Until the deletion has
//     succeeded the pager holds the journal open, and a rollback reads it
//     through that handle, never through the path.
// (4) A writer's Open rolls back a journal left behind with a valid header
//     before the file is read; one with a torn header is deleted, as nothing
//     was written in place before its header was synced. One written for
//     another file (Journal.h (3)) is set aside under SetAsidePath, logged,
//     and the file opens as it is. So that its journal knows the file again,
//     the first page waits in memory until a write-out, which marks the
//     identity it will have in the journal before it is written (as does a
//     cut into it).
// (5) A reader never writes, deletes or moves anything: beside a torn or a
//     foreign journal it reads the file as it stands, which is what a writer
//     would make of it; beside a journal to roll back it is refused
//     (AccessDenied, RecoveryFailed()) and the file and journal stay as they are.
// (6) The file is changed in place: it keeps its identity and its mode.
// (7) A journal is made only where none is: one that is there may be the only
//     way back to a commit.
// (8) A writer holds the file's exclusive lock from open to close, a reader a
//     shared one; a journal is rolled back only under the exclusive lock. So a
//     second writer, or a reader while a writer works, is refused (InUse)
//     before anything is read or changed, and a journal found under a lock is
//     never one that a live writer is still using.
// (9) A file with another name (a hard link) is never opened to write: its
//     journal lies beside one name only, and a commit cut short would leave
//     it half-changed under the other, with nothing to roll it back.
// A file attached without a path has no journal and no lock: its changes go
// straight to it.
//
// Reads of a file opened by path go through a cache of its blocks
// (BlockCache.h): a block read once is read again from memory until a write,
// a length change or a rollback touches it, or the budget needs its room. A
// commit lets go of the blocks that were not read again since they were kept,
// but inner index nodes'. When the budget has no room for another block, a
// read that is not a walk's reads only its own bytes and keeps nothing, and a
// walk's read keeps nothing either: it reads its span ahead, and its next
// reads are served from that span.
//
// Above the pages sit the read window and the write-behind buffer of the stream
// the pager serves (Serve): transfers at the stream's mark go through them, and
// only the pager moves bytes between them and the file.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/FileSystem.h"
#include "objectdb/file/BlockCache.h"
#include "objectdb/file/Journal.h"

class Pager;

// One of the two 4096-byte transfer buffers shared by every pager of the
// process. A pager holds at most one at a time, either as its read window
// (read-ahead data ending at offset 4096) or as its write buffer (bytes not yet
// written, from offset 0).
class IoBuffer {
public:
    static constexpr uint32_t kSize = 4096;
    static constexpr int kCount = 2;

    // A free buffer, or one holding read data (taken from its owner); a buffer
    // holding unwritten bytes is never taken away. When both hold unwritten
    // bytes, the first one's owner writes them out so that one comes free: every
    // stream runs on one thread, so waiting for the other to free one would wait
    // for ever. A failure of that write goes to that owner's stream.
    static IoBuffer* Take(Pager* pager, bool readMode);
    void Release();

    // The pool, for tests.
    static IoBuffer* Pool(int index);

    uint32_t fUnused = 0;
    uint32_t fInUse = 0;
    int32_t fWindowStart = 0;
    Pager* fOwner = nullptr;
    uint32_t fPosition = 0;
    uint32_t fHighWater = 0;
    uint32_t fLoadedCount = 0;
    uint32_t fStartMark = 0;
    uint8_t fData[kSize] = {};
};

class Pager {
public:
    // Where the buffered transfers report a failed read or write of the file
    // (LastError() tells why; IsOpen() whether there was a file at all). A
    // report may not come back: then the transfer goes no further.
    class Failures {
    public:
        virtual void TransferFailed(bool writing) = 0;

    protected:
        ~Failures() = default;
    };

    static constexpr uint32_t kPageSize = Journal::kPageSize;
    // Changed pages kept in memory before they are journaled and written out.
    static constexpr size_t kCachePages = 256;

    static std::string JournalPath(const std::string& path) { return path + "-journal"; }
    // Where a journal of another file found beside path is moved to (the last
    // one set aside replaces any before it).
    static std::string SetAsidePath(const std::string& path) { return JournalPath(path) + ".foreign"; }

    Pager() = default;
    // Pending changes are committed, as Close does; a failure is dropped.
    ~Pager();
    Pager(const Pager&) = delete;
    Pager& operator=(const Pager&) = delete;

    // Opens the file at path and takes its lock (8); a writer then rolls back
    // a journal left behind (4), a reader is refused beside one (5). Another
    // opening holding a lock that conflicts: InUse, and nothing is changed. A
    // file with another name, opened to write: AccessDenied (9).
    kestro::host::FileError Open(kestro::host::FileSystem& files, const std::string& path, bool writable);
    // Takes a file that no path names.
    void Attach(std::unique_ptr<kestro::host::File> file);
    // Commits pending changes and lets go of the file; the file is let go of
    // even when the commit fails (and its journal then rolls it back at the
    // next open).
    kestro::host::FileError Close();
    bool IsOpen() const { return fFile != nullptr; }
    bool RecoveryFailed() const { return fRecoveryFailed; }
    // What the last open did with a journal it found.
    enum class Recovery { kNone, kRolledBack, kTornRemoved, kForeignSetAside };
    Recovery Recovered() const { return fRecovered; }
    // Whether changes go through a journal (a file opened by path).
    bool Journaled() const { return !fPath.empty(); }

    // The length with the pending changes.
    uint64_t Length() const;
    // The length at the last commit (or open).
    uint64_t CommittedLength() const { return fCommitted; }
    // Exact transfers: true only when every byte moved. A read past the end
    // moves what there is and answers false with LastError() None.
    bool Read(uint64_t position, void* buffer, size_t count);
    // How many blocks a read that misses the cache brings in at least: 1 for
    // reads here and there, more on a walk whose records lie one after another
    // (at most kReadAheadBlocks). Reads longer than that go past the cache.
    static constexpr uint32_t kBlockSize = BlockCache::kBlockSize;
    static constexpr uint32_t kReadAheadBlocks = 16;
    void ReadAhead(uint32_t blocks) { fReadAhead = std::clamp<uint32_t>(blocks, 1, kReadAheadBlocks); }
    // The block at position holds an inner index node: it is kept longest.
    void MarkInner(uint64_t position);
    const BlockCache& Blocks() const { return fBlocks; }
    // Reads this pager has made of its file since it was made.
    uint64_t FileReads() const { return fFileReads; }
    bool Write(uint64_t position, const void* buffer, size_t count);
    bool SetLength(uint64_t length);
    // Writes the pending pages out (journal first) and syncs the file; the
    // changes stay pending.
    bool Sync();
    // Makes the pending changes the committed state. A failure rolls them back;
    // should the rollback fail too, the pager is broken (below).
    bool Commit();
    // Drops the pending changes: the file is what the last commit left. When
    // that fails the pager is broken: it keeps its journal, and every
    // transfer, sync and commit tries the rollback again first, until one
    // succeeds or the pager is closed (the next open then rolls back).
    bool Rollback();
    bool Broken() const { return fBroken; }
    // Whether there are changes since the last commit.
    bool HasChanges() const { return fJournal != nullptr || !fCache.empty() || !fHeld.empty(); }

    // From now until the next commit or rollback, writes are held in memory
    // (at most kHeldBytes) and written out in file order, writes that touch or
    // lie within kBridgedGap bytes of each other joined into one, the bytes
    // between them written back as they are. A commit that walks its objects
    // class by class writes them in a handful of large writes, not one each.
    // What lands where is the same as without; reading held bytes, a length
    // change and a sync write them out first.
    void OrderWrites() { fOrdering = fFile != nullptr && !fPath.empty(); }
    // Writes the held writes out now, in file order.
    bool WriteHeld();
    bool HoldsWrites() const { return !fHeld.empty(); }
    static constexpr size_t kHeldBytes = 256 * 1024;
    static constexpr uint64_t kBridgedGap = 2048;
    // The held writes go out in writes of at most this many bytes.
    static constexpr uint64_t kWrittenPiece = 64 * 1024;
    kestro::host::FileError LastError() const { return fLastError; }

    // --- Buffered transfers at the mark of the stream served: the mark is the
    // stream's, moved by them; failures go to failures (none: not reported).
    void Serve(uint32_t* mark, Failures* failures);
    // Keeps a buffer when the new mark lies inside its bytes; else writes out
    // the write buffer and drops the read window first. A move forward inside
    // the read window is taken inline: a walk's records mostly lie in the
    // window that the one before them loaded.
    void SetMark(uint32_t mark) {
        if (IoBuffer* window = fReadBuffer; window != nullptr && fWriteBuffer == nullptr && mark >= *fMark) {
            const uint64_t position = uint64_t{window->fPosition} + (mark - *fMark);
            if (position < IoBuffer::kSize) {
                window->fPosition = static_cast<uint32_t>(position);
                *fMark = mark;
                return;
            }
        }
        SetMarkBeyondWindow(mark);
    }
    // Drops the read window and writes the write buffer out; the mark moves to
    // the end of the buffered bytes.
    void FlushBuffers();
    // Loads a read-ahead window of count bytes at mark (0: up to the 1024-byte
    // boundary 4096 bytes above the one at or below mark), cut at end, the
    // stream's physical end of the data. The bytes that the window attached
    // already holds from mark on are kept, not read again: the window ends up
    // as a fresh load would leave it.
    void Prefetch(uint32_t mark, uint32_t count, uint32_t end);
    // Moves count bytes at the mark, which moves past them. A read of a
    // window's bytes is served from it; the rest comes from the file. A write
    // is buffered unless it fills the buffer.
    void ReadBuffered(void* buffer, uint32_t count) {
        // Most reads are a record's fields, inside the window that its
        // prefetch loaded; the window stays attached.
        if (IoBuffer* window = fReadBuffer;
            window != nullptr && window->fPosition < IoBuffer::kSize && count < IoBuffer::kSize - window->fPosition) {
            std::memcpy(buffer, window->fData + window->fPosition, count);
            window->fPosition += count;
            *fMark += count;
            return;
        }
        ReadBufferedBeyondWindow(buffer, count);
    }
    void WriteBuffered(const void* buffer, uint32_t count);
    // Lets go of both buffers; bytes not yet written are dropped.
    void DiscardBuffers() {
        DropReadBuffer();
        DropWriteBuffer();
    }
    bool IsWriting() const { return fWriteBuffer != nullptr; }
    const IoBuffer* ReadWindow() const { return fReadBuffer; }
    const IoBuffer* WriteBuffer() const { return fWriteBuffer; }

private:
    friend class IoBuffer;

    IoBuffer* AcquireReadBuffer();
    // ReadBuffered where the window attached does not hold the bytes after
    // them, or no window is.
    void ReadBufferedBeyondWindow(void* buffer, uint32_t count);
    // SetMark where the mark is not ahead inside the read window.
    void SetMarkBeyondWindow(uint32_t mark);
    IoBuffer* AcquireWriteBuffer();
    void DropReadBuffer();
    void DropWriteBuffer();
    // Steps over a used-up read window: its start moves to the mark.
    void StepOverWindow();
    // Reads count bytes skip bytes past the mark; the mark stays. A failure
    // leaves zeros and answers false (when the report of it comes back).
    bool ReadAtMark(uint8_t* buffer, uint32_t count, uint32_t skip = 0);
    // Writes count bytes at the mark, or, for the bytes of the write buffer, at
    // that buffer's start mark; the mark stays. The write buffer is let go of
    // unless a reported failure does not come back.
    void WriteAtMark(const uint8_t* buffer, uint32_t count);

    bool Fail(kestro::host::FileError error);
    // Opens the file for reading or writing and takes the matching lock.
    static kestro::host::FileError OpenLocked(kestro::host::FileSystem& files, const std::string& path, bool writable,
                                              std::unique_ptr<kestro::host::File>& file);
    // With mayWrite, rolls back into file a journal left beside it and
    // deletes it, or sets aside one of another file (4); without, changes
    // nothing and fails beside a journal to roll back (5).
    kestro::host::FileError Recover(kestro::host::FileSystem& files, const std::string& path,
                                    kestro::host::File& file, bool mayWrite);
    kestro::host::FileError SetAside(kestro::host::FileSystem& files, const std::string& path);
    // Deletes a journal just begun, which holds nothing needed; when that
    // fails it is stale, and the next Begin deletes it first.
    void DropFreshJournal();
    bool WriteNow(uint64_t position, const uint8_t* bytes, size_t count);
    // Reads count bytes that lie inside the length from the file, with the
    // pending pages over them; no held write may lie in their way.
    bool ReadThrough(uint64_t position, uint8_t* out, size_t count);
    void DropBlocks(uint64_t position, uint64_t count);
    void DropSpan() { fSpanStart = fSpanEnd = 0; }
    bool Hold(uint64_t position, const uint8_t* bytes, size_t count);
    void DropHeld();
    // Starts the journal when there is none; with synced, its header is synced
    // (with the folder) before this answers.
    bool Begin(bool synced = true);
    // Syncs the journal, and its folder once. A journal just begun (fresh), with
    // nothing written in place, is deleted when that fails.
    bool SyncJournal(bool fresh);
    bool WriteInPlace(uint64_t position, const uint8_t* bytes, size_t count);
    // Journals the cached pages and the pages from firstExtra up to the
    // committed length, syncs the journal, then writes the cached pages in place.
    bool Spill(uint64_t firstExtra);
    bool AppendRecord(uint64_t page);
    // Before the file's first page changes in place outside a write-out: the
    // journal marks the identity it gets (Journal.h (3)), and is synced. The
    // page keeps its first kept bytes, and gets count bytes at position.
    bool MarkFirstPage(uint64_t kept, uint64_t position, const uint8_t* bytes, size_t count);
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
    bool fJournalSynced = false;
    bool fJournalFolderSynced = false;
    uint32_t fSalt = 0;
    // A transfer of this transaction failed: it can't be committed.
    bool fFailed = false;
    // A rollback failed: the file must be rolled back before it is used.
    bool fBroken = false;
    // A journal begun and given up, that could not be deleted.
    bool fStaleJournal = false;
    bool fRecoveryFailed = false;
    Recovery fRecovered = Recovery::kNone;
    kestro::host::FileError fLastError = kestro::host::FileError::None;

    struct HeldWrite {
        uint64_t fPosition;
        size_t fOffset;
        size_t fCount;
    };
    bool fOrdering = false;
    // In the order written; their bytes one after the other in fHeldBytes.
    std::vector<HeldWrite> fHeld;
    std::vector<uint8_t> fHeldBytes;
    uint64_t fHeldStart = UINT64_MAX;
    uint64_t fHeldEnd = 0;

    BlockCache fBlocks;
    uint32_t fReadAhead = 1;
    // The bytes of the last read of the file, fSpanStart to fSpanEnd (none
    // when equal): what the budget had no room to keep is read from there.
    std::vector<uint8_t> fSpan;
    uint64_t fSpanStart = 0;
    uint64_t fSpanEnd = 0;
    uint64_t fFileReads = 0;

    uint32_t fOwnMark = 0;
    uint32_t* fMark = &fOwnMark;
    Failures* fFailures = nullptr;
    IoBuffer* fReadBuffer = nullptr;
    IoBuffer* fWriteBuffer = nullptr;
    // The read window's bytes are the file's: false after a load that failed.
    bool fWindowReusable = true;
};
