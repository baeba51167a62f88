/*
 * Packs and checks a journal's header and records, decides whether a journal belongs to a file,
 * and puts the saved pages back. A rollback has a fixed order: ReadHeader takes in the header,
 * Judge compares the file with the identities the journal holds, and Replay writes the pages;
 * RollBackInMemory runs all three over byte vectors. Replay does not judge, so its caller needs
 * kValid from both earlier steps. No state is kept between calls: the Header carries the length
 * and the salt, and without that salt no record's check can be worked out.
 */
#include "objectdb/file/Journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "objectdb/file/MemoryFile.h"

using kestro::host::File;
using kestro::host::FileError;

namespace {

constexpr uint8_t kMagic[8] = {'K', 'J', 'O', 'U', 'R', 'N', 'L', '2'};
// A journal that does not name its file.
constexpr uint8_t kOldMagic[8] = {'K', 'J', 'O', 'U', 'R', 'N', 'A', 'L'};

// Does the eight shifts of the reflected CRC-32 for each byte value beforehand, so that Crc32
// needs one lookup per byte.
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

// Takes the CRC of the bytes before and gives that of the whole run: the inversion on entry undoes
// the one on return, so a run can be fed in pieces. The first piece starts from 0.
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count) {
    crc = ~crc;
    for (size_t i = 0; i < count; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Shifting gives the same bytes on every host: 4096 becomes 00 00 10 00.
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

// The salt goes in first, though the record does not store it, then the 4100 bytes of page number
// and page.
uint32_t RecordCrc(uint32_t salt, const uint8_t* record) {
    uint8_t seed[4];
    Put32(seed, salt);
    return Crc32(Crc32(0, seed, 4), record, 4 + Journal::kPageSize);
}

}  // namespace

// A read cut short by the file's end fails without naming an error; passing that None on would
// make Replay's failure look like success.
FileError Journal::ErrorOf(const File& file) {
    return file.LastError() != FileError::None ? file.LastError() : FileError::IoError;
}

void Journal::WriteHeader(uint8_t* bytes, const Header& header) {
    std::memset(bytes, 0, kHeaderSize);
    std::memcpy(bytes, header.fNamesFile ? kMagic : kOldMagic, sizeof kMagic);
    Put32(bytes + 8, kPageSize);
    Put64(bytes + 12, header.fOriginal);
    Put32(bytes + 20, header.fSalt);
    if (header.fNamesFile) Put32(bytes + 24, header.fFileIdentity);
    // Computed last, as it covers everything before it, including the identity's four bytes, which
    // stay zero when no file is named.
    Put32(bytes + 28, Crc32(0, bytes, 28));
}

void Journal::SealRecord(uint8_t* record, uint64_t page, uint32_t salt) {
    // The page number must be in place before the check value, which covers it.
    Put32(record, static_cast<uint32_t>(page));
    Put32(record + 4 + kPageSize, RecordCrc(salt, record));
}

void Journal::SealMark(uint8_t* record, uint32_t identity, uint32_t salt) {
    std::memset(record, 0, kRecordSize);
    Put32(record + 4, identity);
    SealRecord(record, kIdentityMark, salt);
}

Journal::HeaderState Journal::ReadHeader(File& journal, Header& header) {
    uint8_t bytes[kHeaderSize];
    if (!journal.ReadAt(0, bytes, kHeaderSize)) {
        // A read that stopped at the end names no error: the header is short.
        return journal.LastError() == FileError::None ? HeaderState::kTorn : HeaderState::kUnusable;
    }
    const bool namesFile = std::memcmp(bytes, kMagic, sizeof kMagic) == 0;
    if ((!namesFile && std::memcmp(bytes, kOldMagic, sizeof kOldMagic) != 0) || Get32(bytes + 8) != kPageSize ||
        Get32(bytes + 28) != Crc32(0, bytes, 28)) {
        return HeaderState::kTorn;
    }
    header.fOriginal = Get64(bytes + 12);
    header.fSalt = Get32(bytes + 20);
    header.fNamesFile = namesFile;
    header.fFileIdentity = namesFile ? Get32(bytes + 24) : 0;
    // The check held, so a length past 32 bits is not a torn header but one that cannot be used.
    return header.fOriginal <= kMaxOriginal ? HeaderState::kValid : HeaderState::kUnusable;
}

uint32_t Journal::FileIdentity(const uint8_t* firstBytes, size_t count) { return Crc32(0, firstBytes, count); }

Journal::HeaderState Journal::Judge(File& file, File& journal, const Header& header, FileError* error) {
    if (!header.fNamesFile) return HeaderState::kForeign;
    auto unusable = [&](const File& failed) {
        if (error != nullptr) *error = ErrorOf(failed);
        return HeaderState::kUnusable;
    };
    const size_t count = IdentityBytes(header.fOriginal);
    // The zeros stand in for what the file no longer has: with an original length of 10000 and a
    // file now 1000 bytes long, 1000 bytes are read and 3096 stay zero.
    std::vector<uint8_t> first(count, 0);
    const size_t stored = static_cast<size_t>(std::min<uint64_t>(count, file.Length()));
    if (stored > 0 && !file.ReadAt(0, first.data(), stored)) return unusable(file);
    const uint32_t identity = FileIdentity(first.data(), count);
    if (identity == header.fFileIdentity) return HeaderState::kValid;
    // The marks, read as Replay reads the records.
    std::vector<uint8_t> record(kRecordSize);
    const uint64_t end = journal.Length();
    // Only whole records are read: in a journal of 8340 bytes they start at 32 and 4136, and the
    // 100 bytes left at 8240 are passed over. Testing at <= end first keeps the unsigned
    // subtraction from wrapping.
    for (uint64_t at = kHeaderSize; at <= end && end - at >= kRecordSize; at += kRecordSize) {
        if (!journal.ReadAt(at, record.data(), kRecordSize)) return unusable(journal);
        if (Get32(record.data() + 4 + kPageSize) != RecordCrc(header.fSalt, record.data())) break;
        if (Get32(record.data()) == kIdentityMark && Get32(record.data() + 4) == identity) return HeaderState::kValid;
    }
    return HeaderState::kForeign;
}

FileError Journal::Replay(File& file, File& journal, const Header& header) {
    std::vector<uint8_t> record(kRecordSize);
    const uint64_t end = journal.Length();
    for (uint64_t at = kHeaderSize; at <= end && end - at >= kRecordSize; at += kRecordSize) {
        if (!journal.ReadAt(at, record.data(), kRecordSize)) return ErrorOf(journal);
        if (Get32(record.data() + 4 + kPageSize) != RecordCrc(header.fSalt, record.data())) break;
        const uint64_t start = uint64_t{Get32(record.data())} * kPageSize;
        // Goes on instead of stopping, as records after a mark or a page past the end still count.
        if (start >= header.fOriginal) continue;
        // With an original length of 10000, page 2 starts at 8192 and gets only 1808 bytes back.
        const size_t count = static_cast<size_t>(std::min<uint64_t>(kPageSize, header.fOriginal - start));
        if (!file.WriteAt(start, record.data() + 4, count)) return ErrorOf(file);
    }
    // None is returned only once the length is set and the file synced.
    if (!file.SetLength(header.fOriginal) || !file.Flush()) return ErrorOf(file);
    return FileError::None;
}

Journal::HeaderState Journal::RollBackInMemory(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& journal) {
    MemoryFile journalFile(std::make_shared<MemoryFileData>(journal), false);
    Header header;
    HeaderState state = ReadHeader(journalFile, header);
    if (state == HeaderState::kValid) {
        MemoryFile current(std::make_shared<MemoryFileData>(bytes), false);
        state = Judge(current, journalFile, header);
    }
    if (state != HeaderState::kValid) return state;
    // Every page the file lost below the original length is in the journal.
    auto restored = std::make_shared<MemoryFileData>(bytes);
    // Bounds what a header can make Replay allocate: 4096 bytes and a journal of 4136 allow 8232,
    // so a header naming a gigabyte fails in SetLength with NoSpace. Working on a copy leaves
    // bytes as it was on such a failure.
    restored->fCapacity = uint64_t{bytes.size()} + journal.size();
    MemoryFile file(restored, true);
    if (Replay(file, journalFile, header) != FileError::None) return HeaderState::kUnusable;
    bytes = std::move(restored->fBytes);
    return HeaderState::kValid;
}
