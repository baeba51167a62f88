#include "objectdb/base/NeoApp.h"

#include <algorithm>
#include <limits>

#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/DatabaseRing.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"

NeoAppBase* TheNeoApp = nullptr;
int32_t PersistentMemoryBudget = NeoApp::kMaxBudget;
std::new_handler PreviousNewHandler = nullptr;

namespace {

bool sHandlerInstalled = false;

// The least a database is asked to free from within the out-of-memory
// handler, which is not told the size that failed.
constexpr int32_t kMinimumPurge = 65536;

struct FormatRow {
    uint32_t formatVersion;
    bool partKeyStored;
    bool partElementStored;
    uint16_t slotsPerClassEntry;
};

constexpr FormatRow kFormatTable[NeoAppBase::kFormatCount] = {
    {0x200, false, false, 4}, {0x300, false, false, 4}, {0x301, false, true, 4},
    {0x400, true, true, 6},   {0x500, true, true, 6},   {0x501, true, true, 6},
};

// Walks the ring once from the current database; answers whether a database
// reported success and stores the last answer.
bool WalkRing(int32_t bytes, int32_t* answer) {
    PurgeableDatabase* head = PurgeableDatabase::RingHead();
    *answer = bytes;
    if (head == nullptr) return false;
    PurgeableDatabase* start = head;
    if (CurrentDatabase != nullptr) {
        PurgeableDatabase* member = head;
        do {
            if (member->AsDatabase() == CurrentDatabase) {
                start = member;
                break;
            }
            member = member->RingNext();
        } while (member != head);
    }
    PurgeableDatabase* member = start;
    do {
        // Purging may destroy nothing of the ring, but take the next one first
        // all the same.
        PurgeableDatabase* next = member->RingNext();
        const bool freed = member->Purge(&bytes);
        *answer = freed ? 1 : 0;
        if (freed) return true;
        member = next;
    } while (member != start && member != nullptr);
    return false;
}

}  // namespace

CNeoDisposeRequest::~CNeoDisposeRequest() = default;

bool CNeoDisposeRequest::Perform(int32_t* /*units*/) {
    CNeoRequest* object = fObject;
    fObject = nullptr;
    if (object == nullptr) return true;
    auto* app = dynamic_cast<NeoApp*>(TheNeoApp);
    if (app != nullptr && app->fRequests != nullptr && app->fRequests->IndexOf(object) >= 0) {
        app->RemoveRequest(object);
    } else {
        delete object;
    }
    return true;
}

CNeoRequestList* CNeoRequestList::Create() {
    auto* list = new (std::nothrow) CNeoRequestList();
    if (list == nullptr) return nullptr;
    list->fItems = new (std::nothrow) CNeoRequest*[kStep];
    if (list->fItems == nullptr) {
        delete list;
        return nullptr;
    }
    list->fCapacity = kStep;
    return list;
}

CNeoRequestList::~CNeoRequestList() { delete[] fItems; }

int32_t CNeoRequestList::IndexOf(const CNeoRequest* request) const {
    for (int32_t i = 0; i < fCount; ++i) {
        if (fItems[i] == request) return i;
    }
    return -1;
}

bool CNeoRequestList::Append(CNeoRequest* request) {
    if (fCount == fCapacity) {
        auto* items = new (std::nothrow) CNeoRequest*[fCapacity + fStep];
        if (items == nullptr) return false;
        std::copy(fItems, fItems + fCount, items);
        delete[] fItems;
        fItems = items;
        fCapacity += fStep;
    }
    fItems[fCount++] = request;
    return true;
}

void CNeoRequestList::RemoveAt(int32_t index) {
    if (index < 0 || index >= fCount) return;
    std::copy(fItems + index + 1, fItems + fCount, fItems + index);
    --fCount;
    if (fCount + fStep < fCapacity) {
        // Shrinking is only an economy; when it cannot be allocated the larger
        // array stays.
        auto* items = new (std::nothrow) CNeoRequest*[fCapacity - fStep];
        if (items == nullptr) return;
        std::copy(fItems, fItems + fCount, items);
        delete[] fItems;
        fItems = items;
        fCapacity -= fStep;
    }
}

NeoAppBase::NeoAppBase() {
    TheNeoApp = this;
    if (!sHandlerInstalled) {
        sHandlerInstalled = true;
        PreviousNewHandler = std::set_new_handler(NeoOutOfMemoryHandler);
    }
}

NeoAppBase::~NeoAppBase() {
    ReleaseAllMetaClasses();
    for (auto& format : fFormats) format.reset();
    if (TheNeoApp == this) TheNeoApp = nullptr;
}

void NeoAppBase::Notify(int32_t /*code*/) {}

CNeoFormat* NeoAppBase::MakeFormat(CNeoStream* /*stream*/, bool /*forWriting*/, uint32_t formatVersion,
                                   uint32_t dataVersion) {
    for (int i = 0; i < kFormatCount; ++i) {
        const FormatRow& row = kFormatTable[i];
        if (row.formatVersion != formatVersion) continue;
        if (!fFormats[i]) {
            fFormats[i].reset(new (std::nothrow) CNeoFormat(dataVersion, formatVersion, true, true, row.partKeyStored,
                                                            row.partElementStored, 16, row.slotsPerClassEntry, 4, 4,
                                                            4));
        }
        return fFormats[i].get();
    }
    return nullptr;
}

uint32_t NeoAppBase::CurrentDataVersion(CNeoObjectStore* /*database*/) { return 0; }

int32_t NeoAppBase::PurgeMemory(int32_t bytes) { return PurgeDatabases(bytes); }

NeoApp::NeoApp() {
    // A 64-bit process has far more address space than the cap.
    PersistentMemoryBudget = BudgetFor(std::numeric_limits<uint64_t>::max());
    TheNeoApp = this;
}

NeoApp::~NeoApp() {
    if (fRequests != nullptr) {
        CNeoRequestList* requests = fRequests;
        fRequests = nullptr;
        for (int32_t i = 0; i < requests->Count(); ++i) delete requests->At(i);
        delete requests;
    }
    fDataFormat.reset();
    fOtherFormat.reset();
    if (TheNeoApp == this) TheNeoApp = nullptr;
}

int32_t NeoApp::BudgetFor(uint64_t availableVirtual) {
    const uint64_t threeQuarters = availableVirtual / 4 * 3 + availableVirtual % 4 * 3 / 4;
    return static_cast<int32_t>(std::min<uint64_t>(threeQuarters, kMaxBudget));
}

void NeoApp::Idle() {
    // The idle turn is an entry from outside the database: a failing request
    // stays in the list and its failure in the failure state.
    CNeoFailure::Try([this] { ProcessRequests(0); });
}

CNeoFormat* NeoApp::MakeFormat(CNeoStream* /*stream*/, bool /*forWriting*/, uint32_t formatVersion,
                               uint32_t dataVersion) {
    if (dataVersion == 0 || dataVersion == kDataVersion) {
        if (!fDataFormat) fDataFormat.reset(new (std::nothrow) CNeoAppFormat(kDataVersion, formatVersion));
        return fDataFormat.get();
    }
    if (!fOtherFormat) {
        fOtherFormat.reset(new (std::nothrow) CNeoAppFormat(dataVersion, formatVersion));
    } else {
        fOtherFormat->fDataVersion = dataVersion;
        fOtherFormat->fFormatVersion = formatVersion;
    }
    return fOtherFormat.get();
}

uint32_t NeoApp::CurrentDataVersion(CNeoObjectStore* /*database*/) { return kDataVersion; }

bool NeoApp::AddRequest(CNeoRequest* request) {
    if (fRequests == nullptr) {
        fRequests = CNeoFailure::FailIfNull(CNeoRequestList::Create());
    }
    if (!fRequests->Append(request)) CNeoFailure::Fail(CNeoFailure::kMemoryExhausted);
    return true;
}

void NeoApp::ProcessRequests(int32_t kind) {
    if (fRequests == nullptr) return;
    for (int32_t position = 0; fRequests != nullptr && position < fRequests->Count(); ++position) {
        CNeoRequest* request = fRequests->At(position);
        if (request->fBusy != 0 || (kind != 0 && kind != request->Kind())) continue;
        request->fBusy = 1;
        int32_t units = kWorkUnits;
        bool done = false;
        try {
            done = request->Perform(&units);
        } catch (...) {
            // A failure leaves the request in the list, ready to be offered again.
            if (fRequests != nullptr && fRequests->IndexOf(request) >= 0) request->fBusy = 0;
            throw;
        }
        if (fRequests == nullptr) return;
        // Perform may have added or removed requests: find this one again.
        // A request that withdrew itself is gone already.
        const int32_t now = fRequests->IndexOf(request);
        if (now < 0) continue;
        request->fBusy = 0;
        position = now;
        if (done) {
            fRequests->RemoveAt(position);
            --position;
            delete request;
        }
    }
    if (fRequests != nullptr && fRequests->Count() == 0) {
        delete fRequests;
        fRequests = nullptr;
    }
}

void NeoApp::RemoveRequest(CNeoRequest* request) {
    if (fRequests == nullptr) return;
    const int32_t index = fRequests->IndexOf(request);
    if (index < 0) return;
    fRequests->RemoveAt(index);
    delete request;
}

int32_t NeoApp::PurgeMemory(int32_t bytes) {
    PurgeDatabases(bytes);
    return 1;
}

int32_t PurgeDatabases(int32_t bytes) {
    int32_t answer = bytes;
    WalkRing(bytes, &answer);
    return answer;
}

bool PurgeDatabasesFreed(int32_t bytes) {
    int32_t answer = 0;
    return WalkRing(bytes, &answer);
}

void NeoOutOfMemoryHandler() {
    // With no database in the ring nothing can be freed: only a database that
    // reports success makes the allocation worth trying again.
    if (PurgeDatabasesFreed(kMinimumPurge)) return;
    if (PreviousNewHandler != nullptr) {
        PreviousNewHandler();
        return;
    }
    throw std::bad_alloc();
}

void NotifyNeoApp(int32_t code) {
    if (TheNeoApp != nullptr) TheNeoApp->Notify(code);
}
