/*
 * Persistent objects here record where a database lives and turn that record into an open
 * database. A file location keeps its name as a data block and derives a cached path from it;
 * GetDatabase uses the location to find an open database or make one, and GetCheckedDatabase opens
 * it and compares its ID with the target. The container methods share fDatabase and
 * fHoldsDatabase: the link may be uncounted and may outlive its database, so it is looked up in
 * the ring of live databases before it is released. StoredLength, Read and Write have to change
 * together, since they describe the same record. LocationRef fetches such a location by ID on
 * demand and keeps the ID after dropping the object.
 */
#include "objectdb/classes/Location.h"

#include <cctype>
#include <cstring>
#include <optional>

#include "host/Host.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/DatabaseRing.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/Pager.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/IndexNode.h"

using kestro::host::FileError;

namespace {

// Initialising this constant is what runs the registration at start-up; its value is never read.
[[maybe_unused]] const bool sLocationRegistered = [] {
    RegisterLocationClasses();
    return true;
}();

StreamLocation* MakeFileLocation(uint32_t type) { return new CNeoFileLocation(type, 0); }

// Whether database still exists. A location may outlive the database it
// refers to (a database destroyed outright); such a pointer is never used.
bool IsLive(const ObjectDatabase* database) {
    // Only addresses are compared and AsDatabase is called on ring members alone, so the argument
    // may dangle. The ring is circular: the walk ends on coming back to the head, and an empty
    // ring answers false.
    PurgeableDatabase* const head = PurgeableDatabase::RingHead();
    for (PurgeableDatabase* each = head; each != nullptr;) {
        if (each->AsDatabase() == database) return true;
        each = each->RingNext();
        if (each == head) break;
    }
    return false;
}

// fWanted is borrowed from the caller; fFound, once set, carries a reference.
struct LocationSearch {
    CNeoLocation* fWanted;
    CNeoLocation* fFound;
};

// Visitor for ScanObjects, answering null for an entry that doesn't match. Equals is asked of the
// stored candidate, so for file locations it is the candidate's fRequired, not the wanted one's,
// that decides whether the targets are compared.
CNeoPersist* MatchLocation(CNeoIndexNode* leaf, int16_t index, uintptr_t /*zero*/, void* data) {
    auto* search = static_cast<LocationSearch*>(data);
    auto* candidate = dynamic_cast<CNeoLocation*>(leaf->ObjectAt(index));
    if (candidate == nullptr || !candidate->Equals(search->fWanted)) return nullptr;
    // This is the reference that FindLocationIn hands on to its caller.
    candidate->AddRef();
    search->fFound = candidate;
    return candidate;
}

}  // namespace

void RegisterLocationClasses() {
    new CNeoMetaClass(CNeoLocation::kClassId, CNeoPersist::kClassId, "CNeoLocation", nullptr, nullptr,
                      CNeoMetaClass::kNullTag);
    new CNeoMetaClass(CNeoContainerLocation::kClassId, CNeoLocation::kClassId, "CNeoContainerLocation", nullptr,
                      nullptr, CNeoMetaClass::kNullTag);
    // Only this class passes a maker function, because the two above are abstract and can't be
    // instantiated.
    new CNeoMetaClass(CNeoFileLocation::kClassId, CNeoContainerLocation::kClassId, "CNeoFileLocation",
                      &CNeoFileLocation::New, nullptr, CNeoMetaClass::kNullTag);
    StreamLocation::SetFileLocationMaker(&MakeFileLocation);
}

// --- CNeoLocation -----------------------------------------------------------

int32_t CNeoLocation::StoredLength(const CNeoFormat* format) { return CNeoPersist::StoredLength(format) + 4; }

void CNeoLocation::Read(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Read(stream, tag);
    fType = stream->ReadULong(kTypeTag);
}

void CNeoLocation::Write(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Write(stream, tag);
    stream->WriteULong(fType, kTypeTag);
}

void CNeoLocation::CopyFrom(CNeoPersist* other) {
    CNeoPersist::CopyFrom(other);
    // The cast gives null for an object of another class, and then only the base part is copied.
    if (auto* location = dynamic_cast<CNeoLocation*>(other); location != nullptr && location != this) {
        fType = location->fType;
    }
}

CNeoLocation* CNeoLocation::FindLocationIn(ObjectDatabase* database) {
    if (database == nullptr) return nullptr;
    // Being attached to the database is not enough: without a mark the location is not stored
    // there, and the scan looks for a stored equal instead.
    if (fMark != 0 && Database() == database) {
        AddRef();
        return this;
    }
    LocationSearch search{this, nullptr};
    database->ScanObjects(kClassId, &MatchLocation, &search);
    return search.fFound;
}

CNeoLocation* CNeoLocation::LocationIn(ObjectDatabase* database) {
    if (CNeoLocation* found = FindLocationIn(database); found != nullptr) return found;
    auto* copy = dynamic_cast<CNeoLocation*>(Clone());
    // Without a database the clone goes out with the reference it was born with.
    if (copy == nullptr || database == nullptr) return copy;
    // The clone's first reference now belongs to hold, so a failure in AddObject releases the copy
    // instead of leaking it.
    ObjectRef<CNeoPersist> hold(copy, kAdoptRef);
    // The copy carries this location's ID, which belongs to another database;
    // there it gets one of its own.
    copy->fID = 0;
    database->AddObject(copy, 0, 0);
    // Hold gives up its reference on return; this one is the caller's.
    copy->AddRef();
    return copy;
}

// --- CNeoContainerLocation --------------------------------------------------

CNeoContainerLocation::CNeoContainerLocation(uint32_t type, uint16_t closeMode)
    : CNeoLocation(type), fCloseMode(closeMode) {}

CNeoContainerLocation::~CNeoContainerLocation() {
    // Letting go may commit and close the database; no failure of that may
    // leave a destructor.
    CNeoFailure::Try([&] { LetGoOfDatabase(); });
}

int32_t CNeoContainerLocation::StoredLength(const CNeoFormat* format) { return CNeoLocation::StoredLength(format) + 8; }

void CNeoContainerLocation::Read(CNeoStream* stream, uint32_t tag) {
    CNeoLocation::Read(stream, tag);
    fRequired = stream->ReadBoolean(kRequiredTag) ? 1 : 0;
    fPrompt = stream->ReadBoolean(kPromptTag) ? 1 : 0;
    // Only the low byte was stored, so a close mode of 0x0102 comes back as 2. The cast through
    // uint8_t keeps a stored 0xFF at 255 where char is signed, instead of widening it to 0xFFFF.
    fCloseMode = static_cast<uint8_t>(stream->ReadChar(kCloseModeTag));
    fTarget = static_cast<uint32_t>(stream->ReadLong(kTargetTag));
}

void CNeoContainerLocation::Write(CNeoStream* stream, uint32_t tag) {
    CNeoLocation::Write(stream, tag);
    stream->WriteBoolean(fRequired != 0, kRequiredTag);
    stream->WriteBoolean(fPrompt != 0, kPromptTag);
    stream->WriteChar(static_cast<char>(fCloseMode & 0xFF), kCloseModeTag);
    stream->WriteLong(static_cast<int32_t>(fTarget), kTargetTag);
}

void CNeoContainerLocation::CopyFrom(CNeoPersist* other) {
    CNeoLocation::CopyFrom(other);
    auto* location = dynamic_cast<CNeoContainerLocation*>(other);
    if (location == nullptr || location == this) return;
    fRequired = location->fRequired;
    fPrompt = location->fPrompt;
    fCloseMode = location->fCloseMode;
    fTarget = location->fTarget;
    // The copy takes a reference of its own even when the other's link is uncounted. A link to a
    // database that no longer exists is not taken over.
    HoldDatabase(location->fDatabase != nullptr && IsLive(location->fDatabase) ? location->fDatabase : nullptr, true);
}

// The search may open the database file first. A null answer therefore does not tell a missing
// object from a database that could not be reached.
CNeoPersist* CNeoContainerLocation::FindObject(int32_t classId, DatabaseSelect* key, bool deep,
                                               CNeoFindVisitor visitor, void* data, int16_t argument) {
    ObjectDatabase* database = GetCheckedDatabase();
    return database != nullptr ? database->FindObject(classId, key, deep, visitor, data, argument) : nullptr;
}

CNeoPersist* CNeoContainerLocation::FindObjectByKey(int32_t classId, int32_t value, bool flag) {
    CNeoIDKey key(value);
    return FindObject(classId, &key, flag, nullptr, nullptr, -1);
}

void CNeoContainerLocation::HoldDatabase(ObjectDatabase* database, bool counted) {
    // Retain comes before letting go: if both are the same database and this location has the last
    // reference, the other order would destroy it before it is held again.
    if (counted && database != nullptr) database->Retain();
    LetGoOfDatabase();
    fDatabase = database;
    fHoldsDatabase = counted && database != nullptr;
}

void CNeoContainerLocation::LetGoOfDatabase() {
    ObjectDatabase* database = fDatabase;
    const bool held = fHoldsDatabase;
    // The link is cleared before Release, which may commit, close and fail. Whatever runs
    // meanwhile sees a location without a database, and a failure can't lead to a second release.
    fDatabase = nullptr;
    fHoldsDatabase = false;
    if (database != nullptr && held && IsLive(database)) database->Release(fCloseMode);
}

void CNeoContainerLocation::RecordDatabase(ObjectDatabase* database) {
    HoldDatabase(database, false);
    // A target of 0 means not known yet; GetCheckedDatabase fills it in from the first database it
    // opens.
    fTarget = database != nullptr ? database->DatabaseID() : 0;
}

ObjectDatabase* CNeoContainerLocation::GetDatabase(bool create) {
    // A dead database is forgotten without Release, as its reference count went with it.
    if (fDatabase != nullptr && !IsLive(fDatabase)) {
        fDatabase = nullptr;
        fHoldsDatabase = false;
    }
    if (fDatabase != nullptr) return fDatabase;
    if (ObjectDatabase* found = DatabaseOpener::FindDatabase(this); found != nullptr) {
        // FindDatabase counted it for us.
        fDatabase = found;
        fHoldsDatabase = true;
        return found;
    }
    // The path is tested only before a new database is made; one that is already open is answered
    // above whatever its path.
    if (!create || !IsReachablePath(GetPath())) return nullptr;
    // A failure here leaves the location as it was, since the link is set only afterwards.
    ObjectDatabase* database = CNeoFailure::FailIfNull(DatabaseOpener::NewDatabase());
    fDatabase = database;
    // The reference the new database starts with becomes this location's, hence no Retain.
    fHoldsDatabase = true;
    database->SetLocation(this);
    return database;
}

// Each pass gets the database afresh and either answers it, gives it up, or, after another file
// was chosen, abandons it and starts again with the new path. The answer carries no reference for
// the caller, who relies on the location's link.
ObjectDatabase* CNeoContainerLocation::GetCheckedDatabase() {
    for (;;) {
        ObjectDatabase* database = GetDatabase(true);
        if (database == nullptr) return nullptr;
        // A location never makes a file: a missing one gives no database.
        if (!database->LocationExists()) {
            Abandon();
            return nullptr;
        }
        if (!database->IsOpen()) {
            // Only an empty file starts a fresh database; a short one that is
            // no database is refused rather than overwritten by a commit.
            const std::optional<kestro::host::DirectoryEntry> entry = DatabaseFileSystem().Stat(GetPath());
            // A file whose entry can't be read counts as not empty, so Open is not told to start a
            // fresh database in it.
            const bool empty = entry.has_value() && entry->size == 0;
            int16_t code = 0;
            // Open can fail in two ways: by raising a failure, for which the second function gives
            // up the database, or by answering a non-zero code, which is handled below.
            CNeoFailure::Guard(
                [&] {
                    CurrentDatabaseScope scope(database);
                    code = database->Open(kGenericRead | kGenericWrite, empty);
                },
                [&] { Abandon(); });
            if (code != 0) {
                Abandon();
                return nullptr;
            }
        }
        // The first database reached sets an unknown target: with fTarget 0 and an ID of 12, the
        // target becomes 12 and later checks demand 12. A stored location is marked modified so
        // that the adopted ID gets written.
        if (fTarget == 0 && database->DatabaseID() != 0) {
            fTarget = database->DatabaseID();
            if (fMark != 0) ApplyStateEvent(kEventModified);
        }
        // When the ID is not required, any database passes. Otherwise a target of 7 and an ID of 9
        // go on to the prompt, or straight to giving up when fPrompt is 0.
        if (fRequired == 0 || database->DatabaseID() == fTarget) return database;
        if (fPrompt == 0) {
            Abandon();
            return nullptr;
        }
        const std::string message = kIncorrectIdText;
        std::string prompt = GetName();
        // The name is shortened rather than the message. The message has 53 characters, so a name
        // of 300 is cut to 202 and the whole comes to 255.
        if (prompt.size() + message.size() > kPromptCapacity) {
            prompt.resize(kPromptCapacity > message.size() ? kPromptCapacity - message.size() : 0);
        }
        prompt += message;
        prompt.resize(std::min(prompt.size(), kPromptCapacity));
        // Nothing chosen ends the check; a new file is reached afresh.
        if (!AskForFile(prompt.c_str())) {
            Abandon();
            return nullptr;
        }
        Abandon();
    }
}

// Differs from LetGoOfDatabase in releasing with fixed flags instead of fCloseMode. An uncounted
// link is merely forgotten, and a second call does nothing.
void CNeoContainerLocation::Abandon() {
    ObjectDatabase* database = fDatabase;
    const bool held = fHoldsDatabase;
    fDatabase = nullptr;
    fHoldsDatabase = false;
    // Closed and destroyed when no one else holds it.
    if (database != nullptr && held && IsLive(database)) database->Release(kAbandonFlags);
}

// Only the drive letter decides. "u:\a.db" gives U; "a.db" takes the letter of the current folder,
// so with "C:\games" it gives C; a path starting with two separators is refused, as is an empty
// one.
bool CNeoContainerLocation::IsReachablePath(const std::string& path) {
    if (path.empty()) return false;
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    char drive = 0;
    if (path.size() >= 2 && path[1] == ':') {
        // The cast is needed because toupper is undefined for negative char values other than EOF.
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    } else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        return false;  // a network name
    } else {
        const std::string current = DatabaseFileSystem().CurrentDirectory();
        if (current.empty()) return false;
        drive = static_cast<char>(std::toupper(static_cast<unsigned char>(current[0])));
    }
    return drive == kestro::host::kInstallDrive || drive == kestro::host::kUserDataDrive;
}

StreamLocation* CNeoContainerLocation::CloneLocation() {
    // A stream's copy refers to the database without holding it: the database
    // owns the stream.
    ObjectDatabase* database = fDatabase;
    const bool held = fHoldsDatabase;
    // The link is taken out while cloning, because CopyFrom would otherwise retain the database
    // for the copy. It is put back on both the normal and the failing path.
    fDatabase = nullptr;
    fHoldsDatabase = false;
    CNeoPersist* copy = nullptr;
    try {
        copy = Clone();
    } catch (...) {
        fDatabase = database;
        fHoldsDatabase = held;
        throw;
    }
    fDatabase = database;
    fHoldsDatabase = held;
    auto* location = dynamic_cast<CNeoContainerLocation*>(copy);
    if (location == nullptr) {
        // An object of the wrong class still has to be released before the failure is raised.
        if (copy != nullptr) copy->ReleaseRef();
        CNeoFailure::Fail(CNeoFailure::kMemoryExhausted);
    }
    location->fDatabase = database;
    location->fHoldsDatabase = false;
    return location;
}

// Unlike GetDatabase, this never makes a database and keeps an uncounted link to the one it finds.
StreamDatabase* CNeoContainerLocation::OpenDatabase() {
    if (fDatabase != nullptr && IsLive(fDatabase)) return fDatabase->AsStreamDatabase();
    fDatabase = nullptr;
    fHoldsDatabase = false;
    ObjectDatabase* found = DatabaseOpener::FindDatabase(this);
    if (found == nullptr) return nullptr;
    fDatabase = found;
    fHoldsDatabase = false;
    // Gives back the reference FindDatabase added; from here on the database must be kept alive by
    // its other holders.
    found->Release(0);
    return found->AsStreamDatabase();
}

void CNeoContainerLocation::ForgetDatabase() {
    fDatabase = nullptr;
    fHoldsDatabase = false;
    fTarget = 0;
}

// --- CNeoFileLocation -------------------------------------------------------

CNeoFileLocation::CNeoFileLocation(uint32_t type, uint16_t closeMode)
    : CNeoContainerLocation(type, closeMode), fFileName(this, false) {}

CNeoFileLocation::~CNeoFileLocation() { fFileName.FreeData(); }

CNeoPersist* CNeoFileLocation::New() { return new CNeoFileLocation(0, 0); }

int32_t CNeoFileLocation::StoredLength(const CNeoFormat* format) {
    // Together with the parents' 4 and 8 bytes, the spare byte makes 13 bytes on top of the
    // persistent prefix, followed by the block's own part.
    return CNeoContainerLocation::StoredLength(format) + 1 + CNeoBlobData::StoredLength(format);
}

void CNeoFileLocation::Read(CNeoStream* stream, uint32_t tag) {
    CNeoContainerLocation::Read(stream, tag);
    fSpareByte = static_cast<uint8_t>(stream->ReadChar(kNeoNullTag));
    // The record holds just the block's mark and length; the text is loaded when BuildPath needs
    // it.
    fFileName.Read(stream, kNeoNullTag);
    fPath.clear();
    fPathCurrent = false;
}

void CNeoFileLocation::Write(CNeoStream* stream, uint32_t tag) {
    CNeoContainerLocation::Write(stream, tag);
    stream->WriteChar(static_cast<char>(fSpareByte), kNeoNullTag);
    fFileName.Write(stream, kNeoNullTag);
}

void CNeoFileLocation::CopyFrom(CNeoPersist* other) {
    CNeoContainerLocation::CopyFrom(other);
    auto* location = dynamic_cast<CNeoFileLocation*>(other);
    if (location == nullptr || location == this) return;
    fSpareByte = location->fSpareByte;
    fFileName.CopyFrom(location->fFileName);
    fPath = location->fPath;
    fPathCurrent = location->fPathCurrent;
}

bool CNeoFileLocation::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    // The block is committed first, so that the record is written with the block's final mark and
    // length. Both results are stored before they are combined: a single expression with || would
    // skip the record whenever the block had moved.
    const bool blockMoved = fFileName.Commit(force, compact);
    const bool recordMoved = CNeoContainerLocation::Commit(stream, force, compact, descend);
    return blockMoved || recordMoved;
}

void CNeoFileLocation::AddToFile() {
    CNeoContainerLocation::AddToFile();
    fFileName.AddToFile();
}

void CNeoFileLocation::RemoveFromFile() {
    // The name is kept in memory, so that the location can be stored again.
    if (fFileName.Mark() != 0 && fFileName.Length() != 0 && fFileName.Bytes() == nullptr) fFileName.Load();
    // The stored text is freed only after the load above, and before the record that refers to it
    // is removed, the reverse of AddToFile.
    fFileName.FreeStored();
    CNeoContainerLocation::RemoveFromFile();
}

bool CNeoFileLocation::Revert() {
    fFileName.Revert();
    return CNeoContainerLocation::Revert();
}

bool CNeoFileLocation::CanPurge(int32_t amount) {
    // The block is asked with a copy, so the parent gets the amount as it was passed in.
    int32_t wanted = amount;
    if (!fFileName.CanPurge(wanted)) return false;
    return CNeoContainerLocation::CanPurge(amount);
}

bool CNeoFileLocation::Purge(int32_t& amount) {
    // When the block can't be purged, the whole location stays in memory.
    if (!fFileName.CanPurge(amount)) return false;
    return CNeoContainerLocation::Purge(amount);
}

// Because of this answer, GetCheckedDatabase gives up on a wrong ID even when fPrompt is set, and
// never goes round its loop twice for a file location.
bool CNeoFileLocation::AskForFile(const char* /*prompt*/) { return false; }

std::string CNeoFileLocation::GetName() {
    const std::string path = GetPath();
    const size_t separator = path.find_last_of('\\');
    // "U:\data\a.db" gives "a.db"; a path without a backslash is answered whole.
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool CNeoFileLocation::Equals(CNeoLocation* other) {
    if (other == nullptr || other->ClassId() != ClassId()) return false;
    auto* location = dynamic_cast<CNeoFileLocation*>(other);
    if (location == nullptr) return false;
    // A target of 0 is not known yet and agrees with any.
    if (fRequired != 0 && fTarget != 0 && location->fTarget != 0 && fTarget != location->fTarget) return false;
    return GetPath() == location->GetPath();
}

// Leaves a file of size 0, which is the state GetCheckedDatabase accepts for starting a fresh
// database.
void CNeoFileLocation::Create(uint32_t /*creator*/) {
    kestro::host::FileSystem& files = DatabaseFileSystem();
    const std::string path = GetPath();
    FileError error = FileError::None;
    if (files.Exists(path)) {
        error = files.Delete(path);
        if (error != FileError::None) CNeoFailure::FailWithMessage(WindowsErrorCode(error), kDeleteFailed);
    }
    std::unique_ptr<kestro::host::File> file = files.Open(path, kestro::host::FileMode::CreateAlways, &error);
    if (file == nullptr) {
        // Should Open give no file yet report no error, IoError stands in, so that the failure
        // carries a real code.
        CNeoFailure::FailWithMessage(WindowsErrorCode(error != FileError::None ? error : FileError::IoError),
                                     kCreateFailed);
    }
    file.reset();
    // A journal of the file that was here would roll the new one back to it.
    if (files.Exists(Pager::JournalPath(path))) files.Delete(Pager::JournalPath(path));
}

bool CNeoFileLocation::Exists() {
    const std::string path = GetPath();
    return !path.empty() && DatabaseFileSystem().Exists(path);
}

std::string CNeoFileLocation::GetPath() {
    if (!fPathCurrent) BuildPath();
    return fPath;
}

CNeoContainerStream* CNeoFileLocation::NewStream(ObjectDatabase* database) {
    return new CNeoFileStream(database != nullptr ? database->AsStreamDatabase() : nullptr);
}

void CNeoFileLocation::Delete() {
    kestro::host::FileSystem& files = DatabaseFileSystem();
    const std::string path = GetPath();
    const FileError error = files.Delete(path);
    if (error != FileError::None) CNeoFailure::FailWithMessage(WindowsErrorCode(error), kDeleteFailed);
    // A journal left behind would be applied to the next file created under this name.
    if (files.Exists(Pager::JournalPath(path))) files.Delete(Pager::JournalPath(path));
}

// A null name counts as an empty one. For "C:\a.db" the block gets 7 characters of scheme, 7 of
// path and the terminating 0, 15 bytes in all. The path is set directly, so BuildPath need not
// run.
void CNeoFileLocation::SetName(const char* name) {
    const std::string path = name != nullptr ? name : "";
    const std::string text = std::string(kScheme) + path;
    fFileName.SetBytes(text.c_str(), static_cast<uint32_t>(text.size() + 1));
    fPath = path;
    fPathCurrent = true;
}

void CNeoFileLocation::BuildPath() {
    const auto* bytes = static_cast<const char*>(fFileName.Load());
    // The scan is bounded by the block's length, so text without a terminating 0 is not read past
    // its end.
    const size_t length = bytes != nullptr ? strnlen(bytes, fFileName.Length()) : 0;
    const size_t schemeLength = std::strlen(kScheme);
    std::string path = length > schemeLength ? std::string(bytes + schemeLength, length - schemeLength) : "";
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    fPath = std::move(path);
    fPathCurrent = true;
}

CNeoContainerLocation* FetchContainerLocation(ObjectDatabase* database, int32_t id) {
    if (database == nullptr || id == 0) return nullptr;
    CNeoIDKey key(id);
    CNeoPersist* found = database->FindObject(CNeoContainerLocation::kClassId, &key, true, nullptr, nullptr, -1);
    auto* location = dynamic_cast<CNeoContainerLocation*>(found);
    // FindObject's reference goes to the caller with the location; for any other object nobody
    // would receive it, so it is released here.
    if (location == nullptr && found != nullptr) found->ReleaseRef();
    return location;
}

// --- LocationRef ------------------------------------------------------------

void LocationRef::Set(CNeoPersist* object) { fObject.Assign(object); }

// The answer is not counted for the caller and stays valid only while this reference keeps the
// object. A failed fetch is not remembered, so the next call tries again.
CNeoContainerLocation* LocationRef::Get() {
    if (fObject.IsNull() && fID != 0) {
        ObjectDatabase* database = fHolder != nullptr ? fHolder->Database() : CurrentDatabase;
        CNeoContainerLocation* location = FetchContainerLocation(database, fID);
        // Adopts the reference that FetchContainerLocation counted, instead of adding another.
        if (location != nullptr) fObject = ObjectRef<CNeoPersist>(location, kAdoptRef);
    }
    return dynamic_cast<CNeoContainerLocation*>(fObject.Get());
}

// The holder is told even when the ID is unchanged; Drop compares first to avoid that. Without an
// object the known ID is left alone.
void LocationRef::SyncID() {
    if (fObject.IsNull()) return;
    fID = fObject->fID;
    if (fHolder != nullptr) fHolder->ApplyStateEvent(CNeoPersist::kEventModified);
}

bool LocationRef::Drop() {
    if (!fObject.IsNull()) {
        // The ID has to be read before the object goes. If a location was set while its ID was 0
        // and has since been given 31, fID becomes 31 here and a later Get can fetch it.
        if (fObject->fID != fID) SyncID();
        fObject.Reset();
    }
    return true;
}
