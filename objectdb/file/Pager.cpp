#include "objectdb/file/Pager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <random>

using kestro::host::File;
using kestro::host::FileLock;
using kestro::host::FileError;
using kestro::host::FileMode;
using kestro::host::FileSystem;

namespace {

constexpr size_t kHeaderSize = Journal::kHeaderSize;
constexpr size_t kRecordSize = Journal::kRecordSize;

IoBuffer gPool[IoBuffer::kCount];

FileError ErrorOf(const File& file) { return Journal::ErrorOf(file); }

uint32_t NewSalt() {
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<uint32_t>(generator());
}

}  // namespace

Pager::~Pager() {
    DiscardBuffers();
    Close();
}

bool Pager::Fail(FileError error) {
    fLastError = error != FileError::None ? error : FileError::IoError;
    return false;
}

FileError Pager::Open(FileSystem& files, const std::string& path, bool writable) {
    Close();
    fRecoveryFailed = false;
    fRecovered = Recovery::kNone;
    fLastError = FileError::None;
    // The lock comes first: a journal beside a file that a writer holds is
    // that writer's, and only the holder of the exclusive lock touches one.
    std::unique_ptr<File> file;
    FileError error = OpenLocked(files, path, writable, file);
    if (error != FileError::None) return error;
    if (writable) {
        // (9) Its journal would lie beside this name only.
        const uint64_t links = file->LinkCount();
        if (links == 0) return ErrorOf(*file);
        if (links > 1) {
            std::fprintf(stderr, "kestro: %s has another name (a hard link) and is not written: a commit cut short "
                                 "would leave it half-changed under that name\n",
                         path.c_str());
            return FileError::AccessDenied;
        }
    }
    error = Recover(files, path, *file, writable);
    if (error != FileError::None) {
        fRecoveryFailed = true;
        return error;
    }
    fFiles = &files;
    fPath = path;
    fFile = std::move(file);
    fWritable = writable;
    fLength = fFile->Length();
    fCommitted = fLength;
    return FileError::None;
}

FileError Pager::OpenLocked(FileSystem& files, const std::string& path, bool writable, std::unique_ptr<File>& file) {
    FileError error = FileError::None;
    file = files.Open(path, writable ? FileMode::ReadWrite : FileMode::Read, &error);
    if (file == nullptr) return error != FileError::None ? error : FileError::IoError;
    error = file->Lock(writable ? FileLock::Exclusive : FileLock::Shared);
    if (error != FileError::None) file.reset();
    return error;
}

FileError Pager::Recover(FileSystem& files, const std::string& path, File& file, bool mayWrite) {
    const std::string journalPath = JournalPath(path);
    if (!files.Exists(journalPath)) return FileError::None;
    FileError error = FileError::None;
    std::unique_ptr<File> journal = files.Open(journalPath, FileMode::Read, &error);
    // Gone in the meantime: the writer that made it has finished.
    if (journal == nullptr && error == FileError::NotFound) return FileError::None;
    if (journal == nullptr) return error != FileError::None ? error : FileError::IoError;
    Journal::Header header;
    Journal::HeaderState state = Journal::ReadHeader(*journal, header);
    if (state == Journal::HeaderState::kUnusable) return ErrorOf(*journal);
    if (state == Journal::HeaderState::kValid) {
        error = FileError::None;
        state = Journal::Judge(file, *journal, header, &error);
        if (state == Journal::HeaderState::kUnusable) return error;
    }
    const bool hot = state == Journal::HeaderState::kValid;
    if (!mayWrite) {
        // The file as the journal leaves it: as it stands beside a torn or a
        // foreign one; a hot one would be rolled back, which a reader never does.
        if (!hot) return FileError::None;
        std::fprintf(stderr, "kestro: %s has the journal of a commit cut short beside it; opened for reading only, "
                             "it is not rolled back and the file is not read\n",
                     path.c_str());
        return FileError::AccessDenied;
    }
    if (state == Journal::HeaderState::kForeign) {
        journal.reset();
        return SetAside(files, path);
    }
    if (hot) {
        error = Journal::Replay(file, *journal, header);
        if (error != FileError::None) return error;
    }
    journal.reset();
    error = files.Delete(journalPath);
    if (error == FileError::None || error == FileError::NotFound) {
        fRecovered = hot ? Recovery::kRolledBack : Recovery::kTornRemoved;
        // Should the deletion be lost, the journal rolls the file back once
        // more to the same bytes; a writer syncs the folder before it writes.
        files.SyncFolder(journalPath);
        return FileError::None;
    }
    // A writer may not begin a journal of its own while this one is there.
    return error;
}

FileError Pager::SetAside(FileSystem& files, const std::string& path) {
    const std::string journalPath = JournalPath(path);
    const std::string aside = SetAsidePath(path);
    const FileError error = files.Replace(journalPath, aside);
    if (error == FileError::None || error == FileError::NotFound) {
        if (error == FileError::None) {
            std::fprintf(stderr, "kestro: %s was written for another file than %s; set aside as %s, not rolled back\n",
                         journalPath.c_str(), path.c_str(), aside.c_str());
            fRecovered = Recovery::kForeignSetAside;
        }
        return FileError::None;
    }
    // The file is as it was committed, but a writer may not begin a journal
    // of its own while this one is there.
    std::fprintf(stderr, "kestro: %s was written for another file than %s and could not be set aside: %s\n",
                 journalPath.c_str(), path.c_str(), kestro::host::FileErrorText(error));
    return error;
}

void Pager::Attach(std::unique_ptr<File> file) {
    Close();
    fFile = std::move(file);
    fWritable = true;
    fLength = fFile != nullptr ? fFile->Length() : 0;
    fCommitted = fLength;
}

FileError Pager::Close() {
    if (fFile == nullptr) return FileError::None;
    FileError result = FileError::None;
    if (!fPath.empty() && (HasChanges() || fBroken) && !Commit()) result = fLastError;
    DropReadBuffer();
    fBlocks.Clear();
    DropSpan();
    fFile.reset();
    fJournal.reset();
    fOrdering = false;
    DropHeld();
    fCache.clear();
    fJournaled.clear();
    fBroken = false;
    fStaleJournal = false;
    fFiles = nullptr;
    fPath.clear();
    fLength = 0;
    fCommitted = 0;
    return result;
}

uint64_t Pager::Length() const {
    if (fFile != nullptr && fPath.empty()) return fFile->Length();
    return std::max(fLength, fHeldEnd);
}

bool Pager::Read(uint64_t position, void* buffer, size_t count) {
    if (fFile == nullptr) return Fail(FileError::IoError);
    fLastError = FileError::None;
    if (count == 0) return true;
    if (fPath.empty()) {
        if (fFile->ReadAt(position, buffer, count)) return true;
        fLastError = fFile->LastError();
        return false;
    }
    if (fBroken && !Rollback()) return false;
    if (position < fHeldEnd && position + count > fHeldStart && !WriteHeld()) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    const size_t available =
        position >= fLength ? 0 : static_cast<size_t>(std::min<uint64_t>(count, fLength - position));
    // A read longer than a read-ahead span would only push out what is kept.
    if (available > size_t{kReadAheadBlocks} * kBlockSize) {
        if (!ReadThrough(position, out, available)) return false;
        fLastError = FileError::None;
        return available == count;
    }
    size_t done = 0;
    while (done < available) {
        const uint64_t at = position + done;
        const uint64_t block = at / kBlockSize;
        const auto offset = static_cast<uint32_t>(at % kBlockSize);
        const size_t part = std::min<size_t>(available - done, kBlockSize - offset);
        uint32_t valid = 0;
        if (const uint8_t* kept = fBlocks.Find(block, valid); kept != nullptr && valid >= offset + part) {
            std::memcpy(out + done, kept + offset, part);
            done += part;
            continue;
        }
        // The last span read holds what the budget had no room to keep.
        if (at >= fSpanStart && at < fSpanEnd) {
            const size_t moved = static_cast<size_t>(std::min<uint64_t>(available - done, fSpanEnd - at));
            std::memcpy(out + done, fSpan.data() + (at - fSpanStart), moved);
            done += moved;
            continue;
        }
        // With no room to keep a block but by pushing out another, a lone
        // read takes only its own bytes: blocks kept that way are pushed out
        // in turn before they are read again.
        if (fReadAhead == 1 && !BlockCache::HasRoom()) {
            if (!ReadThrough(at, out + done, available - done)) return false;
            done = available;
            break;
        }
        // The blocks from here to the end of the read, and on a walk the
        // blocks after them that are not kept yet, in one read.
        const uint64_t start = block * kBlockSize;
        uint64_t end = std::max<uint64_t>(position + available, start + uint64_t{fReadAhead} * kBlockSize);
        end = std::min(end, fLength);
        for (uint64_t next = block + 1; next * kBlockSize < end; ++next) {
            if (next * kBlockSize >= position + available && fBlocks.Holds(next)) {
                end = next * kBlockSize;
                break;
            }
        }
        // Held bytes go out first; writing them may read (and use fSpan).
        if (start < fHeldEnd && end > fHeldStart && !WriteHeld()) return false;
        fSpan.resize(static_cast<size_t>(end - start));
        fSpanStart = fSpanEnd = 0;
        if (!ReadThrough(start, fSpan.data(), fSpan.size())) return false;
        fSpanStart = start;
        fSpanEnd = end;
        // Blocks are kept while the budget has room for them. A walk over
        // more than the budget holds would only push out its own blocks
        // before it comes back to them; the span still serves its reads.
        for (uint64_t first = start; first < end && BlockCache::HasRoom(); first += kBlockSize) {
            const auto valid = static_cast<uint32_t>(std::min<uint64_t>(kBlockSize, end - first));
            fBlocks.Keep(first / kBlockSize, fSpan.data() + (first - start), valid);
        }
        const size_t moved = static_cast<size_t>(std::min<uint64_t>(available - done, end - at));
        std::memcpy(out + done, fSpan.data() + (at - start), moved);
        done += moved;
    }
    fLastError = FileError::None;
    return available == count;
}

bool Pager::ReadThrough(uint64_t position, uint8_t* out, size_t count) {
    ++fFileReads;
    if (!fFile->ReadAt(position, out, count)) return Fail(ErrorOf(*fFile));
    // Cached pages hold bytes below the committed length that the file does not have yet.
    const uint64_t end = std::min<uint64_t>(position + count, fCommitted);
    for (auto page = fCache.lower_bound(position / kPageSize);
         page != fCache.end() && page->first * kPageSize < end; ++page) {
        const uint64_t start = page->first * kPageSize;
        const uint64_t from = std::max(start, position);
        const uint64_t to = std::min(start + kPageSize, end);
        if (from < to) std::memcpy(out + (from - position), page->second.data() + (from - start), to - from);
    }
    return true;
}

void Pager::DropBlocks(uint64_t position, uint64_t count) {
    fBlocks.Drop(position / kBlockSize, (position + count + kBlockSize - 1) / kBlockSize);
    if (position < fSpanEnd && position + count > fSpanStart) DropSpan();
}

void Pager::MarkInner(uint64_t position) { fBlocks.MarkInner(position / kBlockSize); }

bool Pager::Write(uint64_t position, const void* buffer, size_t count) {
    if (fFile == nullptr) return Fail(FileError::IoError);
    if (!fWritable) return Fail(FileError::AccessDenied);
    fLastError = FileError::None;
    if (count == 0) return true;
    DropBlocks(position, count);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (fPath.empty()) return fFile->WriteAt(position, bytes, count) || Fail(ErrorOf(*fFile));
    if (fBroken && !Rollback()) return false;
    return fOrdering ? Hold(position, bytes, count) : WriteNow(position, bytes, count);
}

bool Pager::Hold(uint64_t position, const uint8_t* bytes, size_t count) {
    if (fHeldBytes.size() + count > kHeldBytes && !WriteHeld()) return false;
    if (count > kHeldBytes) return WriteNow(position, bytes, count);
    // Room for the whole allowance at once: grown by doubling, the bytes would take twice as much.
    if (fHeldBytes.empty()) fHeldBytes.reserve(kHeldBytes);
    fHeld.push_back({position, fHeldBytes.size(), count});
    fHeldBytes.insert(fHeldBytes.end(), bytes, bytes + count);
    fHeldStart = std::min(fHeldStart, position);
    fHeldEnd = std::max(fHeldEnd, position + count);
    return true;
}

void Pager::DropHeld() {
    fHeld.clear();
    fHeld.shrink_to_fit();
    fHeldBytes.clear();
    fHeldBytes.shrink_to_fit();
    fHeldStart = UINT64_MAX;
    fHeldEnd = 0;
}

bool Pager::WriteHeld() {
    if (fHeld.empty()) return true;
    // Taken out first: reading a gap must not write them again.
    std::vector<HeldWrite> held;
    std::vector<uint8_t> bytes;
    held.swap(fHeld);
    bytes.swap(fHeldBytes);
    DropHeld();
    std::vector<size_t> order(held.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return held[a].fPosition < held[b].fPosition; });
    // A run goes out a piece at a time, so that the held bytes are not held twice.
    std::vector<uint8_t> piece;
    for (size_t first = 0; first < order.size();) {
        const uint64_t start = held[order[first]].fPosition;
        uint64_t end = start + held[order[first]].fCount;
        bool gaps = false;
        size_t last = first + 1;
        for (; last < order.size(); ++last) {
            const HeldWrite& next = held[order[last]];
            if (next.fPosition > end + kBridgedGap) break;
            gaps = gaps || next.fPosition > end;
            end = std::max(end, next.fPosition + next.fCount);
        }
        // Writes that overlap land in the order they were made.
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.begin() + static_cast<std::ptrdiff_t>(last));
        piece.resize(static_cast<size_t>(std::min<uint64_t>(end - start, kWrittenPiece)));
        for (uint64_t at = start; at < end; at += kWrittenPiece) {
            const size_t count = static_cast<size_t>(std::min<uint64_t>(end - at, kWrittenPiece));
            // A gap keeps the bytes it has; past the end those are zeros. A gap is
            // shorter than a page, so the pages it touches are its neighbours'.
            if (gaps) {
                const size_t stored = at < fLength ? static_cast<size_t>(std::min<uint64_t>(count, fLength - at)) : 0;
                if (stored > 0 && !ReadThrough(at, piece.data(), stored)) return false;
                std::fill(piece.begin() + static_cast<std::ptrdiff_t>(stored),
                          piece.begin() + static_cast<std::ptrdiff_t>(count), uint8_t{0});
            }
            for (size_t i = first; i < last; ++i) {
                const HeldWrite& write = held[order[i]];
                const uint64_t from = std::max(at, write.fPosition);
                const uint64_t to = std::min(at + count, write.fPosition + write.fCount);
                if (from < to) {
                    std::memcpy(piece.data() + (from - at), bytes.data() + write.fOffset + (from - write.fPosition),
                                static_cast<size_t>(to - from));
                }
            }
            if (!WriteNow(at, piece.data(), count)) return false;
        }
        first = last;
    }
    // Held again before the commit: the room stays for the next round.
    if (fOrdering && fHeld.empty()) {
        held.clear();
        bytes.clear();
        fHeld.swap(held);
        fHeldBytes.swap(bytes);
    }
    return true;
}

bool Pager::WriteNow(uint64_t position, const uint8_t* bytes, size_t count) {
    DropBlocks(position, count);
    uint64_t at = position;
    size_t left = count;
    while (left > 0 && at < fCommitted) {
        const uint64_t page = at / kPageSize;
        const size_t offset = static_cast<size_t>(at % kPageSize);
        const size_t part = static_cast<size_t>(std::min<uint64_t>({left, kPageSize - offset, fCommitted - at}));
        // The first page waits in memory even once journaled: it changes in
        // place only after the journal marks what it becomes (Spill). Once
        // cut short it no longer fills its part of the file, and each write
        // to it is marked on its own.
        const bool firstCut = page == 0 && fLength < Journal::IdentityBytes(fCommitted);
        if (IsJournaled(page) && (page != 0 || firstCut)) {
            if (firstCut && !MarkFirstPage(fLength, at, bytes, part)) return false;
            if (!WriteInPlace(at, bytes, part)) return false;
        } else {
            std::vector<uint8_t>& cached = fCache[page];
            if (cached.empty()) {
                cached.assign(kPageSize, 0);
                const uint64_t start = page * kPageSize;
                const size_t stored =
                    static_cast<size_t>(std::min<uint64_t>(kPageSize, fLength > start ? fLength - start : 0));
                if (stored > 0 && !fFile->ReadAt(start, cached.data(), stored)) {
                    fCache.erase(page);
                    return Fail(ErrorOf(*fFile));
                }
            }
            std::memcpy(cached.data() + offset, bytes, part);
        }
        at += part;
        bytes += part;
        left -= part;
    }
    if (left > 0 && (!Begin() || !WriteInPlace(at, bytes, left))) return false;
    if (fCache.size() > kCachePages && !Spill(UINT64_MAX)) return false;
    return true;
}

bool Pager::WriteInPlace(uint64_t position, const uint8_t* bytes, size_t count) {
    if (!fFile->WriteAt(position, bytes, count)) {
        // What was moved before the failure counts towards the length.
        fLength = std::max(fLength, fFile->Length());
        return Fail(ErrorOf(*fFile));
    }
    fLength = std::max(fLength, position + count);
    return true;
}

bool Pager::SetLength(uint64_t length) {
    if (fFile == nullptr) return Fail(FileError::IoError);
    if (!fWritable) return Fail(FileError::AccessDenied);
    fLastError = FileError::None;
    // Bytes cut off and grown again are zeros, not what a window holds.
    if (length < Length()) DropReadBuffer();
    const uint64_t kept = std::min(length, Length());
    fBlocks.Drop(kept / kBlockSize, UINT64_MAX);
    if (fSpanEnd > kept) DropSpan();
    if (fPath.empty()) return fFile->SetLength(length) || Fail(ErrorOf(*fFile));
    if (fBroken && !Rollback()) return false;
    if (!WriteHeld()) return false;
    if (length == fLength) return true;
    if (!Begin()) return false;
    // The bytes cut off below the committed length go into the journal first.
    if (length < fCommitted && !Spill(length / kPageSize)) return false;
    if (length < fLength && length < Journal::IdentityBytes(fCommitted) && !MarkFirstPage(length, 0, nullptr, 0)) {
        return false;
    }
    if (!fFile->SetLength(length)) return Fail(ErrorOf(*fFile));
    fLength = length;
    return true;
}

bool Pager::MarkFirstPage(uint64_t kept, uint64_t position, const uint8_t* bytes, size_t count) {
    std::vector<uint8_t> first(Journal::IdentityBytes(fCommitted), 0);
    const size_t stored = static_cast<size_t>(std::min<uint64_t>({kept, fLength, first.size()}));
    if (stored > 0 && !fFile->ReadAt(0, first.data(), stored)) return Fail(ErrorOf(*fFile));
    if (count > 0 && position < first.size()) {
        std::memcpy(first.data() + position, bytes, std::min<size_t>(count, first.size() - position));
    }
    std::vector<uint8_t> mark(kRecordSize);
    Journal::SealMark(mark.data(), Journal::FileIdentity(first.data(), first.size()), fSalt);
    if (!fJournal->WriteAt(fJournalEnd, mark.data(), mark.size())) return Fail(ErrorOf(*fJournal));
    fJournalSynced = false;
    if (!SyncJournal(false)) return false;
    fJournalEnd += kRecordSize;
    return true;
}

bool Pager::Begin(bool synced) {
    if (fJournal != nullptr) return !synced || fJournalSynced || SyncJournal(false);
    if (!fWritable) return Fail(FileError::AccessDenied);
    // The file may have been made read-only since it was opened.
    if (std::optional<kestro::host::DirectoryEntry> entry = fFiles->Stat(fPath); entry && entry->isReadOnly) {
        return Fail(FileError::AccessDenied);
    }
    const std::string journalPath = JournalPath(fPath);
    FileError error = FileError::None;
    if (fStaleJournal) {
        error = fFiles->Delete(journalPath);
        if (error != FileError::None && error != FileError::NotFound) return Fail(error);
        fStaleJournal = false;
    }
    // The file's first page is as committed: nothing is written in place below
    // the committed length before a journal holds it.
    std::vector<uint8_t> first(Journal::IdentityBytes(fCommitted));
    if (!first.empty() && !fFile->ReadAt(0, first.data(), first.size())) return Fail(ErrorOf(*fFile));
    // Never over a journal that is there: it may be the only way back to a commit.
    std::unique_ptr<File> journal = fFiles->Open(journalPath, FileMode::CreateNew, &error);
    if (journal == nullptr) return Fail(error);
    const uint32_t salt = NewSalt();
    uint8_t header[kHeaderSize];
    Journal::WriteHeader(header,
                         Journal::Header{fCommitted, salt, true, Journal::FileIdentity(first.data(), first.size())});
    if (!journal->WriteAt(0, header, kHeaderSize)) {
        error = ErrorOf(*journal);
        journal.reset();
        DropFreshJournal();
        return Fail(error);
    }
    fJournal = std::move(journal);
    fJournalEnd = kHeaderSize;
    fSalt = salt;
    fJournaled.assign(CommittedPages(), false);
    fJournalSynced = false;
    fJournalFolderSynced = false;
    return !synced || SyncJournal(true);
}

void Pager::DropFreshJournal() {
    const FileError error = fFiles->Delete(JournalPath(fPath));
    fStaleJournal = error != FileError::None && error != FileError::NotFound;
}

bool Pager::SyncJournal(bool fresh) {
    const std::string journalPath = JournalPath(fPath);
    FileError error = FileError::None;
    if (!fJournal->Flush()) {
        error = ErrorOf(*fJournal);
    } else if (!fJournalFolderSynced) {
        error = fFiles->SyncFolder(journalPath);
    }
    if (error != FileError::None) {
        // Nothing was written in place yet: the journal may go.
        if (fresh) {
            fJournal.reset();
            DropFreshJournal();
        }
        return Fail(error);
    }
    fJournalFolderSynced = true;
    fJournalSynced = true;
    return true;
}

bool Pager::Spill(uint64_t firstExtra) {
    std::vector<uint64_t> pages;
    for (const auto& [page, bytes] : fCache) {
        if (!IsJournaled(page)) pages.push_back(page);
    }
    for (uint64_t page = firstExtra; page < CommittedPages(); ++page) {
        if (!IsJournaled(page) && fCache.count(page) == 0) pages.push_back(page);
    }
    if (pages.empty() && fCache.empty()) return true;
    // A journal begun here takes its header and its first records in one sync.
    const bool fresh = fJournal == nullptr;
    if (!Begin(false)) return false;
    // The first page changes in place only once the journal marks the identity it gets.
    const auto first = fCache.find(0);
    const size_t marks = first != fCache.end() ? 1 : 0;
    if (!pages.empty() || marks > 0) {
        // The originals are still in the file: a page is written in place only once journaled.
        std::vector<uint8_t> records((pages.size() + marks) * kRecordSize, 0);
        for (size_t i = 0; i < pages.size(); ++i) {
            uint8_t* record = records.data() + i * kRecordSize;
            const uint64_t start = pages[i] * kPageSize;
            const uint64_t stored = std::min({uint64_t{kPageSize}, fCommitted - start,
                                              fLength > start ? fLength - start : 0});
            if (stored > 0 && !fFile->ReadAt(start, record + 4, static_cast<size_t>(stored))) {
                return Fail(ErrorOf(*fFile));
            }
            Journal::SealRecord(record, pages[i], fSalt);
        }
        if (marks > 0) {
            Journal::SealMark(records.data() + pages.size() * kRecordSize,
                              Journal::FileIdentity(first->second.data(), Journal::IdentityBytes(fCommitted)), fSalt);
        }
        if (!fJournal->WriteAt(fJournalEnd, records.data(), records.size())) return Fail(ErrorOf(*fJournal));
        fJournalSynced = false;
        if (!SyncJournal(fresh)) return false;
        fJournalEnd += records.size();
        for (uint64_t page : pages) fJournaled[page] = true;
    } else if (!Begin()) {
        return false;
    }
    for (const auto& [page, bytes] : fCache) {
        const uint64_t start = page * kPageSize;
        const size_t count = static_cast<size_t>(std::min<uint64_t>(kPageSize, fCommitted - start));
        if (!WriteInPlace(start, bytes.data(), count)) return false;
    }
    fCache.clear();
    return true;
}

bool Pager::Sync() {
    if (fFile == nullptr) return Fail(FileError::IoError);
    fLastError = FileError::None;
    if (!fPath.empty()) {
        if (fBroken && !Rollback()) return false;
        if (!WriteHeld() || !Spill(UINT64_MAX)) return false;
    }
    return fFile->Flush() || Fail(ErrorOf(*fFile));
}

bool Pager::Commit() {
    if (fFile == nullptr) return Fail(FileError::IoError);
    fLastError = FileError::None;
    if (fPath.empty()) return fFile->Flush() || Fail(ErrorOf(*fFile));
    if (fBroken && !Rollback()) return false;
    fOrdering = false;
    if (!HasChanges()) return true;
    auto failed = [&] {
        const FileError error = fLastError;
        Rollback();
        return Fail(error);
    };
    // A file made read-only during the changes refuses them.
    if (std::optional<kestro::host::DirectoryEntry> entry = fFiles->Stat(fPath); entry && entry->isReadOnly) {
        Fail(FileError::AccessDenied);
        return failed();
    }
    if (!WriteHeld() || !Spill(UINT64_MAX) || !Begin()) return failed();
    if (!fFile->Flush()) {
        Fail(ErrorOf(*fFile));
        return failed();
    }
    const std::string journalPath = JournalPath(fPath);
    if (FileError error = fFiles->Delete(journalPath); error != FileError::None) {
        // The journal may still be on disk, and this pager still holds it:
        // the rollback puts back what it holds through that handle.
        Fail(error);
        return failed();
    }
    fJournal.reset();
    // Past the commit point: a failed folder sync is reported, but the changes stand.
    fCommitted = fLength;
    fJournaled.clear();
    // The blocks read once on the way to what changed hold the records of
    // objects that are loaded now, and reads here and there seldom come back
    // to a block: they go, and blocks that were read again stay.
    fBlocks.DropReadOnce();
    if (FileError error = fFiles->SyncFolder(journalPath); error != FileError::None) return Fail(error);
    return true;
}

bool Pager::Rollback() {
    // The window and the kept blocks may hold changed bytes that go now.
    DropReadBuffer();
    fBlocks.Clear();
    DropSpan();
    fOrdering = false;
    DropHeld();
    fCache.clear();
    if (fFile == nullptr || fPath.empty() || fJournal == nullptr) return true;
    // Through the journal this pager wrote and still holds: the path may name
    // another file by now, or none.
    Journal::Header header;
    FileError error = FileError::None;
    switch (Journal::ReadHeader(*fJournal, header)) {
        case Journal::HeaderState::kValid: error = Journal::Replay(*fFile, *fJournal, header); break;
        // This pager's own journal: it is never judged foreign.
        case Journal::HeaderState::kTorn:
        case Journal::HeaderState::kForeign: break;
        case Journal::HeaderState::kUnusable: error = ErrorOf(*fJournal); break;
    }
    const std::string journalPath = JournalPath(fPath);
    if (error == FileError::None) error = fFiles->Delete(journalPath);
    if (error != FileError::None && error != FileError::NotFound) {
        // The journal stays, held: every use of the pager tries again first.
        fBroken = true;
        return Fail(error);
    }
    fJournal.reset();
    // Should the deletion be lost, the journal rolls the file back once more
    // to the same bytes.
    fFiles->SyncFolder(journalPath);
    fBroken = false;
    fLength = fCommitted;
    fJournaled.clear();
    return true;
}

// --- The shared transfer buffers ------------------------------------------

IoBuffer* IoBuffer::Pool(int index) { return index >= 0 && index < kCount ? &gPool[index] : nullptr; }

IoBuffer* IoBuffer::Take(Pager* pager, bool readMode) {
    for (;;) {
        for (IoBuffer& buffer : gPool) {
            Pager* owner = buffer.fOwner;
            if (buffer.fInUse != 0) {
                if (owner == nullptr || owner->fReadBuffer != &buffer) continue;
                owner->fReadBuffer = nullptr;
            }
            buffer.fWindowStart = readMode ? static_cast<int32_t>(kSize) : 0;
            buffer.fPosition = readMode ? kSize : 0;
            buffer.fHighWater = 0;
            buffer.fOwner = pager;
            buffer.fStartMark = 0;
            buffer.fLoadedCount = 0;
            buffer.fInUse = 1;
            return &buffer;
        }
        // Both hold unwritten bytes of other pagers: have the first written out.
        IoBuffer& busy = gPool[0];
        Pager* owner = busy.fOwner;
        if (owner != nullptr && owner->fWriteBuffer == &busy) owner->FlushBuffers();
        if (busy.fInUse != 0) {
            // Still held after a write that failed with no frame to take the
            // failure: its bytes are lost either way, so the buffer comes free.
            if (owner != nullptr && owner->fWriteBuffer == &busy) owner->fWriteBuffer = nullptr;
            busy.Release();
        }
    }
}

void IoBuffer::Release() {
    fOwner = nullptr;
    fInUse = 0;
}

// --- Buffered transfers ---------------------------------------------------

void Pager::Serve(uint32_t* mark, Failures* failures) {
    fMark = mark != nullptr ? mark : &fOwnMark;
    fFailures = failures;
}

void Pager::DropWriteBuffer() {
    if (fWriteBuffer == nullptr) return;
    IoBuffer* buffer = fWriteBuffer;
    fWriteBuffer = nullptr;
    if (buffer->fOwner == this) buffer->Release();
}

void Pager::DropReadBuffer() {
    if (fReadBuffer == nullptr) return;
    IoBuffer* buffer = fReadBuffer;
    fReadBuffer = nullptr;
    if (buffer->fOwner == this) buffer->Release();
}

bool Pager::ReadAtMark(uint8_t* buffer, uint32_t count, uint32_t skip) {
    if (count == 0) return true;
    if (!IsOpen() || !Read(uint64_t{*fMark} + skip, buffer, count)) {
        // Bytes read before the failure are not handed on.
        std::memset(buffer, 0, count);
        if (fFailures != nullptr) fFailures->TransferFailed(false);
        return false;
    }
    return true;
}

void Pager::WriteAtMark(const uint8_t* buffer, uint32_t count) {
    const bool ownBuffer = fWriteBuffer != nullptr && buffer == fWriteBuffer->fData;
    const uint32_t at = ownBuffer ? fWriteBuffer->fStartMark : *fMark;
    if (!IsOpen() || (count > 0 && !Write(at, buffer, count))) {
        if (fFailures != nullptr) fFailures->TransferFailed(true);
    }
    // Reached after a success, or after a failure that was not taken: either
    // way the buffer is done with. An attached buffer that was not the one
    // written has been written out by the caller, or is dropped.
    DropWriteBuffer();
}

IoBuffer* Pager::AcquireReadBuffer() {
    if (fReadBuffer != nullptr) return fReadBuffer;
    const uint32_t mark = *fMark;
    if (fWriteBuffer != nullptr) FlushBuffers();
    // Writing out may have moved the mark to the end of the written bytes.
    if (*fMark != mark) SetMark(mark);
    IoBuffer* buffer = IoBuffer::Take(this, true);
    buffer->fPosition = IoBuffer::kSize;
    fReadBuffer = buffer;
    return buffer;
}

IoBuffer* Pager::AcquireWriteBuffer() {
    if (fWriteBuffer != nullptr) return fWriteBuffer;
    if (fReadBuffer != nullptr) FlushBuffers();
    IoBuffer* buffer = IoBuffer::Take(this, false);
    buffer->fPosition = 0;
    buffer->fHighWater = 0;
    buffer->fStartMark = *fMark;
    fWriteBuffer = buffer;
    return buffer;
}

void Pager::SetMarkBeyondWindow(uint32_t mark) {
    if (mark == *fMark) return;
    const bool forward = mark > *fMark;
    const uint64_t distance = forward ? mark - *fMark : *fMark - mark;
    bool keep = false;
    if (IoBuffer* buffer = fWriteBuffer; buffer != nullptr) {
        const uint32_t p = buffer->fPosition;
        const uint32_t h = buffer->fHighWater;
        if (!forward) {
            if (distance < p) {
                if (h == 0 || h < p) buffer->fHighWater = p;
                buffer->fPosition = static_cast<uint32_t>(p - distance);
                keep = true;
            }
        } else if (h != 0 && p + distance <= std::max(h, p)) {
            buffer->fPosition = static_cast<uint32_t>(p + distance);
            keep = true;
        }
    } else if (IoBuffer* buffer = fReadBuffer; buffer != nullptr && !forward) {
        // SetMark took a move ahead that stays inside the read window.
        const uint32_t p = buffer->fPosition;
        const int64_t before = buffer->fWindowStart == -1 ? int64_t{p} : int64_t{p} - buffer->fWindowStart;
        if (before >= static_cast<int64_t>(distance)) {
            buffer->fPosition = static_cast<uint32_t>(p - distance);
            keep = true;
        }
    }
    if (!keep && (fWriteBuffer != nullptr || fReadBuffer != nullptr)) FlushBuffers();
    *fMark = mark;
}

void Pager::FlushBuffers() {
    DropReadBuffer();
    IoBuffer* buffer = fWriteBuffer;
    if (buffer == nullptr) return;
    uint32_t p = buffer->fPosition;
    const uint32_t h = buffer->fHighWater;
    if (p < h) {
        // The buffered bytes end at the high-water, where the mark goes too.
        *fMark += h - p;
        p = h;
        buffer->fPosition = h;
    }
    if (p > 0) {
        WriteAtMark(buffer->fData, p);
    } else {
        DropWriteBuffer();
    }
}

void Pager::StepOverWindow() {
    IoBuffer* buffer = fReadBuffer;
    if (buffer == nullptr || buffer->fStartMark == 0) return;
    buffer->fStartMark = *fMark;
    buffer->fLoadedCount = 0;
}

void Pager::Prefetch(uint32_t mark, uint32_t count, uint32_t end) {
    SetMark(mark);
    // A window that SetMark kept holds the bytes from the mark to its end; a
    // walk over neighbouring records asks for them again and again.
    IoBuffer* kept = fWindowReusable ? fReadBuffer : nullptr;
    const uint32_t held = kept != nullptr && kept->fPosition < IoBuffer::kSize ? IoBuffer::kSize - kept->fPosition : 0;
    IoBuffer* buffer = AcquireReadBuffer();
    if (count == 0) {
        count = IoBuffer::kSize - mark % 1024;
    } else if (count > IoBuffer::kSize) {
        count = IoBuffer::kSize;
    }
    if (mark >= end) {
        count = 0;
    } else if (uint64_t{mark} + count >= end) {
        count = end - mark;
    }
    const uint32_t reused = buffer == kept ? std::min(held, count) : 0;
    const uint32_t first = IoBuffer::kSize - count;
    if (reused > 0 && buffer->fPosition != first) {
        std::memmove(buffer->fData + first, buffer->fData + buffer->fPosition, reused);
    }
    // Nothing counts as loaded until the read has succeeded.
    buffer->fPosition = IoBuffer::kSize;
    buffer->fWindowStart = static_cast<int32_t>(IoBuffer::kSize);
    buffer->fStartMark = mark;
    buffer->fLoadedCount = 0;
    // Zeros left by a failed read that was not taken are never handed out again.
    fWindowReusable = count == reused || ReadAtMark(buffer->fData + first + reused, count - reused, reused);
    if (fReadBuffer != buffer) return;
    buffer->fPosition = first;
    buffer->fWindowStart = count == IoBuffer::kSize ? -1 : static_cast<int32_t>(first);
    buffer->fLoadedCount = count;
}

void Pager::ReadBufferedBeyondWindow(void* buffer, uint32_t count) {
    if (count == 0) return;
    auto* out = static_cast<uint8_t*>(buffer);
    IoBuffer* window = AcquireReadBuffer();
    if (window->fPosition >= IoBuffer::kSize) {
        StepOverWindow();
        ReadAtMark(out, count);
        *fMark += count;
        if (fReadBuffer == window) {
            if (window->fStartMark == 0) {
                DropReadBuffer();
            } else {
                // The used-up window stays attached; its start follows the
                // mark so that the next read does not step back over these bytes.
                window->fStartMark = *fMark;
            }
        }
        return;
    }
    const uint32_t available = IoBuffer::kSize - window->fPosition;
    const uint32_t moved = std::min(count, available);
    std::memcpy(out, window->fData + window->fPosition, moved);
    window->fPosition += moved;
    *fMark += moved;
    if (count > moved) {
        StepOverWindow();
        ReadAtMark(out + moved, count - moved);
        *fMark += count - moved;
    }
    if (fReadBuffer == window && window->fPosition >= IoBuffer::kSize) DropReadBuffer();
}

void Pager::WriteBuffered(const void* buffer, uint32_t count) {
    if (count == 0) return;
    const auto* in = static_cast<const uint8_t*>(buffer);
    IoBuffer* window = AcquireWriteBuffer();
    uint32_t at = window->fPosition;
    if (count >= IoBuffer::kSize - at) {
        const uint32_t start = window->fStartMark;
        if (at > 0) WriteAtMark(window->fData, at);
        if (count >= IoBuffer::kSize) {
            WriteAtMark(in, count);
            *fMark += count;
            return;
        }
        if (at > 0) {
            window = AcquireWriteBuffer();
            window->fStartMark = start + at;
            at = 0;
        }
    }
    std::memcpy(window->fData + at, in, count);
    window->fPosition = at + count;
    *fMark += count;
}
