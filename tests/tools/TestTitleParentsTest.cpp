// The test title walked downwards, from its title through nodes, locations and
// view points to the views and what they show, and from the interface layouts
// to their items: from every object met on the way, the upward lookups by id
// and by object lead back to the object it was met under.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "content/EngineClasses.h"
#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVCharView.h"
#include "content/KVConversation.h"
#include "content/KVEnabled.h"
#include "content/KVIFaceLayout.h"
#include "content/KVInterfaceItem.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVVariable.h"
#include "content/KVTitle.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "content/ParentLookups.h"
#include "core/Path.h"
#include "core/String.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/lists/ObjectRefList.h"
#include "tests/TempFolder.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/tools/TestTitleSupport.h"
#include "tools/kestro-db-src/DatabaseTool.h"
#include "tools/make-test-title-src/TestTitleFiles.h"

namespace KESTRO_UNITY_ID {

// The constructor body registers the engine's classes, which WithTestTitle needs before it opens a
// database. The destructor body runs while all three members are still alive, since C++ destroys
// members only after it.
class TestTitleParentsTest : public ::testing::Test {
protected:
    // EXPECT is used because ASSERT returns from the function it stands in, which a constructor
    // does not allow. After a failure here the test body still runs.
    TestTitleParentsTest() {
        EXPECT_TRUE(RegisterPersistentClasses());
    }
    // Each class id of the engine's table gets a null record shape, so the shapes set up for this
    // test do not stay registered for the tests that run after it in the same process.
    ~TestTitleParentsTest() override {
        for (const EngineClass& row : EngineClassTable()) RegisterRecordShape(row.fClassId, nullptr);
    }

    // Keep this member first: it is then built before the constructor body registers anything, and
    // destroyed after the application and the folder.
    RegistrySnapshot fSnapshot;
    NeoApp fApplication;
    TempFolder fFolder{"title-parents"};
};

// The ids of list's elements in list order.
std::vector<int32_t> Ids(ObjectRefListBase& list) {
    std::vector<int32_t> ids;
    // CollectIds fills a vector of its own, so the callers' loops run over plain numbers and not
    // over the list while they fetch further objects.
    list.CollectIds(ids);
    return ids;
}

// One step down and the answer up: fChild was listed under fParent, and fFound is what the lookup
// by id gave for fChild. The links are gathered while the database is open and compared
// afterwards.
struct Link {
    int32_t fChild;
    int32_t fParent;
    int32_t fFound;
};

// An ASSERT inside the lambda leaves only the lambda. WithTestTitle then still closes the
// database, and the links gathered so far are still compared below.
TEST_F(TestTitleParentsTest, EveryLocationViewPointAndViewLeadsBackToWhereItIsListed) {
    std::vector<Link> links;
    WithTestTitle(fFolder.Path(), [&](GameDatabase& database) {
        ObjectSelection titles = SelectClass(KVTitle::kClassId, &database);
        // dynamic_cast gives null both for an empty selection and for an object of another class,
        // so the one check below covers both.
        ObjectRef<KVTitle> title(dynamic_cast<KVTitle*>(titles.NextObject()), kAdoptRef);
        ASSERT_FALSE(title.IsNull());
        // Nodes are only the starting points here: no link from a node up to its title is
        // recorded.
        for (int32_t nodeId : Ids(title->Nodes())) {
            ObjectRef<KVNode> node = FindContent<KVNode>(nodeId, &database);
            ASSERT_FALSE(node.IsNull());
            for (int32_t locationId : Ids(node->Locations())) {
                // The parent is asked for by class and id alone, before this loop fetches the
                // location. The view point and view steps below follow the same pattern, each with
                // the id of the loop around it as the expected parent.
                links.push_back({locationId, nodeId, ParentNodeId(&database, KVLocaton::kClassId, locationId)});
                ObjectRef<KVLocaton> location = FindContent<KVLocaton>(locationId, &database);
                ASSERT_FALSE(location.IsNull());
                for (int32_t pointId : Ids(location->ViewPoints())) {
                    links.push_back({pointId, locationId, ParentLocationId(&database, KVViewPoint::kClassId, pointId)});
                    ObjectRef<KVViewPoint> point = FindContent<KVViewPoint>(pointId, &database);
                    ASSERT_FALSE(point.IsNull());
                    for (int32_t viewId : Ids(point->Views())) {
                        links.push_back({viewId, pointId, ParentViewPointId(&database, KVView::kClassId, viewId)});
                    }
                }
            }
        }
    });

    // At least the two nodes' locations and view points and three views.
    EXPECT_GE(links.size(), 2u + 2u + 3u);
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong link with the id
    // of its child.
    for (const Link& link : links) EXPECT_EQ(link.fFound, link.fParent) << "object " << link.fChild;
}

// A child met under its parent, and what a finder answered for it.
struct Found {
    // Serves both as the text of a failure message and as the key by which the end of the test
    // checks that each finder was tried.
    std::string fFinder;
    int32_t fChild;
    // The answer expected from the finder. For enable records and owned variables the roles turn
    // round: fChild is the target or owner that is asked about, and fParent is the record or
    // variable that should be found.
    int32_t fParent;
    int32_t fAnswer;
};

// A finder that finds nothing is recorded as 0 and reported as a mismatch with the expected id,
// where reading fID through null would end the whole run.
int32_t IdOf(const CNeoPersist* object) { return object != nullptr ? object->fID : 0; }

// What views show (links, character views, explorables), the conversations of
// character views and the items of layouts lead back to their containers; the
// saved state's enable records and owned variables are found from the objects
// they belong to.
TEST_F(TestTitleParentsTest, EveryFinderLeadsBackFromWhatTheTitleLists) {
    std::vector<Found> found;
    WithTestTitle(fFolder.Path(), [&](GameDatabase& database) {
        // Views come from the store's selection and not from the view points, so a view counts
        // here even if no view point lists it.
        for (const ObjectRef<KVView>& view : AllOf<KVView>(database)) {
            ASSERT_FALSE(view.IsNull());
            const int32_t viewId = view->fID;
            // A view without a link list adds nothing and is no failure. If no view had one, the
            // check of finder names at the end would fail.
            if (ObjectRef<KVNav_List> navs = view->GetNavList(&database); !navs.IsNull()) {
                for (int32_t id : Ids(navs->Items())) {
                    ObjectRef<KVNav> nav = FindContent<KVNav>(id, &database);
                    ASSERT_FALSE(nav.IsNull());
                    found.push_back({"ParentViewId of a link", id, viewId, ParentViewId(&database, KVNav::kClassId, id)});
                    // The ObjectRef that the finder returns is a temporary that lives to the end
                    // of the full expression, so it still holds the object while IdOf reads the
                    // id.
                    found.push_back({"FindViewOfNav", id, viewId, IdOf(FindViewOfNav(&database, nav.Get()).Get())});
                }
            }
            if (ObjectRef<KVExplorableList> explorables = view->GetExplorableList(&database); !explorables.IsNull()) {
                for (int32_t id : Ids(explorables->Items())) {
                    ObjectRef<KVExplorable> explorable = FindContent<KVExplorable>(id, &database);
                    ASSERT_FALSE(explorable.IsNull());
                    found.push_back({"ParentViewId of an explorable", id, viewId,
                                     ParentViewId(&database, KVExplorable::kClassId, id)});
                    found.push_back({"FindViewOfExplorable", id, viewId,
                                     IdOf(FindViewOfExplorable(&database, explorable.Get()).Get())});
                }
            }
            if (ObjectRef<KVCharViewList> charViews = view->GetCharViewList(&database); !charViews.IsNull()) {
                for (int32_t id : Ids(charViews->Items())) {
                    ObjectRef<KVCharView> charView = FindContent<KVCharView>(id, &database);
                    ASSERT_FALSE(charView.IsNull());
                    found.push_back({"ParentViewId of a character view", id, viewId,
                                     ParentViewId(&database, KVCharView::kClassId, id)});
                    found.push_back({"FindViewOfCharView", id, viewId,
                                     IdOf(FindViewOfCharView(&database, charView.Get()).Get())});
                    // One level deeper, the expected parent changes: a conversation should lead
                    // back to the character view's id, not to viewId.
                    ObjectRef<KVConversationList> conversations = charView->FindConversationList(&database);
                    // Goes on with the next character view. The two answers for this one are
                    // already recorded above.
                    if (conversations.IsNull()) continue;
                    for (int32_t topicId : Ids(conversations->Items())) {
                        ObjectRef<KVConversation> topic = FindContent<KVConversation>(topicId, &database);
                        ASSERT_FALSE(topic.IsNull());
                        found.push_back({"FindCharViewOfConversation", topicId, id,
                                         IdOf(FindCharViewOfConversation(&database, topic.Get()).Get())});
                    }
                }
            }
        }
        for (const ObjectRef<KVIFaceLayout>& layout : AllOf<KVIFaceLayout>(database)) {
            for (int32_t id : Ids(layout->Items())) {
                ObjectRef<KVInterfaceItem> item = FindContent<KVInterfaceItem>(id, &database);
                ASSERT_FALSE(item.IsNull());
                found.push_back({"FindLayoutOfItem", id, layout->fID,
                                 IdOf(FindLayoutOfItem(&database, item.Get()).Get())});
            }
        }
        // Starts from the record and goes to its target, then asks for the record back from the
        // target. Two records with one target could not both match the same answer, so this also
        // expects one record for each target.
        for (const ObjectRef<KVEnabled>& record : AllOf<KVEnabled>(database)) {
            ObjectRef<CNeoPersist> target = record->GetTarget(&database);
            ASSERT_FALSE(target.IsNull()) << record->fID;
            found.push_back({"FindEnabledRecord", target->fID, record->fID,
                             IdOf(FindEnabledRecord(&database, target.Get()).Get())});
            found.push_back({"EnabledRecordId", target->fID, record->fID, EnabledRecordId(&database, target.Get())});
        }
        for (const ObjectRef<KVVariable>& variable : AllOf<KVVariable>(database)) {
            // An owner id of 0 names no object, so there is nothing from which such a variable
            // could be found.
            if (variable->fOwnerId == 0) continue;
            // The owner can be of different classes, so the variable gives the class as well as
            // the id, and the object is held as a plain CNeoPersist.
            ObjectRef<CNeoPersist> owner = FindContentObject(variable->GetOwnerClass(), static_cast<int32_t>(variable->fOwnerId), &database);
            ASSERT_FALSE(owner.IsNull()) << variable->fID;
            found.push_back({"FindOwnedVariable", owner->fID, variable->fID,
                             IdOf(FindOwnedVariable(&database, owner.Get()).Get())});
            found.push_back({"OwnedVariableId", owner->fID, variable->fID, OwnedVariableId(&database, owner.Get())});
        }
    });

    // The set drops repeated names and sorts them, which is why the list below must be in
    // alphabetical order.
    std::set<std::string> finders;
    for (const Found& each : found) {
        finders.insert(each.fFinder);
        EXPECT_EQ(each.fAnswer, each.fParent) << each.fFinder << " of " << each.fChild;
    }
    // Without this check the test would pass for a finder that the title gives no example for,
    // since the loop above would have nothing to compare. A finder added to the test needs its
    // name here, at its sorted place.
    EXPECT_THAT(finders, ::testing::ElementsAre("EnabledRecordId", "FindCharViewOfConversation", "FindEnabledRecord",
                                                "FindLayoutOfItem", "FindOwnedVariable", "FindViewOfCharView",
                                                "FindViewOfExplorable", "FindViewOfNav", "OwnedVariableId",
                                                "ParentViewId of a character view", "ParentViewId of a link",
                                                "ParentViewId of an explorable"));
}

}  // namespace
