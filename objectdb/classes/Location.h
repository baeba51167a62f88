#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "objectdb/file/ContainerStream.h"
#include "objectdb/objects/BlobData.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/objects/ObjectDatabase.h"

class CNeoContainerLocation;
class CNeoFormat;

// A reference to a container location (class -39) held by a database or a class
// entry: the object when loaded, its ID in the holder's database, and the
// holder that is told when the ID changes.
struct LocationRef {
    ObjectRef<CNeoPersist> fObject;
    int32_t fID = 0;
    CNeoPersist* fHolder = nullptr;

    // Holds object counted and releases the previous one; the ID is left.
    void Set(CNeoPersist* object);
    // The location object; when only the ID is known it is fetched (class -39,
    // subclasses included) from the holder's database, else from the current
    // one, and kept. Null when there is none or it can't be found.
    CNeoContainerLocation* Get();
    // Copies the object's ID into fID and tells the holder (event 2).
    void SyncID();
    // Brings the ID up to date (the holder is told only when it changed), then
    // releases and forgets the object; the ID stays. Answers true.
    bool Drop();
};

// How a location reaches the database it names. The store, a layer above,
// finds the open databases and makes new ones: it installs itself as the
// opener when the program starts.
class DatabaseOpener {
public:
    // The open database whose stream's location equals location, with one
    // reference added for the caller; null when there is none.
    static ObjectDatabase* FindDatabase(StreamLocation* location) {
        return sOpener != nullptr ? sOpener->Find(location) : nullptr;
    }
    // A new closing database, or null when it can't be allocated.
    static ObjectDatabase* NewDatabase() { return sOpener != nullptr ? sOpener->New() : nullptr; }

    static inline DatabaseOpener* sOpener = nullptr;

protected:
    virtual ObjectDatabase* Find(StreamLocation* location) = 0;
    virtual ObjectDatabase* New() = 0;
    ~DatabaseOpener() = default;
};

// Where a database lives (class -38, parent 1, abstract): a persistent object so
// that one database can record where another one is.
//
// Stored record: the persistent prefix, then the type as a 32-bit value.
class CNeoLocation : public CNeoPersist {
public:
    static constexpr int32_t kClassId = -38;
    static constexpr uint32_t kTypeTag = NeoCode("typn");

    explicit CNeoLocation(uint32_t type = 0) : fType(type) {}
    ~CNeoLocation() override = default;

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    void CopyFrom(CNeoPersist* other) override;

    // Offers the user to pick another file; true when a new one was chosen.
    virtual bool AskForFile(const char* prompt) = 0;
    // The last component of the location's path.
    virtual std::string GetName() = 0;
    virtual bool Equals(CNeoLocation* other) = 0;

    // This location when it is stored in database, else the stored location
    // (class -38 or a subclass) of database that Equals it; one reference for
    // the caller. Null when there is none.
    CNeoLocation* FindLocationIn(ObjectDatabase* database);
    // As FindLocationIn, but a missing one is added to database as a copy of
    // this one; without a database a copy is answered. Counted for the caller.
    CNeoLocation* LocationIn(ObjectDatabase* database);

    uint32_t fType;
};

// The location of a database as another database (its container) records it
// (class -39, parent -38, abstract): the database ID it must have, the link to
// the opened database and the database ID check. Streams hold it as their
// location.
//
// Stored record: the location's, then required and prompt as booleans, the
// close mode's low byte and the target database ID (7 bytes, 8 reserved).
class CNeoContainerLocation : public CNeoLocation, public StreamLocation {
public:
    static constexpr int32_t kClassId = -39;
    static constexpr uint32_t kRequiredTag = NeoCode("Requ");
    static constexpr uint32_t kPromptTag = NeoCode("Prom");
    static constexpr uint32_t kCloseModeTag = NeoCode("Clos");
    static constexpr uint32_t kTargetTag = NeoCode("Targ");
    static constexpr const char* kIncorrectIdText = " has an incorrect database ID. Please choose another.";
    static constexpr size_t kPromptCapacity = 255;

    explicit CNeoContainerLocation(uint32_t type = 0, uint16_t closeMode = 0);
    // Lets go of the database with the close mode.
    ~CNeoContainerLocation() override;

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    // Takes a counted reference to the other's database and lets go of its own.
    void CopyFrom(CNeoPersist* other) override;

    std::string GetName() override = 0;
    void Create(uint32_t creator) override = 0;
    bool Exists() override = 0;
    // The object search of the database that GetCheckedDatabase answers; null
    // when it answers none.
    virtual CNeoPersist* FindObject(int32_t classId, DatabaseSelect* key, bool deep, CNeoFindVisitor visitor,
                                    void* data, int16_t argument);
    std::string GetPath() override = 0;
    // A new stream of this location for database, owned by the caller.
    virtual CNeoContainerStream* NewStream(ObjectDatabase* database) = 0;
    void Delete() override = 0;

    // The database reached through this location: the one it holds, else an
    // open database of an equal location (the location then holds it, counted).
    // When none is open and create is true, a new database is made for the
    // location unless the location names a file outside the install and user
    // data folders. Null when there is none.
    ObjectDatabase* GetDatabase(bool create);
    // The database ID check: the database of this location, opened when needed,
    // when its ID is the target (a target of 0 takes the first database's ID).
    // Null when there is none, when its file does not exist (no file is made
    // for a location), when it fails to open, or when the ID differs and no
    // other file is chosen.
    ObjectDatabase* GetCheckedDatabase();
    // Searches classId for the object with the ID value (deep when flag is set).
    CNeoPersist* FindObjectByKey(int32_t classId, int32_t value, bool flag);
    // Records the database whose stream this location belongs to, and its ID,
    // without holding it (the database owns the stream that owns the location).
    void RecordDatabase(ObjectDatabase* database);
    // Lets go of the database: a held one is released with the close mode.
    void LetGoOfDatabase();
    // The database this location names, when it is known (not the database
    // the location object itself lives in, which Database() answers).
    ObjectDatabase* TargetDatabase() const { return fDatabase; }

    // Whether a path may be opened for a location read from a file: one on
    // the install (C:) or user data (U:) drive, or a relative path while the
    // current folder lies on one of them.
    static bool IsReachablePath(const std::string& path);

    // --- StreamLocation.
    void RetainLocation() override { AddRef(); }
    void ReleaseLocation() override { ReleaseRef(); }
    StreamLocation* CloneLocation() override;
    uint32_t GetType() override { return fType; }
    void SetType(uint32_t type) override { fType = type; }
    StreamDatabase* OpenDatabase() override;
    void ForgetDatabase() override;

    uint8_t fRequired = 1;
    uint8_t fPrompt = 0;
    uint16_t fCloseMode;
    uint32_t fTarget = 0;
    ObjectDatabase* fDatabase = nullptr;
    // Whether fDatabase carries a reference of this location.
    bool fHoldsDatabase = false;

private:
    // Release flags for a database the check gives up: close and destroy.
    static constexpr uint16_t kAbandonFlags = 3;

    void HoldDatabase(ObjectDatabase* database, bool counted);
    // Gives up the database: a held one is released, closed and destroyed
    // when no one else holds it.
    void Abandon();
};

// A location that is a file (class -40, parent -39), named by a "file://" text
// stored as a data block; the Windows path is derived from it.
//
// Stored record: the container location's, then one byte and the file-name
// block's mark and length. The text lies in the block's own extent.
class CNeoFileLocation : public CNeoContainerLocation {
public:
    static constexpr int32_t kClassId = -40;
    static constexpr const char* kScheme = "file://";
    static constexpr const char* kDeleteFailed = "File delete failed!";
    static constexpr const char* kCreateFailed = "File create failed!";
    static constexpr const char* kCloseFailed = "File close failed!";

    explicit CNeoFileLocation(uint32_t type = 0, uint16_t closeMode = 0);
    ~CNeoFileLocation() override;

    static CNeoPersist* New();

    int32_t ClassId() const override { return kClassId; }
    int32_t StoredLength(const CNeoFormat* format) override;
    // Reading clears the path, which is rebuilt from the file name on use.
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    void CopyFrom(CNeoPersist* other) override;
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    void AddToFile() override;
    void RemoveFromFile() override;
    bool Revert() override;
    bool CanPurge(int32_t amount) override;
    bool Purge(int32_t& amount) override;

    // Answers false: no file is chosen.
    bool AskForFile(const char* prompt) override;
    std::string GetName() override;
    // Same class, equal paths, and (when this one is required) targets that
    // agree; a target of 0 agrees with any.
    bool Equals(CNeoLocation* other) override;
    // Replaces the file by an empty one.
    void Create(uint32_t creator) override;
    bool Exists() override;
    std::string GetPath() override;
    CNeoContainerStream* NewStream(ObjectDatabase* database) override;
    void Delete() override;
    // The path is the name as given; the file name is "file://" and the name.
    void SetName(const char* name) override;

    uint8_t fSpareByte = 0;
    // "file://" followed by the path, with its terminating 0.
    CNeoBlobData fFileName;
    // The Windows path, a cache of the file name; current when fPathCurrent.
    std::string fPath;
    bool fPathCurrent = true;

private:
    void BuildPath();
};

// Registers classes -38, -39 and -40 and installs the maker of the file
// locations that streams make. Done at start-up; a test that emptied the
// registry does it again.
void RegisterLocationClasses();

// The container location (class -39, subclasses included) with the ID id in
// database, counted for the caller; null when there is none or the object
// found is not a location.
CNeoContainerLocation* FetchContainerLocation(ObjectDatabase* database, int32_t id);
