#include "objectdb/file/Pager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <random>

using kestro::host::File;
using kestro::host::FileError;
using kestro::host::FileMode;
using kestro::host::FileSystem;

namespace {

// The journal, all numbers big-endian:
//   header  "KJOURNAL", page size (4), original length (8), salt (4), zero (4),
//           CRC-32 of the 28 bytes before it (4)
//   records page number (4), the page's original bytes (a whole page, zeros past
//           the original length), CRC-32 of the salt, page number and bytes (4)
// The salt, new for every journal, keeps a record of another journal from
// passing as one of this one.
constexpr uint8_t kMagic[8] = {'K', 'J', 'O', 'U', 'R', 'N', 'A', 'L'};
constexpr size_t kHeaderSize = 32;
constexpr size_t kRecordSize = 4 + Pager::kPageSize + 4;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t value = 0; value < 256; ++value) {
        uint32_t crc = value;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        table[value] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
    crc = ~crc;
    for (size_t i = 0; i < count; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void Put64(uint8_t* bytes, uint64_t value) {
    Put32(bytes, static_cast<uint32_t>(value >> 32));
    Put32(bytes + 4, static_cast<uint32_t>(value));
}

uint32_t Get32(const uint8_t* bytes) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | bytes[i];
    return value;
}

uint64_t Get64(const uint8_t* bytes) { return uint64_t{Get32(bytes)} << 32 | Get32(bytes + 4); }

IoBuffer gPool[IoBuffer::kCount];

uint32_t RecordCrc(uint32_t salt, const uint8_t* record) {
    uint8_t seed[4];
    Put32(seed, salt);
    return Crc32(Crc32(0, seed, 4), record, 4 + Pager::kPageSize);
}

struct JournalHeader {
    uint64_t fOriginal = 0;
    uint32_t fSalt = 0;
};

bool ReadHeader(File& journal, JournalHeader& header) {
    uint8_t bytes[kHeaderSize];
    if (!journal.ReadAt(0, bytes, kHeaderSize)) return false;
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0 || Get32(bytes + 8) != Pager::kPageSize ||
        Get32(bytes + 28) != Crc32(0, bytes, 28)) {
        return false;
    }
    header.fOriginal = Get64(bytes + 12);
    header.fSalt = Get32(bytes + 20);
    return true;
}

FileError ErrorOf(const File& file) {
    return file.LastError() != FileError::None ? file.LastError() : FileError::IoError;
}

// Puts the journal's pages back into file, cuts it to its original length and
// syncs it. The records end at the first one whose check fails: a record torn
// by a crash was never synced, so its page was never written in place.
FileError Replay(File& file, File& journal, const JournalHeader& header) {
    std::vector<uint8_t> record(kRecordSize);
    const uint64_t end = journal.Length();
    for (uint64_t at = kHeaderSize; at + kRecordSize <= end; at += kRecordSize) {
        if (!journal.ReadAt(at, record.data(), kRecordSize)) return ErrorOf(journal);
        if (Get32(record.data() + 4 + Pager::kPageSize) != RecordCrc(header.fSalt, record.data())) break;
        const uint64_t start = uint64_t{Get32(record.data())} * Pager::kPageSize;
        if (start >= header.fOriginal) continue;
        const size_t count = static_cast<size_t>(std::min<uint64_t>(Pager::kPageSize, header.fOriginal - start));
        if (!file.WriteAt(start, record.data() + 4, count)) return ErrorOf(file);
    }
    if (!file.SetLength(header.fOriginal) || !file.Flush()) return ErrorOf(file);
    return FileError::None;
}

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
    fLastError = FileError::None;
    FileError error = FileError::None;
    const std::string journalPath = JournalPath(path);
    if (files.Exists(journalPath)) {
        std::unique_ptr<File> journal = files.Open(journalPath, FileMode::Read, &error);
        if (journal == nullptr) {
            fRecoveryFailed = true;
            return error != FileError::None ? error : FileError::IoError;
        }
        JournalHeader header;
        const bool hot = ReadHeader(*journal, header);
        if (hot) {
            std::unique_ptr<File> target = files.Open(path, FileMode::ReadWrite, &error);
            if (target != nullptr) error = Replay(*target, *journal, header);
            if (target == nullptr || error != FileError::None) {
                fRecoveryFailed = true;
                return error != FileError::None ? error : FileError::IoError;
            }
        }
        journal.reset();
        // A torn journal that this open may not delete stays, and is ignored again.
        error = files.Delete(journalPath);
        if (error == FileError::None) {
            files.SyncFolder(journalPath);
        } else if (hot) {
            fRecoveryFailed = true;
            return error;
        }
    }
    std::unique_ptr<File> file = files.Open(path, writable ? FileMode::ReadWrite : FileMode::Read, &error);
    if (file == nullptr) return error != FileError::None ? error : FileError::IoError;
    fFiles = &files;
    fPath = path;
    fFile = std::move(file);
    fWritable = writable;
    fLength = fFile->Length();
    fCommitted = fLength;
    return FileError::None;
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
    fFile.reset();
    fJournal.reset();
    fOrdering = false;
    DropHeld();
    fCache.clear();
    fJournaled.clear();
    fBroken = false;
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
    if (available > 0 && !fFile->ReadAt(position, out, available)) return Fail(ErrorOf(*fFile));
    // Cached pages hold bytes below the committed length that the file does not have yet.
    const uint64_t end = std::min<uint64_t>(position + available, fCommitted);
    for (auto page = fCache.lower_bound(position / kPageSize);
         page != fCache.end() && page->first * kPageSize < end; ++page) {
        const uint64_t start = page->first * kPageSize;
        const uint64_t from = std::max(start, position);
        const uint64_t to = std::min(start + kPageSize, end);
        if (from < to) std::memcpy(out + (from - position), page->second.data() + (from - start), to - from);
    }
    fLastError = FileError::None;
    return available == count;
}

bool Pager::Write(uint64_t position, const void* buffer, size_t count) {
    if (fFile == nullptr) return Fail(FileError::IoError);
    if (!fWritable) return Fail(FileError::AccessDenied);
    fLastError = FileError::None;
    if (count == 0) return true;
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
    const std::vector<HeldWrite> held = std::move(fHeld);
    const std::vector<uint8_t> bytes = std::move(fHeldBytes);
    DropHeld();
    std::vector<size_t> order(held.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return held[a].fPosition < held[b].fPosition; });
    std::vector<uint8_t> run;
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
        run.assign(static_cast<size_t>(end - start), 0);
        // A gap keeps the bytes it has; past the end those are zeros. A gap is
        // shorter than a page, so the pages it touches are its neighbours'.
        if (gaps && !Read(start, run.data(), run.size()) && fLastError != FileError::None) return false;
        // Writes that overlap land in the order they were made.
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.begin() + static_cast<std::ptrdiff_t>(last));
        for (size_t i = first; i < last; ++i) {
            const HeldWrite& write = held[order[i]];
            std::memcpy(run.data() + (write.fPosition - start), bytes.data() + write.fOffset, write.fCount);
        }
        if (!WriteNow(start, run.data(), run.size())) return false;
        first = last;
    }
    return true;
}

bool Pager::WriteNow(uint64_t position, const uint8_t* bytes, size_t count) {
    uint64_t at = position;
    size_t left = count;
    while (left > 0 && at < fCommitted) {
        const uint64_t page = at / kPageSize;
        const size_t offset = static_cast<size_t>(at % kPageSize);
        const size_t part = static_cast<size_t>(std::min<uint64_t>({left, kPageSize - offset, fCommitted - at}));
        if (IsJournaled(page)) {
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
    if (fPath.empty()) return fFile->SetLength(length) || Fail(ErrorOf(*fFile));
    if (fBroken && !Rollback()) return false;
    if (!WriteHeld()) return false;
    if (length == fLength) return true;
    if (!Begin()) return false;
    // The bytes cut off below the committed length go into the journal first.
    if (length < fCommitted && !Spill(length / kPageSize)) return false;
    if (!fFile->SetLength(length)) return Fail(ErrorOf(*fFile));
    fLength = length;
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
    std::unique_ptr<File> journal = fFiles->Open(journalPath, FileMode::CreateAlways, &error);
    if (journal == nullptr) return Fail(error);
    const uint32_t salt = NewSalt();
    uint8_t header[kHeaderSize] = {};
    std::memcpy(header, kMagic, sizeof kMagic);
    Put32(header + 8, kPageSize);
    Put64(header + 12, fCommitted);
    Put32(header + 20, salt);
    Put32(header + 28, Crc32(0, header, 28));
    if (!journal->WriteAt(0, header, kHeaderSize)) {
        error = ErrorOf(*journal);
        journal.reset();
        fFiles->Delete(journalPath);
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
            fFiles->Delete(journalPath);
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
    if (!pages.empty()) {
        // The originals are still in the file: a page is written in place only once journaled.
        std::vector<uint8_t> records(pages.size() * kRecordSize, 0);
        for (size_t i = 0; i < pages.size(); ++i) {
            uint8_t* record = records.data() + i * kRecordSize;
            const uint64_t start = pages[i] * kPageSize;
            Put32(record, static_cast<uint32_t>(pages[i]));
            const uint64_t stored = std::min({uint64_t{kPageSize}, fCommitted - start,
                                              fLength > start ? fLength - start : 0});
            if (stored > 0 && !fFile->ReadAt(start, record + 4, static_cast<size_t>(stored))) {
                return Fail(ErrorOf(*fFile));
            }
            Put32(record + 4 + kPageSize, RecordCrc(fSalt, record));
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
    fJournal.reset();
    const std::string journalPath = JournalPath(fPath);
    if (FileError error = fFiles->Delete(journalPath); error != FileError::None) {
        Fail(error);
        return failed();
    }
    // Past the commit point: a failed folder sync is reported, but the changes stand.
    fCommitted = fLength;
    fJournaled.clear();
    if (FileError error = fFiles->SyncFolder(journalPath); error != FileError::None) return Fail(error);
    return true;
}

bool Pager::Rollback() {
    // The window may hold changed bytes that go now.
    DropReadBuffer();
    fOrdering = false;
    DropHeld();
    fCache.clear();
    if (fFile == nullptr || fPath.empty()) return true;
    if (fJournal == nullptr && !fBroken) return true;
    fJournal.reset();
    const std::string journalPath = JournalPath(fPath);
    FileError error = FileError::None;
    std::unique_ptr<File> journal = fFiles->Open(journalPath, FileMode::Read, &error);
    if (journal != nullptr) {
        // A torn header: the journal was never synced, so nothing was written in place.
        JournalHeader header;
        error = ReadHeader(*journal, header) ? Replay(*fFile, *journal, header) : FileError::None;
        journal.reset();
        if (error == FileError::None) error = fFiles->Delete(journalPath);
        if (error == FileError::None) fFiles->SyncFolder(journalPath);
    } else if (error == FileError::NotFound) {
        error = FileError::None;
    }
    if (error != FileError::None) {
        fBroken = true;
        return Fail(error);
    }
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

void Pager::SetMark(uint32_t mark) {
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
    } else if (IoBuffer* buffer = fReadBuffer; buffer != nullptr) {
        const uint32_t p = buffer->fPosition;
        if (!forward) {
            const int64_t before = buffer->fWindowStart == -1 ? int64_t{p} : int64_t{p} - buffer->fWindowStart;
            if (before >= static_cast<int64_t>(distance)) {
                buffer->fPosition = static_cast<uint32_t>(p - distance);
                keep = true;
            }
        } else if (p + distance < IoBuffer::kSize) {
            buffer->fPosition = static_cast<uint32_t>(p + distance);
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

void Pager::ReadBuffered(void* buffer, uint32_t count) {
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
