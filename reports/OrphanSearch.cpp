/*
 * Finds asset lists, trigger lists, views and navs that nothing refers to and hands them to the
 * reports. FindOrphans collects all references first and then compares each class with them;
 * ReportOrphans goes through the ids class by class. Searching and filing are separate steps
 * because filing creates new objects and references.
 */
#include "reports/OrphanSearch.h"

#include <algorithm>
#include <set>
#include <utility>

#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVAssetRefList.h"
#include "content/KVNav.h"
#include "content/KVTrigger.h"
#include "content/KVView.h"
#include "reports/ContentReferences.h"
#include "reports/MaintenanceSupport.h"
#include "reports/OrphanReports.h"

namespace {

// The stored objects of classId that referred does not hold, ascending.
std::vector<int32_t> Unreferred(GameDatabase& database, int32_t classId,
                                const std::set<std::pair<int32_t, int32_t>>& referred) {
    std::vector<int32_t> ids;
    for (const ObjectRef<CNeoPersist>& object : StoredObjects(&database, classId)) {
        // The object's own class must be classId too, so objects of a derived class are not
        // counted. Referred pairs hold class and id: with (classId, 5) referred, objects 5 and 8
        // leave just 8.
        if (object->ClassId() == classId && !referred.contains({classId, object->fID})) ids.push_back(object->fID);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

template <class T>
void FileEach(GameDatabase& database, const std::vector<int32_t>& ids, KVNode* node,
              void (*report)(GameDatabase*, T*, KVNode*)) {
    for (int32_t id : ids) {
        // Fetched by id at its turn, because the stores may have changed since the search, also
        // through the reports filed before.
        ObjectRef<T> orphan = FindContent<T>(id, &database);
        if (!orphan.IsNull()) report(&database, orphan.Get(), node);
    }
}

}  // namespace

OrphanIds FindOrphans(GameDatabase& database) {
    std::set<std::pair<int32_t, int32_t>> referred;
    ForEachContentReference(database, [&](const ContentReference& reference) {
        referred.emplace(reference.fClassId, reference.fId);
    });
    OrphanIds orphans;
    orphans.fAssetLists = Unreferred(database, KVAssetRefList::kClassId, referred);
    orphans.fTriggerLists = Unreferred(database, KVTriggerList::kClassId, referred);
    orphans.fViews = Unreferred(database, KVView::kClassId, referred);
    orphans.fNavs = Unreferred(database, KVNav::kClassId, referred);
    return orphans;
}

// A null node files nothing, since each report checks for it.
void ReportOrphans(GameDatabase& database, const OrphanIds& orphans, KVNode* node) {
    FileEach<KVAssetRefList>(database, orphans.fAssetLists, node, &ReportOrphanedAssetList);
    FileEach<KVTriggerList>(database, orphans.fTriggerLists, node, &ReportOrphanedTriggerList);
    FileEach<KVView>(database, orphans.fViews, node, &ReportOrphanedView);
    FileEach<KVNav>(database, orphans.fNavs, node, &ReportOrphanedNav);
}
