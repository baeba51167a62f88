// The title's record across data versions: the node list that data version 1
// did not store, the date stored before the second text, and content of data
// version 1 brought up to date when it is opened.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "objectdb/base/Format.h"
#include "objectdb/indexes/ObjectServices.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/objectdb/FileCheckSupport.h"

namespace KESTRO_UNITY_ID {

constexpr uint32_t kYear2000 = 2451545;  // 1 January 2000 as a Julian day
constexpr uint32_t kFormat501 = 0x501;

// Fills every field of title with a value unlike its default; the three
// texts differ in length by one character each, so that their stored
// references tell them apart.
void Fill(KVTitle& title) {
    title.SetText1("A");
    title.SetText2("BB");
    title.SetText3("CCC");
    title.SetDate(Date(kYear2000));
    title.SetNameId(6);
    title.SetTriggerListId(7);
    title.SetNumber(8);
    title.SetRevision(9);
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) { return GetU32(bytes, at); }

class KVTitleTest : public WorldFixture {
protected:
    // A content file written by a build of dataVersion, holding a filled
    // title and then two nodes; answers their ids (title first) and the
    // title's record bytes after the prefix.
    std::vector<int32_t> WriteOlderContent(uint32_t dataVersion, std::vector<uint8_t>& titleFields) {
        std::vector<int32_t> ids;
        AsOlderBuild(kFormat501, dataVersion, [&] {
            uint32_t mark = 0;
            int32_t length = 0;
            WriteContentFile([&](GameStore& store) {
                ObjectRef<KVTitle> title(new KVTitle(), kAdoptRef);
                store.AddObject(title.Get(), 1, 0);
                Fill(*title.Get());
                ids.push_back(title->fID);
                for (int i = 0; i < 2; ++i) {
                    ObjectRef<KVNode> node(new KVNode(), kAdoptRef);
                    store.AddObject(node.Get(), 1, 0);
                    ids.push_back(node->fID);
                }
                store.Commit(false);
                mark = title->fMark;
                length = title->StoredLength(store.GetWriteFormat());
            });
            const std::vector<uint8_t> bytes = FileBytes();
            ASSERT_LE(mark + static_cast<uint32_t>(length), bytes.size());
            titleFields.assign(bytes.begin() + mark + 6, bytes.begin() + mark + length);
        });
        return ids;
    }

    // The title's fields as the file now holds them.
    static void ExpectFilled(KVTitle& title) {
        EXPECT_STREQ(title.GetText1().Text(), "A");
        EXPECT_STREQ(title.GetText2().Text(), "BB");
        EXPECT_STREQ(title.GetText3().Text(), "CCC");
        EXPECT_EQ(title.GetDate().Value(), kYear2000);
        EXPECT_EQ(title.GetNameId(), 6u);
        EXPECT_EQ(title.GetTriggerListId(), 7u);
        EXPECT_EQ(title.GetNumber(), 8u);
        EXPECT_EQ(title.GetRevision(), 9u);
    }

    // The ids of the title's nodes in list order.
    static std::vector<int32_t> NodeIds(KVTitle& title) {
        std::vector<int32_t> ids;
        RefListCursorScope walk(&title.Nodes());
        for (title.Nodes().ToFirst(); title.Nodes().HasCurrent(); title.Nodes().ToNext()) {
            ids.push_back(title.Nodes().CurrentObject()->fID);
        }
        return ids;
    }
};

struct TitleLayoutCase {
    const char* fName;
    uint32_t fDataVersion;
    size_t fListLength;  // bytes of the node list item before fText1
};

class KVTitleLayoutTest : public KVTitleTest, public testing::WithParamInterface<TitleLayoutCase> {};

// Whatever the data version, the date (104) follows the first text (102) and
// precedes the second (103), then come the third text, the two ids and the
// two numbers; the node list leads only from data version 2.
TEST_P(KVTitleLayoutTest, DateStandsBetweenTheFirstAndSecondText) {
    const TitleLayoutCase& c = GetParam();
    std::vector<uint8_t> fields;
    WriteOlderContent(c.fDataVersion, fields);
    const size_t at = c.fListLength;
    ASSERT_EQ(fields.size(), at + 8 + 4 + 8 + 8 + 4 + 4 + 2 + 2);
    // Text references: a position, then a length.
    const uint32_t first = U32(fields, at + 4);
    EXPECT_EQ(U32(fields, at + 8), kYear2000);
    EXPECT_EQ(U32(fields, at + 12 + 4), first + 1);
    EXPECT_EQ(U32(fields, at + 20 + 4), first + 2);
    EXPECT_EQ(std::vector<uint8_t>(fields.end() - 12, fields.end()), Hex("00000006 00000007 0008 0009"));
}

INSTANTIATE_TEST_SUITE_P(DataVersions, KVTitleLayoutTest,
                         testing::Values(TitleLayoutCase{"Current", 5, 26}, TitleLayoutCase{"Two", 2, 26},
                                         TitleLayoutCase{"One", 1, 0}),
                         [](const testing::TestParamInfo<TitleLayoutCase>& info) {
                             return std::string(info.param.fName);
                         });

TEST_F(KVTitleTest, NewTitleHasTheDefaultDate) {
    EXPECT_EQ(KVTitle().GetDate().Value(), 1721426u);
}

// Content written at data version 1 has titles without node lists. Opened,
// the file is converted: the title keeps every field, gains the list with
// the nodes of the store in their order, the header says data version 5,
// and the file holds together.
TEST_F(KVTitleTest, ContentOfDataVersionOneGainsTheNodeList) {
    std::vector<uint8_t> fields;
    const std::vector<int32_t> ids = WriteOlderContent(1, fields);
    EXPECT_EQ(fields.size(), 40u);

    Open();
    EXPECT_EQ(Content().DataVersion(), 5u);
    {
        ObjectRef<KVTitle> title = Find<KVTitle>(ids[0]);
        ASSERT_FALSE(title.IsNull());
        ExpectFilled(*title.Get());
        EXPECT_EQ(NodeIds(*title.Get()), (std::vector<int32_t>{ids[1], ids[2]}));
    }

    Reopen();
    {
        ObjectRef<KVTitle> title = Find<KVTitle>(ids[0]);
        ASSERT_FALSE(title.IsNull());
        ExpectFilled(*title.Get());
        EXPECT_EQ(NodeIds(*title.Get()), (std::vector<int32_t>{ids[1], ids[2]}));
    }
    EXPECT_EQ(StoredFields(KVTitle::kClassId, ids[0]).size(), 66u);
    fDatabase.reset();
    const CheckResult check = CheckFileBytes(FileBytes());
    EXPECT_TRUE(check.fViolations.empty()) << check.Text();
    EXPECT_EQ(check.fHeader.fDataVersion, 5u);
}

// Content of data version 2 or more already lists its nodes: opening it adds
// none.
TEST_F(KVTitleTest, ContentOfDataVersionTwoKeepsItsNodeList) {
    std::vector<uint8_t> fields;
    const std::vector<int32_t> ids = WriteOlderContent(2, fields);
    Open();
    ObjectRef<KVTitle> title = Find<KVTitle>(ids[0]);
    ASSERT_FALSE(title.IsNull());
    ExpectFilled(*title.Get());
    EXPECT_TRUE(NodeIds(*title.Get()).empty());
}

struct ResizeCase {
    const char* fName;
    uint32_t fBefore;
    bool fGivesSpace;
};

class KVTitleResizeTest : public KVTitleTest, public testing::WithParamInterface<ResizeCase> {};

// A list filled while its title had no file space has none itself; converting
// the title up from data version 1, whose record had no list, gives it its
// space. From later versions the list had its own already.
TEST_P(KVTitleResizeTest, ConvertingUpFromDataVersionOneGivesTheListItsSpace) {
    const ResizeCase& c = GetParam();
    ObjectRef<KVTitle> title(new KVTitle(), kAdoptRef);
    ObjectRef<KVNode> node = Add(new KVNode());
    ASSERT_TRUE(title->Nodes().Add(*node.Get()));
    ASSERT_EQ(title->fNodes.fPart.fRootMark, 0u);

    const CNeoFormat before(c.fBefore, kFormat501, true, true, true, true, 16, 6, 4, 4, 4);
    const CNeoFormat after(5, kFormat501, true, true, true, true, 16, 6, 4, 4, 4);
    EXPECT_EQ(title->Resize(&before, &after), 0u);
    EXPECT_EQ(title->fNodes.fPart.fRootMark != 0, c.fGivesSpace);
    EXPECT_EQ(title->Resize(nullptr, &after), 0u);
    EXPECT_EQ(title->Resize(&before, nullptr), 0u);
}

INSTANTIATE_TEST_SUITE_P(DataVersions, KVTitleResizeTest,
                         testing::Values(ResizeCase{"FromOne", 1, true}, ResizeCase{"FromTwo", 2, false}),
                         [](const testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.fName); });

}  // namespace
