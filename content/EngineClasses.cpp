/*
 * Lists the engine's stored classes and registers them with the object database, so that objects
 * can be made from the class ids found in a file. Each table row carries an id, a name, a factory
 * and a function giving the record description. RegisterPersistentClasses is the full sequence:
 * the database's own classes, then the two list classes, then the table's rows. For each row a
 * metaclass and a record shape are registered, and the registry is then asked what it holds under
 * that id; rows that don't check out are gathered into one message.
 */
#include "content/EngineClasses.h"

#include <cstring>
#include <new>
#include <vector>

#include "content/IdListClasses.h"
#include "content/KVAction.h"
#include "content/KVAssetCategory.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVCharacter.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVEnabled.h"
#include "content/KVGameState.h"
#include "content/KVHotSpot.h"
#include "content/KVIFaceLayout.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVInterfaceItem.h"
#include "content/KVName.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVPhoto.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVStdAction.h"
#include "content/KVTitle.h"
#include "content/KVTrigger.h"
#include "content/KVValueObjects.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/indexes/IDList.h"
#include "objectdb/lists/DatabaseClasses.h"
#include "objectdb/lists/PersistentList.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/objects/Persist.h"

std::span<const EngineClass> EngineClassTable() {
    // Built once, on the first call, and never changed afterwards, so the returned span and
    // pointers to its rows stay valid for later callers. A new stored class needs a row here to be
    // registered and to have its name found by EngineClassName.
    static const std::vector<EngineClass> table = {
        DescribeEngineClass<KVTitle>("KVTitle"),
        DescribeEngineClass<KVNode>("KVNode"),
        DescribeEngineClass<KVLocaton>("KVLocaton"),
        DescribeEngineClass<KVViewPoint>("KVViewPoint"),
        DescribeEngineClass<KVView>("KVView"),
        DescribeEngineClass<KVCharacter>("KVCharacter"),
        DescribeEngineClass<KVCharView>("KVCharView"),
        DescribeEngineClass<KVCharViewList>("KVCharViewList"),
        DescribeEngineClass<KVName>("KVName"),
        DescribeEngineClass<KVConversation>("KVConversation"),
        DescribeEngineClass<KVConversationList>("KVConversationList"),
        DescribeEngineClass<KVNav>("KVNav"),
        DescribeEngineClass<KVNav_List>("KVNav_List"),
        DescribeEngineClass<KVAssetRef>("KVAssetRef"),
        DescribeEngineClass<KVAssetRefList>("KVAssetRefList"),
        DescribeEngineClass<KVExplorable>("KVExplorable"),
        DescribeEngineClass<KVExplorableList>("KVExplorableList"),
        DescribeEngineClass<KVHotSpot>("KVHotSpot"),
        DescribeEngineClass<KVHotSpotList>("KVHotSpotList"),
        DescribeEngineClass<KVStdHotSpotList>("KVStdHotSpotList"),
        DescribeEngineClass<KVAssetCategory>("KVAssetCategory"),
        DescribeEngineClass<KVCursor>("KVCursor"),
        DescribeEngineClass<KVDefaultCursors>("KVDefaultCursors"),
        DescribeEngineClass<KVDefaultHotSpots>("KVDefaultHotSpots"),
        DescribeEngineClass<KVAction>("KVAction"),
        DescribeEngineClass<KVActionList>("KVActionList"),
        DescribeEngineClass<KVBlob>("KVBlob"),
        DescribeEngineClass<KVPlayer>("KVPlayer"),
        DescribeEngineClass<KVEnabled>("KVEnabled"),
        DescribeEngineClass<KVActionIcon>("KVActionIcon"),
        DescribeEngineClass<KVEmotionIcon>("KVEmotionIcon"),
        DescribeEngineClass<KVEvidenceIcon>("KVEvidenceIcon"),
        DescribeEngineClass<KVIdeaIcon>("KVIdeaIcon"),
        DescribeEngineClass<KVInventory>("KVInventory"),
        DescribeEngineClass<KVIdeaMap>("KVIdeaMap"),
        DescribeEngineClass<KVIdeaMapList>("KVIdeaMapList"),
        DescribeEngineClass<KVIFaceLayout>("KVIFaceLayout"),
        DescribeEngineClass<KVInterfaceItem>("KVInterfaceItem"),
        DescribeEngineClass<KVString>("KVString"),
        DescribeEngineClass<KVTrigger>("KVTrigger"),
        DescribeEngineClass<KVTriggerList>("KVTriggerList"),
        DescribeEngineClass<KVVariable>("KVVariable"),
        DescribeEngineClass<KVStdAction>("KVStdAction"),
        DescribeEngineClass<KVStdActionList>("KVStdActionList"),
        DescribeEngineClass<KVConversationHistory>("KVConversationHistory"),
        DescribeEngineClass<KVGameState>("KVGameState"),
        DescribeEngineClass<KVPDANotes>("KVPDANotes"),
        DescribeEngineClass<KVPhoto>("KVPhoto"),
        DescribeEngineClass<KVEmail>("KVEmail"),
        DescribeEngineClass<KVEmailRead>("KVEmailRead"),
        DescribeEngineClass<KVEmailPending>("KVEmailPending"),
    };
    return table;
}

const char* EngineClassName(int32_t classId) {
    // A linear search, which ends at the first row with the id; an id that isn't in the table
    // gives null, so callers must check before using the name as text.
    for (const EngineClass& row : EngineClassTable()) {
        if (row.fClassId == classId) return row.fName;
    }
    return nullptr;
}

void RegisterKitListClasses() {
    RegisterIDListClass();
    RegisterPersistentListClass();
}

// Goes through all the classes even after one has failed, so that the message names each one found
// missing. The result is true only when none is; an empty span also gives true.
bool RegisterEngineClasses(std::span<const EngineClass> classes, std::string* failure) {
    std::string missing;
    for (const EngineClass& engineClass : classes) {
        // The try block sits inside the loop, so running out of memory for one class doesn't keep
        // the following ones from being registered.
        try {
            // Constructing the metaclass is what offers it to the registry; the lookup by id
            // afterwards shows whether this very object was accepted.
            auto* meta = new CNeoMetaClass(engineClass.fClassId, CNeoPersist::kClassId, engineClass.fName,
                                           engineClass.fFactory, nullptr, kNeoNullTag);
            // The registry owns what it took; an id it refuses leaves the
            // metaclass to us.
            if (CNeoMetaClass::FromClassId(engineClass.fClassId) != meta) delete meta;
            RegisterRecordShape(engineClass.fClassId, &engineClass.fRecord());
        } catch (const std::bad_alloc&) {
            // Checked below with the others.
        }
        // Looks the id up again instead of using the pointer from the try block, which is out of
        // scope here and may have been deleted.
        const CNeoMetaClass* meta = CNeoMetaClass::FromClassId(engineClass.fClassId);
        // The name is compared as well, because the id may be held by a different class. An id
        // already registered under the same name passes, so a repeated call isn't reported as a
        // failure for that reason.
        if (meta == nullptr || std::strcmp(meta->Name(), engineClass.fName) != 0) {
            // The separator goes before each name except the first, giving a list of the form
            // "name (id), name (id)".
            missing += missing.empty() ? "" : ", ";
            missing += engineClass.fName;
            missing += " (" + std::to_string(engineClass.fClassId) + ")";
        }
    }
    if (missing.empty()) return true;
    // The text is written only on failure; on success the caller's string keeps its old contents,
    // and a null pointer means that no text is wanted.
    if (failure != nullptr) *failure = "could not register the stored classes " + missing;
    return false;
}

bool RegisterPersistentClasses(std::string* failure) {
    RegisterDatabaseClasses();
    RegisterKitListClasses();
    // The result speaks for the table's classes alone; the two calls before it report nothing back
    // here.
    return RegisterEngineClasses(EngineClassTable(), failure);
}
