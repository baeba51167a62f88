#include "content/EngineClasses.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/ObjectRef.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/objects/Persist.h"
#include "tests/objectdb/RegistrySnapshot.h"

namespace KESTRO_UNITY_ID {

class EngineClassesTest : public testing::Test {
protected:
    RegistrySnapshot fSnapshot;
};

// Start-up replaces the ID list class the database registered for itself,
// and every engine class is there under its name, with its record, making
// objects that answer its id.
TEST_F(EngineClassesTest, EveryClassIsRegisteredWithItsRecord) {
    ASSERT_TRUE(RegisterPersistentClasses());
    const CNeoMetaClass* databaseIdList = CNeoMetaClass::FromClassId(11);
    std::string failure;
    ASSERT_TRUE(RegisterPersistentClasses(&failure)) << failure;
    EXPECT_NE(CNeoMetaClass::FromClassId(11), databaseIdList);
    EXPECT_STREQ(CNeoMetaClass::FromClassId(11)->Name(), "CNeoIDList");
    EXPECT_STREQ(CNeoMetaClass::FromClassId(30)->Name(), "PersistentList");

    std::set<int32_t> ids;
    for (const EngineClass& row : EngineClassTable()) {
        SCOPED_TRACE(row.fName);
        EXPECT_TRUE(ids.insert(row.fClassId).second);
        EXPECT_TRUE(row.fClassId >= 39 && row.fClassId <= 92);
        const CNeoMetaClass* meta = CNeoMetaClass::FromClassId(row.fClassId);
        ASSERT_NE(meta, nullptr);
        EXPECT_STREQ(meta->Name(), row.fName);
        EXPECT_EQ(RecordShapeFor(row.fClassId), &row.fRecord());
        ObjectRef<CNeoPersist> object(row.fFactory(), kAdoptRef);
        EXPECT_EQ(object->ClassId(), row.fClassId);
    }
    for (int32_t unused : {48, 63, 69}) EXPECT_EQ(ids.count(unused), 0u);
}

const RecordShape& NoRecord() {
    static constexpr RecordDescription<CNeoPersist, 0> kRecord{{}};
    return kRecord;
}

// A class that can't take its place makes registration fail, naming it; the
// others are registered all the same.
TEST_F(EngineClassesTest, AClassThatDoesNotRegisterIsNamed) {
    const EngineClass rows[] = {
        {101, "KVOutOfRange", []() -> CNeoPersist* { return nullptr; }, &NoRecord},
        {38, "KVInRange", []() -> CNeoPersist* { return nullptr; }, &NoRecord},
    };
    std::string failure;
    EXPECT_FALSE(RegisterEngineClasses(rows, &failure));
    EXPECT_NE(failure.find("KVOutOfRange (101)"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("KVInRange"), std::string::npos) << failure;
    ASSERT_NE(CNeoMetaClass::FromClassId(38), nullptr);
    EXPECT_STREQ(CNeoMetaClass::FromClassId(38)->Name(), "KVInRange");
}

}  // namespace
