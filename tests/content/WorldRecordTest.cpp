// The stored records of the world classes, byte for byte as the file holds
// them after the persistent prefix.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/IdListClasses.h"
#include "content/KVCharacter.h"
#include "content/KVCursor.h"
#include "content/KVNode.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

// An empty list that was never stored: count 0, no part position, part class
// 11, key tag "ID  ", order 1, append set, duplicates clear, part id 0.
constexpr const char* kEmptyList = "00000000 00000000 0000000B 49442020 00000001 FF 00 00000000";

// A way to make one object and the record it must leave in the file. The test stores the object,
// fetches the record by class and id, and compares it with the bytes spelled out in fHex.
struct GoldenCase {
    const char* fName;
    // A plain function pointer, so the lambdas in the table cannot capture anything; each builds
    // its object from constants.
    CNeoPersist* (*fMake)();
    // Hex digits grouped by field: two digits for a one-byte field, four for two bytes and eight
    // for four bytes. The spaces are for the reader.
    std::string fHex;
};

class WorldGoldenTest : public WorldFixture, public testing::WithParamInterface<GoldenCase> {};

TEST_P(WorldGoldenTest, StoresTheFieldsInTheirOrderAndWidths) {
    ObjectRef<CNeoPersist> object = Add(GetParam().fMake());
    // Class and id are what the record is looked up by, so both are copied before the reference is
    // dropped.
    const int32_t classId = object->ClassId();
    const int32_t id = object->fID;
    object.Reset();
    EXPECT_EQ(StoredFields(classId, id), Hex(GetParam().fHex));
}

// Fields are stored with the high byte first. The setters get different values within a case, so
// two swapped fields would change the expected bytes.
INSTANTIATE_TEST_SUITE_P(
    Records, WorldGoldenTest,
    testing::Values(
        GoldenCase{"NewCursor", []() -> CNeoPersist* { return new KVCursor(); }, "0000 0000 00000000 00000000"},
        GoldenCase{"CursorWithHotPointNameAndAssets",
                   []() -> CNeoPersist* {
                       // The point takes two bytes per coordinate: 3 becomes 0003 and -2 becomes
                       // FFFE in two's complement. The asset list id has four different bytes, so
                       // a wrong byte order would show.
                       auto* cursor = new KVCursor();
                       cursor->SetHotPoint(Point(3, -2));
                       cursor->SetNameId(12);
                       cursor->SetAssetListId(0x01020304);
                       return cursor;
                   },
                   "0003 FFFE 0000000C 01020304"},
        GoldenCase{"View",
                   []() -> CNeoPersist* {
                       // The constructor's argument is stored too, as the first field; the five
                       // list ids follow it.
                       auto* view = new KVView(1);
                       view->SetAssetListId(5);
                       view->SetCharViewListId(6);
                       view->SetNavListId(7);
                       view->SetExplorableListId(8);
                       view->SetTriggerListId(9);
                       return view;
                   },
                   "00000001 00000005 00000006 00000007 00000008 00000009"},
        GoldenCase{"Character",
                   []() -> CNeoPersist* {
                       auto* character = new KVCharacter();
                       character->SetNameId(12);
                       return character;
                   },
                   "0000000C"},
        // A player's record is a character's, byte for byte.
        GoldenCase{"Player",
                   []() -> CNeoPersist* {
                       auto* player = new KVPlayer();
                       player->SetNameId(12);
                       return player;
                   },
                   "0000000C"},
        GoldenCase{"CharViewList", []() -> CNeoPersist* { return new KVCharViewList(); }, kEmptyList},
        GoldenCase{"NavList", []() -> CNeoPersist* { return new KVNav_List(); }, kEmptyList},
        GoldenCase{"ExplorableList", []() -> CNeoPersist* { return new KVExplorableList(); }, kEmptyList},
        GoldenCase{"Node",
                   []() -> CNeoPersist* {
                       // A node's record begins with that of the list it is: 26 bytes for an empty
                       // list, then two ids of 4 bytes, 34 in all. Both strings hold whole bytes,
                       // so joining them without a space keeps the digit pairs aligned.
                       auto* node = new KVNode();
                       node->SetNameId(3);
                       node->SetTriggerListId(4);
                       return node;
                   },
                   std::string(kEmptyList) + "00000003 00000004"},
        GoldenCase{"Location",
                   []() -> CNeoPersist* {
                       // After the 26 bytes of the list come three ids and the flag, which takes a
                       // single byte: 39 bytes in all.
                       auto* location = new KVLocaton();
                       location->SetNameId(3);
                       location->SetAssetListId(4);
                       location->SetTriggerListId(5);
                       location->SetFlag(1);
                       return location;
                   },
                   std::string(kEmptyList) + "00000003 00000004 00000005 01"},
        GoldenCase{"ViewPoint",
                   []() -> CNeoPersist* {
                       // The position lies between the list and the ids, with two bytes per
                       // coordinate: 320 is 0140 and 200 is 00C8.
                       auto* viewPoint = new KVViewPoint();
                       viewPoint->SetPosition(Point(320, 200));
                       viewPoint->SetNameId(3);
                       viewPoint->SetTriggerListId(4);
                       return viewPoint;
                   },
                   std::string(kEmptyList) + "0140 00C8 00000003 00000004"}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.fName); });

}  // namespace
