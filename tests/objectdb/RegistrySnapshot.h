#pragma once

#include <vector>

#include "objectdb/base/MetaClass.h"
#include "objectdb/lists/RecordFields.h"

// Keeps the metaclasses registered when it is made (other suites' static
// registrations) alive through a test that empties or changes the registry,
// and puts exactly those back afterwards, with the record descriptions
// registered beside them; whatever the test left registered is released.
class RegistrySnapshot {
public:
    RegistrySnapshot() {
        for (int32_t id = CNeoMetaClass::kFirstClassId; id <= CNeoMetaClass::kLastClassId; ++id) {
            fShapes.push_back(RecordShapeFor(id));
            if (CNeoMetaClass* meta = CNeoMetaClass::FromClassId(id)) {
                meta->Retain();
                fSaved.push_back(meta);
            }
        }
    }
    ~RegistrySnapshot() {
        ReleaseAllMetaClasses();
        for (int32_t id = CNeoMetaClass::kFirstClassId; id <= CNeoMetaClass::kLastClassId; ++id) {
            RegisterRecordShape(id, fShapes[static_cast<size_t>(id - CNeoMetaClass::kFirstClassId)]);
        }
        for (CNeoMetaClass* meta : fSaved) {
            CNeoMetaClass::Register(meta);
            meta->Release();
        }
    }
    RegistrySnapshot(const RegistrySnapshot&) = delete;
    RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;

private:
    std::vector<CNeoMetaClass*> fSaved;
    std::vector<const RecordShape*> fShapes;
};
