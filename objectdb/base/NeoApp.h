#pragma once

#include <cstdint>
#include <memory>
#include <new>

class CNeoFormat;
class CNeoObjectStore;
class CNeoStream;

// Deferred work that the application's idle turn and the databases carry out:
// a deferred return of file space to a database's free list (kind -5) and the
// like. Requests belong to the request list; a finished one is destroyed.
class CNeoRequest {
public:
    static constexpr int32_t kDeferredFree = -5;

    CNeoRequest() = default;
    virtual ~CNeoRequest() = default;
    CNeoRequest(const CNeoRequest&) = delete;
    CNeoRequest& operator=(const CNeoRequest&) = delete;

    virtual int32_t Kind() const { return 0; }
    // Does up to *units of work; true when the request is finished.
    virtual bool Perform(int32_t* units) = 0;

    uint8_t fBusy = 0;  // set while the request is being performed
};

// Holds one request and, when performed, withdraws it from the application's
// request list (which destroys it) or destroys it when it is not there.
class CNeoDisposeRequest : public CNeoRequest {
public:
    explicit CNeoDisposeRequest(CNeoRequest* object) : fObject(object) {}
    ~CNeoDisposeRequest() override;
    bool Perform(int32_t* units) override;

    CNeoRequest* fObject;
};

// A growable array of request pointers: capacity 4 at creation, grown and
// shrunk in steps of 4.
class CNeoRequestList {
public:
    static constexpr int32_t kStep = 4;

    // Null when the array cannot be allocated.
    static CNeoRequestList* Create();
    ~CNeoRequestList();
    CNeoRequestList(const CNeoRequestList&) = delete;
    CNeoRequestList& operator=(const CNeoRequestList&) = delete;

    int32_t Count() const { return fCount; }
    int32_t Capacity() const { return fCapacity; }
    CNeoRequest* At(int32_t index) const { return fItems[index]; }
    int32_t IndexOf(const CNeoRequest* request) const;
    // False, leaving the list as it was, when the growth cannot be allocated.
    bool Append(CNeoRequest* request);
    // Removes the item at index (not destroying it); later items move down.
    void RemoveAt(int32_t index);

    int32_t fStep = kStep;
    int32_t fCount = 0;
    int32_t fCapacity = 0;
    CNeoRequest** fItems = nullptr;

private:
    CNeoRequestList() = default;
};

// The application base of the object database: format descriptors, the data
// version, deferred requests and the entry of memory purging. The game's
// application derives from NeoApp; the platform side of the application
// (main window, message loop, finishing) belongs to the platform layer.
class NeoAppBase {
public:
    static constexpr int kFormatCount = 6;

    NeoAppBase();
    virtual ~NeoAppBase();
    NeoAppBase(const NeoAppBase&) = delete;
    NeoAppBase& operator=(const NeoAppBase&) = delete;

    // One idle turn of the application.
    virtual void Idle() {}
    virtual const char* ClassName() const { return "NeoApp"; }
    // The databases send 256 and 257 around a format conversion, 512 and 513
    // around an object conversion.
    virtual void Notify(int32_t code);
    // The descriptor for a format version, made on first request and kept
    // until the application goes; null for an unknown format version or
    // when it cannot be allocated.
    virtual CNeoFormat* MakeFormat(CNeoStream* stream, bool forWriting, uint32_t formatVersion,
                                   uint32_t dataVersion);
    virtual uint32_t CurrentDataVersion(CNeoObjectStore* database);
    virtual bool AddRequest(CNeoRequest* request) = 0;
    virtual void ProcessRequests(int32_t kind) = 0;
    virtual void RemoveRequest(CNeoRequest* request) = 0;
    virtual int32_t PurgeMemory(int32_t bytes);

    std::unique_ptr<CNeoFormat> fFormats[kFormatCount];  // 0x200, 0x300, 0x301, 0x400, 0x500, 0x501
};

class NeoApp : public NeoAppBase {
public:
    static constexpr int32_t kMaxBudget = 4194304;
    static constexpr uint32_t kDataVersion = 5;
    static constexpr int32_t kWorkUnits = 10;

    NeoApp();
    ~NeoApp() override;

    // Works off the requests.
    void Idle() override;
    // Two shared descriptors: one for data versions 0 and 5, made as data
    // version 5 with the format of the first request and never changed; one
    // for any other data version, re-stamped with each request's versions.
    CNeoFormat* MakeFormat(CNeoStream* stream, bool forWriting, uint32_t formatVersion,
                           uint32_t dataVersion) override;
    uint32_t CurrentDataVersion(CNeoObjectStore* database) override;
    // Appends the request; the list then owns it. Fails with code 12 when the
    // list or its growth cannot be allocated; the request then stays the
    // caller's. Answers true.
    bool AddRequest(CNeoRequest* request) override;
    // Performs every request that is not busy and whose kind is kind (all for
    // 0), destroying those that finish.
    void ProcessRequests(int32_t kind) override;
    // Removes and destroys the request when it is in the list.
    void RemoveRequest(CNeoRequest* request) override;
    // Asks the databases to purge; always answers true.
    int32_t PurgeMemory(int32_t bytes) override;

    // Three quarters of the available virtual memory, at most 4,194,304.
    static int32_t BudgetFor(uint64_t availableVirtual);

    CNeoRequestList* fRequests = nullptr;
    std::unique_ptr<CNeoFormat> fDataFormat;   // data versions 0 and 5
    std::unique_ptr<CNeoFormat> fOtherFormat;  // any other data version
};

// The application object while it lives, or null.
extern NeoAppBase* TheNeoApp;
// Tells the application object, when there is one, the notice code.
void NotifyNeoApp(int32_t code);

// The persistent-memory budget in bytes; 4,194,304 until the application
// object sets it.
extern int32_t PersistentMemoryBudget;
// The out-of-memory handler that was installed before the database's own.
extern std::new_handler PreviousNewHandler;

// Asks the databases of the ring, starting at the current one (or the ring
// head), to purge bytes until one reports success. Answers the last answer (0
// or 1), or bytes itself when there is no database at all.
int32_t PurgeDatabases(int32_t bytes);
// The same walk; true only when a database reported success.
bool PurgeDatabasesFreed(int32_t bytes);

// Failed heap allocations come here: the databases purge and the allocation
// is tried again; otherwise the earlier handler is asked, or the allocation
// fails.
void NeoOutOfMemoryHandler();
