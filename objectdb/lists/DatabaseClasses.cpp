/*
 * Calls the registration function of each database class in turn, then installs the memory budget
 * and the stored texts. The direct calls are themselves the references that make the linker keep
 * those files. The unsigned-long index may already have registered itself at start-up; its record
 * is then replaced here.
 */
#include "objectdb/lists/DatabaseClasses.h"

#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/Location.h"
#include "objectdb/classes/Query.h"
#include "objectdb/classes/SubclassIndex.h"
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
