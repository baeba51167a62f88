// Icons in content files of the data versions before and after the second
// cursor joined the record (data version 4): what the game reads from them,
// what a revert leaves, and what is written back once the file is brought up
// to date.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/KVIcons.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

std::vector<uint8_t> U32s(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> bytes;
    for (uint32_t value : values) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    return bytes;
}

class IconFileTest : public WorldFixture, public testing::WithParamInterface<uint32_t> {
protected:
    // A content file of the parameter's data version holding one icon with
    // the ids 11 to 17 (the second cursor 15); answers the icon's id. The
    // database is closed afterwards.
    int32_t WriteIconFile() {
        int32_t id = 0;
        AsOlderBuild(0x501, GetParam(), [&] {
            WriteContentFile([&](GameStore& store) {
                ObjectRef<KVEvidenceIcon> icon(new KVEvidenceIcon(), kAdoptRef);
                icon->fNameId = 11;
                icon->fFirstAssetListId = 12;
                icon->fSecondAssetListId = 13;
                icon->fFirstCursorId = 14;
                icon->fSecondCursorId = 15;
                icon->fThirdAssetListId = 16;
                icon->fTriggerListId = 17;
                store.AddObject(icon.Get(), 1, 0);
                id = icon->fID;
            });
        });
        return id;
    }
    // The second cursor a file of the parameter's data version gives.
    int32_t StoredSecondCursor() const { return GetParam() >= 4 ? 15 : 0; }
    static void ExpectSixIds(const KVEvidenceIcon& icon) {
        EXPECT_EQ(icon.GetNameId(), 11);
        EXPECT_EQ(icon.GetFirstAssetListId(), 12);
        EXPECT_EQ(icon.GetSecondAssetListId(), 13);
        EXPECT_EQ(icon.GetFirstCursorId(), 14);
        EXPECT_EQ(icon.GetThirdAssetListId(), 16);
        EXPECT_EQ(icon.GetTriggerListId(), 17);
    }
};

TEST_P(IconFileTest, TheSecondCursorIsReadOnlyFromDataVersion4On) {
    const int32_t id = WriteIconFile();
    Open();
    {
        ObjectRef<KVEvidenceIcon> icon = Find<KVEvidenceIcon>(id);
        ASSERT_FALSE(icon.IsNull());
        ExpectSixIds(*icon.Get());
        EXPECT_EQ(icon->GetSecondCursorId(), StoredSecondCursor());
        icon->SetSecondCursorId(25);
    }
    // The file is now of the current data version: all seven ids are stored,
    // the second cursor last.
    EXPECT_EQ(StoredFields(KVEvidenceIcon::kClassId, id), U32s({11, 12, 13, 14, 16, 17, 25}));
    EXPECT_EQ(Find<KVEvidenceIcon>(id)->GetSecondCursorId(), 25);
}

// A file opened as it stands is read in its own data version; a revert
// brings back what the record holds, and an older record holds no second
// cursor.
TEST_P(IconFileTest, ARevertedIconHoldsWhatItsRecordHolds) {
    const int32_t id = WriteIconFile();
    fDatabase = std::make_unique<GameDatabase>(Path(String(kContentPath)));
    ASSERT_TRUE(GameDatabase::OpenStore(fDatabase->ContentStore(), GameDatabase::kModeRead));
    fDatabase->MakeCurrent();
    ObjectRef<KVEvidenceIcon> icon = Find<KVEvidenceIcon>(id);
    ASSERT_FALSE(icon.IsNull());
    icon->SetSecondCursorId(25);
    icon->SetTriggerListId(27);
    ASSERT_TRUE(icon->Revert());
    ExpectSixIds(*icon.Get());
    EXPECT_EQ(icon->GetSecondCursorId(), StoredSecondCursor());
}

INSTANTIATE_TEST_SUITE_P(DataVersions, IconFileTest, testing::Values(3u, 4u),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "DataVersion" + std::to_string(info.param);
                         });

}  // namespace
