#include "objectdb/store/ObjectStore.h"

#include <algorithm>
#include <cassert>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/DebugCheck.h"
#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/Location.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/file/BlockCache.h"
#include "objectdb/indexes/LoadedObjects.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/PersistentMemory.h"

namespace {

constexpr int32_t kObjectConversionStarts = 512;
constexpr int32_t kObjectConversionEnds = 513;
constexpr uint16_t kReleaseClose = 0x1;
constexpr uint16_t kReleaseDelete = 0x2;
constexpr uint16_t kReleaseCommit = 0x4;
constexpr uint16_t kReleaseCompact = 0x8;

// Set while a purge commits a database: that commit leaves the deferred frees
// waiting, as working them off could allocate again.
bool gPurging = false;

uint32_t RoundUp8(int32_t length) { return (static_cast<uint32_t>(length) + 7u) & ~7u; }

CNeoFileStream* AsFileStream(CNeoContainerStream* stream) { return dynamic_cast<CNeoFileStream*>(stream); }

// Save-copy: the target stands in the stream's place while the header is
// written, and the stream comes back however the commit ends.
class StreamSwap {
public:
    StreamSwap(CNeoContainerStream*& slot, CNeoContainerStream* replacement) : fSlot(slot), fSaved(slot) {
        fSlot = replacement;
    }
    ~StreamSwap() { fSlot = fSaved; }
    StreamSwap(const StreamSwap&) = delete;
    StreamSwap& operator=(const StreamSwap&) = delete;

private:
    CNeoContainerStream*& fSlot;
    CNeoContainerStream* fSaved;
};

constexpr const char* kLostWritesMessage = "Records written ahead were lost by a failed commit: revert or close";

}  // namespace

// --- Construction and reset ---------------------------------------------

CNeoObjectStore::CNeoObjectStore() { Reset(); }

CNeoObjectStore::~CNeoObjectStore() {
    CNeoFailure::Try([&] { ReleaseLoadedObjects(); });
    // Closing the file would make the records written ahead part of it.
    if (fSpilled != 0) {
        if (CNeoFileStream* file = AsFileStream(fStream)) CNeoFailure::Try([&] { file->RollbackFile(); });
    }
    fSpareFormat = nullptr;
    delete fAltStream;
    fAltStream = nullptr;
    delete fStream;
    fStream = nullptr;
    if (CurrentDatabase == this) CurrentDatabase = nullptr;
}

ClosingObjectStore::~ClosingObjectStore() {
    CNeoFailure::Try([&] {
        if (fStream != nullptr && fStream->IsOpen()) {
            Close(false);
        } else {
            ReleaseLoadedObjects();
        }
    });
}

void CNeoObjectStore::Reset() {
    fKeepObjects = 0;
    fHeaderChanged = 0;
    fCommitting = 0;
    fSaveCopy = 0;
    fCreateNew = 0;
    fReplaceOnOpen = 0;
    fRemoveTemporaries = 1;
    fConvertOnOpen = 1;
    fReleaseFlags = 0;
    fMode = 0;
    fNoReuse = 0;
    fFreeListRoot = nullptr;
    fClassIndexRoot = nullptr;
    fLogicalLength = static_cast<int32_t>(kHeaderLength);
    fChangedCount = 0;
    fDataVersion = 0;
    if (TheNeoApp != nullptr) fCurrentDataVersion = TheNeoApp->CurrentDataVersion(this);
    fFreeListRootMark = 0;
    fClassIndexRootMark = 0;
    fClassCount = 0;
    fNextID = 1;
    fFormatVersion = kCurrentFormatVersion;
    fAltStream = nullptr;
    fCommitHook = nullptr;
    fVersionMode = 0;
    if (fContainerLocation.fObject.Get() != nullptr) fContainerLocation.Drop();
    fContainerLocation.fID = 0;
    fLocationCount = 0;
    for (CNeoLocationCacheEntry& entry : fLocations) entry = CNeoLocationCacheEntry{};
}

void CNeoObjectStore::ReleaseLoadedObjects() {
    // A damaged file can make any step fail; the roots are let go of all the
    // same (nothing else would free them), and the first failure is raised
    // again afterwards.
    int16_t failedCode = 0;
    const char* failedMessage = nullptr;
    auto step = [&](auto&& body) {
        bool finished = false;
        CNeoFailure::Try([&] {
            body();
            finished = true;
        });
        if (!finished && failedCode == 0) {
            failedCode = CNeoFailure::LastCode();
            failedMessage = CNeoFailure::LastMessage();
            if (failedCode == 0) failedCode = CNeoFailure::kBadData;
        }
    };
    step([&] {
        if (fStream != nullptr && fStream->IsOpen() && fRemoveTemporaries != 0) RemoveTemporaryObjects(false);
    });
    step([&] { DrainPendingFrees(-1); });
    if (fKeepObjects == 0) {
        if (fClassIndexRoot != nullptr) {
            step([&] {
                CurrentDatabaseScope scope(this);
                const int32_t wanted = PersistentMemoryBudget;
                Purge(&wanted);
            });
            if (fClassIndexRoot != nullptr) {
                CNeoIndexNode* root = fClassIndexRoot;
                fClassIndexRoot = nullptr;
                root->ReleaseRef();
            }
        }
        if (fFreeListRoot != nullptr) {
            CNeoIndexNode* root = fFreeListRoot;
            fFreeListRoot = nullptr;
            root->ReleaseRef();
        }
        step([&] {
            fContainerLocation.Drop();
            DropUnusedLocations();
        });
    }
    if (failedCode != 0) CNeoFailure::FailWithMessage(failedCode, failedMessage);
}

// Works off this database's deferred frees. A limit above 0 asks at most that
// many times; otherwise until none is left or a round frees nothing (a request
// that can't finish must not hold the database for ever).
void CNeoObjectStore::DrainPendingFrees(int16_t limit) {
    if (TheNeoApp == nullptr) return;
    for (int16_t round = 0; fPendingFrees > 0 && (limit <= 0 || round < limit); ++round) {
        const int16_t before = fPendingFrees;
        TheNeoApp->ProcessRequests(CNeoRequest::kDeferredFree);
        if (limit <= 0 && fPendingFrees >= before) break;
    }
}

// --- Small operations -----------------------------------------------------

void CNeoObjectStore::Flush(bool toDisk) {
    if (fAltStream != nullptr) {
        fAltStream->Flush(toDisk);
    } else if (fStream != nullptr) {
        fStream->Flush(toDisk);
    }
}

int32_t CNeoObjectStore::NewIDs(int32_t count) {
    const int32_t id = fNextID;
    fNextID += count;
    fHeaderChanged = 1;
    return id;
}

bool CNeoObjectStore::IsDirty() { return fHeaderChanged != 0 || fChangedCount > 0; }

void CNeoObjectStore::SetLength(int32_t length) {
    if (fStream != nullptr) {
        fStream->SetLength(static_cast<uint32_t>(length), fCommitting != 0);
    } else {
        fLogicalLength = length;
    }
    fHeaderChanged = 1;
}

void CNeoObjectStore::SetMark(uint32_t position) {
    if (fStream != nullptr) fStream->SetMark(position);
}

void CNeoObjectStore::DeleteLocation() {
    if (fStream != nullptr) fStream->DeleteLocation();
}

bool CNeoObjectStore::LocationExists() { return fStream != nullptr && fStream->LocationExists(); }

StreamLocation* CNeoObjectStore::GetLocation() { return fStream != nullptr ? fStream->GetLocation() : nullptr; }

std::string CNeoObjectStore::GetLocationName() {
    return fStream != nullptr ? fStream->GetLocationName() : std::string();
}

std::string CNeoObjectStore::GetLocationPath() {
    return fStream != nullptr ? fStream->GetLocationPath() : std::string();
}

uint32_t CNeoObjectStore::NewStreamLength() { return LogicalLength(); }

uint32_t CNeoObjectStore::LogicalLength() const {
    return fStream != nullptr ? fStream->GetLength() : static_cast<uint32_t>(fLogicalLength);
}

uint32_t CNeoObjectStore::GetFileLength() { return fStream != nullptr ? fStream->GetFileLength() : kHeaderLength; }

uint32_t CNeoObjectStore::GetMark() { return fStream != nullptr ? fStream->GetMark() : 0; }

bool CNeoObjectStore::IsOpen() {
    if (fAltStream != nullptr) return fAltStream->IsOpen();
    return fStream != nullptr && fStream->IsOpen();
}

bool CNeoObjectStore::IsReadOnly() {
    if (fAltStream != nullptr) return fAltStream->IsReadOnly();
    return fStream == nullptr || fStream->IsReadOnly();
}

const CNeoFormat* CNeoObjectStore::GetWriteFormat() {
    CNeoContainerStream* target = fAltStream != nullptr ? fAltStream : fStream;
    if (target != nullptr) {
        if (target->GetWriteFormat() == nullptr && TheNeoApp != nullptr) {
            target->SetWriteFormat(TheNeoApp->MakeFormat(target, true, fFormatVersion, fCurrentDataVersion));
        }
        return target->GetWriteFormat();
    }
    if (fSpareFormat != nullptr) return fSpareFormat;
    return TheNeoApp != nullptr ? TheNeoApp->MakeFormat(nullptr, false, fFormatVersion, fDataVersion) : nullptr;
}

const CNeoFormat* CNeoObjectStore::GetReadFormat() {
    if (fStream != nullptr && fStream->GetReadFormat() != nullptr) return fStream->GetReadFormat();
    if (fSpareFormat == nullptr && TheNeoApp != nullptr) {
        fSpareFormat = TheNeoApp->MakeFormat(nullptr, false, fFormatVersion, fDataVersion);
    }
    return fSpareFormat;
}

void CNeoObjectStore::SetStream(CNeoContainerStream* stream) {
    if (stream == fStream) return;
    delete fStream;
    fLogicalLength = 0;
    fStream = stream;
}

// --- The ring and references ----------------------------------------------

void CNeoObjectStore::Release(uint16_t flags) {
    if (--fRefCount != 0) return;
    const uint16_t mode = static_cast<uint16_t>((flags != 0 ? flags : fReleaseFlags) & 0xFF);
    if ((mode & kReleaseCommit) != 0) {
        Commit((mode & (kReleaseCommit | kReleaseCompact)) == (kReleaseCommit | kReleaseCompact));
    }
    if ((mode & kReleaseClose) != 0) Close(false);
    if ((mode & (kReleaseClose | kReleaseDelete)) == (kReleaseClose | kReleaseDelete)) delete this;
}

namespace {

// Stored locations compare by their own test; any other kind by its path.
bool SameLocation(StreamLocation* own, StreamLocation* other) {
    if (own == nullptr || other == nullptr) return false;
    if (own == other) return true;
    auto* ownLocation = dynamic_cast<CNeoLocation*>(own);
    auto* otherLocation = dynamic_cast<CNeoLocation*>(other);
    if (ownLocation != nullptr && otherLocation != nullptr) return ownLocation->Equals(otherLocation);
    return !own->GetPath().empty() && own->GetPath() == other->GetPath();
}

}  // namespace

CNeoObjectStore* CNeoObjectStore::FindDatabase(StreamLocation* location) {
    if (location == nullptr) return nullptr;
    PurgeableDatabase* head = PurgeableDatabase::RingHead();
    PurgeableDatabase* member = head;
    while (member != nullptr) {
        CNeoObjectStore* database = StoreOf(member->AsDatabase());
        if (database != nullptr && SameLocation(database->GetLocation(), location)) {
            database->Retain();
            return database;
        }
        member = member->RingNext();
        if (member == head) break;
    }
    return nullptr;
}

void CNeoObjectStore::SetCurrentDatabase(CNeoObjectStore* database) { CurrentDatabase = database; }

CNeoObjectStore* CNeoObjectStore::NewDatabase() { return new (std::nothrow) ClosingObjectStore(); }

namespace {

// Locations, a layer below, open databases through this.
class StoreOpener final : public DatabaseOpener {
    ObjectDatabase* Find(StreamLocation* location) override { return CNeoObjectStore::FindDatabase(location); }
    ObjectDatabase* New() override { return CNeoObjectStore::NewDatabase(); }
};

StoreOpener sStoreOpener;

struct InstallStoreOpener {
    InstallStoreOpener() { DatabaseOpener::sOpener = &sStoreOpener; }
} sInstallStoreOpener;

}  // namespace

// --- Roots ------------------------------------------------------------------

void CNeoObjectStore::SetFreeListRoot(CNeoIndexNode* node) {
    fHeaderChanged = 1;
    if (node == nullptr) {
        fFreeListRootMark = 0;
        fFreeListRoot = nullptr;
        return;
    }
    if (node->Count() > 0) {
        node->fID = CNeoFreeList::kClassId;
        fFreeListRoot = node;
        fFreeListRootMark = node->fMark;
        return;
    }
    // An empty list keeps no node in the file; one at the end gives its
    // space back by shortening the file.
    if (node->fMark != 0) {
        const CNeoFormat* format = GetWriteFormat();
        const uint32_t end = node->fMark + RoundUp8(node->StoredLength(format));
        if (end >= LogicalLength()) SetLength(static_cast<int32_t>(node->fMark));
    }
    fFreeListRootMark = 0;
    fFreeListRoot = nullptr;
    node->fMark = 0;
    fHeaderChanged = 1;
}

void CNeoObjectStore::SetClassIndexRoot(CNeoIndexNode* node, bool force) {
    fHeaderChanged = 1;
    if (node == nullptr) {
        fClassIndexRootMark = 0;
        fClassIndexRoot = nullptr;
        return;
    }
    if (node->Count() > 0 || force) {
        node->fID = CNeoClass::kClassId;
        fClassIndexRoot = node;
        fClassIndexRootMark = node->fMark;
        return;
    }
    fClassIndexRootMark = 0;
    fClassIndexRoot = nullptr;
    if (node->fMark != 0) {
        node->RemoveFromFile();
    } else {
        node->ApplyStateEvent(CNeoPersist::kEventRemoved);
    }
    node->ReleaseRef();
}

CNeoIndexNode* CNeoObjectStore::FreeListRoot() {
    if (fFreeListRoot == nullptr && fFreeListRootMark != 0) {
        CurrentDatabaseScope scope(this);
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoFreeList::kClassId);
        CNeoIndexNode* node = CNeoIndexNode::FetchNode(CNeoFreeList::kClassId, fFreeListRootMark, nullptr, CNeoFreeList::kClassId);
        if (node != nullptr) node->SetRoot(true);
        fFreeListRoot = node;
    }
    return fFreeListRoot;
}

CNeoIndexNode* CNeoObjectStore::ClassIndexRoot(bool create) {
    if (fClassIndexRoot != nullptr) return fClassIndexRoot;
    CurrentDatabaseScope scope(this);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
    if (fClassIndexRootMark != 0) {
        CNeoIndexNode* node =
            CNeoIndexNode::FetchNode(CNeoClass::kClassId, fClassIndexRootMark, nullptr, CNeoClass::kClassId);
        if (node != nullptr) node->SetRoot(true);
        fClassIndexRoot = node;
    } else if (create) {
        CNeoMetaClass* meta = CNeoMetaClass::FromClassId(CNeoClass::kClassId);
        CNeoPersist* made = meta != nullptr && meta->fFactory != nullptr ? meta->fFactory() : nullptr;
        auto* node = dynamic_cast<CNeoIndexNode*>(made);
        if (node == nullptr) {
            if (made != nullptr) made->ReleaseRef();
            CNeoFailure::Fail(CNeoFailure::kUnregisteredClass);
        }
        node->fID = CNeoClass::kClassId;
        node->SetRoot(true);
        CNeoFailure::Guard([&] { node->AddToFile(); }, [&] { node->ReleaseRef(); });
        if (node->fMark == 0) {
            node->ReleaseRef();
            return nullptr;
        }
        fClassIndexRoot = node;
        fClassIndexRootMark = node->fMark;
        fHeaderChanged = 1;
    }
    return fClassIndexRoot;
}

// --- Names and locations ------------------------------------------------

namespace {

void RecordInLocation(CNeoContainerStream* stream, CNeoObjectStore* database) {
    if (stream == nullptr) return;
    if (auto* location = dynamic_cast<CNeoContainerLocation*>(stream->GetLocation())) {
        location->RecordDatabase(database);
    }
}

}  // namespace

void CNeoObjectStore::SetFileName(const char* name) {
    const std::string wanted = name != nullptr ? name : "";
    if (fStream == nullptr) {
        auto* stream = new CNeoFileStream(this);
        if (fSpareFormat != nullptr) {
            stream->SetReadFormat(fSpareFormat);
            fSpareFormat = nullptr;
        }
        fStream = stream;
        stream->SetFileName(wanted.c_str());
    } else if (fAltStream != nullptr) {
        if (fAltStream->GetFilePath() == wanted) return;
        fAltStream->SetFileName(wanted.c_str());
    } else {
        if (fStream->GetLocation() != nullptr && fStream->GetFilePath() == wanted) return;
        if (fStream->IsOpen()) {
            auto* alternate = new CNeoFileStream(this);
            fAltStream = alternate;
            alternate->SetFileName(wanted.c_str());
        } else {
            fStream->SetFileName(wanted.c_str());
        }
    }
    RecordInLocation(fStream, this);
}

void CNeoObjectStore::SetLocation(StreamLocation* location) {
    if (fStream == nullptr) {
        CNeoContainerStream* stream = nullptr;
        if (auto* container = dynamic_cast<CNeoContainerLocation*>(location)) stream = container->NewStream(this);
        if (stream == nullptr) stream = new CNeoFileStream(this);
        if (fSpareFormat != nullptr) {
            stream->SetReadFormat(fSpareFormat);
            fSpareFormat = nullptr;
        }
        fStream = stream;
        stream->SetLocation(location);
    } else if (fAltStream != nullptr) {
        if (SameLocation(fAltStream->GetLocation(), location)) return;
        fAltStream->SetLocation(location);
    } else {
        if (SameLocation(fStream->GetLocation(), location)) return;
        if (fStream->IsOpen()) {
            auto* alternate = new CNeoFileStream(this);
            fAltStream = alternate;
            alternate->SetLocation(location);
        } else {
            fStream->SetLocation(location);
        }
    }
    RecordInLocation(fStream, this);
}

// --- Open, create, close --------------------------------------------------

int16_t CNeoObjectStore::Create() {
    CNeoContainerStream* stream = fAltStream != nullptr ? fAltStream : fStream;
    // A database is given its file before it is created.
    if (KESTRO_NEVER(stream == nullptr)) CNeoFailure::Fail(CNeoFailure::kBadData);
    stream->Create();
    fCreateNew = 1;
    fDatabaseID = static_cast<uint32_t>(std::time(nullptr));
    RecordInLocation(stream, this);
    return 0;
}

int16_t CNeoObjectStore::CreateReplacing() {
    CNeoContainerStream* stream = fAltStream != nullptr ? fAltStream : fStream;
    if (KESTRO_NEVER(stream == nullptr)) CNeoFailure::Fail(CNeoFailure::kBadData);
    if (!stream->LocationExists()) return Create();
    fCreateNew = 1;
    fReplaceOnOpen = 1;
    fDatabaseID = static_cast<uint32_t>(std::time(nullptr));
    RecordInLocation(stream, this);
    return 0;
}

// Opens the alternate stream as an empty file to be written in full.
bool CNeoObjectStore::PrepareAlternateStream(uint32_t access) {
    fAltStream->Open(access);
    if (!fAltStream->IsOpen()) return false;
    fAltStream->SetLength(0, true);
    if (fAltStream->GetWriteFormat() == nullptr && TheNeoApp != nullptr) {
        fAltStream->SetWriteFormat(TheNeoApp->MakeFormat(fAltStream, true, fFormatVersion, fCurrentDataVersion));
    }
    if (fAltStream->GetWriteFormat() == nullptr) CNeoFailure::Fail(CNeoFailure::kNoFormat);
    fAltStream->SetReadFormat(fAltStream->GetWriteFormat());
    return true;
}

int16_t CNeoObjectStore::Open(uint32_t access, bool create) {
    const uint32_t appDataVersion =
        TheNeoApp != nullptr ? TheNeoApp->CurrentDataVersion(this) : fCurrentDataVersion;
    CurrentDatabase = this;
    const bool replace = fReplaceOnOpen != 0;
    fReplaceOnOpen = 0;

    if (fAltStream != nullptr) {
        if (!PrepareAlternateStream(access)) return CNeoFailure::kBadData;
        ConvertFormat();
        fCreateNew = 0;
        return 0;
    }
    // A database is given its file before it is opened.
    if (KESTRO_NEVER(fStream == nullptr)) CNeoFailure::Fail(CNeoFailure::kBadData);
    const uint32_t noted = fStream->GetLength();
    fStream->Open(access);
    if (!fStream->IsOpen()) return CNeoFailure::kBadData;

    if (fCreateNew != 0 && (fStream->GetLength() < kHeaderLength || replace)) {
        if (!create) CNeoFailure::FailBadData();
        fStream->SetLength(0, true);
        fStream->SetLength(noted, false);
        if (TheNeoApp != nullptr) {
            if (fStream->GetWriteFormat() == nullptr) {
                fStream->SetWriteFormat(TheNeoApp->MakeFormat(fStream, true, fFormatVersion, appDataVersion));
            }
            fStream->SetReadFormat(TheNeoApp->MakeFormat(fStream, false, fFormatVersion, fDataVersion));
        }
        if (fStream->GetWriteFormat() == nullptr || fStream->GetReadFormat() == nullptr) {
            CNeoFailure::Fail(CNeoFailure::kNoFormat);
        }
        fHeaderChanged = 1;
        ConvertFormat();
        fCreateNew = 0;
        return 0;
    }

    if (CNeoFailure::Try([&] { ReadHeader(create); }) != 0) return CNeoFailure::LastCode();

    const bool convert = fConvertOnOpen != 0 && !fStream->IsReadOnly();
    if (convert) {
        if (fStream->GetWriteFormat() == nullptr && TheNeoApp != nullptr) {
            fStream->SetWriteFormat(TheNeoApp->MakeFormat(fStream, true, fFormatVersion, appDataVersion));
        }
        KeepNewerFileLayout();
        ConvertFormat();
    } else if (TheNeoApp != nullptr) {
        fStream->SetWriteFormat(TheNeoApp->MakeFormat(fStream, true, fFormatVersion, fCurrentDataVersion));
        KeepNewerFileLayout();
    }
    if (fRemoveTemporaries != 0) RemoveTemporaryObjects(false);
    fCreateNew = 0;
    return 0;
}

bool CNeoObjectStore::OpenFile(const char* path) {
    bool created = false;
    const int32_t failed = CNeoFailure::Try([&] {
        SetFileName(path);
        if (!LocationExists()) {
            Create();
            created = true;
        }
        const int16_t code = Open(kGenericRead | kGenericWrite, true);
        if (code != 0) CNeoFailure::Fail(code);
        Commit(false);
    });
    if (failed == 0) return true;
    const int16_t code = CNeoFailure::LastCode();
    const char* message = CNeoFailure::LastMessage();
    CNeoFailure::Try([&] { Close(false); });
    if (created) CNeoFailure::Try([&] { DeleteLocation(); });
    // The open's failure is the one to report, not a failure of the cleanup.
    CNeoFailure::Record(code, message);
    return false;
}

int16_t CNeoObjectStore::Close(bool keepObjects) {
    if (fStream == nullptr || !fStream->IsOpen()) return 0;
    fKeepObjects = keepObjects ? 1 : 0;
    ReleaseLoadedObjects();
    // What was written since the last commit is not kept.
    if (CNeoFileStream* file = AsFileStream(fStream)) file->RollbackFile();
    fSpilled = 0;
    fLostWrites = 0;
    fStream->Close();
    delete fAltStream;
    fAltStream = nullptr;
    Reset();
    return 0;
}

// --- Commit, revert, purge ----------------------------------------------

void CNeoObjectStore::Commit(bool compact) {
    const bool hasFreeList = fFreeListRootMark != 0;
    const bool move = compact && fAltStream == nullptr && hasFreeList;
    const bool rewriteAll = fAltStream != nullptr || (compact && hasFreeList);
    CNeoContainerStream* target = fAltStream != nullptr ? fAltStream : fStream;

    CurrentDatabaseScope scope(this);
    SavedValue<int32_t> indexClass(&CurrentIndexClass);
    if (fCommitting != 0 || fStream == nullptr || !fStream->IsOpen() || target->IsReadOnly()) return;
    // A new name set while the file was open: its file is made and opened
    // here when the caller has not done so.
    if (target == fAltStream && !fAltStream->IsOpen()) {
        if (!fAltStream->LocationExists()) fAltStream->Create();
        if (!PrepareAlternateStream(kGenericRead | kGenericWrite)) return;
    }

    if (fLostWrites != 0) CNeoFailure::FailWithMessage(fLostWrites, kLostWritesMessage);
    if (!gPurging && fPendingFrees > 0) {
        SavedValue<int32_t> noReuse(&fNoReuse, fNoReuse + 1);
        DrainPendingFrees(fPendingFrees);
    }
    SavedValue<uint8_t> committing(&fCommitting, 1);
    // Everything the commit writes goes through the target's pager, which
    // makes it all-or-nothing: a failure rolls the file back to the last commit.
    CNeoFileStream* file = AsFileStream(target);
    std::unique_ptr<StreamSwap> swap;
    // Objects count as written once their records are; a failure after that
    // rolls the file back under them.
    bool wrote = false;
    CNeoFailure::Guard(
        [&] {
            target->SetLength(fStream->GetLength(), true);
            if (file != nullptr && sCommitInFileOrder) file->OrderWrites();
            wrote = true;
            const bool moved = CommitTo(target, move, rewriteAll);
            if (target != fStream) fHeaderChanged = 1;
            if (fSaveCopy != 0) {
                swap = std::make_unique<StreamSwap>(fStream, target);
            } else if (fAltStream != nullptr) {
                // The file under the old name stays as its last commit left it.
                if (CNeoFileStream* old = AsFileStream(fStream)) CNeoFailure::Try([&] { old->RollbackFile(); });
                delete fStream;
                fStream = fAltStream;
                fAltStream = nullptr;
            }
            WriteHeader();
            if (moved) target->SetLength(fStream->GetLength(), true);
            if (file != nullptr) {
                file->CommitFile();
            } else {
                target->Flush(true);
            }
        },
        [&] {
            if (fSpilled != 0 || wrote) {
                const int16_t code = CNeoFailure::LastCode();
                fLostWrites = code != 0 ? code : static_cast<int16_t>(CNeoFailure::kBadData);
            }
            if (file != nullptr) CNeoFailure::Try([&] { file->RollbackFile(); });
        });
    fHeaderChanged = 0;
    // A saved copy leaves the file it was made from uncommitted, with what
    // was written ahead into it.
    if (fSaveCopy == 0) fSpilled = 0;
    if (fSaveCopy != 0) {
        swap.reset();
        fSaveCopy = 0;
        delete fAltStream;
        fAltStream = nullptr;
    }
}

// The records left for after the class index's walk; each holds a count of its
// object until it is written, or until a failure unwinds the commit.
struct CNeoObjectStore::DeferredRecords {
    DeferredRecords(CNeoObjectStore* database, CNeoStream* stream)
        : fStream(stream), fActive(&database->fDeferredRecords, this), fCandidate(&database->fDeferCandidate) {}
    ~DeferredRecords() {
        for (size_t i = fWritten; i < fRecords.size(); ++i) fRecords[i].fObject->ReleaseRef();
    }
    DeferredRecords(const DeferredRecords&) = delete;
    DeferredRecords& operator=(const DeferredRecords&) = delete;

    void WriteAll() {
        // Live records never share a position.
        std::sort(fRecords.begin(), fRecords.end(), [](const Record& a, const Record& b) { return a.fMark < b.fMark; });
        fActive.Restore();
        while (fWritten < fRecords.size()) {
            CNeoPersist* object = fRecords[fWritten].fObject;
            assert(object->fMark == fRecords[fWritten].fMark);
            ObjectRef<CNeoPersist> hold(object, kAdoptRef);
            ++fWritten;
            object->WriteRecord(fStream);
        }
    }

    struct Record {
        uint32_t fMark;
        CNeoPersist* fObject;  // one count held
    };
    CNeoStream* fStream;
    std::vector<Record> fRecords;
    size_t fWritten = 0;
    SavedValue<DeferredRecords*> fActive;
    SavedValue<CNeoPersist*> fCandidate;
};

bool CNeoObjectStore::DeferRecord(CNeoPersist* object, CNeoStream* stream) {
    if (fDeferredRecords == nullptr || fDeferredRecords->fStream != stream || object != fDeferCandidate) return false;
    fDeferredRecords->fRecords.push_back({object->fMark, object});
    object->AddRef();
    return true;
}

// The write pass of a commit: the commit hook, the class index with the
// objects it reaches, then the free list, which the first part may change.
bool CNeoObjectStore::CommitTo(CNeoContainerStream* target, bool move, bool rewriteAll) {
    bool moved = false;
    if (fCommitHook != nullptr) fCommitHook->Commit(target, false, false, true);

    CurrentIndexClass = CNeoClass::kClassId;
    CNeoIndexNode* classRoot = fClassIndexRoot;
    if (classRoot == nullptr && fAltStream != nullptr) classRoot = ClassIndexRoot(false);
    if (classRoot != nullptr) {
        ObjectRef<CNeoPersist> hold(classRoot);
        // A rewrite loads every object; holding them all to the walk's end
        // would hold the whole database in memory.
        if (move || rewriteAll || !sCommitInFileOrder) {
            if (classRoot->Commit(target, rewriteAll, move, true)) moved = true;
        } else {
            DeferredRecords records(this, target);
            if (classRoot->Commit(target, rewriteAll, move, true)) moved = true;
            records.WriteAll();
        }
    }

    if (!gPurging && fPendingFrees > 0) {
        SavedValue<int32_t> noReuse(&fNoReuse, fNoReuse + 1);
        DrainPendingFrees(-1);
    }

    CurrentIndexClass = CNeoFreeList::kClassId;
    CNeoIndexNode* freeRoot = fFreeListRoot;
    if (freeRoot == nullptr && fAltStream != nullptr) freeRoot = FreeListRoot();
    if (freeRoot != nullptr) {
        ObjectRef<CNeoPersist> hold(freeRoot);
        if (freeRoot->Commit(target, rewriteAll, move, true)) moved = true;
    }
    // A node of the list that moves takes its new place out of the list and
    // gives its old one back, which changes nodes that the walk has written
    // already and can split or join nodes, even the root: what it left
    // changed is written once more, without moving anything.
    if (move) {
        if (!gPurging && fPendingFrees > 0) {
            SavedValue<int32_t> noReuse(&fNoReuse, fNoReuse + 1);
            DrainPendingFrees(-1);
        }
        if (CNeoIndexNode* root = fFreeListRoot) {
            ObjectRef<CNeoPersist> hold(root);
            root->Commit(target, false, false, true);
        }
    }
    return moved;
}

void CNeoObjectStore::Revert() {
    CurrentDatabaseScope scope(this);
    ReleaseLoadedObjects();
    if (CNeoFileStream* file = AsFileStream(fStream)) file->RollbackFile();
    fSpilled = 0;
    fLostWrites = 0;
    SetLength(static_cast<int32_t>(fStream != nullptr ? fStream->GetFileLength() : kHeaderLength));
    ReadHeader(true);
}

bool CNeoObjectStore::Purge(const int32_t* bytes) {
    const int32_t asked = bytes != nullptr ? *bytes : 0;
    const int32_t target = std::max(asked, kMinimumPurgeRequest);
    int32_t wanted = target;
    const int32_t inUse = PersistentMemoryInUse;
    CurrentDatabaseScope scope(this);
    SavedValue<bool> purging(&gPurging);

    if (fMode == 1 || (fMode == 2 && PersistentPurgePass >= 4)) {
        gPurging = true;
        Commit(false);
        gPurging = false;
    }
    if (fCommitHook != nullptr) fCommitHook->Purge(wanted);
    // Least recently used first; the walks of the trees below look at every
    // loaded node, and are left for what the list does not hold.
    if (wanted > 0) {
        fLoaded.Purge(static_cast<int32_t>(std::max<int64_t>(int64_t{target} - (inUse - PersistentMemoryInUse), 0)));
        if (int64_t{inUse} - PersistentMemoryInUse >= target) wanted = 0;
    }
    if (wanted > 0 && fFreeListRoot != nullptr) {
        if (fFreeListRoot->Purge(wanted)) fFreeListRoot = nullptr;
    }
    if (wanted > 0 && fClassIndexRoot != nullptr) {
        if (fClassIndexRoot->Purge(wanted)) fClassIndexRoot = nullptr;
    }
    if (wanted > 0 && PersistentPurgePass >= 5) {
        fContainerLocation.Drop();
        DropUnusedLocations();
    }
    return int64_t{inUse} - PersistentMemoryInUse >= target;
}

bool CNeoObjectStore::CanSpill() {
    if (fCommitting != 0 || gPurging || fAltStream != nullptr || fSaveCopy != 0 || fVersionMode != 0) return false;
    // Only inside the one operation of a database that runs (the caller's),
    // and between records.
    if (CurrentDatabase != this || CurrentDatabaseScope::Depth() != 1 || RecordsBeingRead != 0) return false;
    CNeoFileStream* file = AsFileStream(fStream);
    return file != nullptr && file->IsOpen() && !file->IsReadOnly() && file->RollsBack();
}

void CNeoObjectStore::SpillChanges() {
    // Room for what an operation allocates before the next one comes here.
    const int64_t limit = int64_t{PersistentMemoryBudget} - kPersistentMemoryReserve - kMinimumPurgeRequest;
    if (PersistentMemoryInUse <= limit) return;
    // Kept file blocks give way first, as in the allocator's purge passes.
    BlockCache::Shed(PersistentMemoryInUse - limit, PersistentBlockShare());
    if (PersistentMemoryInUse <= limit) return;
    // Nested in another operation, the allocator's purge passes do what can
    // be done safely.
    if (CurrentDatabase != this || CurrentDatabaseScope::Depth() != 1) return;
    // Clean objects go as a purge pass would let them go; what stays loaded
    // is what later finds are served from.
    const auto clean = static_cast<int32_t>(
        std::min<int64_t>(std::max<int64_t>(PersistentMemoryInUse - limit, kMinimumPurgeRequest), INT32_MAX));
    fLoaded.Purge(clean);
    if (PersistentMemoryInUse <= limit || !CanSpill()) return;
    // Writing goes down by a quarter of the budget at once, so that the
    // records are written in runs and not for every object added.
    const auto bytes = static_cast<int32_t>(
        std::min<int64_t>(std::max<int64_t>(PersistentMemoryInUse - limit, PersistentMemoryBudget / 4), INT32_MAX));
    SavedValue<uint8_t> committing(&fCommitting, 1);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoIDIndex::kClassId);
    const uint32_t mark = fStream->GetMark();
    // A failure leaves what was not written changed; the commit writes it.
    CNeoFailure::Try([&] {
        fStream->SetLength(fStream->GetLength(), true);
        // The records written ahead go out in file order, in few large
        // writes, as a commit's do.
        if (sCommitInFileOrder) AsFileStream(fStream)->OrderWrites();
        fSpilled = 1;
        fLoaded.Spill(fStream, bytes);
    });
    CNeoFailure::Try([&] { fStream->SetMark(mark); });
}

// --- Object conversion ------------------------------------------------------

namespace {

struct Reconcile {
    std::vector<ObjectRef<CNeoPersist>> fHeld;
    std::vector<int32_t> fClasses;
};

// Marks the slot of ownerClass's entry with that index class and key tag stale.
void MarkOwnerSlotStale(int32_t ownerClass, int32_t indexClass, uint32_t keyTag) {
    int16_t position = 0;
    CNeoClass* leaf = CNeoClass::FindClassEntry(ownerClass, position, false);
    if (leaf == nullptr) return;
    const int16_t slot = leaf->FindIndexSlot(position, indexClass, keyTag);
    if (slot < 0) return;
    leaf->Entry(position).fSlots[slot].fStale = 1;
    leaf->ApplyStateEvent(CNeoPersist::kEventModified);
}

CNeoPersist* ReconcileEntry(CNeoIndexNode* leaf, int16_t position, int32_t /*parent*/, void* data) {
    auto* state = static_cast<Reconcile*>(data);
    auto* node = dynamic_cast<CNeoClass*>(leaf);
    if (node == nullptr) return nullptr;
    state->fHeld.emplace_back(node);
    CNeoClassEntry& entry = node->Entry(position);
    state->fClasses.push_back(entry.fClassId);
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(entry.fClassId);
    if (meta == nullptr) return nullptr;
    const int16_t count = std::min<int16_t>(entry.fIndexCount, CNeoClassEntry::kMaxSlots);
    for (int16_t j = 1; j < count && j < meta->fIndexCount; ++j) {
        CNeoIndexSlot& slot = entry.fSlots[j];
        const CNeoMetaIndex& declared = meta->fIndexes[j];
        if (slot.fIndexClass != declared.fIndexClass || slot.fKeyTag != declared.fKeyTag ||
            slot.fOwnerClass == declared.fOwnerClass) {
            continue;
        }
        const int32_t oldOwner = slot.fOwnerClass;
        slot.fOwnerClass = declared.fOwnerClass;
        node->ApplyStateEvent(CNeoPersist::kEventModified);
        MarkOwnerSlotStale(oldOwner, slot.fIndexClass, slot.fKeyTag);
        MarkOwnerSlotStale(declared.fOwnerClass, slot.fIndexClass, slot.fKeyTag);
    }
    // The objects of an inherited index live in the owner's tree: a class that
    // starts or stops sharing one changes what that tree must hold.
    for (int16_t j = 1; j < meta->fIndexCount && j < CNeoClassEntry::kMaxSlots; ++j) {
        const CNeoMetaIndex& declared = meta->fIndexes[j];
        if (declared.fOwnerClass == entry.fClassId) continue;
        const bool held = j < count && entry.fSlots[j].fIndexClass == declared.fIndexClass &&
                          entry.fSlots[j].fKeyTag == declared.fKeyTag;
        if (!held) MarkOwnerSlotStale(declared.fOwnerClass, declared.fIndexClass, declared.fKeyTag);
    }
    for (int16_t j = std::max<int16_t>(meta->fIndexCount, 1); j < count; ++j) {
        const CNeoIndexSlot& slot = entry.fSlots[j];
        if (slot.fOwnerClass != entry.fClassId) MarkOwnerSlotStale(slot.fOwnerClass, slot.fIndexClass, slot.fKeyTag);
    }
    return nullptr;
}

}  // namespace

void CNeoObjectStore::ConvertObjects() {
    CurrentDatabaseScope scope(this);
    SavedValue<int16_t> mode(&fMode, 1);
    NotifyNeoApp(kObjectConversionStarts);
    Reconcile state;
    const int32_t failed = CNeoFailure::Try([&] {
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
        CNeoClass::VisitClasses(0, 0, true, false, &ReconcileEntry, &state);
        bool changed = false;
        for (const int32_t classId : state.fClasses) {
            if (CNeoClass::UpdateIndexes(classId, false)) changed = true;
        }
        if (changed) fHeaderChanged = 1;
    });
    const int16_t code = CNeoFailure::LastCode();
    const char* message = CNeoFailure::LastMessage();
    state.fHeld.clear();
    NotifyNeoApp(kObjectConversionEnds);
    if (failed != 0) CNeoFailure::FailWithMessage(code, message);
}
