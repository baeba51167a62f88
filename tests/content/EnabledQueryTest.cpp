// The enable query: a content object is asked of the installed enabled-state
// table by its own class id and object id; no object is never enabled.
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "content/EnabledQuery.h"
#include "content/KVCharView.h"
#include "content/KVHotSpot.h"
#include "content/KVIcons.h"
#include "content/KVNav.h"
#include "core/ObjectRef.h"

namespace KESTRO_UNITY_ID {

// A table as the application keeps one: entries by (class id, object id);
// anything without an entry is enabled. It notes the last question.
class FakeTable : public EnabledStates {
public:
    bool IsEnabled(int32_t classId, int32_t objectId) override {
        fAsked = {classId, objectId};
        const auto entry = fEntries.find({classId, objectId});
        return entry == fEntries.end() || entry->second;
    }

    std::map<std::pair<int32_t, int32_t>, bool> fEntries;
    std::pair<int32_t, int32_t> fAsked{-1, -1};
};

class EnabledQueryTest : public testing::Test {
protected:
    EnabledQueryTest() : fPrevious(InstallEnabledStates(&fTable)) {}
    ~EnabledQueryTest() override { InstallEnabledStates(fPrevious); }

    FakeTable fTable;
    EnabledStates* fPrevious;
};

struct QueryCase {
    const char* fName;
    std::function<CNeoPersist*()> fMake;
    int32_t fClassId;           // the class id the table is asked for
    bool fEntry;                // the table holds an entry for the object
    bool fEntryFlag;
    bool fEnabled;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.fName; }

class EnabledQueryCaseTest : public EnabledQueryTest, public testing::WithParamInterface<QueryCase> {};

TEST_P(EnabledQueryCaseTest, AsksTheTableByTheObjectsOwnClassAndId) {
    const QueryCase& c = GetParam();
    ObjectRef<CNeoPersist> object(c.fMake(), kAdoptRef);
    object->fID = 42;
    if (c.fEntry) fTable.fEntries[{c.fClassId, 42}] = c.fEntryFlag;
    // An entry of another object of the class says nothing about this one.
    fTable.fEntries[{c.fClassId, 43}] = false;

    EXPECT_EQ(IsObjectEnabled(object.Get()), c.fEnabled);
    EXPECT_EQ(fTable.fAsked, std::make_pair(c.fClassId, 42));
}

INSTANTIATE_TEST_SUITE_P(
    Objects, EnabledQueryCaseTest,
    testing::Values(QueryCase{"NavWithoutAnEntry", [] { return new KVNav(); }, 51, false, false, true},
                    QueryCase{"DisabledNav", [] { return new KVNav(); }, 51, true, false, false},
                    QueryCase{"EnabledNav", [] { return new KVNav(); }, 51, true, true, true},
                    QueryCase{"HotSpot", [] { return new KVHotSpot(); }, 57, false, false, true},
                    QueryCase{"DisabledExplorable", [] { return new KVExplorable(); }, 55, true, false, false},
                    // Icons share one stored base; each answers its own class.
                    QueryCase{"DisabledInventory", [] { return new KVInventory(); }, 75, true, false, false},
                    QueryCase{"DisabledIdeaIcon", [] { return new KVIdeaIcon(); }, 74, true, false, false}),
    [](const testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.fName); });

TEST_F(EnabledQueryTest, NoObjectIsNotEnabledAndTheTableIsNotAsked) {
    EXPECT_FALSE(IsObjectEnabled(nullptr));
    EXPECT_EQ(fTable.fAsked, std::make_pair(-1, -1));
}

// Before the application installs its table every object counts as enabled,
// as it does in a table without entries.
TEST(EnabledQueryDefaultTest, WithoutATableEveryObjectIsEnabled) {
    EnabledStates* installed = InstallEnabledStates(nullptr);
    ObjectRef<KVNav> nav(new KVNav(), kAdoptRef);
    nav->fID = 7;
    EXPECT_TRUE(IsObjectEnabled(nav.Get()));
    EXPECT_FALSE(IsObjectEnabled(nullptr));
    EXPECT_EQ(InstallEnabledStates(installed), nullptr);
}

}  // namespace
