/*
 * Gives an orphan a place in the world tree by making something in the tree name it. Each report
 * finds or makes its location under the node, and all but the trigger-list report then take a view
 * point in it from FillerViewPoint. An asset list or nav is hung on a new view there, a view is
 * listed directly, and a trigger list is hung on a new view point. A null object or node changes
 * nothing.
 */
#include "reports/OrphanReports.h"

#include "content/IdListClasses.h"
#include "content/KVAssetRefList.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVTrigger.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "core/String.h"
#include "reports/MaintenanceSupport.h"
#include "reports/MemberLists.h"
#include "reports/TriggerLists.h"
#include "reports/ViewHierarchy.h"

namespace {

// The heading is both the name of a new location and the key it is found by later, so changing its
// text makes the next report start a new location. The description is used just when a location is
// made.
struct Report {
    const char* fHeading;
    const char* fDescription;
};

constexpr Report kAssetListReport{"Orphaned Asset Lists", "See View asset lists to find orphaned asset lists."};
constexpr Report kTriggerListReport{"Orphaned Trigger Lists", "See ViewPoint trigger lists to find orphaned trigger lists."};
constexpr Report kViewReport{"Orphaned Views", "Each view is an orphaned view."};
constexpr Report kNavReport{"Orphaned Navs", "See Navs under each view object to find orphaned navs."};

// The node's report location, or null (rule 1).
ObjectRef<KVLocaton> FindReportLocation(GameDatabase* database, KVNode& node, const Report& report) {
    for (int32_t id : EntryIds(node.Locations())) {
        ObjectRef<KVLocaton> location = FindContent<KVLocaton>(id, MaintenanceDatabase(database));
        if (location.IsNull()) break;
        if (location->GetName(MaintenanceDatabase(database)).EqualsText(report.fHeading)) return location;
    }
    return ObjectRef<KVLocaton>();
}

// The report location, made when the node has none; made tells which.
ObjectRef<KVLocaton> ReportLocation(GameDatabase* database, KVNode& node, const Report& report, bool& made) {
    ObjectRef<KVLocaton> location = FindReportLocation(database, node, report);
    made = location.IsNull();
    if (made) {
        location = ObjectRef<KVLocaton>(
            new KVLocaton(String(report.fHeading), String(report.fDescription), MaintenanceDatabase(database)),
            kAdoptRef);
        AddLocationToNode(database, location.Get(), &node);
    }
    return location;
}

// Rule 2: the view point to file into, or null.
ObjectRef<KVViewPoint> FillerViewPoint(GameDatabase* database, KVNode& node, const Report& report) {
    bool made = false;
    ObjectRef<KVLocaton> location = ReportLocation(database, node, report, made);
    if (!made) {
        // Takes the first view point whatever its name is. Null is also the answer when that one
        // cannot be fetched, as later view points are not tried.
        const std::vector<int32_t> ids = EntryIds(location->ViewPoints());
        if (ids.empty()) return ObjectRef<KVViewPoint>();
        return FindContent<KVViewPoint>(ids.front(), MaintenanceDatabase(database));
    }
    ObjectRef<KVViewPoint> filler(new KVViewPoint(String("Filler"), String(""), MaintenanceDatabase(database)),
                                  kAdoptRef);
    AddViewPointToLocation(database, filler.Get(), location.Get());
    return filler;
}

// The text must bring its own space at the end: "Nav # " and 12 give "Nav # 12".
String NameWithId(const char* text, int32_t id) {
    String name(text);
    name.Append(String::FromLong(id));
    return name;
}

}  // namespace

void ReportOrphanedAssetList(GameDatabase* database, KVAssetRefList* list, KVNode* node) {
    if (list == nullptr || node == nullptr) return;
    ObjectRef<KVViewPoint> filler = FillerViewPoint(database, *node, kAssetListReport);
    if (filler.IsNull()) return;
    ObjectRef<KVView> view(
        new KVView(NameWithId("Asset List # ", list->fID), String(""), MaintenanceDatabase(database)), kAdoptRef);
    AddViewToViewPoint(database, view.Get(), filler.Get());
    // Once the stored view's field names the list, a later FindOrphans no longer counts it as an
    // orphan.
    view->SetAssetListId(static_cast<uint32_t>(list->fID));
}

void ReportOrphanedTriggerList(GameDatabase* database, KVTriggerList* list, KVNode* node) {
    if (list == nullptr || node == nullptr) return;
    bool made = false;
    // The value of made is not used further here, since each list gets its own view point: lists 3
    // and 8 filed in one run give two view points in one location.
    ObjectRef<KVLocaton> location = ReportLocation(database, *node, kTriggerListReport, made);
    ObjectRef<KVViewPoint> point(
        new KVViewPoint(NameWithId("Trigger List # ", list->fID), String(""), MaintenanceDatabase(database)),
        kAdoptRef);
    AddViewPointToLocation(database, point.Get(), location.Get());
    point->SetTriggerListId(static_cast<uint32_t>(list->fID));
}

void ReportOrphanedView(GameDatabase* database, KVView* view, KVNode* node) {
    if (view == nullptr || node == nullptr) return;
    ObjectRef<KVViewPoint> filler = FillerViewPoint(database, *node, kViewReport);
    if (!filler.IsNull()) AppendViewToViewPoint(database, view, filler.Get());
}

void ReportOrphanedNav(GameDatabase* database, KVNav* nav, KVNode* node) {
    if (nav == nullptr || node == nullptr) return;
    ObjectRef<KVViewPoint> filler = FillerViewPoint(database, *node, kNavReport);
    if (filler.IsNull()) return;
    ObjectRef<KVView> view(new KVView(NameWithId("Nav # ", nav->fID), String(""), MaintenanceDatabase(database)),
                           kAdoptRef);
    AddViewToViewPoint(database, view.Get(), filler.Get());
    ObjectRef<KVNav_List> navs(new KVNav_List(), kAdoptRef);
    // The list is attached before the nav goes in, the order AddNavToView uses too.
    // AppendNavToList is enough for a nav that ReportOrphans passes, because it was fetched from
    // the store and need not be entered again.
    AttachNavList(database, navs.Get(), view.Get());
    AppendNavToList(database, nav, navs.Get());
}
