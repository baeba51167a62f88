/*
 * Runs a caller's function on an object database, opened either from a host file or from bytes
 * held in memory, and puts failure codes into words. Both ways install a database file system,
 * open a store on drive C: inside a failure frame and bring the earlier file system back at the
 * end. The open's own answer and the failure code come back separately, so a caller has to look at
 * both before trusting that body ran.
 */
#include "tools/kestro-db-src/DatabaseTool.h"

#include "objectdb/base/FailureFrame.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/Location.h"
#include "objectdb/classes/Query.h"
#include "objectdb/classes/SubclassIndex.h"
#include "objectdb/file/FileStream.h"
#include "objectdb/file/MemoryFile.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/indexes/Inode.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/ULongIndex.h"
#include "objectdb/lists/PartManager.h"
#include "objectdb/lists/PersistentList.h"
#include "objectdb/objects/BlobData.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/objects/PersistentMemory.h"
#include "objectdb/store/ObjectStore.h"

HostDatabaseFolder::HostDatabaseFolder(const std::filesystem::path& folder) {
    kestro::host::DriveInfo drive;
    drive.letter = 'C';
    drive.type = kestro::host::DriveType::Fixed;
    // An empty path, as the parent of a bare file name is, stands for the current folder.
    drive.hostFolder = folder.empty() ? std::filesystem::path(".") : folder;
    fMounted = fFiles.Mount(drive);
    // Installed even when the mount failed, so the destructor can restore the earlier one without
    // asking. Objects of this class must end in the reverse order of their creation.
    fPrevious = SetDatabaseFileSystem(&fFiles);
}

HostDatabaseFolder::~HostDatabaseFolder() { SetDatabaseFileSystem(fPrevious); }

HostFileName SplitHostPath(const std::filesystem::path& path) {
    HostFileName split;
    // Made absolute first so that the folder part is filled in: in /work, "a.hdb" splits into
    // "/work" and "a.hdb".
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    split.fFolder = absolute.parent_path();
    split.fName = absolute.filename().string();
    return split;
}

std::string DescribeFailure(int32_t code) {
    const SourcePlace& where = CNeoFailure::LastWhere();
    // The recorded place belongs to the last failure, so it is used only when code is that same
    // failure and a line was recorded.
    if (code == CNeoFailure::kBadData && code == CNeoFailure::LastCode() && where.fLine != 0) {
        return "bad data found at " + std::string(where.fFile) + ":" + std::to_string(where.fLine);
    }
    switch (code) {
        case CNeoFailure::kMemoryExhausted: return "out of memory";
        case CNeoFailure::kUnhandledType: return "a stored type that is not handled";
        case CNeoFailure::kUnregisteredClass: return "an object of a class that is not registered";
        case CNeoFailure::kBadData: return "bad data";
        case CNeoFailure::kNoSuchObject: return "an object that is not there";
        case CNeoFailure::kNoFormat: return "a layout that is not read";
        default: break;
    }
    return "object database failure " + std::to_string(code);
}

int32_t WithHostDatabase(const std::filesystem::path& path, bool create, int16_t& openCode, std::string& message,
                         const std::function<void(CNeoObjectStore&)>& body) {
    const HostFileName file = SplitHostPath(path);
    HostDatabaseFolder folder(file.fFolder);
    if (!folder.Mounted()) {
        message = "cannot reach the folder " + file.fFolder.string();
        return CNeoFailure::kBadData;
    }
    openCode = 0;
    return CNeoFailure::Try([&] {
        ClosingObjectStore store;
        store.SetFileName(HostDatabaseFolder::WindowsPath(file.fName).c_str());
        if (create) store.Create();
        openCode = store.Open(create ? kGenericRead | kGenericWrite : kGenericRead, create);
        // Leaves the frame without a failure: the result is 0 and only openCode tells that body
        // was skipped.
        if (openCode != 0) return;
        body(store);
        store.Close(false);
    });
}

int32_t WithDatabaseBytes(std::vector<uint8_t> bytes, int16_t& openCode,
                          const std::function<void(CNeoObjectStore&)>& body) {
    constexpr const char* kPath = "C:\\DATABASE.HDB";
    MemoryFileSystem files;
    files.Add(kPath, std::move(bytes));
    kestro::host::FileSystem* previous = SetDatabaseFileSystem(&files);
    openCode = 0;
    const int32_t failed = CNeoFailure::Try([&] {
        ClosingObjectStore store;
        store.SetFileName(kPath);
        openCode = store.Open(kGenericRead, false);
        if (openCode != 0) return;
        body(store);
        store.Close(false);
    });
    // The installed pointer refers to the local files, so it has to be replaced before this
    // function returns. A database failure in body has become a code by now and does not skip this
    // line.
    SetDatabaseFileSystem(previous);
    return failed;
}
