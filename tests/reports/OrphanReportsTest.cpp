// The orphan reports file what they are given under a node of tree.ini, as
// locations, view points and views with the reports' exact texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content/IdListClasses.h"
#include "content/KVAssetRefList.h"
#include "content/KVName.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVTrigger.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "reports/OrphanReports.h"
#include "tests/reports/MaintenanceFixture.h"

namespace KESTRO_UNITY_ID {

enum : int32_t { kOffice = 320, kLighthouse = 311, kToLighthouse = 331, kChairToLighthouse = 336,
                 kPierNorthTriggers = 340, kChairTriggers = 345, kPierAssets = 352, kPierNorthAssets = 353 };

class OrphanReports : public MaintenanceFixture {
public:
    using MaintenanceFixture::Get;

    void SetUp() override { Open("tree.ini"); }

    // The node's tree as text: each location after the first (the office's
    // desk) as Name{ViewPoint[view, ...] ...}, then what the views and view
    // points name: a nav list's navs (navs=) and ids (list=).
    std::string Tree(KVNode& node) {
        std::string text;
        std::vector<int32_t> locations;
        node.Locations().CollectIds(locations);
        for (size_t i = 1; i < locations.size(); ++i) {
            ObjectRef<KVLocaton> location = Get<KVLocaton>(locations[i]);
            text += std::string(location->GetName(Db()).Text()) + "{";
            std::vector<int32_t> points;
            location->ViewPoints().CollectIds(points);
            for (int32_t pointId : points) {
                ObjectRef<KVViewPoint> point = Get<KVViewPoint>(pointId);
                text += std::string(point->GetName(Db()).Text());
                if (point->GetTriggerListId() != 0) text += " list=" + std::to_string(point->GetTriggerListId());
                text += "[";
                std::vector<int32_t> views;
                point->Views().CollectIds(views);
                for (int32_t viewId : views) {
                    ObjectRef<KVView> view = Get<KVView>(viewId);
                    text += std::string(view->GetName(Db()).Text());
                    if (view->GetAssetListId() != 0) text += " list=" + std::to_string(view->GetAssetListId());
                    if (ObjectRef<KVNav_List> navs = view->GetNavList(Db()); !navs.IsNull()) {
                        std::vector<int32_t> ids;
                        navs->Items().CollectIds(ids);
                        for (int32_t id : ids) text += " nav=" + std::to_string(id);
                    }
                    text += ";";
                }
                text += "]";
            }
            text += "} ";
        }
        return text;
    }
};

struct ReportCase {
    const char* fName;
    std::function<void(OrphanReports&, GameDatabase*, KVNode*)> fReport;  // run twice
    std::string fTree;
};

void PrintTo(const ReportCase& row, std::ostream* out) { *out << row.fName; }

class OrphanReportTest : public OrphanReports, public testing::WithParamInterface<ReportCase> {};

// The office holds "orphaned navs" (other case) and "Orphaned Views" without
// a view point before any report.
constexpr const char* kBefore = "orphaned navs{} Orphaned Views{} ";

TEST_P(OrphanReportTest, FilesUnderItsHeadingCalledTwice) {
    ObjectRef<KVNode> office = Get<KVNode>(kOffice);
    ASSERT_EQ(Tree(*office.Get()), kBefore);
    Run([&] {
        GetParam().fReport(*this, Db(), office.Get());
        GetParam().fReport(*this, Db(), office.Get());
    });
    EXPECT_EQ(Tree(*office.Get()), std::string(kBefore) + GetParam().fTree);
    EXPECT_EQ(FindDanglingIds(*Db()), std::vector<std::string>{});
}

// Each call files the next of two orphans; the table is static, so the count
// goes on across repeated runs of the test and the calls alternate.
template <class T>
std::function<void(OrphanReports&, GameDatabase*, KVNode*)> Filing(void (*report)(GameDatabase*, T*, KVNode*),
                                                                    int32_t first, int32_t second) {
    return [report, first, second, calls = std::make_shared<int>(0)](OrphanReports& t, GameDatabase* db,
                                                                      KVNode* node) {
        report(db, t.Get<T>((*calls)++ % 2 == 0 ? first : second).Get(), node);
    };
}

const ReportCase kReports[] = {
    {"Navs", Filing<KVNav>(&ReportOrphanedNav, kToLighthouse, kChairToLighthouse),
     "Orphaned Navs{Filler[Nav # 331 nav=331;Nav # 336 nav=336;]} "},
    {"AssetLists", Filing<KVAssetRefList>(&ReportOrphanedAssetList, kPierAssets, kPierNorthAssets),
     "Orphaned Asset Lists{Filler[Asset List # 352 list=352;Asset List # 353 list=353;]} "},
    {"TriggerLists", Filing<KVTriggerList>(&ReportOrphanedTriggerList, kPierNorthTriggers, kChairTriggers),
     "Orphaned Trigger Lists{Trigger List # 340 list=340[]Trigger List # 345 list=345[]} "},
    {"ViewsIntoALocationWithoutViewPoint", Filing<KVView>(&ReportOrphanedView, kLighthouse, kLighthouse), ""},
};

INSTANTIATE_TEST_SUITE_P(Office, OrphanReportTest, testing::ValuesIn(kReports),
                         [](const testing::TestParamInfo<ReportCase>& info) { return info.param.fName; });

}  // namespace KESTRO_UNITY_ID
