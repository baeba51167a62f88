#include "tools/kestro-db-src/DatabaseTool.h"

#include "objectdb/BlobData.h"
#include "objectdb/ClassIndex.h"
#include "objectdb/FileStream.h"
#include "objectdb/FreeList.h"
#include "objectdb/IDList.h"
#include "objectdb/Inode.h"
#include "objectdb/KeyIndex.h"
#include "objectdb/Location.h"
#include "objectdb/PartManager.h"
#include "objectdb/Persist.h"
#include "objectdb/PersistentList.h"
#include "objectdb/PersistentMemory.h"
#include "objectdb/Query.h"
#include "objectdb/SubclassIndex.h"
#include "objectdb/ULongIndex.h"

void RegisterDatabaseClasses() {
    RegisterPersistClass();
    RegisterBlobClass();
    RegisterClassIndexClass();
    RegisterSubclassClass();
    RegisterFreeListClass();
    RegisterInodeClass();
    RegisterKeyIndexClasses();
    RegisterULongIndexClass();
    RegisterIDListClass();
    RegisterLocationClasses();
    RegisterPersistentListClass();
    RegisterPartManagerClass();
    RegisterQueryClass();
    InstallPersistentMemoryBudget();
    InstallStoredText();
}

HostDatabaseFolder::HostDatabaseFolder(const std::filesystem::path& folder) {
    kestro::host::DriveInfo drive;
    drive.letter = 'C';
    drive.type = kestro::host::DriveType::Fixed;
    drive.hostFolder = folder.empty() ? std::filesystem::path(".") : folder;
    fMounted = fFiles.Mount(drive);
    fPrevious = SetDatabaseFileSystem(&fFiles);
}

HostDatabaseFolder::~HostDatabaseFolder() { SetDatabaseFileSystem(fPrevious); }

HostFileName SplitHostPath(const std::filesystem::path& path) {
    HostFileName split;
    const std::filesystem::path absolute = std::filesystem::absolute(path);
    split.fFolder = absolute.parent_path();
    split.fName = absolute.filename().string();
    return split;
}
