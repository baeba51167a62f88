// Rolls a database file back from a journal made of the fuzzer's bytes, both
// ways a journal is read: in memory, as kestro-db's check and dump judge a
// file beside one, and through the pager's open, which writes the file back
// (as a writer, or as a reader that takes the writer's lock for it). Both
// must come to the same bytes; the consistency check then reads them.
//
// The input: a flags byte, the file's length (4 bytes, big-endian), the
// file, then the journal. With the flags' low bit set the journal's check
// values are made to hold before it is read, so that the fuzzer gets past
// them to what the header and the records say; with bit 2 set too the header
// is made one that names its file, and with bit 3 as well the identity it
// names is that of the file given, so that the fuzzer gets past the judgement
// of the file to the rollback. A journal judged another file's changes
// nothing either way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "objectdb/base/NeoApp.h"
#include "objectdb/check/DatabaseCheck.h"
#include "objectdb/file/Journal.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/file/Pager.h"
#include "tools/kestro-db-src/SampleDatabase.h"

namespace {

constexpr const char* kPath = "C:\\FUZZ.HDB";
// What a memory file may grow to here: a journal may ask for any length.
constexpr uint64_t kCapacity = uint64_t{1} << 20;

uint32_t Get32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

uint64_t Get64(const uint8_t* bytes) { return uint64_t{Get32(bytes)} << 32 | Get32(bytes + 4); }

// Makes the header's and every whole record's check value hold; with
// namesFile the header names a file, file itself when identityOfFile.
void Seal(std::vector<uint8_t>& journal, bool namesFile, bool identityOfFile, const std::vector<uint8_t>& file) {
    if (journal.size() < Journal::kHeaderSize) return;
    Journal::Header header;
    header.fOriginal = Get64(journal.data() + 12);
    header.fSalt = Get32(journal.data() + 20);
    header.fNamesFile = namesFile;
    header.fFileIdentity = Get32(journal.data() + 24);
    if (identityOfFile) {
        std::vector<uint8_t> first(Journal::IdentityBytes(header.fOriginal), 0);
        std::copy_n(file.begin(), std::min(first.size(), file.size()), first.begin());
        header.fFileIdentity = Journal::FileIdentity(first.data(), first.size());
    }
    Journal::WriteHeader(journal.data(), header);
    for (size_t at = Journal::kHeaderSize; journal.size() - at >= Journal::kRecordSize; at += Journal::kRecordSize) {
        Journal::SealRecord(journal.data() + at, Get32(journal.data() + at), header.fSalt);
    }
}

// The file after a pager's open has rolled the journal back, or nothing when
// the open failed.
bool RollBackByOpen(const std::vector<uint8_t>& file, const std::vector<uint8_t>& journal, bool writable,
                    std::vector<uint8_t>& bytes) {
    MemoryFileSystem files;
    files.Add(kPath, file)->fCapacity = kCapacity;
    files.Add(Pager::JournalPath(kPath), journal);
    Pager pager;
    if (pager.Open(files, kPath, writable) != kestro::host::FileError::None) return false;
    bytes = files.Find(kPath)->fBytes;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    static NeoApp application;
    RegisterSampleClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const bool seal = (data[0] & 1) != 0;
    const bool writable = (data[0] & 2) == 0;
    const size_t fileLength = std::min<size_t>(Get32(data + 1), size - 5);
    const std::vector<uint8_t> file(data + 5, data + 5 + fileLength);
    std::vector<uint8_t> journal(data + 5 + fileLength, data + size);
    if (seal) Seal(journal, (data[0] & 4) != 0, (data[0] & 8) != 0, file);

    std::vector<uint8_t> inMemory = file;
    const Journal::HeaderState state = Journal::RollBackInMemory(inMemory, journal);
    std::vector<uint8_t> byOpen;
    const bool opened = RollBackByOpen(file, journal, writable, byOpen);
    // What can't be rolled back in memory is refused by the open too, unless
    // the open could grow the file further than the memory view allows.
    if (state != Journal::HeaderState::kUnusable && opened && byOpen != inMemory) std::abort();
    if ((state == Journal::HeaderState::kTorn || state == Journal::HeaderState::kForeign) && !opened) std::abort();

    if (state != Journal::HeaderState::kUnusable) {
        MemoryFile restored(std::make_shared<MemoryFileData>(std::move(inMemory)), false);
        DatabaseCheck check(restored);
        check.SetLayout(&SampleRecordLayout);
        check.Run();
    }
    return 0;
}
