/*
 * Manages blocks of raw bytes that can live in memory, in an extent of the database file, or in
 * both. fMark and fLength describe the extent and fBytes the copy in memory, which Load fetches on
 * demand and whose size is charged to the persistent memory budget. New contents arrive through
 * SetData, which swaps charge and extent and marks the block changed; a later Write puts the bytes
 * in the extent. CNeoBlob wraps one block as a persistent object and pairs each step of its record
 * with the block's. The stored text service keeps a String's text in such a block.
 */
#include "objectdb/objects/BlobData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/String.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/objects/FileSpace.h"
#include "objectdb/objects/ObjectDatabase.h"
#include "objectdb/objects/PersistentMemory.h"

namespace {

// Sets the block's busy flag for a scope; the earlier state comes back.
class BlockBusyScope {
public:
    // The earlier state is read before the body sets the flag, so a nested scope finds it set and
    // leaves it set for the outer one.
    explicit BlockBusyScope(uint8_t& flags) : fFlags(flags), fWasBusy((flags & CNeoBlobData::kBusy) != 0) {
        fFlags = static_cast<uint8_t>(fFlags | CNeoBlobData::kBusy);
    }
    ~BlockBusyScope() {
        if (!fWasBusy) fFlags = static_cast<uint8_t>(fFlags & ~CNeoBlobData::kBusy);
    }
    // A copy would clear the flag at its own end while the first scope still relies on it.
    BlockBusyScope(const BlockBusyScope&) = delete;
    BlockBusyScope& operator=(const BlockBusyScope&) = delete;

private:
    uint8_t& fFlags;
    bool fWasBusy;
};

// Memory for length bytes that SetData can take over; fails with 12.
void* AllocateBytes(uint32_t length) {
    // The memory must come from malloc because DropBytes releases it with free. Callers handle a
    // length of 0 first, since malloc may answer that with null, which would count as a failure
    // here.
    return CNeoFailure::FailIfNull(std::malloc(length));
}

// Installs bytes (taken over) in block; on failure they are freed, unless the
// block took them before it failed, and the failure passes on.
void InstallBytes(CNeoBlobData& block, void* bytes, uint32_t length) {
    CNeoFailure::Guard([&] { block.SetData(bytes, length); },
                       [&] {
                           if (block.Bytes() != bytes) std::free(bytes);
                       });
}

CNeoPersist* NewBlob() { return CNeoBlob::New(); }

}  // namespace

// --- CNeoBlobData -----------------------------------------------------------

CNeoBlobData::CNeoBlobData(CNeoPersist* owner, bool purgeable)
    : fOwner(owner), fFlags(static_cast<uint8_t>(kOwns | (purgeable ? kPurgeable : 0))) {}

CNeoBlobData::~CNeoBlobData() { FreeData(); }

// A block without an owner, which includes one after FreeData, works on whichever database is
// current.
ObjectDatabase* CNeoBlobData::Database() const {
    return fOwner != nullptr ? fOwner->Database() : CurrentDatabase;
}

// Gives back the charge according to fLength, so it has to run before fLength changes. fMark and
// fLength stay as they are, which lets Load fetch the bytes again from the extent.
void CNeoBlobData::DropBytes() {
    if (fBytes == nullptr) return;
    if (Owns()) {
        UnreservePersistentMemory(static_cast<int32_t>(fLength));
        std::free(fBytes);
    }
    fBytes = nullptr;
}

void CNeoBlobData::FreeData() {
    DropBytes();
    fOwner = nullptr;
}

void CNeoBlobData::MarkChanged() { SetChanged(true); }

// Only setting the flag tells the owner; clearing it raises no event. The owner must hear of it
// because the block's mark and length are stored in the owner's record.
void CNeoBlobData::SetChanged(bool flag) {
    CurrentDatabaseScope scope(Database());
    SetFlag(kChanged, flag);
    if (flag && fOwner != nullptr) fOwner->ApplyStateEvent(CNeoPersist::kEventModified);
}

// Returns the bytes, reading them from the extent if they are not in memory yet. The result is
// null when there is no extent, no length or no stream, so callers must check it even if nothing
// failed. The bounds check adds in 64 bits: in 32 bits a mark of 0xFFFFFFF0 plus a length of 0x20
// would wrap to 0x10 and pass.
void* CNeoBlobData::Load() {
    if (fBytes != nullptr || fMark == 0 || fLength == 0) return fBytes;
    ObjectDatabase* database = Database();
    CNeoStream* stream = database != nullptr ? database->GetStream() : nullptr;
    if (stream == nullptr) return nullptr;
    // The extent comes from a stored record: one that runs past the data is
    // damaged, and is refused before any memory is charged for it.
    if (uint64_t{fMark} + fLength > stream->GetLength()) CNeoFailure::FailBadData();
    CurrentDatabaseScope scope(database);
    NodeBusyScope busy(fOwner);
    // A separate variable, because the read may change it and fLength has to stay available for
    // the comparison.
    uint32_t length = fLength;
    void* bytes = stream->ReadBlockAt(fMark, length, Purgeable(), kNeoNullTag);
    if (bytes != nullptr && length != fLength) {
        // Charged for the length read; only a block of our length can stay.
        UnreservePersistentMemory(static_cast<int32_t>(length));
        std::free(bytes);
        return nullptr;
    }
    fBytes = bytes;
    return fBytes;
}

// Takes over bytes, which must come from malloc; null with 0 empties the block. Going from 100
// bytes to 40 in new memory charges 40, gives back 100 and frees the old extent. A new extent of
// 40 follows at once only if the owner is already in the file.
void CNeoBlobData::SetData(void* bytes, uint32_t length) {
    // While the block is busy, CanPurge will not drop its bytes and Write will not store them, so
    // neither sees a half-finished exchange.
    BlockBusyScope busy(fFlags);
    ObjectDatabase* database = Database();
    // The new bytes are charged first, so that a budget that cannot make room
    // fails with the block unchanged.
    if (length != 0) ReservePersistentMemory(static_cast<int32_t>(length));
    if (fBytes != nullptr) {
        if (fBytes != bytes) {
            DropBytes();
        } else {
            // The caller handed back the block's own memory, so it must not be freed. Only the old
            // charge goes, as the new one has been made above.
            if (Owns()) UnreservePersistentMemory(static_cast<int32_t>(fLength));
            fBytes = nullptr;
        }
    }
    bool extentKept = false;
    if (fMark != 0 && fLength != 0) {
        if (length == fLength) {
            // An extent of the same size is used again: the next Write overwrites it in place.
            extentKept = true;
        } else {
            const uint32_t mark = fMark;
            const uint32_t oldLength = fLength;
            // Cleared before the extent is freed, so that a failure below cannot leave the block
            // pointing at space that was given up.
            fMark = 0;
            fLength = 0;
            // Until the block holds the new bytes, a failure gives their
            // charge back; the caller still owns them.
            CNeoFailure::Guard(
                [&] {
                    FreeFileSpaceIn(database, mark, static_cast<int32_t>(oldLength));
                    MarkChanged();
                },
                [&] {
                    if (length != 0) UnreservePersistentMemory(static_cast<int32_t>(length));
                });
        }
    }
    fLength = length;
    fBytes = bytes;
    MarkChanged();
    // From here on the bytes are the block's: a failure to find them space
    // leaves them in memory without an extent, which AddToFile gives later.
    if (fOwner != nullptr && fOwner->fMark != 0 && !extentKept && length != 0) {
        fMark = AllocateFileSpaceIn(database, static_cast<int32_t>(length));
    }
}

// Takes in only the mark and the length, in the order Write stores them. The bytes stay in the
// file until Load.
void CNeoBlobData::Read(CNeoStream* stream, uint32_t /*tag*/) {
    uint32_t mark = 0;
    stream->ReadMark(mark, kMarkTag);
    const auto length = static_cast<uint32_t>(stream->ReadLong(kLengthTag));
    // Bytes in memory belong to the extent they were read from or made for.
    if (fBytes != nullptr && (mark != fMark || length != fLength)) DropBytes();
    // Assigned after DropBytes, which still needs the old length to give back the right charge.
    fMark = mark;
    fLength = length;
}

// The record part, mark and length, goes out even if nothing changed; the bytes follow only for a
// changed block. A busy block keeps its changed flag, so a later Write still stores them.
void CNeoBlobData::Write(CNeoStream* stream, uint32_t tag) {
    if (stream->IsRandomAccess()) {
        stream->WriteMark(fMark, kMarkTag);
        stream->WriteLong(static_cast<int32_t>(fLength), kLengthTag);
    }
    if (!Changed()) return;
    Load();
    // Without an extent there is nowhere to put the bytes; position 0 is the
    // file's header.
    if (fBytes == nullptr || Busy() || fMark == 0) return;
    {
        BlockBusyScope busy(fFlags);
        stream->WriteBlockAt(fBytes, fMark, fLength, tag);
    }
    CurrentDatabaseScope scope(Database());
    // Cleared only once the bytes are written, so a failed write leaves the block marked for
    // another attempt.
    SetFlag(kChanged, false);
}

// Returns true only if the block moved to another extent. With force, the bytes are loaded and
// marked changed so that the next Write stores them again; with compact, a new place is looked
// for.
bool CNeoBlobData::Commit(bool force, bool compact) {
    if (Busy() || fMark == 0 || (!Changed() && !force)) return false;
    ObjectDatabase* database = Database();
    if (force) {
        Load();
        MarkChanged();
    }
    if (!compact) return false;
    BlockBusyScope busy(fFlags);
    const uint32_t found = FindFreeSpaceIn(database, static_cast<int32_t>(fLength), fMark, false);
    if (found == 0) return false;
    // The bytes move with the mark: read them from the old extent before it
    // is given back. A failed read returns the extent found.
    bool loaded = false;
    CNeoFailure::Guard([&] { loaded = Load() != nullptr; },
                       [&] { FreeFileSpaceIn(database, found, static_cast<int32_t>(fLength)); });
    // Load can also come back empty without failing, for instance when there is no stream, and the
    // new extent has to be returned then too.
    if (!loaded) {
        FreeFileSpaceIn(database, found, static_cast<int32_t>(fLength));
        return false;
    }
    FreeFileSpaceIn(database, fMark, static_cast<int32_t>(fLength));
    fMark = found;
    // The bytes are not in the new extent yet; this mark makes Write put them there and tells the
    // owner that its record holds an old position.
    MarkChanged();
    return true;
}

// Needs bytes in memory; a block that has only its extent is left alone. An extent already present
// is kept, and the bytes are marked for writing either way.
void CNeoBlobData::AddToFile() {
    if (KeepStored() || fBytes == nullptr) return;
    ObjectDatabase* database = Database();
    CurrentDatabaseScope scope(database);
    {
        NodeBusyScope busy(fOwner);
        // AllocateFileSpace is not told which database to use, so the scope above has to be in
        // place first.
        if (fMark == 0) fMark = AllocateFileSpace(static_cast<int32_t>(fLength));
    }
    MarkChanged();
}

// Gives up the extent but keeps fLength and any bytes in memory, so AddToFile can find them a new
// place.
void CNeoBlobData::FreeStored() {
    if (fMark == 0 || KeepStored()) return;
    const uint32_t mark = fMark;
    fMark = 0;
    FreeFileSpaceIn(Database(), mark, static_cast<int32_t>(fLength));
}

// With an extent, memory and length are discarded, and Load yields nothing until Read supplies the
// length again. Without one, the bytes in memory are the only copy and stay.
bool CNeoBlobData::Revert() {
    SetFlag(kChanged, false);
    if (fMark != 0) {
        DropBytes();
        fLength = 0;
    }
    return true;
}

void CNeoBlobData::CopyFrom(CNeoBlobData& other) {
    if (&other == this) return;
    // Leaves fLength at 0, so the test below takes the path that allocates. Copying 25 bytes over
    // 10 empties this block and then installs a fresh 25; copying 10 over 10 overwrites the bytes
    // in place and keeps the extent.
    if (fLength != other.fLength) SetData(nullptr, 0);
    const uint32_t length = other.fLength;
    if (length == 0) return;
    if (fLength != length) {
        void* memory = AllocateBytes(length);
        const void* source = nullptr;
        CNeoFailure::Guard([&] { source = other.Load(); }, [&] { std::free(memory); });
        if (source == nullptr) {
            std::free(memory);
            return;
        }
        std::memcpy(memory, source, length);
        InstallBytes(*this, memory, length);
        return;
    }
    void* own = Load();
    const void* source = other.Load();
    if (own == nullptr || source == nullptr) return;
    std::memcpy(own, source, length);
    MarkChanged();
}

void CNeoBlobData::CopyBlobFrom(BlobValue& other) {
    if (auto* block = dynamic_cast<CNeoBlobData*>(&other)) {
        CopyFrom(*block);
        return;
    }
    SetBytes(other.BlobBytes(), other.BlobLength());
}

// More than a question: it drops the bytes if they are unchanged, not busy and not held by
// kKeepStored. Returns true when no bytes remain in memory.
bool CNeoBlobData::CanPurge(int32_t& wanted) {
    if (fBytes != nullptr && (fFlags & (kKeepStored | kChanged | kBusy)) == 0) {
        DropBytes();
        // Tells the caller to stop once the pass has freed enough. With 1000 in use at the start
        // and 300 wanted, wanted becomes 0 as soon as use is down to 700.
        if (int64_t{PersistentInUseAtPassStart} - wanted >= PersistentMemoryInUse) wanted = 0;
    }
    return fBytes == nullptr;
}

// Must match the record part of Write: a mark, whose size depends on the format, and a four-byte
// length.
int32_t CNeoBlobData::StoredLength(const CNeoFormat* format) {
    return MarkSizeOf(format) + 4;
}

// Unlike CanPurge, this ignores the flags, so changes not yet written are lost.
void CNeoBlobData::Unload() { DropBytes(); }

// The source is copied before the old bytes are released, so it may point into this very block.
// The caller keeps ownership of it.
void CNeoBlobData::SetBytes(const void* source, uint32_t length) {
    if (source == nullptr || length == 0) {
        SetData(nullptr, 0);
        return;
    }
    void* memory = AllocateBytes(length);
    std::memcpy(memory, source, length);
    InstallBytes(*this, memory, length);
}

// Copies up to length bytes without loading the whole block. A range past the end is cut short: 50
// bytes from offset 90 of a 100-byte block give 10 and still return true, with the rest of
// destination untouched.
bool CNeoBlobData::ReadRange(uint32_t offset, uint32_t length, void* destination) {
    if (fLength == 0 || offset >= fLength) return false;
    // The test above guarantees offset < fLength, so the subtraction cannot wrap.
    const uint32_t count = std::min(length, fLength - offset);
    if (fBytes != nullptr) {
        std::memcpy(destination, static_cast<const uint8_t*>(fBytes) + offset, count);
        return true;
    }
    ObjectDatabase* database = Database();
    CNeoStream* stream = database != nullptr ? database->GetStream() : nullptr;
    if (fMark == 0 || stream == nullptr) return false;
    CurrentDatabaseScope scope(database);
    NodeBusyScope busy(fOwner);
    // The stream is shared with other readers of the database, so its position is put back on
    // success and on failure.
    const uint32_t back = stream->GetMark();
    CNeoFailure::Guard(
        [&] {
            stream->SetMark(fMark + offset);
            stream->ReadBytes(destination, count, kNeoNullTag);
        },
        [&] { stream->SetMark(back); });
    stream->SetMark(back);
    return true;
}

// Returns the earlier setting so that a caller can restore it, as SetID does.
bool CNeoBlobData::SetKeepStored(bool flag) {
    const bool previous = KeepStored();
    SetFlag(kKeepStored, flag);
    return previous;
}

// --- CNeoBlob ---------------------------------------------------------------

void RegisterBlobClass() { new CNeoMetaClass(CNeoBlob::kClassId, 1, "CNeoBlob", &NewBlob, nullptr, kNeoNullTag); }

CNeoPersist* CNeoBlob::New() { return new CNeoBlob(); }

CNeoBlob::CNeoBlob() : fData(this, false) {}

// Runs while the blob is still whole. The block's own destructor calls FreeData again and finds
// nothing left to release.
CNeoBlob::~CNeoBlob() { fData.FreeData(); }

int32_t CNeoBlob::StoredLength(const CNeoFormat* format) {
    return CNeoPersist::StoredLength(format) + CNeoBlobData::StoredLength(format);
}

// The block goes first because a move changes its mark and reports the owner modified, before the
// record itself is committed. Two variables make sure both steps run even when the first returns
// true.
bool CNeoBlob::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    const bool blockMoved = fData.Commit(force, compact);
    const bool recordMoved = CNeoPersist::Commit(stream, force, compact, descend);
    return blockMoved || recordMoved;
}

void CNeoBlob::Read(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Read(stream, tag);
    fData.Read(stream, tag);
}

void CNeoBlob::Write(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Write(stream, tag);
    fData.Write(stream, kBlobTag);
}

void CNeoBlob::AddToFile() {
    CNeoPersist::AddToFile();
    fData.AddToFile();
}

void CNeoBlob::RemoveFromFile() {
    // Kept in memory so that adding the blob again can write them.
    if (fData.fMark != 0 && fData.fBytes == nullptr) fData.Load();
    // Has to follow the load: it clears fMark, and without a mark Load cannot reach the bytes.
    fData.FreeStored();
    CNeoPersist::RemoveFromFile();
}

bool CNeoBlob::Revert() {
    fData.Revert();
    return CNeoPersist::Revert();
}

void CNeoBlob::SetID(int32_t id) {
    if (fMark == 0) {
        CNeoPersist::SetID(id);
        return;
    }
    // While this is set, the block's AddToFile and FreeStored return at once, so the extent stays
    // put whatever the base class does with the record under its new ID.
    const bool previous = fData.SetKeepStored(true);
    CNeoFailure::Guard([&] { CNeoPersist::SetID(id); }, [&] { fData.SetKeepStored(previous); });
    fData.SetKeepStored(previous);
}

void CNeoBlob::CopyFrom(CNeoPersist* other) {
    CNeoPersist::CopyFrom(other);
    if (auto* blob = dynamic_cast<CNeoBlob*>(other); blob != nullptr && blob != this) fData.CopyFrom(blob->fData);
}

bool CNeoBlob::CanPurge(int32_t amount) {
    // A copy, because the block may set it to 0 and the base class must still be asked about the
    // full amount.
    int32_t wanted = amount;
    if (!fData.CanPurge(wanted)) return false;
    return CNeoPersist::CanPurge(amount);
}

bool CNeoBlob::Purge(int32_t& amount) {
    // Here amount itself is passed, so the base class and the caller see when the block alone has
    // freed enough.
    if (!fData.CanPurge(amount)) return false;
    return CNeoPersist::Purge(amount);
}

// --- Stored texts -----------------------------------------------------------

namespace {

// Keeps a String's text in a data block: the text's bytes and its NUL.
class BlockStoredText : public StoredTextService {
public:
    void WriteTo(String& text, CNeoBlobData*& blob, RecordStream* stream, uint32_t tag) override {
        auto* target = dynamic_cast<CNeoStream*>(stream);
        if (blob == nullptr || target == nullptr) return;
        // Comes before the write because a changed text can alter the mark and length that go into
        // the record.
        Synchronise(text, *blob);
        blob->Write(target, tag);
    }

    void ReadFrom(String& text, CNeoBlobData*& blob, RecordStream* stream, uint32_t tag,
                  CNeoPersist* owner) override {
        auto* source = dynamic_cast<CNeoStream*>(stream);
        if (source == nullptr) return;
        if (blob == nullptr) {
            if (owner == nullptr) return;
            blob = new CNeoBlobData(owner, false);
        }
        blob->Read(source, tag);
        const auto* bytes = static_cast<const char*>(blob->Load());
        if (bytes == nullptr) {
            // An empty text is stored as a block without bytes, so finding none gives an empty
            // text.
            text.Assign(static_cast<const char*>(nullptr));
            return;
        }
        // The stored text ends at its NUL, or at the block's end in a block
        // that lacks one.
        const void* nul = std::memchr(bytes, 0, blob->Length());
        const auto length = nul != nullptr ? static_cast<uint32_t>(static_cast<const char*>(nul) - bytes)
                                           : blob->Length();
        text.AssignBytes(bytes, length);
    }

    bool Commit(String& text, CNeoBlobData*& blob, bool force, bool compact) override {
        if (blob == nullptr) return false;
        Synchronise(text, *blob);
        return blob->Commit(force, compact);
    }

    void Attach(String& text, CNeoBlobData*& blob, CNeoPersist* owner) override {
        if (blob == nullptr) {
            if (owner == nullptr) return;
            blob = new CNeoBlobData(owner, false);
        }
        // AddToFile needs the bytes in memory, so the text is copied in first. An empty text
        // leaves none, and no extent is allocated.
        Synchronise(text, *blob);
        blob->AddToFile();
    }

    void FreeStored(CNeoBlobData* blob) override {
        if (blob != nullptr) blob->FreeStored();
    }

    uint32_t StoredSize(const CNeoFormat* format) override {
        return static_cast<uint32_t>(CNeoBlobData::StoredLength(format));
    }

    void DestroyBlob(CNeoBlobData* blob) override { delete blob; }

private:
    // Gives the block a fresh copy of the text when they differ.
    static void Synchronise(String& text, CNeoBlobData& blob) {
        const char* current = text.Text();
        const uint32_t length = text.Length();
        const auto* stored = static_cast<const char*>(blob.Load());
        // The text already uses the block's own memory, so there is nothing to copy.
        if (stored != nullptr && stored == current) return;
        uint32_t storedLength = 0;
        if (stored != nullptr) {
            const void* nul = std::memchr(stored, 0, blob.Length());
            storedLength = nul != nullptr ? static_cast<uint32_t>(static_cast<const char*>(nul) - stored) : blob.Length();
        }
        // Lengths are compared without the NUL, so "abc" matches a block of 4 bytes. Testing for 0
        // first keeps memcmp away from a null stored pointer. Changing "abc" to "abd" installs 4
        // new bytes and keeps the extent.
        if (storedLength == length && (length == 0 || std::memcmp(stored, current, length) == 0)) return;
        if (length == 0) {
            blob.SetData(nullptr, 0);
            return;
        }
        void* copy = AllocateBytes(length + 1);
        if (copy == nullptr) return;
        std::memcpy(copy, current, length);
        static_cast<char*>(copy)[length] = '\0';
        InstallBytes(blob, copy, length + 1);
    }
};

}  // namespace

// The service is created on the first call; later calls install the same object again.
void InstallStoredText() {
    // Never destroyed: strings with stored texts may outlive every other static.
    static auto* service = new BlockStoredText();
    SetStoredTextService(service);
}

namespace {

// Its initializer does the registration during static initialization, so no explicit call is
// needed. The value itself is never read.
[[maybe_unused]] const bool sBlobDataRegistered = [] {
    RegisterBlobClass();
    InstallStoredText();
    return true;
}();

}  // namespace
