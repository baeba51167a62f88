/*
 * Supplies what a file stream needs around it in a test: a file system, a database, a file
 * location and an attribute select. Each scope class swaps one global hook in and puts the former
 * one back on destruction, so scopes over the same hook must end in reverse order of creation.
 * MemoryStreamFixture opens a CNeoFileStream on a TestLocation over a memory file, and after each
 * test destroys the stream before checking that no transfer buffer or location is left. The live
 * counts are static, so tests in one process share them.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"

// Installs a file system for database files for its lifetime.
class DatabaseFilesScope {
public:
    explicit DatabaseFilesScope(kestro::host::FileSystem* files) : fPrevious(SetDatabaseFileSystem(files)) {}
    ~DatabaseFilesScope() { SetDatabaseFileSystem(fPrevious); }
    DatabaseFilesScope(const DatabaseFilesScope&) = delete;
    DatabaseFilesScope& operator=(const DatabaseFilesScope&) = delete;

private:
    kestro::host::FileSystem* fPrevious;
};

// A database as a stream sees it, recording what the stream passes to it.
class FakeStreamDatabase : public StreamDatabase {
public:
    uint32_t GetFileCreator() override { return fCreator; }
    uint32_t GetFileType() override { return fType; }
    void SetFileCreator(uint32_t code) override { fCreator = code; }
    void SetFileType(uint32_t code) override { fType = code; }
    uint32_t NewStreamLength() override { return fLength; }

    uint32_t fCreator = 0;
    uint32_t fType = 0;
    uint32_t fLength = 0;
};

// A file location over DatabaseFileSystem(), counted like the real ones. Every
// location made is counted in sLive, so that a test can see none is left.
class TestLocation : public StreamLocation {
public:
    explicit TestLocation(std::string path, uint32_t type = 0) : fPath(std::move(path)), fType(type) { ++sLive; }
    // The copy starts with one reference of its own and fCreatedWith unset, since neither is
    // copied. It must count itself because the destructor lowers sLive for copies too.
    TestLocation(const TestLocation& other)
        : StreamLocation(other), fPath(other.fPath), fType(other.fType), fDatabase(other.fDatabase) {
        ++sLive;
    }
    TestLocation& operator=(const TestLocation&) = delete;
    virtual ~TestLocation() { --sLive; }

    void RetainLocation() override { ++fRefs; }
    // The object deletes itself at zero, so one that is released this way must have been created
    // with new.
    void ReleaseLocation() override {
        if (--fRefs == 0) delete this;
    }
    StreamLocation* CloneLocation() override { return new TestLocation(*this); }
    uint32_t GetType() override { return fType; }
    void SetType(uint32_t type) override { fType = type; }
    StreamDatabase* OpenDatabase() override { return fDatabase; }
    void ForgetDatabase() override {
        fDatabase = nullptr;
        ++sForgotten;
    }
    std::string GetPath() override { return fPath; }
    std::string GetName() override {
        // In C:\T.DB the last backslash is at index 2, which gives T.DB; a path without a
        // backslash is its own name.
        const size_t slash = fPath.rfind('\\');
        return slash == std::string::npos ? fPath : fPath.substr(slash + 1);
    }
    bool Exists() override { return !fPath.empty() && DatabaseFileSystem().Exists(fPath); }
    void Create(uint32_t creator) override {
        fCreatedWith = creator;
        DatabaseFileSystem().Open(fPath, kestro::host::FileMode::CreateAlways);
    }
    void Delete() override { DatabaseFileSystem().Delete(fPath); }
    // Replaces the whole path, not just its last part. Null leaves it empty, and Exists then
    // answers false without asking the file system.
    void SetName(const char* name) override { fPath = name != nullptr ? name : ""; }

    static StreamLocation* Make(uint32_t type) {
        ++sMade;
        return new TestLocation("", type);
    }

    std::string fPath;
    uint32_t fType;
    StreamDatabase* fDatabase = nullptr;
    int fRefs = 1;
    // Keeps this value until Create is called, so that a test can tell a creator of 0 from no
    // call.
    uint32_t fCreatedWith = 0xFFFFFFFF;

    static inline int sLive = 0;
    // Raised by Make alone; locations built directly or by CloneLocation count only in sLive.
    static inline int sMade = 0;
    static inline int sForgotten = 0;
};

// Installs TestLocation's maker for its lifetime.
class TestLocationMakerScope {
public:
    TestLocationMakerScope() : fPrevious(StreamLocation::SetFileLocationMaker(&TestLocation::Make)) {}
    ~TestLocationMakerScope() { StreamLocation::SetFileLocationMaker(fPrevious); }
    TestLocationMakerScope(const TestLocationMakerScope&) = delete;
    TestLocationMakerScope& operator=(const TestLocationMakerScope&) = delete;

private:
    StreamLocation::FileLocationMaker fPrevious;
};

// An attribute select as the select classes store it: header, "matches
// everything" flag, and the value when it does not match everything.
class FakeSelect : public StreamSelect {
public:
    FakeSelect(uint32_t classTag, uint32_t kind, uint32_t mask, uint8_t flags, int32_t value)
        : fClassTag(classTag), fKind(kind), fMask(mask), fFlags(flags), fValue(value) {
        ++sLive;
    }
    ~FakeSelect() override { --sLive; }
    FakeSelect(const FakeSelect&) = delete;
    FakeSelect& operator=(const FakeSelect&) = delete;

    uint32_t SelectKind() const override { return fKind; }
    uint32_t SelectMatchMask() const override { return fMask; }
    uint8_t SelectFlags() const override { return fFlags; }
    void WriteSelect(CNeoStream* stream) override {
        stream->BeginSelect(fClassTag, this);
        // Bit 0 set means that everything matches and there is no value. ReadSelect follows the
        // same rule and reads a value only after a false flag.
        if ((fFlags & 1) == 0) stream->WriteLong(fValue, NeoCode("obj2"));
        stream->EndSelect();
    }
    // Expects bit 0 of fFlags to be clear on entry, as Make leaves it: the flag read here can set
    // the bit but does not clear it.
    void ReadSelect(CNeoStream* stream, uint32_t kind, uint32_t mask) override {
        fKind = kind;
        fMask = mask;
        if (stream->ReadBoolean(NeoCode("mach"))) {
            fFlags |= 1;
        } else {
            fValue = stream->ReadLong(NeoCode("obj2"));
        }
    }

    static StreamSelect* Make(uint32_t classTag) {
        if (classTag != NeoCode("long") && classTag != NeoCode("ID  ")) return nullptr;
        return new FakeSelect(classTag, kNeoNullTag, 2, 0, 0);
    }

    uint32_t fClassTag;
    uint32_t fKind;
    uint32_t fMask;
    uint8_t fFlags;
    int32_t fValue;

    static inline int sLive = 0;
};

// Makes CNeoStream build its selects through FakeSelect::Make for its lifetime.
class SelectFactoryScope {
public:
    SelectFactoryScope() : fPrevious(CNeoStream::SetSelectFactory(&FakeSelect::Make)) {}
    ~SelectFactoryScope() { CNeoStream::SetSelectFactory(fPrevious); }
    SelectFactoryScope(const SelectFactoryScope&) = delete;
    SelectFactoryScope& operator=(const SelectFactoryScope&) = delete;

private:
    StreamSelectFactory fPrevious;
};

// Takes ints so that literals need no casts. Each keeps only its low eight bits: -1 becomes 0xFF
// and 256 becomes 0.
inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

// Whether any stream still holds one of the shared transfer buffers.
inline bool AnyIoBufferInUse() {
    for (int i = 0; i < IoBuffer::kCount; ++i) {
        if (IoBuffer::Pool(i)->fInUse != 0) return true;
    }
    return false;
}

// A file stream over the memory file C:\T.DB, opened read-write unless asked
// otherwise; at the end no transfer buffer may be left in use.
class MemoryStreamFixture : public testing::Test {
protected:
    void SetUp() override { fData = fFiles.Add("C:\\T.DB"); }
    void TearDown() override {
        // The stream has to go first, since while it lives it may still hold a buffer and its
        // location.
        fStream.reset();
        EXPECT_FALSE(AnyIoBufferInUse());
        EXPECT_EQ(TestLocation::sLive, 0);
    }

    CNeoFileStream& OpenStream(uint32_t access = kGenericRead | kGenericWrite) {
        fStream = std::make_unique<CNeoFileStream>(nullptr);
        auto* location = new TestLocation("C:\\T.DB");
        fStream->SetLocation(location);
        // Gives up the reference the location was constructed with, so that its life depends on
        // the stream alone; otherwise sLive would still be 1 in TearDown.
        location->ReleaseLocation();
        // A failed open is recorded, but the stream is returned all the same: the ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_EQ(CNeoFailure::Try([&] { fStream->Open(access); }), 0);
        return *fStream;
    }

    // Declared before fScope, so that the scope puts the former file system back before this one
    // is destroyed.
    MemoryFileSystem fFiles;
    DatabaseFilesScope fScope{&fFiles};
    std::shared_ptr<MemoryFileData> fData;
    std::unique_ptr<CNeoFileStream> fStream;
};

